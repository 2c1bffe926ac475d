/*
 * Holds the slot for the shell's web transport, without thread assertions, since cloud worker and
 * transfer threads reach it too.
 */
#include "Runtime/Services/WebTransport.h"

#include "Runtime/Services/ServiceSlot.h"

namespace
{
WebTransportServices s_DefaultWebTransportServices;
ServiceSlot<WebTransportServices> s_WebTransportServicesSlot{s_DefaultWebTransportServices};
} // namespace

WebTransportServices& GetWebTransportServices()
{
    return s_WebTransportServicesSlot.Get();
}

void SetWebTransportServices(WebTransportServices* services)
{
    s_WebTransportServicesSlot.Set(services);
}

bool IsDefaultWebTransportServices()
{
    return s_WebTransportServicesSlot.IsDefault();
}
