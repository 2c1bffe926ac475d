/*
 * Runs the canvas geometry job on small quad meshes and reads back the interleaved vertices it
 * writes, then checks when the shared vertex and index buffers are replaced or kept. The job tests
 * go through one helper that builds a single-entry list, calls the job directly and returns its
 * output. They alter the mesh's channels, the matrix or the colour and look at what reaches each
 * vertex.
 */
#include "Runtime/Canvas/CanvasGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Canvas/CanvasBatch.h"
#include "Runtime/Canvas/Tests/Common/CanvasTestMeshes.h"
#include "Runtime/GfxDevice/Geometry/SharedGfxBuffer.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/Geometry/VertexChannels.h"
#include "Runtime/GfxDevice/Geometry/Tests/GeometryTestDevice.h"

namespace
{
// Mirrors the job's output byte for byte: 12 + 12 + 4 + 8 + 8 + 16 = 60. Field order and the lack
// of padding both matter, because the job writes into an array of these through a raw pointer.
struct WrittenVertex
{
    float position[3];
    float normal[3];
    uint8_t color[4];
    float uv0[2];
    float uv1[2];
    float tangent[4];
};
static_assert(sizeof(WrittenVertex) == 60);

// The geometry job over one entry, straight into memory of our own.
std::vector<WrittenVertex> WriteOne(MeshDataView* mesh, const Matrix4x4f& matrix, const ColorRGBAf& color = ColorRGBAf(1, 1, 1, 1))
{
    std::vector<WrittenVertex> vertices(mesh->vertexCount);
    std::vector<uint16_t> indices(mesh->indexCount);
    // The list, its entries and the parameters are handed over to the job, so nothing here touches
    // them after the call.
    auto* list = static_cast<CanvasItemList*>(KORVA_MALLOC(MemLabel::TempJobAlloc, sizeof(CanvasItemList)));
    *list = {};
    list->itemCount = 1;
    list->entries = static_cast<CanvasGeometryEntry*>(KORVA_MALLOC(MemLabel::TempJobAlloc, sizeof(CanvasGeometryEntry)));
    mesh->AddRef(); // the entry's reference, which the job gives back
    list->entries[0] = {mesh, 0, static_cast<int32_t>(mesh->vertexCount), 0, static_cast<int32_t>(mesh->indexCount), matrix, color, 0, 1};
    auto* params = static_cast<CanvasGeometryJobParams*>(KORVA_MALLOC(MemLabel::TempJobAlloc, sizeof(CanvasGeometryJobParams)));
    *params = {};
    // Sizes are in bytes: a quad of four vertices and six indices gives 240 and 12.
    params->output = {vertices.data(), indices.data(), static_cast<uint32_t>(vertices.size() * 60),
                      static_cast<uint32_t>(indices.size() * 2)};
    params->list = list;
    // A direct call, so the vertices are complete when it returns.
    CanvasGeometryJob(params);
    return vertices;
}

float Length(const float v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

TEST(CanvasGeometryTest, MissingChannelsGetTheirDefaults)
{
    CanvasTestMeshOptions options;
    options.normals = false;
    options.colors = false;
    options.tangents = false;
    MeshDataView* mesh = MakeTestQuads({Rectf(0, 0, 10, 10)}, options);
    const std::vector<WrittenVertex> out = WriteOne(mesh, Matrix4x4f::identity);
    for (const WrittenVertex& v : out)
    {
        EXPECT_EQ(v.normal[2], -1.0f);
        EXPECT_EQ(v.color[0], 255);
        EXPECT_EQ(v.color[3], 255);
        EXPECT_EQ(v.tangent[0], 1.0f);
        EXPECT_EQ(v.tangent[3], -1.0f);
    }
    EXPECT_EQ(out[2].position[0], 10.0f);
    // Back to one reference: the job has released the one taken for its entry.
    EXPECT_EQ(mesh->GetRefCount(), 1);
    mesh->Release();
}

// Float channels of fewer components than the vertex takes read what they
// have and keep the defaults for the rest; colours may be floats.
TEST(CanvasGeometryTest, ShortChannelsKeepTheDefaultsForTheRest)
{
    MeshDataView* mesh = MakeTestQuads({Rectf(0, 0, 10, 10)});
    MeshDataView::Channel* channels = mesh->channels;
    // Copies, since the channel table is overwritten below while the original data pointers and
    // strides are still needed.
    const MeshDataView::Channel position = channels[kShaderChannelVertex];
    const MeshDataView::Channel normal = channels[kShaderChannelNormal];
    const MeshDataView::Channel uv0 = channels[kShaderChannelTexCoord0];
    channels[kShaderChannelVertex].dimension = 1;
    channels[kShaderChannelTangent] = normal;
    // Two floats supply red and green only; blue and alpha stay at 255. Vertex 1 with uv (0, 1)
    // therefore comes out cyan.
    channels[kShaderChannelColor] = {uv0.data, uv0.stride, kChannelFormatFloat, 2};
    channels[kShaderChannelTexCoord1] = {position.data, position.stride, kChannelFormatFloat, 1};
    Matrix4x4f moved = Matrix4x4f::identity;
    // Element 13 is the y translation. With y unread and defaulting to 0, the result is 0 + 5 = 5;
    // a y that was read would give 15.
    moved[13] = 5.0f;
    const std::vector<WrittenVertex> out = WriteOne(mesh, moved);
    // Vertex 2 is the corner (10, 10) with uv (1, 1); vertex 1 is (0, 10), uv (0, 1).
    EXPECT_EQ(out[2].position[0], 10.0f);
    EXPECT_EQ(out[2].position[1], 5.0f) << "y is not read";
    // z comes from the borrowed normal, while w has no source component and keeps its default.
    EXPECT_EQ(out[2].tangent[2], -1.0f);
    EXPECT_EQ(out[2].tangent[3], -1.0f);
    EXPECT_EQ(out[2].uv1[0], 10.0f);
    EXPECT_EQ(out[2].uv1[1], 0.0f);
    const uint8_t white[4] = {255, 255, 255, 255};
    const uint8_t cyan[4] = {0, 255, 255, 255};
    EXPECT_EQ(std::memcmp(out[2].color, white, 4), 0);
    EXPECT_EQ(std::memcmp(out[1].color, cyan, 4), 0);
    mesh->Release();
}

TEST(CanvasGeometryTest, NormalsAndColoursTable)
{
    struct Row
    {
        const char* name;
        Matrix4x4f matrix;
        ColorRGBAf color;
        float normalLength;
        uint8_t red;
    };
    Matrix4x4f scaled = Matrix4x4f::identity;
    scaled[0] = scaled[5] = scaled[10] = 3.0f;
    Matrix4x4f tiny = Matrix4x4f::identity;
    // Below the threshold no rescaling happens, so the z scale of 2 shows directly in the normal's
    // length.
    tiny[0] = 0.0000001f;
    tiny[10] = 2.0f;
    const float nan = std::nanf("");
    // Colours are rounded, not truncated: 0.5 * 255 = 127.5 becomes 128.
    const std::vector<Row> rows = {
        {"uniform scale keeps unit normals", scaled, ColorRGBAf(1, 1, 1, 1), 1.0f, 255},
        {"a first column under 0.000001 leaves the normals unscaled", tiny, ColorRGBAf(1, 1, 1, 1), 2.0f, 255},
        {"a NaN colour gives 0", Matrix4x4f::identity, ColorRGBAf(nan, 1, 1, 1), 1.0f, 0},
        {"half red", Matrix4x4f::identity, ColorRGBAf(0.5f, 1, 1, 1), 1.0f, 128},
        {"above 1 clamps", Matrix4x4f::identity, ColorRGBAf(4.0f, 1, 1, 1), 1.0f, 255},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        MeshDataView* mesh = MakeTestQuads({Rectf(0, 0, 10, 10)});
        const std::vector<WrittenVertex> out = WriteOne(mesh, row.matrix, row.color);
        EXPECT_NEAR(Length(out[0].normal), row.normalLength, 1e-5f);
        EXPECT_EQ(out[0].color[0], row.red);
        mesh->Release();
    }
}

TEST(CanvasGeometryTest, SharedBuffersComeFreshWhileADrawHoldsThem)
{
    ScopedGeometryTestDevice device;
    CanvasBatchData data;
    PrepareSharedBuffers(data, 4, 6);
    EXPECT_EQ(data.vertexStride, 60);
    ASSERT_NE(data.vertexBuffer, nullptr);
    EXPECT_EQ(data.vertexBuffer->GetBuffer()->GetBufferSize(), 240u);
    SharedGfxBuffer* held = data.vertexBuffer;
    // Stands in for a draw that still uses the buffer. The next request has the same sizes, so
    // this reference alone accounts for the new buffer.
    held->AddRef();
    PrepareSharedBuffers(data, 4, 6);
    EXPECT_NE(data.vertexBuffer, held);
    // Released only after the comparison: while held is alive, its address can't be reused for the
    // new buffer, which keeps the pointer check meaningful.
    held->Release();
    SharedGfxBuffer* kept = data.vertexBuffer;
    // Nobody else holds the buffer now, so the same shared object stays even though the request
    // has grown; twelve 16-bit indices take 24 bytes.
    PrepareSharedBuffers(data, 8, 12);
    EXPECT_EQ(data.vertexBuffer, kept);
    EXPECT_EQ(data.indexBuffer->GetBuffer()->GetBufferSize(), 24u);
}
} // namespace
