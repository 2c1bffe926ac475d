#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Lifecycle/AsyncOperation.h"

// An asynchronous operation run by the preload manager: performed on the
// loading thread, integrated on the main thread. State 0 queued, 1 performed,
// 2 done; the state is written after a full barrier, so a reader that sees it
// sees the operation's results.
class PreloadManagerOperation : public AsyncOperation
{
public:
    enum State : int32_t
    {
        kQueued = 0,
        kPerformed = 1,
        kDone = 2,
    };

    PreloadManagerOperation() = default;
    ~PreloadManagerOperation() override = default;

    bool IsDone() override { return GetState() == kDone; }
    float GetProgress() override { return IsDone() ? 1.0f : 0.0f; }
    int32_t GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int32_t priority) override { m_Priority.store(priority, std::memory_order_relaxed); }
    bool GetAllowSceneActivation() override { return m_AllowSceneActivation.load(std::memory_order_acquire); }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation.store(allow, std::memory_order_release); }

    // Loading thread.
    virtual void Perform() {}
    // Loading thread, after Perform: false keeps the thread waiting until
    // IntegrateMainThread has run.
    virtual bool AllowsLoadingThreadToContinue() { return true; }
    // Main thread, every step while the operation is first in line: integrates
    // what was loaded so far within the budget; true when nothing is left.
    virtual bool IntegrateTimeSliced(int32_t /*budgetMs*/) { return true; }
    // Main thread, once, after the loading and the time-sliced integration.
    virtual void IntegrateMainThread() {}
    // Any thread, under the queue lock: true makes the next frame wait for all.
    virtual bool MustCompleteNextFrame() { return false; }
    // Main thread, after IntegrateMainThread: the perform, the main-thread
    // integration, the time-sliced integration and the whole duration in ms.
    virtual void ReportTimings(float /*performMs*/, float /*integrateMs*/, float /*timeSlicedMs*/, float /*totalMs*/) {}

    int32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    void SetState(int32_t state)
    {
        // Sequentially consistent: a reader that sees the state sees the results.
        m_State.store(state, std::memory_order_seq_cst);
    }

    // Timing the manager keeps for the operation, in ticks.
    uint64_t m_PerformStart = 0;
    uint64_t m_PerformTicks = 0;
    uint64_t m_TimeSlicedTicks = 0;
    // The same on a host's report clock, in nanoseconds, when it has one.
    uint64_t m_ReportQueued = 0;
    uint64_t m_ReportTimeSliced = 0;

private:
    std::atomic<int32_t> m_State{kQueued};
    std::atomic<int32_t> m_Priority{0};
    std::atomic<bool> m_AllowSceneActivation{true};
};
