#pragma once

#include <string>
#include <vector>

#include "Runtime/Behaviours/BehaviourManager.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"

// A clock stepped by hand.
class ManualClock : public DelayedCallClock
{
public:
    double GetFixedTime() const override { return fixed; }
    double GetFrameTime() const override { return frame; }
    double GetActiveTime() const override { return active; }
    int32_t GetFrameCount() const override { return frameCount; }

    double fixed = 0.0;
    double frame = 0.0;
    double active = 0.0;
    int32_t frameCount = 0;
};

// The script and delayed-call phases of one frame in the frame loop's order,
// with markers in the log between them.
inline void RunFramePhases(ManualClock& clock, std::vector<std::string>& log, int32_t frameCount, double frameTime, double fixedTime)
{
    const std::string frame = "F" + std::to_string(frameCount);
    clock.frameCount = frameCount;
    clock.frame = frameTime;
    clock.active = frameTime;
    log.push_back(frame + ":startup");
    GetDelayedCallManager().Update(kRunStartupFrame);

    // One fixed step: the active clock is the fixed one meanwhile.
    clock.fixed = fixedTime;
    clock.active = fixedTime;
    GetFixedBehaviourManager().Update();
    GetDelayedCallManager().Update(kRunFixedFrameRate);
    clock.active = frameTime;

    log.push_back(frame + ":update");
    GetBehaviourManager().Update();
    GetDelayedCallManager().Update(kRunDynamicFrameRate);
    log.push_back(frame + ":late");
    GetLateBehaviourManager().Update();
    GetDelayedCallManager().Update(kRunDynamicFrameRate);
    GetDelayedCallManager().Update(kEndOfFrame);
}
