// The Animator's frame: pass A (graph evaluation in one job group, events,
// root motion) and pass B (write-back and transform writes in one job group,
// then the notifications and the other writes on the main thread). Scripts and
// messages run on the main thread between the groups.
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEvents.h"
#include "Runtime/Animation/AnimationPlayable.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vorbelt/Avatar.h"
#include "Runtime/Vorbelt/Clip.h"
#include "Runtime/Vorbelt/Controller.h"
#include "Runtime/Vorbelt/HumanPass.h"
#include "Runtime/Vorbelt/HumanPose.h"
#include "Runtime/Vorbelt/RootMotion.h"

namespace
{
// Sets a runtime flag for a scope; clears it on every way out, exceptions
// included.
class RuntimeFlagScope
{
public:
    // The destructor clears the bit outright instead of restoring an earlier value. Two nested
    // scopes for one flag would therefore drop it when the inner one ends, which is why
    // FireAnimationEvents tests its flag before opening a scope.
    RuntimeFlagScope(uint32_t& flags, uint32_t flag) : m_Flags(flags), m_Flag(flag) { m_Flags |= flag; }
    ~RuntimeFlagScope() { m_Flags &= ~m_Flag; }
    // A copy would clear the flag a second time, possibly while the first scope is still running.
    RuntimeFlagScope(const RuntimeFlagScope&) = delete;
    RuntimeFlagScope& operator=(const RuntimeFlagScope&) = delete;

private:
    uint32_t& m_Flags;
    uint32_t m_Flag;
};

// The value tested is the squared length, so 1e-30 stands for a length of about 1e-15. Below it a
// zero quaternion becomes identity instead of dividing by zero. For example {0, 0, 0, 2} has
// squared length 4, is scaled by 0.5 and returns {0, 0, 0, 1}.
Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    const float length = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (length <= 1e-30f)
        return Quaternionf::identity();
    const float inverse = 1.0f / std::sqrt(length);
    return {q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse};
}

// Expects a unit quaternion, as no length is divided out. A quarter turn about z, q = (0, 0,
// 0.7071, 0.7071), applied to (1, 0, 0) gives t = (0, 1.4142, 0). The x terms then cancel to 0 and
// y sums to 0.5 + 0.5, giving (0, 1, 0).
Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    // v + 2w (u x v) + 2 u x (u x v), u the vector part.
    const Vector3f u(q.x, q.y, q.z);
    const Vector3f t(2.0f * (u.y * v.z - u.z * v.y), 2.0f * (u.z * v.x - u.x * v.z), 2.0f * (u.x * v.y - u.y * v.x));
    return Vector3f(v.x + q.w * t.x + (u.y * t.z - u.z * t.y), v.y + q.w * t.y + (u.z * t.x - u.x * t.z),
                    v.z + q.w * t.z + (u.x * t.y - u.y * t.x));
}

// The Hamilton product: used with Rotate, the result turns by b first and then by a. The order
// matters in UpdateAnimatorController, where the step's turn is relative to the root and so stands
// on the right.
Quaternionf Multiply(const Quaternionf& a, const Quaternionf& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Asked before sending, because ApplyRootMotion has to know whether a component takes the motion
// over. Empty component slots are skipped.
bool AnyComponentHandles(GameObject& gameObject, const MessageIdentifier& message)
{
    const MessageHandler& handler = GetMessageHandler();
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Korva::Component* component = gameObject.GetComponentAtIndex(i);
        if (component != nullptr && handler.CanHandleMessage(gameObject.GetComponentTypeIndexAtIndex(i), component, message))
            return true;
    }
    return false;
}

// The state messages of the update pass: enter, exit and update.
constexpr int32_t kEnterExitUpdateMessages = 1 | 2 | 4;
// The move and IK messages have bits outside the update mask (1 | 2 | 4 = 7), so each is sent at
// its own point of the frame: move from ApplyRootMotion, IK from SendIKMessages.
constexpr int32_t kMoveMessage = 8;
constexpr int32_t kIKMessage = 16;

// An exact comparison: negative zero counts as zero, but the smallest real motion does not, so
// slow root motion is still applied.
bool IsZero(const Vector3f& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// The fewest Animators a job of a group takes: one Animator's step is short
// next to the cost of scheduling and taking a job.
constexpr int32_t kMinAnimatorsPerJob = 4;

// A job group's Animators cut into blocks, one job each.
struct AnimatorBlocks
{
    // Borrowed from the caller's array, which must not grow or be freed while the jobs run.
    Animator** animators;
    BlockRange blocks[16];
};

// Runs Body over each block's Animators in order, one job per block, and
// waits.
template <void (*Body)(Animator&)> void RunBlocks(AnimatorBlocks& work, int32_t jobs)
{
    // The jobs read the work record through a plain pointer, and that record is a local of the
    // calling function. Returning before the fence is synced would leave them reading a dead stack
    // frame.
    JobFence fence;
    ScheduleJobForEach(
        fence,
        [](void* userData, unsigned index)
        {
            const auto& w = *static_cast<const AnimatorBlocks*>(userData);
            const BlockRange& block = w.blocks[index];
            for (uint32_t i = block.startIndex; i < block.startIndex + block.rangeSize; ++i)
                Body(*w.animators[i]);
        },
        &work, jobs);
    SyncFence(fence);
}

// Turns a member function into the plain function RunBlocks takes as its template argument, so the
// step is fixed at compile time and the work record needs no callback.
template <void (Animator::*Step)()> void CallStep(Animator& animator)
{
    (animator.*Step)();
}

// Runs a member over the Animators as one job group and waits. The steps of
// different Animators touch disjoint state, so how the group is cut into jobs
// changes no result.
template <void (Animator::*Step)()> void RunJobGroup(dynamic_array<Animator*>& animators)
{
    if (animators.empty())
        return;
    AnimatorBlocks work;
    work.animators = animators.data();
    const int32_t jobs = ConfigureBlockRangesWithMinIndicesPerJob(work.blocks, static_cast<int32_t>(animators.size()), kMinAnimatorsPerJob);
    RunBlocks<&CallStep<Step>>(work, jobs);
}

// Animators without a game object give null. They share that key, so the write-back group puts
// them together in one job.
const TransformHierarchy* HierarchyOf(const Animator& animator)
{
    const GameObject* gameObject = animator.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetTransform().GetHierarchy() : nullptr;
}

// The write-back's transform writes happen in its jobs, and jobs that run at
// the same time must write into different transform hierarchies. The
// Animators are reordered so that those below one root are adjacent, in pass
// order (their writes may overlap, and the last must win as on one thread).
// Animators of different hierarchies touch disjoint transforms, so their order
// among each other changes nothing.
void OrderByHierarchy(dynamic_array<Animator*>& animators)
{
    // The hierarchy is looked up once per Animator rather than at each comparison. The original
    // index breaks ties, because std::sort alone does not keep equal elements in order.
    struct Keyed
    {
        const TransformHierarchy* hierarchy;
        uint32_t order;
        Animator* animator;
    };
    dynamic_array<Keyed> keyed(MemLabel::TempAlloc);
    keyed.reserve(animators.size());
    for (size_t i = 0; i < animators.size(); ++i)
        keyed.push_back(Keyed{HierarchyOf(*animators[i]), static_cast<uint32_t>(i), animators[i]});
    // std::less gives a total order even for unrelated pointers, which the built-in < does not
    // promise. With h1 before h2, the input A(h2), B(h1), C(h2) becomes B, A, C: A stays ahead of
    // C.
    std::sort(keyed.begin(), keyed.end(),
              [](const Keyed& a, const Keyed& b) {
                  return a.hierarchy != b.hierarchy ? std::less<const TransformHierarchy*>()(a.hierarchy, b.hierarchy) : a.order < b.order;
              });
    for (size_t i = 0; i < keyed.size(); ++i)
        animators[i] = keyed[i].animator;
}

// Compute and write run back to back in one job. WriteBackTransforms also drops
// m_WriteBackPending, so the main thread's later loop over the visible Animators passes these by.
void WriteBackJob(Animator& animator)
{
    animator.WriteBackStep();
    animator.WriteBackTransforms();
}

// The write-back group: blocks as RunJobGroup's over the Animators ordered by
// hierarchy, each end moved on past the Animators of its last hierarchy, so no
// two jobs share one.
void RunWriteBackGroup(dynamic_array<Animator*>& animators)
{
    if (animators.empty())
        return;
    // Must come before the blocks are cut: the loop below compares neighbours, so it finds a
    // shared hierarchy only when its Animators are adjacent.
    OrderByHierarchy(animators);
    const auto count = static_cast<uint32_t>(animators.size());
    BlockRange even[16];
    const int32_t evenJobs = ConfigureBlockRangesWithMinIndicesPerJob(even, static_cast<int32_t>(count), kMinAnimatorsPerJob);
    AnimatorBlocks work;
    work.animators = animators.data();
    int32_t jobs = 0;
    // Each block starts where the last one ended, so a stretched block shortens or swallows those
    // after it. Take 12 Animators, even blocks of 4, and entries 3 to 8 sharing a hierarchy. The
    // first end moves from 4 to 9, the second block is max(10, 8) = 10, so 9 to 10, and the third
    // runs from 10 to 12. If a stretched block reaches the count, the loop stops with fewer jobs.
    for (uint32_t start = 0, j = 0; start < count && j < static_cast<uint32_t>(evenJobs); ++j)
    {
        // The start + 1 keeps a block from being empty or negative when an earlier block was
        // stretched past this even block's end.
        uint32_t end = std::max(start + 1, even[j].startIndex + even[j].rangeSize);
        while (end < count && HierarchyOf(*animators[end]) == HierarchyOf(*animators[end - 1]))
            ++end;
        work.blocks[jobs++] = BlockRange{start, end - start, 0};
        start = end;
    }
    RunBlocks<&WriteBackJob>(work, jobs);
}

// The first entry's record speaks for the whole pass, and an empty list or a missing record gives
// a step of 0. The difference is taken before narrowing to float, so a large running time costs
// the step no extra precision.
float PassDeltaTime(const DirectorBindingList& entries)
{
    if (entries.empty() || entries[0].record == nullptr)
        return 0.0f;
    const FrameData& frame = entries[0].record->m_FrameData;
    return static_cast<float>(frame.m_Time - frame.m_LastTime);
}
} // namespace

AnimationPlayable* Animator::GetRootAnimationPlayable() const
{
    if (!m_BoundPlayable.IsValid())
        return nullptr;
    // Null as well when the bound playable is of another kind, so callers must test the result
    // even if the binding is valid.
    return dynamic_cast<AnimationPlayable*>(m_BoundPlayable.record->playable);
}

// Rebuilds from nothing: the old state is released first, and without binding memory the function
// stops there. m_EvaluationOutput then stays null, which is what the update and write-back steps
// test before doing any work.
void Animator::BuildEvaluationState(const AnimationSetBindings& set, bool handToBoundPlayable)
{
    ReleaseEvaluationState();
    if (m_BindingOutput == nullptr || m_BindingOutput->memory == nullptr)
        return;
    const AnimatorMemory& memory = *m_BindingOutput->memory;
    // Maps and clips are paired by index, so a set made for a different number of clips cannot be
    // matched. In that case no entries are made and the binding count handed on is 0.
    if (set.clipMaps.size() == m_AnimationClips.size())
    {
        for (size_t i = 0; i < set.clipMaps.size(); ++i)
        {
            const ClipBindingMaps& maps = set.clipMaps[i];
            AnimationClipBindingEntry entry{};
            entry.clip = m_AnimationClips[i];
            entry.clipIndex = static_cast<int32_t>(i);
            // The entries point into the set's arrays without copying them. The set must therefore
            // stay alive and unresized until ReleaseEvaluationState clears the entries.
            entry.binding.m_PositionCurves = const_cast<int16_t*>(maps.positions.data());
            entry.binding.m_QuaternionCurves = const_cast<int16_t*>(maps.rotations.data());
            entry.binding.m_EulerCurves = const_cast<int16_t*>(maps.eulers.data());
            entry.binding.m_RotationOrders = const_cast<int16_t*>(maps.eulerOrders.data());
            entry.binding.m_ScaleCurves = const_cast<int16_t*>(maps.scales.data());
            entry.binding.m_FloatCurves = const_cast<int16_t*>(maps.floats.data());
            entry.binding.m_IntegerCurves = const_cast<int16_t*>(maps.objects.data());
            m_ClipBindingEntries.push_back(entry);
        }
    }
    m_EvaluationConstants = AnimationEvaluationConstants{};
    // Taken after the loop has finished, since push_back may move the array and leave an earlier
    // pointer dangling.
    m_EvaluationConstants.clipBindings = m_ClipBindingEntries.data();
    m_EvaluationConstants.clipBindingCount = static_cast<uint32_t>(m_ClipBindingEntries.size());
    m_EvaluationConstants.bindingsCarryIndices = true;
    m_EvaluationConstants.layout = memory.layout;
    m_EvaluationConstants.defaults = memory.defaults;
    // Without an avatar the clips' own motion or root curves give the
    // Animator a root motion record.
    m_EvaluationConstants.rootMotion = set.hasRootMotion;
    for (AnimationClip* clip : m_AnimationClips)
        if (const vorbelt::ClipConstant* runtime = clip != nullptr ? clip->GetRuntimeClip() : nullptr)
            m_EvaluationConstants.rootMotion = m_EvaluationConstants.rootMotion || ClipCarriesRootCurve(*runtime);
    m_EvaluationConstants.singlePass = true;
    // A human avatar runs the human passes; its human bones take no curves.
    const vorbelt::AvatarConstant* avatar = m_AvatarConstant;
    m_EvaluationConstants.avatar = avatar;
    m_EvaluationConstants.skeletonValueMap = memory.skeletonValueMap;
    m_EvaluationConstants.humanoid = avatar != nullptr && vorbelt::AvatarIsHuman(*avatar);
    // Cleared after the clip scan, so a human avatar wins over any root curve found there.
    // UpdateAnimatorController tests for either flag and so still reads a humanoid's motion
    // record.
    if (m_EvaluationConstants.humanoid)
        m_EvaluationConstants.rootMotion = false;
    m_EvaluationOutput = vorbelt::NewPlayableEvalOutput(*memory.layout, m_EvaluationConstants.rootMotion, m_EvaluationConstants.humanoid,
                                                        true, m_AvatarAllocator);
    // Starts the values from the defaults, so that anything read before the first evaluation is a
    // defined pose.
    if (m_EvaluationOutput != nullptr)
        vorbelt::CopyValueArray(*memory.defaults, *m_EvaluationOutput->m_Values);
    if (m_AvatarResult != nullptr && m_EvaluationOutput != nullptr)
    {
        // The result borrows these three from the output and does not own them.
        // ReleaseEvaluationState sets them back to null before the output is freed.
        m_AvatarResult->m_Values = m_EvaluationOutput->m_Values;
        m_AvatarResult->m_ValueMask = m_EvaluationOutput->m_ValueMask;
        m_AvatarResult->m_RootMotion = m_EvaluationOutput->m_RootMotion;
    }
    if (handToBoundPlayable)
        HandEvaluationConstants();
    StoreAvatarRoot(true);
    // Lets an invisible Animator with culling mode 2 through its first update in RunPasses.
    m_FirstEval = true;
}

// UpdateAnimatorController makes the same two calls when the root's stale flags are set, so
// handing over here spares the first evaluation that work.
void Animator::HandEvaluationConstants()
{
    if (m_BindingOutput == nullptr || m_BindingOutput->memory == nullptr)
        return;
    if (AnimationPlayable* root = GetRootAnimationPlayable())
    {
        AnimationPlayable::AllocateBindingsRecursive(*root, m_EvaluationConstants);
        root->BindEvaluationConstants(m_EvaluationConstants, nullptr);
    }
}

void Animator::CreateAvatarRecords(const vorbelt::AvatarConstant& avatar)
{
    // The four pointers are overwritten without freeing what they held, so earlier records must
    // have gone through FreeAvatarRecords.
    m_AvatarInput = vorbelt::NewAvatarFrameInput(m_AvatarAllocator);
    m_AvatarState = vorbelt::NewAvatarState(m_AvatarAllocator);
    m_AvatarScratch = vorbelt::NewAvatarScratch(avatar, m_AvatarAllocator);
    m_AvatarResult = vorbelt::NewAvatarResult(avatar, true, m_AvatarAllocator);
    // Sized here: the write-back job only fills them.
    const uint32_t count = avatar.m_AvatarSkeleton.IsNull() ? 0 : avatar.m_AvatarSkeleton->m_NodeCount;
    m_SkeletonLocalPose.resize_initialized(count, vorbelt::TRS::Identity());
    m_SkeletonGlobalPose.resize_initialized(count, vorbelt::TRS::Identity());
    m_SkeletonPoseOutputReady = false;
}

// After the evaluation state released what the result borrowed.
void Animator::FreeAvatarRecords()
{
    vorbelt::FreeAvatarResult(m_AvatarResult, m_AvatarAllocator);
    vorbelt::FreeAvatarScratch(m_AvatarScratch, m_AvatarAllocator);
    vorbelt::FreeAvatarState(m_AvatarState, m_AvatarAllocator);
    vorbelt::FreeAvatarFrameInput(m_AvatarInput, m_AvatarAllocator);
    // Null is how the rest of the class recognises an Animator without avatar records; the root
    // pose accessors test m_AvatarState for it.
    m_AvatarResult = nullptr;
    m_AvatarScratch = nullptr;
    m_AvatarState = nullptr;
    m_AvatarInput = nullptr;
}

// Takes the world pose of the game object as the avatar's root. With withScale false, the scale
// stored earlier stays as it was.
void Animator::StoreAvatarRoot(bool withScale)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (m_AvatarState == nullptr || gameObject == nullptr)
        return;
    const Transform& transform = gameObject->GetTransform();
    SetAvatarRootPose(transform.GetPosition(), transform.GetRotation());
    if (withScale)
    {
        const Vector3f scale = transform.GetLossyScale();
        m_AvatarState->m_AvatarX.s = {scale.x, scale.y, scale.z, 1.0f};
    }
}

Vector3f Animator::AvatarRootPosition() const
{
    if (m_AvatarState == nullptr)
        return Vector3f(0, 0, 0);
    const vorbelt::float4& t = m_AvatarState->m_AvatarX.t;
    return Vector3f(t.x, t.y, t.z);
}

Quaternionf Animator::AvatarRootRotation() const
{
    if (m_AvatarState == nullptr)
        return Quaternionf::identity();
    const vorbelt::float4& q = m_AvatarState->m_AvatarX.q;
    return NormalizedOrIdentity(Quaternionf(q.x, q.y, q.z, q.w));
}

// Normalized on the way in because each step multiplies a small turn onto the stored rotation;
// rounding errors would otherwise build up over many frames. The scale is left untouched.
void Animator::SetAvatarRootPose(const Vector3f& position, const Quaternionf& rotation)
{
    if (m_AvatarState == nullptr)
        return;
    const Quaternionf q = NormalizedOrIdentity(rotation);
    m_AvatarState->m_AvatarX.t = {position.x, position.y, position.z, 0.0f};
    m_AvatarState->m_AvatarX.q = {q.x, q.y, q.z, q.w};
}

void Animator::ReleaseEvaluationState()
{
    // A job behind this fence may still be reading the poses, so it has to finish before anything
    // is taken down.
    SyncFence(m_EvaluationFence);
    // The playables let go of their bindings while the constants and clip entries they were given
    // still exist; those are cleared further down.
    if (AnimationPlayable* root = GetRootAnimationPlayable())
        AnimationPlayable::ReleaseBindingsRecursive(*root);
    if (m_AvatarResult != nullptr)
        m_AvatarResult->m_Values = nullptr, m_AvatarResult->m_ValueMask = nullptr, m_AvatarResult->m_RootMotion = nullptr;
    m_IKActive = m_GoalsFromPose = false;
    vorbelt::FreePlayableEvalOutput(m_EvaluationOutput, m_AvatarAllocator);
    m_EvaluationOutput = nullptr;
    m_ClipBindingEntries.clear();
    m_SkeletonPoseOutputReady = false;
    m_EvaluationConstants = AnimationEvaluationConstants{};
    // If an event handler causes this release, the loop in FireAnimationEvents sees the size drop
    // to 0 and ends.
    m_PendingEvents.clear();
}

// Runs as a job for one Animator: evaluates the graph, turns the motion record into a world-space
// step and gathers events. It moves the stored avatar root but not the Transform, which waits for
// ApplyRootMotion on the main thread.
void Animator::UpdateAnimatorController()
{
    if (!m_AvatarDataSetReady || m_BindingOutput == nullptr || m_EvaluationOutput == nullptr)
        return;
    // Cleared before the root is looked up, so an Animator that has lost its graph reports no
    // motion instead of repeating its last step.
    m_RootMotion.deltaPosition = m_RootMotion.velocity = m_RootMotion.angularVelocity = Vector3f(0, 0, 0);
    m_RootMotion.deltaRotation = Quaternionf::identity();
    AnimationPlayable* root = GetRootAnimationPlayable();
    if (root == nullptr)
        return;

    AnimationEvaluationInput input;
    input.deltaTime = m_PassDeltaTime;
    input.linearVelocityBlending = m_LinearVelocityBlending;
    AnimationEvaluationOutput output{m_EvaluationOutput, 0};
    // Stale constants or bindings are renewed before evaluating, since ProcessAnimation would
    // otherwise work with those of an earlier state.
    if (root->m_ConstantsStale)
        root->BindEvaluationConstants(m_EvaluationConstants, nullptr);
    if (root->m_BindingsStale)
        AnimationPlayable::AllocateBindingsRecursive(*root, m_EvaluationConstants);
    AnimationPlayable::PrepareOutput(m_EvaluationConstants, input, output);
    root->ProcessAnimation(m_EvaluationConstants, input, output);
    AnimationPlayable::FinishOutput(m_EvaluationConstants, input, output);

    const bool humanoid = IsHumanoidEvaluation();
    if ((m_EvaluationConstants.rootMotion || humanoid) && m_EvaluationOutput->m_RootMotion != nullptr)
    {
        const vorbelt::RootMotionOutput& record = *m_EvaluationOutput->m_RootMotion;
        // Scales a humanoid's linear motion to its body; the turn is an angle and is not scaled.
        // With a body scale of 0.9, a recorded speed of 2 becomes 1.8, and over a record time of
        // 0.5 the root moves 0.9.
        const float humanScale = humanoid ? m_EvaluationConstants.avatar->m_HumanData->m_BodyScale : 1.0f;
        // The rotation from before this step. The record's velocities are relative to the root,
        // and this turns them into world space.
        const Quaternionf rotation = AvatarRootRotation();
        const Vector3f velocity = Vector3f(record.m_Velocity.x, record.m_Velocity.y, record.m_Velocity.z) * humanScale;
        m_RootMotion.velocity = Rotate(rotation, velocity);
        m_RootMotion.deltaPosition = Rotate(rotation, velocity * record.m_DeltaTime);
        // Turn velocity times time is a rotation vector: its direction is the axis and its length
        // the angle. A turn of (0, 1.5, 0) over 0.02 gives (0, 0.03, 0). The resulting
        // deltaRotation stays relative to the root, while angularVelocity below is in world space.
        const vorbelt::float4 turn{record.m_TurnVelocity.x * record.m_DeltaTime, record.m_TurnVelocity.y * record.m_DeltaTime,
                                   record.m_TurnVelocity.z * record.m_DeltaTime, 0.0f};
        const vorbelt::float4 q = vorbelt::QuatFromRotationVector(turn);
        m_RootMotion.deltaRotation = NormalizedOrIdentity(Quaternionf(q.x, q.y, q.z, q.w));
        m_RootMotion.angularVelocity =
            Rotate(rotation, Vector3f(record.m_TurnVelocity.x, record.m_TurnVelocity.y, record.m_TurnVelocity.z));
        // The position delta is already in world space and is added. The turn is relative to the
        // root and is multiplied on the right. The body and pivot values below are read back after
        // this, so they hold the new pose.
        SetAvatarRootPose(AvatarRootPosition() + m_RootMotion.deltaPosition, Multiply(rotation, m_RootMotion.deltaRotation));
        m_RootMotion.bodyPosition = m_RootMotion.pivotPosition = AvatarRootPosition();
        m_RootMotion.bodyRotation = AvatarRootRotation();
    }
    // Hands the evaluated muscles and the step length to the avatar records, from which
    // EvaluateAvatarStep solves the pose later in the pass.
    if (humanoid && m_EvaluationOutput->m_HumanPose != nullptr)
    {
        vorbelt::CopyMusclePose(*m_AvatarResult->m_HumanPose, *m_EvaluationOutput->m_HumanPose);
        m_AvatarInput->m_DeltaTime = m_PassDeltaTime;
    }
    // The flag is up while FireAnimationEvents walks this list. A handler that leads back into an
    // update must not append to it, as that could move the storage being walked.
    if ((m_RuntimeFlags & kFiringEvents) == 0)
        root->CollectAnimationEvents(m_PendingEvents, 1.0f);
}

// Offers the motion to scripts and state behaviours first, then to a built-in receiver, and moves
// the Transform itself if none of them took it. Curves bound to the root transform come last and
// override the result.
void Animator::ApplyRootMotion()
{
    RuntimeFlagScope scope(m_RuntimeFlags, kApplyingRootMotion);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    Transform& transform = gameObject->GetTransform();
    // A recording played back places the root from its memory; no script
    // takes the motion and none is applied.
    if (m_RecorderMode == kRecorderPlayback)
    {
        if (m_ApplyRootMotion)
            transform.SetPositionAndRotation(AvatarRootPosition(), AvatarRootRotation());
        if (m_BindingOutput != nullptr && m_EvaluationOutput != nullptr && HasRootTransformBinding(*m_BindingOutput, m_ApplyRootMotion))
            WriteRootTransformBindings(*m_BindingOutput, *m_EvaluationOutput->m_Values, transform, m_ApplyRootMotion);
        return;
    }
    bool handled = false;
    if (AnyComponentHandles(*gameObject, kOnAnimatorMove))
    {
        MessageData data;
        gameObject->SendMessage(kOnAnimatorMove, data);
        handled = true;
    }
    // The send stands on the left of ||, so the behaviours get the message even when a component
    // has already handled the move. Swapped, short-circuiting would skip them.
    handled = SendStateMachineBehaviourMessages(kMoveMessage) || handled;
    // Tested after the messages, because a script may have torn down the bindings or the
    // evaluation output that the rest reads.
    if (!m_AvatarDataSetReady || m_BindingOutput == nullptr || m_EvaluationOutput == nullptr)
        return;
    if (m_ApplyRootMotion && !handled)
    {
        RootMotionData motion;
        // The receiver gets a position step but an absolute target rotation, and reports through
        // didApply whether it moved the object.
        motion.deltaPosition = m_RootMotion.deltaPosition;
        motion.targetRotation = AvatarRootRotation();
        motion.gravityWeight = m_EvaluationOutput->m_RootMotion != nullptr ? m_EvaluationOutput->m_RootMotion->m_GravityWeight : 0.0f;
        MessageData data;
        data.SetData(&motion, &PseudoTypes::RootMotionData);
        gameObject->SendMessage(kOnAnimatorMoveBuiltin, data);
        // Without motion the Transform is not written, so an idle Animator does not pull back an
        // object moved by other means.
        if (!motion.didApply && (!IsZero(m_RootMotion.velocity) || !IsZero(m_RootMotion.angularVelocity)))
            transform.SetPositionAndRotation(AvatarRootPosition(), AvatarRootRotation());
    }
    if (HasRootTransformBinding(*m_BindingOutput, m_ApplyRootMotion))
    {
        WriteRootTransformBindings(*m_BindingOutput, *m_EvaluationOutput->m_Values, transform, m_ApplyRootMotion);
        // The curves have moved the Transform, so the stored root follows it; otherwise the next
        // step would continue from the pose before the curves.
        SetAvatarRootPose(transform.GetPosition(), transform.GetRotation());
    }
}

// The union of the controllers' IK layer indices in the order first met, each listed once.
// Controllers with IK layers {0, 2} and {1, 2} give 0, 2, 1. RunPasses uses the position in this
// list as the pass number, not the layer index.
dynamic_array<int32_t> Animator::IKLayers() const
{
    dynamic_array<int32_t> layers(MemLabel::TempAlloc);
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
    {
        const vorbelt::ControllerConstant* constant = playable->IsValid() ? playable->GetMemory().m_ControllerConstant : nullptr;
        if (constant == nullptr)
            continue;
        for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
            if (constant->m_LayerArray[l]->m_PlayableFlag != 0 &&
                std::find(layers.begin(), layers.end(), static_cast<int32_t>(l)) == layers.end())
                layers.push_back(static_cast<int32_t>(l));
    }
    return layers;
}

// Unlike the move message, nobody takes this one over: components and state behaviours both
// receive it.
void Animator::SendIKMessages(int32_t layer)
{
    RuntimeFlagScope scope(m_RuntimeFlags, kInIKPass);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (AnyComponentHandles(*gameObject, kOnAnimatorIK))
    {
        MessageData data;
        data.SetData(layer, &PseudoTypes::Int);
        gameObject->SendMessage(kOnAnimatorIK, data);
    }
    SendStateMachineBehaviourMessages(kIKMessage);
}

// Solves from the muscles last copied by UpdateAnimatorController, so a pass that evaluates
// without updating solves the previous pose again.
void Animator::EvaluateAvatarStep()
{
    if (!IsHumanoidEvaluation() || !m_AvatarDataSetReady)
        return;
    vorbelt::HumanPassSolve(*m_EvaluationConstants.avatar, *m_AvatarInput, *m_AvatarResult, *m_AvatarState, *m_AvatarScratch, true);
}

// Runs once per IK pass on the same result, so each pass builds on the one before it.
// m_GoalsFromPose stays set through all of them and RunPasses clears it afterwards.
void Animator::IKStep()
{
    if (!IsHumanoidEvaluation() || !m_AvatarDataSetReady || !m_IKActive)
        return;
    vorbelt::HumanPassIK(*m_EvaluationConstants.avatar, *m_AvatarResult, *m_AvatarState, *m_AvatarScratch, m_GoalsFromPose);
}

void Animator::WriteBackStep()
{
    if (!m_WriteBackPending || !m_AvatarDataSetReady || m_BindingOutput == nullptr || m_EvaluationOutput == nullptr)
        return;
    const vorbelt::AvatarConstant* avatar = m_EvaluationConstants.avatar;
    const bool humanoid = IsHumanoidEvaluation();
    // Comes before the skeleton work, because the avatar pose copied below is what the retarget
    // produces.
    if (humanoid)
        vorbelt::HumanPassRetarget(*avatar, *m_AvatarResult, *m_AvatarState, *m_AvatarScratch);
    const AnimatorMemory& memory = *m_BindingOutput->memory;
    // With a transform hierarchy the values go straight to the Transforms, so no skeleton pose is
    // built. m_SkeletonPoseOutputReady then stays false.
    if (m_HasTransformHierarchy || m_AvatarState == nullptr || memory.skeletonValueMap == nullptr)
        return;
    // The skeleton pose from the values; a human avatar's human bones come
    // from its retarget, every other node keeps the default pose's parts the
    // values lack.
    const vorbelt::SkeletonConstant& skeleton = *avatar->m_AvatarSkeleton;
    // Bounded by both the skeleton and the value map: a skeleton of 60 nodes with a map of 55
    // fills 55 and reads past the end of neither.
    const uint32_t count = std::min(skeleton.m_NodeCount, memory.skeletonNodeCount);
    const vorbelt::SkeletonPose* defaultPose = GetAvatarDefaultPose(*avatar);
    // The two poses are views of the member arrays, so the results outlast this call for
    // WriteBackTransforms to use.
    vorbelt::SkeletonPose local{count, {}};
    local.m_X.Set(m_SkeletonLocalPose.data());
    vorbelt::SkeletonPose global{count, {}};
    global.m_X.Set(m_SkeletonGlobalPose.data());
    // Copied before the values are applied: the call below leaves human bones alone, so they keep
    // the retargeted pose.
    if (humanoid && m_AvatarResult->m_AvatarPose != nullptr)
        vorbelt::PoseCopy(*m_AvatarResult->m_AvatarPose, local);
    if (defaultPose != nullptr)
        vorbelt::SkeletonPoseFromValues(count, *defaultPose, *m_EvaluationOutput->m_Values, memory.skeletonValueMap, local,
                                        humanoid ? avatar->m_AvatarToHuman.begin() : nullptr, humanoid ? 1 : 0);
    // Set after the values, which could overwrite node 0, and before the global pass, which
    // carries the root's pose down to every other node.
    if (!humanoid)
        local.m_X[0] = m_AvatarState->m_AvatarX;
    vorbelt::PoseLocalToGlobal(skeleton, local, global);
    m_SkeletonPoseOutputReady = true;
}

void Animator::WriteBackTransforms()
{
    if (!m_WriteBackPending)
        return;
    // Dropped before the other tests, so an Animator that cannot write does not stay pending into
    // a later frame. It also makes a second call in the same frame do nothing.
    m_WriteBackPending = false;
    if (!m_AvatarDataSetReady || m_BindingOutput == nullptr || m_EvaluationOutput == nullptr)
        return;
    if (!m_HasTransformHierarchy)
    {
        if (m_SkeletonPoseOutputReady && m_AvatarBindings != nullptr)
        {
            vorbelt::SkeletonPose global{static_cast<uint32_t>(m_SkeletonGlobalPose.size()), {}};
            global.m_X.Set(m_SkeletonGlobalPose.data());
            WriteExposedTransforms(*m_BindingOutput, m_AvatarState->m_AvatarX, global, *m_AvatarBindings);
        }
        return;
    }
    // The retargeted skeleton goes first, so a curve bound to the same Transform is written after
    // it and wins.
    if (IsHumanoidEvaluation() && m_AvatarResult->m_AvatarPose != nullptr && m_AvatarBindings != nullptr)
        WriteSkeletonTransforms(*m_AvatarBindings, *m_AvatarResult->m_AvatarPose, 1);
    GameObject* gameObject = GetGameObjectPtr();
    WriteTransformBindings(*m_BindingOutput, *m_EvaluationOutput->m_Values, gameObject != nullptr ? &gameObject->GetTransform() : nullptr);
}

void Animator::WriteAnimatorResults(float deltaTime, float unscaledDeltaTime)
{
    RuntimeFlagScope scope(m_RuntimeFlags, kWritingBack);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy() || m_BindingOutput == nullptr || m_EvaluationOutput == nullptr)
        return;
    WriteFloatBindings(*m_BindingOutput, *m_EvaluationOutput->m_Values);
    // Tested again after the float writes, so an Animator that lost its bindings in the meantime
    // gets no object writes.
    if (m_AvatarDataSetReady && m_BindingOutput != nullptr)
    {
        WriteObjectBindings(*m_BindingOutput, *m_EvaluationOutput->m_Values);
        // Sends the change notifications the write-back held back. Coming after the float and
        // object writes, they let listeners see this Animator's complete frame.
        gameObject->GetTransform().FlushPendingChangeNotifications();
    }
    // A step of zero length does not use up the first evaluation. In update mode 2 with a scaled
    // delta of 0 and an unscaled one of 0.016, the step is 0.016 while the world plays, and the
    // flag is cleared.
    const float step = GetEffectiveUpdateMode() == 2 && IsWorldPlayingThisFrame() ? unscaledDeltaTime : deltaTime;
    if (step != 0.0f)
        m_FirstEval = false;
}

void Animator::FireAnimationEvents()
{
    // A nested call from a handler returns here and leaves the list to the outer call, which is
    // still walking it.
    if ((m_RuntimeFlags & kFiringEvents) != 0)
        return;
    RuntimeFlagScope scope(m_RuntimeFlags, kFiringEvents);
    // Collection is off while the flag is set, so the list stays as it is
    // until it is freed below; a torn-down Animator fires nothing more.
    if (m_BoundPlayable.IsValid())
    {
        for (size_t i = 0; i < m_PendingEvents.size(); ++i)
        {
            if (!m_AvatarDataSetReady || m_BindingOutput == nullptr)
                break;
            // Copied, because the handler may release the state and clear the list this request
            // came from.
            const AnimationEventRequest request = m_PendingEvents[i];
            // signbit, unlike a test against zero, also takes a speed of -0.0 as playing
            // backwards.
            FireClipEvents(*request.clip, *this, request, std::signbit(request.speed), request.previousTime, request.time);
        }
    }
    // Freed, not only emptied: the list lives under the frame's job label.
    AnimationEventList freed(MemLabel::TempJobAlloc);
    std::swap(freed, m_PendingEvents);
}

// Picks the Animators that take part, then runs pass A if update is set and pass B if evaluate is
// set. The job groups each wait for their jobs, so the main thread work between them sees finished
// results. forced lifts the enabled test but none of the others.
void Animator::RunPasses(DirectorBindingList& entries, bool update, bool evaluate, bool forced)
{
    const float deltaTime = PassDeltaTime(entries);
    TimeManager* time = GetTimeManager();
    const float unscaled = time != nullptr ? static_cast<float>(time->GetUnscaledDeltaTime()) : 0.0f;
    dynamic_array<Animator*> selected(MemLabel::TempAlloc);
    selected.reserve(entries.size());
    for (DirectorBindingEntry& entry : entries)
    {
        if (entry.player == nullptr || !entry.player->IsDerivedFrom(Animator::GetClassRecordStatic()))
            continue;
        auto* animator = static_cast<Animator*>(entry.player);
        // Bound before the validity test below, since this binding may be what makes the Animator
        // valid.
        if (update && entry.playable != nullptr)
            animator->BindToSourcePlayable(entry.playable, entry.outputPort);
        if (!animator->m_BoundPlayable.IsValid() || animator->m_BoundPlayable.record->playable == nullptr)
            continue;
        if (!forced && !animator->GetEnabled())
            continue;
        if (!animator->IsInitialized())
            continue;
        // Culling mode 2 stops invisible Animators entirely, apart from one still waiting for its
        // first evaluation.
        if (update && animator->m_CullingMode == 2 && !animator->m_Visible && !animator->m_FirstEval)
            continue;
        if (!update && !animator->m_Visible)
            continue;
        selected.push_back(animator);
    }

    if (update)
    {
        for (Animator* animator : selected)
        {
            const bool unscaledMode = animator->GetEffectiveUpdateMode() == 2 && IsWorldPlayingThisFrame();
            animator->m_PassDeltaTime = unscaledMode ? unscaled : deltaTime;
            SyncFence(animator->m_EvaluationFence);
            // Must precede the job group: in playback it replaces m_PassDeltaTime and steps the
            // controller, and the evaluation reads both.
            animator->StepRecorderBeforeUpdate();
            animator->m_SkeletonPoseOutputReady = false;
        }
        RunJobGroup<&Animator::UpdateAnimatorController>(selected);
        {
            // The list holds plain pointers, so no Animator in it may be destroyed by a script
            // while the loop runs.
            DisallowDestructionScope noDestruction;
            for (Animator* animator : selected)
            {
                if (animator->IsInitialized())
                    animator->FireAnimationEvents();
                // Asked a second time because an event handler just before may have torn this
                // Animator down.
                if (animator->IsInitialized())
                    animator->SendStateMachineBehaviourMessages(kEnterExitUpdateMessages);
            }
        }
        // A separate loop, so root motion starts after every Animator's events and state messages
        // have gone out.
        for (Animator* animator : selected)
        {
            if (!animator->IsInitialized())
                continue;
            animator->ApplyRootMotion();
            if (animator->m_ControllerPlayable != nullptr)
                animator->m_ControllerPlayable->AdvanceFirstFrameState();
            // Invisible Animators do not reach WriteAnimatorResults, where the flag is otherwise
            // cleared, so it is cleared here.
            if (!animator->m_Visible && animator->m_PassDeltaTime != 0.0f)
                animator->m_FirstEval = false;
        }
    }
    if (!evaluate)
        return;
    dynamic_array<Animator*> visible(MemLabel::TempAlloc);
    visible.reserve(selected.size());
    dynamic_array<Animator*> humanoids(MemLabel::TempAlloc);
    // Filtered again, as scripts have run since the first selection and may have torn an Animator
    // down.
    for (Animator* animator : selected)
        if (animator->m_Visible && animator->IsInitialized())
        {
            // A skin pose job still reading the last pose finishes first.
            SyncFence(animator->m_EvaluationFence);
            animator->m_WriteBackPending = true;
            visible.push_back(animator);
            if (animator->IsHumanoidEvaluation())
            {
                animator->m_GoalsFromPose = animator->m_IKActive = true;
                humanoids.push_back(animator);
            }
        }
    RunJobGroup<&Animator::EvaluateAvatarStep>(humanoids);
    // One IK pass per IK layer of the controller playables: the scripts'
    // "OnAnimatorIK" and the behaviours' IK message on the main thread, then
    // the humanoids' IK group; without IK layers the group runs once.
    int32_t passes = 0;
    // The largest IK layer count decides. Animators with 1 and 3 IK layers give 3 passes: the
    // first gets its message in pass 0 alone, while the IK group runs for all humanoids in each
    // pass.
    for (Animator* animator : visible)
        passes = std::max(passes, static_cast<int32_t>(animator->IKLayers().size()));
    if (passes == 0)
        RunJobGroup<&Animator::IKStep>(humanoids);
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        for (Animator* animator : visible)
            if (static_cast<size_t>(pass) < animator->IKLayers().size() && animator->IsInitialized())
                animator->SendIKMessages(animator->IKLayers()[static_cast<size_t>(pass)]);
        RunJobGroup<&Animator::IKStep>(humanoids);
    }
    for (Animator* animator : humanoids)
        animator->m_GoalsFromPose = false;
    // The write-back group: a job's Animators compute their poses and write
    // them into their transforms, without notification, while the pose is at
    // hand. An Animator without a pose to compute writes on the main thread: a
    // job would only carry its values to another processor and back for the
    // notifications. So does one with a target outside its own hierarchy,
    // which another job might be writing. The notifications follow on the main
    // thread, in pass order, with WriteAnimatorResults.
    dynamic_array<Animator*> writers(MemLabel::TempAlloc);
    for (Animator* animator : visible)
    {
        GameObject* gameObject = animator->GetGameObjectPtr();
        Transform* transform = gameObject != nullptr ? &gameObject->GetTransform() : nullptr;
        // Done here on the main thread because the target test below and the ordering by hierarchy
        // both read the hierarchy.
        if (transform != nullptr)
            transform->EnsureHierarchy();
        if (transform != nullptr && animator->m_BindingOutput != nullptr &&
            (animator->IsHumanoidEvaluation() || !animator->m_HasTransformHierarchy) &&
            AreTransformTargetsIn(*animator->m_BindingOutput, animator->m_AvatarBindings, transform->GetHierarchy()))
            writers.push_back(animator);
        else
            animator->WriteBackStep();
    }
    RunWriteBackGroup(writers);
    // Writes for the Animators that stayed out of the group; those written in a job are no longer
    // pending and return at once.
    for (Animator* animator : visible)
        animator->WriteBackTransforms();
    DisallowDestructionScope noDestruction;
    // Without an update m_PassDeltaTime is left over from an earlier pass, so the delta of this
    // pass is used instead.
    for (Animator* animator : visible)
        animator->WriteAnimatorResults(update ? animator->m_PassDeltaTime : deltaTime, unscaled);
    for (Animator* animator : visible)
        if (animator->IsInitialized())
            animator->RecordAnimatorFrame(update ? animator->m_PassDeltaTime : deltaTime);
}

// Playing back, the recording's frame sets the controller memory and the
// remainder to it is the step, run here because the prepare step leaves a
// controller in playback alone.
void Animator::StepRecorderBeforeUpdate()
{
    // Recording at negative speed walks back through the recorded frames, so it takes the playback
    // path below.
    const bool backwards = m_RecorderMode == kRecorderRecord && m_Speed < 0.0f;
    // Out of playback the prepare step drives the controller again.
    if (m_RecorderMode != kRecorderPlayback && m_ControllerPlayable != nullptr)
        if (vorbelt::ControllerMemory* memory = m_ControllerPlayable->GetControllerMemory())
            memory->m_InPlayback = false;
    // Uses the pass delta before it is replaced by the remainder below.
    if (backwards)
        PlaybackAnimatorFrame(m_AvatarPlayback.GetCurrentFrameTime() + m_PassDeltaTime);
    if (m_RecorderMode != kRecorderPlayback && !backwards)
        return;
    m_PassDeltaTime = m_PendingPlaybackDelta;
    // Used up once: another update without a new playback time steps by 0.
    m_PendingPlaybackDelta = 0.0f;
    if (m_ControllerPlayable != nullptr && m_ControllerPlayable->IsValid())
        m_ControllerPlayable->UpdateStateMachines(m_PassDeltaTime);
}

void Animator::AnimatorForcedUpdate(Animator& animator)
{
    if (!animator.IsInitialized() || animator.m_PlayRecord == nullptr)
        return;
    // Read before the flag is raised, as the update decision at the end needs the earlier value.
    // The raised flag gets an invisible Animator past the culling test in RunPasses.
    const bool wasFirst = animator.m_FirstEval;
    animator.m_FirstEval = true;
    if (animator.GetRootAnimationPlayable() == nullptr)
        return;
    TimeManager* time = GetTimeManager();
    const float delta = time != nullptr ? time->GetDeltaTime() : 0.0f;
    // Advances the record first, because both the controller's Update and PassDeltaTime read their
    // step from its frame data.
    DirectorManager::AdvanceRecordTime(*animator.m_PlayRecord, delta);
    // Advanced directly, the own controller steps here rather than in the
    // director's prepare walk.
    if (animator.m_ControllerPlayable != nullptr)
        animator.m_ControllerPlayable->Update(animator.m_PlayRecord->m_FrameData, nullptr, true);
    // The entry carries no playable, so RunPasses keeps the present binding instead of binding
    // anew.
    DirectorBindingEntry entry{animator.m_PlayRecord, &animator, 0, nullptr, 0};
    DirectorBindingList entries(MemLabel::TempAlloc);
    entries.push_back(entry);
    RunPasses(entries, animator.m_CullingMode == 2 || wasFirst, true, true);
}
