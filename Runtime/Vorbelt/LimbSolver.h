#pragma once

#include <cstdint>

#include "Runtime/Vorbelt/Float4.h"
#include "Runtime/Vorbelt/Skeleton.h"

// The solvers of a three-joint limb (start, middle, end; the middle the child
// of the start, the end the child of the middle) on a local pose and the
// global pose kept in step with it. Callers bring the limb's globals up to
// date before StretchLimb, SolveLimb and ApplyLimbHint.
namespace vorbelt
{
struct HumanConstant;

// Lengthens the middle and end translations when the target is almost out of
// reach; the globals are not updated.
void StretchLimb(const SkeletonConstant& skeleton, int32_t start, int32_t middle, int32_t end, const float4& target, float stretch,
                 SkeletonPose& local, SkeletonPose& global);
// Bends the middle joint and aims the start joint at the goal, blended by the
// weight. A limb still straight after the pre-bend has no bending plane: it is
// only aimed.
void SolveLimb(const SkeletonConstant& skeleton, int32_t start, int32_t middle, int32_t end, const float4& goal, SkeletonPose& local,
               SkeletonPose& global, float weight);
// Turns the start joint about the start-to-end line so that the middle joint
// moves toward the hint; a middle joint within threshold times the limb length
// of the line is left alone.
void ApplyLimbHint(const SkeletonConstant& skeleton, int32_t start, int32_t middle, int32_t end, const float4& hint, SkeletonPose& local,
                   SkeletonPose& global, float hintWeight, float threshold);
// Gives the goal's end joint the target global rotation, then moves its twist
// into the middle joint.
void ApplyGoalRotation(const HumanConstant& human, const float4& target, int32_t goal, SkeletonPose& local, SkeletonPose& global,
                       SkeletonPose& scratch);
// Removes the end joint's twist and gives it to the middle joint, keeping the
// end joint's orientation. Bones are human bones; scratch is the workspace.
void MoveEndTwistToMiddle(const HumanConstant& human, SkeletonPose& local, SkeletonPose& scratch, int32_t middleBone, int32_t endBone,
                          int32_t iterations, float minimumDegrees);
} // namespace vorbelt
