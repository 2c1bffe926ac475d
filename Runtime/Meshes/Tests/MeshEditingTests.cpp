// The mesh's editing operations: their limits and messages, what a change of
// vertex count does to bounds and the other channels, indices and submeshes.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Curves/Color.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// The comma expression runs the installer while the program's statics are initialised, before the
// tests start; the stored true only gives the initialiser a value.
const bool s_MeshEditingEnvironment = (InstallTestEnvironmentOnce<MeshClassesEnvironment>(), true);

// Adds nothing to its base; it gives these tests a suite name of their own.
class MeshEditingTest : public MeshTestBase
{
};

// An oversized array is cut to the limit and still applied, not refused: 65536 positions leave
// 65535 vertices and one message. The text names 65000, so the message is no guide to the limit
// that is enforced.
TEST_F(MeshEditingTest, TheVertexLimitIs65535WhateverItsMessageSays)
{
    Mesh& mesh = NewMesh();
    struct Case
    {
        uint32_t count;
        uint32_t kept;
        int messages;
    };
    const Case cases[] = {{65535, 65535, 0}, {65536, 65535, 1}};
    for (const Case& c : cases)
    {
        const std::vector<Vector3f> positions(c.count, Vector3f(1, 1, 1));
        // Must exist before the call whose messages are counted.
        LogCapture log;
        mesh.SetVertices(positions.data(), positions.size());
        EXPECT_EQ(mesh.GetVertexData().GetVertexCount(), c.kept) << c.count;
        EXPECT_EQ(LogCapture::Count("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."), c.messages) << c.count;
    }
}

// What counts is the highest index in use, not the number of indices. The triangle 0, 1, 3 needs
// four vertices, so three are refused and the mesh keeps its five, while four are accepted
// although that drops a vertex.
TEST_F(MeshEditingTest, FewerVerticesThanTheTrianglesReferenceAreRefused)
{
    Mesh& mesh = MeshWithSubMeshes(5, {{kPrimitiveTriangles, {0, 1, 3}}});
    const std::vector<Vector3f> three = MeshTestPositions(3);
    LogCapture log;
    mesh.SetVertices(three.data(), three.size());
    EXPECT_EQ(mesh.GetVertexData().GetVertexCount(), 5u);
    EXPECT_EQ(LogCapture::Count("Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the "
                                "triangles array."),
              1);
    const std::vector<Vector3f> four = MeshTestPositions(4);
    mesh.SetVertices(four.data(), four.size());
    EXPECT_EQ(mesh.GetVertexData().GetVertexCount(), 4u);
}

TEST_F(MeshEditingTest, SameCountKeepsTheBoundsAndGrowthFillsWhiteColoursAndZeroNormals)
{
    Mesh& mesh = NewMesh();
    const std::vector<Vector3f> positions = MeshTestPositions(3);
    mesh.SetVertices(positions.data(), positions.size());
    const AABB bounds = mesh.GetLocalAABB();
    // Far from the first positions, so recalculated bounds would show a different centre.
    const std::vector<Vector3f> moved = {{10, 10, 10}, {11, 11, 11}, {12, 12, 12}};
    mesh.SetVertices(moved.data(), moved.size());
    EXPECT_EQ(mesh.GetLocalAABB().m_Center, bounds.m_Center) << "the same count leaves the bounds";

    const std::vector<Vector3f> normals(3, Vector3f(0, 1, 0));
    mesh.SetNormals(normals.data(), normals.size());
    const ColorRGBA32 colors[3] = {{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}};
    mesh.SetColors32(colors, 3);
    // Going from 3 to 5 vertices keeps the channel values of vertices 0 to 2 and has to invent
    // them for 3 and 4: opaque white for colours, zeros for normals.
    const std::vector<Vector3f> five = MeshTestPositions(5);
    mesh.SetVertices(five.data(), five.size());
    EXPECT_EQ(mesh.GetLocalAABB().m_Center, Vector3f(2, 4, 0)) << "a new count recalculates them";
    ColorRGBA32 readColors[5];
    mesh.GetColors32(readColors);
    EXPECT_EQ(readColors[2], ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(readColors[3], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(readColors[4], ColorRGBA32(255, 255, 255, 255));
    float readNormals[15];
    ASSERT_TRUE(mesh.GetChannel(kShaderChannelNormal, false, 3, readNormals));
    // Three floats a vertex: element 7 is the y of vertex 2, the last one that had a normal, and
    // elements 9 to 14 are vertices 3 and 4.
    EXPECT_EQ(readNormals[7], 1.0f);
    EXPECT_EQ(std::vector<float>(readNormals + 9, readNormals + 15), std::vector<float>(6, 0.0f));
}

// A setter whose count differs from the vertex count logs and leaves the channel absent. Reading
// an absent channel still succeeds and writes zeros, so a true result does not prove that the mesh
// has the channel.
TEST_F(MeshEditingTest, ChannelSettersRefuseOtherCountsAndAMissingChannelReadsAsZeros)
{
    Mesh& mesh = NewMesh();
    const std::vector<Vector3f> positions = MeshTestPositions(3);
    mesh.SetVertices(positions.data(), positions.size());
    const std::vector<float> uv(4, 0.5f);
    LogCapture log;
    // Two uv pairs against three vertices.
    mesh.SetUv(0, uv.data(), 2, 2);
    EXPECT_EQ(LogCapture::Count("Mesh.uv is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."), 1);
    EXPECT_FALSE(mesh.GetVertexData().HasChannel(kShaderChannelTexCoord0));

    // Filled with 7 so that the zeros checked below must have been written by the read. Six floats
    // are two for each of the three vertices.
    std::vector<float> uv2(6, 7.0f);
    ASSERT_TRUE(mesh.GetChannel(kShaderChannelTexCoord1, false, 2, uv2.data()));
    EXPECT_EQ(uv2, std::vector<float>(6, 0.0f));
    // Five components are more than a channel can give. The call must fail without writing, since
    // three vertices of five floats would overrun this buffer of six.
    EXPECT_FALSE(mesh.GetChannel(kShaderChannelTexCoord1, false, 5, uv2.data()));

    const float colors[12] = {0.5f, 0.25f, 1, 1, 0.5f, 0.25f, 1, 1, 0.5f, 0.25f, 1, 1};
    // Float colours are stored as floats and converted only when read as bytes, rounding to the
    // nearest: 0.5 x 255 = 127.5 gives 128 and 0.25 x 255 = 63.75 gives 64.
    mesh.SetColors(colors, 3);
    EXPECT_EQ(mesh.GetVertexData().GetChannel(kShaderChannelColor).format, kChannelFormatFloat);
    ColorRGBA32 asBytes[3];
    mesh.GetColors32(asBytes);
    EXPECT_EQ(asBytes[0], ColorRGBA32(128, 64, 255, 255));
    // A null array with count 0 removes the channel, so this is not a count mismatch.
    mesh.SetColors(nullptr, 0);
    EXPECT_FALSE(mesh.GetVertexData().HasChannel(kShaderChannelColor));
}

// Each refused call is wrong in one respect only, so its message can be tied to one check. The
// accepted call then resizes the middle submesh, which shows both the shift of the data behind it
// and that the refusals left that data whole.
TEST_F(MeshEditingTest, IndicesFollowTheirTopologyAndMoveTheSubmeshesAfterThem)
{
    Mesh& mesh =
        MeshWithSubMeshes(6, {{kPrimitiveTriangles, {0, 1, 2}}, {kPrimitiveTriangles, {0, 1, 2}}, {kPrimitiveTriangles, {3, 4, 5}}});
    const uint32_t four[4] = {0, 1, 2, 3};
    LogCapture log;
    EXPECT_FALSE(mesh.SetTriangles(four, 4, 1, kPrimitiveTriangles, true));
    EXPECT_EQ(LogCapture::Count("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."), 1);
    // Three indices are a valid count for triangles; only submesh 3 of 0 to 2 is wrong.
    EXPECT_FALSE(mesh.SetTriangles(four, 3, 3, kPrimitiveTriangles, true));
    EXPECT_EQ(LogCapture::Count("Failed setting triangles. Submesh index is out of bounds."), 1);
    // With six vertices the last valid index is 5.
    const uint32_t far[3] = {0, 1, 6};
    EXPECT_FALSE(mesh.SetTriangles(far, 3, 0, kPrimitiveTriangles, true));
    EXPECT_EQ(
        LogCapture::Count("Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: 3, VertexCount: 6"),
        1);
    EXPECT_FALSE(mesh.SetIndices(nullptr, 3, 0, kPrimitiveTriangles, 0));
    EXPECT_EQ(LogCapture::Count("failed setting triangles. triangles is NULL"), 1);

    // The same four indices that failed as triangles make one quad.
    ASSERT_TRUE(mesh.SetTriangles(four, 4, 1, kPrimitiveQuads, true));
    // Indices take two bytes each. Submesh 0 fills bytes 0 to 5 and the quad the next 8, so
    // submesh 2 goes from byte 12 to byte 14.
    EXPECT_EQ(mesh.GetSubMesh(2).firstByte, 6u + 8u) << "submesh 2 moved by the size difference";
    EXPECT_EQ(mesh.GetSubMesh(1).vertexCount, 4u);
    dynamic_array<uint32_t> read(MemLabel::TempAlloc);
    // The moved submesh must still read as the same indices, so its bytes were shifted along with
    // its offset.
    mesh.GetIndices(read, 2);
    EXPECT_EQ(std::vector<uint32_t>(read.begin(), read.end()), (std::vector<uint32_t>{3, 4, 5}));
    // The array still holds three indices from the read above; a failed read empties it rather
    // than leaving them.
    mesh.GetIndices(read, 3);
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(LogCapture::Count("Failed getting indices. Submesh index is out of bounds."), 1);
    EXPECT_NE(mesh.GetMeshFlags() & Mesh::kIndexDataDirty, 0);
}

TEST_F(MeshEditingTest, SubmeshMinusOneLeavesOneSubmeshAndCountsTruncateOrAppend)
{
    Mesh& mesh =
        MeshWithSubMeshes(6, {{kPrimitiveTriangles, {0, 1, 2}}, {kPrimitiveTriangles, {0, 1, 2}}, {kPrimitiveTriangles, {3, 4, 5}}});
    const uint32_t triangle[3] = {5, 4, 3};
    // Submesh -1 replaces the whole index buffer: the nine old indices go and three of two bytes
    // remain, 6 bytes in all.
    ASSERT_TRUE(mesh.SetTrianglesFromArray(-1, triangle, 3, true));
    EXPECT_EQ(mesh.GetSubMeshCount(), 1);
    EXPECT_EQ(mesh.GetSharedData().indexBuffer.size(), 6u);
    // The vertex range starts at the lowest index used, whatever the order of the indices, and the
    // bounds cover vertices 3 to 5 only.
    EXPECT_EQ(mesh.GetSubMesh(0).firstVertex, 3u);
    EXPECT_EQ(mesh.GetSubMesh(0).localAABB.m_Center, Vector3f(4, 8, 0));

    // Appended submeshes are empty and start at the end of the index buffer, here byte 6.
    mesh.SetSubMeshCount(3, false);
    EXPECT_EQ(mesh.GetSubMesh(2).firstByte, 6u);
    EXPECT_EQ(mesh.GetSubMesh(2).indexCount, 0u);
    mesh.SetSubMeshCount(0, false);
    EXPECT_EQ(mesh.GetSubMeshCount(), 0);
    EXPECT_TRUE(mesh.GetSharedData().indexBuffer.empty());

    // Clear puts back one submesh even though the count was 0 just before.
    mesh.Clear(true);
    EXPECT_EQ(mesh.GetSubMeshCount(), 1);
    EXPECT_EQ(mesh.GetVertexData().GetVertexCount(), 0u);
    EXPECT_EQ(mesh.GetVertexData().GetChannelMask(), 0x01u) << "the layout kept";
    Mesh& other = MeshWithSubMeshes(3, {{kPrimitiveTriangles, {0, 1, 2}}});
    other.Clear(false);
    EXPECT_EQ(other.GetVertexData().GetChannelMask(), 0u);
    EXPECT_EQ(other.GetVertexData().GetData(), nullptr);
}
// A clear of data a draw still holds starts the mesh from fresh data: the
// holder keeps every byte, the mesh ends as a clear of private data leaves it.
TEST_F(MeshEditingTest, ClearingSharedDataLeavesTheHolderAndEndsAsAPrivateClear)
{
    // Fills each kind of data that the checks below look at, so that anything a clear keeps or
    // loses shows up. It is called twice per pass to get two equal meshes, one cleared alone and
    // one cleared while its data is held.
    const auto build = [&]()
    {
        Mesh& mesh = MeshWithSubMeshes(3, {{kPrimitiveTriangles, {0, 1, 2}}});
        mesh.SetName("kept");
        const std::vector<Vector3f> normals(3, Vector3f(0, 0, 1));
        mesh.SetNormals(normals.data(), normals.size());
        const ColorRGBA32 colors[3] = {};
        mesh.SetColors32(colors, 3);
        const Matrix4x4f poses[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
        mesh.SetBindPoses(poses, 2);
        const BoneInfluence weights[3] = {};
        mesh.SetBoneWeights(weights, 3);
        const BlendShapeVertex shape = {};
        mesh.SetBlendShapes(&shape, 1, 1);
        mesh.SetLocalAABB(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
        return &mesh;
    };
    for (const bool keepLayout : {true, false})
    {
        Mesh& own = *build();
        Mesh& shared = *build();
        // The extra reference makes the data shared, which is what sends the clear down its other
        // path.
        SharedMeshData* held = shared.AcquireSharedMeshData();
        own.Clear(keepLayout);
        shared.Clear(keepLayout);

        EXPECT_NE(&shared.GetSharedData(), held);
        // Only the holder's reference is left, so the mesh let go of the old data when it cleared.
        EXPECT_EQ(held->GetRefCount(), 1);
        EXPECT_EQ(held->vertexData.GetVertexCount(), 3u);
        EXPECT_EQ(held->GetIndexCount(), 3u);
        EXPECT_EQ(held->skin.size(), 3u);
        EXPECT_EQ(held->shapeVertices.size(), 1u);
        // This was the last reference; held must not be used after it.
        held->Release();

        const SharedMeshData& a = own.GetSharedData();
        const SharedMeshData& b = shared.GetSharedData();
        EXPECT_EQ(b.vertexData.GetVertexCount(), 0u);
        EXPECT_EQ(b.vertexData.GetData(), nullptr);
        EXPECT_EQ(b.vertexData.GetChannelMask(), a.vertexData.GetChannelMask());
        // Three bits for the positions, normals and colours that were set, or none when the layout
        // is dropped.
        EXPECT_EQ(b.vertexData.GetChannelMask(), keepLayout ? 0x07u : 0u);
        EXPECT_EQ(std::memcmp(&b.vertexData.GetChannels(), &a.vertexData.GetChannels(), sizeof(VertexChannelLayout)), 0);
        for (int32_t s = 0; s < kMaxVertexStreams; ++s)
        {
            EXPECT_EQ(b.vertexData.GetStream(s).channelMask, a.vertexData.GetStream(s).channelMask);
            EXPECT_EQ(b.vertexData.GetStream(s).stride, a.vertexData.GetStream(s).stride);
        }
        EXPECT_EQ(b.vertexData.IsBatchable(), a.vertexData.IsBatchable());
        ASSERT_EQ(b.subMeshes.size(), 1u);
        // Compared as raw bytes, so every field of the remaining submesh has to match, including
        // any added later.
        EXPECT_EQ(std::memcmp(&b.subMeshes[0], &a.subMeshes[0], sizeof(SubMesh)), 0);
        EXPECT_TRUE(b.indexBuffer.empty());
        EXPECT_TRUE(b.skin.empty());
        EXPECT_TRUE(b.shapeVertices.empty());
        EXPECT_EQ(b.shapeChannelCount, 0u);
        EXPECT_EQ(b.bindPose.size(), 2u) << "bind poses survive a clear";
        EXPECT_EQ(shared.GetMeshFlags(), own.GetMeshFlags());
        EXPECT_EQ(shared.GetLocalAABB().m_Center, own.GetLocalAABB().m_Center);
        EXPECT_EQ(shared.GetLocalAABB().m_Extent, own.GetLocalAABB().m_Extent);
        EXPECT_STREQ(shared.GetName(), "kept");
        // The references a and b point into these meshes, so they are destroyed only after the
        // last comparison.
        DestroyMesh(own);
        DestroyMesh(shared);
    }
}
} // namespace
