// The adapter over Debian's Box2D: the mass rules after every call that
// resets mass, the areas kept per fixture, the wake-up of static bodies and
// the two tuning values it applies itself.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

using Box2DAdapterScene = Physics2DSceneTest;

// Works on the library body directly, below the component's setters. The rows of the table run in
// order on one body and leave their effects behind, so a row may depend on the one before it. Mass
// 3 differs from the 1 that the unit box yields at density 1, which makes a missed application of
// the mass rules visible.
TEST_F(Box2DAdapterScene, EveryLibraryCallThatResetsMassIsFollowedByTheMassRules)
{
    GameObject& crate = Make("Crate", Vector3f(0, 0, 0), "Rigidbody2D", "BoxCollider2D");
    Rigidbody2D& rigidbody = Get<Rigidbody2D>(crate);
    rigidbody.SetMass(3.0f);
    b2Body& body = *rigidbody.GetBody();
    EXPECT_FLOAT_EQ(body.GetMass(), 3.0f);
    // A unit box of density 1 has centroidal inertia 1/6; scaled to mass 3.
    EXPECT_NEAR(body.GetInertia(), 0.5f, 1e-4f);

    struct Call
    {
        const char* name;
        void (*run)(b2Body&);
    };
    const Call calls[] = {
        {"create with a density",
         [](b2Body& b)
         {
             // A density above 0 makes CreateFixture recompute the mass from the shapes: box 1
             // plus circle 2 * pi * 0.25, about 2.57. The expected 3 therefore has to come from
             // the mass rules.
             b2CircleShape circle;
             circle.m_radius = 0.5f;
             b.CreateFixture(&circle, 2.0f);
             Box2DAdapter::ResetMassData(b);
         }},
        {"destroy",
         [](b2Body& b)
         {
             // The library puts a new fixture at the head of its list, so this removes the circle
             // of the previous row and keeps the box for the rows that follow.
             b.DestroyFixture(b.GetFixtureList());
             Box2DAdapter::ResetMassData(b);
         }},
        {"set type",
         [](b2Body& b)
         {
             // A kinematic body has mass 0 in the library, and the return to dynamic sums the
             // fixture densities again. Going there and back thus loses the 3 unless the rules
             // restore it.
             Box2DAdapter::SetBodyType(b, b2_kinematicBody);
             Box2DAdapter::SetBodyType(b, b2_dynamicBody);
         }},
        {"fixed rotation", [](b2Body& b) { Box2DAdapter::SetFixedRotation(b, true); }},
    };
    for (const Call& call : calls)
    {
        call.run(body);
        EXPECT_FLOAT_EQ(body.GetMass(), 3.0f) << call.name;
    }
    // The last row set the flag on the library body alone, while the component's constraints still
    // leave rotation free.
    EXPECT_FALSE(body.IsFixedRotation()) << "the constraint joints follow the component's constraints";
    rigidbody.SetConstraints(Rigidbody2D::kFreezeRotation);
    EXPECT_TRUE(body.IsFixedRotation());
    // Exact comparison is possible because GetInertia adds mass times the squared distance of the
    // centre from the body's origin, and the centred box makes that distance 0.
    EXPECT_EQ(body.GetInertia(), 0.0f);
    EXPECT_FLOAT_EQ(body.GetMass(), 3.0f);
}

// Takes the same route through components and their setters. The body reference is fetched once,
// so the checks also count on every step keeping the same library body.
TEST_F(Box2DAdapterScene, TheFrontEndAppliesTheMassRulesAfterEachCallThatResetsMass)
{
    GameObject& crate = Make("Crate", Vector3f(0, 0, 0), "Rigidbody2D", "BoxCollider2D");
    // The part has no Rigidbody2D of its own, so a collider added to it lands on the crate's body,
    // 2 units from its origin.
    GameObject& part = Make("Part", Vector3f(2, 0, 0), nullptr);
    part.GetTransform().SetParent(&crate.GetTransform());
    Rigidbody2D& rigidbody = Get<Rigidbody2D>(crate);
    rigidbody.SetMass(3.0f);
    b2Body& body = *rigidbody.GetBody();
    struct Call
    {
        const char* name;
        void (*run)(GameObject& crate, GameObject& part);
        // The unit box alone: its inertia 1/6 scaled to mass 3; -1 for another shape.
        float inertia;
    };
    // The order matters: the second and third rows look up the circle that the first one adds, and
    // the last row lifts the freeze set before it. From the third row on, only the box is left.
    const Call calls[] = {
        {"a fixture created", [](GameObject&, GameObject& p) { AddComponentByName(p, "CircleCollider2D", nullptr); }, -1.0f},
        {"a fixture rebuilt with a density",
         [](GameObject&, GameObject& p)
         { static_cast<CircleCollider2D*>(p.QueryComponentByType(CircleCollider2D::GetClassRecordStatic()))->SetDensity(5.0f); },
         -1.0f},
        {"a fixture destroyed",
         [](GameObject&, GameObject& p)
         { DestroyObjectHighLevel(p.QueryComponentByType(CircleCollider2D::GetClassRecordStatic()), false); },
         0.5f},
        {"kinematic and back",
         [](GameObject& c, GameObject&)
         {
             Rigidbody2D& r = *static_cast<Rigidbody2D*>(c.QueryComponentByType(Rigidbody2D::GetClassRecordStatic()));
             r.SetBodyType(Rigidbody2D::kKinematic);
             r.SetBodyType(Rigidbody2D::kDynamic);
         },
         0.5f},
        {"fixed rotation",
         [](GameObject& c, GameObject&) {
             static_cast<Rigidbody2D*>(c.QueryComponentByType(Rigidbody2D::GetClassRecordStatic()))
                 ->SetConstraints(Rigidbody2D::kFreezeRotation);
         },
         0.0f},
        {"free rotation",
         [](GameObject& c, GameObject&)
         { static_cast<Rigidbody2D*>(c.QueryComponentByType(Rigidbody2D::GetClassRecordStatic()))->SetConstraints(0); },
         0.5f},
    };
    for (const Call& call : calls)
    {
        call.run(crate, part);
        EXPECT_FLOAT_EQ(body.GetMass(), 3.0f) << call.name;
        if (call.inertia >= 0.0f)
            EXPECT_NEAR(body.GetInertia(), call.inertia, 1e-4f) << call.name;
        else
            EXPECT_GT(body.GetLocalCenter().x, 0.0f) << call.name << ": the circle at x = 2 moves the centre of mass";
        // The mass rules sum the kept mass data, which must be the library's.
        for (b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            for (const Box2DAdapter::FixtureRecord& record : Box2DAdapter::GetCollider(*fixture)->GetFixtures())
                if (record.fixture == fixture)
                {
                    b2MassData computed;
                    fixture->GetMassData(&computed);
                    EXPECT_EQ(record.massData.mass, computed.mass) << call.name;
                    EXPECT_EQ(record.massData.I, computed.I) << call.name;
                    EXPECT_EQ(record.massData.center, computed.center) << call.name;
                }
    }
}

// An inertia about the centre is the inertia about the origin minus mass * offset^2, and floats
// lose the small difference. For a disc of mass 1 and inertia 0.125, offset 100 gives 10000.125,
// where floats lie about 0.001 apart; at 1e4 the sum is near 1e8, where they lie 8 apart and the
// 0.125 vanishes.
TEST_F(Box2DAdapterScene, AFarCentreOfMassStillGivesTheLibraryAnInertiaItAccepts)
{
    // The library asserts that the inertia about the centre of mass is above
    // 0; a circle far off the body's origin once made it 0, in the mass rules
    // and in the library's own reset (both found by fuzzing).
    struct Case
    {
        float offset;
        bool created;
    };
    // Beyond 1000000 of the body's origin a shape makes no fixture.
    const Case cases[] = {{100.0f, true}, {1e4f, true}, {1e6f, true}, {1.5e6f, false}, {6.77e22f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset);
        GameObject& wheel = Make("Wheel", Vector3f(0, 0, 0), "Rigidbody2D", "CircleCollider2D");
        GameObject& part = Make("Part", Vector3f(0, 0, 0), "BoxCollider2D");
        part.GetTransform().SetParent(&wheel.GetTransform());
        Get<CircleCollider2D>(wheel).SetOffset(Vector2f(c.offset, 0.0f));
        // The library's own mass reset inside each of these sums the far circle.
        Rigidbody2D& rigidbody = Get<Rigidbody2D>(wheel);
        // Removing the box leaves the far circle as the sole shape, or no shape at all where the
        // offset was refused.
        DestroyObjectHighLevel(&Get<BoxCollider2D>(part), false);
        rigidbody.SetBodyType(Rigidbody2D::kKinematic);
        rigidbody.SetBodyType(Rigidbody2D::kDynamic);
        rigidbody.SetConstraints(Rigidbody2D::kFreezeRotation);
        rigidbody.SetConstraints(0);
        b2Body& body = *rigidbody.GetBody();
        // Holds for the refused offsets too: a body without fixtures still reports the component's
        // mass.
        EXPECT_FLOAT_EQ(body.GetMass(), 1.0f);
        EXPECT_EQ(Get<CircleCollider2D>(wheel).GetFixtures().size(), c.created ? 1u : 0u);
        if (!c.created)
        {
            EXPECT_EQ(Get<CircleCollider2D>(wheel).GetCreateState(), Collider2D::kInvalidShape);
            continue;
        }
        // The tolerance grows with the offset, as float spacing does: 0.0001 at 100 and 1 at 1e6.
        EXPECT_NEAR(body.GetLocalCenter().x, c.offset, 1e-6f * c.offset);
        // A unit angular impulse turns the body at 1 / its inertia about the centre.
        body.ApplyAngularImpulse(1.0f, true);
        const float turn = body.GetAngularVelocity();
        EXPECT_TRUE(std::isfinite(turn));
        EXPECT_GT(turn, 0.0f) << "it can turn";
        // The exact value is asked for only here, 1 / (0.5 * 1 * 0.5^2) = 8. Farther out the
        // disc's own 0.125 is below float precision, so a finite, positive turn is all that can be
        // required.
        if (c.offset == 100.0f)
        {
            EXPECT_NEAR(turn, 8.0f, 0.01f) << "a disc of mass 1 and radius 0.5, as near the origin";
        }
    }
}

TEST_F(Box2DAdapterScene, EachFixtureKeepsItsAreaAndMassData)
{
    GameObject& crate = Make("Crate", Vector3f(0, 0, 0), "Rigidbody2D", "BoxCollider2D");
    GameObject& ball = Make("Ball", Vector3f(0, 0, 0), "CircleCollider2D");
    // The size is set before the record is fetched, so the reference below is to the fixture of
    // the 2 by 1 box.
    Get<BoxCollider2D>(crate).SetSize(Vector2f(2, 1));
    const Box2DAdapter::FixtureRecord& box = Get<BoxCollider2D>(crate).GetFixtures()[0];
    const Box2DAdapter::FixtureRecord& circle = Get<CircleCollider2D>(ball).GetFixtures()[0];
    EXPECT_NEAR(box.area, 2.0f, 1e-5f);
    EXPECT_NEAR(box.massData.mass, 2.0f, 1e-5f) << "density 1 on a body without auto mass";
    EXPECT_NEAR(circle.area, b2_pi * 0.25f, 1e-5f);
    // An edge has length but encloses nothing, so its area is exactly 0.
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(0, 0), b2Vec2(1, 0));
    EXPECT_EQ(Box2DAdapter::ShapeArea(edge), 0.0f);
}

TEST_F(Box2DAdapterScene, WakingAStaticBodyLeavesItAsleep)
{
    GameObject& floor = Make("Floor", Vector3f(0, 0, 0), "Rigidbody2D", "BoxCollider2D");
    Rigidbody2D& body = Get<Rigidbody2D>(floor);
    body.SetBodyType(Rigidbody2D::kStatic);
    body.SetSleeping(false);
    EXPECT_FALSE(body.GetBody()->IsAwake());
    // The ground body is woken through the adapter, which covers the path that does not pass
    // through a Rigidbody2D.
    Box2DAdapter::WakeBody(*GetPhysics2DGroundBody());
    EXPECT_FALSE(GetPhysics2DGroundBody()->IsAwake());
    body.SetBodyType(Rigidbody2D::kDynamic);
    // The library wakes a body when its type changes. Without this sleep the last check would pass
    // even if SetSleeping(false) did nothing.
    body.SetSleeping(true);
    body.SetSleeping(false);
    EXPECT_TRUE(body.GetBody()->IsAwake());
}

TEST_F(Box2DAdapterScene, TheSettingsTuningReachesNewShapesAndEveryFixture)
{
    Physics2DSettings& settings = *static_cast<Physics2DSettings*>(
        CreateObjectFromClassRecord(FindClassByClassID(Physics2DSettings::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
    // Created before the tuning changes, so its polygon carries the old radius.
    GameObject& before = Make("Before", Vector3f(0, 0, 0), "BoxCollider2D");
    settings.SetMinPenetrationForPenalty(0.05f);
    settings.SetVelocityThreshold(2.5f);
    settings.ApplyLibraryTuning();
    GameObject& after = Make("After", Vector3f(3, 0, 0), "BoxCollider2D");
    const b2Fixture& old = *Get<BoxCollider2D>(before).GetFixtures()[0].fixture;
    const b2Fixture& fresh = *Get<BoxCollider2D>(after).GetFixtures()[0].fixture;
    // The two values travel differently: the radius is copied into a polygon when it is made,
    // while the restitution threshold is also written to fixtures that already exist.
    EXPECT_FLOAT_EQ(old.GetShape()->m_radius, 0.01f) << "a shape keeps the radius it was made with";
    EXPECT_FLOAT_EQ(fresh.GetShape()->m_radius, 0.05f);
    EXPECT_FLOAT_EQ(old.GetRestitutionThreshold(), 2.5f);
    EXPECT_FLOAT_EQ(fresh.GetRestitutionThreshold(), 2.5f);
    // The tuning is held by the adapter, outside this settings object, so the defaults must be
    // back before the test ends or later tests would build shapes with radius 0.05.
    settings.ResetToDefaults();
    DestroyObjectHighLevel(&settings, false);
    EXPECT_FLOAT_EQ(Box2DAdapter::GetLibraryTuning().polygonRadius, 0.01f);
}
