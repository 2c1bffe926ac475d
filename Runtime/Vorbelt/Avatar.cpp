/*
 * Creates, links, copies and frees the records an avatar's evaluation works on: its constant data,
 * frame input, state, scratch poses, results, playable outputs and animation sets. Records and
 * arrays come from the allocator passed in, and the matching free function must get the same one.
 * What gets allocated depends on whether the avatar is human and on flags, so many members are
 * optional and users test them for null. An avatar result is built in two steps: the record with
 * its poses first, then its values, which can be unbound and bound again.
 */
#include "Runtime/Vorbelt/Avatar.h"

#include <initializer_list>

#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Vorbelt/HumanPose.h"
#include "Runtime/Vorbelt/Records.h"

namespace vorbelt
{
namespace
{
// For plain arrays, whose elements need no destructor. Null is skipped, so callers can pass
// members that were never allocated.
void Release(void* block, memory::Allocator& allocator)
{
    if (block != nullptr)
        allocator.Deallocate(block);
}

bool NewMap(BlobArray<int32_t>& map, uint32_t count, memory::Allocator& allocator)
{
    int32_t* data = NewZeroedArray<int32_t>(count, allocator, "avatar node map");
    if (data == nullptr)
        return false;
    // The count is set only once the array exists, so a non-zero count means the map can be read.
    // Callers rely on this after a failed allocation.
    map.m_Count = count;
    map.m_Data.Set(data);
    return true;
}

template <class T> void FreeRecord(T* record, memory::Allocator& allocator)
{
    if (record == nullptr)
        return;
    // The memory belongs to the allocator, so delete cannot be used: the destructor is run by
    // hand, then the block is given back.
    record->~T();
    allocator.Deallocate(record);
}

MusclePose* NewMusclePose(memory::Allocator& allocator)
{
    MusclePose* pose = NewRecord<MusclePose>(allocator, "muscle pose");
    // A null from a failed allocation is passed on, so the caller's pointer simply stays null.
    if (pose != nullptr)
        InitMusclePose(*pose);
    return pose;
}

RootMotionOutput* NewRootMotion(memory::Allocator& allocator)
{
    RootMotionOutput* output = NewRecord<RootMotionOutput>(allocator, "root motion");
    if (output != nullptr)
        InitRootMotionOutput(*output);
    return output;
}
} // namespace

bool AvatarIsHuman(const AvatarConstant& constant)
{
    // The order matters, as each test allows the next pointer to be followed. Human data whose
    // skeleton has no nodes counts as not human.
    return !constant.m_HumanData.IsNull() && !constant.m_HumanData->m_HumanSkeleton.IsNull() &&
           constant.m_HumanData->m_HumanSkeleton->m_NodeCount > 0;
}

AvatarConstant* NewAvatarConstant(const SkeletonConstant* avatarSkeleton, const SkeletonPose* avatarPose, const SkeletonPose* defaultPose,
                                  const HumanConstant* human, const SkeletonConstant* motionSkeleton, int32_t motionNodeIndex,
                                  const TRS& motionNodeX, memory::Allocator& allocator)
{
    // The skeletons, poses and human data are only referred to. FreeAvatarConstant does not free
    // them, and other functions here read them through the constant, so they must stay alive as
    // long as it does.
    AvatarConstant* constant = NewRecord<AvatarConstant>(allocator, "avatar constant");
    if (constant == nullptr)
        return nullptr;
    constant->m_AvatarSkeleton.Set(avatarSkeleton);
    constant->m_AvatarSkeletonPose.Set(avatarPose);
    constant->m_AvatarDefaultPose.Set(defaultPose);
    constant->m_HumanData.Set(human);
    constant->m_MotionSkeleton.Set(motionSkeleton);
    constant->m_MotionNodeIndex = motionNodeIndex;
    constant->m_MotionNodeX = motionNodeX;
    const SkeletonConstant* humanSkeleton = human != nullptr ? human->m_HumanSkeleton.Get() : nullptr;
    // A map needs both skeletons; without the avatar's every entry would be -1
    // and the passes test the human skeleton before reading it.
    if (humanSkeleton != nullptr && avatarSkeleton != nullptr)
    {
        // Built first because the avatar-to-human map is its inverse.
        if (NewMap(constant->m_HumanToAvatar, humanSkeleton->m_NodeCount, allocator))
            SkeletonMapNodes(constant->m_HumanToAvatar.begin(), *humanSkeleton, *avatarSkeleton);
        // Without a human map to invert, the new array still holds zeros, which would match every
        // avatar node to human node 0. The other branch therefore fills it with -1. For example, a
        // human skeleton of 0 nodes and an avatar of 30 give 30 entries of -1.
        if (NewMap(constant->m_AvatarToHuman, avatarSkeleton->m_NodeCount, allocator) && constant->m_HumanToAvatar.m_Count != 0)
            SkeletonInvertNodeMap(constant->m_AvatarToHuman.begin(), constant->m_HumanToAvatar.begin(), *humanSkeleton, *avatarSkeleton);
        else if (constant->m_AvatarToHuman.m_Count != 0)
            for (int32_t& entry : constant->m_AvatarToHuman)
                entry = -1;
    }
    else if (human == nullptr && motionNodeIndex != -1 && motionSkeleton != nullptr && avatarSkeleton != nullptr)
    {
        // Reached only when there is no human data at all. Human data that lacks a skeleton gets
        // none of the three maps.
        if (NewMap(constant->m_MotionToAvatar, motionSkeleton->m_NodeCount, allocator))
            SkeletonMapNodes(constant->m_MotionToAvatar.begin(), *motionSkeleton, *avatarSkeleton);
    }
    // Returned even if a map could not be allocated; such a map has count 0, so test the count
    // before indexing.
    return constant;
}

AvatarConstant* NewDefaultAvatarConstant(memory::Allocator& allocator)
{
    // With null skeletons and motion node -1 neither map branch runs, so the record is the only
    // allocation.
    return NewAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, TRS::Identity(), allocator);
}

void FreeAvatarConstant(AvatarConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The three maps are the only blocks the constant owns. They go first because they are reached
    // through the record.
    Release(constant->m_HumanToAvatar.begin(), allocator);
    Release(constant->m_AvatarToHuman.begin(), allocator);
    Release(constant->m_MotionToAvatar.begin(), allocator);
    allocator.Deallocate(constant);
}

AvatarFrameInput* NewAvatarFrameInput(memory::Allocator& allocator)
{
    return NewRecord<AvatarFrameInput>(allocator, "avatar frame input");
}

void FreeAvatarFrameInput(AvatarFrameInput* input, memory::Allocator& allocator)
{
    FreeRecord(input, allocator);
}

AvatarState* NewAvatarState(memory::Allocator& allocator)
{
    return NewRecord<AvatarState>(allocator, "avatar state");
}

void FreeAvatarState(AvatarState* state, memory::Allocator& allocator)
{
    FreeRecord(state, allocator);
}

AvatarScratch* NewAvatarScratch(const AvatarConstant& constant, memory::Allocator& allocator)
{
    AvatarScratch* scratch = NewRecord<AvatarScratch>(allocator, "avatar scratch");
    // The null test must come first. An avatar that is not human, or has no skeleton, gets a
    // scratch record without poses, which is a valid result and not a failure.
    if (scratch == nullptr || !AvatarIsHuman(constant) || constant.m_AvatarSkeleton.IsNull())
        return scratch;
    const SkeletonConstant& human = *constant.m_HumanData->m_HumanSkeleton;
    // Sized by the human skeleton, not the avatar's, whose node count may differ.
    scratch->m_HumanPoseA = NewSkeletonPose(&human, allocator);
    scratch->m_HumanPoseB = NewSkeletonPose(&human, allocator);
    scratch->m_HumanPoseC = NewSkeletonPose(&human, allocator);
    return scratch;
}

void FreeAvatarScratch(AvatarScratch* scratch, memory::Allocator& allocator)
{
    if (scratch == nullptr)
        return;
    FreeSkeletonPose(scratch->m_HumanPoseC, allocator);
    FreeSkeletonPose(scratch->m_HumanPoseB, allocator);
    FreeSkeletonPose(scratch->m_HumanPoseA, allocator);
    FreeRecord(scratch, allocator);
}

AvatarResult* NewAvatarResult(const AvatarConstant& constant, bool noAffine, memory::Allocator& allocator)
{
    AvatarResult* result = NewRecord<AvatarResult>(allocator, "avatar result");
    if (result == nullptr)
        return nullptr;
    const bool human = AvatarIsHuman(constant);
    const SkeletonConstant* skeleton = constant.m_AvatarSkeleton.Get();
    // With noAffine false, a skeleton with nodes gets both poses. With noAffine true, a human
    // avatar gets only the plain pose and any other avatar neither.
    if (skeleton != nullptr && skeleton->m_NodeCount > 0 && (!noAffine || human))
        result->m_AvatarPose = NewSkeletonPose(skeleton, allocator);
    if (skeleton != nullptr && skeleton->m_NodeCount > 0 && !noAffine)
        result->m_AvatarAffinePose = NewSkeletonAffinePose(skeleton, allocator);
    if (human)
    {
        // These do not depend on the avatar skeleton, so a human constant without one still gets
        // both muscle poses.
        result->m_HumanPoseBase = NewMusclePose(allocator);
        result->m_HumanPose = NewMusclePose(allocator);
    }
    return result;
}

void BindAvatarResultValues(AvatarResult& result, bool withRootMotion, const ValueArrayConstant& values, memory::Allocator& allocator)
{
    // The three pointers are overwritten without freeing what they held, so a result that is
    // already bound must be unbound first. Without root motion that pointer is left as it was.
    if (withRootMotion)
        result.m_RootMotion = NewRootMotion(allocator);
    result.m_Values = CreateValueArray(values, allocator);
    result.m_ValueMask = CreateValueArrayMask(values, allocator);
}

void UnbindAvatarResultValues(AvatarResult& result, memory::Allocator& allocator)
{
    FreeRecord(result.m_RootMotion, allocator);
    DestroyValueArray(result.m_Values, allocator);
    DestroyValueArrayMask(result.m_ValueMask, allocator);
    // Cleared so that a later unbind, such as the one in FreeAvatarResult, does not free the same
    // blocks again.
    result.m_RootMotion = nullptr;
    result.m_Values = nullptr;
    result.m_ValueMask = nullptr;
}

void FreeAvatarResult(AvatarResult* result, memory::Allocator& allocator)
{
    if (result == nullptr)
        return;
    // Callers need not unbind first; the values are released here while the record is still alive.
    UnbindAvatarResultValues(*result, allocator);
    FreeSkeletonPose(result->m_AvatarPose, allocator);
    FreeSkeletonAffinePose(result->m_AvatarAffinePose, allocator);
    FreeRecord(result->m_HumanPoseBase, allocator);
    FreeRecord(result->m_HumanPose, allocator);
    FreeRecord(result, allocator);
}

PlayableEvalOutput* NewPlayableEvalOutput(const ValueArrayConstant& values, bool withRootMotion, bool human, bool withoutBase,
                                          memory::Allocator& allocator)
{
    PlayableEvalOutput* output = NewRecord<PlayableEvalOutput>(allocator, "playable output");
    if (output == nullptr)
        return nullptr;
    output->m_Values = CreateValueArray(values, allocator);
    output->m_ValueMask = CreateValueArrayMask(values, allocator);
    // A human output needs the root motion record even when root motion itself was not asked for.
    if (withRootMotion || human)
        output->m_RootMotion = NewRootMotion(allocator);
    if (human)
        output->m_HumanPose = NewMusclePose(allocator);
    // The base pose exists only for humans, so withoutBase has no effect on other outputs.
    if (human && !withoutBase)
        output->m_HumanPoseBase = NewMusclePose(allocator);
    return output;
}

void FreePlayableEvalOutput(PlayableEvalOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    DestroyValueArray(output->m_Values, allocator);
    DestroyValueArrayMask(output->m_ValueMask, allocator);
    FreeRecord(output->m_RootMotion, allocator);
    FreeRecord(output->m_HumanPose, allocator);
    FreeRecord(output->m_HumanPoseBase, allocator);
    FreeRecord(output, allocator);
}

void CopyPlayableEvalOutput(PlayableEvalOutput& destination, const PlayableEvalOutput& source, bool withRootMotion, bool human,
                            const MusclePoseMask& mask)
{
    // Each part is copied only when both sides have it, so outputs created with different flags
    // can be combined. A part the destination lacks is skipped, not created. Note the argument
    // order: the source comes first in this call, while the copies below take the destination
    // first.
    if (source.m_Values != nullptr && destination.m_Values != nullptr)
        CopyValueArray(*source.m_Values, *destination.m_Values);
    if (source.m_ValueMask != nullptr && destination.m_ValueMask != nullptr)
        CopyValueArrayMask(*destination.m_ValueMask, *source.m_ValueMask);
    // Done before the human test, because root motion is copied for other avatars too and receives
    // the flag itself.
    if (source.m_RootMotion != nullptr && destination.m_RootMotion != nullptr)
        CopyRootMotion(*destination.m_RootMotion, *source.m_RootMotion, withRootMotion, human, mask);
    if (!human)
        return;
    if (source.m_HumanPose != nullptr && destination.m_HumanPose != nullptr)
        CopyMusclePoseMasked(*destination.m_HumanPose, *source.m_HumanPose, mask);
    if (source.m_HumanPoseBase != nullptr && destination.m_HumanPoseBase != nullptr)
        CopyMusclePoseMasked(*destination.m_HumanPoseBase, *source.m_HumanPoseBase, mask);
}

AnimationSet* NewAnimationSet(uint32_t clipCount, uint32_t layerCount, uint32_t valueSlotCount, memory::Allocator& allocator)
{
    AnimationSet* set = NewRecord<AnimationSet>(allocator, "animation set");
    if (set == nullptr)
        return nullptr;
    // The counts are stored even if an array below cannot be allocated, so loops over these arrays
    // must test the pointer as well as the count.
    set->m_LayerCount = layerCount;
    set->m_ClipCount = clipCount;
    set->m_ValueSlotCount = valueSlotCount;
    set->m_ClipBindings = NewZeroedArray<AnimationClipBinding>(clipCount, allocator, "animation set clips");
    set->m_ValueSlots = NewZeroedArray<int32_t>(valueSlotCount, allocator, "animation set slots");
    // Zeroed slots would all read as index 0, so each is set to -1.
    for (uint32_t i = 0; set->m_ValueSlots != nullptr && i < valueSlotCount; ++i)
        set->m_ValueSlots[i] = -1;
    // The entries start as null; masks put here later are destroyed together with the set.
    set->m_LayerMasks = NewZeroedArray<ValueArrayMask*>(layerCount, allocator, "animation set layer masks");
    return set;
}

void FreeAnimationSet(AnimationSet* set, memory::Allocator& allocator)
{
    if (set == nullptr)
        return;
    // What the arrays point at goes first, while the arrays and their counts can still be read.
    for (uint32_t i = 0; set->m_LayerMasks != nullptr && i < set->m_LayerCount; ++i)
        DestroyValueArrayMask(set->m_LayerMasks[i], allocator);
    for (uint32_t i = 0; set->m_ClipBindings != nullptr && i < set->m_ClipCount; ++i)
    {
        ClipValueBinding& binding = set->m_ClipBindings[i].m_Binding;
        // The set owns these seven curve arrays of each clip. In a new set they are null and
        // Release skips them, so a set can be freed before its clips are bound.
        for (int16_t* array : {binding.m_PositionCurves, binding.m_QuaternionCurves, binding.m_EulerCurves, binding.m_RotationOrders,
                               binding.m_ScaleCurves, binding.m_FloatCurves, binding.m_IntegerCurves})
            Release(array, allocator);
    }
    Release(set->m_ClipBindings, allocator);
    Release(set->m_ValueSlots, allocator);
    Release(set->m_LayerMasks, allocator);
    // Not created by NewAnimationSet, yet freed here: once assigned, it belongs to the set.
    DestroyValueArrayConstant(set->m_ValueConstant, allocator);
    FreeRecord(set, allocator);
}

void ClearFirstEval(AvatarState& state, float deltaTime)
{
    // The flag survives only updates with a time step of exactly zero, and nothing here sets it
    // again. Starting from true, steps of 0, 0.02 and 0 give true, false and false.
    state.m_FirstEval = state.m_FirstEval && deltaTime == 0.0f;
}

void RegisterAvatarFieldRenames()
{
    // The last name in each call is the field as the code above uses it. It is a plain string the
    // compiler does not check, so it must be changed by hand together with the field.
    RegisterFieldRename("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterFieldRename("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}
} // namespace vorbelt
