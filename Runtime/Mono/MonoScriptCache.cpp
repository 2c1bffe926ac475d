#include "Runtime/Mono/MonoScriptCache.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "libtarvic/include/tarvic-api.h"

namespace
{
int32_t ClassifyScriptClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return kScriptKindMissing;
    if (tarvic_class_is_abstract(klass))
        return kScriptKindAbstract;
    if (tarvic_class_is_generic(klass) || tarvic_class_is_inflated(klass))
        return kScriptKindGeneric;
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingClassPtr monoBehaviour = common.monoBehaviour;
    ScriptingClassPtr scriptableObject = common.scriptableObject;
    if (monoBehaviour != nullptr && tarvic_class_is_subclass_of(klass, monoBehaviour, true))
        return kScriptKindMonoBehaviour;
    if (scriptableObject != nullptr && tarvic_class_is_subclass_of(klass, scriptableObject, true))
        return kScriptKindScriptableObject;
    return kScriptKindNotAScript;
}
} // namespace

MonoScriptCache* BuildMonoScriptCache(ScriptingClassPtr klass, Object*, int32_t executionOrder)
{
    void* memory = KORVA_MALLOC_ALIGNED(MemLabel::ScriptManager, sizeof(MonoScriptCache), 16);
    auto* cache = new (memory) MonoScriptCache();
    cache->scriptClass = klass;
    cache->registeredClass = klass;
    cache->executionOrder = executionOrder;
    cache->scriptType = ClassifyScriptClass(klass);
    return cache;
}

MonoScriptCache* GetOrCreateMonoScriptCache(ScriptingClassPtr klass, Object* context, int32_t executionOrder)
{
    if (ScriptingManager* manager = GetScriptingManager())
    {
        if (MonoScriptCache* cache = manager->FindScriptCache(klass))
        {
            if (executionOrder != 0)
                cache->executionOrder = executionOrder;
            return cache;
        }
    }
    return BuildMonoScriptCache(klass, context, executionOrder);
}

void RetainMonoScriptCache(MonoScriptCache& cache)
{
    cache.m_RefCount.fetch_add(1);
    if (ScriptingManager* manager = GetScriptingManager())
        manager->RegisterScriptCache(cache);
}

void ReleaseMonoScriptCache(MonoScriptCache& cache)
{
    if (cache.m_RefCount.fetch_sub(1) - 1 != 0)
    {
        if (ScriptingManager* manager = GetScriptingManager())
            manager->ReleaseScriptCache(cache.registeredClass);
        return;
    }
    cache.~MonoScriptCache();
    KORVA_FREE(MemLabel::ScriptManager, &cache);
}
