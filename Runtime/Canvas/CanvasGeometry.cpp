#include "Runtime/Canvas/CanvasGeometry.h"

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

// Reads one float channel of dimension components into out (up to count);
// absent components keep out's value.
void ReadFloats(const MeshDataView::Channel& channel, uint32_t vertex, float* out, int count)
{
    if (channel.data == nullptr || channel.format != kChannelFormatFloat)
        return;
    float values[4];
    const int n = std::min<int>(channel.dimension, 4);
    std::memcpy(values, channel.data + static_cast<size_t>(vertex) * channel.stride, sizeof(float) * static_cast<size_t>(n));
    for (int i = 0; i < n && i < count; ++i)
        out[i] = values[i];
}

void WriteEntry(const CanvasGeometryEntry& entry, CanvasVertex* vertices, uint16_t* indices, int32_t relativeBase, bool linear)
{
    const MeshDataView& mesh = *entry.meshData;
    const Matrix4x4f& m = entry.matrix;
    const float columnLength = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    const float scale = columnLength > 0.000001f ? 1.0f / columnLength : 1.0f;
    const MeshDataView::Channel& colors = mesh.channels[kShaderChannelColor];
    for (int32_t i = 0; i < entry.vertexCount; ++i)
    {
        const uint32_t source = static_cast<uint32_t>(entry.firstVertex + i);
        CanvasVertex& out = vertices[i];
        float p[3] = {0.0f, 0.0f, 0.0f};
        float n[3] = {0.0f, 0.0f, -1.0f};
        float t[4] = {1.0f, 0.0f, 0.0f, -1.0f};
        float uv0[2] = {0.0f, 0.0f};
        float uv1[2] = {0.0f, 0.0f};
        ReadFloats(mesh.channels[kShaderChannelVertex], source, p, 3);
        ReadFloats(mesh.channels[kShaderChannelNormal], source, n, 3);
        ReadFloats(mesh.channels[kShaderChannelTangent], source, t, 4);
        ReadFloats(mesh.channels[kShaderChannelTexCoord0], source, uv0, 2);
        ReadFloats(mesh.channels[kShaderChannelTexCoord1], source, uv1, 2);
        const Vector3f position = m.MultiplyPoint3(Vector3f(p[0], p[1], p[2]));
        const Vector3f normal = m.MultiplyVector3(Vector3f(n[0], n[1], n[2])) * scale;
        const Vector3f tangent = m.MultiplyVector3(Vector3f(t[0], t[1], t[2])) * scale;
        out.position[0] = position.x;
        out.position[1] = position.y;
        out.position[2] = position.z;
        out.normal[0] = normal.x;
        out.normal[1] = normal.y;
        out.normal[2] = normal.z;
        out.tangent[0] = tangent.x;
        out.tangent[1] = tangent.y;
        out.tangent[2] = tangent.z;
        out.tangent[3] = t[3];
        out.uv0[0] = uv0[0];
        out.uv0[1] = uv0[1];
        out.uv1[0] = uv1[0];
        out.uv1[1] = uv1[1];
        float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        if (colors.data != nullptr && colors.format == kChannelFormatColor)
        {
            const uint8_t* bytes = colors.data + static_cast<size_t>(source) * colors.stride;
            for (int k = 0; k < 4; ++k)
                c[k] = bytes[k] / 255.0f;
        }
        else if (colors.data != nullptr && colors.format == kChannelFormatFloat)
        {
            ReadFloats(colors, source, c, 4);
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
