/*
 * Carries a muscle pose to the avatar's skeleton in three stages that hand data on through the
 * scratch poses. HumanPassSolve applies the pose to the human skeleton and can set up the foot
 * goals, HumanPassIK solves that skeleton for the weighted goals, and HumanPassRetarget copies the
 * outcome to the avatar's nodes, so they run in that order. The foot goals that the second stage
 * keeps in AvatarState are where FeetPass starts from on a later evaluation. ClipHumanPose stands
 * apart and turns one clip sample into a muscle pose.
 */
#include "Runtime/Vorbelt/HumanPass.h"

#include <cmath>

#include "Runtime/Vorbelt/Avatar.h"
#include "Runtime/Vorbelt/FastMath.h"
#include "Runtime/Vorbelt/HumanIK.h"
#include "Runtime/Vorbelt/HumanPose.h"
#include "Runtime/Vorbelt/PoseToSkeleton.h"

namespace vorbelt
{
using namespace math;

namespace
{
constexpr float kRootSpeedFloor = 0.1f;
constexpr float kRootSpeedFast = 1.0f;
// Radians per unit of time, about 10 and 100 degrees.
constexpr float kTurnSpeedFloor = 0.17453292f;
constexpr float kTurnSpeedFast = 1.7453293f;

// Transforms and hint positions stay; only their influence goes, so an old weight cannot make
// PoseIsActive true later.
void ClearWeights(MusclePose& pose)
{
    for (LimbGoal& goal : pose.m_Goals)
        goal.m_PositionWeight = goal.m_RotationWeight = goal.m_HintWeight = 0.0f;
    pose.m_LookAtWeight = {0, 0, 0, 0};
}

bool PoseIsActive(const MusclePose& pose)
{
    const float4& look = pose.m_LookAtWeight;
    if (look.x > 0.0f || look.y > 0.0f || look.z > 0.0f || look.w > 0.0f)
        return true;
    for (const LimbGoal& goal : pose.m_Goals)
        if (goal.m_PositionWeight > 0.0f || goal.m_RotationWeight > 0.0f || goal.m_HintWeight > 0.0f)
            return true;
    return false;
}

bool Ready(const AvatarConstant& avatar, const AvatarResult& result, const AvatarScratch& scratch)
{
    return AvatarIsHuman(avatar) && result.m_HumanPose != nullptr && scratch.m_HumanPoseA != nullptr;
}

// A speed no greater than the floor is rest; a fast one is doubled, so a
// moving root lets the foot catch up quickly.
float LimitFactor(float speed, float floor, float fast, float wanted)
{
    // With a floor of 0.1, a fast limit of 1 and a wanted speed of 5, a speed of 0.05 gives factor
    // 0, 0.5 gives 0.1, and 2 is doubled to 4 and gives 0.8. The caller has to rule out a wanted
    // speed of zero, which is the divisor.
    if (speed <= floor)
        speed = 0.0f;
    else if (speed > fast)
        speed *= 2.0f;
    return std::fmin(speed, wanted) / wanted;
}
} // namespace

// With copyBase the current pose becomes the base and is applied alone. Without it the base stays
// as it was and the current pose goes along as a second pose.
void HumanPassSolve(const AvatarConstant& avatar, const AvatarFrameInput& input, AvatarResult& result, AvatarState& state,
                    AvatarScratch& scratch, bool copyBase)
{
    if (!Ready(avatar, result, scratch) || result.m_HumanPoseBase == nullptr)
        return;
    const HumanConstant& human = *avatar.m_HumanData;
    const TRS x = state.m_AvatarX;
    MusclePose second;
    const MusclePose* secondPose = nullptr;
    if (copyBase)
        CopyMusclePose(*result.m_HumanPoseBase, *result.m_HumanPose);
    else
    {
        // CopyMusclePose leaves out weights, look-at values and hand transforms, so the local pose
        // is initialised first.
        InitMusclePose(second);
        CopyMusclePose(second, *result.m_HumanPose);
        secondPose = &second;
    }
    ApplyHumanPoseToSkeleton(human, *result.m_HumanPoseBase, secondPose, x, *result.m_HumanPose, *scratch.m_HumanPoseA,
                             *scratch.m_HumanPoseB);
    // Has to come before the feet passes, which raise the foot weights to 1.
    ClearWeights(*result.m_HumanPose);
    if (input.m_FeetPass)
    {
        FeetPass(kLeftFootPass, avatar, input, state, scratch, result);
        FeetPass(kRightFootPass, avatar, input, state, scratch, result);
    }
}

void HumanPassIK(const AvatarConstant& avatar, AvatarResult& result, AvatarState& state, AvatarScratch& scratch, bool computeHints)
{
    if (!Ready(avatar, result, scratch))
        return;
    const HumanConstant& human = *avatar.m_HumanData;
    MusclePose& pose = *result.m_HumanPose;
    const bool active = PoseIsActive(pose);
    // The root goes in before the global pose is computed, because the hints and the solver read
    // that global pose.
    scratch.m_HumanPoseA->m_X[0] = pose.m_RootX;
    if (active || computeHints)
    {
        PoseLocalToGlobal(*human.m_HumanSkeleton, *scratch.m_HumanPoseA, *scratch.m_HumanPoseB);
        if (computeHints)
            for (int32_t goal = 0; goal < kHumanGoalCount; ++goal)
                pose.m_Goals[goal].m_HintPosition = GetGoalHintPosition(human, *scratch.m_HumanPoseB, goal);
        if (active)
            SolveHumanIK(human, pose, *scratch.m_HumanPoseA, *scratch.m_HumanPoseB, *scratch.m_HumanPoseC);
    }
    // Stored even when nothing was solved, so FeetPass has a previous foot placement to start
    // from. The weights are cleared last because the solver needs them.
    state.m_LeftFootX = pose.m_Goals[kLeftFootGoal].m_GoalTRS;
    state.m_RightFootX = pose.m_Goals[kRightFootGoal].m_GoalTRS;
    ClearWeights(pose);
}

// Gives one foot goal full weight. When stabilizing, the goal does not jump to the wanted
// placement but covers a share of the way from the stored one, as LimitFactor decides from the
// root and foot speeds.
void FeetPass(int32_t foot, const AvatarConstant& avatar, const AvatarFrameInput& input, AvatarState& state, const AvatarScratch& scratch,
              AvatarResult& result)
{
    if (!AvatarIsHuman(avatar) || result.m_HumanPose == nullptr)
        return;
    const HumanConstant& human = *avatar.m_HumanData;
    const bool left = foot == kLeftFootPass;
    LimbGoal& goal = result.m_HumanPose->m_Goals[left ? kLeftFootGoal : kRightFootGoal];
    goal.m_PositionWeight = goal.m_RotationWeight = 1.0f;

    // Without a time step there is no speed to limit by.
    const float time = input.m_DeltaTime;
    if (input.m_StabilizeFeet && !state.m_FirstEval && time != 0.0f)
    {
        const RootMotionOutput* motion = result.m_RootMotion;
        const float footSpeedT = motion == nullptr ? 0.0f : (left ? motion->m_LeftFootSpeedT : motion->m_RightFootSpeedT);
        const float footSpeedQ = motion == nullptr ? 0.0f : (left ? motion->m_LeftFootSpeedQ : motion->m_RightFootSpeedQ);
        TRS stored = left ? state.m_LeftFootX : state.m_RightFootX;
        const TRS& wanted = goal.m_GoalTRS;
        const TRS& avatarX = state.m_AvatarX;
        const TRS& moved = scratch.m_AvatarDeltaX;

        const v4 storedInverse = Conjugate(Load(stored.q));
        // The step is expressed in the stored foot's own axes and rotated back when it is added
        // below.
        v4 step = QuatRotate(storedInverse, Sub(Load(wanted.t), Load(stored.t)));
        const float length = Length3(step);
        // A zero step would make the wanted speed zero, and LimitFactor divides by it.
        if (length > 0.0f)
        {
            const float rootSpeed =
                Length3(QuatRotate(Conjugate(Load(avatarX.q)), Sub(Load(moved.t), Load(avatarX.t)))) / time + footSpeedT;
            // A foot that wants to move 0.1 in a time step of 0.02 asks for speed 5; at a root
            // speed of 0.5 the factor is 0.1 and it moves 0.01.
            step = Mul(step, Splat(LimitFactor(rootSpeed, kRootSpeedFloor, kRootSpeedFast, length / time)));
        }

        const float4 turnQ = ToFloat4(QuatMul(storedInverse, Load(wanted.q)));
        float4 angles = QuatToAngles(turnQ);
        v4 turn = Load(turnQ);
        const float size = Length3(Load(angles));
        if (size > 0.0f)
        {
            const float4 rootTurn = QuatToAngles(ToFloat4(QuatMul(Conjugate(Load(avatarX.q)), Load(moved.q))));
            const float turnSpeed = Length3(Load(rootTurn)) / time + footSpeedQ;
            const float factor = LimitFactor(turnSpeed, kTurnSpeedFloor, kTurnSpeedFast, size / time);
            const auto halfTan = [&](float angle)
            {
                // Normalising (tan(a/2), 0, 0, 1) gives the quaternion of a turn by a, so each
                // angle is scaled by the factor, halved and converted from radians to turns.
                const float turns = angle * factor * 0.5f * kTurnsPerRadian;
                return sinT(turns) / cosT(turns);
            };
            turn = QuatNormalize(Set(halfTan(angles.x), halfTan(angles.y), halfTan(angles.z), 1.0f));
        }
        Store(stored.t, Add(Load(stored.t), QuatRotate(Load(stored.q), Mul(Load(stored.s), step))));
        stored.t.w = 0.0f;
        Store(stored.q, QuatNormalize(QuatMul(Load(stored.q), turn)));
        goal.m_GoalTRS = stored;
    }

    // Shifts the goal along its own z axis, the left foot to the negative side and the right foot
    // to the positive. Only the x and z parts are applied, so the goal's height does not change.
    const float offset = human.m_BodyScale * human.m_FootGoalOffset * (left ? -1.0f : 1.0f);
    const v4 shift = QuatRotate(Load(goal.m_GoalTRS.q), Set(0.0f, 0.0f, offset, 0.0f));
    goal.m_GoalTRS.t.x += shift[0] * state.m_AvatarX.s.x;
    goal.m_GoalTRS.t.z += shift[2] * state.m_AvatarX.s.z;
}

void HumanPassRetarget(const AvatarConstant& avatar, AvatarResult& result, const AvatarState& state, AvatarScratch& scratch)
{
    if (!Ready(avatar, result, scratch) || result.m_AvatarPose == nullptr || avatar.m_AvatarSkeleton.IsNull() ||
        avatar.m_AvatarSkeletonPose.IsNull() || avatar.m_HumanToAvatar.m_Count == 0)
        return;
    const HumanConstant& human = *avatar.m_HumanData;
    const SkeletonConstant& humanSkeleton = *human.m_HumanSkeleton;
    const SkeletonConstant& avatarSkeleton = *avatar.m_AvatarSkeleton;
    SkeletonPose& pose = *scratch.m_HumanPoseB;
    SkeletonPose& avatarPose = *result.m_AvatarPose;
    // The twist is distributed on a copy, so m_HumanPoseA keeps the pose it had.
    PoseCopy(*scratch.m_HumanPoseA, pose);
    DistributeLimbTwist(human, pose, *scratch.m_HumanPoseC);

    // The reference pose comes first so that avatar nodes the human does not drive still have a
    // value.
    PoseCopy(*avatar.m_AvatarSkeletonPose, avatarPose);
    avatarPose.m_X[0] = state.m_AvatarX;
    const int32_t root = avatar.m_HumanToAvatar[0];
    if (root >= 0 && humanSkeleton.m_NodeCount > 1)
    {
        // The human root takes the avatar node's place: node 1 keeps its
        // global placement under it.
        PoseNodeLocalToGlobal(humanSkeleton, pose, pose, 1, 1);
        // The avatar chain turns global just long enough to give the human root the mapped node's
        // global placement, against which node 1 is made local again.
        PoseNodeLocalToGlobal(avatarSkeleton, avatarPose, avatarPose, root, 0);
        pose.m_X[0] = avatarPose.m_X[static_cast<size_t>(root)];
        PoseChainGlobalToLocal(avatarSkeleton, avatarPose, avatarPose, root, 0);
        PoseChainGlobalToLocal(humanSkeleton, pose, pose, 1, 1);
        // By now the avatar chain is local again, so the human root takes the local value and the
        // scatter below writes that node back unchanged.
        pose.m_X[0] = avatarPose.m_X[static_cast<size_t>(root)];
    }
    PoseScatter(pose, avatarPose, avatar.m_HumanToAvatar.m_Count, avatar.m_HumanToAvatar.begin());
}

void ClipHumanPose(const ClipConstant& clip, const ClipTimeInput& input, const ClipOutput& sample, const RootMotionOutput& rootMotion,
                   MusclePose& pose, const MusclePose* loopDeltaPose)
{
    float cycleTime = 0.0f, cycles = 0.0f;
    // Only cycleTime is used afterwards; cycles is there because the call returns both.
    ComputeClipTime(clip.m_Looping, cycleTime, cycles, input.m_NormalizedTime < 0.0f, input.m_NormalizedTime, clip.m_StartTime,
                    clip.m_StopTime, clip.m_CycleOffset + input.m_TimeOffset, input.m_Speed);
    MusclePoseFromValues(clip.m_HumanCurveIndex, sample.m_Values, pose);
    if (clip.m_Looping && clip.m_LoopPoseCorrection && loopDeltaPose != nullptr)
    {
        // The loop correction is scaled by the cycle time, so it is nothing at 0 and grows evenly
        // through the cycle. ScaleMusclePose does not write every field, hence the initialisation.
        MusclePose correction;
        InitMusclePose(correction);
        ScaleMusclePose(correction, *loopDeltaPose, cycleTime);
        AddMusclePose(pose, pose, correction);
    }
    // A mirrored clip played with mirroring on comes out unmirrored, since the two cancel.
    if (clip.m_Mirrored != input.m_Mirror)
        MirrorMusclePose(pose);
    const TRS& root = rootMotion.m_MotionX;
    // Replaces whatever root the curves and the mirroring gave. The goals are mirrored before they
    // are composed with this root, while they are still relative to it.
    pose.m_RootX = root;
    for (LimbGoal& goal : pose.m_Goals)
        goal.m_GoalTRS = ComposeTRS(root, goal.m_GoalTRS);
}
} // namespace vorbelt
