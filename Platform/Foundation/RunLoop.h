#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

struct ObjCObject;

// The clock the main run loop waits on: the system's monotonic clock (paced),
// or a stepped one that moves only when the run loop waits on it, jumping to
// the time waited for, so runs repeat frame for frame.
class RunLoopClock
{
public:
    virtual ~RunLoopClock() = default;
    // Seconds since the clock started.
    virtual double Now() = 0;
    virtual void WaitUntil(double time) = 0;
    // The seconds a display link moves the stepped clock on per tick; 0 paced.
    virtual double GetStep() const { return 0.0; }
};

// The system's clock: real seconds since it was made; waits sleep.
class PacedRunLoopClock final : public RunLoopClock
{
public:
    PacedRunLoopClock();
    double Now() override;
    void WaitUntil(double time) override;

private:
    int64_t m_StartNanoseconds;
};

// Starts at 0 and moves only to the times it is asked to wait for.
class SteppedRunLoopClock final : public RunLoopClock
{
public:
    explicit SteppedRunLoopClock(double step) : m_Step(step) {}
    double Now() override { return m_Now; }
    void WaitUntil(double time) override
    {
        if (time > m_Now)
            m_Now = time;
    }
    double GetStep() const override { return m_Step; }

private:
    double m_Step;
    double m_Now = 0.0;
};

// What the run loop fires between its turns' queued work: a display link.
class RunLoopTimerSource
{
public:
    virtual ~RunLoopTimerSource() = default;
    // When the source fires next on the clock; negative while it does not.
    virtual double GetNextFireTime(RunLoopClock& clock) = 0;
    virtual void Fire(RunLoopClock& clock) = 0;
};

// Stand-in for the main thread's run loop and the main dispatch queue. A turn
// runs the work queued before it began (performSelector:withObject:afterDelay:
// and main-queue blocks, in the order they were queued; what they queue runs on
// a later turn), then waits for the timer source due first and fires it. Run
// turns until Stop. Main thread.
class NSRunLoop
{
public:
    static NSRunLoop& Main();

    // The clock the loop waits on (null: a paced clock of its own).
    void SetClock(RunLoopClock* clock);
    RunLoopClock& GetClock();

    void AddTimerSource(RunLoopTimerSource* source);
    void RemoveTimerSource(RunLoopTimerSource* source);

    // performSelector:withObject:afterDelay: on the main run loop. Only delay
    // 0 is used: the call runs on a later turn, never inside the caller's.
    void PerformSelector(ObjCObject* target, const char* selector, void* argument, double delay);
    // dispatch_async on the main queue.
    void EnqueueMainQueue(std::function<void()> block);
    size_t GetQueuedWorkCount() const { return m_Queued.size(); }

    // acceptInputForMode:beforeDate: with a date in the past: takes the input
    // that arrived, never waits; nothing arrives here, so it only counts.
    void AcceptInputForMode(const char* mode);
    int64_t GetAcceptInputCount() const { return m_AcceptInputCount; }

    // One turn; false when there was neither work nor a timer to fire.
    bool RunOneTurn();
    // Turns until Stop (or nothing is left to run).
    void Run();
    void Stop() { m_Stopped = true; }
    bool IsStopped() const { return m_Stopped; }
    // Clears the stop, the queued work and the sources (tests).
    void Reset();

private:
    RunLoopClock* m_Clock = nullptr;
    std::vector<RunLoopTimerSource*> m_Sources;
    std::deque<std::function<void()>> m_Queued;
    int64_t m_AcceptInputCount = 0;
    bool m_Stopped = false;
};

// The run-loop mode names the shell passes.
extern const char* const NSDefaultRunLoopMode;
extern const char* const NSRunLoopCommonModes;
