#pragma once

#include <gtest/gtest.h>

#include "Runtime/Physics/Tests/PhysicsRecorder.h"
#include "Runtime/Physics/Tests/PhysicsWorldTestSupport.h"
#include "Runtime/Time/TimeManager.h"
#include "tools/TestSupport/FakeRealClock.h"

// A manager in slot 9, a time manager on a clock the test sets, the recorded
// messages emptied; the game objects made go with the test.
class PhysicsWorldTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    PhysicsManager& Manager() { return *GetPhysicsManagerPtr(); }
    // One frame at the clock time as the frame loop runs it: the pre-step
    // with a fixed step pending, every fixed step, then the interpolation.
    void Frame(double now);
    // The interpolation as if the time since the last fixed step were elapsed.
    void SetTimeSinceFixedStep(double elapsed) { Manager().InterpolateBodies(elapsed, 0.02); }
    void SetAdaptiveForceAndPCM(bool adaptiveForce, bool pcm)
    {
        Manager().SetEnableAdaptiveForce(adaptiveForce);
        Manager().SetEnablePCM(pcm);
    }
    physics_testing::PhysicsRecorder& AddRecorder(GameObject& gameObject);
    physics_testing::StayRecorder& AddStayRecorder(GameObject& gameObject);
    static physics_testing::PhysicsRecorder* RecorderOf(GameObject& gameObject);

    FakeRealClock m_Clock;
    TimeManager* m_Time = nullptr;
};
