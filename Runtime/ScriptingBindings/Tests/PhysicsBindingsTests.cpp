// The internal-call bodies of the 3D and 2D physics classes, called through the
// generated stubs the way converted code calls them, over a fake of the
// physics front ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "InternalCallBodies.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Services/Physics.h"
#include "Runtime/Services/Physics2D.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"
#include "tarvic-program.h"
#include "tools/TestSupport/ObjectModelStartup.h"

// A concrete collider: the engine registers only the abstract base.
class BindingsTestCollider : public Collider
{
    // Gives the class its own place under Collider, so that NewStandIn can produce one and the
    // hits have a real object to wrap.
    KORVA_DECLARE_OBJECT_CLASS(BindingsTestCollider, Collider)

public:
    using Collider::Collider;
};
KORVA_IMPLEMENT_OBJECT_CLASS(BindingsTestCollider)

namespace
{
// The initialiser is run for its effect: it hands over the class registration during static
// initialisation, before any test makes a collider. The boolean only gives the lambda something to
// initialise.
const bool s_BindingsColliderSet = []
{
    behaviour_testing::SetExtraClasses([](ClassRegistry& registry, void*)
                                       { RegisterTestClassAs<BindingsTestCollider>(registry, 1709, "BindingsTestCollider"); });
    return true;
}();

using module_bindings_testing::RaisedBy;
using module_bindings_testing::WrapperAs;

// One recorded 3D cast. The 2D ray intersection is recorded here too, because it also takes a 3D
// ray.
struct PhysicsCast
{
    Ray ray;
    float distance;
    int32_t layerMask;
    // For a ray intersection this holds a marker instead: -1 when a contact filter was passed, 0
    // when there was none.
    int32_t triggerInteraction;
};

struct PhysicsCast2D
{
    Vector2f origin;
    Vector2f direction;
    float distance;
    int32_t layerMask;
    // How many results the caller had room for, which tells a single-hit query from a larger one.
    int32_t capacity;
    float minDepth;
    float maxDepth;
};

// One fake of both front ends, installed as each.
class FakePhysics : public IRaycast, public IPhysics, public IPhysics2D
{
public:
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int32_t layerMask, int32_t triggerInteraction) override
    {
        // Recorded before the answer is chosen, so a miss counts as a cast too. Tests rely on this
        // to tell a miss from a call that never came.
        casts.push_back({ray, maxDistance, layerMask, triggerInteraction});
        if (hits.empty())
            return false;
        // Gives the first queued hit, without sorting by distance. On a miss the caller's hit is
        // left as it was, so clearing a stale collider is up to the body.
        hit = hits[0];
        return true;
    }
    dynamic_array<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask, int32_t triggerInteraction) override
    {
        casts.push_back({ray, maxDistance, layerMask, triggerInteraction});
        // Returned by value, so the caller gets its own array and the queued hits stay available
        // for further casts.
        dynamic_array<RaycastHit> all(MemLabel::TempAlloc);
        for (const RaycastHit& hit : hits)
            all.push_back(hit);
        return all;
    }
    bool RaycastTest(const Ray& ray, float maxDistance, int32_t layerMask, int32_t triggerInteraction) override
    {
        casts.push_back({ray, maxDistance, layerMask, triggerInteraction});
        return !hits.empty();
    }
    Object* GetAttachedRigidbody(Object& collider) override
    {
        // Kept so a test can see that the wrapper was resolved to the right native collider.
        asked = &collider;
        return rigidbody;
    }

    // Null until a test sets it, which is the state of having no 2D world.
    Physics2DWorld* GetPhysics2DWorld() override { return world; }
    int32_t Raycast2D(Physics2DWorld&, const Vector2f& origin, const Vector2f& direction, float distance, int32_t layerMask,
                      RaycastHit2D* results, int32_t capacity, float minDepth, float maxDepth) override
    {
        casts2D.push_back({origin, direction, distance, layerMask, capacity, minDepth, maxDepth});
        // Never writes more than the caller has room for: with capacity 1 and two queued hits, one
        // is written and 1 is returned.
        const int32_t count = std::min(capacity, static_cast<int32_t>(hits2D.size()));
        for (int32_t i = 0; i < count; ++i)
            results[i] = hits2D[static_cast<size_t>(i)];
        return count;
    }
    bool GetRayIntersectionAll(Physics2DWorld&, const Vector3f& origin, const Vector3f& direction, float distance, int32_t layerMask,
                               const ContactFilter2D* filter, dynamic_array<RaycastHit2D>& results) override
    {
        // Packs the two vectors into a Ray and the filter into the marker, so one record type
        // serves both kinds of query.
        casts.push_back({Ray(origin, direction), distance, layerMask, filter != nullptr ? -1 : 0});
        // Appends and does not clear, so anything already in the caller's array would stay in
        // front.
        for (const RaycastHit2D& hit : hits2D)
            results.push_back(hit);
        return !hits2D.empty();
    }
    // Records the request without moving anything. The body's address is kept for comparison.
    void MovePosition(Rigidbody2D& body, const Vector2f& position) override { moves.push_back({&body, position}); }

    // Queued by the tests and not consumed by a cast, so the same hits answer call after call
    // until they are cleared.
    std::vector<RaycastHit> hits;
    std::vector<PhysicsCast> casts;
    Object* asked = nullptr;
    Object* rigidbody = nullptr;
    // Handed out as an opaque handle. The fake ignores the world it gets back, so any non-null
    // address will do.
    Physics2DWorld* world = nullptr;
    std::vector<RaycastHit2D> hits2D;
    std::vector<PhysicsCast2D> casts2D;
    std::vector<std::pair<Object*, Vector2f>> moves;
};

// Puts one fake behind all three physics interfaces for the length of a test. The fake is a
// member, so casts and queued hits start empty each time.
class PhysicsBindingsTest : public module_bindings_testing::ModuleBindingsTest
{
protected:
    void SetUp() override
    {
        ModuleBindingsTest::SetUp();
        SetIRaycast(&physics);
        SetIPhysics(&physics);
        SetIPhysics2D(&physics);
    }

    void TearDown() override
    {
        // The interfaces are taken away before the base class destroys the colliders and bodies,
        // and before the fake itself goes.
        SetIPhysics2D(nullptr);
        SetIPhysics(nullptr);
        SetIRaycast(nullptr);
        ModuleBindingsTest::TearDown();
    }

    // A hit on a new collider of the class.
    RaycastHit NewHit(float distance)
    {
        RaycastHit hit;
        hit.point = Vector3f(1.0f, 2.0f, 3.0f);
        hit.normal = Vector3f(0.0f, 1.0f, 0.0f);
        hit.faceID = 7;
        hit.distance = distance;
        hit.uv = Vector2f(0.25f, 0.5f);
        // The fixture owns the collider and destroys it at the end of the test. The hit merely
        // points to it, so clearing or copying the hit does not affect its lifetime.
        hit.collider = &NewStandIn<BindingsTestCollider>();
        return hit;
    }

    RaycastHit2D NewHit2D(float fraction)
    {
        RaycastHit2D hit;
        hit.point = Vector2f(4.0f, 5.0f);
        hit.normal = Vector2f(0.0f, -1.0f);
        hit.distance = 2.0f;
        // The fraction is what tells two 2D hits apart; distance, point and normal are the same
        // for all of them.
        hit.fraction = fraction;
        hit.collider = &NewStandIn<::BoxCollider2D>();
        return hit;
    }

    // A managed hit array's element with its managed collider.
    template <class Hit> static Hit Element(TarvicArray* array, int32_t index, ScriptingObjectPtr& collider)
    {
        // The managed element has the layout of the native hit, except that the collider slot
        // holds a managed reference. The copied hit's own collider must therefore not be
        // dereferenced; the slot is read a second time into the output parameter with its proper
        // type.
        Hit hit;
        // The size of the native hit serves as the element stride, so managed and native hits must
        // be equally large or element 1 would be read from the wrong place.
        const auto* element = static_cast<const char*>(GetScriptingArrayElementPtr(array, index, sizeof(Hit)));
        std::memcpy(static_cast<void*>(&hit), element, sizeof(Hit));
        std::memcpy(&collider, element + offsetof(Hit, collider), sizeof(collider));
        return hit;
    }

    FakePhysics physics;
};

KorvaEngine_Vector3 PhysicsVector(float x, float y, float z)
{
    KorvaEngine_Vector3 vector{};
    vector.x = x;
    vector.y = y;
    vector.z = z;
    return vector;
}

// ---- 3D --------------------------------------------------------------------------------

TEST_F(PhysicsBindingsTest, ADegenerateDirectionHitsNothingWithoutCasting)
{
    // A hit is waiting, so a body that did cast would return it. The empty results below can only
    // come from the direction being rejected.
    physics.hits.push_back(NewHit(1.0f));
    KorvaEngine_Vector3 origin = PhysicsVector(0.0f, 0.0f, 0.0f);
    // Not zero, yet too short to be given a reliable unit length, and it must be treated like
    // zero.
    KorvaEngine_Vector3 tiny = PhysicsVector(0.0f, 0.0f, 0.000001f);
    KorvaEngine_Vector3 none = PhysicsVector(0.0f, 0.0f, 0.0f);
    // Every ordered comparison with NaN is false, so a check that asks only whether the length is
    // too small would let this one through.
    KorvaEngine_Vector3 nan = PhysicsVector(NAN, 0.0f, 0.0f);
    for (KorvaEngine_Vector3* direction : {&tiny, &none, &nan})
    {
        // Picks the label by address, since NaN is not equal even to itself and could not be found
        // by value.
        SCOPED_TRACE(direction == &tiny ? "(0, 0, 0.000001)" : direction == &none ? "zero" : "NaN");
        TarvicArray* all = KorvaEngine_Physics_INTERNAL_CALL_RaycastAll(&origin, direction, INFINITY, -5, 0, nullptr);
        // No hits must mean an empty array and not null, so scripts can take its length without a
        // check.
        ASSERT_NE(nullptr, all);
        EXPECT_EQ(0u, GetScriptingArraySize(all));
        // Even when empty, the array must be a one-dimensional array of the managed hit type, or a
        // cast in script code would fail.
        EXPECT_EQ(scripting_array_class_get(GetPhysicsScriptingClasses().raycastHit, 1),
                  scripting_object_get_class(reinterpret_cast<ScriptingObjectPtr>(all)));

        // A hit record left from an earlier cast loses its collider, nothing else.
        KorvaEngine_RaycastHit hit{};
        // Stale values as a script would have them when it reuses its hit variable. The distance
        // of 9 must survive while the collider is cleared.
        hit.m_Distance = 9.0f;
        hit.m_Collider = WrapperAs<KorvaEngine_Collider>(NewStandIn<BindingsTestCollider>());
        EXPECT_FALSE(KorvaEngine_Physics_INTERNAL_CALL_Internal_Raycast(&origin, direction, &hit, INFINITY, -5, 0, nullptr));
        EXPECT_EQ(nullptr, hit.m_Collider);
        EXPECT_EQ(9.0f, hit.m_Distance);

        EXPECT_FALSE(KorvaEngine_Physics_INTERNAL_CALL_Internal_RaycastTest(&origin, direction, INFINITY, -5, 0, nullptr));
    }
    // Checked after the loop, so it covers all three entry points with all three directions.
    EXPECT_TRUE(physics.casts.empty()) << "the physics scene is never asked";
}

TEST_F(PhysicsBindingsTest, RaysAreCastWithAUnitDirectionAndTheArgumentsUnchanged)
{
    KorvaEngine_Vector3 origin = PhysicsVector(1.0f, 2.0f, 3.0f);
    // Length 5, so the unit direction is (0, 0.6, 0.8). The division rounds, hence the float
    // comparisons below for the direction, while the untouched arguments are compared exactly.
    KorvaEngine_Vector3 direction = PhysicsVector(0.0f, 3.0f, 4.0f);
    KorvaEngine_RaycastHit hit{};
    KorvaEngine_Physics_INTERNAL_CALL_RaycastAll(&origin, &direction, 100.0f, 5, 2, nullptr);
    KorvaEngine_Physics_INTERNAL_CALL_Internal_Raycast(&origin, &direction, &hit, 100.0f, 5, 2, nullptr);
    KorvaEngine_Physics_INTERNAL_CALL_Internal_RaycastTest(&origin, &direction, 100.0f, 5, 2, nullptr);
    // One cast from each entry point. Nothing is queued, so all three miss and only the recorded
    // arguments matter.
    ASSERT_EQ(3u, physics.casts.size());
    for (const PhysicsCast& cast : physics.casts)
    {
        EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), cast.ray.m_Origin);
        EXPECT_FLOAT_EQ(0.0f, cast.ray.m_Direction.x);
        EXPECT_FLOAT_EQ(0.6f, cast.ray.m_Direction.y);
        EXPECT_FLOAT_EQ(0.8f, cast.ray.m_Direction.z);
        EXPECT_EQ(100.0f, cast.distance) << "the maximum distance is not scaled";
        EXPECT_EQ(5, cast.layerMask);
        EXPECT_EQ(2, cast.triggerInteraction);
    }
}

TEST_F(PhysicsBindingsTest, HitsReachScriptsWithTheirCollidersWrapped)
{
    const RaycastHit first = NewHit(1.0f);
    RaycastHit second = NewHit(2.0f);
    // A hit without a collider must still be delivered, with a null reference. The collider made
    // for it remains owned by the fixture.
    second.collider = nullptr;
    physics.hits = {first, second};
    KorvaEngine_Vector3 origin = PhysicsVector(0.0f, 0.0f, 0.0f);
    KorvaEngine_Vector3 direction = PhysicsVector(0.0f, 0.0f, 1.0f);

    TarvicArray* all = KorvaEngine_Physics_INTERNAL_CALL_RaycastAll(&origin, &direction, INFINITY, -5, 0, nullptr);
    ASSERT_EQ(2u, GetScriptingArraySize(all));
    ScriptingObjectPtr collider = nullptr;
    const RaycastHit element = Element<RaycastHit>(all, 0, collider);
    EXPECT_EQ(first.point, element.point);
    EXPECT_EQ(first.normal, element.normal);
    EXPECT_EQ(7u, element.faceID);
    EXPECT_EQ(1.0f, element.distance);
    EXPECT_EQ(first.uv, element.uv);
    EXPECT_EQ(ScriptingWrapperFor(first.collider), collider);
    // The wrapper has the managed class of the base: the test class exists on the native side, and
    // scripts see its object as a plain Collider.
    EXPECT_EQ(behaviour_testing::EngineClass("Collider"), scripting_object_get_class(collider));
    // Element also replaces the local collider, so the null check that follows is about element 1.
    EXPECT_EQ(2.0f, Element<RaycastHit>(all, 1, collider).distance);
    EXPECT_EQ(nullptr, collider);

    KorvaEngine_RaycastHit hit{};
    EXPECT_TRUE(KorvaEngine_Physics_INTERNAL_CALL_Internal_Raycast(&origin, &direction, &hit, INFINITY, -5, 0, nullptr));
    // The single cast gives the first queued hit, the one with distance 1, and must wrap its
    // collider just as the array does.
    EXPECT_EQ(1.0f, hit.m_Distance);
    EXPECT_EQ(7, hit.m_FaceID);
    EXPECT_EQ(ScriptingWrapperFor(first.collider), reinterpret_cast<ScriptingObjectPtr>(hit.m_Collider));
    EXPECT_TRUE(KorvaEngine_Physics_INTERNAL_CALL_Internal_RaycastTest(&origin, &direction, INFINITY, -5, 0, nullptr));

    // The hit record is used again on purpose: it still holds the collider of the successful cast,
    // which the miss has to remove.
    physics.hits.clear();
    EXPECT_FALSE(KorvaEngine_Physics_INTERNAL_CALL_Internal_Raycast(&origin, &direction, &hit, INFINITY, -5, 0, nullptr));
    EXPECT_EQ(nullptr, hit.m_Collider) << "no hit leaves no collider from the last one";
    EXPECT_FALSE(KorvaEngine_Physics_INTERNAL_CALL_Internal_RaycastTest(&origin, &direction, INFINITY, -5, 0, nullptr));
    EXPECT_EQ(0u, GetScriptingArraySize(KorvaEngine_Physics_INTERNAL_CALL_RaycastAll(&origin, &direction, INFINITY, -5, 0, nullptr)));
}

TEST_F(PhysicsBindingsTest, AColliderGivesItsRigidbodysWrapperOrNull)
{
    Object& collider = NewStandIn<BindingsTestCollider>();
    auto* wrapper = WrapperAs<KorvaEngine_Collider>(collider);
    // No body is set in the fake yet, so null must come back as null. The next check shows that
    // the question was still asked, and about this collider.
    EXPECT_EQ(nullptr, KorvaEngine_Collider_get_attachedRigidbody(wrapper, nullptr));
    EXPECT_EQ(&collider, physics.asked);
    // A 2D body serves here because the interface returns a plain Object, and the test asks only
    // for that object's wrapper.
    Object& body = NewStandIn<::Rigidbody2D>();
    physics.rigidbody = &body;
    EXPECT_EQ(ScriptingWrapperFor(&body),
              reinterpret_cast<ScriptingObjectPtr>(KorvaEngine_Collider_get_attachedRigidbody(wrapper, nullptr)));
}

// ---- 2D --------------------------------------------------------------------------------

TEST_F(PhysicsBindingsTest, A2DRayCastsForOneHitWithoutFilterAndWritesItWithItsCollider)
{
    KorvaEngine_Vector2 origin{1.0f, 2.0f};
    KorvaEngine_Vector2 direction{3.0f, 0.0f};
    KorvaEngine_RaycastHit2D hit{};

    // Without a world nothing is cast and the record stays zero.
    KorvaEngine_Physics2D_INTERNAL_CALL_Internal_Raycast(&origin, &direction, 10.0f, -5, -1.0f, 1.0f, &hit, nullptr);
    EXPECT_TRUE(physics.casts2D.empty());
    EXPECT_EQ(nullptr, hit.m_Collider);

    // From here a world exists. The fake's own address is used as the handle, since nothing in the
    // fake looks inside it.
    physics.world = reinterpret_cast<Physics2DWorld*>(&physics);
    KorvaEngine_Physics2D_INTERNAL_CALL_Internal_Raycast(&origin, &direction, 10.0f, -5, -1.0f, 1.0f, &hit, nullptr);
    EXPECT_EQ(nullptr, hit.m_Collider) << "no hit";
    const RaycastHit2D found = NewHit2D(0.5f);
    // Two hits are queued but the body asks for one, so the first, with fraction 0.5, is the one
    // that must arrive.
    physics.hits2D = {found, NewHit2D(0.75f)};
    KorvaEngine_Physics2D_INTERNAL_CALL_Internal_Raycast(&origin, &direction, 10.0f, -5, -1.0f, 1.0f, &hit, nullptr);
    EXPECT_EQ(0.5f, hit.m_Fraction);
    EXPECT_EQ(2.0f, hit.m_Distance);
    EXPECT_EQ(4.0f, hit.m_Point.x);
    EXPECT_EQ(ScriptingWrapperFor(found.collider), reinterpret_cast<ScriptingObjectPtr>(hit.m_Collider));

    // The call without a world left no record; the miss and the hit left one each. Index 1 is
    // therefore the cast that hit.
    ASSERT_EQ(2u, physics.casts2D.size());
    const PhysicsCast2D& cast = physics.casts2D[1];
    EXPECT_EQ(Vector2f(1.0f, 2.0f), cast.origin);
    // Length 3 arrives as length 3, unlike the 3D casts, whose bodies pass on a unit vector.
    EXPECT_EQ(Vector2f(3.0f, 0.0f), cast.direction) << "the front end normalises";
    EXPECT_EQ(10.0f, cast.distance);
    EXPECT_EQ(-5, cast.layerMask);
    EXPECT_EQ(1, cast.capacity);
    EXPECT_EQ(-1.0f, cast.minDepth);
    EXPECT_EQ(1.0f, cast.maxDepth);
}

TEST_F(PhysicsBindingsTest, RayIntersectionsComeBackAsAnArrayEmptyWhenNothingIsHit)
{
    KorvaEngine_Ray ray{};
    ray.m_Origin = PhysicsVector(0.0f, 0.0f, -10.0f);
    ray.m_Direction = PhysicsVector(0.0f, 0.0f, 1.0f);
    // Both passes must look alike to a script, but they get there differently: without a world the
    // front end is not asked, with one it is asked and finds nothing.
    for (bool withWorld : {false, true})
    {
        SCOPED_TRACE(withWorld ? "no collider met" : "no world");
        physics.world = withWorld ? reinterpret_cast<Physics2DWorld*>(&physics) : nullptr;
        TarvicArray* none = KorvaEngine_Physics2D_INTERNAL_CALL_GetRayIntersectionAll(&ray, 50.0f, 3, nullptr);
        ASSERT_NE(nullptr, none);
        EXPECT_EQ(0u, GetScriptingArraySize(none));
        // The element type must be right for an empty array too, as with the 3D casts.
        EXPECT_EQ(scripting_array_class_get(GetPhysics2DScriptingClasses().raycastHit2D, 1),
                  scripting_object_get_class(reinterpret_cast<ScriptingObjectPtr>(none)));
    }

    const RaycastHit2D first = NewHit2D(0.25f);
    const RaycastHit2D second = NewHit2D(0.5f);
    physics.hits2D = {first, second};
    TarvicArray* all = KorvaEngine_Physics2D_INTERNAL_CALL_GetRayIntersectionAll(&ray, 50.0f, 3, nullptr);
    ASSERT_EQ(2u, GetScriptingArraySize(all));
    ScriptingObjectPtr collider = nullptr;
    EXPECT_EQ(0.25f, Element<RaycastHit2D>(all, 0, collider).fraction);
    EXPECT_EQ(ScriptingWrapperFor(first.collider), collider);
    EXPECT_EQ(0.5f, Element<RaycastHit2D>(all, 1, collider).fraction);
    EXPECT_EQ(ScriptingWrapperFor(second.collider), collider);

    // One record from the pass with an empty world and one from the call that hit; the pass
    // without a world added none. Index 1 is the call that hit.
    ASSERT_EQ(2u, physics.casts.size());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, -10.0f), physics.casts[1].ray.m_Origin);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), physics.casts[1].ray.m_Direction);
    EXPECT_EQ(50.0f, physics.casts[1].distance);
    EXPECT_EQ(3, physics.casts[1].layerMask);
    EXPECT_EQ(0, physics.casts[1].triggerInteraction) << "no filter";
}

// A collision message's argument as each side receives it: the other side's
// body and collider, the normal towards the receiver, the receiver's velocity
// relative to the other, one contact per manifold point.
TEST_F(PhysicsBindingsTest, ACollisionRecordBecomesTheManagedCollisionAsItsReceiverSeesIt)
{
    CollisionRecord2D record;
    record.rigidbodyA = &NewStandIn<::Rigidbody2D>();
    // Side B has a collider but no body, so the receiver on side A must see a null rigidbody while
    // the one on side B sees A's.
    record.rigidbodyB = nullptr;
    record.colliderA = &NewStandIn<::BoxCollider2D>();
    record.colliderB = &NewStandIn<::BoxCollider2D>();
    record.pointCount = 2;
    record.worldManifold.normal = b2Vec2(1.0f, 0.0f);
    // The two points share x and differ in the sign of y, so y is what shows that the contacts
    // keep their order.
    record.worldManifold.points[0] = b2Vec2(0.5f, 0.25f);
    record.worldManifold.points[1] = b2Vec2(0.5f, -0.25f);
    record.relativeVelocity = Vector2f(-3.0f, 0.0f);
    record.enabled = 1;
    for (uint8_t swapped : {uint8_t(1), uint8_t(0)})
    {
        SCOPED_TRACE(swapped ? "side A" : "side B");
        // Nonzero makes side A the receiver, zero makes it side B. The same record is used for
        // both passes, with nothing else changed.
        record.swapped = swapped;
        MessageData data;
        // The message carries a pointer to the record, which must stay alive until the managed
        // collision has been built from it.
        data.SetData<CollisionRecord2D*>(&record, &PseudoTypes::Collision2D);
        Physics2DManager manager;
        auto* collision = reinterpret_cast<KorvaEngine_Collision2D*>(manager.GetManagedCollision2D(data));
        ASSERT_NE(nullptr, collision);
        // For the receiver on side A the other collider is B's, and the reverse for side B. The
        // casts bring both branches to the common base, where the wrappers can be compared.
        Object* other = swapped ? static_cast<Object*>(record.colliderB) : record.colliderA;
        Object* own = swapped ? static_cast<Object*>(record.colliderA) : record.colliderB;
        EXPECT_EQ(ScriptingWrapperFor(other), reinterpret_cast<ScriptingObjectPtr>(collision->m_Collider));
        EXPECT_EQ(swapped ? nullptr : ScriptingWrapperFor(record.rigidbodyA), reinterpret_cast<ScriptingObjectPtr>(collision->m_Rigidbody));
        // The stored normal of 1 and velocity of -3 belong to side B's view. Side A gets both
        // turned round: a normal of -1 and a velocity of 3.
        const float sign = swapped ? -1.0f : 1.0f;
        EXPECT_EQ(sign * -3.0f, collision->m_RelativeVelocity.x);
        EXPECT_TRUE(collision->m_Enabled);
        TarvicArray* contacts = reinterpret_cast<TarvicArray*>(collision->m_Contacts);
        // An assertion, because the loop below reads two elements from the array.
        ASSERT_EQ(2u, GetScriptingArraySize(contacts));
        for (int32_t i = 0; i < 2; ++i)
        {
            const auto& contact =
                *static_cast<KorvaEngine_ContactPoint2D*>(GetScriptingArrayElementPtr(contacts, i, sizeof(KorvaEngine_ContactPoint2D)));
            EXPECT_EQ(record.worldManifold.points[i].y, contact.m_Point.y);
            EXPECT_EQ(sign, contact.m_Normal.x);
            // In a contact the collider is the other side's and the other collider is the
            // receiver's own. Seen by name alone the two are easily swapped.
            EXPECT_EQ(ScriptingWrapperFor(other), reinterpret_cast<ScriptingObjectPtr>(contact.m_Collider));
            EXPECT_EQ(ScriptingWrapperFor(own), reinterpret_cast<ScriptingObjectPtr>(contact.m_OtherCollider));
        }
    }
}

TEST_F(PhysicsBindingsTest, MovePositionMovesALiveBodyAndRaisesForAGoneOne)
{
    Object& body = NewStandIn<::Rigidbody2D>();
    auto* wrapper = WrapperAs<KorvaEngine_Rigidbody2D>(body);
    KorvaEngine_Vector2 position{3.0f, -4.0f};
    // This form takes the position by value, the INTERNAL_CALL form below takes its address.
    KorvaEngine_Rigidbody2D_MovePosition(wrapper, position, nullptr);
    ASSERT_EQ(1u, physics.moves.size());
    EXPECT_EQ(&body, physics.moves[0].first);
    EXPECT_EQ(Vector2f(3.0f, -4.0f), physics.moves[0].second);

    // Managed wrappers that outlived their native objects, which is what a script holds after
    // destroying something. DestroyedWrapper has already checked that their native pointer is
    // gone.
    auto* gone = DestroyedWrapper<::Rigidbody2D, KorvaEngine_Rigidbody2D>();
    auto* goneCollider = DestroyedWrapper<BindingsTestCollider, KorvaEngine_Collider>();
    // A destroyed object and a plain null must raise the same exception, and the exception has to
    // come before the front end is asked.
    const module_bindings_testing::RaiseCase cases[] = {
        {"MovePosition of a destroyed body", [&] { KorvaEngine_Rigidbody2D_INTERNAL_CALL_MovePosition(gone, &position, nullptr); },
         "NullReferenceException", ""},
        {"MovePosition of null", [&] { KorvaEngine_Rigidbody2D_INTERNAL_CALL_MovePosition(nullptr, &position, nullptr); },
         "NullReferenceException", ""},
        {"attachedRigidbody of a destroyed collider", [&] { KorvaEngine_Collider_get_attachedRigidbody(goneCollider, nullptr); },
         "NullReferenceException", ""},
    };
    module_bindings_testing::ExpectRaises(cases);
    // The count still stands at the one move of the live body, so neither failing call got as far
    // as the physics front end.
    EXPECT_EQ(1u, physics.moves.size()) << "nothing more moved";
}
} // namespace
