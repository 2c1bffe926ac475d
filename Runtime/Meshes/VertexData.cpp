/*
 * Lays out vertex channels in interleaved streams inside one block and carries their contents over
 * when the layout changes. UpdateStreams computes offsets, strides and sizes but allocates
 * nothing, so its callers handle the block themselves. Resize and the copying constructor then
 * move contents by plain copy or through ConvertVertexFormats. Stored data is read in two steps
 * that must run in order: ApplyStoredLayout sets the layout, and PrepareStoredBlock checks the
 * stored size against it and returns the memory to fill. SingleChannelStreamInfo presents a
 * caller's buffer as vertex data, so the same conversion can write there.
 */
#include "Runtime/Meshes/VertexData.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/HalfFloat.h"
#include "Runtime/Strings/Format.h"

namespace
{
// Extra zeroed bytes behind the vertices in the blocks allocated here. They are not part of
// m_DataSize.
constexpr size_t kVertexBlockPadding = 16;
constexpr size_t kVertexBlockAlignment = 32;
// The largest size a layout may reach. Sums are made in 64 bits and compared with this before they
// are narrowed to 32.
constexpr uint64_t kMaxVertexDataSize = 0x7FFFFFFFu;
// 1.0 as a 16-bit float: sign 0, exponent bits 15, fraction 0.
constexpr uint16_t kHalfOne = 0x3C00;

// Returns null when the allocation fails. The zeroing is relied on: channels that are new, or that
// have no conversion rule, are not written afterwards and have to read as 0.
uint8_t* AllocateZeroedVertexBlock(uint64_t dataSize)
{
    const size_t bytes = static_cast<size_t>(dataSize) + kVertexBlockPadding;
    void* block = MallocWithLabel(bytes, kVertexBlockAlignment, MemLabel::VertexData, kAllocateOptionsNone, __FILE__, __LINE__);
    if (block != nullptr)
        std::memset(block, 0, bytes);
    return static_cast<uint8_t*>(block);
}

// The size of one vertex's share of the channel: three floats give 12, and a dimension of 0 gives
// 0.
uint32_t ChannelBytes(const ChannelInfo& info)
{
    return GetVertexFormatSize(info.format) * info.dimension;
}

// Vertex counts are not compared, but stream offsets are, and these can move with the count. With
// two streams of stride 12, going from 3 to 4 vertices leaves stream 1 at 48 and the layouts are
// equal, while 5 vertices move it to 64 and they differ.
bool SameLayout(const VertexChannelLayout& a, const StreamInfo* streamsA, const VertexChannelLayout& b, const StreamInfo* streamsB)
{
    if (std::memcmp(&a, &b, sizeof(VertexChannelLayout)) != 0)
        return false;
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        if (streamsA[s].channelMask != streamsB[s].channelMask || streamsA[s].offset != streamsB[s].offset ||
            streamsA[s].stride != streamsB[s].stride)
            return false;
    }
    return true;
}

// Straight copies by the channel's byte count, so the common sizes run
// without a per-vertex length.
template <size_t Bytes> void CopyFixedChannel(const uint8_t* src, uint32_t srcStride, uint8_t* dst, uint32_t dstStride, uint32_t count)
{
    for (uint32_t v = 0; v < count; ++v, src += srcStride, dst += dstStride)
        std::memcpy(dst, src, Bytes);
}

// For channels of the same format, whose dimensions may differ. Two floats going to three copy 8
// bytes and clear 4; three going to two copy 8 and drop the rest.
void CopyChannelBytes(const uint8_t* src, uint32_t srcStride, uint32_t srcBytes, uint8_t* dst, uint32_t dstStride, uint32_t dstBytes,
                      uint32_t count)
{
    const uint32_t bytes = std::min(srcBytes, dstBytes);
    switch (bytes)
    {
    case 4:
        CopyFixedChannel<4>(src, srcStride, dst, dstStride, count);
        break;
    case 8:
        CopyFixedChannel<8>(src, srcStride, dst, dstStride, count);
        break;
    case 12:
        CopyFixedChannel<12>(src, srcStride, dst, dstStride, count);
        break;
    // Takes the remaining sizes, such as 16 bytes for four floats or 6 for three halves.
    default:
        for (uint32_t v = 0; v < count; ++v)
            std::memcpy(dst + static_cast<size_t>(v) * dstStride, src + static_cast<size_t>(v) * srcStride, bytes);
        break;
    }
    // The tail has to be cleared here because the destination can be a caller's buffer, whose
    // earlier contents are unknown.
    if (dstBytes > bytes)
    {
        for (uint32_t v = 0; v < count; ++v)
            std::memset(dst + static_cast<size_t>(v) * dstStride + bytes, 0, dstBytes - bytes);
    }
}

// Turns the two run-time component counts into template arguments: Run selects the destination
// dimension, RunDimension the number of converted components, and RunFixed does the loop over the
// vertices.
template <class Src, class Dst> struct ChannelConversion
{
    const uint8_t* src;
    uint32_t srcStride;
    uint8_t* dst;
    uint32_t dstStride;
    uint32_t count;
    // The smaller of the source and destination dimensions. Components from here up to
    // dstDimension are filled instead of converted.
    uint32_t converted;
    uint32_t dstDimension;
    // Component 3 of a position gets the format's one, everything else 0.
    bool positionW;
    // The value 1 as the destination format encodes it: 1.0f, 255, 127 or 0x3C00.
    Dst one;

    // Components go one by one through memcpy, which compiles to plain loads
    // and stores; the component counts are compile-time constants, so there
    // is no per-vertex branch on the format or the dimension.
    template <uint32_t Converted, uint32_t Dimension, class Convert> void RunFixed(Convert convert) const
    {
        for (uint32_t v = 0; v < count; ++v)
        {
            // The index is widened before the multiplication, since the product could pass 32
            // bits.
            const uint8_t* in = src + static_cast<size_t>(v) * srcStride;
            uint8_t* out = dst + static_cast<size_t>(v) * dstStride;
            for (uint32_t c = 0; c < Converted; ++c)
            {
                Src value;
                std::memcpy(&value, in + c * sizeof(Src), sizeof(Src));
                const Dst result = convert(value);
                std::memcpy(out + c * sizeof(Dst), &result, sizeof(Dst));
            }
            // A position of 2 components going to 4 gets 0 for component 2 and one for component
            // 3.
            for (uint32_t c = Converted; c < Dimension; ++c)
            {
                const Dst fill = positionW && c == 3 ? one : Dst{};
                std::memcpy(out + c * sizeof(Dst), &fill, sizeof(Dst));
            }
        }
    }

    // The smaller-of expressions matter at compile time. Each case is instantiated for each
    // Dimension, and without them RunFixed<3, 2> would exist with code writing a third component
    // past the channel.
    template <uint32_t Dimension, class Convert> void RunDimension(Convert convert) const
    {
        switch (converted)
        {
        case 1:
            RunFixed<1, Dimension>(convert);
            break;
        case 2:
            RunFixed<(Dimension < 2 ? Dimension : 2), Dimension>(convert);
            break;
        case 3:
            RunFixed<(Dimension < 3 ? Dimension : 3), Dimension>(convert);
            break;
        case 4:
            RunFixed<(Dimension < 4 ? Dimension : 4), Dimension>(convert);
            break;
        // Nothing to convert, so the whole channel is filled.
        default:
            RunFixed<0, Dimension>(convert);
            break;
        }
    }

    template <class Convert> void Run(Convert convert) const
    {
        switch (dstDimension)
        {
        case 1:
            RunDimension<1>(convert);
            break;
        case 2:
            RunDimension<2>(convert);
            break;
        case 3:
            RunDimension<3>(convert);
            break;
        case 4:
            RunDimension<4>(convert);
            break;
        // Dimensions outside 1 to 4 write nothing; ConvertChannelFormats limits them to 4
        // beforehand.
        default:
            break;
        }
    }
};

template <class Src, class Dst, class Convert>
void ConvertChannel(const uint8_t* src, uint32_t srcStride, uint32_t srcDimension, uint8_t* dst, uint32_t dstStride, uint32_t dstDimension,
                    uint32_t count, bool positionW, Dst one, Convert convert)
{
    // An aggregate without field names, so the order here has to follow the declaration order in
    // ChannelConversion.
    const ChannelConversion<Src, Dst> conversion = {src,          srcStride, dst, dstStride, count, std::min(srcDimension, dstDimension),
                                                    dstDimension, positionW, one};
    conversion.Run(convert);
}

// False for a pair without a rule.
bool ConvertChannelFormats(const uint8_t* src, uint32_t srcStride, const ChannelInfo& from, uint8_t* dst, uint32_t dstStride,
                           const ChannelInfo& to, uint32_t count, bool position)
{
    // The dispatch in ChannelConversion covers at most 4 components.
    const uint32_t sd = std::min<uint32_t>(from.dimension, 4);
    const uint32_t dd = std::min<uint32_t>(to.dimension, 4);
    // Float is the hub: a pair has a rule when one side is Float and the other is Float16, Color
    // or Byte. Equal formats do not come here, since ConvertVertexFormats copies those directly.
    if (to.format == kChannelFormatFloat)
    {
        switch (from.format)
        {
        case kChannelFormatFloat16:
            ConvertChannel<uint16_t, float>(src, srcStride, sd, dst, dstStride, dd, count, position, 1.0f,
                                            [](uint16_t value) { return HalfToFloat(value); });
            return true;
        case kChannelFormatColor:
            // Unsigned and normalized: 0 becomes 0 and 255 becomes 1.
            ConvertChannel<uint8_t, float>(src, srcStride, sd, dst, dstStride, dd, count, position, 1.0f,
                                           [](uint8_t value) { return static_cast<float>(value) / 255.0f; });
            return true;
        case kChannelFormatByte:
            // Signed and normalized by 127, so 0 is represented exactly and 127 and -127 map to
            // about 1 and -1.
            ConvertChannel<int8_t, float>(src, srcStride, sd, dst, dstStride, dd, count, position, 1.0f,
                                          [](int8_t value) { return static_cast<float>(value) * (1.0f / 127.0f); });
            return true;
        default:
            return false;
        }
    }
    // Color to Byte, for example, ends here, and the destination is left untouched.
    if (from.format != kChannelFormatFloat)
        return false;
    switch (to.format)
    {
    case kChannelFormatColor:
        ConvertChannel<float, uint8_t>(src, srcStride, sd, dst, dstStride, dd, count, position, uint8_t{255},
                                       [](float value)
                                       {
                                           // The clamp has to come before the cast, because
                                           // converting a float outside the target's range to an
                                           // integer is undefined.
                                           const float clamped = std::clamp(value, 0.0f, 1.0f);
                                           // Adding 0.5 turns the truncating cast into rounding to
                                           // nearest: 0.5 gives 128.0 and is stored as 128.
                                           return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
                                       });
        return true;
    case kChannelFormatByte:
        ConvertChannel<float, int8_t>(src, srcStride, sd, dst, dstStride, dd, count, position, int8_t{127},
                                      [](float value)
                                      {
                                          const float clamped = std::clamp(value, -1.0f, 1.0f);
                                          // The floor is needed for negative values, which a cast
                                          // alone would round toward zero: -1 gives -126.5, which
                                          // has to become -127 and not -126.
                                          return static_cast<int8_t>(std::floor(clamped * 127.0f + 0.5f));
                                      });
        return true;
    case kChannelFormatFloat16:
        ConvertChannel<float, uint16_t>(src, srcStride, sd, dst, dstStride, dd, count, position, kHalfOne,
                                        [](float value) { return FloatToHalfFast(value); });
        return true;
    default:
        return false;
    }
}

// Reverses the bytes inside each component and leaves the order of the components alone.
template <size_t Bytes> void SwapComponents(uint8_t* pointer, uint32_t components)
{
    for (uint32_t c = 0; c < components; ++c, pointer += Bytes)
        std::reverse(pointer, pointer + Bytes);
}
} // namespace

// Copies the requested channels that the source really has, repacked without gaps for the others.
// When the source has no block, this object gets the layout and count but no block either; the
// same state results when the allocation fails.
VertexData::VertexData(const VertexData& source, uint32_t channels)
{
    ChannelFormat formats[kShaderChannelCount];
    uint32_t masks[kMaxVertexStreams];
    source.GetChannelFormats(formats);
    source.GetStreamMasks(masks);
    // The channels go in as added ones, since this object has no earlier layout from which their
    // formats could be kept.
    if (!UpdateStreams(source.m_VertexCount, channels & source.m_CurrentChannels, 0, masks, formats))
        return;
    if (m_VertexCount == 0 || source.m_Data == nullptr)
        return;
    if (!AllocateBlock(m_DataSize))
        return;
    // Both the size and the layout have to match before the block can be copied whole. With a
    // channel left out, strides and offsets change and the channels are moved one by one.
    if (m_DataSize == source.m_DataSize && SameLayout(m_Channels, m_Streams, source.m_Channels, source.m_Streams))
        std::memcpy(m_Data, source.m_Data, m_DataSize);
    else
        ConvertVertexChannels(m_VertexCount, m_CurrentChannels, source, *this);
}

VertexData::~VertexData()
{
    FreeBlock();
}

// Forgets a borrowed block without freeing it. Ownership goes back to true so that a block
// allocated next is released in turn. Layout, count and size are not touched.
void VertexData::FreeBlock()
{
    if (m_Data != nullptr && m_OwnsData)
        FreeWithLabel(m_Data, MemLabel::VertexData);
    m_Data = nullptr;
    m_OwnsData = true;
}

// The previous block and its contents are gone even when the new allocation fails, so callers that
// need the old contents, like Resize, do not use this.
bool VertexData::AllocateBlock(uint64_t dataSize)
{
    FreeBlock();
    m_Data = AllocateZeroedVertexBlock(dataSize);
    return m_Data != nullptr;
}

// Rebuilds the channel table, streams and sizes for the given count. On success m_Data is not
// touched and may no longer fit the new layout, so the caller has to replace or release it. When
// the layout is too large, the block is freed, the object becomes empty and the result is false.
bool VertexData::UpdateStreams(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                               const uint32_t streamMasks[kMaxVertexStreams], const ChannelFormat formats[kShaderChannelCount])
{
    const uint32_t oldChannels = m_CurrentChannels;
    // Copied before the table is cleared, because kept channels take their format and dimension
    // from it.
    const VertexChannelLayout old = m_Channels;
    // Adding wins over removing. With old channels 0x05, add 0x02 and remove 0x04, the result is
    // 0x03.
    const uint32_t wanted = (addChannels | (oldChannels & ~removeChannels)) & kShaderChannelsAll;

    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    m_Channels = {};
    uint64_t offset = 0;
    bool fits = true;
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo();
        // A channel named by several stream masks goes to the first of them, and one named by none
        // is dropped from the layout.
        const uint32_t mask = wanted & streamMasks[s] & ~m_CurrentChannels;
        uint32_t placed = 0;
        uint32_t stride = 0;
        // Only the stream's channels are visited, lowest first.
        for (uint32_t rest = mask; rest != 0; rest &= rest - 1)
        {
            const int32_t channel = std::countr_zero(rest);
            const uint32_t bit = 1u << channel;
            // An added channel takes its format from the caller's table, even if it was present
            // before; a kept one retains its old format. The stream and offset are set below in
            // both cases.
            ChannelInfo info =
                (addChannels & bit) != 0 ? ChannelInfo{0, 0, formats[channel].format, formats[channel].dimension} : old.channels[channel];
            // A channel without components or of an unknown format has no bytes
            // and is not laid out.
            const uint32_t bytes = ChannelBytes(info);
            if (bytes == 0 || info.dimension > 4)
                continue;
            info.stream = static_cast<uint8_t>(s);
            // The offset is the stride so far. If that passes 255 the narrowing loses bits, but
            // the stride check after the loop then refuses the whole layout.
            info.offset = static_cast<uint8_t>(stride);
            m_Channels.channels[channel] = info;
            stride += bytes;
            placed |= bit;
        }
        // An empty stream keeps offset 0 and stride 0 and causes no alignment gap.
        if (placed == 0)
            continue;
        if (stride > 255)
        {
            fits = false;
            break;
        }
        m_CurrentChannels |= placed;
        // Rounds up to a multiple of 16: 36 becomes 48, and 48 stays. This happens before a stream
        // and not after the last one, so the total has no trailing padding.
        offset = (offset + 15) & ~uint64_t{15};
        stream.channelMask = placed;
        stream.offset = static_cast<uint32_t>(std::min<uint64_t>(offset, kMaxVertexDataSize));
        stream.stride = static_cast<uint8_t>(stride);
        m_VertexSize += stride;
        // The product is made in 64 bits, so a huge count cannot wrap around and pass the limit
        // check.
        offset += static_cast<uint64_t>(vertexCount) * stride;
        if (offset > kMaxVertexDataSize)
        {
            fits = false;
            break;
        }
    }
    // The refusal resets everything, as a partly built layout would describe bytes that do not
    // exist.
    if (!fits)
    {
        LogMessage(Format("Vertex data of %u vertices does not fit in 2147483647 bytes; the vertex data is left empty.", vertexCount), 0,
                   __FILE__, __LINE__, kLogModeError);
        FreeBlock();
        m_Channels = {};
        for (StreamInfo& stream : m_Streams)
            stream = StreamInfo();
        m_VertexSize = 0;
        m_CurrentChannels = 0;
        m_VertexCount = 0;
        m_DataSize = 0;
        m_Batchable = 1;
        return false;
    }
    m_DataSize = static_cast<uint32_t>(offset);
    // Has to come after the channel table is complete, because the answer is computed from it.
    m_Batchable = IsVertexLayoutBatchable(*this) ? 1 : 0;
    return true;
}

// Changes the count, the channels or their formats and carries over what both layouts share. An
// unchanged layout is reallocated in place; otherwise a new zeroed block is filled from the old
// one. With no vertices the block is freed and the layout stays. False means the layout was
// refused or no memory was available, and the old contents are gone in both cases.
bool VertexData::Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels, const uint32_t streamMasks[kMaxVertexStreams],
                        const ChannelFormat formats[kShaderChannelCount])
{
    // UpdateStreams overwrites these members, while the conversion later needs the old layout to
    // find the channels in the old block.
    const VertexChannelLayout oldChannels = m_Channels;
    StreamInfo oldStreams[kMaxVertexStreams];
    std::copy(m_Streams, m_Streams + kMaxVertexStreams, oldStreams);
    uint8_t* oldData = m_Data;
    const bool ownedOld = m_OwnsData;
    const uint32_t oldMask = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    const uint32_t oldDataSize = m_DataSize;

    // The old block is this object's until the new one holds its contents.
    m_Data = nullptr;
    m_OwnsData = true;
    const auto freeOld = [&]()
    {
        if (oldData != nullptr && ownedOld)
            FreeWithLabel(oldData, MemLabel::VertexData);
    };
    // As m_Data is already null, the refusal path inside UpdateStreams cannot free the old block,
    // and freeOld releases it exactly once.
    if (!UpdateStreams(vertexCount, addChannels, removeChannels, streamMasks, formats))
    {
        freeOld();
        return false;
    }
    if (m_VertexCount == 0)
    {
        freeOld();
        return true;
    }
    // A borrowed block must not be handed to the reallocation, so it takes the converting path
    // even when the layout is the same.
    if (oldData != nullptr && ownedOld && SameLayout(oldChannels, oldStreams, m_Channels, m_Streams))
    {
        void* grown = ReallocWithLabel(oldData, static_cast<size_t>(m_DataSize) + kVertexBlockPadding, kVertexBlockAlignment,
                                       MemLabel::VertexData, kAllocateOptionsNone, __FILE__, __LINE__);
        if (grown != nullptr)
        {
            m_Data = static_cast<uint8_t*>(grown);
            const size_t from = std::min<size_t>(oldDataSize, m_DataSize);
            // Clears from the smaller of the two sizes through the padding. Growing from 24 to 36
            // bytes clears bytes 24 to 51, which covers the new vertex and the new padding.
            std::memset(m_Data + from, 0, static_cast<size_t>(m_DataSize) + kVertexBlockPadding - from);
            return true;
        }
    }
    m_Data = AllocateZeroedVertexBlock(m_DataSize);
    if (oldData != nullptr && m_Data != nullptr)
    {
        // Handles the vertices and channels that exist on both sides. Channels that were just
        // added have no source and keep the zeros of the new block.
        ConvertVertexFormats(std::min(oldCount, m_VertexCount), oldMask & m_CurrentChannels, oldStreams, oldChannels, oldData, m_Streams,
                             m_Channels, m_Data);
    }
    // Has to wait until the conversion has read the old block.
    freeOld();
    return m_Data != nullptr;
}

// Gives the result of a resize to zero vertices without computing the layout again. The source's
// contents and count are not taken.
void VertexData::ResetToEmptyLayoutOf(const VertexData& source)
{
    FreeBlock();
    m_Channels = source.m_Channels;
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        m_Streams[s] = source.m_Streams[s];
        // Stream offsets depend on the vertex count, and with no vertices every stream starts at
        // 0.
        m_Streams[s].offset = 0;
    }
    m_VertexSize = source.m_VertexSize;
    m_CurrentChannels = source.m_CurrentChannels;
    m_VertexCount = 0;
    m_DataSize = 0;
    // Can be copied because it is derived from the channel table alone, which is the same here.
    m_Batchable = source.m_Batchable;
}

// Drops just the block. Count, size and layout stay as they were, so GetDataSize can be nonzero
// while GetData is null.
void VertexData::Deallocate()
{
    FreeBlock();
}

// Exchanges pointers, not vertices. m_OwnsData has to travel with m_Data, or a borrowed block
// could be freed and an owned one leaked.
void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_Batchable, other.m_Batchable);
    std::swap(m_OwnsData, other.m_OwnsData);
}

// Together with GetStreamMasks this yields the tables UpdateStreams takes, so a layout can be
// rebuilt for another count. Channels that are not present come out with dimension 0.
void VertexData::GetChannelFormats(ChannelFormat out[kShaderChannelCount]) const
{
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        out[channel] = {m_Channels.channels[channel].format, m_Channels.channels[channel].dimension};
}

void VertexData::GetStreamMasks(uint32_t out[kMaxVertexStreams]) const
{
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
        out[s] = m_Streams[s].channelMask;
}

// Gives a range of vertices its default contents: 0xFF in each byte of the colour, 0 in the other
// channels. Channels that are not in the mask or not present are skipped.
void VertexData::FillNewVertices(uint32_t firstVertex, uint32_t count, uint32_t channelMask)
{
    if (m_Data == nullptr || firstVertex >= m_VertexCount)
        return;
    // Comparing with the remaining count avoids the overflow that firstVertex + count could have.
    // The check above keeps the subtraction from going below zero.
    count = std::min(count, m_VertexCount - firstVertex);
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0 || !HasChannel(channel))
            continue;
        const StrideIterator it = MakeChannelIterator(channel, firstVertex);
        const uint32_t bytes = ChannelBytes(m_Channels.channels[channel]);
        const int value = channel == kShaderChannelColor ? 0xFF : 0;
        for (uint32_t v = 0; v < count; ++v)
            std::memset(it.pointer + static_cast<size_t>(v) * it.stride, value, bytes);
    }
}

// Reverses Float and Float16 components in place and leaves other formats alone. A second call
// restores the original bytes.
void VertexData::SwapEndianness()
{
    if (m_Data == nullptr)
        return;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (!HasChannel(channel))
            continue;
        const ChannelInfo& info = m_Channels.channels[channel];
        if (info.format != kChannelFormatFloat && info.format != kChannelFormatFloat16)
            continue;
        const StrideIterator it = MakeChannelIterator(channel, 0);
        for (uint32_t v = 0; v < m_VertexCount; ++v)
        {
            uint8_t* vertex = it.pointer + static_cast<size_t>(v) * it.stride;
            if (info.format == kChannelFormatFloat)
                SwapComponents<4>(vertex, info.dimension);
            else
                SwapComponents<2>(vertex, info.dimension);
        }
    }
}

// Writes entries for absent channels too, so the table has the full eight entries that
// ApplyStoredLayout takes over without remapping.
void VertexData::FillStoredChannels(StoredChannelInfo out[kShaderChannelCount]) const
{
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = m_Channels.channels[channel];
        out[channel] = {info.stream, info.offset, info.format, info.dimension};
    }
}

// Turns a stored channel table into a current layout. Just the format, dimension and stream of
// each channel are used, while offsets are computed anew by UpdateStreams. The stored mask counts
// only when no channel in the table has components. It allocates nothing; PrepareStoredBlock has
// to follow.
void VertexData::ApplyStoredLayout(uint32_t storedMask, uint32_t vertexCount, const StoredChannelInfo* stored, size_t storedCount)
{
    VertexChannelLayout channels = {};
    uint32_t mask = storedMask;
    const auto take = [&](int32_t channel, const StoredChannelInfo& from) {
        channels.channels[channel] = {from.stream, from.offset, from.format, from.dimension};
    };
    switch (storedCount)
    {
    case 0:
        // Before the channel table: bit 5 was the tangent.
        mask = (mask & 0x1Fu) | ((mask & 0x20u) != 0 ? 0x80u : 0u);
        break;
    case 6:
        for (int32_t channel = 0; channel < 5; ++channel)
            take(channel, stored[channel]);
        // In the table of six the first five channels have their present positions and the last
        // one is the tangent.
        take(kShaderChannelTangent, stored[5]);
        // These tables can give a Color colour the dimension 1 for the whole four-byte value,
        // while the dimension now counts single bytes.
        if (channels.channels[kShaderChannelColor].format == kChannelFormatColor)
            channels.channels[kShaderChannelColor].dimension = 4;
        break;
    case 8:
        for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
            take(channel, stored[channel]);
        break;
    // With an empty table and a mask of 0, the result is a layout without channels.
    default:
        LogMessage("Unknown shader channel count", 0, __FILE__, __LINE__, kLogModeError);
        mask = 0;
        break;
    }

    // A channel naming a format, dimension or stream that does not exist makes
    // the whole table unusable: its offsets could not be trusted either.
    for (const ChannelInfo& info : channels.channels)
    {
        // Entries with dimension 0 are unused, so their other fields are not checked.
        if (info.dimension != 0 && (info.format > kChannelFormatUInt32 || info.dimension > 4 || info.stream >= kMaxVertexStreams))
        {
            m_ReadRefused = true;
            channels = {};
            mask = 0;
            vertexCount = 0;
            break;
        }
    }

    uint32_t present = 0;
    uint32_t streamMasks[kMaxVertexStreams] = {};
    ChannelFormat formats[kShaderChannelCount];
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = channels.channels[channel];
        formats[channel] = {info.format, info.dimension};
        // A stream index past the four streams names no stream: the channel goes.
        if (info.dimension == 0 || info.stream >= kMaxVertexStreams)
            continue;
        present |= 1u << channel;
        streamMasks[info.stream] |= 1u << channel;
    }
    // The remove mask is the complement of the added channels, so nothing of an earlier layout
    // remains. With no channel in the table, the default formats and streams apply to the channels
    // in the mask.
    if (present != 0)
        UpdateStreams(vertexCount, present, ~present, streamMasks, formats);
    else
        UpdateStreams(vertexCount, mask, ~mask, kDefaultStreamMasks, kDefaultChannelFormats);
}

// Returns the memory the stored bytes are to be read into, or null when there is nothing to read,
// the size is refused or the allocation fails. It relies on the m_DataSize that ApplyStoredLayout
// has just computed.
uint8_t* VertexData::PrepareStoredBlock(uint32_t storedSize)
{
    FreeBlock();
    // Vertices without a single channel have no bytes to back their count, which
    // would size the default streams a draw adds.
    if (m_CurrentChannels == 0)
        m_VertexCount = 0;
    // No bytes were stored, so the layout stays, along with the count if there is a channel, but
    // without a block.
    if (storedSize == 0)
    {
        m_DataSize = 0;
        return nullptr;
    }
    // A block of another size than its layout would let channel reads run past
    // it (or leave bytes nobody places): the vertex data stays empty.
    const uint64_t layoutSize = m_DataSize;
    // Two vertices with a float position need 24 bytes, so a stored size of 20 or 40 is refused.
    if (storedSize != layoutSize)
    {
        m_ReadRefused = true;
        // Removes every channel and sets the count to 0, so later reads find no channel to follow.
        UpdateStreams(0, 0, kShaderChannelsAll, kDefaultStreamMasks, kDefaultChannelFormats);
        return nullptr;
    }
    if (!AllocateBlock(layoutSize))
        return nullptr;
    return m_Data;
}

// Detaches the view. The viewed memory is not freed, because Init marked it as not owned.
void SingleChannelStreamInfo::Clear()
{
    m_View.FreeBlock();
    m_View.m_Channels = {};
    for (StreamInfo& stream : m_View.m_Streams)
        stream = StreamInfo();
    m_View.m_VertexSize = 0;
    m_View.m_CurrentChannels = 0;
    m_View.m_VertexCount = 0;
    m_View.m_DataSize = 0;
}

// Describes the caller's memory as one stream holding one tightly packed channel. The buffer needs
// vertexCount * stride bytes, for example 32 for two vertices of 4 floats, and has to stay valid
// as long as the view is used.
void SingleChannelStreamInfo::Init(void* data, uint32_t vertexCount, int32_t channel, ChannelFormat format)
{
    // Removes what an earlier Init left, since just one channel entry and one stream are written
    // below.
    Clear();
    const uint32_t stride = GetVertexFormatSize(format.format) * format.dimension;
    m_View.m_Channels.channels[channel] = {0, 0, format.format, format.dimension};
    m_View.m_Streams[0] = {1u << channel, 0, static_cast<uint8_t>(stride)};
    m_View.m_VertexSize = stride;
    m_View.m_CurrentChannels = 1u << channel;
    m_View.m_VertexCount = vertexCount;
    m_View.m_DataSize = vertexCount * stride;
    m_View.m_Data = static_cast<uint8_t*>(data);
    // Keeps FreeBlock from releasing memory that belongs to the caller.
    m_View.m_OwnsData = false;
}

// Moves the channels in the mask from one layout to another. Both blocks must hold at least
// vertexCount vertices and must not overlap. Null blocks or a zero count do nothing.
void ConvertVertexFormats(uint32_t vertexCount, uint32_t channelMask, const StreamInfo srcStreams[kMaxVertexStreams],
                          const VertexChannelLayout& srcChannels, const uint8_t* srcData, const StreamInfo dstStreams[kMaxVertexStreams],
                          const VertexChannelLayout& dstChannels, uint8_t* dstData)
{
    if (srcData == nullptr || dstData == nullptr || vertexCount == 0)
        return;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        const ChannelInfo& from = srcChannels.channels[channel];
        const ChannelInfo& to = dstChannels.channels[channel];
        // A channel without components on one side has nothing to read or nowhere to be written.
        if (from.dimension == 0 || to.dimension == 0)
            continue;
        const StreamInfo& srcStream = srcStreams[from.stream];
        const StreamInfo& dstStream = dstStreams[to.stream];
        const uint8_t* src = srcData + srcStream.offset + from.offset;
        uint8_t* dst = dstData + dstStream.offset + to.offset;
        // Equal formats need no arithmetic, so the bytes are copied and the dimensions may still
        // differ.
        if (from.format == to.format)
        {
            CopyChannelBytes(src, srcStream.stride, ChannelBytes(from), dst, dstStream.stride, ChannelBytes(to), vertexCount);
            continue;
        }
        // Just the position channel has its fourth component filled with one. For a pair without a
        // rule the error is logged, the destination channel keeps its bytes and the loop goes on
        // with the next channel.
        if (!ConvertChannelFormats(src, srcStream.stride, from, dst, dstStream.stride, to, vertexCount, channel == kShaderChannelVertex))
            LogMessage("Unsupported conversion of vertex formats", 0, __FILE__, __LINE__, kLogModeError);
    }
}

// The destination must already have its layout and block; nothing is allocated or resized here.
void ConvertVertexChannels(uint32_t vertexCount, uint32_t channelMask, const VertexData& source, VertexData& destination)
{
    StreamInfo srcStreams[kMaxVertexStreams];
    StreamInfo dstStreams[kMaxVertexStreams];
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        srcStreams[s] = source.GetStream(s);
        dstStreams[s] = destination.GetStream(s);
    }
    ConvertVertexFormats(vertexCount, channelMask, srcStreams, source.GetChannels(), source.GetData(), dstStreams,
                         destination.GetChannels(), destination.GetData());
}

// Depends on the channel table alone, not on the count or the contents.
bool IsVertexLayoutBatchable(const VertexData& vertexData)
{
    return IsBatchableVertexLayout(vertexData.GetChannels());
}

// Writes one channel, tightly packed in the wanted format, to the caller's buffer, which has to
// hold count * component size * dimension bytes.
void ReadVertexChannel(const VertexData& vertices, int32_t channel, ChannelFormat format, void* out)
{
    const uint32_t count = vertices.GetVertexCount();
    // Cleared first, so an absent channel, missing data or a pair without a conversion rule leaves
    // zeros in the output.
    std::memset(out, 0, static_cast<size_t>(count) * GetVertexFormatSize(format.format) * format.dimension);
    if (!vertices.HasChannel(channel) || vertices.GetData() == nullptr)
        return;
    SingleChannelStreamInfo view;
    view.Init(out, count, channel, format);
    ConvertVertexChannels(count, 1u << channel, vertices, view.Get());
}
