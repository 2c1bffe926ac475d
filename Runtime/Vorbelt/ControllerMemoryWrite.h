#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Vorbelt/Avatar.h"
#include "Runtime/Vorbelt/Controller.h"
#include "Runtime/Vorbelt/ValueArray.h"

namespace vorbelt
{
// How a memory is stored: the pointer width of the blob (8, or 4 for 32-bit
// targets) and whether an array identical to bytes already in the blob points
// to the earlier copy. Byte order follows the transfer's swap flag.
struct StoredFormOptions
{
    uint32_t m_PointerSize = 8;
    bool m_ReduceCopy = false;
};

// The stored form's walk: every field in order with its stored name. A
// visitor provides Value(value, name), Array(count, elements, name, visit)
// and Record(pointer, name, alignment, visit); a null pointer or a count of 0
// is stored as a null pointer.
template <class Visitor> void TransferStoredValueArray(Visitor& visitor, const ValueArray& values)
{
    const auto vectors = [&](const float4& v)
    {
        visitor.Value(v.x, "x");
        visitor.Value(v.y, "y");
        visitor.Value(v.z, "z");
        visitor.Value(v.w, "w");
    };
    const auto scalar = [&](const auto& value) { visitor.Value(value, "data"); };
    visitor.Value(values.m_PositionCount, "m_PositionCount");
    visitor.Array(values.m_PositionCount, values.m_PositionValues.Get(), "m_PositionValues", vectors);
    visitor.Value(values.m_QuaternionCount, "m_QuaternionCount");
    visitor.Array(values.m_QuaternionCount, values.m_QuaternionValues.Get(), "m_QuaternionValues", vectors);
    visitor.Value(values.m_ScaleCount, "m_ScaleCount");
    visitor.Array(values.m_ScaleCount, values.m_ScaleValues.Get(), "m_ScaleValues", vectors);
    visitor.Value(values.m_FloatCount, "m_FloatCount");
    visitor.Array(values.m_FloatCount, values.m_FloatValues.Get(), "m_FloatValues", scalar);
    visitor.Value(values.m_IntCount, "m_IntCount");
    visitor.Array(values.m_IntCount, values.m_IntValues.Get(), "m_IntValues", scalar);
    visitor.Value(values.m_BoolCount, "m_BoolCount");
    visitor.Array(values.m_BoolCount, values.m_BoolValues.Get(), "m_BoolValues", scalar);
}

template <class Visitor> void TransferStoredStateMachineMemory(Visitor& visitor, const StateMachineMemory& memory)
{
    visitor.Value(memory.m_MotionSetCount, "m_MotionSetCount");
    visitor.Array(memory.m_MotionSetCount, memory.m_MotionSetAutoWeightArray.Get(), "m_MotionSetAutoWeightArray",
                  [&](const float& value) { visitor.Value(value, "data"); });
    visitor.Value(memory.m_CurrentStateIndex, "m_CurrentStateIndex");
    visitor.Value(memory.m_NextStateIndex, "m_NextStateIndex");
    visitor.Value(memory.m_ExitStateIndex, "m_ExitStateIndex");
    visitor.Value(memory.m_TransitionIndex, "m_TransitionIndex");
    visitor.Value(memory.m_TransitionSourceStateIndex, "m_TransitionSourceStateIndex");
    visitor.Value(memory.m_TransitionType, "m_TransitionType");
    visitor.Value(memory.m_CurrentStatePreviousTime, "m_CurrentStatePreviousTime");
    visitor.Value(memory.m_NextStatePreviousTime, "m_NextStatePreviousTime");
    visitor.Value(memory.m_CurrentStateDuration, "m_CurrentStateDuration");
    visitor.Value(memory.m_NextStateDuration, "m_NextStateDuration");
    visitor.Value(memory.m_ExitStateDuration, "m_ExitStateDuration");
    visitor.Value(memory.m_CurrentStateSpeedModifier, "m_CurrentStateSpeedModifier");
    visitor.Value(memory.m_NextStateSpeedModifier, "m_NextStateSpeedModifier");
    visitor.Value(memory.m_ExitStateSpeedModifier, "m_ExitStateSpeedModifier");
    visitor.Value(memory.m_TransitionStartTime, "m_TransitionStartTime");
    visitor.Value(memory.m_TransitionTime, "m_TransitionTime");
    visitor.Value(memory.m_TransitionDuration, "m_TransitionDuration");
    visitor.Value(memory.m_TransitionOffset, "m_TransitionOffset");
    visitor.Value(memory.m_InInterruptedTransition, "m_InInterruptedTransition");
    visitor.Value(memory.m_InTransition, "m_InTransition");
    visitor.Value(memory.m_InDynamicTransition, "m_InDynamicTransition");
    visitor.Value(memory.m_ActiveGotoState, "m_ActiveGotoState");
    visitor.Value(memory.m_FixedTransition, "m_FixedTransition");
    visitor.Value(memory.m_CleanAfterTransition, "m_CleanAfterTransition");
    visitor.Value(memory.m_ResetPlayableGraph, "m_ResetPlayableGraph");
}

template <class Visitor> void TransferStoredControllerMemory(Visitor& visitor, const ControllerMemory& memory)
{
    visitor.Value(memory.m_StateMachineCount, "m_StateMachineCount");
    visitor.Array(memory.m_StateMachineCount, memory.m_StateMachineMemory.Get(), "m_StateMachineMemory",
                  [&](const BlobPtr<StateMachineMemory>& element)
                  {
                      visitor.Record(element.Get(), "data", 8,
                                     [&](const StateMachineMemory& machine) { TransferStoredStateMachineMemory(visitor, machine); });
                  });
    visitor.Value(memory.m_LayerCount, "m_LayerCount");
    visitor.Array(memory.m_LayerCount, memory.m_LayerWeights.Get(), "m_LayerWeights",
                  [&](const float& value) { visitor.Value(value, "data"); });
    visitor.Record(memory.m_Values.Get(), "m_Values", 0, [&](const ValueArray& values) { TransferStoredValueArray(visitor, values); });
    visitor.Value(memory.m_FirstEval, "m_FirstEval");
    visitor.Value(memory.m_InPlayback, "m_InPlayback");
}

// The avatar state's vectors, each component under its field's name.
inline const char* const kStoredAvatarStateNames[] = {
    "m_AvatarX.t.x",    "m_AvatarX.t.y",    "m_AvatarX.t.z",    "m_AvatarX.t.w",    "m_AvatarX.q.x",    "m_AvatarX.q.y",
    "m_AvatarX.q.z",    "m_AvatarX.q.w",    "m_AvatarX.s.x",    "m_AvatarX.s.y",    "m_AvatarX.s.z",    "m_AvatarX.s.w",
    "m_LeftFootX.t.x",  "m_LeftFootX.t.y",  "m_LeftFootX.t.z",  "m_LeftFootX.t.w",  "m_LeftFootX.q.x",  "m_LeftFootX.q.y",
    "m_LeftFootX.q.z",  "m_LeftFootX.q.w",  "m_LeftFootX.s.x",  "m_LeftFootX.s.y",  "m_LeftFootX.s.z",  "m_LeftFootX.s.w",
    "m_RightFootX.t.x", "m_RightFootX.t.y", "m_RightFootX.t.z", "m_RightFootX.t.w", "m_RightFootX.q.x", "m_RightFootX.q.y",
    "m_RightFootX.q.z", "m_RightFootX.q.w", "m_RightFootX.s.x", "m_RightFootX.s.y", "m_RightFootX.s.z", "m_RightFootX.s.w",
    "m_Pivot.x",        "m_Pivot.y",        "m_Pivot.z",        "m_Pivot.w"};

template <class Visitor> void TransferStoredAvatarState(Visitor& visitor, const AvatarState& state)
{
    const float4* vectors[] = {&state.m_AvatarX.t,    &state.m_AvatarX.q,   &state.m_AvatarX.s,    &state.m_LeftFootX.t,
                               &state.m_LeftFootX.q,  &state.m_LeftFootX.s, &state.m_RightFootX.t, &state.m_RightFootX.q,
                               &state.m_RightFootX.s, &state.m_Pivot};
    const char* const* name = kStoredAvatarStateNames;
    for (const float4* v : vectors)
    {
        visitor.Value(v->x, *name++);
        visitor.Value(v->y, *name++);
        visitor.Value(v->z, *name++);
        visitor.Value(v->w, *name++);
    }
    visitor.Value(state.m_PivotWeight, "m_PivotWeight");
    visitor.Value(state.m_FirstEval, "m_FirstEval");
    visitor.Value(state.m_SkeletonPoseOutputReady, "m_SkeletonPoseOutputReady");
}

// Writes the memory's stored form through the blob writer into an empty blob,
// its root record first; transfer flags as the blob writer's (its swap flag).
// False when the writer failed.
bool WriteControllerMemory(const ControllerMemory& memory, dynamic_array<uint8_t>& blob, uint32_t transferFlags,
                           const StoredFormOptions& options);
// The size of the memory's top-level record in the stored form.
size_t ControllerMemoryStoredSize(const ControllerMemory& memory, const StoredFormOptions& options);
// The avatar state holds no pointers: its form is the same at either width.
bool WriteAvatarState(const AvatarState& state, dynamic_array<uint8_t>& blob, uint32_t transferFlags, const StoredFormOptions& options);
// 16-byte aligned, as its vectors are.
size_t AvatarStateStoredSize(const AvatarState& state, const StoredFormOptions& options);
} // namespace vorbelt
