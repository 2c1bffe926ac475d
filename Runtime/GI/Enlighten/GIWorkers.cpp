/*
 * Runs the kit's tasks on a fixed group of threads, supplies the engine's update manager and works
 * out how many workers to use. Start makes a thread and a record per worker; Execute puts a task
 * in a record, signals its wake semaphore and waits on its done semaphore, and WorkerLoop answers
 * from the other side. The two semaphores order the access to a record, so the hand-over takes no
 * lock. Start and Stop must not overlap Execute, because they empty the arrays it walks.
 */
#include "Runtime/GI/Enlighten/GIWorkers.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GI/Enlighten/GIAtlasTextures.h"
#include "Runtime/LightingSettings/LightmapSettings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// The kit hands out its steps back to back: a worker or the dispatcher that
// looks for the next signal a little before it sleeps saves waking a sleeping
// processor, which costs more than a step.
constexpr auto kSpinBeforeSleep = std::chrono::microseconds(50);

void WaitSpinningFirst(Semaphore& semaphore)
{
    const auto until = std::chrono::steady_clock::now() + kSpinBeforeSleep;
    for (uint32_t i = 0;; ++i)
    {
        if (semaphore.TryWaitForSignal())
            return;
        // The clock is read only on every 32nd try (i = 31, 63, ...), which keeps the polling
        // cheap; the spin may run slightly past its limit.
        if ((i & 31u) == 31u && std::chrono::steady_clock::now() >= until)
            break;
        std::this_thread::yield();
    }
    semaphore.WaitForSignal();
}
} // namespace

HLRTThreadGroup* HLRTThreadGroup::Create(int32_t threadCount)
{
    return KORVA_NEW(HLRTThreadGroup, MemLabel::GI, threadCount);
}

HLRTThreadGroup::HLRTThreadGroup(int32_t threadCount) : m_ThreadCount(std::max(threadCount, 1))
{
}

HLRTThreadGroup::~HLRTThreadGroup()
{
    Stop();
}

void HLRTThreadGroup::Release()
{
    KORVA_DELETE(this, MemLabel::GI);
}

void HLRTThreadGroup::Start()
{
    Stop();
    m_Threads.resize_initialized(static_cast<size_t>(m_ThreadCount), nullptr);
    m_Records.resize_initialized(static_cast<size_t>(m_ThreadCount), nullptr);
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        m_Threads[i] = KORVA_NEW(Thread, MemLabel::GI);
        m_Records[i] = KORVA_NEW(GIWorkerRecord, MemLabel::GI);
    }
    PrintConsole("Setting up %d worker threads for Enlighten.\n", m_ThreadCount);
    // Threads start only after every thread and record has been allocated.
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        GIWorkerRecord& record = *m_Records[i];
        record.m_Thread = m_Threads[i];
        record.m_Work = nullptr;
        record.m_Wake.Reset();
        record.m_Thread->SetName("EnlightenWorker");
        // Set before the start as well: Run applies it while it still owns
        // the thread record, so the worker's own call changes nothing.
        record.m_Thread->SetPriority(Thread::kBelowNormalPriority);
        record.m_Thread->Run(&HLRTThreadGroup::WorkerLoop, &record, 0, -1);
    }
}

void HLRTThreadGroup::Stop()
{
    for (GIWorkerRecord* record : m_Records)
    {
        if (record == nullptr || record->m_Thread == nullptr)
            continue;
        // The quit request is a sequentially consistent store, published
        // before the wake-up the worker sees.
        record->m_Thread->SignalQuit();
        // An idle worker sleeps on this semaphore, so without the signal it would never see the
        // quit request and the join below would not return.
        record->m_Wake.Signal();
        record->m_Thread->WaitForExit();
    }
    // Freed only after every join, since a running worker still uses both its thread object and
    // its record.
    for (Thread*& thread : m_Threads)
    {
        KORVA_DELETE(thread, MemLabel::GI);
        thread = nullptr;
    }
    for (GIWorkerRecord*& record : m_Records)
    {
        KORVA_DELETE(record, MemLabel::GI);
        record = nullptr;
    }
    m_Threads.clear();
    m_Records.clear();
}

void HLRTThreadGroup::Execute(const Enlighten::ThreadGroupTask* tasks, int32_t count)
{
    const int32_t used = std::min(count, static_cast<int32_t>(m_Records.size()));
    for (int32_t i = 0; i < used; ++i)
    {
        GIWorkerRecord& record = *m_Records[static_cast<size_t>(i)];
        // The task is stored and the done semaphore reset before the wake-up. A reset after it
        // could erase the signal of a worker that had already finished, and the wait below would
        // hang.
        record.m_Work = &tasks[i];
        record.m_Done.Reset();
        record.m_Wake.Signal();
    }
    // The records point into the caller's array, so the tasks must stay valid until this loop
    // ends.
    for (int32_t i = 0; i < used; ++i)
        WaitSpinningFirst(m_Records[static_cast<size_t>(i)]->m_Done);
}

void* HLRTThreadGroup::WorkerLoop(void* userData)
{
    auto& record = *static_cast<GIWorkerRecord*>(userData);
    Thread& thread = *record.m_Thread;
    thread.SetPriority(Thread::kBelowNormalPriority);
    PrintConsole("  Thread -> id: %llx -> priority: %d \n", static_cast<unsigned long long>(Thread::GetCurrentThreadID()),
                 thread.GetPriority());
    while (!thread.IsQuitSignaled())
    {
        WaitSpinningFirst(record.m_Wake);
        // The wake-up may come from Stop instead of Execute, so the quit flag is tested again
        // before any work.
        if (thread.IsQuitSignaled())
            break;
        if (record.m_Work != nullptr)
            Enlighten::RunThreadGroupTask(*record.m_Work);
        record.m_Work = nullptr;
        // Must come before the done signal: once that is given, the dispatcher may send the next
        // wake-up, and a later reset would wipe it out.
        record.m_Wake.Reset();
        record.m_Done.Signal();
    }
    return nullptr;
}

HLRTManager* HLRTManager::Create(const Enlighten::UpdateManagerProperties& properties)
{
    return Geo::GeoNew<HLRTManager>("HLRTManager (properties)", properties);
}

void HLRTManager::Release()
{
    // The memory came from the kit's allocator, so the destructor runs explicitly and the block is
    // then returned there.
    this->~HLRTManager();
    Geo::GeoAlignedFree(this, "HLRTManager");
}

Enlighten::CpuSystem* HLRTManager::CreateCpuSystem(const Enlighten::InputWorkspace* workspace, const Enlighten::VisibilityData* visibility)
{
    return Geo::GeoNew<AtlasedSystem>("AtlasedSystem", workspace, visibility);
}

int32_t ComputeGIWorkerThreadCount(int32_t processorCount, float usagePercent)
{
    float share = usagePercent / 100.0f;
    // Written as a negated test so that NaN also becomes 0.
    if (!(share > 0.0f))
        share = 0.0f;
    if (share > 1.0f)
        share = 1.0f;
    // 8 processors at 25 percent give 2 workers; 6 give 1.5, cut to 1. A usage of 0 still ends as
    // 1 below.
    int32_t count = static_cast<int32_t>(static_cast<float>(processorCount) * share);
    count = std::min(count, processorCount);
    return count < 2 ? 1 : count;
}

int32_t GetGIWorkerThreadCount(int32_t processorCount)
{
    const LightmapSettings* settings = GetLightmapSettings();
    return ComputeGIWorkerThreadCount(processorCount, settings != nullptr ? static_cast<float>(settings->GetRuntimeCPUUsage()) : 25.0f);
}

int32_t GetGIProcessorCount()
{
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 on failure, which becomes 1 here.
    return online > 0 ? static_cast<int32_t>(online) : 1;
}
