/*
 * Checks the operations on a muscle pose: copying and masking, blending, accumulating, mirroring,
 * reading from animation values, and driving a skeleton. FillPose makes poses that differ by a
 * seed, an operation runs on them, and the result is compared by bytes, by ExpectSameCarried, or
 * with numbers worked out from the fill. The later tests use a written human figure, once with
 * bones left out, to check muscle transfer, joint angles and the body centre. They also cover
 * small lookups and the initial state of the root motion output.
 */
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Vorbelt/Clip.h"
#include "Runtime/Vorbelt/HumanPose.h"
#include "Runtime/Vorbelt/JointDof.h"
#include "Runtime/Vorbelt/RootMotion.h"
#include "Runtime/Vorbelt/Tests/HumanTestSupport.h"
#include "Runtime/Vorbelt/ValueArray.h"
#include "tools/TestSupport/HumanFigureWriter.h"

using namespace vorbelt;
using namespace human_test;

namespace musclepose_test
{
// Every carried component distinct and away from 0.
void FillPose(MusclePose& pose, float seed)
{
    // Gives the fields not filled below a defined value, which the comparisons of whole poses by
    // memcmp rely on.
    InitMusclePose(pose);
    // k tells the transforms of one pose apart and seed tells poses apart: the root uses k = 1 and
    // goal g uses g + 2. Scale stays 1.
    const auto transform = [&](TRS& x, float k)
    {
        x.t = {seed + k, 0.5f * k, -k, 0};
        x.q = AxisAngle(1, k, -0.5f, 0.3f + 0.1f * k + seed);
        x.s = {1, 1, 1, 1};
    };
    transform(pose.m_RootX, 1);
    for (int32_t g = 0; g < kHumanGoalCount; ++g)
    {
        transform(pose.m_Goals[g].m_GoalTRS, float(g + 2));
        // Does not depend on the seed, but differs from goal to goal, so a swap of weights between
        // goals would show.
        pose.m_Goals[g].m_PositionWeight = 0.25f * float(g);
    }
    for (int32_t i = 0; i < kBodyMuscleCount; ++i)
        pose.m_BodyDof[i] = seed + 0.01f * float(i + 1);
    for (int32_t i = 0; i < kHandDofCount; ++i)
    {
        pose.m_LeftHand.m_FingerDof[i] = seed - 0.02f * float(i + 1);
        pose.m_RightHand.m_FingerDof[i] = seed + 0.03f * float(i + 1);
    }
    for (int32_t i = 0; i < kTranslationDofCount; ++i)
        pose.m_TranslationDof[i] = {seed + float(i), -float(i), 0.1f * float(i), 0};
    pose.m_LookAtWeight = {0.1f, 0.2f, 0.3f, 0.4f};
}

// Compares the root, goal transforms, body, finger and translation values; goal weights and
// look-at are left out. Tolerance 0 asks for equal values. Quaternions are compared by component,
// so q and -q count as different although they are the same rotation.
void ExpectSameCarried(const MusclePose& a, const MusclePose& b, float tolerance = 0.0f)
{
    const auto near4 = [&](const float4& x, const float4& y)
    {
        EXPECT_NEAR(x.x, y.x, tolerance);
        EXPECT_NEAR(x.y, y.y, tolerance);
        EXPECT_NEAR(x.z, y.z, tolerance);
        EXPECT_NEAR(x.w, y.w, tolerance);
    };
    const auto nearTRS = [&](const TRS& x, const TRS& y)
    {
        near4(x.t, y.t);
        near4(x.q, y.q);
        near4(x.s, y.s);
    };
    nearTRS(a.m_RootX, b.m_RootX);
    for (int32_t g = 0; g < kHumanGoalCount; ++g)
        nearTRS(a.m_Goals[g].m_GoalTRS, b.m_Goals[g].m_GoalTRS);
    for (int32_t i = 0; i < kBodyMuscleCount; ++i)
        EXPECT_NEAR(a.m_BodyDof[i], b.m_BodyDof[i], tolerance) << i;
    for (int32_t i = 0; i < kHandDofCount; ++i)
    {
        EXPECT_NEAR(a.m_LeftHand.m_FingerDof[i], b.m_LeftHand.m_FingerDof[i], tolerance);
        EXPECT_NEAR(a.m_RightHand.m_FingerDof[i], b.m_RightHand.m_FingerDof[i], tolerance);
    }
    for (int32_t i = 0; i < kTranslationDofCount; ++i)
        near4(a.m_TranslationDof[i], b.m_TranslationDof[i]);
}

TEST(MusclePoseCopies, TheFullMaskCopiesAsThePlainCopyAndBit57OnlyTheLeftFingers)
{
    MusclePose source, plain, masked;
    FillPose(source, 0.5f);
    FillPose(plain, -0.25f);
    // plain and masked start from the same fill, so the byte comparison also covers whatever the
    // copies leave alone.
    FillPose(masked, -0.25f);
    CopyMusclePose(plain, source);
    CopyMusclePoseMasked(masked, source, FullMusclePoseMask());
    EXPECT_EQ(std::memcmp(&plain, &masked, sizeof(MusclePose)), 0);
    // Weights, hints and look-at are not carried.
    EXPECT_EQ(plain.m_LookAtWeight.x, 0.1f);

    MusclePose fingers;
    FillPose(fingers, -0.25f);
    // Starts with no bit set, so the left fingers are the sole part selected.
    MusclePoseMask mask = {{0, 0, 0}};
    mask.Set(kMaskLeftFingersBit, true);
    CopyMusclePoseMasked(fingers, source, mask);
    for (int32_t i = 0; i < kHandDofCount; ++i)
    {
        EXPECT_EQ(fingers.m_LeftHand.m_FingerDof[i], source.m_LeftHand.m_FingerDof[i]);
        // The target held other values before. A masked copy sets unselected parts back to their
        // defaults instead of keeping them.
        EXPECT_EQ(fingers.m_RightHand.m_FingerDof[i], 0.0f);
    }
    MusclePose reset;
    FillPose(reset, 0.0f);
    ResetMusclePoseTransforms(reset);
    // Builds the expected pose by hand: everything reset, then the source's left fingers put in.
    std::memcpy(reset.m_LeftHand.m_FingerDof, source.m_LeftHand.m_FingerDof, sizeof(reset.m_LeftHand.m_FingerDof));
    ExpectSameCarried(fingers, reset);

    // Applying a mask resets what it leaves out, the same way.
    MusclePose applied = source;
    ApplyMusclePoseMask(applied, mask);
    ExpectSameCarried(applied, reset);
}

TEST(MusclePoseBlends, OverrideAtZeroHalfAndOneAndAdditive)
{
    MusclePose a, b;
    FillPose(a, 0.1f);
    FillPose(b, 0.7f);
    const MusclePoseMask full = FullMusclePoseMask();

    MusclePose blended = a;
    // At weight 0, and below it, not a byte may change. That is why the next calls can go on with
    // the same pose and still start from a.
    BlendMusclePoseOverride(blended, b, full, 0.0f);
    EXPECT_EQ(std::memcmp(&blended, &a, sizeof(MusclePose)), 0);
    BlendMusclePoseOverride(blended, b, full, -1.0f);
    EXPECT_EQ(std::memcmp(&blended, &a, sizeof(MusclePose)), 0);
    BlendMusclePoseOverride(blended, b, full, 1.0f);
    // Weight 1 must give b's values exactly, with no rounding from the blend.
    ExpectSameCarried(blended, b);
    EXPECT_EQ(blended.m_Goals[1].m_PositionWeight, a.m_Goals[1].m_PositionWeight);

    MusclePose half = a;
    MusclePoseMask noRoot = full;
    // Unlike the masked copy, a masked blend keeps the target's own root, checked by bytes below.
    noRoot.Set(kMaskRootBit, false);
    BlendMusclePoseOverride(half, b, noRoot, 0.5f);
    // Here a holds 0.1 + 0.08 = 0.18 and b holds 0.78, so the middle is 0.48.
    EXPECT_NEAR(half.m_BodyDof[7], 0.5f * (a.m_BodyDof[7] + b.m_BodyDof[7]), 1e-6f);
    EXPECT_NEAR(half.m_Goals[2].m_GoalTRS.t.x, 0.5f * (a.m_Goals[2].m_GoalTRS.t.x + b.m_Goals[2].m_GoalTRS.t.x), 1e-6f);
    EXPECT_EQ(std::memcmp(&half.m_RootX, &a.m_RootX, sizeof(TRS)), 0);

    // Additive: a difference added back at weight 1 gives the pose again.
    MusclePose difference, restored;
    InitMusclePose(difference);
    // The result is b minus a, with the output first; the order matters, as adding it to a has to
    // give b.
    SubtractMusclePose(difference, b, a);
    restored = a;
    BlendMusclePoseAdditive(restored, difference, full, 1.0f);
    // Taking a rotation apart and putting it back rounds more than plain sums do, hence a
    // tolerance.
    ExpectSameCarried(restored, b, 2e-5f);
    AddMusclePose(restored, a, difference);
    ExpectSameCarried(restored, b, 2e-5f);
}

TEST(MusclePoseBlends, ScaleAccumulateAndFinish)
{
    MusclePose a, b, sum;
    FillPose(a, 0.2f);
    FillPose(b, 0.6f);
    ClearMusclePoseForAccumulation(sum);
    // An accumulator starts from a zero quaternion, not the identity, which would otherwise count
    // as an extra rotation in the sum.
    EXPECT_EQ(sum.m_RootX.q.w, 0.0f);
    AccumulateMusclePose(sum, a, 0.5f);
    AccumulateMusclePose(sum, b, 0.5f);
    // Takes the total weight added so far, here 0.5 + 0.5.
    FinishMusclePoseAccumulation(sum, 1.0f);
    EXPECT_NEAR(sum.m_BodyDof[3], 0.5f * (a.m_BodyDof[3] + b.m_BodyDof[3]), 1e-6f);
    const float4 q = sum.m_Goals[0].m_GoalTRS.q;
    // A weighted sum of two different unit quaternions is shorter than 1, so finishing has to
    // normalise it.
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);

    // Half the weight missing: the rest goes to the identity.
    MusclePose partial;
    ClearMusclePoseForAccumulation(partial);
    AccumulateMusclePose(partial, a, 0.5f);
    FinishMusclePoseAccumulation(partial, 0.5f);
    MusclePose scaled;
    InitMusclePose(scaled);
    ScaleMusclePose(scaled, a, 0.5f);
    // Both ways halve the value: 0.2 + 0.11 = 0.31 becomes 0.155.
    EXPECT_NEAR(partial.m_BodyDof[10], scaled.m_BodyDof[10], 1e-6f);
    // FillPose gave the root an angle of 0.3 + 0.1 * 1 + 0.2 = 0.6. An equal mix with the identity
    // halves it to 0.3 about the same axis.
    EXPECT_LT(QuatDistance(partial.m_RootX.q, AxisAngle(1, 1, -0.5f, 0.5f * (0.3f + 0.1f + 0.2f))), 2e-3f);
    EXPECT_LT(QuatDistance(scaled.m_RootX.q, partial.m_RootX.q), 2e-3f);
}

TEST(MusclePoseMirror, TwiceGivesTheMusclesAndTranslationValuesBack)
{
    MusclePose pose, mirrored;
    FillPose(pose, 0.3f);
    mirrored = pose;
    MirrorMusclePose(mirrored);
    // Paired muscles trade places between the sides, here 18 with 26 and 43 with 34. Among the
    // unpaired ones, 1 changes sign and 16 stays as it is.
    EXPECT_EQ(mirrored.m_BodyDof[18], pose.m_BodyDof[26]);
    EXPECT_EQ(mirrored.m_BodyDof[43], pose.m_BodyDof[34]);
    EXPECT_EQ(mirrored.m_BodyDof[1], -pose.m_BodyDof[1]);
    EXPECT_EQ(mirrored.m_BodyDof[16], pose.m_BodyDof[16]);
    // Translation values swap sides and are reflected in x: entry 4 holds 0.3 + 4 = 4.3, so entry
    // 3 becomes -4.3.
    EXPECT_EQ(mirrored.m_TranslationDof[3].x, -pose.m_TranslationDof[4].x);
    // Weights stay with their slot while the goal transforms swap: slot 0 keeps 0, where a swap
    // would bring 0.25.
    EXPECT_EQ(mirrored.m_Goals[0].m_PositionWeight, pose.m_Goals[0].m_PositionWeight);
    EXPECT_EQ(mirrored.m_Goals[0].m_GoalTRS.t.x, -pose.m_Goals[1].m_GoalTRS.t.x);
    MirrorMusclePose(mirrored);
    ExpectSameCarried(mirrored, pose, 1e-6f);
}

TEST(MusclePoseValues, FromValuesInBothFormsAndIntoASkeletonPose)
{
    // Maps each value slot to a position in the packed value array; -1 marks a slot with no value.
    std::vector<int32_t> index(kHumanValueNameCount, -1);
    std::vector<float> floats;
    const auto bind = [&](uint32_t slot, float value)
    {
        index[slot] = static_cast<int32_t>(floats.size());
        floats.push_back(value);
    };
    bind(0, 99.0f); // motion: not read
    bind(7, 1.0f);
    bind(8, 2.0f);
    bind(12, 3.0f); // root rotation z, w absent: 1
    // Goals start at slot 14 with seven values each, three for position and four for rotation, so
    // this is w of goal 2.
    bind(14 + 7 * 2 + 6, -1.0f);
    bind(42 + 5, 0.25f);
    bind(94 + 19, 0.5f);
    bind(114, -0.5f);
    // Translation values follow the right hand's 20 slots and start at 114 + 20 = 134, three to a
    // bone: 134 + 3 * 6 + 2 = 154 is z of entry 6.
    bind(154, 7.0f);
    std::vector<uint64_t> wide;
    for (float f : floats)
    {
        // The float overwrites the first four bytes and the other four keep a filler, so a reader
        // that used the whole entry would get a wrong value.
        uint64_t entry = 0xABCDEF0000000000ull;
        std::memcpy(&entry, &f, sizeof(f));
        wide.push_back(entry);
    }
    for (int form = 0; form < 2; ++form)
    {
        MusclePose pose;
        // The fill is non-zero, so the zeros expected below show that absent slots are reset and
        // not left as they were.
        FillPose(pose, 0.9f);
        if (form == 0)
            MusclePoseFromValues(index.data(), floats.data(), pose);
        else
            MusclePoseFromValues(index.data(), wide.data(), pose);
        EXPECT_EQ(pose.m_RootX.t.x, 1.0f);
        EXPECT_EQ(pose.m_RootX.t.y, 2.0f);
        EXPECT_EQ(pose.m_RootX.t.z, 0.0f);
        // z is 3 and the absent w counts as 1, so the length is sqrt(10) and z becomes about
        // 0.949.
        EXPECT_NEAR(pose.m_RootX.q.z, 3.0f / std::sqrt(10.0f), 1e-6f);
        // The quaternion (0, 0, 0, -1) already has length 1, and its sign must survive. Goal 1 has
        // no values at all and becomes the identity.
        EXPECT_EQ(pose.m_Goals[2].m_GoalTRS.q.w, -1.0f);
        EXPECT_EQ(pose.m_Goals[1].m_GoalTRS.q.w, 1.0f);
        EXPECT_EQ(pose.m_BodyDof[5], 0.25f);
        EXPECT_EQ(pose.m_BodyDof[4], 0.0f);
        EXPECT_EQ(pose.m_LeftHand.m_FingerDof[19], 0.5f);
        EXPECT_EQ(pose.m_RightHand.m_FingerDof[0], -0.5f);
        EXPECT_EQ(pose.m_TranslationDof[6].z, 7.0f);
        EXPECT_EQ(pose.m_TranslationDof[6].w, 0.0f);
    }

    // Into a skeleton pose: bindings 1 and 2; 2 is excluded, binding 0 comes
    // before the first index.
    memory::VorbeltAllocator allocator(MemLabel::Animation);
    ValueArrayConstant* constant = CreateValueArrayConstant(kPositionType, 1, allocator);
    ASSERT_NE(constant, nullptr);
    ValueArray* values = CreateValueArray(*constant, allocator);
    ASSERT_NE(values, nullptr);
    values->m_PositionValues[0] = {4, 5, 6, 0};
    // Each binding takes position value 0 and has -1, meaning no value, for rotation and scale.
    const TransformValueBinding bindings[3] = {{0, -1, -1}, {0, -1, -1}, {0, -1, -1}};
    // Defaults and output start out different, so each result shows whether it came from the
    // values, the defaults or was not written.
    std::vector<TRS> defaults(3, TRS{{9, 9, 9, 0}, {0, 0, 0, 1}, {2, 2, 2, 1}}), out(3, TRS::Identity());
    SkeletonPose defaultPose, outPose;
    defaultPose.m_Count = outPose.m_Count = 3;
    defaultPose.m_X.Set(defaults.data());
    outPose.m_X.Set(out.data());
    const int32_t exclusions[3] = {-1, -1, 0};
    SkeletonPoseFromValues(3, defaultPose, *values, bindings, outPose, exclusions, 1);
    EXPECT_EQ(out[0].t.x, 0.0f);
    EXPECT_EQ(out[1].t.x, 4.0f);
    // With no scale bound, the default pose supplies it.
    EXPECT_EQ(out[1].s.x, 2.0f);
    // Still the identity's 0 and not the default's 9: an excluded entry is skipped, not reset.
    EXPECT_EQ(out[2].t.x, 0.0f);
    DestroyValueArray(values, allocator);
    DestroyValueArrayConstant(constant, allocator);
}

TEST(MusclePoseBody, MissingBonesTransferTheirMusclesAndTheQueries)
{
    const auto reduced = vorbelt_test::WriteHumanFigure({true});
    MusclePose pose;
    FillPose(pose, 0.0f);
    MusclePose before = pose;
    TransferMissingBoneMuscles(reduced->Human(), pose);
    // With seed 0, muscle i holds 0.01 * (i + 1), so 36 becomes 0.37 + 0.15 * 0.35 = 0.4225.
    EXPECT_FLOAT_EQ(pose.m_BodyDof[36], before.m_BodyDof[36] + 0.15f * before.m_BodyDof[34]);
    EXPECT_FLOAT_EQ(pose.m_BodyDof[37], before.m_BodyDof[37] + 0.28125f * before.m_BodyDof[35]);
    EXPECT_FLOAT_EQ(pose.m_BodyDof[46], before.m_BodyDof[46] + 0.28125f * before.m_BodyDof[44]);
    EXPECT_FLOAT_EQ(pose.m_BodyDof[9], before.m_BodyDof[9] + before.m_BodyDof[6]);
    EXPECT_FLOAT_EQ(pose.m_BodyDof[0], before.m_BodyDof[0] + before.m_BodyDof[3]);
    // Muscles handed on must end at 0, or their motion would be counted twice.
    for (int32_t moved : {3, 4, 5, 6, 7, 8, 34, 35, 43, 44})
        EXPECT_EQ(pose.m_BodyDof[moved], 0.0f) << moved;
    EXPECT_EQ(pose.m_BodyDof[38], before.m_BodyDof[38]);

    const auto full = vorbelt_test::WriteHumanFigure();
    MusclePose kept = before;
    TransferMissingBoneMuscles(full->Human(), kept);
    // A figure with all these bones has nothing to transfer, so the pose must stay the same to the
    // byte.
    EXPECT_EQ(std::memcmp(&kept, &before, sizeof(MusclePose)), 0);

    const int32_t bones[] = {-1, 0, 6, 7, 100};
    // Indices 0 and 6 name a bone; -1, 7 and 100 are out of range and give -1 instead of reading
    // past a table.
    const int32_t expected[] = {-1, kSpine, kRightShoulder, -1, -1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(GetTranslationValueBone(bones[i]), expected[i]) << bones[i];
    EXPECT_LT(QuatDistance(GetGoalRotationOffset(2), {0.7071068f, 0, 0.7071068f, 0}), 1e-7f);
    // A single bit is set, 0x40 in byte 6; flag B must find it and flag A must not.
    const uint8_t motionMask[8] = {0, 0, 0, 0, 0, 0, 0x40, 0};
    EXPECT_FALSE(MotionMaskHasFlagA(motionMask));
    EXPECT_TRUE(MotionMaskHasFlagB(motionMask));

    // Records full of stale bytes come out alike, padding included.
    RootMotionOutput motion, reference;
    std::memset(static_cast<void*>(&motion), 0xA5, sizeof(motion));
    // The two fill patterns differ, so a byte that either function left unwritten would show in
    // the comparison.
    std::memset(static_cast<void*>(&reference), 0x3C, sizeof(reference));
    InitMotionOutput(motion);
    InitRootMotionOutput(reference);
    EXPECT_EQ(std::memcmp(&motion, &reference, sizeof(motion)), 0);
    EXPECT_EQ(motion.m_DeltaTime, 0.0f);
    EXPECT_EQ(motion.m_TurnVelocity.x, 0.0f);
    EXPECT_EQ(motion.m_PivotActive, 0.0f);
    for (const TRS* x : {&motion.m_MotionX, &motion.m_LeftFootX, &motion.m_RightFootX, &motion.m_RootDeltaX})
    {
        EXPECT_EQ(x->q.w, 1.0f);
        EXPECT_EQ(x->s.y, 1.0f);
        EXPECT_EQ(x->t.z, 0.0f);
    }
}

TEST(MusclePoseBody, MusclesDriveTheSkeletonAndTheBodyCentre)
{
    const auto figure = vorbelt_test::WriteHumanFigure();
    const HumanConstant& human = figure->Human();
    const uint32_t count = figure->NodeCount();
    // A copy, so that the figure's reference pose stays unchanged and can be restored from further
    // down.
    std::vector<TRS> localX(figure->ReferencePose().m_X.Get(), figure->ReferencePose().m_X.Get() + count), globalX(count);
    SkeletonPose local, global;
    local.m_Count = global.m_Count = count;
    local.m_X.Set(localX.data());
    global.m_X.Set(globalX.data());

    MusclePose pose;
    InitMusclePose(pose);
    ApplyMusclesToSkeleton(human, pose, local);
    // With all muscles at 0, each joint must have the identity rotation.
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_LT(QuatDistance(localX[i].q, {0, 0, 0, 1}), 1e-6f) << i;

    // Muscle (x, y, z) of the table arrive as DoF (z, y, x).
    pose.m_BodyDof[36] = 0.4f;                 // left arm down-up: table x
    pose.m_BodyDof[38] = -0.3f;                // left arm twist: table z
    pose.m_LeftHand.m_FingerDof[4 + 1] = 0.5f; // index spread: the proximal's y
    ApplyMusclesToSkeleton(human, pose, local);
    const float4 arm = ReadJointDof(figure->Skeleton(), local, figure->Node(kLeftUpperArm));
    EXPECT_NEAR(arm.x, -0.3f, 1e-4f);
    EXPECT_NEAR(arm.z, 0.4f, 1e-4f);
    // The spread set above is at 4 + 1 because a finger has four muscle values; the bone is at 3
    // because a finger has three bones. Both belong to the second finger.
    const float4 proximal = ReadJointDof(figure->Skeleton(), local, human.m_LeftHandData->m_HandBoneIndex[3]);
    EXPECT_NEAR(proximal.y, 0.5f, 1e-4f);

    // Undoes the arm and finger muscles, which would pull the centre off x = 0. Copying in place
    // keeps the storage that local refers to, and the global pose must be rebuilt before the
    // queries below.
    std::copy(figure->ReferencePose().m_X.Get(), figure->ReferencePose().m_X.Get() + count, localX.begin());
    PoseLocalToGlobal(figure->Skeleton(), local, global);
    const TRS centre = ComputeBodyCenterTransform(human, global);
    EXPECT_LT(QuatDistance(centre.q, {0, 0, 0, 1}), 1e-6f);
    EXPECT_NEAR(centre.t.x, 0.0f, 1e-5f);
    EXPECT_GT(centre.t.y, 0.8f);
    EXPECT_LT(centre.t.y, 1.3f);
    const float4 spine = GetBodySegmentCenter(human, global, kSpine);
    EXPECT_NEAR(spine.y, 1.2f, 1e-5f);
    // The hint for a hand goal is the elbow itself, while the one for a foot goal lies 0.25 away
    // from the knee.
    EXPECT_LT(Distance(GetGoalHintPosition(human, global, kLeftHandGoal), globalX[size_t(figure->Node(kLeftLowerArm))].t), 1e-6f);
    const float4 kneeHint = GetGoalHintPosition(human, global, kLeftFootGoal);
    EXPECT_NEAR(Distance(kneeHint, globalX[size_t(figure->Node(kLeftLowerLeg))].t), 0.25f, 1e-5f);
}
} // namespace musclepose_test
