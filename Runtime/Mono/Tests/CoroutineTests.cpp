// Coroutines of script behaviours over the fixture classes: where in the frame
// each kind of yield resumes, waiting for other coroutines and asynchronous
// operations, stopping, the managed Coroutine object's release; and script
// methods called by name: the argument conversions, coroutine-returning
// methods and the lazy method cache.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/AsyncOperation.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/LazyScriptMethodCache.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "tools/TestSupport/LogCapture.h"

// Every class-and-name search, counted on its way into the scripting layer.
// The wrapped function is C++: its handle type crosses the C-named symbol as
// the C++ caller and callee see it (clang warns of the C linkage).
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
// With the linker's wrap option, calls to the function go to the __wrap_ symbol and the __real_
// symbol reaches the function itself. The mangled name encodes the parameter types, a class
// pointer, a constant C string and an int, so changing the function's signature means changing
// both names here.
extern "C" ScriptingMethodPtr __real__Z30FindScriptingMethodInHierarchyP11TarvicClassPKci(ScriptingClassPtr klass, const char* name,
                                                                                          int32_t flags);

namespace
{
// Names in the order they were searched, repeats included. SetUp empties the list, so a test
// counts its own searches.
std::vector<std::string> s_CoSearchedNames;
} // namespace

extern "C" ScriptingMethodPtr __wrap__Z30FindScriptingMethodInHierarchyP11TarvicClassPKci(ScriptingClassPtr klass, const char* name,
                                                                                          int32_t flags)
{
    // A null name is recorded as an empty one, because a std::string cannot be built from a null
    // pointer.
    s_CoSearchedNames.emplace_back(name != nullptr ? name : "");
    return __real__Z30FindScriptingMethodInHierarchyP11TarvicClassPKci(klass, name, flags);
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

namespace
{
using behaviour_testing::EngineClass;
using behaviour_testing::FixtureClass;
using behaviour_testing::ManagedText;
using behaviour_testing::RunFrame;
using behaviour_testing::SetManagedField;
using behaviour_testing::TakeJournal;

// Where CoRecordOf expects the native record pointer in a managed Coroutine object; a field put in
// front of that pointer would shift it.
constexpr size_t kCoFirstFieldOffset = 16;

const char* const kCoSecondWaiterText =
    "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!";
const char* const kCoYieldedTwiceText =
    "This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be yielded once.";

ScriptingClassPtr CoroutineFixture(const char* name)
{
    ScriptingClassPtr klass = FixtureClass("Fixtures.Coroutines", name);
    // A non-fatal expectation, since the fatal kind cannot be used in a function that returns a
    // value.
    EXPECT_NE(klass, nullptr) << name;
    return klass;
}

// A Sequence journalling "<label> <step>" that yields the items in order.
ScriptingObjectPtr CoSequence(const char* label, std::initializer_list<ScriptingObjectPtr> items, MonoBehaviour* owner = nullptr,
                              int32_t stopAllAt = 0, int32_t throwAt = 0)
{
    // No constructor runs for an object made this way, so the fields the sequence works from are
    // written below. With two items the journal reads "s 1", "s 2", "s end": step n yields item n,
    // and the step after the last item ends the sequence. stopAllAt and throwAt name a step
    // counted from 1, and 0 turns them off.
    ScriptingObjectPtr sequence = scripting_object_new(CoroutineFixture("Sequence"));
    ScriptingStringPtr text = ManagedText(label);
    // The field holds a reference, so what is copied is the pointer value, taken from the address
    // of the local.
    SetManagedField(sequence, "label", &text, sizeof(text));
    // An array of System.Object, so yield objects, strings, other sequences and nulls can be
    // mixed. An empty list gives length 0 and a sequence that ends in its first step.
    ScriptingArrayPtr array = scripting_array_new(GetScriptingManager()->GetCoreLibraryClasses().object, sizeof(ScriptingObjectPtr),
                                                  static_cast<int32_t>(items.size()));
    int32_t index = 0;
    for (ScriptingObjectPtr item : items)
        *static_cast<ScriptingObjectPtr*>(GetScriptingArrayElementPtr(array, index++, sizeof(ScriptingObjectPtr))) = item;
    SetManagedField(sequence, "items", &array, sizeof(array));
    // The fixture gets the behaviour's managed instance, which is what it needs to stop the
    // coroutines from inside a step.
    ScriptingObjectPtr ownerInstance = owner != nullptr ? owner->GetInstance() : nullptr;
    SetManagedField(sequence, "owner", &ownerInstance, sizeof(ownerInstance));
    SetManagedField(sequence, "stopAllAt", &stopAllAt, sizeof(stopAllAt));
    SetManagedField(sequence, "throwAt", &throwAt, sizeof(throwAt));
    return sequence;
}

ScriptingObjectPtr CoYieldObject(const char* className)
{
    // Enough for yield classes that carry no data; CoWaitSeconds and the asynchronous operation
    // test fill in the field that matters afterwards.
    return scripting_object_new(EngineClass(className));
}

ScriptingObjectPtr CoWaitSeconds(float seconds)
{
    ScriptingObjectPtr wait = CoYieldObject("WaitForSeconds");
    // The bytes are copied as they are, so the value has to be a float; a double would write eight
    // bytes in place of four.
    SetManagedField(wait, "m_Seconds", &seconds, sizeof(seconds));
    return wait;
}

// The record behind a managed Coroutine object.
Coroutine* CoRecordOf(ScriptingObjectPtr managed)
{
    Coroutine* record = nullptr;
    // Gives null once ReleaseCoroutine has run on the object, so tests that want to look at the
    // record afterwards fetch it first.
    std::memcpy(&record, reinterpret_cast<const char*>(managed) + kCoFirstFieldOffset, sizeof(record));
    return record;
}

// What the managed object's finalizer does.
void CoReleaseManaged(ScriptingObjectPtr managed)
{
    // Calling it directly makes the release happen at a known point, where a finalizer would run
    // whenever the collector gets to it.
    ScriptingInvocation call(managed, "ReleaseCoroutine");
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    EXPECT_EQ(exception, nullptr);
}

ScriptingObjectPtr CoBoxed(ScriptingClassPtr klass, const void* value)
{
    // The box copies as many bytes as the class says, so the class must match the C++ type behind
    // the pointer. The cast is there because the call takes a non-const pointer.
    return scripting_value_box(klass, const_cast<void*>(value));
}

std::vector<const Coroutine*> CoListed(const MonoBehaviour& behaviour)
{
    std::vector<const Coroutine*> listed;
    const Coroutine* first = behaviour.GetFirstCoroutine();
    // The list is circular: the last record's next is the first again. With records a and b the
    // walk goes a, b, and stops as b's next is a; a single record points at itself, and an empty
    // list starts at null.
    for (const Coroutine* at = first; at != nullptr; at = at->next != first ? at->next : nullptr)
        listed.push_back(at);
    return listed;
}

// An operation that the test completes by hand.
class CoTestOperation : public AsyncOperation
{
public:
    // Setting the flag resumes nothing by itself; the test also calls InvokeCoroutine to tell the
    // waiter.
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    bool done = false;
};

// Gives each test an empty journal and search list, and destroys the game objects it made. Tests
// add behaviours through Add or Marker so that their objects are known to TearDown.
class CoroutineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The journal lives on the managed side and is shared by the whole binary, so lines left
        // by an earlier test are thrown away.
        TakeJournal();
        s_CoSearchedNames.clear();
    }

    void TearDown() override
    {
        // Identifiers are kept in place of pointers, so an object already destroyed by its test
        // looks up as null and is skipped.
        for (InstanceID id : m_Objects)
        {
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object, true);
        }
        // The waits of destroyed behaviours only release their records.
        RunFrame();
        TakeJournal();
    }

    MonoBehaviour& Add(const char* gameObjectName, const char* className, const char* label = nullptr)
    {
        GameObject* gameObject = CreateGameObjectWithName(gameObjectName);
        // Noted before the component is added, so the game object is cleaned up even when adding
        // fails.
        m_Objects.push_back(gameObject->GetInstanceID());
        EngineString message;
        auto* behaviour = static_cast<MonoBehaviour*>(AddComponentWithRequirements(
            *gameObject, MonoBehaviour::kClassID, reinterpret_cast<ScriptingClass*>(CoroutineFixture(className)), &message));
        EXPECT_NE(behaviour, nullptr) << message.c_str();
        if (label != nullptr)
        {
            // The label lives in the managed instance, so it can be set only once the component
            // exists.
            ScriptingStringPtr text = ManagedText(label);
            SetManagedField(behaviour->GetInstance(), "label", &text, sizeof(text));
        }
        return *behaviour;
    }

    // A behaviour journalling its FixedUpdate, Update and LateUpdate, with no
    // start left pending.
    MonoBehaviour& Marker()
    {
        MonoBehaviour& marker = Add("Marker", "Marker");
        // This frame runs the pending start, so the tests' expected journals hold phase lines and
        // nothing from starting up.
        RunFrame();
        TakeJournal();
        return marker;
    }

    std::vector<InstanceID> m_Objects;
};

// ---- Where in the frame each yield resumes -----------------------------------

TEST_F(CoroutineTest, EachYieldResumesInItsPhaseOfTheFrame)
{
    struct Case
    {
        const char* name;
        // A factory, so the managed objects are made when the case runs and not while the table is
        // built.
        std::function<ScriptingObjectPtr()> sequence;
        // What is written inside the start call itself: the first step runs at once, before any
        // frame.
        const char* started;
        const char* frame1;
        const char* frame2;
    };
    // The position of the resumed line between the phase lines tells which pass of RunFrame
    // continued the coroutine. For two nulls, "s 2" comes after Update in frame 1 and "s end"
    // waits for frame 2, although the same mask runs again after LateUpdate. A nested sequence
    // that lasts into a frame resumes its outer one in the same pass, while one that ends at once
    // makes the outer one wait for the next frame.
    const Case cases[] = {
        {"null, never twice in a frame",
         [] {
             return CoSequence("s", {nullptr, nullptr});
         },
         "s 1\n", "FixedUpdate\nUpdate\ns 2\nLateUpdate\n", "FixedUpdate\nUpdate\ns end\nLateUpdate\n"},
        {"WaitForSeconds(0)", [] { return CoSequence("s", {CoWaitSeconds(0.0f)}); }, "s 1\n", "FixedUpdate\nUpdate\ns end\nLateUpdate\n",
         "FixedUpdate\nUpdate\nLateUpdate\n"},
        {"WaitForFixedUpdate", [] { return CoSequence("s", {CoYieldObject("WaitForFixedUpdate")}); }, "s 1\n",
         "FixedUpdate\ns end\nUpdate\nLateUpdate\n", "FixedUpdate\nUpdate\nLateUpdate\n"},
        {"WaitForEndOfFrame", [] { return CoSequence("s", {CoYieldObject("WaitForEndOfFrame")}); }, "s 1\n",
         "FixedUpdate\nUpdate\nLateUpdate\ns end\n", "FixedUpdate\nUpdate\nLateUpdate\n"},
        {"another enumerator, resumed as it ends", [] { return CoSequence("s", {CoSequence("i", {nullptr})}); }, "s 1\ni 1\n",
         "FixedUpdate\nUpdate\ni end\ns end\nLateUpdate\n", "FixedUpdate\nUpdate\nLateUpdate\n"},
        {"an enumerator ending at once", [] { return CoSequence("s", {CoSequence("i", {})}); }, "s 1\ni end\n",
         "FixedUpdate\nUpdate\ns end\nLateUpdate\n", "FixedUpdate\nUpdate\nLateUpdate\n"},
        {"any other object", [] { return CoSequence("s", {reinterpret_cast<ScriptingObjectPtr>(ManagedText("x"))}); }, "s 1\n",
         "FixedUpdate\nUpdate\ns end\nLateUpdate\n", "FixedUpdate\nUpdate\nLateUpdate\n"},
    };
    MonoBehaviour& marker = Marker();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptingObjectPtr managed = marker.StartCoroutineManaged(c.sequence());
        ASSERT_NE(managed, nullptr);
        EXPECT_EQ(TakeJournal(), c.started);
        RunFrame();
        EXPECT_EQ(TakeJournal(), c.frame1);
        RunFrame();
        EXPECT_EQ(TakeJournal(), c.frame2);
        // Checked before the release below, because the managed object is the way to the finished
        // record.
        EXPECT_TRUE(CoRecordOf(managed)->done);
        EXPECT_EQ(marker.GetFirstCoroutine(), nullptr);
        CoReleaseManaged(managed);
    }
}

TEST_F(CoroutineTest, WaitForSecondsResumesInTheFirstFrameItsSecondsHavePassedOnTheGameClock)
{
    MonoBehaviour& marker = Marker();
    behaviour_testing::SteppedClock& clock = behaviour_testing::Clock();
    // Read after Marker has run its frame, so the wait is measured from the time at which the
    // coroutine starts.
    const double started = clock.frame;
    ScriptingObjectPtr managed = marker.StartCoroutineManaged(CoSequence("s", {CoWaitSeconds(0.25f)}));
    ASSERT_NE(managed, nullptr);
    TakeJournal();
    double resumed = -1.0;
    // The limit of 30 frames is 0.6 s on this clock, so a wait that never ends fails the check
    // below and does not hang the test.
    for (int32_t frame = 0; frame < 30 && resumed < 0.0; ++frame)
    {
        RunFrame();
        if (TakeJournal().find("s end") != std::string::npos)
            resumed = clock.frame;
    }
    ASSERT_GE(resumed, 0.0);
    // 0.25 s is 12.5 frames of 0.02 s, so the coroutine should resume in frame 13, at about 0.26
    // s, which lies within both bounds.
    EXPECT_GE(resumed - started, 0.25);
    // 0.02 s a frame: not a frame later than needed.
    EXPECT_LT(resumed - started, 0.25 + 0.02);
    CoReleaseManaged(managed);
}

// A NaN wait never ends; it must not hold back the waits scheduled after it.
TEST_F(CoroutineTest, ANaNWaitLogsAndNeverResumesWhileLaterWaitsStillDo)
{
    MonoBehaviour& marker = Marker();
    LogCapture log;
    Coroutine* endless = nullptr;
    // This entry point hands back the native record and no managed object, so there is nothing to
    // release for it at the end.
    ASSERT_TRUE(marker.TryCreateAndRunCoroutine(CoSequence("nan", {CoWaitSeconds(std::numeric_limits<float>::quiet_NaN())}),
                                                ScriptingMethodPtr(), &endless));
    EXPECT_EQ(log.Count("float.NaN has been passed into WaitForSeconds which will result in an infinite wait time."), 1);
    // Scheduled after the NaN wait on purpose. 0.05 s is due in the third frame, at 0.06 s, well
    // within the five frames run below.
    ScriptingObjectPtr later = marker.StartCoroutineManaged(CoSequence("later", {CoWaitSeconds(0.05f)}));
    ASSERT_NE(later, nullptr);
    TakeJournal();
    for (int32_t frame = 0; frame < 5; ++frame)
        RunFrame();
    const std::string journal = TakeJournal();
    EXPECT_NE(journal.find("later end"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("nan end"), std::string::npos) << journal;
    ASSERT_NE(endless, nullptr);
    // The record can still be read because its endless wait has not been given up.
    EXPECT_FALSE(endless->done);
    // Ends the endless wait here; the record is not looked at afterwards, as no managed object
    // keeps it.
    marker.StopAllCoroutines();
    CoReleaseManaged(later);
}

// ---- Starting ------------------------------------------------------------------

TEST_F(CoroutineTest, StartingGivesTheManagedObjectOnlyWhileTheCoroutineRuns)
{
    MonoBehaviour& runner = Add("Runner", "Runner", "r");
    struct Case
    {
        const char* name;
        std::function<ScriptingObjectPtr()> start;
        // Whether the start call should give a managed object. The same flag decides the expected
        // length of the behaviour's coroutine list.
        bool running;
        const char* journal;
        const char* logged;
    };
    // A sequence that ends in its first step has done its work, as "s end" shows, and still gives
    // null, just like one that raised or could not start. The journal and the log tell these
    // apart.
    const Case cases[] = {
        {"an enumerator yielding", [&] { return runner.StartCoroutineManaged(CoSequence("s", {nullptr})); }, true, "s 1\n", nullptr},
        {"an enumerator ending in its first step", [&] { return runner.StartCoroutineManaged(CoSequence("s", {})); }, false, "s end\n",
         nullptr},
        {"an enumerator raising in its first step", [&] { return runner.StartCoroutineManaged(CoSequence("s", {nullptr}, nullptr, 0, 1)); },
         false, "", "InvalidOperationException: step"},
        {"not an enumerator", [&] { return runner.StartCoroutineManaged(reinterpret_cast<ScriptingObjectPtr>(ManagedText("x"))); }, false,
         "", "Coroutine couldn't be started!"},
        {"by name", [&] { return runner.StartCoroutineByName("Ticker", nullptr); }, true, "r ticker 1\n", nullptr},
        {"by name, ending in its first step", [&] { return runner.StartCoroutineByName("Once", nullptr); }, false, "r once end\n", nullptr},
        {"by a missing name", [&] { return runner.StartCoroutineByName("Nope", nullptr); }, false, "",
         "Coroutine 'Nope' couldn't be started!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A capture for each case, so a message from one case is not counted in the next.
        LogCapture log;
        ScriptingObjectPtr managed = c.start();
        EXPECT_EQ(managed != nullptr, c.running);
        EXPECT_EQ(TakeJournal(), c.journal);
        if (c.logged != nullptr)
            EXPECT_EQ(log.Count(c.logged), 1) << testing::PrintToString(log.Messages());
        else
            EXPECT_TRUE(log.Messages().empty()) << testing::PrintToString(log.Messages());
        // Either one record is listed and an object was returned, or neither; a coroutine that
        // finished or failed in its first step must not stay linked.
        EXPECT_EQ(CoListed(runner).size(), c.running ? 1u : 0u);
        // The runner is shared by the cases, so a coroutine still running would write into the
        // next case's journal.
        runner.StopAllCoroutines();
        if (managed != nullptr)
            CoReleaseManaged(managed);
    }
}

TEST_F(CoroutineTest, NothingStartsOnAnInactiveGameObject)
{
    MonoBehaviour& runner = Add("Sleeper", "Runner", "r");
    runner.GetGameObject().SetActive(false);
    LogCapture log;
    EXPECT_EQ(runner.StartCoroutineManaged(CoSequence("s", {nullptr})), nullptr);
    EXPECT_EQ(runner.StartCoroutineByName("Ticker", nullptr), nullptr);
    // An empty journal shows that the enumerator was not stepped even once, since a first step
    // would have written "s 1".
    EXPECT_EQ(TakeJournal(), "");
    // Compares the whole list, so the order counts and any further message fails the test.
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "Coroutine couldn't be started because the the game object 'Sleeper' is inactive!",
                                  "Coroutine 'Ticker' couldn't be started because the the game object 'Sleeper' is inactive!",
                              }));
}

// ---- Waiting for other coroutines ----------------------------------------------

TEST_F(CoroutineTest, OneWaiterResumesAsTheAwaitedCoroutineEndsAndASecondNeverDoes)
{
    MonoBehaviour& marker = Marker();
    LogCapture log;
    ScriptingObjectPtr awaited = marker.StartCoroutineManaged(CoSequence("r", {nullptr}));
    ASSERT_NE(awaited, nullptr);
    ScriptingObjectPtr first = marker.StartCoroutineManaged(CoSequence("a", {awaited}));
    EXPECT_NE(first, nullptr);
    // The second waiter does run its first step, hence "b 1" in the journal, but its wait is
    // refused. With nothing left to continue it, the start call answers null.
    EXPECT_EQ(marker.StartCoroutineManaged(CoSequence("b", {awaited})), nullptr);
    EXPECT_EQ(TakeJournal(), "r 1\na 1\nb 1\n");
    EXPECT_EQ(log.Count(kCoSecondWaiterText), 1);

    // In the step in which the awaited one ends.
    RunFrame();
    // "a end" directly follows "r end" in the same pass; the waiter does not need another frame.
    EXPECT_EQ(TakeJournal(), "FixedUpdate\nUpdate\nr end\na end\nLateUpdate\n");
    Coroutine* ended = CoRecordOf(awaited);
    EXPECT_TRUE(ended->done);
    // The count has fallen to 0 and the record is still readable, because the managed object's
    // hold is kept apart from the count, in ownedByManagedObject.
    EXPECT_EQ(ended->refCount, 0);
    EXPECT_EQ(ended->waiter, nullptr);
    EXPECT_FALSE(ended->IsInList());
    EXPECT_EQ(marker.GetFirstCoroutine(), nullptr);

    // A finished coroutine resumes its waiter within the same step.
    EXPECT_EQ(marker.StartCoroutineManaged(CoSequence("c", {awaited})), nullptr);
    EXPECT_EQ(TakeJournal(), "c 1\nc end\n");
    RunFrame();
    EXPECT_EQ(TakeJournal(), "FixedUpdate\nUpdate\nLateUpdate\n");
    CoReleaseManaged(first);
    // Released last, since the awaited object is yielded once more and its record is read after it
    // has ended.
    CoReleaseManaged(awaited);
}

TEST_F(CoroutineTest, ReleasingTheManagedObjectLeavesARunningCoroutineToFreeItself)
{
    MonoBehaviour& marker = Marker();
    ScriptingObjectPtr managed = marker.StartCoroutineManaged(CoSequence("s", {nullptr}));
    ASSERT_NE(managed, nullptr);
    // Taken before the release, which clears the pointer in the managed object.
    Coroutine* record = CoRecordOf(managed);
    EXPECT_EQ(record->ownedByManagedObject, 1);
    CoReleaseManaged(managed);
    // The record may still be read here because the coroutine is waiting for the next frame. After
    // that frame it is gone, and the test does not touch it again.
    EXPECT_EQ(record->ownedByManagedObject, 0);
    // The object no longer points at the record, which ends and goes.
    EXPECT_EQ(CoRecordOf(managed), nullptr);
    // A second release finds no record and must do nothing, so the coroutine still resumes in the
    // frame below.
    CoReleaseManaged(managed);
    RunFrame();
    EXPECT_EQ(TakeJournal(), "s 1\nFixedUpdate\nUpdate\ns end\nLateUpdate\n");
    EXPECT_EQ(marker.GetFirstCoroutine(), nullptr);
}

// ---- Asynchronous operations ---------------------------------------------------

TEST_F(CoroutineTest, AnOperationYieldedTwiceResumesTheSecondNextFrameAndTheFirstWhenItCompletes)
{
    MonoBehaviour& marker = Marker();
    // The test holds the first reference, which it gives back with Release at the end.
    auto* operation = new CoTestOperation();
    ScriptingObjectPtr managedOperation = CoYieldObject("AsyncOperation");
    // Ties the managed operation to the native one by hand, as no engine call made the pair.
    SetManagedField(managedOperation, "m_Ptr", &operation, sizeof(operation));

    LogCapture log;
    EXPECT_NE(marker.StartCoroutineManaged(CoSequence("a", {managedOperation})), nullptr);
    EXPECT_TRUE(operation->HasCoroutineCallback());
    // One reference is the test's and one belongs to the waiting coroutine, which keeps the
    // operation alive until it is told.
    EXPECT_EQ(operation->GetRefCount(), 2);
    // Unlike a second waiter on a coroutine, the second one here is not dropped: it gets an object
    // and falls back to resuming in the next frame.
    EXPECT_NE(marker.StartCoroutineManaged(CoSequence("b", {managedOperation})), nullptr);
    EXPECT_EQ(log.Count(kCoYieldedTwiceText), 1);
    EXPECT_EQ(TakeJournal(), "a 1\nb 1\n");
    RunFrame();
    EXPECT_EQ(TakeJournal(), "FixedUpdate\nUpdate\nb end\nLateUpdate\n");

    operation->done = true;
    // Continues the waiter inside this call. No frame is run between here and the journal check.
    operation->InvokeCoroutine();
    EXPECT_EQ(TakeJournal(), "a end\n");
    EXPECT_FALSE(operation->HasCoroutineCallback());
    EXPECT_EQ(operation->GetRefCount(), 1);

    // Done already: next frame.
    EXPECT_NE(marker.StartCoroutineManaged(CoSequence("c", {managedOperation})), nullptr);
    RunFrame();
    EXPECT_EQ(TakeJournal(), "c 1\nFixedUpdate\nUpdate\nc end\nLateUpdate\n");
    // A completed operation is not waited on, so the coroutine took no lasting reference and the
    // count stays at 1.
    EXPECT_EQ(operation->GetRefCount(), 1);
    EXPECT_EQ(marker.GetFirstCoroutine(), nullptr);

    // A stopped waiter gives the operation back and is never continued.
    operation->done = false;
    EXPECT_NE(marker.StartCoroutineManaged(CoSequence("d", {managedOperation})), nullptr);
    // Stopping has to clear the callback as well as the reference; otherwise the InvokeCoroutine
    // below would continue a stopped coroutine.
    marker.StopAllCoroutines();
    EXPECT_FALSE(operation->HasCoroutineCallback());
    EXPECT_EQ(operation->GetRefCount(), 1);
    operation->done = true;
    operation->InvokeCoroutine();
    EXPECT_EQ(TakeJournal(), "d 1\n");
    // The one message is that of the second yield; completing, reusing and stopping log nothing.
    EXPECT_TRUE(log.Messages().size() == 1u) << testing::PrintToString(log.Messages());

    void* none = nullptr;
    // Cleared before the last reference goes, so the managed object is not left pointing at a
    // deleted operation.
    SetManagedField(managedOperation, "m_Ptr", &none, sizeof(none));
    operation->Release();
}

// ---- Stopping --------------------------------------------------------------------

TEST_F(CoroutineTest, StoppingByNameCancelsEveryCoroutineOfTheMethodAndUnlinksTheFirst)
{
    MonoBehaviour& runner = Add("Runner", "Runner", "r");
    ScriptingObjectPtr older = runner.StartCoroutineByName("Ticker", nullptr);
    ScriptingObjectPtr newer = runner.StartCoroutineByName("Ticker", nullptr);
    ScriptingObjectPtr other = runner.StartCoroutineManaged(CoSequence("other", {nullptr, nullptr}));
    ASSERT_NE(older, nullptr);
    ASSERT_NE(newer, nullptr);
    ASSERT_NE(other, nullptr);
    TakeJournal();

    // Names compare whole.
    runner.StopCoroutineByName("Tick");
    RunFrame();
    EXPECT_EQ(TakeJournal(), "r ticker 2\nr ticker 2\nother 2\n");

    runner.StopCoroutineByName("Ticker");
    // Both tickers leave the list at once, not at their next resume. The third coroutine was not
    // started by that name and stays.
    EXPECT_EQ(CoListed(runner), (std::vector<const Coroutine*>{CoRecordOf(other)}));
    for (ScriptingObjectPtr stopped : {older, newer})
    {
        // Stopped coroutines count as done though they never reached their end. The managed
        // objects, not yet released, keep the records readable.
        EXPECT_TRUE(CoRecordOf(stopped)->done);
        EXPECT_EQ(CoRecordOf(stopped)->refCount, 0);
    }
    // The remaining sequence ends in the first of these frames; the second shows that nothing
    // follows from any of the three.
    RunFrame();
    RunFrame();
    EXPECT_EQ(TakeJournal(), "other end\n");
    for (ScriptingObjectPtr managed : {older, newer, other})
        CoReleaseManaged(managed);
}

TEST_F(CoroutineTest, StopAllCoroutinesInsideAStepFinishesTheStepAndResumesNothing)
{
    struct Case
    {
        const char* name;
        // The step, counted from 1, in which the second sequence stops all coroutines of its
        // owner.
        int32_t stopAt;
        const char* started;
        const char* frames;
    };
    // The step that stops still writes its line. With 2, frame 1 gives "o 2" and then "s 2", where
    // the stop falls, so neither sequence writes its end. With 1, both are cancelled before any
    // frame runs.
    const Case cases[] = {
        {"in the first step", 1, "o 1\ns 1\n", ""},
        {"in a later step", 2, "o 1\ns 1\n", "o 2\ns 2\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoBehaviour& runner = Add("Runner", "Runner", "r");
        ScriptingObjectPtr otherManaged = runner.StartCoroutineManaged(CoSequence("o", {nullptr, nullptr}));
        // The runner is passed as owner, so the sequence stops the list that it is itself a part
        // of.
        ScriptingObjectPtr stopping = runner.StartCoroutineManaged(CoSequence("s", {nullptr, nullptr}, &runner, c.stopAt));
        // A coroutine stopped during its own first step is finished by the time the start call
        // returns, so the call gives null.
        EXPECT_EQ(stopping != nullptr, c.stopAt != 1);
        EXPECT_EQ(TakeJournal(), c.started);
        RunFrame();
        RunFrame();
        EXPECT_EQ(TakeJournal(), c.frames);
        EXPECT_EQ(runner.GetFirstCoroutine(), nullptr);
        CoReleaseManaged(otherManaged);
        if (stopping != nullptr)
            CoReleaseManaged(stopping);
    }
}

// ---- Calls by name ---------------------------------------------------------------

TEST_F(CoroutineTest, TheArgumentIsConvertedToTheParameterOrHandedToTheManagedSide)
{
    MonoBehaviour& runner = Add("Runner", "Runner", "r");
    // Supplies the classes for the boxes below. Each must fit its C++ variable: single for float,
    // doubleClass for double, int32 for int32_t.
    const CoreLibraryClasses& core = GetScriptingManager()->GetCoreLibraryClasses();
    const float plus = 2.9f;
    // The negative values tell truncation from rounding down: -2.9 must become -2, where a floor
    // would give -3.
    const float minus = -2.9f;
    const double doublePlus = 2.9;
    const double doubleMinus = -2.9;
    const int32_t three = 3;
    const float half = 0.5f;
    const double tenth = 0.1;
    struct Case
    {
        const char* method;
        ScriptingObjectPtr argument;
        const char* journal;
        const char* logged;
    };
    // Numeric conversions give a journal line and no message; refused ones give a message and no
    // line. A null argument counts as no argument at all, so TakeInt complains that it needs 1.
    // TakeTwo gets 1 of its 2.
    const Case cases[] = {
        {"TakeInt", CoBoxed(core.single, &plus), "r TakeInt 2\n", nullptr},
        {"TakeInt", CoBoxed(core.single, &minus), "r TakeInt -2\n", nullptr},
        {"TakeInt", CoBoxed(core.doubleClass, &doublePlus), "r TakeInt 2\n", nullptr},
        {"TakeInt", CoBoxed(core.doubleClass, &doubleMinus), "r TakeInt -2\n", nullptr},
        {"TakeInt", CoBoxed(core.int32, &three), "r TakeInt 3\n", nullptr},
        {"TakeFloat", CoBoxed(core.int32, &three), "r TakeFloat 3\n", nullptr},
        {"TakeFloat", CoBoxed(core.doubleClass, &tenth), "r TakeFloat 0.1\n", nullptr},
        {"TakeDouble", CoBoxed(core.single, &half), "r TakeDouble 0.5\n", nullptr},
        // Widened by the managed side.
        {"TakeLong", CoBoxed(core.int32, &three), "r TakeLong 3\n", nullptr},
        {"TakeBool", CoBoxed(core.int32, &three), "", "Method 'Fixtures.Coroutines.Runner.TakeBool' not found."},
        {"TakeInt", reinterpret_cast<ScriptingObjectPtr>(ManagedText("3")), "", "Method 'Fixtures.Coroutines.Runner.TakeInt' not found."},
        {"TakeInt", nullptr, "",
         "Failed to call function TakeInt of class Runner\nCalling function TakeInt with no parameters but the function requires 1."},
        {"TakeTwo", CoBoxed(core.int32, &three), "",
         "Failed to call function TakeTwo of class Runner\nCalling function TakeTwo with 1 parameter but the function requires 2."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + " " + c.journal);
        LogCapture log;
        // Null in every case, whether the call succeeded or not, because none of these calls
        // starts a coroutine.
        EXPECT_EQ(runner.CallMethodHandlingCoroutine(runner.FindMethodByName(c.method), c.argument), nullptr);
        EXPECT_EQ(TakeJournal(), c.journal);
        const std::vector<std::string> messages = log.Messages();
        if (c.logged == nullptr)
            EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
        else
        {
            // A fatal check, because the next line reads the first message.
            ASSERT_EQ(messages.size(), 1u);
            // Looks for the text inside the message, so the message may hold more than the
            // expected part.
            EXPECT_NE(messages[0].find(c.logged), std::string::npos) << messages[0];
        }
    }
}

TEST_F(CoroutineTest, AMethodReturningAnEnumeratorBecomesACoroutine)
{
    MonoBehaviour& runner = Add("Runner", "Runner", "r");
    // Gives the native record, not a managed object, so there is nothing to release for it.
    Coroutine* ticker = runner.CallMethodHandlingCoroutine(runner.FindMethodByName("Ticker"));
    ASSERT_NE(ticker, nullptr);
    EXPECT_STREQ(scripting_method_get_name(ticker->coroutineMethod), "Ticker");
    EXPECT_EQ(runner.GetFirstCoroutine(), ticker);
    // The method does run, as its journal line shows, but its enumerator ends in the first step
    // and leaves no coroutine to return.
    EXPECT_EQ(runner.CallMethodHandlingCoroutine(runner.FindMethodByName("Once")), nullptr);
    EXPECT_EQ(TakeJournal(), "r ticker 1\nr once end\n");
    RunFrame();
    EXPECT_EQ(TakeJournal(), "r ticker 2\n");
    // The record must not be used after this, since no managed object holds it.
    runner.StopCoroutine(ticker);
    RunFrame();
    EXPECT_EQ(TakeJournal(), "");
    EXPECT_EQ(runner.GetFirstCoroutine(), nullptr);
}

TEST_F(CoroutineTest, ANameIsSearchedOncePerClassUntilTheWorldIsUnloaded)
{
    ScriptingClassPtr runner = CoroutineFixture("Runner");
    ScriptingClassPtr marker = CoroutineFixture("Marker");
    // Counts the name over all classes, so a lookup through two classes may add up to two.
    const auto searches = [](const char* name)
    {
        size_t count = 0;
        for (const std::string& searched : s_CoSearchedNames)
            count += searched == name ? 1 : 0;
        return count;
    };
    // The second round repeats the checks after Clear, and its counts show that the names are
    // searched afresh and then remembered again.
    for (int32_t round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        EXPECT_FALSE(FindScriptMethodByNameCached(runner, "NoSuchMethod"));
        EXPECT_FALSE(FindScriptMethodByNameCached(runner, "NoSuchMethod"));
        EXPECT_FALSE(FindScriptMethodByNameCached(marker, "NoSuchMethod"));
        // Three lookups, two searches: one for each class. A failed search is remembered too,
        // which is why the repeated lookup on runner adds none.
        EXPECT_EQ(searches("NoSuchMethod"), 2u);
        // Found in the class, and in a parent.
        EXPECT_STREQ(scripting_method_get_name(FindScriptMethodByNameCached(runner, "TakeInt")), "TakeInt");
        EXPECT_STREQ(scripting_method_get_name(FindScriptMethodByNameCached(runner, "StopAllCoroutines")), "StopAllCoroutines");
        EXPECT_TRUE(FindScriptMethodByNameCached(runner, "TakeInt"));
        // The first lookup searched and the second was answered from the cache.
        EXPECT_EQ(searches("TakeInt"), 1u);
        LazyScriptMethodCache::Clear();
        EXPECT_EQ(LazyScriptMethodCache::GetEntryCount(), 0u);
        // Restarts the count, otherwise the second round would find 4 searches for the missing
        // name where it expects 2.
        s_CoSearchedNames.clear();
    }
}
} // namespace
