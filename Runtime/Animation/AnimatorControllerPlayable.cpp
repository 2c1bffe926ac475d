/*
 * Runs an animator controller inside the playable graph. ResetController turns the controller's
 * constant into input, memory and workspace blocks, and BuildGraph hangs one mixer tree per layer
 * under a layer mixer at port 0. On a frame, Update evaluates the state machines, which reach the
 * playables through AnimatorControllerGraph and leave their results in the clip playables'
 * controller state; ApplyClipStates then copies those into the fields the clips evaluate from.
 * ProcessAnimation feeds evaluated curve values back into the parameters. Runtime data must exist
 * before the graph is built, and changing the controller or its constant rebuilds both.
 */
#include "Runtime/Animation/AnimatorControllerPlayable.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Cloning/CloneObject.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Vorbelt/BlendTree.h"
#include "Runtime/Vorbelt/Controller.h"
#include "Runtime/Vorbelt/ControllerMemoryWrite.h"
#include "Runtime/Vorbelt/StateMachine.h"
#include "Runtime/Vorbelt/ValueArray.h"

namespace
{
// Every node of the subgraph: the managed API may neither edit nor weight nor
// destroy it.
constexpr uint32_t kSubgraphRestrictions = Playable::kCannotChangeInputs | Playable::kCannotSetWeights | Playable::kCannotDestroy;
constexpr uint32_t kHideFlagsOfClones = 61;

// The runtime's playable type is used here as an opaque handle: its pointer is the address of a
// Playable, cast back unchanged. A derived pointer must first convert to Playable*, as AsRuntime's
// parameter forces, because a base class may sit at another address within the object.
Playable* AsPlayable(vorbelt::Playable* playable)
{
    return reinterpret_cast<Playable*>(playable);
}
const Playable* AsPlayable(const vorbelt::Playable* playable)
{
    return reinterpret_cast<const Playable*>(playable);
}
vorbelt::Playable* AsRuntime(Playable* playable)
{
    return reinterpret_cast<vorbelt::Playable*>(playable);
}
// Every node of the subgraph is an animation playable made here.
AnimationClipPlayable* AsClipPlayable(const vorbelt::Playable* playable)
{
    // The downcast is unchecked and relies on the handle being an AnimationPlayable. The
    // m_IsClipPlayable flag then separates clips from mixers and poses, and a null handle passes
    // through as null, so callers can hand in an empty input directly.
    auto* animation = static_cast<AnimationPlayable*>(const_cast<Playable*>(AsPlayable(playable)));
    return animation != nullptr && animation->m_IsClipPlayable ? static_cast<AnimationClipPlayable*>(animation) : nullptr;
}

// Appends the source as a new input of the target with the weight.
void Append(Playable& source, Playable& target, float weight)
{
    // Connecting nothing at port -1 adds an empty port, which is why the new port is the last one,
    // count minus 1. The weight is set last, once the source occupies the port.
    target.SetInputConnection(nullptr, -1);
    const int32_t port = target.GetInputCount() - 1;
    AnimationPlayable::ConnectQuietly(&source, &target, 0, port);
    target.SetInputWeight(port, weight);
}

// The clip inputs a state mixer needs: every leaf of every state's trees, so
// that any state's leaves have their ordinals.
uint32_t MotionCount(const vorbelt::StateMachineConstant& machine)
{
    // A state needs room for its largest tree only, since a layer plays one of the state's trees.
    // With a first state whose trees have 3 and 5 leaves and a second with a single tree of 2, the
    // result is 5 + 2 = 7 clip inputs.
    uint32_t motions = 0;
    for (uint32_t s = 0; s < machine.m_StateConstantArray.m_Count; ++s)
    {
        const vorbelt::StateConstant& state = *machine.m_StateConstantArray[s];
        uint32_t largest = 0;
        for (uint32_t t = 0; t < state.m_BlendTreeConstantArray.m_Count; ++t)
            largest = std::max(largest, vorbelt::CountBlendTreeLeaves(*state.m_BlendTreeConstantArray[t]));
        motions += largest;
    }
    return motions;
}

// Decides both whether a listed behaviour is cloned and whether an instance is destroyed later, so
// the two must keep using the same test. An object that is no MonoBehaviour, or one whose class is
// unknown, counts as shared and is left alone.
bool IsSharedBehaviour(Object* object)
{
    auto* behaviour = dynamic_cast<MonoBehaviour*>(object);
    ScriptingClassPtr klass = behaviour != nullptr ? behaviour->GetClass() : nullptr;
    if (klass == nullptr)
        return true;
    ScriptingClassPtr shared = GetCommonScriptingClasses().sharedBetweenAnimatorsAttribute;
    return shared != nullptr && scripting_class_has_attribute(klass, shared);
}
} // namespace

// ---- AnimatorControllerGraph ----

int32_t AnimatorControllerGraph::GetInputCount(const vorbelt::Playable* playable) const
{
    return playable == nullptr ? 0 : AsPlayable(playable)->GetInputCount();
}

// An index outside the inputs gives null, and so does a null playable, because its input count is
// 0.
vorbelt::Playable* AnimatorControllerGraph::GetInput(const vorbelt::Playable* playable, int32_t index) const
{
    if (index < 0 || index >= GetInputCount(playable))
        return nullptr;
    return AsRuntime(AsPlayable(playable)->GetInput(index));
}

void AnimatorControllerGraph::SetInputWeight(vorbelt::Playable* playable, int32_t index, float weight)
{
    if (playable != nullptr)
        AsPlayable(playable)->SetInputWeight(index, weight);
}

// Returns -1 for a null playable, which a caller can tell apart from an input that is connected
// with weight 0.
float AnimatorControllerGraph::GetInputWeight(const vorbelt::Playable* playable, int32_t index) const
{
    return playable == nullptr ? -1.0f : AsPlayable(playable)->GetInputWeight(index);
}

// Connects only into an existing, empty port. An occupied port keeps its source, so a caller that
// wants to replace an input has to call DisconnectInput first.
void AnimatorControllerGraph::ConnectInput(vorbelt::Playable* source, vorbelt::Playable* destination, int32_t sourceOutput,
                                           int32_t destinationInput)
{
    if (destination == nullptr || destinationInput < 0 || destinationInput >= GetInputCount(destination) ||
        AsPlayable(destination)->GetInput(destinationInput) != nullptr)
        return;
    AnimationPlayable::ConnectQuietly(AsPlayable(source), AsPlayable(destination), sourceOutput, destinationInput);
}

void AnimatorControllerGraph::DisconnectInput(vorbelt::Playable* playable, int32_t index)
{
    if (index >= 0 && index < GetInputCount(playable))
        AnimationPlayable::DisconnectQuietly(*AsPlayable(playable), index);
}

// The marker lives on AnimationPlayable, so the handle must belong to one; that cast is not
// checked at run time.
void AnimatorControllerGraph::SetResetMarker(vorbelt::Playable* playable)
{
    if (playable != nullptr)
        static_cast<AnimationPlayable*>(AsPlayable(playable))->m_ResetMarker = 1;
}

vorbelt::ClipReference AnimatorControllerGraph::GetClip(const vorbelt::Playable* playable) const
{
    const AnimationClipPlayable* clip = AsClipPlayable(playable);
    return clip != nullptr ? clip->m_Clip : nullptr;
}

// A ClipReference is an untyped pointer to an AnimationClip, so the static_cast restores the type
// it was made from. Handles that are not clip playables are ignored, for example the pose input at
// the end of a state mixer.
void AnimatorControllerGraph::SetClip(vorbelt::Playable* playable, vorbelt::ClipReference clip)
{
    if (AnimationClipPlayable* clipPlayable = AsClipPlayable(playable))
        clipPlayable->SetClip(const_cast<AnimationClip*>(static_cast<const AnimationClip*>(clip)));
}

uint32_t AnimatorControllerGraph::GetMessageCode(const vorbelt::Playable* playable) const
{
    const AnimationClipPlayable* clip = AsClipPlayable(playable);
    return clip != nullptr ? clip->m_EventFlags : vorbelt::kNoMessageCode;
}

void AnimatorControllerGraph::SetMessageCode(vorbelt::Playable* playable, uint32_t code)
{
    if (AnimationClipPlayable* clip = AsClipPlayable(playable))
        clip->SetClipEventFlags(code);
}

// Hands out a pointer into the playable itself. The state machine writes times, speed and state
// IDs there, and they reach the evaluated fields only when ApplyClipStates copies them, so the
// pointer is good only while the playable lives.
vorbelt::ClipPlayableState* AnimatorControllerGraph::GetClipState(vorbelt::Playable* playable)
{
    AnimationClipPlayable* clip = playable != nullptr ? AsClipPlayable(playable) : nullptr;
    return clip != nullptr ? &clip->m_ControllerState : nullptr;
}

const vorbelt::ClipConstant* AnimatorControllerGraph::GetClipConstant(vorbelt::ClipReference clip) const
{
    return clip != nullptr ? static_cast<const AnimationClip*>(clip)->GetRuntimeClip() : nullptr;
}

// Together with ResolveInstanceID this forms a round trip: no clip becomes ID 0, and ID 0 becomes
// no clip again.
int32_t AnimatorControllerGraph::GetClipInstanceID(vorbelt::ClipReference clip) const
{
    return clip != nullptr ? static_cast<const AnimationClip*>(clip)->GetInstanceID() : 0;
}

vorbelt::ClipReference AnimatorControllerGraph::ResolveInstanceID(const int32_t* instanceID)
{
    if (instanceID == nullptr || *instanceID == 0)
        return nullptr;
    // The cast gives null when the ID belongs to an object of another type.
    return dynamic_cast<AnimationClip*>(Object::IDToPointer(*instanceID));
}

void AnimatorControllerGraph::SendStateMachineMessage(vorbelt::IStateMachineBehaviourSender& sender, uint64_t pathWord, uint32_t layerIndex,
                                                      uint32_t code)
{
    // The sender can be cast to this playable type because UpdateStateMachines passes its own
    // playable as m_Sender. The context receives its animator in HasStateMachineBehaviours, and
    // without one the message is dropped. Only the low 32 bits of the path word are sent on.
    if (!sender.HasBehaviourInstances())
        return;
    auto& playable = static_cast<AnimatorControllerPlayable&>(sender);
    const AnimatorControllerPlayable::BehaviourContext& context = playable.GetBehaviourContext();
    if (context.animator != nullptr)
        ::SendStateMachineMessage(context, static_cast<uint32_t>(pathWord), static_cast<int32_t>(layerIndex), static_cast<int32_t>(code));
}

// ---- AnimatorControllerPlayable ----

AnimatorControllerPlayable::AnimatorControllerPlayable()
{
    m_BehaviourContext.sender = this;
}

AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    m_StateMachineBehaviours.clear();
    // Released without a destroy: nothing of the runtime data is left behind.
    m_Controller = nullptr;
    ResetController();
}

// Constructs into storage supplied by the caller, which must be large and aligned enough for the
// type. Unlike the nodes of its subgraph, this playable does not get kCannotDestroy, so the
// managed API may still destroy it as a whole.
AnimatorControllerPlayable* AnimatorControllerPlayable::Create(void* memory)
{
    if (memory == nullptr)
        return nullptr;
    auto* playable = new (memory) AnimatorControllerPlayable();
    playable->Init(nullptr, 0);
    playable->SetApiRestrictions(kCannotChangeInputs | kCannotSetWeights);
    return playable;
}

// A playable that is not playing skips the whole step, so its state machines, triggers and layer
// weights stay where they were.
void AnimatorControllerPlayable::PrepareFrame(const FrameData& frameData, Playable* parent)
{
    if (GetPlayState() == kPlayStatePlaying)
        Update(frameData, parent, false);
}

void AnimatorControllerPlayable::SetPlayState(uint32_t state)
{
    StorePlayState(state);
}

// Falls back to the base class's script class while the scripting side has no class for this type.
ScriptingClassPtr AnimatorControllerPlayable::GetScriptClass() const
{
    ScriptingClassPtr klass = GetAnimationScriptingClasses().animatorControllerPlayable;
    return klass != nullptr ? klass : AnimationPlayable::GetScriptClass();
}

bool AnimatorControllerPlayable::IsOfScriptClass(ScriptingClassPtr klass) const
{
    // The null test matters when the scripting class is not available: without it a null argument
    // would compare equal to the missing class and count as a match.
    return (klass != nullptr && klass == GetAnimationScriptingClasses().animatorControllerPlayable) ||
           AnimationPlayable::IsOfScriptClass(klass);
}

void AnimatorControllerPlayable::OnDestroy()
{
    if (m_BindingsAllocated && m_Controller != nullptr)
    {
        // The controller is dropped before the reset so that ResetController only frees: with no
        // controller it creates no new runtime data, and BuildGraph releases the old subgraph and
        // stops.
        m_Controller = nullptr;
        ResetController();
        m_CanRunInJobs = false;
    }
    m_BindingsAllocated = false;
    Playable::OnDestroy();
}

// The layer tables go back to the allocator first, then the destructor runs, and the memory of the
// object is returned last. Nothing may touch a member after the explicit destructor call.
void AnimatorControllerPlayable::Release(vorbelt::memory::Allocator& allocator)
{
    FreeLayerGraph();
    this->~AnimatorControllerPlayable();
    allocator.Deallocate(this);
}

// Setting the controller that is already set changes nothing, so running states and parameters
// survive. Setting null frees the runtime data but keeps the behaviour instances; if the same
// controller comes back, its instance ID still matches and they are used again.
void AnimatorControllerPlayable::SetController(RuntimeAnimatorController* controller)
{
    if (controller == m_Controller)
        return;
    // Instances made for another controller go with it.
    if (controller != nullptr && controller->GetInstanceID() != m_BehavioursControllerID && !m_StateMachineBehaviours.empty())
        DestroyStateMachineBehaviours();
    m_Controller = controller;
    ResetController();
    m_CanRunInJobs = controller != nullptr && controller->CanRunInJobs();
}

void AnimatorControllerPlayable::FreeRuntimeData()
{
    vorbelt::DestroyControllerInput(m_Memory.m_ControllerBindings, m_Allocator);
    // A packed memory is one plain block and takes a single Deallocate, while an unpacked one was
    // built by CreateControllerMemory and needs the matching destroy call. m_PackedMemorySize is
    // what tells them apart, so it has to be reset along with the pointer.
    if (m_Memory.m_PackedMemorySize != 0)
        m_Allocator.Deallocate(m_Memory.m_ControllerMemory);
    else
        vorbelt::DestroyControllerMemory(m_Memory.m_ControllerMemory, m_Allocator);
    vorbelt::DestroyControllerWorkspace(m_Memory.m_ControllerWorkspace, m_Allocator);
    m_Memory.m_ControllerConstant = nullptr;
    m_Memory.m_ControllerBindings = nullptr;
    m_Memory.m_ControllerMemory = nullptr;
    m_Memory.m_ControllerWorkspace = nullptr;
    m_Memory.m_PackedMemorySize = 0;
    m_MemoryRestored = false;
}

// Frees the lookup tables only. The mixers they point to belong to the playable graph and are
// released by BuildGraph when it disconnects the inputs. The count must still be the allocated one
// here, because it bounds the loop over the per-layer arrays.
void AnimatorControllerPlayable::FreeLayerGraph()
{
    if (m_LayerGraph != nullptr)
    {
        for (int32_t i = 0; i < m_LayerCount; ++i)
            if (m_LayerGraph[i].mixers != nullptr)
                m_Allocator.Deallocate(m_LayerGraph[i].mixers);
        m_Allocator.Deallocate(m_LayerGraph);
    }
    m_LayerGraph = nullptr;
    m_LayerCount = 0;
    m_TransitionMixers.clear();
    m_TransitionMixerOffsets.clear();
}

// Starts over from the controller's current constant: parameters, current states and layer weights
// all return to their initial values. The three blocks are created before BuildGraph, which gives
// up without controller memory and writes into both the memory and the workspace.
void AnimatorControllerPlayable::ResetController()
{
    FreeRuntimeData();
    FreeLayerGraph();
    if (m_Controller != nullptr)
    {
        const vorbelt::ControllerConstant* constant = m_Controller->GetControllerConstant(true);
        m_Memory.m_ControllerConstant = constant;
        if (constant != nullptr)
        {
            m_Memory.m_ControllerBindings = vorbelt::CreateControllerInput(*constant, m_Allocator);
            m_Memory.m_ControllerMemory = vorbelt::CreateControllerMemory(*constant, m_Allocator);
            m_Memory.m_ControllerWorkspace = vorbelt::CreateControllerWorkspace(*constant, m_Allocator);
            m_Memory.m_PackedMemorySize = 0;
        }
        else
            WarningString(
                Format("The Animator Controller (%s) you have used is not valid. Animations will not play", m_Controller->GetName()));
    }
    BuildGraph();
}

void AnimatorControllerPlayable::BuildGraph()
{
    FreeLayerGraph();
    // Tears down the old subgraph first. Each input is disconnected before it is released, so no
    // port refers to freed memory, and bindings go before the nodes that hold them. m_LayerMixer
    // is cleared along the way so that GetLayerMixer cannot return a released mixer.
    for (int32_t port = GetInputCount() - 1; port >= 0; --port)
    {
        auto* input = static_cast<AnimationPlayable*>(GetInput(port));
        if (input == nullptr)
            continue;
        Playable::Disconnect(*this, port);
        m_GraphChanged = false;
        if (input == m_LayerMixer)
            m_LayerMixer = nullptr;
        AnimationPlayable::ReleaseBindingsRecursive(*input);
        input->ReleaseRecursive(m_Allocator);
    }
    m_Clips.clear();
    const vorbelt::ControllerConstant* constant = m_Controller != nullptr ? m_Controller->GetControllerConstant(true) : nullptr;
    if (constant == nullptr || m_Memory.m_ControllerMemory == nullptr)
        return;

    // The clips by clip index, resolved here on the main thread for the steps.
    for (InstanceID id : m_Controller->GetAnimationClipIDs())
        m_Clips.push_back(dynamic_cast<AnimationClip*>(Object::IDToPointer(id)));

    AnimationLayerMixerPlayable* layers = AnimationLayerMixerPlayable::Create(m_Allocator, 16);
    if (layers == nullptr)
        return;
    layers->m_UseLayerWorkspaces = true;
    m_LayerMixer = layers;
    layers->SetApiRestrictions(kSubgraphRestrictions);
    // On a rebuild the port from the previous build is still there and is used again; -1 is passed
    // while there is no port yet. GetLayerMixer relies on the mixer sitting at port 0.
    ConnectQuietly(layers, this, 0, GetInputCount() == 0 ? -1 : 0);

    m_LayerCount = static_cast<int32_t>(constant->m_LayerCount);
    if (m_LayerCount > 0)
    {
        m_LayerGraph =
            static_cast<LayerGraph*>(m_Allocator.Allocate(sizeof(LayerGraph) * static_cast<size_t>(m_LayerCount), alignof(LayerGraph)));
        if (m_LayerGraph == nullptr)
        {
            m_LayerCount = 0;
            return;
        }
        for (int32_t l = 0; l < m_LayerCount; ++l)
        {
            // The array is raw memory, so each entry is set to empty before the early continues.
            // FreeLayerGraph reads the mixers pointer of all entries, including layers that never
            // get an array.
            m_LayerGraph[l] = LayerGraph{};
            const vorbelt::LayerConstant& layer = *constant->m_LayerArray[static_cast<uint32_t>(l)];
            if (layer.m_StateMachineIndex >= constant->m_StateMachineCount)
                continue;
            const uint32_t motionSets = constant->m_StateMachineArray[layer.m_StateMachineIndex]->m_MotionSetCount;
            if (motionSets == 0)
                continue;
            m_LayerGraph[l].count = static_cast<int32_t>(motionSets);
            m_LayerGraph[l].mixers =
                static_cast<AnimationMixerPlayable**>(m_Allocator.Allocate(sizeof(AnimationMixerPlayable*) * motionSets, alignof(void*)));
            if (m_LayerGraph[l].mixers == nullptr)
                m_LayerGraph[l].count = 0;
            else
                std::fill(m_LayerGraph[l].mixers, m_LayerGraph[l].mixers + motionSets, nullptr);
        }
    }

    // Per state machine its motion sets' transition mixers, in one array the
    // outputs point into; sized once so the pointers stay.
    uint32_t totalMotionSets = 0;
    // The offsets are running sums. Motion set counts of 2, 1 and 3 give offsets 0, 2 and 3 and a
    // total of 6, so motion set 1 of the third machine is entry 3 + 1 = 4.
    for (uint32_t s = 0; s < constant->m_StateMachineCount; ++s)
    {
        m_TransitionMixerOffsets.push_back(totalMotionSets);
        totalMotionSets += constant->m_StateMachineArray[s]->m_MotionSetCount;
    }
    m_TransitionMixers.resize_initialized(totalMotionSets, nullptr);

    const auto make = [&](auto* playable)
    {
        if (playable != nullptr)
            playable->SetApiRestrictions(kSubgraphRestrictions);
        return playable;
    };
    for (uint32_t s = 0; s < constant->m_StateMachineCount; ++s)
    {
        const vorbelt::StateMachineConstant& machine = *constant->m_StateMachineArray[s];
        const uint32_t motions = MotionCount(machine);
        // A machine can be shared by several layers, and each of them gets a mixer tree of its
        // own. This lets a synchronised layer play different clips while it follows the same
        // states.
        for (int32_t l = 0; l < m_LayerCount; ++l)
        {
            const vorbelt::LayerConstant& layer = *constant->m_LayerArray[static_cast<uint32_t>(l)];
            if (layer.m_StateMachineIndex != s)
                continue;
            m_Memory.m_ControllerMemory->m_StateMachineMemory[s]->m_InInterruptedTransition = false;
            AnimationMixerPlayable* transition = make(AnimationMixerPlayable::Create(m_Allocator, 16));
            AnimationMixerPlayable* current = make(AnimationMixerPlayable::Create(m_Allocator, 16));
            AnimationMixerPlayable* next = make(AnimationMixerPlayable::Create(m_Allocator, 16));
            AnimationPosePlayable* pose = make(AnimationPosePlayable::Create(m_Allocator, 16));
            if (transition == nullptr || current == nullptr || next == nullptr || pose == nullptr)
                return;
            // Builds the tree for one layer: the transition mixer takes the current state, the
            // next state and a pose at ports 0, 1 and 2. The start weights show the current state
            // alone until the state machine changes them.
            Append(*transition, *layers, 1.0f);
            Append(*current, *transition, 1.0f);
            Append(*next, *transition, 0.0f);
            Append(*pose, *transition, 0.0f);
            // Both sides receive a clip playable for motion m at the same port m, so a leaf has
            // the same ordinal whether its state is the current or the next one. The pose added
            // after this loop comes last: with 7 motions the clips take ports 0 to 6 and the pose
            // takes port 7.
            for (uint32_t m = 0; m < motions; ++m)
                for (AnimationMixerPlayable* side : {current, next})
                {
                    AnimationClipPlayable* clip = make(AnimationClipPlayable::Create(m_Allocator, 16));
                    if (clip == nullptr)
                        return;
                    clip->Playable::SetPlayState(0);
                    Append(*clip, *side, 0.0f);
                }
            for (AnimationMixerPlayable* side : {current, next})
                if (AnimationPosePlayable* sidePose = make(AnimationPosePlayable::Create(m_Allocator, 16)))
                    Append(*sidePose, *side, 0.0f);
            if (layer.m_StateMachineMotionSetIndex < machine.m_MotionSetCount)
            {
                m_TransitionMixers[m_TransitionMixerOffsets[s] + layer.m_StateMachineMotionSetIndex] = AsRuntime(transition);
                // The count is checked separately because it drops to 0 when the layer's array
                // could not be allocated, even though the motion set index is valid for the
                // machine.
                if (static_cast<int32_t>(layer.m_StateMachineMotionSetIndex) < m_LayerGraph[l].count)
                    m_LayerGraph[l].mixers[layer.m_StateMachineMotionSetIndex] = transition;
            }
        }
    }
    // Each machine's output points at its own slice of the shared array, so the state machine can
    // index it by motion set. The array must not grow or be cleared while these outputs are in
    // use.
    for (uint32_t s = 0; s < constant->m_StateMachineCount; ++s)
        m_Memory.m_ControllerWorkspace->m_StateMachineOutput[s]->m_TransitionMixers =
            m_TransitionMixers.data() + m_TransitionMixerOffsets[s];
    // Making the connections above is part of setting up, so the graph is handed over without
    // being marked as changed.
    layers->m_GraphChanged = false;
    m_GraphChanged = false;
}

// Compares the controller's present constant with the one the runtime data was built from. A
// different pointer means memory and workspace no longer fit its layout, so everything is rebuilt
// and the running state is lost.
void AnimatorControllerPlayable::CheckControllerConstant()
{
    if (m_Controller != nullptr && m_Controller->GetControllerConstant(false) != m_Memory.m_ControllerConstant)
        ResetController();
}

// Advances the controller by one step and reports stale data upward. With forced set, it also runs
// while the memory is in playback, when a normal update leaves the recorded state untouched.
void AnimatorControllerPlayable::Update(const FrameData& frameData, Playable* parent, bool forced)
{
    if (!IsValid() || GetInputCount() == 0 || GetInput(0) == nullptr)
        return;
    CheckControllerConstant();
    // The check above can reset the controller and leave it without usable data, so validity is
    // tested again before the memory is dereferenced.
    if (!IsValid())
        return;
    vorbelt::ControllerMemory& memory = *m_Memory.m_ControllerMemory;
    if (!forced && memory.m_InPlayback)
        return;
    const float deltaTime = static_cast<float>(frameData.m_Time - frameData.m_LastTime);
    // The first-evaluation state leaves 0 only on a step with real time in it. Updates with a zero
    // delta keep it at 0, and AdvanceFirstFrameState later moves it from 1 to 2.
    if (memory.m_FirstEval == 0 && deltaTime != 0.0f)
        memory.m_FirstEval = 1;
    UpdateStateMachines(deltaTime);

    // The evaluator of the graph above learns that this subgraph needs new
    // constants or bindings through the top's flags.
    Playable* top = nullptr;
    // Climbs from the parent along single outputs to the node that has none. The search ends
    // without a top when a node has several outputs, when the next node above is a pass-through,
    // or when the last node is one itself; in those cases no flags are passed on.
    for (Playable* current = parent; current != nullptr && current->GetOutputCount() <= 1;)
    {
        Playable* above = current->GetOutputCount() == 1 ? current->GetOutput(0) : nullptr;
        if (above == nullptr)
        {
            top = current->GetPassThrough() == 0 ? current : nullptr;
            break;
        }
        if (above->GetPassThrough() != 0)
            break;
        current = above;
    }
    if (auto* animationTop = dynamic_cast<AnimationPlayable*>(top))
    {
        if (m_BindingsStale)
            animationTop->m_BindingsStale = true;
        if (m_ConstantsStale)
            animationTop->m_ConstantsStale = true;
    }
}

// Evaluates all machines in order, then applies what they decided: consumed triggers, clip times
// and layer weights. Both stale flags start cleared and are raised again by the machines of this
// step, and Update reads them right afterwards.
void AnimatorControllerPlayable::UpdateStateMachines(float deltaTime)
{
    m_ConstantsStale = false;
    m_BindingsStale = false;
    const vorbelt::ControllerConstant* constant = m_Memory.m_ControllerConstant;
    if (!IsValid() || constant == nullptr)
        return;
    vorbelt::ControllerMemory& memory = *m_Memory.m_ControllerMemory;
    vorbelt::ControllerWorkspace& workspace = *m_Memory.m_ControllerWorkspace;
    vorbelt::ValueArray& values = *memory.m_Values;
    if (workspace.m_TriggerResetMask != nullptr)
        std::fill(workspace.m_TriggerResetMask, workspace.m_TriggerResetMask + values.m_BoolCount, uint8_t{0});

    uint32_t overrideCount = 0;
    const InstanceID* overrides = m_Controller->GetClipOverrides(overrideCount);
    for (uint32_t s = 0; s < constant->m_StateMachineCount; ++s)
    {
        const vorbelt::StateMachineConstant& machine = *constant->m_StateMachineArray[s];
        vorbelt::StateMachineMemory& machineMemory = *memory.m_StateMachineMemory[s];
        vorbelt::StateMachineOutput& output = *workspace.m_StateMachineOutput[s];
        vorbelt::StateMachineWorkspace& machineWorkspace = *workspace.m_StateMachineWorkspace[s];
        machineWorkspace.m_ParameterConstant = constant->m_Values.Get();
        machineWorkspace.m_TriggerResetMask = workspace.m_TriggerResetMask;

        // The owning layer (motion set 0) weighs 1; a synchronised layer its
        // layer weight when it affects the timing.
        int32_t owner = -1;
        float* weights = workspace.m_MotionSetWeights;
        // One weight buffer serves all machines in turn, so the entries this machine uses are
        // zeroed first; otherwise a weight of the previous machine could leak into a motion set no
        // layer claims.
        if (weights != nullptr)
            std::fill(weights, weights + machine.m_MotionSetCount, 0.0f);
        for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
        {
            const vorbelt::LayerConstant& layer = *constant->m_LayerArray[l];
            if (layer.m_StateMachineIndex != s || layer.m_StateMachineMotionSetIndex >= machine.m_MotionSetCount)
                continue;
            // Take layer 0 as owner and a synchronised layer on motion set 1 with weight 0.6. When
            // that layer affects the timing the weights become 1 and 0.6, and when it does not
            // they become 1 and 0, so its clips follow without changing the state's length.
            if (layer.m_StateMachineMotionSetIndex == 0)
            {
                if (owner < 0)
                    owner = static_cast<int32_t>(l);
                if (weights != nullptr)
                    weights[0] = 1.0f;
            }
            else if (weights != nullptr)
                weights[layer.m_StateMachineMotionSetIndex] = layer.m_SyncedLayerAffectsTiming ? memory.m_LayerWeights[l] : 0.0f;
        }
        // A machine without a layer on motion set 0 falls back to layer 0, because the owner
        // indexes the goto requests and is reported as the layer in messages.
        if (owner < 0)
            owner = 0;

        vorbelt::StateMachineInput input{};
        input.m_DeltaTime = deltaTime;
        input.m_ClipOverrides = overrides;
        input.m_ClipOverrideCount = overrideCount;
        input.m_Clips = m_Clips.data();
        input.m_ClipCount = static_cast<uint32_t>(m_Clips.size());
        input.m_ControllerSpeed = m_Memory.m_ControllerBindings != nullptr ? m_Memory.m_ControllerBindings->m_Speed : 1.0f;
        input.m_Values = &values;
        input.m_MotionSetTimingWeights = weights;
        // A goto request is read from the slot of the owning layer, whichever synchronised layers
        // share the machine. The null case covers a controller with no layers, where there is no
        // slot to point at.
        input.m_GotoStateRequest = constant->m_LayerCount == 0 || m_Memory.m_ControllerBindings == nullptr
                                       ? nullptr
                                       : &m_Memory.m_ControllerBindings->m_GotoStateRequests[owner];
        input.m_FirstEvaluation = memory.m_FirstEval;
        input.m_Sender = this;
        input.m_LayerIndex = static_cast<uint32_t>(owner);
        input.m_Playables = &m_Graph;
        vorbelt::EvaluateStateMachine(machine, input, output, machineMemory, machineWorkspace);
        // An interrupted transition makes the constants stale and a change of clips makes the
        // bindings stale. The two are separate so that the evaluator can renew only what it has
        // to.
        if (machineMemory.m_InInterruptedTransition || output.m_Interrupted)
            m_ConstantsStale = true;
        if (output.m_ClipsRebound)
            m_BindingsStale = true;
        machineMemory.m_ResetPlayableGraph = false;
        if (vorbelt::IsStateMachineInvalidated(input))
            return;
    }

    // The triggers that transitions consumed this step.
    if (workspace.m_TriggerResetMask != nullptr)
        for (uint32_t b = 0; b < values.m_BoolCount; ++b)
            if (workspace.m_TriggerResetMask[b] != 0)
                values.m_BoolValues[b] = 0;
    ApplyClipStates();

    AnimationLayerMixerPlayable* layers = GetLayerMixer();
    if (layers == nullptr)
        return;
    for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
    {
        const vorbelt::LayerConstant& layer = *constant->m_LayerArray[l];
        // The first layer has full weight whatever its stored weight says. Other layers multiply
        // the automatic weight of their motion set by the layer weight, so 0.5 and 0.8 give 0.4,
        // and a layer whose machine or motion set is out of range gets 0.
        float weight = 1.0f;
        if (l != 0)
        {
            const vorbelt::StateMachineMemory* machineMemory = layer.m_StateMachineIndex < memory.m_StateMachineCount
                                                                   ? memory.m_StateMachineMemory[layer.m_StateMachineIndex].Get()
                                                                   : nullptr;
            const float autoWeight = machineMemory != nullptr && layer.m_StateMachineMotionSetIndex < machineMemory->m_MotionSetCount
                                         ? machineMemory->m_MotionSetAutoWeightArray[layer.m_StateMachineMotionSetIndex]
                                         : 0.0f;
            weight = autoWeight * memory.m_LayerWeights[l];
        }
        layers->SetInputWeight(static_cast<int32_t>(l), weight);
        if (AnimationLayerRecord* record = layers->GetLayerRecord(static_cast<int32_t>(l)))
            record->additive = layer.m_LayerBlendingMode == vorbelt::kLayerAdditive;
    }
}

// The state machine wrote each clip playable's time and state; the clip
// playables evaluate from their own fields.
void AnimatorControllerPlayable::ApplyClipStates()
{
    // Walks transition mixer, side and clip. Motion sets without a layer have null entries, and
    // the pose inputs drop out because AsClipPlayable returns null for them.
    for (vorbelt::Playable* handle : m_TransitionMixers)
    {
        Playable* transition = AsPlayable(handle);
        if (transition == nullptr)
            continue;
        for (int32_t side = 0; side < transition->GetInputCount(); ++side)
        {
            Playable* mixer = transition->GetInput(side);
            if (mixer == nullptr)
                continue;
            for (int32_t i = 0; i < mixer->GetInputCount(); ++i)
            {
                AnimationClipPlayable* clip = AsClipPlayable(AsRuntime(mixer->GetInput(i)));
                // A slot without a clip is left as it was: it has nothing to play, and its
                // controller state may not belong to a current leaf.
                if (clip == nullptr || clip->m_Clip == nullptr)
                    continue;
                const vorbelt::ClipPlayableState& state = clip->m_ControllerState;
                clip->m_PreviousTime = state.m_PreviousClipTime;
                clip->m_Time = state.m_ClipTime;
                clip->m_SpeedScale = state.m_TimeScale;
                clip->m_CycleOffset = state.m_CycleOffset;
                clip->m_Mirror = state.m_Mirror;
                clip->m_AdvanceState = 2;
                // The state's identity and timing travel with the clip, so events fired from the
                // clip can report the state that was playing.
                AnimatorStateInfo& info = clip->m_EventStateInfo;
                info.m_Name = static_cast<int32_t>(state.m_StateIDs[0]);
                info.m_Path = static_cast<int32_t>(state.m_StateIDs[1]);
                info.m_FullPath = static_cast<int32_t>(state.m_StateIDs[2]);
                info.m_Tag = static_cast<int32_t>(state.m_StateIDs[3]);
                info.m_NormalizedTime = state.m_NormalizedTime;
                info.m_Length = state.m_StateDuration;
                info.m_Speed = state.m_StateSpeed;
                info.m_SpeedMultiplier = state.m_SpeedModifier;
            }
        }
    }
}

void AnimatorControllerPlayable::AdvanceFirstFrameState()
{
    if (IsValid() && m_Memory.m_ControllerMemory->m_FirstEval == 1)
        m_Memory.m_ControllerMemory->m_FirstEval = 2;
}

// The stored pointer counts only while the mixer is still connected at port 0. Callers get null
// after a disconnect, or when the graph could not be built.
AnimationLayerMixerPlayable* AnimatorControllerPlayable::GetLayerMixer() const
{
    return GetInputCount() > 0 && GetInput(0) == m_LayerMixer ? m_LayerMixer : nullptr;
}

AnimationMixerPlayable* AnimatorControllerPlayable::GetLayerTransitionMixer(int32_t layer) const
{
    if (m_LayerGraph == nullptr || layer < 0 || layer >= m_LayerCount)
        return nullptr;
    const LayerGraph& graph = m_LayerGraph[layer];
    // A layer fills just the entry of its own motion set and leaves the rest null, so the first
    // entry found is that layer's mixer.
    for (int32_t i = 0; i < graph.count; ++i)
        if (graph.mixers[i] != nullptr)
            return graph.mixers[i];
    return nullptr;
}

void AnimatorControllerPlayable::BindEvaluationConstants(const AnimationEvaluationConstants& constants, vorbelt::PlayableEvalOutput*)
{
    AnimationLayerMixerPlayable* layers = GetLayerMixer();
    if (!IsValid() || layers == nullptr)
        return;
    m_GraphChanged = false;
    layers->m_GraphChanged = false;
    // Goes straight to the inputs of the layer mixer, because each layer evaluates into a
    // workspace of its own. An input beyond the list of workspaces is bound with null. The changed
    // and stale flags are cleared because this binding is what they asked for.
    for (int32_t i = 0; i < layers->GetInputCount(); ++i)
    {
        auto* input = static_cast<AnimationPlayable*>(layers->GetInput(i));
        if (input == nullptr)
            continue;
        vorbelt::PlayableEvalOutput* workspace =
            static_cast<size_t>(i) < layers->m_LayerWorkspaces.size() ? layers->m_LayerWorkspaces[static_cast<size_t>(i)] : nullptr;
        input->BindEvaluationConstants(constants, workspace);
    }
    m_ConstantsStale = false;
}

void AnimatorControllerPlayable::ProcessAnimation(const AnimationEvaluationConstants& constants, const AnimationEvaluationInput& input,
                                                  AnimationEvaluationOutput& output)
{
    // The base class evaluates the inputs first; the loop below needs this frame's curve values in
    // the workspace.
    AnimationPlayable::ProcessAnimation(constants, input, output);
    if (!IsValid() || output.workspace == nullptr || output.workspace->m_Values == nullptr)
        return;
    // The parameters that curves drive take the evaluated values.
    const AnimationSetBindings* set = m_Controller != nullptr ? m_Controller->GetAnimationSetBindings() : nullptr;
    const vorbelt::ValueArrayConstant* parameters = m_Memory.m_ControllerConstant->m_Values.Get();
    if (set == nullptr || parameters == nullptr)
        return;
    const vorbelt::ValueArray& evaluated = *output.workspace->m_Values;
    vorbelt::ValueArray& values = *m_Memory.m_ControllerMemory->m_Values;
    // The curve table and the parameter list share their index, and the shorter one bounds the
    // loop in case they differ in length.
    const uint32_t count = std::min(parameters->m_Count, static_cast<uint32_t>(set->parameterCurves.size()));
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t source = set->parameterCurves[i];
        const vorbelt::ValueConstant& parameter = parameters->m_Values[i];
        if (source < 0 || static_cast<uint32_t>(source) >= evaluated.m_FloatCount)
            continue;
        const float value = evaluated.m_FloatValues[static_cast<uint32_t>(source)];
        // The value is converted to the parameter's type: an integer drops the fraction, so 2.9
        // becomes 2, and a bool or trigger is set by any value other than 0. This writes directly
        // to the arrays, since the setters refuse parameters driven by a curve. The state machines
        // see the result at their next update.
        if (parameter.m_Type == vorbelt::kFloatType && parameter.m_Index < values.m_FloatCount)
            values.m_FloatValues[parameter.m_Index] = value;
        else if (parameter.m_Type == vorbelt::kIntType && parameter.m_Index < values.m_IntCount)
            values.m_IntValues[parameter.m_Index] = static_cast<int32_t>(value);
        else if ((parameter.m_Type == vorbelt::kBoolType || parameter.m_Type == vorbelt::kTriggerType) &&
                 parameter.m_Index < values.m_BoolCount)
            values.m_BoolValues[parameter.m_Index] = value != 0.0f;
    }
}

// Missing clips are skipped here, so positions in this list are not clip indices, unlike in
// m_Clips. A clip the controller lists twice is added twice.
void AnimatorControllerPlayable::CollectAnimationClips(AnimationClipList& clips)
{
    if (!IsValid())
        return;
    for (InstanceID id : m_Controller->GetAnimationClipIDs())
        if (auto* clip = dynamic_cast<AnimationClip*>(Object::IDToPointer(id)))
            clips.push_back(clip);
}

void AnimatorControllerPlayable::CollectControllerPlayables(AnimationPlayableList& playables)
{
    playables.push_back(this);
    AnimationPlayable::CollectControllerPlayables(playables);
}

void AnimatorControllerPlayable::ReleaseEvaluationState()
{
    CheckControllerConstant();
    AnimationPlayable::ReleaseEvaluationState();
}

void AnimatorControllerPlayable::CollectDependencies(AnimationDependencyList& dependencies)
{
    if (m_Controller != nullptr)
        for (Object* user : m_Controller->GetUsers())
            if (std::find(dependencies.begin(), dependencies.end(), user) == dependencies.end())
                dependencies.push_back(user);
    AnimationPlayable::CollectDependencies(dependencies);
}

int32_t AnimatorControllerPlayable::ControllerQuery(int32_t query, void* data)
{
    return m_Controller != nullptr ? m_Controller->ControllerQuery(query, data) : 0;
}

// Creates the behaviour instances on the first call that finds none, and later calls return early
// while the list is filled. The animator stored in the context at that moment is the one messages
// go to.
bool AnimatorControllerPlayable::HasStateMachineBehaviours(Animator* animator)
{
    if (!IsValid() || !m_StateMachineBehaviours.empty())
        return true;
    const dynamic_array<InstanceID>& listed = m_Controller->GetStateMachineBehaviourIDs();
    m_StateMachineBehaviours.reserve(listed.size());
    m_BehaviourContext.animator = animator;
    m_BehaviourContext.playable = this;
    m_BehavioursControllerID = m_Controller->GetInstanceID();
    for (InstanceID id : listed)
    {
        Object* object = Object::IDToPointer(id);
        // The list gets one entry per listed behaviour, so positions match the controller's own
        // list: the original ID for a shared or unavailable one, the clone's ID otherwise, and 0
        // when the clone is not a MonoBehaviour.
        if (object == nullptr || IsSharedBehaviour(object))
        {
            m_StateMachineBehaviours.push_back(id);
            continue;
        }
        Object* clone = CloneObject(*object);
        auto* behaviour = dynamic_cast<MonoBehaviour*>(clone);
        m_StateMachineBehaviours.push_back(behaviour != nullptr ? behaviour->GetInstanceID() : 0);
        if (clone != nullptr)
            clone->SetHideFlags(kHideFlagsOfClones);
    }
    return !m_StateMachineBehaviours.empty() || AnimationPlayable::HasStateMachineBehaviours(animator);
}

void AnimatorControllerPlayable::DestroyStateMachineBehaviours()
{
    for (InstanceID id : m_StateMachineBehaviours)
    {
        Object* object = Object::IDToPointer(id);
        // Shared behaviours are assets used by other animators too, so only unshared ones are
        // destroyed.
        if (object != nullptr && !IsSharedBehaviour(object))
            DestroyObjectHighLevel(object);
    }
    m_StateMachineBehaviours.clear();
}

// ---- Parameters ----

int32_t AnimatorControllerPlayable::FindParameter(int32_t id, uint32_t& type, uint32_t& index) const
{
    if (!IsValid() || m_Memory.m_ControllerConstant == nullptr)
        return kParameterNoController;
    const vorbelt::ValueArrayConstant* parameters = m_Memory.m_ControllerConstant->m_Values.Get();
    const int32_t found = vorbelt::FindValueIndex(parameters, static_cast<uint32_t>(id));
    if (found < 0)
        return kParameterNotFound;
    const vorbelt::ValueConstant& parameter = parameters->m_Values[static_cast<uint32_t>(found)];
    type = parameter.m_Type;
    // The index is the parameter's position in the whole list, not in the array of its type. For a
    // float, a bool and another float, the last one has index 2 but its m_Index is 1, so its value
    // is m_FloatValues[1]. Type and index are written only when the parameter is found.
    index = static_cast<uint32_t>(found);
    return kParameterDone;
}

// Takes the list position from FindParameter, which is also how parameterCurves is indexed; the
// per-type m_Index would look up the wrong entry.
bool AnimatorControllerPlayable::IsDrivenByCurve(uint32_t valueIndex) const
{
    const AnimationSetBindings* set = m_Controller != nullptr ? m_Controller->GetAnimationSetBindings() : nullptr;
    return set != nullptr && valueIndex < set->parameterCurves.size() && set->parameterCurves[valueIndex] >= 0;
}

namespace
{
bool IsBoolType(uint32_t type)
{
    return type == vorbelt::kBoolType || type == vorbelt::kTriggerType;
}
} // namespace

// Makes a getter and a setter per parameter type. The getter zeroes its result first, so the
// caller has a defined value even on an error. The setter tests for a driving curve before the
// type, so a driven parameter reports the curve even when the type is wrong as well; reading a
// driven parameter is allowed.
#define KORVA_CONTROLLER_PARAMETER(Name, Type, IsType, Array)                                                                              \
    int32_t AnimatorControllerPlayable::Get##Name(int32_t id, Type& value) const                                                           \
    {                                                                                                                                      \
        value = Type{};                                                                                                                    \
        uint32_t type = 0, index = 0;                                                                                                      \
        const int32_t found = FindParameter(id, type, index);                                                                              \
        if (found != kParameterDone)                                                                                                       \
            return found;                                                                                                                  \
        if (!(IsType))                                                                                                                     \
            return kParameterTypeMismatch;                                                                                                 \
        value = static_cast<Type>(                                                                                                         \
            m_Memory.m_ControllerMemory->m_Values->Array[m_Memory.m_ControllerConstant->m_Values->m_Values[index].m_Index]);               \
        return kParameterDone;                                                                                                             \
    }                                                                                                                                      \
    int32_t AnimatorControllerPlayable::Set##Name(int32_t id, Type value)                                                                  \
    {                                                                                                                                      \
        uint32_t type = 0, index = 0;                                                                                                      \
        const int32_t found = FindParameter(id, type, index);                                                                              \
        if (found != kParameterDone)                                                                                                       \
            return found;                                                                                                                  \
        if (IsDrivenByCurve(index))                                                                                                        \
            return kParameterDrivenByCurve;                                                                                                \
        if (!(IsType))                                                                                                                     \
            return kParameterTypeMismatch;                                                                                                 \
        m_Memory.m_ControllerMemory->m_Values->Array[m_Memory.m_ControllerConstant->m_Values->m_Values[index].m_Index] = value;            \
        return kParameterDone;                                                                                                             \
    }

// The bool pair also serves triggers, which are stored in the same array. A trigger set this way
// stays true until a transition consumes it or it is set to false.
KORVA_CONTROLLER_PARAMETER(Float, float, type == vorbelt::kFloatType, m_FloatValues)
KORVA_CONTROLLER_PARAMETER(Integer, int32_t, type == vorbelt::kIntType, m_IntValues)
KORVA_CONTROLLER_PARAMETER(Bool, bool, IsBoolType(type), m_BoolValues)
#undef KORVA_CONTROLLER_PARAMETER

// ---- Layers and states ----

int32_t AnimatorControllerPlayable::GetLayerCount() const
{
    return IsValid() && m_Memory.m_ControllerConstant != nullptr ? static_cast<int32_t>(m_Memory.m_ControllerConstant->m_LayerCount) : 0;
}

bool AnimatorControllerPlayable::IsValidLayerIndex(int32_t layer) const
{
    if (!IsValid())
        return false;
    if (layer >= 0 && layer < GetLayerCount())
        return true;
    // The warning carries the controller's ID so that the message can be traced to its asset. An
    // invalid playable returns above without one, as it has no layers to check against.
    WarningStringObject(Format("Invalid Layer Index '%d'", layer), m_Controller != nullptr ? m_Controller->GetInstanceID() : 0);
    return false;
}

// An index outside the layers returns null without the warning of IsValidLayerIndex. A count above
// 0 implies a valid playable with a constant, so the dereference below needs no further test.
const vorbelt::StateMachineConstant* AnimatorControllerPlayable::GetLayerStateMachineConstant(int32_t layer) const
{
    if (layer < 0 || layer >= GetLayerCount())
        return nullptr;
    const vorbelt::ControllerConstant& constant = *m_Memory.m_ControllerConstant;
    const uint32_t machine = constant.m_LayerArray[static_cast<uint32_t>(layer)]->m_StateMachineIndex;
    return machine < constant.m_StateMachineCount ? constant.m_StateMachineArray[machine].Get() : nullptr;
}

vorbelt::StateMachineMemory* AnimatorControllerPlayable::GetLayerStateMachineMemory(int32_t layer) const
{
    if (layer < 0 || layer >= GetLayerCount())
        return nullptr;
    const uint32_t machine = m_Memory.m_ControllerConstant->m_LayerArray[static_cast<uint32_t>(layer)]->m_StateMachineIndex;
    vorbelt::ControllerMemory& memory = *m_Memory.m_ControllerMemory;
    return machine < memory.m_StateMachineCount ? memory.m_StateMachineMemory[machine].Get() : nullptr;
}

bool AnimatorControllerPlayable::IsLayerInTransition(int32_t layer) const
{
    const vorbelt::StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    return memory != nullptr && memory->m_InTransition;
}

bool AnimatorControllerPlayable::GetStateInfo(int32_t layer, uint32_t stateIndex, AnimatorStateInfo& info) const
{
    const vorbelt::StateMachineConstant* machine = GetLayerStateMachineConstant(layer);
    const vorbelt::StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    if (machine == nullptr || memory == nullptr || stateIndex >= machine->m_StateConstantArray.m_Count)
        return false;
    const vorbelt::StateConstant& state = *machine->m_StateConstantArray[stateIndex];
    // Starts from the exit state's numbers and a time of 1, meaning finished, and replaces them
    // when the state is the current or the next one. The times are those of the last evaluation.
    // Speed comes from the constant while the multiplier comes from memory, as only the latter
    // changes at run time.
    float time = 1.0f, duration = memory->m_ExitStateDuration, speed = memory->m_ExitStateSpeedModifier;
    if (stateIndex == memory->m_CurrentStateIndex)
        time = memory->m_CurrentStatePreviousTime, duration = memory->m_CurrentStateDuration, speed = memory->m_CurrentStateSpeedModifier;
    else if (stateIndex == memory->m_NextStateIndex)
        time = memory->m_NextStatePreviousTime, duration = memory->m_NextStateDuration, speed = memory->m_NextStateSpeedModifier;
    info.m_Name = static_cast<int32_t>(state.m_NameID);
    info.m_Path = static_cast<int32_t>(state.m_PathID);
    info.m_FullPath = static_cast<int32_t>(state.m_FullPathID);
    info.m_NormalizedTime = time;
    info.m_Length = duration;
    info.m_Speed = state.m_Speed;
    info.m_SpeedMultiplier = speed;
    info.m_Tag = static_cast<int32_t>(state.m_TagID);
    info.m_Loop = state.m_StateFlag3;
    return true;
}

bool AnimatorControllerPlayable::GetAnimatorStateInfo(int32_t layer, int32_t which, AnimatorStateInfo& info) const
{
    if (!IsValidLayerIndex(layer))
        return false;
    const vorbelt::StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    if (memory == nullptr)
        return false;
    // Selects the current state with 0, the next with 1 and the exit state with 2. The next state
    // is reported only during a transition, because its index has no meaning outside one.
    switch (which)
    {
    case 0:
        return GetStateInfo(layer, memory->m_CurrentStateIndex, info);
    case 1:
        return memory->m_InTransition && GetStateInfo(layer, memory->m_NextStateIndex, info);
    case 2:
        return GetStateInfo(layer, memory->m_ExitStateIndex, info);
    default:
        return false;
    }
}

// ---- Packing for recording and playback ----

void AnimatorControllerPlayable::PackMemory()
{
    // Replaces the controller memory by its stored form, a single block that is still used in
    // place as a ControllerMemory. A memory that is already packed is left alone. When writing or
    // allocating fails, the old memory stays in use, since it is destroyed only after the copy is
    // complete.
    if (m_Memory.m_ControllerMemory == nullptr || m_Memory.m_PackedMemorySize != 0)
        return;
    dynamic_array<uint8_t> blob(MemLabel::DynamicArray);
    if (!vorbelt::WriteControllerMemory(*m_Memory.m_ControllerMemory, blob, 0, vorbelt::StoredFormOptions{}) || blob.empty())
        return;
    void* block = m_Allocator.Allocate(blob.size(), 16);
    if (block == nullptr)
        return;
    std::memcpy(block, blob.data(), blob.size());
    vorbelt::DestroyControllerMemory(m_Memory.m_ControllerMemory, m_Allocator);
    m_Memory.m_ControllerMemory = static_cast<vorbelt::ControllerMemory*>(block);
    m_Memory.m_PackedMemorySize = blob.size();
}

void AnimatorControllerPlayable::RestoreMemory(const vorbelt::ControllerMemory& source)
{
    // The source is written out before anything is freed, so it may even be the memory this
    // playable holds now.
    dynamic_array<uint8_t> blob(MemLabel::DynamicArray);
    if (!vorbelt::WriteControllerMemory(source, blob, 0, vorbelt::StoredFormOptions{}) || blob.empty())
        return;
    // A packed block is 16-aligned, so its aligned start is the block itself.
    if (m_Memory.m_ControllerMemory != nullptr && m_Memory.m_PackedMemorySize >= blob.size())
    {
        std::memcpy(static_cast<void*>(m_Memory.m_ControllerMemory), blob.data(), blob.size());
    }
    else
    {
        if (m_Memory.m_PackedMemorySize != 0)
            m_Allocator.Deallocate(m_Memory.m_ControllerMemory);
        else
            vorbelt::DestroyControllerMemory(m_Memory.m_ControllerMemory, m_Allocator);
        void* block = m_Allocator.Allocate(blob.size(), 16);
        m_Memory.m_ControllerMemory = static_cast<vorbelt::ControllerMemory*>(block);
        // The old memory is already gone here, so a failed allocation leaves the playable without
        // any. Size and flag are reset to match, and later frees then see an unpacked null
        // pointer.
        if (block == nullptr)
        {
            m_Memory.m_PackedMemorySize = 0;
            m_MemoryRestored = false;
            return;
        }
        std::memcpy(block, blob.data(), blob.size());
    }
    // Records the size of the contents, not of the allocation. After 4000 bytes went into a
    // 4096-byte block, the next restore of 4096 bytes takes a new block.
    m_Memory.m_PackedMemorySize = blob.size();
    m_MemoryRestored = true;
}
