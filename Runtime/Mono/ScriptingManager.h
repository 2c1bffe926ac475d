#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Mono/CoreLibraryClasses.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class MonoScript;
class MonoScriptCache;
struct ClassRecord;

// The base the scripting manager shares with the other global managers; the
// registry's class stands in until the manager module's GlobalGameManager exists.
using ScriptingManagerBase = ObjectStandIns::GlobalGameManager;

// Script references in ascending instance-identifier order.
struct ScriptReferenceLess
{
    bool operator()(const PPtr<MonoScript>& a, const PPtr<MonoScript>& b) const { return a.GetInstanceID() < b.GetInstanceID(); }
};
using ScriptReferenceSet = std::set<PPtr<MonoScript>, ScriptReferenceLess, stl_allocator<PPtr<MonoScript>, MemLabel::ScriptManager>>;

// What ties engine classes to managed classes: the scripts the data knows, the
// managed class bound to each native runtime type, the native class of each
// bound managed class, and the message-method cache of each script class. Not
// registered by itself: MonoManager is the registered class. The tables are
// written on the main thread during a wake and read without a lock; the
// script-cache map is also used by the loading thread and takes its own mutex.
class ScriptingManager : public ScriptingManagerBase
{
public:
    // No record of its own: its record queries answer the base's, so the
    // registered MonoManager's C++ base is the listed one.
    using Super = ScriptingManagerBase;
    static constexpr int kManagerTableIndex = 5;

    // Enters the new manager in its slot of the manager table.
    ScriptingManager(MemoryLabel label, ObjectCreationMode mode);
    ~ScriptingManager() override;

    ScriptReferenceSet& GetScripts() { return m_Scripts; }
    const CoreLibraryClasses& GetCoreLibraryClasses() const { return m_CoreLibraryClasses; }

    // Runs every registered class-cache initialiser, then looks the core
    // library's classes and methods up again.
    void FillCoreLibraryClasses();
    // A new object of the class, no constructor run; null for a null class.
    ScriptingObjectPtr NewObjectOfClass(ScriptingClassPtr klass) const;

    // The cache registered for the class, or null.
    MonoScriptCache* FindScriptCache(ScriptingClassPtr klass);
    // Enters the cache under its class unless a non-null cache is there already.
    void RegisterScriptCache(MonoScriptCache& cache);
    // A cache whose count dropped asks to leave the map: when only the map's
    // reference is left, the entry goes and that reference is released.
    void ReleaseScriptCache(ScriptingClassPtr klass);

    // The class bound to the record's runtime type, or to its nearest base's
    // (the root Object excluded); null when none.
    ScriptingClassPtr FindScriptingClassForNativeType(const ClassRecord& record) const;
    // The class bound to the record's runtime type, bases not walked.
    ScriptingClassPtr GetScriptingClassOfNativeType(const ClassRecord& record) const;
    // The native class paired with exactly this class, or null.
    const ClassRecord* GetNativeTypeForScriptingClass(ScriptingClassPtr klass) const;
    // Names the native-type tables now in place, unique across managers and
    // wakes: answers remembered under one stamp hold while it stays.
    uint32_t GetNativeTypeTablesStamp() const { return m_NativeTypeTablesStamp; }

    // An always-false query of the scripting manager's own; nothing depends on it.
    virtual bool IsScriptingManagerBusy() const { return false; }

protected:
    // The tables of a wake; ClassesByRuntimeType is indexed by runtime type index.
    void SetNativeTypeTables(std::vector<ScriptingClassPtr> classesByRuntimeType,
                             std::vector<std::pair<ScriptingClassPtr, const ClassRecord*>> pairs);

    ScriptReferenceSet m_Scripts;
    CoreLibraryClasses m_CoreLibraryClasses;

private:
    using ScriptCacheMap = std::map<ScriptingClassPtr, MonoScriptCache*, std::less<ScriptingClassPtr>,
                                    stl_allocator<std::pair<ScriptingClassPtr const, MonoScriptCache*>, MemLabel::ScriptManager>>;

    std::vector<ScriptingClassPtr> m_ClassesByRuntimeType;
    ScriptCacheMap m_ScriptCaches;
    std::mutex m_ScriptCacheMutex;
    // Sorted by class address, unsigned.
    std::vector<std::pair<ScriptingClassPtr, const ClassRecord*>> m_NativeTypesByClass;
    uint32_t m_NativeTypeTablesStamp;
};
