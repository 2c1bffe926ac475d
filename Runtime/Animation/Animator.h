#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Animation/AnimationPlayable.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Director/DirectorPlayer.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Services/Animation.h"
#include "Runtime/Vorbelt/Memory.h"
#include "Runtime/Vorbelt/Skeleton.h"

class AnimationClip;
namespace vorbelt
{
struct AvatarFrameInput;
struct AvatarResult;
struct AvatarScratch;
struct AvatarState;
struct ControllerConstant;
} // namespace vorbelt
struct AnimationSetBindings;
struct AnimatorGenericBindings;
struct AvatarBindings;
class AnimatorControllerPlayable;
class RuntimeAnimatorController;
struct AnimatorControllerBehaviourContext;

// A stored reference to a class this system names only in data.
template <const char* const* kTypeName> struct AnimatorReference
{
    PPtr<Object>* reference;
    static const char* GetTypeString() { return *kTypeName; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        InstanceID id = reference->GetInstanceID();
        transfer.TransferPPtr(id);
        reference->SetInstanceID(id);
    }
};
inline constexpr const char* kAvatarReferenceType = "PPtr<Avatar>";
inline constexpr const char* kControllerReferenceType = "PPtr<RuntimeAnimatorController>";

// The component that animates a game object's hierarchy from a controller and
// an avatar: a director player that the director calls back in the phases of
// its update mode. Visibility culling keeps an unseen Animator out of the
// evaluation. Main thread.
class Animator : public DirectorPlayer
{
    KORVA_DECLARE_OBJECT_CLASS(Animator, DirectorPlayer)

public:
    static constexpr int32_t kClassID = 95;
    static const char* GetTypeString() { return "Animator"; }

    // m_RuntimeFlags: each set for the duration of its step.
    static constexpr uint32_t kApplyingRootMotion = 0x2;
    static constexpr uint32_t kInIKPass = 0x4;
    static constexpr uint32_t kFiringEvents = 0x8;
    static constexpr uint32_t kWritingBack = 0x10;

    Animator(MemoryLabel label, ObjectCreationMode mode);
    ~Animator() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override {}
    void ResetToDefaults() override;
    void Deactivate(DeactivateOperation operation) override;
    void FixedUpdate() override {}

    void GetPlayerLoopCallback(DirectorPlayerCallbackList& callbacks) override;
    void SourcePlayableChanged(const FrameData& frameData, Playable* playable, int32_t outputPort) override;
    int32_t GetTimeMode() override;
    void Play(const PlayableHandle& handle, ScriptingObjectPtr playerData) override;
    void SetUpdatePhase() override;

    virtual void OnTransformChanged(int32_t mask);
    virtual void ClearBoundPlayable();
    // The own controller playable's behaviour instances, or null.
    virtual const void* GetStateMachineBehaviours() const;
    virtual bool ReservedQuery() const { return false; }

    void ClearBindings();
    void Rebind(bool restoreDefaults);
    void BuildBindings();
    bool IsInitialized();
    void BindToSourcePlayable(Playable* playable, int32_t port);

    // Renderer object events 0 and 1 (became visible, invisible) and 2 (destroyed).
    static constexpr int32_t kRendererBecameVisibleEvent = 0;
    static constexpr int32_t kRendererBecameInvisibleEvent = 1;
    void InitializeVisibilityCulling();
    static void OnRendererEvent(void* userData, Object* sender, int32_t eventType);
    size_t GetWatchedRendererCount() const { return m_WatchedRenderers.size(); }
    void SetVisible(bool visible);
    void UpdateCullingState();
    bool IsVisible() const { return m_Visible; }
    float GetSpeed() const { return m_Speed; }
    // The update mode that chooses phases and time: a stored value outside
    // 0-2 acts as 0 (the stored value is kept).
    int32_t GetEffectiveUpdateMode() const;

    // Finds the avatar root and binds the avatar's transforms; the avatar data
    // stands ready after it, with a hierarchy also without a skeleton.
    void BindAvatar(const vorbelt::AvatarConstant* avatar);
    const AvatarBindings* GetAvatarBindings() const { return m_AvatarBindings; }
    // Binds the curves of a set (the controller's, or the Animator's own made
    // from its clips) to the hierarchy below the avatar root, binding the
    // avatar first when it is not. The bound playable takes the new constants
    // unless handToBoundPlayable is false (the caller hands them later).
    // A controller's constant gives the memory its per-layer root motion
    // flags over the Animator's clips.
    void BindGenericCurves(const AnimationSetBindings& set, const vorbelt::ControllerConstant* controller = nullptr,
                           bool handToBoundPlayable = true);
    const AnimatorGenericBindings* GetBindingOutput() const { return m_BindingOutput; }
    const dynamic_array<AnimationClip*>& GetAnimationClips() const { return m_AnimationClips; }
    // The object event its listeners receive when the bindings are cleared.
    static constexpr int32_t kBindingsClearedEvent = 3;
    // The assets the Animator is a user of while bound: the avatar asset
    // (watched for its destruction) and the controller (in its user list).
    const Object* GetAvatarUserLink() const { return m_AvatarUser; }
    const RuntimeAnimatorController* GetControllerUserLink() const { return m_ControllerUser; }

    const PlayableHandle& GetBoundPlayable() const { return m_BoundPlayable; }

    // ---- Controller, parameters and behaviour messages ----

    // The CRC-32 of the bytes up to the first zero byte, as int32; 0 for null.
    static int32_t StringToHash(const char* name);
    // On every controller playable below the bound playable: the OR of their
    // results; 64 without a valid bound playable, 0 without a controller
    // playable.
    int32_t SetTrigger(int32_t id);
    int32_t ResetTrigger(int32_t id);
    // Warns for a result of exactly 2, 4 or 16, with the Animator as context.
    void ReportParameterError(int32_t result, const char* name) const;
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    AnimatorControllerPlayable* GetControllerPlayable() const { return m_ControllerPlayable; }
    const dynamic_array<AnimatorControllerPlayable*>& GetControllerPlayables() const { return m_ControllerPlayables; }
    bool HasStateMachineBehaviourInstances() const { return m_HasStateMachineBehaviours; }
    // The state messages of the mask (1, 2, 4, 8, 16) for every layer of
    // every controller playable; true when a method ran without an exception.
    bool SendStateMachineBehaviourMessages(int32_t mask);

    // ---- Recording and playback ----

    // Recorder modes.
    static constexpr int32_t kRecorderOff = 0;
    static constexpr int32_t kRecorderPlayback = 1;
    static constexpr int32_t kRecorderRecord = 2;
    AvatarPlayback& GetAvatarPlayback() { return m_AvatarPlayback; }
    // No engine operation sets these; a host or a test does.
    void SetRecorderMode(int32_t mode) { m_RecorderMode = mode; }
    int32_t GetRecorderMode() const { return m_RecorderMode; }
    void SetSpeed(float speed) { m_Speed = speed; }
    float GetPlaybackTime() const { return m_PlaybackTime; }
    // The record step after the write-back; the playback step before the
    // controller update, answering the restored frame's time.
    void RecordAnimatorFrame(float deltaTime);
    float PlaybackAnimatorFrame(float time);
    void PackAnimatorMemory();
    void StepRecorderBeforeUpdate();
    // The layers whose IK pass flag is set, over the controller playables.
    dynamic_array<int32_t> IKLayers() const;
    // One IK pass's messages: "OnAnimatorIK" with the layer, then the state
    // machine behaviours' IK message.
    void SendIKMessages(int32_t layer);
    uint32_t GetRuntimeFlags() const { return m_RuntimeFlags; }

    // The two director callbacks of the update mode. Here they select the
    // entries of initialised Animators; the passes themselves come with the
    // evaluation.
    static void AnimatorUpdatePass(DirectorBindingList& entries);
    static void AnimatorEvaluatePass(DirectorBindingList& entries);
    // The Animators of the entries that a pass runs on.
    static void SelectAnimators(DirectorBindingList& entries, dynamic_array<Animator*>& out);

    // ---- Evaluation ----

    // The frame's root motion, in world space.
    struct RootMotion
    {
        Vector3f deltaPosition = Vector3f(0, 0, 0);
        Quaternionf deltaRotation = Quaternionf::identity();
        Vector3f velocity = Vector3f(0, 0, 0);
        Vector3f angularVelocity = Vector3f(0, 0, 0);
        Vector3f pivotPosition = Vector3f(0, 0, 0);
        Vector3f bodyPosition = Vector3f(0, 0, 0);
        Quaternionf bodyRotation = Quaternionf::identity();
    };

    // Pass A (update) and pass B (evaluation) over the entries; forced runs
    // a disabled Animator too.
    static void RunPasses(DirectorBindingList& entries, bool update, bool evaluate, bool forced);
    // Both passes for one Animator that just became visible.
    static void AnimatorForcedUpdate(Animator& animator);
    // The update job body: evaluates the bound graph into the output.
    void UpdateAnimatorController();
    void ApplyRootMotion();
    void WriteAnimatorResults(float deltaTime, float unscaledDeltaTime);
    void FireAnimationEvents();
    // Pass B's job bodies for a humanoid: the avatar evaluation and the IK
    // step.
    void EvaluateAvatarStep();
    void IKStep();
    // The write-back job body, once per pending write-back: the humanoid's
    // retarget and, without a transform hierarchy, the skeleton pose.
    void WriteBackStep();
    // The transform writes of the write-back, without notification, in the
    // write-back job after WriteBackStep or on the main thread; clears the
    // pending flag.
    // WriteAnimatorResults delivers the notifications on the main thread.
    void WriteBackTransforms();
    // A human avatar evaluated through the human passes.
    bool IsHumanoidEvaluation() const { return m_EvaluationConstants.humanoid && m_AvatarResult != nullptr; }

    JobFence& GetEvaluationFence() { return m_EvaluationFence; }
    const AnimationEvaluationConstants& GetEvaluationConstants() const { return m_EvaluationConstants; }
    const vorbelt::PlayableEvalOutput* GetEvaluationOutput() const { return m_EvaluationOutput; }
    const RootMotion& GetRootMotion() const { return m_RootMotion; }
    const AnimationEventList& GetPendingEvents() const { return m_PendingEvents; }
    bool IsFirstEvaluation() const { return m_FirstEval; }
    // Fires one event of a clip stretch; the module's managed side installs
    // the call of script methods. False when the game object is inactive.
    using AnimationEventCallback = bool (*)(Animator& animator, const AnimationClip& clip, int32_t eventIndex,
                                            const AnimationEventRequest& request);
    static void SetAnimationEventCallback(AnimationEventCallback callback);

    // ---- Avatar skeleton ----

    // The avatar constant and the object it came from (its name names the
    // avatar in messages); null for an Animator without avatar.
    void SetAvatarConstant(const vorbelt::AvatarConstant* constant, Object* avatar);
    const vorbelt::AvatarConstant* GetAvatarConstant() const { return m_AvatarConstant; }
    // The constant the avatar data set was bound with: the avatar's, or the
    // owned default one; null while the set is not ready.
    const vorbelt::AvatarConstant* GetBoundAvatarConstant() const;
    // The avatar memory with the root pose m_AvatarX; null without avatar records.
    const vorbelt::AvatarState* GetAvatarMemory() const { return m_AvatarState; }
    // The skeleton index of each bone path hash; see IAnimation.
    bool GetSkeletonBoneIndices(const uint32_t* hashes, int32_t count, uint16_t* out);
    // The evaluated global skeleton pose, one entry per skeleton node; the
    // write-back without a transform hierarchy stores it.
    void SetSkeletonGlobalPose(const vorbelt::TRS* pose, uint32_t count);
    const dynamic_array<vorbelt::TRS>& GetSkeletonGlobalPose() const { return m_SkeletonGlobalPose; }
    bool IsSkeletonPoseOutputReady() const { return m_SkeletonPoseOutputReady; }

    // Stored form, version 3; version 2 and lower stored "m_AnimatePhysics".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    PPtr<Object> m_Avatar;
    PPtr<Object> m_Controller;
    int32_t m_CullingMode = 0;
    int32_t m_UpdateMode = 0;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void StopWatchingRenderers();
    void LinkAvatarUser();
    // A user of every clip it binds, so that their change or destruction
    // drops its bindings.
    void LinkClipUsers();
    void UnlinkUsers();
    static void OnAvatarEvent(void* userData, Object* sender, int32_t eventType);
    Object* m_AvatarUser = nullptr;
    RuntimeAnimatorController* m_ControllerUser = nullptr;
    dynamic_array<AnimationClip*> m_ClipUsers{MemLabel::DynamicArray};
    bool AnyWatchedRendererVisible() const;

    // The curves of the controller's set, or of a set of the Animator's own
    // over the clips it plays.
    void BindSourceCurves();
    void BuildControllerPlayable();
    void DestroyControllerPlayable();
    // The avatar memory the recorder snapshots; a default one for an Animator
    // without a bound avatar.
    vorbelt::AvatarState CurrentAvatarMemory() const;

    AnimatorControllerPlayable* m_ControllerPlayable = nullptr;
    dynamic_array<AnimatorControllerPlayable*> m_ControllerPlayables{MemLabel::Animation};
    AvatarPlayback m_AvatarPlayback{MemLabel::Animation};
    int32_t m_RecorderMode = kRecorderOff;
    float m_PlaybackTime = 0.0f;
    float m_PendingPlaybackDelta = 0.0f;
    // A played-back avatar memory of an Animator with an avatar state.
    uint64_t m_AvatarMemoryPackedSize = 0;
    bool m_Visible = false;
    uint32_t m_RuntimeFlags = 0;
    float m_Speed = 1.0f;
    bool m_HasStateMachineBehaviours = false;
    dynamic_array<InstanceID> m_WatchedRenderers{MemLabel::DynamicArray};
    dynamic_array<InstanceID> m_BoundRenderers{MemLabel::DynamicArray};
    PlayableHandle m_BoundPlayable;
    bool m_PlayableDrivesRoot = false;
    // Frees the clips and the binding output: on teardown and when the loaded
    // scenes are gone.
    void ReleaseBindingOutput();
    static void OnWorldUnloading();

    // The avatar data set and the binding output; built by the bindings.
    bool m_AvatarDataSetReady = false;
    AvatarBindings* m_AvatarBindings = nullptr;
    AnimatorGenericBindings* m_BindingOutput = nullptr;
    AnimationSetBindings* m_OwnedSetBindings = nullptr;
    dynamic_array<AnimationClip*> m_AnimationClips{MemLabel::DynamicArray};
    // The evaluation constants, clip binding table and output of the bound
    // graph; made with the bindings.
    void BuildEvaluationState(const AnimationSetBindings& set, bool handToBoundPlayable);
    // The bound playable (and the playables it forwards) take the evaluation
    // constants.
    void HandEvaluationConstants();
    void ReleaseEvaluationState();
    AnimationPlayable* GetRootAnimationPlayable() const;
    AnimationEvaluationConstants m_EvaluationConstants;
    dynamic_array<AnimationClipBindingEntry> m_ClipBindingEntries{MemLabel::Animation};
    vorbelt::PlayableEvalOutput* m_EvaluationOutput = nullptr;
    AnimationEventList m_PendingEvents{MemLabel::TempJobAlloc};
    JobFence m_EvaluationFence;
    RootMotion m_RootMotion;
    float m_PassDeltaTime = 0.0f;
    bool m_FirstEval = true;
    bool m_WriteBackPending = false;
    // The avatar's per-frame records; made whenever an avatar is bound (the
    // default constant included). The avatar memory holds the root pose. While
    // the evaluation state exists the result borrows its output's values and
    // root motion record.
    void CreateAvatarRecords(const vorbelt::AvatarConstant& avatar);
    void FreeAvatarRecords();
    // The evaluation state, the owned default avatar constant, the avatar
    // records and the avatar bindings, in that order.
    void ReleaseAvatarDataSet();
    // The Animator's world pose as the avatar memory's root; the lossy scale
    // only when the avatar is bound.
    void StoreAvatarRoot(bool withScale);
    Vector3f AvatarRootPosition() const;
    Quaternionf AvatarRootRotation() const;
    void SetAvatarRootPose(const Vector3f& position, const Quaternionf& rotation);
    vorbelt::AvatarFrameInput* m_AvatarInput = nullptr;
    vorbelt::AvatarState* m_AvatarState = nullptr;
    vorbelt::AvatarScratch* m_AvatarScratch = nullptr;
    vorbelt::AvatarResult* m_AvatarResult = nullptr;
    dynamic_array<vorbelt::TRS> m_SkeletonLocalPose{MemLabel::Animation};
    bool m_GoalsFromPose = false;
    bool m_IKActive = false;

    const vorbelt::AvatarConstant* m_AvatarConstant = nullptr;
    // With a hierarchy and no avatar constant: the default one the avatar
    // data set is bound with.
    vorbelt::AvatarConstant* m_OwnedAvatarConstant = nullptr;
    dynamic_array<vorbelt::TRS> m_SkeletonGlobalPose{MemLabel::Animation};
    bool m_SkeletonPoseOutputReady = false;

    // The own controller playable, the avatar data set, the binding output.
    vorbelt::memory::VorbeltAllocator m_PlayableAllocator{MemLabel::Animation};
    vorbelt::memory::VorbeltAllocator m_AvatarAllocator{MemLabel::Animation};
    vorbelt::memory::VorbeltAllocator m_BindingAllocator{MemLabel::Animation};
};

template <class TransferFunction> void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    constexpr uint32_t kNotAnimatable = 0x800000;
    AnimatorReference<&kAvatarReferenceType> avatar{&m_Avatar};
    AnimatorReference<&kControllerReferenceType> controller{&m_Controller};
    transfer.Transfer(avatar, "m_Avatar");
    transfer.Transfer(controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kNotAnimatable);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kNotAnimatable);
    if constexpr (requires { transfer.IsVersionAtMost(2); })
    {
        if (transfer.IsVersionAtMost(2))
        {
            bool animatePhysics = false;
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
            m_UpdateMode = animatePhysics ? 1 : 0;
        }
    }
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kNotAnimatable);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization", kNotAnimatable);
    transfer.Align();
}
