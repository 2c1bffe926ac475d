// Stored bytes as the streamed and dense parts of a clip, laid into a blob of
// exactly their size, sampled at rising, repeated and falling times into
// outputs of exactly the curve counts, so the sanitizer stops any access
// outside them.

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Vorbelt/Clip.h"
#include "Runtime/Vorbelt/Fuzz/ClipSamplingFuzzInput.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(VorbeltClipSamplingFuzzer)(const uint8_t* data, size_t size)
{
    const vorbelt_test::ClipDescription description = DecodeClipSamplingFuzzInput(data, size);
    vorbelt_test::VorbeltBlob blob = vorbelt_test::WriteClipCurves(description);
    KORVA_FUZZ_CHECK(!blob.failed, "the writer lays out any curves");
    // A copy of exactly the blob's size, aligned as its root.
    const size_t bytes = blob.bytes.size();
    void* exact = ::operator new (bytes, std::align_val_t{16});
    std::memcpy(exact, blob.bytes.data(), bytes);
    const vorbelt::ClipCurves& curves = *static_cast<const vorbelt::ClipCurves*>(exact);

    vorbelt::memory::VorbeltAllocator allocator(MemLabel::Animation);
    vorbelt::StreamedClipCache cache{};
    vorbelt::CreateStreamedClipCache(curves.m_StreamedClip, cache, allocator);
    std::vector<float> streamed(curves.m_StreamedClip.m_CurveCount);
    std::vector<float> dense(curves.m_DenseClip.m_CurveCount);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float times[] = {-1.0f, 0.0f, 0.25f, 0.25f, 1.0f, 3.5f, 2.0f, 0.5f, 1e30f, inf, -inf, nan, 0.75f, 100.0f};
    for (float t : times)
    {
        vorbelt::SampleStreamedClip(curves.m_StreamedClip, cache, streamed.data(), t);
        KORVA_FUZZ_CHECK(cache.m_StreamOffset <= 4u * curves.m_StreamedClip.m_Data.m_Count, "the cache stays inside the stream");
        vorbelt::SampleDenseClip(curves.m_DenseClip, dense.data(), t);
        const bool noFrame = curves.m_DenseClip.m_FrameCount == 0 || curves.m_DenseClip.m_SampleArray.m_Count < dense.size();
        for (float value : dense)
            KORVA_FUZZ_CHECK(!noFrame || value == 0.0f, "a dense part without a frame writes 0");
    }
    allocator.Deallocate(cache.m_Segments);
    ::operator delete (exact, std::align_val_t{16});
    return 0;
}
