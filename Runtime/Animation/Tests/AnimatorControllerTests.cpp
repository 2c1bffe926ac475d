// The controller playable over hand-built controllers: its subgraph, the
// state machines driving the real animation playables, parameters and their
// result codes, layer weights and state queries; the Animator's triggers and
// name hash; recording and playback.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationPlayable.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/Tests/Common/AnimationTestBindings.h"
#include "Runtime/Animation/Tests/Common/AnimationTestEnvironment.h"
#include "Runtime/Animation/Tests/Common/AnimationTestWorld.h"
#include "Runtime/Animation/Tests/Common/TestAnimatorController.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Services/Animation.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vorbelt/Avatar.h"
#include "Runtime/Vorbelt/Controller.h"
#include "Runtime/Vorbelt/StateMachine.h"
#include "Runtime/Vorbelt/ValueArray.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/ControllerWriter.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/ObjectModelStartup.h"
#include "tools/TestSupport/VorbeltWriter.h"

namespace
{
using animation_test::kTestControllerClassID;
using animation_test::TestAnimatorController;
constexpr int32_t kAnimationClipClassID = 74;
class ControllerEnvironment : public animation_test::AnimationWorldTestEnvironment
{
protected:
    void RegisterTestClasses(ClassRegistry& registry) override
    {
        RegisterClassForTest<TestAnimatorController, true>(registry, kTestControllerClassID, "TestAnimatorController");
        // The clip class is registered only when the registry has no class under this id, so an
        // earlier registration is kept.
        if (registry.FindClassByClassID(kAnimationClipClassID) == nullptr)
            RegisterClassForTest<AnimationClip>(registry, kAnimationClipClassID, "AnimationClip");
    }
};

const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new ControllerEnvironment());

using animation_test::Binding;
using animation_test::ClipState;
using animation_test::Crc;
using animation_test::GoController;
using vorbelt_test::ControllerDescription;

// Step length in seconds: ten steps make 0.2 s, well inside the one second the clips last.
constexpr float kStep = 0.02f;

int32_t Hash(const char* name)
{
    return Animator::StringToHash(name);
}

// A clip moving the child "Child" along x by the scale over its second.
struct ChildClip
{
    // The clip is given a pointer into this blob. The destructor destroys the clip in its body,
    // before the members go, so the blob outlives it.
    vorbelt_test::VorbeltBlob blob;
    AnimationClip* clip = nullptr;

    explicit ChildClip(float scale)
    {
        vorbelt_test::ClipDescription description;
        description.denseCurveCount = 3;
        // 31 samples at 30 per second include both ends: frame 0 is t = 0 and frame 30 is t = 1.
        description.denseFrameCount = 31;
        description.denseSampleRate = 30.0f;
        description.stopTime = 1.0f;
        // The recording test runs 60 steps of 0.02 s, or 1.2 s, which is longer than the clip.
        description.looping = true;
        for (uint32_t frame = 0; frame < 31; ++frame)
        {
            const float t = static_cast<float>(frame) / 30.0f;
            // x grows linearly, y with the square and z stays at 0.25. With scale -2, frame 15 (t
            // = 0.5) gives x = -1 and y = -0.5. The sign of x therefore tells which clip is
            // playing.
            description.denseSamples.insert(description.denseSamples.end(), {scale * t, scale * t * t, 0.25f});
        }
        blob = vorbelt_test::WriteClip(description);
        clip = NewTestObject<AnimationClip>();
        dynamic_array<GenericBinding> bindings(MemLabel::Animation);
        // The hash has to match the name of the child object that MakeAnimator creates, or the
        // curves find nothing to move.
        bindings.push_back(Binding(Crc("Child"), kBindTransformPosition, 4));
        clip->SetRuntimeClip(&blob.Root<vorbelt::ClipConstant>(), blob.bytes.size(), std::move(bindings));
    }
    ~ChildClip() { DestroySingleObject(clip); }
    // Copying is ruled out because two copies would both destroy the same clip.
    ChildClip(const ChildClip&) = delete;
    ChildClip& operator=(const ChildClip&) = delete;
};

// Owns everything a test builds: the playables, the root object, the clips, the controller and the
// set built from the clips. A test that destroys one of these itself must null or pop the matching
// member, because TearDown acts on whatever is still recorded.
class AnimatorControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_World = std::make_unique<animation_test::JobsAndDirector>(1);
        m_Controller = NewTestObject<TestAnimatorController>();
        m_Controller->SetName("Test Controller");
        // The position in this list is the motion index the states use: state A plays clip 0,
        // towards positive x, and state B clip 1, towards negative x. Clip 2 is used where a test
        // adds a state for it.
        m_Clips.push_back(std::make_unique<ChildClip>(1.0f));
        m_Clips.push_back(std::make_unique<ChildClip>(-2.0f));
        m_Clips.push_back(std::make_unique<ChildClip>(3.0f));
        // The controller holds instance IDs, not pointers, in the same order as m_Clips.
        for (auto& clip : m_Clips)
            m_Controller->clips.push_back(clip->clip->GetInstanceID());
    }
    // Takes things down from users to what they use: playables, Animator, built set, controller,
    // clips, and last the jobs and director.
    void TearDown() override
    {
        for (AnimatorControllerPlayable* playable : m_Playables)
        {
            playable->OnDestroy();
            // Detached while the controller is still alive. Destroying the controller comes
            // further down.
            playable->SetController(nullptr);
            playable->Release(m_Allocator);
        }
        // Null when the test made no object or has already destroyed it.
        if (m_Root != nullptr)
            DestroyObjectHighLevel(m_Root, true);
        if (m_BuiltSet != nullptr)
        {
            // The controller's pointer is cleared before the set is freed, so that it cannot
            // answer a freed set. The controller itself may already be gone.
            if (m_Controller != nullptr)
                m_Controller->builtSet = nullptr;
            DestroyAnimationSetBindings(m_BuiltSet, m_Allocator);
        }
        if (m_Controller != nullptr)
            DestroySingleObject(m_Controller);
        m_Clips.clear();
        // The world is made first in SetUp and goes last here, after every object created in it.
        m_World.reset();
    }

    // The controller answers a set built from its clips, freed after the
    // Animator.
    AnimationSetBindings* AnswerBuiltSet()
    {
        // Collected in the order of the controller's own clip list, so that a motion index means
        // the same clip in both. Call this before the Animator binds, since the answer is asked
        // for during binding.
        dynamic_array<AnimationClip*> clips(MemLabel::TempAlloc);
        for (auto& clip : m_Clips)
            clips.push_back(clip->clip);
        m_BuiltSet = CreateAnimationSetBindings(clips, m_Allocator);
        m_Controller->builtSet = m_BuiltSet;
        return m_BuiltSet;
    }
    AnimatorControllerPlayable* MakePlayable(RuntimeAnimatorController* controller)
    {
        auto* playable = AnimatorControllerPlayable::Create(
            m_Allocator.Allocate(sizeof(AnimatorControllerPlayable), alignof(AnimatorControllerPlayable)));
        // Recorded before the controller is set, so that TearDown releases it. A null controller
        // is allowed and gives a playable that has none.
        m_Playables.push_back(playable);
        playable->SetController(controller);
        return playable;
    }
    // The prepare step of one frame of the given length.
    void Prepare(AnimatorControllerPlayable& playable, float delta)
    {
        // The previous time is saved before the advance, and the update id grows with each call,
        // so that successive calls look like successive frames.
        m_Frame.m_LastTime = m_Frame.m_Time;
        m_Frame.m_Time += delta;
        ++m_Frame.m_UpdateId;
        playable.PrepareFrame(m_Frame, nullptr);
    }
    // Reads a parameter without consuming it. It works for triggers and bools alike, since GetBool
    // accepts both, and fails the test when the parameter cannot be read.
    bool Trigger(AnimatorControllerPlayable& playable, const char* name)
    {
        bool value = false;
        EXPECT_EQ(kParameterDone, playable.GetBool(Hash(name), value));
        return value;
    }
    // The state index on layer 0: 0 is state A and 1 is state B.
    uint32_t CurrentState(AnimatorControllerPlayable& playable) { return playable.GetLayerStateMachineMemory(0)->m_CurrentStateIndex; }

    // An Animator over Root/Child playing the test controller.
    Animator& MakeAnimator()
    {
        Animator& animator = animation_test::MakeControllerAnimator(*m_Controller, m_Root);
        GameObject* child = CreateGameObjectWithComponents("Child", "Transform", nullptr);
        child->GetTransform().SetParent(&m_Root->GetTransform());
        m_Child = &child->GetTransform();
        // The child was attached after the Animator was set up. Rebinding lets the bindings find
        // it.
        animator.Rebind(false);
        // Plays the controller playable only when nothing is being played yet, so an existing play
        // record is left alone.
        if (animator.GetPlayRecord() == nullptr)
            animator.Play(animator.GetControllerPlayable()->GetHandle(), nullptr);
        return animator;
    }
    // Takes its ids from the same counter as Prepare, so ids keep rising even in a test that uses
    // both.
    void AnimatorFrame(Animator& animator, float delta) { animation_test::ControllerFrame(animator, delta, ++m_Frame.m_UpdateId); }

    vorbelt::memory::VorbeltAllocator m_Allocator{MemLabel::Animation};
    std::unique_ptr<animation_test::JobsAndDirector> m_World;
    TestAnimatorController* m_Controller = nullptr;
    std::vector<std::unique_ptr<ChildClip>> m_Clips;
    // Released by TearDown. A test that releases one early has to remove it from this list.
    std::vector<AnimatorControllerPlayable*> m_Playables;
    FrameData m_Frame;
    GameObject* m_Root = nullptr;
    Transform* m_Child = nullptr;
    AnimationSetBindings* m_BuiltSet = nullptr;
};

// ---- Controller playable ----

TEST_F(AnimatorControllerTest, WithoutAControllerEveryAccessAnswersEightAndNothingWarns)
{
    LogCapture log;
    AnimatorControllerPlayable* playable = MakePlayable(nullptr);
    // The outputs start out non-zero, so the zero checks below show that a failing getter still
    // writes a default value.
    float f = 1.0f;
    int32_t i = 1;
    bool b = true;
    EXPECT_EQ(kParameterNoController, playable->GetFloat(Hash("Speed"), f));
    EXPECT_EQ(kParameterNoController, playable->SetFloat(Hash("Speed"), 1.0f));
    EXPECT_EQ(kParameterNoController, playable->GetInteger(Hash("Count"), i));
    EXPECT_EQ(kParameterNoController, playable->SetInteger(Hash("Count"), 1));
    EXPECT_EQ(kParameterNoController, playable->GetBool(Hash("Flag"), b));
    EXPECT_EQ(kParameterNoController, playable->SetBool(Hash("Flag"), true));
    EXPECT_EQ(kParameterNoController, playable->SetTrigger(Hash("Go")));
    EXPECT_EQ(kParameterNoController, playable->ResetTrigger(Hash("Go")));
    EXPECT_EQ(0.0f, f);
    EXPECT_EQ(0, i);
    EXPECT_FALSE(b);
    EXPECT_EQ(0, playable->GetLayerCount());
    // Even layer 0 is invalid without a controller, and asking is silent, unlike the out-of-range
    // indices of a playable that has one.
    for (int32_t layer : {-1, 0, 1})
        EXPECT_FALSE(playable->IsValidLayerIndex(layer));
    EXPECT_TRUE(playable->HasStateMachineBehaviours(nullptr));
    EXPECT_TRUE(LogCapture::Messages().empty());
}

TEST_F(AnimatorControllerTest, AControllerWithoutConstantWarnsAndStaysInvalid)
{
    LogCapture log;
    m_Controller->SetDescription(GoController());
    // Set before the playable is made, because SetController is where the missing constant is
    // noticed and the warning is given.
    m_Controller->answersConstant = false;
    AnimatorControllerPlayable* playable = MakePlayable(m_Controller);
    EXPECT_EQ(1, LogCapture::Count("The Animator Controller (Test Controller) you have used is not valid. Animations will not play"));
    EXPECT_FALSE(playable->IsValid());
    // A controller that answered no constant gives the same result code as having no controller at
    // all.
    EXPECT_EQ(kParameterNoController, playable->SetTrigger(Hash("Go")));
    EXPECT_EQ(0, playable->GetInputCount());
}

TEST_F(AnimatorControllerTest, OneStateMachineOfThreeMotionsBuildsItsTransitionMixer)
{
    ControllerDescription description = GoController();
    // A third state with motion 2 makes the layer use all three clips, which sets the input counts
    // below.
    description.stateMachines[0].states.push_back(ClipState("C", 2));
    m_Controller->SetDescription(description);
    AnimatorControllerPlayable* playable = MakePlayable(m_Controller);
    AnimationLayerMixerPlayable* layers = playable->GetLayerMixer();
    ASSERT_NE(nullptr, layers);
    EXPECT_TRUE(layers->m_UseLayerWorkspaces);
    ASSERT_EQ(1, layers->GetInputCount());
    Playable* transition = layers->GetInput(0);
    EXPECT_EQ(transition, playable->GetLayerTransitionMixer(0));
    // Inputs 0 and 1 are the mixers of the current and the next state, and input 2 is a pose.
    // Before the first step the current side already has weight 1.
    ASSERT_EQ(3, transition->GetInputCount());
    EXPECT_EQ(1.0f, transition->GetInputWeight(0));
    EXPECT_EQ(0.0f, transition->GetInputWeight(1));
    EXPECT_EQ(0.0f, transition->GetInputWeight(2));
    EXPECT_NE(nullptr, dynamic_cast<AnimationPosePlayable*>(transition->GetInput(2)));
    for (int32_t side = 0; side < 2; ++side)
    {
        Playable* mixer = transition->GetInput(side);
        // Each side has one clip input per motion, 0 to 2, and a pose after them at index 3. All
        // weights are 0 until a step chooses the motion.
        ASSERT_EQ(4, mixer->GetInputCount()) << side;
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(0.0f, mixer->GetInputWeight(i));
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NE(nullptr, dynamic_cast<AnimationClipPlayable*>(mixer->GetInput(i)));
        EXPECT_NE(nullptr, dynamic_cast<AnimationPosePlayable*>(mixer->GetInput(3)));
    }
    EXPECT_EQ(7u, layers->GetApiRestrictions());
    EXPECT_EQ(3u, playable->GetApiRestrictions());

    // The first step plays state A's clip at full weight.
    Prepare(*playable, kStep);
    // Input 0 is the current side. After one step only the elapsed 0.02 s has played, so the
    // clip's time equals the step.
    Playable* current = transition->GetInput(0);
    EXPECT_EQ(1.0f, current->GetInputWeight(0));
    auto* clip = static_cast<AnimationClipPlayable*>(current->GetInput(0));
    EXPECT_EQ(m_Clips[0]->clip, clip->m_Clip);
    EXPECT_FLOAT_EQ(kStep, clip->m_Time);
}

// One call and the code it should give. The call is a plain function pointer, so the lambdas in
// the table may capture nothing.
struct ParameterRow
{
    const char* name;
    const char* parameter;
    int32_t (*access)(AnimatorControllerPlayable&, int32_t);
    int32_t expected;
};

TEST_F(AnimatorControllerTest, ParameterAccessAnswersItsResultCode)
{
    m_Controller->SetDescription(GoController());
    // "Speed" is driven by a curve.
    m_Controller->set.parameterCurves[1] = 0;
    AnimatorControllerPlayable* playable = MakePlayable(m_Controller);
    // The rows run in order on one playable and the checks after the loop rely on what they leave
    // behind: Flag is set by the second row and Count is 3 from the fourth. The two refused calls
    // on Count must not change it. A trigger on the curve-driven float answers the curve code
    // rather than the mismatch, so the curve check takes precedence over the type check.
    const ParameterRow rows[] = {
        {"trigger on a trigger", "Go", [](AnimatorControllerPlayable& p, int32_t id) { return p.SetTrigger(id); }, kParameterDone},
        {"trigger on a bool", "Flag", [](AnimatorControllerPlayable& p, int32_t id) { return p.SetTrigger(id); }, kParameterDone},
        {"float on an int", "Count", [](AnimatorControllerPlayable& p, int32_t id) { return p.SetFloat(id, 2.0f); },
         kParameterTypeMismatch},
        {"int on an int", "Count", [](AnimatorControllerPlayable& p, int32_t id) { return p.SetInteger(id, 3); }, kParameterDone},
        {"trigger on an int", "Count", [](AnimatorControllerPlayable& p, int32_t id) { return p.SetTrigger(id); }, kParameterTypeMismatch},
        {"float driven by a curve", "Speed", [](AnimatorControllerPlayable& p, int32_t id) { return p.SetFloat(id, 5.0f); },
         kParameterDrivenByCurve},
        {"trigger on a curve-driven float", "Speed", [](AnimatorControllerPlayable& p, int32_t id) { return p.SetTrigger(id); },
         kParameterDrivenByCurve},
        {"unknown", "Nope", [](AnimatorControllerPlayable& p, int32_t id) { return p.SetBool(id, true); }, kParameterNotFound},
        {"unknown getter", "Nope",
         [](AnimatorControllerPlayable& p, int32_t id)
         {
             float value = 1.0f;
             const int32_t result = p.GetFloat(id, value);
             // Two checks in one code: the getter must report the missing parameter and also write
             // 0. If the value was left at 1, the row gets -1 and fails.
             return value == 0.0f ? result : -1;
         },
         kParameterNotFound},
    };
    for (const ParameterRow& row : rows)
        EXPECT_EQ(row.expected, row.access(*playable, Hash(row.parameter))) << row.name;
    float speed = 1.0f;
    // Being driven by a curve blocks setting only. Reading still succeeds, and 0 shows that the 5
    // was not stored.
    EXPECT_EQ(kParameterDone, playable->GetFloat(Hash("Speed"), speed));
    EXPECT_EQ(0.0f, speed) << "a curve-driven parameter keeps its value";
    int32_t count = 0;
    EXPECT_EQ(kParameterDone, playable->GetInteger(Hash("Count"), count));
    EXPECT_EQ(3, count);
    EXPECT_TRUE(Trigger(*playable, "Flag"));
}

TEST_F(AnimatorControllerTest, TriggerStartsTheTransitionAndIsConsumed)
{
    m_Controller->SetDescription(GoController());
    AnimatorControllerPlayable* playable = MakePlayable(m_Controller);
    AnimatorStateInfo info{};
    // Ten steps without the trigger, to show that state A stays put and no transition starts by
    // itself.
    for (int32_t frame = 0; frame < 10; ++frame)
        Prepare(*playable, kStep);
    // The second argument selects the state: 0 for the current one, 1 for the next, which exists
    // only during a transition.
    EXPECT_FALSE(playable->GetAnimatorStateInfo(0, 1, info)) << "no next state outside a transition";
    ASSERT_TRUE(playable->GetAnimatorStateInfo(0, 0, info));
    EXPECT_EQ(static_cast<int32_t>(vorbelt_test::NameID("A")), info.m_Name);

    EXPECT_EQ(kParameterDone, playable->SetTrigger(Hash("Go")));
    // Setting the trigger alone changes nothing but its value. The state machine consumes it in
    // the next prepare step.
    EXPECT_TRUE(Trigger(*playable, "Go"));
    Prepare(*playable, kStep);
    EXPECT_TRUE(playable->IsLayerInTransition(0)) << "the transition starts in the frame of the trigger";
    EXPECT_FALSE(Trigger(*playable, "Go")) << "consumed by the transition";
    ASSERT_TRUE(playable->GetAnimatorStateInfo(0, 1, info));
    EXPECT_EQ(static_cast<int32_t>(vorbelt_test::NameID("B")), info.m_Name);
    // The blend is checked one step after the transition starts, when some of its time has passed
    // and the next state has weight.
    Prepare(*playable, kStep);
    Playable* transition = playable->GetLayerTransitionMixer(0);
    EXPECT_GT(transition->GetInputWeight(1), 0.0f) << "the next state blends in";
    // With the two steps above this makes 12 * 0.02 = 0.24 s since the trigger, enough for the
    // transition to finish and B to become the current state.
    for (int32_t frame = 0; frame < 10; ++frame)
        Prepare(*playable, kStep);
    EXPECT_FALSE(playable->IsLayerInTransition(0));
    EXPECT_EQ(1u, CurrentState(*playable));
}

TEST_F(AnimatorControllerTest, AResetTriggerKeepsTheTransitionFromFiring)
{
    m_Controller->SetDescription(GoController());
    AnimatorControllerPlayable* playable = MakePlayable(m_Controller);
    Prepare(*playable, kStep);
    EXPECT_EQ(kParameterDone, playable->SetTrigger(Hash("Go")));
    // Set and reset with no step between, so the state machine never sees the trigger raised.
    EXPECT_EQ(kParameterDone, playable->ResetTrigger(Hash("Go")));
    for (int32_t frame = 0; frame < 5; ++frame)
        Prepare(*playable, kStep);
    EXPECT_FALSE(playable->IsLayerInTransition(0));
    EXPECT_EQ(0u, CurrentState(*playable));
}

TEST_F(AnimatorControllerTest, LayerWeightsComeFromTheLayersAndTheirMotionSets)
{
    m_Controller->SetDescription(GoController(2));
    AnimatorControllerPlayable* playable = MakePlayable(m_Controller);
    // A reference into the playable's own memory, so the weights written here are what the next
    // prepare step reads.
    vorbelt::ControllerMemory& memory = *playable->GetControllerMemory();
    // Deliberately not 1: the check below finds 1 on the mixer all the same, so layer 0 ignores
    // the stored weight.
    memory.m_LayerWeights[0] = 0.25f;
    memory.m_LayerWeights[1] = 0.5f;
    // With the motion set's weight at 1, layer 1 reaches the mixer with exactly the 0.5 stored for
    // it.
    memory.m_StateMachineMemory[1]->m_MotionSetAutoWeightArray[0] = 1.0f;
    Prepare(*playable, kStep);
    AnimationLayerMixerPlayable* layers = playable->GetLayerMixer();
    ASSERT_EQ(2, layers->GetInputCount());
    EXPECT_EQ(1.0f, layers->GetInputWeight(0)) << "layer 0 always weighs 1";
    EXPECT_EQ(0.5f, layers->GetInputWeight(1));
    EXPECT_EQ(2, playable->GetLayerCount());
}

TEST_F(AnimatorControllerTest, InvalidLayerIndexWarnsWithTheControllerAsContext)
{
    LogCapture log;
    m_Controller->SetDescription(GoController());
    AnimatorControllerPlayable* playable = MakePlayable(m_Controller);
    EXPECT_TRUE(playable->IsValidLayerIndex(0));
    // Past the only layer. The valid index 0 above adds no message, and each bad index is reported
    // once with its own number.
    EXPECT_FALSE(playable->IsValidLayerIndex(3));
    AnimatorStateInfo info{};
    // A state query checks the layer index too: it answers false and reports the index.
    EXPECT_FALSE(playable->GetAnimatorStateInfo(-1, 0, info));
    EXPECT_EQ(1, LogCapture::Count("Invalid Layer Index '3'"));
    EXPECT_EQ(1, LogCapture::Count("Invalid Layer Index '-1'"));
}

TEST_F(AnimatorControllerTest, ARestoredMemoryAlwaysFitsItsBlock)
{
    m_Controller->SetDescription(GoController(2));
    AnimatorControllerPlayable* source = MakePlayable(m_Controller);
    AnimatorControllerPlayable* target = MakePlayable(m_Controller);
    // A value other than the default, so that finding it in the target proves the memory was
    // copied.
    EXPECT_EQ(kParameterDone, source->SetInteger(Hash("Count"), 7));
    // Round 0 is the target's first restore and round 1 overwrites memory that has been stepped.
    // Round 2 restores after PackMemory, and round 3 restores once more after that.
    for (int32_t round = 0; round < 4; ++round)
    {
        SCOPED_TRACE(round);
        if (round == 2)
            target->PackMemory();
        target->RestoreMemory(*source->GetControllerMemory());
        ASSERT_NE(nullptr, target->GetControllerMemory());
        EXPECT_TRUE(target->IsMemoryRestored());
        // The restored block has to keep its 16-byte alignment in every round, also after packing.
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(target->GetControllerMemory()) % 16);
        int32_t count = 0;
        EXPECT_EQ(kParameterDone, target->GetInteger(Hash("Count"), count));
        EXPECT_EQ(7, count);
        // Steps the restored memory, which shows that the state machines can run on it and leaves
        // the next round something changed to overwrite.
        Prepare(*target, kStep);
    }
}

// ---- The Animator ----

TEST_F(AnimatorControllerTest, TheAnimatorPlaysItsControllerAndCombinesTriggerResults)
{
    LogCapture log;
    m_Controller->SetDescription(GoController());
    Animator& animator = MakeAnimator();
    ASSERT_NE(nullptr, animator.GetControllerPlayable());
    ASSERT_TRUE(animator.IsInitialized());
    EXPECT_EQ(m_Controller, animator.GetRuntimeAnimatorController());
    EXPECT_EQ(m_Controller, GetAnimationServices().GetRuntimeAnimatorController(animator));
    ASSERT_EQ(1u, animator.GetControllerPlayables().size());
    AnimatorControllerPlayable& playable = *animator.GetControllerPlayable();
    // Flag is a bool, yet the trigger calls accept it: setting makes it true, resetting makes it
    // false.
    EXPECT_EQ(kParameterDone, animator.SetTrigger(Hash("Flag")));
    EXPECT_TRUE(Trigger(playable, "Flag"));
    EXPECT_EQ(kParameterDone, animator.ResetTrigger(Hash("Flag")));
    EXPECT_FALSE(Trigger(playable, "Flag"));
    EXPECT_EQ(kParameterTypeMismatch, animator.SetTrigger(Hash("Speed")));
    EXPECT_EQ(kParameterNotFound, animator.SetTrigger(Hash("Nope")));

    // Ten steps of state A. Its clip has x = t, so the child is near 0.2 by now.
    for (int32_t frame = 0; frame < 10; ++frame)
        AnimatorFrame(animator, kStep);
    const float before = m_Child->GetLocalPosition().x;
    EXPECT_GT(before, 0.0f) << "state A's clip moves the child";
    EXPECT_EQ(kParameterDone, animator.SetTrigger(Hash("Go")));
    AnimatorFrame(animator, kStep);
    EXPECT_TRUE(playable.IsLayerInTransition(0));
    EXPECT_FALSE(Trigger(playable, "Go"));
    // Together with the step above that is 11 * 0.02 = 0.22 s after the trigger. State B is
    // current by then, and its clip has x = -2t, hence the negative position.
    for (int32_t frame = 0; frame < 10; ++frame)
        AnimatorFrame(animator, kStep);
    EXPECT_EQ(1u, CurrentState(playable));
    EXPECT_LT(m_Child->GetLocalPosition().x, 0.0f) << "state B's clip moves it back";
    EXPECT_TRUE(LogCapture::Messages().empty()) << "the Animator's own operations report nothing";
}

TEST_F(AnimatorControllerTest, BoundToAnotherSourceTheAnimatorDropsItsController)
{
    m_Controller->SetDescription(GoController());
    Animator& animator = MakeAnimator();
    ASSERT_NE(nullptr, animator.GetControllerPlayable());
    // Not recorded in m_Playables, so the test releases it itself at the end.
    AnimationClipPlayable* clip = AnimationClipPlayable::Create(m_Allocator, 16);
    animator.BindToSourcePlayable(clip, 0);
    EXPECT_EQ(nullptr, animator.GetControllerPlayable());
    // Both the playable and the stored controller reference are dropped, so nothing is left from
    // which a later rebind could bring the controller back.
    EXPECT_TRUE(animator.m_Controller.IsNull());
    EXPECT_EQ(nullptr, animator.GetRuntimeAnimatorController());
    ASSERT_TRUE(animator.GetBoundPlayable().IsValid());
    EXPECT_EQ(clip, animator.GetBoundPlayable().record->playable);
    // The Animator is bound to the clip playable, so it is destroyed before that playable is
    // released.
    DestroyObjectHighLevel(m_Root, true);
    m_Root = nullptr;
    clip->Release(m_Allocator);
}

TEST_F(AnimatorControllerTest, WithoutAvatarDataTheAnimatorBuildsNoControllerPlayable)
{
    m_Controller->SetDescription(GoController());
    // Built by hand rather than with MakeAnimator, because the hierarchy flag has to be off before
    // the first Rebind.
    m_Root = CreateGameObjectWithComponents("Root", "Transform", "Animator", nullptr);
    auto& animator = *static_cast<Animator*>(m_Root->GetComponentAtIndex(1));
    animator.m_Controller = PPtr<Object>(m_Controller);
    animator.m_HasTransformHierarchy = false;
    animator.Rebind(false);
    EXPECT_EQ(nullptr, animator.GetControllerPlayable()) << "no hierarchy and no avatar";
    EXPECT_FALSE(animator.GetBoundPlayable().IsValid());
    // With no data to bind, the Animator does not register as a user of the controller either.
    EXPECT_EQ(nullptr, animator.GetControllerUserLink());
    EXPECT_FALSE(animator.IsInitialized());
    // Only the flag changes between the two rebinds, so the playable that now appears is due to
    // the hierarchy alone.
    animator.m_HasTransformHierarchy = true;
    animator.Rebind(false);
    EXPECT_NE(nullptr, animator.GetControllerPlayable()) << "with a hierarchy the default avatar makes the data ready";
}

TEST_F(AnimatorControllerTest, AControllersBuiltSetBindsItsAnimatorsCurves)
{
    m_Controller->SetDescription(GoController());
    // Before MakeAnimator, so that the controller already has the set when the Animator first
    // binds.
    AnimationSetBindings* built = AnswerBuiltSet();
    Animator& animator = MakeAnimator();
    // From here the controller notes, each time it is asked, whether this Animator's curves are
    // bound. The rebind must leave exactly one entry, and that entry must be true.
    m_Controller->watched = &animator;
    animator.Rebind(false);
    EXPECT_EQ(std::vector<bool>{true}, m_Controller->curvesBoundWhenAsked) << "the curves bind before the controller playable is set up";
    ASSERT_TRUE(animator.IsInitialized());
    EXPECT_EQ(built, animator.GetBindingOutput()->memory->set) << "the controller's set, not one of the Animator's";
    ASSERT_EQ(3u, animator.GetAnimationClips().size()) << "the controller's clips in clip order";
    EXPECT_EQ(m_Clips[2]->clip, animator.GetAnimationClips()[2]);
    for (int32_t frame = 0; frame < 10; ++frame)
        AnimatorFrame(animator, kStep);
    EXPECT_GT(m_Child->GetLocalPosition().x, 0.0f) << "state A's clip moves the child";
    // Destroyed here rather than in TearDown so that the clip, still alive, can be asked for its
    // users. Clearing m_Root keeps TearDown from destroying it again.
    DestroyObjectHighLevel(m_Root, true);
    m_Root = nullptr;
    EXPECT_TRUE(m_Clips[0]->clip->GetUsers().empty()) << "a destroyed Animator leaves its clips";
}

// Layer 0 has no mask and always moves the root; layer 1 plays clips 0 and 1
// without root curves, layer 2 also clip 2, which has one.
TEST_F(AnimatorControllerTest, TheControllerConstantFlagsTheLayersThatMoveTheRoot)
{
    ControllerDescription description = GoController(3);
    // Replaces the default states of layer 2 so that its second state plays clip 2.
    description.stateMachines[2].states = {ClipState("A", 0), ClipState("B", 2)};
    m_Controller->SetDescription(description);
    // Gives clip 2 its root curve by writing into the blob directly. It has to happen before the
    // set is built and the Animator binds, because the layer flags are worked out from it.
    const_cast<vorbelt::ClipConstant&>(m_Clips[2]->blob.Root<vorbelt::ClipConstant>()).m_HumanCurveIndex[0] = 0;
    AnswerBuiltSet();
    Animator& animator = MakeAnimator();
    ASSERT_TRUE(animator.IsInitialized());
    const AnimatorMemory& memory = *animator.GetBindingOutput()->memory;
    EXPECT_EQ(m_Controller->Constant(), memory.controller);
    ASSERT_EQ(3u, memory.layerCount);
    // One byte per layer: 1 for layer 0, which has no mask, 0 for layer 1 with clips 0 and 1, and
    // 1 for layer 2 because of clip 2.
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 1}), std::vector<uint8_t>(memory.rootMotionLayers, memory.rootMotionLayers + 3));
}

TEST_F(AnimatorControllerTest, AClipsChangeOrDestructionReachesItsAnimator)
{
    // No controller: a graph of one clip.
    m_Root = CreateGameObjectWithComponents("Root", "Transform", "Animator", nullptr);
    GameObject* child = CreateGameObjectWithComponents("Child", "Transform", nullptr);
    child->GetTransform().SetParent(&m_Root->GetTransform());
    auto& animator = *static_cast<Animator*>(m_Root->GetComponentAtIndex(1));
    AnimationClipPlayable* playable = AnimationClipPlayable::Create(m_Allocator, 16);
    ChildClip& clip = *m_Clips[0];
    playable->SetClip(clip.clip);
    animator.Play(playable->GetHandle(), nullptr);
    ASSERT_TRUE(animator.IsInitialized());
    // Binding made the Animator a user of the clip. This link is how the clip reaches it when
    // something changes.
    ASSERT_EQ(1u, clip.clip->GetUsers().size());
    EXPECT_EQ(&animator, clip.clip->GetUsers()[0]);

    dynamic_array<GenericBinding> bindings(MemLabel::Animation);
    // A fresh list, because the first one was moved into the clip. The content is the same, so the
    // drop below follows from the call itself and not from different data.
    bindings.push_back(Binding(Crc("Child"), kBindTransformPosition, 4));
    clip.clip->SetRuntimeClip(&clip.blob.Root<vorbelt::ClipConstant>(), clip.blob.bytes.size(), std::move(bindings));
    EXPECT_EQ(nullptr, animator.GetBindingOutput()) << "the bindings pointed into the old runtime clip";
    EXPECT_TRUE(clip.clip->GetUsers().empty());
    // IsInitialized is more than a query: it binds again when the bindings were dropped, and that
    // restores the clip's link to the Animator.
    ASSERT_TRUE(animator.IsInitialized());
    EXPECT_EQ(1u, clip.clip->GetUsers().size());

    // Destroys the clip and its blob but leaves an empty entry in m_Clips. TearDown copes with
    // that, while AnswerBuiltSet would dereference it, so it must not be called after this.
    m_Clips[0].reset();
    EXPECT_EQ(nullptr, animator.GetBindingOutput());
    EXPECT_TRUE(animator.GetAnimationClips().empty());
    // The playable still names the destroyed clip, so the reference is cleared before anything
    // else is done with the graph.
    playable->SetClip(nullptr);
    DestroyObjectHighLevel(m_Root, true);
    m_Root = nullptr;
    playable->Release(m_Allocator);
}

// ---- Users of the assets ----

TEST_F(AnimatorControllerTest, ChangingOrDestroyingTheControllerReachesItsAnimator)
{
    m_Controller->SetDescription(GoController());
    Animator& animator = MakeAnimator();
    ASSERT_TRUE(animator.IsInitialized());
    ASSERT_EQ(1u, m_Controller->GetUsers().size());
    EXPECT_EQ(&animator, m_Controller->GetUsers()[0]);
    EXPECT_EQ(m_Controller, animator.GetControllerUserLink());

    // A change drops the bindings and the link; the next use binds and links again.
    m_Controller->NotifyUsers();
    EXPECT_EQ(nullptr, animator.GetBindingOutput());
    EXPECT_TRUE(m_Controller->GetUsers().empty());
    EXPECT_EQ(nullptr, animator.GetControllerUserLink());
    ASSERT_TRUE(animator.IsInitialized());
    EXPECT_EQ(1u, m_Controller->GetUsers().size());
    animator.Rebind(false);
    EXPECT_EQ(1u, m_Controller->GetUsers().size()) << "a rebind links once";

    // Destroyed, the controller leaves no Animator bound to it.
    DestroySingleObject(m_Controller);
    // Keeps TearDown from touching the controller again.
    m_Controller = nullptr;
    EXPECT_EQ(nullptr, animator.GetControllerUserLink());
    EXPECT_EQ(nullptr, animator.GetBindingOutput());
    EXPECT_EQ(nullptr, animator.GetRuntimeAnimatorController());
    // Called for its effect, not its answer: it makes the Animator try to bind, which must not
    // bring back a link to the dead controller.
    animator.IsInitialized();
    EXPECT_EQ(nullptr, animator.GetControllerUserLink()) << "nothing links to the destroyed controller";
    // Nothing is checked after this. The frame only has to run without a controller.
    AnimatorFrame(animator, kStep);
}

TEST_F(AnimatorControllerTest, ChangingOrDestroyingTheAvatarReachesItsAnimator)
{
    m_Controller->SetDescription(GoController());
    Animator& animator = MakeAnimator();
    vorbelt::memory::VorbeltAllocator allocator{MemLabel::Animation};
    vorbelt::AvatarConstant* constant = vorbelt::NewDefaultAvatarConstant(allocator);
    // Any asset stands for the avatar: the link only needs its lifetime.
    auto* avatar = NewTestObject<AnimationClip>();
    // The constant holds the data and the asset only the lifetime. They are passed separately, and
    // the link to the asset is made at the next bind.
    animator.SetAvatarConstant(constant, avatar);
    ASSERT_TRUE(animator.IsInitialized());
    EXPECT_EQ(avatar, animator.GetAvatarUserLink());

    // "OnDidModifyAvatar" drops the bindings and the link until the next use.
    MessageData data;
    animator.SendMessageToSelf(kOnDidModifyAvatar, data);
    EXPECT_EQ(nullptr, animator.GetBindingOutput());
    EXPECT_EQ(nullptr, animator.GetAvatarUserLink());
    ASSERT_TRUE(animator.IsInitialized());
    EXPECT_EQ(avatar, animator.GetAvatarUserLink());

    // Replaced, the old asset is no longer watched.
    auto* other = NewTestObject<AnimationClip>();
    // Same constant, different asset. The old link goes at once and the new one appears only when
    // IsInitialized binds.
    animator.SetAvatarConstant(constant, other);
    EXPECT_EQ(nullptr, animator.GetAvatarUserLink());
    ASSERT_TRUE(animator.IsInitialized());
    EXPECT_EQ(other, animator.GetAvatarUserLink());
    // Destroyed while the Animator is bound through the other asset. Had the old link survived,
    // this would drop the bindings.
    DestroySingleObject(avatar);
    EXPECT_NE(nullptr, animator.GetBindingOutput()) << "the old asset's end does not reach the Animator";

    // Destroyed, the avatar takes its constant along: the Animator forgets it.
    DestroySingleObject(other);
    EXPECT_EQ(nullptr, animator.GetAvatarUserLink());
    EXPECT_EQ(nullptr, animator.GetAvatarConstant());
    EXPECT_EQ(nullptr, animator.GetBindingOutput());
    vorbelt::FreeAvatarConstant(constant, allocator);
    ASSERT_TRUE(animator.IsInitialized()) << "it binds again with a default avatar";
    AnimatorFrame(animator, kStep);
}

TEST_F(AnimatorControllerTest, TriggerByNameReportsAMismatchOrAMissingParameterOnce)
{
    m_Controller->SetDescription(GoController());
    Animator& animator = MakeAnimator();
    AnimationServices& services = GetAnimationServices();
    // The internal call's steps: hash, set, report what is not exactly 1.
    const auto setTrigger = [&](const char* name)
    {
        const int32_t result = services.SetTrigger(animator, Animator::StringToHash(name));
        // Anything but plain success is passed on, and the report decides which results deserve a
        // message.
        if (result != kAnimatorParameterSuccess)
            services.ReportParameterError(animator, result, EngineString(name));
    };
    LogCapture log;
    setTrigger("Speed");
    setTrigger("Nope");
    setTrigger("Go");
    EXPECT_EQ(1, LogCapture::Count("Parameter type 'Speed' does not match."));
    EXPECT_EQ(1, LogCapture::Count("Parameter 'Nope' does not exist."));
    // Three calls and two messages: Go succeeded and stayed silent.
    EXPECT_EQ(2u, LogCapture::Messages().size());
    float speed = 1.0f;
    EXPECT_EQ(kParameterDone, animator.GetControllerPlayable()->GetFloat(Hash("Speed"), speed));
    // The mismatched call left the float at its default of 0.
    EXPECT_EQ(0.0f, speed);
    animator.ReportParameterError(kParameterDrivenByCurve, "Speed");
    EXPECT_EQ(1, LogCapture::Count("Parameter 'Speed' is controlled by a curve."));
    // Only a single known error code produces a message. Success is 1, so 5 includes the success
    // bit and is silent like the other values here.
    for (int32_t kind : {0, 8, 64, 5, 6})
        animator.ReportParameterError(kind, "Speed");
    EXPECT_EQ(3u, LogCapture::Messages().size()) << "other kinds report nothing";
}

TEST_F(AnimatorControllerTest, TriggersOverTwoControllerPlayablesCombine)
{
    m_Controller->SetDescription(GoController());
    TestAnimatorController* other = NewTestObject<TestAnimatorController>();
    ControllerDescription without = GoController();
    // The second controller knows only Speed. The transition waiting for Go has to go as well,
    // since its parameter no longer exists.
    without.parameters = {{"Speed", vorbelt::kFloatType, 0.0f}};
    without.stateMachines[0].states[0].transitions.clear();
    other->SetDescription(without);
    other->clips = m_Controller->clips;

    m_Root = CreateGameObjectWithComponents("Root", "Transform", "Animator", nullptr);
    auto* animator = static_cast<Animator*>(m_Root->GetComponentAtIndex(1));
    // Asked before anything is played, which is a different answer from the 0 of a bound graph
    // that has no controller playable.
    EXPECT_EQ(kAnimatorNoValidGraph, animator->SetTrigger(Hash("Go"))) << "no bound playable";

    AnimationMixerPlayable* mixer = AnimationMixerPlayable::Create(m_Allocator, 16);
    AnimatorControllerPlayable* first = MakePlayable(m_Controller);
    AnimatorControllerPlayable* second = MakePlayable(other);
    for (AnimatorControllerPlayable* input : {first, second})
    {
        // Appends an empty input, so the new input's index is the count minus 1, which Connect
        // fills on the next line.
        mixer->SetInputConnection(nullptr, -1);
        ASSERT_TRUE(Playable::Connect(input, mixer, 0, mixer->GetInputCount() - 1));
    }
    animator->Play(mixer->GetHandle(), nullptr);
    LogCapture log;
    // The answers of both playables are combined with OR: the first has the trigger and the second
    // does not. The first one's trigger is set despite the other's failure.
    EXPECT_EQ(kParameterDone | kParameterNotFound, animator->SetTrigger(Hash("Go")));
    EXPECT_TRUE(Trigger(*first, "Go"));
    EXPECT_TRUE(LogCapture::Messages().empty());

    // A graph without a controller playable answers 0.
    AnimationClipPlayable* clip = AnimationClipPlayable::Create(m_Allocator, 16);
    // Playing the clip takes the place of the mixer graph, so the two controller playables no
    // longer take part.
    animator->Play(clip->GetHandle(), nullptr);
    EXPECT_EQ(0, animator->SetTrigger(Hash("Go")));
    DestroyObjectHighLevel(m_Root, true);
    m_Root = nullptr;
    // The inputs are disconnected before the mixer is released, because the playables have their
    // own owner and are released separately.
    for (int32_t i = mixer->GetInputCount() - 1; i >= 0; --i)
        Playable::Disconnect(*mixer, i);
    mixer->Release(m_Allocator);
    clip->Release(m_Allocator);
    for (AnimatorControllerPlayable* playable : {first, second})
        playable->SetController(nullptr);
    // The last recorded playable is the second one, made after the first. It is released and
    // removed here, before its controller is destroyed. The first stays in the list for TearDown.
    m_Playables.back()->Release(m_Allocator);
    m_Playables.pop_back();
    DestroySingleObject(other);
}

TEST(AnimatorStringToHash, EqualsZlibCrc32AsInt32)
{
    // Long enough to show that the hash covers the whole name and not just a short prefix.
    const std::string longName(200, 'x');
    for (const std::string& name : {std::string("Go"), std::string("Speed"), longName})
    {
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size()));
        // zlib's uLong may be 64 bits wide, so the value is narrowed to 32 bits first and then
        // reinterpreted as signed.
        EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(crc)), Animator::StringToHash(name.c_str())) << name;
    }
    EXPECT_EQ(0, Animator::StringToHash(nullptr));
    EXPECT_EQ(0, Animator::StringToHash(""));
    // The explicit length keeps the zero byte inside the string. c_str() ends at that byte for the
    // callee, so only "a" is hashed.
    const std::string embedded("a\0b", 3);
    EXPECT_EQ(Animator::StringToHash("a"), Animator::StringToHash(embedded.c_str()));
}

// ---- Recording ----

vorbelt::AvatarState StateAt(float x)
{
    vorbelt::AvatarState state;
    // The x position serves as a tag by which a test recognises the frame it gets back.
    state.m_AvatarX.t = {x, 0, 0, 0};
    return state;
}

TEST(AnimatorRecording, ARingOfThreeKeepsTheLastThreeFrames)
{
    AvatarPlayback playback(MemLabel::Animation);
    // Without any recorded frame both times are -1, which cannot be mistaken for the first frame's
    // time of 0.
    EXPECT_EQ(-1.0f, playback.GetCurrentFrameTime());
    EXPECT_EQ(-1.0f, playback.GetLastFrameTime());
    playback.SetFrameCapacity(3);
    // Frames 1, 2 and 3 fill slots 0, 1 and 2, then 4 overwrites slot 0 and 5 slot 1. The oldest
    // frame left is 3 in slot 2, so the first index is 2 and the last is 1.
    for (int32_t frame = 1; frame <= 5; ++frame)
        playback.RecordFrame(StateAt(static_cast<float>(frame)), nullptr, 0.5f);
    EXPECT_EQ(2, playback.GetFirstFrameIndex());
    EXPECT_EQ(1, playback.GetLastFrameIndex());
    EXPECT_EQ(1, playback.GetCurrentFrameIndex());
    const float slots[] = {4.0f, 5.0f, 3.0f};
    for (size_t slot = 0; slot < 3; ++slot)
    {
        EXPECT_EQ(slots[slot], playback.GetFrames()[slot].avatarMemory->m_AvatarX.t.x) << slot;
        // Frame 1 has time 0 and each later one adds 0.5, so slots 0 to 2 hold 1.5, 2.0 and 1.0.
        // Overwriting old frames does not restart the clock.
        EXPECT_EQ((slots[slot] - 1.0f) * 0.5f, playback.GetFrames()[slot].time) << "time accumulates from frame 1";
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(playback.GetFrames()[slot].avatarMemory) % 16);
    }
    EXPECT_EQ(2.0f, playback.GetCurrentFrameTime());
    EXPECT_EQ(2.0f, playback.GetLastFrameTime());
}

TEST(AnimatorRecording, FindFrameChoosesTheLastFrameNotLater)
{
    AvatarPlayback playback(MemLabel::Animation);
    // Capacity 0 sets no limit: all four frames recorded below are kept, and the playback test
    // keeps 60.
    playback.SetFrameCapacity(0);
    vorbelt::AvatarState* avatar = nullptr;
    vorbelt::ControllerMemory* controller = nullptr;
    // With nothing recorded the search answers 0 and leaves the output pointer null.
    EXPECT_EQ(0.0f, playback.FindFrame(1.0f, avatar, controller));
    EXPECT_EQ(nullptr, avatar);
    // Recorded at times 0, 1, 2 and 3, with the same number as position, so one expected value
    // checks both the time and the state.
    for (int32_t frame = 0; frame < 4; ++frame)
        playback.RecordFrame(StateAt(static_cast<float>(frame)), nullptr, 1.0f);
    struct Row
    {
        float time;
        float expected;
    };
    // A time before the first frame gives the first and a time past the end gives the last.
    // Between frames it rounds down: 1.5 gives 1 and 2.99 gives 2, with no interpolation.
    for (const Row& row : {Row{-5.0f, 0.0f}, Row{0.0f, 0.0f}, Row{1.5f, 1.0f}, Row{2.0f, 2.0f}, Row{2.99f, 2.0f}, Row{40.0f, 3.0f}})
    {
        EXPECT_EQ(row.expected, playback.FindFrame(row.time, avatar, controller)) << row.time;
        EXPECT_EQ(row.expected, avatar->m_AvatarX.t.x);
        // The search also moves the current frame to the one it found.
        EXPECT_EQ(row.expected, playback.GetCurrentFrameTime());
    }
}

TEST(AnimatorRecording, SpeedZeroSharesTheFirstTimeAndUnpreparedRecordingWarnsEachTime)
{
    LogCapture log;
    AvatarPlayback playback(MemLabel::Animation);
    // No capacity has been set yet, so there is nothing to record into. Each attempt warns and
    // stores nothing.
    playback.RecordFrame(StateAt(1.0f), nullptr, 0.1f);
    playback.RecordFrame(StateAt(1.0f), nullptr, 0.1f);
    EXPECT_EQ(2, LogCapture::Count("Could not record Animator. Frame allocation has failed."));
    EXPECT_TRUE(playback.GetFrames().empty());
    // Capacity 0 is a valid setting and not the same as never calling this: recording works from
    // here on.
    playback.SetFrameCapacity(0);
    for (int32_t frame = 0; frame < 3; ++frame)
        playback.RecordFrame(StateAt(1.0f), nullptr, 0.0f);
    for (const AvatarPlayback::RecordedFrame& frame : playback.GetFrames())
        EXPECT_EQ(0.0f, frame.time);
}

TEST_F(AnimatorControllerTest, RecordedFramesPlayBackTheSameTransformsBitForBit)
{
    m_Controller->SetDescription(GoController());
    Animator& animator = MakeAnimator();
    ASSERT_TRUE(animator.IsInitialized());
    // Done before recording is switched on, since a recording without prepared storage only warns.
    // Without a limit none of the 60 frames is overwritten.
    animator.GetAvatarPlayback().SetFrameCapacity(0);
    animator.SetRecorderMode(Animator::kRecorderRecord);
    std::vector<Vector3f> recorded;
    for (int32_t frame = 0; frame < 60; ++frame)
    {
        // The trigger falls inside the recording, so playback has to reproduce the transition and
        // its blend as well as plain clip playback.
        if (frame == 20)
            animator.SetTrigger(Hash("Go"));
        AnimatorFrame(animator, kStep);
        recorded.push_back(m_Child->GetLocalPosition());
    }
    ASSERT_EQ(60u, animator.GetAvatarPlayback().GetFrames().size());
    animator.SetRecorderMode(Animator::kRecorderPlayback);
    for (size_t frame = 0; frame < 60; ++frame)
    {
        SCOPED_TRACE(frame);
        const float time = animator.GetAvatarPlayback().GetFrames()[frame].time;
        // Asking for the exact time of a recorded frame must return that very time, not a
        // neighbour's.
        EXPECT_EQ(time, animator.PlaybackAnimatorFrame(time));
        // Choosing the frame does not move the child. This frame evaluates the restored memory and
        // writes the transforms.
        AnimatorFrame(animator, kStep);
        const Vector3f position = m_Child->GetLocalPosition();
        // The bytes are compared because == would let 0 and -0 pass as equal.
        EXPECT_EQ(0, std::memcmp(&recorded[frame], &position, sizeof(Vector3f)));
    }
    EXPECT_TRUE(animator.GetControllerPlayable()->IsMemoryRestored());

    // Recording again, the prepare step drives the controller once more.
    animator.SetRecorderMode(Animator::kRecorderOff);
    const float before = m_Child->GetLocalPosition().x;
    AnimatorFrame(animator, kStep);
    AnimatorFrame(animator, kStep);
    EXPECT_NE(before, m_Child->GetLocalPosition().x);
}

// Played back, the root goes where the recording's memory says, with root
// motion on, though the clip moves nothing; off, it stays.
TEST_F(AnimatorControllerTest, PlaybackPlacesTheRootFromTheRecordedMemory)
{
    Animator& animator = MakeAnimator();
    ASSERT_TRUE(animator.IsInitialized());
    animator.GetAvatarPlayback().SetFrameCapacity(0);
    animator.SetRecorderMode(Animator::kRecorderRecord);
    for (int32_t frame = 0; frame < 3; ++frame)
        AnimatorFrame(animator, kStep);
    const std::vector<AvatarPlayback::RecordedFrame>& frames = animator.GetAvatarPlayback().GetFrames();
    ASSERT_EQ(3u, frames.size());
    // Overwrites the root position in each recorded frame with (frame + 1, 2, 0). Neither the clip
    // nor the controller can produce these numbers, so finding them on the root proves that they
    // came from the memory.
    for (size_t frame = 0; frame < frames.size(); ++frame)
        frames[frame].avatarMemory->m_AvatarX.t = {static_cast<float>(frame + 1), 2.0f, 0.0f, 0.0f};
    animator.SetRecorderMode(Animator::kRecorderPlayback);
    Transform& root = m_Root->GetTransform();
    for (const bool apply : {false, true})
    {
        animator.m_ApplyRootMotion = apply;
        // Both runs start from the origin, so the second cannot inherit a position from the first.
        root.SetPosition(Vector3f(0, 0, 0));
        for (size_t frame = 0; frame < frames.size(); ++frame)
        {
            SCOPED_TRACE(testing::Message() << apply << " " << frame);
            animator.PlaybackAnimatorFrame(frames[frame].time);
            AnimatorFrame(animator, kStep);
            // The root takes the recorded position itself and not a sum of movements: x reads 1,
            // 2, 3 over the frames, where adding them up would give 1, 3, 6.
            EXPECT_EQ(apply ? static_cast<float>(frame + 1) : 0.0f, root.GetPosition().x);
            EXPECT_EQ(apply ? 2.0f : 0.0f, root.GetPosition().y);
        }
    }
}
} // namespace
