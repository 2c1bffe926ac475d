/*
 * Turns a flat string of bytes into a state machine description, and writes descriptions back as
 * such bytes. The decoding functions pull from one shared reader, so the order of the reads is the
 * format: counts and kinds read early decide how many bytes follow, and a change on one side needs
 * the same change on the other. After the machine, the reader stands on the first frame byte.
 * Encoding is lossy, since numbers are rounded to a byte, lists are cut at the caps and some
 * fields are not written.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/TestSupport/ControllerWriter.h"

// The state machine entry's input: a header (state, any-state transition and
// junction counts, default state, motion set count), then per state its blend
// tree and transitions, the any-state transitions, the junctions, and last one
// byte per frame for the parameters. Every count is capped so one input stays
// small; every index and destination is taken as given, in or out of range.
namespace vorbelt_fuzz
{
// The decoder takes a count byte modulo its cap plus one, so changing a cap gives existing inputs
// another meaning: with 8 states at most, a byte of 9 decodes to 0. Leaves differ, being taken
// modulo the cap and then raised by one, which gives 1 to 4.
constexpr uint32_t kMaxStates = 8, kMaxTransitions = 4, kMaxConditions = 3, kMaxJunctions = 4, kMaxLeaves = 4;
constexpr int kFrames = 120;
// P0 and P4 are floats, P1 an integer, P2 a bool, P3 a trigger; "Missing" is
// none of them.
inline const char* const kParameterNames[] = {"P0", "P1", "P2", "P3", "P4", "Missing"};

// A cursor over bytes it does not own; the buffer has to outlive it. It is passed by reference so
// that each function goes on where the last one stopped.
class ByteReader
{
public:
    ByteReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    // Past the end this gives 0 and does not advance. A truncated input therefore still decodes:
    // transition and condition counts not yet read become 0, so the loops stay bounded.
    uint8_t Next() { return m_Position < m_Size ? m_Data[m_Position++] : 0; }
    bool AtEnd() const { return m_Position >= m_Size; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};

// The top bit picks the kind of destination: 13 gives state 1, 130 gives the junction base plus 4.
// The moduli exceed the caps of 8 states and 4 junctions, which is how destinations out of range
// arise.
inline uint32_t DecodeDestination(uint8_t b)
{
    return b < 128 ? b % 12u : vorbelt::kJunctionDestinationBase + b % 6u;
}
// Bytes below 128 stand for states and the rest for junctions, matching the split the decoder
// makes.
inline uint8_t EncodeDestination(uint32_t destination)
{
    return destination >= vorbelt::kJunctionDestinationBase
               ? static_cast<uint8_t>(128 + (destination - vorbelt::kJunctionDestinationBase) % 6)
               : static_cast<uint8_t>(destination % 12);
}
// Clamps before narrowing, as the cast alone would wrap: 300 would become 44. The scale and bias
// undo the decoder's formula, so a threshold of 0.5 becomes 0.5 * 16 + 128 = 136, which reads back
// as 0.5.
inline uint8_t Quantise(float value, float scale, float bias)
{
    return static_cast<uint8_t>(std::clamp(std::lround(value * scale + bias), 0l, 255l));
}
inline uint8_t ParameterByte(const std::string& name)
{
    for (uint8_t i = 0; i < 6; ++i)
        if (name == kParameterNames[i])
            return i;
    // An unknown name, the empty one included, is stored as "Missing".
    return 5;
}

inline std::vector<vorbelt_test::ConditionDescription> DecodeConditions(ByteReader& in)
{
    std::vector<vorbelt_test::ConditionDescription> conditions(in.Next() % (kMaxConditions + 1));
    for (auto& c : conditions)
    {
        c.mode = in.Next() % 9u;
        c.parameter = kParameterNames[in.Next() % 6u];
        // Covers -8 to 7.9375 in steps of 1/16, with byte 128 as 0.
        c.threshold = (static_cast<float>(in.Next()) - 128.0f) / 16.0f;
    }
    return conditions;
}

inline vorbelt_test::TransitionDescription DecodeTransition(ByteReader& in)
{
    vorbelt_test::TransitionDescription t;
    t.destination = DecodeDestination(in.Next());
    t.duration = static_cast<float>(in.Next()) / 64.0f;
    t.offset = static_cast<float>(in.Next()) / 255.0f;
    t.exitTime = static_cast<float>(in.Next()) / 64.0f;
    // The low four bits are the switches and the high four the interruption source: 35 sets exit
    // time and fixed duration with source 2.
    const uint8_t flags = in.Next();
    t.hasExitTime = flags & 1;
    t.fixedDuration = flags & 2;
    t.orderedInterruption = flags & 4;
    t.canTransitionToSelf = flags & 8;
    t.interruptionSource = (flags >> 4) % 6u; // 5 is no source at all
    t.conditions = DecodeConditions(in);
    return t;
}

inline vorbelt_test::StateMachineDescription DecodeStateMachineFuzzInput(ByteReader& in)
{
    using namespace vorbelt_test;
    StateMachineDescription machine;
    machine.states.resize(in.Next() % (kMaxStates + 1));
    machine.anyStateTransitions.resize(in.Next() % (kMaxTransitions + 1));
    machine.junctions.resize(in.Next() % (kMaxJunctions + 1));
    // Not reduced to the state count, so it may name a state that does not exist.
    machine.defaultState = in.Next();
    machine.motionSetCount = in.Next() % 4u;
    for (size_t s = 0; s < machine.states.size(); ++s)
    {
        StateDescription& state = machine.states[s];
        state.name = "S" + std::to_string(s);
        const uint8_t kind = in.Next();
        // Read even when the state has no tree, so that each state starts with the same four
        // bytes.
        const uint32_t leaves = in.Next() % kMaxLeaves + 1;
        state.speed = (static_cast<float>(in.Next()) - 64.0f) / 32.0f;
        const uint8_t flags = in.Next();
        state.flags[0] = flags & 1;
        state.flags[1] = (flags >> 1) & 1;
        state.mirror = (flags >> 2) & 1;
        if (flags & 8)
            state.speedParameter = "P0";
        if (kind % 6 != 0)
        {
            BlendTreeDescription tree;
            BlendNodeDescription root;
            // Kinds 1 to 5 become types 0 to 4; 0 meant no tree.
            root.type = kind % 6 - 1;
            root.parameter = "P0";
            root.parameterY = "P4";
            for (uint32_t l = 0; l < leaves; ++l)
            {
                // The root is node 0 and the leaves are appended after it in order, so leaf l is
                // node l + 1.
                root.children.push_back(l + 1);
                root.thresholds.push_back(static_cast<float>(l));
                // Two bytes per leaf whatever the tree's type. Braces evaluate left to right,
                // which fixes x before y.
                root.positions.push_back(
                    {(static_cast<float>(in.Next()) - 128.0f) / 32.0f, (static_cast<float>(in.Next()) - 128.0f) / 32.0f});
                root.directParameters.push_back(kParameterNames[l % 6]);
            }
            tree.nodes.push_back(root);
            for (uint32_t l = 0; l < leaves; ++l)
            {
                BlendNodeDescription leaf;
                leaf.clipIndex = static_cast<int32_t>(in.Next() % 6u); // clip 5 does not exist
                tree.nodes.push_back(leaf);
            }
            state.trees.push_back(tree);
        }
        state.transitions.resize(in.Next() % (kMaxTransitions + 1));
        for (auto& t : state.transitions)
            t = DecodeTransition(in);
    }
    for (auto& t : machine.anyStateTransitions)
        t = DecodeTransition(in);
    for (auto& junction : machine.junctions)
    {
        // Junction transitions carry just a destination and conditions, without the timing and
        // flag bytes of the others.
        junction.transitions.resize(in.Next() % (kMaxTransitions + 1));
        junction.pathID = in.Next();
        junction.isEntry = in.Next() & 1;
        for (auto& t : junction.transitions)
        {
            t.destination = DecodeDestination(in.Next());
            t.conditions = DecodeConditions(in);
        }
    }
    return machine;
}

// The writer's side, for seeds: descriptions quantised into the bytes above.
// Blend trees are stored as 1D trees over their first leaves.
class ByteWriter
{
public:
    void Put(uint8_t b) { bytes.push_back(b); }
    std::vector<uint8_t> bytes;
};

inline void EncodeConditions(ByteWriter& out, const std::vector<vorbelt_test::ConditionDescription>& conditions)
{
    // The count written has to equal the number of conditions that follow, hence the same cap here
    // and in the loop.
    out.Put(static_cast<uint8_t>(std::min<size_t>(conditions.size(), kMaxConditions)));
    for (size_t i = 0; i < std::min<size_t>(conditions.size(), kMaxConditions); ++i)
    {
        out.Put(static_cast<uint8_t>(conditions[i].mode));
        out.Put(ParameterByte(conditions[i].parameter));
        out.Put(Quantise(conditions[i].threshold, 16.0f, 128.0f));
    }
}

inline void EncodeTransition(ByteWriter& out, const vorbelt_test::TransitionDescription& t)
{
    out.Put(EncodeDestination(t.destination));
    out.Put(Quantise(t.duration, 64.0f, 0.0f));
    out.Put(Quantise(t.offset, 255.0f, 0.0f));
    out.Put(Quantise(t.exitTime, 64.0f, 0.0f));
    out.Put(static_cast<uint8_t>((t.hasExitTime ? 1 : 0) | (t.fixedDuration ? 2 : 0) | (t.orderedInterruption ? 4 : 0) |
                                 (t.canTransitionToSelf ? 8 : 0) | (t.interruptionSource << 4)));
    EncodeConditions(out, t.conditions);
}

inline std::vector<uint8_t> EncodeStateMachineFuzzInput(const vorbelt_test::StateMachineDescription& machine,
                                                        const std::vector<uint8_t>& frames)
{
    ByteWriter out;
    const size_t states = std::min<size_t>(machine.states.size(), kMaxStates);
    out.Put(static_cast<uint8_t>(states));
    const size_t any = std::min<size_t>(machine.anyStateTransitions.size(), kMaxTransitions);
    out.Put(static_cast<uint8_t>(any));
    const size_t junctions = std::min<size_t>(machine.junctions.size(), kMaxJunctions);
    out.Put(static_cast<uint8_t>(junctions));
    out.Put(static_cast<uint8_t>(machine.defaultState));
    out.Put(static_cast<uint8_t>(machine.motionSetCount));
    for (size_t s = 0; s < states; ++s)
    {
        const vorbelt_test::StateDescription& state = machine.states[s];
        const size_t leaves = state.trees.empty() ? 1 : std::min<size_t>(state.trees[0].nodes.size() - 1, kMaxLeaves);
        // Just the first tree is kept, as kind 1. Its thresholds are not written; the decoder
        // numbers them 0, 1, 2 and so on.
        out.Put(state.trees.empty() ? 0 : 1);
        out.Put(static_cast<uint8_t>(leaves - 1));
        out.Put(Quantise(state.speed, 32.0f, 64.0f));
        // The speed parameter's name is lost: a single bit records that there is one, and decoding
        // names it "P0".
        out.Put(
            static_cast<uint8_t>(state.flags[0] | (state.flags[1] << 1) | (state.mirror ? 4 : 0) | (state.speedParameter.empty() ? 0 : 8)));
        if (!state.trees.empty())
        {
            // The decoder expects a position for each leaf; 128 reads back as 0 on both axes.
            for (size_t l = 0; l < leaves; ++l)
            {
                out.Put(128);
                out.Put(128);
            }
            for (size_t l = 0; l < leaves; ++l)
                out.Put(static_cast<uint8_t>(state.trees[0].nodes[l + 1].clipIndex));
        }
        const size_t transitions = std::min<size_t>(state.transitions.size(), kMaxTransitions);
        out.Put(static_cast<uint8_t>(transitions));
        for (size_t t = 0; t < transitions; ++t)
            EncodeTransition(out, state.transitions[t]);
    }
    for (size_t t = 0; t < any; ++t)
        EncodeTransition(out, machine.anyStateTransitions[t]);
    for (size_t j = 0; j < junctions; ++j)
    {
        const vorbelt_test::JunctionDescription& junction = machine.junctions[j];
        const size_t transitions = std::min<size_t>(junction.transitions.size(), kMaxTransitions);
        out.Put(static_cast<uint8_t>(transitions));
        out.Put(static_cast<uint8_t>(junction.pathID));
        out.Put(junction.isEntry ? 1 : 0);
        for (size_t t = 0; t < transitions; ++t)
        {
            out.Put(EncodeDestination(junction.transitions[t].destination));
            EncodeConditions(out, junction.transitions[t].conditions);
        }
    }
    // No count precedes the frames: they run to the end of the input.
    for (uint8_t b : frames)
        out.Put(b);
    return out.bytes;
}

// The controller around the machine: the fuzz parameters and one layer.
inline vorbelt_test::ControllerDescription FuzzController(vorbelt_test::StateMachineDescription machine)
{
    vorbelt_test::ControllerDescription controller;
    // "Missing" is left out, so a condition that names it refers to no parameter here.
    controller.parameters = {{"P0", vorbelt::kFloatType, 0.0f},
                             {"P1", vorbelt::kIntType, 0.0f},
                             {"P2", vorbelt::kBoolType, 0.0f},
                             {"P3", vorbelt::kTriggerType, 0.0f},
                             {"P4", vorbelt::kFloatType, 0.0f}};
    controller.layers.push_back({});
    controller.stateMachines.push_back(std::move(machine));
    return controller;
}
} // namespace vorbelt_fuzz
