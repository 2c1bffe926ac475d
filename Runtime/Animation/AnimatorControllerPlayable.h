#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Animation/AnimationPlayable.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Vorbelt/StateMachinePlayables.h"

class Animator;
class RuntimeAnimatorController;
namespace vorbelt
{
struct ControllerConstant;
struct ControllerInput;
struct ControllerMemory;
struct ControllerWorkspace;
struct StateMachineConstant;
struct StateMachineMemory;
} // namespace vorbelt

class AnimatorControllerPlayable;

// The controller's behaviour map, answered to
// ControllerQuery(kStateMachineBehaviourMapQuery, &map) with 1: per {state or
// sub-state machine identifier, layer} (sorted, identifiers compared
// unsigned) a run of the index list, whose entries index the playable's
// behaviour instances.
struct StateMachineBehaviourRange
{
    uint32_t stateID;
    int32_t layer;
    uint32_t first;
    uint32_t count;
};
static_assert(sizeof(StateMachineBehaviourRange) == 16, "a behaviour map entry is 16 bytes");
struct StateMachineBehaviourMap
{
    const StateMachineBehaviourRange* ranges;
    uint32_t rangeCount;
    const uint32_t* indices;
    uint32_t indexCount;
};
constexpr int32_t kStateMachineBehaviourMapQuery = 1;

// What the state machine step hands to the behaviour messages.
struct AnimatorControllerBehaviourContext
{
    Animator* animator = nullptr;
    AnimatorControllerPlayable* playable = nullptr;
    vorbelt::IStateMachineBehaviourSender* sender = nullptr;
};

// Result codes of the parameter operations (a bit each, so the Animator can
// combine the answers of several controller playables).
enum AnimatorControllerParameterResult : int32_t
{
    kParameterDone = 1,
    kParameterTypeMismatch = 2,
    kParameterNotFound = 4,
    kParameterNoController = 8,
    kParameterDrivenByCurve = 16,
};

// The state machine's view of the controller playable's subgraph: the
// runtime's opaque playables are this system's playables.
class AnimatorControllerGraph final : public vorbelt::StateMachinePlayables
{
public:
    int32_t GetInputCount(const vorbelt::Playable* playable) const override;
    vorbelt::Playable* GetInput(const vorbelt::Playable* playable, int32_t index) const override;
    void SetInputWeight(vorbelt::Playable* playable, int32_t index, float weight) override;
    float GetInputWeight(const vorbelt::Playable* playable, int32_t index) const override;
    void ConnectInput(vorbelt::Playable* source, vorbelt::Playable* destination, int32_t sourceOutput, int32_t destinationInput) override;
    void DisconnectInput(vorbelt::Playable* playable, int32_t index) override;
    void SetResetMarker(vorbelt::Playable* playable) override;
    vorbelt::ClipReference GetClip(const vorbelt::Playable* playable) const override;
    void SetClip(vorbelt::Playable* playable, vorbelt::ClipReference clip) override;
    uint32_t GetMessageCode(const vorbelt::Playable* playable) const override;
    void SetMessageCode(vorbelt::Playable* playable, uint32_t code) override;
    vorbelt::ClipPlayableState* GetClipState(vorbelt::Playable* playable) override;
    const vorbelt::ClipConstant* GetClipConstant(vorbelt::ClipReference clip) const override;
    int32_t GetClipInstanceID(vorbelt::ClipReference clip) const override;
    vorbelt::ClipReference ResolveInstanceID(const int32_t* instanceID) override;
    void SendStateMachineMessage(vorbelt::IStateMachineBehaviourSender& sender, uint64_t pathWord, uint32_t layerIndex,
                                 uint32_t code) override;
};

// The sub-state machine message (32 entry, 64 exit) of the state machine
// step, sent to the behaviours keyed on {identifier, layer}.
bool SendStateMachineMessage(const AnimatorControllerBehaviourContext& context, uint32_t identifier, int32_t layer, int32_t message);

// Plays a runtime animator controller: owns the controller's runtime memory
// and a subgraph of one layer mixer, one transition mixer per layer (current
// and next state mixers of clip playables, and a pose), which the state
// machines drive in the prepare step. Parameter access, graph building and
// behaviour instances on the main thread; Update on a worker when the
// controller allows jobs; ProcessAnimation in the evaluation jobs.
class AnimatorControllerPlayable final : public AnimationPlayable, public vorbelt::IStateMachineBehaviourSender
{
public:
    // The controller's runtime data. Packed (m_PackedMemorySize not 0) the
    // memory is one block of the playable's allocator.
    struct Memory
    {
        virtual ~Memory() = default;
        const vorbelt::ControllerConstant* m_ControllerConstant = nullptr;
        // The per-layer go-to requests and the speed the Animator copies in.
        vorbelt::ControllerInput* m_ControllerBindings = nullptr;
        vorbelt::ControllerMemory* m_ControllerMemory = nullptr;
        vorbelt::ControllerWorkspace* m_ControllerWorkspace = nullptr;
        uint64_t m_PackedMemorySize = 0;
    };

    using BehaviourContext = AnimatorControllerBehaviourContext;

    struct LayerGraph
    {
        AnimationMixerPlayable** mixers = nullptr;
        int32_t count = 0;
    };

    AnimatorControllerPlayable();
    ~AnimatorControllerPlayable() override;

    // Constructs the playable in memory the Animator allocated.
    static AnimatorControllerPlayable* Create(void* memory);

    bool CanRunInJobs() const override { return m_CanRunInJobs; }
    void PrepareFrame(const FrameData& frameData, Playable* parent) override;
    void SetPlayState(uint32_t state) override;
    ScriptingClassPtr GetScriptClass() const override;
    bool IsOfScriptClass(ScriptingClassPtr klass) const override;
    void OnDestroy() override;
    const char* GetTypeName() const override { return "AnimatorControllerPlayable"; }
    void ProcessAnimation(const AnimationEvaluationConstants& constants, const AnimationEvaluationInput& input,
                          AnimationEvaluationOutput& output) override;
    void CollectAnimationClips(AnimationClipList& clips) override;
    void BindEvaluationConstants(const AnimationEvaluationConstants& constants, vorbelt::PlayableEvalOutput* workspace) override;
    void CollectControllerPlayables(AnimationPlayableList& playables) override;
    void DestroyStateMachineBehaviours() override;
    void ReleaseEvaluationState() override;
    void CollectDependencies(AnimationDependencyList& dependencies) override;
    bool HasStateMachineBehaviours(Animator* animator) override;
    AnimationClip* GetAnimationClip() const override { return nullptr; }
    RuntimeAnimatorController* GetController() const { return m_Controller; }
    void Release(vorbelt::memory::Allocator& allocator) override;

    // Parameters by name hash; AnimatorControllerParameterResult.
    int32_t GetFloat(int32_t id, float& value) const;
    int32_t SetFloat(int32_t id, float value);
    int32_t GetInteger(int32_t id, int32_t& value) const;
    int32_t SetInteger(int32_t id, int32_t value);
    int32_t GetBool(int32_t id, bool& value) const;
    int32_t SetBool(int32_t id, bool value);
    int32_t ResetTrigger(int32_t id) { return SetBool(id, false); }
    int32_t SetTrigger(int32_t id) { return SetBool(id, true); }

    bool HasBehaviourInstances() const override { return !m_StateMachineBehaviours.empty(); }
    const void* GetBehaviourInstances() const override { return &m_StateMachineBehaviours; }
    int32_t ControllerQuery(int32_t query, void* data) override;
    bool IsValid() const override { return m_Memory.m_ControllerMemory != nullptr; }

    void SetController(RuntimeAnimatorController* controller);
    void ResetController();
    void BuildGraph();
    void CheckControllerConstant();
    void Update(const FrameData& frameData, Playable* parent, bool forced);
    void UpdateStateMachines(float deltaTime);
    void AdvanceFirstFrameState();
    void PackMemory();
    void RestoreMemory(const vorbelt::ControllerMemory& source);

    int32_t GetLayerCount() const;
    bool IsValidLayerIndex(int32_t layer) const;
    bool IsLayerInTransition(int32_t layer) const;
    const vorbelt::StateMachineConstant* GetLayerStateMachineConstant(int32_t layer) const;
    vorbelt::StateMachineMemory* GetLayerStateMachineMemory(int32_t layer) const;
    bool GetStateInfo(int32_t layer, uint32_t stateIndex, AnimatorStateInfo& info) const;
    // which: 0 current, 1 next (only in a transition), 2 interrupted.
    bool GetAnimatorStateInfo(int32_t layer, int32_t which, AnimatorStateInfo& info) const;

    const Memory& GetMemory() const { return m_Memory; }
    vorbelt::ControllerMemory* GetControllerMemory() const { return m_Memory.m_ControllerMemory; }
    vorbelt::ControllerInput* GetControllerInput() const { return m_Memory.m_ControllerBindings; }
    vorbelt::ControllerWorkspace* GetControllerWorkspace() const { return m_Memory.m_ControllerWorkspace; }
    const dynamic_array<InstanceID>& GetStateMachineBehaviours() const { return m_StateMachineBehaviours; }
    const BehaviourContext& GetBehaviourContext() const { return m_BehaviourContext; }
    AnimationLayerMixerPlayable* GetLayerMixer() const;
    // The transition mixer of a layer's state machine, or null.
    AnimationMixerPlayable* GetLayerTransitionMixer(int32_t layer) const;

    // A restored memory read in place from its block (see RestoreMemory).
    bool IsMemoryRestored() const { return m_MemoryRestored; }

private:
    void FreeLayerGraph();
    void FreeRuntimeData();
    int32_t FindParameter(int32_t id, uint32_t& type, uint32_t& index) const;
    bool IsDrivenByCurve(uint32_t valueIndex) const;
    void ApplyClipStates();

    RuntimeAnimatorController* m_Controller = nullptr;
    Memory m_Memory;
    dynamic_array<InstanceID> m_StateMachineBehaviours{MemLabel::DynamicArray};
    // The controller the behaviour instances were made for.
    InstanceID m_BehavioursControllerID = 0;
    BehaviourContext m_BehaviourContext;
    // The subgraph's top, input 0 while it is connected.
    AnimationLayerMixerPlayable* m_LayerMixer = nullptr;
    LayerGraph* m_LayerGraph = nullptr;
    int32_t m_LayerCount = 0;
    bool m_CanRunInJobs = true;
    bool m_MemoryRestored = false;
    AnimatorControllerGraph m_Graph;
    // Per motion set of each state machine its transition mixer; a state
    // machine's output points at its motion sets' run.
    dynamic_array<vorbelt::Playable*> m_TransitionMixers{MemLabel::Animation};
    dynamic_array<uint32_t> m_TransitionMixerOffsets{MemLabel::Animation};
    // The controller's clips by clip index, resolved at each step.
    dynamic_array<vorbelt::ClipReference> m_Clips{MemLabel::Animation};
};
