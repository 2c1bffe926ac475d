// The animation playables over hand-built float clips: the clip playable's
// time, advance state and event requests, the mixer's and the layer mixer's
// blends, forwarding through pass-through playables, and the graph queries.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationPlayable.h"
#include "Runtime/Animation/Tests/Common/AnimationPlayableFixture.h"
#include "Runtime/Animation/Tests/Common/AnimationTestBindings.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/Vorbelt/Avatar.h"
#include "Runtime/Vorbelt/ValueArray.h"
#include "Runtime/Animation/Tests/Common/AnimationTestEnvironment.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/VorbeltWriter.h"

namespace
{
// Initialised with the other namespace-scope objects, so the environment is created before any
// test body runs. The pointer itself is not read again here.
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new animation_test::AnimationTestEnvironment());

using animation_test::FloatClip;
using animation_test::FloatEvaluation;

// Ownership is split in two. Playables from Make are released through the roots, so a playable
// must be a root, hang below one, or be released by the test itself. Pass-through nodes are
// deleted one by one from their own list.
class AnimationPlayableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pool is shared by the whole process. Remembering who created it keeps TearDown from
        // destroying a pool that was there before this test.
        m_OwnsPool = !PlayableNodePool::IsCreated();
        if (m_OwnsPool)
            PlayableNodePool::Create();
    }
    void TearDown() override
    {
        // Roots are released while the pass-through nodes still exist, because a root's inputs can
        // lead through them. Deleting those nodes first could leave the graph pointing at freed
        // memory.
        for (AnimationPlayable* root : m_Roots)
            root->ReleaseRecursive(m_Allocator);
        for (Playable* playable : m_PassThrough)
            KORVA_DELETE(playable, MemLabel::Director);
        // The pool goes last, after the playables are gone, and only if SetUp created it.
        if (m_OwnsPool)
            PlayableNodePool::Destroy();
    }

    // Pass root = true only for a playable that no other root reaches. One that is connected below
    // a root is released with that root, and listing it as well would release it twice.
    template <class T> T* Make(bool root = false)
    {
        T* playable = T::Create(m_Allocator, 16);
        if (root)
            m_Roots.push_back(playable);
        return playable;
    }
    // The playable refers to the caller's clip by address, so the FloatClip has to stay alive as
    // long as the playable is evaluated.
    AnimationClipPlayable* MakeClip(FloatClip& clip, bool root = false)
    {
        AnimationClipPlayable* playable = Make<AnimationClipPlayable>(root);
        playable->SetClip(&clip.clip);
        return playable;
    }
    // A forwarding playable whose port 0 holds the source (or nothing).
    Playable* PassThrough(Playable* source)
    {
        auto* playable = KORVA_NEW(Playable, MemLabel::Director);
        playable->Init(nullptr, 3);
        m_PassThrough.push_back(playable);
        // Index -1 appends a port. Both branches therefore leave one input port, and an empty
        // chain has a port 0 holding null rather than no port at all.
        if (source != nullptr)
            Playable::Connect(source, playable, 0, -1);
        else
            playable->SetInputConnection(nullptr, -1);
        return playable;
    }
    // Adds one weighted input to the target. A null source leaves the new port empty but still
    // gives it its weight.
    static void Connect(Playable* source, Playable* target, float weight)
    {
        // The port is appended empty first, so its index is the new count minus one: the first
        // call on a fresh mixer fills port 0, the second port 1.
        target->SetInputConnection(nullptr, -1);
        const int32_t port = target->GetInputCount() - 1;
        if (source != nullptr)
        {
            // A link is recorded at both ends, the source's output 0 and the target's input port,
            // so both calls have to succeed.
            EXPECT_TRUE(source->SetOutputConnection(target, 0));
            EXPECT_TRUE(target->SetInputConnection(source, port));
        }
        target->SetInputWeight(port, weight);
    }

    // Make and TearDown share this allocator, so a playable is released through the one it was
    // created with.
    vorbelt::memory::VorbeltAllocator m_Allocator{MemLabel::Animation};
    std::vector<AnimationPlayable*> m_Roots;
    std::vector<Playable*> m_PassThrough;
    bool m_OwnsPool = false;
};

// The step a playable sees is now minus last: Frame(1, 0.0, 0.25) is a step of 0.25 in update 1.
// The remaining fields keep their defaults.
FrameData Frame(uint32_t updateId, double last, double now)
{
    FrameData frame;
    frame.m_UpdateId = updateId;
    frame.m_LastTime = last;
    frame.m_Time = now;
    return frame;
}

// The expected time is the speed times the sum of the deltas, with each update id counted once.
// The advance state is 0 while nothing has moved, 1 after the first moving update and 2 from the
// second on.
TEST_F(AnimationPlayableTest, ClipPlayableAdvancesByItsSpeedOncePerUpdate)
{
    FloatClip clip(1, {{0, 1.0f}}, 2.0f);
    struct Row
    {
        const char* name;
        uint32_t playState;
        float speed;
        // Prepared in this order on one playable. The expectations hold for the state after the
        // last frame.
        std::vector<FrameData> frames;
        float time;
        uint32_t advanceState;
        uint32_t eventFlags;
    };
    // Two frames with id 1 give 0.25, not 0.5, since a playable reached twice in one update must
    // not advance twice. Speed -1 over two steps of 0.25 ends at -0.5, so the time is not stopped
    // at zero.
    const std::vector<Row> rows = {
        {"paused keeps its time", 0, 1.0f, {Frame(1, 0.0, 0.5)}, 0.0f, 0, 128},
        {"two walks in one update advance once", 1, 1.0f, {Frame(1, 0.0, 0.25), Frame(1, 0.0, 0.25)}, 0.25f, 1, 1},
        {"speed 2 doubles the delta", 1, 2.0f, {Frame(1, 0.0, 0.25)}, 0.5f, 1, 1},
        {"speed -1 goes back", 1, -1.0f, {Frame(1, 0.0, 0.25), Frame(2, 0.25, 0.5)}, -0.5f, 2, 128},
        {"later frames set 128", 1, 1.0f, {Frame(1, 0.0, 0.1), Frame(2, 0.1, 0.2), Frame(3, 0.2, 0.3)}, 0.3f, 2, 128},
        {"zero deltas keep the state 0", 1, 1.0f, {Frame(1, 0.0, 0.0), Frame(2, 0.0, 0.0)}, 0.0f, 0, 128},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A fresh playable for each row, as the time, the advance state and the last update id
        // would otherwise carry over.
        AnimationClipPlayable* playable = MakeClip(clip, true);
        playable->SetPlayState(row.playState);
        playable->m_Speed = row.speed;
        for (const FrameData& frame : row.frames)
            playable->PrepareFrame(frame, nullptr);
        // Compared with a float tolerance because three steps of 0.1 need not add up to exactly
        // 0.3.
        EXPECT_FLOAT_EQ(row.time, playable->m_Time);
        EXPECT_EQ(row.advanceState, playable->m_AdvanceState);
        EXPECT_EQ(row.eventFlags, playable->m_EventFlags);
    }
}

TEST_F(AnimationPlayableTest, ClipPlayableEventRequestsMapTimesIntoTheClip)
{
    // The length of 2 matters below: times past it are mapped back into the clip, and the cycle is
    // then added again.
    FloatClip looping(1, {{0, 1.0f}}, 2.0f, true);
    // The request carries an interval and not a fired event: going from 1.9 to 2.3 passes neither
    // 0.5 nor 2.5, yet a request is expected below.
    looping.clip.m_Events.push_back({0.5f});
    AnimationClipPlayable* playable = MakeClip(looping, true);
    playable->m_EventStateInfo.m_Speed = 1.0f;
    AnimationEventList events(MemLabel::TempJobAlloc);

    // Zero deltas: no request.
    playable->PrepareFrame(Frame(1, 0.0, 0.0), nullptr);
    // The weight is 1 here, so the missing step alone is what suppresses the request.
    playable->CollectAnimationEvents(events, 1.0f);
    EXPECT_TRUE(events.empty());

    // From 1.9 to 2.3: the current time maps to 0.3 one cycle on, one length
    // goes back on.
    playable->SetTime(1.9);
    // A new update id is needed, or the frame would count as a second walk of update 1. The step
    // of 0.4 moves the time from 1.9 to 2.3 and leaves 1.9 as the previous time.
    playable->PrepareFrame(Frame(2, 0.0, 0.4), nullptr);
    // The zero-delta update did not count as an advance, so this is still the first one.
    ASSERT_EQ(1u, playable->m_AdvanceState);
    // Cleared after PrepareFrame, which sets the flags itself. Left as entered, the previous time
    // would be shifted and would not be 1.9.
    playable->SetClipEventFlags(AnimationClipPlayable::kNoEventFlags);
    playable->CollectAnimationEvents(events, 1.0f);
    ASSERT_EQ(1u, events.size());
    EXPECT_FLOAT_EQ(1.9f, events[0].previousTime);
    // Past the clip's length of 2 on purpose: 0.3 plus one length keeps the interval running
    // forwards, where 1.9 to 0.3 would run backwards.
    EXPECT_FLOAT_EQ(2.3f, events[0].time);
    EXPECT_EQ(&looping.clip, events[0].clip);
    EXPECT_FLOAT_EQ(1.0f, events[0].speed);
    EXPECT_FLOAT_EQ(1.0f, events[0].clipWeight);

    // Entering moves the previous time back a little, so an event at the
    // start fires; weight 0 without the entered flag reports nothing.
    events.clear();
    playable->SetClipEventFlags(AnimationClipPlayable::kEnteredThisUpdate);
    // Two calls are needed: the second one turns the 0 set by the first into the previous time,
    // giving the interval 0 to 0.1.
    playable->SetTime(0.0);
    playable->SetTime(0.1);
    // Weight 0 still yields a request because the entered flag is set. The previous time of 0
    // becomes -1e-6, so an event at exactly 0 lies inside the interval.
    playable->CollectAnimationEvents(events, 0.0f);
    ASSERT_EQ(1u, events.size());
    EXPECT_FLOAT_EQ(-1e-6f, events[0].previousTime);
    events.clear();
    // Times and weight stay as they were, so the flag alone makes the difference.
    playable->SetClipEventFlags(AnimationClipPlayable::kNoEventFlags);
    playable->CollectAnimationEvents(events, 0.0f);
    EXPECT_TRUE(events.empty());
}

TEST_F(AnimationPlayableTest, ClipDurationComesFromTheClipOnly)
{
    FloatClip clip(1, {{0, 1.0f}}, 2.5f);
    AnimationClipPlayable* playable = Make<AnimationClipPlayable>(true);
    // Capturing starts before SetClip, so a warning raised while the clip's own duration is stored
    // would show up.
    LogCapture log;
    playable->SetClip(&clip.clip);
    EXPECT_DOUBLE_EQ(2.5, playable->GetDuration());
    EXPECT_TRUE(LogCapture::Entries().empty()) << "SetClip stores the duration without the warning";
    // The call is refused: the duration stays at 2.5 and exactly one message is logged.
    playable->SetDuration(7.0);
    EXPECT_DOUBLE_EQ(2.5, playable->GetDuration());
    ASSERT_EQ(1u, LogCapture::Entries().size());
    EXPECT_EQ("Cannot set duration on AnimationClipPlayable, the duration is inherited from its AnimationClip",
              LogCapture::Entries()[0].message);
    // Without a clip there is nothing to inherit, and the duration falls back to 0 instead of
    // keeping 2.5.
    playable->SetClip(nullptr);
    EXPECT_DOUBLE_EQ(0.0, playable->GetDuration());
    EXPECT_EQ(Playable::kCannotChangeInputs, playable->GetApiRestrictions());
}

// Values: 0 animated by both clips, 1 by the first only; defaults 10 and 20.
TEST_F(AnimationPlayableTest, MixerBlendsByWeightAndFillsMissingWeightFromDefaults)
{
    // Value 1 is what tells the inputs apart: the second clip has no curve for it, so that input
    // contributes the default 20.
    FloatClip first(2, {{0, 4.0f}, {1, 8.0f}});
    FloatClip second(2, {{0, 2.0f}});
    struct Row
    {
        const char* name;
        std::vector<float> weights; // first, then second when there are two
        bool additive;
        float value0;
        float value1;
    };
    // Worked out, the rows expect 4 and 8, then 2 + 5 = 7 and 4 + 10 = 14, then 2 and 4, and last
    // 1 + 1.5 = 2.5 and 2 + 15 = 17. In the last row the weights already sum to 1, so nothing is
    // filled in from the defaults.
    const std::vector<Row> rows = {
        {"one input of weight 1 evaluates directly", {1.0f}, false, 4.0f, 8.0f},
        {"weight 0.5 fills the rest from the default", {0.5f}, false, 0.5f * 4.0f + 0.5f * 10.0f, 0.5f * 8.0f + 0.5f * 20.0f},
        {"under an additive layer no default is added", {0.5f}, true, 0.5f * 4.0f, 0.5f * 8.0f},
        {"0.25 and 0.75 give the weighted sum", {0.25f, 0.75f}, false, 0.25f * 4.0f + 0.75f * 2.0f, 0.25f * 8.0f + 0.75f * 20.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        FloatEvaluation evaluation({10.0f, 20.0f});
        // Both clips are added for every row, even where one is connected, so that the values keep
        // the same indices.
        evaluation.Add(first);
        evaluation.Add(second);
        auto* mixer = Make<AnimationMixerPlayable>(true);
        Connect(MakeClip(first), mixer, row.weights[0]);
        if (row.weights.size() > 1)
            Connect(MakeClip(second), mixer, row.weights[1]);
        AnimationEvaluationInput input;
        // Tells the mixer that its result will be added to something. Filling the missing weight
        // from the defaults would then add them a second time.
        input.additive = row.additive;
        EXPECT_EQ(1u, evaluation.Evaluate(*mixer, input, true));
        EXPECT_FLOAT_EQ(row.value0, evaluation.Value(0));
        EXPECT_FLOAT_EQ(row.value1, evaluation.Value(1));
    }
}

TEST_F(AnimationPlayableTest, MixerOfEmptyPassThroughInputs)
{
    FloatEvaluation evaluation({10.0f, 20.0f});
    auto* twoEmpty = Make<AnimationMixerPlayable>(true);
    Connect(PassThrough(nullptr), twoEmpty, 0.5f);
    Connect(PassThrough(nullptr), twoEmpty, 0.5f);
    // The mask starts fully set, so the two false results below prove that the mixer cleared it.
    vorbelt::FillValueArrayMask(*evaluation.workspace->m_ValueMask, 1);
    // The weights add up to 1, but no clip stands behind them: the evaluation returns 0, against 1
    // for the connected mixers above.
    EXPECT_EQ(0u, evaluation.Evaluate(*twoEmpty));
    EXPECT_FALSE(evaluation.Animated(0));
    EXPECT_FALSE(evaluation.Animated(1));

    // A single empty chain of weight 1 leaves the output as it was.
    auto* oneEmpty = Make<AnimationMixerPlayable>(true);
    Connect(PassThrough(nullptr), oneEmpty, 1.0f);
    // ProcessAnimation is called directly, so nothing but the mixer touches the workspace between
    // the values set here and the checks.
    AnimationEvaluationOutput output{evaluation.workspace, 0};
    vorbelt::FillValueArrayMask(*evaluation.workspace->m_ValueMask, 1);
    // A value of 3 differs from the default 10, so a mixer that wrote defaults would be noticed.
    evaluation.workspace->m_Values->m_FloatValues[0] = 3.0f;
    oneEmpty->ProcessAnimation(evaluation.constants, {}, output);
    EXPECT_TRUE(evaluation.Animated(0));
    EXPECT_FLOAT_EQ(3.0f, evaluation.Value(0));
}

TEST_F(AnimationPlayableTest, LayersOverrideOrAddByTheirWeights)
{
    FloatClip base(2, {{0, 4.0f}});
    FloatClip layer(2, {{0, 8.0f}, {1, 6.0f}});
    struct Row
    {
        const char* name;
        float weight;
        bool additive;
        float value0;
        float value1;
    };
    // An overriding layer moves the value below towards its own: 4 and 8 at 0.5 give 6, and 20 and
    // 6 give 13. An additive layer adds its weighted value: 4 + 0.5 * 8 = 8 and 20 + 0.5 * 6 = 23.
    const std::vector<Row> rows = {
        {"an overriding layer of weight 1 wins", 1.0f, false, 8.0f, 6.0f},
        {"an overriding layer of 0.5 gives the mean", 0.5f, false, 6.0f, 20.0f + 0.5f * (6.0f - 20.0f)},
        {"an additive layer of 0.5 adds half", 0.5f, true, 4.0f + 4.0f, 20.0f + 3.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        FloatEvaluation evaluation({10.0f, 20.0f});
        evaluation.Add(base);
        evaluation.Add(layer);
        auto* mixer = Make<AnimationLayerMixerPlayable>(true);
        AnimationClipPlayable* baseClip = MakeClip(base);
        baseClip->m_WriteDefaultValues = false; // value 1 stays unanimated by the base
        // Connection order is layer order: port 0 is the base and port 1 lies above it.
        Connect(baseClip, mixer, 1.0f);
        Connect(MakeClip(layer), mixer, row.weight);
        // The records grow with the input ports, so record 1 exists only after the second
        // connection and is configured after it.
        ASSERT_EQ(2u, mixer->m_Layers.size());
        mixer->GetLayerRecord(1)->additive = row.additive;
        evaluation.Evaluate(*mixer, {}, true);
        EXPECT_FLOAT_EQ(row.value0, evaluation.Value(0));
        EXPECT_FLOAT_EQ(row.value1, evaluation.Value(1));
    }
}

TEST_F(AnimationPlayableTest, LayerMixerEdges)
{
    FloatClip clip(2, {{0, 4.0f}});
    FloatEvaluation evaluation({10.0f, 20.0f});
    evaluation.Add(clip);

    // One input evaluates at full strength whatever its weight.
    auto* single = Make<AnimationLayerMixerPlayable>(true);
    // Weight 0 would silence a blended input, yet the clip's 4 is expected in full.
    Connect(MakeClip(clip), single, 0.0f);
    evaluation.Evaluate(*single, {}, true);
    EXPECT_FLOAT_EQ(4.0f, evaluation.Value(0));

    // No input port: nothing animated.
    auto* empty = Make<AnimationLayerMixerPlayable>(true);
    // The workspace is the one the evaluation above animated value 0 in, so a false result is more
    // than an untouched start.
    evaluation.Evaluate(*empty);
    EXPECT_FALSE(evaluation.Animated(0));
    EXPECT_FALSE(evaluation.Animated(1));

    // A layer mask keeps a layer off the values it clears.
    auto* masked = Make<AnimationLayerMixerPlayable>(true);
    Connect(MakeClip(clip), masked, 1.0f);
    Connect(MakeClip(clip), masked, 1.0f);
    vorbelt::ValueArrayMask* none = vorbelt::CreateValueArrayMask(*evaluation.layout, m_Allocator);
    vorbelt::ClearValueArrayMask(*none);
    // Both layers get the same cleared mask, so neither can write value 0 and the default 10
    // remains.
    masked->GetLayerRecord(0)->valueMask = none;
    masked->GetLayerRecord(1)->valueMask = none;
    evaluation.Evaluate(*masked, {}, true);
    EXPECT_FLOAT_EQ(10.0f, evaluation.Value(0));
    // The records only borrow the mask, so the test frees it, once for both. The masked mixer must
    // not be evaluated after this.
    vorbelt::DestroyValueArrayMask(none, m_Allocator);

    // Setting inputs grows the records; the new ones are cleared.
    auto* grown = Make<AnimationLayerMixerPlayable>(true);
    EXPECT_TRUE(grown->SetInputConnection(nullptr, -1));
    EXPECT_TRUE(grown->SetInputConnection(nullptr, -1));
    EXPECT_EQ(2u, grown->m_Layers.size());
    EXPECT_FALSE(grown->m_Layers[1].additive);
    EXPECT_EQ(nullptr, grown->m_Layers[1].bodyMask);
    // Just -1 appends; an index past the two existing ports is refused and must not grow the
    // records either.
    EXPECT_FALSE(grown->SetInputConnection(nullptr, 5));
    EXPECT_EQ(2u, grown->m_Layers.size());
}

TEST_F(AnimationPlayableTest, LayerWorkspacesHoldTheFirstLayerForTheDefaults)
{
    FloatClip base(2, {{0, 4.0f}, {1, 5.0f}});
    FloatClip layer(2, {{0, 8.0f}});
    FloatEvaluation evaluation({10.0f, 20.0f});
    evaluation.Add(base);
    evaluation.Add(layer);
    auto* mixer = Make<AnimationLayerMixerPlayable>(true);
    // Set before the first evaluation, which is expected to leave one workspace for each of the
    // two layers.
    mixer->m_UseLayerWorkspaces = true;
    Connect(MakeClip(base), mixer, 1.0f);
    AnimationClipPlayable* top = MakeClip(layer);
    top->m_WriteDefaultValues = false; // unanimated values from layer 0's workspace
    Connect(top, mixer, 1.0f);
    // The top layer wins value 0 with 8. It has no curve for value 1, which must come out as the
    // base layer's 5 and not as the default 20.
    evaluation.Evaluate(*mixer, {}, true);
    ASSERT_EQ(2u, mixer->m_LayerWorkspaces.size());
    EXPECT_FLOAT_EQ(8.0f, evaluation.Value(0));
    EXPECT_FLOAT_EQ(5.0f, evaluation.Value(1));
    // Frees what evaluating needed, down through the inputs, while the playables and their
    // connections stay for TearDown.
    AnimationPlayable::ReleaseBindingsRecursive(*mixer);
    EXPECT_TRUE(mixer->m_LayerWorkspaces.empty());
    EXPECT_FALSE(top->m_BindingsAllocated);
    EXPECT_EQ(nullptr, top->m_ClipMemory);
}

TEST_F(AnimationPlayableTest, OperationsForwardThroughPassThroughPlayables)
{
    FloatClip clip(1, {{0, 4.0f}});
    auto* mixer = Make<AnimationMixerPlayable>(true);
    AnimationClipPlayable* clipPlayable = MakeClip(clip);
    // Two forwarding nodes deep, so that following a single step is not enough to find the clip
    // playable.
    Connect(PassThrough(PassThrough(clipPlayable)), mixer, 1.0f);
    Connect(PassThrough(nullptr), mixer, 1.0f);
    EXPECT_EQ(clipPlayable, mixer->GetForwardedInput(0));
    EXPECT_EQ(nullptr, mixer->GetForwardedInput(1));

    AnimationClipList clips(MemLabel::TempAlloc);
    mixer->CollectAnimationClips(clips);
    // The empty chain on port 1 contributes no entry, not even a null one.
    ASSERT_EQ(1u, clips.size());
    EXPECT_EQ(&clip.clip, clips[0]);
    EXPECT_EQ(nullptr, mixer->GetAnimationClip());
    EXPECT_EQ(&clip.clip, clipPlayable->GetAnimationClip());
    EXPECT_STREQ("AnimationMixerPlayable", mixer->GetTypeName());
    // A clip playable answers with the name of its base, unlike the mixer, which has its own.
    EXPECT_STREQ("AnimationPlayable", clipPlayable->GetTypeName());

    FloatEvaluation evaluation({10.0f});
    evaluation.Add(clip);
    // Both ports have weight 1, but the empty one does not count, so the result is the clip's 4
    // undiluted.
    evaluation.Evaluate(*mixer, {}, true);
    EXPECT_FLOAT_EQ(4.0f, evaluation.Value(0));
    EXPECT_TRUE(clipPlayable->m_BindingsAllocated);
}

TEST_F(AnimationPlayableTest, GraphQueriesAndQuietConnections)
{
    FloatClip clip(1, {{0, 4.0f}});
    auto* layers = Make<AnimationLayerMixerPlayable>(true);
    // Not a root: it hangs below the layer mixer, which releases it.
    auto* mixer = Make<AnimationMixerPlayable>();
    Connect(mixer, layers, 1.0f);
    EXPECT_TRUE(layers->m_GraphChanged);
    EXPECT_TRUE(layers->NeedsRebind());
    AnimationEvaluationConstants constants;
    // Binding settles the pending change, here even with empty constants, and gives the quiet
    // calls below a settled start.
    layers->BindEvaluationConstants(constants, nullptr);
    EXPECT_FALSE(layers->NeedsRebind());

    AnimationClipPlayable* clipPlayable = MakeClip(clip);
    mixer->SetInputConnection(nullptr, -1);
    // Reset by hand after the port is added, so the check below sees the effect of ConnectQuietly
    // alone.
    mixer->m_GraphChanged = false;
    EXPECT_TRUE(AnimationPlayable::ConnectQuietly(clipPlayable, mixer, 0, 0));
    EXPECT_FALSE(mixer->m_GraphChanged);
    // The layer mixer above does not notice the new input either, so a caller that connects
    // quietly has to take care of binding it.
    EXPECT_FALSE(layers->NeedsRebind());
    EXPECT_EQ(clipPlayable, mixer->GetInput(0));
    EXPECT_FALSE(layers->IsRootMotionSource());
    EXPECT_FALSE(clipPlayable->IsRootMotionSource());
    EXPECT_FALSE(layers->HasStateMachineBehaviours(nullptr));
    AnimationPlayableList controllers(MemLabel::TempAlloc);
    layers->CollectControllerPlayables(controllers);
    EXPECT_TRUE(controllers.empty());

    AnimationPlayable::DisconnectQuietly(*mixer, 0);
    EXPECT_FALSE(mixer->m_GraphChanged);
    EXPECT_EQ(nullptr, mixer->GetInput(0));
    // Disconnected again and not a root, so no release from a root reaches it and the test has to
    // do it.
    clipPlayable->Release(m_Allocator);
}

TEST_F(AnimationPlayableTest, ClipWithoutRuntimeDataWritesDefaults)
{
    AnimationClip empty(MemLabel::BaseObject, kCreateObjectDefault);
    FloatEvaluation evaluation({10.0f, 20.0f});
    AnimationClipPlayable* playable = Make<AnimationClipPlayable>(true);
    playable->SetClip(&empty);
    // Set beforehand so that the cleared flag below is the playable's doing.
    vorbelt::FillValueArrayMask(*evaluation.workspace->m_ValueMask, 1);
    evaluation.Evaluate(*playable);
    EXPECT_FALSE(evaluation.Animated(0)) << "the finishing step writes the defaults";

    // Without writing defaults the input's defaults are written and marked.
    vorbelt::ValueArray* inputDefaults = vorbelt::CreateValueArray(*evaluation.layout, m_Allocator);
    // Values 1 and 2 differ from the evaluation's own defaults 10 and 20, so the result shows
    // which set was used.
    inputDefaults->m_FloatValues[0] = 1.0f;
    inputDefaults->m_FloatValues[1] = 2.0f;
    AnimationEvaluationInput input;
    input.defaults = inputDefaults;
    playable->m_WriteDefaultValues = false;
    // The finishing step would put 10 and 20 into values left unanimated. Reading 1 and 2 shows
    // that the input's defaults were marked as animated.
    evaluation.Evaluate(*playable, input, true);
    EXPECT_FLOAT_EQ(1.0f, evaluation.Value(0));
    EXPECT_FLOAT_EQ(2.0f, evaluation.Value(1));
    vorbelt::DestroyValueArray(inputDefaults, m_Allocator);
}
// The root motion node "Hips" under a root the motion sample moves: the node
// keeps its animated place relative to the moved root; with a chain of one node
// nothing changes.
TEST_F(AnimationPlayableTest, TransferRootMotionNodeTakesTheMotionOutOfTheNode)
{
    using animation_test::Crc;
    const float half = std::sqrt(0.5f);
    // The expected place is the inverse of the motion applied to position (2, 0, 3). Moved by 1
    // along x, it gives (1, 0, 3). Turned 90 degrees about y, the inverse turn maps x to -z and z
    // to x, giving (-3, 0, 2) and the opposite rotation.
    struct Row
    {
        const char* name;
        vorbelt::float4 motionT;
        vorbelt::float4 motionQ;
        bool chain;
        vorbelt::float4 position;
        vorbelt::float4 rotation;
    } rows[] = {
        {"moved", {1, 0, 0, 0}, {0, 0, 0, 1}, true, {1, 0, 3, 0}, {0, 0, 0, 1}},
        {"turned a quarter about y", {0, 0, 0, 0}, {0, half, 0, half}, true, {-3, 0, 2, 0}, {0, -half, 0, half}},
        {"no chain", {1, 0, 0, 0}, {0, 0, 0, 1}, false, {2, 0, 3, 0}, {0, 0, 0, 1}},
    };
    vorbelt_test::VorbeltBlob skeleton = vorbelt_test::WriteSkeleton({-1, 0, 1}, {0, Crc("Hips"), Crc("Hips/Spine")});
    vorbelt_test::VorbeltBlob chain = vorbelt_test::WriteSkeleton({-1, 0}, {0, Crc("Hips")});
    vorbelt_test::VorbeltBlob single = vorbelt_test::WriteSkeleton({-1}, {0});
    std::vector<vorbelt::TRS> defaultX(3, vorbelt::TRS::Identity());
    vorbelt::SkeletonPose defaultPose{3, {}};
    // The pose points at the vector's storage, so defaultX must neither be resized nor go away
    // while the pose is in use.
    defaultPose.m_X.Set(defaultX.data());
    // The Hips position and rotation are values 0; the spine is not animated.
    const vorbelt::TransformValueBinding map[3] = {{-1, -1, -1}, {0, 0, -1}, {-1, -1, -1}};
    vorbelt::ValueArrayConstant* layout = vorbelt::CreateValueArrayConstant(vorbelt::kPositionType, 2, m_Allocator);
    // Both values were created as positions; the second becomes a rotation. Its index is 0 as
    // well, since each type has an array of its own, and that is why the Hips entry of the map is
    // {0, 0, -1}.
    layout->m_Values[1] = {0, vorbelt::kQuaternionType, 0};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const vorbelt::SkeletonConstant& motion = (row.chain ? chain : single).Root<vorbelt::SkeletonConstant>();
        // With the chain, the root motion node is node 1, the Hips; without it, node 0.
        vorbelt::AvatarConstant* avatar =
            vorbelt::NewAvatarConstant(&skeleton.Root<vorbelt::SkeletonConstant>(), &defaultPose, nullptr, nullptr, &motion,
                                       row.chain ? 1 : 0, vorbelt::TRS::Identity(), m_Allocator);
        vorbelt::ValueArray* values = vorbelt::CreateValueArray(*layout, m_Allocator);
        ASSERT_EQ(1u, values->m_QuaternionCount);
        // Set again for every row, because the transfer changes the values in place.
        values->m_PositionValues[0] = {2, 0, 3, 0};
        values->m_QuaternionValues[0] = {0, 0, 0, 1};
        vorbelt::TRS x = vorbelt::TRS::Identity();
        x.t = row.motionT;
        x.q = row.motionQ;
        TransferRootMotionNode(*avatar, map, x, *values);
        const vorbelt::float4& p = values->m_PositionValues[0];
        const vorbelt::float4& q = values->m_QuaternionValues[0];
        EXPECT_NEAR(row.position.x, p.x, 1e-6f);
        EXPECT_NEAR(row.position.y, p.y, 1e-6f);
        EXPECT_NEAR(row.position.z, p.z, 1e-6f);
        // The turn is about y, so y and w carry the whole rotation.
        EXPECT_NEAR(row.rotation.y, q.y, 1e-6f);
        EXPECT_NEAR(row.rotation.w, q.w, 1e-6f);
        vorbelt::DestroyValueArray(values, m_Allocator);
        vorbelt::FreeAvatarConstant(avatar, m_Allocator);
    }
    vorbelt::DestroyValueArrayConstant(layout, m_Allocator);
}
} // namespace
