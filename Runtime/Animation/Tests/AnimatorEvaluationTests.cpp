// An Animator playing graphs of clip and mixer playables over a small
// hierarchy: the child follows the clip's curve bit for bit on 1 and 4
// workers, mixers weight a camera field, culling keeps passes off, event
// requests reach the firing, and the runtime flags clear on every way out.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEvents.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimationPlayable.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/Tests/Common/AnimationTestBindings.h"
#include "Runtime/Animation/Tests/Common/AnimationTestWorld.h"
#include "Runtime/Animation/Tests/Common/HumanoidHierarchy.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Director/Tests/DirectorTestSupport.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vorbelt/Avatar.h"
#include "Runtime/Vorbelt/Clip.h"
#include "Runtime/Vorbelt/HumanPass.h"
#include "Runtime/Vorbelt/HumanPose.h"
#include "Runtime/Animation/Tests/Common/AnimationTestEnvironment.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/FakeRealClock.h"
#include "tools/TestSupport/HumanFigureWriter.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/ObjectModelStartup.h"
#include "tools/TestSupport/VorbeltWriter.h"

namespace
{
constexpr int32_t kMoveProbeClassID = 1380;

// A component that handles "OnAnimatorMove" as a script would: it counts the
// calls, notes the Animator's flags and throws on request.
class AnimatorMoveProbe : public Korva::Component
{
    KORVA_DECLARE_OBJECT_CLASS(AnimatorMoveProbe, Korva::Component)
public:
    AnimatorMoveProbe(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode) {}
    static void InitializeClass()
    {
        // Ties the static handler to this class for kOnAnimatorMove, so the message the Animator
        // sends reaches a native component with no script involved. The tests that count calls on
        // the probe depend on this registration.
        GetMessageHandler().RegisterMessageCallback(GetClassRecordStatic(), kOnAnimatorMove, &OnAnimatorMove, nullptr);
    }
    static void CleanupClass() {}
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    // Receives the probe as a plain Object and casts it unchecked, which holds because the
    // callback is registered for this class alone. The count and the flags are stored before the
    // possible throw, so a throwing call is still recorded.
    static void OnAnimatorMove(Object* receiver, int32_t, MessageData&)
    {
        auto* probe = static_cast<AnimatorMoveProbe*>(receiver);
        ++probe->calls;
        // Counts an overlap instead of asserting here, because one handler serves all the tests; a
        // test that cares zeroes the total first and checks it after its frames.
        if (s_JobsInFlight.load() != 0)
            ++s_MessagesDuringJobs;
        // A snapshot taken while the message is being delivered, when the Animator's transient
        // flags are still set; by the time a test looks at the Animator they have been cleared.
        // Without an Animator on the same object the old value stays.
        if (auto* animator = static_cast<Animator*>(probe->GetGameObject().QueryComponentByType(Animator::GetClassRecordStatic())))
            probe->flags = animator->GetRuntimeFlags();
        if (probe->throws)
            throw std::runtime_error("move");
    }

    int32_t calls = 0;
    uint32_t flags = 0;
    bool throws = false;
    // Evaluation jobs running now, and messages that saw one running.
    static inline std::atomic<int32_t> s_JobsInFlight{0};
    // Shared by all probes and also raised by the event callback of the in-flight test, so one
    // total covers both move messages and animation events. Atomic, like the job count, because
    // jobs run on worker threads.
    static inline std::atomic<int32_t> s_MessagesDuringJobs{0};
};

// A clip playable whose evaluation, run in the update job, counts itself in
// flight for a while.
class JobWatchPlayable : public AnimationClipPlayable
{
public:
    void ProcessAnimation(const AnimationEvaluationConstants& constants, const AnimationEvaluationInput& input,
                          AnimationEvaluationOutput& output) override
    {
        // The count goes up before the wait and down after the real evaluation, so it covers the
        // whole job. A message sent before the jobs have been waited for would therefore find it
        // above zero.
        ++AnimatorMoveProbe::s_JobsInFlight;
        // Spins for 200 microseconds to widen the window in which an overlap can be seen; a clip
        // this small would otherwise finish almost at once. The steady clock cannot be set back or
        // forward, so the wait keeps its length.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        while (std::chrono::steady_clock::now() < until)
        {
        }
        AnimationClipPlayable::ProcessAnimation(constants, input, output);
        --AnimatorMoveProbe::s_JobsInFlight;
    }
};
} // namespace

// Stands at global scope, which is why the anonymous namespace is closed before it and reopened
// after it. The class is still found by its plain name, since members of an unnamed namespace are
// visible in the scope around it.
KORVA_IMPLEMENT_OBJECT_CLASS(AnimatorMoveProbe)

namespace
{
class EvaluationEnvironment : public animation_test::AnimationWorldTestEnvironment
{
protected:
    void RegisterTestClasses(ClassRegistry& registry) override
    {
        // The name string is what the tests pass to CreateGameObjectWithComponents and
        // AddComponentByName, so the two must stay the same. The id must not collide with that of
        // another registered class.
        RegisterClassForTest<AnimatorMoveProbe, true>(registry, kMoveProbeClassID, "AnimatorMoveProbe");
    }
};

const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EvaluationEnvironment());

using animation_test::Binding;
using animation_test::Crc;

// Fifty steps make the one second of a CurveClip, so the 30 steps of the longest run at this step
// end near 0.6 s, well before the clip's stop time.
constexpr float kFrameStep = 0.02f;

// Dense curves: the child's position (x, y, z) and the root camera's depth,
// 31 frames at 30 per second.
struct CurveClip
{
    // The clip is handed a pointer into these bytes and Sample reads them again. Members are
    // destroyed in reverse order, so keeping the blob above the clip lets it outlive the clip.
    vorbelt_test::VorbeltBlob blob;
    AnimationClip clip{MemLabel::BaseObject, kCreateObjectDefault};

    CurveClip(float scale, bool animateDepth, bool looping = false, const char* path = "Child")
    {
        vorbelt_test::ClipDescription description;
        const uint32_t curves = animateDepth ? 4 : 3;
        description.denseCurveCount = curves;
        description.denseFrameCount = 31;
        description.denseSampleRate = 30.0f;
        description.stopTime = 1.0f;
        description.looping = looping;
        // Samples are stored frame by frame with the curves side by side, so the push order is the
        // curve order: x, y, z, then depth. With scale 2, frame 15 (t = 0.5) holds 1.0, 0.5, -0.5
        // and 10.0.
        for (uint32_t frame = 0; frame < 31; ++frame)
        {
            const float t = static_cast<float>(frame) / 30.0f;
            description.denseSamples.push_back(scale * t);
            description.denseSamples.push_back(scale * t * t);
            description.denseSamples.push_back(0.5f - scale * t);
            if (animateDepth)
                description.denseSamples.push_back(scale * 10.0f * t);
        }
        blob = vorbelt_test::WriteClip(description);
        dynamic_array<GenericBinding> bindings(MemLabel::Animation);
        // Bindings follow the curve order: the position binding takes the first three curves and
        // the depth binding the fourth. Swapping them would feed position values to the camera.
        bindings.push_back(Binding(Crc(path), kBindTransformPosition, 4));
        // Path 0 addresses the Animator's own object, where the fixture puts the Camera. The
        // condition must match the one in the sample loop, or the curve count and the bindings
        // disagree.
        if (animateDepth)
            bindings.push_back(Binding(0, Crc("m_Depth"), 20));
        clip.SetRuntimeClip(&blob.Root<vorbelt::ClipConstant>(), blob.bytes.size(), std::move(bindings));
    }

    // The runtime's own sampling at a clip playable's time.
    std::vector<float> Sample(float playableTime)
    {
        const vorbelt::ClipConstant& constant = blob.Root<vorbelt::ClipConstant>();
        float cycleTime = 0.0f;
        float cycles = 0.0f;
        // Takes the time as a fraction of the clip's length and applies looping and the start and
        // stop times. The tests go through the runtime's own routines because they compare bits; a
        // formula written out here could round differently. cycleTime and cycles are required
        // arguments whose results are not used.
        const vorbelt::ClipTime time =
            vorbelt::ComputeClipTime(constant.m_Looping, cycleTime, cycles, playableTime < 0.0f, playableTime / clip.GetLength(),
                                     constant.m_StartTime, constant.m_StopTime, constant.m_CycleOffset, 1.0f);
        // One float per curve: three entries without the depth curve and four with it. Index 3 may
        // therefore be read only from a clip built with animateDepth.
        std::vector<float> out(constant.m_Curves->m_DenseClip.m_CurveCount);
        vorbelt::SampleDenseClip(constant.m_Curves->m_DenseClip, out.data(), time.m_Time);
        return out;
    }
};

class AnimatorEvaluationTest : public ::testing::TestWithParam<int32_t>
{
protected:
    void SetUp() override
    {
        // The job system and the director must exist before the first object is made. The test
        // parameter is the number of workers.
        m_World = std::make_unique<animation_test::JobsAndDirector>(GetParam());
        // The order of the names fixes the component indices: Transform 0, Camera 1, Animator 2.
        // The casts below rely on it and do not check the type.
        m_Root = CreateGameObjectWithComponents("Root", "Transform", "Camera", "Animator", nullptr);
        m_Child = CreateGameObjectWithComponents("Child", "Transform", nullptr);
        m_Child->GetTransform().SetParent(&m_Root->GetTransform());
        m_Animator = static_cast<Animator*>(m_Root->GetComponentAtIndex(2));
        m_Camera = static_cast<Camera*>(m_Root->GetComponentAtIndex(1));
    }
    // Objects go first, so that no Animator is still playing a graph when its playables are
    // released, and the job system and director go last because the other two steps may need them.
    // Destroying the root also takes the child parented to it.
    void TearDown() override
    {
        DestroyObjectHighLevel(m_Root, true);
        for (AnimationPlayable* root : m_Graphs)
            root->ReleaseRecursive(m_Allocator);
        m_World.reset();
    }

    // The playable belongs to no list yet. It is released in TearDown once its graph's root is in
    // m_Graphs, either directly or as the input of a mixer listed there.
    AnimationClipPlayable* MakeClip(AnimationClip& clip)
    {
        AnimationClipPlayable* playable = AnimationClipPlayable::Create(m_Allocator, 16);
        playable->SetClip(&clip);
        return playable;
    }
    // Listing the root before playing it means TearDown releases the graph even if the assertion
    // fails. A failed ASSERT returns from this helper and not from the calling test. Only the root
    // is listed; a mixer's inputs are released through it.
    void Play(AnimationPlayable& root)
    {
        m_Graphs.push_back(&root);
        m_Animator->Play(root.GetHandle(), nullptr);
        ASSERT_TRUE(m_Animator->IsInitialized());
    }
    // One frame: the graph's prepare walk by hand, then both passes.
    void Frame(AnimationPlayable& root, const std::vector<AnimationClipPlayable*>& clips, float delta)
    {
        // A new id for each frame. Tests that build their own binding lists either take the next
        // value of this counter or number their frames themselves.
        ++m_UpdateId;
        FrameData& frame = m_Animator->GetPlayRecord()->m_FrameData;
        // The old time has to be saved before the step is added. With a time of 0.04 and a delta
        // of 0.02 the frame then spans 0.04 to 0.06; in the other order it would span nothing.
        frame.m_LastTime = frame.m_Time;
        frame.m_Time += delta;
        frame.m_UpdateId = m_UpdateId;
        // Nothing here walks the graph, so the caller must list the clip playables below the root.
        // A clip left out would keep its old time. This comes before the passes because they
        // evaluate at the time set here.
        for (AnimationClipPlayable* clip : clips)
            clip->PrepareFrame(frame, nullptr);
        DirectorBindingList entries(MemLabel::TempAlloc);
        entries.push_back({m_Animator->GetPlayRecord(), m_Animator, 0, &root, 0});
        // The update pass evaluates the graph and the evaluate pass writes the results back, so
        // the order matters and both must be given the same entries.
        Animator::AnimatorUpdatePass(entries);
        Animator::AnimatorEvaluatePass(entries);
    }
    Vector3f ChildPosition() const { return m_Child->GetTransform().GetLocalPosition(); }

    // Playables and avatars are both made from this allocator. As a fixture member it is still
    // alive after the base TearDown, when the humanoid fixture frees its avatar.
    vorbelt::memory::VorbeltAllocator m_Allocator{MemLabel::Animation};
    std::vector<AnimationPlayable*> m_Graphs;
    GameObject* m_Root = nullptr;
    GameObject* m_Child = nullptr;
    Animator* m_Animator = nullptr;
    Camera* m_Camera = nullptr;
    uint32_t m_UpdateId = 0;
    std::unique_ptr<animation_test::JobsAndDirector> m_World;
};

TEST_P(AnimatorEvaluationTest, OneClipMovesTheChildAlongItsCurve)
{
    CurveClip clip(1.0f, true);
    AnimationClipPlayable* playable = MakeClip(clip.clip);
    Play(*playable);
    // The first frame has a delta of 0 and so evaluates the clip's start. Comparisons are made at
    // frames 0, 15 and 30, near 0, 0.3 and 0.6 s, which covers the start and two times reached by
    // many small steps.
    for (int32_t frame = 0; frame <= 30; ++frame)
    {
        Frame(*playable, {playable}, frame == 0 ? 0.0f : kFrameStep);
        if (frame % 15 != 0)
            continue;
        SCOPED_TRACE(frame);
        // Uses the time the playable holds, not frame * kFrameStep. Adding 0.02f repeatedly rounds
        // differently from one multiplication, and the bitwise comparison below would notice.
        const std::vector<float> expected = clip.Sample(playable->m_Time);
        const Vector3f position = ChildPosition();
        // Compares bits, so there is no tolerance and even a zero of the wrong sign fails. This is
        // what shows that the worker count does not change the result.
        EXPECT_EQ(0, std::memcmp(&expected[0], &position.x, sizeof(float)));
        EXPECT_EQ(0, std::memcmp(&expected[1], &position.y, sizeof(float)));
        EXPECT_EQ(0, std::memcmp(&expected[2], &position.z, sizeof(float)));
        EXPECT_EQ(expected[3], m_Camera->GetDepth());
    }
    EXPECT_EQ(0u, m_Animator->GetRuntimeFlags());
    EXPECT_FALSE(m_Animator->IsFirstEvaluation());
}

// Animators below one root may write the same transforms, and the one later
// in the pass wins, whatever the workers. Here an outer and a nested Animator
// animate the same grandchild below each of eight roots, the outer one first
// in the pass for half of them.
TEST_P(AnimatorEvaluationTest, AnimatorsBelowOneRootWriteInPassOrder)
{
    constexpr int32_t kRoots = 8;
    // The two paths name the same transform, seen from the outer Animator and from the nested one.
    // The scales differ so that the winner can be told apart: at t = 0.06 the outer clip gives x =
    // 0.06 and the inner one 0.12.
    CurveClip outerClip(1.0f, false, false, "Child/Child");
    CurveClip innerClip(2.0f, false, false, "Child");
    std::vector<GameObject*> roots;
    std::vector<Transform*> targets;
    std::vector<Animator*> animators;
    std::vector<AnimationClipPlayable*> playables;
    for (int32_t i = 0; i < kRoots; ++i)
    {
        GameObject* root = CreateGameObjectWithComponents("Outer", "Transform", "Animator", nullptr);
        GameObject* middle = CreateGameObjectWithComponents("Child", "Transform", "Animator", nullptr);
        GameObject* target = CreateGameObjectWithComponents("Child", "Transform", nullptr);
        middle->GetTransform().SetParent(&root->GetTransform());
        target->GetTransform().SetParent(&middle->GetTransform());
        roots.push_back(root);
        targets.push_back(&target->GetTransform());
        // Slot 0 is the outer Animator and slot 1 the nested one, and the clips below use the same
        // slots, so one index k picks a matching pair.
        Animator* pair[2] = {static_cast<Animator*>(root->GetComponentAtIndex(1)), static_cast<Animator*>(middle->GetComponentAtIndex(1))};
        AnimationClipPlayable* clips[2] = {MakeClip(outerClip.clip), MakeClip(innerClip.clip)};
        // Even roots enter the outer Animator first, odd roots the nested one. Both lists grow
        // together, so root i owns places 2i and 2i + 1, and the later one is the writer expected
        // to win.
        const int32_t first = i % 2;
        for (int32_t k : {first, 1 - first})
        {
            // Does by hand what Play does, because Play is bound to the fixture's own Animator.
            // TearDown still releases these graphs.
            m_Graphs.push_back(clips[k]);
            pair[k]->Play(clips[k]->GetHandle(), nullptr);
            ASSERT_TRUE(pair[k]->IsInitialized());
            animators.push_back(pair[k]);
            playables.push_back(clips[k]);
        }
    }
    DirectorBindingList entries(MemLabel::Default);
    for (uint32_t frame = 1; frame <= 3; ++frame)
    {
        animation_test::AdvanceAnimators(animators, playables, kFrameStep, frame, entries);
        Animator::AnimatorUpdatePass(entries);
        Animator::AnimatorEvaluatePass(entries);
    }
    for (int32_t i = 0; i < kRoots; ++i)
    {
        SCOPED_TRACE(i);
        // The outer Animator comes last in the pass for odd roots.
        CurveClip& last = i % 2 == 0 ? innerClip : outerClip;
        const std::vector<float> expected = last.Sample(playables[static_cast<size_t>(2 * i + 1)]->m_Time);
        const Vector3f position = targets[static_cast<size_t>(i)]->GetLocalPosition();
        // Reads x, y and z as three adjacent floats. The clips here carry no depth curve, so the
        // sample has exactly three entries.
        EXPECT_EQ(0, std::memcmp(expected.data(), &position.x, 3 * sizeof(float)));
    }
    // These hierarchies are not below the fixture's root, so TearDown would not reach them.
    // Destroying them here also keeps the order of Animators before graphs.
    for (GameObject* root : roots)
        DestroyObjectHighLevel(root, true);
}

TEST_P(AnimatorEvaluationTest, MixerWeightsTheClipsAgainstTheDefaults)
{
    CurveClip first(1.0f, true);
    CurveClip second(2.0f, false);
    // Set before Play, so that 5 is the camera's value when the Animator binds it and becomes the
    // default that fills in for the clip without a depth curve.
    m_Camera->SetDepth(5.0f);
    AnimationMixerPlayable* mixer = AnimationMixerPlayable::Create(m_Allocator, 16);
    AnimationClipPlayable* a = MakeClip(first.clip);
    AnimationClipPlayable* b = MakeClip(second.clip);
    for (AnimationClipPlayable* clip : {a, b})
    {
        // Adds an empty input at the end, which Connect then fills; the index is the input count
        // minus one. Clip a becomes input 0 and b input 1, matching the weights set below.
        mixer->SetInputConnection(nullptr, -1);
        ASSERT_TRUE(Playable::Connect(clip, mixer, 0, mixer->GetInputCount() - 1));
    }
    mixer->SetInputWeight(0, 0.25f);
    mixer->SetInputWeight(1, 0.75f);
    Play(*mixer);
    for (int32_t frame = 0; frame < 10; ++frame)
        Frame(*mixer, {a, b}, kFrameStep);
    // Ten steps put both clips near 0.2 s. There x is 0.25 * 0.2 + 0.75 * 0.4 = 0.35, and the
    // depth is 0.25 * 2 + 0.75 * 5 = 4.25. Leaving the second clip out of the depth altogether
    // would give a different number, so the default's share is really tested.
    const std::vector<float> sa = first.Sample(a->m_Time);
    const std::vector<float> sb = second.Sample(b->m_Time);
    EXPECT_FLOAT_EQ(0.25f * sa[0] + 0.75f * sb[0], ChildPosition().x);
    EXPECT_FLOAT_EQ(0.25f * sa[1] + 0.75f * sb[1], ChildPosition().y);
    EXPECT_FLOAT_EQ(0.25f * sa[3] + 0.75f * 5.0f, m_Camera->GetDepth()) << "the second clip leaves the depth at its default";
}

TEST_P(AnimatorEvaluationTest, CullingModesKeepThePassesOff)
{
    CurveClip clip(1.0f, true);
    AnimationClipPlayable* playable = MakeClip(clip.clip);
    // The mode is set before Rebind and Play so that it already holds for the first frame.
    m_Animator->m_CullingMode = 2;
    m_Animator->Rebind(false); // no renderer: invisible
    Play(*playable);
    ASSERT_FALSE(m_Animator->IsVisible());
    // The first frame evaluates once (the first evaluation), then nothing.
    Frame(*playable, {playable}, kFrameStep);
    // The depth written by the one evaluation allowed while hidden, about 0.2 at 0.02 s. Frame
    // keeps advancing the clip, so any later write would change this value.
    const float first = m_Camera->GetDepth();
    for (int32_t frame = 0; frame < 5; ++frame)
        Frame(*playable, {playable}, kFrameStep);
    EXPECT_EQ(first, m_Camera->GetDepth()) << "mode 2 while invisible runs neither pass";

    // Mode 1: pass A runs but nothing is written back.
    m_Animator->m_CullingMode = 1;
    // Taken after the switch to mode 1 and before any frame in that mode. Five more steps would
    // move x by about 0.1 if the pose were written back.
    const Vector3f before = ChildPosition();
    for (int32_t frame = 0; frame < 5; ++frame)
        Frame(*playable, {playable}, kFrameStep);
    EXPECT_EQ(before.x, ChildPosition().x);
    EXPECT_EQ(first, m_Camera->GetDepth());

    // Visible again: both passes.
    m_Animator->SetVisible(true);
    // The clip's time ran on while hidden. This is the twelfth step, so the time is near 0.24 and
    // the depth near 2.4: the Animator shows the current time and does not resume where it was
    // hidden.
    Frame(*playable, {playable}, kFrameStep);
    EXPECT_EQ(clip.Sample(playable->m_Time)[3], m_Camera->GetDepth());
}

TEST_P(AnimatorEvaluationTest, EventRequestsReachTheFiringInOrder)
{
    CurveClip clip(1.0f, true, true);
    // Events sit at both ends of a looping clip, the case where one instant could fire twice: the
    // end at 1.0 and the start of the next cycle.
    clip.clip.m_Events.push_back({0.0f});
    clip.clip.m_Events.push_back({0.5f});
    clip.clip.m_Events.push_back({1.0f});
    AnimationClipPlayable* playable = MakeClip(clip.clip);
    playable->m_EventStateInfo.m_Speed = 1.0f;
    Play(*playable);

    // The callback captures nothing, so what it records must live in statics. They outlast the
    // test body, and the test runs once per worker count in one process, hence the clearing below.
    static std::vector<int32_t> s_Fired;
    static uint32_t s_FlagsDuringEvents = 0;
    s_Fired.clear();
    // The callback belongs to the class and not to one Animator, so it stays installed for
    // whatever runs next until it is set back to null.
    Animator::SetAnimationEventCallback(
        [](Animator& animator, const AnimationClip&, int32_t index, const AnimationEventRequest&)
        {
            s_Fired.push_back(index);
            s_FlagsDuringEvents = animator.GetRuntimeFlags();
            return true;
        });
    // Frames of 0.2 s from 0 to 1.4: across the loop boundary at 1.0.
    for (int32_t frame = 0; frame < 7; ++frame)
        Frame(*playable, {playable}, 0.2f);
    Animator::SetAnimationEventCallback(nullptr);
    // Entering fires the event at 0; 0.5; the end at 1.0; then 0 of the
    // second cycle is the same instant as the end and does not fire again.
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), s_Fired);
    // Tests for equality and not for a single bit, so it also shows that no other runtime flag was
    // set while the last event fired.
    EXPECT_EQ(static_cast<uint32_t>(Animator::kFiringEvents), s_FlagsDuringEvents);
    EXPECT_TRUE(m_Animator->GetPendingEvents().empty());
    EXPECT_EQ(0u, m_Animator->GetRuntimeFlags());
}

TEST_P(AnimatorEvaluationTest, AThrowingEventClearsTheFiringFlag)
{
    CurveClip clip(1.0f, true);
    // Lies inside the first step, 0 to 0.02, so a single frame is enough to reach the callback.
    clip.clip.m_Events.push_back({0.01f});
    AnimationClipPlayable* playable = MakeClip(clip.clip);
    playable->m_EventStateInfo.m_Speed = 1.0f;
    Play(*playable);
    // The return type is spelled out because the body only throws; without it the lambda would
    // return void and not fit a callback that returns bool.
    Animator::SetAnimationEventCallback([](Animator&, const AnimationClip&, int32_t, const AnimationEventRequest&) -> bool
                                        { throw std::runtime_error("event"); });
    // The exception has to travel out of the pass to the caller, not be swallowed there.
    // EXPECT_THROW catches it, so the callback below is still reset.
    EXPECT_THROW(Frame(*playable, {playable}, kFrameStep), std::runtime_error);
    Animator::SetAnimationEventCallback(nullptr);
    EXPECT_EQ(0u, m_Animator->GetRuntimeFlags());
}

TEST_P(AnimatorEvaluationTest, NoScriptMessageRunsWhileAnEvaluationJobIsInFlight)
{
    constexpr int32_t kAnimators = 8;
    CurveClip clip(1.0f, true);
    // Four steps of 0.02 reach 0.08. The first event falls in frame 1 and the second in frame 3
    // (0.04 to 0.06), so each Animator fires twice and eight of them fire 16 times.
    clip.clip.m_Events.push_back({0.01f});
    clip.clip.m_Events.push_back({0.05f});
    std::vector<GameObject*> roots;
    std::vector<Animator*> animators;
    std::vector<JobWatchPlayable*> playables;
    for (int32_t i = 0; i < kAnimators; ++i)
    {
        // Fixes the indices used below: Animator 1, probe 2. Each object has its own probe, so
        // calls can be checked per Animator.
        GameObject* root = CreateGameObjectWithComponents("Watched", "Transform", "Animator", "AnimatorMoveProbe", nullptr);
        auto* animator = static_cast<Animator*>(root->GetComponentAtIndex(1));
        auto* playable = AnimationPlayable::CreateThrough<JobWatchPlayable>(m_Allocator, 16);
        // MakeClip creates the plain clip playable, so the watching subclass is created and set up
        // by hand, with Init before the clip is attached.
        playable->Init(nullptr, 0);
        playable->SetClip(&clip.clip);
        playable->m_EventStateInfo.m_Speed = 1.0f;
        m_Graphs.push_back(playable);
        animator->Play(playable->GetHandle(), nullptr);
        ASSERT_TRUE(animator->IsInitialized());
        roots.push_back(root);
        animators.push_back(animator);
        playables.push_back(playable);
    }
    static int32_t s_Events = 0;
    s_Events = 0;
    // Left over from an earlier run otherwise, since the counter is a class static and the test
    // runs once for each worker count.
    AnimatorMoveProbe::s_MessagesDuringJobs = 0;
    Animator::SetAnimationEventCallback(
        [](Animator&, const AnimationClip&, int32_t, const AnimationEventRequest&)
        {
            ++s_Events;
            if (AnimatorMoveProbe::s_JobsInFlight.load() != 0)
                ++AnimatorMoveProbe::s_MessagesDuringJobs;
            return true;
        });
    for (int32_t frame = 0; frame < 4; ++frame)
    {
        DirectorBindingList entries(MemLabel::TempAlloc);
        // All eight Animators go into one list, so the passes handle them as a batch and there are
        // evaluation jobs of some while messages of others could be sent. With a single Animator
        // such an overlap would be harder to provoke.
        animation_test::AdvanceAnimators(animators, playables, kFrameStep, ++m_UpdateId, entries);
        Animator::AnimatorUpdatePass(entries);
        Animator::AnimatorEvaluatePass(entries);
    }
    Animator::SetAnimationEventCallback(nullptr);
    EXPECT_EQ(2 * kAnimators, s_Events);
    for (GameObject* root : roots)
        EXPECT_EQ(4, static_cast<AnimatorMoveProbe*>(root->GetComponentAtIndex(2))->calls);
    // The point of the test: neither an event callback nor a move handler saw a job in flight. The
    // two counts above make sure messages were really sent, since zero would otherwise prove
    // nothing.
    EXPECT_EQ(0, AnimatorMoveProbe::s_MessagesDuringJobs.load());
    for (GameObject* root : roots)
        DestroyObjectHighLevel(root, true);
}

TEST_P(AnimatorEvaluationTest, ZeroVelocityLeavesTheTransformUntouched)
{
    CurveClip clip(1.0f, true);
    AnimationClipPlayable* playable = MakeClip(clip.clip);
    // Root motion is switched on although the clip has no motion curves, so the root's velocity is
    // zero. The exact comparisons below then show that applying it neither resets nor shifts the
    // position.
    m_Animator->m_ApplyRootMotion = true;
    m_Root->GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    Play(*playable);
    for (int32_t frame = 0; frame < 3; ++frame)
        Frame(*playable, {playable}, kFrameStep);
    const Vector3f position = m_Root->GetTransform().GetPosition();
    EXPECT_EQ(1.0f, position.x);
    EXPECT_EQ(2.0f, position.y);
    EXPECT_EQ(3.0f, position.z);
    EXPECT_EQ(0.0f, m_Animator->GetRootMotion().velocity.x);
}

// Motion curves: the motion transform's position x goes from 0 to 2 over the
// clip's second, the rotation stays identity.
struct MotionClip
{
    // Placed above the clip for the same reason as in CurveClip: the clip points into these bytes
    // and must be destroyed first.
    vorbelt_test::VorbeltBlob blob;
    AnimationClip clip{MemLabel::BaseObject, kCreateObjectDefault};

    // childCurve: the child's position follows the motion, (2 t, 1, 0).
    explicit MotionClip(bool childCurve = false)
    {
        vorbelt_test::ClipDescription description;
        description.denseCurveCount = childCurve ? 10 : 7;
        description.denseFrameCount = 2;
        description.denseSampleRate = 1.0f;
        // Two frames, one per second, of seven values: position x, y, z, then the quaternion x, y,
        // z, w. Only x differs, from 0 to 2, so half a second gives x = 1. The trailing 1 of each
        // frame is the w of the identity rotation.
        description.denseSamples = {0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 1};
        // Replaces the whole table with ten values per frame, the child's position first: (0, 1,
        // 0) and then (2, 1, 0). The constant y of 1 lets a test see that parts not moved by the
        // motion survive.
        if (childCurve)
            description.denseSamples = {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 1, 0, 2, 0, 0, 0, 0, 0, 1};
        blob = vorbelt_test::WriteClip(description);
        // The blob exposes its root as const, but the curve indices have to be filled in after
        // writing. This must be done before the clip is given the constant.
        auto& constant = const_cast<vorbelt::ClipConstant&>(blob.Root<vorbelt::ClipConstant>());
        // Points the seven motion slots at their curves. With the child's three curves in front,
        // slot 0 reads curve 3 and slot 6 reads curve 9; without them slot and curve are the same
        // number.
        for (int32_t slot = 0; slot < 7; ++slot)
            constant.m_HumanCurveIndex[slot] = childCurve ? slot + 3 : slot;
        dynamic_array<GenericBinding> bindings(MemLabel::Animation);
        if (childCurve)
            bindings.push_back(Binding(Crc("Child"), kBindTransformPosition, 4));
        // The names follow the sample order, position before rotation and w last, and come after
        // the child's binding as their curves come after the child's.
        for (const char* name : {"MotionT.x", "MotionT.y", "MotionT.z", "MotionQ.x", "MotionQ.y", "MotionQ.z", "MotionQ.w"})
            bindings.push_back(Binding(0, Crc(name), 95));
        clip.SetRuntimeClip(&constant, blob.bytes.size(), std::move(bindings));
    }
};

TEST_P(AnimatorEvaluationTest, MotionCurvesMoveTheAnimatorsTransform)
{
    MotionClip clip;
    AnimationClipPlayable* playable = MakeClip(clip.clip);
    m_Animator->m_ApplyRootMotion = true;
    Play(*playable);
    ASSERT_TRUE(m_Animator->GetEvaluationConstants().rootMotion);
    // A frame of length 0 evaluates the start without moving anything. The ten steps that follow
    // cover 0.5 s, which at 2 units a second moves the root by 1.
    Frame(*playable, {playable}, 0.0f);
    for (int32_t frame = 0; frame < 10; ++frame)
        Frame(*playable, {playable}, 0.05f);
    EXPECT_NEAR(1.0f, m_Root->GetTransform().GetPosition().x, 1e-4f);
    EXPECT_NEAR(2.0f, m_Animator->GetRootMotion().velocity.x, 1e-3f);
    EXPECT_EQ(0.0f, m_Root->GetTransform().GetPosition().y);
    // Without avatar the root pose still lives in the avatar memory.
    const vorbelt::AvatarState* memory = m_Animator->GetAvatarMemory();
    ASSERT_NE(nullptr, memory);
    // Exact equality: the root pose in the avatar memory and the transform must hold the same
    // number, not two separately accumulated ones.
    EXPECT_EQ(m_Root->GetTransform().GetPosition().x, memory->m_AvatarX.t.x);

    // Moved from outside, the root carries on from there.
    m_Root->GetTransform().SetPosition(Vector3f(5, 0, 0));
    // Motion is applied as a step from where the transform is now: 5 + 2 * 0.05 = 5.1. An Animator
    // that wrote its own accumulated position would put the root back near 1.1.
    Frame(*playable, {playable}, 0.05f);
    EXPECT_NEAR(5.1f, m_Root->GetTransform().GetPosition().x, 1e-4f);
    EXPECT_EQ(m_Root->GetTransform().GetPosition().x, memory->m_AvatarX.t.x);

    // Without applying, the transform stays where it is.
    m_Animator->m_ApplyRootMotion = false;
    Frame(*playable, {playable}, 0.05f);
    EXPECT_NEAR(5.1f, m_Root->GetTransform().GetPosition().x, 1e-4f);
}

// The change mask says what the root takes from the transform: position,
// rotation (both read together) and, with bit 8, the lossy scale.
TEST_P(AnimatorEvaluationTest, ATransformChangeReadsWhatItsMaskNames)
{
    CurveClip clip(1.0f, false);
    Play(*MakeClip(clip.clip));
    ASSERT_TRUE(m_Animator->IsInitialized());
    // The cast lets the test overwrite the root pose with marker values and then see which parts
    // OnTransformChanged refreshes.
    auto* memory = const_cast<vorbelt::AvatarState*>(m_Animator->GetAvatarMemory());
    ASSERT_NE(nullptr, memory);
    Transform& root = m_Root->GetTransform();
    // The quaternion has unit length (0.36 + 0.64 = 1), so the rotation read back is not altered
    // by normalising. Position, rotation and scale all differ from the markers used below.
    root.SetPositionAndRotation(Vector3f(1, 2, 3), Quaternionf(0, 0.6f, 0, 0.8f));
    root.SetLocalScale(Vector3f(2, 3, 4));
    EXPECT_EQ(4.0f, memory->m_AvatarX.s.z) << "the transform's own message carries the scale";
    const Vector3f position = root.GetPosition();
    const Quaternionf rotation = root.GetRotation();
    const Vector3f scale = root.GetLossyScale();
    struct Row
    {
        int32_t mask;
        bool position, rotation, scale;
    };
    // Covers each bit alone, bits 1 and 2 together, and no bit at all. 0x1B is 1 + 2 + 8 + 16, so
    // the last row also shows that a further bit does not disturb the three parts.
    for (const Row& row : {Row{0, false, false, false}, Row{1, true, false, false}, Row{2, false, true, false}, Row{3, true, true, false},
                           Row{8, false, false, true}, Row{0x1B, true, true, true}})
    {
        SCOPED_TRACE(row.mask);
        // Reset for each row, so a part refreshed by the row before cannot pass for one refreshed
        // now. Untouched parts keep 9 for the position, (1, 0, 0, 0) for the rotation and 7 for
        // the scale.
        memory->m_AvatarX = {{9, 9, 9, 0}, {1, 0, 0, 0}, {7, 7, 7, 1}};
        m_Animator->OnTransformChanged(row.mask);
        const vorbelt::TRS& x = memory->m_AvatarX;
        EXPECT_EQ(row.position ? position.x : 9.0f, x.t.x);
        EXPECT_EQ(row.position ? position.z : 9.0f, x.t.z);
        // The marker rotation has 0 in both y and w, while the transform's has about 0.6 and 0.8,
        // so the two cases cannot be confused.
        EXPECT_EQ(row.rotation ? rotation.y : 0.0f, x.q.y);
        EXPECT_EQ(row.rotation ? rotation.w : 0.0f, x.q.w);
        EXPECT_EQ(row.scale ? scale.y : 7.0f, x.s.y);
    }
}

TEST_P(AnimatorEvaluationTest, TheRootMotionNodeKeepsItsPlaceUnderTheMovingRoot)
{
    // The avatar names "Child" its root motion node: the motion is taken out
    // of the child's curve, which moves with the motion.
    vorbelt_test::VorbeltBlob skeleton = vorbelt_test::WriteSkeleton({-1, 0}, {0, Crc("Child")});
    vorbelt::TRS defaultX[2] = {vorbelt::TRS::Identity(), vorbelt::TRS::Identity()};
    vorbelt::SkeletonPose defaultPose{2, {}};
    defaultPose.m_X.Set(defaultX);
    const vorbelt::SkeletonConstant& nodes = skeleton.Root<vorbelt::SkeletonConstant>();
    // The same skeleton is passed a second time together with index 1, the node of "Child", which
    // makes that node the root motion node. The avatar comes from m_Allocator and is freed at the
    // end of the test.
    vorbelt::AvatarConstant* avatar =
        vorbelt::NewAvatarConstant(&nodes, &defaultPose, nullptr, nullptr, &nodes, 1, vorbelt::TRS::Identity(), m_Allocator);
    for (const bool named : {false, true})
    {
        SCOPED_TRACE(named ? "a root motion node" : "no avatar");
        MotionClip clip(true);
        AnimationClipPlayable* playable = MakeClip(clip.clip);
        m_Animator->m_ApplyRootMotion = true;
        // Set before Play, so that the bindings are built with this round's avatar, or with none.
        m_Animator->SetAvatarConstant(named ? avatar : nullptr, nullptr);
        // The first round leaves the root at 0.5, so the second starts from the origin again and
        // both can expect the same distance.
        m_Root->GetTransform().SetPosition(Vector3f(0, 0, 0));
        Play(*playable);
        Frame(*playable, {playable}, 0.0f);
        for (int32_t frame = 0; frame < 5; ++frame)
            Frame(*playable, {playable}, 0.05f);
        EXPECT_NEAR(0.5f, m_Root->GetTransform().GetPosition().x, 1e-4f) << "the root moves either way";
        // Five steps of 0.05 s move the motion by 0.5. Without an avatar the child also gets 0.5
        // from its own curve, on top of the moving root. With the node named, the motion is taken
        // out again: 0.5 - 0.5 = 0.
        EXPECT_NEAR(named ? 0.0f : 0.5f, ChildPosition().x, 1e-5f);
        EXPECT_NEAR(1.0f, ChildPosition().y, 1e-6f) << "what the motion does not move stays";
        m_Animator->Rebind(false);
    }
    // The Animator has to let go of the avatar before its memory is freed on the next line.
    m_Animator->SetAvatarConstant(nullptr, nullptr);
    vorbelt::FreeAvatarConstant(avatar, m_Allocator);
}

TEST_P(AnimatorEvaluationTest, ARigidbody2DConsumesTheRootMotion)
{
    MotionClip clip;
    AnimationClipPlayable* playable = MakeClip(clip.clip);
    m_Animator->m_ApplyRootMotion = true;
    auto* body = static_cast<Rigidbody2D*>(AddComponentByName(*m_Root, "Rigidbody2D", nullptr));
    ASSERT_NE(nullptr, body);
    ASSERT_NE(nullptr, body->GetBody()) << "the 2D world makes the body";
    // A kinematic body is not driven by forces such as gravity, so a change of its position comes
    // from the motion it is given.
    body->SetBodyType(Rigidbody2D::kKinematic);
    Play(*playable);
    Frame(*playable, {playable}, 0.0f);
    for (int32_t frame = 0; frame < 10; ++frame)
        Frame(*playable, {playable}, 0.05f);
    // Ten steps of 0.05 s at 2 units a second make 1. The body has moved while the transform is
    // still at 0, which shows that the motion went to one of them and was not applied twice.
    EXPECT_NEAR(1.0f, body->GetBody()->GetPosition().x, 1e-4f) << "the body moved by the motion";
    EXPECT_EQ(0.0f, m_Root->GetTransform().GetPosition().x) << "the Animator left the transform to the body";
}

TEST_P(AnimatorEvaluationTest, AnEventThatTearsTheAnimatorDownEndsItsPass)
{
    // Two clip playables under a mixer: two requests, one event each.
    CurveClip clip(1.0f, true);
    clip.clip.m_Events.push_back({0.01f});
    AnimationMixerPlayable* mixer = AnimationMixerPlayable::Create(m_Allocator, 16);
    std::vector<AnimationClipPlayable*> clips = {MakeClip(clip.clip), MakeClip(clip.clip)};
    for (AnimationClipPlayable* playable : clips)
    {
        playable->m_EventStateInfo.m_Speed = 1.0f;
        mixer->SetInputConnection(nullptr, -1);
        ASSERT_TRUE(Playable::Connect(playable, mixer, 0, mixer->GetInputCount() - 1));
        // Both clips get the weight 0.5, so both take part in the evaluation and each raises a
        // request for its event.
        mixer->SetInputWeight(mixer->GetInputCount() - 1, 0.5f);
    }
    // A marker the depth curve cannot produce, as its values run from 0 to 10. If the pass still
    // wrote back after the teardown, the depth would be near 0.2.
    m_Camera->SetDepth(-1.0f);
    Play(*mixer);
    static int32_t s_Calls = 0;
    s_Calls = 0;
    Animator::SetAnimationEventCallback(
        [](Animator& animator, const AnimationClip&, int32_t, const AnimationEventRequest&)
        {
            ++s_Calls;
            // Drops the Animator's bindings while its own pass is firing events. After the
            // callback returns, the pass must notice this and touch neither the remaining request
            // nor the write-back.
            animator.ClearBindings();
            return true;
        });
    Frame(*mixer, clips, kFrameStep);
    Animator::SetAnimationEventCallback(nullptr);
    EXPECT_EQ(1, s_Calls) << "the second request is skipped";
    EXPECT_EQ(-1.0f, m_Camera->GetDepth()) << "nothing written back";
    EXPECT_EQ(0u, m_Animator->GetRuntimeFlags());
}

TEST_P(AnimatorEvaluationTest, AComponentHandlingOnAnimatorMoveTakesTheRootMotion)
{
    MotionClip clip;
    AnimationClipPlayable* playable = MakeClip(clip.clip);
    m_Animator->m_ApplyRootMotion = true;
    // Added to the Animator's own object, where the move message is delivered and where the probe
    // looks for the Animator.
    auto* probe = static_cast<AnimatorMoveProbe*>(AddComponentByName(*m_Root, "AnimatorMoveProbe", nullptr));
    ASSERT_NE(nullptr, probe);
    Play(*playable);
    for (int32_t frame = 0; frame < 5; ++frame)
        Frame(*playable, {playable}, 0.05f);
    EXPECT_EQ(5, probe->calls);
    // During the message exactly the root-motion flag is set; the equality would fail if the
    // event-firing flag were still on.
    EXPECT_EQ(static_cast<uint32_t>(Animator::kApplyingRootMotion), probe->flags);
    EXPECT_EQ(0.0f, m_Root->GetTransform().GetPosition().x) << "the handler suppresses the built-in motion";
    EXPECT_GT(m_Animator->GetRootMotion().velocity.x, 0.0f) << "the motion is there for the handler";

    // Switched on after five good frames, so the throw happens in a pass that has worked before,
    // and the flag check below is about the exception path alone.
    probe->throws = true;
    EXPECT_THROW(Frame(*playable, {playable}, 0.05f), std::runtime_error);
    EXPECT_EQ(0u, m_Animator->GetRuntimeFlags()) << "a throwing handler clears the root-motion flag";
}

// The engine's road: the frame loop runs the director's phases, whose prepare
// walk advances the clip and whose phases 3 and 4 run the Animator's passes.
class AnimatorFrameLoopTest : public AnimatorEvaluationTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because it creates the director, whose phases the frame
        // loop runs.
        AnimatorEvaluationTest::SetUp();
        SetGlobalTimeManager(&m_Time);
        PlayerLoopServices services;
        services.isWorldPlaying = [] { return true; };
        SetPlayerLoopServices(services);
        // Takes the fake clock's start value as the baseline. Without it the first LoopFrame would
        // not measure a plain step; with it, eleven frames of 0.02 s add up to the 0.22 s expected
        // further down.
        m_Time.Update();
    }
    // The objects are destroyed while the time manager is still installed. Then the global pointer
    // is cleared, because it points at a member that ends with the fixture, and the services are
    // put back to their defaults for later tests.
    void TearDown() override
    {
        AnimatorEvaluationTest::TearDown();
        SetGlobalTimeManager(nullptr);
        SetPlayerLoopServices(PlayerLoopServices{});
    }
    // The order matters: the clock moves, the time manager turns that into a delta, and the loop
    // then runs with it. Calling the first two without PlayerLoop changes the time but runs no
    // pass.
    void LoopFrame(double seconds)
    {
        m_Clock.Advance(seconds);
        m_Time.Update();
        PlayerLoop();
    }

    // Declared before the time manager, which takes its address on construction, so the clock is
    // built first and destroyed last.
    FakeRealClock m_Clock{100.0};
    TimeManager m_Time{&m_Clock};
};

TEST_P(AnimatorFrameLoopTest, TheDirectorsPhasesDriveTheAnimator)
{
    CurveClip clip(1.0f, true);
    AnimationClipPlayable* playable = MakeClip(clip.clip);
    Play(*playable);
    for (int32_t frame = 0; frame < 10; ++frame)
        LoopFrame(0.02);
    // Keeps the comparisons below from passing for nothing: at time 0 the curves give a depth and
    // an x of 0, which an Animator that never ran could match.
    EXPECT_GT(playable->m_Time, 0.0f) << "the prepare walk advanced the clip";
    EXPECT_EQ(clip.Sample(playable->m_Time)[3], m_Camera->GetDepth());
    const std::vector<float> sample = clip.Sample(playable->m_Time);
    const Vector3f position = ChildPosition();
    EXPECT_EQ(0, std::memcmp(&sample[0], &position.x, sizeof(float)));
}

TEST_P(AnimatorFrameLoopTest, BecomingVisibleRunsBothPassesAtOnce)
{
    CurveClip clip(1.0f, true);
    AnimationClipPlayable* playable = MakeClip(clip.clip);
    m_Animator->m_CullingMode = 2;
    m_Animator->Rebind(false);
    Play(*playable);
    for (int32_t frame = 0; frame < 5; ++frame)
        LoopFrame(0.02);
    // The value left by the first evaluation while hidden. Five more loop frames then advance the
    // clip but must not change it.
    const float hidden = m_Camera->GetDepth();
    for (int32_t frame = 0; frame < 5; ++frame)
        LoopFrame(0.02);
    EXPECT_EQ(hidden, m_Camera->GetDepth()) << "invisible in mode 2: no pass";
    // A paused frame: time scale 0.
    director_testing::TimeSettings paused;
    paused.timeScale = 0.0f;
    // Transfer loads the settings into the time manager. The clock then advances and the time is
    // updated without PlayerLoop, so a later change of the depth can come only from SetVisible.
    m_Time.Transfer(paused);
    m_Clock.Advance(0.02);
    m_Time.Update();
    ASSERT_EQ(0.0f, m_Time.GetDeltaTime());
    m_Animator->SetVisible(true);
    EXPECT_EQ(hidden, m_Camera->GetDepth()) << "a frame delta of 0 runs no catch-up";
    // Back to invisible, so that the next SetVisible(true) is again a change from hidden to
    // visible.
    m_Animator->SetVisible(false);
    // Default settings, which replace the time scale of 0, so the next update gives a delta other
    // than zero.
    director_testing::TimeSettings running;
    m_Time.Transfer(running);
    m_Clock.Advance(0.02);
    m_Time.Update();
    m_Animator->SetVisible(true);
    // No loop frame ran since the hidden value was read for the last time, so SetVisible itself
    // ran the passes. The line below adds that it used the clip's current time and not the one at
    // which the Animator was hidden.
    EXPECT_NE(hidden, m_Camera->GetDepth()) << "both passes ran on becoming visible";
    EXPECT_EQ(clip.Sample(playable->m_Time)[3], m_Camera->GetDepth());
}

TEST_P(AnimatorFrameLoopTest, UpdateMode2StepsByTheUnscaledDelta)
{
    director_testing::TimeSettings settings;
    // Pulls the two clocks apart. On scaled time the eleven frames would leave the clip at 0.11
    // and the root at 0.22, half of what is expected below.
    settings.timeScale = 0.5f;
    m_Time.Transfer(settings);
    MotionClip clip;
    AnimationClipPlayable* playable = MakeClip(clip.clip);
    m_Animator->m_ApplyRootMotion = true;
    m_Animator->m_UpdateMode = 2;
    Play(*playable);
    for (int32_t frame = 0; frame < 11; ++frame)
        LoopFrame(0.02);
    // Eleven frames of 0.02 s unscaled (0.01 s scaled) at 2 units a second.
    EXPECT_NEAR(0.44f, m_Root->GetTransform().GetPosition().x, 1e-3f);
    EXPECT_NEAR(0.22f, playable->m_Time, 1e-4f) << "the unscaled clock plays the clip";
}

// Runs this fixture's own tests with 1 and with 4 workers. The tests written for the base fixture
// are not repeated here, since gtest ties a TEST_P to the fixture it names.
INSTANTIATE_TEST_SUITE_P(Workers, AnimatorFrameLoopTest, ::testing::Values(1, 4));

// ---- A humanoid without a transform hierarchy ----

// The hand-built humanoid as the Animator's avatar; five of its bones are
// direct children of the Animator, the rest were stripped.
class AnimatorHumanoidTest : public AnimatorEvaluationTest
{
protected:
    // Runs in step with kExposedNames: the same index gives a bone and the name of its transform.
    // DirectPose returns its results in this order too, so index 1 is the left hand, which the
    // skin pose check relies on.
    static constexpr int32_t kExposedBones[] = {vorbelt::kHead, vorbelt::kLeftHand, vorbelt::kRightHand, vorbelt::kLeftFoot,
                                                vorbelt::kRightFoot};
    static constexpr const char* kExposedNames[] = {"Head", "LeftHand", "RightHand", "LeftFoot", "RightFoot"};

    void SetUp() override
    {
        AnimatorEvaluationTest::SetUp();
        m_Figure = vorbelt_test::WriteHumanFigure();
        m_Avatar = vorbelt::NewAvatarConstant(&m_Figure->Skeleton(), &m_Figure->ReferencePose(), nullptr, &m_Figure->Human(), nullptr, -1,
                                              vorbelt::TRS::Identity(), m_Allocator);
        // One name hash for each skeleton node. Placeholder names such as "Node7" match no
        // transform, which is how the stripped bones are represented; the loop below replaces the
        // five exposed ones.
        m_NodeNames.resize(m_Figure->NodeCount());
        for (uint32_t node = 0; node < m_Figure->NodeCount(); ++node)
            m_NodeNames[node] = Crc(("Node" + std::to_string(node)).c_str());
        for (size_t i = 0; i < std::size(kExposedBones); ++i)
        {
            m_NodeNames[static_cast<size_t>(m_Figure->Node(kExposedBones[i]))] = Crc(kExposedNames[i]);
            GameObject* bone = CreateGameObjectWithComponents(kExposedNames[i], "Transform", nullptr);
            bone->GetTransform().SetParent(&m_Root->GetTransform());
            m_Exposed.push_back(&bone->GetTransform());
        }
        // The avatar's id table points straight into m_NodeNames, so the vector must not grow or
        // be freed while the avatar is in use. That is why it is a member and is filled before
        // this line.
        m_Avatar->m_AuxiliaryIDs.m_Count = static_cast<uint32_t>(m_NodeNames.size());
        m_Avatar->m_AuxiliaryIDs.m_Data.Set(m_NodeNames.data());
        // Set before the avatar is assigned and before any test calls Play, so that the bindings
        // are built for the stripped case.
        m_Animator->m_HasTransformHierarchy = false;
        m_Animator->SetAvatarConstant(m_Avatar, nullptr);
    }
    // The base fixture destroys the Animator and the graphs first; only then can the avatar they
    // use be freed.
    void TearDown() override
    {
        AnimatorEvaluationTest::TearDown();
        vorbelt::FreeAvatarConstant(m_Avatar, m_Allocator);
    }

    // The human passes called directly for muscle values, then each exposed
    // bone's global transform: what the Animator's transforms must show.
    std::vector<vorbelt::TRS> DirectPose(float dof18, float dof39) { return DirectPose(m_Figure, m_Avatar, dof18, dof39, true); }

public:
    // Or, without exposedGlobals, the retargeted local pose of every node.
    static std::vector<vorbelt::TRS> DirectPose(const std::unique_ptr<vorbelt_test::HumanFigure>& figure, vorbelt::AvatarConstant* avatar,
                                                float dof18, float dof39, bool exposedGlobals)
    {
        // Static and public, with its own allocator, so that a test of another fixture can use it
        // with its own figure and avatar. The result does not depend on the Animator's state,
        // which makes it a reference to compare with.
        vorbelt::memory::VorbeltAllocator allocator(MemLabel::Animation);
        vorbelt::AvatarFrameInput* input = vorbelt::NewAvatarFrameInput(allocator);
        vorbelt::AvatarState* state = vorbelt::NewAvatarState(allocator);
        vorbelt::AvatarScratch* scratch = vorbelt::NewAvatarScratch(*avatar, allocator);
        vorbelt::AvatarResult* result = vorbelt::NewAvatarResult(*avatar, true, allocator);
        // The muscle values go straight into the human pose, taking the place of a sampled clip.
        // They must be there before the solve, which is the first pass to read the pose.
        vorbelt::MusclePose& pose = *result->m_HumanPose;
        pose.m_BodyDof[18] = dof18;
        pose.m_BodyDof[39] = dof39;
        // The passes build on each other: solve, then IK, then retarget, and the avatar pose read
        // below is the result of the last one. They share state and scratch memory, so they cannot
        // be reordered.
        vorbelt::HumanPassSolve(*avatar, *input, *result, *state, *scratch, true);
        vorbelt::HumanPassIK(*avatar, *result, *state, *scratch, true);
        vorbelt::HumanPassRetarget(*avatar, *result, *state, *scratch);
        std::vector<vorbelt::TRS> global(figure->NodeCount());
        // A view without memory of its own: it points at the vector above, which has to be sized
        // before and must not be resized while the view is used.
        vorbelt::SkeletonPose view{figure->NodeCount(), {}};
        view.m_X.Set(global.data());
        // The exposed bones hang directly under the Animator, so their local transforms must equal
        // the bones' global ones in the skeleton. A local pose relative to a stripped parent would
        // put them in the wrong place.
        vorbelt::PoseLocalToGlobal(figure->Skeleton(), *result->m_AvatarPose, view);
        std::vector<vorbelt::TRS> out;
        // For a full hierarchy the local pose is what counts, since there each bone's parent is a
        // transform too. In that case the list of bones below is empty and its loop adds nothing.
        if (!exposedGlobals)
            out.assign(result->m_AvatarPose->m_X.Get(), result->m_AvatarPose->m_X.Get() + result->m_AvatarPose->m_Count);
        for (int32_t bone :
             exposedGlobals ? std::vector<int32_t>(std::begin(kExposedBones), std::end(kExposedBones)) : std::vector<int32_t>())
            out.push_back(global[static_cast<size_t>(figure->Node(bone))]);
        // Everything returned has been copied into out by now, so the pass memory can be freed.
        vorbelt::FreeAvatarResult(result, allocator);
        vorbelt::FreeAvatarScratch(scratch, allocator);
        vorbelt::FreeAvatarState(state, allocator);
        vorbelt::FreeAvatarFrameInput(input, allocator);
        return out;
    }

protected:
    std::unique_ptr<vorbelt_test::HumanFigure> m_Figure;
    vorbelt::AvatarConstant* m_Avatar = nullptr;
    std::vector<uint32_t> m_NodeNames;
    std::vector<Transform*> m_Exposed;
};

// Two body muscles over one second: 0.4 t and 0.3 t.
struct MuscleClip
{
    vorbelt_test::VorbeltBlob blob;
    AnimationClip clip{MemLabel::BaseObject, kCreateObjectDefault};

    MuscleClip()
    {
        // At 0.3 s, where the tests stop, the two curves give 0.12 and 0.09. Differing slopes make
        // a swap of the two muscles visible.
        vorbelt_test::ClipDescription description;
        description.denseCurveCount = 2;
        description.denseFrameCount = 31;
        description.denseSampleRate = 30.0f;
        description.stopTime = 1.0f;
        for (uint32_t frame = 0; frame < 31; ++frame)
        {
            const float t = static_cast<float>(frame) / 30.0f;
            description.denseSamples.push_back(0.4f * t);
            description.denseSamples.push_back(0.3f * t);
        }
        blob = vorbelt_test::WriteClip(description);
        auto& constant = const_cast<vorbelt::ClipConstant&>(blob.Root<vorbelt::ClipConstant>());
        // Connects the two curves to body muscles 18 and 39, the same entries of m_BodyDof that
        // DirectPose fills. If one side changes, the other has to follow.
        constant.m_HumanCurveIndex[42 + 18] = 0;
        constant.m_HumanCurveIndex[42 + 39] = 1;
        dynamic_array<GenericBinding> bindings(MemLabel::Animation);
        bindings.push_back(Binding(0, Crc("Muscle18"), Animator::kClassID));
        bindings.push_back(Binding(0, Crc("Muscle39"), Animator::kClassID));
        clip.SetRuntimeClip(&constant, blob.bytes.size(), std::move(bindings));
    }
};

TEST_P(AnimatorHumanoidTest, TheHumanPassesPoseTheExposedTransforms)
{
    MuscleClip clip;
    AnimationClipPlayable* playable = MakeClip(clip.clip);
    Play(*playable);
    ASSERT_TRUE(m_Animator->IsHumanoidEvaluation());
    const std::vector<vorbelt::TRS> rest = DirectPose(0.0f, 0.0f);
    // Sixteen frames of which the first has length 0, so the clip ends near 0.3 s, with the
    // muscles away from their rest value.
    for (int32_t frame = 0; frame <= 15; ++frame)
        Frame(*playable, {playable}, frame == 0 ? 0.0f : kFrameStep);
    ASSERT_TRUE(m_Animator->IsSkeletonPoseOutputReady());
    std::vector<float> muscles(2);
    const vorbelt::ClipConstant& constant = clip.blob.Root<vorbelt::ClipConstant>();
    // Samples at the playable's time directly. The clip does not loop and this time is well before
    // its end, so no wrapping is needed.
    vorbelt::SampleDenseClip(constant.m_Curves->m_DenseClip, muscles.data(), static_cast<float>(playable->m_Time));
    const std::vector<vorbelt::TRS> expected = DirectPose(muscles[0], muscles[1]);
    float moved = 0.0f;
    for (size_t i = 0; i < m_Exposed.size(); ++i)
    {
        SCOPED_TRACE(kExposedNames[i]);
        const Vector3f p = m_Exposed[i]->GetLocalPosition();
        const Quaternionf q = m_Exposed[i]->GetLocalRotation();
        EXPECT_NEAR(expected[i].t.x, p.x, 1e-5f);
        EXPECT_NEAR(expected[i].t.y, p.y, 1e-5f);
        EXPECT_NEAR(expected[i].t.z, p.z, 1e-5f);
        // q and -q are the same rotation, so the test takes the absolute value of the dot product,
        // which is 1 for equal unit quaternions of either sign.
        EXPECT_NEAR(1.0f, std::fabs(expected[i].q.x * q.x + expected[i].q.y * q.y + expected[i].q.z * q.z + expected[i].q.w * q.w), 1e-5f);
        // Keeps the largest movement of any exposed bone from the rest pose. Without the check
        // after the loop, the test would also pass if the muscles had no effect on both sides.
        moved = std::max(moved, std::fabs(p.x - rest[i].t.x) + std::fabs(p.y - rest[i].t.y) + std::fabs(p.z - rest[i].t.z));
    }
    EXPECT_GT(moved, 1e-3f) << "the muscles move a limb";
    // The skin pose job reads the same skeleton: the left hand relative to
    // the root, which stays at the origin.
    const uint16_t hand = static_cast<uint16_t>(m_Figure->Node(vorbelt::kLeftHand));
    float matrix[16];
    // Allocated from the heap with the temporary job label, as a scheduled job's record would be,
    // and not touched again after the call. It asks for one bone, without bind poses, relative to
    // the root.
    auto* record = static_cast<SkinPoseJobRecord*>(MallocWithLabel(sizeof(SkinPoseJobRecord), MemLabel::TempJobAlloc, 8));
    *record = {m_Animator, &hand, 0, 1, nullptr, 0, matrix};
    SkinPoseJob(record);
    // Elements 12 and 13 hold the translation's x and y. As the root stays at the origin, the hand
    // relative to it equals the global pose at index 1.
    EXPECT_NEAR(expected[1].t.x, matrix[12], 1e-5f);
    EXPECT_NEAR(expected[1].t.y, matrix[13], 1e-5f);
    EXPECT_EQ(0u, m_Animator->GetRuntimeFlags());
}

TEST_P(AnimatorHumanoidTest, TheAvatarRootTakesTheAnimatorsLossyScale)
{
    m_Root->GetTransform().SetLocalScale(Vector3f(2.0f, 3.0f, 0.5f));
    MuscleClip clip;
    AnimationClipPlayable* playable = MakeClip(clip.clip);
    Play(*playable);
    ASSERT_TRUE(m_Animator->IsInitialized());
    const vorbelt::AvatarState* memory = m_Animator->GetAvatarMemory();
    ASSERT_NE(nullptr, memory);
    const Vector3f lossy = m_Root->GetTransform().GetLossyScale();
    // The checks come before each Frame: the first looks at the memory as Play left it, the later
    // ones at what an evaluation left. So the scale must be there at once and must not be
    // overwritten by a pass.
    for (int32_t frame = 0; frame <= 2; ++frame)
    {
        EXPECT_EQ(lossy.x, memory->m_AvatarX.s.x) << frame;
        EXPECT_EQ(lossy.y, memory->m_AvatarX.s.y) << frame;
        EXPECT_EQ(lossy.z, memory->m_AvatarX.s.z) << frame;
        Frame(*playable, {playable}, frame == 0 ? 0.0f : kFrameStep);
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, AnimatorHumanoidTest, ::testing::Values(1, 4));

// With a hierarchy: every node of the humanoid is a transform below the
// Animator, named by its path; the human passes pose them all, and a curve on
// a human bone writes nothing.
TEST_P(AnimatorEvaluationTest, AHumanoidHierarchyTakesTheRetargetedPose)
{
    std::unique_ptr<vorbelt_test::HumanFigure> figure = vorbelt_test::WriteHumanFigure();
    const vorbelt::SkeletonConstant& skeleton = figure->Skeleton();
    // Indexed by skeleton node, so nodes[node] can be compared with entry node of the reference
    // pose.
    const std::vector<Transform*> nodes = animation_test::BuildHumanoidHierarchy(skeleton, m_Root->GetTransform());
    vorbelt::AvatarConstant* avatar = vorbelt::NewAvatarConstant(&skeleton, &figure->ReferencePose(), nullptr, &figure->Human(), nullptr,
                                                                 -1, vorbelt::TRS::Identity(), m_Allocator);
    m_Animator->SetAvatarConstant(avatar, nullptr);
    MuscleClip clip;
    AnimationClipPlayable* playable = MakeClip(clip.clip);
    Play(*playable);
    ASSERT_TRUE(m_Animator->IsHumanoidEvaluation());
    for (int32_t frame = 0; frame <= 15; ++frame)
        Frame(*playable, {playable}, frame == 0 ? 0.0f : kFrameStep);
    std::vector<float> muscles(2);
    vorbelt::SampleDenseClip(clip.blob.Root<vorbelt::ClipConstant>().m_Curves->m_DenseClip, muscles.data(),
                             static_cast<float>(playable->m_Time));
    const std::vector<vorbelt::TRS> expected = AnimatorHumanoidTest::DirectPose(figure, avatar, muscles[0], muscles[1], false);
    const std::vector<vorbelt::TRS> rest = AnimatorHumanoidTest::DirectPose(figure, avatar, 0.0f, 0.0f, false);
    float moved = 0.0f;
    for (uint32_t node = 1; node < skeleton.m_NodeCount; ++node)
    {
        SCOPED_TRACE(node);
        const Vector3f p = nodes[node]->GetLocalPosition();
        const Quaternionf q = nodes[node]->GetLocalRotation();
        EXPECT_NEAR(expected[node].t.x, p.x, 1e-5f);
        EXPECT_NEAR(expected[node].t.y, p.y, 1e-5f);
        EXPECT_NEAR(expected[node].t.z, p.z, 1e-5f);
        EXPECT_NEAR(1.0f,
                    std::fabs(expected[node].q.x * q.x + expected[node].q.y * q.y + expected[node].q.z * q.z + expected[node].q.w * q.w),
                    1e-5f);
        // Measured on rotations here and not on positions, because these are local poses: a muscle
        // turns a joint, while the bone's offset from its parent need not change.
        moved = std::max(moved, std::fabs(q.x - rest[node].q.x) + std::fabs(q.y - rest[node].q.y) + std::fabs(q.z - rest[node].q.z));
    }
    EXPECT_GT(moved, 1e-3f) << "the muscles turn a joint";
    // The avatar is taken away and the Animator rebound before the free below, since TearDown
    // still destroys the Animator afterwards.
    m_Animator->SetAvatarConstant(nullptr, nullptr);
    m_Animator->Rebind(false);
    vorbelt::FreeAvatarConstant(avatar, m_Allocator);
}

// ---- The module interface and the skin pose job ----

class AnimatorSkeletonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Root = CreateGameObjectWithComponents("Root", "Transform", "Animator", nullptr);
        m_Animator = static_cast<Animator*>(m_Root->GetComponentAtIndex(1));
        // A chain of three nodes, each the child of the one before, named by path hash. "Hips" is
        // therefore index 1 and "Hips/Spine" index 2, the numbers the tests expect.
        m_Skeleton = vorbelt_test::WriteSkeleton({-1, 0, 1}, {0, Crc("Hips"), Crc("Hips/Spine")});
        m_Constant = vorbelt::NewAvatarConstant(&m_Skeleton.Root<vorbelt::SkeletonConstant>(), nullptr, nullptr, nullptr, nullptr, -1,
                                                vorbelt::TRS::Identity(), m_Allocator);
    }
    void TearDown() override
    {
        DestroyObjectHighLevel(m_Root, true);
        vorbelt::FreeAvatarConstant(m_Constant, m_Allocator);
    }
    // Builds the job's argument on the heap. A null bindPoses leaves the bind pose out, noRoot set
    // to 1 gives global matrices, and out needs room for 16 floats per bone.
    static SkinPoseJobRecord* Record(Animator& animator, const uint16_t* bones, int32_t count, float* out, const float* bindPoses,
                                     int32_t noRoot)
    {
        auto* record = static_cast<SkinPoseJobRecord*>(MallocWithLabel(sizeof(SkinPoseJobRecord), MemLabel::TempJobAlloc, 8));
        *record = {&animator, bones, 0, count, bindPoses, noRoot, out};
        return record;
    }

    vorbelt::memory::VorbeltAllocator m_Allocator{MemLabel::Animation};
    vorbelt_test::VorbeltBlob m_Skeleton;
    vorbelt::AvatarConstant* m_Constant = nullptr;
    GameObject* m_Root = nullptr;
    Animator* m_Animator = nullptr;
};

TEST_F(AnimatorSkeletonTest, TheModuleInstallsItsInterfaceAndSkinHook)
{
    IAnimation* module = GetIAnimation();
    ASSERT_NE(nullptr, module);
    // Compares addresses, so the module must hand out the Animator's own fence; a copy would not
    // show later changes.
    EXPECT_EQ(&m_Animator->GetEvaluationFence(), module->GetAnimatorFence(*m_Animator));
    EXPECT_EQ(&SkinPoseJob, GetSkinPoseJobHook());
    EXPECT_EQ(nullptr, module->GetAnimatorFence(*m_Root)) << "not an Animator";
}

TEST_F(AnimatorSkeletonTest, BoneIndicesFromTheAvatarSkeleton)
{
    IAnimation& module = *GetIAnimation();
    // Any named object with an identifier stands for the avatar asset.
    GameObject* avatar = CreateGameObjectWithComponents("Hero", "Transform", nullptr);
    // The missing name sits in the middle, so one call can show a hit, the miss and an entry never
    // reached. The 7s in the output mark what was not written.
    const uint32_t hashes[] = {Crc("Hips/Spine"), Crc("Missing"), Crc("Hips")};
    uint16_t out[3] = {7, 7, 7};
    m_Animator->SetAvatarConstant(m_Constant, avatar);
    {
        // Lives in its own block so that this capture has ended before the second one starts
        // further down.
        LogCapture log;
        EXPECT_FALSE(module.GetSkeletonBoneIndices(*m_Animator, hashes, 1, out)) << "a hierarchy has real bones";
        EXPECT_TRUE(LogCapture::Entries().empty());
    }
    m_Animator->m_HasTransformHierarchy = false;
    // A count of 0 succeeds and reads no hash. The call after it starts at the third hash, "Hips",
    // and must yield 1.
    EXPECT_TRUE(module.GetSkeletonBoneIndices(*m_Animator, hashes, 0, out));
    EXPECT_TRUE(module.GetSkeletonBoneIndices(*m_Animator, hashes + 2, 1, out));
    EXPECT_EQ(1, out[0]);
    LogCapture log;
    EXPECT_FALSE(module.GetSkeletonBoneIndices(*m_Animator, hashes, 3, out));
    EXPECT_EQ(2, out[0]);
    EXPECT_EQ(0xFFFF, out[1]) << "-1 at the first miss";
    EXPECT_EQ(7, out[2]) << "the search stops there";
    ASSERT_EQ(1u, LogCapture::Entries().size());
    EXPECT_EQ("The input bones do not match the skeleton of the Avatar(Hero).\nPlease check if the Avatar is generated in optimized mode, "
              "or if the Avatar is valid for the attached SkinnedMeshRenderer.",
              LogCapture::Entries()[0].message);
    m_Animator->SetAvatarConstant(nullptr, nullptr);
    // The avatar is checked even for a count of 0: the same request succeeded above while the
    // avatar was set.
    EXPECT_FALSE(module.GetSkeletonBoneIndices(*m_Animator, hashes, 0, out)) << "no avatar skeleton";
    DestroyObjectHighLevel(avatar, true);
}

TEST_F(AnimatorSkeletonTest, SkinPoseJobMatrices)
{
    const uint16_t bones[] = {1, 2};
    float out[32];
    std::fill(std::begin(out), std::end(out), 9.0f);
    LogCapture log;
    SkinPoseJob(Record(*m_Animator, bones, 0, out, nullptr, 0));
    EXPECT_EQ(9.0f, out[0]) << "a bone count of 0 writes nothing";
    EXPECT_TRUE(LogCapture::Entries().empty());

    // No pose has been set yet. The job logs one error and still fills both bones with identity
    // matrices, so the caller never reads unset memory.
    SkinPoseJob(Record(*m_Animator, bones, 2, out, nullptr, 0));
    ASSERT_EQ(1u, LogCapture::Entries().size());
    EXPECT_EQ("no animated pose. thread failure.", LogCapture::Entries()[0].message);
    // Within 16 floats the diagonal of a 4x4 matrix lies at 0, 5, 10 and 15, the multiples of 5.
    // The remainder by 16 repeats that for the second bone.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ((i % 16) % 5 == 0 ? 1.0f : 0.0f, out[i]) << i;

    // Root at (1, 0, 0) turned 90 degrees about z; bone 1 at (1, 2, 0) with
    // the same turn; its bind pose moves by (0, 0, 3).
    const float half = std::sqrt(0.5f);
    vorbelt::TRS pose[3] = {vorbelt::TRS::Identity(), vorbelt::TRS::Identity(), vorbelt::TRS::Identity()};
    pose[0].t = {1, 0, 0, 0};
    pose[0].q = {0, 0, half, half};
    pose[1].t = {1, 2, 0, 0};
    pose[1].q = {0, 0, half, half};
    m_Animator->SetSkeletonGlobalPose(pose, 3);
    float bind[32] = {};
    // Two identity matrices one after the other, with diagonals at 0 to 15 and 16 to 31. Element
    // 14 below is the z translation of the first.
    for (int k : {0, 5, 10, 15, 16, 21, 26, 31})
        bind[k] = 1.0f;
    bind[14] = 3.0f;
    // The bone lies (0, 2, 0) from the root. Turning that back by 90 degrees about z gives (2, 0,
    // 0), and the equal turns cancel. The bind pose then adds 3 in z.
    SkinPoseJob(Record(*m_Animator, bones, 1, out, bind, 0));
    // root inverse x global: no turn, translation (2, 0, 0) in the root's frame; then the bind pose's z.
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 3, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], out[i], 1e-6f) << i;
    // Same bone with noRoot set and no bind pose: the translation is now the bone's own global (1,
    // 2), not the (2, 0) seen from the root.
    SkinPoseJob(Record(*m_Animator, bones, 1, out, nullptr, 1));
    EXPECT_NEAR(1.0f, out[12], 1e-6f) << "without the root: the global matrix";
    EXPECT_NEAR(2.0f, out[13], 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Workers, AnimatorEvaluationTest, ::testing::Values(1, 4));
} // namespace
