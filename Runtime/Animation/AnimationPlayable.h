#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Director/Playable.h"
#include "Runtime/Vorbelt/Clip.h"
#include "Runtime/Vorbelt/HumanModel.h"
#include "Runtime/Vorbelt/Memory.h"
#include "Runtime/Vorbelt/StateMachinePlayables.h"

class AnimationClip;
class Animator;

namespace vorbelt
{
struct AvatarConstant;
struct PlayableEvalOutput;
struct ValueArray;
struct ValueArrayConstant;
} // namespace vorbelt

// The state information of a playing state, in the managed layout.
struct AnimatorStateInfo
{
    int32_t m_Name;
    int32_t m_Path;
    int32_t m_FullPath;
    float m_NormalizedTime;
    float m_Length;
    float m_Speed;
    float m_SpeedMultiplier;
    int32_t m_Tag;
    int32_t m_Loop;
};
static_assert(sizeof(AnimatorStateInfo) == 36, "the managed state information is 36 bytes");

// One stretch of one clip played this frame, fired on the main thread.
struct AnimationEventRequest
{
    AnimationClip* clip;
    float time;
    float previousTime;
    AnimatorStateInfo stateInfo;
    int32_t clipInstanceID;
    float clipWeight;
    float speed;
};
static_assert(sizeof(AnimationEventRequest) == 64, "an event request is 64 bytes");

// What a controller's state record tells a clip that is being left.
struct AnimationStateExit
{
    float normalizedTime;
    float exitOffset;
    bool exitOffsetInSeconds;
};

// The clip binding table entry of one clip: where its curves go.
struct AnimationClipBindingEntry
{
    AnimationClip* clip;
    int32_t clipIndex;
    vorbelt::ClipValueBinding binding;
};

// The evaluator's constants for one graph.
struct AnimationEvaluationConstants
{
    const AnimationClipBindingEntry* clipBindings = nullptr;
    uint32_t clipBindingCount = 0;
    bool bindingsCarryIndices = false;
    const vorbelt::ValueArrayConstant* layout = nullptr;
    const vorbelt::ValueArray* defaults = nullptr;
    // The avatar, for its human constant and root motion node; null without.
    const vorbelt::AvatarConstant* avatar = nullptr;
    // Per avatar skeleton node its value indices; null without a skeleton.
    const vorbelt::TransformValueBinding* skeletonValueMap = nullptr;
    bool rootMotion = false;
    bool humanoid = false;
    // Set: workspaces get no second human pose.
    bool singlePass = false;
    bool drivesRoot = false;
};

struct AnimationEvaluationInput
{
    float deltaTime = 0.0f;
    bool linearVelocityBlending = false;
    bool additive = false;
    const vorbelt::MusclePoseMask* bodyMask = nullptr;
    // Values a clip does not animate; null: the constants'.
    const vorbelt::ValueArray* defaults = nullptr;
};

struct AnimationEvaluationOutput
{
    vorbelt::PlayableEvalOutput* workspace = nullptr;
    uint32_t flags = 0;
};

// Takes the motion of the root motion sample x out of the root motion node's
// animated transform in values: the node keeps its place relative to a root
// moved by x. Nothing without a root motion chain of two nodes or more.
void TransferRootMotionNode(const vorbelt::AvatarConstant& avatar, const vorbelt::TransformValueBinding* skeletonValueMap,
                            const vorbelt::TRS& x, vorbelt::ValueArray& values);

class AnimationPlayable;
using AnimationPlayableList = dynamic_array<AnimationPlayable*>;
using AnimationClipList = dynamic_array<AnimationClip*>;
using AnimationEventList = dynamic_array<AnimationEventRequest>;
using AnimationDependencyList = dynamic_array<Object*>;

// The base of the playables that produce animation. Each operation reaches
// the inputs through pass-through playables, so plain forwarding playables may
// sit between animation playables. Graph edits and binding on the main thread;
// ProcessAnimation in the evaluation jobs.
class AnimationPlayable : public Playable
{
public:
    AnimationPlayable();
    ~AnimationPlayable() override;

    virtual void AllocateBindings(const AnimationEvaluationConstants& constants);
    virtual void ProcessAnimation(const AnimationEvaluationConstants& constants, const AnimationEvaluationInput& input,
                                  AnimationEvaluationOutput& output);
    virtual const char* GetTypeName() const;
    virtual void CollectAnimationClips(AnimationClipList& clips);
    virtual void BindEvaluationConstants(const AnimationEvaluationConstants& constants, vorbelt::PlayableEvalOutput* workspace);
    virtual void CollectAnimationEvents(AnimationEventList& events, float weight);
    virtual void CollectControllerPlayables(AnimationPlayableList& playables);
    virtual void DestroyStateMachineBehaviours();
    virtual void ReleaseEvaluationState();
    virtual void CollectDependencies(AnimationDependencyList& dependencies);
    virtual bool NeedsRebind();
    virtual bool IsRootMotionSource();
    virtual bool HasStateMachineBehaviours(Animator* animator);
    virtual AnimationClip* GetAnimationClip() const;
    virtual void SetClipEventFlags(uint32_t flags);
    virtual void ReleaseRecursive(vorbelt::memory::Allocator& allocator);
    virtual void Release(vorbelt::memory::Allocator& allocator);

    ScriptingClassPtr GetScriptClass() const override;
    bool IsOfScriptClass(ScriptingClassPtr klass) const override;
    void OnDestroy() override;
    bool SetInputConnection(Playable* source, int32_t port) override;

    // The first animation playable of input port i through pass-through
    // playables; null for an empty port on the way.
    AnimationPlayable* GetForwardedInput(int32_t port) const;

    static void AllocateBindingsRecursive(AnimationPlayable& playable, const AnimationEvaluationConstants& constants);
    static void ReleaseBindingsRecursive(AnimationPlayable& playable);
    static void PrepareOutput(const AnimationEvaluationConstants& constants, const AnimationEvaluationInput& input,
                              AnimationEvaluationOutput& output);
    static void FinishOutput(const AnimationEvaluationConstants& constants, const AnimationEvaluationInput& input,
                             AnimationEvaluationOutput& output);
    static bool ConnectQuietly(Playable* source, Playable* target, int32_t sourceOutputPort, int32_t targetInputPort);
    static void DisconnectQuietly(Playable& target, int32_t inputPort);

    // Allocates and constructs a playable of the class through the allocator.
    template <class T> static T* CreateThrough(vorbelt::memory::Allocator& allocator, size_t alignment)
    {
        void* memory = allocator.Allocate(sizeof(T), alignment < alignof(T) ? alignof(T) : alignment);
        return memory != nullptr ? new (memory) T() : nullptr;
    }

    bool m_GraphChanged = false;
    vorbelt::memory::VorbeltAllocator m_Allocator{MemLabel::Animation};
    bool m_BindingsAllocated = false;
    bool m_ConstantsStale = false;
    bool m_BindingsStale = false;
    uint32_t m_AssetReference = 0;
    // Set by the state machines on a playable whose pose starts over.
    uint8_t m_ResetMarker = 0;
    // An AnimationClipPlayable: the state machines ask of every input, too
    // often for a dynamic cast.
    bool m_IsClipPlayable = false;
};

// Plays one clip: advances its time in the prepare walk and samples it in the
// evaluation.
class AnimationClipPlayable : public AnimationPlayable
{
public:
    // Flags of m_EventFlags.
    static constexpr uint32_t kEnteredThisUpdate = 1u << 0;
    static constexpr uint32_t kBeingLeft = 1u << 1;
    static constexpr uint32_t kNoEventFlags = 128;

    struct Memory
    {
        virtual ~Memory() = default;
    };

    AnimationClipPlayable();

    static AnimationClipPlayable* Create(vorbelt::memory::Allocator& allocator, size_t alignment);

    void SetClip(AnimationClip* clip);
    AnimationClip* GetAnimationClip() const override { return m_Clip; }
    void SetTime(double time) override;
    double GetTime() const override;
    void SetDuration(double duration) override;
    void PrepareFrame(const FrameData& frameData, Playable* parent) override;
    void AllocateBindings(const AnimationEvaluationConstants& constants) override;
    void OnDestroy() override;
    void ReleaseEvaluationState() override;
    void CollectAnimationClips(AnimationClipList& clips) override;
    void CollectAnimationEvents(AnimationEventList& events, float weight) override;
    void ProcessAnimation(const AnimationEvaluationConstants& constants, const AnimationEvaluationInput& input,
                          AnimationEvaluationOutput& output) override;
    void SetClipEventFlags(uint32_t flags) override { m_EventFlags = flags; }

    Memory m_Memory;
    const vorbelt::ClipConstant* m_RuntimeClip = nullptr;
    const AnimationClipBindingEntry* m_ClipBinding = nullptr;
    vorbelt::ClipMemory* m_ClipMemory = nullptr;
    float m_Time = 0.0f;
    float m_PreviousTime = 0.0f;
    float m_SpeedScale = 1.0f;
    float m_CycleOffset = 0.0f;
    bool m_Mirror = false;
    bool m_WriteDefaultValues = true;
    uint32_t m_AdvanceState = 0;
    uint32_t m_EventFlags = kNoEventFlags;
    const AnimationStateExit* m_StateInfo = nullptr;
    AnimatorStateInfo m_EventStateInfo{};
    AnimationClip* m_Clip = nullptr;
    float m_Speed = 1.0f;
    bool m_AffectsOutput = true;
    bool m_ApplyFootIK = false;
    uint32_t m_LastUpdateId = 0;
    // What a controller's state machine sets for the next evaluation; the
    // controller playable moves it into the fields above after each step.
    vorbelt::ClipPlayableState m_ControllerState{};
};

// Blends its inputs by their port weights.
class AnimationMixerPlayable : public AnimationPlayable
{
public:
    static AnimationMixerPlayable* Create(vorbelt::memory::Allocator& allocator, size_t alignment);
    const char* GetTypeName() const override { return "AnimationMixerPlayable"; }
    void ProcessAnimation(const AnimationEvaluationConstants& constants, const AnimationEvaluationInput& input,
                          AnimationEvaluationOutput& output) override;
};

struct AnimationLayerRecord
{
    bool rootMotion = false;
    bool additive = false;
    const vorbelt::ValueArrayMask* valueMask = nullptr;
    const vorbelt::MusclePoseMask* bodyMask = nullptr;
};

// Stacks its inputs as layers: port 0 at the bottom, each later layer
// overriding or adding by its port weight through its masks.
class AnimationLayerMixerPlayable : public AnimationPlayable
{
public:
    static AnimationLayerMixerPlayable* Create(vorbelt::memory::Allocator& allocator, size_t alignment);
    ~AnimationLayerMixerPlayable() override;

    bool SetInputConnection(Playable* source, int32_t port) override;
    void AllocateBindings(const AnimationEvaluationConstants& constants) override;
    void OnDestroy() override;
    void ReleaseEvaluationState() override;
    void CollectAnimationEvents(AnimationEventList& events, float weight) override;
    void ProcessAnimation(const AnimationEvaluationConstants& constants, const AnimationEvaluationInput& input,
                          AnimationEvaluationOutput& output) override;
    virtual AnimationLayerRecord* GetLayerRecord(int32_t index);
    virtual const AnimationLayerRecord* GetLayerRecord(int32_t index) const;

    dynamic_array<vorbelt::PlayableEvalOutput*> m_LayerWorkspaces{MemLabel::Animation};
    dynamic_array<AnimationLayerRecord> m_Layers{MemLabel::Animation};
    bool m_UseLayerWorkspaces = false;

private:
    void FreeLayerWorkspaces();
};

// Holds a captured pose and plays it back.
class AnimationPosePlayable : public AnimationPlayable
{
public:
    static AnimationPosePlayable* Create(vorbelt::memory::Allocator& allocator, size_t alignment);
    ~AnimationPosePlayable() override;

    void AllocateBindings(const AnimationEvaluationConstants& constants) override;
    void OnDestroy() override;
    void BindEvaluationConstants(const AnimationEvaluationConstants& constants, vorbelt::PlayableEvalOutput* workspace) override;
    void ProcessAnimation(const AnimationEvaluationConstants& constants, const AnimationEvaluationInput& input,
                          AnimationEvaluationOutput& output) override;

    bool m_CapturePending = false;
    vorbelt::PlayableEvalOutput* m_PoseWorkspace = nullptr;

private:
};
