// Collision data of meshes: the strip rule, the extraction's errors with the
// mesh's context, welding, cooking and kit meshes from cooked bytes.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Physics/CollisionMesh.h"
#include "Runtime/Physics/PhysicsAdapters.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// One submesh as the tests write it down. The indices are 32 bits wide here, while the extraction
// delivers 16-bit ones.
struct SubMeshIndices
{
    int32_t topology;
    std::vector<uint32_t> indices;
};

// Owns the meshes its tests make. A failed ASSERT leaves the test body early, but TearDown still
// runs and destroys them.
struct CollisionMeshTest : ::testing::Test
{
    void TearDown() override
    {
        for (Mesh* mesh : made)
            DestroyObjectHighLevel(mesh, true);
    }
    // Builds a mesh with one submesh per list entry. The returned reference belongs to the
    // fixture, so a test must not destroy it. Failures are reported with EXPECT, as gtest's ASSERT
    // macros need a function returning void.
    Mesh& MakeMesh(const std::vector<Vector3f>& vertices, std::initializer_list<SubMeshIndices> subMeshes, const char* name = "Probe")
    {
        auto* mesh = static_cast<Mesh*>(
            CreateObjectFromClassRecord(FindClassByClassID(ClassID::kMesh), 0, MemLabel::BaseObject, kCreateObjectDefault));
        made.push_back(mesh);
        mesh->SetName(name);
        mesh->SetVertices(vertices.data(), vertices.size());
        // The submeshes have to exist before the loop below fills them by index.
        mesh->SetSubMeshCount(static_cast<uint32_t>(subMeshes.size()), false);
        int32_t index = 0;
        for (const SubMeshIndices& subMesh : subMeshes)
            EXPECT_TRUE(mesh->SetTriangles(subMesh.indices.data(), static_cast<uint32_t>(subMesh.indices.size()), index++, subMesh.topology,
                                           false));
        return *mesh;
    }
    std::vector<Mesh*> made;
};

// Five different points, so welding finds nothing to merge and the extracted indices can be
// compared with those passed in.
const std::vector<Vector3f> kQuadVertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}};
} // namespace

// Each run of three neighbouring indices is a triangle. Here (0,1,2) is kept, (1,2,2) and (2,2,3)
// repeat an index and are dropped, and (2,3,4) starts at the odd position 3, so its first two
// indices are swapped to (3,2,4) to keep the winding. Two indices hold no triangle.
TEST(CollisionMesh, AStripSkipsRepeatedIndicesAndSwapsOddTriangles)
{
    const uint16_t strip[] = {0, 1, 2, 2, 3, 4};
    dynamic_array<uint16_t> triangles(MemLabel::TempAlloc);
    AppendStripTriangles(strip, 6, triangles);
    EXPECT_EQ(std::vector<uint16_t>(triangles.begin(), triangles.end()), (std::vector<uint16_t>{0, 1, 2, 3, 2, 4}));
    EXPECT_EQ(CountStripTriangles(strip, 6), 2u);
    EXPECT_EQ(CountStripTriangles(strip, 2), 0u);
}

// Points 2 and 4 repeat points 0 and 1, so three remain and old point 3 moves to place 2. The
// remap has one entry per old vertex giving its new index: the index list 0,1,3,2,4,3 becomes
// 0,1,2,0,1,2. Both triangles stay, although they are now the same.
TEST(CollisionMesh, WeldingCompactsTheVerticesAndRemapsTheIndices)
{
    dynamic_array<Vector3f> vertices(MemLabel::TempAlloc);
    for (const Vector3f& v : std::vector<Vector3f>{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}})
        vertices.push_back(v);
    dynamic_array<uint16_t> indices(MemLabel::TempAlloc);
    for (uint16_t i : {0, 1, 3, 2, 4, 3})
        indices.push_back(i);
    dynamic_array<int32_t> remap(MemLabel::TempAlloc);
    ASSERT_TRUE(WeldVertices(vertices, indices, remap));
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[2], Vector3f(0, 1, 0));
    EXPECT_EQ(std::vector<int32_t>(remap.begin(), remap.end()), (std::vector<int32_t>{0, 1, 0, 2, 1}));
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), (std::vector<uint16_t>{0, 1, 2, 0, 1, 2}));

    // False means that nothing was merged, not that welding failed. The remap then stays empty
    // instead of listing every vertex as its own target.
    remap.clear();
    EXPECT_FALSE(WeldVertices(vertices, indices, remap)) << "nothing left to merge";
    EXPECT_TRUE(remap.empty());
}

TEST_F(CollisionMeshTest, ExtractionTakesTrianglesAndStripsAndRefusesTheRestWithTheMeshContext)
{
    // The submeshes are joined in order into one triangle list. The strip 0,2,3,4 adds (0,2,3) and
    // then (3,2,4), its odd triangle with the first two indices swapped.
    Mesh& good = MakeMesh(kQuadVertices, {{kPrimitiveTriangles, {0, 1, 2}}, {kPrimitiveTriangleStrip, {0, 2, 3, 4}}});
    dynamic_array<Vector3f> vertices(MemLabel::TempAlloc);
    dynamic_array<uint16_t> indices(MemLabel::TempAlloc);
    dynamic_array<int32_t> remap(MemLabel::TempAlloc);
    ASSERT_TRUE(ExtractCollisionMeshData(good, vertices, indices, remap));
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 3, 2, 4}));

    struct Case
    {
        const char* name;
        std::vector<Vector3f> vertices;
        SubMeshIndices subMesh;
        bool readable;
        const char* expected;
    };
    // Each row breaks one rule and leaves the rest valid, so only the expected error can appear.
    // The advice about keeping quads belongs to the quad message alone; lines get the shorter
    // text.
    const Case cases[] = {
        {"Locked",
         kQuadVertices,
         {kPrimitiveTriangles, {0, 1, 2}},
         false,
         "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible. , Mesh asset path \"\" Mesh name "
         "\"Locked\""},
        {"Broken",
         {{0, 0, 0}, {1, NAN, 2}, {0, 1, 0}},
         {kPrimitiveTriangles, {0, 1, 2}},
         true,
         "Failed extracting collision mesh because vertex at index 1 contains a non-finite value (1.000000, nan, 2.000000). , Mesh "
         "asset path \"\" Mesh name \"Broken\""},
        {"Quads",
         kQuadVertices,
         {kPrimitiveQuads, {0, 1, 2, 3}},
         true,
         "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"Quads\". Please use either \"TriangleStrip\" "
         "or \"Triangles\". Please make sure you have unchecked \"Keep Quads\" on your model's Import Settings. , Mesh asset path \"\" "
         "Mesh name \"Quads\""},
        {"Lines",
         kQuadVertices,
         {kPrimitiveLines, {0, 1, 2, 3}},
         true,
         "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"Lines\". Please use either \"TriangleStrip\" "
         "or \"Triangles\". , Mesh asset path \"\" Mesh name \"Lines\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = MakeMesh(c.vertices, {c.subMesh}, c.name);
        // Access is withdrawn only after MakeMesh has filled in the vertices and triangles.
        mesh.SetIsReadable(c.readable);
        LogCapture log;
        EXPECT_FALSE(ExtractCollisionMeshData(mesh, vertices, indices, remap));
        EXPECT_EQ(LogCapture::Count(c.expected), 1) << LogCapture::AllText();
    }
}

// Mirroring reverses the winding of a triangle, and exchanging its second and third index restores
// it. The flip flag is passed together with the mirroring matrix, so the test covers the two
// combined.
TEST_F(CollisionMeshTest, CookedMeshesReachTheKitAndAMirroringTransformFlipsTheTriangles)
{
    Mesh& mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{kPrimitiveTriangles, {0, 1, 2, 0, 2, 3}}});
    Matrix4x4f mirror = Matrix4x4f::identity;
    mirror.Get(0, 0) = -1.0f;
    auto* plain = static_cast<physx::PxTriangleMesh*>(CreatePhysicsMeshFromMesh(mesh, false, false, Matrix4x4f::identity, 0, 0.01f));
    auto* flipped =
        static_cast<physx::PxTriangleMesh*>(CreatePhysicsMeshFromMesh(mesh, false, false, mirror, kCollisionMeshFlipNormals | 1, 0.01f));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(flipped, nullptr);
    ASSERT_EQ(flipped->getNbTriangles(), 2u);
    EXPECT_EQ(flipped->getVertices()[1].x, -1.0f) << "the points went through the matrix";
    // The flipped triangle is compared with the plain one rather than with fixed numbers, because
    // PhysX cooking may reorder triangles.
    const physx::PxU32* a = plain->getTriangles();
    const physx::PxU32* b = flipped->getTriangles();
    EXPECT_EQ(b[0], a[0]);
    EXPECT_EQ(b[1], a[2]);
    EXPECT_EQ(b[2], a[1]);
    // The caller owns the kit meshes it was given and has to release each one.
    plain->release();
    flipped->release();

    dynamic_array<uint8_t> baked(MemLabel::TempAlloc);
    // The first flag chooses a convex mesh and must agree with the one given when the bytes are
    // read back, since the static_cast below does not check the type. All four points are corners
    // of the hull, so none is lost.
    BakeCollisionMesh(mesh, true, false, false, baked);
    ASSERT_FALSE(baked.empty());
    auto* convex = static_cast<physx::PxConvexMesh*>(CreatePhysicsMeshFromBytes(true, baked.data(), baked.size()));
    ASSERT_NE(convex, nullptr);
    EXPECT_EQ(convex->getNbVertices(), 4u);
    convex->release();
    EXPECT_EQ(CreatePhysicsMeshFromBytes(true, nullptr, 64), nullptr) << "no bytes are no cooked mesh";
    EXPECT_EQ(CreatePhysicsMeshFromBytes(false, nullptr, 64), nullptr);

    // The array still holds the bytes of the successful bake, so finding it empty proves that a
    // failure clears old output.
    mesh.SetIsReadable(false);
    LogCapture log;
    BakeCollisionMesh(mesh, true, false, false, baked);
    EXPECT_TRUE(baked.empty()) << "a failed bake leaves no bytes";
}
