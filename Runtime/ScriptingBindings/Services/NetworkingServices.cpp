/*
 * Keeps one borrowed pointer to the current networking services; null selects the static default,
 * so the getter needs no check.
 */
#include "Runtime/ScriptingBindings/Services/NetworkingServices.h"

namespace
{
NetworkingServices s_DefaultNetworkingServices;
NetworkingServices* s_NetworkingServices = &s_DefaultNetworkingServices;
} // namespace

NetworkingServices& GetNetworkingServices()
{
    return *s_NetworkingServices;
}

void SetNetworkingServices(NetworkingServices* services)
{
    s_NetworkingServices = services != nullptr ? services : &s_DefaultNetworkingServices;
}
