/*
 * Tests the inverse kinematics solver for a human figure by posing it, setting goals and weights
 * and measuring where the bones end up. Each case builds a figure and its poses, fills a
 * MusclePose, calls SolveHumanIK, which changes the local and global poses in place, and then
 * compares the result with the goals or with a copy taken before. The helpers at the top turn
 * poses into distances and angles, so most checks are tolerances in scene units or radians. Cases
 * that expect no change at all compare bytes instead.
 */
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Vorbelt/HumanIK.h"
#include "Runtime/Vorbelt/HumanModel.h"
#include "Runtime/Vorbelt/HumanPose.h"
#include "Runtime/Vorbelt/Tests/HumanFigurePoses.h"
#include "Runtime/Vorbelt/Tests/HumanTestSupport.h"

using namespace vorbelt;
using namespace human_test;

namespace humanik_test
{
float4 Sub(const float4& a, const float4& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0};
}

float Length(const float4& a)
{
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

// The angle in radians from the normalised dot product. Rounding can push the cosine just past 1,
// where acos gives NaN, so it is clamped first. A zero vector gives 0/0, which fmax turns into -1,
// so the angle comes out as pi and fails an upper bound.
float Angle(const float4& a, const float4& b)
{
    const float d = (a.x * b.x + a.y * b.y + a.z * b.z) / (Length(a) * Length(b));
    return std::acos(std::fmin(1.0f, std::fmax(-1.0f, d)));
}

// Returns the part of p that stands at right angles to the line through from and to, which tells
// to which side a knee points. For a line from the origin to (0, 2, 0) and p = (1, 1, 0), k is 2/4
// = 0.5 and the result is (1, 0, 0). The two line points must differ.
float4 OffLine(const float4& p, const float4& from, const float4& to)
{
    const float4 u = Sub(to, from), d = Sub(p, from);
    const float k = (d.x * u.x + d.y * u.y + d.z * u.z) / (u.x * u.x + u.y * u.y + u.z * u.z);
    return {d.x - u.x * k, d.y - u.y * k, d.z - u.z * k, 0};
}

// Turns a bone's global rotation into the frame of its joint axes by applying the post rotation on
// the right. Goal rotations and look axes are expressed in this frame, not in the node's own. The
// bone must have joint axes, as the pointer is used unchecked.
float4 LookRotation(const FigurePoses& poses, int32_t bone)
{
    const JointAxes* axes = GetJointAxes(poses.figure.Skeleton(), poses.figure.Node(bone));
    return QMul(poses.Global(bone).q, axes->m_PostRotation);
}

// The angle between the head's look axis from the eye centre (or the head
// without eyes) and the target.
float HeadLookError(const FigurePoses& poses, const float4& target)
{
    const HumanConstant& human = poses.figure.Human();
    // The head position stays in use when the figure has no eyes.
    float4 eye = poses.Global(kHead).t;
    if (human.m_BoneNodeIndex[kLeftEye] != -1)
    {
        // Takes the midpoint of the eyes' local positions in the reference pose and carries it
        // along with the head's current rotation. Only the left index is tested, so a figure must
        // have both eyes or neither.
        const TRS* reference = human.m_HumanSkeletonPose->m_X.Get();
        const float4 l = reference[human.m_BoneNodeIndex[kLeftEye]].t, r = reference[human.m_BoneNodeIndex[kRightEye]].t;
        const float4 offset = Rotate(poses.Global(kHead).q, {0.5f * (l.x + r.x), 0.5f * (l.y + r.y), 0.5f * (l.z + r.z), 0});
        eye = {eye.x + offset.x, eye.y + offset.y, eye.z + offset.z, 0};
    }
    // In the look frame the head faces along -y, whereas the eyes use +x in the eye test below.
    return Angle(Rotate(LookRotation(poses, kHead), {0, -1, 0, 0}), Sub(target, eye));
}

// Start values for every field, so a test sets only the goals and weights it is about; the
// zero-weight case relies on the weights starting at 0.
MusclePose EmptyPose()
{
    MusclePose pose;
    InitMusclePose(pose);
    return pose;
}

// Compares bytes, so even a change from 0 to -0 counts. The lengths come from the vectors passed
// in, which must not be longer than the poses of a.
bool SamePoses(const FigurePoses& a, const std::vector<TRS>& local, const std::vector<TRS>& global)
{
    return std::memcmp(a.localX.data(), local.data(), sizeof(TRS) * local.size()) == 0 &&
           std::memcmp(a.globalX.data(), global.data(), sizeof(TRS) * global.size()) == 0;
}

// Solves a hand, a foot, a knee hint and a look-at target in a single call, so it also shows that
// they do not spoil one another.
TEST(HumanIKSolve, TheHandBuiltHumanoidReachesItsGoals)
{
    const auto figure = vorbelt_test::WriteHumanFigure();
    FigurePoses poses(*figure);
    MusclePose pose = EmptyPose();
    const float4 handGoal = {-0.45f, 1.2f, 0.3f, 0};
    const float4 handRotation = QMul(AxisAngle(0, 1, 0, 0.5f), AxisAngle(1, 0, 0, -0.7f));
    pose.m_Goals[kLeftHandGoal].m_GoalTRS.t = handGoal;
    pose.m_Goals[kLeftHandGoal].m_GoalTRS.q = handRotation;
    pose.m_Goals[kLeftHandGoal].m_PositionWeight = 1;
    pose.m_Goals[kLeftHandGoal].m_RotationWeight = 1;
    // This goal lies beyond the right leg's reach, so the leg has to straighten, stretch and point
    // at it instead of arriving.
    const float4 footGoal = {0.35f, -0.4f, 0.5f, 0};
    pose.m_Goals[kRightFootGoal].m_GoalTRS.t = footGoal;
    pose.m_Goals[kRightFootGoal].m_PositionWeight = 1;
    // The hip and foot positions are taken before solving, since the poses are overwritten in
    // place.
    const float4 hip = poses.Global(kLeftUpperLeg).t, foot = poses.Global(kLeftFoot).t;
    const float4 kneeHint = {-0.4f, 0.55f, 0.5f, 0};
    // Only the hint has a weight here; the left foot has no position goal, so the knee is expected
    // to swing while the foot is not pulled anywhere.
    pose.m_Goals[kLeftFootGoal].m_HintPosition = kneeHint;
    pose.m_Goals[kLeftFootGoal].m_HintWeight = 1;
    const float4 target = {0.6f, 1.9f, 1.5f, 0};
    pose.m_LookAtPosition = target;
    // The components are the clamp (x), body (y), head (z) and eyes (w) weights. With only z set,
    // the head alone has to make the turn.
    pose.m_LookAtWeight = {0, 0, 1, 0};
    const float legBefore = Distance(poses.Global(kRightUpperLeg).t, poses.Global(kRightLowerLeg).t) +
                            Distance(poses.Global(kRightLowerLeg).t, poses.Global(kRightFoot).t);
    const float4 kneeBefore = OffLine(poses.Global(kLeftLowerLeg).t, hip, foot);
    const float4 hintSide = OffLine(kneeHint, hip, foot);

    SolveHumanIK(figure->Human(), pose, poses.local, poses.global, poses.scratch);
    // Keeps the solver's own global pose before Refresh rebuilds it from the local one; a gap
    // between the two would mean that the solver left one of them behind.
    const std::vector<TRS> solvedGlobal = poses.globalX;
    poses.Refresh();
    // The global pose was kept in step along every chain the solver touched
    // (the body, the head and the limbs; not the toes, eyes, jaw and fingers).
    for (int32_t bone = 0; bone <= kRightHand; ++bone)
        EXPECT_LT(Distance(solvedGlobal[size_t(figure->Node(bone))].t, poses.Global(bone).t), 1e-5f) << bone;

    EXPECT_LT(Distance(poses.Global(kLeftHand).t, handGoal), 1e-3f);
    EXPECT_LT(QuatDistance(LookRotation(poses, kLeftHand), handRotation), 1e-3f);

    const float4 upper = poses.Global(kRightUpperLeg).t, knee = poses.Global(kRightLowerLeg).t, ankle = poses.Global(kRightFoot).t;
    // Thigh and shin point the same way, so the leg is straight, and the next check shows that it
    // aims at the goal.
    EXPECT_LT(Angle(Sub(knee, upper), Sub(ankle, knee)), 2e-3f);
    EXPECT_LT(Angle(Sub(ankle, upper), Sub(footGoal, upper)), 1e-3f);
    const float legAfter = Distance(upper, knee) + Distance(knee, ankle);
    // The leg must grow by more than 1 percent but by no more than the figure's stretch share; the
    // 1e-5 leaves room for rounding.
    EXPECT_GT(legAfter, legBefore * 1.01f);
    EXPECT_LE(legAfter, legBefore * (1.0f + figure->Human().m_LegStretchAmount) + 1e-5f);

    const float4 kneeAfter = OffLine(poses.Global(kLeftLowerLeg).t, hip, poses.Global(kLeftFoot).t);
    // The hint steers rather than fixes the knee, so the test asks for at least 0.1 radians of
    // approach, not for a match.
    EXPECT_LT(Angle(kneeAfter, hintSide), Angle(kneeBefore, hintSide) - 0.1f);

    EXPECT_LT(HeadLookError(poses, target), 1e-3f);
}

TEST(HumanIKSolve, EdgeCases)
{
    const auto figure = vorbelt_test::WriteHumanFigure();
    // The second figure lacks the chest, neck and eyes, the bones that the solver has to do
    // without.
    const auto reduced = vorbelt_test::WriteHumanFigure({true});
    const float4 target = {-0.5f, 1.4f, 1.2f, 0};

    {
        SCOPED_TRACE("all weights 0 change nothing");
        FigurePoses poses(*figure);
        const std::vector<TRS> local = poses.localX, global = poses.globalX;
        MusclePose pose = EmptyPose();
        // Goals and a target are set but their weights stay 0, so a solver that looks at positions
        // before weights would be caught.
        pose.m_LookAtPosition = target;
        pose.m_Goals[1].m_GoalTRS.t = target;
        pose.m_Goals[2].m_HintPosition = target;
        SolveHumanIK(figure->Human(), pose, poses.local, poses.global, poses.scratch);
        EXPECT_TRUE(SamePoses(poses, local, global));
    }
    {
        SCOPED_TRACE("a figure without head is left unchanged");
        // This case needs a figure of its own, as clearing the head index would otherwise carry
        // over to the cases that follow.
        auto headless = vorbelt_test::WriteHumanFigure();
        FigurePoses poses(*headless);
        headless->MutableHuman().m_BoneNodeIndex[kHead] = -1;
        const std::vector<TRS> local = poses.localX, global = poses.globalX;
        MusclePose pose = EmptyPose();
        pose.m_LookAtPosition = target;
        // Full look-at weights and a fully weighted limb goal: without a head, even the limb must
        // stay as it was.
        pose.m_LookAtWeight = {1, 1, 1, 1};
        pose.m_Goals[2].m_GoalTRS.t = target;
        pose.m_Goals[2].m_PositionWeight = 1;
        SolveHumanIK(headless->Human(), pose, poses.local, poses.global, poses.scratch);
        EXPECT_TRUE(SamePoses(poses, local, global));
    }
    {
        SCOPED_TRACE("a clamp weight of 0, or one that allows the turn, keeps the target");
        FigurePoses unclamped(*figure), tiny(*figure);
        MusclePose pose = EmptyPose();
        pose.m_LookAtPosition = target;
        pose.m_LookAtWeight = {0, 0, 1, 0};
        SolveHumanIK(figure->Human(), pose, unclamped.local, unclamped.global, unclamped.scratch);
        // Only the clamp weight changes between the two solves, so any difference in the head's
        // rotation would come from the clamp.
        pose.m_LookAtWeight.x = 1e-4f;
        SolveHumanIK(figure->Human(), pose, tiny.local, tiny.global, tiny.scratch);
        EXPECT_LT(QuatDistance(unclamped.Global(kHead).q, tiny.Global(kHead).q), 1e-6f);
    }
    for (const vorbelt_test::HumanFigure* f : {figure.get(), reduced.get()})
    {
        const bool hasChest = f->Node(kChest) != -1;
        SCOPED_TRACE(hasChest ? "the spine and chest share the body weight" : "without a chest the spine takes the whole body weight");
        FigurePoses poses(*f), before(*f);
        MusclePose pose = EmptyPose();
        pose.m_LookAtPosition = target;
        pose.m_LookAtWeight = {0, 0.8f, 0, 0};
        SolveHumanIK(f->Human(), pose, poses.local, poses.global, poses.scratch);
        // The expected turn is computed from the untouched pose. With a chest the body weight 0.8
        // is halved, so the spine gets 0.4; without one it gets the full 0.8.
        const float4 turn = LookAtRotation(before.Global(kSpine).t, before.Global(kHead).t, LookRotation(before, kHead), {0, 1, 0, 0},
                                           target, hasChest ? 0.4f : 0.8f);
        // The turn is a global rotation and so multiplies from the left. The check after it makes
        // sure that the spine really moved, as a turn of zero would pass this one.
        EXPECT_LT(QuatDistance(poses.Global(kSpine).q, QMul(turn, before.Global(kSpine).q)), 1e-6f);
        EXPECT_GT(QuatDistance(poses.Global(kSpine).q, before.Global(kSpine).q), 1e-4f);
    }
    {
        SCOPED_TRACE("without a neck and eyes only the head turns, from its own position");
        FigurePoses poses(*reduced);
        const std::vector<TRS> local = poses.localX;
        MusclePose pose = EmptyPose();
        pose.m_LookAtPosition = target;
        // The eye weight is set too, although there are no eyes to use it.
        pose.m_LookAtWeight = {0, 0, 1, 1};
        SolveHumanIK(reduced->Human(), pose, poses.local, poses.global, poses.scratch);
        // Local transforms are compared because a turning head would also move the globals of the
        // nodes below it.
        for (size_t i = 0; i < local.size(); ++i)
            if (int32_t(i) != reduced->Node(kHead))
            {
                EXPECT_EQ(std::memcmp(&poses.localX[i], &local[i], sizeof(TRS)), 0) << i;
            }
        EXPECT_LT(HeadLookError(poses, target), 1e-3f);
    }
    {
        SCOPED_TRACE("the eyes look at the target along their x");
        FigurePoses poses(*figure);
        MusclePose pose = EmptyPose();
        pose.m_LookAtPosition = target;
        pose.m_LookAtWeight = {0, 0, 0, 1};
        SolveHumanIK(figure->Human(), pose, poses.local, poses.global, poses.scratch);
        // The direction to the target is measured from each eye's own position, so the two eyes
        // converge slightly.
        for (int32_t eye : {kLeftEye, kRightEye})
            EXPECT_LT(Angle(Rotate(LookRotation(poses, eye), {1, 0, 0, 0}), Sub(target, poses.Global(eye).t)), 1e-3f) << eye;
    }
    {
        SCOPED_TRACE("a position weight of 0.5 stretches toward the midpoint and solves toward the goal");
        FigurePoses poses(*figure), before(*figure);
        const float4 goal = {-0.5f, 0.6f, 0.9f, 0};
        MusclePose pose = EmptyPose();
        pose.m_Goals[kLeftHandGoal].m_GoalTRS.t = goal;
        pose.m_Goals[kLeftHandGoal].m_PositionWeight = 0.5f;
        SolveHumanIK(figure->Human(), pose, poses.local, poses.global, poses.scratch);
        const float4 s = before.Global(kLeftUpperArm).t, end = before.Global(kLeftHand).t;
        // The full arm length, upper arm plus forearm, is the measure for how far the arm is
        // extended.
        const float length = Distance(s, before.Global(kLeftLowerArm).t) + Distance(before.Global(kLeftLowerArm).t, end);
        const float4 middle = {0.5f * (end.x + goal.x), 0.5f * (end.y + goal.y), 0.5f * (end.z + goal.z), 0};
        const float stretch = 0.5f * figure->Human().m_ArmStretchAmount;
        // Maps the distance to the midpoint to 0 at (1 - stretch) times the arm length and to 1 at
        // (1 + stretch) times. At exactly the arm length k is 0.5, so a stretch of 0.04 lengthens
        // the bone by 0.04 * 0.25, or 1 percent.
        float k = (Distance(middle, s) / length - (1 - stretch)) / (2 * stretch);
        k = std::fmin(1.0f, std::fmax(0.0f, k));
        // Squaring k lets the stretch set in gradually. The hand's local x is compared because
        // that offset from the elbow carries the length.
        EXPECT_NEAR(poses.Local(kLeftHand).t.x, before.Local(kLeftHand).t.x * (1 + stretch * k * k), 1e-5f);
        EXPECT_LT(Distance(poses.Global(kLeftHand).t, goal), Distance(end, goal) - 0.1f);
        // At half weight the hand comes closer yet must remain well short of the goal.
        EXPECT_GT(Distance(poses.Global(kLeftHand).t, goal), 0.5f);
    }
    {
        SCOPED_TRACE("a hint weight above 1 acts as 1");
        FigurePoses one(*figure), three(*figure);
        MusclePose pose = EmptyPose();
        pose.m_Goals[kRightFootGoal].m_HintPosition = {0.5f, 0.5f, 0.6f, 0};
        pose.m_Goals[kRightFootGoal].m_HintWeight = 1;
        SolveHumanIK(figure->Human(), pose, one.local, one.global, one.scratch);
        pose.m_Goals[kRightFootGoal].m_HintWeight = 3;
        SolveHumanIK(figure->Human(), pose, three.local, three.global, three.scratch);
        EXPECT_TRUE(SamePoses(three, one.localX, one.globalX));
        // Without this check two solves that both did nothing would also count as equal. The fresh
        // poses are built the same way as the starting ones.
        EXPECT_FALSE(SamePoses(one, FigurePoses(*figure).localX, FigurePoses(*figure).globalX));
    }
}

TEST(HumanIKSolve, DegenerateLimbsAndTargetsStayFinite)
{
    const auto figure = vorbelt_test::WriteHumanFigure();
    // A bend of 0 leaves elbows and knees straight, so the limbs themselves give no direction in
    // which to bend.
    FigurePoses poses(*figure, 0.0f);
    MusclePose pose = EmptyPose();
    // Straight limbs, a goal on the shoulder, a goal straight along the arm,
    // hints on the limbs' lines, a look-at target at the eyes.
    pose.m_Goals[kLeftHandGoal].m_GoalTRS.t = poses.Global(kLeftUpperArm).t;
    pose.m_Goals[kRightHandGoal].m_GoalTRS.t = {0.5f, 1.45f, 0, 0};
    pose.m_Goals[kLeftFootGoal].m_GoalTRS.t = {-0.1f, 0.3f, 0, 0};
    // The negated identity quaternion describes the same rotation as the identity, so a blend that
    // ignores the sign would meet its awkward case.
    pose.m_Goals[kRightFootGoal].m_GoalTRS.q = {0, 0, 0, -1};
    pose.m_Goals[kRightFootGoal].m_HintPosition = poses.Global(kRightLowerLeg).t;
    for (LimbGoal& goal : pose.m_Goals)
    {
        goal.m_PositionWeight = goal.m_RotationWeight = goal.m_HintWeight = 1;
        // A hint whose y is still 0 counts as not set and is put on the goal itself. The right
        // foot keeps the knee position it was given above.
        if (goal.m_HintPosition.y == 0)
            goal.m_HintPosition = goal.m_GoalTRS.t;
    }
    // The target coincides with the left eye, so there is no direction from that eye to it.
    pose.m_LookAtPosition = poses.Global(kLeftEye).t;
    pose.m_LookAtWeight = {1, 1, 1, 1};
    SolveHumanIK(figure->Human(), pose, poses.local, poses.global, poses.scratch);
    for (size_t i = 0; i < poses.localX.size(); ++i)
    {
        // Stops at the first node with a NaN or infinity, since such a value spreads to the nodes
        // below and would flood the output.
        ASSERT_TRUE(Finite(poses.localX[i].t) && Finite(poses.localX[i].q) && Finite(poses.localX[i].s)) << i;
        ASSERT_TRUE(Finite(poses.globalX[i].t) && Finite(poses.globalX[i].q)) << i;
    }
}
} // namespace humanik_test
