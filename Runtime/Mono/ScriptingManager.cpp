#include "Runtime/Mono/ScriptingManager.h"

#include <algorithm>

#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Objects/ClassRecord.h"

ScriptingManager::ScriptingManager(MemoryLabel label, ObjectCreationMode mode) : ScriptingManagerBase(label, mode)
{
    // The table belongs to the main thread; a manager read on the loading thread
    // is entered when the global managers are integrated.
    if (mode != kCreateObjectFromNonMainThread)
        SetGameManagerInTable(kManagerTableIndex, this);
}

ScriptingManager::~ScriptingManager()
{
    ClearGameManagerFromTable(this);
}

MonoScriptCache* ScriptingManager::FindScriptCache(TarvicClass* klass)
{
    std::lock_guard<std::mutex> lock(m_ScriptCacheMutex);
    const auto found = m_ScriptCaches.find(klass);
    return found != m_ScriptCaches.end() ? found->second : nullptr;
}

void ScriptingManager::RegisterScriptCache(MonoScriptCache& cache)
{
    std::lock_guard<std::mutex> lock(m_ScriptCacheMutex);
    MonoScriptCache*& entry = m_ScriptCaches[cache.registeredClass];
    if (entry == nullptr)
        entry = &cache;
}

void ScriptingManager::ReleaseScriptCache(TarvicClass* klass)
{
    MonoScriptCache* released = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_ScriptCacheMutex);
        const auto found = m_ScriptCaches.find(klass);
        if (found == m_ScriptCaches.end())
            return;
        if (found->second != nullptr && found->second->GetRefCount() > 1)
            return;
        released = found->second;
        m_ScriptCaches.erase(found);
    }
    // Outside the lock: the release may come back here for another count.
    if (released != nullptr)
        ReleaseMonoScriptCache(*released);
}

TarvicClass* ScriptingManager::GetScriptingClassOfNativeType(const ClassRecord& record) const
{
    const auto index = static_cast<size_t>(static_cast<uint32_t>(record.runtimeTypeIndex));
    return index < m_ClassesByRuntimeType.size() ? m_ClassesByRuntimeType[index] : nullptr;
}

TarvicClass* ScriptingManager::FindScriptingClassForNativeType(const ClassRecord& record) const
{
    for (const ClassRecord* current = &record; current != nullptr && current->base != nullptr; current = current->base)
    {
        if (TarvicClass* klass = GetScriptingClassOfNativeType(*current))
            return klass;
    }
    return nullptr;
}

const ClassRecord* ScriptingManager::GetNativeTypeForScriptingClass(TarvicClass* klass) const
{
    const auto found = std::lower_bound(m_NativeTypesByClass.begin(), m_NativeTypesByClass.end(), klass,
                                        [](const std::pair<TarvicClass*, const ClassRecord*>& entry, TarvicClass* wanted)
                                        { return reinterpret_cast<uintptr_t>(entry.first) < reinterpret_cast<uintptr_t>(wanted); });
    return found != m_NativeTypesByClass.end() && found->first == klass ? found->second : nullptr;
}

void ScriptingManager::SetNativeTypeTables(std::vector<TarvicClass*> classesByRuntimeType,
                                           std::vector<std::pair<TarvicClass*, const ClassRecord*>> pairs)
{
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return reinterpret_cast<uintptr_t>(a.first) < reinterpret_cast<uintptr_t>(b.first); });
    m_ClassesByRuntimeType = std::move(classesByRuntimeType);
    m_NativeTypesByClass = std::move(pairs);
}
