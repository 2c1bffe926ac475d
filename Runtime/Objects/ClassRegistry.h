#pragma once

#include <cstdint>

#include "Runtime/Objects/ClassRecord.h"

template <class T> class dynamic_array;

// The {runtime type index, descendant count} pair of a class, kept per class ID so
// that a type test by class ID needs no record.
struct RuntimeTypeRange
{
    int32_t runtimeTypeIndex = kUnassignedRuntimeTypeIndex;
    uint32_t descendantCount = 0;
};

// Every engine class that can exist as an Object, plus the pseudo-types that name
// message parameters. Filled on the main thread during start-up, frozen by
// AssignRuntimeTypeIndices and then read from any thread without locks. The one
// exception is the placeholder table, which the loading thread fills on demand
// under its own reader-writer lock.
class ClassRegistry
{
public:
    static constexpr int32_t kClassIDRangeCount = 365;    // class IDs 0 to 364
    static constexpr int32_t kFirstPseudoTypeID = 100000; // pseudo-types 100000 to 100011
    static constexpr int32_t kPseudoTypeCount = 12;
    static constexpr uint32_t kMaxRuntimeTypeCount = 1024;

    enum FindMode : int32_t
    {
        kFindExact = 0,
        kFindCaseInsensitive = 1,
    };

    ClassRegistry();
    ~ClassRegistry();
    ClassRegistry(const ClassRegistry&) = delete;
    ClassRegistry& operator=(const ClassRegistry&) = delete;

    // Copies the registration's fields into its static record and enters it. A
    // class ID registered twice is reported and the later class wins.
    void RegisterClass(const ClassRegistration& registration);
    // A record without base, factory, size, flags or callbacks.
    void RegisterPseudoType(int32_t classID, ClassRecord& staticRecord, const char* name, const char* classNamespace);
    void SetFlag3(int32_t classID);

    // Numbers the class tree in pre-order with children sorted by name; once,
    // after the last registration.
    void AssignRuntimeTypeIndices();

    // Registered classes and pseudo-types only; placeholders are not found here.
    const ClassRecord* FindClassByClassID(int32_t classID) const;
    // kFindCaseInsensitive walks the name table and returns the first match in
    // table order; any other mode is an exact lookup.
    const ClassRecord* FindClassByName(const char* name, int32_t mode = kFindExact) const;
    // The shared placeholder for a class ID that no class registered; callers use
    // it only after FindClassByClassID failed. Safe from any thread.
    const ClassRecord* FindOrCreateUnregisteredClass(int32_t classID);

    // Appends the class and every class derived from it in runtime type index
    // order; onlyNonAbstract skips abstract classes.
    void FindAllDerivedClasses(const ClassRecord& parent, dynamic_array<const ClassRecord*>& out, bool onlyNonAbstract) const;
    // The same by class ID, appending class IDs; nothing for an unknown ID.
    void FindAllDerivedClassIDs(int32_t classID, dynamic_array<int32_t>& out, bool onlyNonAbstract) const;

    // The range of a class ID 0..364 or of a pseudo-type; {0x80000000, 0} for any
    // other ID and for IDs that no class has.
    RuntimeTypeRange GetClassIDRange(int32_t classID) const;

    uint32_t GetRuntimeTypeCount() const { return m_RuntimeTypeCount; }
    // Null beyond the numbered classes.
    const ClassRecord* GetClassAtRuntimeTypeIndex(uint32_t index) const
    {
        return index < m_RuntimeTypeCount ? m_RuntimeTypes[index] : nullptr;
    }

    // Each calls the given callback of every class that has one, by ascending
    // class ID.
    void CallInitializeClassCallbacks();
    void CallPostInitializeClassCallbacks();
    void CallCleanupClassCallbacks();

private:
    struct Tables;

    void CallClassCallbacks(ClassCallback ClassCallbacks::*which);

    Tables* m_Tables;
    uint32_t m_RuntimeTypeCount;
    const ClassRecord* m_RuntimeTypes[kMaxRuntimeTypeCount];
};

// The process's registry, created under the label BaseObject; null before
// CreateClassRegistry and after DestroyClassRegistry.
void CreateClassRegistry();
void DestroyClassRegistry();
ClassRegistry* GetClassRegistry();

// Lookups in the process's registry; null (or nothing) while there is none.
const ClassRecord* FindClassByClassID(int32_t classID);
const ClassRecord* FindClassByName(const char* name, int32_t mode = ClassRegistry::kFindExact);
const ClassRecord* FindOrCreateUnregisteredClass(int32_t classID);
void FindAllDerivedClasses(const ClassRecord& parent, dynamic_array<const ClassRecord*>& out, bool onlyNonAbstract);
