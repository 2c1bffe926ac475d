#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/LockOrder.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

class PreloadManagerOperation;

// Runs asynchronous load operations: the "KorvaPreload" thread performs one at
// a time, highest priority first; the main thread integrates them within a
// per-frame budget chosen by the thread's priority, or all at once.
class PreloadManager
{
public:
    // Flags of UpdatePreloadingSingleStep.
    static constexpr int32_t kStopping = 1;
    static constexpr int32_t kWaitingForAll = 2;
    static constexpr int32_t kUnlimitedBudget = 0x7FFFFFFF;

    PreloadManager();
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Adds the queue's reference and wakes the thread; the thread itself starts
    // at the next main-thread step.
    void AddToQueue(PreloadManagerOperation* operation);
    // The per-frame step.
    void UpdatePreloading();
    // Integrates at most one operation; true when one was completed.
    bool UpdatePreloadingSingleStep(int32_t flags, int32_t budgetMs);
    void WaitForAllOperations();
    bool IsLoading();
    void StartThreadIfNeeded(int32_t flags);
    // Completes what the thread took, cancels what it never started, ends it.
    void Stop();
    // For a host on a stepped clock, whose frames take no fixed wall time: each
    // frame's step first waits until the thread has done all it can before the
    // next integration, then integrates without a time budget, so that a load
    // completes in the same frame on every run.
    void SetStepped(bool stepped) { m_Stepped = stepped; }
    // The clock, in nanoseconds, of the timings a completed operation reports,
    // for a host whose run loop steps its clock: the timings then follow that
    // clock and repeat run for run. It is read where an operation is queued
    // and on the main thread around its integration, as the loading thread's
    // work falls between two readings of such a clock: the perform time is
    // then the wait from the queue to the final integration, less the slices.
    // Budgets and the bound against a stuck load keep the loading ticks. Null,
    // the default: the loading ticks, the perform timed on the loading thread.
    using ReportClock = uint64_t (*)();
    void SetReportClock(ReportClock clock) { m_ReportClock.store(clock); }

    Thread& GetThread() { return m_Thread; }
    // The frame budget for a loading-thread priority.
    static int32_t BudgetForPriority(int32_t priority);

private:
    static void* ThreadEntry(void* userData);
    void ThreadLoop();
    void RunOneOperation();
    void WaitForThreadToSettle();

    Semaphore m_WakeSemaphore;
    Semaphore m_IntegrationSemaphore;
    OrderedMutex m_QueueLock{LockRank::kPreloadQueue};
    dynamic_array<PreloadManagerOperation*> m_LoadingQueue;
    dynamic_array<PreloadManagerOperation*> m_IntegrationQueue;
    Thread m_Thread;
    ScriptingDomainPtr m_ScriptingDomain = nullptr;
    bool m_Stepped = false; // main thread only
    std::atomic<ReportClock> m_ReportClock{nullptr};
};

PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerPtr();
void StopPreloadManager();
void DestroyPreloadManager();
