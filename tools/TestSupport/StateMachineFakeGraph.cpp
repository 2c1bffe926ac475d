/*
 * Runs controller evaluation on a graph made of plain structs, so that tests can look at weights,
 * clips, connections and messages afterwards. FakeGraph answers the evaluator's calls on playables
 * and clips, whose handles are addresses of its own fake objects. ControllerRig writes a
 * controller from a description, creates its memory, workspace and input, and gives each state
 * machine a FakeGraph of its own. Between calls of Step a test changes and reads parameters
 * through Set and Get.
 */
#include "tools/TestSupport/StateMachineFakeGraph.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Vorbelt/ValueArray.h"

namespace vorbelt_test
{
namespace
{
// The handle is just the fake's address under another type, which AsFake casts back; it must never
// be used as a real Playable.
vorbelt::Playable* AsHandle(FakePlayable* playable)
{
    return reinterpret_cast<vorbelt::Playable*>(playable);
}
} // namespace

// Builds one transition mixer per motion set with inputs current (0), next (1) and interrupted
// (2). Each of these has clipInputs clips followed by one pose, so with 3 clip inputs the pose is
// at index 3 and a motion set takes 1 + 3 * (1 + 4) = 16 playables.
FakeGraph::FakeGraph(uint32_t motionSets, uint32_t clipInputs)
{
    for (uint32_t m = 0; m < motionSets; ++m)
    {
        FakePlayable* transition = Make(FakePlayable::kMixer, "transition" + std::to_string(m));
        for (const char* side : {"current", "next", "interrupted"})
        {
            FakePlayable* mixer = Make(FakePlayable::kMixer, std::string(side) + std::to_string(m));
            for (uint32_t c = 0; c < clipInputs; ++c)
            {
                mixer->inputs.push_back(Make(FakePlayable::kClip, mixer->name + ".clip" + std::to_string(c)));
                // inputs and weights must grow together: the range checks use the size of inputs
                // for both.
                mixer->weights.push_back(0.0f);
            }
            mixer->inputs.push_back(Make(FakePlayable::kPose, mixer->name + ".pose"));
            mixer->weights.push_back(0.0f);
            transition->inputs.push_back(mixer);
            transition->weights.push_back(0.0f);
        }
        m_TransitionMixers.push_back(transition);
        m_MixerHandles.push_back(AsHandle(transition));
    }
}

FakePlayable* FakeGraph::Make(FakePlayable::Kind kind, std::string name)
{
    // Inputs and handles keep this address while later calls add more, so m_Playables must be a
    // container that doesn't move its elements as it grows.
    FakePlayable& playable = m_Playables.emplace_back();
    playable.kind = kind;
    playable.name = std::move(name);
    return &playable;
}

vorbelt::ClipReference FakeGraph::AddClip(int32_t instanceID, float length)
{
    FakeClip& clip = m_Clips.emplace_back();
    clip.instanceID = instanceID;
    // A negative length leaves the constant empty, which makes a clip whose GetClipConstant is
    // null; zero still writes a clip, with stop time 0.
    if (length >= 0.0f)
    {
        ClipDescription description;
        description.stopTime = length;
        clip.constant = WriteClip(description);
    }
    clips.push_back(&clip);
    return &clip;
}

int32_t FakeGraph::GetInputCount(const vorbelt::Playable* playable) const
{
    // Null counts as having no inputs, so the range checks in the methods below turn it away
    // before it is dereferenced.
    return playable == nullptr ? 0 : static_cast<int32_t>(AsFake(playable)->inputs.size());
}

vorbelt::Playable* FakeGraph::GetInput(const vorbelt::Playable* playable, int32_t index) const
{
    if (index < 0 || index >= GetInputCount(playable))
        return nullptr;
    return AsHandle(AsFake(playable)->inputs[static_cast<size_t>(index)]);
}

void FakeGraph::SetInputWeight(vorbelt::Playable* playable, int32_t index, float weight)
{
    // A negative weight or an index outside the inputs changes nothing.
    if (weight < 0.0f || index < 0 || index >= GetInputCount(playable))
        return;
    AsFake(playable)->weights[static_cast<size_t>(index)] = weight;
}

float FakeGraph::GetInputWeight(const vorbelt::Playable* playable, int32_t index) const
{
    if (index < 0 || index >= GetInputCount(playable))
        return -1.0f;
    return AsFake(playable)->weights[static_cast<size_t>(index)];
}

void FakeGraph::ConnectInput(vorbelt::Playable* source, vorbelt::Playable* destination, int32_t, int32_t destinationInput)
{
    FakePlayable* target = AsFake(destination);
    // An occupied slot isn't replaced: it must be emptied by DisconnectInput first. A refusal is
    // counted, so a test can see it.
    if (destinationInput < 0 || destinationInput >= GetInputCount(destination) ||
        target->inputs[static_cast<size_t>(destinationInput)] != nullptr)
    {
        ++refusedConnects;
        return;
    }
    target->inputs[static_cast<size_t>(destinationInput)] = AsFake(source);
    ++connects;
}

void FakeGraph::DisconnectInput(vorbelt::Playable* playable, int32_t index)
{
    if (index < 0 || index >= GetInputCount(playable))
        return;
    // The slot stays and becomes null, so the input count, the other indices and this slot's
    // weight don't change.
    AsFake(playable)->inputs[static_cast<size_t>(index)] = nullptr;
    ++disconnects;
}

void FakeGraph::SetResetMarker(vorbelt::Playable* playable)
{
    AsFake(playable)->resetMarker = true;
}

vorbelt::ClipReference FakeGraph::GetClip(const vorbelt::Playable* playable) const
{
    const FakePlayable* fake = AsFake(playable);
    // Mixers and poses answer null, and SetClip ignores them.
    return fake->kind == FakePlayable::kClip ? fake->clip : nullptr;
}

void FakeGraph::SetClip(vorbelt::Playable* playable, vorbelt::ClipReference clip)
{
    if (AsFake(playable)->kind == FakePlayable::kClip)
        AsFake(playable)->clip = clip;
}

uint32_t FakeGraph::GetMessageCode(const vorbelt::Playable* playable) const
{
    return AsFake(playable)->messageCode;
}

void FakeGraph::SetMessageCode(vorbelt::Playable* playable, uint32_t code)
{
    if (AsFake(playable)->kind == FakePlayable::kClip)
        AsFake(playable)->messageCode = code;
}

vorbelt::ClipPlayableState* FakeGraph::GetClipState(vorbelt::Playable* playable)
{
    FakePlayable* fake = AsFake(playable);
    return fake != nullptr && fake->kind == FakePlayable::kClip ? &fake->state : nullptr;
}

const vorbelt::ClipConstant* FakeGraph::GetClipConstant(vorbelt::ClipReference clip) const
{
    const FakeClip* fake = static_cast<const FakeClip*>(clip);
    // Null for no clip and for a clip added with a negative length.
    if (fake == nullptr || fake->constant.bytes.empty())
        return nullptr;
    return &fake->constant.Root<vorbelt::ClipConstant>();
}

int32_t FakeGraph::GetClipInstanceID(vorbelt::ClipReference clip) const
{
    return clip == nullptr ? 0 : static_cast<const FakeClip*>(clip)->instanceID;
}

vorbelt::ClipReference FakeGraph::ResolveInstanceID(const int32_t* instanceID)
{
    if (instanceID == nullptr || *instanceID == 0)
        return nullptr;
    // The first clip added with the identifier wins if there are duplicates; an identifier of 0
    // has already answered null.
    for (const FakeClip& clip : m_Clips)
        if (clip.instanceID == *instanceID)
            return &clip;
    return nullptr;
}

void FakeGraph::SendStateMachineMessage(vorbelt::IStateMachineBehaviourSender&, uint64_t pathWord, uint32_t layerIndex, uint32_t code)
{
    // Stored before the callback runs, so onMessage finds the new message at the end of the list.
    // It runs in the middle of the evaluation that sent the message.
    messages.push_back({pathWord, layerIndex, code});
    if (onMessage)
        onMessage();
}
} // namespace vorbelt_test

namespace vorbelt_test
{
namespace
{
// Gives the clip inputs each mixer needs to hold any blend tree of the machine: trees with 1, 4
// and 2 leaves give 4. Without trees it is 0 and the mixers have their pose input alone.
uint32_t LargestLeafCount(const vorbelt::StateMachineConstant& machine)
{
    uint32_t largest = 0;
    for (uint32_t s = 0; s < machine.m_StateConstantArray.m_Count; ++s)
    {
        const vorbelt::StateConstant& state = *machine.m_StateConstantArray[s];
        for (uint32_t t = 0; t < state.m_BlendTreeConstantArray.m_Count; ++t)
            largest = std::max(largest, vorbelt::CountBlendTreeLeaves(*state.m_BlendTreeConstantArray[t]));
    }
    return largest;
}

// Looks the name up by its NameID and gives null for one the controller doesn't have; Set and Get
// both rely on that null.
const vorbelt::ValueConstant* FindEntry(const vorbelt::ControllerConstant& constant, const std::string& name)
{
    const int32_t index = vorbelt::FindValueIndex(constant.m_Values.Get(), NameID(name));
    return index < 0 ? nullptr : &constant.m_Values->m_Values[static_cast<uint32_t>(index)];
}
} // namespace

ControllerRig::ControllerRig(const ControllerDescription& description, uint32_t clipCount, float clipLength)
    : m_Blob(WriteController(description))
{
    // The copy has exactly the blob's size, so a read past its end leaves the allocation, where a
    // memory checker can report it.
    m_Exact = ::operator new (m_Blob.bytes.size(), std::align_val_t{16});
    std::memcpy(m_Exact, m_Blob.bytes.data(), m_Blob.bytes.size());
    const vorbelt::ControllerConstant& constant = Constant();
    m_Memory = vorbelt::CreateControllerMemory(constant, m_Allocator);
    m_Workspace = vorbelt::CreateControllerWorkspace(constant, m_Allocator);
    m_Input = vorbelt::CreateControllerInput(constant, m_Allocator);
    for (uint32_t i = 0; i < constant.m_StateMachineCount; ++i)
    {
        const vorbelt::StateMachineConstant& machine = StateMachine(i);
        // Held by unique_ptr, so a graph keeps its address, and the mixers handed to the output
        // below stay valid, while m_Graphs grows.
        m_Graphs.push_back(std::make_unique<FakeGraph>(machine.m_MotionSetCount, LargestLeafCount(machine)));
        m_Workspace->m_StateMachineOutput[i]->m_TransitionMixers = m_Graphs.back()->TransitionMixers();
        // -1 means no owner layer found yet; the loop over the layers fills it in.
        m_OwnerLayer.push_back(-1);
        m_TimingWeights.emplace_back(machine.m_MotionSetCount, 0.0f);
    }
    for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
    {
        const vorbelt::LayerConstant& layer = *constant.m_LayerArray[l];
        // A layer without a state machine of this controller has nothing to own or time.
        if (layer.m_StateMachineIndex >= m_OwnerLayer.size())
            continue;
        std::vector<float>& timing = m_TimingWeights[layer.m_StateMachineIndex];
        // The owner is the first layer that uses motion set 0; later ones don't replace it.
        if (layer.m_StateMachineMotionSetIndex == 0 && m_OwnerLayer[layer.m_StateMachineIndex] < 0)
            m_OwnerLayer[layer.m_StateMachineIndex] = static_cast<int32_t>(l);
        // Motion set 0 always times with 1, a synced one with its default weight or 0. A synced
        // layer of weight 0.5 on set 1 gives {1, 0.5} if it affects timing, else {1, 0}.
        if (layer.m_StateMachineMotionSetIndex < timing.size())
            timing[layer.m_StateMachineMotionSetIndex] =
                layer.m_StateMachineMotionSetIndex == 0 ? 1.0f : (layer.m_SyncedLayerAffectsTiming ? layer.m_DefaultWeight : 0.0f);
    }
    // Every graph gets its own clips under the same identifiers: a count of 3 gives 100, 101 and
    // 102.
    for (uint32_t c = 0; c < clipCount; ++c)
        for (auto& graph : m_Graphs)
            graph->AddClip(static_cast<int32_t>(100 + c), clipLength);
}

ControllerRig::~ControllerRig()
{
    // Destroyed in the reverse order of creation and before m_Exact is freed; each goes back to
    // the allocator it came from.
    vorbelt::DestroyControllerInput(m_Input, m_Allocator);
    vorbelt::DestroyControllerWorkspace(m_Workspace, m_Allocator);
    vorbelt::DestroyControllerMemory(m_Memory, m_Allocator);
    ::operator delete (m_Exact, std::align_val_t{16});
}

// Writes to the array of the parameter's own type, where m_Index counts. An int is cut towards
// zero (2.9 becomes 2), any type other than float and int is stored as a bool, and an unknown name
// is ignored.
void ControllerRig::Set(const std::string& name, float value)
{
    const vorbelt::ValueConstant* entry = FindEntry(Constant(), name);
    vorbelt::ValueArray& values = *m_Memory->m_Values;
    if (entry == nullptr)
        return;
    if (entry->m_Type == vorbelt::kFloatType)
        values.m_FloatValues[entry->m_Index] = value;
    else if (entry->m_Type == vorbelt::kIntType)
        values.m_IntValues[entry->m_Index] = static_cast<int32_t>(value);
    else
        values.m_BoolValues[entry->m_Index] = value != 0.0f;
}

// Returns bools as 0 or 1. An unknown name gives 0, the same as a parameter that is zero.
float ControllerRig::Get(const std::string& name) const
{
    const vorbelt::ValueConstant* entry = FindEntry(Constant(), name);
    const vorbelt::ValueArray& values = *m_Memory->m_Values;
    if (entry == nullptr)
        return 0.0f;
    if (entry->m_Type == vorbelt::kFloatType)
        return values.m_FloatValues[entry->m_Index];
    if (entry->m_Type == vorbelt::kIntType)
        return static_cast<float>(values.m_IntValues[entry->m_Index]);
    return values.m_BoolValues[entry->m_Index];
}

// Evaluates the state machines in index order with the shared parameter values, then clears the
// triggers they consumed.
void ControllerRig::Step(float deltaTime)
{
    const vorbelt::ControllerConstant& constant = Constant();
    vorbelt::ValueArray& values = *m_Memory->m_Values;
    // Cleared first, or triggers consumed in the last step would be reset again in this one.
    if (m_Workspace->m_TriggerResetMask != nullptr)
        std::fill(m_Workspace->m_TriggerResetMask, m_Workspace->m_TriggerResetMask + values.m_BoolCount, uint8_t{0});
    stoppedInvalid = false;
    for (uint32_t i = 0; i < constant.m_StateMachineCount; ++i)
    {
        FakeGraph& graph = *m_Graphs[i];
        vorbelt::StateMachineWorkspace& workspace = *m_Workspace->m_StateMachineWorkspace[i];
        workspace.m_ParameterConstant = constant.m_Values.Get();
        // All machines mark the same mask. The values are cleared after the loop, so that step
        // takes no trigger away from a later machine.
        workspace.m_TriggerResetMask = m_Workspace->m_TriggerResetMask;
        // A machine without an owner layer uses layer 0 for its index and its goto request.
        const int32_t layer = m_OwnerLayer[i] < 0 ? 0 : m_OwnerLayer[i];
        vorbelt::StateMachineInput input{};
        input.m_DeltaTime = deltaTime;
        input.m_ClipOverrides = clipOverrides.empty() ? nullptr : clipOverrides.data();
        // Entries come in pairs, so six of them make three overrides.
        input.m_ClipOverrideCount = static_cast<uint32_t>(clipOverrides.size() / 2);
        input.m_Clips = graph.clips.data();
        input.m_ClipCount = static_cast<uint32_t>(graph.clips.size());
        input.m_ControllerSpeed = m_Input->m_Speed;
        input.m_Values = &values;
        input.m_MotionSetTimingWeights = m_TimingWeights[i].data();
        // Without layers there is no request to point to, as even the fallback layer 0 doesn't
        // exist.
        input.m_GotoStateRequest = constant.m_LayerCount == 0 ? nullptr : &m_Input->m_GotoStateRequests[layer];
        input.m_FirstEvaluation = m_Memory->m_FirstEval;
        input.m_Sender = useSender ? &sender : nullptr;
        input.m_LayerIndex = static_cast<uint32_t>(layer);
        input.m_Playables = &graph;
        vorbelt::EvaluateStateMachine(StateMachine(i), input, Output(i), Memory(i), workspace);
        // Taken back at once, so a reset asked for in this step isn't still set in the next.
        Memory(i).m_ResetPlayableGraph = false;
        // Ends the loop, so later machines aren't evaluated in this step; the trigger and
        // first-evaluation updates below still run.
        if (vorbelt::IsStateMachineInvalidated(input))
        {
            stoppedInvalid = true;
            break;
        }
    }
    // With a null mask the range is null to null plus 0, so m_Consumed becomes empty and the loop
    // below does nothing.
    m_Consumed.assign(m_Workspace->m_TriggerResetMask,
                      m_Workspace->m_TriggerResetMask + (m_Workspace->m_TriggerResetMask ? values.m_BoolCount : 0));
    for (uint32_t b = 0; b < m_Consumed.size(); ++b)
        if (m_Consumed[b] != 0)
            values.m_BoolValues[b] = 0;
    // Cleared after the loop, so every machine evaluated in the first step sees it as the first.
    m_Memory->m_FirstEval = 0;
}
} // namespace vorbelt_test
