/*
 * Turns the spine, chest, neck, head and eyes towards a look-at target, then moves the four limbs
 * to their goals and last sets the rotations of the limb ends. The steps share one local and one
 * global pose: a look-at step reads globals, writes the turned joint's global rotation and derives
 * its local one. Globals further down the chain are then out of date, so a refresh comes before
 * they are read again. Look-at runs before the limbs because turning the spine or chest carries
 * the arms along.
 */
#include "Runtime/Vorbelt/HumanIK.h"

#include <initializer_list>

#include "Runtime/Vorbelt/FastMath.h"
#include "Runtime/Vorbelt/HumanModel.h"
#include "Runtime/Vorbelt/JointDof.h"
#include "Runtime/Vorbelt/LimbSolver.h"

namespace vorbelt
{
namespace
{
using namespace math;

float Clamp01(float v)
{
    return Clamp(v, 0.0f, 1.0f);
}

// Holds the poses by reference. Global, Position and Turn index with the node untested, so Has
// must be true for a bone before it reaches them.
struct Solve
{
    const HumanConstant& human;
    const SkeletonConstant& skeleton;
    SkeletonPose& local;
    SkeletonPose& global;

    int32_t Node(int32_t bone) const { return human.m_BoneNodeIndex[bone]; }
    bool Has(int32_t bone) const { return Node(bone) != -1; }
    const TRS& Global(int32_t bone) const { return global.m_X[static_cast<size_t>(Node(bone))]; }
    float4 Position(int32_t bone) const { return Global(bone).t; }

    // normalise(global rotation x post-rotation).
    float4 LookRotation(int32_t bone) const
    {
        const JointAxes* axes = GetJointAxes(skeleton, Node(bone));
        const v4 q = Load(Global(bone).q);
        return ToFloat4(axes != nullptr ? QuatNormalize(QuatMul(q, Load(axes->m_PostRotation))) : QuatNormalize(q));
    }

    // Takes the eyes' reference translations as offsets in the head's space and applies the head's
    // current global to their mean. The point therefore follows a Turn of the head even while the
    // eyes' own globals are out of date.
    float4 EyeCenter() const
    {
        if (!Has(kLeftEye) || !Has(kRightEye))
            return Position(kHead);
        const TRS& head = Global(kHead);
        const TRS* reference = human.m_HumanSkeletonPose->m_X.Get();
        const v4 mean = Mul(Add(Load(reference[Node(kLeftEye)].t), Load(reference[Node(kRightEye)].t)), Splat(0.5f));
        return ToFloat4(Add(Load(head.t), QuatRotate(Load(head.q), Mul(Load(head.s), mean))));
    }

    void Refresh(int32_t fromBone, int32_t toBone) { PoseNodeLocalToGlobal(skeleton, local, global, Node(toBone), Node(fromBone)); }

    // Global rotation = normalise(r x global rotation); the local one follows.
    void Turn(int32_t bone, const float4& r)
    {
        float4& q = global.m_X[static_cast<size_t>(Node(bone))].q;
        Store(q, QuatNormalize(QuatMul(Load(r), Load(q))));
        // The range is this one node: locals below it keep their values, so the children swing
        // along at the next Refresh.
        ComputeChainLocalRotations(skeleton, global, local, Node(bone), Node(bone));
    }
};

// Keeps the target's distance from the eye centre but limits how far its direction leaves the
// head's line of sight, which runs along -Y of the look rotation. Inside the limit the result is
// the target again, up to rounding.
float4 ClampTarget(const Solve& solve, const float4& target, float clampWeight)
{
    const v4 k = Load(solve.EyeCenter());
    const v4 toTarget = Sub(Load(target), k);
    const float d = Length3(toTarget);
    const v4 look = QuatRotate(Load(solve.LookRotation(kHead)), Set(0, -d, 0, 0));
    v4 q = QuatNormalize(ShortestArc(look, toTarget));
    // q and -q are the same turn; with qw at zero or above, it is the cosine of half the shorter
    // angle, which m is compared with.
    if (q[3] < 0.0f)
        q = Mul(q, Splat(-1.0f));
    const float m = cosT((1.0f - clampWeight) * 0.25f);
    float qx = q[0], qy = q[1], qz = q[2], qw = q[3];
    // As qw is not negative, m is above zero in this branch and can divide. With m = 0.8 and qw =
    // 0.4, the vector part is halved and qw becomes 0.8 + 0.2 * 0.5 = 0.9. With qw = 0 the turn
    // vanishes and the line of sight itself is returned.
    if (m > qw)
    {
        // Pulled back to the allowed turn, used without normalising.
        const float scale = qw / m;
        qx *= scale;
        qy *= scale;
        qz *= scale;
        qw = m + (1.0f - m) * ((m - qw) / m);
    }
    // v + 2w(q.xyz x v) + 2 q.xyz x (q.xyz x v)
    const v4 axis = Set(qx, qy, qz, 0.0f);
    const v4 c = Cross(axis, look);
    const v4 rotated = Add(look, Add(Mul(Splat(2.0f * qw), c), Mul(Splat(2.0f), Cross(axis, c))));
    return ToFloat4(Add(k, rotated));
}
} // namespace

float4 LookAtRotation(const float4& jointPosition, const float4& eyePosition, const float4& eyeRotation, const float4& axis,
                      const float4& target, float weight)
{
    const v4 j = Load(jointPosition), e = Load(eyePosition), t = Load(target);
    const v4 f = Sub(t, j);
    const float distance = Length3(Sub(t, e));
    // Seen from the joint, the point on the line of sight as far from the eye as the target is.
    // Sight runs along minus the axis.
    const v4 v = Sub(Sub(e, QuatRotate(Load(eyeRotation), Mul(Load(axis), Splat(distance)))), j);
    const v4 q = ShortestArc(v, f);
    // Scaling the vector part scales the tangent of the half angle: weight 0 gives no turn, 1 the
    // full one, and 0.5 turns a 90 degree arc into about 53 degrees, not 45.
    return ToFloat4(QuatNormalize(Set(q[0] * weight, q[1] * weight, q[2] * weight, q[3])));
}

void SolveHumanIK(const HumanConstant& human, const MusclePose& pose, SkeletonPose& local, SkeletonPose& global, SkeletonPose& scratch)
{
    // The avatar should have both; without them every step would read outside
    // the pose.
    if (human.m_BoneNodeIndex[kSpine] == -1 || human.m_BoneNodeIndex[kHead] == -1 || human.m_HumanSkeleton.IsNull())
        return;
    Solve solve{human, *human.m_HumanSkeleton, local, global};
    const float clampWeight = Clamp01(pose.m_LookAtWeight.x), bodyWeight = Clamp01(pose.m_LookAtWeight.y);
    const float headWeight = Clamp01(pose.m_LookAtWeight.z), eyesWeight = Clamp01(pose.m_LookAtWeight.w);
    float4 target = pose.m_LookAtPosition;
    const float4 up = {0, 1, 0, 0};

    // Done once, while the head still has its entry pose; the body, head and eyes then share the
    // result.
    if (clampWeight > 0.0f)
        target = ClampTarget(solve, target, clampWeight);

    if (bodyWeight > 0.0f)
    {
        const bool hasChest = solve.Has(kChest);
        // With a chest, the spine takes half the weight and the chest then applies the full weight
        // to what is left: 0.8 gives 0.4, then 0.8.
        solve.Turn(kSpine, LookAtRotation(solve.Position(kSpine), solve.Position(kHead), solve.LookRotation(kHead), up, target,
                                          hasChest ? bodyWeight * 0.5f : bodyWeight));
        if (hasChest)
        {
            solve.Refresh(kSpine, kHead);
            solve.Turn(kChest,
                       LookAtRotation(solve.Position(kChest), solve.Position(kHead), solve.LookRotation(kHead), up, target, bodyWeight));
        }
    }

    if (headWeight > 0.0f)
    {
        solve.Refresh(kSpine, kHead);
        if (solve.Has(kNeck))
        {
            solve.Turn(kNeck,
                       LookAtRotation(solve.Position(kNeck), solve.EyeCenter(), solve.LookRotation(kHead), up, target, headWeight * 0.5f));
            solve.Refresh(kSpine, kHead);
        }
        // Turning the head also moves the eye centre, so each pass measures again from the
        // refreshed head. A headWeight of 0.5 applies 0.25 three times, which makes about 1 -
        // 0.75^3 = 0.58 of a small turn.
        for (int i = 0; i < 3; ++i)
        {
            solve.Turn(kHead, LookAtRotation(solve.Position(kHead), solve.EyeCenter(), solve.LookRotation(kHead), up, target,
                                             headWeight * headWeight));
            solve.Refresh(kHead, kHead);
        }
    }

    if (eyesWeight > 0.0f)
        for (int32_t eye : {kLeftEye, kRightEye})
        {
            if (!solve.Has(eye))
                continue;
            solve.Refresh(kSpine, eye);
            const float4 position = solve.Position(eye);
            // Joint and eye are one point here, so at full weight a single turn puts the target on
            // the line of sight, which this axis places along +X.
            solve.Turn(eye, LookAtRotation(position, position, solve.LookRotation(eye), {-1, 0, 0, 0}, target, eyesWeight));
        }

    for (int32_t goal = 0; goal < kHumanGoalCount; ++goal)
    {
        const LimbGoal& limb = pose.m_Goals[goal];
        const int32_t start = solve.Node(GoalTable[goal][1]), middle = solve.Node(GoalTable[goal][2]), end = solve.Node(GoalTable[goal][3]);
        if (limb.m_PositionWeight > 0.0f)
        {
            const float w = Clamp01(limb.m_PositionWeight);
            // Starts at the hips because the look-at turns may have moved the shoulders.
            solve.Refresh(kHips, GoalTable[goal][3]);
            const v4 p = Load(global.m_X[static_cast<size_t>(end)].t);
            // The stretch gets a target already moved by w: an end at x = 0 and a goal at x = 2
            // with w = 0.25 give 0.5. SolveLimb below gets the goal itself, with w as its weight.
            const float4 stretchTarget = ToFloat4(Add(p, Mul(Sub(Load(limb.m_GoalTRS.t), p), Splat(w))));
            const float stretch = w * (goal < kLeftHandGoal ? human.m_LegStretchAmount : human.m_ArmStretchAmount);
            StretchLimb(solve.skeleton, start, middle, end, stretchTarget, stretch, local, global);
            PoseNodeLocalToGlobal(solve.skeleton, local, global, end, start);
            SolveLimb(solve.skeleton, start, middle, end, limb.m_GoalTRS.t, local, global, w);
        }
        if (limb.m_HintWeight > 0.0f)
        {
            PoseNodeLocalToGlobal(solve.skeleton, local, global, end, start);
            ApplyLimbHint(solve.skeleton, start, middle, end, limb.m_HintPosition, local, global, Clamp01(limb.m_HintWeight), 0.05f);
        }
    }

    // A second loop, since solving a limb turns the joints above its end and would disturb an end
    // rotation set earlier.
    for (int32_t goal = 0; goal < kHumanGoalCount; ++goal)
    {
        const LimbGoal& limb = pose.m_Goals[goal];
        // The negated test skips a NaN weight too.
        if (!(limb.m_RotationWeight > 0.0f))
            continue;
        const float r = Clamp01(limb.m_RotationWeight);
        const int32_t endBone = GoalTable[goal][3];
        solve.Refresh(kHips, endBone);
        const JointAxes* axes = GetJointAxes(solve.skeleton, solve.Node(endBone));
        const v4 post = axes != nullptr ? Load(axes->m_PostRotation) : Set(0, 0, 0, 1);
        const v4 u = QuatNormalize(QuatMul(Load(solve.Global(endBone).q), post));
        const v4 g = SignCorrect(Load(limb.m_GoalTRS.q), u);
        const v4 t = QuatNormalize(Add(u, Mul(Sub(g, u), Splat(r))));
        // Takes the post-rotation off again, so that wanted times post is the blended t.
        const float4 wanted = ToFloat4(QuatNormalize(QuatMul(t, Conjugate(post))));
        ApplyGoalRotation(human, wanted, goal, local, global, scratch);
    }
}
} // namespace vorbelt
