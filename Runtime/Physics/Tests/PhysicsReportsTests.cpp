// The step's records as messages: trigger pairs with their two maps, the
// collision records to both sides and broken joints.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Tests/PhysicsWorldTest.h"

using namespace physics_testing;

namespace
{
// Sets up a trigger box and a plain box, each with a recorder. They are 1 wide and 5 apart, so
// stepping the world gives no pair between them; tests queue pairs or records by hand and read
// back the messages.
struct PhysicsReportsTest : PhysicsWorldTest
{
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        GameObject& zone = MakeObject("Zone", Vector3f(0, 0, 0));
        trigger = &AddBox(zone, Vector3f(1, 1, 1), true);
        triggerRecorder = &AddRecorder(zone);
        Finish(zone);
        GameObject& visitor = MakeObject("Visitor", Vector3f(5, 0, 0));
        other = &AddBox(visitor, Vector3f(1, 1, 1));
        otherRecorder = &AddRecorder(visitor);
        Finish(visitor);
    }
    // Queues an event straight into the manager's list, bypassing the kit's callback. Nothing is
    // sent until SendReports, which handles the events in the order queued.
    void Pair(physx::PxU32 status) { Manager().GetTriggerPairs().push_back({status, trigger, other}); }
    // Returns the messages so far and clears them, so each call covers only what came since the
    // last. A receiver other than triggerRecorder reads as "other", even a second recorder on the
    // zone.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (const RecordedMessage& m : RecordedMessages())
            lines.push_back((m.receiver == triggerRecorder ? "trigger " : "other ") + m.message);
        RecordedMessages().clear();
        return lines;
    }
    TestBoxCollider* trigger = nullptr;
    TestBoxCollider* other = nullptr;
    PhysicsRecorder* triggerRecorder = nullptr;
    PhysicsRecorder* otherRecorder = nullptr;
};

// Plain integers, so they fit Pair's parameter and kFound | kLost stays an integer.
constexpr physx::PxU32 kFound = physx::PxPairFlag::eNOTIFY_TOUCH_FOUND;
constexpr physx::PxU32 kLost = physx::PxPairFlag::eNOTIFY_TOUCH_LOST;
} // namespace

TEST_F(PhysicsReportsTest, EnterAndExitInOneStepSendNoStayAndAPairWithoutStayReceiversNeverStays)
{
    Pair(kFound);
    Pair(kLost);
    Manager().SendReports();
    // SendReports only marks a left pair as removed; this call takes the marked entries out of the
    // maps.
    Manager().PurgeRemovedTriggerPairs();
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"trigger OnTriggerEnter", "other OnTriggerEnter", "trigger OnTriggerExit", "other OnTriggerExit"}));
    EXPECT_TRUE(Manager().GetOtherTriggers().empty());

    Pair(kFound);
    Manager().SendReports();
    // Nothing new is queued, so a second call sends nothing: the first one used up the event,
    // while the pair itself stays in the map.
    Manager().SendReports();
    EXPECT_EQ(Manager().GetOtherTriggers().size(), 1u) << "no receiver of the stay message: the other map";
    EXPECT_TRUE(Manager().GetStayingTriggers().empty());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"trigger OnTriggerEnter", "other OnTriggerEnter"}));
}

TEST_F(PhysicsReportsTest, AStayReceiverGetsTheStayAndLeavingAndEnteringAgainKeepsTheEntry)
{
    // The zone now has a receiver of the stay message, so the pair goes into the staying map
    // instead of the other one.
    AddComponentByName(trigger->GetGameObject(), "StayRecorder", nullptr);
    Pair(kFound);
    Manager().SendReports();
    ASSERT_EQ(Manager().GetStayingTriggers().size(), 1u);
    Manager().SendReports();
    int stays = 0;
    for (const RecordedMessage& m : RecordedMessages())
        stays += m.message == "OnTriggerStay";
    EXPECT_EQ(stays, 2) << "the stay recorder, once a step, also in the entering step";
    RecordedMessages().clear();

    // The order matters: lost marks the entry as removed and found clears the mark before the
    // purge. Found followed by lost, as in the test above, ends with the entry gone.
    Pair(kLost);
    Pair(kFound);
    Manager().SendReports();
    Manager().PurgeRemovedTriggerPairs();
    ASSERT_EQ(Manager().GetStayingTriggers().size(), 1u);
    EXPECT_FALSE(Manager().GetStayingTriggers().begin()->second.removed);

    // A removed shape closes the pair from the stored colliders.
    physx::PxTriggerPair removed;
    removed.triggerShape = trigger->GetShape();
    removed.otherShape = other->GetShape();
    removed.status = physx::PxPairFlag::eNOTIFY_TOUCH_LOST;
    removed.flags = physx::PxTriggerPairFlag::eREMOVED_SHAPE_OTHER;
    Manager().onTrigger(&removed, 1);
    ASSERT_EQ(Manager().GetTriggerPairs().size(), 1u);
    EXPECT_EQ(Manager().GetTriggerPairs()[0].other, other);
    // The first call already closed the entry, so the same report finds no open pair and the queue
    // stays at one.
    Manager().onTrigger(&removed, 1);
    EXPECT_EQ(Manager().GetTriggerPairs().size(), 1u) << "a closed pair is dropped";
    RecordedMessages().clear();
    Manager().SendReports();
    Manager().PurgeRemovedTriggerPairs();
    EXPECT_TRUE(Manager().GetStayingTriggers().empty());
    int exits = 0;
    for (const RecordedMessage& m : RecordedMessages())
        exits += m.message == "OnTriggerExit";
    // At least one exit per side. The zone carries two recorders, so the total may be higher.
    EXPECT_GE(exits, 2);
}

TEST_F(PhysicsReportsTest, ARecordOfFoundAndLostSendsEnterThenExitToEachSide)
{
    PhysicsCollisionRecord& record = Manager().AddCollisionRecord();
    // Both bits in one record stand for a touch that began and ended within a step. Each side gets
    // its enter before either gets an exit: A, B, A, B.
    record.events = kFound | kLost;
    record.colliderA = trigger;
    record.colliderB = other;
    record.relativeVelocity = Vector3f(1, 2, 3);
    Manager().SendReports();
    const std::vector<RecordedMessage>& messages = RecordedMessages();
    ASSERT_EQ(messages.size(), 4u);
    const char* const expected[] = {"OnCollisionEnter", "OnCollisionEnter", "OnCollisionExit", "OnCollisionExit"};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(messages[i].message, expected[i]);
        // Even positions are side A, the trigger, and odd ones side B, so message 2 is the
        // trigger's exit with swapped at 0.
        EXPECT_EQ(messages[i].receiver, i % 2 == 0 ? triggerRecorder : otherRecorder);
        EXPECT_EQ(messages[i].collision.swapped, i % 2) << "delivered to side A, then to side B";
    }
    // SendReports itself uses up the records, so the next step starts with none.
    EXPECT_EQ(Manager().GetCollisionRecordCount(), 0u);
}

TEST_F(PhysicsReportsTest, ABrokenJointIsReportedWithItsForceAndDestroyedUnlessItsObjectIsInactive)
{
    // Each joint holds a body against its weight with a break force below it,
    // away from the fixture's zone and visitor.
    const auto heldBody = [this](const char* name, const Vector3f& at, float mass) -> TestJoint&
    {
        GameObject& gameObject = MakeObject(name, at);
        AddBox(gameObject, Vector3f(1, 1, 1));
        AddBody(gameObject, mass);
        Finish(gameObject);
        auto& joint = *static_cast<TestJoint*>(AddComponentByName(gameObject, "TestJoint", nullptr));
        AddRecorder(gameObject);
        // A limit of 0.5 is far below either body's weight, so both joints break in the first
        // step.
        joint.Hold(0.5f);
        return joint;
    };
    TestJoint& joint = heldBody("Hinge", Vector3f(0, 20, 0), 2.0f);
    TestJoint& parked = heldBody("Parked", Vector3f(5, 20, 0), 1.0f);
    // Deactivated only after its joint is holding, so the joint still breaks in the kit but its
    // object gets no message.
    parked.GetGameObject().SetActive(false);
    // Both IDs are taken before the step, since a reported joint is destroyed and only its ID can
    // still be looked up.
    const InstanceID jointID = joint.GetInstanceID();
    const InstanceID parkedID = parked.GetInstanceID();
    Manager().Simulate();
    ASSERT_EQ(RecordedMessages().size(), 1u);
    EXPECT_EQ(RecordedMessages()[0].message, "OnJointBreak");
    // At a gravity of 9.81 the 2 kg body weighs 19.62, and the 2% tolerance allows about 0.39
    // either way.
    const float weight = 2.0f * GetDynamicsScene()->getGravity().magnitude();
    EXPECT_NEAR(RecordedMessages()[0].force, weight, weight * 0.02f) << "the force that held the body";
    EXPECT_EQ(Object::IDToPointer(jointID), nullptr) << "destroyed";
    // An ASSERT, because the last check reads through parked and needs it alive.
    ASSERT_NE(Object::IDToPointer(parkedID), nullptr) << "not reported, not destroyed";
    EXPECT_NE(parked.GetKitJoint()->getConstraintFlags() & physx::PxConstraintFlag::eBROKEN, 0) << "broken all the same";
}

TEST_F(PhysicsReportsTest, AColliderDestroyedInsideATriggerClosesItsPairWithoutBeingTouched)
{
    // A body falls into the zone and is destroyed there; the kit then reports
    // the pair lost with the removed-shape flag, after the collider is gone.
    AddComponentByName(trigger->GetGameObject(), "StayRecorder", nullptr);
    // Half a unit high and centred at 0.2, it overlaps the zone, which reaches up to 0.5, from the
    // start. One step is enough to open the pair.
    GameObject& faller = MakeObject("Faller", Vector3f(0, 0.2f, 0));
    AddBox(faller, Vector3f(0.5f, 0.5f, 0.5f));
    AddBody(faller);
    Finish(faller);
    // Another body keeps the scene stepping once the faller is gone.
    GameObject& far = MakeObject("Far", Vector3f(50, 50, 0));
    AddBox(far, Vector3f(1, 1, 1));
    AddBody(far);
    Finish(far);
    Manager().Simulate();
    // The StayRecorder puts the pair into the staying map, so this is the entry that must close
    // later.
    ASSERT_EQ(Manager().GetStayingTriggers().size(), 1u);
    const InstanceID fallerID = faller.GetInstanceID();
    DestroyObjectHighLevel(&faller, true);
    // From here the stored pair names a collider that no longer exists, so closing it must work
    // without reading that collider.
    ASSERT_EQ(Object::IDToPointer(fallerID), nullptr);
    Manager().Simulate();
    Manager().Simulate();
    EXPECT_TRUE(Manager().GetStayingTriggers().empty()) << "closed and purged";
    // Unlike the removed shape above, whose colliders were still alive and got their exits, this
    // pair closes silently.
    for (const RecordedMessage& m : RecordedMessages())
        EXPECT_NE(m.message, "OnTriggerExit") << "no message about the destroyed collider";
}
