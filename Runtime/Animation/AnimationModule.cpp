/*
 * Connects the animation code to the engine through a service page, an interface object and a
 * skinning hook. RegisterAnimationModule sets the page if none but the default is in place,
 * creates the binding cache, installs the interface and the hook, and registers callbacks that
 * repeat the installation at initialisation and undo it at cleanup. The page and the interface
 * take plain objects and cast them to Animator at run time, so another type gets an empty answer.
 * RemoveAnimationModule takes back the page, the callbacks, the interface and the hook, each only
 * where it is still this module's own.
 */
#include "Runtime/Animation/AnimationModule.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/Services/Animation.h"
#include "Runtime/Vorbelt/Avatar.h"
#include "Runtime/Vorbelt/Controller.h"

namespace
{
// The one kind that CreatePlayable below accepts; it is also passed on to the playable's Init.
constexpr int32_t kGenericMixerKind = 3;

// The animator calls receive a plain Object and check its type with dynamic_cast. For anything but
// an Animator they return null or kAnimatorNoValidGraph, or do nothing; the playable calls forward
// straight to the playable.
class AnimationPage final : public AnimationServices
{
public:
    Object* GetRuntimeAnimatorController(Object& animator) override
    {
        auto* owner = dynamic_cast<Animator*>(&animator);
        return owner != nullptr ? owner->GetRuntimeAnimatorController() : nullptr;
    }
    int32_t SetTrigger(Object& animator, int32_t nameHash) override
    {
        auto* owner = dynamic_cast<Animator*>(&animator);
        return owner != nullptr ? owner->SetTrigger(nameHash) : kAnimatorNoValidGraph;
    }
    int32_t ResetTrigger(Object& animator, int32_t nameHash) override
    {
        auto* owner = dynamic_cast<Animator*>(&animator);
        return owner != nullptr ? owner->ResetTrigger(nameHash) : kAnimatorNoValidGraph;
    }
    void ReportParameterError(Object& animator, int32_t kind, const EngineString& name) override
    {
        if (auto* owner = dynamic_cast<Animator*>(&animator))
            owner->ReportParameterError(kind, name.c_str());
    }

    uint32_t GetPermissionFlags(const Playable& playable) override { return playable.GetApiRestrictions(); }
    int32_t GetInputCount(const Playable& playable) override { return playable.GetInputCount(); }
    int32_t GetOutputCount(const Playable& playable) override { return playable.GetOutputCount(); }
    Playable* GetInput(const Playable& playable, int32_t index) override
    {
        // The range is tested here, so a negative index or one past the last port gives null and
        // does not reach the playable.
        return index >= 0 && index < playable.GetInputCount() ? playable.GetInput(index) : nullptr;
    }
    Playable* GetOutput(const Playable& playable, int32_t index) override
    {
        return index >= 0 && index < playable.GetOutputCount() ? playable.GetOutput(index) : nullptr;
    }
    float GetInputWeight(const Playable& playable, int32_t index) override { return playable.GetInputWeight(index); }
    PlayableHandleRecord* GetHandleRecord(Playable& playable) override { return playable.GetHandle().record; }

    int32_t GetPlayState(const Playable& playable) override { return static_cast<int32_t>(playable.GetPlayState()); }
    void SetPlayState(Playable& playable, int32_t state) override { playable.SetPlayState(static_cast<uint32_t>(state)); }
    double GetTime(const Playable& playable) override { return playable.GetTime(); }
    void SetTime(Playable& playable, double time) override { playable.SetTime(time); }
    double GetDuration(const Playable& playable) override { return playable.GetDuration(); }
    void SetDuration(Playable& playable, double duration) override { playable.SetDuration(duration); }

    // Only the generic mixer is made here; the animation playables come with
    // their own module parts.
    Playable* CreatePlayable(MemoryLabel, int32_t kind) override
    {
        // Callers must be ready for null with any other kind.
        if (kind != kGenericMixerKind)
            return nullptr;
        // The label the caller passes is ignored; the memory is counted under the director.
        auto* playable = KORVA_NEW(Playable, MemLabel::Director);
        playable->Init(nullptr, static_cast<uint32_t>(kGenericMixerKind));
        return playable;
    }
    void Destroy(Playable& playable) override { Playable::Destroy(&playable); }
    bool Connect(Playable* source, Playable& target, int32_t sourceOutputPort, int32_t targetInputPort) override
    {
        return Playable::Connect(source, &target, sourceOutputPort, targetInputPort);
    }
    void Disconnect(Playable& playable, int32_t inputPort) override { Playable::Disconnect(playable, inputPort); }
    void SetInputWeight(Playable& playable, int32_t index, float weight) override { playable.SetInputWeight(index, weight); }
    ScriptingObjectPtr CastTo(Playable& playable, ScriptingClassPtr klass) override { return Playable::CastTo(playable, klass); }
};

// Fills the reserved callback slot. It is a named function because Unregister finds a callback by
// its address.
void NothingToDo()
{
}

// Installed once at engine initialisation (and at registration, so that the
// classes registering their bindings before it find it).
void InstallAnimationModule()
{
    // Set before the early return, so a repeated call restores the hook even when the interface
    // already exists.
    SetSkinPoseJobHook(&SkinPoseJob);
    // An interface that is already there is kept, whoever installed it. This makes the second
    // call, from the initialise callback, harmless.
    if (GetIAnimation() != nullptr)
        return;
    // Raw labelled memory with placement new. CleanupAnimationModule therefore runs the destructor
    // itself and frees under the same label; a plain delete would not match.
    void* storage = NewWithLabel(sizeof(VorbeltAnimation), MemLabel::Animation, 16, __FILE__, __LINE__);
    if (storage != nullptr)
        SetIAnimation(new (storage) VorbeltAnimation());
}

void CleanupAnimationModule()
{
    // A hook that other code has set in the meantime stays.
    if (GetSkinPoseJobHook() == &SkinPoseJob)
        SetSkinPoseJobHook(nullptr);
    // Gives null both when nothing is installed and when the interface is of another type, which
    // is not this module's to free.
    auto* module = dynamic_cast<VorbeltAnimation*>(GetIAnimation());
    if (module == nullptr)
        return;
    // Taken out before it is destroyed, so GetIAnimation does not hand out a dead object.
    SetIAnimation(nullptr);
    module->~VorbeltAnimation();
    DeleteWithLabel(module, MemLabel::Animation);
}
} // namespace

bool VorbeltAnimation::GetSkeletonBoneIndices(Object& animator, const uint32_t* hashes, int32_t count, uint16_t* out)
{
    auto* owner = dynamic_cast<Animator*>(&animator);
    // For an object that is no Animator the answer is false and the out array is left untouched.
    return owner != nullptr && owner->GetSkeletonBoneIndices(hashes, count, out);
}

// Custom bindings that modules register land in the process's binding cache.
void VorbeltAnimation::RegisterCustomBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding)
{
    // Without a cache the binding is dropped silently, which is why RegisterAnimationModule
    // creates the cache before it installs this interface.
    if (AnimationBindingCache* cache = GetAnimationBindingCache())
        cache->RegisterCustomBinding(classID, bindingKind, binding);
}

JobFence* VorbeltAnimation::GetAnimatorFence(Object& animator)
{
    auto* owner = dynamic_cast<Animator*>(&animator);
    // Points at the Animator's own fence, not at a copy, so it must not be kept beyond the
    // Animator's life.
    return owner != nullptr ? &owner->GetEvaluationFence() : nullptr;
}

AnimationServices& GetAnimationPage()
{
    // Built at the first call and the same object from then on; RemoveAnimationModule relies on
    // this when it compares addresses.
    static AnimationPage s_Page;
    return s_Page;
}

void RegisterAnimationModule()
{
    // Older controller data is read under the new field names.
    vorbelt::RegisterControllerFieldRenames();
    vorbelt::RegisterAvatarFieldRenames();
    // A page that other code has already set is not replaced.
    if (IsDefaultAnimationServices())
        SetAnimationServices(&GetAnimationPage());
    // Modules register their custom bindings as their classes initialise,
    // after this; the start-up registry may have made the cache already.
    CreateAnimationBindingCache();
    InstallAnimationModule();
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    // Once, however often the module registers.
    callbacks.initialize.Unregister(&InstallAnimationModule);
    callbacks.reserved.Unregister(&NothingToDo);
    callbacks.cleanup.Unregister(&CleanupAnimationModule);
    callbacks.initialize.Register(&InstallAnimationModule);
    callbacks.reserved.Register(&NothingToDo);
    callbacks.cleanup.Register(&CleanupAnimationModule);
}

void RemoveAnimationModule()
{
    // Null is set only while this page is still in force, so a page that replaced it survives the
    // removal.
    if (&GetAnimationServices() == &GetAnimationPage())
        SetAnimationServices(nullptr);
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Unregister(&InstallAnimationModule);
    callbacks.reserved.Unregister(&NothingToDo);
    callbacks.cleanup.Unregister(&CleanupAnimationModule);
    // Called directly, because the cleanup callback has just been unregistered and will not run it
    // any more.
    CleanupAnimationModule();
}
