#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Vorbelt/BlendTree.h"
#include "Runtime/Vorbelt/Blob.h"
#include "Runtime/Vorbelt/StateMachinePlayables.h"

namespace vorbelt
{
struct ValueArray;
struct ValueArrayConstant;

enum ConditionMode : uint32_t
{
    kConditionIf = 1,
    kConditionIfNot = 2,
    kConditionGreater = 3,
    kConditionLess = 4,
    kConditionEquals = 6,
    kConditionNotEqual = 7,
};

// A transition's destination at or above this names junction (value - base).
constexpr uint32_t kJunctionDestinationBase = 30000;

enum InterruptionSource : uint32_t
{
    kInterruptionNone = 0,
    kInterruptionSource = 1,
    kInterruptionDestination = 2,
    kInterruptionSourceThenDestination = 3,
    kInterruptionDestinationThenSource = 4,
};

enum StateMessageCode : uint32_t
{
    kStateMessageEnter = 25,
    kStateMessageExit = 26,
    kStateMessageUpdate = 28,
    kStateMachineMessageEntry = 32,
    kStateMachineMessageExit = 64,
};

struct ConditionConstant
{
    uint32_t m_ConditionMode;
    uint32_t m_EventID;
    float m_EventThreshold;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ConditionMode, "m_ConditionMode");
        transfer.Transfer(m_EventID, "m_EventID");
        transfer.Transfer(m_EventThreshold, "m_EventThreshold");
    }
};
static_assert(sizeof(ConditionConstant) == 12, "a condition is three words");

struct TransitionConstant
{
    BlobArray<BlobPtr<ConditionConstant>> m_ConditionConstantArray;
    uint32_t m_DestinationState; // state index, or junction base + junction index
    uint32_t m_IDs[3];
    float m_TransitionDuration; // normalized, or seconds when fixed
    float m_TransitionOffset;
    float m_ExitTime;
    uint8_t m_HasExitTime;
    uint8_t m_HasFixedDuration;
    uint32_t m_InterruptionSource;
    uint8_t m_OrderedInterruption;
    uint8_t m_CanTransitionToSelf;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        m_ConditionConstantArray.Transfer(transfer);
        transfer.Transfer(m_DestinationState, "m_DestinationState");
        transfer.Transfer(m_IDs, "m_IDs");
        transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
        transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
        transfer.Transfer(m_ExitTime, "m_ExitTime");
        transfer.Transfer(m_HasExitTime, "m_HasExitTime");
        transfer.Transfer(m_HasFixedDuration, "m_HasFixedDuration");
        transfer.Transfer(m_InterruptionSource, "m_InterruptionSource");
        transfer.Transfer(m_OrderedInterruption, "m_OrderedInterruption");
        transfer.Transfer(m_CanTransitionToSelf, "m_CanTransitionToSelf");
    }
};
static_assert(offsetof(TransitionConstant, m_DestinationState) == 16 && offsetof(TransitionConstant, m_TransitionDuration) == 32 &&
                  offsetof(TransitionConstant, m_HasExitTime) == 44 && offsetof(TransitionConstant, m_InterruptionSource) == 48 &&
                  offsetof(TransitionConstant, m_CanTransitionToSelf) == 53,
              "a transition's fields sit at their blob offsets");

struct StateConstant
{
    BlobArray<BlobPtr<TransitionConstant>> m_TransitionConstantArray; // priority order
    BlobArray<int32_t> m_BlendTreeConstantIndexArray;                 // per motion set, -1 for none
    BlobArray<BlobPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    uint32_t m_NameID; // the first three are searchable
    uint32_t m_PathID;
    uint32_t m_FullPathID;
    uint32_t m_TagID;
    uint32_t m_SpeedParamID; // 0 = none
    uint32_t m_MirrorParamID;
    uint32_t m_CycleOffsetParamID;
    float m_Speed;
    float m_CycleOffset;
    uint8_t m_StateFlag1; // OR-ed into the output flags of a next state
    uint8_t m_StateFlag2; // set: the default pose is never weighted
    uint8_t m_StateFlag3;
    uint8_t m_Mirror;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        m_TransitionConstantArray.Transfer(transfer);
        m_BlendTreeConstantIndexArray.Transfer(transfer);
        m_BlendTreeConstantArray.Transfer(transfer);
        transfer.Transfer(m_NameID, "m_NameID");
        transfer.Transfer(m_PathID, "m_PathID");
        transfer.Transfer(m_FullPathID, "m_FullPathID");
        transfer.Transfer(m_TagID, "m_TagID");
        transfer.Transfer(m_SpeedParamID, "m_SpeedParamID");
        transfer.Transfer(m_MirrorParamID, "m_MirrorParamID");
        transfer.Transfer(m_CycleOffsetParamID, "m_CycleOffsetParamID");
        transfer.Transfer(m_Speed, "m_Speed");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_StateFlag1, "m_StateFlag1");
        transfer.Transfer(m_StateFlag2, "m_StateFlag2");
        transfer.Transfer(m_StateFlag3, "m_StateFlag3");
        transfer.Transfer(m_Mirror, "m_Mirror");
    }
};
static_assert(offsetof(StateConstant, m_NameID) == 48 && offsetof(StateConstant, m_SpeedParamID) == 64 &&
                  offsetof(StateConstant, m_Speed) == 76 && offsetof(StateConstant, m_Mirror) == 87,
              "a state's fields sit at their blob offsets");

struct JunctionTransitionConstant
{
    uint32_t m_Destination;
    uint32_t m_ConditionCount;
    BlobPtr<BlobPtr<ConditionConstant>> m_ConditionConstantArray;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Destination, "m_Destination");
        transfer.Transfer(m_ConditionCount, "m_ConditionCount");
        transfer.TransferBlobArray(m_ConditionConstantArray, m_ConditionCount, "m_ConditionConstantArray");
    }
};

// An entry or exit node of a nested state machine.
struct JunctionConstant
{
    BlobArray<BlobPtr<JunctionTransitionConstant>> m_TransitionArray;
    uint32_t m_PathID;
    uint8_t m_IsEntry;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        m_TransitionArray.Transfer(transfer);
        transfer.Transfer(m_PathID, "m_PathID");
        transfer.Transfer(m_IsEntry, "m_IsEntry");
    }
};

struct StateMachineConstant
{
    BlobArray<BlobPtr<StateConstant>> m_StateConstantArray;
    BlobArray<BlobPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    BlobArray<BlobPtr<JunctionConstant>> m_JunctionConstantArray;
    uint32_t m_DefaultState;
    uint32_t m_MotionSetCount;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        m_StateConstantArray.Transfer(transfer);
        m_AnyStateTransitionConstantArray.Transfer(transfer);
        m_JunctionConstantArray.Transfer(transfer);
        transfer.Transfer(m_DefaultState, "m_DefaultState");
        transfer.Transfer(m_MotionSetCount, "m_MotionSetCount");
    }
};
static_assert(offsetof(StateMachineConstant, m_AnyStateTransitionConstantArray) == 16 &&
                  offsetof(StateMachineConstant, m_JunctionConstantArray) == 32 && offsetof(StateMachineConstant, m_DefaultState) == 48 &&
                  offsetof(StateMachineConstant, m_MotionSetCount) == 52,
              "a state machine's fields sit at their blob offsets");

// What persists between frames; its stored form is written field by field in
// this order.
struct StateMachineMemory
{
    uint32_t m_MotionSetCount;
    BlobPtr<float> m_MotionSetAutoWeightArray;
    uint32_t m_CurrentStateIndex;
    uint32_t m_NextStateIndex;
    uint32_t m_ExitStateIndex;
    int32_t m_TransitionIndex;
    int32_t m_TransitionSourceStateIndex; // -1: the any-state list
    uint32_t m_TransitionType;            // 1 normal, 2 through an entry junction, 4 through an exit
    float m_CurrentStatePreviousTime;
    float m_NextStatePreviousTime;
    float m_CurrentStateDuration;
    float m_NextStateDuration;
    float m_ExitStateDuration;
    float m_CurrentStateSpeedModifier;
    float m_NextStateSpeedModifier;
    float m_ExitStateSpeedModifier;
    float m_TransitionStartTime;
    float m_TransitionTime;
    float m_TransitionDuration;
    float m_TransitionOffset;
    bool m_InInterruptedTransition;
    bool m_InTransition;
    bool m_InDynamicTransition;
    bool m_ActiveGotoState;
    bool m_FixedTransition;
    bool m_CleanAfterTransition;
    bool m_ResetPlayableGraph;
};

// 24 bytes per layer. State ID 0 marks the start record of a transition that
// fired.
struct GotoStateRequest
{
    uint32_t m_StateID;
    float m_NormalizedTime;
    float m_TransitionDuration;
    float m_TransitionTime;
    float m_TimeDelta; // seconds
    uint8_t m_FixedDuration;
};
static_assert(sizeof(GotoStateRequest) == 24, "a go-to request is 24 bytes");

struct StateMachineInput
{
    float m_DeltaTime;
    const int32_t* m_ClipOverrides; // pairs: replaced clip, replacement clip
    uint32_t m_ClipOverrideCount;   // pairs
    const ClipReference* m_Clips;   // the controller's clips by clip index
    uint32_t m_ClipCount;
    float m_ControllerSpeed;
    ValueArray* m_Values;
    const float* m_MotionSetTimingWeights;
    GotoStateRequest* m_GotoStateRequest;
    uint32_t m_FirstEvaluation;
    IStateMachineBehaviourSender* m_Sender; // may be null
    uint32_t m_LayerIndex;
    StateMachinePlayables* m_Playables; // the graph the evaluation drives
};

struct StateMachineOutput
{
    uint8_t m_Flags;
    uint32_t m_CurrentMessageCode; // 128 = none
    uint32_t m_NextMessageCode;
    Playable** m_TransitionMixers; // per motion set, set by the controller playable
    uint8_t m_DefaultPoseUsed;
    uint8_t m_Interrupted;
    uint8_t m_ClipsRebound;
};

// Per motion set one blend tree memory, output and workspace.
struct BlendTreeEvaluationRecords
{
    BlendTreeState** m_States;
    BlendTreeResult** m_Results;
    BlendTreeScratch** m_Scratches;
    uint32_t m_MotionSetCount;
};

struct StateMachineWorkspace
{
    BlendTreeEvaluationRecords* m_BlendTrees;
    const ValueArrayConstant* m_ParameterConstant; // set per frame
    uint8_t* m_TriggerResetMask;                   // set per frame; a byte per bool value
    uint32_t m_NodeCapacity;
};

// The state index of the first state whose first, second or third identifier
// is the ID, else -1.
int32_t FindStateByID(const StateMachineConstant& constant, uint32_t id);
bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* constant, const ValueArray* values);

struct TransitionTimes
{
    const ValueArray* m_Values;
    float m_Time;
    float m_PreviousTime;
};
struct TransitionResult
{
    bool m_Fires;
    float m_Overshoot;
};
TransitionResult EvaluateTransition(const TransitionConstant& transition, const ValueArrayConstant* constant, const TransitionTimes& times);

// One frame of the state machine on the graph the input names.
void EvaluateStateMachine(const StateMachineConstant& constant, const StateMachineInput& input, StateMachineOutput& output,
                          StateMachineMemory& memory, StateMachineWorkspace& workspace);
// True when a sender is present and reports the graph invalid; the caller stops
// this frame's remaining state machines.
bool IsStateMachineInvalidated(const StateMachineInput& input);
} // namespace vorbelt
