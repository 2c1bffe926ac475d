// The edits and reads behind the scripting API and engine callers: vertex
// channels, indices and submeshes. Each checks its input, logs and leaves the
// mesh unchanged on failure (a refused channel or index set has already
// unshared, which changes nothing visible); each edit unshares first and
// marks the change.
#include "Runtime/Meshes/Mesh.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Curves/Color.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Strings/Format.h"

namespace
{
void LogMeshError(const char* message, const Mesh* mesh)
{
    LogMessage(message, 0, __FILE__, __LINE__, kLogModeError, mesh != nullptr ? mesh->GetInstanceID() : 0);
}

// False while no graphics caps exist, so colours set then are treated as being in stored order.
bool DeviceSwizzlesColors()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps != nullptr && caps->meshColorFlag;
}

} // namespace

// ---- Layout ----

void Mesh::EnsureChannel(int32_t channel)
{
    // Re-formats only when the channel is absent or differs from its default format or dimension,
    // so repeated calls with a matching layout cost nothing. The data must already be unshared,
    // because SetChannelFormat writes straight into m_SharedData.
    const ChannelFormat& wanted = kDefaultChannelFormats[channel];
    const ChannelInfo& info = GetVertexData().GetChannel(channel);
    if (GetVertexData().HasChannel(channel) && info.format == wanted.format && info.dimension == wanted.dimension)
        return;
    SetChannelFormat(channel, wanted.format, wanted.dimension);
}

// Adds the channel or changes its format. It neither unshares nor marks anything dirty:
// SetVertices and SetChannelValues do both around it, and a new caller must too, or other holders
// of the data would see the change.
void Mesh::SetChannelFormat(int32_t channel, uint8_t format, uint8_t dimension)
{
    VertexData& vertices = m_SharedData->vertexData;
    ChannelFormat formats[kShaderChannelCount];
    vertices.GetChannelFormats(formats);
    // Resize takes a format for every channel, so the table starts as the current one and a single
    // entry is replaced; the other channels keep their formats.
    formats[channel] = {format, dimension};
    uint32_t masks[kMaxVertexStreams];
    StreamMasksForChange(masks);
    vertices.Resize(vertices.GetVertexCount(), 1u << channel, 0, masks, formats);
}

// Like SetChannelFormat, this expects unshared data and leaves the dirty marking to the caller.
// Removing an absent channel does nothing.
void Mesh::RemoveChannel(int32_t channel)
{
    VertexData& vertices = m_SharedData->vertexData;
    if (!vertices.HasChannel(channel))
        return;
    ChannelFormat formats[kShaderChannelCount];
    vertices.GetChannelFormats(formats);
    uint32_t masks[kMaxVertexStreams];
    StreamMasksForChange(masks);
    vertices.Resize(vertices.GetVertexCount(), 0, 1u << channel, masks, formats);
}

// Passes no channels to re-format, so asking for the current count and channel mask returns early
// and leaves the data shared.
void Mesh::ResizeVertices(uint32_t count, uint32_t channels)
{
    uint32_t masks[kMaxVertexStreams];
    StreamMasksForChange(masks);
    ResizeVerticesWithFormats(count, channels, 0, kDefaultChannelFormats, masks);
}

// The channels mask is the complete set wanted afterwards, not a list of additions: whatever is
// missing from it is dropped.
void Mesh::ResizeVerticesWithFormats(uint32_t count, uint32_t channels, uint32_t reformatChannels,
                                     const ChannelFormat formats[kShaderChannelCount], const uint32_t streamMasks[kMaxVertexStreams])
{
    const VertexData& current = GetVertexData();
    if (count == current.GetVertexCount() && channels == current.GetChannelMask() && reformatChannels == 0)
        return;
    UnshareMeshData();
    // Colours in device order and in stored order have the same bytes here, so
    // putting them back in stored order before a re-format copies nothing.
    VertexData& vertices = m_SharedData->vertexData;
    // A re-formatted channel is passed as an added one even if it already exists. With a current
    // mask of binary 0011, a wanted mask of 0101 and nothing to re-format, the added mask is 0100,
    // and the complement passed for removal drops bit 1.
    const uint32_t added = (channels & ~vertices.GetChannelMask()) | reformatChannels;
    vertices.Resize(count, added, ~channels, streamMasks, formats);
    // Skin influences run parallel to the vertices, so a skinned mesh must keep one entry per
    // vertex. An unskinned mesh keeps its empty array.
    if (!m_SharedData->skin.empty())
        m_SharedData->skin.resize(count);
    m_MeshFlags |= kVertexDataDirty;
}

// ---- Vertex channels ----

void Mesh::SetVertices(const Vector3f* positions, size_t count)
{
    // Indices are stored in 16 bits, and this cap keeps each vertex reachable by one.
    if (count > kMaxVertexCount)
    {
        LogMeshError("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", this);
        return;
    }
    const uint32_t newCount = static_cast<uint32_t>(count);
    const uint32_t oldCount = GetVertexData().GetVertexCount();
    // Only shrinking can strand an index, so growing skips this scan. It runs before unsharing, so
    // a refusal leaves even the sharing as it was. With 10 vertices cut to 8, an index of 8 or 9
    // refuses the call. Cutting to 0 works only once no indices are left.
    if (newCount < oldCount)
    {
        const SharedMeshData& data = *m_SharedData;
        const uint16_t* indices = data.GetIndices();
        for (uint32_t i = 0; i < data.GetIndexCount(); ++i)
        {
            if (indices[i] >= newCount)
            {
                LogMeshError("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles "
                             "array.",
                             this);
                return;
            }
        }
    }
    UnshareMeshData();
    if (newCount != oldCount)
    {
        const uint32_t channels = GetVertexData().GetChannelMask();
        uint32_t masks[kMaxVertexStreams];
        StreamMasksForChange(masks);
        ResizeVerticesWithFormats(newCount, channels | 1u, 0, kDefaultChannelFormats, masks);
        // Bit 0 is left out because the copy below overwrites all positions. Growing from 4 to 10
        // vertices fills 6 new entries, starting at vertex 4, in the other channels.
        const uint32_t others = GetVertexData().GetChannelMask() & ~1u;
        if (newCount > oldCount && oldCount != 0 && others != 0)
            m_SharedData->vertexData.FillNewVertices(oldCount, newCount - oldCount, others);
    }
    // Needed even when the count is unchanged and the resize was skipped: the channel may be
    // missing or hold another format, while the copy below writes exactly one Vector3f per vertex.
    EnsureChannel(kShaderChannelVertex);
    // Taken after the layout changes, since an earlier iterator would describe the old pointer and
    // stride.
    const StrideIterator it = m_SharedData->vertexData.MakeChannelIterator(kShaderChannelVertex, 0);
    // A stride equal to the element size means positions are packed with nothing in between, so
    // one block copy does. Otherwise other channels are interleaved and each vertex is written at
    // its own stride.
    if (it.pointer != nullptr && it.stride == sizeof(Vector3f))
        std::memcpy(it.pointer, positions, static_cast<size_t>(newCount) * sizeof(Vector3f));
    else
    {
        for (uint32_t v = 0; v < newCount && it.pointer != nullptr; ++v)
            std::memcpy(it.pointer + static_cast<size_t>(v) * it.stride, positions + v, sizeof(Vector3f));
    }
    SetVertexAndIndexDirty(1u << kShaderChannelVertex, false);
    // With an unchanged count the bounds stay as they were, so a caller that only moves vertices
    // has to recalculate them itself.
    if (newCount != oldCount)
        RecalculateBounds();
}

// Common path for the channels other than position. Returns true only if values were written;
// removing the channel also returns false, which SetColors32 relies on to clear its flag.
bool Mesh::SetChannelValues(int32_t channel, uint8_t format, uint8_t dimension, const void* data, size_t count)
{
    UnshareMeshData();
    // Null or empty input means removal, not an error, so this test must come before the size
    // check, which would refuse a count of 0 on a mesh with vertices.
    if (data == nullptr || count == 0)
    {
        RemoveChannel(channel);
        SetVertexAndIndexDirty(1u << channel, false);
        return false;
    }
    if (count != GetVertexData().GetVertexCount())
    {
        LogMessage(Format("Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
                          GetShaderChannelName(channel)),
                   0, __FILE__, __LINE__, kLogModeError);
        return false;
    }
    const ChannelInfo& info = GetVertexData().GetChannel(channel);
    // Compares with the format the caller supplies, not the default one, so a channel can switch
    // between, say, packed and float colours from one call to the next.
    if (!GetVertexData().HasChannel(channel) || info.format != format || info.dimension != dimension)
        SetChannelFormat(channel, format, dimension);
    // Size of one tightly packed source element: three 4-byte floats for a normal give 12 bytes.
    // The source always advances by this, the destination by its stride.
    const size_t bytes = static_cast<size_t>(GetVertexFormatSize(format)) * dimension;
    const StrideIterator it = m_SharedData->vertexData.MakeChannelIterator(channel, 0);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    if (it.pointer != nullptr && it.stride == bytes)
        std::memcpy(it.pointer, source, count * bytes);
    else
    {
        for (size_t v = 0; v < count && it.pointer != nullptr; ++v)
            std::memcpy(it.pointer + v * it.stride, source + v * bytes, bytes);
    }
    SetVertexAndIndexDirty(1u << channel, false);
    return true;
}

void Mesh::SetNormals(const Vector3f* normals, size_t count)
{
    SetChannelValues(kShaderChannelNormal, kChannelFormatFloat, 3, normals, count);
}

void Mesh::SetTangents(const float* tangents, size_t count)
{
    SetChannelValues(kShaderChannelTangent, kChannelFormatFloat, 4, tangents, count);
}

void Mesh::SetColors32(const ColorRGBA32* colors, size_t count)
{
    const bool set = SetChannelValues(kShaderChannelColor, kChannelFormatColor, 4, colors, count);
    // The bytes are stored as supplied; only the flag records how they are to be read. It is set
    // when values were written and the device flag is on, and cleared when the channel was
    // removed.
    const bool deviceOrder = set && DeviceSwizzlesColors();
    m_MeshFlags = static_cast<uint8_t>(deviceOrder ? (m_MeshFlags | kColorsInDeviceOrder) : (m_MeshFlags & ~kColorsInDeviceOrder));
}

void Mesh::SetColors(const float* colors, size_t count)
{
    SetChannelValues(kShaderChannelColor, kChannelFormatFloat, 4, colors, count);
    // Device order concerns packed colours only, so float colours drop the flag.
    m_MeshFlags = static_cast<uint8_t>(m_MeshFlags & ~kColorsInDeviceOrder);
}

void Mesh::SetUv(int32_t set, const float* values, int32_t dimension, size_t count)
{
    // An out-of-range set or dimension is ignored without a log. One-component values are accepted
    // here, though SetArrayForChannel lets through only 2 to 4.
    if (set < 0 || set > 3 || dimension < 1 || dimension > 4)
        return;
    SetChannelValues(kShaderChannelTexCoord0 + set, kChannelFormatFloat, static_cast<uint8_t>(dimension), values, count);
}

// Dispatches to the typed setters. The caller vouches that data matches the channel, the colour
// flag and the dimension, as the pointer is cast unchecked. Unknown channels are ignored.
void Mesh::SetArrayForChannel(int32_t channel, bool isColor32, int32_t dimension, const void* data, size_t count)
{
    switch (channel)
    {
    case kShaderChannelVertex:
        // Positions have no removal path, so null becomes a count of 0, which empties the mesh
        // unless indices still refer to its vertices.
        SetVertices(static_cast<const Vector3f*>(data), data != nullptr ? count : 0);
        break;
    case kShaderChannelNormal:
        SetNormals(static_cast<const Vector3f*>(data), count);
        break;
    case kShaderChannelColor:
        if (isColor32)
            SetColors32(static_cast<const ColorRGBA32*>(data), count);
        else
            SetColors(static_cast<const float*>(data), count);
        break;
    case kShaderChannelTexCoord0:
    case kShaderChannelTexCoord1:
    case kShaderChannelTexCoord2:
    case kShaderChannelTexCoord3:
        if (dimension >= 2 && dimension <= 4)
            SetUv(channel - kShaderChannelTexCoord0, static_cast<const float*>(data), dimension, count);
        break;
    case kShaderChannelTangent:
        SetTangents(static_cast<const float*>(data), count);
        break;
    default:
        break;
    }
}

// No buffer size is passed, so the caller must size out from the vertex count. Colours ignore the
// dimension and always yield four components. On false, out is untouched.
bool Mesh::GetChannel(int32_t channel, bool isColor32, int32_t dimension, void* out) const
{
    if (channel == kShaderChannelColor)
    {
        if (isColor32)
            GetColors32(static_cast<ColorRGBA32*>(out));
        else
            GetColors(static_cast<float*>(out));
        return true;
    }
    if (channel < 0 || channel >= kShaderChannelCount || dimension < 2 || dimension > 4)
        return false;
    ReadVertexChannel(GetVertexData(), channel, {kChannelFormatFloat, static_cast<uint8_t>(dimension)}, out);
    return true;
}

void Mesh::GetColors(float* out) const
{
    ReadVertexChannel(GetVertexData(), kShaderChannelColor, {kChannelFormatFloat, 4}, out);
}

void Mesh::GetColors32(ColorRGBA32* out) const
{
    ReadVertexChannel(GetVertexData(), kShaderChannelColor, {kChannelFormatColor, 4}, out);
}

void Mesh::ExtractVertices(Vector3f* out) const
{
    ReadVertexChannel(GetVertexData(), kShaderChannelVertex, {kChannelFormatFloat, 3}, out);
}

// ---- Indices and submeshes ----

bool Mesh::SetIndices(const void* indices, uint32_t count, int32_t subMesh, int32_t topology, uint32_t options)
{
    UnshareMeshData();
    SharedMeshData& data = *m_SharedData;
    if (indices == nullptr && count != 0)
    {
        LogMeshError("failed setting triangles. triangles is NULL", this);
        return false;
    }
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        LogMeshError("Failed setting triangles. Submesh index is out of bounds.", this);
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        LogMeshError("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.", this);
        return false;
    }
    const bool sixteenBit = (options & kIndices16Bit) != 0;
    const uint32_t vertexCount = GetVertexData().GetVertexCount();
    // All indices are checked before any byte moves, so a bad one late in the input can't leave a
    // half-written buffer.
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t index = sixteenBit ? static_cast<const uint16_t*>(indices)[i] : static_cast<const uint32_t*>(indices)[i];
        if (index >= vertexCount)
        {
            LogMessage(
                Format("Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: %d, VertexCount: %d",
                       static_cast<int>(count), static_cast<int>(vertexCount)),
                0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
            return false;
        }
    }

    SubMesh& range = data.subMeshes[static_cast<size_t>(subMesh)];
    const size_t size = data.indexBuffer.size();
    // Clamping the old range to the buffer keeps the unsigned subtractions below from wrapping
    // when a range reaches past the end.
    const size_t first = std::min<size_t>(range.firstByte, size);
    const size_t oldBytes = std::min<size_t>(static_cast<size_t>(range.indexCount) * 2, size - first);
    const size_t newBytes = static_cast<size_t>(count) * 2;
    const size_t tail = size - first - oldBytes;
    // Growing resizes first, to make room, then moves the tail. With submeshes of 6 and 3 indices
    // in 18 bytes, giving the first 9 indices makes the buffer 24 bytes and moves the 6-byte tail
    // from offset 12 to 18.
    if (newBytes > oldBytes)
    {
        data.indexBuffer.resize(size + newBytes - oldBytes);
        uint8_t* bytes = data.indexBuffer.data();
        std::memmove(bytes + first + newBytes, bytes + first + oldBytes, tail);
        std::memset(bytes + first + oldBytes, 0, newBytes - oldBytes);
    }
    else if (newBytes < oldBytes)
    {
        uint8_t* bytes = data.indexBuffer.data();
        // Shrinking goes the other way round: the tail must move down before the resize, which
        // would otherwise cut it off. The regions can overlap, hence memmove.
        std::memmove(bytes + first + newBytes, bytes + first + oldBytes, tail);
        data.indexBuffer.resize(size - (oldBytes - newBytes));
    }
    range.firstByte = static_cast<uint32_t>(first);
    range.indexCount = count;
    range.topology = topology;
    // Submesh ranges lie back to back in order, so each later start follows from its predecessor.
    // Earlier submeshes are unaffected.
    for (size_t i = static_cast<size_t>(subMesh) + 1; i < data.subMeshes.size(); ++i)
    {
        const SubMesh& previous = data.subMeshes[i - 1];
        data.subMeshes[i].firstByte = previous.firstByte + 2 * previous.indexCount;
    }
    // Fetched after the resize, which may have reallocated the buffer.
    uint16_t* target = reinterpret_cast<uint16_t*>(data.indexBuffer.data() + first);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t index = sixteenBit ? static_cast<const uint16_t*>(indices)[i] : static_cast<const uint32_t*>(indices)[i];
        // The narrowing loses nothing while the vertex count is within the limit SetVertices
        // enforces, as each index was checked to be below that count.
        target[i] = static_cast<uint16_t>(index);
    }

    RecalculateSubMeshVertexRange(subMesh);
    if ((options & kIndicesKeepBounds) == 0)
        RecalculateSubMeshBounds(subMesh);
    if ((options & kIndicesMarkCollisionDirty) != 0)
        m_CollisionData.SetDirty();
    SetVertexAndIndexDirty(0, true);
    return true;
}

bool Mesh::SetTriangles(const uint32_t* indices, uint32_t count, int32_t subMesh, int32_t topology, bool calculateBounds)
{
    const uint32_t options = calculateBounds ? kIndicesMarkCollisionDirty : (kIndicesMarkCollisionDirty | kIndicesKeepBounds);
    return SetIndices(indices, count, subMesh, topology, options);
}

bool Mesh::SetTrianglesFromArray(int32_t subMesh, const uint32_t* indices, uint32_t count, bool calculateBounds)
{
    // A submesh of -1 means the whole mesh: it is reduced or grown to exactly one submesh, whose
    // indices are then replaced.
    if (subMesh == -1)
    {
        SetSubMeshCount(1, true);
        subMesh = 0;
    }
    return SetTriangles(indices, count, subMesh, kPrimitiveTriangles, calculateBounds);
}

void Mesh::GetIndices(dynamic_array<uint32_t>& out, int32_t subMesh) const
{
    // Cleared first, so every early return hands back an empty array, not the caller's old
    // contents.
    out.clear();
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        LogMeshError("Failed getting indices. Submesh index is out of bounds.", this);
        return;
    }
    const SubMesh& range = GetSubMesh(subMesh);
    // Computed in 64 bits so that a large start plus twice the index count can't wrap and pass the
    // size test.
    const uint64_t end = static_cast<uint64_t>(range.firstByte) + static_cast<uint64_t>(range.indexCount) * 2;
    if (end > m_SharedData->indexBuffer.size())
        return;
    const uint16_t* indices = GetSubMeshIndexPointer(subMesh);
    if (indices == nullptr)
        return;
    out.assign(indices, indices + range.indexCount);
}

void Mesh::SetSubMeshCount(uint32_t count, bool recalculateBounds)
{
    UnshareMeshData();
    SharedMeshData& data = *m_SharedData;
    const size_t current = data.subMeshes.size();
    if (count == 0)
    {
        data.indexBuffer.clear();
        data.subMeshes.clear();
        return;
    }
    if (count < current)
    {
        // Relies on ranges being in buffer order: everything from the first dropped submesh onward
        // goes. Keeping one submesh of 6 indices cuts the buffer at byte 12. The start must be
        // read before the submesh list is shortened.
        const size_t cut = std::min<size_t>(data.subMeshes[count].firstByte, data.indexBuffer.size());
        data.indexBuffer.resize(cut);
        data.subMeshes.resize(count);
        return;
    }
    while (data.subMeshes.size() < count)
    {
        SubMesh added;
        // New submeshes start at the end of the index buffer, which keeps the ranges back to back
        // for a later SetIndices.
        added.firstByte = static_cast<uint32_t>(data.indexBuffer.size());
        data.subMeshes.push_back(added);
    }
    // Reached only when the count grows or stays the same; the reducing paths return earlier and
    // ignore the flag.
    if (recalculateBounds)
        RecalculateBounds();
}

// Drops geometry, submeshes, blend shapes and skin, but keeps the bind poses. The layout survives
// only if asked for and the mesh had vertices.
void Mesh::Clear(bool keepVertexLayout)
{
    const VertexData& current = GetVertexData();
    // Both values are read up front because the vertex data is replaced or emptied below, while
    // the dirty marking at the end still needs them.
    const uint32_t oldChannels = current.GetChannelMask();
    const bool hadVertices = current.GetVertexCount() != 0;
    const bool keepLayout = hadVertices && keepVertexLayout;
    if (hadVertices && m_SharedData->GetRefCount() > 1)
    {
        // Another holder keeps the old data: start from a fresh one rather
        // than copying everything about to be dropped. The bind poses and the
        // layout asked for are all a clear keeps.
        SharedMeshData* fresh = SharedMeshData::TakeKept();
        if (fresh == nullptr)
            fresh = new SharedMeshData();
        if (keepLayout)
            fresh->vertexData.ResetToEmptyLayoutOf(current);
        fresh->bindPose.assign(m_SharedData->bindPose.begin(), m_SharedData->bindPose.end());
        // Released only after the layout and bind poses have been taken from it; the reference to
        // the current vertex data must not be used beyond this point.
        m_SharedData->Release();
        m_SharedData = fresh;
    }
    else
    {
        UnshareMeshData();
        SharedMeshData& data = *m_SharedData;
        data.subMeshes.clear();
        // A cleared mesh keeps one empty submesh, so indices can be set on submesh 0 right away.
        data.subMeshes.push_back(SubMesh());
        data.shapeVertices.clear();
        data.shapes.clear();
        data.shapeChannels.clear();
        data.shapeFullWeights.clear();
        data.shapeChannelCount = 0;
        data.indexBuffer.clear();
        if (keepLayout)
        {
            ChannelFormat formats[kShaderChannelCount];
            uint32_t masks[kMaxVertexStreams];
            data.vertexData.GetChannelFormats(formats);
            data.vertexData.GetStreamMasks(masks);
            // Resizing to zero vertices with the present formats and stream masks drops the
            // contents but keeps the channel layout for the next fill.
            data.vertexData.Resize(0, 0, 0, masks, formats);
        }
        else if (hadVertices)
        {
            VertexData empty;
            data.vertexData.Swap(empty);
        }
        data.skin = dynamic_array<BoneInfluence>(MemLabel::VertexData);
        ClearSkinCaches();
    }
    if (hadVertices)
        m_MeshFlags |= kVertexDataDirty;
    m_MeshFlags = static_cast<uint8_t>(m_MeshFlags & ~kColorsInDeviceOrder);
    SetVertexAndIndexDirty(oldChannels, true);
}
