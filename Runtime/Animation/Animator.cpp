/*
 * Connects an avatar, a set of animation curves and a source playable to a GameObject, and drops
 * and rebuilds those connections as assets or sources change. BuildBindings runs in a fixed order:
 * avatar, curves, controller playable, evaluation constants, then the links to the clips.
 * ClearBindings undoes this when an asset message, a deactivation or a new source arrives, and
 * IsInitialized builds again on demand when a player loop pass selects the Animator.
 * m_BoundPlayable names the current source, while m_ControllerPlayable is the Animator's own
 * playable and outlives a clear. Renderer events separately maintain m_Visible.
 */
#include "Runtime/Animation/Animator.h"

#include <algorithm>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/StateMachineBehaviourMessages.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/EventManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Vorbelt/Avatar.h"
#include "Runtime/Vorbelt/Controller.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

KORVA_IMPLEMENT_OBJECT_CLASS(Animator)

namespace
{
// GetPlayerLoopCallback and SetUpdatePhase both choose from these phases, so the update phase a
// play record holds has to stay equal to the one its callback is registered for.
constexpr int32_t kFramePhaseUpdate = 3;
constexpr int32_t kFramePhaseEvaluate = 4;
constexpr int32_t kFixedPhaseUpdate = 0;
constexpr int32_t kFixedPhaseEvaluate = 1;
constexpr int32_t kTimeModeGame = 1;
constexpr int32_t kTimeModeUnscaled = 2;
constexpr int32_t kRendererClassID = 25;

void OnTransformChangedMessage(Object* receiver, int32_t, MessageData& data)
{
    static_cast<Animator*>(receiver)->OnTransformChanged(data.GetData<int32_t>());
}

void ClearBindingsMessage(Object* receiver, int32_t, MessageData&)
{
    static_cast<Animator*>(receiver)->ClearBindings();
}

void DidAddComponentMessage(Object* receiver, int32_t, MessageData& data)
{
    Object* added = data.GetData<Object*>();
    // The test goes through the class record so that classes derived from the renderer class count
    // too. A new renderer rebuilds the whole watch list, which also refreshes m_Visible.
    const ClassRecord* renderer = GetClassRegistry()->FindClassByClassID(kRendererClassID);
    if (added != nullptr && renderer != nullptr && added->IsDerivedFrom(*renderer))
        static_cast<Animator*>(receiver)->InitializeVisibilityCulling();
}
} // namespace

Animator::Animator(MemoryLabel label, ObjectCreationMode mode) : DirectorPlayer(label, mode)
{
    m_BoundPlayable = GetAnimationServices().GetNullHandle();
}

Animator::~Animator()
{
    // The links go first, while m_ClipUsers and m_ControllerUser are still filled, because those
    // assets hold a pointer to this object. Each step leaves null pointers or empty lists behind,
    // so running after CleanupBeforeDestroy finds little left to do.
    UnlinkUsers();
    ReleaseBindingOutput();
    DestroyControllerPlayable();
}

void Animator::InitializeClass()
{
    MessageHandler& messages = GetMessageHandler();
    const ClassRecord& record = GetClassRecordStatic();
    messages.RegisterMessageCallback(record, kOnTransformChanged, &OnTransformChangedMessage, &PseudoTypes::Int);
    // Changes to the controller, a motion or the avatar share one callback that just drops the
    // bindings. Nothing is rebuilt inside the message; the next IsInitialized call does it, so
    // several changes in a row cost one rebuild.
    messages.RegisterMessageCallback(record, kOnDidModifyAnimatorController, &ClearBindingsMessage, nullptr);
    messages.RegisterMessageCallback(record, kOnDidModifyMotion, &ClearBindingsMessage, nullptr);
    messages.RegisterMessageCallback(record, kOnDidDeleteMotion, &ClearBindingsMessage, nullptr);
    messages.RegisterMessageCallback(record, kOnDidModifyAvatar, &ClearBindingsMessage, nullptr);
    messages.RegisterMessageCallback(record, kOnDidAddComponent, &DidAddComponentMessage, nullptr);
    RegisterFieldRename("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterFieldRename("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    RegisterFieldRename("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterFieldRename("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
    RegisterFieldRename("StateConstant", "m_ID", "m_PathID");
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<Animator>::Get());
    RegisterStateMachineMessageSlots();
    GetGlobalCallbacks().worldUnloading.Register(&Animator::OnWorldUnloading);
}

void Animator::CleanupClass()
{
    GetGlobalCallbacks().worldUnloading.Unregister(&Animator::OnWorldUnloading);
    UnregisterObjectTransferFunctions(kClassID);
}

void Animator::OnWorldUnloading()
{
    // The Animators stay alive here and keep their user links and controller playable. With the
    // binding output gone, IsInitialized sees a null m_BindingOutput and builds again if the
    // Animator is selected later.
    dynamic_array<Object*> animators(MemLabel::TempAlloc);
    Object::FindObjectsOfType(GetClassRecordStatic(), animators, false);
    for (Object* animator : animators)
        static_cast<Animator*>(animator)->ReleaseBindingOutput();
}

void Animator::ReleaseBindingOutput()
{
    // Teardown runs from the dependent data to its source: evaluation state and avatar data, then
    // the curve bindings, then the owned set those bindings were created from. m_ClipUsers is a
    // separate list, so clearing m_AnimationClips leaves the clip links for UnlinkUsers.
    ReleaseAvatarDataSet();
    m_AnimationClips.clear();
    DestroyGenericBindings(m_BindingOutput, m_BindingAllocator);
    m_BindingOutput = nullptr;
    DestroyAnimationSetBindings(m_OwnedSetBindings, m_BindingAllocator);
    m_OwnedSetBindings = nullptr;
}

void Animator::ReleaseAvatarDataSet()
{
    ReleaseEvaluationState();
    // Just the default constant made by BindAvatar is freed. m_AvatarConstant belongs to the
    // avatar asset and is left alone.
    vorbelt::FreeAvatarConstant(m_OwnedAvatarConstant, m_AvatarAllocator);
    m_OwnedAvatarConstant = nullptr;
    FreeAvatarRecords();
    DestroyAvatarBindings(m_AvatarBindings, m_BindingAllocator);
    m_AvatarBindings = nullptr;
    m_AvatarDataSetReady = false;
}

const vorbelt::AvatarConstant* Animator::GetBoundAvatarConstant() const
{
    // The constant is withheld until the whole avatar data set is ready. After that the default
    // one wins if it exists; BindAvatar creates it only when no avatar constant was passed, so the
    // two don't compete.
    if (!m_AvatarDataSetReady)
        return nullptr;
    return m_OwnedAvatarConstant != nullptr ? m_OwnedAvatarConstant : m_AvatarConstant;
}

void Animator::BindAvatar(const vorbelt::AvatarConstant* avatar)
{
    ReleaseAvatarDataSet();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // An avatar constant points into its asset, so binding one also starts listening for the
    // asset's destruction. The generated default has no asset behind it and needs no listener.
    if (avatar != nullptr)
        LinkAvatarUser();
    else if (m_HasTransformHierarchy)
        avatar = m_OwnedAvatarConstant = vorbelt::NewDefaultAvatarConstant(m_AvatarAllocator);
    // Without a hierarchy an Animator without avatar has nothing to bind.
    if (avatar == nullptr)
        return;
    CreateAvatarRecords(*avatar);
    Transform& own = gameObject->GetTransform();
    m_AvatarBindings = CreateAvatarBindings(own, avatar, m_HasTransformHierarchy, m_BindingAllocator);
    StoreAvatarRoot(true);
    // Ready means that the bindings were really created. If creation gives null, the records made
    // above remain until the next ReleaseAvatarDataSet, and callers treat the Animator as unbound.
    m_AvatarDataSetReady = m_AvatarBindings != nullptr;
}

void Animator::BindGenericCurves(const AnimationSetBindings& set, const vorbelt::ControllerConstant* controller, bool handToBoundPlayable)
{
    // The evaluation state is released before the curve bindings it was built over. Every early
    // return below then leaves m_BindingOutput null, which IsInitialized reports as not ready.
    ReleaseEvaluationState();
    DestroyGenericBindings(m_BindingOutput, m_BindingAllocator);
    m_BindingOutput = nullptr;
    // BuildBindings has normally bound the avatar already, and this keeps that result. The call
    // covers a caller that arrives without avatar bindings.
    if (m_AvatarBindings == nullptr)
        BindAvatar(m_AvatarConstant);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !m_AvatarDataSetReady)
        return;
    const vorbelt::AvatarConstant* avatar = GetBoundAvatarConstant();
    if (!m_HasTransformHierarchy)
    {
        // Without a hierarchy only an avatar skeleton gives the curves a
        // target.
        if (avatar == nullptr || avatar->m_AvatarSkeleton.IsNull() || avatar->m_AvatarSkeleton->m_NodeCount == 0)
            return;
        m_BindingOutput =
            CreateOptimizedGenericBindings(set, *avatar, *m_AvatarBindings, m_BindingAllocator, {controller, &m_AnimationClips});
    }
    else
    {
        // A null skeleton is allowed in this branch: the transforms themselves are the targets,
        // and the skeleton is handed on for finding the root below which curves are bound.
        const vorbelt::SkeletonConstant* skeleton =
            avatar != nullptr && !avatar->m_AvatarSkeleton.IsNull() ? avatar->m_AvatarSkeleton.Get() : nullptr;
        Transform& root = FindAvatarRoot(gameObject->GetTransform(), skeleton, nullptr, 0, true);
        m_BindingOutput = CreateGenericBindings(root, set, m_AllowConstantClipSamplingOptimization, m_BindingAllocator, avatar,
                                                {controller, &m_AnimationClips});
    }
    BuildEvaluationState(set, handToBoundPlayable);
}

int32_t Animator::GetEffectiveUpdateMode() const
{
    // A value outside 0 to 2 counts as 0, so a stored 7 behaves like the default mode. Mode 1
    // selects the fixed phases and mode 2 the unscaled time, so callers should ask here and not
    // read m_UpdateMode.
    return m_UpdateMode >= 0 && m_UpdateMode <= 2 ? m_UpdateMode : 0;
}

void Animator::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    DirectorPlayer::AwakeAfterLoad(mode);
    Rebind(false);
}

void Animator::ResetToDefaults()
{
    m_CullingMode = 0;
    m_UpdateMode = 0;
    m_ApplyRootMotion = false;
    m_HasTransformHierarchy = true;
}

void Animator::CleanupBeforeDestroy()
{
    // ClearBindings unlinks as well, but it returns early while kWritingBack is set. Unlinking
    // here first means that no asset keeps a pointer to this object in that case either.
    UnlinkUsers();
    ClearBindings();
    DestroyControllerPlayable();
    StopWatchingRenderers();
    DirectorPlayer::CleanupBeforeDestroy();
}

void Animator::Deactivate(DeactivateOperation operation)
{
    DirectorPlayer::Deactivate(operation);
    m_BoundRenderers.clear();
    // The controller playable itself survives deactivation, without its controller, and
    // BuildControllerPlayable reuses it later.
    ClearBindings();
    StopWatchingRenderers();
}

void Animator::GetPlayerLoopCallback(DirectorPlayerCallbackList& callbacks)
{
    // Mode 2 differs from mode 0 in its time source, not in its phases, so both take the frame
    // phases.
    const bool fixed = GetEffectiveUpdateMode() == 1;
    callbacks.push_back({&Animator::AnimatorUpdatePass, fixed ? kFixedPhaseUpdate : kFramePhaseUpdate});
    callbacks.push_back({&Animator::AnimatorEvaluatePass, fixed ? kFixedPhaseEvaluate : kFramePhaseEvaluate});
}

int32_t Animator::GetTimeMode()
{
    return GetEffectiveUpdateMode() == 2 ? kTimeModeUnscaled : kTimeModeGame;
}

void Animator::SetUpdatePhase()
{
    // Without a play record there is nothing to move to another phase.
    if (m_PlayRecord != nullptr)
        DirectorPlayRecord::SetUpdatePhase(*m_PlayRecord, GetEffectiveUpdateMode() == 1 ? kFixedPhaseUpdate : kFramePhaseUpdate);
}

void Animator::Play(const PlayableHandle& handle, ScriptingObjectPtr playerData)
{
    DirectorPlayer::Play(handle, playerData);
    // An invalid handle leaves the current source and its bindings as they are. For a valid one
    // the search for the real source starts at port 0.
    if (handle.IsValid())
        BindToSourcePlayable(handle.record->playable, 0);
    UpdateCullingState();
}

void Animator::SourcePlayableChanged(const FrameData&, Playable* playable, int32_t outputPort)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    BindToSourcePlayable(playable, outputPort);
}

void Animator::AddToManager()
{
    DirectorPlayer::AddToManager();
    // BuildControllerPlayable starts playback only if the Animator is already in the manager. A
    // controller playable built earlier is therefore started here.
    if (m_ControllerPlayable != nullptr)
        Play(m_ControllerPlayable->GetHandle(), nullptr);
    // Bindings may have been built before this point, so the constants are given to the root
    // again, provided that there is an evaluation output to match them.
    if (AnimationPlayable* root = GetRootAnimationPlayable(); root != nullptr && m_EvaluationOutput != nullptr)
        root->BindEvaluationConstants(m_EvaluationConstants, nullptr);
}

void Animator::RemoveFromManager()
{
    DirectorPlayer::RemoveFromManager();
    DirectorPlayer::Stop();
}

void Animator::ClearBoundPlayable()
{
    m_BoundPlayable = GetAnimationServices().GetNullHandle();
}

const void* Animator::GetStateMachineBehaviours() const
{
    // The controller is checked as well as the playable, because ClearBindings keeps the playable
    // but takes its controller away. The result points at data of the playable and must not be
    // kept past DestroyControllerPlayable.
    return m_ControllerPlayable != nullptr && m_ControllerPlayable->GetController() != nullptr
               ? &m_ControllerPlayable->GetStateMachineBehaviours()
               : nullptr;
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    // The reference is typed as a plain Object, so the class is checked before the cast. An empty
    // reference and an object of another class both give null.
    Object* controller = m_Controller;
    return controller != nullptr && controller->IsDerivedFrom(RuntimeAnimatorController::GetClassRecordStatic())
               ? static_cast<RuntimeAnimatorController*>(controller)
               : nullptr;
}

void Animator::BuildControllerPlayable()
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    if (controller == nullptr)
    {
        // With no controller of its own the Animator may still play a graph bound from outside, so
        // the flag comes from that graph's root.
        AnimationPlayable* root = GetRootAnimationPlayable();
        m_HasStateMachineBehaviours = root != nullptr && root->HasStateMachineBehaviours(this);
        return;
    }
    // The link moves with the controller: the old one is told to forget this Animator before the
    // new one is remembered, so at most one controller lists it through m_ControllerUser.
    if (m_ControllerUser != controller)
    {
        if (m_ControllerUser != nullptr)
            m_ControllerUser->RemoveUser(*this);
        controller->AddUser(*this);
        m_ControllerUser = controller;
    }
    if (m_ControllerPlayable == nullptr)
        m_ControllerPlayable = AnimatorControllerPlayable::Create(
            m_PlayableAllocator.Allocate(sizeof(AnimatorControllerPlayable), alignof(AnimatorControllerPlayable)));
    if (m_ControllerPlayable == nullptr)
        return;
    // A reused playable needs this too, since ClearBindings set its controller to null.
    m_ControllerPlayable->SetController(controller);
    const PlayableHandle handle = m_ControllerPlayable->GetHandle();
    // This has to come before Play. Play leads to BindToSourcePlayable, which returns early when
    // the source is already the bound one; otherwise it would call ClearBindings in the middle of
    // the build and undo the curves bound just before.
    m_BoundPlayable = handle;
    m_HasStateMachineBehaviours = m_ControllerPlayable->HasStateMachineBehaviours(this);
    if (IsAddedToManager())
        Play(handle, nullptr);
}

// Through the first allocator, after the playables below it heard their
// destruction; every copy of its handle reads as stale afterwards.
void Animator::DestroyControllerPlayable()
{
    AnimatorControllerPlayable* playable = m_ControllerPlayable;
    if (playable == nullptr)
        return;
    // The member is cleared before the teardown calls, so anything that comes back to this
    // Animator meanwhile finds no controller playable, and a nested call returns at once.
    m_ControllerPlayable = nullptr;
    m_ControllerPlayables.clear();
    // This comparison reads the handle record, so it has to run before the record's playable is
    // set to null below.
    if (m_BoundPlayable.IsValid() && m_BoundPlayable.record->playable == playable)
        ClearBoundPlayable();
    playable->DestroyStateMachineBehaviours();
    playable->SetController(nullptr);
    playable->OnDestroy();
    if (PlayableHandleRecord* record = playable->GetHandleRecord())
    {
        // A handle stores the version it was made with. One taken at version 4 no longer matches
        // once the record holds 5, even if the record later names another playable.
        ++record->version;
        record->playable = nullptr;
    }
    playable->Release(m_PlayableAllocator);
}

// A transform moved from outside carries the root along: only the parts the
// mask names are read, so a moved root keeps a scale it was never told of.
void Animator::OnTransformChanged(int32_t mask)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (!m_AvatarDataSetReady || m_AvatarState == nullptr || gameObject == nullptr)
        return;
    const Transform& transform = gameObject->GetTransform();
    vorbelt::TRS& root = m_AvatarState->m_AvatarX;
    const uint32_t bits = static_cast<uint32_t>(mask);
    constexpr uint32_t kPose = kTransformPositionChanged | kTransformRotationChanged;
    Vector3f position;
    Quaternionf rotation;
    // Position and rotation are fetched together when both changed, and singly otherwise. A mask
    // with just the rotation bit leaves root.t and root.s untouched.
    if ((bits & kPose) == kPose)
        transform.GetPositionAndRotation(position, rotation);
    else if ((bits & kTransformPositionChanged) != 0)
        position = transform.GetPosition();
    else if ((bits & kTransformRotationChanged) != 0)
        rotation = transform.GetRotation();
    if ((bits & kTransformPositionChanged) != 0)
        root.t = {position.x, position.y, position.z, 0.0f};
    if ((bits & kTransformRotationChanged) != 0)
        root.q = {rotation.x, rotation.y, rotation.z, rotation.w};
    if ((bits & kTransformScaleChanged) != 0)
    {
        const Vector3f scale = transform.GetLossyScale();
        root.s = {scale.x, scale.y, scale.z, 1.0f};
    }
}

void Animator::ClearBindings()
{
    // While the flag is set the bindings are kept, and the caller gets no sign that the clear was
    // skipped. Rebind and BuildBindings test the same flag, so they don't build on top of bindings
    // that were not dropped.
    if ((m_RuntimeFlags & kWritingBack) != 0)
        return;
    // Listeners run first, while the binding output still exists, and so can let go of what they
    // hold in it.
    EventManager::InvokeObjectEvents(*this, kBindingsClearedEvent);
    m_AvatarDataSetReady = false;
    ReleaseBindingOutput();
    if (m_ControllerPlayable != nullptr)
    {
        // The playable is stripped but not destroyed, so handles to it stay valid and the next
        // build can fill it again.
        m_ControllerPlayable->ReleaseEvaluationState();
        m_ControllerPlayable->SetController(nullptr);
    }
    m_ControllerPlayables.clear();
    m_HasStateMachineBehaviours = false;
    // An Animator still in the manager keeps playing its graph, and a later pass can rebuild the
    // bindings for it.
    if (!IsAddedToManager())
        DirectorPlayer::Stop();
    // BuildBindings links again, so the links describe the current bindings. This can run inside
    // AnimationUserList::Notify, which is why that walks a copy of its list.
    UnlinkUsers();
}

void Animator::LinkAvatarUser()
{
    Object* avatar = Object::IDToPointer(m_Avatar.GetInstanceID());
    // An unchanged avatar returns here, so repeated binds don't add a second listener. If the ID
    // resolves to nothing, the old listener is removed and none is added.
    if (avatar == m_AvatarUser)
        return;
    if (m_AvatarUser != nullptr)
        EventManager::RemoveEvent(*m_AvatarUser, &Animator::OnAvatarEvent, this);
    m_AvatarUser = avatar;
    if (avatar != nullptr)
        EventManager::AddEvent(*avatar, &Animator::OnAvatarEvent, this);
}

void Animator::LinkClipUsers()
{
    for (AnimationClip* clip : m_AnimationClips)
    {
        // The clip list may hold nulls and repeats, but each clip is linked once: {A, null, A}
        // gives m_ClipUsers {A}. UnlinkUsers then makes one RemoveUser call for each link.
        if (clip == nullptr || std::find(m_ClipUsers.begin(), m_ClipUsers.end(), clip) != m_ClipUsers.end())
            continue;
        clip->AddUser(*this);
        m_ClipUsers.push_back(clip);
    }
}

void Animator::UnlinkUsers()
{
    for (AnimationClip* clip : m_ClipUsers)
        clip->RemoveUser(*this);
    m_ClipUsers.clear();
    if (m_ControllerUser != nullptr)
        m_ControllerUser->RemoveUser(*this);
    m_ControllerUser = nullptr;
    if (m_AvatarUser != nullptr)
        EventManager::RemoveEvent(*m_AvatarUser, &Animator::OnAvatarEvent, this);
    m_AvatarUser = nullptr;
}

// The avatar's constant lives in the asset: once the asset goes, nothing may
// still point into it.
void Animator::OnAvatarEvent(void* userData, Object* sender, int32_t eventType)
{
    Animator& animator = *static_cast<Animator*>(userData);
    if (eventType != kWillDestroyEvent || sender != animator.m_AvatarUser)
        return;
    // The manager drops the asset's listeners itself after this call.
    animator.m_AvatarUser = nullptr;
    // m_AvatarUser has to be null by now: ClearBindings reaches UnlinkUsers, which would otherwise
    // remove a listener while the event is being delivered. With the constant reset below, a later
    // bind falls back to the default constant if there is a hierarchy.
    animator.ClearBindings();
    animator.SetAvatarConstant(nullptr, nullptr);
}

void Animator::Rebind(bool)
{
    if ((m_RuntimeFlags & kWritingBack) != 0)
        return;
    // BuildBindings clears too, but only after it has found an active GameObject. Clearing here
    // also covers an inactive one, which ends up with no bindings and no bound playable.
    ClearBindings();
    ClearBoundPlayable();
    BuildBindings();
    InitializeVisibilityCulling();
}

void Animator::BuildBindings()
{
    if ((m_RuntimeFlags & kWritingBack) != 0)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    ClearBindings();
    // The avatar comes first because the curves are bound against its bindings; BindGenericCurves
    // sees them in place and does not bind the avatar again.
    BindAvatar(m_AvatarConstant);
    // Without avatar data (no hierarchy and no avatar) nothing plays: no
    // controller playable either.
    if (!m_AvatarDataSetReady)
        return;
    // The curves bind before the controller playable exists; it then takes
    // the constants they gave.
    BindSourceCurves();
    BuildControllerPlayable();
    HandEvaluationConstants();
    LinkClipUsers();
    AnimationPlayable* root = GetRootAnimationPlayable();
    // A root whose controller playables are not listed yet is searched once. The cast relies on
    // CollectControllerPlayables returning nothing but controller playables.
    if (root != nullptr && m_ControllerPlayables.empty())
    {
        AnimationPlayableList found(MemLabel::TempAlloc);
        root->CollectControllerPlayables(found);
        for (AnimationPlayable* playable : found)
            m_ControllerPlayables.push_back(static_cast<AnimatorControllerPlayable*>(playable));
    }
}

void Animator::BindSourceCurves()
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    const AnimationSetBindings* controllerSet = controller != nullptr ? controller->GetAnimationSetBindings() : nullptr;
    if (controllerSet != nullptr && controllerSet->layout != nullptr)
    {
        // The controller's set, shared by its Animators.
        for (InstanceID id : controller->GetAnimationClipIDs())
        {
            Object* clip = Object::IDToPointer(id);
            // A clip that is missing or of another class leaves a null, so positions still agree
            // with the controller's ID list: IDs for A, a missing clip and C give {A, null, C}.
            // The branch for an owned set skips such clips instead, as its set is created from
            // this very list.
            m_AnimationClips.push_back(clip != nullptr && clip->IsDerivedFrom(AnimationClip::GetClassRecordStatic())
                                           ? static_cast<AnimationClip*>(clip)
                                           : nullptr);
        }
        BindGenericCurves(*controllerSet, controller->GetControllerConstant(true), false);
        return;
    }
    // A set of its own over the clips played: the controller's (those its
    // controller playable will play: none without a constant), or those of the
    // graph a script bound.
    if (controller != nullptr)
    {
        if (controller->GetControllerConstant(true) != nullptr)
            for (InstanceID id : controller->GetAnimationClipIDs())
                if (Object* clip = Object::IDToPointer(id); clip != nullptr && clip->IsDerivedFrom(AnimationClip::GetClassRecordStatic()))
                    m_AnimationClips.push_back(static_cast<AnimationClip*>(clip));
    }
    else if (AnimationPlayable* root = GetRootAnimationPlayable())
        root->CollectAnimationClips(m_AnimationClips);
    else
        return;
    // The Animator owns this set and has to keep it as long as the bindings created from it;
    // ReleaseBindingOutput destroys both in that order.
    m_OwnedSetBindings = CreateAnimationSetBindings(m_AnimationClips, m_BindingAllocator);
    if (m_OwnedSetBindings != nullptr)
        BindGenericCurves(*m_OwnedSetBindings, nullptr, false);
}

bool Animator::IsInitialized()
{
    // This query does work: it builds whatever is not bound yet and may still answer false, for
    // instance for an inactive GameObject or when there are no curves to bind.
    if (!(m_AvatarDataSetReady && m_BindingOutput != nullptr))
        BuildBindings();
    // The speed is copied on each call, so a change to m_Speed reaches the controller the next
    // time the Animator is selected for a pass.
    if (m_ControllerPlayable != nullptr && GetRuntimeAnimatorController() != nullptr)
        if (vorbelt::ControllerInput* input = m_ControllerPlayable->GetControllerInput())
            input->m_Speed = m_Speed;
    return m_AvatarDataSetReady && m_BindingOutput != nullptr;
}

void Animator::BindToSourcePlayable(Playable* playable, int32_t port)
{
    Playable* source = playable;
    int32_t input = port;
    // Pass-through playables are skipped until a real source is found. The given port picks the
    // input of the first one and 0 that of the later ones: port 2 reads input 2, then input 0 of
    // the next. A port out of range ends the walk with no source.
    while (source != nullptr && source->GetPassThrough() != 0)
    {
        source = input >= 0 && input < source->GetInputCount() ? source->GetInput(input) : nullptr;
        input = 0;
    }
    // SelectAnimators calls this for each entry that has a playable, so an unchanged source must
    // return before the bindings are thrown away.
    if (source != nullptr && m_BoundPlayable.IsValid() && m_BoundPlayable.record->playable == source)
        return;
    // This is worked out before the bound playable is cleared, because it compares that handle
    // with the Animator's own playable.
    const bool wasOwnController =
        m_ControllerPlayable != nullptr && m_BoundPlayable.IsValid() && m_BoundPlayable.record->playable == m_ControllerPlayable;
    ClearBindings();
    if (wasOwnController)
    {
        // Bound to another source the Animator no longer plays its controller.
        m_Controller = PPtr<Object>();
        DestroyControllerPlayable();
    }
    ClearBoundPlayable();
    // With no source, or no handle record for it, the Animator stays unbound after the clear
    // above.
    if (source != nullptr)
    {
        PlayableHandleRecord* record = GetAnimationServices().GetHandleRecord(*source);
        if (record != nullptr)
            m_BoundPlayable = PlayableHandle{record, record->version};
    }
    m_PlayableDrivesRoot = false;
}

namespace
{
// Walks depth first from the given transform, itself included, and takes at most one renderer from
// each GameObject.
void CollectRenderers(Transform& transform, dynamic_array<Renderer*>& out)
{
    if (GameObject* gameObject = transform.GetGameObjectPtr())
        if (Korva::Component* renderer = gameObject->QueryComponentByType(Renderer::GetClassRecordStatic()))
            out.push_back(static_cast<Renderer*>(renderer));
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectRenderers(transform.GetChild(i), out);
}

Renderer* WatchedRenderer(InstanceID id)
{
    // The watch list holds IDs instead of pointers, so a renderer that no longer exists resolves
    // to null here and is skipped by the callers.
    Object* object = Object::IDToPointer(id);
    return object != nullptr && object->IsDerivedFrom(Renderer::GetClassRecordStatic()) ? static_cast<Renderer*>(object) : nullptr;
}
} // namespace

void Animator::StopWatchingRenderers()
{
    for (InstanceID id : m_WatchedRenderers)
        if (Renderer* renderer = WatchedRenderer(id))
            EventManager::RemoveEvent(*renderer, &Animator::OnRendererEvent, this);
    m_WatchedRenderers.clear();
}

bool Animator::AnyWatchedRendererVisible() const
{
    for (InstanceID id : m_WatchedRenderers)
    {
        const Renderer* renderer = WatchedRenderer(id);
        if (renderer != nullptr && renderer->IsInScene() && renderer->IsVisibleInScene())
            return true;
    }
    return false;
}

void Animator::InitializeVisibilityCulling()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // The old listeners go first; this method runs again on each rebind and each added renderer,
    // and would otherwise register twice on the same one.
    StopWatchingRenderers();
    // Mode 0 does no culling: the Animator counts as visible and watches no renderer.
    if (m_CullingMode == 0)
    {
        m_Visible = true;
        return;
    }
    dynamic_array<Renderer*> renderers(MemLabel::TempAlloc);
    CollectRenderers(gameObject->GetTransform(), renderers);
    for (Renderer* renderer : renderers)
    {
        m_WatchedRenderers.push_back(renderer->GetInstanceID());
        EventManager::AddEvent(*renderer, &Animator::OnRendererEvent, this);
    }
    // The flag is set directly, not through SetVisible, so setting up the watch forces no update.
    // With culling on and no renderers found, the Animator starts as not visible.
    m_Visible = AnyWatchedRendererVisible();
}

void Animator::OnRendererEvent(void* userData, Object* sender, int32_t eventType)
{
    auto* animator = static_cast<Animator*>(userData);
    switch (eventType)
    {
    case kRendererBecameVisibleEvent:
        animator->SetVisible(true);
        break;
    case kRendererBecameInvisibleEvent:
        // One visible renderer is enough to show the Animator, but one going invisible proves
        // nothing about the rest, so all of them are asked.
        animator->SetVisible(animator->AnyWatchedRendererVisible());
        break;
    case kWillDestroyEvent:
    {
        // The dying renderer leaves the list before visibility is computed again, so it can't keep
        // the Animator visible. The order of the list has no meaning, so the last entry fills the
        // gap.
        dynamic_array<InstanceID>& watched = animator->m_WatchedRenderers;
        for (size_t i = 0; i < watched.size(); ++i)
        {
            if (sender == nullptr || watched[i] != sender->GetInstanceID())
                continue;
            watched[i] = watched.back();
            watched.pop_back();
            break;
        }
        animator->SetVisible(animator->AnyWatchedRendererVisible());
        break;
    }
    default:
        break;
    }
}

void Animator::SetVisible(bool visible)
{
    const bool becameVisible = visible && !m_Visible;
    m_Visible = visible;
    // The flag is stored even when the world isn't playing; just the reaction to it is skipped.
    if (!IsWorldPlayingThisFrame())
        return;
    if (becameVisible)
    {
        // An Animator coming back into view is updated at once, so it doesn't show the pose from
        // before it was hidden. With a zero delta time or no play record there is nothing to
        // advance.
        TimeManager* time = GetTimeManager();
        if (time == nullptr || time->GetDeltaTime() == 0.0f || m_PlayRecord == nullptr)
            return;
        AnimatorForcedUpdate(*this);
    }
    UpdateCullingState();
}

void Animator::UpdateCullingState()
{
    // The bound playable learns of culling with the controller playable.
}

void Animator::SelectAnimators(DirectorBindingList& entries, dynamic_array<Animator*>& out)
{
    for (DirectorBindingEntry& entry : entries)
    {
        if (entry.player == nullptr || !entry.player->IsDerivedFrom(Animator::GetClassRecordStatic()))
            continue;
        auto* animator = static_cast<Animator*>(entry.player);
        // Binding comes before the readiness test: a changed source clears the bindings, and
        // IsInitialized then builds them for the new one. Animators that still can't be bound are
        // left out of the pass.
        if (entry.playable != nullptr)
            animator->BindToSourcePlayable(entry.playable, entry.outputPort);
        if (animator->IsInitialized())
            out.push_back(animator);
    }
}

void Animator::AnimatorUpdatePass(DirectorBindingList& entries)
{
    // Update and evaluation enter RunPasses separately because GetPlayerLoopCallback registers
    // each for its own phase, with the evaluation one phase after the update.
    RunPasses(entries, true, false, false);
}

void Animator::AnimatorEvaluatePass(DirectorBindingList& entries)
{
    RunPasses(entries, false, true, false);
}
