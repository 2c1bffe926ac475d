#pragma once

// What the engine asks of the graphics subsystem beyond the device itself
// (Runtime/GfxDevice/GfxDevice.h): forgetting the device's cached state when a
// scene replaces the world. The defaults stand for an engine without a
// graphics subsystem: nothing cached, nothing to forget. Main thread.
class GfxDeviceServices
{
public:
    virtual ~GfxDeviceServices() = default;

    // Forget the graphics device's cached state.
    virtual void InvalidateGraphicsState() {}
};

// The installed GfxDeviceServices or the default; null restores the default;
// the default answers as an engine without the provider. Main thread.
GfxDeviceServices& GetGfxDeviceServices();
void SetGfxDeviceServices(GfxDeviceServices* services);
bool IsDefaultGfxDeviceServices();
