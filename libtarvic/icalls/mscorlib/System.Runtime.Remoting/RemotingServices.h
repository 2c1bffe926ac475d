#pragma once

// Native bodies of RemotingServices' internal calls: objects are never
// proxies, and the rest of remoting is unsupported.

struct System_Object;
struct System_Reflection_MethodBase;
struct System_Type;

namespace tarvic::icalls::mscorlib::System::Runtime::Remoting
{
struct RemotingServices
{
    static bool IsProxy(System_Object* proxy);
    static System_Reflection_MethodBase* GetVirtualMethod(System_Type* type, System_Reflection_MethodBase* method_);
};
} // namespace tarvic::icalls::mscorlib::System::Runtime::Remoting
