/*
 * Runs whole frames of PlayerLoop over a table of recording steps and compares the slots they
 * leave behind with a hand-written order. A recording step appends its slot number to s_Recorded
 * and then runs an optional action, through which a test advances time, re-enters the loop, throws
 * or edits the table in mid-frame. The callback table, the services, the global time manager and
 * the recording variables are process-wide, so the fixture clears them around each test.
 */
#include "Runtime/Player/PlayerLoop.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Time/TimeManager.h"
#include "tools/TestSupport/FakeRealClock.h"

namespace
{
// Searched for in the captured output, so it has to match the logged message character for
// character.
const char kRecursionText[] = "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. Please "
                              "contact Customer Support with a sample project so that we can reproduce the problem and troubleshoot it.";

std::vector<int> s_Recorded;
// Extra work a recording step does after recording itself, by slot.
std::function<void()> s_Actions[kPlayerLoopSlotCount];

template <int Slot> void RecordStep()
{
    // Recording comes first, so a slot whose action throws or calls PlayerLoop again is already in
    // the list.
    s_Recorded.push_back(Slot);
    if (s_Actions[Slot])
        s_Actions[Slot]();
}

struct SlotRecorder
{
    int index;
    PlayerLoopStep step;
};
// The one macro serves all four kinds of slot in the list, so kRecorders holds a recorder for a
// slot whatever its kind.
#define KORVA_TEST_SLOT_RECORDER(index, name) {index, &RecordStep<index>},
const SlotRecorder kRecorders[] = {
    KORVA_PLAYER_LOOP_SLOTS(KORVA_TEST_SLOT_RECORDER, KORVA_TEST_SLOT_RECORDER, KORVA_TEST_SLOT_RECORDER, KORVA_TEST_SLOT_RECORDER)};
#undef KORVA_TEST_SLOT_RECORDER

// Gives nullptr for an index that the slot list does not contain, which is also the value of an
// empty slot.
PlayerLoopStep RecorderFor(int index)
{
    for (const SlotRecorder& recorder : kRecorders)
        if (recorder.index == index)
            return recorder.step;
    return nullptr;
}

void Append(std::vector<int>& sequence, int first, int last)
{
    for (int slot = first; slot <= last; ++slot)
        sequence.push_back(slot);
}

// The order of one frame, written out by hand.
std::vector<int> ExpectedFrame(int fixedSteps)
{
    std::vector<int> sequence = {0, 1, 3, 2};
    Append(sequence, 4, 31);
    // Slots 32 to 42 repeat as a block, not slot by slot. A frame with no fixed step has 87
    // entries and each fixed step adds 11, so two steps give 109.
    for (int step = 0; step < fixedSteps; ++step)
        Append(sequence, 32, 42);
    Append(sequence, 43, 63);
    // Slots 67 and 68 run ahead of 64 to 66.
    sequence.insert(sequence.end(), {67, 68, 64, 65, 66});
    Append(sequence, 69, 86);
    // Slot 98 runs between 86 and 88; 87 is not part of the sequence.
    sequence.push_back(98);
    Append(sequence, 88, 97);
    return sequence;
}

std::vector<int> Without(std::vector<int> sequence, int slot)
{
    sequence.erase(std::remove(sequence.begin(), sequence.end(), slot), sequence.end());
    return sequence;
}

// Counts matches that do not overlap. The pattern must not be empty, because the search would then
// stop at the same position forever.
size_t CountOccurrences(const std::string& text, const std::string& pattern)
{
    size_t count = 0;
    for (size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + pattern.size()))
        ++count;
    return count;
}

// Runs one frame and returns what it logged or printed.
std::string RunFrameCapturingOutput()
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    PlayerLoop();
    std::string output = testing::internal::GetCapturedStdout();
    output += testing::internal::GetCapturedStderr();
    return output;
}

class PlayerLoopTest : public testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    // Tests store pointers to their own locals, and lambdas capturing them, in these globals.
    // Clearing them in TearDown keeps a later frame from reaching a test's dead stack.
    static void Reset()
    {
        GetPlayerLoopCallbacks() = PlayerLoopCallbacks{};
        SetPlayerLoopServices({});
        SetGlobalTimeManager(nullptr);
        s_Recorded.clear();
        for (std::function<void()>& action : s_Actions)
            action = nullptr;
    }

    static void FillAllSlots()
    {
        for (const SlotRecorder& recorder : kRecorders)
            GetPlayerLoopCallbacks().steps[recorder.index] = recorder.step;
    }
};
} // namespace

TEST_F(PlayerLoopTest, FramesRunEverySlotInOrderWithTheFixedStepsTheTimeManagerHandsOut)
{
    FakeRealClock clock(10.0);
    TimeManager timeManager(&clock);
    timeManager.AwakeAfterLoad(0);
    SetGlobalTimeManager(&timeManager);
    FillAllSlots();
    // The engine core's first step advances the time manager.
    s_Actions[PlayerLoopSlot::FrameStart] = [&] { timeManager.Update(); };

    struct Frame
    {
        const char* what;
        double secondsLater;
        bool pausedBefore;
        int fixedSteps;
    };
    // The counts fit fixed steps 0.02 apart, the first at time 0. The frame to 0.07 runs those at
    // 0.04 and 0.06; 0.075 is short of 0.08; the stall adds only 0.3333 and runs 0.08 to 0.40,
    // which is 17 steps.
    const Frame frames[] = {
        {"first frame: no advance, one forced step", 0.1, false, 1},
        {"second frame: nominal 0.02", 0.1, false, 1},
        {"normal frame to 0.07", 0.05, false, 2},
        {"short frame to 0.075: no step due", 0.005, false, 0},
        {"long stall: clamped to 0.4083", 2.0, false, 17},
        {"pause: nominal 0.02 whatever the wait", 5.0, true, 1},
        {"after the pause, to 0.4783", 0.05, false, 2},
    };
    for (const Frame& frame : frames)
    {
        SCOPED_TRACE(frame.what);
        clock.Advance(frame.secondsLater);
        // The request has to stand before the frame's Update, so that the five seconds just added
        // to the clock count as 0.02.
        if (frame.pausedBefore)
            timeManager.SkipNextFrameDelta();
        s_Recorded.clear();
        PlayerLoop();
        EXPECT_EQ(std::count(s_Recorded.begin(), s_Recorded.end(), PlayerLoopSlot::ScriptFixedUpdate), frame.fixedSteps);
        EXPECT_EQ(s_Recorded, ExpectedFrame(frame.fixedSteps));
    }
}

TEST_F(PlayerLoopTest, StepCallingPlayerLoopIsRefusedAndTheOuterFrameCompletes)
{
    FillAllSlots();
    int innerCalls = 0;
    // If the inner call were not refused, it would reach this slot again and recurse without end;
    // innerCalls staying at 1 shows that it does not.
    s_Actions[PlayerLoopSlot::ScriptUpdate] = [&]
    {
        ++innerCalls;
        PlayerLoop();
    };

    const std::string output = RunFrameCapturingOutput();
    EXPECT_EQ(innerCalls, 1);
    EXPECT_EQ(CountOccurrences(output, kRecursionText), 1u);
    // Without a time manager no fixed step is handed out.
    EXPECT_EQ(s_Recorded, ExpectedFrame(0)) << "the inner call ran nothing, the outer frame everything";

    // A second, plain frame shows that the refused call did not leave the loop marked as running.
    s_Actions[PlayerLoopSlot::ScriptUpdate] = nullptr;
    s_Recorded.clear();
    EXPECT_EQ(CountOccurrences(RunFrameCapturingOutput(), kRecursionText), 0u);
    EXPECT_EQ(s_Recorded, ExpectedFrame(0));
}

TEST_F(PlayerLoopTest, ExceptionLeavingAStepEndsTheFrameAndTheNextFrameRuns)
{
    FillAllSlots();
    s_Actions[PlayerLoopSlot::ScriptUpdate] = [] { throw std::runtime_error("step failed"); };
    EXPECT_THROW(PlayerLoop(), std::runtime_error);
    ASSERT_FALSE(s_Recorded.empty());
    EXPECT_EQ(s_Recorded.back(), PlayerLoopSlot::ScriptUpdate);

    // If the exception had left the loop marked as running, this frame would log the recursion
    // text and record nothing.
    s_Actions[PlayerLoopSlot::ScriptUpdate] = nullptr;
    s_Recorded.clear();
    EXPECT_EQ(CountOccurrences(RunFrameCapturingOutput(), kRecursionText), 0u);
    EXPECT_EQ(s_Recorded, ExpectedFrame(0));
}

TEST_F(PlayerLoopTest, StepsChangedDuringAFrameTakeEffectWhereTheLoopHasNotPassedYet)
{
    FillAllSlots();
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    callbacks.steps[PlayerLoopSlot::ScriptLateUpdate] = nullptr;
    callbacks.steps[PlayerLoopSlot::Reserved5] = nullptr;
    s_Actions[PlayerLoopSlot::WebRequestCompletions] = [&]
    {
        callbacks.steps[PlayerLoopSlot::ScriptLateUpdate] = RecorderFor(PlayerLoopSlot::ScriptLateUpdate);
        callbacks.steps[PlayerLoopSlot::InputEndOfFrame] = nullptr;
        callbacks.steps[PlayerLoopSlot::Reserved5] = RecorderFor(PlayerLoopSlot::Reserved5);
    };

    PlayerLoop();
    // InputEndOfFrame was emptied before the loop reached it, and Reserved5 was filled after the
    // loop had passed it, so both are missing. ScriptLateUpdate was filled in time and runs.
    EXPECT_EQ(s_Recorded, Without(Without(ExpectedFrame(0), PlayerLoopSlot::InputEndOfFrame), PlayerLoopSlot::Reserved5));

    s_Actions[PlayerLoopSlot::WebRequestCompletions] = nullptr;
    s_Recorded.clear();
    PlayerLoop();
    EXPECT_EQ(s_Recorded, Without(ExpectedFrame(0), PlayerLoopSlot::InputEndOfFrame));
}

TEST_F(PlayerLoopTest, WorldPlayingIsLatchedAtTheStartOfTheFrame)
{
    static bool s_Playing;
    s_Playing = true;
    PlayerLoopServices services;
    services.isWorldPlaying = [] { return s_Playing; };
    SetPlayerLoopServices(services);

    std::vector<bool> seenLate;
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    // The flip comes after the latch: frame one latches true and turns the flag false, frame two
    // latches false and turns it back. A late step that read the flag directly would see false,
    // then true.
    callbacks.steps[PlayerLoopSlot::FrameStart] = [] { s_Playing = !s_Playing; };
    static std::vector<bool>* s_Seen;
    s_Seen = &seenLate;
    callbacks.steps[PlayerLoopSlot::ResetFrameStatsWhenDeviceReady] = [] { s_Seen->push_back(IsWorldPlayingThisFrame()); };

    PlayerLoop();
    PlayerLoop();
    EXPECT_EQ(seenLate, (std::vector<bool>{true, false}));

    // Without an object model the player is always playing.
    SetPlayerLoopServices({});
    PlayerLoop();
    EXPECT_TRUE(seenLate.back());
}

TEST_F(PlayerLoopTest, TargetFrameRateIsPassedToThePlatformLayer)
{
    static std::vector<int32_t> s_Notified;
    s_Notified.clear();
    PlayerLoopServices services;
    services.notifyFramerateChange = [](int32_t rate) { s_Notified.push_back(rate); };
    SetPlayerLoopServices(services);

    // SetTargetFrameRate stores the rate and notifies, while StoreTargetFrameRate only stores it,
    // so 45 is read back but missing from the notified list.
    SetTargetFrameRate(30);
    StoreTargetFrameRate(45);
    EXPECT_EQ(GetTargetFrameRate(), 45);
    SetTargetFrameRate(-1);
    EXPECT_EQ(s_Notified, (std::vector<int32_t>{30, -1}));
    EXPECT_EQ(GetTargetFrameRate(), -1);
}
