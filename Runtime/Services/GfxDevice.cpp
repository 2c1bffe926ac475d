/*
 * Gives core code a graphics services object to call without a null test, since a do-nothing
 * default fills the slot until another is installed.
 */
#include "Runtime/Services/GfxDevice.h"

#include "Runtime/Services/ServiceSlot.h"
#include "Runtime/Logging/Assert.h"

namespace
{
GfxDeviceServices s_DefaultGfxDeviceServices;
ServiceSlot<GfxDeviceServices> s_GfxDeviceServicesSlot{s_DefaultGfxDeviceServices};
} // namespace

GfxDeviceServices& GetGfxDeviceServices()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_GfxDeviceServicesSlot.Get();
}

void SetGfxDeviceServices(GfxDeviceServices* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    // Passing null brings the default back.
    s_GfxDeviceServicesSlot.Set(services);
}

bool IsDefaultGfxDeviceServices()
{
    return s_GfxDeviceServicesSlot.IsDefault();
}
