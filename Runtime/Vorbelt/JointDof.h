#pragma once

#include <cstdint>

#include "Runtime/Vorbelt/Float4.h"
#include "Runtime/Vorbelt/Skeleton.h"

// A joint's local rotation as three degrees of freedom: the twist about the
// bone (x) and two swings (y, z), normalised by the joint's limits so that -1
// and 1 are the ends of its range; and the rotation-only chain walks that the
// solvers use between their steps.
namespace vorbelt
{
enum AxesType : int32_t
{
    kAxesCombined = 0,
    kAxesSwingTwist = 1,
    kAxesTwistSwing = 2,
    kAxesEuler = 3,
};

// 96 bytes, one per axed node (the node's m_AxesIndex).
struct alignas(16) JointAxes
{
    float4 m_PreRotation;  // the joint's frame in its parent
    float4 m_PostRotation; // the joint's frame in its bone: X of (rotation x post) is the bone
    float4 m_Sign;         // a negative x, y or z mirrors that DoF
    float4 m_LimitMin;     // radians
    float4 m_LimitMax;     // radians
    float m_BoneLength;
    int32_t m_AxesType; // AxesType; values not listed combine as kAxesCombined
};
static_assert(sizeof(JointAxes) == 96, "a joint axes record is 96 bytes");

// Null without a record.
inline const JointAxes* GetJointAxes(const SkeletonConstant& skeleton, int32_t node)
{
    const int32_t index = skeleton.m_Nodes[static_cast<size_t>(node)].m_AxesIndex;
    if (index < 0 || skeleton.m_Axes.IsNull())
        return nullptr;
    return &skeleton.m_Axes[static_cast<size_t>(index)];
}

// Global rotations from the stop node down to the node; the stop node's
// parent's global rotation is used as stored.
void ComputeChainGlobalRotations(const SkeletonConstant& skeleton, const SkeletonPose& local, SkeletonPose& global, int32_t node,
                                 int32_t stopNode);
// Local rotations from the node up to the stop node.
void ComputeChainLocalRotations(const SkeletonConstant& skeleton, const SkeletonPose& global, SkeletonPose& local, int32_t node,
                                int32_t stopNode);
// The node's global rotation through ancestors with negative scales; not
// normalised.
float4 ComputeMirroredGlobalRotation(const SkeletonConstant& skeleton, const SkeletonPose& local, int32_t node);
float4 ReadJointDof(const SkeletonConstant& skeleton, const SkeletonPose& pose, int32_t node);
void WriteJointDof(const SkeletonConstant& skeleton, SkeletonPose& pose, const float4& dof, int32_t node);
// Turns the rotation so that its bone axis is the reference's again. Opposite
// axes leave it unchanged: no shortest arc is defined there.
void RestoreJointAxis(const SkeletonConstant& skeleton, const float4& reference, float4& rotation, int32_t node);

// The type table's composition of the half-angle tangents in t's xyz, as a
// vector: lanes 1 and 2 take the twist's cross terms; normalised.
inline math::v4 TangentRotation(int32_t axesType, math::v4 t)
{
    using namespace math;
    if (axesType == kAxesSwingTwist || axesType == kAxesTwistSwing)
    {
        const v4 cross = Mul(Swizzle<0, 0, 0, 0>(t), Swizzle<0, 2, 1, 3>(t));
        const v4 plus = Add(t, cross), minus = Sub(t, cross);
        t = axesType == kAxesSwingTwist ? Select(LaneMask(1), plus, Select(LaneMask(2), minus, t))
                                        : Select(LaneMask(1), minus, Select(LaneMask(2), plus, t));
    }
    return QuatNormalize(Select(LaneMask(3), _mm_set1_ps(1.0f), t));
}

// The rotation of a DoF vector through a joint's type, without the pre- and
// post-rotations; the half-angle tangents are given.
inline float4 JointRotationFromTangents(int32_t axesType, float tx, float ty, float tz)
{
    float4 out;
    math::Store(out, TangentRotation(axesType, math::Set(tx, ty, tz, 0.0f)));
    return out;
}
} // namespace vorbelt
