/*
 * These tests drive whole state machines frame by frame and check the memory, the output messages
 * and the mixer graph they leave behind. Small helpers build descriptions of states, transitions
 * and parameters, which a ControllerRig turns into a running controller over a fake graph. A test
 * sets parameters, calls Step, and then reads the result. Rearranging the mixers after a finished
 * transition waits until the next evaluation, so several tests step once more before they look at
 * the inputs. Two table tests skip the stepping and call EvaluateTransition or EvaluateCondition
 * directly.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Vorbelt/StateMachine.h"
#include "Runtime/Vorbelt/ValueArray.h"
#include "tools/TestSupport/ControllerWriter.h"
#include "tools/TestSupport/StateMachineFakeGraph.h"

namespace
{
using namespace vorbelt;
using namespace vorbelt_test;

// At 60 frames a second a fixed duration of 0.25 s takes 15 steps, which the frame counts below
// rely on.
constexpr float kFrame = 1.0f / 60.0f;

ConditionDescription If(const std::string& parameter)
{
    return {kConditionIf, parameter, 0.0f};
}

// Fields that are not parameters here keep their defaults, so a test that needs a fixed duration
// or an interruption source sets it on the returned value.
TransitionDescription To(uint32_t destination, std::vector<ConditionDescription> conditions, float duration = 0.0f)
{
    TransitionDescription t;
    t.destination = destination;
    t.conditions = std::move(conditions);
    t.duration = duration;
    return t;
}

// The state gets one blend tree over clips 0 and 1, driven by the parameter "Blend". A rig for
// such states is therefore built with at least two clips. A state without motion must be built
// directly from StateDescription instead.
StateDescription State(const std::string& name, std::vector<TransitionDescription> transitions = {})
{
    StateDescription state;
    state.name = name;
    state.transitions = std::move(transitions);
    state.trees.push_back(Blend1DTree("Blend", {0.0f, 1.0f}, {0, 1}));
    return state;
}

// "Blend" is appended after the caller's parameters, so those keep their positions. That matters
// where a test indexes ConsumedTriggers by the order in its own list. The trees made by State read
// this parameter, so it has to exist.
ControllerDescription OneMachine(StateMachineDescription machine, std::vector<ParameterDescription> parameters)
{
    ControllerDescription controller;
    parameters.push_back({"Blend", kFloatType, 0.0f});
    controller.parameters = std::move(parameters);
    controller.layers.push_back({});
    controller.stateMachines.push_back(std::move(machine));
    return controller;
}

// The hand-built controller: "Idle" goes to "Run" on "Go" in a fixed 0.25 s
// and "Run" hands back on exit time 0.9.
TEST(StateMachineIdleRun, CrossesOnATriggerInAQuarterSecond)
{
    StateMachineDescription machine;
    StateDescription idle = State("Idle");
    TransitionDescription go = To(1, {If("Go")}, 0.25f);
    // With this flag the 0.25 is in seconds and does not scale with the length of the state.
    go.fixedDuration = true;
    idle.transitions.push_back(go);
    StateDescription run = State("Run");
    // Run plays clips 2 and 3, so a clip found in a mixer tells which state filled it.
    run.trees[0] = Blend1DTree("Blend", {0.0f, 1.0f}, {2, 3});
    // There are no conditions, so the exit time alone decides when this transition fires.
    TransitionDescription back = To(0, {}, 0.1f);
    back.hasExitTime = true;
    back.exitTime = 0.9f;
    run.transitions.push_back(back);
    machine.states = {idle, run};
    ControllerRig rig(OneMachine(machine, {{"Go", kTriggerType, 0.0f}}), 4, 1.0f);
    rig.Set("Blend", 0.5f);
    StateMachineMemory& memory = rig.Memory(0);
    FakeGraph& graph = rig.Graph(0);
    // Both mixers are held by pointer from the start. They trade places after the transition, and
    // the pointers still tell which is which.
    FakePlayable* idleMixer = graph.StateMixer(0, 0);
    FakePlayable* runMixer = graph.StateMixer(0, 1);

    // This loop makes 59 steps. The step after the trigger is set is the 60th and ends at t = 1 s.
    int frame = 1;
    for (; frame < 60; ++frame)
        rig.Step(kFrame);
    EXPECT_FALSE(memory.m_InTransition);
    EXPECT_FLOAT_EQ(idleMixer->weights[0], 0.5f);
    EXPECT_EQ(idleMixer->inputs[0]->clip, graph.clips[0]);

    // The frame that ends at t = 1 s sees the trigger.
    rig.Set("Go", 1.0f);
    rig.Step(kFrame);
    ASSERT_TRUE(memory.m_InTransition);
    EXPECT_EQ(memory.m_NextStateIndex, 1u);
    EXPECT_EQ(rig.ConsumedTriggers()[0], 1) << "the trigger's reset mask byte";
    // The transition that used the trigger also resets it, so the same press cannot start a second
    // one.
    EXPECT_EQ(rig.Get("Go"), 0.0f);
    EXPECT_EQ(runMixer->inputs[1]->clip, graph.clips[3]);
    EXPECT_EQ(rig.Output(0).m_NextMessageCode, static_cast<uint32_t>(kStateMessageEnter));
    FakePlayable& transition = graph.TransitionMixer(0);
    // Pass 0 checks the frame already stepped above, in which the transition began with weight 0.
    // Each later pass steps first, so frame i has weight i / 15, for example 0.2 at i = 3, and the
    // 15th step completes the transition.
    for (int i = 0; i <= 15; ++i, ++frame)
    {
        if (i > 0)
            rig.Step(kFrame);
        if (i < 15)
        {
            EXPECT_TRUE(memory.m_InTransition) << i;
            EXPECT_NEAR(transition.weights[1], i / 15.0f, 1e-5f) << "frame " << i << " of the transition";
            EXPECT_NEAR(transition.weights[0] + transition.weights[1], 1.0f, 1e-6f);
        }
    }
    // t = 1.25 s.
    EXPECT_FALSE(memory.m_InTransition);
    // On the completing frame the memory already names Run as current, while the output still
    // reports the exit. The mixers have not moved yet, and m_CleanAfterTransition records that
    // this is still to be done.
    EXPECT_EQ(memory.m_CurrentStateIndex, 1u);
    EXPECT_TRUE(memory.m_CleanAfterTransition);
    EXPECT_EQ(rig.Output(0).m_CurrentMessageCode, static_cast<uint32_t>(kStateMessageExit));
    EXPECT_EQ(transition.inputs[0], idleMixer);
    rig.Step(kFrame);
    ++frame;
    EXPECT_EQ(transition.inputs[0], runMixer) << "rearranged at the next evaluation";
    EXPECT_EQ(transition.inputs[1], idleMixer);
    // The mixer that moved to the back is emptied, so no clip of Idle stays connected there.
    EXPECT_EQ(idleMixer->inputs[0]->clip, nullptr);
    EXPECT_FALSE(memory.m_CleanAfterTransition);

    // "Run" hands back at the first crossing of 0.9.
    float before = memory.m_CurrentStatePreviousTime;
    // The time is saved before each step, so that after the loop before and runTime lie on either
    // side of the step that fired. The limit of 200 frames ends the loop if the transition does
    // not come.
    for (; frame < 200 && !memory.m_InTransition; ++frame)
    {
        before = memory.m_CurrentStatePreviousTime;
        rig.Step(kFrame);
    }
    ASSERT_TRUE(memory.m_InTransition);
    const float runTime = memory.m_CurrentStatePreviousTime;
    EXPECT_LT(before, 0.9f);
    EXPECT_GE(runTime, 0.9f);
    EXPECT_EQ(memory.m_NextStateIndex, 0u);
    // What runs past the exit time is not lost. With a run time of 0.91, Idle would start at 0.01
    // and the 0.1 long transition would already be at 0.01 / 0.1 = 0.1.
    EXPECT_NEAR(memory.m_NextStatePreviousTime, runTime - 0.9f, 1e-5f) << "the overshoot carried into Idle's time";
    EXPECT_NEAR(memory.m_TransitionTime, (runTime - 0.9f) / 0.1f, 1e-4f);
}

// One step of state time from previous to current, measured in loops of the state. The overshoot
// is compared only where the transition fires.
struct ExitCase
{
    float exitTime, previous, current;
    bool fires;
    float overshoot;
};

TEST(StateMachineTransitions, ExitTimesTable)
{
    // An exit time below 1 repeats in each loop: 0.75 is crossed at 1.75 between 1.6 and 1.8,
    // leaving 0.05. From 1 upwards it counts once, so 1.5 does not fire again at 2.5. The interval
    // excludes its start and includes its end: reaching 0.5 exactly fires with overshoot 0, and
    // the next step from 0.5 does not fire a second time.
    const ExitCase cases[] = {
        {0.75f, 1.6f, 1.8f, true, 0.05f}, {0.75f, 1.8f, 2.8f, true, 0.05f}, {0.75f, 1.8f, 2.5f, false, 0.0f},
        {1.5f, 1.0f, 1.4f, false, 0.0f},  {1.5f, 1.4f, 1.6f, true, 0.1f},   {1.5f, 1.6f, 2.6f, false, 0.0f},
        {0.5f, 0.2f, 0.5f, true, 0.0f},   {0.5f, 0.5f, 0.7f, false, 0.0f},
    };
    for (const ExitCase& c : cases)
    {
        TransitionDescription description;
        description.hasExitTime = true;
        description.exitTime = c.exitTime;
        StateMachineDescription machine;
        machine.states = {State("A", {description})};
        VorbeltBlob blob = WriteStateMachine(machine);
        // The reference points into the blob's bytes, so the blob has to live as long as the
        // transition is used.
        const TransitionConstant& transition = *blob.Root<StateMachineConstant>().m_StateConstantArray[0]->m_TransitionConstantArray[0];
        // The last two values are the current time and then the previous one, the reverse of their
        // order in ExitCase.
        const TransitionResult result = EvaluateTransition(transition, nullptr, {nullptr, c.current, c.previous});
        EXPECT_EQ(result.m_Fires, c.fires) << c.exitTime << " from " << c.previous << " to " << c.current;
        if (c.fires)
        {
            EXPECT_NEAR(result.m_Overshoot, c.overshoot, 1e-5f) << c.exitTime << " from " << c.previous << " to " << c.current;
        }
    }
}

struct ConditionCase
{
    const char* what;
    uint32_t mode;
    const char* parameter;
    float threshold;
    bool holds;
};

TEST(StateMachineTransitions, ConditionsTable)
{
    // The machine has no states, since only the parameter table and its values are needed.
    // Parameter values are given as floats whatever their type, so the integer is written as 3.0.
    ControllerRig rig(OneMachine({}, {{"Int", kIntType, 3.0f},
                                      {"NaN", kFloatType, 0.0f},
                                      {"Float", kFloatType, 0.5f},
                                      {"On", kBoolType, 1.0f},
                                      {"Trigger", kTriggerType, 0.0f}}),
                      0, 1.0f);
    rig.Set("NaN", std::numeric_limits<float>::quiet_NaN());
    // The type of the parameter decides which modes apply. Integers take equality and ordering,
    // floats take ordering, and bools and triggers take If and IfNot; the other pairs tried here
    // are false. An integer is compared with the threshold unrounded: cutting 3.2 down to 3 would
    // make the second case true.
    const ConditionCase cases[] = {
        {"an integer 3 equals 3.0", kConditionEquals, "Int", 3.0f, true},
        {"an integer 3 does not equal 3.2", kConditionEquals, "Int", 3.2f, false},
        {"an integer 3 is not equal to 3.2", kConditionNotEqual, "Int", 3.2f, true},
        {"an integer is greater", kConditionGreater, "Int", 2.5f, true},
        {"NaN is never greater", kConditionGreater, "NaN", 0.0f, false},
        {"NaN is never less", kConditionLess, "NaN", 0.0f, false},
        {"a float is less", kConditionLess, "Float", 0.75f, true},
        {"a float does not compare for equality", kConditionEquals, "Float", 0.5f, false},
        {"mode 0 never holds", 0, "On", 0.0f, false},
        {"mode 5 never holds", 5, "On", 0.0f, false},
        {"an unknown mode never holds", 99, "On", 0.0f, false},
        {"a bool that is set", kConditionIf, "On", 0.0f, true},
        {"a bool that is set, negated", kConditionIfNot, "On", 0.0f, false},
        {"a trigger that is not set", kConditionIf, "Trigger", 0.0f, false},
        {"a missing parameter", kConditionIf, "Missing", 0.0f, false},
        {"a bool is not greater", kConditionGreater, "On", 0.0f, false},
    };
    for (const ConditionCase& c : cases)
    {
        // The parameter is found by the hash of its name. No entry matches "Missing", and the
        // condition is then false instead of failing.
        const ConditionConstant condition{c.mode, NameID(c.parameter), c.threshold};
        EXPECT_EQ(EvaluateCondition(condition, rig.Constant().m_Values.Get(), rig.ControllerMemoryRecord().m_Values.Get()), c.holds)
            << c.what;
    }
}

TEST(StateMachineTransitions, ToTheCurrentStateOnlyWithItsFlagOrWhileAnotherRuns)
{
    for (bool flag : {false, true})
    {
        StateMachineDescription machine;
        TransitionDescription self = To(0, {If("Self")}, 0.5f);
        // A's condition holds from the first frame, so the flag alone decides whether the
        // transition to itself starts.
        self.canTransitionToSelf = flag;
        machine.states = {State("A", {self})};
        ControllerRig rig(OneMachine(machine, {{"Self", kBoolType, 1.0f}}), 2, 1.0f);
        rig.Step(kFrame);
        EXPECT_EQ(rig.Memory(0).m_InTransition, flag) << flag;
    }
    // While A -> B runs, A's own list may interrupt it with A -> A.
    StateMachineDescription machine;
    TransitionDescription toB = To(1, {If("Go")}, 1.0f);
    toB.fixedDuration = true;
    toB.interruptionSource = kInterruptionSource;
    // The transition to A itself sits at index 1 and leaves canTransitionToSelf at its default. It
    // may still fire, because by then the machine is already on its way to B.
    machine.states = {State("A", {toB, To(0, {If("Self")}, 0.5f)}), State("B")};
    // "Go" is set from the beginning and "Self" is not, so the first step starts A -> B and the
    // second can interrupt it.
    ControllerRig rig(OneMachine(machine, {{"Go", kTriggerType, 1.0f}, {"Self", kBoolType, 0.0f}}), 2, 1.0f);
    rig.Step(kFrame);
    ASSERT_TRUE(rig.Memory(0).m_InTransition);
    rig.Set("Self", 1.0f);
    rig.Step(kFrame);
    EXPECT_EQ(rig.Memory(0).m_NextStateIndex, 0u);
    EXPECT_EQ(rig.Memory(0).m_TransitionIndex, 1);
    EXPECT_TRUE(rig.Output(0).m_Interrupted);
}

TEST(StateMachineTransitions, DurationZeroCompletesInItsFirstEvaluation)
{
    StateMachineDescription machine;
    machine.states = {State("A", {To(1, {If("Go")}, 0.0f)}), State("B")};
    ControllerRig rig(OneMachine(machine, {{"Go", kBoolType, 1.0f}}), 2, 1.0f);
    // The transition starts and completes within this one step. m_InTransition is false again
    // afterwards, and the trace left is the new current state, the state it came from in
    // m_ExitStateIndex, and the pending clean-up.
    rig.Step(kFrame);
    EXPECT_FALSE(rig.Memory(0).m_InTransition);
    EXPECT_EQ(rig.Memory(0).m_CurrentStateIndex, 1u);
    EXPECT_EQ(rig.Memory(0).m_ExitStateIndex, 0u);
    EXPECT_TRUE(rig.Memory(0).m_CleanAfterTransition);
}

TEST(StateMachineEvaluation, EmptyMachineOnlyClearsItsWeights)
{
    StateMachineDescription machine;
    machine.motionSetCount = 2;
    ControllerRig rig(OneMachine(machine, {}), 0, 1.0f);
    // Values other than zero are planted first, so that the checks can tell a cleared field from
    // an untouched one. The weights of both motion sets drop to 0, while the message code and the
    // flags in the output stay as they were.
    rig.Memory(0).m_MotionSetAutoWeightArray[0] = 1.0f;
    rig.Memory(0).m_MotionSetAutoWeightArray[1] = 1.0f;
    rig.Output(0).m_CurrentMessageCode = 77;
    rig.Output(0).m_Flags = 3;
    rig.Step(kFrame);
    EXPECT_EQ(rig.Memory(0).m_MotionSetAutoWeightArray[0], 0.0f);
    EXPECT_EQ(rig.Memory(0).m_MotionSetAutoWeightArray[1], 0.0f);
    EXPECT_EQ(rig.Output(0).m_CurrentMessageCode, 77u);
    EXPECT_EQ(rig.Output(0).m_Flags, 3);
    EXPECT_EQ(rig.Graph(0).TransitionMixer(0).weights[0], 0.0f);
}

// The names in set are raised after A -> B has begun, and next is the state the machine should
// then be heading for. The destinations differ per list, so next also shows which list won.
struct InterruptionCase
{
    const char* what;
    uint32_t source;
    bool ordered;
    std::vector<const char*> set;
    uint32_t next; // 1: not interrupted
};

// A's list: A -> C (FromSource), A -> B (Go, the running transition), A -> E
// (Late); B's list: B -> D (FromDest).
TEST(StateMachineEvaluation, InterruptionSourcesSearchTheirListsInOrder)
{
    // Plain source interruption may use entries on both sides of the running transition, so "Late"
    // wins and leads to state 4. The ordered form stops at the running one, and with source 3 it
    // leaves out the destination's list as well. With kInterruptionNone even the any-state
    // transition has no effect and next stays 1.
    const InterruptionCase cases[] = {
        {"source 0 cannot be interrupted", kInterruptionNone, false, {"FromSource", "FromDest"}, 1},
        {"source 1 searches the source state", kInterruptionSource, false, {"FromSource", "FromDest"}, 2},
        {"source 1 reaches past the running transition", kInterruptionSource, false, {"Late"}, 4},
        {"ordered: only those before the running one", kInterruptionSource, true, {"Late"}, 1},
        {"ordered: one before the running one interrupts", kInterruptionSource, true, {"FromSource"}, 2},
        {"source 2 searches the destination state", kInterruptionDestination, false, {"FromSource", "FromDest"}, 3},
        {"source 3: source first", kInterruptionSourceThenDestination, false, {"FromSource", "FromDest"}, 2},
        {"source 3: then destination", kInterruptionSourceThenDestination, false, {"FromDest"}, 3},
        {"source 3 ordered skips the destination", kInterruptionSourceThenDestination, true, {"FromDest"}, 1},
        {"source 4: destination first", kInterruptionDestinationThenSource, false, {"FromSource", "FromDest"}, 3},
        {"source 4: then source", kInterruptionDestinationThenSource, false, {"FromSource"}, 2},
        {"any state is searched first", kInterruptionNone, false, {"Any", "FromSource"}, 1},
        {"any state interrupts before source", kInterruptionSource, false, {"Any", "FromSource"}, 5},
    };
    for (const InterruptionCase& c : cases)
    {
        StateMachineDescription machine;
        TransitionDescription go = To(1, {If("Go")}, 1.0f);
        go.fixedDuration = true;
        go.interruptionSource = c.source;
        go.orderedInterruption = c.ordered;
        // "Go" stands in the middle of A's list, with one entry before it and one after it, which
        // is what the ordered cases need.
        machine.states = {State("A", {To(2, {If("FromSource")}, 0.5f), go, To(4, {If("Late")}, 0.5f)}),
                          State("B", {To(3, {If("FromDest")}, 0.5f)}),
                          State("C"),
                          State("D"),
                          State("E"),
                          State("F")};
        machine.anyStateTransitions = {To(5, {If("Any")}, 0.5f)};
        // Everything but "Go" starts at 0, so the first step can only begin A -> B. The assertion
        // after that step confirms this starting point before the interrupting parameters are
        // raised.
        ControllerRig rig(OneMachine(machine, {{"Go", kTriggerType, 1.0f},
                                               {"FromSource", kBoolType, 0.0f},
                                               {"FromDest", kBoolType, 0.0f},
                                               {"Late", kBoolType, 0.0f},
                                               {"Any", kBoolType, 0.0f}}),
                          2, 1.0f);
        rig.Step(kFrame);
        ASSERT_EQ(rig.Memory(0).m_NextStateIndex, 1u) << c.what;
        for (const char* name : c.set)
            rig.Set(name, 1.0f);
        rig.Step(kFrame);
        EXPECT_EQ(rig.Memory(0).m_NextStateIndex, c.next) << c.what;
        // The interrupted flag must be set exactly when the destination is no longer B.
        EXPECT_EQ(rig.Output(0).m_Interrupted != 0, c.next != 1) << c.what;
    }
}

TEST(StateMachineEvaluation, InterruptedTransitionFreezesInputTwo)
{
    StateMachineDescription machine;
    TransitionDescription go = To(1, {If("Go")}, 1.0f);
    go.fixedDuration = true;
    go.interruptionSource = kInterruptionSource;
    TransitionDescription quick = To(2, {If("Quick")}, 0.1f);
    quick.fixedDuration = true;
    // "quick" comes first in the list, but its parameter is still 0, so the first step takes "go".
    machine.states = {State("A", {quick, go}), State("B"), State("C")};
    ControllerRig rig(OneMachine(machine, {{"Go", kTriggerType, 1.0f}, {"Quick", kBoolType, 0.0f}}), 2, 1.0f);
    FakeGraph& graph = rig.Graph(0);
    FakePlayable& mixer = graph.TransitionMixer(0);
    // Inputs 0 and 2 are remembered before anything runs, because the interruption swaps these
    // two.
    FakePlayable* current = mixer.inputs[0];
    FakePlayable* frozen = mixer.inputs[2];
    rig.Step(kFrame);
    // A second step moves A -> B past its first frame, so the interruption comes while B already
    // has some weight.
    rig.Step(kFrame);
    rig.Set("Quick", 1.0f);
    rig.Step(kFrame);
    StateMachineMemory& memory = rig.Memory(0);
    ASSERT_TRUE(memory.m_InInterruptedTransition);
    EXPECT_EQ(memory.m_NextStateIndex, 2u);
    // The spare mixer from input 2 moves to input 0 and is marked for the frozen pose. The mixer
    // that was playing A is parked at input 2.
    EXPECT_EQ(mixer.inputs[0], frozen);
    EXPECT_EQ(mixer.inputs[2], current);
    EXPECT_TRUE(frozen->resetMarker);
    // The frozen side counts as active; its time no longer advances.
    const float frozenTime = memory.m_CurrentStatePreviousTime;
    rig.Set("Quick", 0.0f);
    rig.Step(kFrame);
    EXPECT_EQ(memory.m_CurrentStatePreviousTime, frozenTime);
    EXPECT_EQ(memory.m_MotionSetAutoWeightArray[0], 1.0f);
    // The 0.1 s transition takes about six frames, so ten steps are enough, and the limit keeps a
    // stuck transition from looping without end.
    for (int i = 0; i < 10 && memory.m_InTransition; ++i)
        rig.Step(kFrame);
    ASSERT_FALSE(memory.m_InTransition);
    EXPECT_EQ(memory.m_CurrentStateIndex, 2u);
    rig.Step(kFrame);
    // Inputs 1 and 2 moved down, the frozen pose's old mixer to the back.
    EXPECT_FALSE(memory.m_InInterruptedTransition);
    EXPECT_EQ(mixer.inputs[2], frozen);
    EXPECT_EQ(graph.refusedConnects, 0u);
}

TEST(StateMachineEvaluation, GotoRequestWithADuration)
{
    StateMachineDescription machine;
    machine.states = {State("A"), State("B")};
    ControllerRig rig(OneMachine(machine, {}), 2, 1.0f);
    rig.Step(kFrame);
    GotoStateRequest& request = rig.Request(0);
    // The request names B by the hash of its name, starts it at time 0.2 and blends over 0.5 s.
    // The flag on the next line is set together with it, as the test plays the part of the caller.
    request = {NameID("B"), 0.2f, 0.5f, 0.0f, 0.0f, 1};
    rig.Memory(0).m_ActiveGotoState = true;
    rig.Step(kFrame);
    StateMachineMemory& memory = rig.Memory(0);
    ASSERT_TRUE(memory.m_InTransition);
    EXPECT_TRUE(memory.m_InDynamicTransition);
    EXPECT_EQ(memory.m_NextStateIndex, 1u);
    // No entry in A's transition list belongs to this transition, so the index is -1.
    EXPECT_EQ(memory.m_TransitionIndex, -1);
    EXPECT_NEAR(memory.m_NextStatePreviousTime, 0.2f, 1e-6f);
    EXPECT_EQ(rig.Output(0).m_NextMessageCode, static_cast<uint32_t>(kStateMessageEnter));
    int frames = 1;
    while (memory.m_InTransition && frames < 100)
    {
        rig.Step(kFrame);
        ++frames;
    }
    // The first frame starts at progress 0 and is already counted, and half a second adds 30 more,
    // which makes 31. One frame either way allows for the rounding of 1/60.
    EXPECT_NEAR(frames, 31, 1) << "half a second of frames";
    EXPECT_EQ(memory.m_CurrentStateIndex, 1u);
}

TEST(StateMachineEvaluation, JunctionsSendEntryAndExitMessages)
{
    for (bool deep : {false, true})
    {
        StateMachineDescription machine;
        // Destinations from kJunctionDestinationBase upwards name a junction by its index, so this
        // one leads to the first junction instead of a state.
        machine.states = {State("A", {To(kJunctionDestinationBase, {If("Go")}, 0.25f)}), State("B"), State("C")};
        JunctionDescription entry;
        entry.pathID = 77;
        entry.isEntry = true;
        // The entries are tried in order. With "Deep" set the path runs on through the second
        // junction to state 2. Without it the unconditional second entry leads to state 1.
        entry.transitions = {{kJunctionDestinationBase + 1, {If("Deep")}}, {1, {}}};
        JunctionDescription exit;
        exit.pathID = 88;
        exit.isEntry = false;
        exit.transitions = {{2, {}}};
        machine.junctions = {entry, exit};
        ControllerRig rig(OneMachine(machine, {{"Go", kTriggerType, 1.0f}, {"Deep", kTriggerType, deep ? 1.0f : 0.0f}}), 2, 1.0f);
        rig.Step(kFrame);
        const std::vector<SentMessage>& sent = rig.Graph(0).messages;
        ASSERT_EQ(sent.size(), deep ? 2u : 1u);
        // The word holds the path ID in its low 32 bits, and bit 32 is set for an entry. Path 77
        // on entry gives 2^32 + 77, while path 88 on exit is plain 88.
        EXPECT_EQ(sent[0].pathWord, (uint64_t{1} << 32) | 77u);
        EXPECT_EQ(sent[0].code, static_cast<uint32_t>(kStateMachineMessageEntry));
        EXPECT_EQ(sent[0].layer, 0u);
        if (deep)
        {
            EXPECT_EQ(sent[1].pathWord, 88u);
            EXPECT_EQ(sent[1].code, static_cast<uint32_t>(kStateMachineMessageExit));
            // "Deep" is the second parameter of the rig, hence index 1.
            EXPECT_EQ(rig.ConsumedTriggers()[1], 1) << "a junction's trigger is consumed";
        }
        EXPECT_EQ(rig.Memory(0).m_NextStateIndex, deep ? 2u : 1u);
        EXPECT_EQ(rig.Memory(0).m_TransitionType, deep ? 7u : 3u);
    }
}

struct UnresolvedCase
{
    const char* what;
    uint32_t destination;
    std::vector<JunctionDescription> junctions;
};

TEST(StateMachineEvaluation, UnresolvableDestinationsGiveStateZero)
{
    // A junction is written as its transitions, its path ID and whether it is an entry. In the
    // cycle, junction 0 leads to junction 1, which leads back to junction 0.
    const UnresolvedCase cases[] = {
        {"a junction cycle",
         kJunctionDestinationBase,
         {{{{kJunctionDestinationBase + 1, {}}}, 1, true}, {{{kJunctionDestinationBase, {}}}, 2, false}}},
        {"a junction leading to itself", kJunctionDestinationBase, {{{{kJunctionDestinationBase, {}}}, 1, true}}},
        {"a destination beyond the states", 9, {}},
        {"a junction beyond the junctions", kJunctionDestinationBase + 5, {}},
        {"a junction without transitions", kJunctionDestinationBase, {{{}, 1, true}}},
    };
    for (const UnresolvedCase& c : cases)
    {
        StateMachineDescription machine;
        machine.states = {State("A"), State("B", {To(c.destination, {If("Go")}, 0.5f)})};
        // The machine starts in B, so falling back to state 0 cannot be confused with staying in
        // the current or the default state.
        machine.defaultState = 1;
        machine.junctions = c.junctions;
        ControllerRig rig(OneMachine(machine, {{"Go", kBoolType, 1.0f}}), 2, 1.0f);
        rig.Step(kFrame);
        ASSERT_TRUE(rig.Memory(0).m_InTransition) << c.what;
        EXPECT_EQ(rig.Memory(0).m_NextStateIndex, 0u) << c.what;
        // Following junctions has to end even in a cycle. The message count limits how often
        // junctions may be passed: at most once per junction and one more.
        EXPECT_LE(rig.Graph(0).messages.size(), c.junctions.size() + 1) << c.what;
    }
}

TEST(StateMachineEvaluation, InvalidatedGraphStopsAtOnce)
{
    StateMachineDescription first;
    first.states = {State("A", {To(kJunctionDestinationBase, {If("Go")}, 0.5f)}), State("B")};
    first.junctions = {{{{1, {}}}, 5, true}};
    ControllerDescription controller = OneMachine(first, {{"Go", kBoolType, 1.0f}});
    // The second machine is there to show that nothing after the stop is evaluated.
    StateMachineDescription second;
    second.states = {State("X")};
    controller.stateMachines.push_back(second);
    controller.layers.push_back({1, 0, kLayerOverride, 1.0f, false});
    ControllerRig rig(controller, 2, 1.0f);
    // The junction's message is sent in the middle of the search. Turning the sender invalid
    // inside the callback imitates a receiver that destroys the graph while it is still being
    // evaluated.
    rig.Graph(0).onMessage = [&] { rig.sender.valid = false; };
    rig.Step(kFrame);
    EXPECT_TRUE(rig.stoppedInvalid);
    // The message goes out while the destination is still being resolved, so stopping right after
    // it leaves the index at -1 and the next state at 0.
    EXPECT_EQ(rig.Memory(0).m_TransitionIndex, -1) << "stopped before the transition was recorded";
    EXPECT_EQ(rig.Memory(0).m_NextStateIndex, 0u);
    EXPECT_EQ(rig.Memory(1).m_CurrentStatePreviousTime, 0.0f) << "the next state machine is not evaluated";
}

TEST(StateMachineEvaluation, ClipsOverridesAndDefaultPose)
{
    StateMachineDescription machine;
    // State() would add a blend tree, so this one is filled in by hand and has no motion.
    StateDescription empty;
    empty.name = "Empty";
    machine.states = {State("A", {To(1, {If("Go")}, 0.0f)}), empty};
    ControllerRig rig(OneMachine(machine, {{"Go", kBoolType, 0.0f}}), 2, 1.0f);
    FakeGraph& graph = rig.Graph(0);
    // Clip 0 (instance 100) plays the clip of instance 101 instead.
    rig.clipOverrides = {100, 101};
    rig.Step(kFrame);
    FakePlayable* mixer = graph.StateMixer(0, 0);
    EXPECT_EQ(mixer->inputs[0]->clip, graph.clips[1]);
    EXPECT_EQ(mixer->inputs[0]->messageCode, static_cast<uint32_t>(kStateMessageUpdate));
    EXPECT_NEAR(mixer->inputs[0]->state.m_ClipTime, kFrame, 1e-6f);
    EXPECT_EQ(mixer->inputs[0]->state.m_StateIDs[0], NameID("A"));
    EXPECT_FALSE(rig.Output(0).m_DefaultPoseUsed);
    rig.Set("Go", 1.0f);
    rig.Step(kFrame);
    // The first step completes the transition of duration 0, and this second one rearranges the
    // mixers. The mixer is then looked up again, because a different one now sits at input 0.
    rig.Step(kFrame);
    // A state without motion shows the default pose.
    FakePlayable* now = graph.StateMixer(0, 0);
    EXPECT_EQ(rig.Memory(0).m_CurrentStateIndex, 1u);
    // The last input of a state mixer carries the default pose. It takes the full weight here, and
    // the motion set still counts with weight 1.
    EXPECT_EQ(now->weights.back(), 1.0f);
    EXPECT_TRUE(now->inputs.back()->resetMarker);
    EXPECT_TRUE(rig.Output(0).m_DefaultPoseUsed);
    EXPECT_EQ(rig.Memory(0).m_MotionSetAutoWeightArray[0], 1.0f);
}
} // namespace

namespace
{
TEST(StateMachineEvaluation, StateParametersScaleMirrorAndOffset)
{
    StateMachineDescription machine;
    StateDescription state = State("A");
    state.speedParameter = "Speed";
    state.mirrorParameter = "Mirror";
    state.cycleOffsetParameter = "Offset";
    state.speed = -1.0f;
    machine.states = {state};
    ControllerRig rig(OneMachine(machine, {{"Speed", kFloatType, 2.0f}, {"Mirror", kBoolType, 1.0f}, {"Offset", kFloatType, 3.0f}}), 2,
                      1.0f);
    // The state time advances by the size of the speed: |-1| x 2 doubles the rate, so a 1 s clip
    // lasts 0.5 s and 0.25 s covers half of it.
    rig.Step(0.25f);
    const StateMachineMemory& memory = rig.Memory(0);
    EXPECT_FLOAT_EQ(memory.m_CurrentStatePreviousTime, 0.5f) << "|speed| times the speed parameter";
    EXPECT_FLOAT_EQ(memory.m_CurrentStateSpeedModifier, 2.0f);
    EXPECT_FLOAT_EQ(memory.m_CurrentStateDuration, 0.5f);
    const ClipPlayableState& clip = rig.Graph(0).StateMixer(0, 0)->inputs[0]->state;
    EXPECT_TRUE(clip.m_Mirror);
    // The offset parameter of 3 is limited to 1, and mirroring adds half a cycle, giving 1.5.
    EXPECT_FLOAT_EQ(clip.m_CycleOffset, 1.5f) << "mirrored half a cycle, the offset clamped to 1";
    // The sign of the speed is kept for the clip, which plays backwards while the state's own time
    // still counts up.
    EXPECT_FLOAT_EQ(clip.m_StateSpeed, -1.0f);
    EXPECT_FLOAT_EQ(clip.m_TimeScale, -1.0f);
}

TEST(StateMachineEvaluation, WithoutASenderNoTransitionIsSearched)
{
    StateMachineDescription machine;
    machine.states = {State("A", {To(1, {If("Go")}, 0.0f)}), State("B")};
    ControllerRig rig(OneMachine(machine, {{"Go", kBoolType, 1.0f}}), 2, 1.0f);
    // "Go" is already set and would start the transition on the first step, so staying in A comes
    // from the missing sender alone. Time still advances.
    rig.useSender = false;
    // The flag is raised by hand to get the enter message. In ClipsOverridesAndDefaultPose it is
    // not set, and the first step there reports an update. It works for one evaluation, as the
    // second step shows.
    rig.ControllerMemoryRecord().m_FirstEval = 1;
    rig.Step(kFrame);
    EXPECT_FALSE(rig.Memory(0).m_InTransition);
    EXPECT_GT(rig.Memory(0).m_CurrentStatePreviousTime, 0.0f);
    EXPECT_EQ(rig.Output(0).m_CurrentMessageCode, static_cast<uint32_t>(kStateMessageEnter)) << "the first evaluation enters";
    EXPECT_EQ(rig.Graph(0).StateMixer(0, 0)->inputs[0]->messageCode, static_cast<uint32_t>(kStateMessageEnter));
    rig.Step(kFrame);
    EXPECT_EQ(rig.Output(0).m_CurrentMessageCode, static_cast<uint32_t>(kStateMessageUpdate));
}
} // namespace
