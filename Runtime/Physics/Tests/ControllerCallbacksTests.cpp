// The character controllers' filter and hit report, over test controllers
// whose actors are test bodies.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Physics/ControllerCallbacks.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Tests/PhysicsWorldTest.h"

using namespace physics_testing;

namespace
{
// A controller reduced to its actor and its user data, both taken from a test body. It keeps only
// a reference, so the body has to outlive it.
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

// Makes a finished object with a unit box and a body on the given layer. The layer is set before
// Finish, and the box is handed out only when the caller passes a place for it.
TestRigidbody& MakeControllerBody(const char* name, uint32_t layer, const Vector3f& position, TestBoxCollider** box = nullptr)
{
    GameObject& holder = MakeObject(name, position);
    holder.SetLayer(layer);
    TestBoxCollider& made = AddBox(holder, Vector3f(1, 1, 1));
    TestRigidbody& body = AddBody(holder);
    Finish(holder);
    if (box != nullptr)
        *box = &made;
    return body;
}

// Ignore lists by collider identity. They sit at file scope because the lookup is a plain function
// that receives nothing but the identity, so a test has to clear them when it is done.
std::map<uint64_t, std::vector<uint64_t>> s_ControllerIgnoreLists;

// Null stands for a collider without a list. The pointer leads into the map and is good only until
// that entry is erased.
const std::vector<uint64_t>* ControllerIgnoreList(uint64_t identity)
{
    auto found = s_ControllerIgnoreLists.find(identity);
    return found != s_ControllerIgnoreLists.end() ? &found->second : nullptr;
}
} // namespace

// The matrix has one word per layer, with one bit for each other layer. The filter reads the word
// of its first argument, so the order of the controllers matters: with bit 8 of word 9 clear, (a,
// b) passes on word 8 while (b, a) is refused.
TEST_F(PhysicsWorldTest, ControllerCallbacksFilterFollowsTheLayerMatrixWordFirst)
{
    TestController a(MakeControllerBody("A", 8, Vector3f(0, 0, 0)));
    TestController b(MakeControllerBody("B", 9, Vector3f(3, 0, 0)));
    TestController c(MakeControllerBody("C", 8, Vector3f(6, 0, 0)));
    std::vector<uint32_t>& matrix = Manager().GetLayerCollisionMatrix();
    ASSERT_GE(matrix.size(), 32u);
    // The matrix is a reference to the manager's own data, so this copy is needed to put it back
    // for later tests.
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

// The layer bit decides first: when it is clear the pair is refused, listed or not. The ignore
// list counts only when the bit is set, where naming B in A's list turns true into false.
TEST_F(PhysicsWorldTest, ControllerCallbacksLayersWhoseBitIsClearNeverCollideWhateverTheirIgnoreLists)
{
    TestBoxCollider* boxA = nullptr;
    TestBoxCollider* boxB = nullptr;
    TestController a(MakeControllerBody("A", 8, Vector3f(0, 0, 0), &boxA));
    TestController b(MakeControllerBody("B", 9, Vector3f(3, 0, 0), &boxB));
    // A collider's identity in its filter data is its address.
    const uint64_t identityA = reinterpret_cast<uintptr_t>(boxA);
    const uint64_t identityB = reinterpret_cast<uintptr_t>(boxB);
    std::vector<uint32_t>& matrix = Manager().GetLayerCollisionMatrix();
    const std::vector<uint32_t> saved = matrix;
    // The lookup is shared by the whole physics code, so it is taken out again at the end, before
    // the lists are cleared.
    SetPhysicsIgnoreListLookup(&ControllerIgnoreList);
    struct Case
    {
        bool bitSet;
        bool listed; // B in A's ignore list
        bool collide;
    };
    for (const Case c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}, Case{false, true, false}})
    {
        SCOPED_TRACE(testing::Message() << "bit " << c.bitSet << " listed " << c.listed);
        // Starting each case from the saved matrix keeps a bit cleared in one case from reaching
        // the next.
        matrix = saved;
        if (!c.bitSet)
            matrix[8] &= ~(1u << 9);
        s_ControllerIgnoreLists.clear();
        // Lists that name someone else never matter.
        s_ControllerIgnoreLists[identityB] = {identityB + 1};
        if (c.listed)
            s_ControllerIgnoreLists[identityA] = {identityB};
        EXPECT_EQ(GetControllerFilterCallback().filter(a, b), c.collide);
    }
    SetPhysicsIgnoreListLookup(nullptr);
    s_ControllerIgnoreLists.clear();
    matrix = saved;
}

// A hit is kept only if the object of the controller that moved has a receiver. The same shape hit
// is therefore reported twice, first for the silent controller and then for the listening one,
// with nothing else changed.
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
    // The report is shared and keeps its hits until they are cleared, so the test empties it
    // before and after its own.
    report.GetHits().clear();
    physx::PxControllerShapeHit shapeHit;
    shapeHit.controller = &silent;
    shapeHit.shape = wallBox.GetShape();
    // The position is in doubles and the record in floats. 100000.0625 fits a float exactly, so
    // the later comparison needs no tolerance.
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
    // An obstacle hit adds no record, which is why the size below is 2 after three reports.
    report.onObstacleHit(physx::PxControllerObstacleHit());
    ASSERT_EQ(report.GetHits().size(), 2u);
    const ControllerHitRecord& first = report.GetHits()[0];
    EXPECT_EQ(first.other, &wallBox);
    EXPECT_EQ(first.point, Vector3f(1.5f, 2.25f, static_cast<float>(100000.0625)));
    EXPECT_EQ(first.normal, Vector3f(0, 0, -1));
    EXPECT_EQ(first.moveDirection, Vector3f(0, 0, 1));
    EXPECT_EQ(first.moveLength, 0.75f);
    // For a hit between controllers the other side is the body found through the second
    // controller, whereas a shape hit names the collider.
    EXPECT_EQ(report.GetHits()[1].other, &silentBody);
    EXPECT_EQ(report.GetHits()[1].point, Vector3f(-1.0f, 0.5f, 0.0f));
    report.GetHits().clear();
}
