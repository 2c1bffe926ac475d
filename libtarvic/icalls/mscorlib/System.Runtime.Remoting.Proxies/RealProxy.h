#pragma once

// Native bodies of RealProxy's internal calls: remoting is unsupported.

struct System_Object;
struct System_Runtime_Remoting_Proxies_RealProxy;
struct System_String;
struct System_Type;

namespace tarvic::icalls::mscorlib::System::Runtime::Remoting::Proxies
{
struct RealProxy
{
    static System_Object* InternalGetTransparentProxy(System_Runtime_Remoting_Proxies_RealProxy* self, System_String* className);
    static System_Type* InternalGetProxyType(System_Object* transparentProxy);
};
} // namespace tarvic::icalls::mscorlib::System::Runtime::Remoting::Proxies
