#include "Runtime/Canvas/CanvasGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Canvas/CanvasBatch.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/GfxDevice/Geometry/SharedGfxBuffer.h"
#include "Runtime/GfxDevice/Geometry/VertexChannels.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

namespace
{
// The 60-byte vertex as the canvas shaders read it.
struct CanvasVertex
{
    float position[3];
    float normal[3];
    uint8_t color[4];
    float uv0[2];
    float uv1[2];
    float tangent[4];
};
static_assert(sizeof(CanvasVertex) == kCanvasVertexStride);

SharedGfxBuffer* PrepareOneBuffer(SharedGfxBuffer* buffer, bool index, size_t bytes)
{
    GfxDevice& device = GetGfxDevice();
    if (buffer != nullptr)
        buffer = SharedGfxBuffer::Unshare(buffer);
    else
        buffer = new SharedGfxBuffer(index ? device.CreateIndexBuffer() : device.CreateVertexBuffer());
    if (buffer->GetBuffer() != nullptr && buffer->GetBuffer()->GetBufferSize() < bytes)
        device.UpdateBuffer(buffer->GetBuffer(), 1, 0, bytes, nullptr, 0);
    return buffer;
}

// One float channel of an entry from its first vertex on: null when absent
// or not in floats, so that the loop reads only what is there.
struct CanvasSourceChannel
{
    const uint8_t* data;
    uint32_t stride;
    int32_t count;
};

CanvasSourceChannel SourceOf(const MeshDataView::Channel& channel, int32_t firstVertex, int32_t count)
{
    if (channel.data == nullptr || channel.format != kChannelFormatFloat)
        return {nullptr, 0, 0};
    return {channel.data + static_cast<size_t>(firstVertex) * channel.stride, channel.stride, std::min<int32_t>(channel.dimension, count)};
}

void ReadFloats(const CanvasSourceChannel& channel, int32_t vertex, float* out)
{
    if (channel.data != nullptr)
        std::memcpy(out, channel.data + static_cast<size_t>(vertex) * channel.stride, sizeof(float) * static_cast<size_t>(channel.count));
}

void WriteEntry(const CanvasGeometryEntry& entry, CanvasVertex* vertices, uint16_t* indices, int32_t relativeBase, bool linear)
{
    const MeshDataView& mesh = *entry.meshData;
    const float* m = entry.matrix.GetPtr();
    const float columnLength = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    const float scale = columnLength > 0.000001f ? 1.0f / columnLength : 1.0f;
    // The normal matrix: the upper 3 x 3 divided by the first column's length.
    const float n00 = m[0] * scale, n01 = m[4] * scale, n02 = m[8] * scale;
    const float n10 = m[1] * scale, n11 = m[5] * scale, n12 = m[9] * scale;
    const float n20 = m[2] * scale, n21 = m[6] * scale, n22 = m[10] * scale;
    const CanvasSourceChannel positions = SourceOf(mesh.channels[kShaderChannelVertex], entry.firstVertex, 3);
    const CanvasSourceChannel normals = SourceOf(mesh.channels[kShaderChannelNormal], entry.firstVertex, 3);
    const CanvasSourceChannel tangents = SourceOf(mesh.channels[kShaderChannelTangent], entry.firstVertex, 4);
    const CanvasSourceChannel uv0s = SourceOf(mesh.channels[kShaderChannelTexCoord0], entry.firstVertex, 2);
    const CanvasSourceChannel uv1s = SourceOf(mesh.channels[kShaderChannelTexCoord1], entry.firstVertex, 2);
    const MeshDataView::Channel& colors = mesh.channels[kShaderChannelColor];
    const CanvasSourceChannel floatColors = SourceOf(colors, entry.firstVertex, 4);
    const uint8_t* byteColors = colors.data != nullptr && colors.format == kChannelFormatColor
                                    ? colors.data + static_cast<size_t>(entry.firstVertex) * colors.stride
                                    : nullptr;
    // Opaque white, as bytes when the mesh has no colours.
    uint8_t white[4];
    {
        const float c[3] = {linear ? ShaderGammaToLinear(1.0f) : 1.0f, 1.0f, 1.0f};
        white[0] = CanvasFloatToByte(c[0] * entry.color.r);
        white[1] = CanvasFloatToByte(c[1] * entry.color.g);
        white[2] = CanvasFloatToByte(c[2] * entry.color.b);
        white[3] = CanvasFloatToByte(entry.color.a);
    }
    for (int32_t i = 0; i < entry.vertexCount; ++i)
    {
        CanvasVertex& out = vertices[i];
        float p[3] = {0.0f, 0.0f, 0.0f};
        float n[3] = {0.0f, 0.0f, -1.0f};
        float t[4] = {1.0f, 0.0f, 0.0f, -1.0f};
        float uv[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        ReadFloats(positions, i, p);
        ReadFloats(normals, i, n);
        ReadFloats(tangents, i, t);
        ReadFloats(uv0s, i, uv);
        ReadFloats(uv1s, i, uv + 2);
        out.position[0] = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
        out.position[1] = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
        out.position[2] = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
        out.normal[0] = n00 * n[0] + n01 * n[1] + n02 * n[2];
        out.normal[1] = n10 * n[0] + n11 * n[1] + n12 * n[2];
        out.normal[2] = n20 * n[0] + n21 * n[1] + n22 * n[2];
        out.tangent[0] = n00 * t[0] + n01 * t[1] + n02 * t[2];
        out.tangent[1] = n10 * t[0] + n11 * t[1] + n12 * t[2];
        out.tangent[2] = n20 * t[0] + n21 * t[1] + n22 * t[2];
        out.tangent[3] = t[3];
        out.uv0[0] = uv[0];
        out.uv0[1] = uv[1];
        out.uv1[0] = uv[2];
        out.uv1[1] = uv[3];
        if (byteColors == nullptr && floatColors.data == nullptr)
        {
            std::memcpy(out.color, white, 4);
            continue;
        }
        float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        if (byteColors != nullptr)
        {
            const uint8_t* bytes = byteColors + static_cast<size_t>(i) * colors.stride;
            for (int k = 0; k < 4; ++k)
                c[k] = bytes[k] / 255.0f;
        }
        else
        {
            ReadFloats(floatColors, i, c);
        }
        if (linear)
            for (int k = 0; k < 3; ++k)
                c[k] = ShaderGammaToLinear(c[k]);
        out.color[0] = CanvasFloatToByte(c[0] * entry.color.r);
        out.color[1] = CanvasFloatToByte(c[1] * entry.color.g);
        out.color[2] = CanvasFloatToByte(c[2] * entry.color.b);
        out.color[3] = CanvasFloatToByte(c[3] * entry.color.a);
    }
    const uint16_t* sourceIndices = mesh.indices + entry.firstIndexByte / 2;
    for (int32_t i = 0; i < entry.indexCount; ++i)
    {
        int32_t local = static_cast<int32_t>(sourceIndices[i]) - entry.firstVertex;
        // An index outside its submesh would reach outside the batch: it is
        // pinned to the submesh's first vertex.
        if (local < 0 || local >= entry.vertexCount)
            local = 0;
        indices[i] = static_cast<uint16_t>(local + relativeBase);
    }
}
} // namespace

void PrepareSharedBuffers(CanvasBatchData& data, int32_t vertexCount, int32_t indexCount)
{
    if (data.vertexDeclaration == nullptr)
    {
        VertexChannelLayout layout;
        data.vertexStride = static_cast<int32_t>(BuildSingleStreamChannels(kCanvasVertexChannels, kDefaultChannelFormats, layout));
        if (VertexFormatCache* cache = GetVertexFormatCache())
            if (VertexFormat* format = cache->GetVertexFormat(layout))
                data.vertexDeclaration = format->GetVertexDeclaration(kCanvasVertexChannels, nullptr);
    }
    data.vertexBuffer = PrepareOneBuffer(data.vertexBuffer, false, static_cast<size_t>(vertexCount) * kCanvasVertexStride);
    data.indexBuffer = PrepareOneBuffer(data.indexBuffer, true, static_cast<size_t>(indexCount) * 2);
}

void ScheduleCanvasGeometryJob(CanvasBatchData& data, CanvasItemList* list, int32_t vertexTotal, int32_t indexTotal)
{
    GfxDevice& device = GetGfxDevice();
    auto* params = static_cast<CanvasGeometryJobParams*>(KORVA_MALLOC(MemLabel::TempJobAlloc, sizeof(CanvasGeometryJobParams)));
    *params = {};
    params->batchFence = data.batchFence;
    params->list = list;
    params->linearColorSpace = GetActiveColorSpace() == 1;
    const GraphicsCaps* caps = GetGraphicsCaps();
    params->deviceCaps = caps != nullptr && caps->vertexColorsSwizzled ? 1 : 0;
    data.geometryJob = device.CreateGeometryJobFence();
    GeometryJobDescription job = {};
    job.fence = data.geometryJob;
    job.output = params;
    job.vertexBuffer = data.vertexBuffer != nullptr ? data.vertexBuffer->GetBuffer() : nullptr;
    job.vertexBytes = static_cast<uint32_t>(vertexTotal) * kCanvasVertexStride;
    job.indexBuffer = data.indexBuffer != nullptr ? data.indexBuffer->GetBuffer() : nullptr;
    job.indexBytes = static_cast<uint32_t>(indexTotal) * 2;
    device.ScheduleGeometryJobs(&CanvasGeometryJob, &job, 1);
}

void CanvasGeometryJob(void* userData)
{
    auto* params = static_cast<CanvasGeometryJobParams*>(userData);
    CanvasItemList* list = params->list;
    SyncFenceNoClear(params->batchFence);
    CanvasGeometryEntry* entries = list->entries;
    const int32_t count = list->itemCount;
    auto* vertices = static_cast<CanvasVertex*>(params->output.vertexPointer);
    auto* indices = static_cast<uint16_t*>(params->output.indexPointer);
    if (vertices != nullptr && indices != nullptr && entries != nullptr)
    {
        // The mapped sizes bound every write: the totals handed in are the
        // renderers' own counts, not the entries'.
        const int64_t vertexRoom = params->output.vertexBytes / kCanvasVertexStride;
        const int64_t indexRoom = params->output.indexBytes / 2;
        int64_t v = 0;
        int64_t written = 0;
        for (int32_t e = 0; e < count; ++e)
        {
            const CanvasGeometryEntry& entry = entries[e];
            if (!entry.drawn)
                continue;
            if (v + entry.vertexCount <= vertexRoom && written + entry.indexCount <= indexRoom)
                WriteEntry(entry, vertices + v, indices + written, static_cast<int32_t>(v - entry.batchBaseVertex),
                           params->linearColorSpace);
            v += entry.vertexCount;
            written += entry.indexCount;
        }
    }
    if (entries != nullptr)
    {
        for (int32_t e = 0; e < count; ++e)
            if (entries[e].drawn && entries[e].meshData != nullptr)
                entries[e].meshData->Release();
        KORVA_FREE(MemLabel::TempJobAlloc, entries);
    }
    KORVA_FREE(MemLabel::TempJobAlloc, list);
    KORVA_FREE(MemLabel::TempJobAlloc, params);
}

void SyncCanvasJobs(CanvasBatchData& data)
{
    SyncFence(data.batchFence);
    if (data.geometryJob != 0)
    {
        GetGfxDevice().SyncGeometryJob(data.geometryJob);
        data.geometryJob = 0;
    }
}
