#pragma once

#include <cstdint>
#include <string>

#include "Platform/Foundation/RunLoop.h"

struct ObjCObject;

// Stand-in for CADisplayLink: calls its target's action once per tick of the
// main display's refresh while it is in a run loop and not paused.
// - Paced clock: the display refreshes 60 times a second from the link's
//   creation; the link ticks on every frame-interval-th refresh. A tick that
//   falls inside a frame (the clock passed it while the action ran) is dropped:
//   the next tick is the first boundary not yet passed.
// - Stepped clock: one tick per turn, each after the first moving the clock on
//   by the clock's step, so every tick is one frame of that many seconds.
// The system's hooks (the headless host plays the system) hear each tick
// before and after its action. Main thread.
class CADisplayLink final : public RunLoopTimerSource
{
public:
    static constexpr int32_t kRefreshRate = 60;

    // displayLinkWithTarget:selector:
    CADisplayLink(ObjCObject* target, const char* action);
    ~CADisplayLink() override;

    void SetPaused(bool paused) { m_Paused = paused; }
    bool IsPaused() const { return m_Paused; }
    // Below 1 is taken as 1, as the platform does.
    void SetFrameInterval(int32_t interval) { m_FrameInterval = interval < 1 ? 1 : interval; }
    int32_t GetFrameInterval() const { return m_FrameInterval; }
    void AddToRunLoop(NSRunLoop& loop, const char* mode);
    // Removes the link from its run loop; it never fires again.
    void Invalidate();
    bool IsValid() const { return m_Loop != nullptr; }

    double GetNextFireTime(RunLoopClock& clock) override;
    void Fire(RunLoopClock& clock) override;

    // The ticks of every link since the process started (from 1).
    static int64_t GetTickCount();
    // The system's side of each tick, with the tick's number; null for none.
    // A before-hook that answers false keeps the tick from the target.
    using TickHook = bool (*)(int64_t tick);
    static void SetTickHooks(TickHook before, TickHook after);

private:
    ObjCObject* m_Target;
    std::string m_Action;
    NSRunLoop* m_Loop = nullptr;
    bool m_Paused = false;
    int32_t m_FrameInterval = 1;
    bool m_Started = false;
    // Paced: the clock time of refresh 0 and the refresh the next tick is due on.
    double m_Origin = 0.0;
    int64_t m_NextRefresh = 0;
    // Stepped: when the next tick is due.
    double m_NextSteppedTime = 0.0;
};
