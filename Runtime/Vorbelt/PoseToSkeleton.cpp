/*
 * Turns muscle values into local joint transforms of the human skeleton. ApplyHumanPoseToSkeleton
 * scales the root and goals into the space of x, writes the muscles over the skeleton's stored
 * pose, re-expresses the hips relative to the body centre, and puts the root transform on node 0
 * last. Translation values come after the muscles because they are measured in the posed parent's
 * frame. DistributeLimbTwist is a separate pass over a finished local pose and works through
 * ScaleJointTwist.
 */
#include "Runtime/Vorbelt/PoseToSkeleton.h"

#include "Runtime/Vorbelt/FastMath.h"
#include "Runtime/Vorbelt/HumanModel.h"
#include "Runtime/Vorbelt/HumanPose.h"
#include "Runtime/Vorbelt/JointDof.h"

namespace vorbelt
{
using namespace math;

namespace
{
// The translation values' child bones and the bones they move in.
constexpr int32_t kTranslationPairs[kTranslationDofCount][2] = {
    {kSpine, kHips},         {kChest, kSpine},        {kNeck, kChest},          {kLeftUpperLeg, kHips},
    {kRightUpperLeg, kHips}, {kLeftShoulder, kChest}, {kRightShoulder, kChest},
};

// Only the translation takes the body scale, and it does so before the composition, so the
// translation of x itself is not scaled.
TRS ScaledInto(const TRS& x, TRS value, float bodyScale)
{
    Store(value.t, Mul(Load(value.t), Splat(bodyScale)));
    value.t.w = 0.0f;
    return ComposeTRS(x, value);
}

// The transfer changes the pose and has to precede the muscle write, which reads the result;
// callers therefore pass the output and not the const source.
void WriteMuscles(const HumanConstant& human, MusclePose& pose, SkeletonPose& local)
{
    TransferMissingBoneMuscles(human, pose);
    ApplyMusclesToSkeleton(human, pose, local);
}
} // namespace

void ApplyHumanPoseToSkeleton(const HumanConstant& human, const MusclePose& source, const MusclePose* second, const TRS& x,
                              MusclePose& output, SkeletonPose& local, SkeletonPose& global)
{
    const SkeletonConstant& skeleton = *human.m_HumanSkeleton;
    // The caller may pass one object as both source and output; the copy is then skipped.
    if (&output != &source)
        CopyMusclePose(output, source);
    output.m_RootX = ScaledInto(x, output.m_RootX, human.m_BodyScale);
    // With a second pose the goals come from it, while the root still comes from source.
    const MusclePose& goals = second != nullptr ? *second : source;
    for (int32_t goal = 0; goal < kHumanGoalCount; ++goal)
    {
        TRS g = ScaledInto(x, goals.m_Goals[goal].m_GoalTRS, human.m_BodyScale);
        if (goal == kLeftFootGoal || goal == kRightFootGoal)
        {
            const JointAxes* axes = GetJointAxes(skeleton, human.m_BoneNodeIndex[goal == kLeftFootGoal ? kLeftFoot : kRightFoot]);
            const float length = axes != nullptr ? axes->m_BoneLength : 0.0f;
            // Shifts the foot goal back along its own x axis by the bone length: length 0.1 at
            // scale 1 moves it by -0.1. A foot without axes has length 0 and stays put.
            Store(g.t, Add(Load(g.t), QuatRotate(Load(g.q), Set(-length * g.s.x, 0.0f, 0.0f, 0.0f))));
        }
        output.m_Goals[goal].m_GoalTRS = g;
    }

    PoseCopy(*human.m_HumanSkeletonPose, local);
    WriteMuscles(human, output, local);
    PoseLocalToGlobal(skeleton, local, global);

    const int32_t hips = human.m_BoneNodeIndex[kHips];
    if (hips >= 0)
    {
        // The hips become relative to the body centre: with an unrotated centre at height 1.0 and
        // hips at 0.9, their local height is -0.1. This needs the globals computed just above.
        const TRS body = ComputeBodyCenterTransform(human, global);
        const TRS& placed = global.m_X[static_cast<size_t>(hips)];
        const v4 inverse = Conjugate(Load(body.q));
        TRS& hipsLocal = local.m_X[static_cast<size_t>(hips)];
        Store(hipsLocal.t, QuatRotate(inverse, Sub(Load(placed.t), Load(body.t))));
        hipsLocal.t.w = 0.0f;
        Store(hipsLocal.q, QuatMul(inverse, Load(placed.q)));
        hipsLocal.s = placed.s;
    }

    if (second != nullptr)
    {
        // The body centre was measured with the source's muscles; those of second are written
        // afterwards and do not enter it.
        CopyMusclePose(output, *second, true);
        WriteMuscles(human, output, local);
    }
    if (human.m_HasTranslationDof)
        ApplyTranslationDof(human, output, local, global);
    // The hips now hang from the body centre, so the root on node 0 places the whole body. The
    // global pose is not refreshed after this.
    local.m_X[0] = output.m_RootX;
}

void ApplyTranslationDof(const HumanConstant& human, const MusclePose& pose, SkeletonPose& local, SkeletonPose& workspace)
{
    const SkeletonConstant& skeleton = *human.m_HumanSkeleton;
    for (int32_t i = 0; i < kTranslationDofCount; ++i)
    {
        const int32_t child = human.m_BoneNodeIndex[kTranslationPairs[i][0]];
        const int32_t parent = human.m_BoneNodeIndex[kTranslationPairs[i][1]];
        if (child < 0 || parent < 0)
            continue;
        const int32_t above = skeleton.m_Nodes[static_cast<size_t>(parent)].m_ParentIndex;
        // With the node above at identity, the parent's local transform is also its global one, so
        // the pair needs no valid globals from the caller.
        if (above >= 0)
            workspace.m_X[static_cast<size_t>(above)] = TRS::Identity();
        workspace.m_X[static_cast<size_t>(parent)] = local.m_X[static_cast<size_t>(parent)];
        PoseNodeLocalToGlobal(skeleton, local, workspace, child, parent);

        const TRS& frame = workspace.m_X[static_cast<size_t>(parent)];
        // A value of 0.1 with body scale 0.9 and parent scale 1 moves the child by 0.09.
        const v4 offset = Mul(Load(frame.s), Mul(Load(pose.m_TranslationDof[i]), Splat(human.m_BodyScale)));
        const JointAxes* axes = GetJointAxes(skeleton, parent);
        const v4 post = axes != nullptr ? Load(axes->m_PostRotation) : Set(0.0f, 0.0f, 0.0f, 1.0f);
        // The post rotation turns the node's frame into the joint frame in which the values are
        // given; without axes the node's own frame serves.
        const v4 r = QuatNormalize(QuatMul(Load(frame.q), post));
        TRS& moved = workspace.m_X[static_cast<size_t>(child)];
        Store(moved.t, Add(Load(moved.t), QuatRotate(r, Set(offset[0], offset[1], offset[2], 0.0f))));
        moved.t.w = 0.0f;
        PoseChainGlobalToLocal(skeleton, workspace, local, child, child);
    }
}

void ScaleJointTwist(const HumanConstant& human, SkeletonPose& local, SkeletonPose& workspace, int32_t jointBone, int32_t childBone,
                     float factor)
{
    const SkeletonConstant& skeleton = *human.m_HumanSkeleton;
    const int32_t joint = human.m_BoneNodeIndex[jointBone];
    const int32_t child = human.m_BoneNodeIndex[childBone];
    // Without axes the joint has no twist axis to scale.
    if (joint < 0 || child < 0 || GetJointAxes(skeleton, joint) == nullptr)
        return;
    const int32_t parent = skeleton.m_Nodes[static_cast<size_t>(joint)].m_ParentIndex;
    // Any fixed parent rotation would do, since both passes below use the same one and only the
    // child's rotation relative to it matters.
    if (parent >= 0)
        workspace.m_X[static_cast<size_t>(parent)].q = {0, 0, 0, 1};
    ComputeChainGlobalRotations(skeleton, local, workspace, child, joint);
    // Both rotations must be saved before WriteJointDof changes the joint: the reference for
    // RestoreJointAxis, the held one for the child.
    const float4 reference = local.m_X[static_cast<size_t>(joint)].q;
    const float4 held = workspace.m_X[static_cast<size_t>(child)].q;

    float4 dof = ReadJointDof(skeleton, local, joint);
    dof.x *= factor;
    WriteJointDof(skeleton, local, dof, joint);
    RestoreJointAxis(skeleton, reference, local.m_X[static_cast<size_t>(joint)].q, joint);

    ComputeChainGlobalRotations(skeleton, local, workspace, child, joint);
    // Putting the old global rotation back makes the child's local rotation absorb what the joint
    // lost: factor 0.5 on a twist of 0.4 leaves 0.2 in the joint and the rest in the child.
    workspace.m_X[static_cast<size_t>(child)].q = held;
    ComputeChainLocalRotations(skeleton, workspace, local, child, child);
}

void DistributeLimbTwist(const HumanConstant& human, SkeletonPose& local, SkeletonPose& workspace)
{
    const float upperArm = human.m_UpperArmTwistFactor, lowerArm = human.m_LowerArmTwistFactor;
    const float upperLeg = human.m_UpperLegTwistFactor, lowerLeg = human.m_LowerLegTwistFactor;
    const struct
    {
        int32_t joint, child;
        float factor;
    } pairs[] = {
        {kLeftLowerArm, kLeftHand, lowerArm},       {kLeftUpperArm, kLeftLowerArm, upperArm},   {kRightLowerArm, kRightHand, lowerArm},
        {kRightUpperArm, kRightLowerArm, upperArm}, {kLeftLowerLeg, kLeftFoot, lowerLeg},       {kLeftUpperLeg, kLeftLowerLeg, upperLeg},
        {kRightLowerLeg, kRightFoot, lowerLeg},     {kRightUpperLeg, kRightLowerLeg, upperLeg},
    };
    // In each limb the lower joint goes first. In the reverse order, twist handed from the upper
    // to the lower joint would be scaled again and partly passed on to the hand or foot.
    for (const auto& pair : pairs)
        ScaleJointTwist(human, local, workspace, pair.joint, pair.child, pair.factor);
}
} // namespace vorbelt
