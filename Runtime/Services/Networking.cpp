/*
 * Routes networking calls through one slot built over a static default, so callers get a reference
 * to use even before a module installs its provider.
 */
#include "Runtime/Services/Networking.h"

#include "Runtime/Services/ServiceSlot.h"
#include "Runtime/Logging/Assert.h"

namespace
{
NetworkingServices s_DefaultNetworkingServices;
ServiceSlot<NetworkingServices> s_NetworkingServicesSlot{s_DefaultNetworkingServices};
} // namespace

NetworkingServices& GetNetworkingServices()
{
    KORVA_ASSERT_MAIN_THREAD();
    return s_NetworkingServicesSlot.Get();
}

void SetNetworkingServices(NetworkingServices* services)
{
    KORVA_ASSERT_MAIN_THREAD();
    s_NetworkingServicesSlot.Set(services);
}

// Carries no main-thread assertion, unlike the getter and setter.
bool IsDefaultNetworkingServices()
{
    return s_NetworkingServicesSlot.IsDefault();
}
