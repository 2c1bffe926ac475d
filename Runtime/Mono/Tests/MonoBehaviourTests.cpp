// The script component over the fixture classes of the EngineScripts program: the
// order of its script calls through awake, enabling, the frame's phases and
// destruction, binding scripts of the right kind, engine messages, its stored
// form, the wrappers of engine objects, and the hooks the lower modules reach it
// through (adding components, loading, cloning).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Behaviours/BehaviourManager.h"
#include "Runtime/Behaviours/ScriptExecutionOrder.h"
#include "Runtime/Cloning/CloneObject.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Lifecycle/LifecycleScripting.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptMessageTable.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Persistence/LoadedObjectQueue.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/TransferTestSupport.h"

// The exception entries of script calls, seen on their way to the log.
extern "C" void __real__Z21LogScriptingExceptionP12TarvicObjectiPKc(ScriptingExceptionPtr exception, int32_t instanceID,
                                                                    const char* prefix);

namespace
{
// Instance IDs of the objects whose script exceptions were logged, in logging order and with
// repeats kept. SetUp empties it, and the tests compare the whole vector, so one exception too
// many or a wrong order fails.
std::vector<int32_t> s_MbExceptionObjects;
} // namespace

// The __wrap_ and __real_ prefixes are those of the GNU linker's --wrap option: calls to the
// mangled symbol land here, and the __real_ name reaches the engine's function. The mangled name
// spells out the parameter list, so changing the signature of LogScriptingException means changing
// both names here and the symbol given to the linker, or the calls are no longer seen.
extern "C" void __wrap__Z21LogScriptingExceptionP12TarvicObjectiPKc(ScriptingExceptionPtr exception, int32_t instanceID, const char* prefix)
{
    s_MbExceptionObjects.push_back(instanceID);
    __real__Z21LogScriptingExceptionP12TarvicObjectiPKc(exception, instanceID, prefix);
}

namespace
{
using behaviour_testing::FixtureClass;
using behaviour_testing::RunFrame;
using behaviour_testing::TakeJournal;

// What the fixtures' hook does for each reported call: a non-zero answer makes
// the script method raise.
std::function<int32_t(const std::string& point, MonoBehaviour* behaviour)> s_MbHookAction;

// Runs on each call the managed fixtures report, with the method's name as the point. The
// behaviour arrives as its managed object and is turned back into the engine object through the
// pointer cached in it. With no action set the answer is 0, so the script method carries on
// normally.
int32_t MbFixtureHook(const char* point, TarvicObject* behaviour)
{
    if (!s_MbHookAction)
        return 0;
    return s_MbHookAction(point, static_cast<MonoBehaviour*>(GetCachedPtrFromScriptingWrapper(behaviour)));
}

// A missing class is reported with its name but does not end the test, as EXPECT goes on; the
// caller then works with a null class.
ScriptingClassPtr BehaviourClass(const char* name)
{
    ScriptingClassPtr klass = FixtureClass("Fixtures.Behaviours", name);
    EXPECT_NE(klass, nullptr) << name;
    return klass;
}

// Hands the address of MbFixtureHook to the managed side as an integer; zero takes the hook out
// again. An exception raised by the managed method fails the test, but the ASSERT leaves this
// function only, so the caller continues.
void InstallFixtureHook(bool install)
{
    ScriptingInvocation call(BehaviourClass("Hook"), "Install");
    call.AddIntPtr(install ? reinterpret_cast<intptr_t>(&MbFixtureHook) : 0);
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    ASSERT_EQ(exception, nullptr);
}

// Writes the managed string field straight into the object's memory at the field's offset, so no
// script code runs and nothing enters the journal. The journal lines start with this label, which
// is how tests tell several behaviours apart. The class must have a field named label, else the
// assertion fails.
void SetLabel(MonoBehaviour& behaviour, const char* label)
{
    ScriptingObjectPtr instance = behaviour.GetInstance();
    ASSERT_NE(instance, nullptr);
    ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(instance), "label");
    ASSERT_NE(field, nullptr);
    *reinterpret_cast<ScriptingStringPtr*>(reinterpret_cast<char*>(instance) + scripting_field_get_offset(field)) =
        scripting_string_new_wrapper(label);
}

// A script asset for the class, with its execution order.
MonoScript* MakeScript(ScriptingClassPtr klass, int32_t executionOrder = 0)
{
    MonoScript* script = CreateMonoScriptForClass(klass);
    if (script != nullptr && executionOrder != 0)
    {
        // The order is set by initialising the script again with its own names, and the class is
        // then resolved again. An order of 0 skips this and leaves the script as it was created.
        script->Init(script->GetScriptClassName(), script->GetNamespace(), script->GetAssemblyName(), executionOrder, Hash128(), false);
        script->ResolveScriptClass();
    }
    return script;
}

// Gives a bare behaviour: no script, no managed instance, no game object, and not woken. Its
// script type reads as -1 in this state. The caller records the instance ID in m_Objects when
// teardown is to destroy it.
MonoBehaviour* NewBehaviour()
{
    return static_cast<MonoBehaviour*>(
        CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
}

// Each test starts with the hook installed, an empty journal and no recorded exceptions. Objects
// made through the helpers are destroyed after the test, so a behaviour left enabled does not get
// frame calls in the next one.
class MonoBehaviourTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallFixtureHook(true);
        // Taking the journal also empties it; here and in many tests the result is dropped just to
        // start from a clean point.
        TakeJournal();
        s_MbExceptionObjects.clear();
    }

    void TearDown() override
    {
        // The action goes first, because destroying the objects below still reports OnDisable and
        // OnDestroy to the hook, and an action may hold pointers to objects the test has already
        // destroyed.
        s_MbHookAction = nullptr;
        for (InstanceID id : m_Objects)
        {
            // Looked up by ID rather than kept as a pointer: an object that the test destroyed, or
            // that went with its game object earlier in this loop, gives null and is skipped.
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object, true);
        }
        // The hook comes out only after the destruction, and the journal is emptied last so that
        // the lines of that destruction do not reach the next test.
        InstallFixtureHook(false);
        TakeJournal();
    }

    GameObject& MakeGameObject(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithName(name);
        m_Objects.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    // Bound to the class and labelled (the class has a label field), not woken.
    MonoBehaviour* MakeBehaviour(const char* className, const char* label, bool enabled = true)
    {
        MonoBehaviour* behaviour = NewBehaviour();
        m_Objects.push_back(behaviour->GetInstanceID());
        CreateScriptableObjectInstance(*behaviour, BehaviourClass(className), nullptr);
        // Without an instance there is no field to write. A null label also skips the write, which
        // lets classes without a label field be used.
        if (behaviour->GetInstance() != nullptr && label != nullptr)
            SetLabel(*behaviour, label);
        // Disabled before it is woken, so that waking runs Awake but neither OnEnable nor the
        // scheduling of Start.
        if (!enabled)
            behaviour->SetEnabled(false);
        return behaviour;
    }

    // Then woken: on a game object by joining it, as added components are.
    MonoBehaviour* AddBehaviour(GameObject* gameObject, const char* className, const char* label, bool enabled = true)
    {
        MonoBehaviour* behaviour = MakeBehaviour(className, label, enabled);
        // Joining an active game object wakes the behaviour within the call. Without a game object
        // nothing else would wake it, so the load step is called directly; a component script such
        // as Recorder stays silent then, while a scriptable object awakes.
        if (gameObject != nullptr)
            gameObject->AddComponentInternal(*behaviour);
        else
            behaviour->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        return behaviour;
    }

    // IDs of the objects to destroy in TearDown, in order of creation. An entry may outlive its
    // object.
    std::vector<InstanceID> m_Objects;
};

// ---- Awake, enabling and the frame ----------------------------------------------

TEST_F(MonoBehaviourTest, AwakeAndEnableRunAtOnceAndStartOnceBeforeTheFirstFrameCall)
{
    GameObject& gameObject = MakeGameObject("Holder");
    AddBehaviour(&gameObject, "Recorder", "r");
    EXPECT_EQ(TakeJournal(), "r __internalAwake\nr Awake\nr OnEnable\n");

    // The delayed step before the fixed step runs the pending start.
    RunFrame();
    // Main and Start belong to the first frame only: they come once, before its fixed step, and
    // the next frame has just the three phase calls.
    EXPECT_EQ(TakeJournal(), "r Main\nr Start\nr FixedUpdate\nr Update\nr LateUpdate\n");
    RunFrame();
    EXPECT_EQ(TakeJournal(), "r FixedUpdate\nr Update\nr LateUpdate\n");
}

TEST_F(MonoBehaviourTest, TheFirstFrameCallRunsThePendingStartWhenNoDelayedStepCameFirst)
{
    // One phase called directly on its manager, without the delayed step that RunFrame would run
    // first. The journal text leaves out the first line's label, which the comparison puts in
    // front: "r " + "Main\nr Start\nr Update\n".
    struct Case
    {
        const char* name;
        std::function<void()> firstCall;
        const char* journal;
    };
    const Case cases[] = {
        {"update", [] { GetBehaviourManager().Update(); }, "Main\nr Start\nr Update\n"},
        {"fixed", [] { GetFixedBehaviourManager().Update(); }, "Main\nr Start\nr FixedUpdate\n"},
        {"late", [] { GetLateBehaviourManager().Update(); }, "Main\nr Start\nr LateUpdate\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& gameObject = MakeGameObject(c.name);
        MonoBehaviour* behaviour = AddBehaviour(&gameObject, "Recorder", "r");
        TakeJournal();
        c.firstCall();
        EXPECT_EQ(TakeJournal(), std::string("r ") + c.journal);
        // The scheduled start finds it done.
        RunFrame();
        EXPECT_EQ(TakeJournal(), "r FixedUpdate\nr Update\nr LateUpdate\n");
        // The game objects of earlier cases live until teardown, so this behaviour is disabled to
        // keep it out of the next case's manager updates. The OnDisable line this writes is
        // dropped.
        behaviour->SetEnabled(false);
        TakeJournal();
    }
}

TEST_F(MonoBehaviourTest, ADisabledBehaviourAwakesOnlyAndEnablingLaterRunsOnEnableThenStart)
{
    GameObject& gameObject = MakeGameObject("Holder");
    MonoBehaviour* behaviour = AddBehaviour(&gameObject, "Recorder", "r", false);
    EXPECT_EQ(TakeJournal(), "r __internalAwake\nr Awake\n");
    RunFrame();
    // A disabled behaviour has no start scheduled either, so a whole frame leaves the journal
    // empty.
    EXPECT_EQ(TakeJournal(), "");

    behaviour->SetEnabled(true);
    EXPECT_EQ(TakeJournal(), "r OnEnable\n");
    RunFrame();
    EXPECT_EQ(TakeJournal(), "r Main\nr Start\nr FixedUpdate\nr Update\nr LateUpdate\n");
}

TEST_F(MonoBehaviourTest, DisablingBeforeTheFirstFrameCancelsThePendingStartAndStartStillRunsOnce)
{
    GameObject& gameObject = MakeGameObject("Holder");
    MonoBehaviour* behaviour = AddBehaviour(&gameObject, "Recorder", "r");
    // The pending start is a delayed call filed under the instance ID and the function, so the
    // test can ask the manager for it directly instead of inferring it from the journal.
    const InstanceID id = behaviour->GetInstanceID();
    DelayedCallManager& delayed = GetDelayedCallManager();
    EXPECT_TRUE(delayed.HasDelayedCall(id, &MonoBehaviour::RunPendingStart, nullptr, nullptr));

    behaviour->SetEnabled(false);
    EXPECT_FALSE(delayed.HasDelayedCall(id, &MonoBehaviour::RunPendingStart, nullptr, nullptr));
    behaviour->SetEnabled(true);
    // Enabling again schedules a new start in place of the cancelled one. If the cancelled call
    // had stayed, two would now be waiting.
    EXPECT_TRUE(delayed.HasDelayedCall(id, &MonoBehaviour::RunPendingStart, nullptr, nullptr));
    TakeJournal();
    RunFrame();
    EXPECT_EQ(TakeJournal(), "r Main\nr Start\nr FixedUpdate\nr Update\nr LateUpdate\n");

    // Once Start has run, disabling and enabling only notify the script; the next frame shows
    // neither Main nor Start again.
    behaviour->SetEnabled(false);
    behaviour->SetEnabled(true);
    EXPECT_EQ(TakeJournal(), "r OnDisable\nr OnEnable\n");
    RunFrame();
    EXPECT_EQ(TakeJournal(), "r FixedUpdate\nr Update\nr LateUpdate\n");
}

TEST_F(MonoBehaviourTest, UpdateSkipsABehaviourWhoseGameObjectIsInactive)
{
    GameObject& gameObject = MakeGameObject("Holder");
    MonoBehaviour* behaviour = AddBehaviour(&gameObject, "Recorder", "r");
    RunFrame();
    gameObject.SetActive(false);
    EXPECT_EQ(TakeJournal(),
              "r __internalAwake\nr Awake\nr OnEnable\nr Main\nr Start\nr FixedUpdate\nr Update\nr LateUpdate\nr OnDisable\n");

    // Called as a listed behaviour would be.
    behaviour->Update();
    // Both calls go to the behaviour itself, past the managers' lists, so it is the behaviour's
    // own check of its active state that keeps the script from running.
    behaviour->LateUpdate();
    EXPECT_EQ(TakeJournal(), "");
    gameObject.SetActive(true);
    RunFrame();
    // Activating the game object again repeats OnEnable but not Awake or Start.
    EXPECT_EQ(TakeJournal(), "r OnEnable\nr FixedUpdate\nr Update\nr LateUpdate\n");
}

TEST_F(MonoBehaviourTest, BehavioursEnterTheUpdateInTheirScriptsExecutionOrder)
{
    // The scripts are not handed to the behaviours, which are made from the classes below; the
    // order is found through the class. They must exist before the behaviours are enabled, since
    // the place in the update is taken on entering it.
    MakeScript(BehaviourClass("EarlyUpdater"), -5);
    MakeScript(BehaviourClass("LateUpdater"), 5);
    GameObject& gameObject = MakeGameObject("Holder");
    // Added in the order 5, 0, -5, the reverse of the expected one, so a list that merely kept the
    // order of adding would give late, plain, early and fail.
    MonoBehaviour* late = AddBehaviour(&gameObject, "LateUpdater", "late");
    AddBehaviour(&gameObject, "Updater", "plain");
    MonoBehaviour* early = AddBehaviour(&gameObject, "EarlyUpdater", "early");
    RunFrame();
    EXPECT_EQ(TakeJournal(), "early Update\nplain Update\nlate Update\n");

    // The loading queue and the update managers' users read the same order.
    EXPECT_EQ(GetScriptBehaviourLoadHooks().GetScriptExecutionOrder(*early), -5);
    EXPECT_EQ(GetScriptExecutionOrder().GetExecutionOrder(*late), 5);
    // An object that is not a script behaviour reads as order 0, the same as a script without an
    // order.
    EXPECT_EQ(GetBehaviourExecutionOrder(gameObject), 0);
}

TEST_F(MonoBehaviourTest, AnAwakeThatDestroysItsOwnObjectEndsEverythingAfterIt)
{
    s_MbHookAction = [](const std::string& point, MonoBehaviour* behaviour)
    {
        if (point == "Awake")
            DestroyObjectHighLevel(behaviour);
        return 0;
    };
    GameObject& gameObject = MakeGameObject("Holder");
    const size_t componentsBefore = gameObject.GetComponentCount();
    // Made and added in two steps because the object is gone when the adding returns: the ID has
    // to be read first, and the pointer must not be used afterwards.
    MonoBehaviour* behaviour = MakeBehaviour("Recorder", "r");
    const InstanceID id = behaviour->GetInstanceID();
    gameObject.AddComponentInternal(*behaviour);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
    EXPECT_EQ(gameObject.GetComponentCount(), componentsBefore);
    // Only the destruction's own notifications follow Awake.
    EXPECT_EQ(TakeJournal(), "r __internalAwake\nr Awake\nr OnDisable\nr OnDestroy\n");
    // No start may be left pending for the destroyed object, and no manager may still list it;
    // either would show up or crash in this frame.
    RunFrame();
    EXPECT_EQ(TakeJournal(), "");
}

TEST_F(MonoBehaviourTest, AnExceptionInAwakeDisablesTheBehaviour)
{
    // The answer 1 makes the fixture's method raise. The points are compared whole, so the earlier
    // __internalAwake call is answered with 0 and passes.
    s_MbHookAction = [](const std::string& point, MonoBehaviour*) { return point == "Awake" ? 1 : 0; };
    GameObject& gameObject = MakeGameObject("Holder");
    MonoBehaviour* behaviour = AddBehaviour(&gameObject, "Recorder", "r");
    EXPECT_FALSE(behaviour->GetEnabled());
    EXPECT_EQ(s_MbExceptionObjects, std::vector<int32_t>{behaviour->GetInstanceID()});
    // OnDisable is reported although OnEnable never was: the exception disables the behaviour
    // before the enabling step is reached.
    EXPECT_EQ(TakeJournal(), "r __internalAwake\nr Awake\nr OnDisable\n");
    RunFrame();
    EXPECT_EQ(TakeJournal(), "");
}

TEST_F(MonoBehaviourTest, AnExceptionInUpdateIsLoggedForTheBehaviourAndTheFrameGoesOn)
{
    // Both behaviours raise in Update. The first must not keep the second from its Update, nor the
    // second itself from its LateUpdate, and each exception is logged under its own object's ID.
    s_MbHookAction = [](const std::string& point, MonoBehaviour*) { return point == "Update" ? 1 : 0; };
    GameObject& gameObject = MakeGameObject("Holder");
    MonoBehaviour* first = AddBehaviour(&gameObject, "Updater", "first");
    MonoBehaviour* second = AddBehaviour(&gameObject, "Recorder", "second");
    TakeJournal();
    RunFrame();
    // Calls are grouped by phase and not by behaviour. The first is an Updater, which reports
    // nothing but Update, so it has a line in that phase alone.
    EXPECT_EQ(TakeJournal(), "second Main\nsecond Start\nsecond FixedUpdate\nfirst Update\nsecond Update\nsecond LateUpdate\n");
    EXPECT_EQ(s_MbExceptionObjects, (std::vector<int32_t>{first->GetInstanceID(), second->GetInstanceID()}));
    EXPECT_TRUE(first->GetEnabled());
}

// From the second frame on, started behaviours take the update's short path.
TEST_F(MonoBehaviourTest, AnExceptionInALaterFramesUpdateIsLoggedForTheBehaviourAndTheFrameGoesOn)
{
    GameObject& gameObject = MakeGameObject("Holder");
    MonoBehaviour* first = AddBehaviour(&gameObject, "Updater", "first");
    MonoBehaviour* second = AddBehaviour(&gameObject, "Recorder", "second");
    RunFrame();
    TakeJournal();
    // Set after the first frame, so that both behaviours have started without raising and the
    // second frame takes the path for started ones.
    s_MbHookAction = [](const std::string& point, MonoBehaviour*) { return point == "Update" ? 1 : 0; };
    RunFrame();
    EXPECT_EQ(TakeJournal(), "second FixedUpdate\nfirst Update\nsecond Update\nsecond LateUpdate\n");
    EXPECT_EQ(s_MbExceptionObjects, (std::vector<int32_t>{first->GetInstanceID(), second->GetInstanceID()}));
    EXPECT_TRUE(first->GetEnabled());
    EXPECT_TRUE(second->GetEnabled());
}

TEST_F(MonoBehaviourTest, AnUpdateThatDeactivatesALaterBehavioursGameObjectSkipsItInTheSameFrame)
{
    GameObject& holder = MakeGameObject("Holder");
    GameObject& other = MakeGameObject("Other");
    MonoBehaviour* first = AddBehaviour(&holder, "Updater", "first");
    AddBehaviour(&other, "Recorder", "second");
    RunFrame();
    TakeJournal();
    s_MbHookAction = [first, &other](const std::string& point, MonoBehaviour* behaviour)
    {
        // The comparison with the first behaviour matters: the action sees the calls of both, and
        // only the first one's Update may deactivate the other object.
        if (point == "Update" && behaviour == first)
            other.SetActive(false);
        return 0;
    };
    RunFrame();
    // The fixed step is over when the first behaviour updates, so the second still has its
    // FixedUpdate. Its OnDisable then comes at once, inside the first one's Update, and neither
    // its Update nor its LateUpdate follows.
    EXPECT_EQ(TakeJournal(), "second FixedUpdate\nfirst Update\nsecond OnDisable\n");
    // Without this the first behaviour's next Update would deactivate the other object again.
    s_MbHookAction = nullptr;
    other.SetActive(true);
    RunFrame();
    EXPECT_EQ(TakeJournal(), "second OnEnable\nsecond FixedUpdate\nfirst Update\nsecond Update\nsecond LateUpdate\n");
}

TEST_F(MonoBehaviourTest, AnUpdateThatDestroysALaterBehaviourSkipsItInTheSameFrame)
{
    GameObject& gameObject = MakeGameObject("Holder");
    MonoBehaviour* first = AddBehaviour(&gameObject, "Updater", "first");
    MonoBehaviour* second = AddBehaviour(&gameObject, "Recorder", "second");
    // Read while the object lives; after the frame the pointer is dangling and the ID is the way
    // to ask whether it is gone.
    const InstanceID secondID = second->GetInstanceID();
    RunFrame();
    TakeJournal();
    // Here the next entry of the list being walked is destroyed, not just disabled, so the manager
    // must not step onto freed memory. The action is good for one frame: in another it would pass
    // the destroyed pointer again.
    s_MbHookAction = [first, second](const std::string& point, MonoBehaviour* behaviour)
    {
        if (point == "Update" && behaviour == first)
            DestroyObjectHighLevel(second);
        return 0;
    };
    RunFrame();
    EXPECT_EQ(Object::IDToPointer(secondID), nullptr);
    EXPECT_EQ(TakeJournal(), "second FixedUpdate\nfirst Update\nsecond OnDisable\nsecond OnDestroy\n");
}

TEST_F(MonoBehaviourTest, DestroyingRunsOnDestroyOnceAndASecondNotificationIsAnError)
{
    GameObject& gameObject = MakeGameObject("Holder");
    MonoBehaviour* behaviour = AddBehaviour(&gameObject, "Recorder", "r");
    TakeJournal();
    LogCapture log;
    // Called directly, this only sends the notification: the behaviour itself stays alive, which
    // allows the second call on the same object.
    behaviour->WillDestroyGameObject();
    EXPECT_EQ(TakeJournal(), "r OnDestroy\n");
    behaviour->WillDestroyGameObject();
    EXPECT_EQ(TakeJournal(), "");
    EXPECT_EQ(log.Count("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour"), 1);

    // A behaviour that never awoke hears nothing.
    MonoBehaviour* sleeper = AddBehaviour(nullptr, "Recorder", "s");
    EXPECT_EQ(TakeJournal(), "");
    sleeper->WillDestroyGameObject();
    EXPECT_EQ(TakeJournal(), "");
}

TEST_F(MonoBehaviourTest, DestroyingTheGameObjectDisablesThenDestroys)
{
    GameObject& gameObject = MakeGameObject("Holder");
    const InstanceID id = AddBehaviour(&gameObject, "Recorder", "r")->GetInstanceID();
    TakeJournal();
    DestroyObjectHighLevel(&gameObject);
    // Both notifications reach the script while its component still exists, and the component goes
    // with its game object, as the null lookup below shows.
    EXPECT_EQ(TakeJournal(), "r OnDisable\nr OnDestroy\n");
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

// ---- Scripts of the right kind ------------------------------------------------------

TEST_F(MonoBehaviourTest, AScriptableObjectScriptIsRefusedOnAGameObject)
{
    MonoScript* settings = MakeScript(BehaviourClass("Settings"));
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->GetScriptType(), kScriptKindScriptableObject);
    GameObject& gameObject = MakeGameObject("Holder");
    MonoBehaviour* behaviour = NewBehaviour();
    m_Objects.push_back(behaviour->GetInstanceID());
    // Joined before the script is set. The game object is what makes the scriptable script the
    // wrong kind; a bare behaviour would accept it.
    gameObject.AddComponentInternal(*behaviour);

    LogCapture log;
    behaviour->SetScript(PPtr<MonoScript>(settings));
    EXPECT_TRUE(behaviour->GetScript().IsNull());
    EXPECT_EQ(behaviour->GetInstance(), nullptr);
    EXPECT_EQ(settings->GetScriptCache(), nullptr) << "the refused script's cache is released";
    EXPECT_EQ(log.Count("The referenced script on this Behaviour is missing!"), 1);
    // The refusal left the script asset without its class data. Teardown does not destroy scripts,
    // so the class is looked up again to leave the asset usable.
    settings->ResolveScriptClass();
}

TEST_F(MonoBehaviourTest, ScriptsAreAllowedByTheKindOfTheBehaviour)
{
    MonoScript* component = MakeScript(BehaviourClass("Recorder"));
    MonoScript* scriptable = MakeScript(BehaviourClass("Settings"));
    GameObject& gameObject = MakeGameObject("Holder");

    MonoBehaviour* onGameObject = NewBehaviour();
    m_Objects.push_back(onGameObject->GetInstanceID());
    gameObject.AddComponentInternal(*onGameObject);
    MonoBehaviour* fresh = NewBehaviour();
    m_Objects.push_back(fresh->GetInstanceID());
    MonoBehaviour* asset = AddBehaviour(nullptr, "Settings", "s");
    // The last two conditions must hold for the table to mean anything: the asset's kind comes
    // from the script it already has, and without one it would count as fresh.
    ASSERT_EQ(asset->GetScriptType(), kScriptKindScriptableObject);
    ASSERT_FALSE(asset->GetScript().IsNull());

    struct Case
    {
        const char* name;
        MonoBehaviour* behaviour;
        MonoScript* script;
        bool allowed;
    };
    // The game object or the script already bound decides the kind. For example, the same
    // component script is accepted on the game object and by the fresh object, but refused by the
    // asset, whose current script is a scriptable object's.
    const Case cases[] = {
        {"component takes a behaviour script", onGameObject, component, true},
        {"component refuses a scriptable script", onGameObject, scriptable, false},
        {"fresh object takes anything", fresh, component, true},
        {"scriptable object stays one", asset, component, false},
        {"scriptable object takes another scriptable script", asset, scriptable, true},
        {"a missing script is no reason to refuse", onGameObject, nullptr, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.behaviour->IsScriptAllowed(PPtr<MonoScript>(c.script)), c.allowed) << c.name;
}

TEST_F(MonoBehaviourTest, AStateMachineBehaviourGetsNoFrameCalls)
{
    MonoBehaviour* machine = AddBehaviour(nullptr, "Machine", "m");
    ASSERT_NE(machine->GetInstance(), nullptr);
    ASSERT_TRUE(machine->GetScriptCache()->isStateMachineBehaviour);
    EXPECT_EQ(TakeJournal(), "m Awake\n");
    // The entry points are called directly, with no reliance on the managers not listing this
    // behaviour.
    machine->Update();
    machine->FixedUpdate();
    machine->LateUpdate();
    machine->CallUpdateMethod(kScriptMessageUpdate);
    EXPECT_EQ(TakeJournal(), "");
}

TEST_F(MonoBehaviourTest, AScriptableObjectAwakesAndEnablesWithoutGameObject)
{
    AddBehaviour(nullptr, "Settings", "s");
    // Unlike a component script, a scriptable object has no __internalAwake step in its journal.
    EXPECT_EQ(TakeJournal(), "s Awake\ns OnEnable\n");
}

TEST_F(MonoBehaviourTest, AMissingScriptIsReportedWithTheGameObjectsName)
{
    LogCapture log;
    GameObject& gameObject = MakeGameObject("Holder");
    MonoBehaviour* behaviour = NewBehaviour();
    m_Objects.push_back(behaviour->GetInstanceID());
    gameObject.AddComponentInternal(*behaviour);
    // Binding to a null class is what reports the missing script here; the second behaviour
    // reports it by a direct call. Having no game object, it gives '<null>' as the name.
    CreateScriptableObjectInstance(*behaviour, nullptr, nullptr);
    MonoBehaviour* loose = NewBehaviour();
    m_Objects.push_back(loose->GetInstanceID());
    loose->ReportMissingScript();
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"The referenced script on this Behaviour (Game Object 'Holder') is missing!",
                                                        "The referenced script on this Behaviour (Game Object '<null>') is missing!"}));
}

TEST_F(MonoBehaviourTest, ClassNamesComeFromTheScriptOrTheClass)
{
    MonoScript* script = MakeScript(BehaviourClass("Recorder"));
    MonoBehaviour* withScript = NewBehaviour();
    m_Objects.push_back(withScript->GetInstanceID());
    withScript->SetScript(PPtr<MonoScript>(script));
    MonoBehaviour* withClass = NewBehaviour();
    m_Objects.push_back(withClass->GetInstanceID());
    // Bound to a class with no script set on the behaviour, so the names must come from the class
    // itself, with the namespace in front for the full name.
    withClass->SetScriptInstance(BehaviourClass("Updater"), nullptr);
    MonoBehaviour* empty = NewBehaviour();
    m_Objects.push_back(empty->GetInstanceID());

    EXPECT_EQ(withScript->GetScriptClassName(), "Recorder");
    EXPECT_EQ(withScript->GetScriptFullClassName(), "Fixtures.Behaviours.Recorder");
    EXPECT_EQ(withClass->GetScriptClassName(), "Updater");
    EXPECT_EQ(withClass->GetScriptFullClassName(), "Fixtures.Behaviours.Updater");
    EXPECT_EQ(empty->GetScriptClassName(), "");
    EXPECT_EQ(empty->GetScriptType(), -1);
}

// ---- Messages --------------------------------------------------------------------

TEST_F(MonoBehaviourTest, TheSupportedMessageMaskFollowsTheImplementedMessages)
{
    struct Case
    {
        const char* className;
        uint32_t mask;
    };
    const Case cases[] = {{"CollisionStayOnly", 0x1}, {"TriggerEnterOnly", 0}, {"Recorder", 0}};
    for (const Case& c : cases)
    {
        GameObject& gameObject = MakeGameObject(c.className);
        // The null label skips SetLabel, which would fail for a class without a label field.
        MonoBehaviour* behaviour = AddBehaviour(&gameObject, c.className, nullptr);
        EXPECT_EQ(behaviour->GetSupportedMessageMask(), c.mask) << c.className;
        // The game object's mask has to contain the component's bits but may hold more. With mask
        // 0x1, bit 0 must be set; with mask 0 the comparison is 0 == 0 and holds for whatever the
        // game object supports.
        EXPECT_EQ(gameObject.GetSupportedMessageMask() & c.mask, c.mask) << c.className;
    }
    EXPECT_EQ(NewBehaviour()->GetSupportedMessageMask(), 0u) << "no managed instance";
}

TEST_F(MonoBehaviourTest, EngineMessagesReachTheScriptWithTheirArgument)
{
    GameObject& gameObject = MakeGameObject("Holder");
    MonoBehaviour* receiver = AddBehaviour(&gameObject, "MessageReceiver", "m");
    // These two are not on the game object and receive nothing. They lend their managed instances
    // as message arguments, and the label "hit" is what the receiver prints for the one it gets.
    MonoBehaviour* recorder = AddBehaviour(nullptr, "Recorder", "hit");
    MonoBehaviour* stranger = AddBehaviour(nullptr, "Updater", "stranger");
    TakeJournal();

    MessageData number;
    number.SetData<int32_t>(7, kOnMovieEvent.parameterClass);
    gameObject.SendMessage(kOnMovieEvent, number);
    MessageData flag;
    flag.SetData<bool>(true, kOnApplicationPause.parameterClass);
    gameObject.SendMessage(kOnApplicationPause, flag);
    MessageData hit;
    // For an object argument the class tag and the managed instance are filled in separately. The
    // tag is the message's declared class, not the class of the instance, so it says nothing about
    // whether the instance fits.
    hit.parameterClass = kOnControllerColliderHit.parameterClass;
    hit.scriptingObject = reinterpret_cast<ScriptingObject*>(recorder->GetInstance());
    gameObject.SendMessage(kOnControllerColliderHit, hit);
    EXPECT_EQ(TakeJournal(), "m OnMovieEvent 7\nm OnApplicationPause true\nm OnControllerColliderHit hit\n");
    EXPECT_TRUE(MonoBehaviour::CanHandleMessage(receiver, kOnMovieEvent.messageIndex));
    EXPECT_FALSE(MonoBehaviour::CanHandleMessage(receiver, kOnTriggerEnter.messageIndex));

    LogCapture log;
    // The tag stays the same while the instance is now an Updater. The mismatch with the method's
    // Recorder parameter is found from the instance, and the call is dropped with a message
    // instead of being made.
    hit.scriptingObject = reinterpret_cast<ScriptingObject*>(stranger->GetInstance());
    gameObject.SendMessage(kOnControllerColliderHit, hit);
    EXPECT_EQ(TakeJournal(), "");
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"OnControllerColliderHit couldn't be called because the expected parameter "
                                                       "Recorder doesn't match Updater."});
}

TEST_F(MonoBehaviourTest, AnEnumeratorReturnedByStartIsSteppedAsACoroutineAndUpdateStillRuns)
{
    GameObject& gameObject = MakeGameObject("Holder");
    MonoBehaviour* behaviour = AddBehaviour(&gameObject, "CoroutineStarter", "c");
    RunFrame();
    EXPECT_EQ(TakeJournal(), "c Start\nc Update\n");
    // The fixture's enumerator has no code: its first step raises, which is
    // logged for the behaviour and ends the coroutine.
    EXPECT_EQ(s_MbExceptionObjects, std::vector<int32_t>{behaviour->GetInstanceID()});
    // The failed coroutine is no longer linked to the behaviour, so it is not stepped again.
    EXPECT_EQ(behaviour->GetFirstCoroutine(), nullptr);
}

TEST_F(MonoBehaviourTest, MethodsAreCalledByName)
{
    MonoBehaviour* behaviour = AddBehaviour(nullptr, "Recorder", "r");
    TakeJournal();
    // Calling by name does not depend on the behaviour having awoken: this one has no game object.
    // The result tells whether the method was found, and a missing one leaves the journal
    // untouched.
    EXPECT_TRUE(behaviour->CallMethodNoArgsByName("LateUpdate"));
    EXPECT_FALSE(behaviour->CallMethodNoArgsByName("Missing"));
    EXPECT_EQ(TakeJournal(), "r LateUpdate\n");
    EXPECT_TRUE(behaviour->FindMethodByName("Update"));
    EXPECT_FALSE(NewBehaviour()->FindMethodByName("Update")) << "no managed instance";
}

// ---- Stored form -----------------------------------------------------------------

// Runs the class's registered transfers, as loading and cloning do.
struct RegisteredTransfers
{
    // Held by reference, so the object must outlive the transfer.
    Object& object;

    static const char* GetTypeString() { return "MonoBehaviour"; }
    // Lets the test streams, which drive a type's Transfer method, go through the functions
    // registered for the class ID. What is tested is thereby the entry that loading uses, not a
    // direct call of the behaviour's own transfer.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        const ObjectTransferFunctions* functions = FindObjectTransferFunctions(MonoBehaviour::kClassID);
        ASSERT_NE(functions, nullptr);
        // The registered functions are separate for each direction, so the choice is made at
        // compile time; a transfer that is not the stream writer is taken to be the reader.
        if constexpr (std::is_same_v<TransferFunction, StreamWriteTransfer>)
            functions->streamWrite(object, transfer);
        else
            functions->streamRead(object, transfer);
    }
};

// Replaces one instance ID and returns others unchanged, so in a remap only the references to that
// one object move.
class RemapTo : public GenerateIDFunctor
{
public:
    RemapTo(InstanceID from, InstanceID to) : m_From(from), m_To(to) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override { return instanceID == m_From ? m_To : instanceID; }

private:
    InstanceID m_From;
    InstanceID m_To;
};

TEST_F(MonoBehaviourTest, TheScriptAndNameSurviveARoundTripAndTheReadBindsTheScript)
{
    MonoScript* script = MakeScript(BehaviourClass("Recorder"));
    MonoBehaviour* source = NewBehaviour();
    m_Objects.push_back(source->GetInstanceID());
    source->SetScript(PPtr<MonoScript>(script));
    source->SetName("kept");

    MemoryStream stream;
    RegisteredTransfers writer{*source};
    stream.Write(writer);
    MonoBehaviour* copy = NewBehaviour();
    m_Objects.push_back(copy->GetInstanceID());
    RegisteredTransfers reader{*copy};
    // Reading must use up exactly the bytes written; a field handled in only one direction would
    // make the counts differ.
    EXPECT_EQ(stream.Read(reader), stream.Bytes().size());
    EXPECT_EQ(copy->GetScript(), PPtr<MonoScript>(script));
    EXPECT_STREQ(copy->GetName(), "kept");
    ASSERT_NE(copy->GetInstance(), nullptr);
    EXPECT_EQ(copy->GetClass(), BehaviourClass("Recorder"));
    // Both are bound to the same script, but each behaviour needs a managed instance of its own.
    EXPECT_NE(copy->GetInstance(), source->GetInstance());

    // A remap that moves the reference rebinds the behaviour.
    MonoScript* other = MakeScript(BehaviourClass("Updater"));
    RemapTo remap(script->GetInstanceID(), other->GetInstanceID());
    PPtrRemapTransfer transfer;
    transfer.SetFlagsAndFunctor(0, &remap, true);
    // The remap writes the other script's ID into the stored reference, and the managed instance
    // must follow it. Were only the reference changed, the class checked below would still be
    // Recorder.
    FindObjectTransferFunctions(MonoBehaviour::kClassID)->remapPPtrs(*copy, transfer);
    EXPECT_EQ(copy->GetScript(), PPtr<MonoScript>(other));
    EXPECT_EQ(copy->GetClass(), BehaviourClass("Updater"));
}

// A script read in the same load as the behaviour (a script asset beside its
// script) has no class looked up yet when the behaviour's reference is read.
TEST_F(MonoBehaviourTest, AReadBindsAScriptWhoseClassWasNotLookedUpYet)
{
    MonoScript* script = MakeScript(BehaviourClass("Recorder"));
    MonoBehaviour* source = NewBehaviour();
    m_Objects.push_back(source->GetInstanceID());
    source->SetScript(PPtr<MonoScript>(script));
    MemoryStream stream;
    RegisteredTransfers writer{*source};
    stream.Write(writer);

    // Released after the source has been written, so that the read below meets a script that
    // exists but has no class. The check that follows makes sure this state was really reached.
    script->ReleaseCache();
    ASSERT_EQ(script->GetScriptType(), kScriptKindNotBuilt);
    MonoBehaviour* copy = NewBehaviour();
    m_Objects.push_back(copy->GetInstanceID());
    RegisteredTransfers reader{*copy};
    EXPECT_EQ(stream.Read(reader), stream.Bytes().size());
    EXPECT_EQ(copy->GetClass(), BehaviourClass("Recorder"));
    EXPECT_NE(copy->GetInstance(), nullptr);
    // The read had the class looked up on the script itself, so later users of the script find it
    // resolved too.
    EXPECT_EQ(script->GetScriptType(), kScriptKindMonoBehaviour);
}

TEST_F(MonoBehaviourTest, TheTypeTreeNamesTheStoredFields)
{
    MonoBehaviour* behaviour = NewBehaviour();
    m_Objects.push_back(behaviour->GetInstanceID());
    TypeTree tree;
    FindObjectTransferFunctions(MonoBehaviour::kClassID)->generateTypeTree(*behaviour, tree, 0);
    EXPECT_STREQ(tree.Root().Name(), "Base");
    EXPECT_STREQ(tree.Root().Type(), "MonoBehaviour");
    std::vector<std::string> fields;
    // Walks the direct children of the root only, so the inner fields of a reference or string are
    // not listed. The comparison includes the order, since the stored data has no other guide to
    // where a field lies.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_EQ(fields,
              (std::vector<std::string>{"m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8", "m_Script:PPtr<MonoScript>", "m_Name:string"}));
}

TEST_F(MonoBehaviourTest, LoadingBindsTheScriptBeforeTheRead)
{
    MonoScript* script = MakeScript(BehaviourClass("Recorder"));
    MonoBehaviour* loaded = NewBehaviour();
    m_Objects.push_back(loaded->GetInstanceID());
    GetScriptBehaviourLoadHooks().PrepareForRead(*loaded, script->GetInstanceID(), script);
    EXPECT_EQ(loaded->GetScript(), PPtr<MonoScript>(script));
    EXPECT_NE(loaded->GetInstance(), nullptr);

    // A script not in memory yet is only remembered.
    MonoBehaviour* waiting = NewBehaviour();
    m_Objects.push_back(waiting->GetInstanceID());
    // No script is passed along, so the ID is kept as the reference without a lookup and no
    // instance is made yet.
    GetScriptBehaviourLoadHooks().PrepareForRead(*waiting, 1234, nullptr);
    EXPECT_EQ(waiting->GetScript().GetInstanceID(), 1234);
    EXPECT_EQ(waiting->GetInstance(), nullptr);
}

// The persistent manager asks the hooks which produced objects are bound to a
// script; the scripting side and the null form must name the same classes.
TEST_F(MonoBehaviourTest, LoadingFindsTheScriptClassesThroughTheHooks)
{
    // The base class can be created directly and then serves as the null form, answering without
    // the scripting side.
    ScriptBehaviourLoadHooks nullForm;
    ScriptBehaviourLoadHooks& installed = GetScriptBehaviourLoadHooks();
    ASSERT_NE(&installed, &nullForm);
    struct Case
    {
        int32_t classID;
        bool isScriptBehaviour;
    };
    const Case cases[] = {
        {ClassID::kMonoBehaviour, true}, {ClassID::kBehaviour, false}, {ClassID::kMonoScript, false}, {ClassID::kGameObject, false}};
    for (const Case& c : cases)
    {
        const ClassRecord* record = FindClassByClassID(c.classID);
        ASSERT_NE(record, nullptr) << c.classID;
        EXPECT_EQ(installed.IsScriptBehaviourClass(*record), c.isScriptBehaviour) << record->className;
        EXPECT_EQ(nullForm.IsScriptBehaviourClass(*record), c.isScriptBehaviour) << record->className;
    }
    // Compared by address: the class found must be the very record that a live script reports as
    // its own.
    EXPECT_EQ(installed.FindScriptClass(), &MakeScript(BehaviourClass("Recorder"))->GetClassRecord());
    EXPECT_EQ(nullForm.FindScriptClass(), installed.FindScriptClass());
}

// ---- Wrappers --------------------------------------------------------------------

TEST_F(MonoBehaviourTest, EngineObjectsGetOneWrapperOfTheirClass)
{
    GameObject& gameObject = MakeGameObject("Holder");
    ScriptingObjectPtr wrapper = ScriptingWrapperFor(&gameObject);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_STREQ(scripting_class_get_name(scripting_object_get_class(wrapper)), "GameObject");
    // The object remembers its wrapper, so asking again, by object or by ID, must give the same
    // managed object; scripts would otherwise see two different references to one engine object.
    EXPECT_EQ(ScriptingWrapperFor(&gameObject), wrapper);
    EXPECT_EQ(GetScriptingWrapperForInstanceID(gameObject.GetInstanceID()), wrapper);
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(wrapper), gameObject.GetInstanceID());
    EXPECT_EQ(ScriptingWrapperFor(nullptr), nullptr);
    EXPECT_EQ(GetScriptingWrapperForInstanceID(0), nullptr);
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(nullptr), 0);

    // A second binding leaves the new object unbound.
    ScriptingObjectPtr second = scripting_object_new(scripting_object_get_class(wrapper));
    // The object already has a wrapper, so the call returns that one and not the one passed in.
    EXPECT_EQ(ConnectScriptingWrapperToObject(second, gameObject), wrapper);
    EXPECT_EQ(GetCachedPtrFromScriptingWrapper(second), nullptr);

    // A script component gets its instance from its script only.
    MonoBehaviour* unbound = NewBehaviour();
    m_Objects.push_back(unbound->GetInstanceID());
    // For other objects a wrapper is made on demand, but here null is returned: the class of the
    // instance is not known until a script or class is bound.
    EXPECT_EQ(ScriptingWrapperFor(unbound), nullptr);
    MonoBehaviour* bound = AddBehaviour(nullptr, "Recorder", "r");
    EXPECT_EQ(ScriptingWrapperFor(bound), bound->GetInstance());

    DestroyObjectHighLevel(&gameObject);
    // The managed object outlives the engine object, and its link is cut on destruction, so it
    // reads as ID 0 just like a null wrapper.
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(wrapper), 0);
}

// ---- Through the lower modules ----------------------------------------------------

TEST_F(MonoBehaviourTest, AComponentAddedForAClassRunsItsFrames)
{
    GameObject& gameObject = MakeGameObject("Spinner");
    EngineString message;
    // The message is an output that explains a refusal; on success it stays empty, which is
    // checked below.
    Korva::Component* component = AddComponentWithRequirements(gameObject, MonoBehaviour::kClassID,
                                                               reinterpret_cast<ScriptingClass*>(BehaviourClass("Updater")), &message);
    ASSERT_NE(component, nullptr) << message;
    EXPECT_EQ(message, "");
    MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*component);
    EXPECT_EQ(behaviour.GetClass(), BehaviourClass("Updater"));
    EXPECT_EQ(behaviour.GetGameObjectPtr(), &gameObject);
    EXPECT_EQ(GetLifecycleScripting().GetScriptClassOfBehaviour(behaviour), reinterpret_cast<ScriptingClass*>(BehaviourClass("Updater")));
    RunFrame();
    RunFrame();
    // No label was set, so the fixture reports under its class name, with one Update for each of
    // the two frames.
    EXPECT_EQ(TakeJournal(), "Updater Update\nUpdater Update\n");
}

TEST_F(MonoBehaviourTest, ACloneGetsItsOwnInstanceOfTheSourcesScript)
{
    MonoScript* script = MakeScript(BehaviourClass("Recorder"));
    GameObject& gameObject = MakeGameObject("Holder");
    // Built by hand and given a script asset, so that there is a stored script reference for the
    // clone to copy.
    MonoBehaviour* source = NewBehaviour();
    m_Objects.push_back(source->GetInstanceID());
    gameObject.AddComponentInternal(*source);
    source->SetScript(PPtr<MonoScript>(script));
    // The behaviour joined the game object before it had a script, so there was nothing to awake
    // then; it is woken explicitly once the script is bound.
    source->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    TakeJournal();

    Object* clone = CloneObject(gameObject);
    ASSERT_NE(clone, nullptr);
    // The clone is a new object with an ID of its own, so it has to be listed for teardown
    // separately.
    m_Objects.push_back(clone->GetInstanceID());
    GameObject& copy = static_cast<GameObject&>(*clone);
    MonoBehaviour* copied = nullptr;
    // Keeps the first script behaviour found. Components of other classes give null from the cast
    // and are passed over.
    for (size_t i = 0; i < copy.GetComponentCount(); ++i)
        copied = copied != nullptr ? copied : dynamic_cast<MonoBehaviour*>(copy.GetComponentAtIndex(i));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetScript(), PPtr<MonoScript>(script));
    ASSERT_NE(copied->GetInstance(), nullptr);
    EXPECT_NE(copied->GetInstance(), source->GetInstance());
    // The script's fields are not copied yet: the clone has no label.
    EXPECT_EQ(TakeJournal(), "Recorder __internalAwake\nRecorder Awake\nRecorder OnEnable\n");
}
} // namespace
