// The world's fixed step, its write-back and the per-frame interpolation, the
// module's life and the world made anew after the scenes are torn down.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"

namespace
{
// The axis must have unit length, or the result is no rotation. The factor turns degrees into
// radians: 30 degrees about x gives (0.259, 0, 0, 0.966), the sine and cosine of 15 degrees.
Quaternionf WorldAboutAxis(const Vector3f& axis, float degrees)
{
    const float half = 0.5f * degrees * 0.017453292f;
    return Quaternionf(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half), std::cos(half));
}

// For unit quaternions the dot product is the cosine of half the angle between them. The tolerance
// of 1e-5 therefore lets through a difference of about half a degree, far more than 1e-5 radians.
void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b)
{
    // q and -q are one rotation.
    EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, 1e-5f) << a.x << " " << a.y << " " << a.z << " " << a.w;
}
} // namespace

using Physics2DWorldScene = Physics2DSceneTest;

TEST_F(Physics2DWorldScene, TheModuleStartsTheManagerAndTheWorldWithItsGroundBodyAndHooks)
{
    EXPECT_EQ(&GetIPhysics2D(), GetPhysics2DManagerPtr());
    // The interface hands the world out under an opaque type, so only the addresses are compared.
    EXPECT_EQ(GetIPhysics2D().GetPhysics2DWorld(), reinterpret_cast<::Physics2DWorld*>(GetPhysics2DWorldPtr()));
    const b2Body& ground = *GetPhysics2DGroundBody();
    EXPECT_EQ(ground.GetType(), b2_staticBody);
    EXPECT_FALSE(ground.IsAwake());
    // Holds only while every test that changes the shared world's gravity puts it back.
    EXPECT_EQ(World().GetGravity(), b2Vec2(0.0f, -9.81f));
    EXPECT_EQ(GetPlayerLoopCallbacks().steps[PlayerLoopSlot::Physics2DSimulation], &Physics2DFixedStepHook);
    EXPECT_EQ(GetPlayerLoopCallbacks().steps[PlayerLoopSlot::Physics2DFrameStep], &Physics2DInterpolationHook);
}

TEST_F(Physics2DWorldScene, AStepWithNoAwakeBodyWritesNoTransform)
{
    GameObject& crate = Make("Crate", Vector3f(0, 5, 0), "Rigidbody2D", "BoxCollider2D");
    // Asleep, the crate leaves the world without an awake body, as the ground body does not count
    // as awake either.
    Get<Rigidbody2D>(crate).SetSleeping(true);
    // Moved behind the body's back: a write-back would put it back at y = 5.
    crate.GetTransform().SetPositionWithoutNotification(Vector3f(7, 7, 7));
    Step();
    EXPECT_EQ(crate.GetTransform().GetPosition(), Vector3f(7, 7, 7));

    // Once awake, the body writes its own pose over the 7s: x returns to 0 and y lands just below
    // 5 after one step of gravity. A 2D body has no z, so that 7 stays.
    Get<Rigidbody2D>(crate).SetSleeping(false);
    Step();
    EXPECT_FLOAT_EQ(crate.GetTransform().GetPosition().x, 0.0f) << "an awake body is written back";
    EXPECT_LT(crate.GetTransform().GetPosition().y, 5.0f);
    EXPECT_EQ(crate.GetTransform().GetPosition().z, 7.0f) << "z is the transform's own";
}

TEST_F(Physics2DWorldScene, InterpolationAndExtrapolationDrawTheBodyBetweenSteps)
{
    struct Case
    {
        int32_t mode;
        // Seconds between the last fixed step and the drawn frame. With steps of 0.02,
        // interpolation uses t = 0.01 / 0.02 = 0.5 in the first case and 1.5, cut to 1, in the
        // second. Extrapolation adds 2 * 0.01 to 0.04.
        double frameAfterStep;
        float expectedX;
    };
    // A kinematic body moving at (2, 0): 0.04 per step of 0.02 s.
    const Case cases[] = {
        {1, 0.01, 0.02f}, // halfway between the previous pose (0) and the current one (0.04)
        {1, 0.03, 0.04f}, // t clamped to 1: the current pose
        {2, 0.01, 0.06f}, // the current pose plus 0.01 s of velocity
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.frameAfterStep);
        GameObject& lift = Make("Lift", Vector3f(0, 0, 0), "Rigidbody2D");
        Rigidbody2D& body = Get<Rigidbody2D>(lift);
        body.SetBodyType(Rigidbody2D::kKinematic);
        body.SetInterpolate(c.mode);
        body.GetBody()->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
        // Two steps: the first enters the interpolation list, the second has a previous pose.
        Step();
        // The body, the transform and the stored current pose all go back to 0, so that the second
        // step runs from 0 to 0.04. The expected values count on exactly these two poses.
        body.GetBody()->SetTransform(b2Vec2(0, 0), 0);
        lift.GetTransform().SetPositionWithoutNotification(Vector3f(0, 0, 0));
        body.CurrentPose().position = Vector3f(0, 0, 0);
        Step();
        ASSERT_NEAR(lift.GetTransform().GetPosition().x, 0.04f, 1e-5f);

        // The frame's time stands c.frameAfterStep after the last fixed step.
        // (The frames right after a reset advance by the nominal step.)
        m_Clock.Set(0.0);
        m_Time->ResetTime();
        m_Time->Update();
        m_Clock.Set(0.02);
        m_Time->Update();
        // Takes the fixed steps that are due without simulating them: the fixed time catches up
        // while the body stays at 0.04.
        while (m_Time->StepFixedTime())
        {
        }
        m_Clock.Set(m_Time->GetFixedTime() + c.frameAfterStep);
        // No StepFixedTime may follow here. In the 0.03 case another step of 0.02 is already due,
        // and taking it would leave only 0.01 after the last step.
        m_Time->Update();
        const double after = m_Time->GetCurTime() - m_Time->GetFixedTime();
        ASSERT_NEAR(after, c.frameAfterStep, 1e-9) << "the time manager's frame";
        Manager().UpdateInterpolation();
        EXPECT_NEAR(lift.GetTransform().GetPosition().x, c.expectedX, 1e-5f);
        // Interpolation moves only the transform; the simulation goes on from the body's own pose.
        EXPECT_NEAR(body.GetBody()->GetPosition().x, 0.04f, 1e-5f) << "the body itself stays";
        // Destroyed in each pass, so that the steps of the next case move one lift only.
        DestroyObjectHighLevel(&lift, false);
    }
}

TEST_F(Physics2DWorldScene, InterpolationSwitchedOnMovesTheBodyOnlyAfterTheNextStep)
{
    GameObject& lift = Make("Lift", Vector3f(0, 0, 0), "Rigidbody2D");
    Rigidbody2D& body = Get<Rigidbody2D>(lift);
    body.SetBodyType(Rigidbody2D::kKinematic);
    body.GetBody()->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
    // This step runs with interpolation still off, so it leaves no previous pose to draw from.
    Step();
    body.SetInterpolate(1);
    const Vector3f written = lift.GetTransform().GetPosition();
    // A place the lift never reaches by itself, which shows whether the interpolation wrote to the
    // transform.
    lift.GetTransform().SetPositionWithoutNotification(Vector3f(9, 9, 0));
    Manager().UpdateInterpolation();
    EXPECT_EQ(lift.GetTransform().GetPosition(), Vector3f(9, 9, 0)) << "no previous pose yet";
    lift.GetTransform().SetPositionWithoutNotification(written);
    // The first step after the switch puts the body on the interpolation list, the second gives it
    // a previous pose.
    Step();
    Step();
    Manager().UpdateInterpolation();
    EXPECT_NE(lift.GetTransform().GetPosition().x, 9.0f);
    EXPECT_TRUE(body.HasPreviousPose());
}

TEST_F(Physics2DWorldScene, ReplacingTheZTwistKeepsTheOtherAxes)
{
    struct Case
    {
        Quaternionf scene;
        float bodyDegrees;
    };
    // The third rotation has both parts negative: it equals (0, 0, 0.5, 0.866), 60 degrees about
    // z, and its sign must not upset the angle. The last one mixes a tilt about y with a twist of
    // 15 degrees, which is replaced by 0.
    const Case cases[] = {
        {WorldAboutAxis(Vector3f(1, 0, 0), 30.0f), 45.0f},
        {WorldAboutAxis(Vector3f(0, 0, 1), 80.0f), -10.0f},
        {Quaternionf(0, 0, -0.5f, -0.8660254f), 90.0f}, // w negative
        {WorldAboutAxis(Vector3f(0, 1, 0), 20.0f) * WorldAboutAxis(Vector3f(0, 0, 1), 15.0f), 0.0f},
    };
    for (const Case& c : cases)
    {
        const Quaternionf result = ReplaceZTwist(c.scene, c.bodyDegrees * 0.017453292f);
        // Angles are compared as plain numbers with no wrap at a full turn, so the rows stay
        // within 90 degrees either way.
        EXPECT_NEAR(ZAngleOfRotation(result), c.bodyDegrees * 0.017453292f, 1e-5f);
        // Taking the twist off both leaves the same swing.
        ExpectSameRotation(ReplaceZTwist(result, 0.0f), ReplaceZTwist(c.scene, 0.0f));
    }

    // The same rule through a real step: a wheel tilted by 30 degrees about x spins about z, and
    // the write-back must keep the tilt.
    GameObject& wheel = Make("Wheel", Vector3f(0, 0, 0), "Rigidbody2D");
    wheel.GetTransform().SetRotation(WorldAboutAxis(Vector3f(1, 0, 0), 30.0f));
    Rigidbody2D& body = Get<Rigidbody2D>(wheel);
    // Without gravity the wheel only turns, by about pi * 0.02 = 0.063 radians or 3.6 degrees in
    // the step.
    body.SetGravityScale(0.0f);
    body.GetBody()->SetAngularVelocity(b2_pi);
    Step();
    const Quaternionf written = wheel.GetTransform().GetRotation();
    EXPECT_NEAR(ZAngleOfRotation(written), body.GetBody()->GetAngle(), 1e-5f);
    ExpectSameRotation(ReplaceZTwist(written, 0.0f), WorldAboutAxis(Vector3f(1, 0, 0), 30.0f));
}

TEST_F(Physics2DWorldScene, UnloadingEverySceneLeavesAnEmptyWorldWithTheSettingsGravity)
{
    Physics2DSettings& settings = *static_cast<Physics2DSettings*>(
        CreateObjectFromClassRecord(FindClassByClassID(Physics2DSettings::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
    settings.SetGravity(Vector2f(0.0f, -3.0f));
    // Put in the table before the world is torn down, because the new world takes its gravity from
    // there.
    SetGameManagerInTable(Physics2DSettings::kManagerTableIndex, &settings);

    Make("Crate", Vector3f(0, 1, 0), "Rigidbody2D", "BoxCollider2D");
    const b2World* before = GetPhysics2DWorldPtr();
    RecreateEmptyWorld();
    EXPECT_EQ(GetPhysics2DWorldPtr(), before) << "a world holding a body stays";

    DestroyWorldAndUnload();
    EXPECT_EQ(World().GetBodyCount(), 1);
    // The gravity tells the new world from the old one, which had -9.81. The address would not do,
    // since an allocator may hand out the same one again.
    EXPECT_EQ(World().GetGravity(), b2Vec2(0.0f, -3.0f)) << "a new world with the settings' gravity";
    EXPECT_EQ(GetPhysics2DGroundBody()->GetType(), b2_staticBody);

    ClearGameManagerFromTable(&settings);
    DestroyObjectHighLevel(&settings, false);
    // The new world stays for the tests that follow, so it gets the default gravity back.
    World().SetGravity(b2Vec2(0.0f, -9.81f));
}

TEST_F(Physics2DWorldScene, AWorldStillHoldingABodyOrAGroundFixtureStaysAfterTheScenesGo)
{
    struct Case
    {
        const char* what;
        const char* first;
        const char* second;
        // Counts the ground body too. A collider without a Rigidbody2D hangs on the ground body,
        // so that case expects 1, and only the fixture shows that the world is in use.
        int32_t bodies;
    };
    const Case cases[] = {
        {"a body", "Rigidbody2D", nullptr, 2},
        {"a collider on the ground body", "BoxCollider2D", nullptr, 1},
        {"a body with a constraint joint", "Rigidbody2D", "BoxCollider2D", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameObject& kept = Make("Kept", Vector3f(0, 1, 0), c.first, c.second);
        // Queried directly and not through Get, which dereferences the result: the second case has
        // no Rigidbody2D. Only the third case freezes x, which gives it the joint; the first
        // passes 0.
        if (Rigidbody2D* body = static_cast<Rigidbody2D*>(kept.QueryComponentByType(Rigidbody2D::GetClassRecordStatic())))
            body->SetConstraints(c.second != nullptr ? Rigidbody2D::kFreezePositionX : 0);
        RecreateEmptyWorld();
        // A world made anew would have made the components let go of their
        // bodies and fixtures.
        EXPECT_EQ(World().GetBodyCount(), c.bodies);
        if (Rigidbody2D* body = static_cast<Rigidbody2D*>(kept.QueryComponentByType(Rigidbody2D::GetClassRecordStatic())))
        {
            ASSERT_NE(body->GetBody(), nullptr);
            // A component left with a body of a discarded world would fail here.
            EXPECT_EQ(body->GetBody()->GetWorld(), &World());
        }
        if (BoxCollider2D* box = static_cast<BoxCollider2D*>(kept.QueryComponentByType(BoxCollider2D::GetClassRecordStatic())))
        {
            EXPECT_EQ(box->GetFixtures().size(), 1u);
        }
        DestroyObjectHighLevel(&kept, false);
        // The joint must go with its object, or the world would not count as empty after the loop.
        EXPECT_EQ(World().GetJointCount(), 0);
    }
    RecreateEmptyWorld();
    EXPECT_EQ(World().GetBodyCount(), 1) << "emptied, the world is made anew";
}

TEST_F(Physics2DWorldScene, ABodyGoneNonFiniteLeavesTheStaticBodiesItTouchedWhereTheyWere)
{
    // The solver moves a static body by its zero inverse mass times the
    // contact impulse, which is NaN once a body in contact has overflowed
    // (found by fuzzing): the ground body then poisoned every later contact.
    GameObject& floor = Make("Floor", Vector3f(0, -0.5f, 0), "BoxCollider2D");
    // The crate fills x from -0.5 to 0.5 and the wall from 0.5 to 1.5, while the floor's top is at
    // y = 0. So the crate touches a static body of its own and, through the floor, the ground
    // body.
    GameObject& wall = Make("Wall", Vector3f(1.0f, 0.5f, 0), "Rigidbody2D", "BoxCollider2D");
    GameObject& crate = Make("Crate", Vector3f(0, 0.5f, 0), "Rigidbody2D", "BoxCollider2D");
    Get<BoxCollider2D>(floor).SetSize(Vector2f(10, 1));
    Get<Rigidbody2D>(wall).SetBodyType(Rigidbody2D::kStatic);
    // An ordinary step first, so that the contacts exist before the crate overflows.
    Step();
    ASSERT_GT(World().GetContactCount(), 0);
    // The gravity of -3e38 still fits a float, but a million times that does not, so the crate's
    // acceleration overflows to infinity.
    Get<Rigidbody2D>(crate).SetGravityScale(1e6f);
    World().SetGravity(b2Vec2(0.0f, -3e38f));
    Step();
    // Put back before the checks, as the world outlives the test and the crate dropped below needs
    // normal gravity.
    World().SetGravity(b2Vec2(0.0f, -9.81f));

    const b2Body& ground = *GetPhysics2DGroundBody();
    EXPECT_EQ(ground.GetPosition(), b2Vec2(0, 0));
    EXPECT_EQ(ground.GetAngle(), 0.0f);
    const b2Body& wallBody = *Get<Rigidbody2D>(wall).GetBody();
    EXPECT_EQ(wallBody.GetPosition(), b2Vec2(1.0f, 0.5f)) << "where its transform holds it";
    EXPECT_EQ(wall.GetTransform().GetPosition(), Vector3f(1.0f, 0.5f, 0));
    const b2Vec2 crateAt = Get<Rigidbody2D>(crate).GetBody()->GetPosition();
    EXPECT_TRUE(std::isfinite(crateAt.x) && std::isfinite(crateAt.y)) << "reset as the step resets any non-finite pose";

    // A new crate dropped on the floor falls and comes to rest on it.
    Get<Rigidbody2D>(crate).SetGravityScale(1.0f);
    GameObject& fresh = Make("Fresh", Vector3f(-3.0f, 2.0f, 0), "Rigidbody2D", "BoxCollider2D");
    // 100 steps are 2 seconds. The fall of 1.5 takes about 0.55 seconds, which leaves the rest for
    // settling at y = 0.5, half the crate's height above the floor.
    for (int i = 0; i < 100; ++i)
        Step();
    EXPECT_NEAR(fresh.GetTransform().GetPosition().y, 0.5f, 0.05f);
    const b2AABB floorBox = Get<BoxCollider2D>(floor).GetFixtures()[0].fixture->GetAABB(0);
    // The floor's top is at 0, and Box2D widens a polygon's box by its radius of 0.01. A ground
    // body gone NaN would show up here even if its pose had been put right, as the proxy keeps its
    // own box.
    EXPECT_NEAR(floorBox.upperBound.y, 0.01f, 1e-3f) << "the floor's proxy is where the floor is";
}
