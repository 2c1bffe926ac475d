/*
 * Keeps the single domain record, created on first request and returned as both current and root,
 * and reaches the application context through the current thread's record. ContextInit gives a
 * domain its default context, while ContextSet and ContextGet work per thread.
 */
#include "libtarvic/include/vm/Domain.h"

#include "Runtime/Logging/LogAssert.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Thread.h"
#include "gc/GarbageCollector.h"

namespace tarvic::vm
{
namespace
{
// Points into fixed collector memory; the record itself keeps its objects alive.
TarvicDomain* s_Domain = nullptr;
} // namespace

TarvicDomain* Domain::GetCurrent()
{
    if (s_Domain == nullptr)
        s_Domain = static_cast<TarvicDomain*>(gc::GarbageCollector::AllocateFixed(sizeof(TarvicDomain), 0));
    return s_Domain;
}

TarvicDomain* Domain::GetRoot()
{
    return GetCurrent();
}

void Domain::ContextInit(TarvicDomain* domain)
{
    TarvicClass* contextClass = Image::ClassFromName(Image::GetCorlib(), "System.Runtime.Remoting.Contexts", "Context");
    if (contextClass == nullptr)
    {
        // Logged rather than raised: start-up can go on, with defaultContext left as it was.
        ErrorString("The core library has no class System.Runtime.Remoting.Contexts.Context; the domain has no default context");
        return;
    }
    auto* context = reinterpret_cast<TarvicAppContext*>(Object::New(contextClass));
    context->domainId = domain->domainId;
    context->contextId = 0;
    domain->defaultContext = &context->obj;
}

void Domain::ContextSet(TarvicAppContext* context)
{
    TarvicThread* thread = Thread::Current();
    if (thread == nullptr)
    {
        ErrorString("A context was set on a thread that is not attached to the managed runtime");
        return;
    }
    // Only the calling thread's context changes. ContextGet on an unattached thread returns null
    // without logging.
    thread->currentAppContext = context;
}

TarvicAppContext* Domain::ContextGet()
{
    TarvicThread* thread = Thread::Current();
    return thread != nullptr ? thread->currentAppContext : nullptr;
}
} // namespace tarvic::vm
