#pragma once

// The application-domain and context queries of the single domain, object
// creation without a constructor, and assembly loading by name.

#include <cstdint>

struct TarvicAppContext;
struct TarvicObject;
struct TarvicString;

namespace tarvic::icalls::mscorlib::System
{
struct AppDomain
{
    // The domain's AppDomain object, made and stored when there is none yet.
    static TarvicObject* GetCurrentDomain();
    static TarvicString* GetFriendlyName(TarvicObject* domain);
    static TarvicAppContext* InternalGetContext();
    static TarvicAppContext* InternalGetDefaultContext();
    [[noreturn]] static TarvicString* InternalGetProcessGuid(TarvicString* guid);
    [[noreturn]] static TarvicAppContext* InternalSetContext(TarvicAppContext* context);
    // The loaded assembly whose simple name the reference text names (version,
    // culture and key are not compared), or null.
    static TarvicObject* LoadAssembly(TarvicObject* domain, TarvicString* assemblyReference, bool refOnly);
};

// A new object of the type's class with no constructor run; null when the
// type has no class.
TarvicObject* CreateInstanceOfType(TarvicObject* type);
} // namespace tarvic::icalls::mscorlib::System
