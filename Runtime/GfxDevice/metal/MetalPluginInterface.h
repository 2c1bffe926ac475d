#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/PluginInterfaceRegistry.h"

class MTLCommandBuffer;
class MTLDevice;
class MTLRenderCommandEncoder;
class MTLTexture;
class NSBundle;
struct RenderSurfaceBase;

// What native plug-ins that render with Metal get of the engine's Metal
// objects, in entry order. Objects come retained and autoreleased, nil when
// there is none. Entries 2 to 5 answer only while the Metal device is the
// executing device (nil and nothing done while another device executes) and
// belong to the thread that owns it.
struct MetalPluginInterface
{
    NSBundle* (*PluginGetMetalBundle)();
    MTLDevice* (*PluginGetMetalDevice)();
    MTLCommandBuffer* (*PluginGetCommandBuffer)();
    MTLRenderCommandEncoder* (*PluginGetRenderEncoder)();
    void (*PluginEndRenderPass)();
    RenderSurfaceBase* (*PluginGetRealRenderSurface)(RenderSurfaceBase* surface);
    MTLTexture* (*PluginGetSurfaceTexture)(RenderSurfaceBase* surface);
    // Nil for a depth surface.
    MTLTexture* (*PluginGetSurfaceResolveTexture)(RenderSurfaceBase* surface);
    // Nil for a colour surface.
    MTLTexture* (*PluginGetSurfaceStencilTexture)(RenderSurfaceBase* surface);
};
static_assert(sizeof(MetalPluginInterface) == 9 * sizeof(void*));

constexpr PluginInterfaceGUID kMetalPluginInterfaceGUID = {0x992C8EAEA95811E5ull, 0x9A62C4B5B9876117ull};

// Fills the table and registers it, whatever the graphics API; at start-up.
void RegisterMetalPluginInterface();
