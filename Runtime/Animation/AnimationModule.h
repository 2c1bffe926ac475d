#pragma once

#include <cstdint>

#include "Runtime/Services/Animation.h"

class AnimationServices;

// The animation module's line of the engine module list: the playable half of
// the animation page over the director's playables. The animator half answers
// as an engine without animators until they are built.
void RegisterAnimationModule();
void RemoveAnimationModule();
AnimationServices& GetAnimationPage();

// The animation interface other modules reach through GetIAnimation.
class VorbeltAnimation final : public IAnimation
{
public:
    bool GetSkeletonBoneIndices(Object& animator, const uint32_t* hashes, int32_t count, uint16_t* out) override;
    void RegisterCustomBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) override;
    JobFence* GetAnimatorFence(Object& animator) override;
};
static_assert(sizeof(VorbeltAnimation) == 8, "the interface object is its table pointer");

// The skinning hook: skinning matrices from an Animator's evaluated skeleton.
void SkinPoseJob(SkinPoseJobRecord* record);
