// The delayed-call table: timing by mode and clock, the walk's reentrancy rules,
// repetition, cancellation and the shutdown clear.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/EditorExtension.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

namespace
{
class CallTarget : public EditorExtension
{
    KORVA_DECLARE_OBJECT_CLASS(CallTarget, EditorExtension)

public:
    CallTarget(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
};
KORVA_IMPLEMENT_OBJECT_CLASS(CallTarget)

class Environment : public ClassSetupEnvironment
{
protected:
    // Registers the base class ahead of the class derived from it, and the manager's own class
    // too, since the fixture creates both the target and the manager as engine objects.
    void RegisterClasses(ClassRegistry& registry) override
    {
        RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
        RegisterClassForTest<CallTarget>(registry, 1001, "CallTarget");
        RegisterClassForTest<DelayedCallManager>(registry, DelayedCallManager::kClassID, "DelayedCallManager");
    }
};
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new Environment);

// Time moves only when a test assigns it. The clocks are separate fields so that a test can give
// each its own value and tell from the due time which one a mode read.
class FakeClock : public DelayedCallClock
{
public:
    double GetFixedTime() const override { return fixed; }
    double GetFrameTime() const override { return frame; }
    double GetActiveTime() const override { return active; }
    int32_t GetFrameCount() const override { return frameCount; }

    // Outside the fixed-step phase the active clock is the frame clock.
    void SetFrame(int32_t count, double time)
    {
        frameCount = count;
        frame = time;
        active = time;
    }

    double fixed = 0.0;
    double frame = 0.0;
    double active = 0.0;
    int32_t frameCount = 0;
};

// What the callbacks saw, in order: "call:<tag>" and "cleanup:<tag>".
std::vector<std::string> s_Events;

// The user data of a scheduled call. The table holds only its address, so a tag has to outlive its
// call, its clean-up and any cancel that matches on it.
struct Tag
{
    std::string name;
    int32_t result = 1;
};

// Hands back the tag's own result, so a test chooses per call whether the manager goes on to the
// clean-up.
int32_t RecordCall(Object*, void* userData)
{
    Tag* tag = static_cast<Tag*>(userData);
    s_Events.push_back("call:" + tag->name);
    return tag->result;
}

// A second function with its own address, needed to show that queries and cancels compare the
// callback and not just the object.
int32_t OtherCall(Object*, void* userData)
{
    s_Events.push_back("other:" + static_cast<Tag*>(userData)->name);
    return 1;
}

void RecordCleanup(void* userData)
{
    s_Events.push_back("cleanup:" + static_cast<Tag*>(userData)->name);
}

class DelayedCallManagerTest : public ::testing::Test
{
protected:
    // The event list is shared by all tests of the file, so it is emptied before each one. The
    // clock is installed before the manager exists, so that no call can be scheduled against
    // another clock.
    void SetUp() override
    {
        s_Events.clear();
        SetDelayedCallClock(&m_Clock);
        m_Manager = NewTestObject<DelayedCallManager>();
        m_Target = NewTestObject<CallTarget>();
        s_Manager = m_Manager;
    }
    // The manager is destroyed while the clock is still installed, because its destruction can run
    // calls. The clock pointer is reset last: it points into this fixture, which is about to go. A
    // test that destroys an object itself sets the member to null.
    void TearDown() override
    {
        DestroySingleObject(m_Target);
        DestroySingleObject(m_Manager);
        SetDelayedCallClock(nullptr);
        s_Manager = nullptr;
    }

    // Passes the address of the caller's tag and attaches the recording clean-up every time, so an
    // entry that leaves the table unrun still shows up in the events.
    void Schedule(Tag& tag, int32_t mode, float delay, float repeatRate = 0.0f, DelayedCallback callback = &RecordCall)
    {
        m_Manager->CallDelayed(callback, m_Target->GetInstanceID(), &tag, &RecordCleanup, mode, delay, repeatRate);
    }

    static inline DelayedCallManager* s_Manager = nullptr;
    FakeClock m_Clock;
    DelayedCallManager* m_Manager = nullptr;
    CallTarget* m_Target = nullptr;
};

// The due time is the chosen clock's reading plus the delay: 10 + 1 = 11 for the fixed mode, 20 +
// 1 = 21 for the dynamic one. With both bits set the fixed clock wins, again 11. The other modes
// use the active clock, and a negative delay is not clamped: 30 - 1 = 29.
TEST_F(DelayedCallManagerTest, DueTimeFollowsTheClockTheModeNames)
{
    struct Case
    {
        int32_t mode;
        float delay;
        double dueTime; // with fixed 10, frame 20, active 30 at scheduling
    };
    const Case cases[] = {
        {kRunFixedFrameRate, 1.0f, 11.0}, {kRunDynamicFrameRate, 1.0f, 21.0}, {kRunFixedFrameRate | kRunDynamicFrameRate, 1.0f, 11.0},
        {kRunStartupFrame, 1.0f, 31.0},   {kEndOfFrame, -1.0f, 29.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        s_Events.clear();
        m_Clock.fixed = 10.0;
        m_Clock.frame = 20.0;
        m_Clock.active = 30.0;
        Tag tag{"t"};
        Schedule(tag, c.mode, c.delay);

        // Only the active clock is moved, as Update compares every due time with that one. For the
        // first case it reads 10.999 and nothing runs, then exactly 11.0 and the call runs, so the
        // comparison includes the due time itself.
        m_Clock.active = c.dueTime - 0.001;
        m_Manager->Update(c.mode);
        EXPECT_TRUE(s_Events.empty());
        m_Clock.active = c.dueTime;
        m_Manager->Update(c.mode);
        EXPECT_EQ(s_Events, (std::vector<std::string>{"call:t", "cleanup:t"}));
    }
}

TEST_F(DelayedCallManagerTest, CallRunsOnlyInPhasesOfItsMode)
{
    Tag tag{"t"};
    Schedule(tag, kRunFixedFrameRate | kRunDynamicFrameRate, 0.0f);
    // With delay 0 and all clocks at 0 the call is already due, so only the mode bits hold it
    // back. The count of 1 below shows that a skipped entry stays in the table.
    m_Manager->Update(kEndOfFrame | kRunStartupFrame);
    EXPECT_TRUE(s_Events.empty());
    EXPECT_EQ(m_Manager->GetCallCount(), 1u);
    // Either phase that comes first takes it.
    m_Manager->Update(kRunFixedFrameRate);
    EXPECT_EQ(s_Events, (std::vector<std::string>{"call:t", "cleanup:t"}));
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
}

// b is scheduled before a but is due later, so the expected order a, b, c needs both rules:
// sorting by due time (0.5 before 1.0), then scheduling order between b and c, which tie at 1.0.
TEST_F(DelayedCallManagerTest, EqualDueTimesRunInSchedulingOrder)
{
    Tag a{"a"}, b{"b"}, c{"c"};
    Schedule(b, kRunDynamicFrameRate, 1.0f);
    Schedule(a, kRunDynamicFrameRate, 0.5f);
    Schedule(c, kRunDynamicFrameRate, 1.0f);
    m_Clock.SetFrame(0, 2.0);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Events, (std::vector<std::string>{"call:a", "cleanup:a", "call:b", "cleanup:b", "call:c", "cleanup:c"}));
}

// Schedules "late" with delay 0 from inside a callback.
Tag s_Late{"late"};
// The new call outlives this function, so its tag sits at namespace scope. The return value 0 asks
// for no clean-up.
int32_t ScheduleFromCallback(Object* object, void*)
{
    s_Events.push_back("call:scheduler");
    GetDelayedCallManagerPtr()->CallDelayed(&RecordCall, object->GetInstanceID(), &s_Late, &RecordCleanup, kRunDynamicFrameRate, 0.0f,
                                            0.0f);
    return 0;
}

TEST_F(DelayedCallManagerTest, CallScheduledDuringAnUpdateWaitsForTheNextOne)
{
    // The callback reaches the manager through GetDelayedCallManagerPtr, so the fixture's manager
    // is put in the table first. The entry is taken out at the end, before TearDown destroys the
    // manager.
    SetGameManagerInTable(DelayedCallManager::kManagerTableIndex, m_Manager);
    m_Manager->CallDelayed(&ScheduleFromCallback, m_Target->GetInstanceID(), nullptr, nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
    // The late call is due at time 0, the very time of this walk, and still must not run in it.
    // Otherwise a callback that reschedules itself with delay 0 would keep the walk going for
    // ever.
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Events, (std::vector<std::string>{"call:scheduler"}));
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Events, (std::vector<std::string>{"call:scheduler", "call:late", "cleanup:late"}));
    SetGameManagerInTable(DelayedCallManager::kManagerTableIndex, nullptr);
}

TEST_F(DelayedCallManagerTest, NextFrameCallWaitsForTheNextFrameCount)
{
    // Scheduled at frame count 5. Moving the time to 1.5 with the count still 5 is not enough;
    // count 6 is, but only in a phase that matches the mode.
    m_Clock.SetFrame(5, 1.0);
    Tag tag{"t"};
    Schedule(tag, kRunDynamicFrameRate | kWaitForNextFrame, 0.0f);
    m_Manager->Update(kRunDynamicFrameRate);
    m_Clock.SetFrame(5, 1.5);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_TRUE(s_Events.empty());
    m_Clock.SetFrame(6, 1.6);
    m_Manager->Update(kRunStartupFrame);
    EXPECT_TRUE(s_Events.empty());
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Events, (std::vector<std::string>{"call:t", "cleanup:t"}));
}

TEST_F(DelayedCallManagerTest, RepeatingCallThatStaysDueRunsAgainInTheSameUpdate)
{
    Tag tag{"r"};
    Schedule(tag, kRunDynamicFrameRate, 0.0f, 0.25f);
    m_Clock.SetFrame(0, 0.6);
    m_Manager->Update(kRunDynamicFrameRate);
    // Due at 0, 0.25 and 0.5; the copy at 0.75 waits. Repetitions get no clean-up.
    EXPECT_EQ(s_Events, (std::vector<std::string>{"call:r", "call:r", "call:r"}));
    EXPECT_EQ(m_Manager->GetCallCount(), 1u);

    // With the next-frame bit each repetition is held to the next frame.
    s_Events.clear();
    Tag held{"h"};
    Schedule(held, kRunDynamicFrameRate | kWaitForNextFrame, 0.0f, 0.25f);
    // The held call is due at 0.6 and the count moves from 0 to 1, so it runs once. The first
    // call's copy, due at 0.75, stays out of this update.
    m_Clock.SetFrame(1, 0.6);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(std::count(s_Events.begin(), s_Events.end(), "call:h"), 1);
    // Both repeating entries are still in the table and point at tags local to this test.
    // Cancelling them here runs their clean-ups while the tags exist; left in place, they would be
    // cleaned up in TearDown through dead pointers.
    m_Manager->CancelCallDelayed(m_Target->GetInstanceID(), &RecordCall, nullptr, nullptr);
}

TEST_F(DelayedCallManagerTest, CallForAGoneObjectOnlyGetsItsCleanupOnce)
{
    Tag tag{"t"};
    Schedule(tag, kRunDynamicFrameRate, 1.0f);
    // The entry knows its object by instance ID, so destroying the target leaves the entry in
    // place. The walk finds no object at the due time, skips the callback and runs the clean-up
    // alone. The second update proves the entry is gone.
    DestroySingleObject(m_Target);
    m_Target = nullptr;
    m_Clock.SetFrame(0, 5.0);
    m_Manager->Update(kRunDynamicFrameRate);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Events, (std::vector<std::string>{"cleanup:t"}));
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
}

TEST_F(DelayedCallManagerTest, CleanupAfterCallOnlyWhenTheCallbackReturnsOne)
{
    // Results 0, 1 and 2 show that the test is for exactly 1 and not for non-zero: after 0 or 2
    // the user data stays with the callback.
    Tag keeps{"keeps", 0}, gives{"gives", 1}, other{"other", 2};
    Schedule(keeps, kRunDynamicFrameRate, 0.0f);
    Schedule(gives, kRunDynamicFrameRate, 0.0f);
    Schedule(other, kRunDynamicFrameRate, 0.0f);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Events, (std::vector<std::string>{"call:keeps", "call:gives", "cleanup:gives", "call:other"}));
}

// Cancels every other RecordCall of the object, including the entry the walk
// would visit next.
int32_t CancelOthers(Object* object, void*)
{
    s_Events.push_back("call:canceller");
    GetDelayedCallManagerPtr()->CancelCallDelayed(object->GetInstanceID(), &RecordCall, nullptr, nullptr);
    return 0;
}

// All four calls are due at 0 and run in scheduling order. While the canceller runs, the entry
// after it is erased, so a walk that had already stored its next position would step into freed
// memory. The two clean-ups appear at once, inside the canceller's call, and the survivor is still
// reached.
TEST_F(DelayedCallManagerTest, CancellingTheNextEntryFromACallbackKeepsTheWalkIntact)
{
    SetGameManagerInTable(DelayedCallManager::kManagerTableIndex, m_Manager);
    Tag next{"next"}, later{"later"}, survivor{"survivor"};
    m_Manager->CallDelayed(&CancelOthers, m_Target->GetInstanceID(), nullptr, nullptr, kRunDynamicFrameRate, 0.0f, 0.0f);
    Schedule(next, kRunDynamicFrameRate, 0.0f);
    Schedule(later, kRunDynamicFrameRate, 0.0f);
    Schedule(survivor, kRunDynamicFrameRate, 0.0f, 0.0f, &OtherCall);
    m_Manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(s_Events,
              (std::vector<std::string>{"call:canceller", "cleanup:next", "cleanup:later", "other:survivor", "cleanup:survivor"}));
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
    SetGameManagerInTable(DelayedCallManager::kManagerTableIndex, nullptr);
}

// A query match reads only bit 0, so 2 means "no".
int32_t MatchName(void* userData, void* matchData)
{
    return static_cast<Tag*>(userData)->name == *static_cast<std::string*>(matchData) ? 1 : 2;
}

// A cancel match takes any non-zero value as "yes".
int32_t MatchNameStrict(void* userData, void* matchData)
{
    return static_cast<Tag*>(userData)->name == *static_cast<std::string*>(matchData) ? 1 : 0;
}

// Nothing comes due here, since every delay is 5 and the clock stays at 0: each event recorded
// comes from a cancel. The strict match is used for cancelling because an answer of 2 would count
// as a yes there.
TEST_F(DelayedCallManagerTest, QueriesAndCancelsMatchObjectCallbackAndUserData)
{
    Tag a{"a"}, b{"b"}, c{"c"};
    Schedule(a, kRunDynamicFrameRate, 5.0f);
    Schedule(b, kRunDynamicFrameRate, 5.0f);
    Schedule(c, kRunDynamicFrameRate, 5.0f, 0.0f, &OtherCall);
    const InstanceID target = m_Target->GetInstanceID();

    std::string name = "b";
    EXPECT_TRUE(m_Manager->HasDelayedCall(target, &RecordCall, nullptr, nullptr));
    EXPECT_TRUE(m_Manager->HasDelayedCall(target, &RecordCall, &MatchName, &name));
    name = "c"; // c is scheduled with another callback
    EXPECT_FALSE(m_Manager->HasDelayedCall(target, &RecordCall, &MatchNameStrict, &name));
    name = "x"; // the match answers 2 for a and b
    EXPECT_FALSE(m_Manager->HasDelayedCall(target, &RecordCall, &MatchName, &name));
    // Another instance ID with the same callback must find nothing, so the object is part of the
    // key.
    EXPECT_FALSE(m_Manager->HasDelayedCall(target + 2, &RecordCall, nullptr, nullptr));

    name = "b";
    m_Manager->CancelCallDelayed(target, &RecordCall, &MatchNameStrict, &name);
    EXPECT_EQ(s_Events, (std::vector<std::string>{"cleanup:b"}));
    // One call covers both callbacks, so a (RecordCall) and c (OtherCall) go together, in table
    // order.
    m_Manager->CancelCallDelayedByTwoCallbacks(target, &RecordCall, &OtherCall);
    EXPECT_EQ(s_Events, (std::vector<std::string>{"cleanup:b", "cleanup:a", "cleanup:c"}));
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
}

// Schedules another call and cancels the rest while the table is being cleared.
Tag s_ScheduledDuringClear{"during-clear"};
// Runs as the last of the entries, when the two RecordCall entries are gone, so its cancel finds
// nothing left. The call it adds carries the shutdown bit and is nevertheless only cleaned up, not
// run.
int32_t MeddleDuringClear(Object* object, void*)
{
    s_Events.push_back("call:meddler");
    DelayedCallManager* manager = GetDelayedCallManagerPtr();
    manager->CancelCallDelayed(object->GetInstanceID(), &RecordCall, nullptr, nullptr);
    manager->CallDelayed(&RecordCall, object->GetInstanceID(), &s_ScheduledDuringClear, &RecordCleanup, kCanRunOnShutdown, 0.0f, 0.0f);
    return 0;
}

// The clock stays at 0 while the calls are due at 5, 6 and 7: clearing ignores due times and goes
// through the entries in table order. Calls without the shutdown bit get their clean-up only. Not
// running what was added meanwhile is what lets the clear come to an end.
TEST_F(DelayedCallManagerTest, ClearAllRunsShutdownCallsAndEveryCleanupOnce)
{
    SetGameManagerInTable(DelayedCallManager::kManagerTableIndex, m_Manager);
    Tag plain{"plain"}, shutdown{"shutdown"};
    Schedule(plain, kRunDynamicFrameRate, 5.0f);
    Schedule(shutdown, kRunDynamicFrameRate | kRunFixedFrameRate | kCanRunOnShutdown, 6.0f);
    m_Manager->CallDelayed(&MeddleDuringClear, m_Target->GetInstanceID(), nullptr, nullptr, kCanRunOnShutdown, 7.0f, 0.0f);

    m_Manager->ClearAll();
    EXPECT_EQ(s_Events,
              (std::vector<std::string>{"cleanup:plain", "call:shutdown", "cleanup:shutdown", "call:meddler", "cleanup:during-clear"}));
    EXPECT_EQ(m_Manager->GetCallCount(), 0u);
    SetGameManagerInTable(DelayedCallManager::kManagerTableIndex, nullptr);
}

TEST_F(DelayedCallManagerTest, DestroyingTheManagerClearsItsTable)
{
    Tag plain{"plain"}, shutdown{"shutdown"};
    Schedule(plain, kRunDynamicFrameRate, 5.0f);
    Schedule(shutdown, kCanRunOnShutdown, 6.0f);
    // Destruction has to happen inside the test, while the local tags exist and the events can
    // still be checked. It gives the same results as an explicit ClearAll.
    DestroySingleObject(m_Manager);
    m_Manager = nullptr;
    EXPECT_EQ(s_Events, (std::vector<std::string>{"cleanup:plain", "call:shutdown", "cleanup:shutdown"}));
}
} // namespace
