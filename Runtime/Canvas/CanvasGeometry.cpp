/*
 * Merges the meshes of a canvas's sorted items into one shared vertex buffer and one shared index
 * buffer, with positions, normals and tangents already transformed and colours already tinted. The
 * main thread first sizes the buffers, then schedules a geometry job that takes over the item
 * list. The job waits for the batch job, writes the drawn entries one after another into the
 * mapped memory, then releases their mesh data and frees the list, its entries and its own
 * parameters. Per entry it picks a fast single-pass loop when every present channel is complete,
 * and a slower channel-by-channel path otherwise. Readers must sync the jobs before they use the
 * results.
 */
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
    // Offsets are position 0, normal 12, colour 24, uv0 28, uv1 36 and tangent 44. The field order
    // must match the stream layout built from kCanvasVertexChannels.
    float position[3];
    float normal[3];
    uint8_t color[4];
    float uv0[2];
    float uv1[2];
    float tangent[4];
};
// Buffer sizes are computed from the constant while the job steps by sizeof, so the two must agree
// or writes would drift from the layout the device reads.
static_assert(sizeof(CanvasVertex) == kCanvasVertexStride);

// Returns a buffer this canvas may write to, with room for at least the given bytes. The result
// can differ from the buffer passed in, so the caller must store it back.
SharedGfxBuffer* PrepareOneBuffer(SharedGfxBuffer* buffer, bool index, size_t bytes)
{
    GfxDevice& device = GetGfxDevice();
    if (buffer != nullptr)
        buffer = SharedGfxBuffer::Unshare(buffer);
    else
        buffer = new SharedGfxBuffer(index ? device.CreateIndexBuffer() : device.CreateVertexBuffer());
    // Grows only: the null data pointer asks for space without contents, which the job writes
    // later. A buffer that is already large enough keeps its size.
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
    // The offset is widened to size_t before the multiplication so it can't overflow 32 bits. The
    // count is capped at what the vertex takes: a four-component position is read as three.
    return {channel.data + static_cast<size_t>(firstVertex) * channel.stride, channel.stride, std::min<int32_t>(channel.dimension, count)};
}

// The channel's values of each vertex in turn, N of them read (N known when
// compiled, so that each read is one fixed-size load) over the defaults.
template <int D, int N, class Body>
void LoopReading(const CanvasSourceChannel& channel, int32_t vertexCount, const float (&defaults)[D], Body& body)
{
    // Each vertex starts from the defaults and the first N floats replace them, so a two-component
    // position (5, 6) reaches the body as (5, 6, 0). The memcpy makes no demand on the alignment
    // of the source.
    const uint8_t* source = channel.data;
    for (int32_t i = 0; i < vertexCount; ++i, source += channel.stride)
    {
        float value[D];
        for (int k = 0; k < D; ++k)
            value[k] = defaults[k];
        if constexpr (N > 0)
            std::memcpy(value, source, sizeof(float) * N);
        body(i, value);
    }
}

// Picks the loop of the channel's count once per entry, not per vertex.
template <int D, int N = D, class Body>
void ForEachChannelValue(const CanvasSourceChannel& channel, int32_t vertexCount, const float (&defaults)[D], Body&& body)
{
    // Tries N = D first and recurses down to 0. A count of 3 with D = 4 fails once and then runs
    // the three-float loop. A count above D would match no loop and write nothing, so SourceOf
    // must be given a cap no larger than D.
    if (channel.count == N)
        LoopReading<D, N>(channel, vertexCount, defaults, body);
    else if constexpr (N > 0)
        ForEachChannelValue<D, N - 1>(channel, vertexCount, defaults, body);
}

// The per-entry transform, worked out once and applied to every vertex. It keeps a pointer into
// the matrix, so the matrix must outlive it.
struct CanvasVertexTransform
{
    const float* m;
    // The normal matrix: the upper 3 x 3 divided by the first column's length.
    float n00, n01, n02, n10, n11, n12, n20, n21, n22;

    explicit CanvasVertexTransform(const Matrix4x4f& matrix) : m(matrix.GetPtr())
    {
        // Dividing by the first column's length takes out uniform scale: with a scale of 2 on all
        // axes a unit normal stays a unit normal. Under uneven scale the other axes keep their
        // ratio to x, so normals aren't renormalised. A near-zero column uses 1 to avoid dividing
        // by zero.
        const float columnLength = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        const float scale = columnLength > 0.000001f ? 1.0f / columnLength : 1.0f;
        n00 = m[0] * scale, n01 = m[4] * scale, n02 = m[8] * scale;
        n10 = m[1] * scale, n11 = m[5] * scale, n12 = m[9] * scale;
        n20 = m[2] * scale, n21 = m[6] * scale, n22 = m[10] * scale;
    }
    void Point(const float* p, float* out) const
    {
        // The matrix is column-major, so elements 12 to 14 are the translation. Directions leave
        // it out.
        out[0] = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
        out[1] = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
        out[2] = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
    }
    void Direction(const float* d, float* out) const
    {
        out[0] = n00 * d[0] + n01 * d[1] + n02 * d[2];
        out[1] = n10 * d[0] + n11 * d[1] + n12 * d[2];
        out[2] = n20 * d[0] + n21 * d[1] + n22 * d[2];
    }
};

// Inlined: called once a vertex, it would otherwise stay a call.
template <bool Linear> __attribute__((always_inline)) inline void WriteColor(const float* source, const ColorRGBAf& tint, uint8_t* out)
{
    // Gamma conversion covers red, green and blue but not alpha, and comes before the tint, which
    // is multiplied in as given. Without conversion, a channel of 0.5 under a tint of 0.5 is 0.25,
    // stored as 64.
    float c[4] = {source[0], source[1], source[2], source[3]};
    if constexpr (Linear)
        for (int k = 0; k < 3; ++k)
            c[k] = ShaderGammaToLinear(c[k]);
    out[0] = CanvasFloatToByte(c[0] * tint.r);
    out[1] = CanvasFloatToByte(c[1] * tint.g);
    out[2] = CanvasFloatToByte(c[2] * tint.b);
    out[3] = CanvasFloatToByte(c[3] * tint.a);
}

template <bool Linear>
void WriteByteColors(const uint8_t* bytes, uint32_t stride, int32_t vertexCount, const ColorRGBAf& tint, CanvasVertex* vertices)
{
    for (int32_t i = 0; i < vertexCount; ++i, bytes += stride)
    {
        const float c[4] = {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
        WriteColor<Linear>(c, tint, vertices[i].color);
    }
}

template <bool Linear>
void WriteFloatColors(const CanvasSourceChannel& channel, int32_t vertexCount, const ColorRGBAf& tint, CanvasVertex* vertices)
{
    // Missing components default to 1, so three-component colours come out opaque before the tint.
    ForEachChannelValue(channel, vertexCount, {1.0f, 1.0f, 1.0f, 1.0f},
                        [&](int32_t i, const float* c) { WriteColor<Linear>(c, tint, vertices[i].color); });
}

// Defaults for absent channels. The fast path keeps pointers to these arrays and copies whole
// values from them, so each needs as many floats as the vertex field it stands in for.
constexpr float kNoPosition[3] = {0.0f, 0.0f, 0.0f};
constexpr float kNoNormal[3] = {0.0f, 0.0f, -1.0f};
constexpr float kNoTangent[4] = {1.0f, 0.0f, 0.0f, -1.0f};
constexpr float kNoUv[2] = {0.0f, 0.0f};

// Where each value of a vertex comes from when every float channel holds all
// the components the vertex takes: an absent channel reads its default with
// stride 0, so the loop has no branch on which channels are there.
struct CanvasFullSources
{
    // Indexed by the enum below, and advanced together for each vertex.
    const uint8_t* data[5];
    uint32_t stride[5];
    // Add doesn't set the colour source; the caller must fill in both colour fields before the
    // loop runs.
    const uint8_t* color;
    uint32_t colorStride;

    enum
    {
        kPosition,
        kNormal,
        kTangent,
        kUv0,
        kUv1
    };

    // False when a present float channel holds fewer components.
    bool Add(int slot, const CanvasSourceChannel& channel, int32_t components, const float* defaults)
    {
        if (channel.data == nullptr)
        {
            data[slot] = reinterpret_cast<const uint8_t*>(defaults);
            stride[slot] = 0;
            return true;
        }
        data[slot] = channel.data;
        stride[slot] = channel.stride;
        // The slot is filled either way, but on false the fast loop must not run, because it would
        // read past the components that are there.
        return channel.count == components;
    }
};

// Where a vertex's colour comes from, chosen at compile time so the vertex loop has no branch on
// it.
enum class CanvasColorSource
{
    kWhite,
    kBytes,
    kFloats
};

// One pass, each vertex assembled and stored as one record.
template <CanvasColorSource Colors, bool Linear>
void WriteFullVertices(CanvasFullSources s, const CanvasVertexTransform& transform, const ColorRGBAf& tint, const uint8_t* white,
                       int32_t count, CanvasVertex* vertices)
{
    for (int32_t i = 0; i < count; ++i)
    {
        float p[3], n[3], t[4], uv0[2], uv1[2];
        // Full-size copies are valid only because Add has confirmed that every present channel has
        // all its components.
        std::memcpy(p, s.data[CanvasFullSources::kPosition], sizeof(p));
        std::memcpy(n, s.data[CanvasFullSources::kNormal], sizeof(n));
        std::memcpy(t, s.data[CanvasFullSources::kTangent], sizeof(t));
        std::memcpy(uv0, s.data[CanvasFullSources::kUv0], sizeof(uv0));
        std::memcpy(uv1, s.data[CanvasFullSources::kUv1], sizeof(uv1));
        // A stride of 0 keeps an absent channel on its default. The pointers move in the
        // function's own copy of the sources, so the caller's stay at the first vertex.
        for (int k = 0; k < 5; ++k)
            s.data[k] += s.stride[k];
        // Assembled locally and stored whole, so the mapped destination is only written, never
        // read back.
        CanvasVertex out;
        transform.Point(p, out.position);
        transform.Direction(n, out.normal);
        transform.Direction(t, out.tangent);
        // The tangent's w is a sign, not part of the direction, so it is copied without the
        // transform.
        out.tangent[3] = t[3];
        std::memcpy(out.uv0, uv0, sizeof(uv0));
        std::memcpy(out.uv1, uv1, sizeof(uv1));
        if constexpr (Colors == CanvasColorSource::kWhite)
        {
            // These bytes already hold the tint, so they must not go through WriteColor again.
            std::memcpy(out.color, white, 4);
        }
        else if constexpr (Colors == CanvasColorSource::kBytes)
        {
            const float c[4] = {s.color[0] / 255.0f, s.color[1] / 255.0f, s.color[2] / 255.0f, s.color[3] / 255.0f};
            WriteColor<Linear>(c, tint, out.color);
        }
        else
        {
            float c[4];
            std::memcpy(c, s.color, sizeof(c));
            WriteColor<Linear>(c, tint, out.color);
        }
        s.color += s.colorStride;
        vertices[i] = out;
    }
}

template <CanvasColorSource Colors>
void WriteFullVertices(const CanvasFullSources& s, const CanvasVertexTransform& transform, const ColorRGBAf& tint, const uint8_t* white,
                       int32_t count, CanvasVertex* vertices, bool linear)
{
    // Turns the runtime flag into a template argument once per entry, so the vertex loop doesn't
    // test it.
    if (linear)
        WriteFullVertices<Colors, true>(s, transform, tint, white, count, vertices);
    else
        WriteFullVertices<Colors, false>(s, transform, tint, white, count, vertices);
}

// The entry's vertices and indices. What is known per entry (the transform,
// which channels there are, the colour space) is decided before the loops.
void WriteEntry(const CanvasGeometryEntry& entry, CanvasVertex* vertices, uint16_t* indices, int32_t relativeBase, bool linear)
{
    const MeshDataView& mesh = *entry.meshData;
    const CanvasVertexTransform transform(entry.matrix);
    const int32_t count = entry.vertexCount;
    const CanvasSourceChannel positions = SourceOf(mesh.channels[kShaderChannelVertex], entry.firstVertex, 3);
    const CanvasSourceChannel normals = SourceOf(mesh.channels[kShaderChannelNormal], entry.firstVertex, 3);
    const CanvasSourceChannel tangents = SourceOf(mesh.channels[kShaderChannelTangent], entry.firstVertex, 4);
    const CanvasSourceChannel uv0s = SourceOf(mesh.channels[kShaderChannelTexCoord0], entry.firstVertex, 2);
    const CanvasSourceChannel uv1s = SourceOf(mesh.channels[kShaderChannelTexCoord1], entry.firstVertex, 2);
    const MeshDataView::Channel& colors = mesh.channels[kShaderChannelColor];
    const CanvasSourceChannel floatColors = SourceOf(colors, entry.firstVertex, 4);
    // Byte colours need their own pointer because SourceOf accepts float channels only.
    const uint8_t* byteColors = colors.data != nullptr && colors.format == kChannelFormatColor
                                    ? colors.data + static_cast<size_t>(entry.firstVertex) * colors.stride
                                    : nullptr;
    // The vertex of a mesh with no channels at all, already transformed and tinted. Its colour
    // serves the white fast path, and the whole vertex serves the slow path as its starting value.
    CanvasVertex empty = {};
    transform.Point(kNoPosition, empty.position);
    transform.Direction(kNoNormal, empty.normal);
    transform.Direction(kNoTangent, empty.tangent);
    empty.tangent[3] = kNoTangent[3];
    // Opaque white, as bytes when the mesh has no colours.
    {
        const float c[3] = {linear ? ShaderGammaToLinear(1.0f) : 1.0f, 1.0f, 1.0f};
        empty.color[0] = CanvasFloatToByte(c[0] * entry.color.r);
        empty.color[1] = CanvasFloatToByte(c[1] * entry.color.g);
        empty.color[2] = CanvasFloatToByte(c[2] * entry.color.b);
        empty.color[3] = CanvasFloatToByte(entry.color.a);
    }
    CanvasFullSources full;
    // The chain stops at the first incomplete channel and leaves later slots unset, so full may be
    // used only when the result is true.
    const bool allComponents = full.Add(CanvasFullSources::kPosition, positions, 3, kNoPosition) &&
                               full.Add(CanvasFullSources::kNormal, normals, 3, kNoNormal) &&
                               full.Add(CanvasFullSources::kTangent, tangents, 4, kNoTangent) &&
                               full.Add(CanvasFullSources::kUv0, uv0s, 2, kNoUv) && full.Add(CanvasFullSources::kUv1, uv1s, 2, kNoUv);
    if (allComponents && byteColors != nullptr)
    {
        full.color = byteColors;
        full.colorStride = colors.stride;
        WriteFullVertices<CanvasColorSource::kBytes>(full, transform, entry.color, empty.color, count, vertices, linear);
    }
    else if (allComponents && floatColors.data != nullptr && floatColors.count == 4)
    {
        // Needs all four components. Three-component float colours take the slow path, where the
        // missing alpha is filled in.
        full.color = floatColors.data;
        full.colorStride = floatColors.stride;
        WriteFullVertices<CanvasColorSource::kFloats>(full, transform, entry.color, empty.color, count, vertices, linear);
    }
    else if (allComponents && floatColors.data == nullptr)
    {
        // Stride 0 makes each vertex point at the same four colour bytes.
        full.color = empty.color;
        full.colorStride = 0;
        WriteFullVertices<CanvasColorSource::kWhite>(full, transform, entry.color, empty.color, count, vertices, linear);
    }
    else
    {
        // Channels with fewer components: the defaults, then each channel over them.
        for (int32_t i = 0; i < count; ++i)
            vertices[i] = empty;
        // Only present channels are written here; the others keep the values from empty, which
        // have been through the transform already.
        if (positions.data != nullptr)
            ForEachChannelValue(positions, count, kNoPosition,
                                [&](int32_t i, const float* p) { transform.Point(p, vertices[i].position); });
        if (normals.data != nullptr)
            ForEachChannelValue(normals, count, kNoNormal, [&](int32_t i, const float* n) { transform.Direction(n, vertices[i].normal); });
        if (tangents.data != nullptr)
            ForEachChannelValue(tangents, count, kNoTangent,
                                [&](int32_t i, const float* t)
                                {
                                    transform.Direction(t, vertices[i].tangent);
                                    vertices[i].tangent[3] = t[3];
                                });
        if (uv0s.data != nullptr)
            ForEachChannelValue(uv0s, count, kNoUv,
                                [&](int32_t i, const float* uv) { std::memcpy(vertices[i].uv0, uv, sizeof(float) * 2); });
        if (uv1s.data != nullptr)
            ForEachChannelValue(uv1s, count, kNoUv,
                                [&](int32_t i, const float* uv) { std::memcpy(vertices[i].uv1, uv, sizeof(float) * 2); });
        if (byteColors != nullptr)
            linear ? WriteByteColors<true>(byteColors, colors.stride, count, entry.color, vertices)
                   : WriteByteColors<false>(byteColors, colors.stride, count, entry.color, vertices);
        else if (floatColors.data != nullptr)
            linear ? WriteFloatColors<true>(floatColors, count, entry.color, vertices)
                   : WriteFloatColors<false>(floatColors, count, entry.color, vertices);
    }
    // The entry stores a byte offset while the indices are 16-bit: byte 12 is index 6.
    const uint16_t* sourceIndices = mesh.indices + entry.firstIndexByte / 2;
    const uint32_t first = static_cast<uint32_t>(entry.firstVertex);
    const uint32_t range = static_cast<uint32_t>(entry.vertexCount);
    for (int32_t i = 0; i < entry.indexCount; ++i)
    {
        // An index outside its submesh would reach outside the batch: it is
        // pinned to the submesh's first vertex.
        uint32_t local = static_cast<uint32_t>(sourceIndices[i]) - first;
        // The unsigned subtraction lets one comparison catch both sides. With first 10 and range
        // 4, index 12 gives 2 and passes, index 14 gives 4 and is pinned, and index 3 wraps to a
        // huge value and is pinned too.
        if (local >= range)
            local = 0;
        // Rebases the index from the mesh to the batch: an entry written at vertex 140 in a batch
        // that starts at 100 has base 40, so local index 2 becomes 42. The sum fits 16 bits
        // because a batch is limited to kCanvasMaxBatchVertices.
        indices[i] = static_cast<uint16_t>(static_cast<int32_t>(local) + relativeBase);
    }
}
} // namespace

// Must run before ScheduleCanvasGeometryJob, which hands the device whatever buffers the data
// holds at that point.
void PrepareSharedBuffers(CanvasBatchData& data, int32_t vertexCount, int32_t indexCount)
{
    // Built once and then kept. If no vertex format could be had, the declaration stays null and
    // the next call tries again.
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

// Hands the list over to the job, which frees it; the caller must not touch it afterwards.
void ScheduleCanvasGeometryJob(CanvasBatchData& data, CanvasItemList* list, int32_t vertexTotal, int32_t indexTotal)
{
    GfxDevice& device = GetGfxDevice();
    auto* params = static_cast<CanvasGeometryJobParams*>(KORVA_MALLOC(MemLabel::TempJobAlloc, sizeof(CanvasGeometryJobParams)));
    *params = {};
    // The job waits on its own copy of the fence, so it doesn't reach into the canvas data that
    // the main thread keeps using.
    params->batchFence = data.batchFence;
    params->list = list;
    // Read here so that the job works from a fixed value and needs no global state.
    params->linearColorSpace = GetActiveColorSpace() == 1;
    const GraphicsCaps* caps = GetGraphicsCaps();
    params->deviceCaps = caps != nullptr && caps->vertexColorsSwizzled ? 1 : 0;
    data.geometryJob = device.CreateGeometryJobFence();
    GeometryJobDescription job = {};
    job.fence = data.geometryJob;
    // The job gets this block back as its userData and finds the mapped pointers and sizes in its
    // output member.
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
    // The batch job fills in the entries, so nothing but the list pointer is read before this
    // wait.
    SyncFenceNoClear(params->batchFence);
    CanvasGeometryEntry* entries = list->entries;
    const int32_t count = list->itemCount;
    auto* vertices = static_cast<CanvasVertex*>(params->output.vertexPointer);
    auto* indices = static_cast<uint16_t*>(params->output.indexPointer);
    // If a buffer wasn't mapped, no geometry is written, but the clean-up below still runs so that
    // references and memory are given back.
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
            // An entry is written only if both its vertices and its indices fit. The fourth
            // argument is the distance from the batch's first vertex to this entry's.
            if (v + entry.vertexCount <= vertexRoom && written + entry.indexCount <= indexRoom)
                WriteEntry(entry, vertices + v, indices + written, static_cast<int32_t>(v - entry.batchBaseVertex),
                           params->linearColorSpace);
            // The positions advance even for an entry that was left out, so later entries stay
            // where their batches' draw ranges expect them.
            v += entry.vertexCount;
            written += entry.indexCount;
        }
    }
    if (entries != nullptr)
    {
        // Each drawn entry holds a mesh data reference that ends here, after the last read of its
        // vertices and indices. Entries that aren't drawn are passed over.
        for (int32_t e = 0; e < count; ++e)
            if (entries[e].drawn && entries[e].meshData != nullptr)
                entries[e].meshData->Release();
        // The entries go before the list that points to them, and the parameters last.
        KORVA_FREE(MemLabel::TempJobAlloc, entries);
    }
    KORVA_FREE(MemLabel::TempJobAlloc, list);
    KORVA_FREE(MemLabel::TempJobAlloc, params);
}

void SyncCanvasJobs(CanvasBatchData& data)
{
    // The batch job comes first, since the geometry job itself depends on it.
    SyncFence(data.batchFence);
    if (data.geometryJob != 0)
    {
        GetGfxDevice().SyncGeometryJob(data.geometryJob);
        // Zero means no geometry job is pending, so another call before the next scheduling
        // doesn't wait on the same job again.
        data.geometryJob = 0;
    }
}
