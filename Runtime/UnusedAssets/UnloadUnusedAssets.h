#pragma once

#include <atomic>
#include <cstdint>
#include <set>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Lifecycle/AsyncOperation.h"
#include "Runtime/Objects/Object.h"

// Destroys every live object that nothing alive refers to: marks the roots and
// what they reach, destroys the rest in batches and prints the report. Main
// thread; the unused-asset operation passes true.
void UnloadUnusedAssets(bool includeManagedReferences);

using InstanceIDSet = std::set<InstanceID, std::less<InstanceID>, stl_allocator<InstanceID, MemLabel::GarbageCollector>>;
// Adds the object and everything below it through hierarchy references (its
// components and game objects, children, never the parent). Main thread.
void CollectReferencedInstanceIDs(Object& object, InstanceIDSet& out);

// The two steps of an unused-asset collection without the preload manager:
// closes the unused serialized files on the loading thread, then collects the
// unused assets on the main thread. The queued operation lives with the loading
// thread.
class UnusedAssetCollectionSteps : public AsyncOperation
{
public:
    UnusedAssetCollectionSteps() = default;

    // Loading thread.
    void Perform();
    // Main thread, once Perform has returned; collects once.
    void IntegrateMainThread();

    bool IsDone() override { return m_Done.load(std::memory_order_acquire); }
    float GetProgress() override { return IsDone() ? 1.0f : 0.0f; }

private:
    std::atomic<bool> m_StreamsUnloaded{false};
    std::atomic<bool> m_Done{false};
};
