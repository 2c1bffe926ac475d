/*
 * Schedules a link's ticks for the run loop it joins and sends the target its action on each. The
 * loop asks GetNextFireTime when the link is due and calls Fire, which moves the schedule on. A
 * clock with a positive step is followed by adding that step; otherwise due times are whole
 * refreshes counted from an origin. The tick number and both hooks are shared by all links.
 */
#include "Platform/QuartzCore/DisplayLink.h"

#include <cmath>

#include "Platform/Foundation/ObjCRuntime.h"

namespace
{
int64_t s_DisplayLinkTicks = 0;
CADisplayLink::TickHook s_BeforeTick = nullptr;
CADisplayLink::TickHook s_AfterTick = nullptr;
} // namespace

CADisplayLink::CADisplayLink(ObjCObject* target, const char* action) : m_Target(target), m_Action(action != nullptr ? action : "")
{
}

CADisplayLink::~CADisplayLink()
{
    Invalidate();
}

void CADisplayLink::AddToRunLoop(NSRunLoop& loop, const char*)
{
    // Leaving the old loop first keeps the link in at most one loop.
    Invalidate();
    m_Loop = &loop;
    // Timing starts afresh at the new loop's first question.
    m_Started = false;
    loop.AddTimerSource(this);
}

void CADisplayLink::Invalidate()
{
    if (m_Loop != nullptr)
        m_Loop->RemoveTimerSource(this);
    m_Loop = nullptr;
}

double CADisplayLink::GetNextFireTime(RunLoopClock& clock)
{
    if (m_Loop == nullptr)
        return -1.0;
    const double now = clock.Now();
    const double step = clock.GetStep();
    if (step > 0.0)
    {
        if (!m_Started)
        {
            m_Started = true;
            m_NextSteppedTime = now;
        }
        return m_NextSteppedTime;
    }
    if (!m_Started)
    {
        m_Started = true;
        // Refresh 0 is this moment, so at interval 2 the first tick is due 2/60 s later.
        m_Origin = now;
        m_NextRefresh = m_FrameInterval;
    }
    // Refreshes already passed are dropped, whole intervals at a time.
    const double passed = (now - m_Origin) * kRefreshRate;
    if (static_cast<double>(m_NextRefresh) < passed)
    {
        // Interval 2, next refresh 2 and 5.5 passed give ceil(3.5 / 2) = 2 intervals, so the next
        // is 6, still a multiple of 2.
        const int64_t behind = static_cast<int64_t>(std::ceil((passed - static_cast<double>(m_NextRefresh)) / m_FrameInterval));
        m_NextRefresh += behind * m_FrameInterval;
    }
    return m_Origin + static_cast<double>(m_NextRefresh) / kRefreshRate;
}

void CADisplayLink::Fire(RunLoopClock& clock)
{
    const double step = clock.GetStep();
    if (step > 0.0)
        m_NextSteppedTime = clock.Now() + step;
    else
        m_NextRefresh += m_FrameInterval;
    // A paused link's refreshes still pass; it calls nothing.
    if (m_Paused)
        return;
    const int64_t tick = ++s_DisplayLinkTicks;
    const bool deliver = s_BeforeTick == nullptr || s_BeforeTick(tick);
    // The hook may have ended the link.
    if (deliver && m_Loop != nullptr && m_Target != nullptr)
        m_Target->PerformSelector(m_Action.c_str(), this);
    // Runs even when the before-hook held the tick back, and reads no member of the link after the
    // action.
    if (s_AfterTick != nullptr)
        s_AfterTick(tick);
}

int64_t CADisplayLink::GetTickCount()
{
    return s_DisplayLinkTicks;
}

void CADisplayLink::SetTickHooks(TickHook before, TickHook after)
{
    s_BeforeTick = before;
    s_AfterTick = after;
}
