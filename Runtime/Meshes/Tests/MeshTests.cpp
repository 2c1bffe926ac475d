// The mesh asset: copy-on-write shared data, dirty bits and upload, the
// triangle copies of strips and quads and which one a draw takes, users and
// listeners, skin streams, loading and collision meshes.
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshPage.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Curves/Color.h"

#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "Runtime/Services/Physics.h"

namespace
{
// The comma expression runs the installer while this file's statics are initialised, so the
// classes are registered before a test creates its first object. The bool is there just to give
// the call something to initialise.
const bool s_MeshTestsEnvironment = (InstallTestEnvironmentOnce<MeshClassesEnvironment>(), true);

class MeshTest : public MeshTestBase
{
};

// Runs one submesh through AppendTriangulatedSubMeshes and returns what was added behind the
// source indices. An empty result means that nothing was appended.
std::vector<uint16_t> Triangulated(int32_t topology, const std::vector<uint16_t>& source)
{
    dynamic_array<SubMesh> subMeshes(MemLabel::TempAlloc);
    SubMesh subMesh;
    subMesh.topology = topology;
    subMesh.indexCount = static_cast<uint32_t>(source.size());
    subMeshes.push_back(subMesh);
    dynamic_array<uint16_t> indices(MemLabel::TempAlloc);
    indices.assign(source.begin(), source.end());
    AppendTriangulatedSubMeshes(subMeshes, indices);
    if (topology != kPrimitiveTriangles)
    {
        // The copy starts right behind the source, counted in bytes: 4 indices of 2 bytes put it
        // at byte 8. This is expected even when the copy turns out empty, as for a degenerate
        // strip.
        EXPECT_EQ(subMeshes[0].triangulatedFirstByte, source.size() * 2);
    }
    return std::vector<uint16_t>(indices.begin() + static_cast<ptrdiff_t>(source.size()), indices.end());
}

TEST_F(MeshTest, ANewMeshHasOneEmptySubMeshZeroBoundsAndBothDirtyBits)
{
    Mesh& mesh = NewMesh();
    EXPECT_EQ(mesh.GetSubMeshCount(), 1);
    EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 0u);
    EXPECT_EQ(mesh.GetLocalAABB().m_Extent, Vector3f(0, 0, 0));
    // The mask 3 covers both dirty bits. The upload below must clear them even though it has no
    // data to send.
    EXPECT_EQ(mesh.GetMeshFlags() & 3, 3);
    EXPECT_TRUE(mesh.GetIsReadable());

    // The count is taken as a difference because the device may have made buffers before this
    // point.
    const int64_t created = Device().GetCallCount(GfxDeviceCall::CreateVertexBuffer);
    mesh.UploadMeshData();
    EXPECT_EQ(Device().GetCallCount(GfxDeviceCall::CreateVertexBuffer), created);
    EXPECT_EQ(mesh.GetRenderingData().indexBuffer, nullptr);
    EXPECT_EQ(mesh.GetMeshFlags() & 3, 0);
    MeshBuffers buffers;
    DrawBuffersRange range;
    MeshRenderData data = mesh.AcquireRenderData();
    EXPECT_FALSE(SetupSubMeshDraw(data, 0x01, 0, buffers, range, 0)) << "nothing to draw";
    Mesh::ReleaseRenderData(data);
}

TEST_F(MeshTest, AHeldCopyIsUnchangedBySetVerticesAndTheMeshGetsANewOne)
{
    Mesh& mesh = NewMesh();
    const std::vector<Vector3f> first = MeshTestPositions(3);
    mesh.SetVertices(first.data(), first.size());
    // This second reference is what forces the copy: with it held, SetVertices may not write into
    // the shared record and has to move the mesh to another.
    SharedMeshData* held = mesh.AcquireSharedMeshData();
    const std::vector<Vector3f> second = {{9, 9, 9}, {8, 8, 8}, {7, 7, 7}};
    mesh.SetVertices(second.data(), second.size());
    EXPECT_NE(&mesh.GetSharedData(), held);
    // Only the test's own reference is left, which shows that the mesh let go of the old record.
    EXPECT_EQ(held->GetRefCount(), 1);
    Vector3f kept[3];
    const StrideIterator it = held->vertexData.MakeChannelIterator(kShaderChannelVertex, 0);
    // One memcpy can take three positions because they are the only channel set, so they lie next
    // to each other in the stream.
    std::memcpy(kept, it.pointer, sizeof(kept));
    EXPECT_EQ(kept[2], first[2]);
    Vector3f now[3];
    mesh.ExtractVertices(now);
    EXPECT_EQ(now[0], second[0]);
    // The mesh no longer refers to this record, so the test has to give up the last reference
    // itself.
    held->Release();
}

// The view the canvas reads on its jobs: the data it was taken from, kept
// alive while the mesh moves on.
TEST_F(MeshTest, ADataViewHoldsTheSharedDataItWasTakenFrom)
{
    Mesh& mesh = NewMesh();
    const std::vector<Vector3f> first = MeshTestPositions(3);
    mesh.SetVertices(first.data(), first.size());
    const uint32_t triangle[3] = {0, 1, 2};
    mesh.SetTriangles(triangle, 3, 0, kPrimitiveTriangles, true);
    MeshPage page;
    MeshDataView* view = page.MeshAcquireDataView(mesh);
    ASSERT_NE(view, nullptr);
    const std::vector<Vector3f> second = {{9, 9, 9}, {8, 8, 8}, {7, 7, 7}};
    // Replaces the positions while the view is held. The checks that follow must still find the
    // first set.
    mesh.SetVertices(second.data(), second.size());
    EXPECT_EQ(view->vertexCount, 3u);
    ASSERT_EQ(view->subMeshCount, 1u);
    EXPECT_EQ(view->subMeshes[0].indexCount, 3u);
    EXPECT_EQ(view->indices[2], 2);
    EXPECT_EQ(view->channels[kShaderChannelNormal].data, nullptr);
    Vector3f kept;
    // The stride is in bytes, so the third position lies two strides past the channel's start.
    std::memcpy(&kept, view->channels[kShaderChannelVertex].data + 2 * view->channels[kShaderChannelVertex].stride, sizeof(kept));
    EXPECT_EQ(kept, first[2]);
    view->Release();
}

// Up to four submesh ranges live in the view itself, more in its own array:
// each count gives every range where its indices are.
TEST_F(MeshTest, ADataViewListsEverySubMeshRange)
{
    // The two counts lie on either side of the four ranges that fit in the view.
    for (const size_t count : {size_t{4}, size_t{6}})
    {
        std::vector<std::pair<int32_t, std::vector<uint32_t>>> subMeshes;
        // Neighbouring triangles overlap by two vertices. With six of them the last is 5, 6, 7,
        // which is why the mesh has 8 vertices.
        for (uint32_t i = 0; i < count; ++i)
            subMeshes.push_back({kPrimitiveTriangles, {i, i + 1, i + 2}});
        Mesh& mesh = MeshWithSubMeshes(8, subMeshes);
        MeshPage page;
        MeshDataView* view = page.MeshAcquireDataView(mesh);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->subMeshCount, count);
        for (uint32_t i = 0; i < count; ++i)
        {
            // Three 16-bit indices take 6 bytes, so range 5 starts at byte 30. Its lowest index is
            // 5 and its highest 7, which gives first vertex 5 and a vertex count of 3.
            EXPECT_EQ(view->subMeshes[i].firstByte, 6 * i) << count << " submeshes, range " << i;
            EXPECT_EQ(view->subMeshes[i].indexCount, 3u) << count << " submeshes, range " << i;
            EXPECT_EQ(view->subMeshes[i].firstVertex, i) << count << " submeshes, range " << i;
            EXPECT_EQ(view->subMeshes[i].vertexCount, 3u) << count << " submeshes, range " << i;
        }
        view->Release();
    }
}

// A view that was the last holder of data its mesh has left gives the record
// up emptied to the next clear that starts afresh; one still held elsewhere
// is left whole for its holder.
TEST_F(MeshTest, AClearStartsFromTheRecordTheLastViewGaveUpAndNothingOfItsContentsRemains)
{
    MeshPage page;
    const BoneInfluence weight = {{1.0f, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 0}};
    const std::vector<BoneInfluence> weights(8, weight);
    Mesh& first = MeshWithSubMeshes(8, {{kPrimitiveTriangles, {0, 1, 2}}, {kPrimitiveTriangles, {3, 4, 5, 5, 6, 7}}});
    first.SetBoneWeights(weights.data(), weights.size());
    // Kept only as an address, to recognise the record when a later clear hands it out again.
    const SharedMeshData* given = &first.GetSharedData();
    MeshDataView* view = page.MeshAcquireDataView(first);
    // With this second holder the view's release below is not the last one, so the record must
    // keep its 3 + 6 = 9 indices and must not be offered for reuse.
    SharedMeshData* elsewhere = first.AcquireSharedMeshData();
    first.Clear(true);
    view->Release();
    EXPECT_EQ(elsewhere->GetRefCount(), 1);
    EXPECT_EQ(elsewhere->GetIndexCount(), 9u);
    EXPECT_EQ(elsewhere->subMeshes.size(), 2u);
    EXPECT_EQ(elsewhere->vertexData.GetVertexCount(), 8u);

    Mesh& second = MeshWithSubMeshes(8, {{kPrimitiveTriangles, {0, 1, 2}}});
    view = page.MeshAcquireDataView(second);
    // The view is now the sole holder of second's old record, so its release gives that record up.
    // The release of elsewhere then gives up first's, and the clear of third is expected to get
    // this later one.
    second.Clear(true);
    view->Release();
    SharedMeshData::ReleaseOrKeep(elsewhere);
    Mesh& third = NewMesh();
    const std::vector<Vector3f> positions = MeshTestPositions(3);
    third.SetVertices(positions.data(), positions.size());
    // Without this view third would be the sole owner of its data, and the clear would have no
    // need to start from another record.
    view = page.MeshAcquireDataView(third);
    third.Clear(true);
    EXPECT_EQ(&third.GetSharedData(), given);
    const SharedMeshData& cleared = third.GetSharedData();
    EXPECT_EQ(cleared.GetRefCount(), 1);
    // The reused record once held 8 vertices, 9 indices, two submeshes and bone weights. It must
    // now look like a new mesh: a position channel without vertices and one empty submesh.
    EXPECT_EQ(cleared.vertexData.GetVertexCount(), 0u);
    EXPECT_TRUE(cleared.vertexData.HasChannel(kShaderChannelVertex));
    EXPECT_EQ(cleared.GetIndexCount(), 0u);
    ASSERT_EQ(cleared.subMeshes.size(), 1u);
    EXPECT_EQ(cleared.subMeshes[0].indexCount, 0u);
    EXPECT_TRUE(cleared.skin.empty());
    EXPECT_TRUE(cleared.bindPose.empty());
    // The view still reads third's previous record, which the clear left alone.
    EXPECT_EQ(view->vertexCount, 3u);
    third.SetVertices(positions.data(), positions.size());
    // The order is reversed on purpose: first's indices began with 0, so reading 2 back shows that
    // the new triangle was written and no old index shows through.
    const uint32_t triangle[3] = {2, 1, 0};
    EXPECT_TRUE(third.SetTriangles(triangle, 3, 0, kPrimitiveTriangles, true));
    EXPECT_EQ(third.GetSharedData().GetIndices()[0], 2);
    view->Release();
}

TEST_F(MeshTest, StripsAndQuadsTriangulate)
{
    struct Case
    {
        const char* name;
        int32_t topology;
        std::vector<uint16_t> indices;
        std::vector<uint16_t> triangles;
    };
    // A strip flips its odd triangles to keep the winding, so 1 2 3 becomes 2 1 3. In 0 1 1 2 both
    // triangles repeat an index and are dropped. A quad a b c d becomes a b c and a c d; ten
    // indices make two quads, and the leftover 8 and 9 are ignored. Triangles need no copy.
    const Case cases[] = {
        {"strip 0 1 2 3", kPrimitiveTriangleStrip, {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {"strip of degenerate triangles", kPrimitiveTriangleStrip, {0, 1, 1, 2}, {}},
        {"quads 0 to 7 and a partial one", kPrimitiveQuads, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {"triangles stay", kPrimitiveTriangles, {0, 1, 2}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Triangulated(c.topology, c.indices), c.triangles) << c.name;
}

TEST_F(MeshTest, QuadsDrawTheirCopyWithoutTessellationAndStripsDrawNatively)
{
    // One mesh holds both topologies because the choice goes opposite ways: without tessellation
    // the quads need their triangle copy, with it the strip does.
    Mesh& mesh = MeshWithSubMeshes(8, {{kPrimitiveTriangleStrip, {0, 1, 2, 3}}, {kPrimitiveQuads, {0, 1, 2, 3, 4, 5, 6, 7}}});
    struct Case
    {
        const char* name;
        bool tessellation;
        int32_t subMesh;
        int32_t topology;
        // Compared as a byte offset despite its name: the strip's copy takes 6 * 2 = 12 bytes from
        // byte 24, so the quads' copy starts at 36.
        uint32_t firstIndex;
        uint32_t indexCount;
    };
    // Indices: the strip's 4 at byte 0, the quads' 8 at byte 8, then the
    // strip's copy (6 at byte 24) and the quads' (12 at byte 36).
    const Case cases[] = {
        {"strip, no tessellation", false, 0, kPrimitiveTriangleStrip, 0, 4},
        {"quads, no tessellation", false, 1, kPrimitiveTriangles, 36, 12},
        {"strip, tessellation", true, 0, kPrimitiveTriangles, 24, 6},
        {"quads, tessellation", true, 1, kPrimitiveQuads, 8, 8},
        {"an index past the last submesh", false, 7, kPrimitiveTriangles, 36, 12},
    };
    MeshRenderData data = mesh.AcquireRenderData();
    for (const Case& c : cases)
    {
        Device().tessellation = c.tessellation;
        MeshBuffers buffers;
        DrawBuffersRange range;
        // The mask asks for a channel this mesh was not given, colour, which is why a default
        // stream is bound next to the geometry's own.
        ASSERT_TRUE(SetupSubMeshDraw(data, 0x05, c.subMesh, buffers, range, 0)) << c.name;
        EXPECT_EQ(range.topology, c.topology) << c.name;
        EXPECT_EQ(range.firstIndex, c.firstIndex) << c.name;
        EXPECT_EQ(range.indexCount, c.indexCount) << c.name;
        EXPECT_EQ(buffers.indexBuffer, mesh.GetRenderingData().indexBuffer);
        EXPECT_EQ(buffers.vertexStreamCount, 1 + 1) << c.name << ": the geometry's stream and the default colour stream";
    }
    Device().tessellation = false;
    // Reads the strip's copy back from the device, to show that the triangulated indices were
    // uploaded and not just described by the range.
    const std::vector<uint16_t> uploaded = Device().Read<uint16_t>(mesh.GetRenderingData().indexBuffer, 24, 6);
    EXPECT_EQ(uploaded, (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    Mesh::ReleaseRenderData(data);
}

TEST_F(MeshTest, ASkinnedMeshKeepsPositionNormalAndTangentInStream0)
{
    Mesh& mesh = NewMesh();
    const std::vector<Vector3f> positions = MeshTestPositions(3);
    mesh.SetVertices(positions.data(), positions.size());
    // Zeroed weights still make the mesh skinned. They are set before the normals and UVs, so the
    // later channels have to be placed by the skinned layout.
    const BoneInfluence weights[3] = {};
    mesh.SetBoneWeights(weights, 3);
    mesh.SetNormals(positions.data(), positions.size());
    const std::vector<float> uv(6, 0.5f);
    mesh.SetUv(0, uv.data(), 2, 3);
    uint32_t masks[kMaxVertexStreams];
    mesh.GetVertexData().GetStreamMasks(masks);
    // Bits 0 and 1 are position and normal, kept together in stream 0; bit 3 is the first UV set,
    // which goes to stream 1.
    EXPECT_EQ(masks[0], 0x03u);
    EXPECT_EQ(masks[1], 0x08u);
    // Stream 0 takes 3 vertices of 24 bytes, 72 in all, which is not a multiple of 16. Stream 1
    // therefore needs padding and cannot start before byte 80.
    EXPECT_EQ(mesh.GetVertexData().GetStream(1).offset % 16, 0u);

    // The zeroed influences all name bone 0, so a single bone is enough.
    EXPECT_TRUE(mesh.VerifyBoneIndices(1));
    const auto* two = static_cast<const BoneInfluence2*>(mesh.GetBoneWeights(2));
    ASSERT_NE(two, nullptr);
    // The weights add up to 0, so normalising must not divide by that sum.
    EXPECT_EQ(two[0].weight[0], 0.0f) << "no weights normalise to zero";
    // Two influences per vertex have a layout of their own; a request for three is answered with
    // null.
    EXPECT_EQ(mesh.GetBoneWeights(3), nullptr);
}

TEST_F(MeshTest, ANonReadableMeshDrawsAfterItsVertexBlockWent)
{
    Mesh& mesh = MeshWithSubMeshes(3, {{kPrimitiveTriangles, {0, 1, 2}}});
    // The flag has to be cleared before the awake call, which is where the CPU copies of the
    // vertices and indices are dropped.
    mesh.SetIsReadable(false);
    mesh.AwakeAfterLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(mesh.GetVertexData().GetData(), nullptr);
    EXPECT_EQ(mesh.GetVertexData().GetVertexCount(), 3u) << "the layout stays";
    EXPECT_TRUE(mesh.GetSharedData().indexBuffer.empty());
    EXPECT_NE(mesh.GetMeshHandle(), 0u);
    MeshBuffers buffers;
    // Drawing now rests on the device buffers and the kept layout alone, since there is no CPU
    // data left to upload again.
    ASSERT_TRUE(mesh.GetMeshBuffers(buffers, 0x01, nullptr, 0));
    EXPECT_NE(buffers.vertexStreams[0].buffer, nullptr);
    EXPECT_NE(buffers.indexBuffer, nullptr);
}

TEST_F(MeshTest, UsersAndListenersHearOfChangesBoundsAndTheMeshGoing)
{
    Mesh& mesh = NewMesh();
    MeshUserProbe& user = NewUser(mesh);
    MeshListenerProbe listener;
    mesh.GetListeners().Add(listener);
    const std::vector<Vector3f> positions = MeshTestPositions(3);
    mesh.SetVertices(positions.data(), positions.size());
    // One SetVertices sends the user two messages, the change before the bounds, while the
    // listener is told once.
    EXPECT_EQ(user.received, (std::vector<std::string>{"OnDidModifyMesh", "OnDidModifyMeshBounds"}));
    EXPECT_EQ(listener.received, std::vector<std::string>{"changed"});
    // The positions run from (0,0,0) to (2,4,0). The centre is the midpoint and the extent is half
    // the size, so both come to (1,2,0).
    EXPECT_EQ(mesh.GetLocalAABB().m_Center, Vector3f(1, 2, 0));
    EXPECT_EQ(mesh.GetLocalAABB().m_Extent, Vector3f(1, 2, 0));

    // Cleanup both notifies and unlinks, so the mesh keeps no link to the listener, a local that
    // goes away before the fixture destroys the mesh.
    mesh.CleanupBeforeDestroy();
    EXPECT_EQ(user.received.back(), "OnDidModifyMeshDelete");
    EXPECT_EQ(listener.received.back(), "destroyed");
    EXPECT_FALSE(user.user.IsLinked());
    EXPECT_FALSE(listener.IsLinked());
}

// Stands in for the physics service and counts bakes and releases by kind, without building
// anything.
class CountingPhysics : public IPhysics
{
public:
    PhysicsKitMesh* CreatePhysicsMeshFromMesh(Object&, bool convex, bool, const Matrix4x4f&, int32_t, float) override
    {
        ++(convex ? convexMade : trianglesMade);
        // The handles are made-up non-null values, 1 for triangles and 2 for convex. They must not
        // be dereferenced, only handed back for release.
        return reinterpret_cast<PhysicsKitMesh*>(convex ? 2 : 1);
    }
    void ReleaseKitConvexMesh(PhysicsKitMesh*) override { ++convexReleased; }
    void ReleaseKitTriangleMesh(PhysicsKitMesh*) override { ++trianglesReleased; }

    int convexMade = 0;
    int trianglesMade = 0;
    int convexReleased = 0;
    int trianglesReleased = 0;
};

TEST_F(MeshTest, CollisionMeshesAreBakedAsTheUsageAsksAndReleasedOnce)
{
    CountingPhysics physics;
    // The service is a local, so it has to be unset again before the test returns. The checks in
    // between are EXPECTs, which do not leave early and skip that.
    SetIPhysics(&physics);
    Mesh& mesh = MeshWithSubMeshes(3, {{kPrimitiveTriangles, {0, 1, 2}}});
    // With this usage value the bake is expected to make a triangle mesh and no convex one.
    mesh.SetMeshUsageFlags(4);
    mesh.AwakeAfterLoadThreaded();
    mesh.AwakeAfterLoadThreaded();
    EXPECT_EQ(physics.trianglesMade, 1) << "a baked mesh is not made again";
    EXPECT_EQ(physics.convexMade, 0);
    const std::vector<Vector3f> positions = MeshTestPositions(3);
    mesh.SetVertices(positions.data(), positions.size());
    // New positions make the baked mesh stale, which is recorded as a dirty flag.
    EXPECT_TRUE(mesh.IsCollisionDataDirty());
    // Cleanup runs while the counting service is still set. The fixture destroys the mesh only
    // after the service is gone, so the release has to be counted here.
    mesh.CleanupBeforeDestroy();
    EXPECT_EQ(physics.trianglesReleased, 1);
    EXPECT_EQ(physics.convexReleased, 0);
    SetIPhysics(nullptr);
}

TEST_F(MeshTest, CopyTransformedMovesPositionsAndRenormalisesNormals)
{
    Mesh& source = NewMesh();
    const std::vector<Vector3f> positions = {{1, 0, 0}, {0, 1, 0}};
    source.SetVertices(positions.data(), positions.size());
    const std::vector<Vector3f> normals = {{0, 0, 1}, {0, 0, 0}};
    source.SetNormals(normals.data(), normals.size());
    Matrix4x4f matrix;
    matrix.SetIdentity();
    // Scales x by 2 and z by 4 and moves x by 5, so (1,0,0) ends at 1 * 2 + 5 = 7. The z scale
    // would change the first normal's length, which makes the renormalising visible.
    matrix.Get(0, 0) = 2.0f;
    matrix.Get(2, 2) = 4.0f;
    matrix.Get(0, 3) = 5.0f;
    Mesh& copy = NewMesh();
    copy.CopyTransformed(source, matrix);
    Vector3f moved[2];
    copy.ExtractVertices(moved);
    EXPECT_EQ(moved[0], Vector3f(7, 0, 0));
    float out[6];
    ASSERT_TRUE(copy.GetChannel(kShaderChannelNormal, false, 3, out));
    // The output packs three floats per normal, so index 2 is the first normal's z and index 5 the
    // second's.
    EXPECT_FLOAT_EQ(out[2], 1.0f);
    // A normal of length 0 cannot be scaled to 1; dividing by its length would give NaN.
    EXPECT_EQ(out[5], 0.0f) << "a zero normal stays zero";
}

TEST_F(MeshTest, ColourIteratorsAnswerOnlyForTheirFormat)
{
    Mesh& mesh = NewMesh();
    const std::vector<Vector3f> positions = MeshTestPositions(2);
    mesh.SetVertices(positions.data(), positions.size());
    const ColorRGBA32 colors[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    mesh.SetColors32(colors, 2);
    // The colours were stored as bytes, and a request for floats is refused with a null pointer
    // and a zero stride instead of being converted.
    EXPECT_EQ(Mesh::GetChannelIterator(mesh, kShaderChannelColor, kChannelFormatFloat, 4).pointer, nullptr);
    EXPECT_EQ(Mesh::GetChannelIterator(mesh, kShaderChannelColor, kChannelFormatFloat, 4).stride, 0u);
    const StrideIterator bytes = Mesh::GetChannelIterator(mesh, kShaderChannelColor, kChannelFormatColor, 4);
    ASSERT_NE(bytes.pointer, nullptr);
    // One stride leads to the second colour and 3 more bytes to its last component, 8.
    EXPECT_EQ(bytes.pointer[bytes.stride + 3], 8);
}
} // namespace
