/*
 * Forwards each call to the back end's own device class through an unchecked static downcast, so a
 * GfxDevice passed in must really be a GfxDeviceGLES.
 */
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTestSupport.h"

#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"

GfxThreadableDevice* NewGfxDeviceGLESForTests()
{
    return NewGfxDeviceGLES();
}

GLESApi& GetGfxDeviceGLESApi(GfxDevice& device)
{
    return static_cast<GfxDeviceGLES&>(device).GetApi();
}

void SetGfxDeviceGLESProcLookup(GfxDevice& device, GLESProcLookup lookup, void* user)
{
    static_cast<GfxDeviceGLES&>(device).SetProcLookup(lookup, user);
}
