/*
 * Hands out COM interface pointers for managed objects. GetOrCreateCCW first asks the hooks for a
 * native identity, and otherwise finds or creates the object's one cached wrapper, then queries it
 * for the requested interface. Creating a wrapper makes CleanupCCW the object's finalizer, which
 * later drops the cache entry, destroys the wrapper and runs the object's own finalizer if it had
 * one. One mutex guards the cache.
 */
#include <cstdint>
#include <cstring>

#include "Runtime/Threads/LockRank.h"
#include "gc/GarbageCollector.h"
#include "gc/Internal/CCWCache.h"
#include "libtarvic/gc/ComInterfaces.h"
#include "os/FastMutex.h"
#include "utils/AddressMap.h"

namespace tarvic::gc
{
namespace
{
struct CachedWrapper
{
    TarvicIManagedObjectHolder* wrapper;
    // Whether CleanupCCW must still run the object's own finalizer, which its registration
    // displaced.
    bool hadFinalizer;
};

using CCWCacheMap = utils::AddressMap<TarvicObject, CachedWrapper>;

// The cache itself holds no managed reference the collector must see: an
// object is in it exactly while its wrapper exists, and the wrapper's
// clean-up is the object's finalizer.
CCWCacheMap& CCWCache()
{
    static CCWCacheMap* cache = utils::NewAddressMap<TarvicObject, CachedWrapper>();
    return *cache;
}

os::FastMutex& CCWCacheMutex()
{
    static os::FastMutex* mutex = new os::FastMutex(LockRank::kComCallableWrappers);
    return *mutex;
}

GCComHooks s_ComHooks{};

void* QueryOrRaise(TarvicIUnknown* unknown, const TarvicGuid& iid)
{
    void* result = nullptr;
    // Failures are negative: kComNoInterface, 0x80004002, is below zero as an int32_t, while
    // kComOk is 0.
    const int32_t status = unknown->QueryInterface(iid, &result);
    if (status < 0)
    {
        if (s_ComHooks.raiseFromHResult != nullptr)
            s_ComHooks.raiseFromHResult(status);
        return nullptr;
    }
    return result;
}
} // namespace

void GarbageCollector::SetComHooks(const GCComHooks& hooks)
{
    s_ComHooks = hooks;
}

void* GarbageCollector::GetOrCreateCCW(TarvicObject* object, const TarvicGuid& iid)
{
    if (object == nullptr)
        return nullptr;
    if (s_ComHooks.comImportIdentity != nullptr)
    {
        if (TarvicIUnknown* identity = s_ComHooks.comImportIdentity(object))
            return QueryOrRaise(identity, iid);
    }
    TarvicIManagedObjectHolder* wrapper = nullptr;
    {
        // Held from lookup to insertion, so two threads cannot each create a wrapper for the same
        // object.
        os::FastAutoLock lock(&CCWCacheMutex());
        CCWCacheMap& cache = CCWCache();
        const auto it = cache.find(object);
        if (it != cache.end())
            wrapper = it->second.wrapper;
        else
        {
            if (s_ComHooks.createCCW == nullptr)
                return nullptr;
            wrapper = s_ComHooks.createCCW(object);
            // Registration replaces the earlier callback; only its presence is kept, since
            // CleanupCCW calls RunFinalizer itself.
            const FinalizerCallback previous = RegisterFinalizerWithCallback(object, &GarbageCollector::CleanupCCW);
            cache.insert({object, CachedWrapper{wrapper, previous != nullptr}});
        }
    }
    return QueryOrRaise(wrapper, iid);
}

void GarbageCollector::CleanupCCW(void* object, void* /*data*/)
{
    CachedWrapper entry{nullptr, false};
    {
        os::FastAutoLock lock(&CCWCacheMutex());
        CCWCacheMap& cache = CCWCache();
        const auto it = cache.find(static_cast<TarvicObject*>(object));
        if (it == cache.end())
            return;
        entry = it->second;
        // Erased under the lock, but destroyed and finalized after it is released, so neither runs
        // with the cache mutex held.
        cache.erase(it);
    }
    entry.wrapper->Destroy();
    if (entry.hadFinalizer)
        RunFinalizer(object, nullptr);
}

// On true the caller must leave the registered callback alone, or the wrapper would never be
// destroyed; false means no wrapper exists.
bool SuppressFinalizerOfWrappedObject(TarvicObject* object)
{
    os::FastAutoLock lock(&CCWCacheMutex());
    CCWCacheMap& cache = CCWCache();
    const auto it = cache.find(object);
    if (it == cache.end())
        return false;
    it->second.hadFinalizer = false;
    return true;
}
} // namespace tarvic::gc
