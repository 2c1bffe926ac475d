#pragma once

#include <cstdint>

#include "Platform/Enlighten/EnlightenUpdateManager.h"
#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Threads/Semaphore.h"

class Thread;

// The GI kit's worker side: the "EnlightenWorker" threads the kit runs its
// tasks on and the engine's update manager type. The main thread makes,
// restarts and stops them; execute runs on the kit's dispatching thread; each
// worker runs one work item per wake-up.

// One worker: its thread, the item to run on the next wake-up, and the two
// semaphores of the hand-over. Allocated under the label GI.
struct GIWorkerRecord
{
    Thread* m_Thread = nullptr;
    const Enlighten::ThreadGroupTask* m_Work = nullptr;
    Semaphore m_Wake;
    Semaphore m_Done;
};

class HLRTThreadGroup : public Enlighten::IThreadGroup
{
public:
    // Made under the label GI; no thread runs until the kit calls Start.
    static HLRTThreadGroup* Create(int32_t threadCount);
    explicit HLRTThreadGroup(int32_t threadCount);

    // Destroys and frees the group (label GI).
    void Release() override;
    // Stops any running threads, then makes and starts one per count.
    void Start() override;
    // Asks every worker to quit and joins it; idempotent.
    void Stop() override;
    int32_t GetThreadCount() const override { return m_ThreadCount; }
    // Hands item i to worker i and waits for each in worker order. At most
    // the thread count items; the rest are not run.
    void Execute(const Enlighten::ThreadGroupTask* tasks, int32_t count) override;

    ~HLRTThreadGroup() override;

private:
    static void* WorkerLoop(void* userData);

    int32_t m_ThreadCount = 1;
    dynamic_array<Thread*> m_Threads{MemLabel::DynamicArray};
    dynamic_array<GIWorkerRecord*> m_Records{MemLabel::DynamicArray};
};

// The kit's update manager with the engine's system type (AtlasedSystem).
class HLRTManager : public Enlighten::MultithreadCpuUpdateManager
{
public:
    // Through the kit's allocator, tag "HLRTManager (properties)".
    static HLRTManager* Create(const Enlighten::UpdateManagerProperties& properties);
    explicit HLRTManager(const Enlighten::UpdateManagerProperties& properties) : MultithreadCpuUpdateManager(properties) {}

    void Release() override;
    void Update() override { MultithreadCpuUpdateManager::Update(); }

protected:
    ~HLRTManager() override = default;
    Enlighten::CpuSystem* CreateCpuSystem(const Enlighten::InputWorkspace* workspace, const Enlighten::VisibilityData* visibility) override;
};

// Processors × usage / 100 (usage clamped to 0..100), truncated, at most the
// processor count; below 2 gives 1.
int32_t ComputeGIWorkerThreadCount(int32_t processorCount, float usagePercent);
// With the active LightmapSettings' m_RuntimeCPUUsage (25 without one).
int32_t GetGIWorkerThreadCount(int32_t processorCount);
// The processors the system reports online, at least 1.
int32_t GetGIProcessorCount();
