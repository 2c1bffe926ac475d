// The 3D front end's costs, each beside the kit called directly in the same
// run: a fixed step of 200 moving boxes with the write-back to their
// transforms against the kit's simulate and fetchResults and reading the 200
// poses into an array; and the reports of 100 touching pairs delivered to a
// C++ receiver against a kit event callback that counts the same pairs.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Physics/PhysicsAdapters.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Tests/PhysicsWorldTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
using namespace physics_testing;

// Also sizes the pose array in the kit benchmark; 200 boxes fill ten rows of twenty in the grid
// below.
constexpr int kBodies = 200;
constexpr int kPairs = 100;
constexpr int32_t kReceiverClassID = 1710;
// Runs on over all iterations and repetitions and is not reset, so it shows that messages arrived
// but is no count for one run.
int s_Delivered = 0;

// Counts the collision messages its game object gets.
class CountingReceiver : public Korva::Component
{
    KORVA_DECLARE_OBJECT_CLASS(CountingReceiver, Korva::Component)

public:
    using Korva::Component::Component;
};

void CountMessage(Object*, int32_t, MessageData&)
{
    ++s_Delivered;
}

// Handed to the registry as the class's initialize callback, since the registration needs the
// class record of CountingReceiver.
void RegisterReceiverMessages()
{
    GetMessageHandler().RegisterMessageCallback(CountingReceiver::GetClassRecordStatic(), kOnCollisionStay, &CountMessage, nullptr);
}

// Holds the world that the benchmarks share. Engine classes come first, then the manager, then the
// objects, because each stage uses the one before it.
struct PhysicsEngineForBenchmarks
{
    PhysicsEngineForBenchmarks()
    {
        InitializeEngineClasses(
            [](ClassRegistry& registry, void*)
            {
                RegisterPhysicsTestClasses(registry);
                ClassCallbacks callbacks;
                callbacks.initialize = &RegisterReceiverMessages;
                RegisterTestClassAs<CountingReceiver>(registry, kReceiverClassID, "CountingReceiver", "", callbacks);
            });
        InstallManager();
        // Without gravity the boxes keep the small speed that Wake gives them and do not fall out
        // of the grid.
        GetDynamicsScene()->setGravity(physx::PxVec3(0, 0, 0));
        for (int i = 0; i < kBodies; ++i)
        {
            // Box 45, for example, lands at x = (45 % 20) * 3 = 15 and y = (45 / 20) * 3 = 6. The
            // spacing of 3 keeps neighbours from touching, so the step measures moving bodies and
            // not contacts.
            GameObject& box = MakeObject("Box", Vector3f(float(i % 20) * 3.0f, float(i / 20) * 3.0f, 0));
            AddBox(box, Vector3f(1, 1, 1));
            TestRigidbody& body = AddBody(box);
            Finish(box);
            // At the speed set in Wake the kinetic energy is tiny; with a threshold above it the
            // kit could put the box to sleep and its pose would no longer be written.
            body.GetActor()->setSleepThreshold(0.0f);
            bodies.push_back(&body);
        }
    }
    // Takes down in the reverse order: the objects while manager and classes still exist, then the
    // manager, then the classes.
    ~PhysicsEngineForBenchmarks()
    {
        DestroyMade();
        RemoveManager();
        CleanupEngineClasses();
    }
    // Moving, so that nothing sleeps and every pose is written.
    void Wake()
    {
        for (TestRigidbody* body : bodies)
        {
            // Writing back the same pose moves nothing but wakes the actor, as the kit's autowake
            // is on by default.
            body->GetActor()->setGlobalPose(body->GetActor()->getGlobalPose());
            // All boxes drift along z at the same speed, across the plane of the grid, so they
            // never close in on each other. One step of 0.02 moves a box by 0.00002.
            body->GetActor()->setLinearVelocity(physx::PxVec3(0.0f, 0.0f, 0.001f));
        }
    }
    // Borrowed pointers in creation order; the objects themselves go in DestroyMade.
    std::vector<TestRigidbody*> bodies;
};

// Built on the first call, so the setup falls outside the timed loops, and kept until the program
// exits.
PhysicsEngineForBenchmarks& Engine()
{
    static PhysicsEngineForBenchmarks s_Engine;
    return s_Engine;
}

void BM_PhysicsManagerSimulate(benchmark::State& state)
{
    PhysicsEngineForBenchmarks& engine = Engine();
    engine.Wake();
    for (auto _ : state)
        GetPhysicsManagerPtr()->Simulate();
    benchmark::DoNotOptimize(engine.bodies[0]->GetGameObject().GetTransform().GetPosition());
}
// The two step benchmarks are registered ahead of the report benchmarks, so in registration order
// they run before Pairs() adds its colliders to the same scene.
BENCHMARK(BM_PhysicsManagerSimulate)->Repetitions(9);

void BM_KitSimulateAndReadPoses(benchmark::State& state)
{
    PhysicsEngineForBenchmarks& engine = Engine();
    engine.Wake();
    physx::PxScene& scene = *GetDynamicsScene();
    std::vector<physx::PxTransform> poses(kBodies);
    for (auto _ : state)
    {
        CompletionTask& completion = GetSimulationCompletionTask();
        completion.Bind(scene);
        scene.simulate(0.02f, &completion, nullptr, 0, true);
        // simulate takes its own reference on the task and drops it when the step is done. The
        // task runs only once the caller's reference is gone too, so the wait below depends on
        // this call.
        completion.removeReference();
        WaitForCompletionTask(completion);
        // The new poses can be read only after the results are fetched.
        scene.fetchResults(true);
        for (int i = 0; i < kBodies; ++i)
            poses[size_t(i)] = engine.bodies[size_t(i)]->GetActor()->getGlobalPose();
        benchmark::DoNotOptimize(poses.data());
    }
}
BENCHMARK(BM_KitSimulateAndReadPoses)->Repetitions(9);

// 100 touching pairs as the kit hands them to the event callback.
struct TouchingPairs
{
    // Works in two passes: the first makes the objects and finishes them so that their shapes
    // exist, the second describes each pair from those shapes and their actors.
    TouchingPairs()
    {
        for (int i = 0; i < kPairs; ++i)
        {
            // Pairs stand 3 apart in x, and y = 100 keeps them clear of the box grid, whose top
            // row is at y = 27.
            GameObject& a = MakeObject("A", Vector3f(float(i) * 3.0f, 100.0f, 0));
            AddBox(a, Vector3f(1, 1, 1));
            AddComponentByName(a, "CountingReceiver", nullptr);
            GameObject& b = MakeObject("B", Vector3f(float(i) * 3.0f, 101.0f, 0));
            AddBox(b, Vector3f(1, 1, 1));
            AddComponentByName(b, "CountingReceiver", nullptr);
            Finish(a);
            Finish(b);
            colliders.push_back({static_cast<Collider*>(a.QueryComponentByType(TestBoxCollider::GetClassRecordStatic())),
                                 static_cast<Collider*>(b.QueryComponentByType(TestBoxCollider::GetClassRecordStatic()))});
        }
        for (auto& [a, b] : colliders)
        {
            physx::PxContactPairHeader header;
            header.actors[0] = a->GetShape()->getActor();
            header.actors[1] = b->GetShape()->getActor();
            headers.push_back(header);
            physx::PxContactPair pair;
            pair.shapes[0] = a->GetShape();
            pair.shapes[1] = b->GetShape();
            pair.events = physx::PxPairFlag::eNOTIFY_TOUCH_PERSISTS;
            pair.flags = physx::PxContactPairFlag::eINTERNAL_HAS_IMPULSES;
            pair.contactCount = 4;
            // All pairs point at the one array inside this struct, which is why it can be filled
            // after the loop. A copied or moved struct would leave them pointing at the old array.
            pair.contactPoints = points;
            pairs.push_back(pair);
        }
        for (physx::PxContactPairPoint& point : points)
            point.impulse = physx::PxVec3(0, 1, 0);
    }
    std::vector<std::pair<Collider*, Collider*>> colliders;
    // headers[i] and pairs[i] belong together and are passed to onContact with the same index.
    std::vector<physx::PxContactPairHeader> headers;
    std::vector<physx::PxContactPair> pairs;
    physx::PxContactPairPoint points[4];
};

TouchingPairs& Pairs()
{
    // Makes sure the engine exists before the first object is made. It also finishes construction
    // first, so at exit it is destroyed after the pairs.
    Engine();
    static TouchingPairs s_Pairs;
    return s_Pairs;
}

void BM_PhysicsReportsToReceivers(benchmark::State& state)
{
    TouchingPairs& touching = Pairs();
    PhysicsManager& manager = *GetPhysicsManagerPtr();
    for (auto _ : state)
    {
        // One iteration covers all 100 pairs, so the time for one pair is a hundredth of the
        // reported figure.
        for (int i = 0; i < kPairs; ++i)
            manager.onContact(touching.headers[size_t(i)], &touching.pairs[size_t(i)], 1);
        // onContact only takes in the pairs here; sending and purging are called by hand because
        // no simulation step runs in this loop.
        manager.SendReports();
        manager.PurgeRemovedTriggerPairs();
    }
    benchmark::DoNotOptimize(s_Delivered);
}
BENCHMARK(BM_PhysicsReportsToReceivers)->Repetitions(9);

// The kit's own event callback, counting the pairs and their impulses.
struct CountingCallback : physx::PxSimulationEventCallback
{
    void onConstraintBreak(physx::PxConstraintInfo*, physx::PxU32) override {}
    void onWake(physx::PxActor**, physx::PxU32) override {}
    void onSleep(physx::PxActor**, physx::PxU32) override {}
    void onTrigger(physx::PxTriggerPair*, physx::PxU32) override {}
    void onContact(const physx::PxContactPairHeader&, const physx::PxContactPair* pairs, physx::PxU32 count) override
    {
        // Room for twice the four points that each pair carries.
        physx::PxContactPairPoint extracted[8];
        for (physx::PxU32 i = 0; i < count; ++i)
        {
            const physx::PxU32 n = pairs[i].extractContacts(extracted, 8);
            for (physx::PxU32 p = 0; p < n; ++p)
                impulse += extracted[p].impulse.y;
            ++counted;
        }
    }
    int counted = 0;
    float impulse = 0.0f;
};

void BM_KitEventCallbackCounting(benchmark::State& state)
{
    TouchingPairs& touching = Pairs();
    CountingCallback callback;
    // Called through the interface, the way the kit reaches its callback.
    physx::PxSimulationEventCallback& kit = callback;
    for (auto _ : state)
        for (int i = 0; i < kPairs; ++i)
            kit.onContact(touching.headers[size_t(i)], &touching.pairs[size_t(i)], 1);
    benchmark::DoNotOptimize(callback.counted);
}
BENCHMARK(BM_KitEventCallbackCounting)->Repetitions(9);
} // namespace

KORVA_IMPLEMENT_OBJECT_CLASS(CountingReceiver)
BENCHMARK_MAIN();
