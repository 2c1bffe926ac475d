// The device's dynamic geometry over the null device: index rebasing, the
// dynamic batch, batching limits, geometry jobs, mesh-node runs, immediate
// mode, and the graphics helper's clears, quads and render targets.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/MeshNodeBatching.h"
#include "Runtime/GfxDevice/Tests/DrawRecordingDevice.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Services/Shaders.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
GfxDevice* MakeRecordingDevice(int32_t)
{
    return KORVA_NEW(DrawRecordingDevice, MemLabel::GfxDevice);
}

// The installed device is a DrawRecordingDevice, with fresh dynamic-geometry frames.
class DeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        // The dynamic-geometry frames are reset before the device exists and again after it is
        // gone in TearDown, so no chunk of one test shows up in the next.
        ResetDynamicVBOFramesForTests();
        DynamicVBO::NewFrame();
        // The override is in place just for the one InitializeGfxDevice call. It is what makes the
        // static_cast valid, and clearing it straight after keeps later device creation on the
        // normal factory.
        SetGfxDeviceFactoryOverride(&MakeRecordingDevice);
        m_Device = static_cast<DrawRecordingDevice*>(InitializeGfxDevice(0));
        SetGfxDeviceFactoryOverride(nullptr);
        ASSERT_NE(m_Device, nullptr);
    }
    void TearDown() override
    {
        DestroyGfxDevice();
        ResetDynamicVBOFramesForTests();
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
    }
    // The vertices of the n-th draw as floats.
    std::vector<float> DrawnFloats(size_t draw, size_t floats)
    {
        const DrawRecordingDevice::Draw& d = m_Device->draws.at(draw);
        const uint32_t stride = d.streams[0].stride;
        const DrawBuffersRange& range = d.ranges[0];
        // An indexed draw carries its vertex offset in baseVertex, a plain one in firstVertex.
        // With 88-byte vertices and a first vertex of 2, reading starts at byte 176.
        const size_t first = d.indexBuffer != nullptr ? range.baseVertex : range.firstVertex;
        return m_Device->Read<float>(d.streams[0].buffer, first * stride, floats);
    }
    std::vector<uint16_t> DrawnIndices(size_t draw)
    {
        const DrawRecordingDevice::Draw& d = m_Device->draws.at(draw);
        // firstIndex is passed on unscaled, since Read wants bytes and the range holds its index
        // start as a byte offset.
        return m_Device->Read<uint16_t>(d.indexBuffer, d.ranges[0].firstIndex, d.ranges[0].indexCount);
    }

    DrawRecordingDevice* m_Device = nullptr;
};

// ---- Index and vertex functions ----

TEST(DynamicBatchingTest, AppendRebasedIndicesRebasesAndJoinsStrips)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> source;
        uint32_t firstVertex;
        uint32_t vertexOffset;
        bool stripJoin;
        std::vector<uint16_t> expected;
    };
    // A joined strip is preceded by two extra indices, the last one already in the buffer and its
    // own first one, and an odd count is closed by repeating the last. For {0, 1, 2} at offset 10
    // after a 7 that makes 7, 10, then 10, 11, 12, then 12. The total stays even, so the next
    // strip keeps its winding. In the last case 0xFFFF + 1 wraps to 0.
    const Case cases[] = {
        {"list", {0, 1, 2, 2, 1, 3}, 0, 10, false, {10, 11, 12, 12, 11, 13}},
        {"first vertex subtracted", {5, 6, 7}, 5, 0, false, {0, 1, 2}},
        {"odd strip after a strip ending in 7", {0, 1, 2}, 0, 10, true, {7, 10, 10, 11, 12, 12}},
        {"even strip: no closing repeat", {0, 1, 2, 3}, 0, 10, true, {7, 10, 10, 11, 12, 13}},
        {"first strip: no join", {0, 1, 2}, 0, 0, true, {0, 1, 2, 2}},
        {"wraps at 16 bits", {0xFFFF, 0}, 0, 1, false, {0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Two elements more than expected: the first stands for the end of an earlier strip, which
        // the join repeats, and the last is a guard against writing too far.
        std::vector<uint16_t> out(c.expected.size() + 2, 0xEEEE);
        out[0] = 7;
        const uint32_t written = AppendRebasedIndices(out.data() + 1, c.source.data(), static_cast<uint32_t>(c.source.size()),
                                                      c.firstVertex, c.vertexOffset, c.stripJoin);
        ASSERT_EQ(written, c.expected.size());
        EXPECT_EQ(std::vector<uint16_t>(out.begin() + 1, out.begin() + 1 + written), c.expected);
        EXPECT_EQ(out[1 + written], 0xEEEE) << "nothing written past the count";
    }
}

TEST(DynamicBatchingTest, BatchingLimits)
{
    std::vector<uint8_t> bytes(12 * 400);
    BatchVertexSource mesh;
    mesh.data = bytes.data();
    mesh.stride = 12;
    mesh.batchable = true;
    struct Case
    {
        uint32_t vertices;
        uint32_t channelMask;
        bool batchable;
        bool expected;
    };
    // The cases pin down two limits: at most 300 vertices, and a cap on vertices times channels,
    // since 300 with three channels (900) passes and 300 with four (1200) does not.
    const Case cases[] = {
        {301, 0x1, true, false}, {300, 0xF, true, false}, {300, 0x7, true, true}, {300, 0x7, false, false}, {1, 0x1, true, true},
    };
    for (const Case& c : cases)
    {
        mesh.batchable = c.batchable;
        EXPECT_EQ(CanDynamicBatchMesh(&mesh, c.channelMask, c.vertices), c.expected) << c.vertices << " x " << c.channelMask;
    }
    EXPECT_FALSE(CanDynamicBatchMesh(nullptr, 1, 3));

    VertexChannelLayout layout = {};
    layout.channels[0] = {0, 0, 0, 3};
    layout.channels[3] = {0, 12, 1, 2};
    EXPECT_TRUE(IsBatchableVertexLayout(layout));
    // Two half floats in channel 3 take 4 bytes and two single-byte components in channel 4 take
    // 2, which gives the 6 bytes the check refuses.
    layout.channels[4] = {0, 16, 2, 2};
    EXPECT_FALSE(IsBatchableVertexLayout(layout)) << "texture coordinates of 6 bytes";
    layout.channels[4] = {};
    layout.channels[1] = {0, 16, 1, 3};
    EXPECT_FALSE(IsBatchableVertexLayout(layout)) << "a half-float normal";
}

TEST(DynamicBatchingTest, TransformBatchVerticesMovesPositionsAndNormalsAndCopiesTheRest)
{
    // The offsets set below (0, 12, 24) and the 28-byte stride describe this struct, so a changed
    // field needs changed channel entries too.
    struct Vertex
    {
        float position[3];
        float normal[3];
        uint8_t color[4];
    };
    const Vertex vertices[2] = {{{1, 2, 3}, {0, 0, 2}, {1, 2, 3, 4}}, {{0, 0, 0}, {1, 0, 0}, {5, 6, 7, 8}}};
    BatchVertexSource source;
    source.data = reinterpret_cast<const uint8_t*>(vertices);
    source.stride = sizeof(Vertex);
    source.vertexCount = 2;
    source.channels.channels[0] = {0, 0, 0, 3};
    source.channels.channels[1] = {0, 12, 0, 3};
    source.channels.channels[2] = {0, 24, 2, 4};
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(10, 20, 30));
    float out[2][4];
    // Position and colour only: 16 bytes a vertex.
    EXPECT_EQ(TransformBatchVertices(reinterpret_cast<uint8_t*>(out), matrix, source, 0, 2, 0x5), 2u);
    EXPECT_EQ(out[0][0], 11.0f);
    EXPECT_EQ(out[0][2], 33.0f);
    EXPECT_EQ(out[1][1], 20.0f);
    uint8_t color[4];
    std::memcpy(color, &out[1][3], 4);
    EXPECT_EQ(color[3], 8);
    // Mask 0x7 puts the normal between position and colour, so a vertex grows to seven floats and
    // the normal's z lands at float 5.
    float withNormals[7];
    TransformBatchVertices(reinterpret_cast<uint8_t*>(withNormals), matrix, source, 0, 1, 0x7);
    EXPECT_EQ(withNormals[5], 2.0f) << "normals are not moved, and not renormalised (the kernels' rule)";
}

// ---- The device's dynamic batch ----

TEST_F(DeviceTest, QuadBatchesExpandEightIndicesIntoTwelve)
{
    const float positions[8][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {3, 1, 0}, {3, 0, 0}};
    BatchVertexSource mesh;
    mesh.data = reinterpret_cast<const uint8_t*>(positions);
    mesh.stride = 12;
    mesh.vertexCount = 8;
    mesh.channels.channels[0] = {0, 0, 0, 3};
    const uint16_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    // Room for 16 vertices and 16 indices. The limit is in quad indices: the two meshes use 12 of
    // them, although 18 triangle indices are written.
    ASSERT_TRUE(m_Device->BeginDynamicBatch(1, 1, 12, nullptr, 16, 16, kPrimitiveQuads));
    Matrix4x4f identity;
    identity.SetIdentity();
    m_Device->DynamicBatchMesh(identity, &mesh, 0, 8, quads, 8, 1);
    // This mesh uses vertices 4 to 7 of the source. Its indices are rebased by taking away the
    // first vertex 4 and adding the 8 vertices already in the batch, so 4 becomes 8.
    m_Device->DynamicBatchMesh(identity, &mesh, 4, 4, quads + 4, 4, 1);
    m_Device->EndDynamicBatch(0);
    ASSERT_EQ(m_Device->draws.size(), 1u);
    EXPECT_EQ(m_Device->draws[0].ranges[0].topology, kPrimitiveTriangles);
    EXPECT_EQ(DrawnIndices(0), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}));
    const GfxDeviceStats& stats = m_Device->GetFrameStats();
    EXPECT_EQ(stats.dynamicBatches, 1);
    EXPECT_EQ(stats.dynamicBatchedMeshes, 2);
    EXPECT_EQ(stats.dynamicBatchedPrimitives, 6);
    EXPECT_EQ(stats.dynamicBatchedVertices, 12);
}

TEST_F(DeviceTest, AMeshThatDoesNotFitTheBatchIsSkipped)
{
    const float positions[4][3] = {};
    BatchVertexSource mesh;
    mesh.data = reinterpret_cast<const uint8_t*>(positions);
    mesh.stride = 12;
    mesh.channels.channels[0] = {0, 0, 0, 3};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    LogCapture capture;
    // Room for 6 vertices and 6 indices. The first mesh takes 4 and 6, so the second would need 8
    // and 12 in total and is left out with one log message; the first is still drawn.
    ASSERT_TRUE(m_Device->BeginDynamicBatch(1, 1, 12, nullptr, 6, 6, kPrimitiveTriangles));
    Matrix4x4f identity;
    identity.SetIdentity();
    m_Device->DynamicBatchMesh(identity, &mesh, 0, 4, indices, 6, 1);
    m_Device->DynamicBatchMesh(identity, &mesh, 0, 4, indices, 6, 1);
    m_Device->EndDynamicBatch(0);
    EXPECT_EQ(m_Device->GetFrameStats().dynamicBatchedMeshes, 1);
    EXPECT_EQ(LogCapture::Count("does not fit"), 1);
    // Inactive: nothing at all.
    m_Device->DynamicBatchMesh(identity, &mesh, 0, 4, indices, 6, 1);
    m_Device->EndDynamicBatch(0);
    EXPECT_EQ(m_Device->draws.size(), 1u);
}

// ---- Geometry jobs ----

struct JobRecorder
{
    void* pointers[2] = {};
    int calls = 0;
    bool released = false;
};

TEST_F(DeviceTest, DynamicGeometryJobsShareOneChunkAtEachJobsOwnStride)
{
    JobRecorder recorder;
    // Each job asks for one vertex and three indices, at strides 12 and 16. The smallest stride
    // both divide is 48, so one 48-byte chunk vertex can hold both: bytes 0 to 11 and 16 to 31.
    DynamicGeometryJob jobs[2] = {{nullptr, nullptr, 1, 3, 12, 0}, {nullptr, nullptr, 1, 3, 16, 0}};
    // The set is the argument of both callbacks and lives on this stack frame, so SyncGeometryJob
    // has to finish before the test returns.
    DynamicGeometryJobSet set = {m_Device->CreateGeometryJobFence(), jobs, &recorder};
    DynamicVBOChunkHandle chunk;
    m_Device->ScheduleDynamicVBOGeometryJobs(
        [](DynamicGeometryJobSet* s, int32_t index)
        {
            auto* r = static_cast<JobRecorder*>(s->userData);
            r->pointers[index] = s->jobs[index].vertexPointer;
            for (uint32_t i = 0; i < 3; ++i)
                s->jobs[index].indexPointer[i] = static_cast<uint16_t>(i);
            ++r->calls;
        },
        [](void* s) { static_cast<JobRecorder*>(static_cast<DynamicGeometryJobSet*>(s)->userData)->released = true; }, &set, 2,
        kPrimitiveTriangles, &chunk);
    // The results are read after this point because the sync waits for the jobs and for the
    // release callback.
    m_Device->SyncGeometryJob(set.fence);
    EXPECT_EQ(recorder.calls, 2);
    EXPECT_TRUE(recorder.released);
    DynamicVBO* vbo = m_Device->GetDynamicVBO();
    const DynamicVBOChunk* record = vbo->GetChunkRecord(chunk, false);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->stride, 48u) << "the least common multiple";
    EXPECT_EQ(record->vertexCount, 1u) << "28 bytes in 48-byte vertices";
    EXPECT_EQ(record->indexCount, 6u);
    EXPECT_EQ(static_cast<uint8_t*>(recorder.pointers[1]) - static_cast<uint8_t*>(recorder.pointers[0]), 16)
        << "the second job starts at the next multiple of 16";
    EXPECT_FALSE(vbo->IsWritingChunk()) << "the sync released the chunk";
    // A fence is finished once.
    m_Device->SyncGeometryJob(set.fence);
}

TEST_F(DeviceTest, MappedGeometryJobsGetTheirRangesAndAreEndedAtTheSync)
{
    GfxBuffer* buffer = m_Device->CreateVertexBuffer();
    m_Device->UpdateBuffer(buffer, 0, 0, 64, nullptr, 0);
    struct Output
    {
        // Has to stay the first member: the device writes a GeometryJobOutput at the address of
        // the whole struct, and the job casts the same address back to Output.
        GeometryJobOutput mapped;
        int ran;
    } output = {};
    // Bytes 16 to 47 of the 64-byte buffer are mapped for the job. There is no index buffer, so
    // the index pointer comes back null.
    const GeometryJobDescription job = {m_Device->CreateGeometryJobFence(), &output, buffer, 16, 32, nullptr, 0, 0};
    m_Device->SetCommandLogEnabled(true);
    m_Device->ScheduleGeometryJobs([](void* out) { ++static_cast<Output*>(out)->ran; }, &job, 1);
    m_Device->SyncGeometryJob(job.fence);
    EXPECT_EQ(output.ran, 1);
    EXPECT_NE(output.mapped.vertexPointer, nullptr);
    EXPECT_EQ(output.mapped.vertexBytes, 32u);
    EXPECT_EQ(output.mapped.indexPointer, nullptr);
    // One mapped range, one end: counting exactly one shows that nothing is ended for the absent
    // index buffer.
    EXPECT_EQ(m_Device->GetCallCount(GfxDeviceCall::EndBufferWrite), 1);
    m_Device->DeleteBuffer(buffer);
}

// ---- Mesh-node runs ----

class FakeMeshNodes : public MeshNodeBatchSource
{
public:
    struct Node
    {
        MeshBatchNode info;
        MeshBatchSubMesh sub;
        GfxBuffer* buffer = nullptr;
    };

    // m_Vertices points into this object's own m_Positions, so the object must not be copied or
    // moved while in use.
    explicit FakeMeshNodes(GfxDevice& device) : m_Device(device)
    {
        m_Vertices.data = reinterpret_cast<const uint8_t*>(m_Positions);
        m_Vertices.stride = 12;
        m_Vertices.vertexCount = 4;
        m_Vertices.channels.channels[0] = {0, 0, 0, 3};
        m_Vertices.batchable = true;
    }
    // Places the n-th node at x = n, counted before the new node goes in. The reference points
    // into the vector and holds only until the next Add.
    Node& Add(uint32_t staticBatch, uint32_t indexCount, uint32_t firstIndexByte, GfxBuffer* buffer)
    {
        Node node;
        node.info.staticBatch = staticBatch;
        node.info.worldMatrix.SetTranslate(Vector3f(static_cast<float>(m_Nodes.size()), 0, 0));
        node.sub.indexCount = indexCount;
        node.sub.firstIndexByte = firstIndexByte;
        node.sub.vertexCount = 4;
        node.buffer = buffer;
        m_Nodes.push_back(node);
        return m_Nodes.back();
    }

    const MeshBatchNode& GetNode(int32_t node) override { return m_Nodes[node].info; }
    // One buffer serves as both index and vertex buffer, which is enough because the tests look at
    // the recorded calls, not at a picture. The available mask of 1 offers the position channel
    // alone.
    bool SetupMeshBuffers(int32_t node, uint32_t, MeshBuffers& out, uint32_t& available) override
    {
        out = MeshBuffers();
        out.indexBuffer = m_Nodes[node].buffer;
        out.vertexStreams[0] = {m_Nodes[node].buffer, 12};
        out.vertexStreamCount = 1;
        available = 1;
        return true;
    }
    MeshBatchSubMesh GetSubMesh(int32_t node) override { return m_Nodes[node].sub; }
    const BatchVertexSource* GetVertices(int32_t) override { return &m_Vertices; }
    const uint16_t* GetIndices(int32_t) override { return m_Indices; }
    ThreadSharedObject* GetSharedMeshData(int32_t) override { return nullptr; }
    void DrawNode(int32_t node) override
    {
        drawnAlone.push_back(node);
        DrawBuffersRange range = {0, 0, m_Nodes[node].sub.indexCount, 0, 0, 4, 0};
        VertexStreamSource stream = {m_Nodes[node].buffer, 12};
        m_Device.DrawBuffers(m_Nodes[node].buffer, &stream, 1, &range, 1, nullptr, 1);
    }

    std::vector<Node> m_Nodes;
    std::vector<int32_t> drawnAlone;

private:
    GfxDevice& m_Device;
    float m_Positions[4][3] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    uint16_t m_Indices[6] = {0, 1, 2, 0, 2, 3};
    BatchVertexSource m_Vertices;
};

TEST_F(DeviceTest, AStaticRunStopsBeforeTheNodeThatWouldPassItsIndexLimit)
{
    GfxBuffer* combined = m_Device->CreateIndexBuffer();
    FakeMeshNodes nodes(*m_Device);
    // Contiguous submeshes of one combined mesh: the first two reach 49152 exactly.
    nodes.Add(1, 24576, 0, combined);
    // Starts at byte 49152, as an index takes 2 bytes, right behind the first node's 24576
    // indices.
    nodes.Add(1, 24576, 2 * 24576, combined);
    // The third node is contiguous too and belongs to the same static batch, so nothing but the
    // index limit can split it off: 49152 are allowed, 49153 are not.
    nodes.Add(1, 1, 4 * 24576, combined);
    RenderMeshNodes(*m_Device, nodes, 3, 1, true);
    ASSERT_EQ(m_Device->draws.size(), 2u);
    ASSERT_EQ(m_Device->draws[0].ranges.size(), 1u) << "contiguous ranges merge";
    EXPECT_EQ(m_Device->draws[0].ranges[0].indexCount, 49152u);
    EXPECT_EQ(m_Device->draws[1].ranges[0].indexCount, 1u);
    EXPECT_TRUE(nodes.drawnAlone.empty());
    m_Device->DeleteBuffer(combined);
}

TEST_F(DeviceTest, SmallMeshesAreBatchedIntoOneDrawAndMirroredOnesDrawnAlone)
{
    GfxBuffer* a = m_Device->CreateIndexBuffer();
    FakeMeshNodes nodes(*m_Device);
    // Static batch 0 leaves a node out of the static runs, which opens the way to dynamic
    // batching.
    nodes.Add(0, 6, 0, a);
    nodes.Add(0, 6, 0, a);
    nodes.Add(0, 6, 0, a).info.mirrored = true;
    RenderMeshNodes(*m_Device, nodes, 3, 1, true);
    ASSERT_EQ(m_Device->draws.size(), 2u);
    EXPECT_EQ(DrawnIndices(0), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    // The second mesh moved by its world matrix.
    const std::vector<float> positions = DrawnFloats(0, 24);
    // The second mesh starts at float 12, after four vertices of three floats. Its first corner
    // moves from x 0 to 1 and its third from x 1 to 2.
    EXPECT_EQ(positions[12 + 0], 1.0f);
    EXPECT_EQ(positions[12 + 6], 2.0f);
    EXPECT_EQ(nodes.drawnAlone, std::vector<int32_t>{2});
    EXPECT_EQ(m_Device->GetFrameStats().dynamicBatches, 1);
    EXPECT_EQ(m_Device->GetFrameStats().dynamicBatchedMeshes, 2);

    // Without dynamic batching every node draws alone.
    nodes.drawnAlone.clear();
    RenderMeshNodes(*m_Device, nodes, 2, 1, false);
    EXPECT_EQ(nodes.drawnAlone, (std::vector<int32_t>{0, 1}));
    m_Device->DeleteBuffer(a);
}

// ---- Immediate mode ----

TEST_F(DeviceTest, ImmediateModeDrawsWhatMakesAPrimitive)
{
    struct Case
    {
        const char* name;
        int32_t topology;
        int32_t vertices;
        size_t draws;
        uint32_t drawnIndices;
    };
    // Of these topologies only quads are drawn with indices, 4 vertices giving 6; the others leave
    // the index count at 0. Two vertices do not make a triangle, so nothing is drawn.
    const Case cases[] = {
        {"two vertices of triangles", kPrimitiveTriangles, 2, 0, 0},
        {"one triangle", kPrimitiveTriangles, 3, 1, 0},
        {"one line", kPrimitiveLines, 2, 1, 0},
        {"a quad as two triangles", kPrimitiveQuads, 4, 1, 6},
        {"a point", kPrimitivePoints, 1, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Device->draws.clear();
        m_Device->ImmediateBegin(c.topology, nullptr);
        for (int32_t i = 0; i < c.vertices; ++i)
            m_Device->ImmediateVertex(static_cast<float>(i), 0, 0);
        m_Device->ImmediateEnd();
        ASSERT_EQ(m_Device->draws.size(), c.draws);
        if (c.draws != 0)
        {
            EXPECT_EQ(m_Device->draws[0].ranges[0].indexCount, c.drawnIndices);
            // 22 floats: position 3, normal 3, colour 4 and four texture coordinate sets of 3. The
            // seven channels give mask 0x7F, which is used when no mask is passed to
            // ImmediateBegin.
            EXPECT_EQ(m_Device->draws[0].streams[0].stride, 88u);
            EXPECT_EQ(m_Device->draws[0].channels, 0x7Fu);
        }
    }
    // Vertices and ends outside a primitive do nothing.
    m_Device->draws.clear();
    m_Device->ImmediateVertex(1, 2, 3);
    m_Device->ImmediateEnd();
    EXPECT_TRUE(m_Device->draws.empty());
}

TEST_F(DeviceTest, ImmediateAttributesSetBeforeBeginDoNotCarryIn)
{
    m_Device->ImmediateColor(1, 0, 0, 1);
    m_Device->ImmediateTexCoord(0, 5, 6, 7);
    // Bits 0, 2 and 3: position, colour and the first texture coordinates. The mask is passed on
    // to the draw, while the vertices keep all 22 floats.
    const uint32_t channels = 0x0D;
    m_Device->ImmediateBegin(kPrimitiveTriangles, &channels);
    m_Device->ImmediateVertex(0, 0, 0);
    // Attributes apply from the next vertex on, so the first vertex stays white and the other two
    // are green.
    m_Device->ImmediateColor(0, 1, 0, 1);
    // Sets run from 0 to 3; a call for set 5 is ignored and must not spill into its neighbours.
    m_Device->ImmediateTexCoord(5, 9, 9, 9);
    m_Device->ImmediateTexCoord(1, 1, 2, 3);
    m_Device->ImmediateVertex(1, 0, 0);
    m_Device->ImmediateVertex(2, 0, 0);
    m_Device->ImmediateEnd();
    ASSERT_EQ(m_Device->draws.size(), 1u);
    EXPECT_EQ(m_Device->draws[0].channels, channels);
    const std::vector<float> v = DrawnFloats(0, 66);
    // The colour at float 6, texture coordinates 0 at 10, 1 at 13, of each 22-float vertex.
    EXPECT_EQ(std::vector<float>(v.begin() + 6, v.begin() + 10), (std::vector<float>{1, 1, 1, 1})) << "white, not red";
    EXPECT_EQ(v[10], 0.0f);
    EXPECT_EQ(std::vector<float>(v.begin() + 22 + 6, v.begin() + 22 + 10), (std::vector<float>{0, 1, 0, 1}));
    EXPECT_EQ(std::vector<float>(v.begin() + 22 + 13, v.begin() + 22 + 16), (std::vector<float>{1, 2, 3}));
    for (int32_t vertex = 0; vertex < 3; ++vertex)
    {
        for (int32_t set = 2; set < 4; ++set)
            EXPECT_EQ(v[22 * vertex + 10 + 3 * set], 0.0f) << "set 5 changed nothing";
    }
}

TEST_F(DeviceTest, ALongStripIsDrawnInChunksThatCarryTheLastTwoVertices)
{
    m_Device->ImmediateBegin(kPrimitiveTriangleStrip, nullptr);
    for (int32_t i = 0; i < 1000; ++i)
        m_Device->ImmediateVertex(static_cast<float>(i), 0, 0);
    m_Device->ImmediateEnd();
    ASSERT_EQ(m_Device->draws.size(), 2u);
    // A strip needs its last two vertices again to continue. The first chunk ends at vertex 767;
    // the second starts over with 766 and 767 and adds the remaining 232, hence 234.
    EXPECT_EQ(m_Device->draws[0].ranges[0].vertexCount, 768u);
    EXPECT_EQ(m_Device->draws[1].ranges[0].vertexCount, 234u);
    const std::vector<float> second = DrawnFloats(1, 22 * 3);
    EXPECT_EQ(second[0], 766.0f);
    EXPECT_EQ(second[22], 767.0f);
    EXPECT_EQ(second[44], 768.0f) << "no gap";
    // Each strip chunk makes two triangles fewer than its vertices, and the sum, 998, is what one
    // strip of 1000 would give.
    EXPECT_EQ(m_Device->GetFrameStats().primitives, 766 + 232);

    // Other topologies start the next chunk empty: 768 is a whole number of their primitives.
    m_Device->draws.clear();
    m_Device->ImmediateBegin(kPrimitiveTriangles, nullptr);
    // Two full chunks of 768 vertices, 256 triangles each, and one triangle left over.
    for (int32_t i = 0; i < 768 * 2 + 3; ++i)
        m_Device->ImmediateVertex(static_cast<float>(i), 0, 0);
    m_Device->ImmediateEnd();
    ASSERT_EQ(m_Device->draws.size(), 3u);
    EXPECT_EQ(m_Device->draws[2].ranges[0].vertexCount, 3u);
}

TEST_F(DeviceTest, ImmediateShapes)
{
    LogCapture capture;
    m_Device->ImmediateShape(0, 0, 0, 0, 1);
    m_Device->ImmediateShape(1, 0, 0, 0, 1);
    m_Device->ImmediateShape(7, 0, 0, 0, 1);
    EXPECT_EQ(LogCapture::Count("Unknown ImmediateShape"), 1);
    ASSERT_EQ(m_Device->draws.size(), 2u);
    // 24 vertices and 36 indices are six quads, each drawn as two triangles. The sphere's 108
    // vertices are 36 separate triangles of three.
    EXPECT_EQ(m_Device->draws[0].ranges[0].vertexCount, 24u);
    EXPECT_EQ(m_Device->draws[0].ranges[0].indexCount, 36u);
    EXPECT_EQ(m_Device->draws[1].ranges[0].vertexCount, 108u);

    // Every triangle of the sphere faces outward, and its vertices lie at 1.258408 x size.
    const std::vector<float> v = DrawnFloats(1, 22 * 108);
    for (int32_t t = 0; t < 36; ++t)
    {
        const float* a = &v[22 * (3 * t)];
        const float* b = &v[22 * (3 * t + 1)];
        const float* c = &v[22 * (3 * t + 2)];
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        // The cross product of two edges is the face normal. Its dot product with the sum of the
        // corners is positive when the face points away from the origin, where the shape was
        // placed.
        EXPECT_GT(n[0] * (a[0] + b[0] + c[0]) + n[1] * (a[1] + b[1] + c[1]) + n[2] * (a[2] + b[2] + c[2]), 0.0f) << t;
        EXPECT_NEAR(std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]), 1.258408f, 0.002f) << t;
    }
}

// ---- Graphics helpers ----

// A clear shader of a chosen pass count whose passes report what was applied.
class FakeClearShaders : public ShaderServices
{
public:
    Shader* GetClearShader() override { return present ? reinterpret_cast<Shader*>(this) : nullptr; }
    int32_t GetActiveSubShaderPassCount(Shader&) override { return passes; }
    const void* ApplyPass(Shader&, int32_t passIndex, const ShaderPropertySheet*) override
    {
        applied.push_back(passIndex);
        return &channels;
    }

    bool present = true;
    int32_t passes = 8;
    uint32_t channels = 0x05;
    std::vector<int32_t> applied;
};

class GraphicsHelperDeviceTest : public DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        SetShaderServices(&m_Shaders);
        m_Surface = m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 64, 32, 1, 1, 2, 0, 0);
    }
    // The surface is destroyed through the device, so it goes before the base class takes the
    // device down. The services pointer refers to the member m_Shaders and is cleared too.
    void TearDown() override
    {
        m_Device->DestroyRenderSurface(m_Surface);
        SetShaderServices(nullptr);
        DeviceTest::TearDown();
    }
    void Bind(int32_t mip) { GraphicsHelper::SetRenderTargets(*m_Device, 1, &m_Surface, nullptr, mip, -1, 0, 0); }

    FakeClearShaders m_Shaders;
    RenderSurfaceBase* m_Surface = nullptr;
};

TEST_F(GraphicsHelperDeviceTest, AWholeViewportClearsWithTheDeviceAndAnyOtherWithTheQuad)
{
    struct Case
    {
        const char* name;
        int32_t mip;
        RectInt viewport;
        uint32_t flags;
        bool deviceClear;
    };
    // A clear counts as whole when the viewport equals the bound mip: 64 x 32 at mip 0 and 32 x 16
    // at mip 1. A viewport that is larger than the mip or merely shifted goes to the quad as well.
    const Case cases[] = {
        {"whole target", 0, {0, 0, 64, 32}, 1, true},
        {"whole target at mip 1", 1, {0, 0, 32, 16}, 3, true},
        {"mip 0 viewport at mip 1", 1, {0, 0, 64, 32}, 1, false},
        {"one pixel offset", 0, {1, 0, 64, 32}, 2, false},
        {"one pixel smaller", 0, {0, 0, 63, 32}, 7, false},
    };
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bind(c.mip);
        m_Device->SetViewport(c.viewport);
        // Binding and setting the viewport come before the resets so that just the work of Clear
        // is counted.
        m_Device->ResetCallCounts();
        m_Device->draws.clear();
        m_Shaders.applied.clear();
        GraphicsHelper::Clear(c.flags, color, 1.0f, 0, nullptr);
        EXPECT_EQ(m_Device->GetCallCount(GfxDeviceCall::Clear), c.deviceClear ? 1 : 0);
        EXPECT_EQ(m_Device->draws.size(), c.deviceClear ? 0u : 1u);
        if (!c.deviceClear)
        {
            // The clear flags serve directly as the pass index, so flags 2 select pass 2.
            EXPECT_EQ(m_Shaders.applied, std::vector<int32_t>{static_cast<int32_t>(c.flags)});
            EXPECT_EQ(m_Device->draws[0].channels, 0x05u) << "the pass's channels";
            const std::vector<float> v = DrawnFloats(0, 22 * 4);
            EXPECT_EQ(std::vector<float>(v.begin() + 6, v.begin() + 10), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
            // The third corner is at (1, 1); a depth of 1 comes out as z -100.
            EXPECT_EQ(v[22 * 2 + 0], 1.0f);
            EXPECT_EQ(v[22 * 2 + 1], 1.0f);
            EXPECT_EQ(v[22 * 2 + 2], -100.0f);
        }
    }
}

TEST_F(GraphicsHelperDeviceTest, TheQuadNeedsAClearShaderOfEightPasses)
{
    const float color[4] = {1, 1, 1, 1};
    struct Case
    {
        bool present;
        int32_t passes;
    };
    // Exactly eight passes are asked for, one for each combination of the three flag bits; 7 and 9
    // are refused alike.
    for (const Case c : {Case{false, 8}, Case{true, 7}, Case{true, 9}})
    {
        m_Shaders.present = c.present;
        m_Shaders.passes = c.passes;
        m_Shaders.applied.clear();
        GraphicsHelper::DrawClearQuad(1, color, nullptr);
        EXPECT_TRUE(m_Shaders.applied.empty()) << c.passes;
        EXPECT_TRUE(m_Device->draws.empty()) << c.passes;
    }
}

TEST_F(GraphicsHelperDeviceTest, TheQuadLeavesWireframeAndMatricesAsTheyWere)
{
    Matrix4x4f projection;
    projection.SetPerspective(60, 1.5f, 0.1f, 50);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1, 2, 3));
    Matrix4x4f world;
    world.SetTranslate(Vector3f(-4, 5, 6));
    m_Device->SetProjectionMatrix(projection);
    m_Device->SetViewMatrix(view);
    m_Device->SetWorldMatrix(world);
    m_Device->SetWireframe(true);
    // Read back from the device, because its projection may differ from the one that was set, and
    // both have to survive the quad.
    const Matrix4x4f deviceProjection = m_Device->GetDeviceProjectionMatrix();

    const float color[4] = {1, 0, 0, 1};
    GraphicsHelper::DrawClearQuad(1, color, nullptr);
    ASSERT_EQ(m_Device->draws.size(), 1u);
    EXPECT_TRUE(m_Device->GetWireframe());
    // A comparison of all 64 bytes needs the old matrices put back as copies; recomputing them
    // could change the last bits.
    EXPECT_EQ(std::memcmp(m_Device->GetProjectionMatrix().GetPtr(), projection.GetPtr(), 64), 0);
    EXPECT_EQ(std::memcmp(m_Device->GetDeviceProjectionMatrix().GetPtr(), deviceProjection.GetPtr(), 64), 0);
    EXPECT_EQ(std::memcmp(m_Device->GetViewMatrix().GetPtr(), view.GetPtr(), 64), 0);
    EXPECT_EQ(std::memcmp(m_Device->GetWorldMatrix().GetPtr(), world.GetPtr(), 64), 0);
}

TEST_F(GraphicsHelperDeviceTest, ImmediateQuadsEmitTheirTextureCoordinatesInOrder)
{
    struct Case
    {
        bool flip;
        std::vector<float> uv;
    };
    // The rectangle starts at (0.1, 0.2) and is 0.3 by 0.4, so u runs to 0.4 and v to 0.6.
    // Flipping swaps the two v values and leaves u and the corner order alone.
    const Case cases[] = {
        {false, {0.1f, 0.2f, 0.1f, 0.6f, 0.4f, 0.6f, 0.4f, 0.2f}},
        {true, {0.1f, 0.6f, 0.1f, 0.2f, 0.4f, 0.2f, 0.4f, 0.6f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flip);
        m_Device->draws.clear();
        DrawImmediateQuad(*m_Device, nullptr, c.flip, 0.1f, 0.2f, 0.3f, 0.4f);
        ASSERT_EQ(m_Device->draws.size(), 1u);
        const std::vector<float> v = DrawnFloats(0, 22 * 4);
        for (int32_t corner = 0; corner < 4; ++corner)
        {
            // The far edges are sums such as 0.1 + 0.3, which can round differently from the
            // literal 0.4, so near equality is used.
            EXPECT_FLOAT_EQ(v[22 * corner + 10], c.uv[2 * corner]) << corner;
            EXPECT_FLOAT_EQ(v[22 * corner + 11], c.uv[2 * corner + 1]) << corner;
            // Float 20 is 10 + 3 * 3 + 1, the v of the fourth set.
            EXPECT_FLOAT_EQ(v[22 * corner + 20], c.uv[2 * corner + 1]) << "all four sets";
            EXPECT_EQ(v[22 * corner + 2], 0.1f);
        }
    }
}

TEST_F(GraphicsHelperDeviceTest, PendingLoadAndStoreActionsAreConsumed)
{
    RenderSurfaceBase* depth = m_Device->CreateRenderDepthSurface(m_Device->CreateTextureID(), 64, 32, 1, 2, 1, 0);
    // The actions wait on the surfaces until the next SetRenderTargets takes them into its setup
    // and puts them back to 0.
    m_Surface->loadAction = 2;
    m_Surface->storeAction = 1;
    depth->loadAction = 1;
    m_Device->setups.clear();
    GraphicsHelper::SetRenderTargets(*m_Device, 1, &m_Surface, depth, 1, -1, 0, 0x10);
    GraphicsHelper::SetRenderTargets(*m_Device, 1, &m_Surface, depth, 0, -1, 0, 0);
    ASSERT_EQ(m_Device->setups.size(), 2u);
    const RenderTargetSetup& first = m_Device->setups[0];
    EXPECT_EQ(first.color[0], m_Surface);
    EXPECT_EQ(first.depth, depth);
    EXPECT_EQ(first.colorCount, 1);
    EXPECT_EQ(first.mipLevel, 1);
    EXPECT_EQ(first.flags, 0x10u);
    EXPECT_EQ(first.colorLoadAction[0], 2);
    EXPECT_EQ(first.colorStoreAction[0], 1);
    EXPECT_EQ(first.depthLoadAction, 1);
    const RenderTargetSetup& again = m_Device->setups[1];
    EXPECT_EQ(again.colorLoadAction[0], 0) << "consumed by the first binding";
    EXPECT_EQ(again.colorStoreAction[0], 0);
    EXPECT_EQ(again.depthLoadAction, 0);
    EXPECT_EQ(m_Surface->loadAction, 0);
    EXPECT_EQ(m_Device->GetActiveMipLevel(), 0);
    m_Device->DestroyRenderSurface(depth);
}
} // namespace
