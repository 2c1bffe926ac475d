/*
 * Runs the limb solver on the left arm of a written human figure and on a hand-built three-node
 * limb, then checks the joints it leaves behind. It covers stretching, reaching for a goal,
 * turning the middle joint toward a hint, and moving the end's twist into the middle. Each case
 * builds a fresh Arm or Bent, because the solver writes into the local and global poses it is
 * given. Starting values are therefore copied out before the call and compared afterwards.
 */
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Vorbelt/HumanModel.h"
#include "Runtime/Vorbelt/LimbSolver.h"
#include "Runtime/Vorbelt/Tests/HumanFigurePoses.h"
#include "Runtime/Vorbelt/Tests/HumanTestSupport.h"

using namespace vorbelt;
using namespace human_test;

namespace limbsolver_test
{
// Gives the point at distance length from `from`, in the direction of `to`. The two points must
// differ, since their distance is the divisor.
float4 Along(const float4& from, const float4& to, float length)
{
    const float d = Distance(from, to);
    return {from.x + (to.x - from.x) * length / d, from.y + (to.y - from.y) * length / d, from.z + (to.z - from.z) * length / d, 0};
}

float4 Sub(const float4& a, const float4& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0};
}

float Angle(const float4& a, const float4& b)
{
    const float d = (a.x * b.x + a.y * b.y + a.z * b.z) / (Distance(a, {0, 0, 0, 0}) * Distance(b, {0, 0, 0, 0}));
    // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN, so it is
    // clamped first. A zero-length vector ends as pi, because fmax drops the NaN of 0 / 0, and so
    // it still fails a small-angle check.
    return std::acos(std::fmin(1.0f, std::fmax(-1.0f, d)));
}

struct Arm
{
    // figure must stay the first member: poses and the three node indices are initialised from it,
    // and members are built in declaration order.
    std::unique_ptr<vorbelt_test::HumanFigure> figure = vorbelt_test::WriteHumanFigure();
    FigurePoses poses;
    int32_t s = figure->Node(kLeftUpperArm), m = figure->Node(kLeftLowerArm), e = figure->Node(kLeftHand);

    explicit Arm(float bend = 0.15f) : poses(*figure, bend) {}
    const SkeletonConstant& Skeleton() const { return figure->Skeleton(); }
    float4 P(int32_t node) const { return poses.globalX[size_t(node)].t; }
    // Sums the two segments as they are in the global pose now, so a caller wanting the
    // unstretched length asks before solving.
    float Length() const { return Distance(P(s), P(m)) + Distance(P(m), P(e)); }
};

TEST(LimbSolverStretch, StartsAt95PerCentAndIsFullAt105)
{
    struct Row
    {
        float stretch, ratio, factor;
    };
    // The factors follow a squared ramp over 0.95 to 1.05 of the limb length. At ratio 1.0 the
    // ramp is 0.5, so stretch 0.05 gives 1 + 0.05 * 0.25 = 1.0125. Past 1.05 the factor stays at 1
    // + stretch, and stretch 0 never lengthens.
    const Row rows[] = {{0.05f, 0.94f, 1.0f}, {0.05f, 0.95f, 1.0f}, {0.05f, 1.0f, 1.0125f}, {0.05f, 1.05f, 1.05f},
                        {0.05f, 1.5f, 1.05f}, {0.0f, 1.5f, 1.0f},   {0.0f, 1.0f, 1.0f},     {0.0f, 0.5f, 1.0f}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.stretch << " at " << row.ratio);
        Arm arm;
        const float4 middle = arm.poses.localX[size_t(arm.m)].t, end = arm.poses.localX[size_t(arm.e)].t;
        // The direction is arbitrary; what the row tests is the target's distance from the
        // shoulder, as a share of the arm's length.
        const float4 target = Along(arm.P(arm.s), {0.3f, 0.2f, 0.9f, 0}, row.ratio * arm.Length());
        StretchLimb(arm.Skeleton(), arm.s, arm.m, arm.e, target, row.stretch, arm.poses.local, arm.poses.global);
        // Both segments must grow by the same factor, which keeps the limb's proportions.
        EXPECT_NEAR(arm.poses.localX[size_t(arm.m)].t.x, middle.x * row.factor, 1e-5f);
        EXPECT_NEAR(arm.poses.localX[size_t(arm.e)].t.x, end.x * row.factor, 1e-5f);
        EXPECT_NEAR(arm.poses.localX[size_t(arm.e)].t.y, end.y * row.factor, 1e-5f);
    }
}

TEST(LimbSolverSolve, WeightsReachAndStraightLimbs)
{
    {
        SCOPED_TRACE("weight 0 gives both joints back");
        Arm arm;
        const float4 start = arm.poses.localX[size_t(arm.s)].q, middle = arm.poses.localX[size_t(arm.m)].q;
        SolveLimb(arm.Skeleton(), arm.s, arm.m, arm.e, {-0.4f, 1.2f, 0.3f, 0}, arm.poses.local, arm.poses.global, 0.0f);
        EXPECT_LT(QuatDistance(arm.poses.localX[size_t(arm.s)].q, start), 1e-6f);
        EXPECT_LT(QuatDistance(arm.poses.localX[size_t(arm.m)].q, middle), 1e-6f);
    }
    const float4 goals[] = {{-0.4f, 1.2f, 0.3f, 0}, {-0.5f, 1.6f, 0.2f, 0}, {-0.3f, 1.45f, -0.2f, 0}};
    for (const float4& goal : goals)
    {
        SCOPED_TRACE("weight 1 reaches a goal within reach");
        Arm arm;
        SolveLimb(arm.Skeleton(), arm.s, arm.m, arm.e, goal, arm.poses.local, arm.poses.global, 1.0f);
        EXPECT_LT(Distance(arm.P(arm.e), goal), 1e-3f);
        // The hand must be at the goal both in the global pose SolveLimb left and after Refresh,
        // so the two poses may not drift apart.
        arm.poses.Refresh();
        EXPECT_LT(Distance(arm.P(arm.e), goal), 1e-3f);
    }
    {
        SCOPED_TRACE("a goal beyond reach leaves the limb straight toward it");
        Arm arm;
        const float4 goal = {-1.5f, 0.9f, 0.8f, 0};
        SolveLimb(arm.Skeleton(), arm.s, arm.m, arm.e, goal, arm.poses.local, arm.poses.global, 1.0f);
        // The goal can't be touched, so direction is checked instead of position: upper and lower
        // arm in line, then the whole arm pointing at the goal.
        EXPECT_LT(Angle(Sub(arm.P(arm.m), arm.P(arm.s)), Sub(arm.P(arm.e), arm.P(arm.m))), 2e-3f);
        EXPECT_LT(Angle(Sub(arm.P(arm.e), arm.P(arm.s)), Sub(goal, arm.P(arm.s))), 1e-3f);
    }
    {
        SCOPED_TRACE("a straight limb is aimed without bending and stays finite");
        // With bend 0 the three joints lie on one line and define no bending plane, the case where
        // a normalised cross product would divide by zero.
        Arm arm(0.0f);
        const float4 goal = {-0.3f, 1.2f, 0.2f, 0};
        SolveLimb(arm.Skeleton(), arm.s, arm.m, arm.e, goal, arm.poses.local, arm.poses.global, 1.0f);
        for (const TRS& x : arm.poses.localX)
            ASSERT_TRUE(Finite(x.t) && Finite(x.q));
        for (const TRS& x : arm.poses.globalX)
            ASSERT_TRUE(Finite(x.t) && Finite(x.q));
        EXPECT_LT(Angle(Sub(arm.P(arm.m), arm.P(arm.s)), Sub(arm.P(arm.e), arm.P(arm.m))), 1e-3f);
        EXPECT_LT(Angle(Sub(arm.P(arm.e), arm.P(arm.s)), Sub(goal, arm.P(arm.s))), 1e-3f);
    }
}

// A limb of two 0.5 m halves along x with its middle d off the line, without
// joint axes.
struct Bent
{
    // The first number is the parent's index, so the nodes form the chain 0, 1, 2.
    std::vector<SkeletonNode> nodes = {{-1, -1}, {0, -1}, {1, -1}};
    std::vector<uint32_t> ids = {1, 2, 3};
    std::unique_ptr<SkeletonConstant> skeleton = std::make_unique<SkeletonConstant>();
    std::vector<TRS> localX, globalX;
    SkeletonPose local, global;

    explicit Bent(float d)
    {
        localX = {TRS::Identity(), TRS::Identity(), TRS::Identity()};
        localX[1].t = {0.5f, d, 0, 0};
        // The opposite offset brings the end back to the x axis, so it sits at (1, 0, 0) for any
        // d.
        localX[2].t = {0.5f, -d, 0, 0};
        // This gives globalX its size; PoseLocalToGlobal below fills in the real values.
        globalX = localX;
        skeleton->m_NodeCount = 3;
        // The skeleton and poses refer to the vectors' storage from here on, so the vectors must
        // not be resized.
        skeleton->m_Nodes.Set(nodes.data());
        skeleton->m_NodeIDs.Set(ids.data());
        skeleton->m_AxesCount = 0;
        local.m_Count = global.m_Count = 3;
        local.m_X.Set(localX.data());
        global.m_X.Set(globalX.data());
        PoseLocalToGlobal(*skeleton, local, global);
    }
};

TEST(LimbSolverHint, TheMiddleNearTheLineIgnoresTheHint)
{
    struct Row
    {
        float offset; // of the middle from the line, in limb lengths
        float weight;
        float factor; // scales the turn's axis: the quarter turn becomes 2 atan(factor)
    };
    // The turn fades in between the limit of 0.05 passed below and twice that: 0.075 is halfway
    // and gives 0.5. Weight scales the factor too, as the last row shows.
    const Row rows[] = {{0.04f, 1.0f, 0.0f},  {0.049f, 1.0f, 0.0f}, {0.075f, 1.0f, 0.5f},
                        {0.101f, 1.0f, 1.0f}, {0.2f, 1.0f, 1.0f},   {0.2f, 0.5f, 0.5f}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.offset << " weight " << row.weight);
        // d / (2 sqrt(0.25 + d^2)) = offset
        const float d = std::sqrt(0.25f * 4 * row.offset * row.offset / (1 - 4 * row.offset * row.offset));
        // For offset 0.2, d is about 0.218: the limb is then 2 * 0.5455 = 1.091 long, and 0.218 /
        // 1.091 = 0.2.
        Bent limb(d);
        const std::vector<TRS> before = limb.localX;
        // The middle starts on the +y side and the hint lies toward +z, so a full turn is a
        // quarter turn about x.
        ApplyLimbHint(*limb.skeleton, 0, 1, 2, {0.5f, 0, 1, 0}, limb.local, limb.global, row.weight, 0.05f);
        const float4 m = limb.globalX[1].t;
        // Measured in quarter turns. Factor 0.5 turns 2 atan(0.5), about 53 degrees, so 0.59 is
        // expected here and not 0.5.
        const float turned = std::atan2(m.z, m.y) / (0.5f * 3.14159265f);
        EXPECT_NEAR(turned, std::atan(row.factor) * 4.0f / 3.14159265f, 0.01f);
        // Turning about the start-to-end line keeps the end where it was.
        EXPECT_LT(Distance(limb.globalX[2].t, {1, 0, 0, 0}), 1e-5f);
        if (row.factor == 0.0f)
        {
            EXPECT_EQ(std::memcmp(limb.localX.data(), before.data(), sizeof(TRS) * 3), 0);
        }
    }
    // A hint on the line, or a limb folded onto its start, changes nothing.
    Bent limb(0.2f);
    const std::vector<TRS> before = limb.localX;
    // The middle is far enough off the line for a hint to count, but this hint lies on the x axis
    // and so gives no side to turn toward.
    ApplyLimbHint(*limb.skeleton, 0, 1, 2, {2, 0, 0, 0}, limb.local, limb.global, 1.0f, 0.05f);
    EXPECT_EQ(std::memcmp(limb.localX.data(), before.data(), sizeof(TRS) * 3), 0);
}

TEST(LimbSolverTwist, GoalRotationAndTheEndsTwistInTheMiddle)
{
    {
        SCOPED_TRACE("a twist below 0.05 degrees is left");
        Arm arm;
        const math::v4 bone = math::QuatRotate(math::Load(arm.poses.globalX[size_t(arm.e)].q), math::Set(-1, 0, 0, 0));
        float4& hand = arm.poses.localX[size_t(arm.e)].q;
        hand = QMul(hand, AxisAngle(bone[0], bone[1], bone[2], 0.04f * 3.14159265f / 180.0f));
        // Taken after the 0.04 degree twist was added, so the byte comparison demands that this
        // small twist stays in the hand.
        const std::vector<TRS> before = arm.poses.localX;
        MoveEndTwistToMiddle(arm.figure->Human(), arm.poses.local, arm.poses.scratch, kLeftLowerArm, kLeftHand, 1, 0.05f);
        EXPECT_EQ(std::memcmp(arm.poses.localX.data(), before.data(), sizeof(TRS) * before.size()), 0);
    }
    {
        SCOPED_TRACE("a goal rotation is met and its twist moves to the forearm");
        Arm arm;
        const float4 target = QMul(AxisAngle(1, 0, 0, 0.8f), AxisAngle(0, 1, 0.3f, 0.4f));
        const float4 elbowBefore = arm.P(arm.m), handBefore = arm.P(arm.e);
        ApplyGoalRotation(arm.figure->Human(), target, kLeftHandGoal, arm.poses.local, arm.poses.global, arm.poses.scratch);
        arm.poses.Refresh();
        EXPECT_LT(QuatDistance(arm.poses.globalX[size_t(arm.e)].q, target), 1e-5f);
        // Turning the forearm about its own length moves neither the elbow nor the hand, so both
        // positions must survive the twist transfer.
        EXPECT_LT(Distance(arm.P(arm.m), elbowBefore), 1e-5f);
        EXPECT_LT(Distance(arm.P(arm.e), handBefore), 1e-4f);
        // x is the twist component; near 0 means the hand has kept none of the twist the goal
        // rotation brought.
        const float4 dof = ReadJointDof(arm.Skeleton(), arm.poses.local, arm.e);
        EXPECT_LT(std::fabs(dof.x), 1e-3f);
    }
}
} // namespace limbsolver_test
