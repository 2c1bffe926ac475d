#pragma once

#include <cstdint>

// What the OpenGL ES back end needs of the application shell: its GL contexts,
// the main display's present and blitter, and what it knows of the device. The
// shell installs its own through InstallEngineModules; the default stands for a
// shell without GL: no context, no rendering API, nothing presented. Main
// thread, except the context calls, which run on the thread that owns GL.
class GLESShellServices
{
public:
    virtual ~GLESShellServices() = default;

    // Creates or takes the context for rendering API 2 or 3 and makes the main
    // display's context current; false when none could be made.
    virtual bool InitGLESContextFromPlatform(int32_t /*renderingAPI*/) { return false; }
    virtual void MakeMainDisplayContextCurrent() {}
    // Null leaves no context current.
    virtual void MakeEAGLContextCurrent(void* /*context*/) {}
    // The current context, or the sentinel GLESNoContext() when there is none.
    virtual void* GetCurrentEAGLContext();
    virtual void PresentMainDisplayGLES() {}
    // The main display's framebuffer object and size, which the device's back
    // buffer stands for; false without a display.
    virtual bool GetMainDisplaySurface(uint32_t& framebuffer, int32_t& width, int32_t& height)
    {
        framebuffer = 0;
        width = 0;
        height = 0;
        return false;
    }
    virtual void ReleasePlatformBlitter() {}
    // The device generation from the hardware model string.
    virtual int32_t KorvaQueryDeviceGeneration() { return 0; }
    // The estimated graphics memory in MB.
    virtual int32_t GetGraphicsMemoryMB() { return 0; }
    // 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal, 0 none.
    virtual int32_t GetSelectedRenderingAPI() { return 0; }
    // Whether the context is usable and whether it was re-created.
    virtual bool CheckGLESContext(bool& recreated)
    {
        recreated = false;
        return true;
    }
};

// The installed services or the default; null restores the default.
GLESShellServices& GetGLESShellServices();
void SetGLESShellServices(GLESShellServices* services);

// The graphics memory estimate from physical memory: rounded up to a power of
// two, divided by 4.
int32_t GraphicsMemoryMBFromPhysical(uint32_t physicalMB);
