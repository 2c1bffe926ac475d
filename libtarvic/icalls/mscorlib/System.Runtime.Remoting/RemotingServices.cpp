/*
 * Reports every object as an ordinary one and refuses virtual method lookup with the remoting
 * error. IsProxy does not read its argument, so null also gives false, and it never raises.
 */
#include "libtarvic/icalls/mscorlib/System.Runtime.Remoting/RemotingServices.h"

#include "libtarvic/icalls/mscorlib/Unsupported.h"

namespace tarvic::icalls::mscorlib::System::Runtime::Remoting
{
bool RemotingServices::IsProxy(System_Object* proxy)
{
    (void)proxy;
    return false;
}

System_Reflection_MethodBase* RemotingServices::GetVirtualMethod(System_Type* type, System_Reflection_MethodBase* method_)
{
    (void)type;
    (void)method_;
    RaiseUnsupported("System.Runtime.Remoting", "RemotingServices", "GetVirtualMethod", 20, kRemotingNotSupported);
}
} // namespace tarvic::icalls::mscorlib::System::Runtime::Remoting
