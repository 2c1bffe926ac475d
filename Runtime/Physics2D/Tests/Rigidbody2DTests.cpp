// The rigid body: script moves for one step, its mass rules, its repairs and
// conversions, constraints, transform changes and its clean-up.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Physics2D/Fuzz/Physics2DStoredForms.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/LogRecorder.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
// Sends the stored form through a stream and its own type tree, so old versions are converted as
// the values are read. It does not awake the body; a test that looks at the library body must call
// AwakeAfterLoad itself.
void ReadStoredBody(Rigidbody2DStoredForm stored, Rigidbody2D& into)
{
    TypeTree tree;
    BuildObjectTypeTree(stored, "Rigidbody2D", tree, 0);
    MemoryStream stream;
    stream.Write(stored);
    stream.ConvertingRead(into, tree, kTransferSkipGameObjectReference);
    into.CheckConsistency();
}

// Reads the library body and not the transform, so it needs a body that exists, which an inactive
// object does not have.
float BodyX(const Rigidbody2D& body)
{
    return body.GetBody()->GetPosition().x;
}
} // namespace

using Rigidbody2DScene = Physics2DSceneTest;

TEST_F(Rigidbody2DScene, AKinematicMoveIsExactWithinTheLibrarysLimitPerStep)
{
    struct Case
    {
        float target;
        // The place after one step: 3.0 is cut to 2.0, while 1.9 is still reached in full.
        float reached;
    };
    // The library keeps its compiled limit of 2 units per step.
    const Case cases[] = {{0.06f, 0.06f}, {1.9f, 1.9f}, {3.0f, 2.0f}};
    for (const Case& c : cases)
    {
        // Lifts of earlier cases stay in the scene at the same spot, but the library lets no two
        // kinematic bodies collide.
        GameObject& lift = Make("Lift", Vector3f(0, 0, 0), "Rigidbody2D", "BoxCollider2D");
        Rigidbody2D& body = Get<Rigidbody2D>(lift);
        body.SetBodyType(Rigidbody2D::kKinematic);
        body.MovePosition(Vector2f(c.target, 0.0f));
        Step();
        EXPECT_NEAR(BodyX(body), c.reached, 1e-5f) << c.target;
        EXPECT_NEAR(lift.GetTransform().GetPosition().x, c.reached, 1e-5f);
        EXPECT_EQ(body.GetBody()->GetLinearVelocity(), b2Vec2(0, 0)) << "the velocity from before the move";
        // A second step shows that the velocity which carried the move is gone; if it remained,
        // the body would travel on past the target.
        Step();
        EXPECT_NEAR(BodyX(body), c.reached, 1e-5f) << "it stops at the target";
    }
}

TEST_F(Rigidbody2DScene, TwoMovesBeforeOneStepGoToTheSecondAndKeepTheFirstsSavedVelocity)
{
    GameObject& lift = Make("Lift", Vector3f(0, 0, 0), "Rigidbody2D");
    Rigidbody2D& body = Get<Rigidbody2D>(lift);
    body.SetBodyType(Rigidbody2D::kKinematic);
    // Set straight on the library body before any move, so there is a velocity other than zero to
    // save and give back.
    body.GetBody()->SetLinearVelocity(b2Vec2(0.5f, 0.0f));
    body.MovePosition(Vector2f(1.0f, 0.0f));
    // The first move has already put its own velocity on the body. Saving again here would store
    // that one and lose the 0.5.
    body.MovePosition(Vector2f(0.2f, 0.4f));
    EXPECT_EQ(body.GetLinearVelocity(), Vector2f(0.5f, 0.0f)) << "the saved velocity while the move is pending";
    Step();
    // The second target is measured from the place where the body still is, the origin, so nothing
    // of the first move's 1.0 is left.
    EXPECT_NEAR(BodyX(body), 0.2f, 1e-5f);
    EXPECT_NEAR(body.GetBody()->GetPosition().y, 0.4f, 1e-5f);
    EXPECT_EQ(body.GetBody()->GetLinearVelocity(), b2Vec2(0.5f, 0.0f));
}

TEST_F(Rigidbody2DScene, TheDragIsZeroForTheMoveAndRestoredAfterTheStep)
{
    GameObject& crate = Make("Crate", Vector3f(0, 0, 0), "Rigidbody2D", "BoxCollider2D");
    Rigidbody2D& body = Get<Rigidbody2D>(crate);
    body.SetLinearDrag(3.0f);
    body.MovePosition(Vector2f(0.1f, 0.0f));
    // Damping would slow the body during the step and leave it short of its target, so it has to
    // be zero while the move is pending.
    EXPECT_EQ(body.GetBody()->GetLinearDamping(), 0.0f);
    Step();
    EXPECT_EQ(body.GetBody()->GetLinearDamping(), 3.0f);
    EXPECT_NEAR(BodyX(body), 0.1f, 1e-4f) << "a dynamic body feels gravity only along y";
}

TEST_F(Rigidbody2DScene, MoveRotationWrapsTheTurnAndLeavesAFixedRotationAlone)
{
    GameObject& wheel = Make("Wheel", Vector3f(0, 0, 0), "Rigidbody2D", "CircleCollider2D");
    Rigidbody2D& body = Get<Rigidbody2D>(wheel);
    body.SetGravityScale(0.0f);
    // 370 degrees from an angle of 0 is the same pose as 10 degrees, so the body makes the short
    // turn and its stored angle gains no full circle.
    body.MoveRotation(370.0f);
    Step();
    EXPECT_NEAR(body.GetBody()->GetAngle(), 10.0f * 0.017453292f, 1e-5f) << "10 degrees, not 370";
    // The angular drag, never set by this test, must be back on the body after the step.
    EXPECT_FLOAT_EQ(body.GetBody()->GetAngularDamping(), 0.05f);

    body.SetConstraints(Rigidbody2D::kFreezeRotation);
    // Clears any spin left over, so the zero expected below can only fail through MoveRotation
    // itself.
    body.GetBody()->SetAngularVelocity(0.0f);
    body.MoveRotation(90.0f);
    EXPECT_EQ(body.GetBody()->GetAngularVelocity(), 0.0f);
    // The damping has gone from 0.05 to 0 although the frozen body gets no turn.
    EXPECT_EQ(body.GetBody()->GetAngularDamping(), 0.0f);
    Step();
    EXPECT_NEAR(body.GetBody()->GetAngle(), 10.0f * 0.017453292f, 1e-5f);
}

TEST_F(Rigidbody2DScene, MisuseIsAWarningThatChangesNothing)
{
    GameObject& floor = Make("Floor", Vector3f(0, 0, 0), "Rigidbody2D", "BoxCollider2D");
    Rigidbody2D& body = Get<Rigidbody2D>(floor);
    body.SetBodyType(Rigidbody2D::kStatic);
    LogRecorder log;
    body.MovePosition(Vector2f(5, 0));
    body.MoveRotation(45.0f);
    Step();
    EXPECT_EQ(body.GetBody()->GetPosition(), b2Vec2(0, 0));
    EXPECT_EQ(body.GetBody()->GetAngle(), 0.0f);
    body.SetUseAutoMass(true);
    // Read after auto-mass is on, so it is the computed mass that the refused SetMass must leave
    // in place.
    const float mass = body.GetMass();
    body.SetMass(5.0f);
    EXPECT_EQ(body.GetMass(), mass);
    // Exactly one warning per call: the step after the two refused moves must not repeat them.
    EXPECT_EQ(log.CountContaining("Cannot use 'MovePosition' on a static body.", kLogTypeWarning), 1);
    EXPECT_EQ(log.CountContaining("Cannot use 'MoveRotation' on a static body.", kLogTypeWarning), 1);
    EXPECT_EQ(log.CountContaining("Mass cannot be set on the rigid-body when it is using auto-mass.", kLogTypeWarning), 1);
}

TEST_F(Rigidbody2DScene, AutoMassWithoutDensityGivesOne)
{
    GameObject& crate = Make("Crate", Vector3f(0, 0, 0), "Rigidbody2D", "BoxCollider2D");
    Rigidbody2D& body = Get<Rigidbody2D>(crate);
    body.SetUseAutoMass(true);
    EXPECT_FLOAT_EQ(body.GetMass(), 1.0f) << "a unit box of density 1";
    Get<BoxCollider2D>(crate).SetDensity(4.0f);
    EXPECT_FLOAT_EQ(body.GetMass(), 4.0f);
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 4.0f);
    // No density would give a mass of 0, and the body reports 1 instead.
    Get<BoxCollider2D>(crate).SetDensity(0.0f);
    EXPECT_FLOAT_EQ(body.GetMass(), 1.0f);
    // The density goes back up first, so that the 1 expected next can only come from the trigger;
    // a solid box would give 2.
    Get<BoxCollider2D>(crate).SetDensity(2.0f);
    Get<BoxCollider2D>(crate).SetIsTrigger(true);
    EXPECT_FLOAT_EQ(body.GetMass(), 1.0f) << "triggers carry no mass";
}

TEST_F(Rigidbody2DScene, StoredValuesAreRepairedAndConverted)
{
    struct Case
    {
        Rigidbody2DStoredForm stored;
        float mass;
        float gravityScale;
        int32_t sleepMode;
        int32_t bodyType;
        int32_t constraints;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Out-of-range masses are clamped to 1e-4 and 1e6, gravity scales to -1e6, and NaN becomes 1.
    // Sleep mode 7 turns into 1 and body type 9 into 0. In version 1 the first flag alone decides
    // constraint bit 4: set, it joins the stored 1; clear, it drops a stored 4. The second flag
    // makes body type 1 in version 3 and is ignored in version 4.
    const Case cases[] = {
        {{4, 0, 0.0f, 1.0f, 1, 0, false, false}, 1e-4f, 1.0f, 1, 0, 0},   {{4, 0, 5e6f, -2e6f, 7, 0, false, false}, 1e6f, -1e6f, 1, 0, 0},
        {{4, 3, nan, nan, 1, 0, false, false}, 1.0f, 1.0f, 1, 3, 0},      {{4, 9, 1.0f, 1.0f, 1, 0, false, false}, 1.0f, 1.0f, 1, 0, 0},
        {{1, 0, 1.0f, 1.0f, 1, 1, true, false}, 1.0f, 1.0f, 1, 0, 1 | 4}, {{1, 0, 1.0f, 1.0f, 1, 4, false, false}, 1.0f, 1.0f, 1, 0, 0},
        {{3, 0, 1.0f, 1.0f, 1, 0, false, true}, 1.0f, 1.0f, 1, 1, 0},     {{4, 0, 1.0f, 1.0f, 1, 0, false, true}, 1.0f, 1.0f, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.stored.version << " body type " << c.stored.m_BodyType);
        GameObject& holder = Make("Body", Vector3f(0, 0, 0), "Rigidbody2D");
        Rigidbody2D& body = Get<Rigidbody2D>(holder);
        ReadStoredBody(c.stored, body);
        EXPECT_EQ(body.GetMass(), c.mass);
        EXPECT_EQ(body.GetGravityScale(), c.gravityScale);
        EXPECT_EQ(body.GetSleepMode(), c.sleepMode);
        EXPECT_EQ(body.GetBodyType(), c.bodyType);
        EXPECT_EQ(body.GetConstraints(), c.constraints);
        // The values above are the component's own. The library body is looked at only after this
        // call.
        body.AwakeAfterLoad(kDefaultAwakeFromLoad);
        if (c.bodyType == 3)
        {
            EXPECT_EQ(body.GetBody()->GetType(), b2_staticBody) << "type 3 makes a static library body";
        }
    }
}

TEST_F(Rigidbody2DScene, FrozenPositionsHoldTheBodyAndAFrozenRotationFixesIt)
{
    GameObject& crate = Make("Crate", Vector3f(0, 3, 0), "Rigidbody2D", "BoxCollider2D");
    Rigidbody2D& body = Get<Rigidbody2D>(crate);
    body.SetConstraints(Rigidbody2D::kFreezePositionX | Rigidbody2D::kFreezePositionY);
    // Each frozen axis has a joint of its own, index 0 for x and 1 for y.
    ASSERT_NE(body.GetConstraintJoint(0), nullptr);
    ASSERT_NE(body.GetConstraintJoint(1), nullptr);
    body.AddForce(Vector2f(3.0f, 2.0f), 1);
    body.GetBody()->SetAngularVelocity(1.0f);
    // Twenty steps give the push time to show. The joints may yield a little, hence the tolerance
    // of 0.01, and the free rotation must pass 0.1 radians.
    for (int i = 0; i < 20; ++i)
        Step();
    EXPECT_NEAR(BodyX(body), 0.0f, 0.01f);
    EXPECT_NEAR(body.GetBody()->GetPosition().y, 3.0f, 0.01f);
    EXPECT_GT(std::fabs(body.GetBody()->GetAngle()), 0.1f) << "it still turns";

    body.SetConstraints(Rigidbody2D::kFreezePositionX | Rigidbody2D::kFreezePositionY | Rigidbody2D::kFreezeRotation);
    EXPECT_TRUE(body.GetBody()->IsFixedRotation());
    EXPECT_EQ(body.GetBody()->GetAngularVelocity(), 0.0f);
    const float angle = body.GetBody()->GetAngle();
    // A body with fixed rotation has no inverse inertia in the library, so neither the impulse nor
    // the torque can turn it and the angle can be compared exactly.
    body.GetBody()->ApplyAngularImpulse(5.0f, true);
    body.GetBody()->ApplyTorque(5.0f, true);
    Step();
    EXPECT_EQ(body.GetBody()->GetAngle(), angle);
    body.SetConstraints(0);
    EXPECT_EQ(body.GetConstraintJoint(0), nullptr);
    EXPECT_EQ(World().GetJointCount(), 0);
}

TEST_F(Rigidbody2DScene, AScriptMovedTransformTeleportsAndCancelsAPendingMove)
{
    GameObject& crate = Make("Crate", Vector3f(0, 0, 0), "Rigidbody2D", "BoxCollider2D");
    Rigidbody2D& body = Get<Rigidbody2D>(crate);
    body.SetGravityScale(0.0f);
    body.MovePosition(Vector2f(1, 0));
    // The teleport happens inside this call, before any step, and must also drop the move towards
    // x = 1; otherwise the next step would carry the body off again.
    crate.GetTransform().SetPosition(Vector3f(-4, 2, 0));
    EXPECT_EQ(body.GetBody()->GetPosition(), b2Vec2(-4, 2));
    EXPECT_FALSE(body.IsMovePositionPending());
    Step();
    EXPECT_EQ(body.GetBody()->GetPosition(), b2Vec2(-4, 2)) << "the move was cancelled";

    // Bit 0x20 by hand: the transforms never send it.
    crate.GetTransform().SetPositionWithoutNotification(Vector3f(-3, 2, 0));
    // The silent write has left the body at x = -4, so this call alone brings it the change. The
    // body then travels to -3 during the step.
    body.TransformChanged(0x20 | 1);
    EXPECT_TRUE(body.IsMovePositionPending()) << "a move instead of a teleport";
    Step();
    EXPECT_NEAR(BodyX(body), -3.0f, 1e-5f);
}

TEST_F(Rigidbody2DScene, AnInterpolatedReSetWithinTheToleranceDoesNotTeleport)
{
    GameObject& crate = Make("Crate", Vector3f(0, 0, 0), "Rigidbody2D");
    Rigidbody2D& body = Get<Rigidbody2D>(crate);
    body.SetGravityScale(0.0f);
    body.SetInterpolate(1);
    body.GetBody()->SetLinearVelocity(b2Vec2(1, 0));
    // The steps give the body a previous pose to interpolate from, which the assertion below
    // requires.
    Step();
    Step();
    ASSERT_TRUE(body.HasPreviousPose());
    // The body's place and the transform's are read separately, because under interpolation the
    // transform may show a point between two poses.
    const b2Vec2 before = body.GetBody()->GetPosition();
    const Vector3f written = crate.GetTransform().GetPosition();
    // 5e-5 from the value last written counts as the same place, so the body keeps its exact
    // position; a full unit moves it.
    crate.GetTransform().SetPosition(Vector3f(written.x + 5e-5f, written.y, 0));
    EXPECT_EQ(body.GetBody()->GetPosition(), before);
    crate.GetTransform().SetPosition(Vector3f(written.x + 1.0f, written.y, 0));
    EXPECT_NEAR(body.GetBody()->GetPosition().x, before.x + 1.0f, 1e-5f);
}

TEST_F(Rigidbody2DScene, RemovingTheComponentKeepsTheCollidersWhileDeactivatingDropsThem)
{
    GameObject& crate = Make("Crate", Vector3f(0, 2, 0), "Rigidbody2D", "BoxCollider2D");
    // Gives the body a joint, so the count of 0 below shows that the joint goes when the component
    // is removed.
    Get<Rigidbody2D>(crate).SetConstraints(Rigidbody2D::kFreezePositionX);
    BoxCollider2D& box = Get<BoxCollider2D>(crate);
    DestroyObjectHighLevel(&Get<Rigidbody2D>(crate), false);
    EXPECT_EQ(World().GetJointCount(), 0);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    // The box survives without its rigid body: its fixture is made again on the shared ground
    // body.
    EXPECT_EQ(box.GetFixtures()[0].fixture->GetBody(), GetPhysics2DGroundBody());

    GameObject& other = Make("Other", Vector3f(0, 2, 0), "Rigidbody2D", "BoxCollider2D");
    other.SetActive(false);
    EXPECT_TRUE(Get<BoxCollider2D>(other).GetFixtures().empty());
    EXPECT_EQ(Get<Rigidbody2D>(other).GetBody(), nullptr);
    other.SetActive(true);
    ASSERT_NE(Get<Rigidbody2D>(other).GetBody(), nullptr) << "a new body on activation";
    // The new fixture must hang on the new body. Had the collider come back before it, the fixture
    // could sit on the ground body instead.
    EXPECT_EQ(Get<BoxCollider2D>(other).GetFixtures()[0].fixture->GetBody(), Get<Rigidbody2D>(other).GetBody());
}

TEST_F(Rigidbody2DScene, RootMotionMovesAKinematicBodyAndIsConsumed)
{
    GameObject& lift = Make("Lift", Vector3f(1, 1, 0), "Rigidbody2D");
    Rigidbody2D& body = Get<Rigidbody2D>(lift);
    body.SetBodyType(Rigidbody2D::kKinematic);
    RootMotionData motion;
    // The z part has no meaning in the plane and must be ignored. The rotation below is 90 degrees
    // about z, as 0.7071068 is the sine and cosine of 45 degrees.
    motion.deltaPosition = Vector3f(0.5f, -0.25f, 3.0f);
    motion.targetRotation = Quaternionf(0, 0, 0.7071068f, 0.7071068f);
    MessageData data;
    // The message carries a pointer to the record, not a copy, so the receiver can set didApply
    // where the test and later receivers see it.
    data.SetData<RootMotionData*>(&motion, &PseudoTypes::RootMotionData);
    lift.SendMessage(kOnAnimatorMoveBuiltin, data);
    EXPECT_TRUE(motion.didApply);
    // No step is run: the body is at 1 + 0.5 = 1.5 as soon as the message returns.
    EXPECT_NEAR(BodyX(body), 1.5f, 1e-5f);
    EXPECT_NEAR(body.GetBody()->GetPosition().y, 0.75f, 1e-5f);
    EXPECT_NEAR(body.GetBody()->GetAngle(), 0.5f * b2_pi, 1e-5f);
    // The same record goes out again with didApply set; if that were ignored, the body would move
    // on to 2.0.
    lift.SendMessage(kOnAnimatorMoveBuiltin, data);
    EXPECT_NEAR(BodyX(body), 1.5f, 1e-5f) << "a consumed record moves nothing";
}
