/*
 * Bends a three-joint limb so that its end reaches a goal, turns it towards a hint and sets the
 * end's rotation. The local pose carries the result; the global pose supplies positions and must
 * be current above the limb. Stretching changes local translations only, and the solve picks them
 * up when it recomputes the globals from the middle joint down. The hint and goal rotation steps
 * read globals that the solve refreshes, so they belong after it.
 */
#include "Runtime/Vorbelt/LimbSolver.h"

#include <cmath>
#include <initializer_list>

#include "Runtime/Vorbelt/FastMath.h"
#include "Runtime/Vorbelt/HumanModel.h"
#include "Runtime/Vorbelt/JointDof.h"

namespace vorbelt
{
namespace
{
using namespace math;

v4 Position(const SkeletonPose& pose, int32_t node)
{
    return Load(pose.m_X[static_cast<size_t>(node)].t);
}

float4& Rotation(SkeletonPose& pose, int32_t node)
{
    return pose.m_X[static_cast<size_t>(node)].q;
}

// Law of cosines, with c2 the squared side opposite the angle: 1, 1 and 2 give 0, a right angle.
// The clamp turns an unreachable distance into a straight limb: 1, 1 and 5 give -1.5, held at -1.
float InteriorCosine(float a, float b, float c2)
{
    return Clamp((a * a + b * b - c2) / (2.0f * a * b), -1.0f, 1.0f);
}

// normalise(from + (to' - from) * t), to' sign-adjusted to from.
v4 BlendRotation(v4 from, v4 to, float t)
{
    return QuatNormalize(Add(from, Mul(Sub(SignCorrect(to, from), from), Splat(t))));
}

// The turn is in global space, hence r on the left. The node's local rotation and the globals
// below it are stale until the caller converts them.
void TurnGlobal(SkeletonPose& global, int32_t node, v4 r)
{
    Store(Rotation(global, node), QuatNormalize(QuatMul(r, Load(Rotation(global, node)))));
}

// The node's global transform from the stop node's parent's stored global,
// composed as PoseNodeLocalToGlobal does but kept out of the pose.
TRS ChainGlobal(const SkeletonConstant& skeleton, const SkeletonPose& local, const SkeletonPose& global, int32_t node, int32_t stopNode)
{
    const int32_t parent = skeleton.m_Nodes[static_cast<size_t>(node)].m_ParentIndex;
    if (parent == -1)
        return local.m_X[static_cast<size_t>(node)];
    // Globals from the stop node down are not read, so they may be stale here.
    const TRS base = node != stopNode ? ChainGlobal(skeleton, local, global, parent, stopNode) : global.m_X[static_cast<size_t>(parent)];
    return ComposeTRS(base, local.m_X[static_cast<size_t>(node)]);
}

struct JointFrame
{
    v4 pre;
    v4 post;
};

JointFrame FrameOf(const SkeletonConstant& skeleton, int32_t node)
{
    const JointAxes* axes = GetJointAxes(skeleton, node);
    if (axes == nullptr)
        return {Set(0, 0, 0, 1), Set(0, 0, 0, 1)};
    return {Load(axes->m_PreRotation), Load(axes->m_PostRotation)};
}
} // namespace

void StretchLimb(const SkeletonConstant&, int32_t start, int32_t middle, int32_t end, const float4& target, float stretch,
                 SkeletonPose& local, SkeletonPose& global)
{
    const v4 s = Position(global, start), m = Position(global, middle), e = Position(global, end);
    const float ratio = Length3(Sub(Load(target), s)) / (Length3(Sub(m, s)) + Length3(Sub(e, m)));
    // Lengthening starts before full reach. The negated test also returns on a NaN ratio, which a
    // limb of no length gives with its target at the start.
    if (!(ratio > 1.0f - stretch))
        return;
    // k runs from 0 at ratio 1 - stretch to 1 at 1 + stretch, and its square makes the onset
    // smooth. With stretch 0.1, ratio 1 gives k 0.5 and factor 1.025; from 1.1 on the factor stays
    // 1.1.
    const float k = Clamp((ratio - (1.0f - stretch)) / (2.0f * stretch), 0.0f, 1.0f);
    const v4 factor = Splat(1.0f + stretch * k * k);
    for (int32_t node : {middle, end})
    {
        float4& t = local.m_X[static_cast<size_t>(node)].t;
        Store(t, Mul(Load(t), factor));
    }
}

void SolveLimb(const SkeletonConstant& skeleton, int32_t start, int32_t middle, int32_t end, const float4& goal, SkeletonPose& local,
               SkeletonPose& global, float weight)
{
    // Taken before the pre-bend, so that weight 0 blends back to the rotations the limb came with.
    const v4 savedStart = Load(Rotation(local, start)), savedMiddle = Load(Rotation(local, middle));

    // The pre-bend keeps the twist, clears the first swing and eases the
    // second, so the solve starts from a bend in the joint's own plane.
    const float4 dof = ReadJointDof(skeleton, local, middle);
    WriteJointDof(skeleton, local, {dof.x, 0.0f, dof.z * 0.9f, 0.0f}, middle);
    PoseNodeLocalToGlobal(skeleton, local, global, end, middle);

    const v4 g = Load(goal);
    v4 s = Position(global, start), m = Position(global, middle), e = Position(global, end);
    const float a = Length3(Sub(m, s)), b = Length3(Sub(e, m));
    const v4 bendAxis = Cross(Sub(m, s), Sub(e, m));
    // A straight limb has no bending plane: normalising its zero axis would not
    // be finite.
    if (Length3(bendAxis) > 1e-6f * a * b)
    {
        // The current and the wanted interior angle in one evaluation.
        const v4 toGoal = Sub(g, s);
        const v4 angles =
            Acos4(Set(InteriorCosine(a, b, First(Dot(Sub(e, s), Sub(e, s)))), InteriorCosine(a, b, Dot3(toGoal, toGoal)), 0.0f, 0.0f));
        const v4 n = Normalize3(bendAxis);
        // A positive turn about the bend axis closes the joint: 120 degrees now and 90 wanted give
        // 30, so the quaternion needs the sine and cosine of 15.
        const float halfTurns = (angles[0] - angles[1]) * 0.5f * kTurnsPerRadian;
        const v4 sinCos = SinCosT(halfTurns);
        const v4 q = Add(Mul(n, Swizzle<0, 0, 0, 0>(sinCos)), Set(0, 0, 0, sinCos[1]));
        TurnGlobal(global, middle, q);
    }
    PoseChainGlobalToLocal(skeleton, global, local, middle, middle);
    Store(Rotation(local, middle), BlendRotation(savedMiddle, Load(Rotation(local, middle)), weight));

    // Only the end's position is read before the last pass rewrites the
    // chain's globals.
    s = Position(global, start);
    // The stored globals still hold the full-weight bend; the end's position has to come from the
    // blended local rotation.
    e = Load(ChainGlobal(skeleton, local, global, end, middle).t);
    TurnGlobal(global, start, ShortestArc(Sub(e, s), Sub(g, s)));
    PoseChainGlobalToLocal(skeleton, global, local, start, start);

    // The fourth power lets the start follow the goal sooner than the middle bends: weight 0.5
    // keeps only 0.0625 of the old rotation.
    const float back = fastPow4(1.0f - weight);
    Store(Rotation(local, start), BlendRotation(Load(Rotation(local, start)), savedStart, back));
    PoseNodeLocalToGlobal(skeleton, local, global, end, start);
}

void ApplyLimbHint(const SkeletonConstant& skeleton, int32_t start, int32_t middle, int32_t end, const float4& hint, SkeletonPose& local,
                   SkeletonPose& global, float hintWeight, float threshold)
{
    const v4 s = Position(global, start), m = Position(global, middle), e = Position(global, end);
    const float length = Length3(Sub(e, s));
    if (!(length > 0.0f))
        return;
    const v4 u = Mul(Sub(e, s), Splat(1.0f / length));
    const auto offLine = [&](v4 p)
    {
        const v4 d = Sub(p, s);
        return Sub(d, Mul(u, Splat(Dot3(d, u))));
    };
    const v4 toMiddle = offLine(m), toHint = offLine(Load(hint));
    const float middleDistance = Length3(toMiddle), hintDistance = Length3(toHint);
    if (!(middleDistance > 0.0f) || !(hintDistance > 0.0f))
        return;
    const float limit = threshold * (Length3(Sub(m, s)) + Length3(Sub(e, m)));
    if (!(middleDistance > limit))
        return;
    // Fades the hint out as the limb straightens: with a limit of 0.1, a distance of 0.15 gives
    // 0.5. A limit of 0 takes the first branch, so nothing divides by 0.
    float factor = middleDistance > 2.0f * limit ? 1.0f : 1.0f - (2.0f * limit - middleDistance) / (2.0f * limit - limit);
    factor *= hintWeight;
    // Both vectors are perpendicular to the start-end line, so the turn is about that line and the
    // end stays in place. Scaling only the cross product scales the half angle's tangent: 90
    // degrees at factor 0.5 becomes about 53.
    const v4 c = Mul(Cross(toMiddle, toHint), Splat(factor));
    const float w = Dot3(toMiddle, toHint) + fastSqrt(Dot3(toMiddle, toMiddle) * Dot3(toHint, toHint));
    TurnGlobal(global, start, QuatNormalize(Set(c[0], c[1], c[2], w)));
    PoseChainGlobalToLocal(skeleton, global, local, start, start);
    PoseNodeLocalToGlobal(skeleton, local, global, end, start);
}

void ApplyGoalRotation(const HumanConstant& human, const float4& target, int32_t goal, SkeletonPose& local, SkeletonPose& global,
                       SkeletonPose& scratch)
{
    const SkeletonConstant& skeleton = *human.m_HumanSkeleton;
    const int32_t middleBone = GoalTable[goal][2], endBone = GoalTable[goal][3];
    const int32_t end = human.m_BoneNodeIndex[endBone];
    const int32_t parent = skeleton.m_Nodes[static_cast<size_t>(end)].m_ParentIndex;
    Store(Rotation(local, end), QuatNormalize(QuatMul(Conjugate(Load(Rotation(global, parent))), Load(target))));
    // One iteration runs only the pass that starts from the zero rotations. It changes local
    // rotations alone, so the globals are recomputed afterwards.
    MoveEndTwistToMiddle(human, local, scratch, middleBone, endBone, 1, 0.05f);
    PoseNodeLocalToGlobal(skeleton, local, global, end, human.m_BoneNodeIndex[middleBone]);
}

// Hands the end's twist to the middle joint while the end's rotation relative to the middle's
// parent stays the same. Rotations in scratch from that parent down to the end are overwritten.
void MoveEndTwistToMiddle(const HumanConstant& human, SkeletonPose& local, SkeletonPose& scratch, int32_t middleBone, int32_t endBone,
                          int32_t iterations, float minimumDegrees)
{
    const SkeletonConstant& skeleton = *human.m_HumanSkeleton;
    const int32_t m = human.m_BoneNodeIndex[middleBone], n = human.m_BoneNodeIndex[endBone];
    const int32_t parent = skeleton.m_Nodes[static_cast<size_t>(m)].m_ParentIndex;
    // The workspace holds rotations relative to m's parent.
    if (parent != -1)
        scratch.m_X[static_cast<size_t>(parent)].q = {0, 0, 0, 1};
    ComputeChainGlobalRotations(skeleton, local, scratch, n, m);
    const float4 reference = Rotation(local, m);
    const v4 held = Load(Rotation(scratch, n));

    const JointFrame middleFrame = FrameOf(skeleton, m), endFrame = FrameOf(skeleton, n);
    // With every degree of freedom at 0 only the two frames remain.
    const v4 middleZero = QuatNormalize(QuatMul(middleFrame.pre, Conjugate(middleFrame.post)));
    const v4 endZero = QuatNormalize(QuatMul(endFrame.pre, Conjugate(endFrame.post)));

    float previous = 360.0f;
    for (int32_t i = 0; i < iterations; ++i)
    {
        const v4 u = QuatNormalize(QuatMul(QuatMul(Conjugate(endFrame.pre), Load(Rotation(local, n))), endFrame.post));
        const float w = std::fabs(u[3]) < 1e-6f ? 1e-6f : u[3];
        const float tx = u[0] / w;
        const float angle = std::fabs(2.0f * fastAtan(tx)) * 57.29578f;
        // Stopping here keeps the previous pass's complete result. From the third pass on, a twist
        // that has grown also ends the loop.
        if (angle < minimumDegrees || (i >= 2 && angle > previous))
            break;
        if (i == 0)
        {
            Store(Rotation(local, m), middleZero);
            Store(Rotation(local, n), endZero);
            ComputeChainGlobalRotations(skeleton, local, scratch, n, m);
        }
        else
        {
            // The end's swing of the swing-twist decomposition, without its twist.
            const float ty = u[1] / w, tz = u[2] / w, k = 1.0f + tx * tx;
            const float4 swing = JointRotationFromTangents(kAxesSwingTwist, 0.0f, (ty - tx * tz) / k, (tz + tx * ty) / k);
            Store(Rotation(local, n), QuatNormalize(QuatMul(QuatMul(endFrame.pre, Load(swing)), Conjugate(endFrame.post))));
            // The end's parent is still current in scratch from the last pass, so only the end is
            // recomputed.
            ComputeChainGlobalRotations(skeleton, local, scratch, n, n);
        }
        const v4 turned = Load(Rotation(scratch, n));
        // The middle first takes the whole difference between the held and the present end
        // rotation; restoring its bone axis then leaves the part about the bone.
        Store(Rotation(local, m), QuatNormalize(QuatMul(QuatMul(held, Conjugate(turned)), Load(Rotation(local, m)))));
        RestoreJointAxis(skeleton, reference, Rotation(local, m), m);
        ComputeChainGlobalRotations(skeleton, local, scratch, n, m);
        // Putting the held rotation back makes the end's local rotation absorb whatever the middle
        // did not take.
        Store(Rotation(scratch, n), held);
        ComputeChainLocalRotations(skeleton, scratch, local, n, n);
        previous = angle;
    }
}
} // namespace vorbelt
