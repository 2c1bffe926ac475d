/*
 * Builds small meshes, renderer records and draw items for the canvas tests without any asset
 * behind them. The mesh makers fill byte, index and range vectors owned by the mesh object and
 * then publish raw pointers to them through the base view. Records take their submesh ranges from
 * such a view, while draw items are made from a rectangle and a vertex count alone. Both get their
 * bounds from UpdateCanvasBounds.
 */
#include "Runtime/Canvas/Tests/Common/CanvasTestMeshes.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/Geometry/VertexChannels.h"

namespace
{
class CanvasTestMeshData final : public MeshDataView
{
public:
    std::vector<uint8_t> vertexBytes;
    std::vector<uint16_t> indexData;
    std::vector<SubMeshRange> ranges;

    // Call this last: the view keeps raw pointers into the three vectors, and resizing any of them
    // afterwards would leave those pointers dangling. A channel with dimension 0 is absent and is
    // left as it was.
    void Publish(uint32_t stride, const uint32_t offsets[kChannelCount], const uint8_t dimensions[kChannelCount],
                 const uint8_t formats[kChannelCount])
    {
        for (int c = 0; c < kChannelCount; ++c)
        {
            if (dimensions[c] == 0)
                continue;
            channels[c].data = vertexBytes.data() + offsets[c];
            channels[c].stride = stride;
            channels[c].dimension = dimensions[c];
            channels[c].format = formats[c];
        }
        indices = indexData.data();
        indexCount = static_cast<uint32_t>(indexData.size());
        subMeshes = ranges.data();
        subMeshCount = static_cast<uint32_t>(ranges.size());
    }
};

// Copies byte by byte, so the target needs no float alignment. The caller must have room for 4
// bytes per value.
void PutFloats(uint8_t* at, std::initializer_list<float> values)
{
    for (float v : values)
    {
        std::memcpy(at, &v, sizeof(float));
        at += sizeof(float);
    }
}
} // namespace

MeshDataView* MakeTestQuads(const std::vector<Rectf>& quads, const CanvasTestMeshOptions& options)
{
    auto* data = new CanvasTestMeshData();
    uint32_t offsets[kShaderChannelCount] = {};
    uint8_t dimensions[kShaderChannelCount] = {};
    uint8_t formats[kShaderChannelCount] = {};
    uint32_t stride = 0;
    // Appends a channel to the interleaved vertex: its offset is the stride so far, and the stride
    // then grows by its size. With every option on, the offsets are 0, 12, 24, 28 and 36 and the
    // stride is 52; with all of them off, the texture coordinate sits at 12 and the stride is 20.
    auto add = [&](int channel, uint8_t dimension, uint8_t format, uint32_t bytes)
    {
        offsets[channel] = stride;
        dimensions[channel] = dimension;
        formats[channel] = format;
        stride += bytes;
    };
    add(kShaderChannelVertex, 3, kChannelFormatFloat, 12);
    if (options.normals)
        add(kShaderChannelNormal, 3, kChannelFormatFloat, 12);
    if (options.colors)
        add(kShaderChannelColor, 4, kChannelFormatColor, 4);
    add(kShaderChannelTexCoord0, 2, kChannelFormatFloat, 8);
    if (options.tangents)
        add(kShaderChannelTangent, 4, kChannelFormatFloat, 16);

    data->vertexCount = static_cast<uint32_t>(quads.size() * 4);
    data->vertexBytes.assign(static_cast<size_t>(data->vertexCount) * stride, 0);
    MinMaxAABB box;
    for (size_t q = 0; q < quads.size(); ++q)
    {
        const Rectf& r = quads[q];
        // Corners run from (x, y) up the left side, across and down the right side. The texture
        // coordinates below follow the same order: (0,0), (0,1), (1,1), (1,0).
        const float corners[4][2] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
        for (int v = 0; v < 4; ++v)
        {
            uint8_t* vertex = data->vertexBytes.data() + (q * 4 + static_cast<size_t>(v)) * stride;
            PutFloats(vertex + offsets[kShaderChannelVertex], {corners[v][0], corners[v][1], 0.0f});
            box.Encapsulate(Vector3f(corners[v][0], corners[v][1], 0.0f));
            if (options.normals)
                PutFloats(vertex + offsets[kShaderChannelNormal], {0.0f, 0.0f, -1.0f});
            if (options.colors)
                std::memcpy(vertex + offsets[kShaderChannelColor], options.colorBytes, 4);
            PutFloats(vertex + offsets[kShaderChannelTexCoord0], {v >= 2 ? 1.0f : 0.0f, (v == 1 || v == 2) ? 1.0f : 0.0f});
            if (options.tangents)
                PutFloats(vertex + offsets[kShaderChannelTangent], {1.0f, 0.0f, 0.0f, -1.0f});
        }
        // Indices count from the start of the whole mesh, so quad 1 gets 4, 5, 6, 6, 7, 4. They
        // are 16 bits wide, which covers 16384 quads; the last of those starts at vertex 65532.
        const uint16_t base = static_cast<uint16_t>(q * 4);
        for (uint16_t i : {0, 1, 2, 2, 3, 0})
            data->indexData.push_back(static_cast<uint16_t>(base + i));
        // The range starts at a byte offset, not an index number: 6 indices of 2 bytes make 12
        // bytes per quad. Quad 2 gives start 24, 6 indices, first vertex 8, 4 vertices.
        if (options.subMeshPerQuad)
            data->ranges.push_back({static_cast<uint32_t>(q * 12), 6, static_cast<uint32_t>(q * 4), 4});
    }
    if (!options.subMeshPerQuad)
        data->ranges.push_back({0, static_cast<uint32_t>(data->indexData.size()), 0, data->vertexCount});
    // Bounds are stored as centre and half size: one quad at (0, 0) of 10 x 20 gives (5, 10, 0)
    // and (5, 10, 0). Without quads the box stays invalid and the bounds keep their default.
    if (box.IsValid())
        data->bounds = AABB((box.m_Min + box.m_Max) * 0.5f, (box.m_Max - box.m_Min) * 0.5f);
    data->Publish(stride, offsets, dimensions, formats);
    return data;
}

MeshDataView* MakeTestMeshOfSize(uint32_t vertexCount, uint32_t indexCount)
{
    auto* data = new CanvasTestMeshData();
    uint32_t offsets[kShaderChannelCount] = {};
    // Gives channel 0 three components and leaves the others at 0, so Publish exposes that one
    // channel, with a stride of 12 bytes.
    uint8_t dimensions[kShaderChannelCount] = {3};
    uint8_t formats[kShaderChannelCount] = {};
    data->vertexCount = vertexCount;
    data->vertexBytes.assign(static_cast<size_t>(vertexCount) * 12, 0);
    data->indexData.assign(indexCount, 0);
    data->ranges.push_back({0, indexCount, 0, vertexCount});
    // Set by hand, because the vertices are all zero: the box covers 0 to 1 in x and y.
    data->bounds = AABB(Vector3f(0.5f, 0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.0f));
    data->Publish(12, offsets, dimensions, formats);
    return data;
}

CanvasRendererRecord MakeTestRecord(MeshDataView* data, const std::vector<InstanceID>& materials, const Rectf& rect)
{
    CanvasRendererRecord record;
    record.SetMeshData(data);
    const int32_t subMeshes = data != nullptr ? static_cast<int32_t>(data->subMeshCount) : 0;
    // The smallest of the three limits wins, so 3 materials on a mesh with 2 submeshes draw at
    // most 2. Null mesh data gives 0.
    record.subMeshCount = std::min({kCanvasMaxSubMeshes, static_cast<int32_t>(materials.size()), subMeshes});
    for (size_t i = 0; i < materials.size() && i < static_cast<size_t>(kCanvasMaxSubMeshes); ++i)
        record.materials[i] = materials[i];
    for (int32_t i = 0; i < subMeshes && i < kCanvasMaxSubMeshes; ++i)
        record.subMeshes[i] = data->subMeshes[i];
    record.localBounds = MinMaxAABB(Vector3f(rect.x, rect.y, 0.0f), Vector3f(rect.x + rect.width, rect.y + rect.height, 0.0f));
    record.UpdateCanvasBounds();
    return record;
}

CanvasDrawItem MakeTestItem(const Rectf& rect, InstanceID material, TextureID texture, uint32_t vertexCount)
{
    // A temporary record does the bounds arithmetic, so items get their overlap rectangle by the
    // same route as real records.
    CanvasRendererRecord record;
    record.localBounds = MinMaxAABB(Vector3f(rect.x, rect.y, 0.0f), Vector3f(rect.x + rect.width, rect.y + rect.height, 0.0f));
    record.UpdateCanvasBounds();
    CanvasDrawItem item = {};
    item.material = material;
    item.mainTexture = texture;
    // Each 4 vertices count as one quad of 6 indices: 8 vertices give 12. The division drops a
    // remainder, so 6 vertices still give 6.
    item.subMesh = {0, vertexCount / 4 * 6, 0, vertexCount};
    item.matrix = Matrix4x4f::identity;
    item.overlapMin = record.overlapMin;
    item.overlapMax = record.overlapMax;
    item.canvasBounds = record.canvasBounds;
    item.color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    item.inheritedAlpha = 1.0f;
    item.flat = 1;
    item.valid = 1;
    return item;
}
