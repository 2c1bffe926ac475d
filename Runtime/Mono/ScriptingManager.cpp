/*
 * Keeps the tables that join native runtime types to managed classes, the map of script caches and
 * the classes looked up from the core library. Native lookups index a vector by runtime type; the
 * way back is a binary search over pairs, so both directions depend on SetNativeTypeTables having
 * installed them together. Each installation draws a new stamp, which tells holders of remembered
 * answers to drop them. The cache map is guarded by a mutex of its own, while the type tables are
 * read without one.
 */
#include "Runtime/Mono/ScriptingManager.h"

#include <algorithm>
#include <atomic>

#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Objects/ClassRecord.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
// The increment happens on the value before the addition, so the first stamp is 1, the next 2,
// until the 32-bit counter wraps. Relaxed order is enough because the stamps need to differ, not
// to order other memory between threads.
uint32_t NextNativeTypeTablesStamp()
{
    static std::atomic<uint32_t> s_Stamp{0};
    return s_Stamp.fetch_add(1, std::memory_order_relaxed) + 1;
}
} // namespace

// A stamp is drawn even though the tables are still empty, so answers remembered from one manager
// do not match another that has not been woken yet.
ScriptingManager::ScriptingManager(MemoryLabel label, ObjectCreationMode mode)
    : ScriptingManagerBase(label, mode), m_NativeTypeTablesStamp(NextNativeTypeTablesStamp())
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

// Uses find instead of the index operator, so asking for an unknown class leaves no null entry
// behind. The lock covers the lookup alone, and the caller gets the pointer without a reference
// being added.
MonoScriptCache* ScriptingManager::FindScriptCache(ScriptingClassPtr klass)
{
    std::lock_guard<std::mutex> lock(m_ScriptCacheMutex);
    const auto found = m_ScriptCaches.find(klass);
    return found != m_ScriptCaches.end() ? found->second : nullptr;
}

void ScriptingManager::RegisterScriptCache(MonoScriptCache& cache)
{
    std::lock_guard<std::mutex> lock(m_ScriptCacheMutex);
    // The index operator creates a null entry for a new class, so the one null check below covers
    // both an absent and an empty entry. The reference lets the assignment write straight into the
    // map. A second cache for the same class leaves the first in place.
    MonoScriptCache*& entry = m_ScriptCaches[cache.registeredClass];
    if (entry == nullptr)
        entry = &cache;
}

void ScriptingManager::ReleaseScriptCache(ScriptingClassPtr klass)
{
    // Carries the cache out of the locked scope, so the entry is gone from the map before the
    // reference is given up.
    MonoScriptCache* released = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_ScriptCacheMutex);
        const auto found = m_ScriptCaches.find(klass);
        if (found == m_ScriptCaches.end())
            return;
        // A count of 2 means somebody besides the map still holds the cache, and the entry stays;
        // at 1 it goes. A null entry is erased with nothing to release.
        if (found->second != nullptr && found->second->GetRefCount() > 1)
            return;
        released = found->second;
        m_ScriptCaches.erase(found);
    }
    // Outside the lock: the release may come back here for another count.
    if (released != nullptr)
        ReleaseMonoScriptCache(*released);
}

ScriptingClassPtr ScriptingManager::GetScriptingClassOfNativeType(const ClassRecord& record) const
{
    // The step through uint32_t turns an index of -1 into 4294967295, which fails the range check
    // below and answers null like any other type without a slot.
    const auto index = static_cast<size_t>(static_cast<uint32_t>(record.runtimeTypeIndex));
    return index < m_ClassesByRuntimeType.size() ? m_ClassesByRuntimeType[index] : nullptr;
}

ScriptingClassPtr ScriptingManager::FindScriptingClassForNativeType(const ClassRecord& record) const
{
    // The walk ends at the record without a base, before looking at it. For a type whose only
    // bound ancestor is that root the answer is null, as it is for the root record itself.
    for (const ClassRecord* current = &record; current != nullptr && current->base != nullptr; current = current->base)
    {
        if (ScriptingClassPtr klass = GetScriptingClassOfNativeType(*current))
            return klass;
    }
    return nullptr;
}

const ClassRecord* ScriptingManager::GetNativeTypeForScriptingClass(ScriptingClassPtr klass) const
{
    // Finds the first entry whose address is not below the wanted one, which may belong to another
    // class; hence the equality check on return. The comparison has to stay the same as the sort
    // in SetNativeTypeTables.
    const auto found = std::lower_bound(m_NativeTypesByClass.begin(), m_NativeTypesByClass.end(), klass,
                                        [](const std::pair<ScriptingClassPtr, const ClassRecord*>& entry, ScriptingClassPtr wanted)
                                        { return reinterpret_cast<uintptr_t>(entry.first) < reinterpret_cast<uintptr_t>(wanted); });
    return found != m_NativeTypesByClass.end() && found->first == klass ? found->second : nullptr;
}

void ScriptingManager::SetNativeTypeTables(std::vector<ScriptingClassPtr> classesByRuntimeType,
                                           std::vector<std::pair<ScriptingClassPtr, const ClassRecord*>> pairs)
{
    // Puts the pairs in the order the binary search needs; callers may pass them in any order.
    std::sort(pairs.begin(), pairs.end(),
              [](const auto& a, const auto& b) { return reinterpret_cast<uintptr_t>(a.first) < reinterpret_cast<uintptr_t>(b.first); });
    m_ClassesByRuntimeType = std::move(classesByRuntimeType);
    m_NativeTypesByClass = std::move(pairs);
    // Drawn after both tables are in place, and also when the new contents equal the old, so
    // remembered answers are looked up again after each installation.
    m_NativeTypeTablesStamp = NextNativeTypeTablesStamp();
}

void ScriptingManager::FillCoreLibraryClasses()
{
    CoreLibraryClasses& table = m_CoreLibraryClasses;
    const char* const corlib = "mscorlib.dll";
    const auto find = [corlib](const char* classNamespace, const char* name)
    { return LookupScriptingClassOrError(corlib, classNamespace, name); };
    // Module caches built before this wake are refilled from the new assemblies.
    RunScriptingClassCacheInitializers();
    // The engine image is taken from a class of the engine assembly; when that class is missing
    // the image becomes null too.
    ScriptingClassPtr engineObject = GetCommonScriptingClasses().object;
    table.engineImage = engineObject != nullptr ? scripting_class_get_image(engineObject) : nullptr;
    table.iEnumerator = find("System.Collections", "IEnumerator");
    table.object = find("System", "Object");
    table.string = find("System", "String");
    table.int32 = find("System", "Int32");
    table.single = find("System", "Single");
    table.doubleClass = find("System", "Double");
    table.sByte = find("System", "SByte");
    table.byte = find("System", "Byte");
    table.charClass = find("System", "Char");
    table.intPtr = find("System", "IntPtr");
    table.uInt16 = find("System", "UInt16");
    table.uInt32 = find("System", "UInt32");
    table.uInt64 = find("System", "UInt64");
    table.int16 = find("System", "Int16");
    table.int64 = find("System", "Int64");
    table.boolean = find("System", "Boolean");
    table.multicastDelegate = find("System", "MulticastDelegate");
    table.hashtable = find("System.Collections", "Hashtable");
    table.arrayList = find("System.Collections", "ArrayList");
    table.iList = find("System.Collections", "IList");
    table.iDictionary = find("System.Collections", "IDictionary");
    table.dateTime = find("System", "DateTime");
    table.iEnumeratorMoveNext = LookupScriptingMethodOrError(corlib, "System.Collections", "IEnumerator", "MoveNext");
    table.iEnumeratorGetCurrent = LookupScriptingMethodOrError(corlib, "System.Collections", "IEnumerator", "get_Current");
    table.iDisposableDispose = LookupScriptingMethodOrError(corlib, "System", "IDisposable", "Dispose");
    table.enumClass = find("System", "Enum");
    // The one-dimensional array class is derived from the element class, so this has to come after
    // the lookup of Single above.
    table.singleArray = table.single != nullptr ? scripting_array_class_get(table.single, 1) : nullptr;
}

ScriptingObjectPtr ScriptingManager::NewObjectOfClass(ScriptingClassPtr klass) const
{
    return klass != nullptr ? scripting_object_new(klass) : nullptr;
}
