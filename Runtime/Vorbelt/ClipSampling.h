#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Vorbelt/Blob.h"
#include "Runtime/Vorbelt/Memory.h"

namespace vorbelt
{
// Key frames as cubic segments in one stream of 32-bit words. A frame is its
// time (f32), its key count n, then n keys of {curve index, c0, c1, c2, c3}.
struct StreamedClip
{
    BlobArray<uint32_t> m_Data;
    uint32_t m_CurveCount;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Data, "data");
        transfer.Transfer(m_CurveCount, "curveCount");
    }
};
static_assert(offsetof(StreamedClip, m_CurveCount) == 16, "the curve count follows the stream");

// Uniformly sampled frames, frame-major.
struct DenseClip
{
    uint32_t m_FrameCount;
    uint32_t m_CurveCount;
    float m_SampleRate;
    float m_BeginTime;
    BlobArray<float> m_SampleArray;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FrameCount, "m_FrameCount");
        transfer.Transfer(m_CurveCount, "m_CurveCount");
        transfer.Transfer(m_SampleRate, "m_SampleRate");
        transfer.Transfer(m_BeginTime, "m_BeginTime");
        transfer.Transfer(m_SampleArray, "m_SampleArray");
    }
};
static_assert(offsetof(DenseClip, m_SampleArray) == 16, "the samples follow the dense header");

struct ConstantClip
{
    BlobArray<float> m_Data;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Data, "data"); }
};

// The streamed part, the dense part and the constant part, in this order.
struct ClipCurves
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StreamedClip, "m_StreamedClip");
        transfer.Transfer(m_DenseClip, "m_DenseClip");
        transfer.Transfer(m_ConstantClip, "m_ConstantClip");
    }
};

// The current segment of every streamed curve: {start time, c0, c1, c2, c3}.
struct StreamedClipCache
{
    float* m_Segments;
    uint32_t m_CurveCount;
    float m_Time;            // minus infinity until the first sample
    uint32_t m_StreamOffset; // bytes: the first frame not read yet
};

struct ClipMemory
{
    StreamedClipCache m_StreamedCache;
    uint32_t m_ConstantCurveCount;
};

struct ClipOutput
{
    float* m_Values;
};

// The streamed cache of the clip and its constant curve count: the total less
// the streamed and dense curves.
ClipMemory* CreateClipMemory(const ClipCurves& clip, uint32_t totalCurveCount, memory::Allocator& allocator);
bool CreateStreamedClipCache(const StreamedClip& clip, StreamedClipCache& cache, memory::Allocator& allocator);
ClipOutput* CreateClipOutput(uint32_t count, memory::Allocator& allocator);
void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator);
// Brings the cache to t and writes every streamed curve's value.
void SampleStreamedClip(const StreamedClip& clip, StreamedClipCache& cache, float* output, float t);
// Writes every dense curve's value at t; returns the interpolation fraction.
float SampleDenseClip(const DenseClip& clip, float* output, float t);
} // namespace vorbelt
