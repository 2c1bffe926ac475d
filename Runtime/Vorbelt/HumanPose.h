#pragma once

#include <cstdint>

#include "Runtime/Vorbelt/HumanModel.h"

// Operations on whole muscle poses (the arithmetic of clips, mixers and
// layers) and the human body operations on a skeleton pose. All work in place
// on fixed-size records and allocate nothing.
namespace vorbelt
{
struct ValueArray;
struct TransformValueBinding;
struct RootMotionOutput;

void InitMusclePose(MusclePose& pose);
void ResetMusclePoseTransforms(MusclePose& pose);
// Rotations (0, 0, 0, 0), not identity, so that weighted sums start empty.
void ClearMusclePoseForAccumulation(MusclePose& pose);
// Root and goal transforms (unless muscles only), muscles and translation
// values; weights, hints, look-at and hand transforms are not copied.
void CopyMusclePose(MusclePose& destination, const MusclePose& source, bool musclesOnly = false);
void CopyMusclePoseMasked(MusclePose& destination, const MusclePose& source, const MusclePoseMask& mask);
void ApplyMusclePoseMask(MusclePose& pose, const MusclePoseMask& mask);
MusclePoseMask FullMusclePoseMask();

void ScaleMusclePose(MusclePose& destination, const MusclePose& source, float weight);
void AddMusclePose(MusclePose& destination, const MusclePose& a, const MusclePose& b);
void SubtractMusclePose(MusclePose& destination, const MusclePose& a, const MusclePose& b);
void AccumulateMusclePose(MusclePose& destination, const MusclePose& source, float weight);
void FinishMusclePoseAccumulation(MusclePose& pose, float accumulatedWeight);
void BlendMusclePoseOverride(MusclePose& destination, const MusclePose& source, const MusclePoseMask& mask, float weight);
void BlendMusclePoseAdditive(MusclePose& destination, const MusclePose& source, const MusclePoseMask& mask, float weight);
void MirrorMusclePose(MusclePose& pose);

// indexTable: a clip's human curve index, one entry per human value name, the
// position of that float in values or -1. The second form reads 8-byte entries
// whose first four bytes are the float.
void MusclePoseFromValues(const int32_t* indexTable, const float* values, MusclePose& pose);
void MusclePoseFromValues(const int32_t* indexTable, const uint64_t* values, MusclePose& pose);
// Bindings from the first index on whose exclusion entry is -1 (every one
// without a list); a value index of -1 takes the default pose's part.
void SkeletonPoseFromValues(uint32_t bindingCount, const SkeletonPose& defaultPose, const ValueArray& values,
                            const TransformValueBinding* bindings, SkeletonPose& pose, const int32_t* exclusions, uint32_t firstIndex);

// Positions are the global pose's at the nodes of m_BoneNodeIndex.
float4 GetBodySegmentCenter(const HumanConstant& human, const SkeletonPose& global, int32_t bone);
TRS ComputeBodyCenterTransform(const HumanConstant& human, const SkeletonPose& global);
float4 GetGoalHintPosition(const HumanConstant& human, const SkeletonPose& global, int32_t goal);
void TransferMissingBoneMuscles(const HumanConstant& human, MusclePose& pose);
// Muscles to the local rotations of the human skeleton's pose.
void ApplyMusclesToSkeleton(const HumanConstant& human, const MusclePose& pose, SkeletonPose& local);

// The bone of translation value i, -1 outside 0 to 6.
int32_t GetTranslationValueBone(int32_t index);
float4 GetGoalRotationOffset(int32_t goal);

// A root-motion record made initial, padding included: every float 0, every
// transform the identity.
void InitMotionOutput(RootMotionOutput& output);
// Bits 5 and 6 of the motion mask's seventh byte.
bool MotionMaskHasFlagA(const uint8_t* motionMask);
bool MotionMaskHasFlagB(const uint8_t* motionMask);
} // namespace vorbelt
