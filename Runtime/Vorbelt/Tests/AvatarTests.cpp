/*
 * Checks root motion taken from clips and its blending, the avatar records with the maps between
 * their skeletons, and the stored bytes of the avatar state. The clip cases share RootClip, which
 * owns a small clip blob and two curve buffers standing for the previous and the current time. A
 * case edits those buffers or the clip's flags, calls Compute, and compares the result with
 * numbers worked out by hand. The record cases allocate and free through a VorbeltAllocator of
 * their own. Byte comparisons are used where a result has to match bit for bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/BlobWrite/BlobWriteTransfer.h"
#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Vorbelt/Avatar.h"
#include "Runtime/Vorbelt/ControllerMemoryWrite.h"
#include "Runtime/Vorbelt/HumanPose.h"
#include "Runtime/Vorbelt/Tests/HumanTestSupport.h"
#include "tools/TestSupport/HumanFigureWriter.h"
#include "tools/TestSupport/VorbeltWriter.h"

namespace avatar_test
{
using namespace vorbelt;
using human_test::AxisAngle;
using human_test::QuatDistance;

// Start slots to pass to RootClip. A transform takes seven slots, three of translation and then
// four of rotation, so the motion transform fills 0 to 6 and the root 7 to 13.
constexpr uint32_t kRootT = 7; // RootT.x; RootQ.x at 10
constexpr uint32_t kMotionT = 0;

// Starts from zeroed words, so Mask({}) selects nothing and a row differs from another only by its
// listed bits.
MusclePoseMask Mask(std::initializer_list<uint32_t> bits)
{
    MusclePoseMask mask{{0, 0, 0}};
    for (uint32_t bit : bits)
        mask.Set(bit, true);
    return mask;
}

// A clip whose humanoid slots from `first` on read curves 0 to 6 of a
// buffer the case fills itself; start and stop values per curve.
struct RootClip
{
    vorbelt_test::VorbeltBlob blob;
    ClipConstant* clip;
    // Room for three transforms of seven floats: curves 0 to 6 for the root or motion, 7 to 13 for
    // the left foot and 14 to 20 for the right.
    std::vector<float> previous = std::vector<float>(21, 0.0f), current = std::vector<float>(21, 0.0f);

    explicit RootClip(bool looping, uint32_t first = kRootT, const std::vector<vorbelt::ValueDelta>& deltas = {})
    {
        vorbelt_test::ClipDescription description;
        description.looping = looping;
        description.valueDeltas = deltas;
        // Without a list the curves are flat at zero. A list passed in needs at least seven
        // entries, because entry 6 is written next.
        if (description.valueDeltas.empty())
            description.valueDeltas.assign(21, {0.0f, 0.0f});
        // Curve 6 is the w of the rotation. Start and stop at 1 make it the identity; at 0 the
        // quaternion would have no length to normalize.
        description.valueDeltas[6] = {1.0f, 1.0f};
        blob = vorbelt_test::WriteClip(description);
        // The cases patch the clip in place, hence the cast. The pointer leads into blob, so it is
        // valid only as long as this object keeps that blob.
        clip = const_cast<ClipConstant*>(&blob.Root<ClipConstant>());
        // ~0u binds no slot and gives a clip without root curves. Otherwise slot first + k reads
        // curve k: with kRootT, slot 9 reads curve 2, the z translation.
        if (first != ~0u)
            for (uint32_t k = 0; k < 7; ++k)
                clip->m_HumanCurveIndex[first + k] = static_cast<int32_t>(k);
        previous[6] = current[6] = 1.0f;
    }
    // Slots 14 to 27 read curves 7 to 20, seven per foot. Curves 13 and 20 are the w of the foot
    // rotations and need a 1 in both buffers, as curve 6 does for the root. Call it before
    // Compute.
    void BindFeet()
    {
        for (uint32_t k = 0; k < 14; ++k)
            clip->m_HumanCurveIndex[14 + k] = static_cast<int32_t>(7 + k);
        previous[13] = current[13] = previous[20] = current[20] = 1.0f;
    }
    // Takes the earlier time first, while ClipTimeInput lists the current time first. Nothing here
    // samples curves, so the times have to fit the values the case put into the buffers.
    RootMotionOutput Compute(float before, float now, bool humanoid, float speed = 1.0f, bool mirror = false)
    {
        ClipOutput a{previous.data()}, b{current.data()};
        ClipTimeInput input{now, before, speed, mirror, 0.0f, false, false};
        RootMotionOutput out;
        ComputeClipRootMotion(*clip, input, a, b, out, humanoid);
        return out;
    }
};

RootMotionOutput Initial()
{
    RootMotionOutput out;
    InitRootMotionOutput(out);
    return out;
}

// Compares representation, not value: 0.0f and -0.0f count as different, and any padding is
// compared too.
bool SameBytes(const RootMotionOutput& a, const RootMotionOutput& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

TEST(RootMotionClip, WithoutCurvesOnAGenericAvatarTheOutputStaysInitial)
{
    RootClip clip(true, ~0u);
    RootMotionOutput out = clip.Compute(0.1f, 0.4f, false);
    EXPECT_TRUE(SameBytes(out, Initial()));
}

TEST(RootMotionClip, TimesLoopsAndDeltas)
{
    // Root z goes 0 to 1.2 over the clip; samples at 0.9 and 0.1 of a cycle.
    std::vector<ValueDelta> deltas(21, {0.0f, 0.0f});
    deltas[2] = {0.0f, 1.2f};
    {
        // Equal times give a step of zero. The velocity must then be 0 and not the result of 0
        // divided by 0, while the pose is still reported at 0.6.
        RootClip clip(false, kRootT, deltas);
        clip.previous[2] = clip.current[2] = 0.6f;
        const RootMotionOutput out = clip.Compute(0.5f, 0.5f, false);
        EXPECT_EQ(out.m_DeltaTime, 0.0f);
        EXPECT_EQ(out.m_Velocity.z, 0.0f);
        EXPECT_EQ(RootMotionDelta(out).q.w, 1.0f);
        EXPECT_FLOAT_EQ(out.m_MotionX.t.z, 0.6f);
    }
    {
        // The step passes the loop end: 0.9 of the cycle is 1.08 and 0.1 of it is 0.12. The plain
        // difference would be -0.96; adding the cycle's travel of 1.2 gives 0.24, and over a step
        // of 0.2 that is a velocity of 1.2.
        RootClip clip(true, kRootT, deltas);
        clip.previous[2] = 1.08f;
        clip.current[2] = 0.12f;
        const RootMotionOutput out = clip.Compute(0.9f, 1.1f, false);
        EXPECT_NEAR(out.m_DeltaTime, 0.2f, 1e-6f);
        EXPECT_NEAR(RootMotionDelta(out).t.z, 0.24f, 1e-5f);
        EXPECT_NEAR(out.m_Velocity.z, 1.2f, 1e-4f);
        EXPECT_FLOAT_EQ(out.m_PivotActive, 1.0f);
    }
}

TEST(RootMotionClip, BakesHeightFromFeetAndMirroring)
{
    const float4 turn = AxisAngle(0, 1, 0, 0.5f);
    const float4 tilt = AxisAngle(1, 0, 0, 0.3f);
    // The order matters: with the turn about y as the left factor, it is exactly what remains once
    // the tilt about x is divided off on the right.
    const float4 turned = human_test::QMul(turn, tilt);
    struct Row
    {
        const char* name;
        // Null stands for no bake flag. The other rows set a single flag, so a changed expectation
        // has one cause.
        bool ClipConstant::*flag;
        float dx, dy, dz; // expected delta translation
        bool turns;
        float pivot;
    } rows[] = {
        {"none", nullptr, 0.1f, 0.2f, 0.3f, true, 1.0f},
        {"rotation", &ClipConstant::m_BakeRotation, 0.1f, 0.2f, 0.3f, false, 1.0f},
        {"height", &ClipConstant::m_BakePositionY, 0.1f, 0.0f, 0.3f, true, 1.0f},
        {"xz", &ClipConstant::m_BakePositionXZ, 0.0f, 0.2f, 0.0f, true, 0.0f},
    };
    // The curves start at the origin without rotation, so the current values are themselves the
    // delta. Baking a part takes it out of the delta: height turns 0.2 into 0, while xz turns 0.1
    // and 0.3 into 0 and also switches the pivot off.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        RootClip clip(false);
        if (row.flag != nullptr)
            clip.clip->*row.flag = true;
        clip.current[0] = 0.1f;
        clip.current[1] = 0.2f;
        clip.current[2] = 0.3f;
        clip.current[3] = turned.x, clip.current[4] = turned.y, clip.current[5] = turned.z, clip.current[6] = turned.w;
        const RootMotionOutput out = clip.Compute(0.0f, 0.5f, false);
        const TRS delta = RootMotionDelta(out);
        EXPECT_NEAR(delta.t.x, row.dx, 1e-5f);
        EXPECT_NEAR(delta.t.y, row.dy, 1e-5f);
        EXPECT_NEAR(delta.t.z, row.dz, 1e-5f);
        // The tilt never reaches the motion: only the turn about the up axis.
        EXPECT_LT(QuatDistance(delta.q, row.turns ? turn : float4{0, 0, 0, 1}), 1e-5f);
        EXPECT_EQ(out.m_PivotActive, row.pivot);
    }

    // Heights from the feet: the start drops to the lower foot, and the other
    // transforms with it, on humanoids only.
    for (bool humanoid : {false, true})
    {
        RootClip clip(false);
        clip.clip->m_HeightFromFeet = true;
        clip.clip->m_LeftFootRefX.t = {0, 0.1f, 0, 0};
        clip.clip->m_RightFootRefX.t = {0, 0.2f, 0, 0};
        // Puts the start height at 1.0, with no travel over a cycle. For a humanoid the start
        // moves to the lower foot at 0.1, so the current height becomes 1.5 - 1.0 + 0.1 = 0.6.
        const_cast<ValueDelta&>(clip.clip->m_ValueDeltas[1]) = {1.0f, 1.0f};
        clip.current[1] = 1.5f;
        const RootMotionOutput out = clip.Compute(0.0f, 0.5f, humanoid);
        EXPECT_NEAR(out.m_MotionX.t.y, humanoid ? 0.6f : 1.5f, 1e-5f);
    }

    // Mirroring changes x of translations and y, z of rotations, humanoid only.
    for (bool humanoid : {false, true})
    {
        RootClip clip(false);
        clip.current[0] = 0.25f;
        clip.current[3] = turn.x, clip.current[4] = turn.y, clip.current[5] = turn.z, clip.current[6] = turn.w;
        // Mirrored, a turn about the up axis becomes the opposite turn, which is the same
        // quaternion with y negated. The speed of 1 is spelled out only to reach the mirror
        // argument.
        const RootMotionOutput out = clip.Compute(0.0f, 0.5f, humanoid, 1.0f, true);
        const TRS delta = RootMotionDelta(out);
        EXPECT_NEAR(delta.t.x, humanoid ? -0.25f : 0.25f, 1e-5f);
        EXPECT_NEAR(delta.q.y, humanoid ? -turn.y : turn.y, 1e-4f);
    }
}

TEST(RootMotionClip, MotionCurvesAndFootSpeeds)
{
    RootClip clip(false, kMotionT);
    clip.BindFeet();
    // Motion z goes from 0 to 0.5 in half a second, hence the velocity of 1.0. Curves 9 and 16 set
    // below are the z of the left and the right foot, relative to that motion.
    clip.current[2] = 0.5f;
    // The left foot planted in the clip while the motion moves on: no change.
    clip.previous[9] = 0.3f;
    clip.current[9] = -0.2f;
    // The right foot moves 0.4 forward in clip space.
    clip.previous[16] = -0.3f;
    clip.current[16] = 0.6f;
    const RootMotionOutput out = clip.Compute(0.0f, 0.5f, true);
    EXPECT_NEAR(out.m_DeltaTime, 0.5f, 1e-6f);
    EXPECT_NEAR(out.m_Velocity.z, 1.0f, 1e-5f);
    // Foot change plus motion, over the step: the left foot has -0.5 + 0.5 = 0, the right one 0.9
    // + 0.5 = 1.4, and 1.4 / 0.5 = 2.8.
    EXPECT_NEAR(out.m_LeftFootSpeedT, 0.0f, 1e-5f);
    EXPECT_NEAR(out.m_RightFootSpeedT, 2.8f, 1e-4f);
    EXPECT_EQ(out.m_PivotActive, 0.0f);
}

TEST(RootMotionBlend, SumsCompleteAndLayers)
{
    const MusclePoseMask all = FullMusclePoseMask();
    RootMotionOutput input = Initial();
    input.m_MotionX.q = AxisAngle(0, 1, 0, 1.0f);
    input.m_Velocity = {4, 0, 0, 0};
    input.m_GravityWeight = 1.0f;
    input.m_PivotActive = 1.0f;
    RootMotionOutput sum;
    // Has to run before the first accumulate. The rotation starts at zero rather than at the
    // identity, which would otherwise be mixed into the sum as an extra input.
    ClearRootMotionForSum(sum);
    EXPECT_EQ(sum.m_MotionX.q.w, 0.0f);
    EXPECT_EQ(sum.m_MotionX.s.x, 1.0f);
    // Two inputs of weight 0.25 make the 0.5 that CompleteRootMotion is told. Velocity stays
    // scaled by it: 4 * 0.25 * 2 = 2.
    AccumulateRootMotion(sum, input, true, true, all, 0.25f);
    AccumulateRootMotion(sum, input, true, true, all, 0.25f);
    CompleteRootMotion(sum, true, true, all, 0.5f);
    // The identity fills the missing half of each rotation.
    const float4 q = input.m_MotionX.q;
    // Length of the expected rotation before it is normalized: x, y and z are halved, w is halved
    // and gains 0.5 from the identity.
    const float n = std::sqrt(0.25f * (q.x * q.x + q.y * q.y + q.z * q.z) + (0.5f * q.w + 0.5f) * (0.5f * q.w + 0.5f));
    EXPECT_LT(QuatDistance(sum.m_MotionX.q, {0.5f * q.x / n, 0.5f * q.y / n, 0.5f * q.z / n, (0.5f * q.w + 0.5f) / n}), 1e-6f);
    EXPECT_NEAR(sum.m_Velocity.x, 2.0f, 1e-6f);
    // Unlike the velocity, these two come back at the full 1 although only half the weight was
    // added.
    EXPECT_NEAR(sum.m_GravityWeight, 1.0f, 1e-6f);
    EXPECT_NEAR(sum.m_PivotActive, 1.0f, 1e-6f);

    // A layer of weight 1 copies every field the copy carries, bit for bit.
    RootMotionOutput layer = input;
    layer.m_LeftFootSpeedT = 3.0f;
    layer.m_RootDeltaX.t = {1, 2, 3, 0};
    RootMotionOutput target = Initial();
    BlendRootMotionLayer(target, layer, true, true, all, 1.0f);
    // Set by hand, so the byte comparison does not depend on whether the blend carries the delta
    // time.
    target.m_DeltaTime = layer.m_DeltaTime;
    EXPECT_TRUE(SameBytes(target, layer));
    // Half way: velocities halve, foot speeds keep the larger.
    RootMotionOutput half = Initial();
    BlendRootMotionLayer(half, layer, true, true, all, 0.5f);
    EXPECT_NEAR(half.m_Velocity.x, 2.0f, 1e-6f);
    EXPECT_EQ(half.m_LeftFootSpeedT, 3.0f);
}

TEST(RootMotionBlend, RotationVectorsRoundTrip)
{
    const float4 q = AxisAngle(0.3f, 1, -0.2f, 1.1f);
    const float4 v = RotationVectorFromQuat(q);
    // The length of a rotation vector is the angle in radians, and its direction is the axis.
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.1f, 1e-4f);
    EXPECT_LT(QuatDistance(QuatFromRotationVector(v), q), 1e-6f);
    // A zero vector has no axis to normalize, and must still give the identity exactly.
    EXPECT_EQ(QuatFromRotationVector({0, 0, 0, 0}).w, 1.0f);
}

TEST(AvatarConstantMaps, MapsAndTheDefaultConstant)
{
    memory::VorbeltAllocator allocator{MemLabel::Animation};
    AvatarConstant* none = NewDefaultAvatarConstant(allocator);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->m_HumanToAvatar.m_Count + none->m_AvatarToHuman.m_Count + none->m_MotionToAvatar.m_Count, 0u);
    EXPECT_EQ(none->m_MotionNodeIndex, -1);
    const TRS identity = TRS::Identity();
    EXPECT_EQ(std::memcmp(&none->m_MotionNodeX, &identity, sizeof(TRS)), 0);
    EXPECT_TRUE(none->m_AvatarSkeleton.IsNull());
    EXPECT_FALSE(AvatarIsHuman(*none));
    AvatarScratch* scratch = NewAvatarScratch(*none, allocator);
    // Without skeletons there are no nodes to hold poses for, so the poses stay null and the free
    // calls below have to cope with that.
    EXPECT_EQ(scratch->m_HumanPoseA, nullptr);
    EXPECT_EQ(scratch->m_HumanPoseC, nullptr);
    AvatarResult* result = NewAvatarResult(*none, false, allocator);
    EXPECT_EQ(result->m_AvatarPose, nullptr);
    EXPECT_EQ(result->m_HumanPose, nullptr);
    FreeAvatarResult(result, allocator);
    FreeAvatarScratch(scratch, allocator);
    FreeAvatarConstant(none, allocator);

    // A map holds, per node, the index of the node with the same id on the other side, or -1. In
    // the first row human id 2 is absent from the avatar, giving {1, -1, 2}. In the second, id 3
    // sits on human nodes 1 and 2: both lead to avatar node 2, which maps back to the later one.
    struct Row
    {
        const char* name;
        std::vector<uint32_t> humanIDs, avatarIDs;
        std::vector<int32_t> toAvatar, toHuman;
    } rows[] = {
        {"absent id", {1, 2, 3}, {9, 1, 3}, {1, -1, 2}, {-1, 0, 2}},
        {"one id twice", {1, 3, 3}, {9, 1, 3}, {1, 2, 2}, {-1, 0, 2}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto humanSkeleton = vorbelt_test::WriteSkeleton({-1, 0, 1}, row.humanIDs);
        auto avatarSkeleton = vorbelt_test::WriteSkeleton({-1, 0, 1}, row.avatarIDs);
        HumanConstant human{};
        human.m_HumanSkeleton.Set(&humanSkeleton.Root<SkeletonConstant>());
        AvatarConstant* avatar =
            NewAvatarConstant(&avatarSkeleton.Root<SkeletonConstant>(), nullptr, nullptr, &human, nullptr, -1, TRS::Identity(), allocator);
        ASSERT_EQ(avatar->m_HumanToAvatar.m_Count, 3u);
        ASSERT_EQ(avatar->m_AvatarToHuman.m_Count, 3u);
        EXPECT_EQ(std::vector<int32_t>(avatar->m_HumanToAvatar.begin(), avatar->m_HumanToAvatar.end()), row.toAvatar);
        EXPECT_EQ(std::vector<int32_t>(avatar->m_AvatarToHuman.begin(), avatar->m_AvatarToHuman.end()), row.toHuman);
        EXPECT_EQ(avatar->m_MotionToAvatar.m_Count, 0u);
        // Scattering a human pose through the map leaves the unmapped nodes'
        // entries alone instead of writing before the pose.
        std::vector<TRS> from(3, TRS::Identity()), to(3, TRS::Identity());
        // The 5 and the 7 are markers. In the first row source node 1 maps to -1, so its 5 goes
        // nowhere. In the second, nodes 1 and 2 both write entry 2 and the later write leaves 0
        // there. No node maps to entry 0, so the 7 stays.
        from[1].t = {5, 0, 0, 0};
        to[0].t = {7, 0, 0, 0};
        SkeletonPose source{3, {}}, destination{3, {}};
        source.m_X.Set(from.data());
        destination.m_X.Set(to.data());
        PoseScatter(source, destination, 3, avatar->m_HumanToAvatar.begin());
        EXPECT_EQ(to[0].t.x, 7.0f);
        EXPECT_EQ(to[2].t.x, 0.0f);
        FreeAvatarConstant(avatar, allocator);
    }

    // A generic avatar with a motion node maps its motion skeleton instead.
    auto motion = vorbelt_test::WriteSkeleton({-1, 0}, {9, 4});
    auto avatarSkeleton = vorbelt_test::WriteSkeleton({-1, 0, 1}, {9, 1, 3});
    AvatarConstant* generic = NewAvatarConstant(&avatarSkeleton.Root<SkeletonConstant>(), nullptr, nullptr, nullptr,
                                                &motion.Root<SkeletonConstant>(), 1, TRS::Identity(), allocator);
    // Motion id 9 is avatar node 0; id 4 is not in the avatar, so it gets -1.
    EXPECT_EQ(std::vector<int32_t>(generic->m_MotionToAvatar.begin(), generic->m_MotionToAvatar.end()), (std::vector<int32_t>{0, -1}));
    FreeAvatarConstant(generic, allocator);
}

TEST(AvatarRecords, FirstEvalKeptThroughZeroStepsOnly)
{
    memory::VorbeltAllocator allocator{MemLabel::Animation};
    AvatarState* state = NewAvatarState(allocator);
    AvatarFrameInput* input = NewAvatarFrameInput(allocator);
    EXPECT_EQ(input->m_TargetIndex, -1);
    EXPECT_EQ(input->m_FeetPivotScale, 1.0f);
    EXPECT_EQ(state->m_PivotWeight, 0.5f);
    // One state runs through the rows, so their order matters: the flag survives the leading zero
    // steps, drops at the first nonzero step, and a later zero step does not bring it back.
    const struct
    {
        float step;
        bool after;
    } steps[] = {{0.0f, true}, {0.0f, true}, {0.0f, true}, {1.0f / 60, false}, {0.0f, false}, {1.0f / 60, false}};
    for (const auto& row : steps)
    {
        ClearFirstEval(*state, row.step);
        EXPECT_EQ(state->m_FirstEval, row.after) << row.step;
    }
    FreeAvatarFrameInput(input, allocator);
    FreeAvatarState(state, allocator);
    // Null has to be accepted and ignored.
    FreeAvatarState(nullptr, allocator);
}

TEST(AvatarRecords, EvalOutputsAndTheirMaskedCopy)
{
    memory::VorbeltAllocator allocator{MemLabel::Animation};
    ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, 2, allocator);
    // A human output gets root motion even when root is not asked for. The base pose comes with
    // the human pose unless withoutBase is set.
    const struct
    {
        bool root, human, withoutBase;
        bool hasRoot, hasPose, hasBase;
    } rows[] = {
        {false, false, false, false, false, false},
        {true, false, false, true, false, false},
        {false, true, false, true, true, true},
        {false, true, true, true, true, false},
    };
    for (const auto& row : rows)
    {
        PlayableEvalOutput* out = NewPlayableEvalOutput(*values, row.root, row.human, row.withoutBase, allocator);
        EXPECT_NE(out->m_Values, nullptr);
        EXPECT_NE(out->m_ValueMask, nullptr);
        EXPECT_EQ(out->m_RootMotion != nullptr, row.hasRoot);
        EXPECT_EQ(out->m_HumanPose != nullptr, row.hasPose);
        EXPECT_EQ(out->m_HumanPoseBase != nullptr, row.hasBase);
        FreePlayableEvalOutput(out, allocator);
    }

    PlayableEvalOutput* source = NewPlayableEvalOutput(*values, true, true, false, allocator);
    RootMotionOutput& motion = *source->m_RootMotion;
    // The groups get different numbers, so a value copied from the wrong group shows up in the
    // checks.
    motion.m_Velocity = {1, 2, 3, 0};
    motion.m_RootDeltaX.t = {4, 0, 0, 0};
    motion.m_LeftFootX.t = {5, 0, 0, 0};
    motion.m_LeftFootSpeedT = 5.0f;
    motion.m_RightFootX.t = {6, 0, 0, 0};
    motion.m_RightFootSpeedQ = 6.0f;
    motion.m_PivotActive = 0.75f;
    source->m_HumanPose->m_Goals[kLeftFootGoal].m_GoalTRS.t = {7, 0, 0, 0};
    source->m_HumanPose->m_RootX.t = {8, 0, 0, 0};
    // The last four columns name the groups a row should bring over. Bit 0 carries the velocity,
    // the root delta and the pose's root; withRoot alone carries the velocity but not the root
    // delta. Bit 53 is the left foot together with its goal, and bit 54 the right foot.
    const struct
    {
        const char* name;
        MusclePoseMask mask;
        bool withRoot;
        bool motion, root, left, right;
    } copies[] = {
        {"nothing", Mask({}), false, false, false, false, false}, {"with root motion", Mask({}), true, true, false, false, false},
        {"bit 0", Mask({0}), false, true, true, false, false},    {"bit 53", Mask({53}), false, false, false, true, false},
        {"bit 54", Mask({54}), false, false, false, false, true},
    };
    for (const auto& row : copies)
    {
        SCOPED_TRACE(row.name);
        // A fresh copy per row, so a group that is left out shows its starting 0 and not a value
        // from the row before.
        PlayableEvalOutput* copy = NewPlayableEvalOutput(*values, true, true, false, allocator);
        CopyPlayableEvalOutput(*copy, *source, row.withRoot, true, row.mask);
        const RootMotionOutput& m = *copy->m_RootMotion;
        EXPECT_EQ(m.m_Velocity.y, row.motion ? 2.0f : 0.0f);
        EXPECT_EQ(m.m_RootDeltaX.t.x, row.root ? 4.0f : 0.0f);
        EXPECT_EQ(m.m_LeftFootX.t.x, row.left ? 5.0f : 0.0f);
        EXPECT_EQ(m.m_LeftFootSpeedT, row.left ? 5.0f : 0.0f);
        EXPECT_EQ(m.m_RightFootSpeedQ, row.right ? 6.0f : 0.0f);
        // Expected in each row, even with an empty mask and no root motion.
        EXPECT_EQ(m.m_PivotActive, 0.75f);
        EXPECT_EQ(copy->m_HumanPose->m_Goals[kLeftFootGoal].m_GoalTRS.t.x, row.left ? 7.0f : 0.0f);
        EXPECT_EQ(copy->m_HumanPose->m_RootX.t.x, row.root ? 8.0f : 0.0f);
        FreePlayableEvalOutput(copy, allocator);
    }
    FreePlayableEvalOutput(source, allocator);

    // Results bind and unbind their values; an animation set starts unbound.
    const auto figure = vorbelt_test::WriteHumanFigure();
    AvatarConstant* avatar = NewAvatarConstant(&figure->Skeleton(), &figure->ReferencePose(), nullptr, &figure->Human(), nullptr, -1,
                                               TRS::Identity(), allocator);
    for (bool noAffine : {false, true})
    {
        AvatarResult* result = NewAvatarResult(*avatar, noAffine, allocator);
        EXPECT_NE(result->m_AvatarPose, nullptr);
        EXPECT_EQ(result->m_AvatarAffinePose == nullptr, noAffine);
        EXPECT_NE(result->m_HumanPoseBase, nullptr);
        // This first binding is undone by hand. The second one below is left in place, so
        // FreeAvatarResult also runs on a result whose values are still bound.
        BindAvatarResultValues(*result, true, *values, allocator);
        EXPECT_EQ(result->m_RootMotion->m_MotionX.q.w, 1.0f);
        UnbindAvatarResultValues(*result, allocator);
        EXPECT_EQ(result->m_RootMotion, nullptr);
        BindAvatarResultValues(*result, false, *values, allocator);
        FreeAvatarResult(result, allocator);
    }
    AvatarScratch* scratch = NewAvatarScratch(*avatar, allocator);
    EXPECT_EQ(scratch->m_HumanPoseB->m_Count, figure->NodeCount());
    FreeAvatarScratch(scratch, allocator);
    FreeAvatarConstant(avatar, allocator);
    AnimationSet* set = NewAnimationSet(2, 3, 4, allocator);
    // Index 3 of 4 slots and index 2 of 3 masks: the last entries, so an initialization that stops
    // short is noticed.
    EXPECT_EQ(set->m_ValueSlots[3], -1);
    EXPECT_EQ(set->m_LayerMasks[2], nullptr);
    EXPECT_EQ(set->m_FirstIndex, -1);
    // The mask and the curve array are handed over to the set. The test does not free them itself,
    // so both must come from the allocator that FreeAnimationSet is given.
    set->m_LayerMasks[1] = CreateValueArrayMask(*values, allocator);
    set->m_ClipBindings[0].m_Binding.m_FloatCurves = static_cast<int16_t*>(allocator.Allocate(8, 2));
    FreeAnimationSet(set, allocator);
    DestroyValueArrayConstant(values, allocator);
}

TEST(AvatarRecords, OldSkeletonFieldNamesAreRegistered)
{
    // Has to come before the lookups, which read the table it fills. Both the current and the old
    // name must match exactly.
    RegisterAvatarFieldRenames();
    for (const auto& [field, old] : {std::pair{"m_AvatarSkeleton", "m_Skeleton"}, std::pair{"m_AvatarSkeletonPose", "m_SkeletonPose"}})
    {
        const OldFieldNameSet* names = FindFieldRenames(GetFieldRenames(), "AvatarConstant", field);
        ASSERT_NE(names, nullptr) << field;
        EXPECT_EQ(names->count(old), 1u);
    }
}

// Copies the bytes out, since a byte offset promises no alignment and reading through a cast
// pointer would break the aliasing rules. The caller keeps offset + sizeof(T) within the blob.
template <class T> T Load(const dynamic_array<uint8_t>& blob, size_t offset)
{
    T value;
    std::memcpy(&value, blob.data() + offset, sizeof(T));
    return value;
}

// Takes the place of a writer in TransferStoredAvatarState, which reports its fields through
// Value. It keeps the names in call order and drops the values, so the order can be checked by
// itself.
struct NameRecorder
{
    std::vector<std::string> names;
    template <class T> void Value(const T&, const char* name) { names.push_back(name); }
};

TEST(AvatarStoredForm, FieldsInOrderSwappedAndNarrow)
{
    AvatarState state;
    // Fields not set here keep their defaults, and the checks rely on that: the w of the first
    // rotation, at offset 28, is expected to be 1.
    state.m_AvatarX.t = {1, 2, 3, 0};
    state.m_RightFootX.s = {2, 2, 2, 1};
    state.m_Pivot = {0.5f, 0, -0.5f, 0};
    state.m_PivotWeight = 0.25f;
    state.m_FirstEval = false;
    state.m_SkeletonPoseOutputReady = true;
    EXPECT_EQ(AvatarStateStoredSize(state, {}), 176u);
    dynamic_array<uint8_t> plain(MemLabel::Animation), swapped(MemLabel::Animation), narrow(MemLabel::Animation);
    ASSERT_TRUE(WriteAvatarState(state, plain, 0, {}));
    ASSERT_TRUE(WriteAvatarState(state, swapped, BlobWriteTransfer::kSwapEndianess, {}));
    ASSERT_TRUE(WriteAvatarState(state, narrow, 0, {4, false}));
    ASSERT_EQ(plain.size(), 176u);
    // A transform takes 48 bytes, with translation at 0, rotation at 16 and scale at 32. They
    // start at 0, 48 and 96, followed by the pivot at 144, its weight at 160 and the flags at 164
    // and 165. The used 166 bytes are rounded up to 176, a multiple of 16.
    const struct
    {
        size_t offset;
        float value;
    } floats[] = {{0, 1}, {8, 3}, {28, 1}, {96 + 32, 2}, {144, 0.5f}, {152, -0.5f}, {160, 0.25f}};
    for (const auto& row : floats)
    {
        EXPECT_EQ(Load<float>(plain, row.offset), row.value) << row.offset;
        // Compares bits instead of floats, because a byte-swapped pattern need not be a meaningful
        // float.
        uint32_t bits;
        std::memcpy(&bits, &row.value, 4);
        EXPECT_EQ(Load<uint32_t>(swapped, row.offset), __builtin_bswap32(bits)) << row.offset;
    }
    EXPECT_EQ(plain[164], 0);
    EXPECT_EQ(plain[165], 1);
    // A flag is a single byte, so swapping leaves it as it is.
    EXPECT_EQ(swapped[165], 1);
    // The {4, false} target gives the same bytes as the default one, while {2, false} below is
    // turned down.
    ASSERT_EQ(narrow.size(), plain.size());
    EXPECT_EQ(std::memcmp(narrow.data(), plain.data(), plain.size()), 0);
    dynamic_array<uint8_t> refused(MemLabel::Animation);
    EXPECT_FALSE(WriteAvatarState(state, refused, 0, {2, false}));

    NameRecorder recorder;
    TransferStoredAvatarState(recorder, state);
    // Three transforms give 12 names each, from three vectors of four; the pivot adds four and the
    // last fields three, so 36 + 4 + 3 = 43. That puts the transforms at 0, 12 and 24 and the
    // pivot at 36.
    ASSERT_EQ(recorder.names.size(), 43u);
    EXPECT_EQ(recorder.names[0], "m_AvatarX.t.x");
    EXPECT_EQ(recorder.names[12], "m_LeftFootX.t.x");
    EXPECT_EQ(recorder.names[24], "m_RightFootX.t.x");
    EXPECT_EQ(recorder.names[36], "m_Pivot.x");
    EXPECT_EQ(std::vector<std::string>(recorder.names.end() - 3, recorder.names.end()),
              (std::vector<std::string>{"m_PivotWeight", "m_FirstEval", "m_SkeletonPoseOutputReady"}));
}
} // namespace avatar_test
