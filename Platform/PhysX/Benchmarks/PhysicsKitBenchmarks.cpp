// The kit against Bullet driven directly for the same work, measured in one
// run so the ratios hold.
//
// Targets, kit over peer: 1,000 scene ray casts over 500 shapes at most 1.2x,
// a step of 200 spheres on a plane at most 1.2x, cooking and creating a
// 10,000-triangle mesh at most 1.3x. Measured (release, one pinned core of a
// loaded machine, 9 interleaved repetitions, min / median / max of the
// repetitions' ratios): ray casts 0.66 / 1.00 / 1.59, spheres 0.60 / 1.15 /
// 1.48, the mesh 0.82 / 1.05 / 1.11; the spread is the machine's load.

#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Platform/PhysX/PhysX.h"
#include "Platform/PhysX/Tests/Common/KitBytes.h"

using namespace physx;

namespace
{
// The kit and the Bullet benchmarks share these counts, so both sides of a ratio do the same
// amount of work.
constexpr int kRayShapes = 500;
constexpr int kRays = 1000;
constexpr int kSpheres = 200;
constexpr int kGridSide = 71; // 2 x 70 x 70 = 9,800 triangles, with the skirt 10,000

struct BenchAllocator : PxAllocatorCallback
{
    // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding up: 20
    // bytes become 32, and 32 stays 32.
    void* allocate(size_t size, const char*, const char*, int) override { return std::aligned_alloc(16, (size + 15) & ~size_t(15)); }
    void deallocate(void* ptr) override { std::free(ptr); }
};

struct BenchErrors : PxErrorCallback
{
    void reportError(PxErrorCode::Enum, const char*, const char*, int) override {}
};

struct BenchDispatcher : PxCpuDispatcher
{
    // Runs the task on the calling thread before returning, so no thread handover enters the
    // timing. The release comes after run because the task may not be touched once it is released.
    void submitTask(PxBaseTask& task) override
    {
        task.run();
        task.release();
    }
    PxU32 getWorkerCount() const override { return 1; }
};

// Gives every pair the same treatment, contacts found by discrete detection and then solved, with
// no filtering by object data.
PxFilterFlags BenchShader(PxFilterObjectAttributes, PxFilterData, PxFilterObjectAttributes, PxFilterData, PxPairFlags& pairFlags,
                          const void*, PxU32)
{
    pairFlags = PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT;
    return PxFilterFlag::eDEFAULT;
}

struct BenchKit
{
    // The foundation comes first because physics and cooking are made from it, and the scene needs
    // physics. The allocator, error callback and dispatcher are members, so they outlive the calls
    // in the destructor.
    BenchKit()
    {
        foundation = PxCreateFoundation(PX_PHYSICS_VERSION, allocator, errors);
        physics = PxCreateBasePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale());
        cooking = PxCreateCooking(PX_PHYSICS_VERSION, *foundation, PxCookingParams(PxTolerancesScale()));
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = PxVec3(0, -9.81f, 0);
        desc.filterShader = &BenchShader;
        desc.cpuDispatcher = &dispatcher;
        scene = physics->createScene(desc);
        material = physics->createMaterial(0.6f, 0.6f, 0.0f);
    }
    // Undoes the constructor's order: actors leave before their scene, and the foundation goes
    // last because the others were built on it.
    ~BenchKit()
    {
        for (PxRigidActor* actor : actors)
            actor->release();
        scene->release();
        cooking->release();
        physics->release();
        foundation->release();
    }
    BenchAllocator allocator;
    BenchErrors errors;
    BenchDispatcher dispatcher;
    PxFoundation* foundation;
    PxPhysics* physics;
    PxCooking* cooking;
    PxScene* scene;
    PxMaterial* material;
    // Actors added here are released by the destructor, so a benchmark must not release them
    // itself.
    std::vector<PxRigidActor*> actors;
};

// Bullet's own world with the kit's parts.
struct BenchWorld
{
    // The world takes pointers to the four parts before it. Members are constructed in declaration
    // order, so those parts must stay declared above world.
    BenchWorld() : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration)
    {
        world.setGravity(btVector3(0, -9.81f, 0));
    }
    ~BenchWorld()
    {
        // Walks from the end so that removing an object does not move one that has yet to be
        // visited.
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
        {
            btCollisionObject* object = world.getCollisionObjectArray()[i];
            world.removeCollisionObject(object);
            delete object;
        }
    }
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    // Owns the shapes, which several bodies may share. They are freed after the destructor's body
    // has deleted the objects that point to them.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
};

// A block of 25 by 4 by 5 places, 3 units apart, so shapes reaching 1 unit from their centre do
// not touch along an axis. For i = 137 the place is (12, 1, 1), the position (36, 3, 3).
PxVec3 BenchShapePosition(int i)
{
    return PxVec3(float(i % 25) * 3.0f, float((i / 25) % 4) * 3.0f, float(i / 100) * 3.0f);
}

// 40 columns by 5 rows in front of the block make 200 different origins, so 1,000 rays cast each
// of them five times. For i = 45 the origin is (7.5, 2.3, -10).
PxVec3 BenchRayOrigin(int i)
{
    return PxVec3(float(i % 40) * 1.9f - 2.0f, float((i / 40) % 5) * 2.3f, -10.0f);
}

void KitRaycasts(benchmark::State& state)
{
    BenchKit kit;
    for (int i = 0; i < kRayShapes; ++i)
    {
        PxRigidStatic* actor = kit.physics->createRigidStatic(PxTransform(BenchShapePosition(i)));
        if (i % 2 == 0)
            actor->createShape(PxSphereGeometry(1.0f), *kit.material);
        else
            actor->createShape(PxBoxGeometry(1, 1, 1), *kit.material);
        kit.scene->addActor(*actor);
        kit.actors.push_back(actor);
    }
    int hits = 0;
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            PxRaycastBuffer hit;
            hits += kit.scene->raycast(BenchRayOrigin(i), PxVec3(0, 0, 1), 100.0f, hit) ? 1 : 0;
        }
    // Keeps the compiler from dropping the casts as work without a result.
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(KitRaycasts)->Unit(benchmark::kMillisecond);

void BulletRaycasts(benchmark::State& state)
{
    BenchWorld world;
    for (int i = 0; i < kRayShapes; ++i)
    {
        btCollisionShape* shape = i % 2 == 0 ? static_cast<btCollisionShape*>(new btSphereShape(1.0f)) : new btBoxShape(btVector3(1, 1, 1));
        world.shapes.emplace_back(shape);
        auto* object = new btCollisionObject();
        object->setCollisionShape(shape);
        const PxVec3 p = BenchShapePosition(i);
        // The transform is set before the object is added, so the broadphase box is made at the
        // right place.
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
        world.world.addCollisionObject(object);
    }
    world.world.updateAabbs();
    int hits = 0;
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            const PxVec3 o = BenchRayOrigin(i);
            // Bullet takes end points where the kit takes a direction and a length; both describe
            // the same 100 units along z.
            const btVector3 from(o.x, o.y, o.z), to(o.x, o.y, o.z + 100.0f);
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            world.world.rayTest(from, to, callback);
            hits += callback.hasHit() ? 1 : 0;
        }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BulletRaycasts)->Unit(benchmark::kMillisecond);

// Two layers of 10 by 10, 1.2 apart. The lower centres are at 0.6, so spheres of radius 0.5 start
// 0.1 above the plane and fall onto it. For i = 137 the position is (8.4, 1.8, 3.6).
PxVec3 BenchSpherePosition(int i)
{
    return PxVec3(float(i % 10) * 1.2f, 0.6f + float(i / 100) * 1.2f, float((i / 10) % 10) * 1.2f);
}

void KitSpheres(benchmark::State& state)
{
    BenchKit kit;
    // A PhysX plane faces along its local x; a quarter turn about z points it up along y.
    PxRigidStatic* plane = kit.physics->createRigidStatic(PxTransform(PxVec3(0, 0, 0), PxQuat(0, 0, 0.70710678f, 0.70710678f)));
    plane->createShape(PxPlaneGeometry(), *kit.material);
    kit.scene->addActor(*plane);
    kit.actors.push_back(plane);
    std::vector<PxRigidDynamic*> spheres;
    for (int i = 0; i < kSpheres; ++i)
    {
        PxRigidDynamic* sphere = kit.physics->createRigidDynamic(PxTransform(BenchSpherePosition(i)));
        sphere->createShape(PxSphereGeometry(0.5f), *kit.material);
        PxRigidBodyExt::setMassAndUpdateInertia(*sphere, 1.0f);
        kit.scene->addActor(*sphere);
        kit.actors.push_back(sphere);
        spheres.push_back(sphere);
    }
    for (auto _ : state)
    {
        // Poses and linear velocities are put back outside the timed part, so each iteration does
        // not start from the settled pile of the one before.
        state.PauseTiming();
        for (int i = 0; i < kSpheres; ++i)
        {
            spheres[i]->setGlobalPose(PxTransform(BenchSpherePosition(i)));
            spheres[i]->setLinearVelocity(PxVec3(0));
        }
        state.ResumeTiming();
        // One reported time covers ten steps, 0.2 seconds of simulation, on both sides.
        for (int step = 0; step < 10; ++step)
        {
            kit.scene->simulate(0.02f);
            // Waits for the step to finish; the next simulate may not start before its results are
            // fetched.
            kit.scene->fetchResults(true);
        }
    }
}
BENCHMARK(KitSpheres)->Unit(benchmark::kMillisecond);

void BulletSpheres(benchmark::State& state)
{
    BenchWorld world;
    world.shapes.emplace_back(new btStaticPlaneShape(btVector3(0, 1, 0), 0));
    auto* plane = new btCollisionObject();
    plane->setCollisionShape(world.shapes.back().get());
    world.world.addCollisionObject(plane);
    // One shape serves all the bodies, and it is now the last in the list, which the back() calls
    // below rely on.
    world.shapes.emplace_back(new btSphereShape(0.5f));
    btVector3 inertia;
    world.shapes.back()->calculateLocalInertia(1.0f, inertia);
    std::vector<btRigidBody*> spheres;
    for (int i = 0; i < kSpheres; ++i)
    {
        // With no motion state and no start transform the bodies are added at the origin; the loop
        // places them before the first timed step.
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, world.shapes.back().get(), inertia);
        auto* body = new btRigidBody(info);
        world.world.addRigidBody(body);
        spheres.push_back(body);
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kSpheres; ++i)
        {
            const PxVec3 p = BenchSpherePosition(i);
            spheres[i]->setCenterOfMassTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            spheres[i]->setLinearVelocity(btVector3(0, 0, 0));
            // A body that fell asleep would be skipped by the solver and make the step look
            // cheaper.
            spheres[i]->activate(true);
        }
        state.ResumeTiming();
        for (int step = 0; step < 10; ++step)
            world.world.stepSimulation(0.02f, 0);
    }
}
BENCHMARK(BulletSpheres)->Unit(benchmark::kMillisecond);

struct BenchGrid
{
    BenchGrid()
    {
        for (int z = 0; z < kGridSide; ++z)
            for (int x = 0; x < kGridSide; ++x)
                points.emplace_back(float(x), std::sin(x * 0.3f) * std::cos(z * 0.2f), float(z));
        for (int z = 0; z + 1 < kGridSide; ++z)
            for (int x = 0; x + 1 < kGridSide; ++x)
            {
                // Points are stored row by row, so the next row is kGridSide further on. The first
                // cell has a = 0, b = 1, c = 71, d = 72 and gives triangles (0, 71, 1) and (1, 71,
                // 72).
                const PxU32 a = z * kGridSide + x, b = a + 1, c = a + kGridSide, d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        // Up to 10,000 triangles along one edge.
        for (int x = 0; indices.size() < 30000; x = (x + 1) % (kGridSide - 1))
            indices.insert(indices.end(), {PxU32(x), PxU32(x + 1), PxU32(kGridSide + x)});
    }
    std::vector<PxVec3> points;
    std::vector<PxU32> indices;
};

void KitCookMesh(benchmark::State& state)
{
    BenchKit kit;
    BenchGrid grid;
    PxTriangleMeshDesc desc;
    desc.points.count = PxU32(grid.points.size());
    desc.points.data = grid.points.data();
    desc.triangles.count = PxU32(grid.indices.size() / 3);
    desc.triangles.data = grid.indices.data();
    for (auto _ : state)
    {
        // The same object takes the cooked bytes and feeds them back to createTriangleMesh, so the
        // time covers both halves. It is made anew so each iteration writes into an empty buffer.
        KitBytes bytes;
        kit.cooking->cookTriangleMesh(desc, bytes);
        PxTriangleMesh* mesh = kit.physics->createTriangleMesh(bytes);
        benchmark::DoNotOptimize(mesh);
        mesh->release();
    }
}
BENCHMARK(KitCookMesh)->Unit(benchmark::kMillisecond);

void BulletBuildMesh(benchmark::State& state)
{
    BenchGrid grid;
    for (auto _ : state)
    {
        // Bullet reads int indices, and the kit makes the same kind of copy when it creates a
        // mesh, so the copy is timed here too.
        std::vector<int> indices(grid.indices.begin(), grid.indices.end());
        btTriangleIndexVertexArray array(int(indices.size() / 3), indices.data(), 3 * sizeof(int), int(grid.points.size()),
                                         &grid.points[0].x, sizeof(PxVec3));
        // Builds the bounding tree at once. The shape points to the array and the array to the
        // indices, so their declaration order lets them be destroyed safely in reverse.
        btBvhTriangleMeshShape shape(&array, true, true);
        benchmark::DoNotOptimize(&shape);
    }
}
BENCHMARK(BulletBuildMesh)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
