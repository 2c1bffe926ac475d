#pragma once

#include <cstdint>

#include "Runtime/Vorbelt/ClipSampling.h"
#include "Runtime/Vorbelt/Skeleton.h"
#include "Runtime/Vorbelt/ValueArray.h"

namespace vorbelt
{
struct ValueDelta
{
    float m_Start;
    float m_Stop;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Stop, "m_Stop");
    }
};

constexpr uint32_t kHumanCurveSlotCount = 155;

// The human loop-delta pose that leads this record comes with the muscle pose.
struct ClipConstant
{
    TRS m_RootRefX;
    TRS m_RootRefX2;
    TRS m_LeftFootRefX;
    TRS m_RightFootRefX;
    float4 m_MotionAux;
    BlobPtr<ClipCurves> m_Curves;
    float m_StartTime;
    float m_StopTime;
    float m_HeadingOffset;
    float m_HeightOffset;
    float m_CycleOffset;
    int32_t m_HumanCurveIndex[kHumanCurveSlotCount];
    BlobArray<ValueDelta> m_ValueDeltas;
    BlobArray<float> m_ReferenceValues;
    bool m_Mirrored;
    bool m_Looping;
    bool m_LoopPoseCorrection;
    bool m_BakeRotation;
    bool m_BakePositionY;
    bool m_BakePositionXZ;
    bool m_UnreadRootOption; // stored, read by no evaluation
    bool m_StartHeadingZero;
    bool m_KeepStartHeight;
    bool m_StartAtOriginXZ;
    bool m_HeightFromFeet;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_RootRefX, "m_RootRefX");
        transfer.Transfer(m_RootRefX2, "m_RootRefX2");
        transfer.Transfer(m_LeftFootRefX, "m_LeftFootRefX");
        transfer.Transfer(m_RightFootRefX, "m_RightFootRefX");
        transfer.Transfer(m_MotionAux, "m_MotionAux");
        transfer.Transfer(m_Curves, "m_Curves");
        transfer.Transfer(m_StartTime, "m_StartTime");
        transfer.Transfer(m_StopTime, "m_StopTime");
        transfer.Transfer(m_HeadingOffset, "m_HeadingOffset");
        transfer.Transfer(m_HeightOffset, "m_HeightOffset");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_HumanCurveIndex, "m_HumanCurveIndex");
        transfer.Transfer(m_ValueDeltas, "m_ValueDeltas");
        transfer.Transfer(m_ReferenceValues, "m_ReferenceValues");
        bool* flags[] = {&m_Mirrored,        &m_Looping,         &m_LoopPoseCorrection, &m_BakeRotation,
                         &m_BakePositionY,   &m_BakePositionXZ,  &m_UnreadRootOption,   &m_StartHeadingZero,
                         &m_KeepStartHeight, &m_StartAtOriginXZ, &m_HeightFromFeet};
        for (bool* flag : flags)
            transfer.Transfer(*flag, "flag");
    }
};

// The floats of one sample, streamed curves first, then dense, then constant.
using ClipSampleBuffer = ClipOutput;

// Per clip and animator: the first curve of each value, -1 when not animated.
struct ClipValueBinding
{
    int16_t* m_PositionCurves;
    int16_t* m_QuaternionCurves;
    int16_t* m_EulerCurves;
    int16_t* m_RotationOrders;
    int16_t* m_ScaleCurves;
    int16_t* m_FloatCurves;
    int16_t* m_IntegerCurves;
    // Entries of a caller-given stride whose first word is the integer value.
    const void* m_IntegerTable;
};

// One per skeleton node: where its transform's parts sit in a value array.
struct TransformValueBinding
{
    int32_t m_PositionIndex;
    int32_t m_RotationIndex;
    int32_t m_ScaleIndex;
};
static_assert(sizeof(TransformValueBinding) == 12, "a transform binding is three indices");

// What a clip playable hands to the clip's pose and root motion passes.
struct ClipTimeInput
{
    float m_NormalizedTime;
    float m_PreviousNormalizedTime;
    float m_Speed; // its sign is the playback direction
    bool m_Mirror;
    float m_TimeOffset; // added to the clip's cycle offset
    bool m_WholeCycles;
    bool m_RelativeTransforms;
};

struct ClipTime
{
    float m_Time;   // seconds
    float m_Length; // stop minus start
};

ClipTime ComputeClipTime(bool looping, float& outCycleTime, float& outCycles, bool negativeTime, float normalizedTime, float startTime,
                         float stopTime, float cycleOffset, float speed);
uint32_t ClipCurveCount(const ClipConstant& clip);
uint32_t ClipCurveCount(const ClipCurves& curves);
ClipSampleBuffer* NewClipSampleBuffer(const ClipCurves& curves, memory::Allocator& allocator);
void FreeClipSampleBuffer(ClipSampleBuffer* buffer, memory::Allocator& allocator);
void SampleClipCurves(const ClipCurves& curves, ClipMemory& cache, ClipSampleBuffer& buffer, float time);
void FreeClipCache(ClipMemory* cache, memory::Allocator& allocator);

// The quaternion of Euler angles in degrees in one of the six rotation orders.
float4 EulerToQuaternion(float x, float y, float z, int32_t order);

// Samples into values; an integer sample that is not a whole number below the
// table's entry count takes the default.
void BindClipSample(const ValueArray& defaults, const ClipCurves& curves, const ClipSampleBuffer& buffer, const ClipValueBinding& binding,
                    uint32_t integerStride, uint32_t integerCount, ValueArray& output, ValueArrayMask& outputMask, bool writeDefaults);
void BindClipStartStopValues(const ClipConstant& clip, const ClipValueBinding& binding, const ValueArrayMask& mask, ValueArray& outStart,
                             ValueArray& outStop, ValueArray& outReference);
// One node's transform from its binding; a value index of -1 takes the
// fallback's part.
void ValuesToPoseNode(const TRS& fallback, const ValueArray& values, const TransformValueBinding& binding, TRS& out);
void ValuesToPoseChain(const SkeletonConstant& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
                       const TransformValueBinding* bindings, const int32_t* nodeMap, SkeletonPose& outPose, int32_t node,
                       int32_t stopNode);
void PoseToValues(uint32_t nodeCount, const SkeletonPose& pose, const TransformValueBinding* bindings, ValueArray& outValues);
void PoseChainToValues(const SkeletonConstant& skeleton, const SkeletonPose& pose, const TransformValueBinding* bindings,
                       const int32_t* nodeMap, ValueArray& outValues, int32_t node, int32_t stopNode);
} // namespace vorbelt
