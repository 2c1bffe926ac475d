#pragma once

#include <cstdint>

class MTLCommandQueue;
class MTLDevice;
class NSBundle;
struct RenderSurfaceBase;

// What the Metal back end needs of the application shell: the Metal device,
// the main display's command queue and surfaces, the framework bundle, the
// frame's start and end (the shell presents the drawable on the current
// command buffer before the commit), the present notification and what it
// knows of the screen. The default stands for a shell without Metal: no
// device, nothing presented. Installed in one place (InstallEngineModules).
// The thread that owns the device.
class MetalShellServices
{
public:
    virtual ~MetalShellServices() = default;

    virtual MTLDevice* KorvaGetMetalDevice() { return nullptr; }
    virtual MTLCommandQueue* KorvaGetMainDisplayMetalObject() { return nullptr; }
    virtual NSBundle* KorvaGetMetalBundle() { return nullptr; }
    virtual void KorvaInitMainDisplayRendering() {}
    virtual void KorvaStartFrameRendering() {}
    virtual void KorvaEndFrameRendering() {}
    virtual RenderSurfaceBase* KorvaGetMainDisplayColorSurface() { return nullptr; }
    virtual RenderSurfaceBase* KorvaGetMainDisplayDepthSurface() { return nullptr; }
    virtual void KorvaRestoreMainDisplayRenderTarget() {}
    // The frame's statistics go to the shell; the shell counts presents.
    virtual void KorvaNotifyPresent() {}
    virtual void GetScreenSize(uint32_t& width, uint32_t& height)
    {
        width = 0;
        height = 0;
    }
    // The estimated graphics memory in MB.
    virtual int32_t GetGraphicsMemoryMB() { return 0; }
    // Whether the system is version 8.1 or later.
    virtual bool IsSystemVersion81OrLater() { return false; }
};

// The installed services or the default; null restores the default.
MetalShellServices& GetMetalShellServices();
void SetMetalShellServices(MetalShellServices* services);
