#pragma once

#include <cstdint>

#include "Runtime/Vorbelt/Float4.h"
#include "Runtime/Vorbelt/Skeleton.h"

// The movement of the whole character that clips carry: extracted per clip as
// a delta between two samples, summed by mixers, blended by layers and applied
// to the avatar's root.
namespace vorbelt
{
struct ClipConstant;
struct ClipTimeInput;
struct ClipOutput;
struct MusclePoseMask;
struct AvatarConstant;
struct AvatarFrameInput;
struct AvatarState;
struct AvatarScratch;
struct AvatarResult;

struct alignas(16) RootMotionOutput
{
    float m_DeltaTime;
    float4 m_Velocity;
    float4 m_TurnVelocity;
    TRS m_MotionX;
    TRS m_MotionCycleX;
    TRS m_MotionStartX;
    TRS m_MotionStopX;
    // Each foot's change between the two samples in the frame of the previous
    // sample's motion transform: a planted foot has no change.
    TRS m_LeftFootX;
    TRS m_RightFootX;
    float m_LeftFootSpeedT;
    float m_LeftFootSpeedQ;
    float m_RightFootSpeedT;
    float m_RightFootSpeedQ;
    float m_GravityWeight;
    float m_PivotActive;
    TRS m_RootDeltaX;
};

void InitRootMotionOutput(RootMotionOutput& output);
void ClearRootMotionForSum(RootMotionOutput& output);
void ComputeClipRootMotion(const ClipConstant& clip, const ClipTimeInput& input, const ClipOutput& previous, const ClipOutput& current,
                           RootMotionOutput& output, bool humanoid);
void AccumulateRootMotion(RootMotionOutput& sum, const RootMotionOutput& input, bool withRootMotion, bool humanoid,
                          const MusclePoseMask& mask, float weight);
void CompleteRootMotion(RootMotionOutput& sum, bool withRootMotion, bool humanoid, const MusclePoseMask& mask, float totalWeight);
void BlendRootMotionLayer(RootMotionOutput& target, const RootMotionOutput& layer, bool withRootMotion, bool humanoid,
                          const MusclePoseMask& mask, float weight);
void CopyRootMotion(RootMotionOutput& destination, const RootMotionOutput& source, bool withRootMotion, bool humanoid,
                    const MusclePoseMask& mask);
void RootMotionVelocities(RootMotionOutput& output, const TRS& delta);
TRS RootMotionDelta(const RootMotionOutput& output);
void ApplyRootMotion(const AvatarConstant& avatar, const AvatarResult& result, AvatarState& state);
void ApplyFeetPivot(const AvatarConstant& avatar, const AvatarFrameInput& input, AvatarState& state, AvatarScratch& scratch,
                    AvatarResult& result);

// A rotation vector's quaternion and back, with the runtime's approximations.
float4 QuatFromRotationVector(const float4& v);
float4 RotationVectorFromQuat(const float4& q);
// Each component of q's vector part as 2 atan(component / w); a w below 1e-6
// in magnitude counts as 1e-6.
float4 QuatToAngles(const float4& q);
} // namespace vorbelt
