#pragma once

#include <cstdint>

#include "Runtime/Vorbelt/Skeleton.h"

// A human pose turned into the local pose of the human skeleton, with the
// translation values of seven bones and the twist of the limbs shared with
// their children.
namespace vorbelt
{
struct HumanConstant;
struct MusclePose;

// second may be null. The output's root and goals are in the space of x; the
// global pose is workspace and keeps intermediate values.
void ApplyHumanPoseToSkeleton(const HumanConstant& human, const MusclePose& source, const MusclePose* second, const TRS& x,
                              MusclePose& output, SkeletonPose& local, SkeletonPose& global);
void ApplyTranslationDof(const HumanConstant& human, const MusclePose& pose, SkeletonPose& local, SkeletonPose& workspace);
// A joint without its bone, its child or joint axes is left as it is.
void ScaleJointTwist(const HumanConstant& human, SkeletonPose& local, SkeletonPose& workspace, int32_t jointBone, int32_t childBone,
                     float factor);
void DistributeLimbTwist(const HumanConstant& human, SkeletonPose& local, SkeletonPose& workspace);
} // namespace vorbelt
