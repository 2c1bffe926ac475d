// State machine behaviours of the fixture probes on a test controller's
// states, played by an Animator: the enter with the playable handle, the
// updates, lookups that reject a method, the order of several behaviours,
// the unknown message and the IK passes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/StateMachineBehaviourMessages.h"
#include "Runtime/Animation/Tests/Common/AnimationScriptTest.h"
#include "Runtime/Animation/Tests/Common/AnimationTestWorld.h"
#include "Runtime/Animation/Tests/Common/TestAnimatorController.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Vorbelt/StateMachine.h"
#include "Runtime/Vorbelt/ValueArray.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
using animation_test::JournalLines;
using animation_test::TestAnimatorController;
using behaviour_testing::FixtureClass;
using behaviour_testing::TakeJournal;

constexpr int32_t kIKProbeClassID = 1392;

// A component that handles "OnAnimatorIK" as a script would, noting the
// layers it was called with.
class AnimatorIKProbe : public Korva::Component
{
    KORVA_DECLARE_OBJECT_CLASS(AnimatorIKProbe, Korva::Component)
public:
    AnimatorIKProbe(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode) {}
    static void InitializeClass()
    {
        GetMessageHandler().RegisterMessageCallback(GetClassRecordStatic(), kOnAnimatorIK, &OnAnimatorIK, &PseudoTypes::Int);
    }
    static void CleanupClass() {}
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }
    static void OnAnimatorIK(Object* receiver, int32_t, MessageData& data)
    {
        static_cast<AnimatorIKProbe*>(receiver)->layers.push_back(data.GetData<int32_t>());
    }
    std::vector<int32_t> layers;
};
} // namespace

KORVA_IMPLEMENT_OBJECT_CLASS(AnimatorIKProbe)

namespace
{
const bool s_ClassesSet = []
{
    behaviour_testing::SetExtraClasses(
        [](ClassRegistry& registry, void*)
        {
            RegisterClassForTest<TestAnimatorController, true>(registry, animation_test::kTestControllerClassID, "TestAnimatorController");
            RegisterClassForTest<AnimatorIKProbe, true>(registry, kIKProbeClassID, "AnimatorIKProbe");
        });
    return true;
}();

constexpr float kStep = 0.02f;

vorbelt_test::ControllerDescription GoController(uint32_t layers = 1)
{
    return animation_test::GoController(layers, false);
}

class StateMachineBehaviourTest : public animation_test::AnimationScriptTest
{
protected:
    void SetUp() override
    {
        m_World = std::make_unique<animation_test::JobsAndDirector>(1);
        m_Controller = NewTestObject<TestAnimatorController>();
        m_Controller->SetName("Probe Controller");
        TakeJournal();
    }
    void TearDown() override
    {
        if (m_Root != nullptr)
            DestroyObjectHighLevel(m_Root, true);
        for (MonoBehaviour* behaviour : m_Behaviours)
            DestroyObjectHighLevel(behaviour, true);
        DestroySingleObject(m_Controller);
        m_World.reset();
    }

    // A behaviour instance of the fixture class, as a controller lists it.
    InstanceID Behaviour(const char* className)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        behaviour->ResetToDefaults();
        CreateScriptableObjectInstance(*behaviour, FixtureClass("Test", className), nullptr);
        EXPECT_NE(nullptr, behaviour->GetInstance()) << className;
        behaviour->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        m_Behaviours.push_back(behaviour);
        m_Controller->behaviours.push_back(behaviour->GetInstanceID());
        return behaviour->GetInstanceID();
    }
    // The behaviours at the indices run on the state (keyed on its full
    // path) of the layer.
    void OnState(const char* state, std::vector<uint32_t> indices, int32_t layer = 0)
    {
        const uint32_t first = static_cast<uint32_t>(m_Controller->indices.size());
        m_Controller->indices.insert(m_Controller->indices.end(), indices.begin(), indices.end());
        m_Controller->ranges.push_back(
            {vorbelt_test::NameID(std::string("Base Layer.") + state), layer, first, static_cast<uint32_t>(indices.size())});
        std::sort(m_Controller->ranges.begin(), m_Controller->ranges.end(),
                  [](const StateMachineBehaviourRange& a, const StateMachineBehaviourRange& b)
                  { return a.stateID != b.stateID ? a.stateID < b.stateID : a.layer < b.layer; });
    }
    // Animator.SetTrigger(name) of the managed API on the Animator's wrapper.
    static void ManagedSetTrigger(Animator& animator, const char* name)
    {
        ScriptingInvocation invocation(ScriptingWrapperFor(&animator), "SetTrigger");
        invocation.AddString(name);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        EXPECT_EQ(nullptr, exception) << name;
    }
    Animator& MakeAnimator() { return animation_test::MakeControllerAnimator(*m_Controller, m_Root); }
    void Frame(Animator& animator, float delta = kStep) { animation_test::ControllerFrame(animator, delta, ++m_UpdateId); }

    std::unique_ptr<animation_test::JobsAndDirector> m_World;
    TestAnimatorController* m_Controller = nullptr;
    std::vector<MonoBehaviour*> m_Behaviours;
    GameObject* m_Root = nullptr;
    uint32_t m_UpdateId = 0;
};

TEST_F(StateMachineBehaviourTest, ATriggerEntersTheProbesStateAndItsUpdatesFollow)
{
    m_Controller->SetDescription(GoController());
    const InstanceID listed = Behaviour("StateProbe");
    OnState("B", {0});
    Animator& animator = MakeAnimator();
    ASSERT_TRUE(animator.IsInitialized());
    ASSERT_TRUE(animator.HasStateMachineBehaviourInstances());
    AnimatorControllerPlayable& playable = *animator.GetControllerPlayable();
    ASSERT_EQ(1u, playable.GetStateMachineBehaviours().size());
    const InstanceID clone = playable.GetStateMachineBehaviours()[0];
    EXPECT_NE(listed, clone) << "a behaviour that is not shared is cloned";
    ASSERT_NE(nullptr, Object::IDToPointer(clone));
    EXPECT_EQ(61u, Object::IDToPointer(clone)->GetHideFlags());

    for (int32_t frame = 0; frame < 10; ++frame)
        Frame(animator);
    EXPECT_TRUE(JournalLines().empty()) << "nothing runs on B before the trigger";
    ManagedSetTrigger(animator, "Go");
    Frame(animator);
    EXPECT_EQ(std::vector<std::string>{"OnStateEnter B with controller"}, JournalLines());
    bool go = true;
    EXPECT_EQ(kParameterDone, playable.GetBool(Animator::StringToHash("Go"), go));
    EXPECT_FALSE(go) << "consumed by the transition";
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        Frame(animator);
        EXPECT_EQ(std::vector<std::string>{"OnStateUpdate B"}, JournalLines()) << frame;
    }
    playable.DestroyStateMachineBehaviours();
    EXPECT_EQ(nullptr, Object::IDToPointer(clone));
    EXPECT_NE(nullptr, Object::IDToPointer(listed));
}

TEST_F(StateMachineBehaviourTest, AManagedTriggerOfAnotherTypeOrNoneWarnsOnceAndChangesNothing)
{
    m_Controller->SetDescription(GoController());
    Animator& animator = MakeAnimator();
    ASSERT_TRUE(animator.IsInitialized());
    LogCapture log;
    ManagedSetTrigger(animator, "Speed");
    ManagedSetTrigger(animator, "Nope");
    EXPECT_EQ(1, LogCapture::Count("Parameter type 'Speed' does not match."));
    EXPECT_EQ(1, LogCapture::Count("Parameter 'Nope' does not exist."));
    EXPECT_EQ(2u, LogCapture::Messages().size());
    float speed = 1.0f;
    EXPECT_EQ(kParameterDone, animator.GetControllerPlayable()->GetFloat(Animator::StringToHash("Speed"), speed));
    EXPECT_EQ(0.0f, speed);
}

TEST_F(StateMachineBehaviourTest, LookupsTakeWhatTheMessageCanCall)
{
    m_Controller->SetDescription(GoController());
    LogCapture log;
    Behaviour("EnterOnlyProbe");
    Behaviour("WrongEnterProbe");
    Behaviour("OddCountProbe");
    Behaviour("StateProbe");
    // On B in the listed order 3, 0, 2, 1.
    OnState("B", {3, 0, 2, 1});
    Animator& animator = MakeAnimator();
    ASSERT_TRUE(animator.IsInitialized());
    EXPECT_EQ(1, LogCapture::Count("OnStateEnter")) << "the wrong types are reported once";
    EXPECT_EQ(1, LogCapture::Count("must have exactly 4 parameters")) << "five parameters are reported once";
    Frame(animator);
    animator.SetTrigger(Animator::StringToHash("Go"));
    Frame(animator);
    EXPECT_EQ((std::vector<std::string>{"OnStateEnter B with controller", "EnterOnly B", "OddEnter"}), JournalLines());
    for (int32_t frame = 0; frame < 10; ++frame)
        Frame(animator);
    for (const std::string& line : JournalLines())
        EXPECT_EQ("OnStateUpdate B", line) << "only the probe defines its own update";
}

TEST_F(StateMachineBehaviourTest, DuringATransitionBothStatesHearTheirMessages)
{
    m_Controller->SetDescription(GoController());
    Behaviour("StateProbe");
    OnState("A", {0});
    OnState("B", {0});
    Animator& animator = MakeAnimator();
    ASSERT_TRUE(animator.IsInitialized());
    Frame(animator);
    TakeJournal();
    animator.SetTrigger(Animator::StringToHash("Go"));
    Frame(animator);
    EXPECT_EQ((std::vector<std::string>{"OnStateUpdate A", "OnStateEnter B with controller"}), JournalLines());
    Frame(animator);
    EXPECT_EQ((std::vector<std::string>{"OnStateUpdate A", "OnStateUpdate B"}), JournalLines());
    // The frame the transition ends: the state it left, then the state it
    // reached.
    std::vector<std::string> last;
    for (int32_t frame = 0; frame < 10 && last.empty(); ++frame)
    {
        Frame(animator);
        const std::vector<std::string> lines = JournalLines();
        if (!lines.empty() && lines[0] == "OnStateExit A")
            last = lines;
    }
    EXPECT_EQ((std::vector<std::string>{"OnStateExit A", "OnStateUpdate B"}), last);
    Frame(animator);
    EXPECT_EQ(std::vector<std::string>{"OnStateUpdate B"}, JournalLines());
}

TEST_F(StateMachineBehaviourTest, AFiveParameterExitIsNeverCalledWhenItsStateExits)
{
    m_Controller->SetDescription(GoController());
    LogCapture log;
    Behaviour("StateProbe");
    Behaviour("OddCountProbe");
    OnState("A", {0, 1});
    Animator& animator = MakeAnimator();
    ASSERT_TRUE(animator.IsInitialized());
    Frame(animator);
    TakeJournal();
    animator.SetTrigger(Animator::StringToHash("Go"));
    bool exited = false;
    for (int32_t frame = 0; frame < 12; ++frame)
    {
        Frame(animator);
        for (const std::string& line : JournalLines())
        {
            exited = exited || line == "OnStateExit A";
            EXPECT_NE("OddExit", line) << frame;
        }
    }
    EXPECT_TRUE(exited) << "A exits within the frames, so the exit message was sent";
}

TEST_F(StateMachineBehaviourTest, ASharedBehaviourKeepsItsIdentifier)
{
    m_Controller->SetDescription(GoController());
    const InstanceID shared = Behaviour("SharedProbe");
    Animator& animator = MakeAnimator();
    ASSERT_TRUE(animator.IsInitialized());
    AnimatorControllerPlayable& playable = *animator.GetControllerPlayable();
    ASSERT_EQ(1u, playable.GetStateMachineBehaviours().size());
    EXPECT_EQ(shared, playable.GetStateMachineBehaviours()[0]);
    playable.DestroyStateMachineBehaviours();
    EXPECT_NE(nullptr, Object::IDToPointer(shared));
}

TEST_F(StateMachineBehaviourTest, AnUnknownMessageIsReportedAndSkipsTheBehaviour)
{
    m_Controller->SetDescription(GoController());
    Behaviour("StateProbe");
    OnState("A", {0});
    Animator& animator = MakeAnimator();
    ASSERT_TRUE(animator.IsInitialized());
    AnimatorControllerPlayable& playable = *animator.GetControllerPlayable();
    AnimatorStateInfo info{};
    ASSERT_TRUE(playable.GetStateInfo(0, 0, info));
    TakeJournal();
    LogCapture log;
    EXPECT_FALSE(SendStateMessage(playable.GetBehaviourContext(), info, 0, 3));
    EXPECT_EQ(1, LogCapture::Count("Unknow Message ID: 3"));
    EXPECT_TRUE(SendStateMessage(playable.GetBehaviourContext(), info, 0, 1));
    EXPECT_EQ(std::vector<std::string>{"OnStateEnter A with controller"}, JournalLines());
}

TEST_F(StateMachineBehaviourTest, OnAnimatorIKOncePerIKLayer)
{
    struct Row
    {
        std::vector<uint8_t> ikFlags;
        std::vector<int32_t> expected;
    };
    for (const Row& row : {Row{{1, 1}, {0, 1}}, Row{{0, 1}, {1}}})
    {
        vorbelt_test::ControllerDescription description = GoController(2);
        m_Controller->SetDescription(description);
        // The IK pass flag of each layer.
        auto* constant = const_cast<vorbelt::ControllerConstant*>(m_Controller->Constant());
        for (uint32_t l = 0; l < 2; ++l)
            constant->m_LayerArray[l]->m_PlayableFlag = row.ikFlags[l];
        Animator& animator = MakeAnimator();
        AddComponentWithRequirements(*m_Root, kIKProbeClassID, nullptr, nullptr);
        auto* probe = static_cast<AnimatorIKProbe*>(m_Root->QueryComponentByType(AnimatorIKProbe::GetClassRecordStatic()));
        ASSERT_NE(nullptr, probe);
        ASSERT_TRUE(animator.IsInitialized());
        Frame(animator);
        EXPECT_EQ(row.expected, probe->layers);
        DestroyObjectHighLevel(m_Root, true);
        m_Root = nullptr;
    }
}
} // namespace
