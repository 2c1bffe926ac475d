/*
 * Turns a playback time into clip values and carries them between a flat float buffer, typed value
 * arrays and skeleton poses. ComputeClipTime gives the time in seconds, SampleClipCurves fills the
 * buffer at that time, and BindClipSample spreads the buffer over positions, rotations, scales,
 * floats and integers while recording in a mask what was written. BindClipStartStopValues uses
 * such a mask to fetch the matching values at the clip's ends. The chain and node functions then
 * copy between value arrays and poses through per-node bindings. Throughout, an index of -1 means
 * there is no curve, slot or node.
 */
#include "Runtime/Vorbelt/Clip.h"

#include <array>
#include <cmath>
#include <cstring>

namespace vorbelt
{
namespace
{
struct EulerOrderSigns
{
    // Signs for the first product of each quaternion component in EulerToQuaternion; b holds those
    // for the second product.
    float4 a;
    float4 b;
};

// The sign pairs of the six rotation orders, filled once.
const std::array<EulerOrderSigns, 6>& EulerOrderTable()
{
    // Each row is one rotation order. Only a.y, b.x, b.z and b.w differ between rows; they belong
    // to products with two or more sines, so a turn about a single axis comes out the same in
    // every order.
    static const std::array<EulerOrderSigns, 6> s_Table = {{
        {{1, 1, 1, 1}, {-1, 1, -1, 1}},
        {{1, 1, 1, 1}, {1, 1, -1, -1}},
        {{1, -1, 1, 1}, {-1, 1, 1, 1}},
        {{1, 1, 1, 1}, {-1, 1, 1, -1}},
        {{1, -1, 1, 1}, {1, 1, -1, 1}},
        {{1, -1, 1, 1}, {1, 1, 1, -1}},
    }};
    return s_Table;
}

// Curve values read through `read`: the sample buffer, or one column of the
// clip's start, stop and reference values.
template <class Read> float4 Vector3(Read read, int32_t first)
{
    // A vector takes three consecutive curves, so a binding stores only the first; the fourth
    // component is always 0.
    return {read(first), read(first + 1), read(first + 2), 0.0f};
}

// The rotation a binding reads: the quaternion curves when bound, else the
// Euler curves; false with neither.
template <class Read> bool BoundRotation(const ClipValueBinding& binding, uint32_t i, Read read, float4& out)
{
    // Quaternion curves win when both kinds are bound. With neither, out is left untouched, and
    // BindClipSample relies on the false result to fill in the default.
    if (binding.m_QuaternionCurves[i] != -1)
    {
        const int32_t q = binding.m_QuaternionCurves[i];
        out = {read(q), read(q + 1), read(q + 2), read(q + 3)};
        return true;
    }
    if (binding.m_EulerCurves[i] != -1)
    {
        const int32_t e = binding.m_EulerCurves[i];
        out = EulerToQuaternion(read(e), read(e + 1), read(e + 2), binding.m_RotationOrders[i]);
        return true;
    }
    return false;
}

// The node of a chain's step and where its binding and default sit.
int32_t MappedNode(const int32_t* nodeMap, int32_t node)
{
    // A null map means the node indices are used as they are; a map entry may be -1, which callers
    // must test before indexing.
    return nodeMap == nullptr ? node : nodeMap[node];
}
} // namespace

ClipTime ComputeClipTime(bool looping, float& outCycleTime, float& outCycles, bool negativeTime, float normalizedTime, float startTime,
                         float stopTime, float cycleOffset, float speed)
{
    float whole;
    // modf truncates towards zero and both parts keep the sign: 2.25 plus offset 0.5 gives 2
    // cycles and 0.75, while -1.25 gives -1 and -0.25.
    const float fraction = std::modf(normalizedTime + cycleOffset, &whole);
    if (looping)
    {
        outCycles = whole;
        // Lifts a negative fraction back into the cycle, so -0.25 becomes 0.75. The caller's flag
        // decides this, not the sign of the fraction.
        outCycleTime = negativeTime ? fraction + 1.0f : fraction;
    }
    else
    {
        outCycles = 0.0f;
        outCycleTime = std::fmin(std::fmax(normalizedTime, 0.0f), 1.0f);
    }
    // Backward playback mirrors the position, so 0.25 becomes 0.75; callers receive the mirrored
    // value in outCycleTime too.
    if (speed < 0.0f)
        outCycleTime = 1.0f - outCycleTime;
    // With start 1, stop 3 and cycle position 0.75, the result is 1 + 2 * 0.75 = 2.5 seconds and
    // length 2.
    const float length = stopTime - startTime;
    return {startTime + length * outCycleTime, length};
}

uint32_t ClipCurveCount(const ClipCurves& curves)
{
    return curves.m_StreamedClip.m_CurveCount + curves.m_DenseClip.m_CurveCount + curves.m_ConstantClip.m_Data.m_Count;
}

uint32_t ClipCurveCount(const ClipConstant& clip)
{
    return clip.m_Curves.IsNull() ? 0 : ClipCurveCount(*clip.m_Curves);
}

ClipSampleBuffer* NewClipSampleBuffer(const ClipCurves& curves, memory::Allocator& allocator)
{
    return CreateClipOutput(ClipCurveCount(curves), allocator);
}

void FreeClipSampleBuffer(ClipSampleBuffer* buffer, memory::Allocator& allocator)
{
    DestroyClipOutput(buffer, allocator);
}

// Writes the three curve kinds back to back, and the bindings' curve indices count in this same
// order. With 10 streamed, 4 dense and 3 constant curves, dense starts at 10 and constant at 14.
// The cache must have been created for these same curves, because its counts place the dense block
// and size the constant copy.
void SampleClipCurves(const ClipCurves& curves, ClipMemory& cache, ClipSampleBuffer& buffer, float time)
{
    float* out = buffer.m_Values;
    SampleStreamedClip(curves.m_StreamedClip, cache.m_StreamedCache, out, time);
    out += cache.m_StreamedCache.m_CurveCount;
    SampleDenseClip(curves.m_DenseClip, out, time);
    out += curves.m_DenseClip.m_CurveCount;
    if (cache.m_ConstantCurveCount != 0)
        std::memcpy(out, curves.m_ConstantClip.m_Data.m_Data.Get(), sizeof(float) * cache.m_ConstantCurveCount);
}

void FreeClipCache(ClipMemory* cache, memory::Allocator& allocator)
{
    if (cache == nullptr)
        return;
    // The segments are a separate allocation, null for a clip without streamed curves, and go
    // first because their pointer lives in the record.
    if (cache->m_StreamedCache.m_Segments != nullptr)
        allocator.Deallocate(cache->m_StreamedCache.m_Segments);
    allocator.Deallocate(cache);
}

float4 EulerToQuaternion(float x, float y, float z, int32_t order)
{
    // Converts degrees straight to half angles in radians, which quaternion components are built
    // from: 90 degrees about x gives (0.7071, 0, 0, 0.7071).
    const float kHalfDegrees = 3.14159265358979323846f / 360.0f;
    const float sx = std::sin(x * kHalfDegrees), cx = std::cos(x * kHalfDegrees);
    const float sy = std::sin(y * kHalfDegrees), cy = std::cos(y * kHalfDegrees);
    const float sz = std::sin(z * kHalfDegrees), cz = std::cos(z * kHalfDegrees);
    // The order indexes the table unchecked and must be 0 to 5.
    const EulerOrderSigns& s = EulerOrderTable()[static_cast<size_t>(order)];
    return {s.a.x * sx * cy * cz + s.b.x * cx * sy * sz, s.a.y * sx * cy * sz + s.b.y * cx * sy * cz,
            s.a.z * cx * cy * sz + s.b.z * sx * sy * cz, s.a.w * cx * cy * cz + s.b.w * sx * sy * sz};
}

void BindClipSample(const ValueArray& defaults, const ClipCurves&, const ClipSampleBuffer& buffer, const ClipValueBinding& binding,
                    uint32_t integerStride, uint32_t integerCount, ValueArray& output, ValueArrayMask& outputMask, bool writeDefaults)
{
    const float* samples = buffer.m_Values;
    const auto read = [samples](int32_t curve) { return samples[curve]; };
    // Unbound outputs receive the default value either way; writeDefaults only decides whether the
    // mask reports them as written.
    const uint8_t unbound = writeDefaults ? 1 : 0;
    const auto bindVectors = [&](uint32_t count, const int16_t* curves, const BlobPtr<float4>& defaultValues, const BlobPtr<float4>& out,
                                 const BlobPtr<uint8_t>& mask)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const bool bound = curves[i] != -1;
            out[i] = bound ? Vector3(read, curves[i]) : defaultValues[i];
            mask[i] = bound ? 1 : unbound;
        }
    };
    bindVectors(output.m_PositionCount, binding.m_PositionCurves, defaults.m_PositionValues, output.m_PositionValues,
                outputMask.m_PositionValues);
    bindVectors(output.m_ScaleCount, binding.m_ScaleCurves, defaults.m_ScaleValues, output.m_ScaleValues, outputMask.m_ScaleValues);
    for (uint32_t i = 0; i < output.m_QuaternionCount; ++i)
    {
        // Writes straight into the output slot, which stays unchanged on false and is then given
        // the default.
        const bool bound = BoundRotation(binding, i, read, output.m_QuaternionValues[i]);
        if (!bound)
            output.m_QuaternionValues[i] = defaults.m_QuaternionValues[i];
        outputMask.m_QuaternionValues[i] = bound ? 1 : unbound;
    }
    for (uint32_t i = 0; i < output.m_FloatCount; ++i)
    {
        const bool bound = binding.m_FloatCurves[i] != -1;
        output.m_FloatValues[i] = bound ? samples[binding.m_FloatCurves[i]] : defaults.m_FloatValues[i];
        outputMask.m_FloatValues[i] = bound ? 1 : unbound;
    }
    // An integer curve holds an entry number rather than the value itself. With a stride of 8, a
    // sample of 2 copies the four bytes at offset 16.
    const auto* table = static_cast<const uint8_t*>(binding.m_IntegerTable);
    for (uint32_t i = 0; i < output.m_IntCount; ++i)
    {
        const bool bound = binding.m_IntegerCurves[i] != -1;
        const float sample = bound ? samples[binding.m_IntegerCurves[i]] : 0.0f;
        // Only a whole number below the entry count selects an entry.
        if (bound && table != nullptr && sample >= 0.0f && sample < static_cast<float>(integerCount) && std::floor(sample) == sample)
            std::memcpy(&output.m_IntValues[i], table + size_t(sample) * integerStride, sizeof(int32_t));
        else
            output.m_IntValues[i] = defaults.m_IntValues[i];
        // The mask follows the binding alone, so a bound integer whose sample selected no entry
        // still counts as written although it holds the default.
        outputMask.m_IntValues[i] = bound ? 1 : unbound;
    }
}

// Fills the start, stop and reference arrays in three passes that differ only in where a curve's
// value is read. Entries that are masked out or have no curve keep what the arrays already held,
// and integers are not touched.
void BindClipStartStopValues(const ClipConstant& clip, const ClipValueBinding& binding, const ValueArrayMask& mask, ValueArray& outStart,
                             ValueArray& outStop, ValueArray& outReference)
{
    const ValueDelta* deltas = clip.m_ValueDeltas.m_Data.Get();
    const float* references = clip.m_ReferenceValues.m_Count != 0 ? clip.m_ReferenceValues.m_Data.Get() : nullptr;
    ValueArray* outs[] = {&outStart, &outStop, &outReference};
    for (size_t k = 0; k < 3; ++k)
    {
        const auto read = [&](int32_t curve)
        {
            if (k == 1)
                return deltas[curve].m_Stop;
            // A clip without reference values uses its start values as the reference.
            return k == 2 && references != nullptr ? references[curve] : deltas[curve].m_Start;
        };
        ValueArray& out = *outs[k];
        // The mask alone is not enough: BindClipSample with writeDefaults also sets it for unbound
        // values, whose curve index of -1 must not be read.
        for (uint32_t i = 0; i < out.m_PositionCount; ++i)
            if (mask.m_PositionValues[i] != 0 && binding.m_PositionCurves[i] != -1)
                out.m_PositionValues[i] = Vector3(read, binding.m_PositionCurves[i]);
        for (uint32_t i = 0; i < out.m_ScaleCount; ++i)
            if (mask.m_ScaleValues[i] != 0 && binding.m_ScaleCurves[i] != -1)
                out.m_ScaleValues[i] = Vector3(read, binding.m_ScaleCurves[i]);
        for (uint32_t i = 0; i < out.m_QuaternionCount; ++i)
            if (mask.m_QuaternionValues[i] != 0)
            {
                float4 q;
                if (BoundRotation(binding, i, read, q))
                    out.m_QuaternionValues[i] = q;
            }
        for (uint32_t i = 0; i < out.m_FloatCount; ++i)
            if (mask.m_FloatValues[i] != 0 && binding.m_FloatCurves[i] != -1)
                out.m_FloatValues[i] = read(binding.m_FloatCurves[i]);
    }
}

// Writes the local transforms from below stopNode down to node, parents first, by recursing before
// it writes. For a chain 5, 2, 0 with stopNode 0 it fills 2, then 5. A stopNode that is not an
// ancestor makes the walk run to the root.
void ValuesToPoseChain(const SkeletonConstant& skeleton, const SkeletonPose& defaultPose, const ValueArray& values,
                       const TransformValueBinding* bindings, const int32_t* nodeMap, SkeletonPose& outPose, int32_t node, int32_t stopNode)
{
    if (node == -1 || node == stopNode)
        return;
    ValuesToPoseChain(skeleton, defaultPose, values, bindings, nodeMap, outPose, skeleton.m_Nodes[static_cast<size_t>(node)].m_ParentIndex,
                      stopNode);
    // The default pose and the bindings are indexed by the mapped node, the output pose by the
    // skeleton node. An unmapped node keeps its old transform, but its ancestors have already been
    // handled.
    const int32_t mapped = MappedNode(nodeMap, node);
    if (mapped == -1)
        return;
    ValuesToPoseNode(defaultPose.m_X[static_cast<size_t>(mapped)], values, bindings[mapped], outPose.m_X[static_cast<size_t>(node)]);
}

void ValuesToPoseNode(const TRS& fallback, const ValueArray& values, const TransformValueBinding& b, TRS& out)
{
    out.t = b.m_PositionIndex != -1 ? values.m_PositionValues[static_cast<size_t>(b.m_PositionIndex)] : fallback.t;
    out.q = b.m_RotationIndex != -1 ? values.m_QuaternionValues[static_cast<size_t>(b.m_RotationIndex)] : fallback.q;
    out.s = b.m_ScaleIndex != -1 ? values.m_ScaleValues[static_cast<size_t>(b.m_ScaleIndex)] : fallback.s;
}

namespace
{
// The reverse of ValuesToPoseNode: a part without a slot is dropped and nothing is written for it.
void NodeToValues(const TRS& x, const TransformValueBinding& b, ValueArray& out)
{
    if (b.m_PositionIndex != -1)
        out.m_PositionValues[static_cast<size_t>(b.m_PositionIndex)] = x.t;
    if (b.m_RotationIndex != -1)
        out.m_QuaternionValues[static_cast<size_t>(b.m_RotationIndex)] = x.q;
    if (b.m_ScaleIndex != -1)
        out.m_ScaleValues[static_cast<size_t>(b.m_ScaleIndex)] = x.s;
}
} // namespace

void PoseToValues(uint32_t nodeCount, const SkeletonPose& pose, const TransformValueBinding* bindings, ValueArray& outValues)
{
    // No node map here: pose and bindings share one index and must both hold nodeCount entries.
    for (uint32_t i = 0; i < nodeCount; ++i)
        NodeToValues(pose.m_X[i], bindings[i], outValues);
}

// The counterpart of ValuesToPoseChain with the same walk and mapping. Parents are written first,
// so if two nodes share a value slot the deeper one wins.
void PoseChainToValues(const SkeletonConstant& skeleton, const SkeletonPose& pose, const TransformValueBinding* bindings,
                       const int32_t* nodeMap, ValueArray& outValues, int32_t node, int32_t stopNode)
{
    if (node == -1 || node == stopNode)
        return;
    PoseChainToValues(skeleton, pose, bindings, nodeMap, outValues, skeleton.m_Nodes[static_cast<size_t>(node)].m_ParentIndex, stopNode);
    const int32_t mapped = MappedNode(nodeMap, node);
    if (mapped != -1)
        NodeToValues(pose.m_X[static_cast<size_t>(node)], bindings[mapped], outValues);
}
} // namespace vorbelt
