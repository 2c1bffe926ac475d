/*
 * Refuses both transparent-proxy calls with the remoting error. The arguments are ignored, so
 * neither a null proxy nor an unknown class name changes the result. Control must not come back
 * from RaiseUnsupported, as neither body returns a value.
 */
#include "libtarvic/icalls/mscorlib/System.Runtime.Remoting.Proxies/RealProxy.h"

#include "libtarvic/icalls/mscorlib/Unsupported.h"

namespace tarvic::icalls::mscorlib::System::Runtime::Remoting::Proxies
{
System_Object* RealProxy::InternalGetTransparentProxy(System_Runtime_Remoting_Proxies_RealProxy* self, System_String* className)
{
    (void)self;
    (void)className;
    RaiseUnsupported("System.Runtime.Remoting.Proxies", "RealProxy", "InternalGetTransparentProxy", 22, kRemotingNotSupported);
}

System_Type* RealProxy::InternalGetProxyType(System_Object* transparentProxy)
{
    (void)transparentProxy;
    RaiseUnsupported("System.Runtime.Remoting.Proxies", "RealProxy", "InternalGetProxyType", 28, kRemotingNotSupported);
}
} // namespace tarvic::icalls::mscorlib::System::Runtime::Remoting::Proxies
