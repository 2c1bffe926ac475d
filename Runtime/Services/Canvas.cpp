/*
 * Keeps the canvas services in one slot: callers get the installed object, or the do-nothing
 * default while none is installed.
 */
#include "Runtime/Services/Canvas.h"

#include "Runtime/Services/ServiceSlot.h"
#include "Runtime/Logging/Assert.h"

namespace
{
CanvasServices s_DefaultCanvasServices;
// Declared after the default object because it is initialised from it.
ServiceSlot<CanvasServices> s_CanvasServicesSlot{s_DefaultCanvasServices};
} // namespace

CanvasServices& GetCanvasServices()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_CanvasServicesSlot.Get();
}

void SetCanvasServices(CanvasServices* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_CanvasServicesSlot.Set(services);
}

bool IsDefaultCanvasServices()
{
    return s_CanvasServicesSlot.IsDefault();
}
