// Writes the cooked-mesh entry's seeds with the kit's own cooking: boxes, a
// sphere, a torus and a mesh with welded vertices, each as a triangle mesh
// and as a convex hull.

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Platform/PhysX/PhysX.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// Builds five small meshes in memory, cooks each in both forms and collects the byte strings as
// seeds. Each seed opens with the selector byte that the fuzz entry reads, followed by the cooked
// stream appended through the output class. The foundation and cooking objects live only for one
// call, and the seed writer's runner receives the finished corpus.
struct SeedKitAllocator : physx::PxAllocatorCallback
{
    void* allocate(size_t size, const char*, const char*, int) override { return std::aligned_alloc(16, (size + 15) & ~size_t(15)); }
    void deallocate(void* ptr) override { std::free(ptr); }
};

struct SeedKitErrors : physx::PxErrorCallback
{
    void reportError(physx::PxErrorCode::Enum, const char*, const char*, int) override {}
};

struct SeedKitOutput : physx::PxOutputStream
{
    physx::PxU32 write(const void* src, physx::PxU32 count) override
    {
        AppendBytes(bytes, src, count);
        return count;
    }
    SeedInput bytes;
};

struct SeedMesh
{
    std::vector<physx::PxVec3> points;
    std::vector<physx::PxU32> triangles;
};

SeedMesh SeedBox(float x, float y, float z)
{
    SeedMesh mesh;
    // Bits 0, 1 and 2 of the index pick the sign of x, y and z, so corner 5 is (x, -y, z). The
    // triangles below rely on this numbering, two per face, wound outwards for positive half
    // extents.
    for (int i = 0; i < 8; ++i)
        mesh.points.emplace_back((i & 1) ? x : -x, (i & 2) ? y : -y, (i & 4) ? z : -z);
    mesh.triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return mesh;
}

// A grid of rings around an axis: a sphere with radius 0 for the tube's centre, else a torus.
SeedMesh SeedRings(float ring, float tube, int around, int across)
{
    SeedMesh mesh;
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j)
        {
            // A sphere's v runs from pole to pole with both ends included, so 8 across means steps
            // of pi/7. A torus closes on itself, so its step is 2 pi/8 and the last ring is not
            // repeated.
            const float u = 6.2831853f * i / around, v = (ring == 0.0f ? 3.1415926f : 6.2831853f) * j / (across - (ring == 0.0f ? 1 : 0));
            const float r = ring + tube * (ring == 0.0f ? std::sin(v) : std::cos(v));
            mesh.points.emplace_back(r * std::cos(u), tube * (ring == 0.0f ? std::cos(v) : std::sin(v)), r * std::sin(u));
        }
    for (int i = 0; i < around; ++i)
        for (int j = 0; j + 1 < across + (ring == 0.0f ? 0 : 1); ++j)
        {
            // The remainders close the grid. With 16 around and 8 across, i = 15 and j = 7 give a
            // = 127, b = 7, c = 120 and d = 0.
            const physx::PxU32 a = i * across + j % across, b = ((i + 1) % around) * across + j % across;
            const physx::PxU32 c = i * across + (j + 1) % across, d = ((i + 1) % around) * across + (j + 1) % across;
            mesh.triangles.insert(mesh.triangles.end(), {a, b, c, c, b, d});
        }
    return mesh;
}

// Two triangles that share an edge through repeated points, with one triangle degenerate.
SeedMesh SeedWelded()
{
    SeedMesh mesh;
    mesh.points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    // Points 3 and 4 repeat 1 and 2, so the first two triangles meet only once those are merged.
    // The third names point 3 twice and has no area.
    mesh.triangles = {0, 1, 2, 3, 5, 4, 1, 3, 3};
    return mesh;
}

SeedCorpus MakeCookedMeshSeeds()
{
    using namespace physx;
    SeedKitAllocator allocator;
    SeedKitErrors errors;
    PxFoundation* foundation = PxCreateFoundation(PX_PHYSICS_VERSION, allocator, errors);
    PxCooking* cooking = PxCreateCooking(PX_PHYSICS_VERSION, *foundation, PxCookingParams(PxTolerancesScale()));
    SeedCorpus seeds;
    for (const SeedMesh& mesh : {SeedBox(1, 1, 1), SeedBox(10, 0.5f, 3), SeedRings(0, 1, 12, 8), SeedRings(2, 0.5f, 16, 8), SeedWelded()})
    {
        PxTriangleMeshDesc triangles;
        triangles.points.count = static_cast<PxU32>(mesh.points.size());
        triangles.points.data = mesh.points.data();
        // Counts triangles, not indices: a box's 36 indices make 12.
        triangles.triangles.count = static_cast<PxU32>(mesh.triangles.size() / 3);
        triangles.triangles.data = mesh.triangles.data();
        SeedKitOutput triangleBytes;
        // Must come before cooking, which appends its stream. An even first byte sends the seed to
        // the triangle reader, the 1 used below to the convex one.
        triangleBytes.bytes.push_back(0);
        // A mesh that fails to cook leaves no seed, so the corpus holds at most ten.
        if (cooking->cookTriangleMesh(triangles, triangleBytes))
            seeds.push_back(triangleBytes.bytes);
        PxConvexMeshDesc convex;
        // The hull is computed from the points alone, and the triangle list plays no part.
        convex.points.count = static_cast<PxU32>(mesh.points.size());
        convex.points.data = mesh.points.data();
        convex.flags = PxConvexFlag::eCOMPUTE_CONVEX | PxConvexFlag::eINFLATE_CONVEX;
        SeedKitOutput convexBytes;
        convexBytes.bytes.push_back(1);
        if (cooking->cookConvexMesh(convex, convexBytes))
            seeds.push_back(convexBytes.bytes);
    }
    // Both go before return, while the local allocator they use still exists.
    cooking->release();
    foundation->release();
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(CookedMeshSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeCookedMeshSeeds(); });
}
