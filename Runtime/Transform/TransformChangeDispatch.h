#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"

struct TransformHierarchy;

// What a registered system can ask to hear about. Kinds 0 to 2 and 5 are copied
// into every hierarchy when it is created; 3 and 4 are read at the time of marking.
enum TransformInterestKind : int32_t
{
    kTransformInterestPosition = 0,
    kTransformInterestRotation = 1,
    kTransformInterestScale = 2,
    kTransformInterestMovedToOtherHierarchy = 3,
    kTransformInterestChildrenChanged = 4,
    kTransformInterestUnused5 = 5,
    kTransformInterestKindCount = 6,
};

// Up to 32 systems, each owning one bit in the per-slot masks of every hierarchy,
// and the queue of hierarchies that changed for them. One per process, created by
// Transform's class initialisation. Main thread only; no locks.
class TransformChangeDispatch
{
public:
    static constexpr int32_t kMaxSystems = 32;

    // Creates the dispatch and registers the Transform class's own system (kinds 0,
    // 1 and 2), whose marks never queue a hierarchy.
    static void Initialize();
    // Frees the queue storage and the dispatch; system bits are never given back
    // before this.
    static void Cleanup();
    // Null before Initialize and after Cleanup.
    static TransformChangeDispatch* Get() { return s_Instance; }

    // The bit of the Transform class's own system; 0 while the class is not initialized.
    static uint32_t GetDefaultInterestMask();
    static int32_t GetTransformSystemIndex() { return s_TransformSystemIndex; }

    // kinds: bit j asks for interest kind j. Returns the system index, or -1 with an
    // error logged when all 32 are taken.
    int32_t RegisterSystem(uint32_t kinds);

    // Appends the hierarchy unless it is queued already or it changed only for
    // systems that never queue.
    void QueueHierarchy(TransformHierarchy& hierarchy);
    // Whether the process's dispatch would queue a hierarchy with these changed
    // systems that is not queued yet; lets the setters skip the call.
    static bool WouldQueue(uint32_t changedSystems)
    {
        return s_Instance != nullptr && (changedSystems & ~s_Instance->m_UnqueuedSystems) != 0;
    }
    // Takes a queued hierarchy out by moving the last one into its place.
    void RemoveFromQueue(TransformHierarchy& hierarchy);

    uint32_t GetInterestMask(TransformInterestKind kind) const { return m_InterestMasks[kind]; }
    uint32_t GetUsedSystems() const { return m_UsedSystems; }
    uint32_t GetUnqueuedSystems() const { return m_UnqueuedSystems; }
    const dynamic_array<TransformHierarchy*>& GetQueue() const { return m_Queue; }

    // Exposed for tests of the registration rules; the engine has one instance.
    TransformChangeDispatch();

private:
    dynamic_array<TransformHierarchy*> m_Queue;
    uint32_t m_InterestMasks[kTransformInterestKindCount];
    uint32_t m_UsedSystems;
    uint32_t m_UnqueuedSystems;

    static TransformChangeDispatch* s_Instance;
    static int32_t s_TransformSystemIndex;
};

// The dispatch's mask of one kind, 0 while there is no dispatch.
uint32_t GetTransformInterestMask(TransformInterestKind kind);
// Queues through the dispatch when there is one.
void QueueTransformHierarchy(TransformHierarchy& hierarchy);
