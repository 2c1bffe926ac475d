// The world's queries: segment and ray casts with their filters, the 3D ray
// through the depth planes, point overlaps, circle casts and the batches.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Physics2D/Physics2DQuery.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

// Fixture for queries against boxes placed by hand. Triggers are hit and rays starting inside a
// collider ignore it unless a test says otherwise, so every test begins from the same two
// settings.
class Physics2DQueryTest : public Physics2DSceneTest
{
protected:
    void SetUp() override
    {
        Physics2DSceneTest::SetUp();
        Physics2DSettings& settings = InstallSettings();
        settings.SetQueriesHitTriggers(true);
        settings.SetQueriesStartInColliders(false);
    }

    // A unit box on the ground body (or a trigger), its z the depth.
    BoxCollider2D& Box(const Vector3f& position, const Vector2f& size = Vector2f(1, 1), bool trigger = false)
    {
        GameObject& gameObject = Make("Box", position, "BoxCollider2D");
        BoxCollider2D& box = Get<BoxCollider2D>(gameObject);
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        return box;
    }

    // Casts with room for eight hits and cuts the vector to the number found, so hits[i] is good
    // only below the returned count. The name hides the geometry type inside the fixture, which is
    // why the tests write ::Ray for that one.
    int32_t Ray(const Vector2f& origin, const Vector2f& direction, float distance, std::vector<RaycastHit2D>& hits, bool startIn = false,
                float minDepth = -INFINITY, float maxDepth = INFINITY)
    {
        // Resets all eight entries, so nothing from an earlier cast in the same test can pass for
        // a hit.
        hits.assign(8, RaycastHit2D());
        const int32_t count =
            Physics2DQuery::Raycast(origin, direction, -1, nullptr, startIn, hits.data(), 8, distance, minDepth, maxDepth);
        hits.resize(count);
        return count;
    }
};

// The box covers -1 to 1 and the ray starts at 0.2. When such a start counts, the hit has fraction
// and distance 0, the origin as its point and a normal against the ray; when it does not, leaving
// through the far face is no hit either.
TEST_F(Physics2DQueryTest, ARayFromInsideABoxHitsItOnlyWithStartInColliders)
{
    BoxCollider2D& box = Box(Vector3f(0, 0, 0), Vector2f(2, 2));
    std::vector<RaycastHit2D> hits;
    ASSERT_EQ(Ray(Vector2f(0.2f, 0), Vector2f(1, 0), 5, hits, true), 1) << "listed once";
    EXPECT_EQ(hits[0].collider, &box);
    EXPECT_EQ(hits[0].fraction, 0.0f);
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[0].point.x, 0.2f);
    EXPECT_EQ(hits[0].point.y, 0.0f);
    EXPECT_FLOAT_EQ(hits[0].normal.x, -1.0f);
    EXPECT_EQ(Ray(Vector2f(0.2f, 0), Vector2f(1, 0), 5, hits), 0);

    // The settings' flag does the same as the argument.
    m_Settings->SetQueriesStartInColliders(true);
    // The argument is false here, so either of the two switches is enough to report the start.
    EXPECT_EQ(Ray(Vector2f(0.2f, 0), Vector2f(1, 0), 5, hits), 1);

    // A zero-length ray: the colliders under the point, normal (0, 0).
    ASSERT_EQ(Ray(Vector2f(0.2f, 0), Vector2f(0, 0), 5, hits, true), 1);
    EXPECT_EQ(hits[0].normal.x, 0.0f);
    EXPECT_EQ(hits[0].normal.y, 0.0f);
}

// Shooting from x = 10 to the left, the far collider's own face is at 5.5 and the near one's at 4.
// The extra fixture reaches to 7, so the far collider is hit at distance 3, and its two fixtures
// must still give a single hit.
TEST_F(Physics2DQueryTest, HitsComeByFractionOnePerColliderTheNearestFixture)
{
    BoxCollider2D& far = Box(Vector3f(4.5f, 0, 0), Vector2f(2, 1));
    BoxCollider2D& near = Box(Vector3f(3.5f, 0, 0));
    // A second fixture of the far collider nearer than its own box.
    b2PolygonShape shape;
    shape.SetAsBox(0.5f, 0.5f, b2Vec2(6.5f, 0), 0.0f);
    b2FixtureDef def;
    def.shape = &shape;
    // Makes the fixture count as part of the far collider, though it sits directly on the ground
    // body.
    Box2DAdapter::SetUserData(def, &far);
    b2Fixture* extra = GetPhysics2DGroundBody()->CreateFixture(&def);
    std::vector<RaycastHit2D> hits;
    ASSERT_EQ(Ray(Vector2f(10, 0), Vector2f(-1, 0), 20, hits), 2);
    EXPECT_EQ(hits[0].collider, &far);
    EXPECT_NEAR(hits[0].distance, 3.0f, 1e-4f) << "the extra fixture's face at 7";
    EXPECT_EQ(hits[1].collider, &near);
    EXPECT_LT(hits[0].fraction, hits[1].fraction);
    // The collider did not create this fixture, so the test takes it off the shared ground body
    // itself.
    GetPhysics2DGroundBody()->DestroyFixture(extra);
}

TEST_F(Physics2DQueryTest, TheFiltersOfEveryRay)
{
    BoxCollider2D& trigger = Box(Vector3f(4.5f, 0, 2), Vector2f(1, 1), true);
    std::vector<RaycastHit2D> hits;
    // The trigger is at depth 2. The range 3 to 5 misses it, 3 to 1 is taken as 1 to 3 and finds
    // it, 2 to 2 finds it because both ends belong to the range, and a NaN limit finds nothing.
    struct Case
    {
        bool hitTriggers;
        float minDepth;
        float maxDepth;
        int32_t expected;
    } cases[] = {
        {true, -INFINITY, INFINITY, 1}, {false, -INFINITY, INFINITY, 0}, {true, 3, 5, 0}, {true, 3, 1, 1}, {true, 2, 2, 1},
        {true, NAN, INFINITY, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.hitTriggers << " " << c.minDepth << ".." << c.maxDepth);
        m_Settings->SetQueriesHitTriggers(c.hitTriggers);
        EXPECT_EQ(Ray(Vector2f(0, 0), Vector2f(1, 0), 10, hits, false, c.minDepth, c.maxDepth), c.expected);
    }
    m_Settings->SetQueriesHitTriggers(true);
    // From here on the trigger is alone on layer 5, so a mask with just that bit finds it and the
    // mask with all other bits does not.
    trigger.GetGameObject().SetLayer(5);
    std::vector<RaycastHit2D> buffer(2);
    EXPECT_EQ(Physics2DQuery::Raycast(Vector2f(0, 0), Vector2f(1, 0), 1 << 5, nullptr, false, buffer.data(), 2, 10, -INFINITY, INFINITY),
              1);
    EXPECT_EQ(Physics2DQuery::Raycast(Vector2f(0, 0), Vector2f(1, 0), ~(1 << 5), nullptr, false, buffer.data(), 2, 10, -INFINITY, INFINITY),
              0);
    // The mask lets everything through, so only the ignored collider explains the zero.
    EXPECT_EQ(Physics2DQuery::Raycast(Vector2f(0, 0), Vector2f(1, 0), -1, &trigger, false, buffer.data(), 2, 10, -INFINITY, INFINITY), 0);
    // A capacity of zero gives no hits even where the ray would find one.
    EXPECT_EQ(Physics2DQuery::Raycast(Vector2f(0, 0), Vector2f(1, 0), -1, nullptr, false, buffer.data(), 0, 10, -INFINITY, INFINITY), 0);
}

TEST_F(Physics2DQueryTest, DistanceAndFractionForAFiniteAndAnInfiniteRay)
{
    Box(Vector3f(4.5f, 0, 0));
    std::vector<RaycastHit2D> hits;
    // The direction has length 2 but only its course counts: the face at x = 4 is at distance 4,
    // and the fraction is 4 / 10 = 0.4.
    ASSERT_EQ(Ray(Vector2f(0, 0), Vector2f(2, 0), 10, hits), 1);
    EXPECT_NEAR(hits[0].fraction, 0.4f, 1e-5f);
    EXPECT_NEAR(hits[0].distance, 4.0f, 1e-4f);
    // An infinite ray is cast with a length of 100000, giving a raw fraction of 0.00004. Scaled
    // back it is 4, the same as the distance, and the rounding this brings is why the tolerance is
    // wider than above.
    ASSERT_EQ(Ray(Vector2f(0, 0), Vector2f(1, 0), INFINITY, hits), 1);
    EXPECT_NEAR(hits[0].fraction, 4.0f, 1e-2f) << "the fraction of 100000 times 100000";
    EXPECT_NEAR(hits[0].distance, 4.0f, 1e-2f);
}

// Each collider is flat and lies at its own z, so the ray is tested where it crosses that plane.
// From z = -1, with x growing by 0.5 for each unit of z, it passes z = 1 at x = 1 and z = 5 at x =
// 3, inside both boxes.
TEST_F(Physics2DQueryTest, TheThreeDimensionalRayMeetsEachColliderInItsDepthPlaneNearestFirst)
{
    BoxCollider2D& back = Box(Vector3f(0, 0, 5), Vector2f(8, 8));
    BoxCollider2D& front = Box(Vector3f(0, 0, 1), Vector2f(4, 4));
    // Crossed by the projected segment, but the ray meets its plane at x = 2.
    Box(Vector3f(0.5f, 0, 3), Vector2f(1, 1));
    dynamic_array<RaycastHit2D> hits(MemLabel::TempAlloc);
    const Vector3f origin(0, 0, -1);
    const Vector3f direction(0.5f, 0, 1);
    ASSERT_EQ(Physics2DQuery::GetRayIntersectionAll(origin, direction, -1, nullptr, hits, 100), 2);
    EXPECT_EQ(hits[0].collider, &front);
    EXPECT_EQ(hits[1].collider, &back);
    EXPECT_NEAR(hits[0].point.x, 1.0f, 1e-5f);
    EXPECT_NEAR(hits[1].point.x, 3.0f, 1e-5f);
    // A ray that runs along the planes never leaves z = -1, so it meets none of them.
    EXPECT_EQ(Physics2DQuery::GetRayIntersectionAll(origin, Vector3f(1, 0, 0), -1, nullptr, hits, 100), 0);

    // The camera's touch test reaches the nearest through the installed page.
    Physics2DManager& manager = Manager();
    RaycastHit2D hit;
    ASSERT_TRUE(manager.GetRayIntersection(::Ray(Vector3f(0, 0, -10), Vector3f(0, 0, 1)), -1, hit, INFINITY));
    EXPECT_EQ(hit.collider, &front);
    // The distance comes before the layer mask here, the other way round than in the call above.
    // As both are numbers, a mix-up would still compile.
    EXPECT_EQ(manager.CameraRaycast2D(::Ray(Vector3f(0, 0, -10), Vector3f(0, 0, 1)), INFINITY, -1), front.GetGameObjectPtr());
    EXPECT_EQ(manager.CameraRaycast2D(::Ray(Vector3f(40, 0, -10), Vector3f(0, 0, 1)), INFINITY, -1), nullptr);
}

// A touch's ray along the depth axis: each collider holding the point, in
// the ray's depth order, its distance the way to its plane, none behind the
// start; the caller's buffer takes the nearest and no more than it holds.
TEST_F(Physics2DQueryTest, ATouchAlongTheDepthAxisListsTheCollidersUnderItInDepthOrder)
{
    // Made in the order 5, 1, 3, so a list in order of creation would not pass.
    BoxCollider2D& five = Box(Vector3f(0, 0, 5));
    BoxCollider2D& one = Box(Vector3f(0, 0, 1));
    BoxCollider2D& three = Box(Vector3f(0, 0, 3));
    // In reach by depth but beside the point: it covers x from 2.5 to 3.5.
    Box(Vector3f(3, 0, 2));
    // Behind the start at z = -2, so the first ray must leave it out.
    Box(Vector3f(0, 0, -4));
    dynamic_array<RaycastHit2D> hits(MemLabel::TempAlloc);
    const Vector3f at(0.1f, 0.2f, -2);
    ASSERT_EQ(Physics2DQuery::GetRayIntersectionAll(at, Vector3f(0, 0, 1), -1, nullptr, hits, 100), 3);
    const BoxCollider2D* forward[] = {&one, &three, &five};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(hits[i].collider, forward[i]) << i;
        EXPECT_EQ(hits[i].point, Vector2f(0.1f, 0.2f)) << i;
        EXPECT_EQ(hits[i].centroid, Vector2f(0.1f, 0.2f)) << i;
        EXPECT_EQ(hits[i].normal, Vector2f(0, 0)) << i;
        // From z = -2 the planes at 1, 3 and 5 are 3, 5 and 7 away. On this ray of length 100 they
        // are listed as 0.03, 0.05 and 0.07, the same as the fraction.
        EXPECT_NEAR(hits[i].distance, (3.0f + 2.0f * static_cast<float>(i)) / 100.0f, 1e-6f) << i;
        EXPECT_EQ(hits[i].fraction, hits[i].distance) << i;
    }
    // Seen from z = 10 looking back, the order turns round to 5, 3, 1, -4, and the box left out
    // before is now in front of the start.
    ASSERT_EQ(Physics2DQuery::GetRayIntersectionAll(Vector3f(0.1f, 0.2f, 10), Vector3f(0, 0, -1), -1, nullptr, hits, INFINITY), 4);
    EXPECT_EQ(hits[0].collider, &five);
    // With no finite length to divide by, the distance is in world units: from 10 to 5.
    EXPECT_NEAR(hits[0].distance, 5.0f, 1e-5f) << "an infinite ray's distances";
    EXPECT_EQ(hits[2].collider, &one);

    RaycastHit2D buffer[3];
    // A mark in the last entry. The calls below pass a capacity of 1 and 2, so it must still be
    // there afterwards.
    buffer[2].distance = 42.0f;
    ASSERT_EQ(Physics2DQuery::GetRayIntersection(at, Vector3f(0, 0, 1), -1, nullptr, buffer, 1, 100), 1);
    EXPECT_EQ(buffer[0].collider, &one);
    ASSERT_EQ(Physics2DQuery::GetRayIntersection(at, Vector3f(0, 0, 1), -1, nullptr, buffer, 2, 100), 2);
    EXPECT_EQ(buffer[1].collider, &three);
    EXPECT_EQ(buffer[2].distance, 42.0f) << "past the capacity the buffer is left alone";
    EXPECT_EQ(Physics2DQuery::GetRayIntersection(at, Vector3f(0, 0, 1), -1, nullptr, buffer, 0, 100), 0);
    // Without the nearest collider the next two move up, and three of depth becomes the first
    // entry.
    EXPECT_EQ(Physics2DQuery::GetRayIntersection(at, Vector3f(0, 0, 1), -1, &one, buffer, 3, 100), 2) << "the ignored collider";
    EXPECT_EQ(buffer[0].collider, &three);
}

// The collider sits on the child and the body on the parent. A hit is credited to the body's
// object, so whoever asks gets the object that moves as a whole.
TEST_F(Physics2DQueryTest, AHitOnABodysChildNamesTheBodysGameObject)
{
    GameObject& body = Make("Body", Vector3f(0, 0, 0), "Rigidbody2D");
    Get<Rigidbody2D>(body).SetBodyType(Rigidbody2D::kKinematic);
    GameObject& child = Make("Child", Vector3f(0, 0, 0), "BoxCollider2D");
    child.GetTransform().SetParent(&body.GetTransform());
    RaycastHit2D hit;
    ASSERT_TRUE(Manager().GetRayIntersection(::Ray(Vector3f(0, 0, -10), Vector3f(0, 0, 1)), -1, hit, INFINITY));
    EXPECT_EQ(Manager().GetHitGameObject(hit), &body);
    // An empty hit has no collider and must give null instead of being followed.
    EXPECT_EQ(Manager().GetHitGameObject(RaycastHit2D()), nullptr);
}

// The colliders are again created out of order, so the ascending depth has to come from the query
// itself.
TEST_F(Physics2DQueryTest, OverlapPointOrdersTheCollidersByDepth)
{
    BoxCollider2D& five = Box(Vector3f(0, 0, 5));
    BoxCollider2D& one = Box(Vector3f(0, 0, 1));
    BoxCollider2D& three = Box(Vector3f(0, 0, 3));
    dynamic_array<Collider2D*> colliders(MemLabel::TempAlloc);
    ASSERT_EQ(Physics2DQuery::OverlapPoint(Vector2f(0.1f, 0.1f), -1, nullptr, colliders, -INFINITY, INFINITY), 3);
    EXPECT_EQ(colliders[0], &one);
    EXPECT_EQ(colliders[1], &three);
    EXPECT_EQ(colliders[2], &five);
    EXPECT_EQ(Physics2DQuery::OverlapPoint(Vector2f(3, 0), -1, nullptr, colliders, -INFINITY, INFINITY), 0);
}

// The face of the box is at x = 1 and the circle's radius is 0.5. Starting at 1.3 it reaches 0.8,
// well inside, and is dropped as a start in a collider; at 1.51 it reaches 1.01, which counts as
// touching and is kept.
TEST_F(Physics2DQueryTest, ACircleCastStartingOnAColliderIsKeptWhenItOnlyTouches)
{
    BoxCollider2D& box = Box(Vector3f(0, 0, 0), Vector2f(2, 2));
    struct Case
    {
        float startX;
        int32_t expected;
    } cases[] = {{1.3f, 0}, {1.51f, 1}, {4.0f, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.startX);
        RaycastHit2D hit;
        EXPECT_EQ(
            Physics2DQuery::CircleCast(Vector2f(c.startX, 0), Vector2f(-1, 0), -1, nullptr, false, &hit, 1, 0.5f, 10, -INFINITY, INFINITY),
            c.expected);
    }
    // Squarely on a face: the middle of the manifold's two points, the
    // normal from the box towards the circle.
    RaycastHit2D hit;
    // The circle stops with its centre near 1 + 0.5 = 1.5, after travelling 4 - 1.5 = 2.5. The
    // tolerances of 0.02 leave room for the thin margin the shapes keep between them.
    ASSERT_EQ(Physics2DQuery::CircleCast(Vector2f(4, 0), Vector2f(-1, 0), -1, nullptr, false, &hit, 1, 0.5f, 10, -INFINITY, INFINITY), 1);
    EXPECT_EQ(hit.collider, &box);
    EXPECT_NEAR(hit.point.x, 1.0f, 0.02f);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.centroid.x, 1.5f, 0.02f);
    EXPECT_NEAR(hit.distance, 2.5f, 0.02f);
    // The same path with a radius of 0.0001 finds nothing: a circle that small is not cast.
    EXPECT_EQ(Physics2DQuery::CircleCast(Vector2f(4, 0), Vector2f(-1, 0), -1, nullptr, false, &hit, 1, 1e-4f, 10, -INFINITY, INFINITY), 0);
}

TEST_F(Physics2DQueryTest, ABatchCastsOnlyTheEntriesBelowTheCountAndSegmentsMarkTheirHits)
{
    BoxCollider2D& box = Box(Vector3f(0, 0, 0), Vector2f(2, 2));
    // The braces zero the whole batch, so the fields not set in the loop count as 0.
    CastBatch2D batch{};
    // Fills four entries while the call passes a count of 2. The other two would hit the box just
    // as well, so a result of 2 shows that they were not read.
    for (int32_t e = 0; e < 4; ++e)
    {
        batch.entryID[e] = e;
        batch.originX[e] = 5;
        batch.originY[e] = 0;
        batch.originZ[e] = 7;
        batch.endX[e] = -5;
        batch.radius[e] = 0.5f;
    }
    SphereQueryHit hits[4] = {};
    ASSERT_EQ(Manager().BatchIntersect(&batch, 2, hits, -1), 2);
    EXPECT_EQ(hits[0].entryID, 0);
    EXPECT_EQ(hits[1].entryID, 1);
    EXPECT_EQ(hits[0].colliderInstanceID, box.GetInstanceID());
    // The box has no rigid body, so the collider's own ID takes the place of the body's.
    EXPECT_EQ(hits[0].bodyInstanceID, box.GetInstanceID());
    // The cast is flat, and the z of the entry's origin is handed through to the hit point.
    EXPECT_EQ(hits[0].point.z, 7.0f);
    EXPECT_NEAR(hits[0].normal.x, 1.0f, 1e-4f);
    // A unit direction: the path from 5 to -5 is 10 long, and the hit still says -1.
    EXPECT_EQ(hits[0].direction.x, -1.0f);

    SegmentBatch2D segments{};
    // Against a box from -1 to 1, the first segment goes right through, the second lies wholly
    // inside, and the last two start outside and lead away.
    const float starts[4] = {5, 0, 5, -5};
    const float ends[4] = {-5, 0.1f, 6, -6};
    for (int32_t e = 0; e < 4; ++e)
    {
        segments.startX[e] = starts[e];
        segments.endX[e] = ends[e];
    }
    Object* colliders[1] = {&box};
    // The first count is of batches and not of segments: with 1 passed, several segments of that
    // batch come back marked.
    Manager().BatchIntersectColliders(&segments, 1, colliders, 1);
    EXPECT_EQ(segments.hit[0], 1);
    EXPECT_EQ(segments.hit[1], 1) << "the start inside";
    EXPECT_EQ(segments.hit[2], 0);
    EXPECT_EQ(segments.hit[3], 0);

    // The ID of a transform leads to the collider on the same object, and 0 leads to nothing, so
    // two of the three are found.
    const int32_t ids[3] = {box.GetInstanceID(), box.GetGameObject().GetTransform().GetInstanceID(), 0};
    Object* found[3] = {};
    EXPECT_EQ(Manager().GetCollidersFromInstanceIDs(ids, found, 3), 2);
    EXPECT_EQ(found[0], &box);
    EXPECT_EQ(found[1], &box);
}

// The depth filters read the z a collider keeps: after each way its
// transform can move, a depth range of exactly the transform's current z
// still finds it.
TEST_F(Physics2DQueryTest, TheDepthFollowsEveryWayTheColliderMoves)
{
    // Asks with the same z as lower and upper limit, so the collider's stored depth must equal the
    // transform's to the last bit. Exactly one result is wanted, so the point must not lie on
    // another collider at that depth.
    auto foundAtItsDepth = [](const Collider2D& collider, const Vector2f& at)
    {
        const float z = collider.GetGameObject().GetTransform().GetPosition().z;
        dynamic_array<Collider2D*> found(MemLabel::TempAlloc);
        Physics2DQuery::OverlapPoint(at, -1, nullptr, found, z, z);
        return found.size() == 1 && found[0] == &collider;
    };
    BoxCollider2D& box = Box(Vector3f(0, 0, 1));
    Transform& transform = box.GetGameObject().GetTransform();
    EXPECT_TRUE(foundAtItsDepth(box, Vector2f(0, 0))) << "made";
    transform.SetPosition(Vector3f(0, 0, 4));
    EXPECT_TRUE(foundAtItsDepth(box, Vector2f(0, 0))) << "moved";
    GameObject& holder = Make("Holder", Vector3f(0, 0, 2), nullptr);
    // The local z of 4 is kept, so under a parent at 2 the world depth changes to 6 although
    // nobody set a position.
    transform.SetParent(&holder.GetTransform(), 0);
    EXPECT_TRUE(foundAtItsDepth(box, Vector2f(0, 0))) << "reparented keeping its local position";
    // Only the parent is touched here: -3 + 4 = 1, and the child's stored depth must follow.
    holder.GetTransform().SetPosition(Vector3f(0, 0, -3));
    EXPECT_TRUE(foundAtItsDepth(box, Vector2f(0, 0))) << "its parent moved";
    EXPECT_EQ(transform.GetPosition().z, 1.0f);
    box.SetSize(Vector2f(2, 2));
    EXPECT_TRUE(foundAtItsDepth(box, Vector2f(0, 0))) << "rebuilt";

    // A child of a body tilted about x, turned in the plane by the step's
    // write-back and by the interpolation, both with the sync off.
    GameObject& tilted = Make("Tilted", Vector3f(200, 0, 0.3f), "Rigidbody2D");
    // With this tilt and the child's offset below, the depth of the child depends on the body's
    // rotation, so a depth that is not refreshed after a turn can show.
    tilted.GetTransform().SetRotation(EulerToQuaternion(Vector3f(1.0f, 0.4f, 0)));
    Rigidbody2D& body = Get<Rigidbody2D>(tilted);
    body.SetBodyType(Rigidbody2D::kKinematic);
    body.SetInterpolate(1);
    // Large enough to cover the point (200, 0) at every angle used below, although the offset
    // swings round with the body. The other box, near x = 0, is far from that point.
    BoxCollider2D& child = Box(Vector3f(0, 0, 0), Vector2f(50, 50));
    Transform& childTransform = child.GetGameObject().GetTransform();
    childTransform.SetParent(&tilted.GetTransform(), 0);
    childTransform.SetLocalPosition(Vector3f(0.7f, 2, 0.1f));
    EXPECT_TRUE(foundAtItsDepth(child, Vector2f(200, 0))) << "on the tilted body";
    // The turn and the interpolation each write the transform by their own route, so the depth is
    // checked after both, at several angles.
    for (const float degrees : {37.0f, 151.0f, 263.0f})
    {
        body.MoveRotation(degrees);
        Step();
        EXPECT_TRUE(foundAtItsDepth(child, Vector2f(200, 0))) << "written back, turned to " << degrees;
        Manager().UpdateInterpolation();
        EXPECT_TRUE(foundAtItsDepth(child, Vector2f(200, 0))) << "interpolated, turned to " << degrees;
    }
}
