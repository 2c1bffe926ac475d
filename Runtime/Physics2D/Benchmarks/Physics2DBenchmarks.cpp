// The 2D front end's costs, each beside Box2D called directly in the same run:
// a fixed step of 500 boxes settling on a floor with the write-back to their
// transforms against b2World::Step and copying the 500 poses into an array;
// a box's SetSize on a body of 10 colliders against destroying and creating
// one fixture and one mass reset; and reading 1,000 Rigidbody2D records
// against reading 1,000 Transform records.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
constexpr int kBoxes = 500;
constexpr int kColumns = 25;
constexpr int kSteps = 200;
constexpr int kRecords = 1000;

struct Physics2DEngineForBenchmarks
{
    Physics2DEngineForBenchmarks()
    {
        InitializeEngineClasses();
        SetPhysics2DManager(&manager);
    }
    ~Physics2DEngineForBenchmarks()
    {
        SetPhysics2DManager(nullptr);
        CleanupEngineClasses();
    }
    Physics2DManager manager;
};

Physics2DManager& StartPhysics2D()
{
    static Physics2DEngineForBenchmarks s_Engine;
    return s_Engine.manager;
}

Vector2f BoxStart(int i)
{
    return Vector2f(1.1f * static_cast<float>(i % kColumns - kColumns / 2), 0.5f + 1.1f * static_cast<float>(i / kColumns));
}

// The broad phase keeps every created proxy in a move list until a step, and
// a destroyed proxy is searched for in that list; an empty step, untimed, every
// 32 rebuilds keeps the list short. Pausing the timer costs about as much as a
// rebuild, so doing it on every one would add the same large sum to both sides.
constexpr int64_t kRebuildsPerFlush = 32;
void FlushProxyMoves(benchmark::State& state, b2World& world, int64_t& rebuilds)
{
    if (++rebuilds % kRebuildsPerFlush != 0)
        return;
    state.PauseTiming();
    world.Step(0.0f, 8, 3);
    state.ResumeTiming();
}

template <class T> T& ComponentOf(GameObject& gameObject)
{
    return *static_cast<T*>(gameObject.QueryComponentByType(T::GetClassRecordStatic()));
}

// The floor and the 500 boxes as game objects.
struct BoxField
{
    BoxField()
    {
        GameObject* floor = CreateGameObjectWithComponents("Floor", "Transform", "BoxCollider2D", nullptr);
        floor->GetTransform().SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
        ComponentOf<BoxCollider2D>(*floor).SetSize(Vector2f(60.0f, 1.0f));
        made.push_back(floor);
        for (int i = 0; i < kBoxes; ++i)
        {
            GameObject* box = CreateGameObjectWithComponents("Box", "Transform", "Rigidbody2D", "BoxCollider2D", nullptr);
            box->GetTransform().SetPosition(Vector3f(BoxStart(i).x, BoxStart(i).y, 0.0f));
            made.push_back(box);
        }
    }
    ~BoxField()
    {
        for (GameObject* gameObject : made)
            DestroyObjectHighLevel(gameObject);
    }
    std::vector<GameObject*> made;
};

void BM_FixedStepOf500BoxesWithTheWriteBack(benchmark::State& state)
{
    Physics2DManager& manager = StartPhysics2D();
    BoxField field;
    for (auto _ : state)
        manager.Simulate();
}
BENCHMARK(BM_FixedStepOf500BoxesWithTheWriteBack)->Iterations(kSteps)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_FixedStepOf500BoxesInBox2DDirectly(benchmark::State& state)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    b2BodyDef floorDef;
    floorDef.position.Set(0.0f, -0.5f);
    b2PolygonShape floorShape;
    floorShape.SetAsBox(30.0f, 0.5f);
    world.CreateBody(&floorDef)->CreateFixture(&floorShape, 0.0f);
    std::vector<b2Body*> bodies;
    b2PolygonShape boxShape;
    boxShape.SetAsBox(0.5f, 0.5f);
    for (int i = 0; i < kBoxes; ++i)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(BoxStart(i).x, BoxStart(i).y);
        b2FixtureDef fixture;
        fixture.shape = &boxShape;
        fixture.density = 1.0f;
        fixture.friction = 0.4f;
        bodies.push_back(world.CreateBody(&def));
        bodies.back()->CreateFixture(&fixture);
    }
    std::vector<b2Transform> poses(kBoxes);
    for (auto _ : state)
    {
        world.Step(0.02f, 8, 3);
        for (int i = 0; i < kBoxes; ++i)
            poses[i] = bodies[i]->GetTransform();
        benchmark::DoNotOptimize(poses.data());
    }
}
BENCHMARK(BM_FixedStepOf500BoxesInBox2DDirectly)->Iterations(kSteps)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_SetSizeOnABodyOfTenColliders(benchmark::State& state)
{
    StartPhysics2D();
    GameObject& holder = *CreateGameObjectWithComponents("Holder", "Transform", "Rigidbody2D", nullptr);
    std::vector<BoxCollider2D*> boxes;
    for (int i = 0; i < 10; ++i)
    {
        GameObject* child = CreateGameObjectWithComponents("Part", "Transform", "BoxCollider2D", nullptr);
        child->GetTransform().SetParent(&holder.GetTransform());
        child->GetTransform().SetLocalPosition(Vector3f(static_cast<float>(i), 0.0f, 0.0f));
        boxes.push_back(&ComponentOf<BoxCollider2D>(*child));
    }
    float size = 1.0f;
    b2World& world = *GetPhysics2DWorldPtr();
    int64_t rebuilds = 0;
    for (auto _ : state)
    {
        size = size == 1.0f ? 0.5f : 1.0f;
        boxes[0]->SetSize(Vector2f(size, size));
        FlushProxyMoves(state, world, rebuilds);
    }
    DestroyObjectHighLevel(&holder);
}
BENCHMARK(BM_SetSizeOnABodyOfTenColliders)->Repetitions(5);

void BM_FixtureRebuildInBox2DDirectly(benchmark::State& state)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    b2Body& body = *world.CreateBody(&def);
    b2PolygonShape shape;
    std::vector<b2Fixture*> fixtures;
    for (int i = 0; i < 10; ++i)
    {
        shape.SetAsBox(0.5f, 0.5f, b2Vec2(static_cast<float>(i), 0.0f), 0.0f);
        fixtures.push_back(body.CreateFixture(&shape, 1.0f));
    }
    float half = 0.5f;
    int64_t rebuilds = 0;
    for (auto _ : state)
    {
        half = half == 0.5f ? 0.25f : 0.5f;
        body.DestroyFixture(fixtures[0]);
        shape.SetAsBox(half, half);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixtures[0] = body.CreateFixture(&fixture);
        fixtures[0]->SetDensity(1.0f);
        body.ResetMassData();
        FlushProxyMoves(state, world, rebuilds);
    }
}
BENCHMARK(BM_FixtureRebuildInBox2DDirectly)->Repetitions(5);

template <class T> void ReadRecords(benchmark::State& state, const char* className)
{
    StartPhysics2D();
    Korva::Component& original = *static_cast<Korva::Component*>(
        CreateObjectFromClassRecord(FindClassByName(className), 0, MemLabel::BaseObject, kCreateObjectDefault));
    original.ResetToDefaults();
    MemoryStream stream;
    for (int i = 0; i < kRecords; ++i)
        stream.Write(static_cast<T&>(original), kTransferSkipGameObjectReference);
    std::vector<T*> copies;
    for (int i = 0; i < kRecords; ++i)
        copies.push_back(
            static_cast<T*>(CreateObjectFromClassRecord(FindClassByName(className), 0, MemLabel::BaseObject, kCreateObjectDefault)));
    for (auto _ : state)
        for (T* copy : copies)
            benchmark::DoNotOptimize(stream.Read(*copy, kTransferSkipGameObjectReference));
    for (T* copy : copies)
        DestroySingleObject(copy);
    DestroySingleObject(&original);
}

void BM_Read1000Rigidbody2DRecords(benchmark::State& state)
{
    ReadRecords<Rigidbody2D>(state, "Rigidbody2D");
}
BENCHMARK(BM_Read1000Rigidbody2DRecords)->Repetitions(5);

void BM_Read1000TransformRecords(benchmark::State& state)
{
    ReadRecords<Transform>(state, "Transform");
}
BENCHMARK(BM_Read1000TransformRecords)->Repetitions(5);
} // namespace

BENCHMARK_MAIN();
