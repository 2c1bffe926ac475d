#pragma once

#include <cstddef>

// Every provider interface of Runtime/Services, by provider, with whether the
// installed one is still the null default (for a module's interface pointer:
// still null): what a host left uninstalled.
struct ServiceInterfaceState
{
    const char* provider;
    const char* interfaceName;
    bool isDefault;
};

// The number of interfaces, and the state of each in provider order.
size_t GetServiceInterfaceCount();
ServiceInterfaceState GetServiceInterfaceState(size_t index);
