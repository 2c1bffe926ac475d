/*
 * Evaluates a clip's streamed and dense curves at a time and manages the memory this needs.
 * Streamed curves are cubic segments: a cache keeps the current segment of each curve, is moved to
 * the requested time by reading key frames, and is then evaluated four curves at a time. Dense
 * curves are evenly spaced frames blended linearly and need no cache. A cache must be created
 * before streamed sampling and belongs to one clip, since it remembers a position in that clip's
 * stream.
 */
#include "Runtime/Vorbelt/ClipSampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Runtime/Vorbelt/Float4.h"

namespace vorbelt
{
namespace
{
// A cached segment is its start time followed by four cubic coefficients, highest power first. A
// key in the stream is also five words, with the curve index in place of the time.
constexpr uint32_t kSegmentFloats = 5;

// Reinterprets the bits rather than converting the number: 0x3F800000 becomes 1.0. The copy avoids
// breaking the aliasing rules.
float WordAsFloat(uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

// Reads the frames at or before t. The walk stops at the stream's end even
// when the writer left out the terminating frame, and keys naming a curve the
// clip does not have are passed over, so a damaged clip reads nothing past its
// blob.
void UpdateStreamedCache(const StreamedClip& clip, StreamedClipCache& cache, float t)
{
    if (t == cache.m_Time)
        return;
    // The cache holds only the latest segment per curve, so going back in time means rereading
    // from the first frame.
    if (cache.m_Time > t)
    {
        cache.m_Time = -std::numeric_limits<float>::infinity();
        cache.m_StreamOffset = 0;
    }
    const uint32_t* words = clip.m_Data.m_Data.Get();
    const size_t wordCount = clip.m_Data.m_Count;
    // The offset is kept in bytes while the walk counts 4-byte words.
    size_t word = cache.m_StreamOffset / 4;
    while (word + 2 <= wordCount)
    {
        const float frameTime = WordAsFloat(words[word]);
        // Written as a negation so that a NaN frame time ends the walk as well.
        if (!(frameTime <= t))
            break;
        const size_t keyCount = words[word + 1];
        // Dividing the remaining words avoids an overflow that multiplying a huge key count could
        // cause. With 12 words left after the frame header, at most 2 keys fit.
        if (keyCount > (wordCount - word - 2) / kSegmentFloats)
            break;
        const uint32_t* key = words + word + 2;
        for (size_t k = 0; k < keyCount; ++k, key += kSegmentFloats)
        {
            if (key[0] >= cache.m_CurveCount)
                continue;
            float* segment = cache.m_Segments + size_t{key[0]} * kSegmentFloats;
            segment[0] = frameTime;
            for (uint32_t c = 0; c < 4; ++c)
                segment[c + 1] = WordAsFloat(key[c + 1]);
        }
        // Steps over the time, the key count and the keys: 17 words for 3 keys.
        word += 2 + kSegmentFloats * keyCount;
    }
    cache.m_Time = t;
    // Points at the first frame not yet consumed, so a later time resumes there.
    cache.m_StreamOffset = static_cast<uint32_t>(word * 4);
}
} // namespace

bool CreateStreamedClipCache(const StreamedClip& clip, StreamedClipCache& cache, memory::Allocator& allocator)
{
    cache.m_CurveCount = clip.m_CurveCount;
    // Minus infinity is earlier than any finite time, so the first sample reads from the start of
    // the stream.
    cache.m_Time = -std::numeric_limits<float>::infinity();
    cache.m_StreamOffset = 0;
    cache.m_Segments = nullptr;
    if (clip.m_CurveCount == 0)
        return true;
    const size_t floats = size_t{clip.m_CurveCount} * kSegmentFloats;
    cache.m_Segments = static_cast<float*>(allocator.Allocate(floats * sizeof(float), 16));
    if (cache.m_Segments == nullptr)
    {
        ReportCreationRefused("a streamed clip cache did not fit its allocator");
        // Keeps the count in step with the null segments, so loops over the curves do nothing.
        cache.m_CurveCount = 0;
        return false;
    }
    // A curve without a key so far has all-zero coefficients and evaluates to 0.
    std::fill(cache.m_Segments, cache.m_Segments + floats, 0.0f);
    return true;
}

ClipMemory* CreateClipMemory(const ClipCurves& clip, uint32_t totalCurveCount, memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(ClipMemory), alignof(ClipMemory));
    if (memory == nullptr)
    {
        ReportCreationRefused("a clip memory did not fit its allocator");
        return nullptr;
    }
    auto* clipMemory = new (memory) ClipMemory();
    if (!CreateStreamedClipCache(clip.m_StreamedClip, clipMemory->m_StreamedCache, allocator))
    {
        allocator.Deallocate(memory);
        return nullptr;
    }
    // The constant curves are what remains: 17 in total with 10 streamed and 4 dense leaves 3. The
    // total must not be below the other two together, since the unsigned subtraction would wrap.
    clipMemory->m_ConstantCurveCount = totalCurveCount - clip.m_StreamedClip.m_CurveCount - clip.m_DenseClip.m_CurveCount;
    return clipMemory;
}

ClipOutput* CreateClipOutput(uint32_t count, memory::Allocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(ClipOutput), alignof(ClipOutput));
    if (memory == nullptr)
    {
        ReportCreationRefused("a clip output did not fit its allocator");
        return nullptr;
    }
    auto* output = new (memory) ClipOutput{nullptr};
    // An output without curves is valid and has a null value pointer, which DestroyClipOutput
    // accepts.
    if (count == 0)
        return output;
    output->m_Values = static_cast<float*>(allocator.Allocate(sizeof(float) * count, alignof(float)));
    if (output->m_Values == nullptr)
    {
        ReportCreationRefused("a clip output's floats did not fit its allocator");
        allocator.Deallocate(memory);
        return nullptr;
    }
    std::fill(output->m_Values, output->m_Values + count, 0.0f);
    return output;
}

void DestroyClipOutput(ClipOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    if (output->m_Values != nullptr)
        allocator.Deallocate(output->m_Values);
    allocator.Deallocate(output);
}

void SampleStreamedClip(const StreamedClip& clip, StreamedClipCache& cache, float* output, float t)
{
    // Must come first, as the evaluation below reads only the cached segments.
    UpdateStreamedCache(clip, cache, t);
    const uint32_t count = cache.m_CurveCount;
    const float* s = cache.m_Segments;
    uint32_t i = 0;
    using namespace math;
    const v4 tv = Splat(t);
    for (; i + 4 <= count; i += 4, s += 4 * kSegmentFloats)
    {
        // Four segments' coefficients, transposed into one vector per power.
        v4 c0 = _mm_loadu_ps(s + 1), c1 = _mm_loadu_ps(s + 6), c2 = _mm_loadu_ps(s + 11), c3 = _mm_loadu_ps(s + 16);
        _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
        // Time is measured from each segment's own start, because neighbouring curves may have had
        // their last key in different frames.
        const v4 x = Sub(tv, Set(s[0], s[5], s[10], s[15]));
        _mm_storeu_ps(output + i, Add(Mul(Add(Mul(Add(Mul(c0, x), c1), x), c2), x), c3));
    }
    // Handles the last one to three curves with the same formula. Start 1 and coefficients 2, 0,
    // 1, 5 at time 3 give x = 2 and ((2 * 2 + 0) * 2 + 1) * 2 + 5 = 23.
    for (; i < count; ++i, s += kSegmentFloats)
    {
        const float x = t - s[0];
        output[i] = ((s[1] * x + s[2]) * x + s[3]) * x + s[4];
    }
}

float SampleDenseClip(const DenseClip& clip, float* output, float t)
{
    const uint32_t curves = clip.m_CurveCount;
    // Frames the samples really hold; without one every curve reads 0.
    const uint32_t frames = curves == 0 ? 0 : std::min<uint32_t>(clip.m_FrameCount, clip.m_SampleArray.m_Count / curves);
    if (frames == 0)
    {
        std::fill(output, output + curves, 0.0f);
        return 0.0f;
    }
    // Position in frames: at 30 samples per second, 0.05 seconds after the begin is 1.5, halfway
    // between frames 1 and 2.
    const float u = (t - clip.m_BeginTime) * clip.m_SampleRate;
    float whole;
    const float f = std::modf(u, &whole);
    // Outside the frames only the clamped frame matters; keeping the whole part
    // in range keeps its conversion to an integer defined.
    if (!(whole >= -1.0f))
        whole = -1.0f;
    else if (whole > static_cast<float>(frames))
        whole = static_cast<float>(frames);
    const int32_t i = static_cast<int32_t>(whole);
    const int32_t last = static_cast<int32_t>(frames) - 1;
    // From the last frame onwards a and b are the same frame, so the curves hold their final value
    // whatever the fraction is.
    const int32_t a = std::min(std::max(i, 0), last);
    // Any time before the begin reads frame 0: u in (-1, 0) truncates to 0 and
    // would otherwise extrapolate towards frame 1 with a negative fraction.
    const int32_t b = u < 0.0f ? 0 : std::min(i + 1, last);
    const float* samples = clip.m_SampleArray.m_Data.Get();
    // Samples are stored frame by frame, one float per curve.
    const float* av = samples + size_t(a) * curves;
    const float* bv = samples + size_t(b) * curves;
    for (uint32_t c = 0; c < curves; ++c)
        output[c] = av[c] + f * (bv[c] - av[c]);
    return f;
}
} // namespace vorbelt
