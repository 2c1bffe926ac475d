#pragma once

// The application-domain and context queries of the single domain, object
// creation without a constructor, and assembly loading by name.

#include <cstdint>

struct System_AppDomain;
struct System_Reflection_Assembly;
struct System_Runtime_Remoting_Contexts_Context;
struct System_String;
struct TarvicObject;
struct TarvicString;

namespace tarvic::icalls::mscorlib::System
{
struct AppDomain
{
    // The domain's AppDomain object, made and stored when there is none yet.
    static System_AppDomain* GetCurrentDomain();
    static System_String* GetFriendlyName(System_AppDomain* self);
    static System_Runtime_Remoting_Contexts_Context* InternalGetContext();
    static System_Runtime_Remoting_Contexts_Context* InternalGetDefaultContext();
    [[noreturn]] static System_String* InternalGetProcessGuid(System_String* guid);
    [[noreturn]] static System_Runtime_Remoting_Contexts_Context* InternalSetContext(System_Runtime_Remoting_Contexts_Context* context);
    // The loaded assembly whose simple name the reference text names (version,
    // culture and key are not compared), or null.
    static System_Reflection_Assembly* LoadAssembly(System_AppDomain* self, System_String* assemblyReference, bool refOnly);
};

// A new object of the type's class with no constructor run; null when the
// type has no class.
TarvicObject* CreateInstanceOfType(TarvicObject* type);
} // namespace tarvic::icalls::mscorlib::System
