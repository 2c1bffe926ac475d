#pragma once

// The stored-form fixtures that the storage tests, the read fuzzer and its
// seed writer share: a mesh with every stored part, a compressed mesh with
// its payload edited, and a mesh as version 5 stored it.

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshTransfer.h"
#include "Runtime/Serialize/Tests/Common/SerializeTestSupport.h"

inline constexpr uint32_t kFixtureVertices = 6;

// Two submeshes, normals, tangents, colours, one uv set, a skin of one, two
// and four bones, two bind poses and a blend channel "abc" of two frames.
inline void FillFixture(Mesh& mesh)
{
    std::vector<Vector3f> positions, normals;
    std::vector<float> tangents, uv, colors;
    for (uint32_t i = 0; i < kFixtureVertices; ++i)
    {
        const float f = static_cast<float>(i);
        positions.emplace_back(f * 0.25f - 0.5f, 0.125f * f, 1.0f - 0.2f * f);
        const float x = 0.1f * f - 0.2f;
        const float y = 0.3f - 0.05f * f;
        const float z = std::sqrt(1.0f - x * x - y * y) * (i % 2 == 0 ? 1.0f : -1.0f);
        normals.emplace_back(x, y, z);
        for (float v : {y, x, -z, i % 3 == 0 ? -1.0f : 1.0f})
            tangents.push_back(v);
        uv.push_back(0.1f * f);
        uv.push_back(1.0f - 0.15f * f);
        for (float v : {0.2f * f / 1.2f, 1.0f, 0.5f, 1.0f})
            colors.push_back(v);
    }
    mesh.SetName("fixture");
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetNormals(normals.data(), normals.size());
    mesh.SetTangents(tangents.data(), kFixtureVertices);
    mesh.SetUv(0, uv.data(), 2, kFixtureVertices);
    mesh.SetColors(colors.data(), kFixtureVertices);
    mesh.SetSubMeshCount(2, false);
    const uint32_t first[] = {0, 1, 2};
    const uint32_t second[] = {2, 3, 4, 4, 5, 2};
    mesh.SetTriangles(first, 3, 0, 0, true);
    mesh.SetTriangles(second, 6, 1, 0, true);
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetIdentity();
    poses[1].Get(0, 3) = 2.0f;
    mesh.SetBindPoses(poses, 2);
    std::vector<BoneInfluence> skin(kFixtureVertices);
    for (uint32_t i = 0; i < kFixtureVertices; ++i)
    {
        const int32_t b = static_cast<int32_t>(i % 2);
        skin[i] = i < 2   ? BoneInfluence{{1.0f, 0, 0, 0}, {b, 0, 0, 0}}
                  : i < 4 ? BoneInfluence{{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}}
                          : BoneInfluence{{0.4f, 0.3f, 0.2f, 0.1f}, {1, 0, 1, 0}};
    }
    mesh.SetBoneWeights(skin.data(), skin.size());
    const BlendShapeVertex deltas[] = {{{0.5f, 0, 0}, {}, {}, 1}, {{0, 0.25f, 0}, {}, {}, 4}};
    mesh.SetBlendShapes(deltas, 2, 1);
    dynamic_array<MeshBlendShape> shapes(MemLabel::TempAlloc);
    shapes.push_back({0, 1, false, false});
    shapes.push_back({1, 1, false, false});
    std::vector<MeshBlendShapeChannel> channels{{"abc", 0x1234u, 0, 2}};
    dynamic_array<float> weights(MemLabel::TempAlloc);
    weights.push_back(50.0f);
    weights.push_back(100.0f);
    mesh.SetBlendShapeData(shapes, channels, weights);
    const uint32_t hashes[] = {11, 22};
    mesh.SetBoneNameHashes(hashes, 2);
    mesh.SetRootBoneNameHash(11);
    mesh.SetMeshUsageFlags(0);
    mesh.RecalculateBounds();
}

// The stored bytes of a compressed mesh with its payload edited: the payload
// our writer makes is found in the bytes and replaced by the edited one, so
// the bit vectors can claim what no writer makes. Empty when the mesh is not
// compressed.
inline std::string StoredWithEditedPayload(Mesh& mesh, void (*edit)(CompressedMesh&))
{
    const std::string bytes = WriteBytes(mesh);
    if (mesh.GetMeshCompression() == 0)
        return {};
    CompressedMesh packed;
    packed.Compress(mesh, GetMeshCompressionBits(mesh.GetMeshCompression()));
    const std::string original = WriteBytes(packed);
    const size_t at = bytes.find(original);
    if (at == std::string::npos)
        return {};
    edit(packed);
    return bytes.substr(0, at) + WriteBytes(packed) + bytes.substr(at + original.size());
}

// Found by fuzzing: zero-bit items take no stored bytes, so a few bytes
// declare two billion triangle indices, or weights and bone indices.
inline void ClaimTwoBillionZeroBitIndices(CompressedMesh& packed)
{
    packed.m_Triangles.Clear();
    packed.m_Triangles.m_NumItems = 2000000000u;
}

inline void ClaimTwoBillionZeroBitInfluences(CompressedMesh& packed)
{
    for (PackedBitVector* vector : {&packed.m_Weights, &packed.m_BoneIndices})
    {
        vector->Clear();
        vector->m_NumItems = 2000000000u;
    }
}

// The mesh's vertex data without its block, counting count vertices: stored
// with a size of 0. False when the layout does not fit.
inline bool DropVerticesKeepingCount(Mesh& mesh, uint32_t count)
{
    VertexData& vertices = mesh.GetWritableSharedData().vertexData;
    vertices.Deallocate();
    ChannelFormat formats[kShaderChannelCount];
    uint32_t masks[kMaxVertexStreams];
    vertices.GetChannelFormats(formats);
    vertices.GetStreamMasks(masks);
    return vertices.UpdateStreams(count, vertices.GetChannelMask(), 0, masks, formats);
}

// Found by fuzzing: twenty million vertices that no byte backs.
inline constexpr uint32_t kUnbackedVertexCount = 20000000;

// A mesh as version 5 stored it: separate arrays and version 1 submeshes.
struct LegacySubMesh
{
    static const char* GetTypeString() { return "SubMesh"; }
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t isTriStrip = 0;
    int32_t topology = 2;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        KORVA_TRANSFER(firstByte);
        KORVA_TRANSFER(indexCount);
        KORVA_TRANSFER(isTriStrip);
        KORVA_TRANSFER(topology);
        KORVA_TRANSFER(firstVertex);
        KORVA_TRANSFER(vertexCount);
    }
};

struct LegacyMesh
{
    static const char* GetTypeString() { return "Mesh"; }
    std::string m_Name = "old";
    std::vector<LegacySubMesh> m_SubMeshes;
    dynamic_array<Vector3f> m_Vertices{MemLabel::TempAlloc};
    dynamic_array<Vector3f> m_Normals{MemLabel::TempAlloc};
    dynamic_array<Vector2f> m_UV{MemLabel::TempAlloc};
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(5);
        KORVA_TRANSFER(m_Name);
        KORVA_TRANSFER(m_SubMeshes);
        KORVA_TRANSFER(m_Vertices);
        KORVA_TRANSFER(m_Normals);
        KORVA_TRANSFER(m_UV);
    }
};

// Two version 1 submeshes ("isTriStrip" 5 and 0 over topology 2), 3 positions,
// 3 normals and 2 texture coordinates.
inline void FillLegacyFixture(LegacyMesh& old)
{
    old.m_SubMeshes.resize(2);
    old.m_SubMeshes[0].isTriStrip = 5;
    old.m_SubMeshes[1].isTriStrip = 0;
    for (int32_t i = 0; i < 3; ++i)
    {
        old.m_Vertices.push_back(Vector3f(static_cast<float>(i), 1, 2));
        old.m_Normals.push_back(Vector3f(0, 0, 1));
    }
    old.m_UV.push_back(Vector2f(0.25f, 0.5f));
    old.m_UV.push_back(Vector2f(0.75f, 1.0f));
}
