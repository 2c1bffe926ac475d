/*
 * Turns plain description structs into the runtime's controller records and serialises them into a
 * blob. The Build functions work from the top down, allocating records in an Arena and linking
 * them by pointer; WriteBlobRoot then hands the root to BlobWriteTransfer, which follows those
 * links. A Write function keeps its Arena alive until that transfer is done, because the records
 * are not copied before then. Names are reduced to CRC-32 identifiers on the way, while indices
 * are passed on without a range check.
 */
#include "tools/TestSupport/ControllerWriter.h"

#include <cmath>
#include <memory>
#include <new>

#include "Runtime/BlobWrite/BlobWriteTransfer.h"
#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Vorbelt/ValueArray.h"

namespace vorbelt_test
{
namespace
{
using namespace vorbelt;

// Owns the source records the blob is written from; they only need to live
// until the writer is done.
class Arena
{
public:
    // Gives each request its own allocation, rounded up to whole 16-byte blocks: 20 bytes take
    // two. A count of zero yields null, which the callers pass on as an empty array. No destructor
    // is run for the items, so T should not own memory of its own.
    template <class T> T* Make(size_t count = 1)
    {
        if (count == 0)
            return nullptr;
        m_Blocks.push_back(std::make_unique<Block[]>((sizeof(T) * count + sizeof(Block) - 1) / sizeof(Block)));
        T* items = reinterpret_cast<T*>(m_Blocks.back().get());
        // T() value-initialises, so plain numbers start at zero and a builder only has to set what
        // differs.
        for (size_t i = 0; i < count; ++i)
            new (&items[i]) T();
        return items;
    }
    template <class T> T* Copy(const std::vector<T>& values)
    {
        T* items = Make<T>(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            items[i] = values[i];
        return items;
    }
    // Keeps count and pointer in step: an array of zero elements has a null pointer.
    template <class T> void Point(BlobArray<T>& array, T* items, size_t count)
    {
        array.m_Count = static_cast<uint32_t>(count);
        array.m_Data.Set(count == 0 ? nullptr : items);
    }

private:
    // The alignment of 16 carries over to the start of every allocation, so T must not need a
    // stricter one.
    struct alignas(16) Block
    {
        uint8_t bytes[16];
    };
    // Growing this vector moves only the owning pointers, not the blocks, so links between records
    // stay valid.
    std::vector<std::unique_ptr<Block[]>> m_Blocks;
};

uint32_t OptionalID(const std::string& name)
{
    return name.empty() ? 0 : NameID(name);
}

// Root may be a runtime record or one of the source structs below, as long as the transfer can
// walk it. A failed write still returns a blob, with its failed flag set, so the caller has to
// look at the flag before using the bytes.
template <class Root> VorbeltBlob WriteBlobRoot(Root& root)
{
    VorbeltBlob blob;
    BlobWriteTransfer transfer(blob.bytes, 0, BlobWriteTransfer::kRunningPlatform);
    transfer.Transfer(root, "Base");
    blob.failed = transfer.HasFailed();
    return blob;
}

// Returns the bare list without a count, because the two users store the count differently:
// ordinary transitions in a BlobArray, junction transitions in a separate field. No conditions
// gives null.
BlobPtr<ConditionConstant>* BuildConditions(Arena& arena, const std::vector<ConditionDescription>& conditions)
{
    BlobPtr<ConditionConstant>* list = arena.Make<BlobPtr<ConditionConstant>>(conditions.size());
    for (size_t i = 0; i < conditions.size(); ++i)
    {
        ConditionConstant* condition = arena.Make<ConditionConstant>();
        *condition = {conditions[i].mode, OptionalID(conditions[i].parameter), conditions[i].threshold};
        list[i].Set(condition);
    }
    return list;
}

TransitionConstant* BuildTransition(Arena& arena, const TransitionDescription& d)
{
    TransitionConstant* t = arena.Make<TransitionConstant>();
    arena.Point(t->m_ConditionConstantArray, BuildConditions(arena, d.conditions), d.conditions.size());
    // Already encoded by the caller as a state index or an offset junction index; it is not
    // checked against the machine's lists.
    t->m_DestinationState = d.destination;
    t->m_TransitionDuration = d.duration;
    t->m_TransitionOffset = d.offset;
    t->m_ExitTime = d.exitTime;
    t->m_HasExitTime = d.hasExitTime;
    t->m_HasFixedDuration = d.fixedDuration;
    t->m_InterruptionSource = d.interruptionSource;
    t->m_OrderedInterruption = d.orderedInterruption;
    t->m_CanTransitionToSelf = d.canTransitionToSelf;
    return t;
}

// Serves both a state's own transitions and the machine's any-state list, keeping the order of the
// descriptions.
void BuildTransitions(Arena& arena, BlobArray<BlobPtr<TransitionConstant>>& array, const std::vector<TransitionDescription>& list)
{
    BlobPtr<TransitionConstant>* items = arena.Make<BlobPtr<TransitionConstant>>(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        items[i].Set(BuildTransition(arena, list[i]));
    arena.Point(array, items, list.size());
}

float Length(const BlendVector2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// The angle from a to b in radians, from the cross and dot products, so the lengths need not be 1.
// From (1, 0) to (0, 1) it is about 1.571, and the other way round about -1.571. A zero vector has
// no direction and counts as angle 0.
float SignedAngle(const BlendVector2& a, const BlendVector2& b)
{
    if (Length(a) == 0.0f || Length(b) == 0.0f)
        return 0.0f;
    return std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
}

// Every child is every other's neighbour. Cartesian pairs hold the vector from
// i towards j and the reciprocal of its squared length; directional pairs the
// angle and magnitude difference, the factor scaling magnitudes by the pair's
// mean length.
Blend2DData* Build2D(Arena& arena, const BlendNodeDescription& d)
{
    const uint32_t n = static_cast<uint32_t>(d.positions.size());
    Blend2DData* data = arena.Make<Blend2DData>();
    data->m_ChildCount = n;
    // Without positions the record holds only its zero count, and the tables are left unset.
    if (n == 0)
        return data;
    BlendVector2* positions = arena.Copy(d.positions);
    float* magnitudes = arena.Make<float>(n);
    // Widening n before the multiplication keeps the product out of 32 bits, where 65536 times
    // 65536 would wrap to 0.
    BlendVector2* vectors = arena.Make<BlendVector2>(size_t{n} * n);
    float* factors = arena.Make<float>(size_t{n} * n);
    BlobArray<uint32_t>* neighbours = arena.Make<BlobArray<uint32_t>>(n);
    for (uint32_t i = 0; i < n; ++i)
        magnitudes[i] = Length(positions[i]);
    const bool directional = d.type == kBlendFreeformDirectional2D;
    for (uint32_t i = 0; i < n; ++i)
    {
        // One slot for each child but i itself. A single child asks for zero slots and gets a null
        // list, which is fine as nothing is stored in it.
        uint32_t* list = arena.Make<uint32_t>(n - 1);
        uint32_t count = 0;
        for (uint32_t j = 0; j < n; ++j)
        {
            if (j == i)
                continue;
            list[count++] = j;
            // The row is the neighbour j and the column the child i: with three children, the pair
            // from 0 towards 2 is at 6. Entries on the diagonal keep their initial value.
            const size_t at = size_t{j} * n + i;
            if (directional)
            {
                // The factor comes first because the vector uses it. Magnitudes 1 and 3 have mean
                // 2 and factor 0.5, so the scaled difference is 1. Two children at the origin have
                // mean 0 and take factor 1 instead of a division by zero.
                const float mean = 0.5f * (magnitudes[i] + magnitudes[j]);
                factors[at] = mean > 0.0f ? 1.0f / mean : 1.0f;
                vectors[at] = {SignedAngle(positions[i], positions[j]), (magnitudes[j] - magnitudes[i]) * factors[at]};
            }
            else
            {
                vectors[at] = {positions[j].x - positions[i].x, positions[j].y - positions[i].y};
                const float squared = vectors[at].x * vectors[at].x + vectors[at].y * vectors[at].y;
                // Children at the same position get factor 0 in place of an infinite one. An
                // offset of (3, 4) has squared length 25 and factor 0.04.
                factors[at] = squared > 0.0f ? 1.0f / squared : 0.0f;
            }
        }
        arena.Point(neighbours[i], list, count);
    }
    data->m_ChildPositionArray.Set(positions);
    // Magnitudes are computed for every 2D type, but only the directional type stores them.
    if (directional)
        data->m_ChildMagnitudeArray.Set(magnitudes);
    data->m_ChildPairVectorArray.Set(vectors);
    data->m_ChildPairFactorArray.Set(factors);
    data->m_ChildNeighborListArray.Set(neighbours);
    return data;
}

// Nodes keep their order from the description, since children are stored as indices into this same
// list. Reordering the nodes would mean renumbering every child index.
BlendTreeConstant* BuildBlendTree(Arena& arena, const BlendTreeDescription& tree)
{
    BlendTreeConstant* constant = arena.Make<BlendTreeConstant>();
    BlobPtr<BlendTreeNode>* nodes = arena.Make<BlobPtr<BlendTreeNode>>(tree.nodes.size());
    for (size_t i = 0; i < tree.nodes.size(); ++i)
    {
        const BlendNodeDescription& d = tree.nodes[i];
        BlendTreeNode* node = arena.Make<BlendTreeNode>();
        node->m_BlendType = d.type;
        node->m_ParameterID = OptionalID(d.parameter);
        node->m_ParameterYID = OptionalID(d.parameterY);
        node->m_ChildCount = static_cast<uint32_t>(d.children.size());
        node->m_ChildIndices.Set(arena.Copy(d.children));
        node->m_ClipIndex = d.clipIndex;
        node->m_DurationScale = d.durationScale;
        node->m_TimeOffset = d.timeOffset;
        node->m_MirrorFlag = d.mirror ? 1 : 0;
        // Blend data goes only to nodes that blend: a node with a clip is a leaf even if it lists
        // children, and a node with neither gets no data. Types other than 1D and direct are built
        // as 2D.
        if (d.clipIndex == -1 && !d.children.empty())
        {
            if (d.type == kBlendSimple1D)
            {
                Blend1DData* data = arena.Make<Blend1DData>();
                // The count comes from the thresholds, not the children, so the description has to
                // supply one for each child.
                arena.Point(data->m_ChildThresholdArray, arena.Copy(d.thresholds), d.thresholds.size());
                node->m_Blend1D.Set(data);
            }
            else if (d.type == kBlendDirect)
            {
                BlendDirectData* data = arena.Make<BlendDirectData>();
                std::vector<uint32_t> ids;
                // An unnamed direct parameter becomes 0xFFFFFFFF, not the 0 that OptionalID gives
                // the other parameter fields.
                for (const std::string& name : d.directParameters)
                    ids.push_back(name.empty() ? 0xFFFFFFFFu : NameID(name));
                arena.Point(data->m_ChildParameterArray, arena.Copy(ids), ids.size());
                data->m_NormalizedBlendValues = d.normalize;
                node->m_BlendDirect.Set(data);
            }
            else
                node->m_Blend2D.Set(Build2D(arena, d));
        }
        nodes[i].Set(node);
    }
    arena.Point(constant->m_NodeArray, nodes, tree.nodes.size());
    return constant;
}

StateConstant* BuildState(Arena& arena, const StateDescription& d, uint32_t motionSetCount)
{
    StateConstant* state = arena.Make<StateConstant>();
    BuildTransitions(arena, state->m_TransitionConstantArray, d.transitions);
    std::vector<int32_t> indices = d.blendTreeIndices;
    // Fills in one entry per motion set when the description names none. With two motion sets that
    // is {0, 0} if the state has a tree and {-1, -1} if it has none. A list given by the caller is
    // kept as it is, whatever its length.
    if (indices.empty())
        indices.assign(motionSetCount, d.trees.empty() ? -1 : 0);
    arena.Point(state->m_BlendTreeConstantIndexArray, arena.Copy(indices), indices.size());
    BlobPtr<BlendTreeConstant>* trees = arena.Make<BlobPtr<BlendTreeConstant>>(d.trees.size());
    for (size_t i = 0; i < d.trees.size(); ++i)
        trees[i].Set(BuildBlendTree(arena, d.trees[i]));
    arena.Point(state->m_BlendTreeConstantArray, trees, d.trees.size());
    state->m_NameID = NameID(d.name);
    // The prefix is fixed, whichever layer uses the machine, so a state named Idle is hashed as
    // Base Layer.Idle. States of the same name in different machines therefore share their path
    // identifiers.
    state->m_PathID = NameID("Base Layer." + d.name);
    state->m_FullPathID = state->m_PathID;
    // The tag is already an identifier and is not hashed here.
    state->m_TagID = d.tag;
    state->m_SpeedParamID = OptionalID(d.speedParameter);
    state->m_MirrorParamID = OptionalID(d.mirrorParameter);
    state->m_CycleOffsetParamID = OptionalID(d.cycleOffsetParameter);
    state->m_Speed = d.speed;
    state->m_CycleOffset = d.cycleOffset;
    state->m_StateFlag1 = d.flags[0];
    state->m_StateFlag2 = d.flags[1];
    state->m_StateFlag3 = d.flags[2];
    state->m_Mirror = d.mirror;
    return state;
}

// Builds states, any-state transitions and junctions in turn. The motion set count is also handed
// to each state, as the length of its default tree index list, so both levels agree on it.
StateMachineConstant* BuildStateMachine(Arena& arena, const StateMachineDescription& d)
{
    StateMachineConstant* machine = arena.Make<StateMachineConstant>();
    BlobPtr<StateConstant>* states = arena.Make<BlobPtr<StateConstant>>(d.states.size());
    for (size_t i = 0; i < d.states.size(); ++i)
        states[i].Set(BuildState(arena, d.states[i], d.motionSetCount));
    arena.Point(machine->m_StateConstantArray, states, d.states.size());
    BuildTransitions(arena, machine->m_AnyStateTransitionConstantArray, d.anyStateTransitions);
    BlobPtr<JunctionConstant>* junctions = arena.Make<BlobPtr<JunctionConstant>>(d.junctions.size());
    for (size_t i = 0; i < d.junctions.size(); ++i)
    {
        const JunctionDescription& jd = d.junctions[i];
        JunctionConstant* junction = arena.Make<JunctionConstant>();
        BlobPtr<JunctionTransitionConstant>* list = arena.Make<BlobPtr<JunctionTransitionConstant>>(jd.transitions.size());
        for (size_t t = 0; t < jd.transitions.size(); ++t)
        {
            JunctionTransitionConstant* transition = arena.Make<JunctionTransitionConstant>();
            transition->m_Destination = jd.transitions[t].destination;
            transition->m_ConditionCount = static_cast<uint32_t>(jd.transitions[t].conditions.size());
            // Here the condition list is a bare pointer whose length is in m_ConditionCount, so
            // Point cannot be used and the null for an empty list is spelled out.
            transition->m_ConditionConstantArray.Set(
                transition->m_ConditionCount == 0 ? nullptr : BuildConditions(arena, jd.transitions[t].conditions));
            list[t].Set(transition);
        }
        arena.Point(junction->m_TransitionArray, list, jd.transitions.size());
        junction->m_PathID = jd.pathID;
        junction->m_IsEntry = jd.isEntry;
        junctions[i].Set(junction);
    }
    arena.Point(machine->m_JunctionConstantArray, junctions, d.junctions.size());
    machine->m_DefaultState = d.defaultState;
    machine->m_MotionSetCount = d.motionSetCount;
    return machine;
}

// The parameters' default values as the value array's record; controllers
// hold no vectors.
struct ParameterValuesSource
{
    // The members have to follow the layout of ValueArray, each count ahead of its pointer,
    // because the blob is read back as that type.
    uint32_t m_PositionCount = 0;
    OffsetPtr<float> m_PositionValues;
    uint32_t m_QuaternionCount = 0;
    OffsetPtr<float> m_QuaternionValues;
    uint32_t m_ScaleCount = 0;
    OffsetPtr<float> m_ScaleValues;
    uint32_t m_FloatCount = 0;
    OffsetPtr<float> m_FloatValues;
    uint32_t m_IntCount = 0;
    OffsetPtr<int32_t> m_IntValues;
    uint32_t m_BoolCount = 0;
    OffsetPtr<uint8_t> m_BoolValues;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_PositionCount, "m_PositionCount");
        // The literal length 0 means no elements are written for positions, and likewise for
        // quaternions and scales below.
        transfer.TransferBlobArray(m_PositionValues, 0, "m_PositionValues");
        transfer.Transfer(m_QuaternionCount, "m_QuaternionCount");
        transfer.TransferBlobArray(m_QuaternionValues, 0, "m_QuaternionValues");
        transfer.Transfer(m_ScaleCount, "m_ScaleCount");
        transfer.TransferBlobArray(m_ScaleValues, 0, "m_ScaleValues");
        transfer.Transfer(m_FloatCount, "m_FloatCount");
        transfer.TransferBlobArray(m_FloatValues, m_FloatCount, "m_FloatValues");
        transfer.Transfer(m_IntCount, "m_IntCount");
        transfer.TransferBlobArray(m_IntValues, m_IntCount, "m_IntValues");
        transfer.Transfer(m_BoolCount, "m_BoolCount");
        transfer.TransferBlobArray(m_BoolValues, m_BoolCount, "m_BoolValues");
    }
};
// Catches a change in the size of ValueArray. The order of the members is not covered and has to
// be kept in step by hand.
static_assert(sizeof(ParameterValuesSource) == sizeof(ValueArray), "the writer's value array is the runtime's");

// Stands in for ControllerConstant during writing, so that the default values can point to a
// ParameterValuesSource. Transfer visits the members in layout order, each count before the array
// that it sizes.
struct ControllerSource
{
    uint32_t m_LayerCount = 0;
    OffsetPtr<OffsetPtr<LayerConstant>> m_LayerArray;
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ParameterValuesSource> m_DefaultValues;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LayerCount, "m_LayerCount");
        transfer.TransferBlobArray(m_LayerArray, m_LayerCount, "m_LayerArray");
        transfer.Transfer(m_StateMachineCount, "m_StateMachineCount");
        transfer.TransferBlobArray(m_StateMachineArray, m_StateMachineCount, "m_StateMachineArray");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_DefaultValues, "m_DefaultValues");
    }
};
static_assert(sizeof(ControllerSource) == sizeof(ControllerConstant), "the writer's controller is the runtime's");

// Sorts the defaults into one list per storage type and gives each parameter its index within its
// own list, not within all parameters. A float, a bool and another float get indices 0, 0 and 1.
ValueArrayConstant* BuildParameters(Arena& arena, const std::vector<ParameterDescription>& parameters, ParameterValuesSource* defaults)
{
    ValueArrayConstant* constant = arena.Make<ValueArrayConstant>();
    ValueConstant* entries = arena.Make<ValueConstant>(parameters.size());
    std::vector<float> floats;
    std::vector<int32_t> ints;
    std::vector<uint8_t> bools;
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const ParameterDescription& p = parameters[i];
        uint32_t index = 0;
        if (p.type == kFloatType)
        {
            index = static_cast<uint32_t>(floats.size());
            floats.push_back(p.defaultValue);
        }
        else if (p.type == kIntType)
        {
            index = static_cast<uint32_t>(ints.size());
            // The conversion drops the fraction, so 2.9 becomes 2. The default has to fit in 32
            // bits.
            ints.push_back(static_cast<int32_t>(p.defaultValue));
        }
        else
        {
            // Bools and triggers share this list, one byte each, and any nonzero default is stored
            // as 1.
            index = static_cast<uint32_t>(bools.size());
            bools.push_back(p.defaultValue != 0.0f ? 1 : 0);
        }
        entries[i] = {NameID(p.name), p.type, index};
    }
    constant->m_Count = static_cast<uint32_t>(parameters.size());
    constant->m_Values.Set(entries);
    // A caller that wants only the parameter table passes null, and the collected defaults are
    // dropped.
    if (defaults != nullptr)
    {
        defaults->m_FloatCount = static_cast<uint32_t>(floats.size());
        defaults->m_FloatValues.Set(arena.Copy(floats));
        defaults->m_IntCount = static_cast<uint32_t>(ints.size());
        defaults->m_IntValues.Set(arena.Copy(ints));
        defaults->m_BoolCount = static_cast<uint32_t>(bools.size());
        defaults->m_BoolValues.Set(arena.Copy(bools));
    }
    return constant;
}
} // namespace

// Hashes the name's bytes exactly as given, so upper and lower case matter.
uint32_t NameID(const std::string& name)
{
    return CRC32End(UpdateCRC32(CRC32Begin(), name.data(), name.size()));
}

// Puts the root at node 0 and the leaves after it in clip order. Clips 7 and 9 give the root
// children 1 and 2, with clip 7 in node 1 and clip 9 in node 2. The root's type is left at its
// default, which is 1D. Thresholds should match the clips in number, and a clip index of -1 would
// not make a leaf.
BlendTreeDescription Blend1DTree(const std::string& parameter, const std::vector<float>& thresholds,
                                 const std::vector<int32_t>& clipIndices)
{
    BlendTreeDescription tree;
    BlendNodeDescription root;
    root.parameter = parameter;
    root.thresholds = thresholds;
    for (size_t i = 0; i < clipIndices.size(); ++i)
        root.children.push_back(static_cast<uint32_t>(i + 1));
    tree.nodes.push_back(root);
    for (int32_t clip : clipIndices)
    {
        BlendNodeDescription leaf;
        leaf.clipIndex = clip;
        tree.nodes.push_back(leaf);
    }
    return tree;
}

VorbeltBlob WriteBlendTree(const BlendTreeDescription& tree)
{
    Arena arena;
    return WriteBlobRoot(*BuildBlendTree(arena, tree));
}

VorbeltBlob WriteStateMachine(const StateMachineDescription& machine)
{
    Arena arena;
    return WriteBlobRoot(*BuildStateMachine(arena, machine));
}

// Writes names, types and indices only; the default values are left out.
VorbeltBlob WriteParameters(const std::vector<ParameterDescription>& parameters)
{
    Arena arena;
    return WriteBlobRoot(*BuildParameters(arena, parameters, nullptr));
}

// The root lives on the stack and what it points to in the arena, so both last until WriteBlobRoot
// has returned.
VorbeltBlob WriteController(const ControllerDescription& controller)
{
    Arena arena;
    ControllerSource source;
    OffsetPtr<LayerConstant>* layers = arena.Make<OffsetPtr<LayerConstant>>(controller.layers.size());
    for (size_t i = 0; i < controller.layers.size(); ++i)
    {
        const LayerDescription& d = controller.layers[i];
        LayerConstant* layer = arena.Make<LayerConstant>();
        // An index into the controller's state machines, so several layers can share one machine
        // and differ in their motion set.
        layer->m_StateMachineIndex = d.stateMachine;
        layer->m_StateMachineMotionSetIndex = d.motionSet;
        layer->m_LayerBlendingMode = d.blendingMode;
        layer->m_DefaultWeight = d.defaultWeight;
        layer->m_SyncedLayerAffectsTiming = d.affectsTiming;
        layers[i].Set(layer);
    }
    source.m_LayerCount = static_cast<uint32_t>(controller.layers.size());
    source.m_LayerArray.Set(layers);
    OffsetPtr<StateMachineConstant>* machines = arena.Make<OffsetPtr<StateMachineConstant>>(controller.stateMachines.size());
    for (size_t i = 0; i < controller.stateMachines.size(); ++i)
        machines[i].Set(BuildStateMachine(arena, controller.stateMachines[i]));
    source.m_StateMachineCount = static_cast<uint32_t>(controller.stateMachines.size());
    source.m_StateMachineArray.Set(machines);
    ParameterValuesSource* defaults = arena.Make<ParameterValuesSource>();
    // Fills the defaults record as well as returning the parameter table, so the record has to
    // exist before this call. Building both in one pass keeps the indices and the value lists in
    // agreement.
    source.m_Values.Set(BuildParameters(arena, controller.parameters, defaults));
    source.m_DefaultValues.Set(defaults);
    return WriteBlobRoot(source);
}
} // namespace vorbelt_test
