/*
 * Steps a clock by hand and checks how a TimeManager turns its readings into frame time, fixed
 * steps and unscaled time. Load assigns stored settings, repairs them and wakes the manager; a
 * frame then moves the clock, calls Update and drains StepFixedTime until it returns false. The
 * order matters, because Update sets the frame time that the fixed phase catches up to, and the
 * last StepFixedTime call makes the frame's values current again. Many exact comparisons repeat
 * the manager's own mix of float and double arithmetic, so a change of rounding there shows up
 * here.
 */
#include "Runtime/Time/TimeManager.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tools/TestSupport/FakeRealClock.h"

namespace
{
// The manager keeps timesteps as float and widens them when adding to a double time. The double
// literal 0.02 is a different number and would fail the exact comparisons.
const double kFixedStep = static_cast<double>(0.02f);
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// Plays the part of the stored settings: a transfer that assigns the stored
// values it has, by field name, and records the names in the order visited.
struct StoredSettings
{
    std::map<std::string, float> values;
    std::vector<std::string> visited;

    // A name missing from the map leaves the field as it was, so loading {} keeps the values the
    // manager already had.
    void Transfer(float& field, const char* name)
    {
        visited.push_back(name);
        auto it = values.find(name);
        if (it != values.end())
            field = it->second;
    }
};

// What the object model does after reading a manager.
void Load(TimeManager& manager, std::map<std::string, float> values)
{
    StoredSettings stored{std::move(values), {}};
    manager.Transfer(stored);
    manager.CheckConsistency();
    // Derives the fixed record's inverse and smoothed delta from the timestep, so it has to follow
    // CheckConsistency, which replaces a zero or NaN timestep first.
    manager.AwakeAfterLoad(0);
}

// Ends when the next step would pass the frame time. That final false result also copies the frame
// record back into the active one, so getters called afterwards report frame values.
int RunFixedPhase(TimeManager& manager)
{
    int steps = 0;
    while (manager.StepFixedTime())
        ++steps;
    return steps;
}

// A loaded manager that has run the two frames after its reset: frame time and
// fixed time both stand at the nominal 0.02.
struct RunningManager
{
    // Declared before the manager because the manager's constructor already reads the clock, and
    // members are initialised in declaration order.
    FakeRealClock clock{100.0};
    TimeManager manager{&clock};

    // The 0.02 holds for scale 1. The second frame ends at scale * 0.02, so scale 0.5 gives frame
    // time 0.01 with fixed time still 0, and scale 2 gives 0.04 for both. The timeScale argument
    // replaces an m_TimeScale entry in settings.
    explicit RunningManager(float timeScale = 1.0f, std::map<std::string, float> settings = {})
    {
        settings["m_TimeScale"] = timeScale;
        Load(manager, std::move(settings));
        // Neither interval reaches frame time: the first frame holds, and the second advances the
        // nominal step instead of 0.3.
        Frame(0.5);
        Frame(0.3);
    }

    int Frame(double secondsLater)
    {
        clock.Advance(secondsLater);
        manager.Update();
        return RunFixedPhase(manager);
    }
};
} // namespace

TEST(TimeManager, FramesAfterResetHoldThenNominalThenRealTime)
{
    FakeRealClock clock(100.0);
    TimeManager manager(&clock);
    Load(manager, {});
    EXPECT_EQ(manager.GetUnscaledTime(), 0.0);
    clock.Set(100.25);
    // Reads the clock directly, so it moves before the first Update, while unscaled time changes
    // only in Update or a reset.
    EXPECT_DOUBLE_EQ(manager.GetRealtimeSinceStartup(), 0.25);

    // Frame 1 does not advance, but the forced fixed step runs at time 0.
    manager.Update();
    EXPECT_EQ(manager.GetFrameCount(), 1);
    EXPECT_EQ(manager.GetCacheFrameCount(), 1);
    EXPECT_EQ(manager.GetFrameTime(), 0.0);
    // The held frame returns from Update early and leaves the nominal delta set by the reset,
    // although time did not move.
    EXPECT_EQ(manager.GetDeltaTime(), 0.02f);
    EXPECT_DOUBLE_EQ(manager.GetUnscaledTime(), 0.25);
    ASSERT_TRUE(manager.StepFixedTime());
    EXPECT_EQ(manager.GetFixedTime(), 0.0);
    // The next step is due at 0.02, past the frame time of 0, and the force flag is used up.
    EXPECT_FALSE(manager.StepFixedTime());

    // Frame 2 advances the nominal step whatever the clock says, and its smoothed
    // delta starts afresh.
    clock.Set(101.0);
    manager.Update();
    EXPECT_EQ(manager.GetFrameTime(), kFixedStep);
    EXPECT_EQ(manager.GetDeltaTime(), 0.02f);
    // With a smoothing weight of 0 the new weight is 0.2, so the blend factor is 0.2 / 0.2 = 1 and
    // the smoothed delta equals the raw one.
    EXPECT_EQ(manager.GetSmoothDeltaTime(), manager.GetDeltaTime());
    EXPECT_DOUBLE_EQ(manager.GetUnscaledDeltaTime(), 0.75);
    EXPECT_EQ(RunFixedPhase(manager), 1);

    // Frame 3 follows the real clock from where frame 2 left it.
    clock.Set(101.05);
    manager.Update();
    // Frame 2 re-based the zero offset to 101.0 - 0.02, so frame 3 stands at about 0.07. The
    // expression keeps the manager's order of subtraction to match its rounding.
    EXPECT_EQ(manager.GetFrameTime(), 101.05 - (101.0 - kFixedStep));
    EXPECT_NEAR(manager.GetDeltaTime(), 0.05f, 1e-6f);
    EXPECT_NEAR(manager.GetInvDeltaTime(), 20.0f, 1e-3f);
    EXPECT_EQ(manager.GetCurTime(), manager.GetFrameTime());

    // A reset starts the unscaled and real-time counts again from 0.
    clock.Set(110.0);
    manager.ResetTime();
    EXPECT_EQ(manager.GetFrameCount(), 0);
    EXPECT_EQ(manager.GetUnscaledTime(), 0.0);
    EXPECT_EQ(manager.GetRealtimeSinceStartup(), 0.0);
    EXPECT_EQ(manager.GetFrameTime(), 0.0);
}

TEST(TimeManager, TimeScaleDecidesHowAFrameAdvances)
{
    struct Case
    {
        float timeScale;
        bool followsRealClock;
    };
    // The tolerance around 1 is 0.000001: 1.0000005 falls inside and takes time straight from the
    // clock, while 1.00001 falls outside and adds a scaled float delta to the old time.
    const Case cases[] = {{1.0f, true}, {1.0000005f, true}, {1.00001f, false}, {0.5f, false}, {3.0f, false}, {0.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.timeScale);
        RunningManager running(c.timeScale);
        TimeManager& manager = running.manager;
        const double before = manager.GetFrameTime();
        // Rebuilds the offset the last Update stored, now - frame time, and subtracts it from the
        // coming reading. This is the exact result of the branch that follows the clock.
        const double realFollowing = (running.clock.GetTimeSinceStartup() + 0.05) - (running.clock.GetTimeSinceStartup() - before);
        running.Frame(0.05);
        const double advance = manager.GetFrameTime() - before;
        if (c.followsRealClock)
            EXPECT_EQ(manager.GetFrameTime(), realFollowing);
        else
            EXPECT_NE(manager.GetFrameTime(), realFollowing);
        EXPECT_NEAR(advance, 0.05 * c.timeScale, 1e-7);
    }
}

TEST(TimeManager, TimeScaleZeroStopsTimeAfterTheForcedStep)
{
    FakeRealClock clock(5.0);
    TimeManager manager(&clock);
    Load(manager, {{"m_TimeScale", 0.0f}});
    int fixedSteps = 0;
    for (int frame = 0; frame < 6; ++frame)
    {
        // The 4 second stall takes the clamped branch, which must also yield no advance at scale
        // 0.
        clock.Advance(frame == 3 ? 4.0 : 0.05);
        manager.Update();
        fixedSteps += RunFixedPhase(manager);
        EXPECT_EQ(manager.GetFrameTime(), 0.0);
        // Frame 0 is the held one and still reports the nominal delta of 0.02.
        if (frame > 0)
        {
            EXPECT_EQ(manager.GetDeltaTime(), 0.0f);
            // A delta not above the minimum advance reports an inverse of 1, which avoids dividing
            // by zero.
            EXPECT_EQ(manager.GetInvDeltaTime(), 1.0f);
        }
    }
    EXPECT_EQ(fixedSteps, 1);
    // Five frames of 0.05 plus the stall make 4.25, since unscaled time ignores both scale and
    // cap.
    EXPECT_GT(manager.GetUnscaledTime(), 4.0);
}

TEST(TimeManager, LongStallIsClampedToTheMaximumTimestep)
{
    struct Case
    {
        float timeScale;
        float maximumTimestep;
        int fixedSteps;
    };
    const Case cases[] = {
        {1.0f, 0.33333334f, 16}, // 0.3333 / 0.02 = 16.7
        {0.5f, 0.33333334f, 8},  // (0.01 left over + 0.1667) / 0.02 = 8.8
        {2.0f, 0.33333334f, 33}, // 0.6667 / 0.02 = 33.3
        {1.0f, 0.1f, 5},         // five steps of 0.02f fit in 0.1f
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.timeScale << " " << c.maximumTimestep);
        RunningManager running(c.timeScale, {{"Maximum Allowed Timestep", c.maximumTimestep}});
        TimeManager& manager = running.manager;
        const double before = manager.GetFrameTime();
        EXPECT_EQ(running.Frame(2.0), c.fixedSteps);
        // The cap applies to real time before scaling, so at scale 2 game time may advance 0.6667
        // in one frame.
        EXPECT_EQ(manager.GetFrameTime(), before + static_cast<float>(c.maximumTimestep * c.timeScale));
        const double left = manager.GetFrameTime() - manager.GetFixedTime();
        EXPECT_GE(left, 0.0);
        EXPECT_LT(left, kFixedStep);
    }

    // The default cap leaves about 0.0133 s for the next frame.
    RunningManager running;
    running.Frame(2.0);
    EXPECT_NEAR(running.manager.GetFrameTime() - running.manager.GetFixedTime(), 0.01333, 1e-4);
}

TEST(TimeManager, ClockThatStandsStillOrStepsBackAdvancesTheMinimum)
{
    // Both readings give an elapsed time below 0.00001, so the minimum is added instead, scaled:
    // 0.000005 at scale 0.5.
    const double readings[] = {0.0, -0.5};
    for (float timeScale : {1.0f, 0.5f})
    {
        for (double step : readings)
        {
            SCOPED_TRACE(testing::Message() << timeScale << " " << step);
            RunningManager running(timeScale);
            const double before = running.manager.GetFrameTime();
            running.Frame(step);
            EXPECT_NEAR(running.manager.GetFrameTime() - before, static_cast<double>(timeScale * 0.00001f), 1e-12);
            EXPECT_GT(running.manager.GetDeltaTime(), 0.0f);
        }
    }
}

TEST(TimeManager, FixedStepsAccumulateWithoutDrift)
{
    for (float fixedTimestep : {0.02f, 0.015f, 0.1f})
    {
        SCOPED_TRACE(fixedTimestep);
        FakeRealClock clock(1.0);
        TimeManager manager(&clock);
        Load(manager, {{"Fixed Timestep", fixedTimestep}});
        const double step = static_cast<double>(fixedTimestep);
        // Irregular frame intervals: short, long, repeated readings and stalls.
        const double intervals[] = {0.016, 0.017, 0.0, 0.033, 0.05, 1.5, 0.001, 0.016, 0.25, 0.0166, 0.0167, 0.4, 0.02, 0.019, 0.021};
        int totalSteps = 0;
        for (int round = 0; round < 8; ++round)
        {
            for (double interval : intervals)
            {
                clock.Advance(interval);
                manager.Update();
                const int steps = RunFixedPhase(manager);
                totalSteps += steps;
                const double left = manager.GetFrameTime() - manager.GetFixedTime();
                ASSERT_GE(left, 0.0);
                ASSERT_LT(left, step);
                // A frame advances at most 0.3333, which is 16 whole steps of 0.02; the remainder
                // carried over from the previous frame can complete one more.
                ASSERT_LE(steps, static_cast<int>(0.33333334f / fixedTimestep) + 2);
                EXPECT_EQ(manager.GetCurTime(), manager.GetFrameTime());
            }
        }
        // One forced step at time 0, then one per whole timestep of fixed time.
        EXPECT_NEAR(manager.GetFixedTime() / step, totalSteps - 1, 1e-6);
    }
}

TEST(TimeManager, FixedStepMakesTheFixedValuesCurrent)
{
    RunningManager running(1.0f, {{"Fixed Timestep", 0.01f}});
    TimeManager& manager = running.manager;
    running.clock.Advance(0.035);
    manager.Update();
    const float frameDelta = manager.GetDeltaTime();

    int steps = 0;
    while (true)
    {
        const bool pending = manager.IsFixedStepPending();
        EXPECT_EQ(manager.IsFixedStepPending(), pending) << "the test has no effect";
        const bool stepped = manager.StepFixedTime();
        ASSERT_EQ(stepped, pending);
        if (!stepped)
            break;
        ++steps;
        EXPECT_EQ(manager.GetDeltaTime(), 0.01f);
        EXPECT_EQ(manager.GetSmoothDeltaTime(), 0.01f);
        EXPECT_EQ(manager.GetInvDeltaTime(), 1.0f / 0.01f);
        EXPECT_EQ(manager.GetCurTime(), manager.GetFixedTime());
    }
    // Frame time goes from 0.02 to 0.055 and fixed time starts at 0.02, so steps run at 0.03, 0.04
    // and 0.05, leaving 0.005.
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(manager.GetDeltaTime(), frameDelta);
    EXPECT_EQ(manager.GetCurTime(), manager.GetFrameTime());
}

TEST(TimeManager, PauseAdvancesOneNominalFrame)
{
    RunningManager running(2.0f);
    TimeManager& manager = running.manager;
    running.Frame(0.05);

    const double before = manager.GetFrameTime();
    manager.SkipNextFrameDelta();
    running.Frame(5.0);
    // Without the skip, the 5 seconds would be clamped and add 0.3333 * 2; with it the frame adds
    // 0.02 * 2 = 0.04.
    EXPECT_EQ(manager.GetFrameTime(), before + static_cast<float>(2.0f * 0.02f));
    EXPECT_NEAR(manager.GetUnscaledDeltaTime(), 5.0, 1e-9) << "unscaled time still counts the pause";

    // The next frame measures only the real time after the nominal one, and its
    // smoothing starts afresh.
    const double resumed = manager.GetFrameTime();
    running.Frame(0.05);
    EXPECT_NEAR(manager.GetFrameTime() - resumed, 0.1, 1e-6);
    EXPECT_EQ(manager.GetSmoothDeltaTime(), manager.GetDeltaTime());
}

TEST(TimeManager, TimeSinceLevelLoadStartsAtTheLoad)
{
    RunningManager running(2.0f);
    TimeManager& manager = running.manager;
    running.Frame(0.3);
    // Frame time is about 0.64 here and is kept, unlike in a reset; its negative becomes the
    // level's offset. The next frame holds, the one after adds 0.04, and the last adds 0.05 * 2,
    // giving 0.14.
    manager.DidLoadLevel();

    running.Frame(1.0);
    EXPECT_EQ(manager.GetTimeSinceLevelLoad(), 0.0);
    running.Frame(1.0);
    EXPECT_NEAR(manager.GetTimeSinceLevelLoad(), 0.04, 1e-7);
    running.Frame(0.05);
    EXPECT_NEAR(manager.GetTimeSinceLevelLoad(), 0.14, 1e-6);
}

TEST(TimeManager, LoadedSettingsAreRepaired)
{
    struct Case
    {
        float fixed, maximum, particle, scale;
        float expectedFixed, expectedMaximum, expectedParticle, expectedScale;
    };
    // The fixed timestep is repaired first and then serves as the floor for the other two: 50
    // becomes 10, which lifts 0.3333 and 0.03 to 10. A NaN maximum therefore becomes the fixed
    // timestep, not its own default. A negative scale is finite and stays.
    const Case cases[] = {
        {0.0f, 0.33333334f, 0.03f, 1.0f, 0.0001f, 0.33333334f, 0.03f, 1.0f},
        {-3.0f, 0.33333334f, 0.03f, 1.0f, 0.0001f, 0.33333334f, 0.03f, 1.0f},
        {50.0f, 0.33333334f, 0.03f, 0.5f, 10.0f, 10.0f, 10.0f, 0.5f},
        {0.02f, 0.01f, 0.01f, 1.0f, 0.02f, 0.02f, 0.02f, 1.0f},
        {0.05f, 0.5f, 0.04f, -1.0f, 0.05f, 0.5f, 0.05f, -1.0f},
        // Values that are not numbers would hang the fixed-step phase.
        {kNaN, kNaN, kNaN, kNaN, 0.02f, 0.02f, 0.02f, 1.0f},
        {0.02f, 0.33333334f, 0.03f, kInfinity, 0.02f, 0.33333334f, 0.03f, 1.0f},
        {kInfinity, 0.33333334f, 0.03f, 1.0f, 10.0f, 10.0f, 10.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fixed << " " << c.maximum << " " << c.particle << " " << c.scale);
        FakeRealClock clock;
        TimeManager manager(&clock);
        Load(manager, {{"Fixed Timestep", c.fixed},
                       {"Maximum Allowed Timestep", c.maximum},
                       {"m_TimeScale", c.scale},
                       {"Maximum Particle Timestep", c.particle}});
        EXPECT_EQ(manager.GetFixedDeltaTime(), c.expectedFixed);
        EXPECT_EQ(manager.GetMaximumTimestep(), c.expectedMaximum);
        EXPECT_EQ(manager.GetMaximumParticleTimestep(), c.expectedParticle);
        EXPECT_EQ(manager.GetTimeScale(), c.expectedScale);
    }
}

TEST(TimeManager, StoredFieldsInOrderWithTheirDefaults)
{
    FakeRealClock clock;
    TimeManager manager(&clock);
    // Loads values that all differ from the defaults, so the expected ones can only come from
    // ResetToDefaults.
    Load(manager,
         {{"Fixed Timestep", 0.01f}, {"Maximum Allowed Timestep", 1.0f}, {"m_TimeScale", 3.0f}, {"Maximum Particle Timestep", 0.5f}});
    manager.ResetToDefaults();

    struct Recorder
    {
        std::vector<std::pair<std::string, float>> fields;
        void Transfer(float& field, const char* name) { fields.emplace_back(name, field); }
    } recorder;
    manager.Transfer(recorder);
    const std::vector<std::pair<std::string, float>> expected = {
        {"Fixed Timestep", 0.02f}, {"Maximum Allowed Timestep", 0.33333334f}, {"m_TimeScale", 1.0f}, {"Maximum Particle Timestep", 0.03f}};
    // The vectors compare element by element, so a renamed or reordered field fails as well as a
    // changed default.
    EXPECT_EQ(recorder.fields, expected);
}

// A file holding a time manager makes it on the loading thread: the
// constructor's reset must not take the main-thread check (the scene-load fuzz
// entry aborted there), while a later ResetTime is the main thread's.
TEST(TimeManager, IsMadeOffTheMainThreadWithItsResetValues)
{
    FakeRealClock clock;
    // Starting values the manager would not report, so the checks fail if the thread never stored
    // its results.
    double time = -1.0;
    int frames = -1;
    std::thread loader(
        [&]
        {
            TimeManager manager(&clock);
            time = manager.GetCurTime();
            frames = manager.GetFrameCount();
        });
    // The join must come before the reads below: it orders the loader's writes before them, and
    // destroying a thread that is still joinable ends the process.
    loader.join();
    EXPECT_EQ(time, 0.0);
    EXPECT_EQ(frames, 0);
}
