#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Vorbelt/Blob.h"
#include "Runtime/Vorbelt/Memory.h"
#include "Runtime/Vorbelt/StateMachine.h"

namespace vorbelt
{
struct ValueArray;
struct ValueArrayConstant;

enum LayerBlendingMode : uint32_t
{
    kLayerOverride = 0,
    kLayerAdditive = 1,
};

// 48 bytes. The bytes this runtime does not read belong to the controller
// playable.
struct LayerConstant
{
    uint32_t m_StateMachineIndex;
    uint32_t m_StateMachineMotionSetIndex; // 0 for the owning layer, higher for synced layers
    uint8_t m_PlayableFields[28];
    uint32_t m_LayerBlendingMode;
    float m_DefaultWeight;
    uint8_t m_PlayableFlag;
    uint8_t m_SyncedLayerAffectsTiming;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
        transfer.Transfer(m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
        transfer.Transfer(m_PlayableFields, "m_PlayableFields");
        transfer.Transfer(m_LayerBlendingMode, "m_LayerBlendingMode");
        transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
        transfer.Transfer(m_PlayableFlag, "m_PlayableFlag");
        transfer.Transfer(m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
    }
};
static_assert(offsetof(LayerConstant, m_LayerBlendingMode) == 36 && offsetof(LayerConstant, m_DefaultWeight) == 40 &&
                  offsetof(LayerConstant, m_SyncedLayerAffectsTiming) == 45,
              "a layer's fields sit at their blob offsets");

struct ControllerConstant
{
    uint32_t m_LayerCount;
    BlobPtr<BlobPtr<LayerConstant>> m_LayerArray;
    uint32_t m_StateMachineCount;
    BlobPtr<BlobPtr<StateMachineConstant>> m_StateMachineArray;
    BlobPtr<ValueArrayConstant> m_Values; // the parameters; IDs are CRC-32 of the names
    BlobPtr<ValueArray> m_DefaultValues;
};

// The state that persists between frames.
struct ControllerMemory
{
    uint32_t m_StateMachineCount;
    BlobPtr<BlobPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount;
    BlobPtr<float> m_LayerWeights;
    BlobPtr<ValueArray> m_Values;
    uint32_t m_FirstEval;
    uint8_t m_InPlayback;
};

// The controller playable's per-frame scratch.
struct ControllerWorkspace
{
    StateMachineWorkspace** m_StateMachineWorkspace;
    StateMachineOutput** m_StateMachineOutput;
    uint8_t* m_TriggerResetMask; // a byte per bool or trigger parameter; null without any
    uint32_t m_StateMachineCount;
    float* m_MotionSetWeights; // sized for the largest motion set count
};

struct ControllerInput
{
    float m_Speed;
    uint64_t m_Unread[2];
    GotoStateRequest* m_GotoStateRequests; // one per layer; null without layers
};

ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);

// The largest node count of the blend trees a state machine's states use, over
// every motion set.
uint32_t LargestBlendTreeNodeCount(const StateMachineConstant& constant);
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& constant, uint32_t controllerNodeCapacity,
                                                   memory::Allocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);
BlendTreeEvaluationRecords* CreateBlendTreeEvaluationRecords(uint32_t motionSetCount, uint32_t workspaceNodeCount, uint32_t outputNodeCount,
                                                             memory::Allocator& allocator);
void DestroyBlendTreeEvaluationRecords(BlendTreeEvaluationRecords* records, memory::Allocator& allocator);
StateMachineOutput* CreateStateMachineOutput(memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);
ControllerInput* CreateControllerInput(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerInput(ControllerInput* input, memory::Allocator& allocator);

// For constants built record by record with the allocator: the record's own
// arrays, then the record, without descending into the elements.
void DestroyControllerConstantRecord(ControllerConstant* constant, memory::Allocator& allocator);
void DestroyStateConstantRecord(StateConstant* constant, memory::Allocator& allocator);
void DestroyStateMachineConstantRecord(StateMachineConstant* constant, memory::Allocator& allocator);

// Older stored names of the controller constants' fields; run once at start-up.
void RegisterControllerFieldRenames();
} // namespace vorbelt
