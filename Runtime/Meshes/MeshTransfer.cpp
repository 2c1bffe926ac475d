/*
 * Brings stored mesh data into a Mesh and checks it before use. Old separate vertex arrays are
 * gathered into the interleaved vertex buffer, baked collision bytes become physics meshes, and
 * blend-shape tables are copied in. Code that writes the shared data calls UnshareMeshData first
 * and only then takes references into it. ValidateLoadedData belongs after the arrays are filled:
 * it empties or disables entries that point outside them, which the blend-shape pass in
 * MeshSkinning.cpp then skips.
 */
#include "Runtime/Meshes/MeshTransfer.h"

#include <algorithm>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Services/Physics.h"

namespace
{
// A colour of the oldest meshes: four bytes packed in one 32-bit "rgba".
struct LegacyMeshColor
{
    static const char* GetTypeString() { return "ColorRGBA"; }
    // The only data member, so an element is exactly the 4 bytes that get copied into the colour
    // channel.
    uint32_t rgba = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(rgba, "rgba"); }
};

void LogMeshTransferError(const Mesh& mesh, const char* what)
{
    LogMessage(Format("Mesh '%s': %s", mesh.GetName(), what).c_str(), 0, __FILE__, __LINE__, kLogModeError, mesh.GetInstanceID());
}

template <class Element> void CopyIntoChannel(VertexData& vertices, int32_t channel, const dynamic_array<Element>& values, size_t bytes)
{
    const StrideIterator it = vertices.MakeChannelIterator(channel, 0);
    if (it.pointer == nullptr)
        return;
    // The shorter side decides: with 100 vertices and 80 values, the last 20 vertices are not
    // written. Surplus values are ignored.
    const size_t count = std::min<size_t>(vertices.GetVertexCount(), values.size());
    for (size_t i = 0; i < count; ++i)
        std::memcpy(it.pointer + i * it.stride, &values[i], bytes);
}
} // namespace

void Mesh::RegisterTransfers()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<Mesh>::Get());
}

void Mesh::UnregisterTransfers()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void Mesh::ReadLegacyVertexArrays(ConvertingReadTransfer& transfer)
{
    dynamic_array<Vector3f> positions(MemLabel::TempAlloc);
    dynamic_array<Vector2f> uv(MemLabel::TempAlloc);
    dynamic_array<Vector2f> uv1(MemLabel::TempAlloc);
    dynamic_array<Vector4f> tangents(MemLabel::TempAlloc);
    dynamic_array<Vector3f> normals(MemLabel::TempAlloc);
    dynamic_array<LegacyMeshColor> colors(MemLabel::TempAlloc);
    transfer.Transfer(positions, "m_Vertices");
    transfer.Transfer(uv, "m_UV");
    transfer.Transfer(uv1, "m_UV1");
    transfer.Transfer(tangents, "m_Tangents");
    transfer.Transfer(normals, "m_Normals");
    transfer.Transfer(colors, "m_Colors");

    // The mask holds one bit per array that came back non-empty, so a mesh with just positions and
    // uv gets two channels. Positions alone set the vertex count; the other arrays are cut to it.
    uint32_t channels = 0;
    channels |= positions.empty() ? 0u : 1u << kShaderChannelVertex;
    channels |= normals.empty() ? 0u : 1u << kShaderChannelNormal;
    channels |= colors.empty() ? 0u : 1u << kShaderChannelColor;
    channels |= uv.empty() ? 0u : 1u << kShaderChannelTexCoord0;
    channels |= uv1.empty() ? 0u : 1u << kShaderChannelTexCoord1;
    channels |= tangents.empty() ? 0u : 1u << kShaderChannelTangent;
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(positions.size(), kMaxVertexCount));
    // Vertex data that already has this count and these channels is kept as it is, whatever its
    // formats, which is why the copies below test them.
    if (count != GetVertexData().GetVertexCount() || channels != GetVertexData().GetChannelMask())
        ResizeVerticesWithFormats(count, channels, channels, kDefaultChannelFormats, kDefaultStreamMasks);
    // Must come before the reference is taken: unsharing may put another object in m_SharedData.
    UnshareMeshData();
    VertexData& vertices = m_SharedData->vertexData;
    if (vertices.GetData() == nullptr)
        return;
    const auto hasFloats = [&](int32_t channel, uint8_t dimension)
    {
        const ChannelInfo& info = vertices.GetChannel(channel);
        // Makes sure a copy of that many floats fits the channel. A wider channel is accepted and
        // its extra components are left alone; another format is skipped.
        return vertices.HasChannel(channel) && info.format == kChannelFormatFloat && info.dimension >= dimension;
    };
    if (hasFloats(kShaderChannelVertex, 3))
        CopyIntoChannel(vertices, kShaderChannelVertex, positions, sizeof(Vector3f));
    if (hasFloats(kShaderChannelNormal, 3))
        CopyIntoChannel(vertices, kShaderChannelNormal, normals, sizeof(Vector3f));
    if (hasFloats(kShaderChannelTangent, 4))
        CopyIntoChannel(vertices, kShaderChannelTangent, tangents, sizeof(Vector4f));
    if (hasFloats(kShaderChannelTexCoord0, 2))
        CopyIntoChannel(vertices, kShaderChannelTexCoord0, uv, sizeof(Vector2f));
    if (hasFloats(kShaderChannelTexCoord1, 2))
        CopyIntoChannel(vertices, kShaderChannelTexCoord1, uv1, sizeof(Vector2f));
    if (vertices.HasChannel(kShaderChannelColor) && vertices.GetChannel(kShaderChannelColor).format == kChannelFormatColor)
        CopyIntoChannel(vertices, kShaderChannelColor, colors, sizeof(uint32_t));
    m_MeshFlags |= kVertexDataDirty;
}

void Mesh::HandBakedCollisionToPhysics(const dynamic_array<uint8_t>& convex, const dynamic_array<uint8_t>& triangles)
{
    // A mesh with no baked collision returns before the physics interface is asked for.
    if (convex.empty() && triangles.empty())
        return;
    IPhysics& physics = GetIPhysicsForLoading();
    if (!convex.empty())
    {
        // The old physics mesh is released before its pointer is overwritten, or nothing would
        // refer to it any more. The convex and triangle slots are independent: empty bytes leave
        // that slot's mesh in place.
        if (m_CollisionData.convexMesh != nullptr)
            physics.ReleaseKitConvexMesh(m_CollisionData.convexMesh);
        m_CollisionData.convexMesh = physics.CreatePhysicsMeshFromBytes(true, convex.data(), convex.size());
    }
    if (!triangles.empty())
    {
        if (m_CollisionData.triangleMesh != nullptr)
            physics.ReleaseKitTriangleMesh(m_CollisionData.triangleMesh);
        m_CollisionData.triangleMesh = physics.CreatePhysicsMeshFromBytes(false, triangles.data(), triangles.size());
    }
}

// Replaces the frames, channels and full weights but not shapeVertices, into which each frame's
// firstVertex and vertexCount point. Nothing is range-checked here; ValidateLoadedData does that.
void Mesh::SetBlendShapeData(const dynamic_array<MeshBlendShape>& shapes, const std::vector<MeshBlendShapeChannel>& channels,
                             const dynamic_array<float>& fullWeights)
{
    UnshareMeshData();
    m_SharedData->shapes.assign(shapes.begin(), shapes.end());
    m_SharedData->shapeChannels = channels;
    m_SharedData->shapeFullWeights.assign(fullWeights.begin(), fullWeights.end());
    m_SharedData->shapeChannelCount = static_cast<uint32_t>(channels.size());
}

void Mesh::ValidateLoadedData()
{
    UnshareMeshData();
    SharedMeshData& data = *m_SharedData;
    const uint32_t vertexCount = data.vertexData.GetVertexCount();
    const uint64_t indexBytes = data.indexBuffer.size();
    bool rangeRefused = false;
    bool vertexRefused = false;
    for (SubMesh& subMesh : data.subMeshes)
    {
        // Indices are 16-bit, so the range must start on an even byte. With a 12-byte buffer,
        // firstByte 6 and 3 indices end at 12 and pass; 4 would end at 14 and are refused. The sum
        // is made in 64 bits so that large stored values cannot wrap round to a small end.
        if ((subMesh.firstByte & 1u) != 0 || subMesh.firstByte + static_cast<uint64_t>(subMesh.indexCount) * 2 > indexBytes)
        {
            subMesh.firstByte = 0;
            subMesh.indexCount = 0;
            rangeRefused = true;
            continue;
        }
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(data.indexBuffer.data() + subMesh.firstByte);
        for (uint32_t i = 0; i < subMesh.indexCount; ++i)
        {
            if (indices[i] >= vertexCount)
            {
                // One bad index empties the whole submesh. The submesh stays in the list, so the
                // numbers of the others do not shift.
                subMesh.indexCount = 0;
                subMesh.localAABB = AABB();
                vertexRefused = true;
                break;
            }
        }
    }
    // The flags gather refusals over the whole loop, so each kind is logged once per mesh, however
    // many submeshes have it.
    if (rangeRefused)
        LogMeshTransferError(*this, "a submesh's index range runs past the index buffer; it draws nothing.");
    if (vertexRefused)
        LogMeshTransferError(*this, "a submesh holds an index past the vertex count; it draws nothing.");

    bool shapeRefused = false;
    for (BlendShapeVertex& vertex : data.shapeVertices)
    {
        if (vertex.index >= vertexCount)
        {
            // Kept in place so that the frames' ranges stay valid, but made inert.
            vertex.index = UINT32_MAX;
            shapeRefused = true;
        }
    }
    if (shapeRefused)
        LogMeshTransferError(*this, "a blend-shape vertex names a vertex past the vertex count; it is left out.");

    bool frameRefused = false;
    for (MeshBlendShape& shape : data.shapes)
    {
        if (static_cast<uint64_t>(shape.firstVertex) + shape.vertexCount > data.shapeVertices.size())
        {
            // The frame is emptied, not removed, because channels address frames by position.
            shape.firstVertex = 0;
            shape.vertexCount = 0;
            frameRefused = true;
        }
    }
    // A frame needs its entry in shapes and its full weight at the same position, so the shorter
    // array sets the limit.
    const uint64_t frames = std::min<uint64_t>(data.shapes.size(), data.shapeFullWeights.size());
    for (MeshBlendShapeChannel& channel : data.shapeChannels)
    {
        // The signs are tested first, as a negative value would become huge in the unsigned sum.
        // ApplyBlendShapes skips a channel with frameCount 0.
        if (channel.frameIndex < 0 || channel.frameCount < 0 || static_cast<uint64_t>(channel.frameIndex) + channel.frameCount > frames)
        {
            channel.frameIndex = 0;
            channel.frameCount = 0;
            frameRefused = true;
        }
    }
    if (frameRefused)
        LogMeshTransferError(*this, "a blend shape's frames run past their arrays; they are left out.");
}
