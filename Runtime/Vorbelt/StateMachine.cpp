/*
 * Advances one layer's state machine by one frame and writes the result into the playable graph as
 * input weights, clip times and message codes. EvaluateStateMachine drives it: it times the
 * current state, starts a requested or searched transition, times the next state, and sets the
 * blend between both. What must survive to the next frame lives in the memory struct, and the
 * helpers share it through one Evaluation object. The order matters, since transitions are tested
 * against the time the current state has just reached. Rewiring after a finished transition waits
 * until the next evaluation.
 */
#include "Runtime/Vorbelt/StateMachine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Vorbelt/Clip.h"
#include "Runtime/Vorbelt/StateMachineParameters.h"
#include "Runtime/Vorbelt/ValueArray.h"

namespace vorbelt
{
namespace
{
// The values double as input numbers of a transition mixer: input 0 carries the current state and
// input 1 the next one. Input 2 is used by interrupted transitions.
enum Side
{
    kCurrentSide = 0,
    kNextSide = 1,
};

constexpr uint32_t kNoState = 0xFFFFFFFFu;

// Everything one evaluation works with; the memory and output are written
// through it.
struct Evaluation
{
    const StateMachineConstant& constant;
    const StateMachineInput& input;
    StateMachineOutput& output;
    StateMachineMemory& memory;
    StateMachineWorkspace& workspace;
    // Null when there is no graph. motionSets is then 0, so the loops over motion sets do nothing
    // while state times and transitions still advance.
    StateMachinePlayables* graph;
    uint32_t motionSets;
    // The last transition evaluated this frame.
    bool evaluatedAny = false;
    TransitionResult last{false, 0.0f};

    bool SenderInvalid() const { return input.m_Sender != nullptr && !input.m_Sender->IsValid(); }

    const StateConstant* State(uint32_t index) const
    {
        return index < constant.m_StateConstantArray.m_Count ? constant.m_StateConstantArray[index].Get() : nullptr;
    }
    uint32_t SideStateIndex(Side side) const { return side == kCurrentSide ? memory.m_CurrentStateIndex : memory.m_NextStateIndex; }

    Playable* TransitionMixer(uint32_t m) const
    {
        return graph != nullptr && output.m_TransitionMixers != nullptr ? output.m_TransitionMixers[m] : nullptr;
    }
    // A state mixer has one input per clip leaf and, as its last input, the default pose; hence
    // the inputCount - 1 bounds in the functions below.
    Playable* StateMixer(uint32_t m, Side side) const
    {
        Playable* mixer = TransitionMixer(m);
        return mixer == nullptr ? nullptr : graph->GetInput(mixer, side);
    }

    const BlendTreeConstant* BlendTree(const StateConstant& state, uint32_t m) const
    {
        // Null covers a set the state has no entry for, a negative index and one past the tree
        // array. Callers treat all three as a state without motion in this set.
        if (m >= state.m_BlendTreeConstantIndexArray.m_Count)
            return nullptr;
        const int32_t index = state.m_BlendTreeConstantIndexArray[m];
        if (index < 0 || static_cast<uint32_t>(index) >= state.m_BlendTreeConstantArray.m_Count)
            return nullptr;
        return state.m_BlendTreeConstantArray[static_cast<uint32_t>(index)].Get();
    }

    BlendTreeClips Clips() const { return {input.m_Clips, input.m_ClipCount, graph}; }

    float ClipLength(ClipReference clip) const
    {
        const ClipConstant* c = graph->GetClipConstant(clip);
        return c == nullptr ? 0.0f : c->m_StopTime - c->m_StartTime;
    }
};

uint32_t FirstEvaluationCode(const Evaluation& e)
{
    return e.input.m_FirstEvaluation == 1 ? kStateMessageEnter : kStateMessageUpdate;
}

// Marks the triggers that let a transition through, in a mask indexed like the bool values. The
// values themselves stay as they are, so a later condition in the same evaluation still reads the
// trigger as set. Conditions that require a trigger to be off mark nothing.
void ConsumeTriggers(Evaluation& e, const BlobPtr<ConditionConstant>* conditions, uint32_t count)
{
    uint8_t* mask = e.workspace.m_TriggerResetMask;
    if (mask == nullptr || conditions == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const ConditionConstant* condition = conditions[i].Get();
        if (condition == nullptr || condition->m_ConditionMode != kConditionIf)
            continue;
        const ValueConstant* entry = FindParameter(e.workspace.m_ParameterConstant, e.input.m_Values, condition->m_EventID);
        if (entry != nullptr && entry->m_Type == kTriggerType)
            mask[entry->m_Index] = 1;
    }
}

// Zero conditions hold, so an unconditional junction transition is taken as soon as it is reached.
// EvaluateTransition differs: without conditions it needs an exit time to fire.
bool ConditionsHold(const Evaluation& e, const BlobPtr<ConditionConstant>* conditions, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const ConditionConstant* condition = conditions == nullptr ? nullptr : conditions[i].Get();
        if (condition == nullptr || !EvaluateCondition(*condition, e.workspace.m_ParameterConstant, e.input.m_Values))
            return false;
    }
    return true;
}

// Junction transitions may lead back to a junction: after the junction count
// plus one steps no state was reached, and the destination is state 0.
uint32_t ResolveDestinationState(Evaluation& e, uint32_t destination)
{
    const uint32_t junctionCount = e.constant.m_JunctionConstantArray.m_Count;
    // The counter is wider than the junction count, so the <= test ends even for the largest
    // 32-bit count.
    for (uint64_t step = 0; step <= junctionCount; ++step)
    {
        // The no-state value has to be caught before the range tests, as it is the largest 32-bit
        // number and would otherwise pass for a junction.
        if (e.SenderInvalid() || destination == kNoState)
            return 0;
        if (destination < kJunctionDestinationBase)
            return destination < e.constant.m_StateConstantArray.m_Count ? destination : 0;
        const uint32_t index = destination - kJunctionDestinationBase;
        const JunctionConstant* junction = index < junctionCount ? e.constant.m_JunctionConstantArray[index].Get() : nullptr;
        if (junction == nullptr)
            return 0;
        // Adds to the 1 that EvaluateTransitionList stored, so a route through an entry junction
        // gives 3, through the other kind 5, and through both 7.
        e.memory.m_TransitionType |= junction->m_IsEntry ? 2u : 4u;
        IStateMachineBehaviourSender* sender = e.input.m_Sender;
        if (sender != nullptr && sender->HasBehaviourInstances() && e.graph != nullptr)
        {
            // Bit 32 tells entry from exit and the low 32 bits hold the path ID, so both kinds of
            // message for one path stay distinct.
            const uint64_t pathWord = (uint64_t{junction->m_IsEntry} << 32) | junction->m_PathID;
            e.graph->SendStateMachineMessage(*sender, pathWord, e.input.m_LayerIndex,
                                             junction->m_IsEntry ? kStateMachineMessageEntry : kStateMachineMessageExit);
            // The message may leave the sender invalid, so its state is checked again before
            // anything else is read or sent.
            if (!sender->IsValid())
                return 0;
        }
        const JunctionTransitionConstant* chosen = nullptr;
        for (uint32_t t = 0; t < junction->m_TransitionArray.m_Count && chosen == nullptr; ++t)
        {
            const JunctionTransitionConstant* candidate = junction->m_TransitionArray[t].Get();
            if (candidate != nullptr && ConditionsHold(e, candidate->m_ConditionConstantArray.Get(), candidate->m_ConditionCount))
                chosen = candidate;
        }
        if (chosen == nullptr)
            return 0;
        ConsumeTriggers(e, chosen->m_ConditionConstantArray.Get(), chosen->m_ConditionCount);
        destination = chosen->m_Destination;
    }
    return 0;
}

struct ListResult
{
    bool taken = false;
    bool invalidated = false;
};

// Takes the first transition in list order that fires, which makes the order a priority. On
// success it fills the transition fields in memory and arms the go-to request with state ID 0, so
// that EvaluateStateTime starts the next state at the transition's offset. sourceIndex names the
// list, -1 for any-state, and is stored so that GetActiveTransition can find the transition again.
ListResult EvaluateTransitionList(Evaluation& e, const BlobArray<BlobPtr<TransitionConstant>>& list, uint32_t limit,
                                  const TransitionTimes& times, int32_t sourceIndex)
{
    StateMachineMemory& memory = e.memory;
    limit = std::min(limit, list.m_Count);
    for (uint32_t i = 0; i < limit; ++i)
    {
        const TransitionConstant* transition = list[i].Get();
        if (transition == nullptr)
            continue;
        const TransitionResult result = EvaluateTransition(*transition, e.workspace.m_ParameterConstant, times);
        e.evaluatedAny = true;
        e.last = result;
        if (!result.m_Fires)
            continue;
        // Compares the destination as stored, before junctions are followed, and applies while no
        // transition is running.
        if (!transition->m_CanTransitionToSelf && !memory.m_InTransition && transition->m_DestinationState == memory.m_CurrentStateIndex)
            continue;
        // Triggers are marked after the self test, so a transition that is passed over does not
        // use them up.
        ConsumeTriggers(e, transition->m_ConditionConstantArray.begin(), transition->m_ConditionConstantArray.m_Count);
        memory.m_InTransition = true;
        memory.m_TransitionType = 1;
        memory.m_NextStateIndex = ResolveDestinationState(e, transition->m_DestinationState);
        // Resolving may have sent messages. An invalid sender ends the whole evaluation, as
        // SearchTransitions passes this on as false.
        if (e.SenderInvalid())
            return {false, true};
        memory.m_TransitionIndex = static_cast<int32_t>(i);
        memory.m_TransitionSourceStateIndex = sourceIndex;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionDuration = transition->m_TransitionDuration;
        memory.m_TransitionOffset = transition->m_TransitionOffset;
        memory.m_TransitionStartTime = transition->m_HasExitTime ? transition->m_ExitTime : times.m_Time;
        memory.m_ActiveGotoState = true;
        memory.m_FixedTransition = transition->m_HasFixedDuration != 0;
        if (GotoStateRequest* request = e.input.m_GotoStateRequest)
        {
            request->m_StateID = 0;
            request->m_NormalizedTime = transition->m_TransitionOffset;
            // Turns the overshoot from loops of the old state into seconds, because the new state
            // may have another length: 0.05 of a 2 second state is 0.1 seconds. A stopped state
            // has infinite duration, and 0 times infinity would give NaN.
            request->m_TimeDelta = std::isinf(memory.m_CurrentStateDuration) ? 0.0f : result.m_Overshoot * memory.m_CurrentStateDuration;
        }
        e.output.m_NextMessageCode = kStateMessageEnter;
        return {true, false};
    }
    return {};
}

// Evaluates the state's blend tree in each motion set, hands weights and per-clip settings to the
// graph and returns the blended duration in seconds before speed. Sets without a tree add nothing,
// so a state without motion returns 0, which EvaluateStateTime replaces.
float EvaluateStateMotions(Evaluation& e, const StateConstant& state, Side side)
{
    const StateMachineInput& input = e.input;
    BlendTreeEvaluationRecords* records = e.workspace.m_BlendTrees;
    float duration = 0.0f;
    for (uint32_t m = 0; m < e.motionSets; ++m)
    {
        bool mirror = state.m_Mirror != 0;
        // ID 0 means that no parameter drives the value and the state's own constant stands. The
        // cycle offset below works the same way.
        if (state.m_MirrorParamID != 0)
            FindBoolParameter(e.workspace.m_ParameterConstant, input.m_Values, state.m_MirrorParamID, mirror);
        float cycleOffset = state.m_CycleOffset;
        if (state.m_CycleOffsetParamID != 0)
            FindFloatParameter(e.workspace.m_ParameterConstant, input.m_Values, state.m_CycleOffsetParamID, cycleOffset);
        cycleOffset = std::clamp(cycleOffset, 0.0f, 1.0f);

        Playable* mixer = e.StateMixer(m, side);
        const int32_t inputCount = mixer == nullptr ? 0 : e.graph->GetInputCount(mixer);
        // The tree result lists just the leaves of this frame, so a weight left from the last one
        // would keep a dropped clip playing.
        for (int32_t i = 0; i < inputCount; ++i)
            e.graph->SetInputWeight(mixer, i, 0.0f);

        const BlendTreeConstant* tree = e.BlendTree(state, m);
        if (tree == nullptr || records == nullptr || m >= records->m_MotionSetCount)
            continue;
        BlendTreeState& treeState = *records->m_States[m];
        BlendTreeResult& result = *records->m_Results[m];
        treeState.m_ParameterConstant = e.workspace.m_ParameterConstant;
        treeState.m_ParameterValues = input.m_Values;
        EvaluateBlendTree(*tree, treeState, result, *records->m_Scratches[m], e.Clips());
        // The leaf list ends at the first clip index of -1, or at capacity when it is full.
        for (uint32_t l = 0; l < result.m_LeafCapacity && result.m_Leaves[l].m_ClipIndex != -1; ++l)
        {
            const BlendLeafResult& leaf = result.m_Leaves[l];
            if (mixer == nullptr || leaf.m_LeafOrdinal >= inputCount - 1)
                continue;
            e.graph->SetInputWeight(mixer, leaf.m_LeafOrdinal, leaf.m_Weight);
            ClipPlayableState* clip = e.graph->GetClipState(e.graph->GetInput(mixer, leaf.m_LeafOrdinal));
            if (clip == nullptr)
                continue;
            clip->m_TimeScale = state.m_Speed * leaf.m_Speed;
            // Two mirrors cancel out: a mirrored leaf in a mirrored state plays unmirrored. The
            // half cycle added below follows this combined flag, so cycle offset 0.2 on a clip
            // mirrored once becomes 0.7.
            clip->m_Mirror = leaf.m_Mirror != mirror;
            clip->m_CycleOffset = (clip->m_Mirror ? 0.5f : 0.0f) + cycleOffset + leaf.m_TimeOffset;
            clip->m_StateIDs[0] = state.m_NameID;
            clip->m_StateIDs[1] = state.m_PathID;
            clip->m_StateIDs[2] = state.m_FullPathID;
            clip->m_StateIDs[3] = state.m_TagID;
            clip->m_StateFlag3 = state.m_StateFlag3;
        }
        // Higher motion sets that weigh in timing take their share first.
        float share = input.m_MotionSetTimingWeights == nullptr ? (m == 0 ? 1.0f : 0.0f) : input.m_MotionSetTimingWeights[m];
        for (uint32_t k = m + 1; k < e.motionSets; ++k)
            if (e.BlendTree(state, k) != nullptr && input.m_MotionSetTimingWeights != nullptr)
                share *= 1.0f - input.m_MotionSetTimingWeights[k];
        // With two sets, both with trees, timing weights {1, 0.25} and durations of 2 and 4
        // seconds, set 0 has share 1 * (1 - 0.25) = 0.75 and set 1 has 0.25, giving 1.5 + 1 = 2.5
        // seconds.
        duration += result.m_Duration * share;
    }
    return duration;
}

// Moves one side's normalized time, where 1 is one loop, and passes it to the clips. Motions are
// evaluated first because their duration sets the step. The function also stores duration and
// speed modifier for that side, which the transition code reads later in the same evaluation.
void EvaluateStateTime(Evaluation& e, const StateConstant& state, Side side, bool restart)
{
    StateMachineMemory& memory = e.memory;
    const StateMachineInput& input = e.input;
    float motionDuration = EvaluateStateMotions(e, state, side);
    // A state without motion counts as one second long, which also keeps the divisions below
    // defined.
    if (motionDuration == 0.0f)
        motionDuration = 1.0f;
    float speedModifier = 1.0f;
    if (state.m_SpeedParamID != 0)
        FindFloatParameter(e.workspace.m_ParameterConstant, input.m_Values, state.m_SpeedParamID, speedModifier);
    const float s = input.m_ControllerSpeed * speedModifier * std::fabs(state.m_Speed);
    // A motion of 2 seconds at total speed 0.5 lasts 4 seconds, and a frame of 0.1 seconds moves
    // it by 0.5 * 0.1 / 2 = 0.025. At speed 0 the duration is infinite and the step 0, so time
    // stands still.
    const float duration = s == 0.0f ? std::numeric_limits<float>::infinity() : motionDuration / std::fabs(s);
    const float step = s * input.m_DeltaTime / motionDuration;

    float& previousTime = side == kCurrentSide ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
    (side == kCurrentSide ? memory.m_CurrentStateSpeedModifier : memory.m_NextStateSpeedModifier) = speedModifier;
    (side == kCurrentSide ? memory.m_CurrentStateDuration : memory.m_NextStateDuration) = duration;

    GotoStateRequest* request = input.m_GotoStateRequest;
    float previous = previousTime;
    float t;
    if (memory.m_ActiveGotoState && request != nullptr && request->m_StateID == 0)
    {
        // State ID 0 asks for a jump within the state being evaluated, not for another state. The
        // carried seconds are divided by this state's duration: offset 0.5 plus 0.1 seconds of a 4
        // second state gives 0.525.
        t = request->m_NormalizedTime + request->m_TimeDelta / duration;
        // Setting the previous time one step back keeps the jump out of the clip's delta, so it
        // sees an ordinary frame.
        previous = t - step;
        // Cleared so that the jump happens once; from the next evaluation on the state advances by
        // its step.
        memory.m_ActiveGotoState = false;
        request->m_TimeDelta = 0.0f;
    }
    else if (restart && request != nullptr)
    {
        // For a go-to that has just started, EvaluateStateMachine has already put the start time
        // into the next state's field. No step is added, just the seconds carried by the request.
        t = memory.m_NextStatePreviousTime + request->m_TimeDelta / duration;
        previous = t - step;
        request->m_TimeDelta = 0.0f;
    }
    else
        t = previousTime + step;

    for (uint32_t m = 0; m < e.motionSets; ++m)
    {
        Playable* mixer = e.StateMixer(m, side);
        if (mixer == nullptr)
            continue;
        const int32_t inputCount = e.graph->GetInputCount(mixer);
        bool anyWeight = false;
        for (int32_t i = 0; i + 1 < inputCount; ++i)
        {
            Playable* playable = e.graph->GetInput(mixer, i);
            const ClipReference clip = playable == nullptr ? nullptr : e.graph->GetClip(playable);
            const float weight = e.graph->GetInputWeight(mixer, i);
            // Taken before the null test, so a weighted leaf without a clip still counts and holds
            // back the default pose.
            anyWeight = anyWeight || weight > 0.0f;
            if (clip == nullptr)
                continue;
            // Replaces just the cleared code, so a code set earlier in the evaluation is kept.
            if ((e.graph->GetMessageCode(playable) & kNoMessageCode) != 0 && weight > 0.0f)
                e.graph->SetMessageCode(playable, FirstEvaluationCode(e));
            if (ClipPlayableState* clipState = e.graph->GetClipState(playable))
            {
                const float length = e.ClipLength(clip);
                clipState->m_StateFlag1 = state.m_StateFlag1;
                // Normalized time runs on past 1, so a clip of 2 seconds at t = 1.25 gets 2.5
                // seconds.
                clipState->m_ClipTime = t * length;
                clipState->m_PreviousClipTime = previous * length;
                clipState->m_Memory = &memory;
                clipState->m_FirstEvaluation = input.m_FirstEvaluation;
                clipState->m_StateFlag2 = state.m_StateFlag2;
                clipState->m_NormalizedTime = t;
                clipState->m_StateDuration = duration;
                clipState->m_StateSpeed = state.m_Speed;
                clipState->m_SpeedModifier = speedModifier;
            }
        }
        if (inputCount == 0)
            continue;
        // The default pose fills in when no clip has weight. If m_StateFlag2 is set it stays off,
        // the set has no active input, and CountActiveStateInputs reports 0, which takes the set's
        // auto weight down.
        if (!state.m_StateFlag2 && !anyWeight)
        {
            e.graph->SetInputWeight(mixer, inputCount - 1, 1.0f);
            if (Playable* pose = e.graph->GetInput(mixer, inputCount - 1))
                e.graph->SetResetMarker(pose);
            e.output.m_DefaultPoseUsed = 1;
        }
        else
        {
            e.graph->SetInputWeight(mixer, inputCount - 1, 0.0f);
            e.output.m_DefaultPoseUsed = 0;
        }
    }
    uint32_t& code = side == kCurrentSide ? e.output.m_CurrentMessageCode : e.output.m_NextMessageCode;
    // A starting transition has already stored the enter code for the next state, which must not
    // turn into an update here.
    if ((code & kNoMessageCode) != 0)
        code = FirstEvaluationCode(e);
    // Written last, since previousTime is a reference into memory and the branches above still
    // need last frame's value.
    previousTime = t;
}

// Gives one side's clip inputs the clips of its state, in the order in which leaves appear in the
// node array. EvaluateStateMotions reaches the same inputs through m_LeafOrdinal, so both must
// number the leaves alike. Inputs beyond the tree's leaves are emptied, so no clip of an earlier
// state stays behind.
void BindStateClips(Evaluation& e, Side side)
{
    e.output.m_ClipsRebound = 1;
    const StateConstant* state = e.State(e.SideStateIndex(side));
    const StateMachineInput& input = e.input;
    for (uint32_t m = 0; m < e.motionSets; ++m)
    {
        Playable* mixer = e.StateMixer(m, side);
        if (mixer == nullptr)
            continue;
        const int32_t clipInputs = e.graph->GetInputCount(mixer) - 1;
        const BlendTreeConstant* tree = state == nullptr ? nullptr : e.BlendTree(*state, m);
        int32_t ordinal = 0;
        for (uint32_t n = 0; tree != nullptr && n < tree->m_NodeArray.m_Count && ordinal < clipInputs; ++n)
        {
            const BlendTreeNode* node = tree->m_NodeArray[n].Get();
            if (node == nullptr || node->m_ClipIndex == -1)
                continue;
            ClipReference clip = nullptr;
            if (node->m_ClipIndex >= 0 && static_cast<uint32_t>(node->m_ClipIndex) < input.m_ClipCount && input.m_Clips != nullptr)
                clip = input.m_Clips[node->m_ClipIndex];
            if (clip != nullptr && input.m_ClipOverrides != nullptr)
            {
                const int32_t id = e.graph->GetClipInstanceID(clip);
                // Overrides are pairs of clip ID and replacement ID. The first pair that matches
                // ends the search, and the clip stays in place if its replacement does not
                // resolve.
                for (uint32_t o = 0; o < input.m_ClipOverrideCount; ++o)
                    if (input.m_ClipOverrides[2 * o] == id)
                    {
                        if (ClipReference replacement = e.graph->ResolveInstanceID(&input.m_ClipOverrides[2 * o + 1]))
                            clip = replacement;
                        break;
                    }
            }
            if (Playable* playable = e.graph->GetInput(mixer, ordinal))
                e.graph->SetClip(playable, clip);
            // Counts up for a leaf without a usable clip too, otherwise all later leaves would
            // move to the wrong input.
            ++ordinal;
        }
        for (; ordinal < clipInputs; ++ordinal)
            if (Playable* playable = e.graph->GetInput(mixer, ordinal))
                e.graph->SetClip(playable, nullptr);
    }
}

// Rewires the mixers one evaluation after a transition ended, so that the state that became
// current sits on input 0. Its mixer moves with clips and weights intact and needs no rebinding.
void CleanAfterTransition(Evaluation& e)
{
    for (uint32_t m = 0; m < e.motionSets; ++m)
    {
        Playable* mixer = e.TransitionMixer(m);
        if (mixer == nullptr)
            continue;
        StateMachinePlayables& graph = *e.graph;
        Playable* first = graph.GetInput(mixer, 0);
        Playable* second = graph.GetInput(mixer, 1);
        const auto connect = [&](Playable* source, int32_t input)
        {
            if (source != nullptr)
                graph.ConnectInput(source, mixer, -1, input);
        };
        // An interruption had put the old current mixer on input 2 and the former third input on
        // 0. This turn by one place brings the next state to 0, the old current mixer back to the
        // next side and the third playable back to 2.
        if (e.memory.m_InInterruptedTransition)
        {
            Playable* third = graph.GetInput(mixer, 2);
            graph.DisconnectInput(mixer, 0);
            graph.DisconnectInput(mixer, 1);
            graph.DisconnectInput(mixer, 2);
            connect(second, 0);
            connect(third, 1);
            connect(first, 2);
        }
        else
        {
            // Both inputs are released before either is connected again, so the two mixers can
            // trade places.
            graph.DisconnectInput(mixer, 0);
            graph.DisconnectInput(mixer, 1);
            connect(second, 0);
            connect(first, 1);
            if (first != nullptr)
            {
                const int32_t clipInputs = graph.GetInputCount(first) - 1;
                for (int32_t i = 0; i < clipInputs; ++i)
                {
                    // The outgoing mixer becomes the empty next side: without weights it counts as
                    // inactive, and without clips it holds on to nothing.
                    graph.SetInputWeight(first, i, 0.0f);
                    if (Playable* playable = graph.GetInput(first, i))
                        graph.SetClip(playable, nullptr);
                }
            }
        }
        graph.SetInputWeight(mixer, 1, 0.0f);
        graph.SetInputWeight(mixer, 2, 0.0f);
    }
    e.memory.m_InInterruptedTransition = false;
    e.memory.m_CleanAfterTransition = false;
}

// Counts weighted inputs, the default pose included. A result of 0 means that this side has
// nothing to show in the set, which decides rebinding, auto weights and how a transition blends.
uint32_t CountActiveStateInputs(const Evaluation& e, uint32_t m, Side side)
{
    // During an interrupted transition the current side is a held pose with no state inputs to
    // count, yet it must still take part in the blend.
    if (side == kCurrentSide && e.memory.m_InInterruptedTransition)
        return 1;
    Playable* mixer = m < e.motionSets ? e.StateMixer(m, side) : nullptr;
    if (mixer == nullptr)
        return 0;
    uint32_t active = 0;
    const int32_t count = e.graph->GetInputCount(mixer);
    for (int32_t i = 0; i < count; ++i)
        if (e.graph->GetInputWeight(mixer, i) != 0.0f)
            ++active;
    return active;
}

// Inputs without weight get the no-message code, so a clip that does not contribute receives no
// enter, update or exit.
void BroadcastStateMessageCode(Evaluation& e, uint32_t code, Side side)
{
    for (uint32_t m = 0; m < e.motionSets; ++m)
    {
        Playable* mixer = e.StateMixer(m, side);
        if (mixer == nullptr)
            continue;
        const int32_t count = e.graph->GetInputCount(mixer);
        for (int32_t i = 0; i < count; ++i)
            if (Playable* playable = e.graph->GetInput(mixer, i))
                e.graph->SetMessageCode(playable, e.graph->GetInputWeight(mixer, i) > 0.0f ? code : kNoMessageCode);
    }
}

void SetAutoWeight(Evaluation& e, uint32_t m, float weight)
{
    if (float* weights = e.memory.m_MotionSetAutoWeightArray.Get(); weights != nullptr && m < e.memory.m_MotionSetCount)
        weights[m] = weight;
}

const BlobArray<BlobPtr<TransitionConstant>>* TransitionList(const Evaluation& e, int32_t source)
{
    // Negative indices stand for the any-state list, the same convention as in
    // m_TransitionSourceStateIndex.
    if (source < 0)
        return &e.constant.m_AnyStateTransitionConstantArray;
    const StateConstant* state = e.State(static_cast<uint32_t>(source));
    return state == nullptr ? nullptr : &state->m_TransitionConstantArray;
}

// The transition that runs, from its list; null for none or a go-to request.
const TransitionConstant* GetActiveTransition(const Evaluation& e)
{
    if (!e.memory.m_InTransition || e.memory.m_TransitionIndex < 0)
        return nullptr;
    const BlobArray<BlobPtr<TransitionConstant>>* list = TransitionList(e, e.memory.m_TransitionSourceStateIndex);
    if (list == nullptr || static_cast<uint32_t>(e.memory.m_TransitionIndex) >= list->m_Count)
        return nullptr;
    return (*list)[static_cast<uint32_t>(e.memory.m_TransitionIndex)].Get();
}

// Gives the last list position that may still interrupt an ordered transition; position 0 is the
// any-state list. The kind tells where the running transition came from: 0 any-state, 1 the
// current state, 2 another state. With source-then-destination, a transition from the current
// state gives 1, so the next state's list at position 2 is out. A result of -1 rules out all
// lists.
int32_t OrderedInterruptionLimit(uint32_t source, uint32_t kind)
{
    if (kind == 0)
        return 0;
    switch (source)
    {
    case kInterruptionSource:
        return kind == 1 ? 1 : -1;
    case kInterruptionDestination:
        return kind == 2 ? 1 : -1;
    case kInterruptionSourceThenDestination:
        return kind == 1 ? 1 : 2;
    case kInterruptionDestinationThenSource:
        return kind == 2 ? 1 : 2;
    default:
        return -1;
    }
}

// Steps 11 and 12: the lists an active transition lets interrupt it, or the
// any-state and current lists. False when the graph became invalid.
bool SearchTransitions(Evaluation& e, float currentPreviousTime, bool& taken)
{
    StateMachineMemory& memory = e.memory;
    const TransitionConstant* active = GetActiveTransition(e);
    // Indexed by interruption source. The any-state list is counted in, so one extra state gives 2
    // and two give 3; source 0 allows no interruption.
    static constexpr uint32_t kListCounts[] = {0, 2, 2, 3, 3};
    const uint32_t source = active == nullptr ? 0 : active->m_InterruptionSource;
    const uint32_t listCount = active == nullptr ? 2 : (source < 5 ? kListCounts[source] : 0);
    if (listCount == 0)
        return true;
    const uint32_t kind = active == nullptr ? 0
                          : memory.m_TransitionSourceStateIndex < 0
                              ? 0
                              : (static_cast<uint32_t>(memory.m_TransitionSourceStateIndex) == memory.m_CurrentStateIndex ? 1 : 2);
    const int32_t limit = OrderedInterruptionLimit(source, kind);
    const bool ordered = active != nullptr && active->m_OrderedInterruption && memory.m_InTransition;
    const bool wasInTransition = memory.m_InTransition;

    for (uint32_t i = 0; i < listCount; ++i)
    {
        // Which state's list: -1 the any-state list.
        int32_t listState = -1;
        bool nextSide = false;
        if (i > 0)
        {
            bool takeNext = false;
            if (active != nullptr)
                takeNext = source == kInterruptionDestination || (source == kInterruptionSourceThenDestination && i == 2) ||
                           (source == kInterruptionDestinationThenSource && i == 1);
            // The two combined sources search the same lists in opposite order, and the first
            // transition that fires wins.
            listState = static_cast<int32_t>(takeNext ? memory.m_NextStateIndex : memory.m_CurrentStateIndex);
            nextSide = takeNext;
        }
        const BlobArray<BlobPtr<TransitionConstant>>* list = TransitionList(e, listState);
        if (list == nullptr)
            continue;
        uint32_t count = list->m_Count;
        if (ordered)
        {
            if (static_cast<int32_t>(i) > limit)
                continue;
            // In the list the running transition came from, only those before it may interrupt: at
            // index 2, entries 0 and 1 are tried. The running transition can therefore not restart
            // itself.
            if (static_cast<int32_t>(i) == limit && kind != 2)
                count = static_cast<uint32_t>(memory.m_TransitionIndex);
        }
        // The current state has already been moved this frame, so its stored time is the end of
        // the step and the saved value the start. In an interrupted transition it was not moved,
        // both are equal, and no exit time can be crossed.
        TransitionTimes times{e.input.m_Values, memory.m_CurrentStatePreviousTime, currentPreviousTime};
        if (nextSide)
        {
            times.m_Time = memory.m_NextStatePreviousTime;
            // The next state is timed later in the evaluation, so its stored time is last frame's
            // and the start of that step is worked out backwards. Time 0.5 with a 0.1 second frame
            // and a 2 second duration gives 0.45.
            times.m_PreviousTime = times.m_Time - e.input.m_DeltaTime * e.input.m_ControllerSpeed / memory.m_NextStateDuration;
        }
        const ListResult result = EvaluateTransitionList(e, *list, count, times, listState);
        if (result.invalidated)
            return false;
        e.output.m_Interrupted = wasInTransition && result.taken;
        if (result.taken)
        {
            taken = true;
            return true;
        }
    }
    return true;
}
} // namespace

// Accepts any of the three IDs a state carries. The first state in the array wins if several share
// an ID.
int32_t FindStateByID(const StateMachineConstant& constant, uint32_t id)
{
    for (uint32_t i = 0; i < constant.m_StateConstantArray.m_Count; ++i)
    {
        const StateConstant* state = constant.m_StateConstantArray[i].Get();
        if (state != nullptr && (state->m_NameID == id || state->m_PathID == id || state->m_FullPathID == id))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// Works for set combinations of mode and parameter type, and all others are false. A missing
// parameter is false in each mode, so even "if not" does not hold for it.
bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* constant, const ValueArray* values)
{
    const uint32_t mode = condition.m_ConditionMode;
    if (mode != kConditionIf && mode != kConditionIfNot && mode != kConditionGreater && mode != kConditionLess &&
        mode != kConditionEquals && mode != kConditionNotEqual)
        return false;
    const ValueConstant* entry = FindParameter(constant, values, condition.m_EventID);
    if (entry == nullptr)
        return false;
    const float threshold = condition.m_EventThreshold;
    // Equality is for int parameters; a float parameter falls through to false.
    if (entry->m_Type == kIntType && (mode == kConditionEquals || mode == kConditionNotEqual))
    {
        const float value = static_cast<float>(values->m_IntValues[entry->m_Index]);
        return mode == kConditionEquals ? value == threshold : value != threshold;
    }
    // Triggers are stored with the bools and read the same way; the difference lies in
    // ConsumeTriggers.
    if ((entry->m_Type == kBoolType || entry->m_Type == kTriggerType) && (mode == kConditionIf || mode == kConditionIfNot))
    {
        const bool value = values->m_BoolValues[entry->m_Index] != 0;
        return mode == kConditionIf ? value : !value;
    }
    if ((mode == kConditionGreater || mode == kConditionLess) && (entry->m_Type == kIntType || entry->m_Type == kFloatType))
    {
        const float value =
            entry->m_Type == kIntType ? static_cast<float>(values->m_IntValues[entry->m_Index]) : values->m_FloatValues[entry->m_Index];
        // Comparisons with NaN are false either way.
        return mode == kConditionGreater ? value > threshold : value < threshold;
    }
    return false;
}

// Fires when the exit time, if there is one, was crossed in this step and all conditions hold. A
// transition with neither does not fire. The overshoot is how far past the exit point the state
// already is, in loops, and is 0 unless the transition fires.
TransitionResult EvaluateTransition(const TransitionConstant& transition, const ValueArrayConstant* constant, const TransitionTimes& times)
{
    const uint32_t conditionCount = transition.m_ConditionConstantArray.m_Count;
    TransitionResult result{conditionCount > 0, 0.0f};
    if (transition.m_HasExitTime)
    {
        const float e = transition.m_ExitTime, t = times.m_Time, p = times.m_PreviousTime;
        bool crossed = false;
        if (e > 1.0f)
        {
            // Above 1 the exit time names one point on the running time, so it is crossed once.
            // Start excluded and end included means that a time landing exactly on it fires now
            // and not again next frame.
            crossed = p < e && e <= t;
            result.m_Overshoot = t - e;
        }
        else
        {
            // The exit point repeats every loop.
            const float fp = std::trunc(p), ft = std::trunc(t);
            // Looks at the exit point in the loop where the step began. Exit 0.75 with a step from
            // 1.7 to 1.8 compares 0.7 and 0.8, fires, and leaves an overshoot of 0.05.
            if (p - fp < e && e <= t - fp)
            {
                crossed = true;
                result.m_Overshoot = t - fp - e;
            }
            else if (fp != ft && p - ft < e && e <= t - ft)
            {
                crossed = true;
                result.m_Overshoot = t - ft - e;
            }
        }
        if (!crossed)
            return {false, 0.0f};
        result.m_Fires = true;
    }
    for (uint32_t i = 0; i < conditionCount; ++i)
    {
        const ConditionConstant* condition = transition.m_ConditionConstantArray[i].Get();
        // Overwrites the result each time, which works because the loop leaves at the first
        // failure. A null condition counts as failed.
        result.m_Fires = condition != nullptr && EvaluateCondition(*condition, constant, times.m_Values);
        if (!result.m_Fires)
            break;
    }
    if (!result.m_Fires)
        result.m_Overshoot = 0.0f;
    return result;
}

bool IsStateMachineInvalidated(const StateMachineInput& input)
{
    return input.m_Sender != nullptr && !input.m_Sender->IsValid();
}

// Runs one frame of the layer in numbered steps. Memory carries over between calls, and the
// workspace's trigger mask collects the triggers used. The early returns leave the graph with the
// current state at full weight.
void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output,
                          StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    uint32_t motionSets = std::min(constant.m_MotionSetCount, memory.m_MotionSetCount);
    // The smallest count wins, because one set index addresses the constant, the memory and the
    // blend tree records.
    if (workspace.m_BlendTrees != nullptr)
        motionSets = std::min(motionSets, workspace.m_BlendTrees->m_MotionSetCount);
    Evaluation e{constant, input, output, memory, workspace, input.m_Playables, input.m_Playables == nullptr ? 0 : motionSets};

    // 1, 2
    output.m_Interrupted = 0;
    output.m_ClipsRebound = 0;
    if (constant.m_StateConstantArray.m_Count == 0)
    {
        // Covers all sets in memory, even without a graph, so a machine with no states leaves no
        // old weight standing.
        for (uint32_t m = 0; m < memory.m_MotionSetCount; ++m)
            SetAutoWeight(e, m, 0.0f);
        return;
    }
    // A stored index past the states cannot be resolved: state 0.
    if (e.State(memory.m_CurrentStateIndex) == nullptr)
        memory.m_CurrentStateIndex = 0;
    if (memory.m_InTransition && e.State(memory.m_NextStateIndex) == nullptr)
        memory.m_NextStateIndex = 0;
    const StateConstant* current = e.State(memory.m_CurrentStateIndex);
    if (current == nullptr)
        return;

    // 3 to 6
    output.m_CurrentMessageCode = kNoMessageCode;
    output.m_NextMessageCode = kNoMessageCode;
    // Codes are cleared before anything is timed, since EvaluateStateTime fills in just those that
    // are still empty.
    BroadcastStateMessageCode(e, kNoMessageCode, kCurrentSide);
    BroadcastStateMessageCode(e, kNoMessageCode, kNextSide);
    // Has to come before the rebinding test, which looks at input 0 and must find the mixer of the
    // state that is current now.
    if (memory.m_CleanAfterTransition)
        CleanAfterTransition(e);
    if (CountActiveStateInputs(e, 0, kCurrentSide) == 0 || memory.m_ResetPlayableGraph)
        BindStateClips(e, kCurrentSide);
    for (uint32_t m = 0; m < e.motionSets; ++m)
        if (Playable* mixer = e.TransitionMixer(m))
        {
            // Full weight for the current state is the starting point; a running transition
            // overwrites both weights in step 14.
            e.graph->SetInputWeight(mixer, 0, 1.0f);
            e.graph->SetInputWeight(mixer, 1, 0.0f);
        }

    // 7, 8
    const float currentPreviousTime = memory.m_CurrentStatePreviousTime;
    // An interrupted transition blends from a held pose, so there is no current state to advance.
    if (!memory.m_InInterruptedTransition)
        EvaluateStateTime(e, *current, kCurrentSide, false);
    for (uint32_t m = 0; m < e.motionSets; ++m)
        SetAutoWeight(e, m, CountActiveStateInputs(e, m, kCurrentSide) > 0 ? 1.0f : 0.0f);

    // 9: a go-to request.
    const TransitionConstant* activeAtStart = GetActiveTransition(e);
    bool started = false;
    GotoStateRequest* request = input.m_GotoStateRequest;
    // ID 0 is left to EvaluateStateTime, which treats it as a jump inside a state. An ID that
    // matches no state starts nothing and leaves the request flag set.
    if (memory.m_ActiveGotoState && request != nullptr && request->m_StateID != 0)
    {
        const int32_t found = FindStateByID(constant, request->m_StateID);
        if (found >= 0)
        {
            const bool wasInTransition = memory.m_InTransition;
            memory.m_ActiveGotoState = false;
            memory.m_InTransition = true;
            memory.m_InDynamicTransition = true;
            memory.m_NextStateIndex = static_cast<uint32_t>(found);
            // With index -1 GetActiveTransition returns null. The dynamic flag set above keeps the
            // search from running until the go-to has finished.
            memory.m_TransitionIndex = -1;
            memory.m_TransitionSourceStateIndex = -1;
            memory.m_TransitionDuration = request->m_TransitionDuration;
            memory.m_TransitionOffset = request->m_NormalizedTime;
            memory.m_TransitionStartTime = currentPreviousTime;
            // A request may start part of the way through its blend. The next state's time is
            // moved on by the same amount two lines below.
            memory.m_TransitionTime = request->m_TransitionTime;
            memory.m_FixedTransition = request->m_FixedDuration != 0;
            memory.m_NextStatePreviousTime = request->m_NormalizedTime + request->m_TransitionTime;
            output.m_Interrupted = wasInTransition;
            output.m_NextMessageCode = kStateMessageEnter;
            started = true;
        }
    }

    // 10 to 12
    if (input.m_Sender == nullptr)
        return;
    // A go-to outranks the machine's own transitions, both in the frame it starts and while it
    // runs.
    if (!started && !memory.m_InDynamicTransition)
    {
        if (!SearchTransitions(e, currentPreviousTime, started))
            return;
    }

    // 13: the interrupted pose stays on input 2 and the new transition blends
    // from it.
    if (output.m_Interrupted)
    {
        for (uint32_t m = 0; m < e.motionSets; ++m)
        {
            Playable* mixer = e.TransitionMixer(m);
            // The inputs trade places once. If a second interruption follows, the old current
            // mixer is already on input 2, and a new exchange would bring it back.
            if (mixer == nullptr || memory.m_InInterruptedTransition)
                continue;
            Playable* first = e.graph->GetInput(mixer, 0);
            Playable* third = e.graph->GetInput(mixer, 2);
            e.graph->DisconnectInput(mixer, 0);
            e.graph->DisconnectInput(mixer, 2);
            if (third != nullptr)
                e.graph->ConnectInput(third, mixer, -1, 0);
            if (first != nullptr)
                e.graph->ConnectInput(first, mixer, -1, 2);
        }
        memory.m_InInterruptedTransition = true;
        for (uint32_t m = 0; m < e.motionSets; ++m)
            if (Playable* mixer = e.TransitionMixer(m))
                if (Playable* first = e.graph->GetInput(mixer, 0))
                    e.graph->SetResetMarker(first);
    }

    // 14
    if (!memory.m_InTransition)
        return;
    // The next side still holds the clips of an earlier state, or none, until a transition starts.
    if (started || memory.m_ResetPlayableGraph)
        BindStateClips(e, kNextSide);
    bool fixed = memory.m_FixedTransition;
    if (!fixed && activeAtStart != nullptr)
        fixed = activeAtStart->m_HasFixedDuration != 0;
    const float currentDuration = memory.m_CurrentStateDuration;
    float step = 0.0f;
    // In the frame a transition fires, just the time past the exit point counts. A full step would
    // move the blend further than the state has run since then.
    if (!(e.evaluatedAny && e.last.m_Fires))
    {
        // A fixed transition measures its duration in seconds, others in loops of the current
        // state. A 0.1 second frame in a 2 second state with transition duration 0.25 advances by
        // 0.1 / 0.25 = 0.4 when fixed, and by 0.05 / 0.25 = 0.2 otherwise.
        const float per = fixed ? 1.0f : (currentDuration == 0.0f ? 1.0f : currentDuration);
        step = input.m_DeltaTime * input.m_ControllerSpeed / per;
    }
    const float overshoot = e.evaluatedAny ? e.last.m_Overshoot : 0.0f;
    // A transition of duration 0 is complete in the frame it starts, and this default avoids the
    // division.
    float progress = 1.0f;
    if (memory.m_TransitionDuration != 0.0f)
    {
        // The overshoot comes in loops, so a fixed transition needs it in seconds. Infinite
        // duration is replaced by 1 to keep the progress finite.
        const float scale = fixed ? (std::isinf(currentDuration) ? 1.0f : currentDuration) : 1.0f;
        progress = (step + overshoot * scale) / memory.m_TransitionDuration;
    }
    memory.m_TransitionTime += progress;
    const StateConstant* next = e.State(memory.m_NextStateIndex);
    if (next != nullptr)
    {
        EvaluateStateTime(e, *next, kNextSide, started && memory.m_InDynamicTransition);
        output.m_Flags |= next->m_StateFlag1;
    }
    // Timing the next state gave its clips an update code, so the enter code is written over it
    // afterwards.
    if (started)
        BroadcastStateMessageCode(e, kStateMessageEnter, kNextSide);
    const float w = std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);
    for (uint32_t m = 0; m < e.motionSets; ++m)
    {
        const bool currentActive = CountActiveStateInputs(e, m, kCurrentSide) > 0;
        const bool nextActive = CountActiveStateInputs(e, m, kNextSide) > 0;
        float nextWeight = w;
        if (!currentActive && nextActive)
        {
            // When just the next state has motion in this set, the set as a whole fades in instead
            // of blending with nothing: at w = 0.25 the auto weight is 0.25 and the next state has
            // full weight inside the mixer.
            SetAutoWeight(e, m, w);
            nextWeight = 1.0f;
        }
        else if (!nextActive && currentActive)
        {
            // The mirror case fades the set out: at w = 0.25 the current state keeps full weight
            // and the auto weight falls to 0.75.
            SetAutoWeight(e, m, 1.0f - w);
            nextWeight = 0.0f;
        }
        if (Playable* mixer = e.TransitionMixer(m))
        {
            e.graph->SetInputWeight(mixer, 0, 1.0f - nextWeight);
            e.graph->SetInputWeight(mixer, 1, nextWeight);
        }
    }

    // 15
    if (memory.m_TransitionTime >= 1.0f)
    {
        // The finished state's index and duration are kept before the next state's values replace
        // them below.
        memory.m_ExitStateIndex = memory.m_CurrentStateIndex;
        memory.m_ExitStateDuration = memory.m_CurrentStateDuration;
        output.m_CurrentMessageCode = kStateMessageExit;
        // The exit code must go out while the old state is still on input 0.
        BroadcastStateMessageCode(e, kStateMessageExit, kCurrentSide);
        memory.m_InTransition = false;
        memory.m_InDynamicTransition = false;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionOffset = 0.0f;
        memory.m_TransitionIndex = -1;
        memory.m_TransitionSourceStateIndex = -1;
        memory.m_CurrentStateIndex = memory.m_NextStateIndex;
        // The new current state goes on from the time it reached during the blend and does not
        // start again.
        memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
        memory.m_CurrentStateDuration = memory.m_NextStateDuration;
        memory.m_CurrentStateSpeedModifier = memory.m_NextStateSpeedModifier;
        // The graph still shows the next state on input 1 at full weight for this frame. The flag
        // makes the next evaluation move it to input 0.
        memory.m_CleanAfterTransition = true;
    }
}
} // namespace vorbelt
