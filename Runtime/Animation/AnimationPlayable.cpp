/*
 * Evaluates a graph of animation playables into a workspace of values, a mask of the values
 * written, root motion and human poses. Calls enter at the top and pass down through the forwarded
 * inputs; clips sample their curves, mixers blend what their inputs deliver, and pose playables
 * replay a stored result. Bindings must be allocated before evaluation, or a clip delivers only
 * defaults. PrepareOutput comes before ProcessAnimation and FinishOutput after it, since the last
 * step fills whatever the mask shows as unwritten. PrepareFrame moves a clip's time, from which
 * both sampling and event collection work.
 */
#include "Runtime/Animation/AnimationPlayable.h"

#include <cmath>
#include <new>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/UnusedAssets/AssetReferenceStorage.h"
#include "Runtime/Vorbelt/Avatar.h"
#include "Runtime/Vorbelt/HumanPass.h"
#include "Runtime/Vorbelt/HumanPose.h"
#include "Runtime/Vorbelt/RootMotion.h"
#include "Runtime/Vorbelt/Skeleton.h"
#include "Runtime/Vorbelt/ValueBlending.h"

namespace
{
// Stack space for the samples of one clip evaluation; ProcessAnimation turns to the heap when they
// need more.
constexpr size_t kClipScratchBytes = 4096;

// A humanoid needs the record even without root motion, because its pose is computed from it.
bool NeedsRootMotionRecord(const AnimationEvaluationConstants& constants)
{
    return constants.rootMotion || constants.humanoid;
}

// Root motion to identity and, for a humanoid, the poses.
void ResetMotionAndPoses(const AnimationEvaluationConstants& constants, vorbelt::PlayableEvalOutput& workspace)
{
    // The parts of a workspace can be absent, so each one is tested before it is reset.
    if (NeedsRootMotionRecord(constants) && workspace.m_RootMotion != nullptr)
        vorbelt::InitRootMotionOutput(*workspace.m_RootMotion);
    if (!constants.humanoid)
        return;
    if (workspace.m_HumanPose != nullptr)
        vorbelt::InitMusclePose(*workspace.m_HumanPose);
    if (workspace.m_HumanPoseBase != nullptr)
        vorbelt::InitMusclePose(*workspace.m_HumanPoseBase);
}

// The values that the mask marks take the defaults.
void FillFromDefaults(const vorbelt::ValueArray& defaults, vorbelt::ValueArray& values, const vorbelt::ValueArrayMask& mask)
{
    vorbelt::CopyValuesMasked(defaults, values, mask);
}

const vorbelt::ValueArray& InputDefaults(const AnimationEvaluationConstants& constants, const AnimationEvaluationInput& input)
{
    // A layer mixer with workspaces of its own supplies defaults through the input; otherwise the
    // constants' defaults apply.
    return input.defaults != nullptr ? *input.defaults : *constants.defaults;
}

vorbelt::PlayableEvalOutput* NewWorkspace(const AnimationEvaluationConstants& constants, vorbelt::memory::Allocator& allocator)
{
    // The constants decide which parts the workspace gets. The caller owns it and must free it
    // through the same allocator.
    return vorbelt::NewPlayableEvalOutput(*constants.layout, constants.rootMotion, constants.humanoid, constants.singlePass, allocator);
}

vorbelt::MusclePoseMask BodyMaskOf(const AnimationEvaluationInput& input)
{
    // Without a mask in the input the whole body takes part.
    return input.bodyMask != nullptr ? *input.bodyMask : vorbelt::FullMusclePoseMask();
}

// Creates a playable in the allocator's memory and initialises it. Null when the allocation fails,
// so callers must test the result.
template <class T> T* CreatePlayable(vorbelt::memory::Allocator& allocator, size_t alignment)
{
    T* playable = AnimationPlayable::CreateThrough<T>(allocator, alignment);
    if (playable != nullptr)
        playable->Init(nullptr, 0);
    return playable;
}
} // namespace

// ---- AnimationPlayable ----

namespace
{
// Calls the function on the animation playable each input port forwards to.
template <class Function> void ForEachForwardedInput(const AnimationPlayable& playable, Function function)
{
    // The port is passed along because weights belong to the port, not to the playable found
    // behind it.
    for (int32_t i = 0; i < playable.GetInputCount(); ++i)
        if (AnimationPlayable* input = playable.GetForwardedInput(i))
            function(*input, i);
}

// The OR of a query over the forwarded inputs; every input is asked.
template <class Query> bool AnyForwardedInput(const AnimationPlayable& playable, Query query)
{
    bool answer = false;
    // The query stands on the left of the OR. The other way round, the first true answer would
    // stop the later inputs from being asked.
    ForEachForwardedInput(playable, [&](AnimationPlayable& input, int32_t) { answer = query(input) || answer; });
    return answer;
}
} // namespace

AnimationPlayable::AnimationPlayable() = default;

AnimationPlayable::~AnimationPlayable()
{
    // 0 means that no asset reference is held. The storage is tested as well, since it may no
    // longer exist when a playable dies late.
    if (m_AssetReference != 0)
        if (AssetReferenceStorage* storage = GetAssetReferenceStorage())
            storage->Release(static_cast<InstanceID>(m_AssetReference));
}

// Finds the playable that does the work behind a port: pass-through playables are skipped by
// following their input 0. With port 0 leading to a pass-through whose input 0 is a clip playable,
// the clip playable is returned. Null for an empty port, a port past the last one, or a
// pass-through without inputs. The port must not be negative.
AnimationPlayable* AnimationPlayable::GetForwardedInput(int32_t port) const
{
    Playable* playable = port < GetInputCount() ? GetInput(port) : nullptr;
    while (playable != nullptr && playable->GetPassThrough() != 0)
        playable = playable->GetInputCount() > 0 ? playable->GetInput(0) : nullptr;
    // The cast is unchecked: whatever stands behind the pass-throughs must be an
    // AnimationPlayable.
    return static_cast<AnimationPlayable*>(playable);
}

void AnimationPlayable::AllocateBindings(const AnimationEvaluationConstants&)
{
    // The base has nothing to allocate, but the flag must still be set; overrides use it to tell
    // whether their work is done.
    m_BindingsAllocated = true;
}

void AnimationPlayable::ProcessAnimation(const AnimationEvaluationConstants& constants, const AnimationEvaluationInput& input,
                                         AnimationEvaluationOutput& output)
{
    // Hands the same output to each input in turn, without weights. Blending is left to the
    // mixers' overrides.
    ForEachForwardedInput(*this, [&](AnimationPlayable& forwarded, int32_t) { forwarded.ProcessAnimation(constants, input, output); });
}

const char* AnimationPlayable::GetTypeName() const
{
    return "AnimationPlayable";
}

void AnimationPlayable::CollectAnimationClips(AnimationClipList& clips)
{
    ForEachForwardedInput(*this, [&](AnimationPlayable& forwarded, int32_t) { forwarded.CollectAnimationClips(clips); });
}

void AnimationPlayable::BindEvaluationConstants(const AnimationEvaluationConstants& constants, vorbelt::PlayableEvalOutput* workspace)
{
    // Binding is the answer to a changed graph, so the flag that NeedsRebind reports ends here.
    m_GraphChanged = false;
    ForEachForwardedInput(*this, [&](AnimationPlayable& forwarded, int32_t) { forwarded.BindEvaluationConstants(constants, workspace); });
}

void AnimationPlayable::CollectAnimationEvents(AnimationEventList& events, float weight)
{
    // Weights multiply on the way down: a port of weight 0.5 in a playable that was itself given
    // 0.4 passes on 0.2.
    ForEachForwardedInput(*this, [&](AnimationPlayable& input, int32_t port)
                          { input.CollectAnimationEvents(events, GetInputWeight(port) * weight); });
}

void AnimationPlayable::CollectControllerPlayables(AnimationPlayableList& playables)
{
    ForEachForwardedInput(*this, [&](AnimationPlayable& forwarded, int32_t) { forwarded.CollectControllerPlayables(playables); });
}

void AnimationPlayable::DestroyStateMachineBehaviours()
{
    ForEachForwardedInput(*this, [&](AnimationPlayable& forwarded, int32_t) { forwarded.DestroyStateMachineBehaviours(); });
}

void AnimationPlayable::ReleaseEvaluationState()
{
    ForEachForwardedInput(*this, [&](AnimationPlayable& forwarded, int32_t) { forwarded.ReleaseEvaluationState(); });
}

void AnimationPlayable::CollectDependencies(AnimationDependencyList& dependencies)
{
    ForEachForwardedInput(*this, [&](AnimationPlayable& forwarded, int32_t) { forwarded.CollectDependencies(dependencies); });
}

bool AnimationPlayable::NeedsRebind()
{
    // The inputs are asked even when this playable's own flag already settles the answer.
    return AnyForwardedInput(*this, [](AnimationPlayable& input) { return input.NeedsRebind(); }) || m_GraphChanged;
}

bool AnimationPlayable::IsRootMotionSource()
{
    return AnyForwardedInput(*this, [](AnimationPlayable& input) { return input.IsRootMotionSource(); });
}

bool AnimationPlayable::HasStateMachineBehaviours(Animator* animator)
{
    return AnyForwardedInput(*this, [animator](AnimationPlayable& input) { return input.HasStateMachineBehaviours(animator); });
}

AnimationClip* AnimationPlayable::GetAnimationClip() const
{
    return nullptr;
}

void AnimationPlayable::SetClipEventFlags(uint32_t)
{
}

void AnimationPlayable::ReleaseRecursive(vorbelt::memory::Allocator& allocator)
{
    // The inputs go first: the walk reads this playable's ports, which no longer exist after
    // Release.
    ForEachForwardedInput(*this, [&](AnimationPlayable& forwarded, int32_t) { forwarded.ReleaseRecursive(allocator); });
    Release(allocator);
}

void AnimationPlayable::Release(vorbelt::memory::Allocator& allocator)
{
    // The playable was built in allocator memory, so it is destroyed in place and the memory
    // handed back. The allocator must be the one it came from, and the object must not be touched
    // after this call.
    this->~AnimationPlayable();
    allocator.Deallocate(this);
}

ScriptingClassPtr AnimationPlayable::GetScriptClass() const
{
    return GetAnimationScriptingClasses().animationPlayable;
}

bool AnimationPlayable::IsOfScriptClass(ScriptingClassPtr klass) const
{
    // The null test keeps a null class from matching while the scripting class is itself unset.
    return (klass != nullptr && klass == GetAnimationScriptingClasses().animationPlayable) || Playable::IsOfScriptClass(klass);
}

void AnimationPlayable::OnDestroy()
{
    // With the flag cleared, the next AllocateBindings starts afresh. Overrides call this base
    // version last, because they test the flag to decide what to free.
    m_BindingsAllocated = false;
    Playable::OnDestroy();
}

bool AnimationPlayable::SetInputConnection(Playable* source, int32_t port)
{
    const bool connected = Playable::SetInputConnection(source, port);
    // Set even when the connection failed; at worst this costs one needless rebind.
    m_GraphChanged = true;
    return connected;
}

void AnimationPlayable::AllocateBindingsRecursive(AnimationPlayable& playable, const AnimationEvaluationConstants& constants)
{
    // A playable is bound before its inputs; ReleaseBindingsRecursive goes the other way and
    // releases the inputs first.
    playable.AllocateBindings(constants);
    ForEachForwardedInput(playable, [&](AnimationPlayable& input, int32_t) { AllocateBindingsRecursive(input, constants); });
}

void AnimationPlayable::ReleaseBindingsRecursive(AnimationPlayable& playable)
{
    ForEachForwardedInput(playable, [](AnimationPlayable& input, int32_t) { ReleaseBindingsRecursive(input); });
    // OnDestroy serves here as the release of the bindings: the playable itself lives on and can
    // be bound again.
    playable.OnDestroy();
}

void AnimationPlayable::PrepareOutput(const AnimationEvaluationConstants& constants, const AnimationEvaluationInput&,
                                      AnimationEvaluationOutput& output)
{
    vorbelt::PlayableEvalOutput& workspace = *output.workspace;
    // An empty mask says that nothing has been written yet. The playables mark what they write,
    // and FinishOutput relies on that.
    vorbelt::ClearValueArrayMask(*workspace.m_ValueMask);
    ResetMotionAndPoses(constants, workspace);
}

void AnimationPlayable::FinishOutput(const AnimationEvaluationConstants& constants, const AnimationEvaluationInput& input,
                                     AnimationEvaluationOutput& output)
{
    vorbelt::PlayableEvalOutput& workspace = *output.workspace;
    // Once inverted, the mask marks the values that no playable wrote, and exactly these take the
    // defaults. It stays inverted afterwards.
    vorbelt::InvertValueArrayMask(*workspace.m_ValueMask);
    FillFromDefaults(*constants.defaults, *workspace.m_Values, *workspace.m_ValueMask);
    if (!NeedsRootMotionRecord(constants) || workspace.m_RootMotion == nullptr)
        return;
    vorbelt::RootMotionOutput& motion = *workspace.m_RootMotion;
    motion.m_DeltaTime = input.deltaTime;
    // With linear velocity blending the record is left as the playables delivered it, apart from
    // the time step.
    if (input.linearVelocityBlending)
        return;
    // The clips' records already hold velocities per second (the runtime
    // divides each clip's change by its own time step): dividing again by
    // the frame's step would scale the motion by its inverse.
    if (input.deltaTime == 0.0f)
    {
        // No time has passed, so there is no motion in this frame, whatever the clips reported.
        motion.m_Velocity = motion.m_TurnVelocity = vorbelt::float4{0, 0, 0, 0};
        return;
    }
    motion.m_Velocity.w = 0.0f;
    motion.m_TurnVelocity.w = 0.0f;
}

// Connects without asking for a rebind. SetInputConnection marks the graph as changed, and the
// marks are cleared again here, including one that an earlier change had left. Both ends must be
// AnimationPlayables, as the casts are unchecked.
bool AnimationPlayable::ConnectQuietly(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort)
{
    const bool connected = Playable::Connect(source, target, sourceOutputPort, targetInputPort);
    if (source != nullptr)
        static_cast<AnimationPlayable*>(source)->m_GraphChanged = false;
    if (target != nullptr)
        static_cast<AnimationPlayable*>(target)->m_GraphChanged = false;
    return connected;
}

void AnimationPlayable::DisconnectQuietly(Playable& target, int32_t inputPort)
{
    Playable::Disconnect(target, inputPort);
    // Clears the change mark on the target, so that the disconnection does not lead to a rebind.
    static_cast<AnimationPlayable&>(target).m_GraphChanged = false;
}

// ---- AnimationClipPlayable ----

AnimationClipPlayable::AnimationClipPlayable()
{
    m_IsClipPlayable = true;
}

AnimationClipPlayable* AnimationClipPlayable::Create(vorbelt::memory::Allocator& allocator, size_t alignment)
{
    AnimationClipPlayable* playable = CreatePlayable<AnimationClipPlayable>(allocator, alignment);
    // Scripts may not change a clip playable's inputs.
    if (playable != nullptr)
        playable->SetApiRestrictions(kCannotChangeInputs);
    return playable;
}

void AnimationClipPlayable::SetClip(AnimationClip* clip)
{
    m_Clip = clip;
    // The base version is called by name, because this class's own SetDuration only warns. Without
    // a clip the duration is 0.
    Playable::SetDuration(clip != nullptr ? static_cast<double>(clip->GetLength()) : 0.0);
}

void AnimationClipPlayable::SetTime(double time)
{
    // The old time is kept as the start of the played stretch, so a jump from 1.0 to 3.0 counts as
    // a stretch from 1.0 to 3.0. Setting the same time twice leaves an empty stretch, which skips
    // the jump.
    m_PreviousTime = m_Time;
    m_Time = static_cast<float>(time);
}

double AnimationClipPlayable::GetTime() const
{
    return static_cast<double>(m_Time);
}

void AnimationClipPlayable::SetDuration(double)
{
    // The value is ignored; SetClip alone decides the duration.
    WarningString("Cannot set duration on AnimationClipPlayable, the duration is inherited from its AnimationClip");
}

void AnimationClipPlayable::PrepareFrame(const FrameData& frameData, Playable*)
{
    // A playable reached over several paths in one update must advance once, so an update
    // identifier seen before is skipped. Play state 0 leaves both times as they are.
    if (GetPlayState() == 0 || frameData.m_UpdateId == m_LastUpdateId)
        return;
    // Subtracted as doubles and narrowed afterwards, which keeps small steps exact at large times.
    // A step of 0.02 at speed 2 moves the clip by 0.04.
    const double delta = frameData.m_Time - frameData.m_LastTime;
    m_PreviousTime = m_Time;
    m_Time += static_cast<float>(delta) * m_Speed;
    m_LastUpdateId = frameData.m_UpdateId;
    SetClipEventFlags(kNoEventFlags);
    // The state is 0 until the first update with a step other than 0, 1 in that update and 2 from
    // the next one on. A step of 0 does not count as entering, so the entry mark waits for real
    // movement, and CollectAnimationEvents reports nothing for the clip in state 0.
    if (m_AdvanceState == 1)
        m_AdvanceState = 2;
    else if (m_AdvanceState == 0 && delta != 0.0)
    {
        SetClipEventFlags(kEnteredThisUpdate);
        m_AdvanceState = 1;
    }
}

void AnimationClipPlayable::AllocateBindings(const AnimationEvaluationConstants& constants)
{
    const vorbelt::ClipConstant* current = m_Clip != nullptr ? m_Clip->GetRuntimeClip() : nullptr;
    // The clip memory fits the curves of one runtime clip only. When the clip has been given new
    // data, or the clip is gone, the old memory must be released before anything is bound.
    if (current != m_RuntimeClip || (m_Clip == nullptr && m_ClipMemory != nullptr))
        ReleaseEvaluationState();
    if (!m_BindingsAllocated && current != nullptr)
    {
        for (uint32_t i = 0; i < constants.clipBindingCount; ++i)
        {
            const AnimationClipBindingEntry& entry = constants.clipBindings[i];
            if (entry.clip != m_Clip)
                continue;
            // The address of the entry is kept, not a copy, so the constants' binding array must
            // stay in place as long as this playable is bound.
            m_ClipBinding = &entry;
            const uint32_t curveCount = vorbelt::ClipCurveCount(*current);
            m_RuntimeClip = current;
            // A clip without curves gets no memory, and ProcessAnimation then takes its default
            // branch.
            m_ClipMemory = current->m_Curves.IsNull() ? nullptr : vorbelt::CreateClipMemory(*current->m_Curves, curveCount, m_Allocator);
            break;
        }
    }
    // Set even when no entry matched. The runtime clip is then still null and differs from the
    // current one, so the next call releases and searches again.
    m_BindingsAllocated = true;
}

void AnimationClipPlayable::OnDestroy()
{
    // Must run before the base version, which clears the flag tested here. The clip itself stays
    // set, so the playable can be bound again.
    if (m_BindingsAllocated)
    {
        vorbelt::FreeClipCache(m_ClipMemory, m_Allocator);
        m_ClipBinding = nullptr;
        m_ClipMemory = nullptr;
        m_RuntimeClip = nullptr;
    }
    AnimationPlayable::OnDestroy();
}

void AnimationClipPlayable::ReleaseEvaluationState()
{
    // Releases this playable's bindings only and does not go on to the inputs as the base version
    // does. AllocateBindings uses it to drop stale bindings.
    OnDestroy();
}

void AnimationClipPlayable::CollectAnimationClips(AnimationClipList& clips)
{
    // No test for duplicates: a clip used by two playables appears twice in the list.
    if (m_Clip != nullptr)
        clips.push_back(m_Clip);
    AnimationPlayable::CollectAnimationClips(clips);
}

namespace
{
// A playback time mapped into the clip, with the cycle count that ComputeClipTime reports for it.
// Two mapped times can be compared only together with their cycles.
struct MappedTime
{
    float time;
    float cycles;
};

MappedTime MapTime(const vorbelt::ClipConstant& clip, bool looping, float normalizedTime, bool negative, float cycleOffset, float speed)
{
    float cycleTime = 0.0f;
    float cycles = 0.0f;
    // The clip's own cycle offset and the playable's are added together. The cycle time is
    // required by the call and not used here.
    const vorbelt::ClipTime mapped = vorbelt::ComputeClipTime(looping, cycleTime, cycles, negative, normalizedTime, clip.m_StartTime,
                                                              clip.m_StopTime, clip.m_CycleOffset + cycleOffset, speed);
    return {mapped.m_Time, cycles};
}
} // namespace

void AnimationClipPlayable::CollectAnimationEvents(AnimationEventList& events, float weight)
{
    // Weight 0 normally silences a clip, but not in the update in which it is entered or left;
    // otherwise events at its very start or end would be lost in a transition.
    if (m_AdvanceState != 0 && m_Clip != nullptr && m_Clip->GetRuntimeClip() != nullptr && !m_Clip->m_Events.empty() &&
        (weight > 0.0f || (m_EventFlags & (kEnteredThisUpdate | kBeingLeft)) != 0))
    {
        const vorbelt::ClipConstant& clip = *m_Clip->GetRuntimeClip();
        AnimationEventRequest request{};
        request.clip = m_Clip;
        request.stateInfo = m_EventStateInfo;
        request.clipInstanceID = m_Clip->GetInstanceID();
        request.clipWeight = weight;
        // The sign gives the direction of play. Being a product, two negative speeds make a
        // forward one.
        request.speed = m_SpeedScale * m_EventStateInfo.m_Speed;
        // A clip of length 0 counts as 1 here, so that the divisions below stay finite.
        const float length = m_Clip->GetLength() == 0.0f ? 1.0f : m_Clip->GetLength();
        const bool negative = m_Time < 0.0f;
        const MappedTime current = MapTime(clip, clip.m_Looping, m_Time / length, negative, m_CycleOffset, m_SpeedScale);
        const MappedTime previous = MapTime(clip, clip.m_Looping, m_PreviousTime / length, negative, m_CycleOffset, m_SpeedScale);
        float time = current.time;
        float previousTime = previous.time;
        // Undoes the wrap of a loop, so that the stretch runs on in one direction. With length 2,
        // a previous time of 1.9 in cycle 0 and a current one of 0.1 in cycle 1, the current time
        // becomes 0.1 + 2 * 1 = 2.1. Backward play subtracts in the same way.
        if (current.cycles > previous.cycles && request.speed > 0.0f)
            time += length * (current.cycles - previous.cycles);
        else if (current.cycles < previous.cycles && request.speed < 0.0f)
            time -= length * (previous.cycles - current.cycles);
        // FireClipEvents leaves out the start of a stretch. Moving the start back by a tiny step
        // on entry lets an event exactly at the first time fire, such as one at 0.
        if ((m_EventFlags & kEnteredThisUpdate) != 0)
            previousTime += request.speed > 0.0f ? -1e-6f : 1e-6f;
        else if ((m_EventFlags & kBeingLeft) != 0 && clip.m_Looping && m_StateInfo != nullptr)
        {
            const MappedTime exit = MapTime(clip, true, m_StateInfo->normalizedTime, negative, m_CycleOffset, m_SpeedScale);
            float end = exit.time;
            // An exit exactly on a loop border maps to time 0 of the following cycle. It is meant
            // as the end of the clip, so for length 2 it becomes 2.
            if (exit.cycles != 0.0f && exit.time == 0.0f)
                end += length;
            // The offset is either in seconds or a fraction of the length: 0.25 of a clip of
            // length 2 adds 0.5.
            end += m_StateInfo->exitOffsetInSeconds ? m_StateInfo->exitOffset : m_StateInfo->exitOffset * length;
            if (end <= time)
            {
                // The stretch is cut at the exit, so events behind it do not fire. If the start
                // lies behind it too, both ends meet there and the stretch is empty, instead of
                // running backward.
                time = end;
                if (previousTime > end)
                    previousTime = end;
            }
        }
        request.time = time;
        request.previousTime = previousTime;
        events.push_back(request);
    }
    // Any inputs are asked as well, each with this clip's weight multiplied in.
    AnimationPlayable::CollectAnimationEvents(events, weight);
}

// Takes the root motion x out of the motion node. The node's global transform is computed from the
// values, the chain's root is set to x, and the node's local transform is solved again so that its
// global transform stays the same. Only then are the values written back.
void TransferRootMotionNode(const vorbelt::AvatarConstant& avatar, const vorbelt::TransformValueBinding* skeletonValueMap,
                            const vorbelt::TRS& x, vorbelt::ValueArray& values)
{
    if (skeletonValueMap == nullptr || avatar.m_MotionSkeleton.IsNull() || avatar.m_MotionToAvatar.m_Count == 0)
        return;
    const vorbelt::SkeletonConstant& chain = *avatar.m_MotionSkeleton;
    const vorbelt::SkeletonPose* defaultPose = GetAvatarDefaultPose(avatar);
    const int32_t count = static_cast<int32_t>(chain.m_NodeCount);
    // A chain needs a root and a separate last node; with fewer than two nodes there is nothing to
    // transfer.
    if (count < 2 || defaultPose == nullptr)
        return;
    const int32_t last = count - 1;
    const int32_t* nodeMap = avatar.m_MotionToAvatar.begin();
    vorbelt::memory::VorbeltAllocator temporary(MemLabel::TempAlloc);
    vorbelt::SkeletonPose* local = vorbelt::NewSkeletonPose(&chain, temporary);
    vorbelt::SkeletonPose* global = vorbelt::NewSkeletonPose(&chain, temporary);
    if (local != nullptr && global != nullptr)
    {
        for (int32_t node = 0; node < count; ++node)
            local->m_X[static_cast<size_t>(node)] = vorbelt::TRS::Identity();
        vorbelt::ValuesToPoseChain(chain, *defaultPose, values, skeletonValueMap, nodeMap, *local, last, 0);
        vorbelt::PoseLocalToGlobal(chain, *local, *global);
        // Kept as a copy, taken while the root is still where the values put it: this is the
        // transform to be preserved.
        const vorbelt::TRS animated = global->m_X[static_cast<size_t>(last)];
        local->m_X[0] = x;
        // The nodes between root and motion node have moved with the new root, so their global
        // transforms are computed again, up to the one before the last.
        if (avatar.m_MotionNodeIndex > 0)
            vorbelt::PoseNodeLocalToGlobal(chain, *local, *global, last - 1, 0);
        const int32_t parent = chain.m_Nodes[static_cast<size_t>(last)].m_ParentIndex;
        // Without rotation or scale: the node stood at 5, the root has moved from 0 to 3 and the
        // parent sits 1 beyond the root, now at 4. The node's local position becomes 5 - 4 = 1.
        local->m_X[static_cast<size_t>(last)] =
            parent >= 0 ? vorbelt::InverseComposeTRS(global->m_X[static_cast<size_t>(parent)], animated) : animated;
        // x was needed only to solve the last node. The root goes back to identity before the
        // write-back, so the root motion is not applied through the values as well.
        local->m_X[0] = vorbelt::TRS::Identity();
        vorbelt::PoseChainToValues(chain, *local, skeletonValueMap, nodeMap, values, last, 0);
    }
    vorbelt::FreeSkeletonPose(global, temporary);
    vorbelt::FreeSkeletonPose(local, temporary);
}

void AnimationClipPlayable::ProcessAnimation(const AnimationEvaluationConstants& constants, const AnimationEvaluationInput& input,
                                             AnimationEvaluationOutput& output)
{
    // Raised before the binding test, so even an unbound clip reports that it affects the output.
    output.flags |= m_AffectsOutput ? 1u : 0u;
    vorbelt::PlayableEvalOutput& workspace = *output.workspace;
    // Without bindings there is nothing to sample. A clip that writes defaults clears the mask,
    // which leaves the values to be filled in later; otherwise the input's defaults are copied and
    // marked as written.
    if (m_RuntimeClip == nullptr || m_ClipBinding == nullptr || m_ClipMemory == nullptr)
    {
        if (m_WriteDefaultValues)
            vorbelt::ClearValueArrayMask(*workspace.m_ValueMask);
        else
        {
            vorbelt::FillValueArrayMask(*workspace.m_ValueMask, 1);
            vorbelt::CopyValueArray(InputDefaults(constants, input), *workspace.m_Values);
        }
        ResetMotionAndPoses(constants, workspace);
        return;
    }

    const vorbelt::ClipConstant& clip = *m_RuntimeClip;
    const vorbelt::ClipCurves& curves = *clip.m_Curves;
    const float length = m_Clip != nullptr ? m_Clip->GetLength() : 0.0f;
    vorbelt::ClipTimeInput timeInput{};
    // Times are normalised by the clip length; a length of 0, or no clip, maps to time 0 and
    // avoids the division.
    timeInput.m_NormalizedTime = length == 0.0f ? 0.0f : m_Time / length;
    timeInput.m_PreviousNormalizedTime = length == 0.0f ? 0.0f : m_PreviousTime / length;
    timeInput.m_Speed = m_SpeedScale;
    timeInput.m_Mirror = m_Mirror;
    timeInput.m_TimeOffset = m_CycleOffset;
    timeInput.m_WholeCycles = constants.drivesRoot;
    timeInput.m_RelativeTransforms = m_ApplyFootIK;

    const bool motion = NeedsRootMotionRecord(constants);
    const bool negative = m_Time < 0.0f;
    // The samples of a clip of a few hundred curves fit on the stack; a
    // locked heap allocation per clip and frame would serialise the workers.
    alignas(16) uint8_t scratch[kClipScratchBytes];
    vorbelt::memory::InPlaceAllocator inPlace(scratch, sizeof(scratch));
    vorbelt::memory::VorbeltAllocator heap(MemLabel::TempAlloc);
    // An upper estimate for two sample buffers. 400 curves need 3200 bytes of floats plus the
    // headers, while 512 curves fill the 4096 bytes with floats alone and go to the heap.
    const size_t sampleBytes = 2 * (sizeof(vorbelt::ClipSampleBuffer) + sizeof(float) * vorbelt::ClipCurveCount(curves) + 32);
    vorbelt::memory::Allocator& temporary =
        sampleBytes <= sizeof(scratch) ? static_cast<vorbelt::memory::Allocator&>(inPlace) : static_cast<vorbelt::memory::Allocator&>(heap);
    vorbelt::ClipSampleBuffer* currentSample = vorbelt::NewClipSampleBuffer(curves, temporary);
    // The previous time is sampled only for root motion, which is a difference between two
    // samples. Other clips save the second sampling.
    vorbelt::ClipSampleBuffer* previousSample = motion ? vorbelt::NewClipSampleBuffer(curves, temporary) : nullptr;
    if (previousSample != nullptr)
    {
        const MappedTime previous =
            MapTime(clip, clip.m_Looping, timeInput.m_PreviousNormalizedTime, negative, m_CycleOffset, m_SpeedScale);
        // Both samplings share the clip memory. The current time comes second, so the memory is
        // left at the point from which the next frame goes on.
        vorbelt::SampleClipCurves(curves, *m_ClipMemory, *previousSample, previous.time);
    }
    const MappedTime current = MapTime(clip, clip.m_Looping, timeInput.m_NormalizedTime, negative, m_CycleOffset, m_SpeedScale);
    if (currentSample != nullptr)
    {
        vorbelt::SampleClipCurves(curves, *m_ClipMemory, *currentSample, current.time);
        // A clip that writes defaults takes the constants' defaults even inside a layer that
        // brings its own.
        const vorbelt::ValueArray& defaults = m_WriteDefaultValues ? *constants.defaults : InputDefaults(constants, input);
        vorbelt::BindClipSample(defaults, curves, *currentSample, m_ClipBinding->binding, sizeof(int32_t), 0, *workspace.m_Values,
                                *workspace.m_ValueMask, m_WriteDefaultValues);
    }
    if (motion && workspace.m_RootMotion != nullptr)
    {
        // An additive clip without a humanoid reports no motion; the layer mixer leaves additive
        // layers out of the root motion anyway.
        if (input.additive && !constants.humanoid)
            vorbelt::InitRootMotionOutput(*workspace.m_RootMotion);
        else if (previousSample != nullptr && currentSample != nullptr)
        {
            vorbelt::ComputeClipRootMotion(clip, timeInput, *previousSample, *currentSample, *workspace.m_RootMotion, constants.humanoid);
            // The loop ends' value arrays have no reader here: only the
            // current sample's values carry the transfer.
            if (constants.avatar != nullptr && constants.avatar->m_MotionNodeIndex != -1 && !constants.humanoid)
                TransferRootMotionNode(*constants.avatar, constants.skeletonValueMap, workspace.m_RootMotion->m_MotionX,
                                       *workspace.m_Values);
        }
    }
    if (constants.humanoid && workspace.m_HumanPose != nullptr && currentSample != nullptr)
    {
        // Must follow the root motion step above, because the pose is computed from the record
        // filled there.
        vorbelt::ClipHumanPose(clip, timeInput, *currentSample, *workspace.m_RootMotion, *workspace.m_HumanPose, nullptr);
        if (m_Mirror)
            vorbelt::MirrorMusclePose(*workspace.m_HumanPose);
    }
    // Both buffers go back to the allocator chosen above.
    vorbelt::FreeClipSampleBuffer(previousSample, temporary);
    vorbelt::FreeClipSampleBuffer(currentSample, temporary);
}

// ---- AnimationMixerPlayable ----

AnimationMixerPlayable* AnimationMixerPlayable::Create(vorbelt::memory::Allocator& allocator, size_t alignment)
{
    return CreatePlayable<AnimationMixerPlayable>(allocator, alignment);
}

void AnimationMixerPlayable::ProcessAnimation(const AnimationEvaluationConstants& constants, const AnimationEvaluationInput& input,
                                              AnimationEvaluationOutput& output)
{
    struct ActiveInput
    {
        AnimationPlayable* playable;
        float weight;
    };
    dynamic_array<ActiveInput> active(MemLabel::TempAlloc);
    // Gathers the ports that count. An empty port or one of weight 0 or less is not evaluated at
    // all.
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        const float weight = GetInputWeight(i);
        if (GetInput(i) != nullptr && weight > 0.0f)
            active.push_back({GetForwardedInput(i), weight});
    }
    vorbelt::PlayableEvalOutput& workspace = *output.workspace;
    if (active.empty())
    {
        // With an empty mask the values count as unwritten and take the defaults later.
        vorbelt::ClearValueArrayMask(*workspace.m_ValueMask);
        ResetMotionAndPoses(constants, workspace);
        return;
    }
    // One input at full weight writes straight into the output, which saves the scratch workspace
    // and the blending. At weight 0.9 it takes the long way, so that the missing weight can be
    // made up.
    if (active.size() == 1 && active[0].weight == 1.0f)
    {
        if (active[0].playable != nullptr)
            active[0].playable->ProcessAnimation(constants, input, output);
        return;
    }

    const bool motion = NeedsRootMotionRecord(constants);
    const vorbelt::MusclePoseMask bodyMask = BodyMaskOf(input);
    // The blend is a running sum, so mask, motion and poses must start empty here and not at
    // identity, which would be added in as one more input.
    vorbelt::ClearValueArrayMask(*workspace.m_ValueMask);
    if (motion && workspace.m_RootMotion != nullptr)
        vorbelt::ClearRootMotionForSum(*workspace.m_RootMotion);
    if (constants.humanoid)
        for (vorbelt::MusclePose* pose : {workspace.m_HumanPose, workspace.m_HumanPoseBase})
            if (pose != nullptr)
                vorbelt::ClearMusclePoseForAccumulation(*pose);

    vorbelt::memory::VorbeltAllocator temporary(MemLabel::TempAlloc);
    // A weight for every single value, because not each input writes each value; one common sum
    // would be wrong for values that only some inputs animate.
    vorbelt::ValueArrayWeight* weights = vorbelt::CreateValueArrayWeight(*constants.layout, temporary);
    vorbelt::PlayableEvalOutput* scratch = NewWorkspace(constants, temporary);
    if (weights == nullptr || scratch == nullptr)
    {
        vorbelt::DestroyValueArrayWeight(weights, temporary);
        vorbelt::FreePlayableEvalOutput(scratch, temporary);
        return;
    }
    float sum = 0.0f;
    for (const ActiveInput& entry : active)
    {
        if (entry.playable == nullptr)
            continue;
        // Counts only the inputs that are really evaluated. A port that leads to no playable has
        // been skipped above.
        sum += entry.weight;
        // One scratch workspace serves the inputs in turn, as each is added to the sum before the
        // next is evaluated. The flags start at 0 and are merged into the output's.
        AnimationEvaluationOutput inputOutput{scratch, 0};
        entry.playable->ProcessAnimation(constants, input, inputOutput);
        output.flags |= inputOutput.flags;
        vorbelt::AccumulateValues(*workspace.m_Values, *weights, *workspace.m_ValueMask, *scratch->m_Values, *scratch->m_ValueMask,
                                  entry.weight);
        if (motion && workspace.m_RootMotion != nullptr && scratch->m_RootMotion != nullptr)
            vorbelt::AccumulateRootMotion(*workspace.m_RootMotion, *scratch->m_RootMotion, constants.rootMotion, constants.humanoid,
                                          bodyMask, entry.weight);
        if (constants.humanoid)
        {
            if (workspace.m_HumanPose != nullptr && scratch->m_HumanPose != nullptr)
                vorbelt::AccumulateMusclePose(*workspace.m_HumanPose, *scratch->m_HumanPose, entry.weight);
            if (workspace.m_HumanPoseBase != nullptr && scratch->m_HumanPoseBase != nullptr)
                vorbelt::AccumulateMusclePose(*workspace.m_HumanPoseBase, *scratch->m_HumanPoseBase, entry.weight);
        }
    }
    // An additive input gets no defaults to complete with: its values are differences, and mixing
    // in absolute defaults would distort them.
    vorbelt::CompleteValues(*workspace.m_Values, *workspace.m_ValueMask, *weights, input.additive ? nullptr : constants.defaults);
    // The weights need not add up to 1. Inputs of 0.3 and 0.5 give a sum of 0.8, which the
    // completing calls for motion and poses receive.
    if (motion && workspace.m_RootMotion != nullptr)
        vorbelt::CompleteRootMotion(*workspace.m_RootMotion, constants.rootMotion, constants.humanoid, bodyMask, sum);
    if (constants.humanoid)
        for (vorbelt::MusclePose* pose : {workspace.m_HumanPose, workspace.m_HumanPoseBase})
            if (pose != nullptr)
                vorbelt::FinishMusclePoseAccumulation(*pose, sum);
    vorbelt::DestroyValueArrayWeight(weights, temporary);
    vorbelt::FreePlayableEvalOutput(scratch, temporary);
}

// ---- AnimationLayerMixerPlayable ----

AnimationLayerMixerPlayable* AnimationLayerMixerPlayable::Create(vorbelt::memory::Allocator& allocator, size_t alignment)
{
    return CreatePlayable<AnimationLayerMixerPlayable>(allocator, alignment);
}

AnimationLayerMixerPlayable::~AnimationLayerMixerPlayable()
{
    // Needed even after OnDestroy, which frees the workspaces only while the bindings count as
    // allocated.
    FreeLayerWorkspaces();
}

void AnimationLayerMixerPlayable::FreeLayerWorkspaces()
{
    // The workspaces come from this playable's own allocator and must go back to it.
    for (vorbelt::PlayableEvalOutput* workspace : m_LayerWorkspaces)
        vorbelt::FreePlayableEvalOutput(workspace, m_Allocator);
    m_LayerWorkspaces.clear();
}

bool AnimationLayerMixerPlayable::SetInputConnection(Playable* source, int32_t port)
{
    const bool connected = AnimationPlayable::SetInputConnection(source, port);
    // Keeps one layer record for each port; a new port starts with a default record. A failed
    // connection leaves the records alone.
    if (connected)
        m_Layers.resize_initialized(static_cast<size_t>(GetInputCount()), AnimationLayerRecord{});
    return connected;
}

void AnimationLayerMixerPlayable::AllocateBindings(const AnimationEvaluationConstants& constants)
{
    if (m_UseLayerWorkspaces && !m_BindingsAllocated)
    {
        // A changed number of inputs discards the whole set. When the number still fits, the loop
        // below starts at its end and creates nothing.
        if (m_LayerWorkspaces.size() != static_cast<size_t>(GetInputCount()))
            FreeLayerWorkspaces();
        for (int32_t i = static_cast<int32_t>(m_LayerWorkspaces.size()); i < GetInputCount(); ++i)
        {
            vorbelt::PlayableEvalOutput* workspace = NewWorkspace(constants, m_Allocator);
            // The set may stay shorter than the inputs when memory runs out. ProcessAnimation
            // tests the index and leaves out layers without a workspace.
            if (workspace == nullptr)
                break;
            // The values must be valid from the start: those of layer 0 serve the clips as
            // defaults before the first result is there.
            vorbelt::CopyValueArray(*constants.defaults, *workspace->m_Values);
            m_LayerWorkspaces.push_back(workspace);
        }
    }
    m_BindingsAllocated = true;
}

void AnimationLayerMixerPlayable::OnDestroy()
{
    if (m_BindingsAllocated)
        FreeLayerWorkspaces();
    AnimationPlayable::OnDestroy();
}

void AnimationLayerMixerPlayable::ReleaseEvaluationState()
{
    OnDestroy();
}

void AnimationLayerMixerPlayable::CollectAnimationEvents(AnimationEventList& events, float weight)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        const float layerWeight = GetInputWeight(i) * weight;
        // Unlike the base version, a layer of weight 0 is not asked at all, so its clips report no
        // events even when they are being entered or left.
        if (layerWeight > 0.0f)
            if (AnimationPlayable* playable = GetForwardedInput(i))
                playable->CollectAnimationEvents(events, layerWeight);
    }
}

AnimationLayerRecord* AnimationLayerMixerPlayable::GetLayerRecord(int32_t index)
{
    // The index must lie below the input count; it is not tested. The pointer holds only until the
    // records are resized by another connection.
    return &m_Layers[static_cast<size_t>(index)];
}

const AnimationLayerRecord* AnimationLayerMixerPlayable::GetLayerRecord(int32_t index) const
{
    return &m_Layers[static_cast<size_t>(index)];
}

void AnimationLayerMixerPlayable::ProcessAnimation(const AnimationEvaluationConstants& constants, const AnimationEvaluationInput& input,
                                                   AnimationEvaluationOutput& output)
{
    vorbelt::PlayableEvalOutput& workspace = *output.workspace;
    const bool withWorkspaces = !m_LayerWorkspaces.empty();
    // Builds the input for one layer: the record decides whether it is additive, its body mask
    // replaces the caller's if it has one, and a layer without a record takes the default record.
    const auto layerInput = [&](size_t i)
    {
        AnimationEvaluationInput copy = input;
        const AnimationLayerRecord layer = i < m_Layers.size() ? m_Layers[i] : AnimationLayerRecord{};
        copy.additive = layer.additive;
        copy.bodyMask = layer.bodyMask != nullptr ? layer.bodyMask : input.bodyMask;
        // The values of layer 0 persist between frames, so a clip that does not write defaults
        // starts from them. Null sends InputDefaults back to the constants.
        copy.defaults = withWorkspaces ? m_LayerWorkspaces[0]->m_Values : nullptr;
        return copy;
    };
    const bool motion = NeedsRootMotionRecord(constants);

    // A single layer is evaluated straight into the output, with no blending and without a look at
    // its weight. Only its masks are applied.
    if (GetInputCount() == 1)
    {
        AnimationPlayable* playable = GetForwardedInput(0);
        if (playable == nullptr)
            return;
        const AnimationEvaluationInput copy = layerInput(0);
        playable->ProcessAnimation(constants, copy, output);
        if (!m_Layers.empty() && m_Layers[0].valueMask != nullptr)
            vorbelt::AndValueArrayMask(*workspace.m_ValueMask, *m_Layers[0].valueMask);
        const vorbelt::MusclePoseMask bodyMask = BodyMaskOf(copy);
        if (constants.humanoid && workspace.m_HumanPose != nullptr)
            vorbelt::ApplyMusclePoseMask(*workspace.m_HumanPose, bodyMask);
        // The result is stored in the workspace of layer 0, because the next evaluation reads its
        // defaults from there.
        if (withWorkspaces && m_LayerWorkspaces.size() > 0)
            vorbelt::CopyPlayableEvalOutput(*m_LayerWorkspaces[0], workspace, constants.rootMotion, constants.humanoid, bodyMask);
        return;
    }

    // During layer blending the mask works the other way round: 1 marks a value that no layer has
    // written. The inversion at the end restores the usual meaning, so untouched values come out
    // as unwritten.
    vorbelt::FillValueArrayMask(*workspace.m_ValueMask, 1);
    ResetMotionAndPoses(constants, workspace);
    vorbelt::memory::VorbeltAllocator temporary(MemLabel::TempAlloc);
    // Without layer workspaces a single one is enough, since each layer is blended into the output
    // before the next is evaluated.
    vorbelt::PlayableEvalOutput* shared = withWorkspaces ? nullptr : NewWorkspace(constants, temporary);
    // The port order is the blending order: a higher port is laid over the result of the lower
    // ones.
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        const float weight = GetInputWeight(i);
        AnimationPlayable* playable = weight > 0.0f ? GetForwardedInput(i) : nullptr;
        vorbelt::PlayableEvalOutput* layerWorkspace =
            withWorkspaces ? (static_cast<size_t>(i) < m_LayerWorkspaces.size() ? m_LayerWorkspaces[static_cast<size_t>(i)] : nullptr)
                           : shared;
        if (playable == nullptr || layerWorkspace == nullptr)
            continue;
        const AnimationLayerRecord layer =
            static_cast<size_t>(i) < m_Layers.size() ? m_Layers[static_cast<size_t>(i)] : AnimationLayerRecord{};
        const AnimationEvaluationInput copy = layerInput(static_cast<size_t>(i));
        AnimationEvaluationOutput layerOutput{layerWorkspace, 0};
        playable->ProcessAnimation(constants, copy, layerOutput);
        output.flags |= layerOutput.flags;
        // Applied after the evaluation and before the blend, so values outside the layer's mask do
        // not reach the output.
        if (layer.valueMask != nullptr)
            vorbelt::AndValueArrayMask(*layerWorkspace->m_ValueMask, *layer.valueMask);
        vorbelt::BlendLayerValues(*constants.defaults, *layerWorkspace->m_Values, *layerWorkspace->m_ValueMask, layer.additive,
                                  *workspace.m_Values, *workspace.m_ValueMask, weight);
        vorbelt::MusclePoseMask bodyMask = BodyMaskOf(copy);
        // Additive layers do not touch the root motion, and the layer's own switch can turn off
        // its share of the generic motion.
        if (!layer.additive && motion && workspace.m_RootMotion != nullptr && layerWorkspace->m_RootMotion != nullptr)
            vorbelt::BlendRootMotionLayer(*workspace.m_RootMotion, *layerWorkspace->m_RootMotion, constants.rootMotion && layer.rootMotion,
                                          constants.humanoid, bodyMask, weight);
        if (!constants.humanoid || workspace.m_HumanPose == nullptr || layerWorkspace->m_HumanPose == nullptr)
            continue;
        const vorbelt::HumanConstant* human =
            constants.avatar != nullptr && !constants.avatar->m_HumanData.IsNull() ? constants.avatar->m_HumanData.Get() : nullptr;
        // The hand bits are cleared when the avatar has no such hand, or no human data at all. The
        // mask is a local copy, and the root motion above has already used it unchanged.
        if (human == nullptr || !human->m_HasLeftHand)
            bodyMask.Set(57, false);
        if (human == nullptr || !human->m_HasRightHand)
            bodyMask.Set(58, false);
        const auto blend = layer.additive ? vorbelt::BlendMusclePoseAdditive : vorbelt::BlendMusclePoseOverride;
        blend(*workspace.m_HumanPose, *layerWorkspace->m_HumanPose, bodyMask, weight);
        // The base pose is blended only when bit 0 of the mask is set, so a layer that masks it
        // out leaves the base pose of the lower layers.
        if (workspace.m_HumanPoseBase != nullptr && layerWorkspace->m_HumanPoseBase != nullptr && bodyMask.Test(0))
            blend(*workspace.m_HumanPoseBase, *layerWorkspace->m_HumanPoseBase, bodyMask, weight);
    }
    vorbelt::FreePlayableEvalOutput(shared, temporary);
    // Back to the usual meaning, in which a set mark is a written value; FinishOutput and a mixer
    // above depend on it.
    vorbelt::InvertValueArrayMask(*workspace.m_ValueMask);
}

// ---- AnimationPosePlayable ----

AnimationPosePlayable* AnimationPosePlayable::Create(vorbelt::memory::Allocator& allocator, size_t alignment)
{
    return CreatePlayable<AnimationPosePlayable>(allocator, alignment);
}

AnimationPosePlayable::~AnimationPosePlayable()
{
    vorbelt::FreePlayableEvalOutput(m_PoseWorkspace, m_Allocator);
}

void AnimationPosePlayable::AllocateBindings(const AnimationEvaluationConstants& constants)
{
    // An existing workspace is kept, so a repeated allocation does not lose the stored pose.
    if (m_PoseWorkspace == nullptr)
        m_PoseWorkspace = NewWorkspace(constants, m_Allocator);
    m_BindingsAllocated = true;
}

void AnimationPosePlayable::OnDestroy()
{
    vorbelt::FreePlayableEvalOutput(m_PoseWorkspace, m_Allocator);
    // Must be null after the release, because the destructor frees the same pointer again and
    // AllocateBindings tests it.
    m_PoseWorkspace = nullptr;
    AnimationPlayable::OnDestroy();
}

void AnimationPosePlayable::BindEvaluationConstants(const AnimationEvaluationConstants& constants, vorbelt::PlayableEvalOutput* workspace)
{
    // Stores the result of the last evaluation before the graph is bound anew. The request stays
    // pending until both workspaces exist, so AllocateBindings has to come first.
    if (m_CapturePending && workspace != nullptr && m_PoseWorkspace != nullptr)
    {
        vorbelt::CopyPlayableEvalOutput(*m_PoseWorkspace, *workspace, constants.rootMotion, constants.humanoid,
                                        vorbelt::FullMusclePoseMask());
        // Cleared after the copy, so that later binds do not overwrite the stored pose.
        m_CapturePending = false;
    }
    AnimationPlayable::BindEvaluationConstants(constants, workspace);
}

void AnimationPosePlayable::ProcessAnimation(const AnimationEvaluationConstants& constants, const AnimationEvaluationInput& input,
                                             AnimationEvaluationOutput& output)
{
    // Replays the stored pose; the inputs are not evaluated. Without a workspace the output stays
    // as the caller prepared it.
    if (m_PoseWorkspace != nullptr)
        vorbelt::CopyPlayableEvalOutput(*output.workspace, *m_PoseWorkspace, constants.rootMotion, constants.humanoid, BodyMaskOf(input));
}
