#pragma once

// The single application domain and its contexts. The domain record lives in
// fixed collector memory so that the objects it refers to stay alive.

#include <cstdint>

#include "libtarvic/include/vm/ObjectHeader.h"

struct TarvicDomain
{
    TarvicObject* domain; // the managed AppDomain
    TarvicObject* setup;  // the managed AppDomainSetup
    TarvicObject* defaultContext;
    const char* friendlyName;
    int32_t domainId;
};

// An instance of System.Runtime.Remoting.Contexts.Context.
struct TarvicAppContext
{
    TarvicObject obj;
    int32_t domainId;
    int32_t contextId;
};

namespace tarvic::vm
{
class Domain
{
public:
    // Both create the domain on first use (single-threaded start-up).
    static TarvicDomain* GetCurrent();
    static TarvicDomain* GetRoot();
    // Makes the default context: domain id of the domain, context id 0.
    static void ContextInit(TarvicDomain* domain);
    // The calling thread's current context.
    static void ContextSet(TarvicAppContext* context);
    static TarvicAppContext* ContextGet();
};
} // namespace tarvic::vm
