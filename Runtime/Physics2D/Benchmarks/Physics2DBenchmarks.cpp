// The 2D front end's costs, each beside Box2D called directly in the same run:
// a fixed step of 500 boxes settling on a floor with the write-back to their
// transforms against b2World::Step and copying the 500 poses into an array;
// a box's SetSize on a body of 10 colliders against destroying and creating
// one fixture and one mass reset; reading 1,000 Rigidbody2D records
// against reading 1,000 Transform records; a game level's fixed step (60
// trigger boxes, a kinematic piece moved by MovePosition, the messages to a
// C++ receiver) against a gravity-free dynamic body among 60 sensors with a
// counting listener; 1,000 ray casts over 300 boxes against b2World::RayCast
// with a closest-hit callback; and the touch test over the menu's 56 buttons
// against b2World::QueryAABB with TestPoint; a 64-point star and a square ring
// turned into fixtures against libtess2, b2PolygonShape::Set and CreateFixture
// called directly; and 10,000 rounded-polygon ray casts on a box against the
// library's polygon ray cast on the same sharp box.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Physics2D/CapsuleShape.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Internal/Tess2.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DQuery.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
constexpr int kBoxes = 500;
// 500 boxes in 25 columns make 20 rows.
constexpr int kColumns = 25;
constexpr int kSteps = 200;
constexpr int kRecords = 1000;

// Sets the engine up on construction and takes it down on destruction. As a member, the manager is
// built before InitializeEngineClasses runs and destroyed after CleanupEngineClasses has returned.
struct Physics2DEngineForBenchmarks
{
    Physics2DEngineForBenchmarks()
    {
        InitializeEngineClasses();
        SetPhysics2DManager(&manager);
    }
    ~Physics2DEngineForBenchmarks()
    {
        // The global pointer is cleared first, so the class clean-up does not find a manager
        // through it.
        SetPhysics2DManager(nullptr);
        CleanupEngineClasses();
    }
    Physics2DManager manager;
};

// The static is built on the first call and shared by the later ones. Objects left behind by one
// benchmark would therefore still be in the world of the next, which is why the fixtures here
// destroy what they made.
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
    // Counted up before the test, so calls 32, 64 and so on flush and the first 31 return at once.
    // The counter lives in the caller, so a benchmark run starts its own count.
    if (++rebuilds % kRebuildsPerFlush != 0)
        return;
    state.PauseTiming();
    // A time step of 0 moves no body, but the world still looks for new contacts, and that empties
    // the move list.
    world.Step(0.0f, 8, 3);
    state.ResumeTiming();
}

// The result of the lookup is dereferenced unchecked, so the component must have been added to the
// object before.
template <class T> T& ComponentOf(GameObject& gameObject)
{
    return *static_cast<T*>(gameObject.QueryComponentByType(T::GetClassRecordStatic()));
}

// The floor and the 500 boxes as game objects.
struct BoxField
{
    BoxField()
    {
        // The nullptr ends the list of class names. Without a Rigidbody2D the floor does not fall.
        GameObject* floor = CreateGameObjectWithComponents("Floor", "Transform", "BoxCollider2D", nullptr);
        floor->GetTransform().SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
        ComponentOf<BoxCollider2D>(*floor).SetSize(Vector2f(60.0f, 1.0f));
        made.push_back(floor);
        for (int i = 0; i < kBoxes; ++i)
        {
            // The collider keeps its default size; only the position is set.
            GameObject* box = CreateGameObjectWithComponents("Box", "Transform", "Rigidbody2D", "BoxCollider2D", nullptr);
            box->GetTransform().SetPosition(Vector3f(BoxStart(i).x, BoxStart(i).y, 0.0f));
            made.push_back(box);
        }
    }
    // Takes the boxes out of the shared manager, so the next repetition starts from a fresh grid.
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
    // One iteration is one fixed step; building the field above is not timed.
    for (auto _ : state)
        manager.Simulate();
}
// The iteration count is fixed because a step's cost changes as the pile settles. The direct
// version uses the same count, so both time the same first 200 steps.
BENCHMARK(BM_FixedStepOf500BoxesWithTheWriteBack)->Iterations(kSteps)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_FixedStepOf500BoxesInBox2DDirectly(benchmark::State& state)
{
    b2World world(b2Vec2(0.0f, -9.81f));
    b2BodyDef floorDef;
    floorDef.position.Set(0.0f, -0.5f);
    b2PolygonShape floorShape;
    // SetAsBox takes half extents: 30 by 0.5 is the 60 by 1 floor of the other benchmark.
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
    // Allocated before the loop, so that only the copying is timed, as the counterpart of writing
    // the transforms.
    std::vector<b2Transform> poses(kBoxes);
    for (auto _ : state)
    {
        world.Step(0.02f, 8, 3);
        for (int i = 0; i < kBoxes; ++i)
            poses[i] = bodies[i]->GetTransform();
        // Makes the copied poses count as used, so the compiler cannot drop the copy.
        benchmark::DoNotOptimize(poses.data());
    }
}
BENCHMARK(BM_FixedStepOf500BoxesInBox2DDirectly)->Iterations(kSteps)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_SetSizeOnABodyOfTenColliders(benchmark::State& state)
{
    StartPhysics2D();
    GameObject& holder = *CreateGameObjectWithComponents("Holder", "Transform", "Rigidbody2D", nullptr);
    std::vector<BoxCollider2D*> boxes;
    // The children have colliders but no rigid body of their own, so their shapes go onto the
    // holder's body.
    for (int i = 0; i < 10; ++i)
    {
        GameObject* child = CreateGameObjectWithComponents("Part", "Transform", "BoxCollider2D", nullptr);
        // The parent is set first, so the position that follows is meant in the holder's space.
        child->GetTransform().SetParent(&holder.GetTransform());
        child->GetTransform().SetLocalPosition(Vector3f(static_cast<float>(i), 0.0f, 0.0f));
        boxes.push_back(&ComponentOf<BoxCollider2D>(*child));
    }
    float size = 1.0f;
    b2World& world = *GetPhysics2DWorldPtr();
    int64_t rebuilds = 0;
    for (auto _ : state)
    {
        // Switches between 1 and 0.5, so the setter gets a changed size in all iterations and
        // cannot find its value already in place.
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
        // The overload with a centre puts the ten boxes side by side on the one body, one unit
        // apart, like the children of the other benchmark.
        shape.SetAsBox(0.5f, 0.5f, b2Vec2(static_cast<float>(i), 0.0f), 0.0f);
        fixtures.push_back(body.CreateFixture(&shape, 1.0f));
    }
    float half = 0.5f;
    int64_t rebuilds = 0;
    for (auto _ : state)
    {
        // Half extents of 0.5 and 0.25 match the sizes 1 and 0.5 set on the engine's side.
        half = half == 0.5f ? 0.25f : 0.5f;
        body.DestroyFixture(fixtures[0]);
        shape.SetAsBox(half, half);
        // The definition keeps its density of 0, for which CreateFixture does no mass reset.
        // SetDensity does not recompute the mass either, so the body is out of date until
        // ResetMassData below.
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixtures[0] = body.CreateFixture(&fixture);
        fixtures[0]->SetDensity(1.0f);
        body.ResetMassData();
        FlushProxyMoves(state, world, rebuilds);
    }
}
BENCHMARK(BM_FixtureRebuildInBox2DDirectly)->Repetitions(5);

// Writes one default object 1,000 times into a stream and reads the records back into objects
// created beforehand, so allocation stays out of the timing. T and className must name the same
// class, because the casts from the created object are unchecked.
template <class T> void ReadRecords(benchmark::State& state, const char* className)
{
    StartPhysics2D();
    Korva::Component& original = *static_cast<Korva::Component*>(
        CreateObjectFromClassRecord(FindClassByName(className), 0, MemLabel::BaseObject, kCreateObjectDefault));
    // Gives the fields their defaults before they are written, so that the records do not depend
    // on whatever creation left in them.
    original.ResetToDefaults();
    MemoryStream stream;
    // Writing and reading pass the same flag, since both must agree on whether the game object
    // reference is in the record.
    for (int i = 0; i < kRecords; ++i)
        stream.Write(static_cast<T&>(original), kTransferSkipGameObjectReference);
    std::vector<T*> copies;
    for (int i = 0; i < kRecords; ++i)
        copies.push_back(
            static_cast<T*>(CreateObjectFromClassRecord(FindClassByName(className), 0, MemLabel::BaseObject, kCreateObjectDefault)));
    // One iteration reads all 1,000 records, so the reported time is for the whole set.
    for (auto _ : state)
        for (T* copy : copies)
            benchmark::DoNotOptimize(stream.Read(*copy, kTransferSkipGameObjectReference));
    // These components were created without a game object, so nothing else would destroy them.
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

// ---- contacts and queries ----------------------------------------------------------------

constexpr int kLevelTriggers = 60;
constexpr int kRayBoxes = 300;
constexpr int kRays = 1000;
constexpr int kButtons = 56;

// Global because the message sender is a plain function pointer with no room for a context.
int64_t s_BenchmarkMessages = 0;
// Only counts, so the benchmark measures the sending of messages and hardly any handling.
void CountMessage(Korva::Component&, const MessageIdentifier&, MessageData&)
{
    ++s_BenchmarkMessages;
}

// Twelve triggers to a row make five rows; trigger 17, for example, is column 5 of row 1, at (7.5,
// 1.5).
Vector2f TriggerCentre(int i)
{
    return Vector2f(static_cast<float>(i % 12) * 1.5f, static_cast<float>(i / 12) * 1.5f);
}

// The piece's path: along the rows of triggers, back to the start at the end.
Vector2f PiecePosition(int64_t step)
{
    // The path has 240 steps. Steps 0 to 119 go along y 0 from x 0 to 17.85, steps 120 to 239
    // along y 3, which is the third row of triggers. Step 130 is at (1.5, 3). Between the two
    // runs, and at the wrap, the target jumps back to x 0.
    const int64_t along = step % 240;
    return Vector2f(static_cast<float>(along % 120) * 0.15f, along < 120 ? 0.0f : 3.0f);
}

struct GameObjectsForBenchmarks
{
    // Runs when the benchmark function returns, while the shared manager is still alive.
    ~GameObjectsForBenchmarks()
    {
        for (GameObject* gameObject : made)
            DestroyObjectHighLevel(gameObject);
    }
    GameObject& Box(const Vector2f& centre, const Vector2f& size, bool trigger)
    {
        GameObject* box = CreateGameObjectWithComponents("Box", "Transform", "BoxCollider2D", nullptr);
        box->GetTransform().SetPosition(Vector3f(centre.x, centre.y, 0.0f));
        ComponentOf<BoxCollider2D>(*box).SetSize(size);
        ComponentOf<BoxCollider2D>(*box).SetIsTrigger(trigger);
        made.push_back(box);
        return *box;
    }
    std::vector<GameObject*> made;
};

void BM_LevelStepWith60TriggersAndAKinematicPiece(benchmark::State& state)
{
    Physics2DManager& manager = StartPhysics2D();
    GameObjectsForBenchmarks objects;
    for (int i = 0; i < kLevelTriggers; ++i)
        objects.Box(TriggerCentre(i), Vector2f(0.5f, 0.5f), true);
    GameObject* piece = CreateGameObjectWithComponents("Piece", "Transform", "Rigidbody2D", "BoxCollider2D", nullptr);
    // Added to the list by hand, since the piece is not made through Box and would otherwise not
    // be destroyed.
    objects.made.push_back(piece);
    Rigidbody2D& body = ComponentOf<Rigidbody2D>(*piece);
    body.SetBodyType(Rigidbody2D::kKinematic);
    SetPhysics2DMessageSender(&CountMessage);
    // The counter outlives a repetition, so it goes back to 0 here.
    s_BenchmarkMessages = 0;
    int64_t step = 0;
    for (auto _ : state)
    {
        // MovePosition only sets the goal and the Simulate after it carries the body there, so the
        // order matters. The first target is step 1, at (0.15, 0).
        body.MovePosition(PiecePosition(++step));
        manager.Simulate();
    }
    benchmark::DoNotOptimize(s_BenchmarkMessages);
    // The objects are destroyed after this line, when the function ends, so that happens with no
    // sender installed.
    SetPhysics2DMessageSender(nullptr);
}
BENCHMARK(BM_LevelStepWith60TriggersAndAKinematicPiece)->Repetitions(5);

// Stands in for the message receiver by counting touches as they begin and end.
class CountingListenerForBenchmarks : public b2ContactListener
{
public:
    void BeginContact(b2Contact*) override { ++begins; }
    void EndContact(b2Contact*) override { ++ends; }
    int64_t begins = 0;
    int64_t ends = 0;
};

void BM_LevelStepInBox2DDirectly(benchmark::State& state)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    CountingListenerForBenchmarks listener;
    world.SetContactListener(&listener);
    b2PolygonShape sensorShape;
    sensorShape.SetAsBox(0.25f, 0.25f);
    // The temporary definition lives until the end of this statement, long enough for CreateBody
    // to read it. Its default type is a static body.
    b2Body* ground = world.CreateBody(std::make_unique<b2BodyDef>().get());
    for (int i = 0; i < kLevelTriggers; ++i)
    {
        // Half extents of 0.25 match the 0.5 triggers; all 60 sensors sit on the one static body.
        sensorShape.SetAsBox(0.25f, 0.25f, b2Vec2(TriggerCentre(i).x, TriggerCentre(i).y), 0.0f);
        b2FixtureDef def;
        def.shape = &sensorShape;
        def.isSensor = true;
        ground->CreateFixture(&def);
    }
    b2BodyDef pieceDef;
    // Box2D makes no contact between a kinematic and a static body, so the piece has to be dynamic
    // to be reported by the sensors. The gravity scale of 0 leaves its motion to the velocity set
    // below.
    pieceDef.type = b2_dynamicBody;
    pieceDef.gravityScale = 0.0f;
    b2Body* piece = world.CreateBody(&pieceDef);
    b2PolygonShape pieceShape;
    pieceShape.SetAsBox(0.5f, 0.5f);
    piece->CreateFixture(&pieceShape, 1.0f);
    int64_t step = 0;
    for (auto _ : state)
    {
        const Vector2f target = PiecePosition(++step);
        const b2Vec2 at = piece->GetPosition();
        // The velocity that covers the distance to the target in one step of 0.02: the usual move
        // of 0.15 needs 7.5 units per second.
        piece->SetLinearVelocity(b2Vec2((target.x - at.x) / 0.02f, (target.y - at.y) / 0.02f));
        world.Step(0.02f, 8, 3);
    }
    benchmark::DoNotOptimize(listener.begins + listener.ends);
}
BENCHMARK(BM_LevelStepInBox2DDirectly)->Repetitions(5);

// Unit boxes on one static body of the world, at the given centres.
void AddUnitBoxes(b2World& world, int count, Vector2f (*centre)(int))
{
    // The default definition is a static body, and the boxes are all fixtures of it. The centres
    // come through a function pointer so that the ray and the button layouts can share this code.
    b2BodyDef def;
    b2Body* ground = world.CreateBody(&def);
    b2PolygonShape shape;
    for (int i = 0; i < count; ++i)
    {
        shape.SetAsBox(0.5f, 0.5f, b2Vec2(centre(i).x, centre(i).y), 0.0f);
        ground->CreateFixture(&shape, 0.0f);
    }
}

Vector2f RayBoxCentre(int i)
{
    // Twenty boxes to a row make 15 rows, the last box at (38, 28).
    return Vector2f(static_cast<float>(i % 20) * 2.0f, static_cast<float>(i / 20) * 2.0f);
}

// A ray from the left of each row, in turn, towards +x.
Vector2f RayOrigin(int i)
{
    // Goes through the 15 rows in turn. The extra 0.1 keeps the ray off the boxes' centre line but
    // well within their half height of 0.5.
    return Vector2f(-5.0f, static_cast<float>(i % 15) * 2.0f + 0.1f);
}

void BM_1000RaycastsOver300Boxes(benchmark::State& state)
{
    StartPhysics2D();
    GameObjectsForBenchmarks objects;
    for (int i = 0; i < kRayBoxes; ++i)
        objects.Box(RayBoxCentre(i), Vector2f(1.0f, 1.0f), false);
    int64_t hits = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kRays; ++i)
        {
            RaycastHit2D hit;
            // Room for one hit, so the count returned is 0 or 1. A length of 50 from x -5 ends at
            // 45, beyond the last box's far side at 38.5, and the infinite limits leave depth
            // unrestricted.
            hits += Physics2DQuery::Raycast(RayOrigin(i), Vector2f(1.0f, 0.0f), -1, nullptr, false, &hit, 1, 50.0f, -INFINITY, INFINITY);
        }
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_1000RaycastsOver300Boxes)->Repetitions(5);

class ClosestHitForBenchmarks : public b2RayCastCallback
{
public:
    // Box2D may report fixtures in any order. Returning the fraction cuts the ray off at this hit,
    // so only nearer fixtures can follow and the last one reported is the closest.
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2&, float fraction) override
    {
        hit = fixture;
        at = point;
        return fraction;
    }
    b2Fixture* hit = nullptr;
    b2Vec2 at;
};

void BM_1000RaycastsInBox2DDirectly(benchmark::State& state)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    AddUnitBoxes(world, kRayBoxes, &RayBoxCentre);
    int64_t hits = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kRays; ++i)
        {
            // A new callback for each ray, so a miss cannot keep the hit of the ray before.
            ClosestHitForBenchmarks callback;
            const Vector2f origin = RayOrigin(i);
            // Box2D takes an end point instead of a direction and a length, so the 50 is added to
            // x.
            world.RayCast(&callback, b2Vec2(origin.x, origin.y), b2Vec2(origin.x + 50.0f, origin.y));
            hits += callback.hit != nullptr ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_1000RaycastsInBox2DDirectly)->Repetitions(5);

Vector2f ButtonCentre(int i)
{
    // Seven buttons to a row make eight rows, with gaps of 0.2 between unit boxes.
    return Vector2f(static_cast<float>(i % 7) * 1.2f, static_cast<float>(i / 7) * 1.2f);
}

void BM_TouchTestOver56Buttons(benchmark::State& state)
{
    Physics2DManager& manager = StartPhysics2D();
    GameObjectsForBenchmarks objects;
    for (int i = 0; i < kButtons; ++i)
        objects.Box(ButtonCentre(i), Vector2f(1.0f, 1.0f), false);
    int i = 0;
    int64_t hits = 0;
    for (auto _ : state)
    {
        // Moves on to the next button with each iteration, so the time is an average over the
        // whole menu and not the cost of one place in the tree.
        const Vector2f at = ButtonCentre(i++ % kButtons);
        RaycastHit2D hit;
        // The ray starts in front of the menu at z -10 and runs along z through the touched spot,
        // 0.1 right of the centre and so inside the button.
        hits += manager.GetRayIntersection(Ray(Vector3f(at.x + 0.1f, at.y, -10.0f), Vector3f(0.0f, 0.0f, 1.0f)), -1, hit, INFINITY) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_TouchTestOver56Buttons)->Repetitions(9);

class PointQueryForBenchmarks : public b2QueryCallback
{
public:
    // The broad phase reports by enlarged bounding boxes, so TestPoint decides whether the point
    // is really inside. Returning true lets the query go on; with several matches the last one
    // stays.
    bool ReportFixture(b2Fixture* fixture) override
    {
        if (fixture->TestPoint(point))
            hit = fixture;
        return true;
    }
    b2Vec2 point;
    b2Fixture* hit = nullptr;
};

void BM_TouchTestInBox2DDirectly(benchmark::State& state)
{
    b2World world(b2Vec2(0.0f, 0.0f));
    AddUnitBoxes(world, kButtons, &ButtonCentre);
    int i = 0;
    int64_t hits = 0;
    for (auto _ : state)
    {
        const Vector2f at = ButtonCentre(i++ % kButtons);
        PointQueryForBenchmarks query;
        query.point = b2Vec2(at.x + 0.1f, at.y);
        b2AABB box;
        // A box of no size, so only fixtures around the point itself are candidates.
        box.lowerBound = box.upperBound = query.point;
        world.QueryAABB(&query, box);
        hits += query.hit != nullptr ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_TouchTestInBox2DDirectly)->Repetitions(9);

// The star (64 points, radii 2 and 1) and the ring (squares of sides 6 and 2)
// in the polygon collider's paths.
Polygon2D StarAndRingPaths()
{
    Polygon2D::Paths paths(MemLabel::Physics2D);
    Polygon2D::Path star(MemLabel::Physics2D);
    for (int k = 0; k < 64; ++k)
    {
        // 64 steps of pi / 32 make one full turn. It starts at the top, at (0, 2), and goes
        // clockwise, since x takes the sine; even points are the 32 tips and odd ones the notches
        // between them.
        const float angle = 3.1415927f * static_cast<float>(k) / 32.0f;
        const float radius = k % 2 == 0 ? 2.0f : 1.0f;
        star.push_back(Vector2f(radius * std::sin(angle), radius * std::cos(angle)));
    }
    paths.push_back(star);
    // Both squares are centred on x 10, the outer from 7 to 13 and the inner from 9 to 11, clear
    // of the star, which ends at 2. They run in the same direction, so it is the odd winding rule
    // that turns the inner one into a hole.
    for (const float half : {3.0f, 1.0f})
    {
        Polygon2D::Path square(MemLabel::Physics2D);
        for (const Vector2f& corner :
             {Vector2f(10 - half, -half), Vector2f(10 + half, -half), Vector2f(10 + half, half), Vector2f(10 - half, half)})
            square.push_back(corner);
        paths.push_back(square);
    }
    Polygon2D polygon;
    polygon.SetPaths(paths);
    return polygon;
}

void DestroyAllFixtures(b2Body& body)
{
    // DestroyFixture unlinks and frees the fixture, so the head of the list is read afresh instead
    // of following a next pointer.
    while (body.GetFixtureList() != nullptr)
        body.DestroyFixture(body.GetFixtureList());
}

void BM_StarAndRingIntoFixtures(benchmark::State& state)
{
    const Polygon2D paths = StarAndRingPaths();
    Matrix4x4f identity;
    identity.SetIdentity();
    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef def;
    b2Body& body = *world.CreateBody(&def);
    dynamic_array<const b2Shape*> shapes(MemLabel::TempAlloc);
    int64_t rebuilds = 0;
    for (auto _ : state)
    {
        int32_t createState = 0;
        b2PolygonShape* block = BuildConvexShapes(paths, Vector2f(0.0f, 0.0f), identity, shapes, createState);
        // CreateFixture clones the shape it is given, so the block with the shapes may be freed
        // once this loop is over, but not earlier.
        for (const b2Shape* shape : shapes)
            body.CreateFixture(shape, 0.0f);
        FreeConvexShapes(block);
        // Leaves the body empty for the next iteration. The direct version does the same within
        // its timing, so the cost falls on both sides.
        DestroyAllFixtures(body);
        FlushProxyMoves(state, world, rebuilds);
    }
}
BENCHMARK(BM_StarAndRingIntoFixtures)->Repetitions(9);

void BM_StarAndRingThroughLibtess2Directly(benchmark::State& state)
{
    const Polygon2D paths = StarAndRingPaths();
    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef def;
    b2Body& body = *world.CreateBody(&def);
    int64_t rebuilds = 0;
    for (auto _ : state)
    {
        TESStesselator* tess = tessNewTess(nullptr);
        for (int p = 0; p < paths.GetPathCount(); ++p)
            tessAddContour(tess, 2, paths.GetPath(p).data(), sizeof(Vector2f), static_cast<int>(paths.GetPath(p).size()));
        // Up to 8 corners per polygon, which is also the size of the points array below, and 2
        // coordinates per vertex. Areas with an even winding number, such as the ring's middle,
        // are left out.
        tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, 8, 2, nullptr);
        const TESSindex* elements = tessGetElements(tess);
        const TESSreal* vertices = tessGetVertices(tess);
        // The index list has 8 places per polygon, so polygon 3 starts at place 24. A polygon with
        // fewer corners has the undefined index in the places left over.
        for (int e = 0; e < tessGetElementCount(tess); ++e)
        {
            b2Vec2 points[8];
            int32 count = 0;
            // The count is tested first, so a polygon with all 8 corners does not read on into the
            // next one.
            while (count < 8 && elements[e * 8 + count] != kTessUndefinedIndex)
            {
                const TESSindex index = elements[e * 8 + count];
                // Vertices are stored as flat pairs: index 5 has its x at place 10 and its y at
                // 11.
                points[count++].Set(vertices[2 * index], vertices[2 * index + 1]);
            }
            b2PolygonShape shape;
            shape.Set(points, count);
            body.CreateFixture(&shape, 0.0f);
        }
        // The element and vertex arrays belong to the tesselator, so it can be deleted only after
        // the last polygon is built.
        tessDeleteTess(tess);
        DestroyAllFixtures(body);
        FlushProxyMoves(state, world, rebuilds);
    }
}
BENCHMARK(BM_StarAndRingThroughLibtess2Directly)->Repetitions(9);

constexpr int kBoxRayCasts = 10000;

// Rays from the left across a unit box at heights from -0.6 to 0.6.
template <class Cast> void CastRaysOnABox(benchmark::State& state, Cast cast)
{
    // The rays are made before the timed loop and are the same for both casts.
    std::vector<b2RayCastInput> rays(kBoxRayCasts);
    for (int i = 0; i < kBoxRayCasts; ++i)
    {
        // Ray 0 starts at -0.6, ray 5000 at 0, and the last one just below 0.6.
        const float y = -0.6f + 1.2f * static_cast<float>(i) / static_cast<float>(kBoxRayCasts);
        rays[i].p1.Set(-3.0f, y);
        rays[i].p2.Set(3.0f, y + 0.1f);
        rays[i].maxFraction = 1.0f;
    }
    b2Transform transform;
    // Turned by 0.3 radians, the box reaches 0.5 * (cos 0.3 + sin 0.3), about 0.63, in height. The
    // highest rays have climbed to about 0.65 at its top corner and pass over the sharp box, so
    // both hits and misses are timed.
    transform.Set(b2Vec2(0.0f, 0.0f), 0.3f);
    for (auto _ : state)
    {
        int hits = 0;
        for (const b2RayCastInput& ray : rays)
        {
            b2RayCastOutput output;
            // The cast is a template parameter, so the compiler can inline the call and add no
            // indirection to either side.
            hits += cast(output, ray, transform) ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
}

void BM_10000RoundedRayCastsOnABox(benchmark::State& state)
{
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    // The library's own polygon radius plus 0.1 of rounding.
    box.m_radius = Box2DAdapter::GetLibraryTuning().polygonRadius + 0.1f;
    CastRaysOnABox(state, [&](b2RayCastOutput& output, const b2RayCastInput& ray, const b2Transform& transform)
                   { return b2RoundedPolygonRayCast(box, &output, ray, transform); });
}
BENCHMARK(BM_10000RoundedRayCastsOnABox)->Repetitions(9);

void BM_10000LibraryRayCastsOnASharpBox(benchmark::State& state)
{
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    // The library's polygon cast works on the flat faces and takes no account of the radius. The
    // last argument is the child index, 0 because a polygon has a single child.
    CastRaysOnABox(state, [&](b2RayCastOutput& output, const b2RayCastInput& ray, const b2Transform& transform)
                   { return box.RayCast(&output, ray, transform, 0); });
}
BENCHMARK(BM_10000LibraryRayCastsOnASharpBox)->Repetitions(9);
} // namespace

BENCHMARK_MAIN();
