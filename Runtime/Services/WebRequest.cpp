/*
 * Holds the slot through which scripting reaches web requests; fetching and replacing the service
 * assert the main thread, while asking whether the default is in place does not.
 */
#include "Runtime/Services/WebRequest.h"

#include "Runtime/Services/ServiceSlot.h"
#include "Runtime/Logging/Assert.h"

namespace
{
WebRequestServices s_DefaultWebRequestServices;
ServiceSlot<WebRequestServices> s_WebRequestServicesSlot{s_DefaultWebRequestServices};
} // namespace

WebRequestServices& GetWebRequestServices()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_WebRequestServicesSlot.Get();
}

void SetWebRequestServices(WebRequestServices* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_WebRequestServicesSlot.Set(services);
}

bool IsDefaultWebRequestServices()
{
    return s_WebRequestServicesSlot.IsDefault();
}
