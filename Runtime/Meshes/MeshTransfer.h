/*
 * Describes field by field how a mesh and its records are read, written or laid out as a type
 * tree, with one template per record that serves the different transfer classes. Mesh::Transfer
 * leads: it makes the mesh data its own, moves the fields in stored order, leaves the index, skin
 * and vertex arrays to TransferVertexPayload, and then handles the packed form, the older layouts,
 * the bounds and the collision data. Compile-time tests on the transfer class pick the steps that
 * apply. The order of the Transfer and Align calls is the stored layout, so moving one changes the
 * format.
 */
#pragma once

// The stored form of Mesh and its records. Included where the transfers are
// instantiated (MeshTransfer.cpp, tests and fuzzing).

#include <cstring>
#include <type_traits>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Strings/Format.h"

// Declarations are enough here: IsSwappedRead only compares the type and needs no definition of
// it.
class ConvertingReadTransfer;
class StreamReadSwappedTransfer;

namespace MeshTransferDetail
{
// Vector3f nodes of the mesh carry this meta flag.
constexpr uint32_t kMetaFlagVector3 = 0x200000;

// Holds a reference, so a read lands directly in the caller's AABB; the wrapper must not outlive
// that box.
struct StoredAABB
{
    static const char* GetTypeString() { return "AABB"; }
    AABB& box;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(box.m_Center, "m_Center", kMetaFlagVector3);
        transfer.Transfer(box.m_Extent, "m_Extent", kMetaFlagVector3);
    }
};

template <class TransferFunction> constexpr bool IsSwappedRead()
{
    return std::is_same_v<TransferFunction, StreamReadSwappedTransfer>;
}

// The big-endian case of the converting read: the caller swaps the bulk data.
template <class TransferFunction> bool ReadsOtherByteOrder(TransferFunction& transfer)
{
    // One transfer class is swapped by its type, another knows only at run time through IsSwapped,
    // and a class with neither counts as native order.
    if constexpr (IsSwappedRead<TransferFunction>())
        return true;
    else if constexpr (requires { transfer.IsSwapped(); })
        return transfer.IsSwapped();
    else
        return false;
}

// Puts four arrays that lie loose in SharedMeshData under one stored node, without a matching
// struct in the mesh data itself.
struct BlendShapeStore
{
    static const char* GetTypeString() { return "BlendShapeData"; }
    SharedMeshData& data;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data.shapeVertices, "vertices");
        transfer.Transfer(data.shapes, "shapes");
        transfer.Transfer(data.shapeChannels, "channels");
        transfer.Transfer(data.shapeFullWeights, "fullWeights");
        // The channel count is not stored. It is taken from the array just read, so 3 stored
        // channels give a count of 3 and the two cannot disagree.
        if constexpr (TransferFunction::kIsReading)
            data.shapeChannelCount = static_cast<uint32_t>(data.shapeChannels.size());
    }
};
} // namespace MeshTransferDetail

template <class TransferFunction> void BlendShapeVertex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertex, "vertex", MeshTransferDetail::kMetaFlagVector3);
    transfer.Transfer(normal, "normal", MeshTransferDetail::kMetaFlagVector3);
    transfer.Transfer(tangent, "tangent", MeshTransferDetail::kMetaFlagVector3);
    transfer.Transfer(index, "index");
}

template <class TransferFunction> void MeshBlendShape::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(hasNormals, "hasNormals");
    transfer.Transfer(hasTangents, "hasTangents");
    // Pads after the two flags, so that whatever follows the record starts aligned.
    transfer.Align();
}

template <class TransferFunction> void MeshBlendShapeChannel::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(nameHash, "nameHash");
    transfer.Transfer(frameIndex, "frameIndex");
    transfer.Transfer(frameCount, "frameCount");
}

template <class TransferFunction> void BoneInfluence::Transfer(TransferFunction& transfer)
{
    // Each element is a field with a name of its own, not part of an array node. All four weights
    // come before the four bone indices.
    static const char* const kWeightNames[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
    static const char* const kBoneNames[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
    for (int32_t i = 0; i < 4; ++i)
        transfer.Transfer(weight[i], kWeightNames[i]);
    for (int32_t i = 0; i < 4; ++i)
        transfer.Transfer(boneIndex[i], kBoneNames[i]);
}

template <class TransferFunction> void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    transfer.Transfer(topology, "topology");
    // Version 1 records hold isTriStrip instead of a topology. This runs after the topology
    // transfer so that its result stands: 0 gives topology 0, any other value gives 1. Transfer
    // classes that cannot ask for the version leave the block out.
    if constexpr (requires { transfer.IsVersionAtMost(1); })
    {
        if (transfer.IsVersionAtMost(1))
        {
            uint32_t isTriStrip = 0;
            transfer.Transfer(isTriStrip, "isTriStrip");
            topology = isTriStrip != 0 ? 1 : 0;
        }
    }
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    MeshTransferDetail::StoredAABB box{localAABB};
    transfer.Transfer(box, "localAABB");
}

// Moves the three large arrays. The fields are present in every case, so the layout does not
// depend on compression; for a compressed mesh they are written empty, and what a read finds in
// them is dropped.
template <class TransferFunction> void Mesh::TransferVertexPayload(TransferFunction& transfer, bool compressed)
{
    SharedMeshData& data = *m_SharedData;
    // The type tree describes temporaries so that it is the same for every mesh.
    constexpr bool kDescribing = !TransferFunction::kIsReading && !TransferFunction::kIsWriting;
    if (compressed || kDescribing)
    {
        dynamic_array<uint8_t> indices(MemLabel::TempAlloc);
        dynamic_array<BoneInfluence> skin(MemLabel::TempAlloc);
        VertexData vertices;
        AlignedArray<uint8_t> indexField{indices};
        transfer.Transfer(indexField, "m_IndexBuffer", kMetaFlagHidden);
        transfer.Transfer(skin, "m_Skin", kMetaFlagHidden);
        transfer.Transfer(vertices, "m_VertexData", kMetaFlagHidden);
        transfer.Align();
        return;
    }
    AlignedArray<uint8_t> indexField{data.indexBuffer};
    transfer.Transfer(indexField, "m_IndexBuffer", kMetaFlagHidden);
    // The indices travel as plain bytes, which a transfer cannot swap as 16-bit or 32-bit values.
    // The mesh therefore swaps them itself once they are in.
    if constexpr (TransferFunction::kIsReading)
    {
        if (MeshTransferDetail::ReadsOtherByteOrder(transfer))
            SwapIndexBytes();
    }
    transfer.Transfer(data.skin, "m_Skin", kMetaFlagHidden);
    transfer.Transfer(data.vertexData, "m_VertexData", kMetaFlagHidden);
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
    {
        if (data.vertexData.TakeReadRefusal())
            LogMessage(Format("The vertex data of mesh '%s' does not match its channels; it is left empty.", GetName()).c_str(), 0,
                       __FILE__, __LINE__, kLogModeError, GetInstanceID());
        // Without a block no stored byte backs the count, which sizes the
        // default streams a draw adds: past what a mesh holds it is refused.
        if (data.vertexData.GetData() == nullptr && data.vertexData.GetVertexCount() > kMaxVertexCount)
        {
            // Lays the streams out again for zero vertices, so that the refused count is gone
            // before anything sizes a buffer by it.
            data.vertexData.UpdateStreams(0, 0, kShaderChannelsAll, kDefaultStreamMasks, kDefaultChannelFormats);
            LogMessage(Format("The vertex data of mesh '%s' counts more vertices than a mesh holds; it is left empty.", GetName()).c_str(),
                       0, __FILE__, __LINE__, kLogModeError, GetInstanceID());
        }
        // Swapping waits until the refusals above are settled. The skin needs no such step because
        // BoneInfluence transfers its numbers one at a time.
        if (MeshTransferDetail::ReadsOtherByteOrder(transfer))
            data.vertexData.SwapEndianness();
    }
}

template <class TransferFunction> void Mesh::Transfer(TransferFunction& transfer)
{
    using namespace MeshTransferDetail;
    transfer.SetVersion(8);
    Super::Transfer(transfer);
    // Must come before data is bound below and before a field is read: unsharing may replace
    // m_SharedData, and a read into a shared record would change it for its other holders.
    UnshareMeshData();
    // Colours in device order and in stored order are the same bytes here, so
    // only the mark is put aside while the fields are transferred.
    const bool deviceOrder = (m_MeshFlags & kColorsInDeviceOrder) != 0;
    m_MeshFlags &= static_cast<uint8_t>(~kColorsInDeviceOrder);
    SharedMeshData& data = *m_SharedData;

    transfer.Transfer(data.subMeshes, "m_SubMeshes", kMetaFlagHidden);
    BlendShapeStore shapes{data};
    transfer.Transfer(shapes, "m_Shapes", kMetaFlagHidden);
    transfer.Transfer(data.bindPose, "m_BindPose", kMetaFlagHidden);
    transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", kMetaFlagHidden);
    transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", kMetaFlagHidden);
    transfer.Transfer(m_MeshCompression, "m_MeshCompression", kMetaFlagHidden);
    transfer.Transfer(m_IsReadable, "m_IsReadable", kMetaFlagHidden);
    transfer.Transfer(m_KeepVertices, "m_KeepVertices", kMetaFlagHidden);
    transfer.Transfer(m_KeepIndices, "m_KeepIndices", kMetaFlagHidden);
    transfer.Align();

    // Worked out only after m_MeshCompression has been transferred, since a read takes its value
    // from the data. With m_MeshCompression 2, a normal write leaves the plain arrays empty and
    // fills the packed form; with the cloning flag set, the plain arrays are copied and the packed
    // form stays empty.
    const bool compressed = m_MeshCompression != 0 && (transfer.GetFlags() & kTransferForCloning) == 0;
    TransferVertexPayload(transfer, compressed);

    CompressedMesh packed;
    if constexpr (TransferFunction::kIsWriting)
    {
        // Packing has to happen before the field is transferred below; an uncompressed mesh still
        // writes the field, with an empty CompressedMesh.
        if (compressed)
            packed.Compress(*this, GetMeshCompressionBits(m_MeshCompression));
    }
    // Starts as true because a transfer class without TransferIfStored cannot report that the
    // field is absent.
    bool packedStored = true;
    if constexpr (requires { transfer.TransferIfStored(packed, "m_CompressedMesh"); })
        packedStored = transfer.TransferIfStored(packed, "m_CompressedMesh");
    else
        transfer.Transfer(packed, "m_CompressedMesh", kMetaFlagHidden);
    if constexpr (TransferFunction::kIsReading)
    {
        // Fills the arrays that TransferVertexPayload left alone. If the field was absent, packed
        // is still empty and must not be unpacked over the mesh.
        if (compressed && packedStored)
            packed.Decompress(*this);
    }

    if constexpr (requires { transfer.IsVersionAtMost(5); })
    {
        // Versions 6 to 8 skip this. It follows the vertex payload and the unpacking, so it works
        // on the arrays as they left them.
        if (transfer.IsVersionAtMost(5))
            ReadLegacyVertexArrays(transfer);
    }

    // Restored only now, so that packing, unpacking and the older arrays all ran with the mark
    // clear. A return placed before this line would lose the mark.
    if (deviceOrder)
        m_MeshFlags |= kColorsInDeviceOrder;
    StoredAABB bounds{m_LocalAABB};
    transfer.Transfer(bounds, "m_LocalAABB", kMetaFlagHidden);
    transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kMetaFlagHidden);

    // The baked collision data is not kept: written empty, handed to physics when read.
    dynamic_array<uint8_t> convex(MemLabel::TempAlloc);
    dynamic_array<uint8_t> triangles(MemLabel::TempAlloc);
    AlignedArray<uint8_t> convexField{convex};
    AlignedArray<uint8_t> triangleField{triangles};
    transfer.Transfer(convexField, "m_BakedConvexCollisionMesh", kMetaFlagHidden);
    transfer.Transfer(triangleField, "m_BakedTriangleCollisionMesh", kMetaFlagHidden);
    // Both arrays end with this call, so the hand-over cannot be put off until later.
    if constexpr (TransferFunction::kIsReading)
        HandBakedCollisionToPhysics(convex, triangles);
}
