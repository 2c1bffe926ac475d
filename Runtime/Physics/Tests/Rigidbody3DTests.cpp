// Rigid-body operations: constraints after a step, direct pose and velocity
// changes, kinematic moves and the mass distribution.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Physics/Tests/PhysicsWorldTest.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/LogCapture.h"

using namespace physics_testing;

// The cases sit on both sides of the tolerance, and the failure message prints the four components
// so that the failing row can be told from the others.
TEST(Rigidbody3D, AQuaternionWithinAHundredthOfUnitLengthIsValid)
{
    struct Case
    {
        Quaternionf q;
        bool valid;
    };
    // Lengths 0.995 and 1.005 pass and 1.02 fails. The last row has length 1 (0.36 + 0.64) with a
    // real rotation in it, and the NaN and infinity rows show that a non-finite component is
    // refused wherever it stands.
    const Case cases[] = {{Quaternionf(0, 0, 0, 1.005f), true},    {Quaternionf(0, 0, 0, 1.02f), false},
                          {Quaternionf(0, 0, 0, 0.995f), true},    {Quaternionf(0, NAN, 0, 1), false},
                          {Quaternionf(0, 0, INFINITY, 1), false}, {Quaternionf(0.6f, 0, 0, 0.8f), true}};
    for (const Case& c : cases)
        EXPECT_EQ(IsValidQuaternion(c.q), c.valid) << c.q.x << " " << c.q.y << " " << c.q.z << " " << c.q.w;
}

TEST_F(PhysicsWorldTest, Rigidbody3DRefusesANonUnitRotationAndMarksAnInterpolatedBodyTeleported)
{
    GameObject& box = MakeObject("Box", Vector3f(0, 10, 0));
    AddBox(box, Vector3f(1, 1, 1));
    // The interpolation entry read below needs a body made with kInterpolate; AddBody's default is
    // kNoInterpolation.
    TestRigidbody& body = AddBody(box, 1.0f, Rigidbody::kInterpolate);
    Finish(box);
    {
        LogCapture log;
        // A length of 1.02 is out of tolerance, so one message is logged and the actor keeps its
        // identity rotation.
        body.SetRotation(Quaternionf(0, 0, 0, 1.02f));
        EXPECT_EQ(LogCapture::Count("Rotation quaternions must be unit length."), 1);
        EXPECT_EQ(body.GetActor()->getGlobalPose().q.w, 1.0f);
    }
    Frame(0.0);
    Frame(0.02);
    body.SetPosition(Vector3f(4, 4, 4));
    EXPECT_TRUE(body.GetInterpolationEntry()->teleported);
    // Read after SetPosition, so the check is that interpolation leaves the transform alone, while
    // the body's state already holds (4, 4, 4).
    const Vector3f before = box.GetTransform().GetPosition();
    SetTimeSinceFixedStep(0.01);
    EXPECT_EQ(box.GetTransform().GetPosition(), before) << "the next interpolation leaves it";
    EXPECT_EQ(body.GetState().position, Vector3f(4, 4, 4));
    // 1.005 is close enough to be accepted, but it is normalised before it is stored, hence w 1
    // and not 1.005.
    body.SetRotation(Quaternionf(0, 0, 0, 1.005f));
    EXPECT_NEAR(body.GetState().rotation.w, 1.0f, 1e-6f) << "stored unit length";
}

TEST_F(PhysicsWorldTest, Rigidbody3DFrozenHeightKeepsTheCentreOfMassAtTheTransformAndNoVerticalVelocity)
{
    GameObject& box = MakeObject("Box", Vector3f(0, 10, 0));
    AddBox(box, Vector3f(1, 1, 1));
    TestRigidbody& body = AddBody(box);
    Finish(box);
    // The constraints come before the velocities because the two setters below drop the components
    // that are frozen at that moment.
    body.SetConstraintsField(Rigidbody::kFreezePositionY | Rigidbody::kFreezeRotationZ);
    body.SetVelocity(Vector3f(1, 5, 0));
    EXPECT_EQ(body.GetState().velocity, Vector3f(1, 0, 0)) << "the frozen axis is zeroed";
    body.SetAngularVelocity(Vector3f(1, 1, 1));
    EXPECT_EQ(body.GetState().angularVelocity, Vector3f(1, 1, 0));
    for (int step = 0; step < 10; ++step)
    {
        Manager().Simulate();
        // The body still turns about x and y, so its centre of mass is taken to world space
        // through the current pose before its height is compared.
        const physx::PxTransform pose = body.GetActor()->getGlobalPose();
        EXPECT_NEAR(pose.transform(body.GetActor()->getCMassLocalPose().p).y, 10.0f, 1e-5f);
        EXPECT_EQ(body.GetActor()->getLinearVelocity().y, 0.0f);
        EXPECT_EQ(body.GetActor()->getMassSpaceInertiaTensor().z, 0.0f) << "infinite inertia about z";
    }
    EXPECT_NEAR(box.GetTransform().GetPosition().y, 10.0f, 1e-5f);
    // x is free, so the velocity of 1 must have carried the box; without this a body that never
    // moved would pass.
    EXPECT_GT(box.GetTransform().GetPosition().x, 0.1f);
}

TEST_F(PhysicsWorldTest, Rigidbody3DMovesAKinematicBodyOnlyWithTheTargetByteAndKeepsExplicitMass)
{
    GameObject& box = MakeObject("Box", Vector3f(0, 0, 0));
    AddBox(box, Vector3f(1, 1, 1));
    TestRigidbody& body = AddBody(box, 2.0f);
    Finish(box);
    // PhysX takes a kinematic target only on an actor with this flag, and the component has its
    // own field, so the test sets both.
    body.GetActor()->setRigidBodyFlag(physx::PxRigidBodyFlag::eKINEMATIC, true);
    body.SetKinematicField(true);
    physx::PxTransform target;
    body.MoveKinematicPosition(Vector3f(1, 2, 3));
    EXPECT_FALSE(body.GetActor()->getKinematicTarget(target)) << "no target byte, no move";
    body.SetKinematicTargetField(true);
    // Set by hand so that the check below can see SetPosition clear it.
    body.SetStepFlags(Rigidbody::kSkipWriteBack);
    body.SetPosition(Vector3f(1, 2, 3));
    ASSERT_TRUE(body.GetActor()->getKinematicTarget(target));
    EXPECT_EQ(target.p, physx::PxVec3(1, 2, 3));
    EXPECT_EQ(body.GetStepFlags() & Rigidbody::kSkipWriteBack, 0);
    // A half turn about y; only the rotation of the pending target changes.
    body.MoveKinematicRotation(Quaternionf(0, 1, 0, 0));
    ASSERT_TRUE(body.GetActor()->getKinematicTarget(target));
    EXPECT_EQ(target.p, physx::PxVec3(1, 2, 3)) << "from the current target";
    EXPECT_EQ(target.q.y, 1.0f);
    body.UpdateMassDistribution();
    EXPECT_EQ(body.GetActor()->getMass(), 2.0f);

    // A dynamic body keeps an explicit centre of mass or inertia tensor through a geometry change.
    GameObject& other = MakeObject("Other", Vector3f(0, 0, 5));
    TestBoxCollider& shape = AddBox(other, Vector3f(1, 1, 1));
    TestRigidbody& dynamic = AddBody(other, 3.0f);
    Finish(other);
    dynamic.SetExplicitCenterOfMass(Vector3f(0, 0.25f, 0));
    // The box grows from volume 1 to 8. A centre worked out from it would be 0, not 0.25, and a
    // mass from a fixed density would not stay 3.
    shape.m_Size = Vector3f(2, 2, 2);
    shape.Create(&dynamic);
    dynamic.UpdateMassDistribution();
    EXPECT_EQ(dynamic.GetActor()->getCMassLocalPose().p, physx::PxVec3(0, 0.25f, 0));
    EXPECT_EQ(dynamic.GetActor()->getMass(), 3.0f);

    GameObject& third = MakeObject("Third", Vector3f(0, 0, 9));
    AddBox(third, Vector3f(1, 1, 1));
    TestRigidbody& inertial = AddBody(third, 3.0f);
    Finish(third);
    // A unit cube of mass 3 has three equal moments of 0.5, so 5, 6 and 7 can only come from the
    // explicit tensor.
    inertial.SetExplicitInertiaTensor(Vector3f(5, 6, 7));
    inertial.UpdateMassDistribution();
    EXPECT_EQ(inertial.GetActor()->getMassSpaceInertiaTensor(), physx::PxVec3(5, 6, 7));
}
