// The collider base: its class and messages, the box and capsule rules, the
// shape descriptions and the filter words.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Physics/Tests/PhysicsWorldTest.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/LogCapture.h"

using namespace physics_testing;

// Comparing addresses proves that looking up class 56 yields the very record the static accessor
// returns, not an equal copy. The messages are then asked for under the type index of a concrete
// subclass, because the collider base itself is abstract.
TEST(Collider3D, IsAnAbstractClassHandlingItsThreeMessages)
{
    const ClassRecord* record = FindClassByClassID(56);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->className, "Collider");
    EXPECT_TRUE(record->isAbstract);
    EXPECT_EQ(record, &Collider::GetClassRecordStatic());
    for (const MessageIdentifier* message : {&kOnLayersChanged, &kForceRecreateCollider, &kOnTransformChanged})
        EXPECT_TRUE(GetMessageHandler().HasMessageCallback(TestSphereCollider::GetClassRecordStatic().runtimeTypeIndex, *message))
            << message->name;
}

// Follows one warning through its life: the wrong size is set, the shape's creation queues a
// message, and the next simulation step logs it. The extents come out right from the start, since
// half of |-2| is 1, whether or not a shape exists.
TEST_F(PhysicsWorldTest, Collider3DNegativeBoxSizeIsMadePositiveAndWarnedOnceItHasAShape)
{
    GameObject& box = MakeObject("Crate", Vector3f(0, 0, 0));
    TestBoxCollider& collider = AddBox(box, Vector3f(1, -2, 1));
    EXPECT_EQ(BoxCollider::GetGlobalExtents(collider), Vector3f(0.5f, 1, 0.5f));
    EXPECT_TRUE(Manager().GetPendingMessages().IsEmpty()) << "no shape yet";
    Finish(box);
    EXPECT_FALSE(Manager().GetPendingMessages().IsEmpty());
    // The capture has to exist before the first step, because that step writes the warning. The
    // second step shows that an already delivered message is not logged again.
    LogCapture log;
    Manager().Simulate();
    Manager().Simulate();
    EXPECT_EQ(
        LogCapture::Count("BoxColliders does not support negative scale or size.\nThe effective box size has been forced positive and "
                          "is likely to give unexpected collision geometry.\nIf you absolutely need to use negative scaling you can "
                          "use the convex MeshCollider. Scene hierarchy path \"Crate\""),
        1)
        << LogCapture::AllText();
    EXPECT_TRUE(Manager().GetPendingMessages().IsEmpty());
    // Building the shape again with the size still negative must not bring a second warning, so
    // the count stays at 1 after another step.
    collider.Create(nullptr);
    Manager().Simulate();
    EXPECT_EQ(LogCapture::Count("BoxColliders does not support negative scale"), 1) << "logged once";

    // A size of zero still gives a tiny positive extent, so the box never gets a flat side. The
    // comparison is exact, so a change to that smallest value fails here.
    collider.m_Size = Vector3f(0, 0, 0);
    EXPECT_EQ(BoxCollider::GetGlobalExtents(collider).x, 1.1920929e-7f);
}

// The extents hold the scaled radius in x and the whole length of the cylinder between the caps in
// y, not half of it. The axis is 0, 1 or 2 for x, y or z; the height scales along it and the
// radius by the larger of the other two scales.
TEST_F(PhysicsWorldTest, Collider3DCapsuleExtentsFollowItsAxisAndKeepACylinder)
{
    GameObject& holder = MakeObject("Capsule", Vector3f(0, 0, 0));
    holder.GetTransform().SetLocalScale(Vector3f(2, 1, 3));
    auto& capsule = *static_cast<TestCapsuleCollider*>(AddComponentByName(holder, "TestCapsuleCollider", nullptr));
    struct Case
    {
        int32_t direction;
        float radius;
        float height;
        Vector3f expected;
    };
    // Traced for the first row: the radius is 0.5 x 3 = 1.5 and the cylinder 4 x 1 - 2 x 1.5 = 1.
    // In the last row 0.5 - 3 is negative, so the length is held at 1e-5 instead. The z values are
    // fillers that the loop does not compare.
    const Case cases[] = {
        {1, 0.5f, 4.0f, Vector3f(1.5f, 1.0f, 0)},  // radius by max(|sx|, |sz|) = 3
        {0, 0.5f, 4.0f, Vector3f(1.5f, 5.0f, 0)},  // along x: 4 x 2 - 2 x 1.5
        {2, 0.25f, 2.0f, Vector3f(0.5f, 5.0f, 0)}, // along z: 2 x 3 - 2 x 0.5
        {1, 0.5f, 0.5f, Vector3f(1.5f, 1e-5f, 0)}, // shorter than twice its radius
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.direction);
        capsule.m_Direction = c.direction;
        capsule.m_Radius = c.radius;
        capsule.m_Height = c.height;
        const Vector3f extents = CapsuleCollider::GetGlobalExtents(capsule);
        EXPECT_FLOAT_EQ(extents.x, c.expected.x);
        EXPECT_FLOAT_EQ(extents.y, c.expected.y);
    }

    // Back to unit scale, so that the fields can be read as world sizes in the checks below.
    holder.GetTransform().SetLocalScale(Vector3f(1, 1, 1));
    capsule.m_Direction = 1;
    capsule.m_Radius = 0.5f;
    capsule.m_Height = 2.0f;
    Finish(holder);
    // The height is set after the shape exists, so the new value has to reach the kit's geometry
    // as well as the field. With radius 0.5 the cylinder is 5 - 2 x 0.5 = 4 long, and the kit
    // stores half of that.
    CapsuleCollider::SetHeight(capsule, 5.0f);
    physx::PxCapsuleGeometry geometry;
    ASSERT_TRUE(capsule.GetShape()->getCapsuleGeometry(geometry));
    EXPECT_FLOAT_EQ(geometry.halfHeight, 2.0f);

    // Unlike the extents, the described size counts the caps: diameter, full height, diameter,
    // measured along the capsule's own y axis. The direction shows only in the rotation, a quarter
    // turn about z whose quaternion has z = sin 45 degrees. Either sign lays the capsule along x,
    // hence the absolute value.
    ColliderShapeDescription description;
    capsule.m_Direction = 0;
    ASSERT_TRUE(capsule.GetShapeDescription(description));
    EXPECT_EQ(description.kind, ColliderShapeDescription::kCapsule);
    EXPECT_EQ(description.size, Vector3f(1, 5, 1));
    EXPECT_NEAR(std::fabs(description.rotation.z), std::sqrt(0.5f), 1e-5f) << "turned from y to x";
}

// The sphere's centre goes through the transform: x is 1 + 2 x 1 = 3. Its size is the diameter
// scaled by the largest absolute scale, 2 x 0.5 x |-3| = 3, so a mirrored axis still gives a
// positive size.
TEST_F(PhysicsWorldTest, Collider3DDescribesItsShapeAndWritesItsLayerAndIdentity)
{
    GameObject& holder = MakeObject("Holder", Vector3f(1, 2, 3));
    holder.GetTransform().SetLocalScale(Vector3f(2, -3, 1));
    auto& sphere = *static_cast<TestSphereCollider*>(AddComponentByName(holder, "TestSphereCollider", nullptr));
    sphere.m_Radius = 0.5f;
    sphere.m_Center = Vector3f(1, 0, 0);
    ColliderShapeDescription description;
    ASSERT_TRUE(sphere.GetShapeDescription(description));
    EXPECT_EQ(description.kind, ColliderShapeDescription::kSphere);
    EXPECT_EQ(description.position, Vector3f(3, 2, 3));
    EXPECT_EQ(description.size, Vector3f(3, 3, 3));
    EXPECT_EQ(description.mesh, nullptr);

    auto& mesh = *static_cast<TestMeshCollider*>(AddComponentByName(holder, "TestMeshCollider", nullptr));
    EXPECT_FALSE(mesh.GetShapeDescription(description)) << "no mesh";

    TestBoxCollider& box = AddBox(holder, Vector3f(1, 1, 1));
    Finish(holder);
    holder.SetLayer(9);
    // Called directly after the layer is set, so that the filter words read next are rewritten for
    // layer 9.
    box.LayersChanged();
    const physx::PxFilterData simulation = box.GetShape()->getSimulationFilterData();
    const physx::PxFilterData query = box.GetShape()->getQueryFilterData();
    EXPECT_EQ(simulation.word0, kTestReportFlags | 9);
    // The collider's address is split over two 32-bit words, the low half in word1 and the high
    // half in word3. Word3 is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. An address 0x00007F1234567890 would be stored as 0x34567890 and 0x00007F12.
    const uint64_t identity = uint64_t(simulation.word1) | uint64_t(simulation.word3) << 32;
    EXPECT_EQ(identity, reinterpret_cast<uintptr_t>(&box));
    EXPECT_EQ(query.word0, simulation.word0);
    EXPECT_EQ(query.word1, simulation.word1);
    EXPECT_EQ(query.word3, simulation.word3);
}
