/*
 * Drives the main thread in turns: queued work first, then at most one timer source, the one due
 * earliest. Waiting goes through a replaceable clock, so the same loop can run in real time or on
 * stepped time. Clocks and timer sources are borrowed pointers, which their owners must keep alive
 * while they are set or added.
 */
#include "Platform/Foundation/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "Platform/Foundation/ObjCRuntime.h"

const char* const NSDefaultRunLoopMode = "kCFRunLoopDefaultMode";
const char* const NSRunLoopCommonModes = "kCFRunLoopCommonModes";

namespace
{
int64_t SteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

PacedRunLoopClock::PacedRunLoopClock() : m_StartNanoseconds(SteadyNanoseconds())
{
}

double PacedRunLoopClock::Now()
{
    return static_cast<double>(SteadyNanoseconds() - m_StartNanoseconds) * 1e-9;
}

void PacedRunLoopClock::WaitUntil(double time)
{
    // The wait is worked out from the current time, so a late turn sleeps less, and a time already
    // past does not sleep at all.
    const double wait = time - Now();
    if (wait > 0.0)
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

NSRunLoop& NSRunLoop::Main()
{
    static NSRunLoop loop;
    return loop;
}

void NSRunLoop::SetClock(RunLoopClock* clock)
{
    m_Clock = clock;
}

RunLoopClock& NSRunLoop::GetClock()
{
    // Its zero is the moment of the first GetClock call, not the start of the process.
    static PacedRunLoopClock s_OwnClock;
    return m_Clock != nullptr ? *m_Clock : s_OwnClock;
}

void NSRunLoop::AddTimerSource(RunLoopTimerSource* source)
{
    if (source != nullptr && std::find(m_Sources.begin(), m_Sources.end(), source) == m_Sources.end())
        m_Sources.push_back(source);
}

void NSRunLoop::RemoveTimerSource(RunLoopTimerSource* source)
{
    m_Sources.erase(std::remove(m_Sources.begin(), m_Sources.end(), source), m_Sources.end());
}

void NSRunLoop::PerformSelector(ObjCObject* target, const char* selector, void* argument, double)
{
    if (target == nullptr || selector == nullptr)
        return;
    // The selector text is copied, but target and argument are kept as plain pointers and must
    // live until the call has run. The delay is ignored.
    m_Queued.push_back([target, name = std::string(selector), argument] { target->PerformSelector(name.c_str(), argument); });
}

void NSRunLoop::EnqueueMainQueue(std::function<void()> block)
{
    if (block)
        m_Queued.push_back(std::move(block));
}

void NSRunLoop::AcceptInputForMode(const char*)
{
    ++m_AcceptInputCount;
}

bool NSRunLoop::RunOneTurn()
{
    bool ran = false;
    // Only what was queued before the turn began: later work waits a turn.
    for (size_t count = m_Queued.size(); count > 0 && !m_Queued.empty(); --count)
    {
        // Taken out of the queue before it runs, because the work may itself queue more or clear
        // the queue through Reset. With two items queued, one that the first adds becomes the
        // third and stays for the next turn.
        std::function<void()> work = std::move(m_Queued.front());
        m_Queued.pop_front();
        work();
        ran = true;
    }
    // Work that calls Stop ends the turn here, without waiting for a timer.
    if (m_Stopped)
        return ran;
    RunLoopClock& clock = GetClock();
    RunLoopTimerSource* due = nullptr;
    double dueTime = 0.0;
    for (RunLoopTimerSource* source : m_Sources)
    {
        const double time = source->GetNextFireTime(clock);
        // Negative times mark idle sources. The strict comparison gives a tie to the source added
        // first.
        if (time >= 0.0 && (due == nullptr || time < dueTime))
        {
            due = source;
            dueTime = time;
        }
    }
    if (due == nullptr)
        return ran;
    clock.WaitUntil(dueTime);
    due->Fire(clock);
    return true;
}

void NSRunLoop::Run()
{
    // The stop stays set, so another Run returns at once until Reset clears it.
    while (!m_Stopped)
    {
        if (!RunOneTurn())
            break;
    }
}

void NSRunLoop::Reset()
{
    // The clock set by SetClock is kept.
    m_Stopped = false;
    m_Queued.clear();
    m_Sources.clear();
    m_AcceptInputCount = 0;
}
