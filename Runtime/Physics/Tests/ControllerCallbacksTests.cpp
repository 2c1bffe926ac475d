// The character controllers' filter and hit report, over test controllers
// whose actors are test bodies.

#include <gtest/gtest.h>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Physics/ControllerCallbacks.h"
#include "Runtime/Physics/Tests/PhysicsWorldTest.h"

using namespace physics_testing;

namespace
{
class TestController : public physx::PxController
{
public:
    explicit TestController(TestRigidbody& body) : m_Body(body) {}
    ~TestController() override = default;
    physx::PxRigidDynamic* getActor() const override { return m_Body.GetActor(); }
    void* getUserData() const override { return &m_Body; }

private:
    TestRigidbody& m_Body;
};

TestRigidbody& MakeControllerBody(const char* name, uint32_t layer, const Vector3f& position)
{
    GameObject& holder = MakeObject(name, position);
    holder.SetLayer(layer);
    AddBox(holder, Vector3f(1, 1, 1));
    TestRigidbody& body = AddBody(holder);
    Finish(holder);
    return body;
}
} // namespace

TEST_F(PhysicsWorldTest, ControllerCallbacksFilterFollowsTheLayerMatrixWordFirst)
{
    TestController a(MakeControllerBody("A", 8, Vector3f(0, 0, 0)));
    TestController b(MakeControllerBody("B", 9, Vector3f(3, 0, 0)));
    TestController c(MakeControllerBody("C", 8, Vector3f(6, 0, 0)));
    std::vector<uint32_t>& matrix = Manager().GetLayerCollisionMatrix();
    ASSERT_GE(matrix.size(), 32u);
    const std::vector<uint32_t> saved = matrix;
    ControllerFilterCallback& filter = GetControllerFilterCallback();
    EXPECT_TRUE(filter.filter(a, b));
    EXPECT_TRUE(filter.filter(a, c));
    matrix[8] &= ~(1u << 9);
    EXPECT_FALSE(filter.filter(a, b)) << "bit 9 of word 8 clear";
    EXPECT_TRUE(filter.filter(a, c));
    matrix[8] |= 1u << 9;
    matrix[9] &= ~(1u << 8);
    EXPECT_TRUE(filter.filter(a, b)) << "only word A is read first";
    EXPECT_FALSE(filter.filter(b, a));
    matrix = saved;
}

TEST_F(PhysicsWorldTest, ControllerCallbacksRecordHitsOnlyForAReceiverWithTheKitsDoublePosition)
{
    TestRigidbody& silentBody = MakeControllerBody("Silent", 0, Vector3f(0, 0, 0));
    TestRigidbody& listeningBody = MakeControllerBody("Listening", 0, Vector3f(3, 0, 0));
    AddStayRecorder(listeningBody.GetGameObject());
    TestController silent(silentBody);
    TestController listening(listeningBody);
    GameObject& wall = MakeObject("Wall", Vector3f(0, 0, 5));
    TestBoxCollider& wallBox = AddBox(wall, Vector3f(1, 1, 1));
    Finish(wall);

    ControllerHitReport& report = GetControllerHitReport();
    report.GetHits().clear();
    physx::PxControllerShapeHit shapeHit;
    shapeHit.controller = &silent;
    shapeHit.shape = wallBox.GetShape();
    shapeHit.worldPos = physx::PxExtendedVec3(1.5, 2.25, 100000.0625);
    shapeHit.worldNormal = physx::PxVec3(0, 0, -1);
    shapeHit.dir = physx::PxVec3(0, 0, 1);
    shapeHit.length = 0.75f;
    report.onShapeHit(shapeHit);
    EXPECT_TRUE(report.GetHits().empty()) << "no \"OnControllerColliderHit\" receiver";

    shapeHit.controller = &listening;
    report.onShapeHit(shapeHit);
    physx::PxControllersHit controllerHit;
    controllerHit.controller = &listening;
    controllerHit.other = &silent;
    controllerHit.worldPos = physx::PxExtendedVec3(-1.0, 0.5, 0.0);
    report.onControllerHit(controllerHit);
    report.onObstacleHit(physx::PxControllerObstacleHit());
    ASSERT_EQ(report.GetHits().size(), 2u);
    const ControllerHitRecord& first = report.GetHits()[0];
    EXPECT_EQ(first.other, &wallBox);
    EXPECT_EQ(first.point, Vector3f(1.5f, 2.25f, static_cast<float>(100000.0625)));
    EXPECT_EQ(first.normal, Vector3f(0, 0, -1));
    EXPECT_EQ(first.moveDirection, Vector3f(0, 0, 1));
    EXPECT_EQ(first.moveLength, 0.75f);
    EXPECT_EQ(report.GetHits()[1].other, &silentBody);
    EXPECT_EQ(report.GetHits()[1].point, Vector3f(-1.0f, 0.5f, 0.0f));
    report.GetHits().clear();
}
