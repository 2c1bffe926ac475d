// The Metal objects named with the engine's object names, for GPU debugging
// tools: textures, render surfaces (their companions "%@ resolved"), the
// current slot of a buffer and programs (used when pipelines are made); and
// the native pointers plug-ins get, retained and autoreleased.

#include <string>

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"

namespace
{
void* CurrentBufferOf(GfxBuffer* buffer)
{
    return buffer != nullptr ? MTLRetainAutorelease(static_cast<BufferMetal*>(buffer)->CurrentSlot().buffer) : nullptr;
}

void LabelResolved(MTLTexture* texture, const MTLTexture* of)
{
    if (texture != nullptr && of != nullptr)
        texture->setLabel(of->label() + " resolved");
}
} // namespace

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    if (name == nullptr)
        return;
    if (MTLTexture* metal = m_Textures->GetMetalTextureForID(texture))
        metal->setLabel(name);
}

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurfaceBase* base, const char* name)
{
    // A surface that wraps an outside texture keeps the outside's labels.
    if (base == nullptr || name == nullptr || (base->flags & kSurfaceCreateFailed) != 0)
        return;
    auto* surface = static_cast<RenderSurfaceMetal*>(base);
    if (surface->texture != nullptr)
        surface->texture->setLabel(name);
    if (base->colorSurface != 0)
    {
        LabelResolved(surface->resolveTexture, surface->texture);
        return;
    }
    if (surface->stencilTexture != nullptr)
        surface->stencilTexture->setLabel(name);
    LabelResolved(surface->singleSampleDepth, surface->texture);
    LabelResolved(surface->singleSampleStencil, surface->stencilTexture);
}

void GfxDeviceMetal::SetBufferName(GfxBuffer* buffer, const char* name)
{
    // The other slots of a dynamic buffer keep their labels.
    if (buffer == nullptr || name == nullptr)
        return;
    if (MTLBuffer* metal = static_cast<BufferMetal*>(buffer)->CurrentSlot().buffer)
        metal->setLabel(name);
}

void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (program != nullptr && name != nullptr)
        static_cast<GpuProgramMetal*>(program)->label = name;
}

void* GfxDeviceMetal::GetNativeGfxDevice()
{
    return MTLRetainAutorelease(GetMetalShellServices().KorvaGetMetalDevice());
}

void* GfxDeviceMetal::GetNativeTexturePointer(TextureID texture)
{
    return MTLRetainAutorelease(m_Textures->GetMetalTextureForID(texture));
}

void* GfxDeviceMetal::GetNativeVertexBufferPointer(GfxBuffer* buffer)
{
    return CurrentBufferOf(buffer);
}

void* GfxDeviceMetal::GetNativeIndexBufferPointer(GfxBuffer* buffer)
{
    return CurrentBufferOf(buffer);
}
