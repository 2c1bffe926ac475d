// The 3D queries beside the kit called directly in the same run: a ray cast
// through the engine's filter against the kit's scene ray cast without a
// filter callback; and 1,024 spheres in 256 packets over 500 shapes against
// 1,024 single sphere sweeps through the kit (its scene has no sweep of its
// own, so each sweep gathers the shapes its move's box overlaps and sweeps
// against each, as a scene sweep does).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Physics/PhysicsQuery.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Tests/PhysicsWorldTestSupport.h"
#include "Runtime/Services/Physics2D.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
using namespace physics_testing;

// Times four query loops over one shared set of static boxes, in two pairs: single ray casts, then
// sphere sweeps. Scene() builds the boxes and the sphere packets on its first call, and each
// benchmark calls it before its timed loop, so that setup stays out of the measured time. RayOf()
// gives both ray benchmarks the same sequence of rays, and both sweep benchmarks read the same
// packets, so each pair does its work on equal input. Both sweep benchmarks also report a "hits"
// counter.
constexpr int kShapes = 500;
constexpr int kPackets = 256;

// 500 static boxes of size 0.5 on a 10 x 5 x 10 grid of spacing 2.
struct QueryScene
{
    QueryScene()
    {
        InitializeEngineClasses([](ClassRegistry& registry, void*) { RegisterPhysicsTestClasses(registry); });
        InstallManager();
        for (int i = 0; i < kShapes; ++i)
        {
            // The index splits into column, row and layer: i = 237 gives 7, 3 and 4, so the box
            // sits at (14, 6, 8).
            GameObject& box = MakeObject("Box", Vector3f(float(i % 10) * 2.0f, float((i / 10) % 5) * 2.0f, float(i / 50) * 2.0f));
            AddBox(box, Vector3f(0.5f, 0.5f, 0.5f));
            Finish(box);
        }
        // Spheres of radius 0.1 moving 1.5 along a direction that turns with the index.
        for (int p = 0; p < kPackets; ++p)
        {
            MovingSpherePacket& packet = packets.emplace_back();
            for (int i = 0; i < 4; ++i)
            {
                // Numbers the spheres 0 to 1023 across the packets, which matches the count of
                // kPackets * 4 passed to BatchIntersect.
                const int n = p * 4 + i;
                const float angle = float(n) * 0.37f;
                packet.index[i] = n;
                packet.startX[i] = float(n % 19);
                packet.startY[i] = float((n / 19) % 9);
                packet.startZ[i] = float(n % 17) + 0.5f;
                // The move is 1.5 in the xz plane and 0.5 down, about 1.58 in total. It is never
                // zero, which the single sweeps rely on when they divide by its length.
                packet.endX[i] = packet.startX[i] + 1.5f * std::cos(angle);
                packet.endY[i] = packet.startY[i] - 0.5f;
                packet.endZ[i] = packet.startZ[i] + 1.5f * std::sin(angle);
                packet.radius[i] = 0.1f;
            }
        }
    }
    std::vector<MovingSpherePacket> packets;
};

QueryScene& Scene()
{
    // Built once, on first use, and then shared by the benchmarks and their repetitions, so none
    // of them may change it.
    static QueryScene s_Scene;
    return s_Scene;
}

// Rays along +z through the grid's columns, most of them hitting.
Ray RayOf(int n)
{
    // The rays repeat after 50 values of n, one for each column of boxes along z. For example, n =
    // 37 starts at (14.1, 6, -5).
    return Ray(Vector3f(float(n % 10) * 2.0f + 0.1f, float((n / 10) % 5) * 2.0f, -5.0f), Vector3f(0, 0, 1));
}

void BM_PhysicsQueryRaycast(benchmark::State& state)
{
    Scene();
    int n = 0;
    for (auto _ : state)
    {
        RaycastHit hit;
        benchmark::DoNotOptimize(PhysicsQuery::Raycast(RayOf(n++), hit, 100.0f, -1, 1));
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_PhysicsQueryRaycast)->Repetitions(5);

void BM_KitSceneRaycastWithoutFilter(benchmark::State& state)
{
    Scene();
    const physx::PxScene& scene = *GetDynamicsScene();
    const physx::PxQueryFilterData data(physx::PxFilterData(), physx::PxQueryFlag::eSTATIC | physx::PxQueryFlag::eDYNAMIC);
    int n = 0;
    for (auto _ : state)
    {
        const Ray ray = RayOf(n++);
        // Constructed without touch storage, so the cast can return only the closest blocking hit.
        physx::PxRaycastBuffer buffer;
        scene.raycast(ToKit(ray.m_Origin), ToKit(ray.m_Direction), 100.0f, buffer,
                      physx::PxHitFlag::ePOSITION | physx::PxHitFlag::eNORMAL | physx::PxHitFlag::eDISTANCE | physx::PxHitFlag::eUV, data);
        benchmark::DoNotOptimize(buffer.block);
    }
}
BENCHMARK(BM_KitSceneRaycastWithoutFilter)->Repetitions(5);

void BM_BatchIntersect(benchmark::State& state)
{
    QueryScene& scene = Scene();
    dynamic_array<SphereQueryHit> hits(MemLabel::TempAlloc);
    for (auto _ : state)
    {
        hits.clear();
        GetPhysXRaycast().BatchIntersect(scene.packets.data(), scene.packets.size(), kPackets * 4, hits, -1, 1, kShapes, true, false);
        benchmark::DoNotOptimize(hits.data());
    }
    // The array is cleared at the start of each pass, so this is the count of the last pass and
    // not a running total.
    state.counters["hits"] = double(hits.size());
}
BENCHMARK(BM_BatchIntersect)->Repetitions(5);

void BM_KitSingleSphereSweeps(benchmark::State& state)
{
    QueryScene& scene = Scene();
    const physx::PxScene& kitScene = *GetDynamicsScene();
    // One slot more than the capacity given to the overlap buffer: after 500 touches there is
    // still room to append a block at index 500.
    std::vector<physx::PxOverlapHit> touches(kShapes + 1);
    size_t found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (const MovingSpherePacket& packet : scene.packets)
            for (int i = 0; i < 4; ++i)
            {
                const physx::PxVec3 start(packet.startX[i], packet.startY[i], packet.startZ[i]);
                const physx::PxVec3 delta = physx::PxVec3(packet.endX[i], packet.endY[i], packet.endZ[i]) - start;
                const float length = delta.magnitude();
                const physx::PxVec3 direction = delta * (1.0f / length);
                // Half the move plus the radius on each axis, centred on the middle of the move,
                // encloses the whole swept sphere. Sphere 0 moves by (1.5, -0.5, 0), which gives
                // half extents of (0.85, 0.35, 0.1).
                const physx::PxVec3 half(std::fabs(delta.x) * 0.5f + packet.radius[i], std::fabs(delta.y) * 0.5f + packet.radius[i],
                                         std::fabs(delta.z) * 0.5f + packet.radius[i]);
                physx::PxOverlapBuffer overlaps(touches.data(), physx::PxU32(kShapes));
                const physx::PxQueryFilterData data(physx::PxFilterData(), physx::PxQueryFlag::eSTATIC | physx::PxQueryFlag::eDYNAMIC |
                                                                               physx::PxQueryFlag::eNO_BLOCK);
                kitScene.overlap(physx::PxBoxGeometry(half), physx::PxTransform(start + delta * 0.5f), overlaps, data);
                // Folds a blocking result into the touches so that the loop below handles a single
                // list.
                if (overlaps.hasBlock)
                    touches[overlaps.nbTouches++] = overlaps.block;
                float best = INFINITY;
                for (physx::PxU32 t = 0; t < overlaps.nbTouches; ++t)
                {
                    physx::PxBoxGeometry box;
                    // Relies on the scene holding only box shapes; another shape type would need
                    // its own geometry here.
                    touches[t].shape->getBoxGeometry(box);
                    physx::PxSweepHit hit;
                    // The shape's pose is relative to its actor, so the two are combined into the
                    // world pose that the sweep takes.
                    const physx::PxTransform pose = touches[t].actor->getGlobalPose().transform(touches[t].shape->getLocalPose());
                    if (physx::PxGeometryQuery::sweep(direction, length, physx::PxSphereGeometry(packet.radius[i]),
                                                      physx::PxTransform(start), box, pose, hit) &&
                        hit.distance < best)
                        best = hit.distance;
                }
                // Counts a sphere once however many boxes it meets, so the total can't exceed
                // 1,024.
                found += best != INFINITY ? 1 : 0;
            }
        benchmark::DoNotOptimize(found);
    }
    state.counters["hits"] = double(found);
}
BENCHMARK(BM_KitSingleSphereSweeps)->Repetitions(5);
} // namespace

BENCHMARK_MAIN();
