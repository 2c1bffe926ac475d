/*
 * Keeps engine render surface records in step with textures that the display owns, and forwards
 * the final blit to the Metal blitter. A record starts empty, gets an identifier and a size, has
 * its textures attached with a retain, and is unhooked from the device and the blitter before it
 * is freed. Most of the functions look up the real device first and give up when it is not the
 * Metal one. The state lives in the device, its texture table and the shared blitter; nothing is
 * kept here.
 */
#include "Runtime/GfxDevice/metal/GfxDeviceMetalDisplay.h"

#include <algorithm>

#include "Platform/Metal/MetalObject.h"
#include "Platform/Metal/MetalResources.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalBlitter.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"

namespace
{
constexpr uint32_t kOutsideTextureFlag = 0x40;

// IsGfxDevice is asked first because GetRealGfxDevice returns a reference and cannot express that
// there is no device. The cast gives nullptr for a device of another kind.
GfxDeviceMetal* RealDeviceMetal()
{
    return IsGfxDevice() ? dynamic_cast<GfxDeviceMetal*>(&GetRealGfxDevice()) : nullptr;
}

// Writes the descriptive fields and leaves the texture pointers alone, so textures already
// attached to a reused record stay attached and retained.
void ResetAsEmpty(RenderSurfaceBase& surface, bool color, const DisplaySurfaceDesc& desc)
{
    surface.textureID = 0;
    surface.width = desc.width;
    surface.height = desc.height;
    surface.depth = 0;
    surface.samples = 1;
    surface.flags = kOutsideTextureFlag;
    surface.dimension = 2;
    surface.colorSurface = color ? 1 : 0;
    surface.backBuffer = desc.backBuffer != 0 ? 1 : 0;
}
} // namespace

RenderSurfaceBase* CreateRenderSurfaceForNativeMetal(bool color, const DisplaySurfaceDesc& desc)
{
    GfxDeviceMetal* device = RealDeviceMetal();
    if (device == nullptr)
        return nullptr;
    RenderSurfaceBase* surface = device->AllocRenderSurface(color);
    ResetAsEmpty(*surface, color, desc);
    return surface;
}

RenderSurfaceBase* UpdateRenderSurfaceFromNativeMetal(RenderSurfaceBase* surface, bool color, int32_t dimension, TextureID texture,
                                                      uint32_t, uint32_t flags, const DisplaySurfaceDesc& desc)
{
    GfxDeviceMetal* device = RealDeviceMetal();
    if (device == nullptr)
        return nullptr;
    if ((flags & kOutsideTextureFlag) != 0)
    {
        if (surface == nullptr)
            return CreateRenderSurfaceForNativeMetal(color, desc);
        ResetAsEmpty(*surface, color, desc);
        return surface;
    }
    if (surface == nullptr)
        surface = device->AllocRenderSurface(color);
    surface->textureID = texture;
    surface->flags = flags;
    surface->dimension = dimension;
    surface->width = desc.width;
    surface->height = desc.height;
    surface->depth = desc.depth;
    // A descriptor with 0 samples becomes 1, one with 8 becomes 4.
    surface->samples = std::clamp(desc.samples, 1, 4);
    surface->colorSurface = color ? 1 : 0;
    surface->backBuffer = desc.backBuffer != 0 ? 1 : 0;
    return surface;
}

TextureID RegisterNativeMetalTexture(const RenderSurfaceBase* surface, MTLTexture* texture)
{
    GfxDeviceMetal* device = RealDeviceMetal();
    if (device == nullptr)
        return 0;
    const TextureID given = surface != nullptr ? surface->textureID : 0;
    // The table gets the surface's present identifier, 0 for none, and a callback through which it
    // can ask the device for a fresh one.
    return device->GetTextureTable().RegisterNativeMetalTexture(&given, texture, [device] { return device->CreateTextureID(); });
}

void BindTextureIDToMetalTexture(TextureID texture, MTLTexture* metalTexture)
{
    GfxDeviceMetal* device = RealDeviceMetal();
    if (device == nullptr || texture == 0)
        return;
    device->GetTextureTable().SetMetalTextureForID(texture, metalTexture);
}

void SetDisplaySurfaceTexturesMetal(RenderSurfaceBase* base, MTLTexture* texture, MTLTexture* second)
{
    if (base == nullptr || RealDeviceMetal() == nullptr)
        return;
    auto* surface = static_cast<RenderSurfaceMetal*>(base);
    // The assignment retains the new texture and releases the old one, so the record holds its own
    // reference whatever the caller does with its own.
    MTLAssign(surface->texture, texture);
    // A colour record's second texture is its resolve texture, a depth
    // record's its stencil.
    MTLAssign(base->colorSurface != 0 ? surface->resolveTexture : surface->stencilTexture, second);
}

void DestroyDisplaySurfaceMetal(RenderSurfaceBase* base)
{
    GfxDeviceMetal* device = RealDeviceMetal();
    if (device == nullptr || base == nullptr)
        return;
    auto* surface = static_cast<RenderSurfaceMetal*>(base);
    // The device stops naming a back buffer that goes.
    RenderSurfaceBase* color = device->GetBackBufferColorSurface();
    RenderSurfaceBase* depth = device->GetBackBufferDepthSurface();
    // Just the slot that names this record is cleared; the other back buffer surface is passed
    // through unchanged.
    if (color == base || depth == base)
        device->SetDisplayBackBufferMetal(color == base ? nullptr : color, depth == base ? nullptr : depth);
    MetalBlitter& blitter = GetMetalBlitter();
    // The blitter remembers a bare pointer, which would dangle after the record is freed and could
    // match a later record at the same address.
    if (blitter.lastTarget == base)
        blitter.lastTarget = nullptr;
    if (surface->textureID != 0)
        device->DeleteTexture(surface->textureID);
    surface->textureID = 0;
    MTLRelease(surface->texture);
    MTLRelease(surface->resolveTexture);
    MTLRelease(surface->stencilTexture);
    MTLRelease(surface->singleSampleDepth);
    MTLRelease(surface->singleSampleStencil);
    surface->texture = surface->resolveTexture = surface->stencilTexture = nullptr;
    surface->singleSampleDepth = surface->singleSampleStencil = nullptr;
    device->DeallocRenderSurface(surface);
}

bool PrepareFinalBlitMetal(MetalBlitter& state, const RenderSurfaceBase* destination)
{
    GfxDeviceMetal* device = RealDeviceMetal();
    return device != nullptr && BlitToDisplayMetal(state, *device, destination);
}

void DrawFinalBlitMetal(MetalBlitter& state, GfxDevice& realDevice, TextureID texture)
{
    // Uses the device it is given instead of looking one up; another kind of device draws nothing.
    if (auto* device = dynamic_cast<GfxDeviceMetal*>(&realDevice))
        DrawBlitToDisplayMetal(state, *device, texture);
}
