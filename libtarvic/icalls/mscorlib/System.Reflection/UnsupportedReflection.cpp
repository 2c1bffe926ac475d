/*
 * Answers three reflection calls by raising the not-supported error through RaiseUnsupported. Each
 * body casts its arguments to void and never reads them, so a null or stale pointer makes no
 * difference to the outcome. No body has a return statement, so each depends on RaiseUnsupported
 * not coming back.
 */
#include "libtarvic/icalls/mscorlib/System.Reflection/UnsupportedReflection.h"

#include "libtarvic/icalls/mscorlib/Unsupported.h"

namespace tarvic::icalls::mscorlib::System::Reflection
{
System_Type* MonoGenericCMethod::get_ReflectedType(System_Reflection_MonoGenericCMethod* self)
{
    (void)self;
    RaiseUnsupported("System.Reflection", "MonoGenericCMethod", "get_ReflectedType", 20, kNotSupportedByRuntime);
}

System_Type* MonoGenericMethod::get_ReflectedType(System_Reflection_MonoGenericMethod* self)
{
    (void)self;
    RaiseUnsupported("System.Reflection", "MonoGenericMethod", "get_ReflectedType", 20, kNotSupportedByRuntime);
}

TarvicArray* MonoPropertyInfo::GetTypeModifiers(System_Reflection_MonoProperty* prop, bool optional)
{
    (void)prop;
    (void)optional;
    RaiseUnsupported("System.Reflection", "MonoPropertyInfo", "GetTypeModifiers", 57, kNotSupportedByRuntime);
}
} // namespace tarvic::icalls::mscorlib::System::Reflection
