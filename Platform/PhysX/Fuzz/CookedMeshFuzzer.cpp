// Any bytes as cooked mesh data: the first byte picks the triangle or the
// convex reader, the rest is the stream. A mesh that is made is then hit by
// rays along the three axes and a sphere sweep through its bounds.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Platform/PhysX/PhysX.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
// Feeds arbitrary bytes to the kit's mesh readers and runs scene-free queries on whatever mesh
// comes out. The foundation and physics objects are built once at start, shared by each input and
// released at the end. An input is wrapped in a bounded stream, read into a mesh, queried and
// released, so no mesh outlives its input. Query results are ignored, as running the code is the
// point.
struct FuzzKitAllocator : physx::PxAllocatorCallback
{
    // aligned_alloc wants a multiple of the alignment, so sizes round up: 20 becomes 32.
    void* allocate(size_t size, const char*, const char*, int) override { return std::aligned_alloc(16, (size + 15) & ~size_t(15)); }
    void deallocate(void* ptr) override { std::free(ptr); }
};

struct FuzzKitErrors : physx::PxErrorCallback
{
    void reportError(physx::PxErrorCode::Enum, const char*, const char*, int) override {}
};

// Reads only the given bytes.
struct FuzzKitInput : physx::PxInputStream
{
    physx::PxU32 read(void* dest, physx::PxU32 count) override
    {
        // Position never passes size, so the subtraction cannot wrap. A request for 8 bytes with 3
        // left returns 3, and later reads return 0.
        const size_t take = std::min<size_t>(count, size - position);
        if (take > 0)
            std::memcpy(dest, data + position, take);
        position += take;
        return static_cast<physx::PxU32>(take);
    }
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

// These outlive the foundation, which keeps using them until its release.
FuzzKitAllocator s_FuzzKitAllocator;
FuzzKitErrors s_FuzzKitErrors;
physx::PxFoundation* s_FuzzKitFoundation = nullptr;
physx::PxPhysics* s_FuzzKitPhysics = nullptr;

// Needs at least one point, since the bounds start from the first.
void FuzzKitQueries(const physx::PxGeometry& geometry, const physx::PxVec3* points, physx::PxU32 count)
{
    using namespace physx;
    PxVec3 low = points[0], high = points[0];
    for (PxU32 i = 1; i < count; ++i)
    {
        low = PxVec3(std::min(low.x, points[i].x), std::min(low.y, points[i].y), std::min(low.z, points[i].z));
        high = PxVec3(std::max(high.x, points[i].x), std::max(high.y, points[i].y), std::max(high.z, points[i].z));
    }
    const PxVec3 centre = (low + high) * 0.5f;
    // The full diagonal plus 1 puts each start outside the bounds, even for a single point. A 2 by
    // 2 by 2 box gives about 4.46, so rays run about 8.93 and cross the whole box.
    const PxReal reach = (high - low).magnitude() + 1.0f;
    const PxVec3 axes[] = {PxVec3(1, 0, 0), PxVec3(0, 1, 0), PxVec3(0, 0, 1), PxVec3(-1, 0, 0)};
    for (const PxVec3& axis : axes)
    {
        PxRaycastHit hit;
        PxGeometryQuery::raycast(centre - axis * reach, axis, geometry, PxTransform(), 2.0f * reach,
                                 PxHitFlags(PxHitFlag::eDEFAULT | PxHitFlag::eMESH_BOTH_SIDES), 1, &hit);
    }
    PxSweepHit sweep;
    // Starts one reach above the centre and moves down two. The radius is a twentieth of the
    // reach, at least 0.01.
    PxGeometryQuery::sweep(PxVec3(0, -1, 0), 2.0f * reach, PxSphereGeometry(std::max(reach * 0.05f, 0.01f)),
                           PxTransform(centre + PxVec3(0, reach, 0)), geometry, PxTransform(), sweep);
}
} // namespace

KORVA_FUZZ_INITIALIZE(CookedMeshFuzzer)(int*, char***)
{
    using namespace physx;
    s_FuzzKitFoundation = PxCreateFoundation(PX_PHYSICS_VERSION, s_FuzzKitAllocator, s_FuzzKitErrors);
    s_FuzzKitPhysics = PxCreateBasePhysics(PX_PHYSICS_VERSION, *s_FuzzKitFoundation, PxTolerancesScale());
    return 0;
}

KORVA_FUZZ_CLEANUP(CookedMeshFuzzer)()
{
    // Reverse order of creation, as physics was built on the foundation.
    s_FuzzKitPhysics->release();
    s_FuzzKitFoundation->release();
}

KORVA_FUZZ_ENTRY(CookedMeshFuzzer)(const uint8_t* data, size_t size)
{
    using namespace physx;
    if (size < 1)
        return 0;
    FuzzKitInput input;
    input.data = data + 1;
    input.size = size - 1;
    // Just the lowest bit counts: 0 and 2 pick triangles, 1 and 3 convex. A null mesh means the
    // reader refused the data, and the input ends there.
    if ((data[0] & 1) == 0)
    {
        if (PxTriangleMesh* mesh = s_FuzzKitPhysics->createTriangleMesh(input))
        {
            FuzzKitQueries(PxTriangleMeshGeometry(mesh), mesh->getVertices(), mesh->getNbVertices());
            mesh->release();
        }
    }
    else if (PxConvexMesh* mesh = s_FuzzKitPhysics->createConvexMesh(input))
    {
        FuzzKitQueries(PxConvexMeshGeometry(mesh), mesh->getVertices(), mesh->getNbVertices());
        mesh->release();
    }
    return 0;
}
