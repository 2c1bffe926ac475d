// Vertex data: the layout rule, resizing and its in-place path, the channel
// conversions, fills and swaps, and the stored form with the channel tables of
// older files.
#include "Runtime/Meshes/VertexData.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Math/HalfFloat.h"
#include "Runtime/Serialize/Tests/Common/SerializeTestSupport.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Stream 0 accepts all eight channel bits, so a layout built with this has one interleaved stream
// and its offsets are easy to work out by hand.
const uint32_t kStream0Only[kMaxVertexStreams] = {0xFF, 0, 0, 0};

// Channels are added to whatever the data already holds, because the remove mask passed on is 0,
// and formats apply just to the added ones. EXPECT_TRUE is used because the ASSERT macros cannot
// return from a function with a result.
VertexData& Laid(VertexData& data, uint32_t count, uint32_t channels, const uint32_t masks[kMaxVertexStreams] = kStream0Only,
                 const ChannelFormat* formats = kDefaultChannelFormats)
{
    EXPECT_TRUE(data.Resize(count, channels, 0, masks, formats));
    return data;
}

// Reads the raw stored values in vertex order, without conversion, so T has to match the channel's
// stored component type. A channel that is not present gives an empty vector, which then fails the
// comparison in the test.
template <class T> std::vector<T> Channel(const VertexData& data, int32_t channel, uint32_t components)
{
    std::vector<T> values;
    const StrideIterator it = data.MakeChannelIterator(channel, 0);
    for (uint32_t v = 0; v < data.GetVertexCount() && it.pointer != nullptr; ++v)
    {
        for (uint32_t c = 0; c < components; ++c)
        {
            T value;
            // The copy goes through memcpy because an interleaved component need not be aligned
            // for T.
            std::memcpy(&value, it.pointer + static_cast<size_t>(v) * it.stride + c * sizeof(T), sizeof(T));
            values.push_back(value);
        }
    }
    return values;
}

// The values are packed per vertex: with 3 components, value 4 goes to vertex 1, component 1. The
// channel has to be in Float format and the data must have room for the values. A failed ASSERT
// leaves just this helper, and the calling test goes on.
void WriteFloats(VertexData& data, int32_t channel, const std::vector<float>& values, uint32_t components)
{
    const StrideIterator it = data.MakeChannelIterator(channel, 0);
    ASSERT_NE(it.pointer, nullptr);
    for (size_t i = 0; i < values.size(); ++i)
        std::memcpy(it.pointer + (i / components) * it.stride + (i % components) * 4, &values[i], 4);
}

TEST(VertexDataTest, LayoutsPlaceStreamsAtMultiplesOf16WithoutTrailingPadding)
{
    // The expected layout for one combination of count, channels and stream masks. Entries left
    // out of offsets are zero and are not compared, since the loop checks channels that are in the
    // mask.
    struct Case
    {
        const char* name;
        uint32_t count;
        uint32_t channels;
        uint32_t masks[kMaxVertexStreams];
        uint8_t offsets[kShaderChannelCount];
        uint32_t streamOffsets[2];
        uint8_t strides[2];
        uint32_t dataSize;
    };
    // In the third case stream 0 ends at 3 * 12 = 36, so stream 1 starts at the next multiple of
    // 16, which is 48. It adds another 36 bytes, and the total stays at 84 instead of being
    // rounded up to 96.
    const Case cases[] = {
        {"position and normal in stream 0", 10, 0x03, {0xFF, 0, 0, 0}, {0, 12}, {0, 0}, {24, 0}, 240},
        {"position, normal and colour", 2, 0x07, {0xFF, 0, 0, 0}, {0, 12, 24}, {0, 0}, {28, 0}, 56},
        {"stream 1 after 3 vertices of stride 12", 3, 0x03, {0x01, 0x02, 0, 0}, {0, 0}, {0, 48}, {12, 12}, 84},
    };
    for (const Case& c : cases)
    {
        VertexData data;
        Laid(data, c.count, c.channels, c.masks);
        for (int32_t channel = 0; channel < 3; ++channel)
        {
            if ((c.channels & (1u << channel)) != 0)
            {
                EXPECT_EQ(data.GetChannel(channel).offset, c.offsets[channel]) << c.name << " channel " << channel;
            }
        }
        // The cases with one stream also check stream 1, which has to stay at offset 0 and stride
        // 0 when no channel is placed in it.
        for (int32_t s = 0; s < 2; ++s)
        {
            EXPECT_EQ(data.GetStream(s).offset, c.streamOffsets[s]) << c.name << " stream " << s;
            EXPECT_EQ(data.GetStream(s).stride, c.strides[s]) << c.name << " stream " << s;
        }
        EXPECT_EQ(data.GetDataSize(), c.dataSize) << c.name;
        EXPECT_EQ(data.GetChannelMask(), c.channels) << c.name;
    }
}

TEST(VertexDataTest, FloatsConvertToBytesColoursAndHalvesByTheirRules)
{
    struct Case
    {
        const char* name;
        int32_t channel;
        uint8_t format;
        uint8_t dimension;
        std::vector<uint8_t> expected;
    };
    const uint16_t halfX = FloatToHalfFast(0.5f);
    const uint16_t halfY = FloatToHalfFast(-2.0f);
    // Spreads the halves into bytes in the machine's own order, the same way the conversion stores
    // them, so the comparison can be made byte by byte.
    const auto halves = [](std::initializer_list<uint16_t> values)
    {
        std::vector<uint8_t> bytes(values.size() * 2);
        std::memcpy(bytes.data(), values.begin(), bytes.size());
        return bytes;
    };
    // For Byte, 0.5 * 127 + 0.5 is 64, and -2 is clamped to -1 and becomes -127. For Color, 0.5 *
    // 255 + 0.5 gives 128 and -2 is clamped to 0. Of the two channels widened to 4 halves, the
    // position gets 0x3C00, a half-precision 1, as its fourth component and the texture coordinate
    // gets 0.
    const Case cases[] = {
        {"Float to Byte", kShaderChannelTexCoord0, kChannelFormatByte, 2, {64, static_cast<uint8_t>(-127)}},
        {"Float to Color", kShaderChannelTexCoord0, kChannelFormatColor, 2, {128, 0}},
        {"a 2-component position to 4 halves", kShaderChannelVertex, kChannelFormatFloat16, 4, halves({halfX, halfY, 0, 0x3C00})},
        {"a texture coordinate to 4 halves", kShaderChannelTexCoord0, kChannelFormatFloat16, 4, halves({halfX, halfY, 0, 0})},
    };
    for (const Case& c : cases)
    {
        ChannelFormat formats[kShaderChannelCount];
        std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
        formats[c.channel] = {kChannelFormatFloat, 2};
        VertexData data;
        Laid(data, 1, 1u << c.channel, kStream0Only, formats);
        WriteFloats(data, c.channel, {0.5f, -2.0f}, 2);

        // Through a resize, as a mesh re-formats a channel.
        formats[c.channel] = {c.format, c.dimension};
        // The channel has to be named in the add mask again, although it is present, because a
        // channel that is merely kept retains its old format and ignores the table.
        ASSERT_TRUE(data.Resize(1, 1u << c.channel, 0, kStream0Only, formats));
        const StrideIterator it = data.MakeChannelIterator(c.channel, 0);
        ASSERT_NE(it.pointer, nullptr) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(it.pointer, it.pointer + c.expected.size()), c.expected) << c.name;
    }
}

// Color to Byte has no conversion rule. Both layouts have the same offsets and stride, so the
// format alone has to keep Resize off the in-place path.
TEST(VertexDataTest, UnsupportedPairsAreReportedAndLeaveTheChannelZero)
{
    ChannelFormat formats[kShaderChannelCount];
    std::memcpy(formats, kDefaultChannelFormats, sizeof(formats));
    formats[kShaderChannelTexCoord0] = {kChannelFormatColor, 4};
    VertexData data;
    Laid(data, 2, 1u << kShaderChannelTexCoord0, kStream0Only, formats);
    // A nonzero pattern in the old block makes the final check meaningful: zeros can then come
    // just from the new block, not from bytes carried over.
    std::memset(data.GetData(), 0x7F, data.GetDataSize());
    formats[kShaderChannelTexCoord0] = {kChannelFormatByte, 4};
    LogCapture log;
    // Resize still succeeds, since an unconvertible channel is logged and does not count as a
    // failure.
    ASSERT_TRUE(data.Resize(2, 1u << kShaderChannelTexCoord0, 0, kStream0Only, formats));
    EXPECT_TRUE(LogCapture::Count("Unsupported conversion of vertex formats") > 0);
    EXPECT_EQ(Channel<int8_t>(data, kShaderChannelTexCoord0, 4), std::vector<int8_t>(8, 0));
}

// One object goes through the steps in sequence, so each expectation depends on the state left by
// the steps before it.
TEST(VertexDataTest, ResizeKeepsContentsInPlaceFreesAtZeroAndAllocatesZeroed)
{
    VertexData data;
    Laid(data, 2, 0x01);
    WriteFloats(data, kShaderChannelVertex, {1, 2, 3, 4, 5, 6}, 3);
    // With no channel added or removed and a single stream at offset 0, the layout compares equal
    // and the block grows from 24 to 36 bytes.
    ASSERT_TRUE(data.Resize(3, 0, 0, kStream0Only, kDefaultChannelFormats));
    EXPECT_EQ(Channel<float>(data, 0, 3), (std::vector<float>{1, 2, 3, 4, 5, 6, 0, 0, 0})) << "grown in place, the new vertex zero";

    // A new channel re-lays the block and keeps the old channel's values.
    ASSERT_TRUE(data.Resize(3, 0x04, 0, kStream0Only, kDefaultChannelFormats));
    // The position takes 12 bytes and the colour 4.
    EXPECT_EQ(data.GetStream(0).stride, 16u);
    EXPECT_EQ(Channel<float>(data, 0, 3), (std::vector<float>{1, 2, 3, 4, 5, 6, 0, 0, 0}));
    // Vertices 1 and 2 are reset: their colour bytes become 255 and their positions 0. Vertex 0
    // keeps its position, and its colour keeps the zero of the fresh block.
    data.FillNewVertices(1, 2, 0x05);
    EXPECT_EQ(Channel<uint8_t>(data, kShaderChannelColor, 4), (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255}));
    EXPECT_EQ(Channel<float>(data, 0, 3), (std::vector<float>{1, 2, 3, 0, 0, 0, 0, 0, 0}));

    ASSERT_TRUE(data.Resize(0, 0, 0, kStream0Only, kDefaultChannelFormats));
    EXPECT_EQ(data.GetData(), nullptr);
    EXPECT_EQ(data.GetChannelMask(), 0x05u) << "the layout stays";
    // No channels are passed, yet position and colour return, because the layout survived the
    // resize to zero.
    ASSERT_TRUE(data.Resize(2, 0, 0, kStream0Only, kDefaultChannelFormats));
    ASSERT_NE(data.GetData(), nullptr);
    // The read goes 16 bytes past GetDataSize on purpose: the block has that much zeroed padding
    // after its 2 * 16 bytes of vertices.
    EXPECT_EQ(std::vector<uint8_t>(data.GetData(), data.GetData() + data.GetDataSize() + 16), std::vector<uint8_t>(32 + 16, 0));
}

// An empty copy of a layout, as a clear of shared data starts its fresh data:
// the same channels, streams and sizes as resizing to zero vertices gives.
TEST(VertexDataTest, AnEmptyLayoutCopyEqualsAResizeToNoVertices)
{
    // The second set of masks matters for stream offsets. Stream 0 holds position, normal and
    // tangent, 40 bytes per vertex, so with 5 vertices stream 1 starts at 208 in the source but
    // has to start at 0 in the empty copy.
    const uint32_t twoStreams[kMaxVertexStreams] = {0x83, 0x7C, 0, 0};
    for (const uint32_t* masks : {kStream0Only, twoStreams})
    {
        VertexData source;
        Laid(source, 5, 0x9F, masks);
        ChannelFormat formats[kShaderChannelCount];
        uint32_t sourceMasks[kMaxVertexStreams];
        source.GetChannelFormats(formats);
        source.GetStreamMasks(sourceMasks);
        VertexData resized;
        // The reference result is built from the source's own formats and masks, through the
        // normal layout code.
        Laid(resized, 0, source.GetChannelMask(), sourceMasks, formats);
        VertexData copied;
        // The target starts with a block and a layout of its own, so the reset has to release the
        // one and replace the other.
        Laid(copied, 2, 0x01);
        copied.ResetToEmptyLayoutOf(source);
        EXPECT_EQ(copied.GetData(), nullptr);
        EXPECT_EQ(copied.GetVertexCount(), 0u);
        EXPECT_EQ(copied.GetDataSize(), resized.GetDataSize());
        EXPECT_EQ(copied.GetChannelMask(), resized.GetChannelMask());
        EXPECT_EQ(copied.GetVertexSize(), resized.GetVertexSize());
        EXPECT_EQ(copied.IsBatchable(), resized.IsBatchable());
        for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        {
            EXPECT_EQ(0, std::memcmp(&copied.GetChannel(channel), &resized.GetChannel(channel), sizeof(ChannelInfo)))
                << "channel " << channel;
        }
        for (int32_t s = 0; s < kMaxVertexStreams; ++s)
        {
            EXPECT_EQ(copied.GetStream(s).channelMask, resized.GetStream(s).channelMask) << "stream " << s;
            EXPECT_EQ(copied.GetStream(s).offset, resized.GetStream(s).offset) << "stream " << s;
            EXPECT_EQ(copied.GetStream(s).stride, resized.GetStream(s).stride) << "stream " << s;
        }
    }
}

TEST(VertexDataTest, ALayoutPastTheSizeLimitIsRefusedAndLeavesTheDataEmpty)
{
    // 2^31 - 1 bytes hold at most 76695844 vertices of 28 bytes.
    VertexData data;
    // Starts with real contents, so the refusal has to release an existing block as well as reject
    // the new layout.
    Laid(data, 4, 0x07);
    LogCapture log;
    // 80000000 * 28 is 2240000000 bytes, which is above the limit of 2147483647.
    EXPECT_FALSE(data.UpdateStreams(80000000u, 0x07, 0, kStream0Only, kDefaultChannelFormats));
    EXPECT_TRUE(LogCapture::Count("does not fit in 2147483647 bytes") > 0);
    EXPECT_EQ(data.GetVertexCount(), 0u);
    EXPECT_EQ(data.GetChannelMask(), 0u);
    EXPECT_EQ(data.GetData(), nullptr);
}

// Covers both ways the copy constructor fills its block, then the exchange of contents between
// objects, then the byte swap.
TEST(VertexDataTest, CopiesSwapsAndEndianSwaps)
{
    VertexData source;
    Laid(source, 2, 0x09);
    WriteFloats(source, 0, {1, 2, 3, 4, 5, 6}, 3);
    WriteFloats(source, kShaderChannelTexCoord0, {7, 8, 9, 10}, 2);

    // Keeping the full mask gives an identical layout, so the block is copied as a whole.
    VertexData whole(source, source.GetChannelMask());
    EXPECT_EQ(std::memcmp(whole.GetData(), source.GetData(), source.GetDataSize()), 0);
    // Dropping the texture coordinate shrinks the stride from 20 to 12, so the positions have to
    // be repacked vertex by vertex.
    VertexData positions(source, 0x01);
    EXPECT_EQ(positions.GetChannelMask(), 0x01u);
    EXPECT_EQ(Channel<float>(positions, 0, 3), (std::vector<float>{1, 2, 3, 4, 5, 6}));

    VertexData other;
    other.Swap(positions);
    EXPECT_EQ(positions.GetVertexCount(), 0u);
    EXPECT_EQ(other.GetVertexCount(), 2u);

    other.SwapEndianness();
    uint32_t bits;
    std::memcpy(&bits, other.GetData(), 4);
    // The first float was 1.0, whose bits are 0x3F800000, and its four bytes are now reversed.
    EXPECT_EQ(bits, __builtin_bswap32(0x3F800000u));
}

// The stored form of a file of an older version: the channel table of 6.
struct OldVertexData
{
    static const char* GetTypeString() { return "VertexData"; }
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    // An empty vector stands for files without a channel table. The number of entries is what
    // selects the conversion on reading.
    std::vector<StoredChannelInfo> m_Channels;
    std::vector<uint8_t> bytes;

    // The order of these transfers is the stored format, so it has to stay in step with what the
    // reader of VertexData expects.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_CurrentChannels);
        KORVA_TRANSFER(m_VertexCount);
        KORVA_TRANSFER(m_Channels);
        // The size comes from the byte vector and not from the layout, which lets a case store a
        // block that disagrees with its channels.
        int32_t size = static_cast<int32_t>(bytes.size());
        transfer.TransferTypeless(&size, "m_DataSize");
        transfer.TransferTypelessData(static_cast<uint32_t>(size), bytes.data());
        transfer.Align();
    }
};

TEST(VertexDataTest, StoredFormsRoundTripAndOlderChannelTablesConvert)
{
    VertexData written;
    // Position, colour and tangent take 12 + 4 + 16 = 32 bytes, so the two vertices make a block
    // of 64.
    Laid(written, 2, 0x85);
    WriteFloats(written, 0, {1, 2, 3, 4, 5, 6}, 3);
    std::string bytes = WriteBytes(written);
    BytesSource source(bytes);
    VertexData read;
    StreamRead<StreamReadTransfer>(read, source.Get(), 0, source.Size());
    EXPECT_EQ(read.GetChannelMask(), 0x85u);
    EXPECT_EQ(read.GetDataSize(), written.GetDataSize());
    EXPECT_EQ(std::memcmp(read.GetData(), written.GetData(), written.GetDataSize()), 0);

    // One stored form and what should remain after reading it. A colorDimension of 0 or a null
    // error means that check is skipped.
    struct Case
    {
        const char* name;
        std::vector<StoredChannelInfo> channels;
        uint32_t storedMask;
        uint32_t mask;
        uint8_t colorDimension;
        const char* error;
        // Stored block bytes and what is kept: a block other than its layout's size is refused.
        uint32_t storedBytes;
        uint32_t dataSize;
    };
    // The entries are stream, offset, format and dimension. The offsets here are all 0, which
    // works because the reader recomputes them. The colour is stored with dimension 1 and has to
    // come back with 4.
    const std::vector<StoredChannelInfo> six = {{0, 0, 0, 3}, {0, 0, 0, 0}, {0, 0, 2, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 4}};
    // With two vertices, a position and a tangent need 2 * 28 = 56 bytes, so the same layout with
    // 64 stored bytes is refused. Likewise, a lone position needs 24, and 20 is refused.
    const Case cases[] = {
        {"six channels, a Color colour and the tangent last", six, 0x25, 0x85, 4, nullptr, 64, 64},
        {"no channel table: bit 5 is the tangent", {}, 0x21, 0x81, 0, nullptr, 56, 56},
        {"no channel table, a block past the layout", {}, 0x21, 0x00, 0, nullptr, 64, 0},
        {"a count of 3", {{0, 0, 0, 3}, {0, 0, 0, 3}, {0, 0, 2, 4}}, 0x07, 0x00, 0, "Unknown shader channel count", 64, 0},
        {"a format above 4", {{0, 0, 5, 3}, {}, {}, {}, {}, {}, {}, {}}, 0x01, 0x00, 0, nullptr, 24, 0},
        {"a dimension above 4", {{0, 0, 0, 5}, {}, {}, {}, {}, {}, {}, {}}, 0x01, 0x00, 0, nullptr, 40, 0},
        {"a stream above 3", {{4, 0, 0, 3}, {}, {}, {}, {}, {}, {}, {}}, 0x01, 0x00, 0, nullptr, 24, 0},
        {"a block shorter than its layout", {{0, 0, 0, 3}, {}, {}, {}, {}, {}, {}, {}}, 0x01, 0x00, 0, nullptr, 20, 0},
    };
    for (const Case& c : cases)
    {
        OldVertexData old;
        old.m_CurrentChannels = c.storedMask;
        old.m_VertexCount = 2;
        old.m_Channels = c.channels;
        old.bytes.assign(c.storedBytes, 0x11);
        BytesSource oldSource(WriteBytes(old));
        LogCapture log;
        VertexData data;
        StreamRead<StreamReadTransfer>(data, oldSource.Get(), 0, oldSource.Size());
        EXPECT_EQ(data.GetChannelMask(), c.mask) << c.name;
        if (c.colorDimension != 0)
        {
            EXPECT_EQ(data.GetChannel(kShaderChannelColor).dimension, c.colorDimension) << c.name;
        }
        if (c.error != nullptr)
        {
            EXPECT_TRUE(LogCapture::Count(c.error) > 0) << c.name;
        }
        EXPECT_EQ(data.GetDataSize(), c.dataSize) << c.name;
        if (c.dataSize == 0)
        {
            EXPECT_EQ(data.GetData(), nullptr) << c.name;
        }
    }

    // Found by the mesh fuzzer: a billion vertices without a channel sized the
    // default streams of a draw at 8 GiB.
    OldVertexData bare;
    bare.m_CurrentChannels = 0;
    bare.m_VertexCount = 1065353216;
    // Eight entries are a known table size, but as none has a component, no channel is laid out
    // and the vertex count has to fall to 0.
    bare.m_Channels.resize(8);
    BytesSource bareSource(WriteBytes(bare));
    VertexData none;
    StreamRead<StreamReadTransfer>(none, bareSource.Get(), 0, bareSource.Size());
    EXPECT_EQ(none.GetVertexCount(), 0u);
}

TEST(VertexDataTest, SingleChannelViewsAndIterators)
{
    VertexData data;
    Laid(data, 2, 0x05);
    // An absent channel gives a null pointer with stride 1, and an index past the channel table
    // also gives a null pointer.
    EXPECT_EQ(data.MakeChannelIterator(kShaderChannelNormal, 0).pointer, nullptr);
    EXPECT_EQ(data.MakeChannelIterator(kShaderChannelNormal, 0).stride, 1u);
    EXPECT_EQ(data.MakeChannelIterator(9, 0).pointer, nullptr);
    const StrideIterator second = data.MakeChannelIterator(kShaderChannelColor, 1);
    // Vertex 1 starts at 16, and the colour lies 12 bytes into it, after the position.
    EXPECT_EQ(second.pointer, data.GetData() + 16 + 12);
    EXPECT_EQ(second.stride, 16u);

    // Room for two vertices of 4 floats. It starts at zero, so the ones found at both ends have to
    // come from the conversion of the colour bytes, where 255 / 255 is 1.
    float out[8] = {};
    data.FillNewVertices(0, 2, 0x04);
    SingleChannelStreamInfo view;
    view.Init(out, 2, kShaderChannelColor, {kChannelFormatFloat, 4});
    ConvertVertexChannels(2, 0x04, data, view.Get());
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[7], 1.0f);
}
} // namespace
