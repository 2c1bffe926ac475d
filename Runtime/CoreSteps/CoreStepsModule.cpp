// The core steps' line of the engine module list: the graphics device joins the
// frame here, as the frame table and the player settings sit above the device.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESFactory.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Settings/PlayerSettings.h"

namespace
{
void SetPlayerGraphicsJobs(bool enabled)
{
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->graphicsJobs = enabled;
}

bool GetPlayerGraphicsJobs()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->graphicsJobs;
}
} // namespace

void RegisterCoreStepsModule()
{
    GfxDeviceHostHooks gfxHooks;
    gfxHooks.frameStepSlot = &GetPlayerLoopCallbacks().steps[PlayerLoopSlot::GfxDeviceFrame];
    gfxHooks.setGraphicsJobs = &SetPlayerGraphicsJobs;
    gfxHooks.getGraphicsJobs = &GetPlayerGraphicsJobs;
    gfxHooks.createGLESDevice = &CreateGfxDeviceGLES;
    gfxHooks.createMetalDevice = &CreateGfxDeviceMetal;
    RegisterGfxDeviceGLES();
    RegisterGfxDeviceMetal();
    SetGfxDeviceHostHooks(gfxHooks);
}

void RemoveCoreStepsModule()
{
    SetGfxDeviceHostHooks({});
}
