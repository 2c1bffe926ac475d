/*
 * Gives native plug-ins a table of plain functions that reach the engine's Metal objects. The
 * bundle and device come from the shell services, the command buffer, encoder and surface lookup
 * from the executing device, and the texture getters read the surface they are handed.
 */
#include "Runtime/GfxDevice/metal/MetalPluginInterface.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
// The executing device when it is the Metal device, else null: the other
// devices are not treated as Metal.
GfxDeviceMetal* ExecutingMetalDevice()
{
    // Tested first because GetRealGfxDevice gives a reference, which cannot express that there is
    // no device.
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetRealGfxDevice();
    // The static_cast checks nothing at run time; the renderer comparison is what justifies it.
    return device.GetRenderer() == kGfxRendererMetal ? static_cast<GfxDeviceMetal*>(&device) : nullptr;
}

NSBundle* GetMetalBundle()
{
    return GetMetalShellServices().KorvaGetMetalBundle();
}

MTLDevice* GetMetalDevice()
{
    return MTLRetainAutorelease(GetMetalShellServices().KorvaGetMetalDevice());
}

MTLCommandBuffer* GetCommandBuffer()
{
    GfxDeviceMetal* device = ExecutingMetalDevice();
    return device != nullptr ? MTLRetainAutorelease(device->GetCurrentCommandBuffer()) : nullptr;
}

MTLRenderCommandEncoder* GetRenderEncoder()
{
    GfxDeviceMetal* device = ExecutingMetalDevice();
    return device != nullptr ? MTLRetainAutorelease(device->GetRenderEncoder()) : nullptr;
}

void EndRenderPass()
{
    if (GfxDeviceMetal* device = ExecutingMetalDevice())
        device->EndActiveRenderPassMetal();
}

RenderSurfaceBase* GetRealRenderSurface(RenderSurfaceBase* surface)
{
    GfxDeviceMetal* device = ExecutingMetalDevice();
    return device != nullptr ? device->GetRealRenderSurface(surface) : nullptr;
}

MTLTexture* GetSurfaceTexture(RenderSurfaceBase* surface)
{
    // The cast is unchecked, so the surface must be a Metal one. Unlike the next two getters, this
    // one accepts colour and depth surfaces alike.
    return surface != nullptr ? MTLRetainAutorelease(static_cast<RenderSurfaceMetal*>(surface)->texture) : nullptr;
}

MTLTexture* GetSurfaceResolveTexture(RenderSurfaceBase* surface)
{
    if (surface == nullptr || surface->colorSurface == 0)
        return nullptr;
    return MTLRetainAutorelease(static_cast<RenderSurfaceMetal*>(surface)->resolveTexture);
}

MTLTexture* GetSurfaceStencilTexture(RenderSurfaceBase* surface)
{
    if (surface == nullptr || surface->colorSurface != 0)
        return nullptr;
    return MTLRetainAutorelease(static_cast<RenderSurfaceMetal*>(surface)->stencilTexture);
}

// Static storage keeps the address given to the registry valid until the program exits.
MetalPluginInterface s_MetalPluginInterface;
} // namespace

void RegisterMetalPluginInterface()
{
    // Initialisation is by position and must follow the field order of the struct. Several getters
    // share a signature, so swapping two of them would still compile and pass the size assertion.
    s_MetalPluginInterface = {&GetMetalBundle,          &GetMetalDevice,       &GetCommandBuffer,  &GetRenderEncoder,
                              &EndRenderPass,           &GetRealRenderSurface, &GetSurfaceTexture, &GetSurfaceResolveTexture,
                              &GetSurfaceStencilTexture};
    PluginInterfaceRegistry* registry = GetPluginInterfaceRegistry();
    // Without a registry or its function the table is filled but not registered, and nothing is
    // reported.
    if (registry != nullptr && registry->RegisterInterface != nullptr)
        registry->RegisterInterface(kMetalPluginInterfaceGUID, &s_MetalPluginInterface);
}
