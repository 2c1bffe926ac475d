#pragma once

#include "Runtime/Vorbelt/Float4.h"
#include "Runtime/Vorbelt/Skeleton.h"

// The full-body solver: look-at for the body, head and eyes, then the four
// limb goals, on the human skeleton's local pose with its global pose in step.
namespace vorbelt
{
struct HumanConstant;
struct MusclePose;

// The weighted shortest-arc rotation that turns a joint so that the eye's line
// of sight (its look rotation's axis) moves onto the target.
float4 LookAtRotation(const float4& jointPosition, const float4& eyePosition, const float4& eyeRotation, const float4& axis,
                      const float4& target, float weight);
// The global pose holds the globals of the local pose on entry; the scratch
// pose is workspace. A human without a spine or a head is left unchanged.
void SolveHumanIK(const HumanConstant& human, const MusclePose& pose, SkeletonPose& local, SkeletonPose& global, SkeletonPose& scratch);
} // namespace vorbelt
