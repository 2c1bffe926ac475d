/*
 * Builds and frees the records a controller needs at run time from its constant: the memory kept
 * between frames, the per-frame workspace and the input. The record is taken first, then its
 * arrays and children from the same allocator, and a failure part way frees what was made and
 * returns null. That cleanup works because the destroy functions loop over counts that are stored
 * only once the arrays exist, and because the arrays start zeroed. A record must go back to the
 * allocator that made it.
 */
#include "Runtime/Vorbelt/Controller.h"

#include <algorithm>

#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Vorbelt/Records.h"
#include "Runtime/Vorbelt/ValueArray.h"

namespace vorbelt
{
namespace
{
// Gives null both when the controller has no machine array and when the slot itself is null. The
// index is not checked, so callers keep it below m_StateMachineCount.
const StateMachineConstant* StateMachineAt(const ControllerConstant& constant, uint32_t index)
{
    return constant.m_StateMachineArray.IsNull() ? nullptr : constant.m_StateMachineArray[index].Get();
}

// Bools and triggers are counted together, and a null constant counts as none. One bool, one
// trigger and two parameters of other types give 2, which becomes the byte size of the trigger
// reset mask.
uint32_t CountBoolParameters(const ValueArrayConstant* constant)
{
    uint32_t count = 0;
    for (uint32_t i = 0; constant != nullptr && i < constant->m_Count; ++i)
        if (constant->m_Values[i].m_Type == kBoolType || constant->m_Values[i].m_Type == kTriggerType)
            ++count;
    return count;
}
} // namespace

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator)
{
    StateMachineMemory* memory = NewRecord<StateMachineMemory>(allocator, "a state machine memory did not fit its allocator");
    if (memory == nullptr)
        return nullptr;
    memory->m_MotionSetCount = constant.m_MotionSetCount;
    if (constant.m_MotionSetCount > 0)
    {
        float* weights = NewZeroedArray<float>(constant.m_MotionSetCount, allocator, "automatic weights did not fit their allocator");
        if (weights == nullptr)
        {
            allocator.Deallocate(memory);
            return nullptr;
        }
        memory->m_MotionSetAutoWeightArray.Set(weights);
    }
    memory->m_CurrentStateIndex = constant.m_DefaultState;
    // Minus one can't be a real index, so neither field refers to a transition or a state until
    // one is set.
    memory->m_TransitionIndex = -1;
    memory->m_TransitionSourceStateIndex = -1;
    memory->m_TransitionType = 1;
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The array's address lives in the record, so it has to be read and freed before the record
    // goes.
    allocator.Deallocate(memory->m_MotionSetAutoWeightArray.Get());
    allocator.Deallocate(memory);
}

// A failure after the first allocation does not return at once: it clears the complete flag, the
// other parts are still attempted, and one check at the end destroys the lot.
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerMemory* memory = NewRecord<ControllerMemory>(allocator, "a controller memory did not fit its allocator");
    if (memory == nullptr)
        return nullptr;
    bool complete = true;
    const uint32_t machines = constant.m_StateMachineCount;
    if (machines > 0)
    {
        auto* array =
            NewZeroedArray<BlobPtr<StateMachineMemory>>(machines, allocator, "state machine memories did not fit their allocator");
        memory->m_StateMachineMemory.Set(array);
        // Counted only once the array exists, so a destroy frees what was made.
        memory->m_StateMachineCount = array == nullptr ? 0 : machines;
        for (uint32_t i = 0; array != nullptr && i < machines; ++i)
        {
            const StateMachineConstant* machine = StateMachineAt(constant, i);
            // A null machine constant leaves a null child, which counts as a failure and makes the
            // whole creation return null. CreateControllerWorkspace differs: it builds an empty
            // workspace for such a slot.
            StateMachineMemory* child = machine == nullptr ? nullptr : CreateStateMachineMemory(*machine, allocator);
            array[i].Set(child);
            complete = complete && child != nullptr;
        }
        complete = complete && array != nullptr;
    }
    if (constant.m_LayerCount > 0)
    {
        float* weights = NewZeroedArray<float>(constant.m_LayerCount, allocator, "layer weights did not fit their allocator");
        memory->m_LayerWeights.Set(weights);
        memory->m_LayerCount = weights == nullptr ? 0 : constant.m_LayerCount;
        for (uint32_t i = 0; weights != nullptr && i < constant.m_LayerCount; ++i)
        {
            // A missing layer array or a null layer is not a failure here: that layer starts with
            // weight 0.
            const LayerConstant* layer = constant.m_LayerArray.IsNull() ? nullptr : constant.m_LayerArray[i].Get();
            weights[i] = layer == nullptr ? 0.0f : layer->m_DefaultWeight;
        }
        complete = complete && weights != nullptr;
    }
    // A controller without parameters still gets an (empty) value array.
    const ValueArrayConstant empty{0, {}};
    const ValueArrayConstant* parameters = constant.m_Values.IsNull() ? &empty : constant.m_Values.Get();
    ValueArray* values = CreateValueArray(*parameters, allocator);
    memory->m_Values.Set(values);
    // Without stored defaults the parameters keep the values CreateValueArray gave them. The copy
    // has to follow the creation, because it fills an existing array.
    if (values != nullptr && !constant.m_DefaultValues.IsNull())
        CopyValueArray(*constant.m_DefaultValues, *values);
    complete = complete && values != nullptr;
    if (!complete)
    {
        DestroyControllerMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

// Children go first, then the arrays that hold their addresses, then the record. Freeing
// m_StateMachineMemory any earlier would lose the addresses the loop reads.
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    for (uint32_t i = 0; i < memory->m_StateMachineCount; ++i)
        DestroyStateMachineMemory(memory->m_StateMachineMemory[i].Get(), allocator);
    if (ValueArray* values = memory->m_Values.Get())
        DestroyValueArray(values, allocator);
    allocator.Deallocate(memory->m_LayerWeights.Get());
    allocator.Deallocate(memory->m_StateMachineMemory.Get());
    allocator.Deallocate(memory);
}

// Follows each state's index array, whose entries name trees in that state's own tree array, and
// keeps the largest node count. Trees that no entry names are not counted. With trees of 7 and 12
// nodes and indices {0, -1, 5}, only the first entry leads to a tree, so the state contributes 7.
uint32_t LargestBlendTreeNodeCount(const StateMachineConstant& constant)
{
    uint32_t largest = 0;
    for (uint32_t s = 0; s < constant.m_StateConstantArray.m_Count; ++s)
    {
        const StateConstant* state = constant.m_StateConstantArray[s].Get();
        if (state == nullptr)
            continue;
        for (uint32_t m = 0; m < state->m_BlendTreeConstantIndexArray.m_Count; ++m)
        {
            const int32_t index = state->m_BlendTreeConstantIndexArray[m];
            if (index < 0 || static_cast<uint32_t>(index) >= state->m_BlendTreeConstantArray.m_Count)
                continue;
            if (const BlendTreeConstant* tree = state->m_BlendTreeConstantArray[static_cast<uint32_t>(index)].Get())
                largest = std::max(largest, tree->m_NodeArray.m_Count);
        }
    }
    return largest;
}

// Makes three parallel arrays indexed by motion set. The two node counts size different things:
// outputNodeCount the results, workspaceNodeCount the scratches.
BlendTreeEvaluationRecords* CreateBlendTreeEvaluationRecords(uint32_t motionSetCount, uint32_t workspaceNodeCount, uint32_t outputNodeCount,
                                                             memory::Allocator& allocator)
{
    auto* records = NewRecord<BlendTreeEvaluationRecords>(allocator, "blend tree evaluation records did not fit their allocator");
    // Zero motion sets still yield a record, just without arrays, so null from this function means
    // a failure.
    if (records == nullptr || motionSetCount == 0)
        return records;
    records->m_States = NewZeroedArray<BlendTreeState*>(motionSetCount, allocator, "blend tree states did not fit their allocator");
    records->m_Results = NewZeroedArray<BlendTreeResult*>(motionSetCount, allocator, "blend tree results did not fit their allocator");
    records->m_Scratches = NewZeroedArray<BlendTreeScratch*>(motionSetCount, allocator, "blend tree scratches did not fit their allocator");
    if (records->m_States == nullptr || records->m_Results == nullptr || records->m_Scratches == nullptr)
    {
        // m_MotionSetCount is not assigned yet and has to be 0 from NewRecord here, or the destroy
        // would index arrays that may be null.
        DestroyBlendTreeEvaluationRecords(records, allocator);
        return nullptr;
    }
    // Set before the loop, so that after a failure at set 2 of 4 the destroy visits all four: 0
    // and 1 are full, 2 may be partly made and 3 is still null from the zeroed arrays.
    records->m_MotionSetCount = motionSetCount;
    for (uint32_t m = 0; m < motionSetCount; ++m)
    {
        records->m_States[m] = NewBlendTreeState(allocator);
        records->m_Results[m] = NewBlendTreeResult(outputNodeCount, allocator);
        records->m_Scratches[m] = NewBlendTreeScratch(workspaceNodeCount, allocator);
        if (records->m_States[m] == nullptr || records->m_Results[m] == nullptr || records->m_Scratches[m] == nullptr)
        {
            DestroyBlendTreeEvaluationRecords(records, allocator);
            return nullptr;
        }
    }
    return records;
}

void DestroyBlendTreeEvaluationRecords(BlendTreeEvaluationRecords* records, memory::Allocator& allocator)
{
    if (records == nullptr)
        return;
    for (uint32_t m = 0; m < records->m_MotionSetCount; ++m)
    {
        FreeBlendTreeState(records->m_States[m], allocator);
        FreeBlendTreeResult(records->m_Results[m], allocator);
        FreeBlendTreeScratch(records->m_Scratches[m], allocator);
    }
    allocator.Deallocate(records->m_States);
    allocator.Deallocate(records->m_Results);
    allocator.Deallocate(records->m_Scratches);
    allocator.Deallocate(records);
}

// The scratches fit this machine's own largest tree, the results the largest in the whole
// controller. If two machines peak at 5 and 9 nodes, the first gets scratches for 5 nodes and
// results for 9.
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t controllerNodeCapacity,
                                                   memory::Allocator& allocator)
{
    auto* workspace = NewRecord<StateMachineWorkspace>(allocator, "a state machine workspace did not fit its allocator");
    if (workspace == nullptr)
        return nullptr;
    workspace->m_BlendTrees =
        CreateBlendTreeEvaluationRecords(constant.m_MotionSetCount, LargestBlendTreeNodeCount(constant), controllerNodeCapacity, allocator);
    // A machine without motion sets gets a record too, so null can't be mistaken for "nothing
    // needed".
    if (workspace->m_BlendTrees == nullptr)
    {
        allocator.Deallocate(workspace);
        return nullptr;
    }
    workspace->m_NodeCapacity = controllerNodeCapacity;
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    DestroyBlendTreeEvaluationRecords(workspace->m_BlendTrees, allocator);
    allocator.Deallocate(workspace);
}

StateMachineOutput* CreateStateMachineOutput(memory::Allocator& allocator)
{
    auto* output = NewRecord<StateMachineOutput>(allocator, "a state machine output did not fit its allocator");
    if (output != nullptr)
    {
        output->m_CurrentMessageCode = kNoMessageCode;
        output->m_NextMessageCode = kNoMessageCode;
    }
    return output;
}

void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    if (output != nullptr)
        allocator.Deallocate(output);
}

// Goes over the machines twice. The first pass finds the largest node and motion set counts,
// because every machine's workspace is made with the controller-wide node capacity, known only
// once all have been seen.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, memory::Allocator& allocator)
{
    auto* workspace = NewRecord<ControllerWorkspace>(allocator, "a controller workspace did not fit its allocator");
    if (workspace == nullptr)
        return nullptr;
    const uint32_t machines = constant.m_StateMachineCount;
    uint32_t nodeCapacity = 0, motionSets = 0;
    for (uint32_t i = 0; i < machines; ++i)
        if (const StateMachineConstant* machine = StateMachineAt(constant, i))
        {
            nodeCapacity = std::max(nodeCapacity, LargestBlendTreeNodeCount(*machine));
            motionSets = std::max(motionSets, machine->m_MotionSetCount);
        }
    bool complete = true;
    if (machines > 0)
    {
        workspace->m_StateMachineWorkspace = NewZeroedArray<StateMachineWorkspace*>(machines, allocator, "workspaces did not fit");
        workspace->m_StateMachineOutput = NewZeroedArray<StateMachineOutput*>(machines, allocator, "outputs did not fit");
        complete = workspace->m_StateMachineWorkspace != nullptr && workspace->m_StateMachineOutput != nullptr;
        // If either array is missing, the count is not stored and the destroy has no elements to
        // visit.
        if (complete)
        {
            workspace->m_StateMachineCount = machines;
            for (uint32_t i = 0; i < machines; ++i)
            {
                const StateMachineConstant* machine = StateMachineAt(constant, i);
                // Used in place of a null machine constant. It has no motion sets or states, so
                // the slot gets a workspace without blend tree arrays instead of staying null.
                const StateMachineConstant empty{};
                workspace->m_StateMachineWorkspace[i] =
                    CreateStateMachineWorkspace(machine == nullptr ? empty : *machine, nodeCapacity, allocator);
                workspace->m_StateMachineOutput[i] = CreateStateMachineOutput(allocator);
                complete = complete && workspace->m_StateMachineWorkspace[i] != nullptr && workspace->m_StateMachineOutput[i] != nullptr;
            }
        }
    }
    const uint32_t bools = CountBoolParameters(constant.m_Values.Get());
    if (bools > 0)
    {
        workspace->m_TriggerResetMask = NewZeroedArray<uint8_t>(bools, allocator, "a trigger reset mask did not fit its allocator");
        complete = complete && workspace->m_TriggerResetMask != nullptr;
    }
    if (motionSets > 0)
    {
        // Sized by the largest machine, not by the sum: machines with 1 and 3 motion sets give 3
        // floats, enough for one machine at a time.
        workspace->m_MotionSetWeights = NewZeroedArray<float>(motionSets, allocator, "motion set weights did not fit their allocator");
        complete = complete && workspace->m_MotionSetWeights != nullptr;
    }
    if (!complete)
    {
        DestroyControllerWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

// One count covers both element arrays, so they are walked together. Elements can be null after a
// partial build, and both destroy functions accept that.
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t i = 0; i < workspace->m_StateMachineCount; ++i)
    {
        DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspace[i], allocator);
        DestroyStateMachineOutput(workspace->m_StateMachineOutput[i], allocator);
    }
    allocator.Deallocate(workspace->m_StateMachineWorkspace);
    allocator.Deallocate(workspace->m_StateMachineOutput);
    allocator.Deallocate(workspace->m_TriggerResetMask);
    allocator.Deallocate(workspace->m_MotionSetWeights);
    allocator.Deallocate(workspace);
}

// Speed starts at 1 and the go-to requests at zero. The request array is the only other
// allocation, so when it fails just the record is freed.
ControllerInput* CreateControllerInput(const ControllerConstant& constant, memory::Allocator& allocator)
{
    auto* input = NewRecord<ControllerInput>(allocator, "a controller input did not fit its allocator");
    if (input == nullptr)
        return nullptr;
    input->m_Speed = 1.0f;
    if (constant.m_LayerCount > 0)
    {
        input->m_GotoStateRequests = NewZeroedArray<GotoStateRequest>(constant.m_LayerCount, allocator, "go-to requests did not fit");
        if (input->m_GotoStateRequests == nullptr)
        {
            allocator.Deallocate(input);
            return nullptr;
        }
    }
    return input;
}

void DestroyControllerInput(ControllerInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    allocator.Deallocate(input->m_GotoStateRequests);
    allocator.Deallocate(input);
}

// The two arrays hold pointers, and what those point at is not freed, nor are the parameters and
// default values. Whoever built the constant releases them first, while their addresses can still
// be read from it.
void DestroyControllerConstantRecord(ControllerConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    allocator.Deallocate(constant->m_LayerArray.Get());
    allocator.Deallocate(constant->m_StateMachineArray.Get());
    allocator.Deallocate(constant);
}

// Frees the arrays but not the blend trees that m_BlendTreeConstantArray points at, which need
// their own release before this call.
void DestroyStateConstantRecord(StateConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    allocator.Deallocate(constant->m_TransitionConstantArray.begin());
    allocator.Deallocate(constant->m_BlendTreeConstantIndexArray.begin());
    allocator.Deallocate(constant->m_BlendTreeConstantArray.begin());
    allocator.Deallocate(constant);
}

void DestroyStateMachineConstantRecord(StateMachineConstant* constant, memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    allocator.Deallocate(constant->m_StateConstantArray.begin());
    allocator.Deallocate(constant->m_AnyStateTransitionConstantArray.begin());
    allocator.Deallocate(constant->m_JunctionConstantArray.begin());
    allocator.Deallocate(constant);
}

// The second argument is the older stored name and the third the present one, so data saved with
// m_HumanLayerCount is matched to m_LayerCount. The registration has to come before such data is
// read.
void RegisterControllerFieldRenames()
{
    RegisterFieldRename("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterFieldRename("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    RegisterFieldRename("StateConstant", "m_ID", "m_PathID");
}
} // namespace vorbelt
