/*
 * Checks that the runtime records of a controller can be created, freed, written to a flat byte
 * blob and read back. Small descriptions built by hand become a ControllerConstant, from which the
 * memory, workspace and input records are allocated; the tests compare their start values with the
 * description. The stored-form tests take the memory of a controller that has been stepped for a
 * few frames, write it with various options and read the bytes either through a cast or by
 * computed offsets. A last test covers loading data whose fields carry older names. Pointers in
 * the blob hold distances from their own position, which is why it can be read wherever it lies.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BlobWrite/BlobWriteTransfer.h"
#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Serialize/Tests/Common/SerializeTestSupport.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Vorbelt/Controller.h"
#include "Runtime/Vorbelt/ControllerMemoryWrite.h"
#include "tools/TestSupport/ControllerWriter.h"
#include "tools/TestSupport/StateMachineFakeGraph.h"

namespace
{
using namespace vorbelt;
using namespace vorbelt_test;

// The comma operator runs the install call while this file's globals are initialised and yields
// true; the bool exists only to give that call a place before the tests.
const bool s_ControllerMemoryEnvironment = (InstallSerializeTestEnvironment(), true);

// Builds two equal states, each with one 1D tree whose leaf i has threshold i and clip i. A tree
// has one node more than it has leaves, so 2 leaves give 3 nodes and 4 leaves give 5; the
// workspace checks rest on those numbers.
StateMachineDescription Machine(uint32_t motionSets, uint32_t leaves = 2)
{
    StateMachineDescription machine;
    StateDescription state;
    state.name = "S";
    std::vector<float> thresholds;
    std::vector<int32_t> clips;
    for (uint32_t i = 0; i < leaves; ++i)
    {
        thresholds.push_back(static_cast<float>(i));
        clips.push_back(static_cast<int32_t>(i));
    }
    state.trees.push_back(Blend1DTree("Blend", thresholds, clips));
    machine.states = {state, state};
    // State 1 rather than 0, so that a start state taken from here can be told from a field that
    // was merely zeroed.
    machine.defaultState = 1;
    machine.motionSetCount = motionSets;
    return machine;
}

ControllerDescription TwoMachines()
{
    ControllerDescription controller;
    // Values are kept per type, so the float, the int and the first bool each sit at index 0 of
    // their own array. The trigger is stored among the bools, which makes the bool count 2. The
    // int default is given as 3.0f and read back as 3.
    controller.parameters = {{"Blend", kFloatType, 0.5f}, {"Count", kIntType, 3.0f}, {"On", kBoolType, 1.0f}, {"Go", kTriggerType, 0.0f}};
    // Three layers on two state machines, with distinct weights 1, 0.25 and 0.5 so a mixed-up
    // index shows. The true of the last layer comes back as its m_SyncedLayerAffectsTiming.
    controller.layers = {{0, 0, kLayerOverride, 1.0f, false}, {1, 0, kLayerAdditive, 0.25f, false}, {1, 1, kLayerOverride, 0.5f, true}};
    controller.stateMachines = {Machine(2, 2), Machine(2, 4)};
    return controller;
}

TEST(ControllerMemoryRecords, CreateFromAController)
{
    VorbeltBlob blob = WriteController(TwoMachines());
    // Stops here when writing failed, since the root record read next would mean nothing.
    ASSERT_FALSE(blob.failed);
    const ControllerConstant& constant = blob.Root<ControllerConstant>();
    EXPECT_EQ(constant.m_LayerArray[2]->m_SyncedLayerAffectsTiming, 1);
    memory::VorbeltAllocator allocator(MemLabel::Animation);
    ControllerMemory* memory = CreateControllerMemory(constant, allocator);
    ASSERT_NE(memory, nullptr);
    ASSERT_EQ(memory->m_StateMachineCount, 2u);
    const StateMachineMemory& machine = *memory->m_StateMachineMemory[1];
    // A new machine memory starts in the description's default state, with -1 in both transition
    // indices because 0 is a valid index.
    EXPECT_EQ(machine.m_CurrentStateIndex, 1u);
    EXPECT_EQ(machine.m_TransitionIndex, -1);
    EXPECT_EQ(machine.m_TransitionSourceStateIndex, -1);
    EXPECT_EQ(machine.m_TransitionType, 1u);
    EXPECT_EQ(machine.m_MotionSetAutoWeightArray[1], 0.0f);
    ASSERT_EQ(memory->m_LayerCount, 3u);
    EXPECT_EQ(memory->m_LayerWeights[1], 0.25f);
    const ValueArray& values = *memory->m_Values;
    EXPECT_EQ(values.m_FloatValues[0], 0.5f);
    EXPECT_EQ(values.m_IntValues[0], 3);
    EXPECT_EQ(values.m_BoolValues[0], 1);
    EXPECT_EQ(values.m_BoolCount, 2u);

    ControllerWorkspace* workspace = CreateControllerWorkspace(constant, allocator);
    ASSERT_NE(workspace, nullptr);
    ASSERT_NE(workspace->m_TriggerResetMask, nullptr);
    const StateMachineWorkspace& first = *workspace->m_StateMachineWorkspace[0];
    // The capacity spans the whole controller: machine 1 has trees of 4 leaves plus a root, so
    // machine 0 also gets 5, although its own trees need 3.
    EXPECT_EQ(first.m_NodeCapacity, 5u) << "the controller's largest tree";
    EXPECT_EQ(first.m_BlendTrees->m_MotionSetCount, 2u);
    EXPECT_EQ(first.m_BlendTrees->m_Scratches[0]->m_NodeCount, 3u) << "this state machine's largest tree";
    // Results are sized by the controller-wide 5 as well, unlike the scratch record above, which
    // follows this machine's own 3 nodes.
    EXPECT_EQ(first.m_BlendTrees->m_Results[1]->m_LeafCapacity, 5u);
    EXPECT_EQ(workspace->m_StateMachineOutput[1]->m_NextMessageCode, kNoMessageCode);
    ControllerInput* input = CreateControllerInput(constant, allocator);
    EXPECT_EQ(input->m_Speed, 1.0f);
    // Index 2 is the last of the three layers, so this also shows that there is a request for each
    // layer and that it starts with state ID 0.
    EXPECT_EQ(input->m_GotoStateRequests[2].m_StateID, 0u);

    // Each record goes back through its own destroy function to the allocator that created it.
    DestroyControllerInput(input, allocator);
    DestroyControllerWorkspace(workspace, allocator);
    DestroyControllerMemory(memory, allocator);
    // Every destroy function has to accept null and do nothing, so callers can clean up partly
    // built sets without checks. The test passes by getting through these calls.
    DestroyControllerInput(nullptr, allocator);
    DestroyControllerWorkspace(nullptr, allocator);
    DestroyControllerMemory(nullptr, allocator);
    DestroyStateMachineMemory(nullptr, allocator);
    DestroyStateMachineWorkspace(nullptr, allocator);
    DestroyBlendTreeEvaluationRecords(nullptr, allocator);
    DestroyControllerConstantRecord(nullptr, allocator);
    DestroyStateConstantRecord(nullptr, allocator);
    DestroyStateMachineConstantRecord(nullptr, allocator);
}

// A count of zero is represented by a null pointer, not by an array of length zero. The controller
// here has no parameters, no layers and a machine without motion sets, so code that walks these
// records must look at the count first.
TEST(ControllerMemoryRecords, EmptyPartsAreAbsent)
{
    ControllerDescription controller;
    controller.stateMachines = {Machine(0)};
    VorbeltBlob blob = WriteController(controller);
    const ControllerConstant& constant = blob.Root<ControllerConstant>();
    memory::VorbeltAllocator allocator(MemLabel::Animation);
    ControllerMemory* memory = CreateControllerMemory(constant, allocator);
    ASSERT_NE(memory, nullptr);
    // The value array record itself exists even without parameters; only its counts are zero, so
    // m_Values can be followed without a null check.
    const ValueArray& values = *memory->m_Values;
    EXPECT_EQ(values.m_FloatCount + values.m_IntCount + values.m_BoolCount + values.m_PositionCount, 0u) << "an empty value array";
    EXPECT_TRUE(memory->m_StateMachineMemory[0]->m_MotionSetAutoWeightArray.IsNull()) << "no weights for no motion sets";
    EXPECT_TRUE(memory->m_LayerWeights.IsNull());
    ControllerWorkspace* workspace = CreateControllerWorkspace(constant, allocator);
    EXPECT_EQ(workspace->m_TriggerResetMask, nullptr);
    EXPECT_EQ(workspace->m_MotionSetWeights, nullptr);
    ControllerInput* input = CreateControllerInput(constant, allocator);
    EXPECT_EQ(input->m_GotoStateRequests, nullptr);

    dynamic_array<uint8_t> stored(MemLabel::Animation);
    // Null also has to survive storing: the empty weight array must read back as null, not as a
    // distance to some other part of the blob.
    ASSERT_TRUE(WriteControllerMemory(*memory, stored, 0, {}));
    const ControllerMemory& read = *reinterpret_cast<const ControllerMemory*>(stored.data());
    EXPECT_TRUE(read.m_StateMachineMemory[0]->m_MotionSetAutoWeightArray.IsNull());
    EXPECT_EQ(read.m_Values->m_FloatCount, 0u);
    DestroyControllerInput(input, allocator);
    DestroyControllerWorkspace(workspace, allocator);
    DestroyControllerMemory(memory, allocator);
}

// Plays a few frames so the memories hold more than their start values.
struct PlayedController
{
    // Ten steps of 1/60 s, about 0.17 s of play, run in the constructor, so a test receives memory
    // that is already in use.
    PlayedController() : rig(TwoMachines(), 4, 1.0f)
    {
        for (int i = 0; i < 10; ++i)
            rig.Step(1.0f / 60.0f);
    }
    ControllerRig rig;
    // Refers to the live record inside the rig, so tests can overwrite fields before storing them.
    // The reference lasts only as long as this object.
    ControllerMemory& Memory() { return rig.ControllerMemoryRecord(); }
};

// Takes the place of a real transfer: TransferStoredControllerMemory calls it for each field and
// it keeps the names in visiting order instead of writing bytes.
struct NameRecorder
{
    std::vector<std::string> names;
    template <class T> void Value(const T&, const char* name) { names.push_back(name); }
    // Visits the first element only, so an array adds the same names whatever its length. An empty
    // or null array adds its own name and nothing below it.
    template <class T, class Visit> void Array(uint32_t count, const T* elements, const char* name, Visit visit)
    {
        names.push_back(name);
        if (count > 0 && elements != nullptr)
            visit(elements[0]);
    }
    // A null record leaves just its name, as there is nothing to descend into.
    template <class T, class Visit> void Record(const T* record, const char* name, size_t, Visit visit)
    {
        names.push_back(name);
        if (record != nullptr)
            visit(*record);
    }
};

TEST(ControllerMemoryStoredForm, WritesInPlaceReadableBlobWithItsNamesInOrder)
{
    PlayedController played;
    ControllerMemory& memory = played.Memory();
    // Values that differ from one another and from zero, so a field that is dropped or swapped in
    // the blob is noticed.
    memory.m_FirstEval = 7;
    memory.m_InPlayback = 1;
    memory.m_StateMachineMemory[1]->m_TransitionOffset = 0.125f;
    // The stored size covers the root record alone, without the arrays and records it points to;
    // with default options it equals the native layout.
    EXPECT_EQ(ControllerMemoryStoredSize(memory, {}), sizeof(ControllerMemory));
    dynamic_array<uint8_t> stored(MemLabel::Animation);
    ASSERT_TRUE(WriteControllerMemory(memory, stored, 0, {}));
    // The bytes are used as the record directly, with no load step. The reference is valid only
    // while the array keeps its buffer.
    const ControllerMemory& read = *reinterpret_cast<const ControllerMemory*>(stored.data());
    EXPECT_EQ(read.m_FirstEval, 7u);
    EXPECT_EQ(read.m_InPlayback, 1);
    ASSERT_EQ(read.m_StateMachineCount, 2u);
    const StateMachineMemory& machine = *read.m_StateMachineMemory[1];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&machine) % 8, 0u);
    // Compares from m_CurrentStateIndex to the end in one go. The motion set count and the weight
    // pointer ahead of it are left out, because a pointer stored as a distance differs between the
    // live record and the blob.
    EXPECT_EQ(std::memcmp(&machine.m_CurrentStateIndex, &memory.m_StateMachineMemory[1]->m_CurrentStateIndex,
                          sizeof(StateMachineMemory) - offsetof(StateMachineMemory, m_CurrentStateIndex)),
              0);
    EXPECT_EQ(read.m_LayerWeights[2], 0.5f);
    EXPECT_EQ(read.m_Values->m_FloatValues[0], 0.5f);
    EXPECT_EQ(read.m_Values->m_BoolCount, 2u);
    EXPECT_EQ(read.m_Values->m_BoolValues[0], 1);

    NameRecorder recorder;
    TransferStoredControllerMemory(recorder, memory);
    const std::vector<std::string> head = {"m_StateMachineCount", "m_StateMachineMemory",       "data",
                                           "m_MotionSetCount",    "m_MotionSetAutoWeightArray", "data",
                                           "m_CurrentStateIndex"};
    // Ends the test before the iterator sums below could run past the end of the list.
    ASSERT_GT(recorder.names.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(recorder.names.begin(), recorder.names.begin() + head.size()), head);
    // No "data" follows the position, quaternion and scale arrays, as they are empty here; the
    // float, int and bool arrays have elements and so show one each.
    const std::vector<std::string> tail = {"m_LayerCount",
                                           "m_LayerWeights",
                                           "data",
                                           "m_Values",
                                           "m_PositionCount",
                                           "m_PositionValues",
                                           "m_QuaternionCount",
                                           "m_QuaternionValues",
                                           "m_ScaleCount",
                                           "m_ScaleValues",
                                           "m_FloatCount",
                                           "m_FloatValues",
                                           "data",
                                           "m_IntCount",
                                           "m_IntValues",
                                           "data",
                                           "m_BoolCount",
                                           "m_BoolValues",
                                           "data",
                                           "m_FirstEval",
                                           "m_InPlayback"};
    EXPECT_EQ(std::vector<std::string>(recorder.names.end() - static_cast<ptrdiff_t>(tail.size()), recorder.names.end()), tail);
    // The 24th name after the head. Pinning one field in the middle catches a field added or
    // removed before it, which the head and tail checks would miss.
    EXPECT_EQ(recorder.names[head.size() + 23], "m_ResetPlayableGraph");
}

TEST(ControllerMemoryStoredForm, ReduceCopyStoresIdenticalWeightsOnce)
{
    PlayedController played;
    ControllerMemory& memory = played.Memory();
    // Gives both machines the weights 1 and 0.75, so their arrays are equal byte for byte and can
    // share one copy.
    for (uint32_t i = 0; i < 2; ++i)
    {
        memory.m_StateMachineMemory[i]->m_MotionSetAutoWeightArray[0] = 1.0f;
        memory.m_StateMachineMemory[i]->m_MotionSetAutoWeightArray[1] = 0.75f;
    }
    dynamic_array<uint8_t> plain(MemLabel::Animation), reduced(MemLabel::Animation);
    // The options are the pointer size in bytes and whether equal data is stored once.
    ASSERT_TRUE(WriteControllerMemory(memory, plain, 0, {8, false}));
    ASSERT_TRUE(WriteControllerMemory(memory, reduced, 0, {8, true}));
    const ControllerMemory& a = *reinterpret_cast<const ControllerMemory*>(plain.data());
    const ControllerMemory& b = *reinterpret_cast<const ControllerMemory*>(reduced.data());
    // Get() yields the address a pointer leads to, so this compares places, not contents: two
    // arrays in the plain blob, one shared array in the reduced one.
    EXPECT_NE(a.m_StateMachineMemory[0]->m_MotionSetAutoWeightArray.Get(), a.m_StateMachineMemory[1]->m_MotionSetAutoWeightArray.Get());
    EXPECT_EQ(b.m_StateMachineMemory[0]->m_MotionSetAutoWeightArray.Get(), b.m_StateMachineMemory[1]->m_MotionSetAutoWeightArray.Get());
    EXPECT_EQ(b.m_StateMachineMemory[1]->m_MotionSetAutoWeightArray[1], 0.75f);
    EXPECT_LT(reduced.size(), plain.size());
    // Data stored after the shared array must still be found, although everything behind it has
    // moved forward.
    EXPECT_EQ(b.m_Values->m_FloatValues[0], 0.5f);

    // Different weights stay apart.
    memory.m_StateMachineMemory[1]->m_MotionSetAutoWeightArray[1] = 0.5f;
    // The arrays are now 1, 0.75 and 1, 0.5. They agree in the first element, so sharing must
    // depend on the whole content.
    dynamic_array<uint8_t> apart(MemLabel::Animation);
    ASSERT_TRUE(WriteControllerMemory(memory, apart, 0, {8, true}));
    const ControllerMemory& c = *reinterpret_cast<const ControllerMemory*>(apart.data());
    EXPECT_EQ(c.m_StateMachineMemory[1]->m_MotionSetAutoWeightArray[1], 0.5f);
    EXPECT_EQ(c.m_StateMachineMemory[0]->m_MotionSetAutoWeightArray[1], 0.75f);
}

// Copies the bytes out because an offset need not be aligned for T and the buffer holds plain
// bytes. The caller must keep at + sizeof(T) within the blob.
template <class T> T Load(const dynamic_array<uint8_t>& blob, size_t at)
{
    T value;
    std::memcpy(&value, blob.data() + at, sizeof(T));
    return value;
}

// Reverses the byte order through a byte copy, so it also works for floats; 2u, or 0x00000002,
// becomes 0x02000000.
template <class T> T Swapped(T value)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    // Half the size is enough, as each step swaps a pair: for 4 bytes 0 with 3, then 1 with 2. A
    // single byte stays as it is.
    for (size_t i = 0; i < sizeof(T) / 2; ++i)
        std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

TEST(ControllerMemoryStoredForm, ByteSwappedWriter)
{
    PlayedController played;
    ControllerMemory& memory = played.Memory();
    // Four different bytes, so the swapped value 0x04030201 cannot come from a partial swap.
    memory.m_FirstEval = 0x01020304;
    dynamic_array<uint8_t> plain(MemLabel::Animation), swapped(MemLabel::Animation);
    ASSERT_TRUE(WriteControllerMemory(memory, plain, 0, {}));
    ASSERT_TRUE(WriteControllerMemory(memory, swapped, BlobWriteTransfer::kSwapEndianess, {}));
    // Equal sizes come first because offsets found in the plain blob are used below to look into
    // the swapped one.
    ASSERT_EQ(plain.size(), swapped.size());
    EXPECT_EQ(Load<uint32_t>(swapped, 0), Swapped(2u));
    // The pointer at offset 8 must be swapped as one 8-byte number; swapping it as two halves
    // would give another value.
    EXPECT_EQ(Load<int64_t>(swapped, 8), Swapped(Load<int64_t>(plain, 8)));
    EXPECT_EQ(Load<uint32_t>(swapped, offsetof(ControllerMemory, m_FirstEval)), 0x04030201u);
    // The stored distance counts from the pointer field itself, so the field's offset is added to
    // get a position in the blob. Adding 4 then reaches the second weight, 0.25.
    const int64_t weights = Load<int64_t>(plain, offsetof(ControllerMemory, m_LayerWeights)) + offsetof(ControllerMemory, m_LayerWeights);
    EXPECT_EQ(Load<float>(swapped, static_cast<size_t>(weights) + 4), Swapped(0.25f));
}

TEST(ControllerMemoryStoredForm, FourBytePointers)
{
    PlayedController played;
    ControllerMemory& memory = played.Memory();
    memory.m_FirstEval = 9;
    memory.m_InPlayback = 1;
    const StoredFormOptions narrow{4, false};
    // u32, p32, u32, p32, p32, u32, u8: 25 bytes in a 4-aligned record.
    EXPECT_EQ(ControllerMemoryStoredSize(memory, narrow), 28u);
    dynamic_array<uint8_t> stored(MemLabel::Animation);
    ASSERT_TRUE(WriteControllerMemory(memory, stored, 0, narrow));
    // With 4-byte pointers the fields sit at 0 (machine count), 4 (machines), 8 (layer count), 12
    // (weights), 16 (values), 20 (m_FirstEval) and 24 (m_InPlayback).
    EXPECT_EQ(Load<uint32_t>(stored, 0), 2u);
    EXPECT_EQ(Load<uint32_t>(stored, 8), 3u);
    EXPECT_EQ(Load<uint32_t>(stored, 20), 9u);
    EXPECT_EQ(Load<uint8_t>(stored, 24), 1);
    // Follows two pointers by hand: the one at 4 leads to an array of 4-byte pointers, and its
    // second entry, at machines + 4, leads to machine 1.
    const size_t machines = 4 + static_cast<size_t>(Load<int32_t>(stored, 4));
    const size_t second = machines + 4 + static_cast<size_t>(Load<int32_t>(stored, machines + 4));
    // Machine records keep their 8-byte alignment even when pointers are narrow.
    EXPECT_EQ(second % 8, 0u);
    EXPECT_EQ(Load<uint32_t>(stored, second), 2u) << "the motion set count";
    // The count takes bytes 0 to 3 and the narrow pointer 4 to 7, which puts m_CurrentStateIndex
    // at 8.
    EXPECT_EQ(Load<uint32_t>(stored, second + 8), memory.m_StateMachineMemory[1]->m_CurrentStateIndex);
    const size_t layers = 12 + static_cast<size_t>(Load<int32_t>(stored, 12));
    EXPECT_EQ(Load<float>(stored, layers + 8), 0.5f);
    const size_t values = 16 + static_cast<size_t>(Load<int32_t>(stored, 16));
    // Six counted groups of u32 and p32: the float count sits at 24.
    EXPECT_EQ(Load<uint32_t>(stored, values + 24), 1u);
    // A pointer size of 2 is refused with false.
    EXPECT_FALSE(WriteControllerMemory(memory, stored, 0, {2, false}));
}

// The old stored names of a controller, as older data holds them.
struct OldController
{
    // Both structs report the same type name, because renames are looked up by type name and field
    // name.
    static const char* GetTypeString() { return "ControllerConstant"; }
    uint32_t m_HumanLayerCount = 0;
    uint32_t m_HumanLayerArray = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_HumanLayerCount);
        KORVA_TRANSFER(m_HumanLayerArray);
    }
};
struct NewController
{
    static const char* GetTypeString() { return "ControllerConstant"; }
    uint32_t m_LayerCount = 0;
    uint32_t m_LayerArray = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_LayerCount);
        KORVA_TRANSFER(m_LayerArray);
    }
};

TEST(ControllerMemoryRenames, OldLayerNamesLoadIntoTheNewOnes)
{
    // Registration has to come before the read, which finds the old names through this table.
    RegisterControllerFieldRenames();
    // The lookup goes from the new name to the set of old ones: asking for m_PathID must return a
    // set that contains m_ID.
    const OldFieldNameSet* state = FindFieldRenames(GetFieldRenames(), "StateConstant", "m_PathID");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->count("m_ID"), 1u);

    OldController written;
    written.m_HumanLayerCount = 3;
    written.m_HumanLayerArray = 44;
    TypeTree tree;
    // The type tree describes the written layout with the old names; the converting read matches
    // it against the fields of the new struct.
    GenerateTypeTree(written, tree, 0);
    BytesSource source(WriteBytes(written));
    // Both fields start at 0, so 3 and 44 can only have come from the stored data.
    NewController read;
    ConvertingRead(read, tree, source.Get(), 0, source.Size());
    EXPECT_EQ(read.m_LayerCount, 3u);
    EXPECT_EQ(read.m_LayerArray, 44u);
}
} // namespace
