// The state machine entry's seeds: controllers of the test writer (a trigger
// crossing, an exit time, interruptions, junctions and a cycle of them) with
// frame bytes that set their parameters.

#include "Runtime/Vorbelt/Fuzz/StateMachineFuzzInput.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
using namespace vorbelt_test;

// The blend tree runs on P0, which the entry sets from the low four bits of each frame byte, so
// the frames drive the blend as well as the transitions.
StateDescription Seeded(const std::string& name, std::vector<TransitionDescription> transitions)
{
    StateDescription state;
    state.name = name;
    state.trees.push_back(Blend1DTree("P0", {0.0f, 1.0f}, {0, 1}));
    state.transitions = std::move(transitions);
    return state;
}

// The condition's threshold is 0.5 whatever the mode; a transition that needs another value spells
// out its own condition.
TransitionDescription On(uint32_t destination, const char* parameter, uint32_t mode, float duration)
{
    TransitionDescription t;
    t.destination = destination;
    t.conditions = {{mode, parameter, 0.5f}};
    t.duration = duration;
    return t;
}

SeedCorpus MakeStateMachineSeeds()
{
    std::vector<StateMachineDescription> machines;
    {
        StateMachineDescription idleRun;
        TransitionDescription go = On(1, "P3", vorbelt::kConditionIf, 0.25f);
        go.fixedDuration = true;
        // No condition is set here: the way back rests on the exit time.
        TransitionDescription back;
        back.hasExitTime = true;
        back.exitTime = 0.9f;
        back.duration = 0.1f;
        idleRun.states = {Seeded("S0", {go}), Seeded("S1", {back})};
        machines.push_back(idleRun);
    }
    {
        StateMachineDescription interrupted;
        TransitionDescription go = On(1, "P3", vorbelt::kConditionIf, 1.0f);
        go.interruptionSource = vorbelt::kInterruptionSourceThenDestination;
        go.orderedInterruption = true;
        // The byte 0x38 sets P2 and P3 in one frame, so both ways out of S0 have their parameter
        // set together. S1 tests P0 against 0.5, and the filler byte 0x08 gives P0 = 8 / 8 = 1.
        interrupted.states = {Seeded("S0", {On(2, "P2", vorbelt::kConditionIf, 0.5f), go}),
                              Seeded("S1", {On(3, "P0", vorbelt::kConditionGreater, 0.5f)}), Seeded("S2", {}), Seeded("S3", {})};
        interrupted.anyStateTransitions = {On(0, "P1", vorbelt::kConditionEquals, 0.2f)};
        interrupted.motionSetCount = 2;
        machines.push_back(interrupted);
    }
    {
        StateMachineDescription junctions;
        junctions.states = {Seeded("S0", {On(vorbelt::kJunctionDestinationBase, "P3", vorbelt::kConditionIf, 0.25f)}), Seeded("S1", {}),
                            Seeded("S2", {})};
        // Junction 0 lists junction 1 under P2, then state 1 without a condition; junction 1 lists
        // state 2, then the way back to junction 0.
        junctions.junctions = {{{{vorbelt::kJunctionDestinationBase + 1, {{vorbelt::kConditionIf, "P2", 0.0f}}}, {1, {}}}, 7, true},
                               {{{2, {}}, {vorbelt::kJunctionDestinationBase, {}}}, 8, false}};
        machines.push_back(junctions);
        // Each junction's one transition leads to the other, so no path through them reaches a
        // state.
        StateMachineDescription cycle = junctions;
        cycle.junctions[1].transitions = {{vorbelt::kJunctionDestinationBase, {}}};
        cycle.junctions[0].transitions = {{vorbelt::kJunctionDestinationBase + 1, {}}};
        machines.push_back(cycle);
    }
    SeedCorpus seeds;
    for (const StateMachineDescription& machine : machines)
    {
        std::vector<uint8_t> frames(vorbelt_fuzz::kFrames, 0x08);
        frames[30] = 0x38; // the trigger and the bool
        frames[60] = 0xFF;
        // The entry reads this byte in the same frame as the 0xFF, to name the requested state: 1
        // % (stateCount + 2) is 1, so S1. Later bytes are therefore read one frame before their
        // index, 0xEE in frame 89.
        frames[61] = 1;
        frames[90] = 0xEE;
        seeds.push_back(vorbelt_fuzz::EncodeStateMachineFuzzInput(machine, frames));
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(VorbeltStateMachineSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeStateMachineSeeds(); });
}
