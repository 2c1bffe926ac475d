/*
 * Packs a mesh's vertex channels, indices and skin into bit vectors and rebuilds the mesh from
 * them. Compress quantizes floats over the range between their smallest and largest value, stores
 * integers at the width of the largest one, and keeps normals and tangents as x, y and sign bits.
 * Decompress validates the payload, derives the vertex layout from the streams that hold items,
 * and then decodes blocks of 128 vertices through BitCursor, DecodeFloats and CompleteDirections.
 * Uv sets lie one after another and skin weights carry no count per vertex, so both directions
 * must walk those streams in the same order.
 */
#include "Runtime/Meshes/CompressedMesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/CpuFeatures.h"
#include "Runtime/Meshes/Mesh.h"

namespace
{
// Indexed by compression level. The -1 widths of level 0 are clamped to zero bits in PackFloats,
// unless its range adjustment raises them, and a zero-bit vector keeps no value per item.
const MeshCompressionBits s_CompressionBits[4] = {
    {-1, -1, -1, -1},
    {20, 8, 16, 8},
    {16, 8, 10, 6},
    {10, 6, 8, 4},
};

// The largest value of the given width, which is also its mask: 8 bits give 255, 0 bits give 0.
// The result is 64 bits wide, and sizes from 32 up share one answer, so the shift count stays
// small.
uint64_t MaxQuantized(uint32_t bitSize)
{
    return bitSize >= 32 ? 4294967295ull : (1ull << bitSize) - 1;
}

// Clamped to [0, 1]; not-a-number (a stored start or range can be anything)
// becomes 0, so the conversions to integers below stay defined.
float UnitOrZero(float value)
{
    // A NaN fails the first comparison and so takes the 0 branch; the order of the tests matters.
    return value >= 0.0f ? (value <= 1.0f ? value : 1.0f) : 0.0f;
}

// The skin's influences per vertex.
constexpr uint32_t kInfluencesPerVertex = 4;
// The most indices per vertex a zero-bit index vector may hold: one primitive
// of the largest topology (a quad).
constexpr uint32_t kZeroBitIndicesPerVertex = 4;

// The bits needed to hold the value: 21 needs 5. Zero is handled apart because __builtin_clz is
// undefined for it; its length of 0 lets an all-zero vector store no bytes.
uint32_t BitLength(uint32_t value)
{
    return value == 0 ? 0 : 32 - static_cast<uint32_t>(__builtin_clz(value));
}

// Items read in order from one vector: an item spans at most 5 bytes (32
// bits from any bit of a byte), so each is one unaligned 8-byte load while 8
// bytes remain (NextWhole, the items below WholeItems()), and a load clipped
// at the end of the data for the last few.
class BitCursor
{
public:
    // Keeps a bare pointer into data, which must outlive the cursor and must not be resized
    // meanwhile. The bit position is 64 bits wide, as an item index times its width can exceed 32
    // bits.
    BitCursor(const dynamic_array<uint8_t>& data, uint8_t bitSize, uint64_t firstItem)
        : m_Data(data.data()), m_Size(data.size()), m_Bit(firstItem * bitSize), m_BitSize(bitSize),
          m_Mask(static_cast<uint32_t>(MaxQuantized(bitSize)))
    {
    }

    // Items whose 8-byte window lies inside the data: item * bits / 8 + 8 <= size.
    uint64_t WholeItems() const
    {
        // Counts the items that start before byte size - 7, rounded up. With 10 bytes of 10-bit
        // items, (3 * 8 + 9) / 10 = 3: item 2 starts in byte 2 and its window ends exactly at byte
        // 10, while item 3 would need byte 11. A zero width returns early to avoid dividing by
        // zero.
        if (m_BitSize == 0 || m_Size < 8)
            return 0;
        return ((static_cast<uint64_t>(m_Size) - 7) * 8 + m_BitSize - 1) / m_BitSize;
    }

    // Does no bounds check: the caller must know that the item's index is below WholeItems(). The
    // copy permits any alignment, and the window needs the earliest byte in its low bits, so a
    // little-endian machine is assumed.
    uint32_t NextWhole()
    {
        uint64_t window;
        std::memcpy(&window, m_Data + (m_Bit >> 3), 8);
        return Take(window);
    }

    uint32_t Next()
    {
        // Near the end only the remaining bytes are copied and the rest of the window stays zero.
        // A position past the data yields 0 without touching memory, which also serves zero-bit
        // items on an empty vector.
        const size_t byte = static_cast<size_t>(m_Bit >> 3);
        uint64_t window = 0;
        if (byte + 8 <= m_Size)
            std::memcpy(&window, m_Data + byte, 8);
        else if (byte < m_Size)
            std::memcpy(&window, m_Data + byte, m_Size - byte);
        return Take(window);
    }

    // The next count items into out; the caller asks only for stored items.
    // Whole bytes and 16-bit items are read as they lie.
    void NextItems(uint32_t* out, uint32_t count)
    {
        // This address is exact for 8-bit and 16-bit items, since the cursor starts on an item and
        // moves by whole items. In the other branch the position within the byte is taken into
        // account separately.
        const uint8_t* at = m_Data + (m_Bit >> 3);
        if (m_BitSize == 8)
        {
            for (uint32_t i = 0; i < count; ++i)
                out[i] = at[i];
        }
        else if (m_BitSize == 16)
        {
            for (uint32_t i = 0; i < count; ++i)
                out[i] = static_cast<uint32_t>(at[2 * i]) | static_cast<uint32_t>(at[2 * i + 1]) << 8;
        }
        else
        {
            // The bit position is always a multiple of the width, so the division gives the index
            // of the next item. With 10 bytes of 10-bit items, the cursor at item 1 and five items
            // wanted, WholeItems() is 3, so two items are read fast and three go through Next.
            const uint64_t item = m_BitSize == 0 ? 0 : m_Bit / m_BitSize;
            const uint64_t whole = WholeItems();
            const uint32_t fast = whole > item ? static_cast<uint32_t>(std::min<uint64_t>(whole - item, count)) : 0;
            uint32_t i = 0;
            // Two items share a window up to 28 bits (7 bits of offset + 56).
            if (m_BitSize <= 28)
            {
                for (; i + 2 <= fast; i += 2)
                {
                    uint64_t window;
                    std::memcpy(&window, m_Data + (m_Bit >> 3), 8);
                    // After this shift the first item sits at bit 0 and the second right above it.
                    // At 29 bits the pair could need 7 + 58 = 65 bits, one more than the window
                    // has.
                    window >>= m_Bit & 7;
                    out[i] = static_cast<uint32_t>(window) & m_Mask;
                    out[i + 1] = static_cast<uint32_t>(window >> m_BitSize) & m_Mask;
                    m_Bit += 2 * m_BitSize;
                }
            }
            for (; i < fast; ++i)
                out[i] = NextWhole();
            // The last items, whose window would pass the end of the data, and every item of a
            // zero-bit vector.
            for (; i < count; ++i)
                out[i] = Next();
            // The loops above have already advanced m_Bit; falling through would count the items
            // twice.
            return;
        }
        m_Bit += static_cast<uint64_t>(count) * m_BitSize;
    }

private:
    uint32_t Take(uint64_t window)
    {
        // The shift is at most 7, so even a 32-bit item ends by bit 39 of the window. The value
        // must be taken before m_Bit moves on.
        const uint32_t value = static_cast<uint32_t>(window >> (m_Bit & 7)) & m_Mask;
        m_Bit += m_BitSize;
        return value;
    }

    const uint8_t* m_Data;
    size_t m_Size;
    uint64_t m_Bit;
    uint32_t m_BitSize;
    uint32_t m_Mask;
};

// Items decoded per block: as integers first, then all converted at once.
constexpr uint32_t kDecodeBlock = 256;

#if KORVA_HAS_WIDE_LANE_KERNELS
// DecodeFloats' conversion four at a time in 256-bit lanes, q below 2^31.
__attribute__((target("avx"))) void DecodeFloatsWide(const uint32_t* q, float* out, uint32_t count, double scale, double start)
{
    const __m256d s = _mm256_set1_pd(scale);
    const __m256d b = _mm256_set1_pd(start);
    uint32_t i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i + 4));
        // The conversion reads the items as signed, hence the limit below 2^31. Multiplication and
        // addition stay separate steps, as a fused one would round once and could give a different
        // float from the scalar loop.
        const __m128 a = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(low), s), b));
        const __m128 c = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(high), s), b));
        // The first argument becomes the upper half, so the earlier four floats go second.
        _mm256_storeu_ps(out + i, _mm256_set_m128(c, a));
    }
    for (; i < count; ++i)
        out[i] = static_cast<float>(scale * static_cast<double>(q[i]) + start);
}
#endif

// static_cast<float>(scale * q + start) in double precision for each q: the
// same operations four or two at a time (wide lanes, SSE2), so the floats are
// bit for bit the one-at-a-time ones. The signed conversion holds q below 2^31 (bit sizes up
// to 31); 32-bit items go one at a time.
void DecodeFloats(const uint32_t* q, float* out, uint32_t count, double scale, double start, bool below31)
{
    uint32_t i = 0;
#if KORVA_HAS_WIDE_LANE_KERNELS
    // The wide function is compiled for AVX whatever the build's baseline is, so it may be entered
    // only after the processor has been asked at run time.
    if (below31 && HasWideFloatLanes())
    {
        DecodeFloatsWide(q, out, count, scale, start);
        return;
    }
#endif
#if defined(__SSE2__)
    if (below31)
    {
        const __m128d s = _mm_set1_pd(scale);
        const __m128d b = _mm_set1_pd(start);
        for (; i + 4 <= count; i += 4)
        {
            const __m128i items = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + i));
            const __m128 low = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(items), s), b));
            // _mm_cvtepi32_pd converts just the two lowest integers, so items 2 and 3 are first
            // moved down.
            const __m128 high = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(items, items)), s), b));
            _mm_storeu_ps(out + i, _mm_movelh_ps(low, high));
        }
    }
#else
    (void)below31;
#endif
    // Finishes the remainder after the lanes, and does all the work when lanes cannot be used. A
    // double holds every 32-bit integer exactly, so q itself loses nothing here.
    for (; i < count; ++i)
        out[i] = static_cast<float>(scale * static_cast<double>(q[i]) + start);
}

// Vertices decoded per block through every channel.
constexpr uint32_t kVertexBlock = 128;

// A unit direction's z from its (x, y): sqrt(1 - x^2 - y^2), or, past the
// unit circle, (x, y) scaled onto it and z 0.
void CompleteDirection(float* pair, float& z)
{
    const float x = pair[0];
    const float y = pair[1];
    const float zz = 1.0f - x * x - y * y;
    // Inside the circle (0.6, 0) gives z 0.8. Outside it, (1.2, 0.9) has length 1.5 and becomes
    // (0.8, 0.6) with z 0. A NaN fails this test and the length tests below, so it ends as (0, 0,
    // 0).
    if (zz >= 0.0f)
    {
        z = std::sqrt(zz);
        return;
    }
    const float length = std::sqrt(x * x + y * y);
    pair[0] = length > 0.0f ? x / length : 0.0f;
    pair[1] = length > 0.0f ? y / length : 0.0f;
    z = 0.0f;
}

// CompleteDirection for count pairs; four at a time under SSE2 where all four
// lie inside the circle, the same float operations (square roots are
// correctly rounded either way).
void CompleteDirections(float* pairs, float* z, uint32_t count)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 zero = _mm_setzero_ps();
    for (; i + 4 <= count; i += 4)
    {
        const __m128 a = _mm_loadu_ps(pairs + 2 * i);
        const __m128 b = _mm_loadu_ps(pairs + 2 * i + 4);
        // The pairs arrive interleaved as x0 y0 x1 y1 and x2 y2 x3 y3; these two shuffles gather
        // the four x and the four y.
        const __m128 x = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 y = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 zz = _mm_sub_ps(_mm_sub_ps(one, _mm_mul_ps(x, x)), _mm_mul_ps(y, y));
        // All four must pass, since a pair outside the circle also has its x and y rewritten,
        // which this path does not do. A NaN compares false and leads to the scalar path as well.
        if (_mm_movemask_ps(_mm_cmpge_ps(zz, zero)) == 0xF)
        {
            _mm_storeu_ps(z + i, _mm_sqrt_ps(zz));
            continue;
        }
        for (uint32_t j = i; j < i + 4; ++j)
            CompleteDirection(pairs + 2 * j, z[j]);
    }
#endif
    for (; i < count; ++i)
        CompleteDirection(pairs + 2 * i, z[i]);
}

// A Float channel of the dimension, read into out (zeros where missing).
void ReadFloats(const Mesh& mesh, int32_t channel, uint8_t dimension, dynamic_array<float>& out)
{
    const VertexData& vertices = mesh.GetVertexData();
    out.resize_uninitialized(static_cast<size_t>(vertices.GetVertexCount()) * dimension);
    ReadVertexChannel(vertices, channel, {kChannelFormatFloat, dimension}, out.data());
}
} // namespace

const MeshCompressionBits& GetMeshCompressionBits(uint8_t level)
{
    // Levels above 3 get the last row. The reference points into a static table and stays valid.
    return s_CompressionBits[std::min<uint8_t>(level, 3)];
}

// ---- PackedBitVector ----

void PackedBitVector::Clear()
{
    m_NumItems = 0;
    m_Range = 0.0f;
    m_Start = 0.0f;
    m_Data.clear();
    m_BitSize = 0;
}

bool PackedBitVector::IsConsistent() const
{
    // Widths above 32 are refused, as the cursor's mask and output hold 32 bits. The product is
    // taken in 64 bits so that a huge count cannot wrap to a small one. Three 10-bit items need 30
    // bits, so 4 bytes; surplus bytes are accepted, and zero-bit items pass with any count.
    if (m_BitSize > 32)
        return false;
    const uint64_t bits = static_cast<uint64_t>(m_NumItems) * m_BitSize;
    return (bits + 7) / 8 <= m_Data.size();
}

// Writes the items back to back, lowest bit first, the order BitCursor reads. With 10-bit items
// the second one starts at bit 2 of byte 1. m_BitSize must be set beforehand, and m_Data must be
// empty, because bits are only ever ORed into the zeros that the resize adds.
void PackedBitVector::PackBits(const uint32_t* values, size_t count)
{
    const uint64_t bytes = (static_cast<uint64_t>(count) * m_BitSize + 7) / 8;
    m_Data.resize_initialized(static_cast<size_t>(bytes), 0);
    if (m_BitSize == 0)
        return;
    uint64_t bit = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const uint64_t value = values[i] & MaxQuantized(m_BitSize);
        for (uint32_t b = 0; b < m_BitSize; ++b, ++bit)
        {
            if ((value >> b) & 1u)
                m_Data[static_cast<size_t>(bit >> 3)] |= static_cast<uint8_t>(1u << (bit & 7));
        }
    }
}

void PackedBitVector::PackFloats(const float* values, int32_t itemsPerChunk, size_t chunkStride, int32_t chunkCount, int32_t bitSize,
                                 bool adjustBitSize)
{
    Clear();
    if (itemsPerChunk <= 0 || chunkCount <= 0)
        return;
    // Strides are counted in bytes and the value is copied out, so a chunk can be part of a larger
    // vertex.
    const auto at = [&](int32_t chunk, int32_t item)
    {
        float value;
        std::memcpy(&value, reinterpret_cast<const uint8_t*>(values) + static_cast<size_t>(chunk) * chunkStride + item * sizeof(float),
                    sizeof(value));
        return value;
    };
    float minimum = FLT_MAX;
    float maximum = -FLT_MAX;
    for (int32_t chunk = 0; chunk < chunkCount; ++chunk)
    {
        for (int32_t item = 0; item < itemsPerChunk; ++item)
        {
            // A NaN in second place never wins either comparison, so it does not disturb the
            // range. It is later quantized to 0 and decodes as the minimum.
            minimum = std::min(minimum, at(chunk, item));
            maximum = std::max(maximum, at(chunk, item));
        }
    }
    m_Range = maximum - minimum;
    // Widens or narrows the items so that the step stays about the same for any range. From 16
    // bits, a range of 3.5 gives log2 1.81, rounded up to 2, so 18 bits; a range of 0.3 gives -1,
    // so 15 bits.
    if (adjustBitSize && m_Range > 0.0f)
        bitSize += static_cast<int32_t>(std::ceil(std::log2(m_Range)));
    m_Start = minimum;
    m_NumItems = static_cast<uint32_t>(itemsPerChunk) * static_cast<uint32_t>(chunkCount);
    // Equal values need no bits at all, because m_Start alone restores them. The clamp comes after
    // the adjustment, which can push the width out of 0 to 32.
    m_BitSize = minimum == maximum ? 0 : static_cast<uint8_t>(std::clamp(bitSize, 0, 32));
    dynamic_array<uint32_t> quantized(MemLabel::TempAlloc);
    quantized.resize_initialized(m_NumItems, 0);
    if (m_BitSize != 0 && m_Range > 0.0f)
    {
        const float scale = static_cast<float>(MaxQuantized(m_BitSize));
        const float reciprocal = 1.0f / m_Range;
        size_t index = 0;
        for (int32_t chunk = 0; chunk < chunkCount; ++chunk)
        {
            for (int32_t item = 0; item < itemsPerChunk; ++item)
            {
                // Maps the value to [0, 1] and then to the nearest step. With 8 bits, start -1 and
                // range 2, the value 0.5 becomes 0.75, then 191.25 + 0.5, stored as 191; it
                // decodes to about 0.498.
                const float unit = UnitOrZero((at(chunk, item) - m_Start) * reciprocal);
                quantized[index++] = static_cast<uint32_t>(scale * unit + 0.5f);
            }
        }
    }
    PackBits(quantized.data(), quantized.size());
}

// Decodes chunkCount chunks from startItem on, writing each one chunkStride bytes after the last;
// a negative count means as many as the vector holds. An inconsistent vector or bad arguments
// leave out untouched, so callers must not rely on it being filled.
void PackedBitVector::UnpackFloats(float* out, int32_t itemsPerChunk, size_t chunkStride, int32_t startItem, int32_t chunkCount) const
{
    if (!IsConsistent() || itemsPerChunk <= 0 || startItem < 0)
        return;
    const uint64_t available = static_cast<uint64_t>(startItem) < m_NumItems ? m_NumItems - static_cast<uint64_t>(startItem) : 0;
    uint64_t chunks = chunkCount < 0 ? m_NumItems / static_cast<uint32_t>(itemsPerChunk) : static_cast<uint64_t>(chunkCount);
    // Only whole chunks are decoded. With 10 items, chunks of 3 and a start at item 3, 7 items are
    // left, which makes 2 chunks; the last item is not read.
    chunks = std::min<uint64_t>(chunks, available / static_cast<uint32_t>(itemsPerChunk));
    // A zero-bit vector has no steps to divide by. Its items all read as 0, so whatever the scale
    // is multiplied away and each float equals m_Start.
    const double scale = m_BitSize == 0 ? m_Range : static_cast<double>(m_Range) / static_cast<double>(MaxQuantized(m_BitSize));
    const double start = m_Start;
    const bool below31 = m_BitSize <= 31;
    uint8_t* target = reinterpret_cast<uint8_t*>(out);
    BitCursor cursor(m_Data, m_BitSize, static_cast<uint64_t>(startItem));
    uint32_t items[kDecodeBlock];
    float values[kDecodeBlock];
    const uint32_t perChunk = static_cast<uint32_t>(itemsPerChunk);
    if (perChunk > kDecodeBlock / 4)
    {
        // Long chunks: each in runs of a block, its floats contiguous.
        for (uint64_t chunk = 0; chunk < chunks; ++chunk, target += chunkStride)
        {
            for (uint32_t done = 0; done < perChunk;)
            {
                const uint32_t run = std::min(perChunk - done, kDecodeBlock);
                cursor.NextItems(items, run);
                DecodeFloats(items, values, run, scale, start, below31);
                std::memcpy(target + static_cast<size_t>(done) * sizeof(float), values, run * sizeof(float));
                done += run;
            }
        }
        return;
    }
    // Whole chunks per block, each written with one copy of a known size.
    const uint32_t chunksPerBlock = kDecodeBlock / perChunk;
    // The item count comes in as a type, which makes the copy's size a compile-time constant that
    // can become plain stores instead of a library call. The lambda advances target itself, so
    // consecutive blocks continue where the last one stopped.
    const auto scatter = [&](auto itemCount, uint32_t blockChunks)
    {
        constexpr uint32_t kItems = decltype(itemCount)::value;
        for (uint32_t c = 0; c < blockChunks; ++c, target += chunkStride)
            std::memcpy(target, values + c * kItems, kItems * sizeof(float));
    };
    for (uint64_t chunk = 0; chunk < chunks;)
    {
        const uint32_t blockChunks = static_cast<uint32_t>(std::min<uint64_t>(chunks - chunk, chunksPerBlock));
        const uint32_t count = blockChunks * perChunk;
        cursor.NextItems(items, count);
        DecodeFloats(items, values, count, scale, start, below31);
        switch (perChunk)
        {
        case 1:
            scatter(std::integral_constant<uint32_t, 1>(), blockChunks);
            break;
        case 2:
            scatter(std::integral_constant<uint32_t, 2>(), blockChunks);
            break;
        case 3:
            scatter(std::integral_constant<uint32_t, 3>(), blockChunks);
            break;
        case 4:
            scatter(std::integral_constant<uint32_t, 4>(), blockChunks);
            break;
        default:
            for (uint32_t c = 0; c < blockChunks; ++c, target += chunkStride)
                std::memcpy(target, values + c * perChunk, perChunk * sizeof(float));
            break;
        }
        chunk += blockChunks;
    }
}

// Picks the narrowest width that holds the largest value. When all values are zero the width is 0
// and no bytes are stored, yet m_NumItems still records the count.
void PackedBitVector::PackInts(const uint32_t* values, size_t count)
{
    Clear();
    uint32_t maximum = 0;
    for (size_t i = 0; i < count; ++i)
        maximum = std::max(maximum, values[i]);
    m_NumItems = static_cast<uint32_t>(count);
    m_BitSize = static_cast<uint8_t>(BitLength(maximum));
    PackBits(values, count);
}

void PackedBitVector::PackInts(const uint16_t* values, size_t count)
{
    dynamic_array<uint32_t> wide(MemLabel::TempAlloc);
    wide.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        wide[i] = values[i];
    PackInts(wide.data(), count);
}

// The caller provides room for the smaller of m_NumItems and limit. An inconsistent vector writes
// nothing.
void PackedBitVector::UnpackInts(uint32_t* out, uint32_t limit) const
{
    if (!IsConsistent())
        return;
    BitCursor(m_Data, m_BitSize, 0).NextItems(out, std::min(m_NumItems, limit));
}

void PackedBitVector::UnpackInts(uint16_t* out, uint32_t limit) const
{
    if (!IsConsistent())
        return;
    const uint32_t count = std::min(m_NumItems, limit);
    BitCursor cursor(m_Data, m_BitSize, 0);
    uint32_t items[kDecodeBlock];
    for (uint32_t done = 0; done < count;)
    {
        // The cursor yields 32-bit items, so they pass through a fixed block and are narrowed from
        // there; no heap buffer is needed. Bits above the sixteenth are dropped.
        const uint32_t run = std::min(count - done, kDecodeBlock);
        cursor.NextItems(items, run);
        for (uint32_t i = 0; i < run; ++i)
            out[done + i] = static_cast<uint16_t>(items[i]);
        done += run;
    }
}

// ---- CompressedMesh ----

void CompressedMesh::Clear()
{
    // The same ten vectors are listed in IsValid; a new stream has to be added to both.
    for (PackedBitVector* vector : {&m_Vertices, &m_UV, &m_Normals, &m_NormalSigns, &m_Tangents, &m_TangentSigns, &m_FloatColors,
                                    &m_Weights, &m_BoneIndices, &m_Triangles})
        vector->Clear();
    m_UVInfo = 0;
}

bool CompressedMesh::IsValid() const
{
    // Bit sizes above 32 and data shorter than its items are corruption too:
    // every decode below trusts IsConsistent.
    for (const PackedBitVector* vector : {&m_Vertices, &m_UV, &m_Normals, &m_NormalSigns, &m_Tangents, &m_TangentSigns, &m_FloatColors,
                                          &m_Weights, &m_BoneIndices, &m_Triangles})
    {
        if (!vector->IsConsistent())
            return false;
    }
    if (m_Vertices.m_NumItems % 3 != 0)
        return false;
    // The number of positions defines the vertex count that the other streams are measured
    // against. It is 64 bits wide, so the products below cannot wrap.
    const uint64_t n = m_Vertices.m_NumItems / 3;
    if (m_Normals.m_NumItems != 0 && (m_Normals.m_NumItems != 2 * n || m_NormalSigns.m_NumItems != n))
        return false;
    if (m_Tangents.m_NumItems != 0 && (m_Tangents.m_NumItems != 2 * n || m_TangentSigns.m_NumItems != 2 * n))
        return false;
    // Zero-bit indices take no bytes, so the data's length cannot expose an absurd count. The cap
    // does: 100 vertices allow at most 400 such indices.
    if (m_Triangles.m_BitSize == 0 && m_Triangles.m_NumItems > kZeroBitIndicesPerVertex * n)
        return false;
    return m_FloatColors.m_NumItems == 0 || m_FloatColors.m_NumItems == 4 * n;
}

void CompressedMesh::Compress(const Mesh& mesh, const MeshCompressionBits& bits)
{
    Clear();
    const SharedMeshData& data = mesh.GetSharedData();
    const VertexData& vertices = data.vertexData;
    const uint32_t n = vertices.GetVertexCount();
    const int32_t count = static_cast<int32_t>(n);
    dynamic_array<float> floats(MemLabel::TempAlloc);

    if (vertices.HasChannel(kShaderChannelVertex))
    {
        ReadFloats(mesh, kShaderChannelVertex, 3, floats);
        m_Vertices.PackFloats(floats.data(), 3, 3 * sizeof(float), count, bits.positions, false);
    }
    m_Triangles.PackInts(data.GetIndices(), data.GetIndexCount());

    dynamic_array<float> uvs(MemLabel::TempAlloc);
    for (int32_t set = 0; set < 4; ++set)
    {
        const int32_t channel = kShaderChannelTexCoord0 + set;
        if (!vertices.HasChannel(channel))
            continue;
        const uint8_t dimension = std::clamp<uint8_t>(vertices.GetChannel(channel).dimension, 1, 4);
        // Each set owns four bits: bit 2 says it is present and the low two hold its dimension
        // less one. Set 0 with two floats gives 5, set 1 with three gives 6, together 0x65.
        m_UVInfo |= (4u | (dimension - 1u)) << (4 * set);
        ReadFloats(mesh, channel, dimension, floats);
        for (float value : floats)
            uvs.push_back(value);
    }
    // All sets are packed as one long chunk and share a single range and width. A set with a large
    // span therefore sets the start and the step for the others too.
    if (!uvs.empty())
        m_UV.PackFloats(uvs.data(), static_cast<int32_t>(uvs.size()), 0, 1, bits.uvs, true);

    dynamic_array<uint32_t> signs(MemLabel::TempAlloc);
    if (vertices.HasChannel(kShaderChannelNormal) && n != 0)
    {
        ReadFloats(mesh, kShaderChannelNormal, 3, floats);
        // Takes two floats out of every three: x and y are quantized and z is skipped, leaving
        // only its sign. A z of exactly 0 gets sign bit 0, as negative ones do.
        m_Normals.PackFloats(floats.data(), 2, 3 * sizeof(float), count, bits.normals, false);
        signs.resize_uninitialized(n);
        for (uint32_t i = 0; i < n; ++i)
            signs[i] = floats[3 * i + 2] > 0.0f ? 1 : 0;
        m_NormalSigns.PackInts(signs.data(), signs.size());
    }
    if (vertices.HasChannel(kShaderChannelTangent) && n != 0)
    {
        ReadFloats(mesh, kShaderChannelTangent, 4, floats);
        m_Tangents.PackFloats(floats.data(), 2, 4 * sizeof(float), count, bits.normals, false);
        signs.resize_uninitialized(2 * static_cast<size_t>(n));
        for (uint32_t i = 0; i < n; ++i)
        {
            // Two signs per vertex, interleaved: z first, then w. Decompress reads them in this
            // order, and a w of 0 comes back as -1.
            signs[2 * i] = floats[4 * i + 2] > 0.0f ? 1 : 0;
            signs[2 * i + 1] = floats[4 * i + 3] > 0.0f ? 1 : 0;
        }
        m_TangentSigns.PackInts(signs.data(), signs.size());
    }
    if (vertices.HasChannel(kShaderChannelColor) && n != 0)
    {
        floats.resize_uninitialized(4 * static_cast<size_t>(n));
        mesh.GetColors(floats.data());
        m_FloatColors.PackFloats(floats.data(), 4, 4 * sizeof(float), count, bits.colors, false);
    }

    if (!data.skin.empty())
    {
        dynamic_array<uint32_t> weights(MemLabel::TempAlloc);
        dynamic_array<uint32_t> bones(MemLabel::TempAlloc);
        for (const BoneInfluence& influence : data.skin)
        {
            // Finds the last slot in use, so that zeros between used slots are still written and
            // the bones keep their places.
            int32_t last = 0;
            for (int32_t j = 0; j < 4; ++j)
            {
                if (influence.weight[j] != 0.0f)
                    last = j;
            }
            uint32_t sum = 0;
            int32_t written = 0;
            // Stores weights in units of 1/31 until they add up to 31 or three are written; that
            // total is what tells the reader where a vertex ends. Weights 0.4, 0.3, 0.2 and 0.1
            // become 12, 9 and 6, a sum of 27.
            for (int32_t j = 0; j <= last && j < 3 && sum <= 30; ++j)
            {
                const uint32_t value = static_cast<uint32_t>(std::clamp(influence.weight[j], 0.0f, 1.0f) * 31.0f);
                weights.push_back(value);
                bones.push_back(static_cast<uint32_t>(influence.boneIndex[j]));
                sum += value;
                ++written;
            }
            // A fourth weight is never stored, only its bone: the reader derives it as 31 minus
            // the sum, here 4.
            if (last == 3 && sum <= 30)
                bones.push_back(static_cast<uint32_t>(influence.boneIndex[3]));
            else if (sum <= 30 && written > 0)
                weights.back() += 31 - sum;
        }
        m_Weights.PackInts(weights.data(), weights.size());
        m_BoneIndices.PackInts(bones.data(), bones.size());
    }
}

// Replaces the mesh's indices, vertices and skin with the payload's. The validity and vertex count
// checks come before the first change, so a payload they refuse leaves the mesh as it was.
void CompressedMesh::Decompress(Mesh& mesh) const
{
    if (!IsValid())
    {
        LogMessage("Corrupt compressed mesh", 0, __FILE__, __LINE__, kLogModeError, mesh.GetInstanceID());
        return;
    }
    const uint32_t n = m_Vertices.m_NumItems / 3;
    if (n > Mesh::kMaxVertexCount)
    {
        LogMessage("Corrupt compressed mesh", 0, __FILE__, __LINE__, kLogModeError, mesh.GetInstanceID());
        return;
    }
    // Must precede taking the reference below, so that the writes go to data of this mesh alone
    // and not to data shared with another.
    mesh.UnshareMeshData();
    SharedMeshData& data = *mesh.m_SharedData;

    // Every channel below is written from the payload: emptying the vertices
    // first spares converting the old contents into the new layout.
    const uint32_t noStreams[kMaxVertexStreams] = {0, 0, 0, 0};
    mesh.ResizeVerticesWithFormats(0, 0, 0, kDefaultChannelFormats, noStreams);

    // Two bytes per index, and the room must exist before UnpackInts writes into it.
    data.indexBuffer.resize_initialized(static_cast<size_t>(m_Triangles.m_NumItems) * 2, 0);
    m_Triangles.UnpackInts(data.GetIndices());

    ChannelFormat formats[kShaderChannelCount];
    std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
    uint32_t channels = 0;
    if (m_Vertices.m_NumItems != 0)
        channels |= 1u << kShaderChannelVertex;
    if (m_Normals.m_NumItems != 0)
        channels |= 1u << kShaderChannelNormal;
    if (m_UVInfo != 0)
    {
        for (int32_t set = 0; set < 4; ++set)
        {
            // The inverse of the packing in Compress: a group of 6 means present with three
            // floats.
            const uint32_t group = (m_UVInfo >> (4 * set)) & 0xF;
            if ((group & 4) == 0)
                continue;
            channels |= 1u << (kShaderChannelTexCoord0 + set);
            formats[kShaderChannelTexCoord0 + set] = {kChannelFormatFloat, static_cast<uint8_t>((group & 3) + 1)};
        }
    }
    else if (m_UV.m_NumItems != 0)
    {
        // Without set descriptions the uvs count as two-float sets. Four items per vertex mean two
        // such sets, stored one after the other.
        channels |= 1u << kShaderChannelTexCoord0;
        formats[kShaderChannelTexCoord0] = {kChannelFormatFloat, 2};
        if (m_UV.m_NumItems == 4ull * n)
        {
            channels |= 1u << kShaderChannelTexCoord1;
            formats[kShaderChannelTexCoord1] = {kChannelFormatFloat, 2};
        }
    }
    if (m_Tangents.m_NumItems != 0)
        channels |= 1u << kShaderChannelTangent;
    if (m_FloatColors.m_NumItems != 0)
    {
        // Byte colours can only hold 0 to 1, so a range that reaches beyond keeps full floats.
        const bool outside = m_FloatColors.m_Start < 0.0f || m_FloatColors.m_Start + m_FloatColors.m_Range > 1.0f;
        formats[kShaderChannelColor] = {outside ? kChannelFormatFloat : kChannelFormatColor, 4};
    }
    if (m_FloatColors.m_NumItems != 0)
        channels |= 1u << kShaderChannelColor;

    // Puts all channels into stream 0, which the prefetching below relies on when it uses that
    // stream's stride for the whole block.
    const uint32_t masks[kMaxVertexStreams] = {kShaderChannelsAll, 0, 0, 0};
    mesh.ResizeVerticesWithFormats(n, channels, channels, formats, masks);
    mesh.m_MeshFlags &= static_cast<uint8_t>(~Mesh::kColorsInDeviceOrder);
    VertexData& vertices = data.vertexData;
    // If the resize did not give the requested vertices, decoding would write to memory that is
    // not there.
    if (vertices.GetVertexCount() != n || (n != 0 && vertices.GetData() == nullptr))
        return;

    // A block of vertices at a time through every channel, so each part of
    // the vertex block is written while it is in the cache.
    StrideIterator uvOut[4] = {};
    int32_t uvDimension[4] = {};
    for (int32_t set = 0; set < 4; ++set)
    {
        const int32_t channel = kShaderChannelTexCoord0 + set;
        if (vertices.HasChannel(channel))
        {
            uvOut[set] = vertices.MakeChannelIterator(channel, 0);
            uvDimension[set] = vertices.GetChannel(channel).dimension;
        }
    }
    // Normals and tangents: (x, y) pairs and signs per vertex; the first sign
    // gives z's, a tangent's second its w (IsValid holds the pairs' and
    // signs' counts to the vertices).
    const auto decodeDirections =
        [&](const PackedBitVector& values, BitCursor& signs, const StrideIterator& it, bool withW, uint32_t first, uint32_t count)
    {
        const uint32_t signsPerVertex = withW ? 2 : 1;
        float pairs[2 * kVertexBlock];
        float z[kVertexBlock];
        uint32_t signBits[2 * kVertexBlock];
        // The pairs are found by item index, but the sign cursor is shared by reference and simply
        // moves on. The blocks must therefore be decoded in order, each exactly once.
        values.UnpackFloats(pairs, 2, 2 * sizeof(float), static_cast<int32_t>(2 * first), static_cast<int32_t>(count));
        signs.NextItems(signBits, signsPerVertex * count);
        CompleteDirections(pairs, z, count);
        uint8_t* target = it.pointer + static_cast<size_t>(first) * it.stride;
        for (uint32_t i = 0; i < count; ++i, target += it.stride)
        {
            const uint32_t* sign = &signBits[signsPerVertex * i];
            // CompleteDirections yields z as zero or positive, so the stored sign is applied here.
            // It goes to byte 8, after the two floats of x and y.
            const float signedZ = sign[0] == 0 ? -z[i] : z[i];
            std::memcpy(target, &pairs[2 * i], 2 * sizeof(float));
            std::memcpy(target + 8, &signedZ, sizeof(float));
            if (withW)
            {
                const float w = sign[1] != 0 ? 1.0f : -1.0f;
                std::memcpy(target + 12, &w, sizeof(float));
            }
        }
    };
    const bool hasPositions = vertices.HasChannel(kShaderChannelVertex);
    const bool hasNormals = vertices.HasChannel(kShaderChannelNormal);
    const bool hasTangents = vertices.HasChannel(kShaderChannelTangent);
    const StrideIterator positionOut = hasPositions ? vertices.MakeChannelIterator(kShaderChannelVertex, 0) : StrideIterator{};
    const StrideIterator normalOut = hasNormals ? vertices.MakeChannelIterator(kShaderChannelNormal, 0) : StrideIterator{};
    const StrideIterator tangentOut = hasTangents ? vertices.MakeChannelIterator(kShaderChannelTangent, 0) : StrideIterator{};
    BitCursor normalSigns(m_NormalSigns.m_Data, m_NormalSigns.m_BitSize, 0);
    BitCursor tangentSigns(m_TangentSigns.m_Data, m_TangentSigns.m_BitSize, 0);
    // One stream holds every channel: the next block's bytes are fetched for
    // writing while this one is decoded.
    uint8_t* const block = vertices.GetData();
    const size_t blockBytes = static_cast<size_t>(kVertexBlock) * vertices.GetStream(0).stride;
    const size_t dataSize = vertices.GetDataSize();
    for (uint32_t first = 0; first < n; first += kVertexBlock)
    {
        const uint32_t count = std::min(kVertexBlock, n - first);
        const size_t next = (static_cast<size_t>(first) + kVertexBlock) * vertices.GetStream(0).stride;
        // Touches one address per 64 bytes, and stops at the end of the data for the last blocks.
        for (size_t at = next; at < next + blockBytes && at < dataSize; at += 64)
            __builtin_prefetch(block + at, 1);
        if (hasPositions)
            m_Vertices.UnpackFloats(reinterpret_cast<float*>(positionOut.pointer + static_cast<size_t>(first) * positionOut.stride), 3,
                                    positionOut.stride, static_cast<int32_t>(3 * first), static_cast<int32_t>(count));
        // The item at which the current set begins. With 1000 vertices and sets of two and three
        // floats, set 1 begins at item 2000, so its block at vertex 128 starts at 2000 + 384 =
        // 2384.
        uint32_t uvItem = 0;
        for (int32_t set = 0; set < 4; ++set)
        {
            if (uvDimension[set] == 0)
                continue;
            const uint32_t dimension = static_cast<uint32_t>(uvDimension[set]);
            m_UV.UnpackFloats(reinterpret_cast<float*>(uvOut[set].pointer + static_cast<size_t>(first) * uvOut[set].stride),
                              static_cast<int32_t>(dimension), uvOut[set].stride, static_cast<int32_t>(uvItem + dimension * first),
                              static_cast<int32_t>(count));
            uvItem += dimension * n;
        }
        if (hasNormals)
            decodeDirections(m_Normals, normalSigns, normalOut, false, first, count);
        if (hasTangents)
            decodeDirections(m_Tangents, tangentSigns, tangentOut, true, first, count);
    }
    if (n != 0 && vertices.HasChannel(kShaderChannelColor))
    {
        // Colours are decoded in one go after the blocks, because they may still have to be turned
        // into bytes and so cannot be unpacked straight into the vertices.
        dynamic_array<float> colors(MemLabel::TempAlloc);
        colors.resize_initialized(4 * static_cast<size_t>(n), 0.0f);
        m_FloatColors.UnpackFloats(colors.data(), 4, 4 * sizeof(float), 0, static_cast<int32_t>(n));
        const StrideIterator it = vertices.MakeChannelIterator(kShaderChannelColor, 0);
        const bool asBytes = vertices.GetChannel(kShaderChannelColor).format == kChannelFormatColor;
        for (uint32_t i = 0; i < n; ++i)
        {
            uint8_t* target = it.pointer + static_cast<size_t>(i) * it.stride;
            if (!asBytes)
            {
                std::memcpy(target, &colors[4 * i], 4 * sizeof(float));
                continue;
            }
            // Device order and stored order are the same bytes here.
            for (int32_t c = 0; c < 4; ++c)
                target[c] = static_cast<uint8_t>(UnitOrZero(colors[4 * i + c]) * 255.0f + 0.5f);
        }
    }

    // Cleared even when the payload has no weights, so that the old skin does not stay on the new
    // vertices.
    data.skin.clear();
    if (m_Weights.m_NumItems != 0)
    {
        // A vertex takes at most four weights and four bone indices; items past
        // that are never read, and zero-bit items cost no stored bytes, so
        // the counts alone may claim billions.
        const uint32_t most = kInfluencesPerVertex * n;
        dynamic_array<uint32_t> weights(MemLabel::TempAlloc);
        dynamic_array<uint32_t> bones(MemLabel::TempAlloc);
        weights.resize_initialized(std::min(m_Weights.m_NumItems, most), 0);
        bones.resize_initialized(std::min(m_BoneIndices.m_NumItems, most), 0);
        m_Weights.UnpackInts(weights.data(), most);
        m_BoneIndices.UnpackInts(bones.data(), most);
        data.skin.resize_initialized(n, BoneInfluence{});
        size_t k = 0;
        size_t m = 0;
        // Bones missing at the end of the stream become index 0.
        const auto nextBone = [&]() { return m < bones.size() ? static_cast<int32_t>(bones[m++]) : 0; };
        // Stops at n vertices and at the end of either stream, whatever they claim.
        for (uint32_t vertex = 0; vertex < n && k < weights.size(); ++vertex)
        {
            BoneInfluence& influence = data.skin[vertex];
            uint32_t sum = 0;
            for (int32_t j = 0; j < 3; ++j)
            {
                // Reads weights until they reach 31. For 12, 9 and 6 the sum is 27 after three, so
                // the fourth weight becomes 4/31. A vertex that stops earlier keeps the zeros its
                // remaining slots were initialized with.
                const uint32_t raw = k < weights.size() ? weights[k++] : 0;
                influence.weight[j] = static_cast<float>(static_cast<double>(raw) / 31.0);
                influence.boneIndex[j] = nextBone();
                sum += raw;
                if (sum >= 31)
                    break;
                if (j == 2)
                {
                    influence.weight[3] = static_cast<float>(static_cast<double>(31 - sum) / 31.0);
                    influence.boneIndex[3] = nextBone();
                }
            }
        }
    }
    // Whatever was derived from the old skin no longer applies, so the caches and the highest bone
    // index are reset, and both vertex and index data are marked as changed.
    mesh.ClearSkinCaches();
    mesh.m_MaxBoneIndex = -1;
    mesh.m_MeshFlags |= Mesh::kVertexDataDirty | Mesh::kIndexDataDirty;
}
