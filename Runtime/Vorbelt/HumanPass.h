#pragma once

#include <cstdint>

// The human passes the Animator runs after the controller and the root motion:
// the pose to the human skeleton, the feet, the solvers and the retarget onto
// the avatar's skeleton. Each returns at once for an avatar without a human
// skeleton.
namespace vorbelt
{
struct AvatarConstant;
struct AvatarFrameInput;
struct AvatarResult;
struct AvatarState;
struct AvatarScratch;
struct ClipConstant;
struct ClipTimeInput;
struct ClipOutput;
struct MusclePose;
struct RootMotionOutput;

constexpr int32_t kRightFootPass = 0;
constexpr int32_t kLeftFootPass = 1;

void HumanPassSolve(const AvatarConstant& avatar, const AvatarFrameInput& input, AvatarResult& result, AvatarState& state,
                    AvatarScratch& scratch, bool copyBase);
void HumanPassIK(const AvatarConstant& avatar, AvatarResult& result, AvatarState& state, AvatarScratch& scratch, bool computeHints);
void HumanPassRetarget(const AvatarConstant& avatar, AvatarResult& result, const AvatarState& state, AvatarScratch& scratch);
// foot: kLeftFootPass or kRightFootPass.
void FeetPass(int32_t foot, const AvatarConstant& avatar, const AvatarFrameInput& input, AvatarState& state, const AvatarScratch& scratch,
              AvatarResult& result);

// A clip sample as a human pose, its root the root motion's motion transform
// and its goals in that space. loopDeltaPose (may be null) is the clip's loop
// correction pose.
void ClipHumanPose(const ClipConstant& clip, const ClipTimeInput& input, const ClipOutput& sample, const RootMotionOutput& rootMotion,
                   MusclePose& pose, const MusclePose* loopDeltaPose);
} // namespace vorbelt
