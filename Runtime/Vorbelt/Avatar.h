/*
 * Lays out the blob that describes an avatar, the per-animator input, state, scratch and result
 * records, and the clip and layer set, together with the functions that create and free them. The
 * constant comes first, because creating a scratch or a result takes it as an argument. A result
 * is completed in two steps: its poses are asked for at creation, its values later through a
 * separate bind call that takes the value layout. The records refer to their parts by raw pointer
 * and have no destructors, so whatever a New function returns goes back through the matching Free
 * function with an allocator.
 */
#pragma once

#include <cstdint>

#include "Runtime/Vorbelt/Blob.h"
#include "Runtime/Vorbelt/Clip.h"
#include "Runtime/Vorbelt/HumanModel.h"
#include "Runtime/Vorbelt/Memory.h"
#include "Runtime/Vorbelt/RootMotion.h"
#include "Runtime/Vorbelt/Skeleton.h"
#include "Runtime/Vorbelt/ValueArray.h"

// The avatar blob shared by every animator of one avatar, and the records each
// animator evaluates around it every frame.
namespace vorbelt
{
// The 16-byte alignment also rounds the size up to a multiple of 16, so storage for this record
// has to come from an allocation that honours it.
struct alignas(16) AvatarConstant
{
    BlobPtr<SkeletonConstant> m_AvatarSkeleton;
    BlobPtr<SkeletonPose> m_AvatarSkeletonPose;
    BlobPtr<SkeletonPose> m_AvatarDefaultPose;
    BlobArray<uint32_t> m_AuxiliaryIDs;
    BlobPtr<HumanConstant> m_HumanData;
    BlobArray<int32_t> m_HumanToAvatar;
    BlobArray<int32_t> m_AvatarToHuman;
    // Has no initialiser, unlike the indices in the records below: a value-initialised constant
    // would hold 0 here, not -1, so whoever builds one has to write it.
    int32_t m_MotionNodeIndex;
    TRS m_MotionNodeX;
    BlobPtr<SkeletonConstant> m_MotionSkeleton;
    BlobPtr<SkeletonPose> m_MotionSkeletonPose;
    BlobArray<int32_t> m_MotionToAvatar;
};

// 20 bytes.
struct AvatarFrameInput
{
    float m_DeltaTime = 0.0f;
    int32_t m_TargetIndex = -1;
    float m_TargetTime = 1.0f;
    float m_FeetPivotScale = 1.0f;
    bool m_StabilizeFeet = false;
    bool m_SkipHumanPose = false;
    bool m_AnimatorFlag = false;
    bool m_FeetPass = false;
};
// Four 4-byte fields give 16 bytes and the four bools fill the rest without padding. A fifth bool
// would raise the size to 24, as the struct is padded to a multiple of 4.
static_assert(sizeof(AvatarFrameInput) == 20, "the frame input is 20 bytes");

// Must be constructed, not just zeroed: zero bytes would leave null quaternions in the three
// transforms, a pivot weight of 0 and the first-evaluation flag off.
struct alignas(16) AvatarState
{
    TRS m_AvatarX = TRS::Identity();
    TRS m_LeftFootX = TRS::Identity();
    TRS m_RightFootX = TRS::Identity();
    float4 m_Pivot = {0, 0, 0, 0};
    float m_PivotWeight = 0.5f;
    bool m_FirstEval = true;
    bool m_SkeletonPoseOutputReady = false;
};

// Copying this struct copies the pose pointers only, so both copies would then write to the same
// poses.
struct alignas(16) AvatarScratch
{
    SkeletonPose* m_HumanPoseA = nullptr;
    SkeletonPose* m_HumanPoseB = nullptr;
    SkeletonPose* m_HumanPoseC = nullptr;
    TRS m_AvatarDeltaX = TRS::Identity();
    bool m_HintsRequested = false;
    bool m_IKPassRequested = false;
};

struct AvatarResult
{
    ValueArray* m_Values = nullptr;
    ValueArrayMask* m_ValueMask = nullptr;
    SkeletonPose* m_AvatarPose = nullptr;
    SkeletonAffinePose* m_AvatarAffinePose = nullptr;
    RootMotionOutput* m_RootMotion = nullptr;
    MusclePose* m_HumanPoseBase = nullptr;
    MusclePose* m_HumanPose = nullptr;
};

// The two human pose pointers stand in the opposite order to those in AvatarResult. Both have the
// same type, so a positional initialiser carried over from there would swap them without a compile
// error.
struct PlayableEvalOutput
{
    ValueArray* m_Values = nullptr;
    ValueArrayMask* m_ValueMask = nullptr;
    RootMotionOutput* m_RootMotion = nullptr;
    MusclePose* m_HumanPose = nullptr;
    MusclePose* m_HumanPoseBase = nullptr;
};

// The two pointers have no null default, so a freshly allocated element has to be filled in before
// it is read.
struct AnimationClipBinding
{
    const ClipConstant* m_Clip;
    const void* m_Second;
    ClipValueBinding m_Binding; // the seven index arrays belong to the set
};

struct AnimationSet
{
    uint32_t m_LayerCount = 0;
    uint32_t m_ClipCount = 0;
    AnimationClipBinding* m_ClipBindings = nullptr;
    uint32_t m_ValueSlotCount = 0;
    int32_t* m_ValueSlots = nullptr;
    ValueArrayConstant* m_ValueConstant = nullptr;
    ValueArrayMask** m_LayerMasks = nullptr;
    int32_t m_FirstIndex = -1;
    int32_t m_SecondIndex = -1;
    bool m_HasMotionCurves = false;
};

// Null for any part passes a null pointer; the records it points to belong to
// their asset.
AvatarConstant* NewAvatarConstant(const SkeletonConstant* avatarSkeleton, const SkeletonPose* avatarPose, const SkeletonPose* defaultPose,
                                  const HumanConstant* human, const SkeletonConstant* motionSkeleton, int32_t motionNodeIndex,
                                  const TRS& motionNodeX, memory::Allocator& allocator);
// The constant of an animator without avatar: no parts, no maps.
AvatarConstant* NewDefaultAvatarConstant(memory::Allocator& allocator);
// Takes constants from either creator. Skeletons, poses and the human record stay with their
// asset, which therefore has to outlive the constant.
void FreeAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator);
// A human skeleton with nodes; the human passes and feet steps need one.
bool AvatarIsHuman(const AvatarConstant& constant);

AvatarFrameInput* NewAvatarFrameInput(memory::Allocator& allocator);
void FreeAvatarFrameInput(AvatarFrameInput* input, memory::Allocator& allocator);
AvatarState* NewAvatarState(memory::Allocator& allocator);
void FreeAvatarState(AvatarState* state, memory::Allocator& allocator);
AvatarScratch* NewAvatarScratch(const AvatarConstant& constant, memory::Allocator& allocator);
void FreeAvatarScratch(AvatarScratch* scratch, memory::Allocator& allocator);
AvatarResult* NewAvatarResult(const AvatarConstant& constant, bool noAffine, memory::Allocator& allocator);
void BindAvatarResultValues(AvatarResult& result, bool withRootMotion, const ValueArrayConstant& values, memory::Allocator& allocator);
void UnbindAvatarResultValues(AvatarResult& result, memory::Allocator& allocator);
void FreeAvatarResult(AvatarResult* result, memory::Allocator& allocator);

PlayableEvalOutput* NewPlayableEvalOutput(const ValueArrayConstant& values, bool withRootMotion, bool human, bool withoutBase,
                                          memory::Allocator& allocator);
void FreePlayableEvalOutput(PlayableEvalOutput* output, memory::Allocator& allocator);
void CopyPlayableEvalOutput(PlayableEvalOutput& destination, const PlayableEvalOutput& source, bool withRootMotion, bool human,
                            const MusclePoseMask& mask);

// Clip count comes before layer count here, while the struct stores them the other way round; both
// are uint32_t, so swapped arguments still compile.
AnimationSet* NewAnimationSet(uint32_t clipCount, uint32_t layerCount, uint32_t valueSlotCount, memory::Allocator& allocator);
void FreeAnimationSet(AnimationSet* set, memory::Allocator& allocator);

void ClearFirstEval(AvatarState& state, float deltaTime);

// Older stored avatars name the skeleton and its pose without the prefix.
void RegisterAvatarFieldRenames();
} // namespace vorbelt
