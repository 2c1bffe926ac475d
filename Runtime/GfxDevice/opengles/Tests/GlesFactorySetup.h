#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/GLESShellServices.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

// What the factory needs to make the OpenGL ES device for type 11, directly
// or behind a client: the property-name registry, the capability record, the
// test shell (display size, and the selected API that picks the level) and
// the back end's makers. The destructor undoes it; whatever the factory made
// must be gone by then (DestroyGfxDevice).
class GlesFactorySetup
{
public:
    GlesFactorySetup(int32_t width, int32_t height, int32_t selectedAPI = 0)
    {
        FastPropertyName::InitializeRegistry();
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        m_Shell.SetDisplaySize(width, height);
        if (selectedAPI != 0)
            m_Shell.SetSelectedRenderingAPI(selectedAPI);
        SetGLESShellServices(&m_Shell);
        GfxDeviceHostHooks hooks;
        hooks.createGLESDevice = &CreateGfxDeviceGLES;
        SetGfxDeviceHostHooks(hooks);
        RegisterGfxDeviceGLES();
    }
    ~GlesFactorySetup()
    {
        SetGpuProgramMakers({});
        SetGfxDeviceGLESMaker(nullptr);
        SetGfxDeviceHostHooks({});
        m_Shell.Shutdown();
        SetGLESShellServices(nullptr);
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
        FastPropertyName::CleanupRegistry();
    }
    GlesFactorySetup(const GlesFactorySetup&) = delete;
    GlesFactorySetup& operator=(const GlesFactorySetup&) = delete;

    GLESTestShell& Shell() { return m_Shell; }

private:
    GLESTestShell m_Shell;
};
