// The dynamic vertex buffers over the null device: handles and frames, the
// three buffer modes, packing and growth, quads, the draw records a chunk
// gives the device, and counts reported above what was reserved.
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/Tests/DrawRecordingDevice.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/GfxDevice/Geometry/MeshBuffers.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
constexpr uint32_t kMiB = 1024 * 1024;

// Gives each test a recording device, fresh caps and frame counters that start again. Tests build
// their own pool with MakeVBO, usually take chunks with Fill, and then compare either the chunk
// records or the draws the device recorded.
class DynamicVBOTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests may change the caps, as the default-stream test does; TearDown destroys them, so
        // the change does not reach the next test.
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        ResetDynamicVBOFramesForTests();
        DynamicVBO::NewFrame();
        m_Device = KORVA_NEW(DrawRecordingDevice, MemLabel::GfxDevice);
    }
    void TearDown() override
    {
        // The pool holds a reference to the device, so it has to go before the device is deleted.
        m_VBO.reset();
        KORVA_DELETE(m_Device, MemLabel::GfxDevice);
        ResetDynamicVBOFramesForTests();
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
    }
    GenericDynamicVBO& MakeVBO(int32_t mode, uint32_t minVertices, uint32_t minIndices)
    {
        // The assignment destroys the previous pool, so a reference returned by an earlier call
        // dangles. Tests that loop over cases therefore take a new reference in each round.
        m_VBO = std::make_unique<GenericDynamicVBO>(*m_Device, mode, minVertices, minIndices);
        return *m_VBO;
    }
    // A chunk taken, fully written with its counts, and released.
    DynamicVBOChunkHandle Fill(uint32_t stride, uint32_t vertices, uint32_t indices = 0, int32_t topology = kPrimitiveTriangles)
    {
        DynamicVBOChunkHandle handle;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The null tests below let a failed chunk be reported without writing
        // through null.
        EXPECT_TRUE(m_VBO->GetChunk(stride, vertices, indices, topology, handle));
        if (handle.vertexPointer != nullptr)
            std::memset(handle.vertexPointer, 0x5A, static_cast<size_t>(stride) * vertices);
        for (uint32_t i = 0; i < indices && handle.indexPointer != nullptr; ++i)
            handle.indexPointer[i] = static_cast<uint16_t>(i);
        m_VBO->ReleaseChunk(handle, vertices, indices);
        return handle;
    }
    // Looks the record up without creating one and dereferences the result unchecked, so the
    // handle must come from a GetChunk call in the current frame.
    const DynamicVBOChunk& Record(const DynamicVBOChunkHandle& handle) { return *m_VBO->GetChunkRecord(handle, false); }

    DrawRecordingDevice* m_Device = nullptr;
    std::unique_ptr<GenericDynamicVBO> m_VBO;
};

// Covers the life of a handle: valid in its own frame, stale as soon as NewFrame runs, and
// replaced when it is handed to GetChunk again. No AdvanceFrame is needed for the handle to become
// stale.
TEST_F(DynamicVBOTest, AHandleIsStaleAfterNewFrameAndGetChunkReplacesIt)
{
    GenericDynamicVBO& vbo = MakeVBO(2, 4096, 1024);
    const DynamicVBOChunkHandle first = Fill(16, 4);
    const DynamicVBOChunkHandle second = Fill(16, 4);
    EXPECT_TRUE(vbo.IsChunkHandleValid(first));
    EXPECT_NE(first.chunkIndex, second.chunkIndex);
    EXPECT_EQ(first.frameIndex & DynamicVBOChunkHandle::kRenderThreadBit, 0u);

    const uint64_t frame = DynamicVBO::NewFrame();
    EXPECT_FALSE(vbo.IsChunkHandleValid(first));
    // A copy is passed to GetChunk, which overwrites it, so that the stale original remains for
    // the draw at the end.
    DynamicVBOChunkHandle reused = first;
    ASSERT_TRUE(vbo.GetChunk(16, 4, 0, kPrimitiveTriangles, reused));
    EXPECT_TRUE(vbo.IsChunkHandleValid(reused));
    EXPECT_EQ(reused.frameIndex, static_cast<uint32_t>(frame));
    EXPECT_EQ(reused.chunkIndex, 0u) << "the counter starts again with the frame";
    vbo.ReleaseChunk(reused, 4, 0);

    // A stale handle neither draws nor finishes anything.
    m_Device->draws.clear();
    vbo.DrawChunk(first, 1, 1, nullptr, nullptr, 0);
    EXPECT_TRUE(m_Device->draws.empty());
    // A default handle has chunkIndex kNoChunk and must count as invalid without ever having been
    // taken.
    DynamicVBOChunkHandle none;
    EXPECT_FALSE(vbo.IsChunkHandleValid(none));
}

// Mode 2 packs chunks and moves on when the next one would reach the end.
TEST_F(DynamicVBOTest, PackedChunksMoveToTheNextBufferWhenTheyWouldFillTheCurrentOne)
{
    // Expected place of the second chunk. The first 32 vertices take 512 of the 1024 bytes.
    // Another 32 would end exactly at 1024 and already move to buffer 1; 31 end at 1008 and stay
    // at offset 512. After 40 vertices (640 bytes), 32 more would end at 1152 and move too.
    struct Case
    {
        const char* name;
        uint32_t firstVertices;
        uint32_t secondVertices;
        size_t secondBuffer;
        uint32_t secondOffset;
    };
    // 16-byte vertices in a 1024-byte buffer.
    const Case cases[] = {
        {"exact fill", 32, 32, 1, 0},
        {"one vertex short", 32, 31, 0, 512},
        {"overflow", 40, 32, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Empties the records and restarts the chunk counter, so no case sees records that point
        // into the previous case's pool.
        ResetDynamicVBOFramesForTests();
        GenericDynamicVBO& vbo = MakeVBO(2, 1024, 256);
        const DynamicVBOChunkHandle first = Fill(16, c.firstVertices);
        const DynamicVBOChunkHandle second = Fill(16, c.secondVertices);
        EXPECT_EQ(Record(first).vertexBuffer, vbo.GetVertexBuffer(0));
        EXPECT_EQ(Record(first).vertexByteOffset, 0u);
        // Fatal, because the next line indexes the buffer list with this number.
        ASSERT_GT(vbo.GetVertexBufferCount(), c.secondBuffer);
        EXPECT_EQ(Record(second).vertexBuffer, vbo.GetVertexBuffer(c.secondBuffer));
        EXPECT_EQ(Record(second).vertexByteOffset, c.secondOffset);
    }
}

// Three 12-byte vertices end at byte 36, which is not a whole number of 16-byte vertices. The next
// multiple is 48, or vertex 3; without the rounding the offset could not be expressed as a vertex
// number in the draw.
TEST_F(DynamicVBOTest, PackedOffsetsRoundUpToTheStrideOfTheNextChunk)
{
    MakeVBO(2, 4096, 1024);
    Fill(12, 3);
    const DynamicVBOChunkHandle next = Fill(16, 2);
    EXPECT_EQ(Record(next).vertexByteOffset, 48u);
}

// Checks how buffer 0 gets its size: 24 x 65536 is 1572864 bytes, above the 1 MiB minimum, so the
// size becomes the next power of two, 2 MiB. The count of 1 shows that buffer 0 itself has that
// size and no second buffer was added.
TEST_F(DynamicVBOTest, AFirstChunkLargerThanTheMinimumGrowsBufferZeroToThePowerOfTwo)
{
    GenericDynamicVBO& vbo = MakeVBO(2, kMiB, 64 * 1024);
    // 1.5 MiB of 24-byte vertices.
    const DynamicVBOChunkHandle big = Fill(24, 65536);
    ASSERT_EQ(vbo.GetVertexBufferCount(), 1u);
    EXPECT_EQ(vbo.GetVertexBuffer(0)->GetBufferSize(), 2u * kMiB);
    EXPECT_EQ(Record(big).vertexBuffer, vbo.GetVertexBuffer(0));

    // A small first chunk takes the minimum.
    ResetDynamicVBOFramesForTests();
    GenericDynamicVBO& small = MakeVBO(2, kMiB, 64 * 1024);
    // 240 vertex bytes and 12 index bytes are both far below their minimums, so each buffer gets
    // exactly its minimum size.
    Fill(24, 10, 6);
    EXPECT_EQ(small.GetVertexBuffer(0)->GetBufferSize(), kMiB);
    EXPECT_EQ(small.GetIndexBuffer(0)->GetBufferSize(), 64u * 1024);
}

// Modes 1 and 4 give every chunk a buffer of exactly its size; a new frame
// starts again from the first buffer, resized when the size differs.
TEST_F(DynamicVBOTest, ExactSizeModesGiveEachChunkItsOwnBuffer)
{
    for (const int32_t mode : {1, 4})
    {
        SCOPED_TRACE(mode);
        ResetDynamicVBOFramesForTests();
        GenericDynamicVBO& vbo = MakeVBO(mode, 0, 0);
        const DynamicVBOChunkHandle a = Fill(10, 10);
        // The first chunk has no indices, so this one, with 3 indices of 2 bytes, gets index
        // buffer 0 although its vertices are in vertex buffer 1.
        const DynamicVBOChunkHandle b = Fill(10, 20, 3);
        ASSERT_EQ(vbo.GetVertexBufferCount(), 2u);
        EXPECT_EQ(vbo.GetVertexBuffer(0)->GetBufferSize(), 100u);
        EXPECT_EQ(vbo.GetVertexBuffer(1)->GetBufferSize(), 200u);
        EXPECT_EQ(vbo.GetIndexBuffer(0)->GetBufferSize(), 6u);
        EXPECT_EQ(Record(a).vertexByteOffset, 0u);
        EXPECT_EQ(Record(b).vertexByteOffset, 0u);

        // The order matters: NewFrame makes the old handles stale and returns the index that
        // AdvanceFrame takes to rewind the pool.
        const uint64_t frame = DynamicVBO::NewFrame();
        vbo.AdvanceFrame(frame);
        // 15 vertices of 10 bytes reuse buffer 0, which goes from 100 to 150 bytes. Buffer 1 stays
        // in the pool unused, hence the count of 2.
        const DynamicVBOChunkHandle c = Fill(10, 15);
        EXPECT_EQ(Record(c).vertexBuffer, vbo.GetVertexBuffer(0));
        EXPECT_EQ(vbo.GetVertexBuffer(0)->GetBufferSize(), 150u);
        EXPECT_EQ(vbo.GetVertexBufferCount(), 2u);
    }
}

// Two chunks of 640 bytes do not fit into 1024, so the second opens buffer 1. That leaves both the
// current buffer and the write offset away from their start values, and the rewind has something
// to undo.
TEST_F(DynamicVBOTest, AdvanceFrameRewindsThePackedBuffers)
{
    GenericDynamicVBO& vbo = MakeVBO(2, 1024, 256);
    Fill(16, 40);
    Fill(16, 40);
    EXPECT_EQ(vbo.GetCurrentVertexBuffer(), 1);
    const uint64_t frame = DynamicVBO::NewFrame();
    vbo.AdvanceFrame(frame);
    EXPECT_EQ(vbo.GetCurrentVertexBuffer(), 0);
    EXPECT_EQ(vbo.GetVertexWriteOffset(), 0u);
    const DynamicVBOChunkHandle next = Fill(16, 4);
    EXPECT_EQ(Record(next).vertexBuffer, vbo.GetVertexBuffer(0));
    EXPECT_EQ(Record(next).vertexByteOffset, 0u);
    EXPECT_EQ(vbo.GetVertexBufferCount(), 2u) << "buffers are kept";
}

// Each quad a, b, c, d becomes the triangles a, b, c and a, c, d. Quads without indices get
// generated ones, and the second quad starts at vertex 4. Corners that do not complete a quad are
// left out: six vertices give one quad, and of the indices 7 to 2 the last two are dropped.
TEST_F(DynamicVBOTest, QuadsAreDrawnAsTwoTrianglesEach)
{
    struct Case
    {
        const char* name;
        uint32_t verticesWritten;
        std::vector<uint16_t> quadIndices; // empty: not indexed
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        {"six vertices, one quad", 6, {}, {0, 1, 2, 0, 2, 3}},
        {"eight vertices", 8, {}, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {"indexed, a partial quad dropped", 8, {7, 6, 5, 4, 3, 2}, {7, 6, 5, 7, 5, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Device->draws.clear();
        GenericDynamicVBO& vbo = MakeVBO(2, 4096, 1024);
        DynamicVBOChunkHandle handle;
        const uint32_t indexCount = static_cast<uint32_t>(c.quadIndices.size());
        // Room for 8 vertices is reserved in every case, so the six-vertex case also covers
        // writing fewer than reserved. The vertices stay unwritten, as only counts and indices are
        // compared.
        ASSERT_TRUE(vbo.GetChunk(12, 8, indexCount, kPrimitiveQuads, handle));
        for (uint32_t i = 0; i < indexCount; ++i)
            handle.indexPointer[i] = c.quadIndices[i];
        vbo.ReleaseChunk(handle, c.verticesWritten, indexCount);
        const DynamicVBOChunk& record = Record(handle);
        // The conversion shows in the record once the chunk is released: it is a triangle chunk
        // with indices, even where the caller reserved none.
        EXPECT_EQ(record.topology, kPrimitiveTriangles);
        EXPECT_EQ(record.indexed, 1);
        vbo.DrawChunk(handle, 1, 1, nullptr, nullptr, 0);
        ASSERT_EQ(m_Device->draws.size(), 1u);
        const DrawRecordingDevice::Draw& draw = m_Device->draws[0];
        ASSERT_EQ(draw.ranges.size(), 1u);
        EXPECT_EQ(draw.ranges[0].topology, kPrimitiveTriangles);
        EXPECT_EQ(draw.ranges[0].indexCount, c.expected.size());
        EXPECT_EQ(draw.ranges[0].vertexCount, c.verticesWritten);
        // firstIndex is a byte offset into the index buffer, despite its name, and is used as such
        // for reading the indices back.
        EXPECT_EQ(m_Device->Read<uint16_t>(draw.indexBuffer, draw.ranges[0].firstIndex, c.expected.size()), c.expected);
    }
}

// Three corners make 3 / 4 = 0 whole quads, so there are no indices to draw and the device must
// not be called at all.
TEST_F(DynamicVBOTest, FewerThanFourQuadCornersDrawNothing)
{
    GenericDynamicVBO& vbo = MakeVBO(2, 4096, 1024);
    DynamicVBOChunkHandle handle;
    ASSERT_TRUE(vbo.GetChunk(12, 4, 0, kPrimitiveQuads, handle));
    vbo.ReleaseChunk(handle, 3, 0);
    vbo.DrawChunk(handle, 1, 1, nullptr, nullptr, 0);
    EXPECT_TRUE(m_Device->draws.empty());
}

// Offsets in the ranges are bytes; the device gets vertex numbers.
TEST_F(DynamicVBOTest, DrawRecordsTurnByteOffsetsIntoVertexNumbers)
{
    MakeVBO(2, 4096, 1024);
    // Ten vertices of 24 bytes push the next chunk to byte 240, so the draws below have a chunk
    // offset that is not zero.
    Fill(24, 10);
    const DynamicVBOChunkHandle plain = Fill(24, 20);
    ASSERT_EQ(Record(plain).vertexByteOffset, 240u);
    ASSERT_EQ(Record(plain).indexed, 0);

    m_VBO->DrawChunk(plain, 1, 1, nullptr, nullptr, 0);
    // Starts 240 bytes into the chunk, which itself starts at byte 240: 480 / 24 gives first
    // vertex 20.
    const DynamicVBODrawRange later = {24, 240, 4, 0, 0};
    m_VBO->DrawChunk(plain, 1, 1, nullptr, &later, 1);
    ASSERT_EQ(m_Device->draws.size(), 2u);
    const DrawBuffersRange& whole = m_Device->draws[0].ranges[0];
    EXPECT_EQ(m_Device->draws[0].indexBuffer, nullptr);
    EXPECT_EQ(whole.firstVertex, 10u) << "its offset / stride";
    EXPECT_EQ(whole.baseVertex, 0u);
    EXPECT_EQ(whole.indexCount, 0u);
    EXPECT_EQ(whole.vertexCount, 20u);
    const DrawBuffersRange& part = m_Device->draws[1].ranges[0];
    EXPECT_EQ(part.firstVertex, 20u) << "240 bytes are 10 vertices, not 240";
    EXPECT_EQ(part.vertexCount, 4u);
    EXPECT_EQ(m_Device->draws[1].streams[0].stride, 24u);

    // Indexed: the offset goes into the base vertex, the index offset is added.
    const DynamicVBOChunkHandle indexed = Fill(24, 6, 9);
    const DynamicVBOChunk& record = Record(indexed);
    // Skips 48 bytes, or two vertices, and 6 index bytes, or three indices, then draws three. For
    // indexed chunks the vertex offset goes into baseVertex and firstVertex stays 0, the reverse
    // of the case without indices.
    const DynamicVBODrawRange range = {24, 48, 3, 6, 3};
    m_VBO->DrawChunk(indexed, 1, 1, nullptr, &range, 1);
    const DrawBuffersRange& drawn = m_Device->draws[2].ranges[0];
    EXPECT_EQ(drawn.baseVertex, record.vertexByteOffset / 24 + 2);
    EXPECT_EQ(drawn.firstVertex, 0u);
    EXPECT_EQ(drawn.firstIndex, record.indexByteOffset + 6);
    EXPECT_EQ(drawn.indexCount, 3u);
}

// 100 ranges are more than kStackRanges (62), and they must still reach the device as one call
// with none lost. Range i starts at byte i x 8 of 8-byte vertices, so the last one, at byte 792,
// must come out as vertex 99.
TEST_F(DynamicVBOTest, ManyRangesAreDrawnInOneCall)
{
    MakeVBO(2, 4096, 1024);
    const DynamicVBOChunkHandle chunk = Fill(8, 100);
    std::vector<DynamicVBODrawRange> ranges;
    for (uint32_t i = 0; i < 100; ++i)
        ranges.push_back({8, i * 8, 1, 0, 0});
    m_VBO->DrawChunk(chunk, 1, 1, nullptr, ranges.data(), static_cast<int32_t>(ranges.size()));
    ASSERT_EQ(m_Device->draws.size(), 1u);
    ASSERT_EQ(m_Device->draws[0].ranges.size(), 100u);
    EXPECT_EQ(m_Device->draws[0].ranges[99].firstVertex, 99u);
}

// Covers two ways to be empty: an indexed chunk with vertices but no indices written, and a chunk
// that reserved no vertices. Taking the second must still succeed, since Fill expects GetChunk to
// return true.
TEST_F(DynamicVBOTest, EmptyChunksDrawNothing)
{
    MakeVBO(2, 4096, 1024);
    // Does write four vertices; it is here for its handle, which is still valid in this frame when
    // a copy goes into GetChunk below.
    const DynamicVBOChunkHandle noVertices = Fill(16, 4);
    DynamicVBOChunkHandle handle = noVertices;
    ASSERT_TRUE(m_VBO->GetChunk(16, 4, 6, kPrimitiveTriangles, handle));
    m_VBO->ReleaseChunk(handle, 4, 0);
    m_VBO->DrawChunk(handle, 1, 1, nullptr, nullptr, 0);
    const DynamicVBOChunkHandle zero = Fill(16, 0);
    m_VBO->DrawChunk(zero, 1, 1, nullptr, nullptr, 0);
    EXPECT_TRUE(m_Device->draws.empty());
}

TEST_F(DynamicVBOTest, CountsAboveTheReservedOnesAreClampedAndReported)
{
    GenericDynamicVBO& vbo = MakeVBO(2, 4096, 1024);
    // Has to exist before ReleaseChunk runs, as that is the call that logs.
    LogCapture capture;
    DynamicVBOChunkHandle handle;
    ASSERT_TRUE(vbo.GetChunk(16, 4, 6, kPrimitiveTriangles, handle));
    // Reports 10 vertices and 9 indices where 4 and 6 were reserved; the record must keep 4 and 6.
    vbo.ReleaseChunk(handle, 10, 9);
    EXPECT_EQ(Record(handle).vertexCount, 4u);
    EXPECT_EQ(Record(handle).indexCount, 6u);
    // Reported where asserts are compiled in; the clamp holds in every build.
    EXPECT_EQ(LogCapture::Count("more vertices or indices written than the chunk reserved"), KORVA_ASSERTS_ENABLED ? 1 : 0);
    // The next chunk starts right after the reserved bytes, not past them.
    const DynamicVBOChunkHandle next = Fill(16, 1, 1);
    // 4 x 16 = 64 reserved bytes; advancing by the reported count would have given 160.
    EXPECT_EQ(Record(next).vertexByteOffset, 64u);
    EXPECT_EQ(Record(next).indexByteOffset, 16u) << "12 index bytes rounded up to the stride";
}

// Of the requested 0x0F the chunk holds 0x01, and of the missing 0x0E the device always binds
// 0x06. The normal (channel 1) adds the kind-1 stream and then the colour (channel 2) the kind-0
// stream. The texture coordinate adds none as it is not in 0x86, nor does the tangent, which is
// not requested.
TEST_F(DynamicVBOTest, DrawsBindTheDefaultStreamsForMissingChannels)
{
    GetGraphicsCaps()->defaultVertexChannels = 0x86; // normal, colour, tangent
    MakeVBO(2, 4096, 1024);
    const DynamicVBOChunkHandle chunk = Fill(12, 5);
    // Requested: position, normal, colour, texture coordinate 0; the chunk has the position only.
    m_VBO->DrawChunk(chunk, 0x0F, 0x01, nullptr, nullptr, 0);
    ASSERT_EQ(m_Device->draws.size(), 1u);
    const std::vector<VertexStreamSource>& streams = m_Device->draws[0].streams;
    ASSERT_EQ(streams.size(), 3u);
    // Asking for the same kind again, here with a count of 0, is expected to return the buffer the
    // draw used, so comparing pointers tells the kinds apart.
    EXPECT_EQ(streams[1].buffer, m_Device->GetScratchVertexBuffer(1, 0)) << "the normal's kind first";
    EXPECT_EQ(streams[2].buffer, m_Device->GetScratchVertexBuffer(0, 0));
    EXPECT_EQ(streams[1].stride, 8u);
    // The stream must cover all five vertices at 8 bytes each; a larger buffer is fine.
    EXPECT_GE(streams[2].buffer->GetBufferSize(), 5u * 8);
}

// Tests the choice of streams directly, without a pool. Each case lists the kinds expected after
// the geometry's stream, in order. With 0x83 requested, the normal and tangent are both kind 1 and
// share one stream. With 0x85, the colour (channel 2) comes before the tangent (channel 7), giving
// kinds 0, 1.
TEST(MeshBuffersTest, DefaultStreamsFollowTheRequestedMissingAndAlwaysBoundChannels)
{
    GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
    struct Case
    {
        const char* name;
        uint32_t deviceChannels;
        uint32_t requested;
        uint32_t available;
        std::vector<int32_t> kinds;
    };
    const Case cases[] = {
        {"colour missing", 0x04, 0x05, 0x01, {0}},
        {"colour present", 0x04, 0x05, 0x05, {}},
        {"not requested", 0x86, 0x01, 0x01, {}},
        {"normal and tangent share one", 0x86, 0x83, 0x01, {1}},
        {"tangent before colour is numbered first by channel", 0x86, 0x85, 0x01, {0, 1}},
        {"texture coordinate not always bound", 0x04, 0x09, 0x01, {}},
    };
    NullGfxDevice* device = KORVA_NEW(NullGfxDevice, MemLabel::GfxDevice);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The mask is read from the caps on every call, so changing it here is enough to imitate
        // another device.
        GetGraphicsCaps()->defaultVertexChannels = c.deviceChannels;
        MeshBuffers buffers;
        // Counts one geometry stream whose slot stays empty; the appended streams must start at
        // index 1 and leave slot 0 alone.
        buffers.vertexStreamCount = 1;
        AddDefaultStreamsToMeshBuffers(*device, buffers, 3, c.requested, c.available);
        ASSERT_EQ(buffers.vertexStreamCount, 1 + static_cast<int32_t>(c.kinds.size()));
        for (size_t i = 0; i < c.kinds.size(); ++i)
            EXPECT_EQ(buffers.vertexStreams[1 + i].buffer, device->GetScratchVertexBuffer(c.kinds[i], 0)) << i;
    }
    KORVA_DELETE(device, MemLabel::GfxDevice);
    GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
}

TEST(MeshBuffersTest, DeclarationLayoutsPointMissingChannelsAtTheirStandIns)
{
    GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
    GetGraphicsCaps()->defaultVertexChannels = 0x86;
    VertexChannelLayout mesh = {};
    // The fields are stream, offset, format and dimension. Position and texture coordinate 0 share
    // stream 0, so the layout has one stream and the default streams are numbered from 1.
    mesh.channels[0] = {0, 0, 0, 3};
    mesh.channels[3] = {0, 12, 0, 2};
    const VertexChannelLayout out = BuildDeclarationLayout(mesh, 0xFF);
    EXPECT_EQ(out.channels[0].dimension, 3);
    EXPECT_EQ(out.channels[1].stream, 1) << "the normal opens the kind-1 stream";
    EXPECT_EQ(out.channels[1].offset, 0);
    EXPECT_EQ(out.channels[2].stream, 2) << "the colour opens the kind-0 stream";
    EXPECT_EQ(out.channels[2].format, 2);
    EXPECT_EQ(out.channels[4].offset, 12) << "texture coordinate 1 reads coordinate 0";
    // The tangent is reached after the colour has taken stream 2, yet it goes back to the normal's
    // stream 1, at offset 4.
    EXPECT_EQ(out.channels[7].stream, 1);
    EXPECT_EQ(out.channels[7].offset, 4);
    GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
}
} // namespace
