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

// The rotation of a DoF vector through a joint's type, without the pre- and
// post-rotations; the half-angle tangents are given.
inline float4 JointRotationFromTangents(int32_t axesType, float tx, float ty, float tz)
{
    using namespace math;
    v4 q;
    if (axesType == kAxesSwingTwist)
        q = Set(tx, ty + tx * tz, tz - tx * ty, 1.0f);
    else if (axesType == kAxesTwistSwing)
        q = Set(tx, ty - tx * tz, tz + tx * ty, 1.0f);
    else
        q = Set(tx, ty, tz, 1.0f);
    float4 out;
    Store(out, QuatNormalize(q));
    return out;
}
} // namespace vorbelt
