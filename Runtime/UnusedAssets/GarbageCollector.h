#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/UnusedAssets/Internal/InstanceIDHashTable.h"

struct ScriptingLivenessState;

// The classes the collection treats by kind, found by class identifier when a
// collection starts; null for a class that is not registered. Kinds are is-a
// tests, so a class derived from one of them is treated as it.
struct GarbageCollectorClasses
{
    const ClassRecord* gameObject = nullptr;
    const ClassRecord* transform = nullptr;
    const ClassRecord* component = nullptr;
    const ClassRecord* monoBehaviour = nullptr;
    const ClassRecord* assetBundle = nullptr;
    // Marked but never scanned: they hold no references that keep assets alive.
    static constexpr int kUnscannedCount = 8;
    const ClassRecord* unscanned[kUnscannedCount] = {};

    void Find();
    static bool Is(const Object& object, const ClassRecord* record) { return record != nullptr && object.IsDerivedFrom(*record); }
    bool IsUnscanned(const Object& object) const;
};

// One collection's view of the live objects, on the collecting thread's stack.
struct GarbageCollectorState
{
    // 16 bytes: the object, then its class identifier and three state bits.
    struct Entry
    {
        static constexpr uint32_t kClassIDMask = 0x1FFFFFFF;
        static constexpr uint32_t kMarked = 1u << 29;
        static constexpr uint32_t kPersistent = 1u << 30;
        // Hide-flag value 32: never unloaded.
        static constexpr uint32_t kKept = 1u << 31;

        Object* object;
        uint32_t bits;

        bool IsMarked() const { return (bits & kMarked) != 0; }
        bool IsPersistent() const { return (bits & kPersistent) != 0; }
        bool IsKept() const { return (bits & kKept) != 0; }
        int32_t ClassID() const { return static_cast<int32_t>(bits & kClassIDMask); }
    };
    // Empty key -1, deleted key -2: neither is ever an instance identifier.
    using ObjectMapping = UnusedAssetsDetail::InstanceIDHashTable<-1, -2>;

    explicit GarbageCollectorState(bool includeManagedReferences);

    // Sets the marked bit and, for a class whose references are followed, queues
    // the entry on the root list.
    void MarkRoot(uint32_t entryIndex);

    dynamic_array<Entry> entries;
    dynamic_array<uint32_t> rootList;
    // Root-list entries not yet taken, counted down by the markers.
    std::atomic<int32_t> rootCounter{0};
    ObjectMapping mapping;
    bool includeManagedReferences;
    uint32_t liveObjectCountAtStart = 0;
    GarbageCollectorClasses classes;
};

// Marks everything reachable from the roots. As the functor of its reference
// transfer it marks each reference an object's walk hands it.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    // Transfer flags of the reference walk.
    static constexpr uint32_t kTransferFlags = 0x2002000;

    explicit GenericSlowGarbageCollector(GarbageCollectorState& state);
    // The managed walk's handle; null while managed references are not walked.
    void SetLiveness(ScriptingLivenessState* liveness) { m_Liveness = liveness; }

    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;

    // Marks a candidate and queues it for scanning; identifier 0, identifiers the
    // mapping lacks (not live, not a candidate, or a root) and marked entries are
    // ignored.
    static void MarkReachable(InstanceID instanceID, GenericSlowGarbageCollector& collector);
    static void MarkReachableObject(const Object* object, GenericSlowGarbageCollector& collector);

    // Takes roots and drains the stack until both are exhausted.
    void MarkAll();

    GarbageCollectorState& GetState() { return m_State; }
    uint32_t GetScannedRootCount() const { return m_ScannedRoots; }
    void AddMarkingTime(float seconds) { m_MarkingSeconds += seconds; }
    float GetMarkingTime() const { return m_MarkingSeconds; }

private:
    void ScanObject(uint32_t entryIndex);
    void DrainStack();

    ScriptingLivenessState* m_Liveness = nullptr;
    GarbageCollectorState& m_State;
    dynamic_array<uint32_t> m_Stack;
    PPtrRemapTransfer m_Transfer;
    uint32_t m_ScannedRoots = 0;
    float m_MarkingSeconds = 0;
};

// The game object a component belongs to: the live game object its walk names
// through a hierarchy reference; null when none. Nothing is loaded.
Object* FindOwningGameObject(Object& component, const ClassRecord* gameObjectClass);
