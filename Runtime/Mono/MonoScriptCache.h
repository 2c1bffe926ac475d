#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Objects/Object.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// Kinds of script class a cache records.
enum ScriptKind : int32_t
{
    kScriptKindMonoBehaviour = 0,
    kScriptKindScriptableObject = 1,
    kScriptKindNotAScript = -2,
    kScriptKindAbstract = -4,
    kScriptKindGeneric = -6,
    kScriptKindMissing = -7,
    kScriptKindNotBuilt = -1,
};

// The shared record of one script class, held by every script and behaviour of
// the class and by the scripting manager's map, which counts as one holder.
// The count changes atomically: the loading thread takes references too. The
// message-method table of a class is not kept here yet.
class MonoScriptCache
{
public:
    int32_t GetRefCount() const { return m_RefCount.load(); }

    std::atomic<int32_t> m_RefCount{1};
    ScriptingClassPtr scriptClass = nullptr;
    // The class the map knows the cache under.
    ScriptingClassPtr registeredClass = nullptr;
    int32_t scriptType = kScriptKindNotBuilt;
    int32_t executionOrder = 0;
};

// A new cache with one reference, classified by the class's kind; not registered.
MonoScriptCache* BuildMonoScriptCache(ScriptingClassPtr klass, Object* context, int32_t executionOrder);
// The registered cache of the class (its order replaced by a non-zero one), else
// a new one; the caller takes its reference with RetainMonoScriptCache.
MonoScriptCache* GetOrCreateMonoScriptCache(ScriptingClassPtr klass, Object* context, int32_t executionOrder);
// One more reference; the first holder enters the cache in the manager's map.
void RetainMonoScriptCache(MonoScriptCache& cache);
// One reference less; the last holder besides the map takes the map's too, and
// the cache is freed when none is left.
void ReleaseMonoScriptCache(MonoScriptCache& cache);
