// Bodies that fall, collide and tell their scripts: the reports reach script
// behaviours of the fixture assembly, the collision as a managed Collision
// seen from the receiving side.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsQuery.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Tests/PhysicsWorldTest.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/ObjectModelStartup.h"

using namespace physics_testing;

namespace
{
// The bool exists so that its initialiser runs during static initialisation, ahead of the TEST_F
// registrations further down. The physics test classes are therefore handed to the behaviour
// environment before a test body runs.
const bool s_PhysicsClassesSet = []
{
    behaviour_testing::SetExtraClasses([](ClassRegistry& registry, void*) { RegisterPhysicsTestClasses(registry); });
    return true;
}();

// Splits the text TakeJournal returns into lines and drops the empty ones. The tests rely on each
// call giving only what the scripts wrote since the call before.
std::vector<std::string> JournalLines()
{
    std::vector<std::string> lines;
    std::istringstream text(behaviour_testing::TakeJournal());
    for (std::string line; std::getline(text, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Adds scripts and a physics module to the physics world. SetUp and TearDown mirror each other:
// the module is set once the world exists and cleared before the world goes.
class PhysicsReportsScriptTest : public PhysicsWorldTest
{
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        SetIPhysics(&m_Module);
        // Discards what an earlier test left in the journal, since the tests compare whole
        // journals.
        behaviour_testing::TakeJournal();
    }
    void TearDown() override
    {
        SetIPhysics(nullptr);
        PhysicsWorldTest::TearDown();
    }
    // Builds a script component by hand: native object, attachment to the game object, managed
    // instance, then awake. The name must be a class of Fixtures.Physics in the fixture assembly.
    static MonoBehaviour& AddScript(GameObject& gameObject, const char* name)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        behaviour->ResetToDefaults();
        gameObject.AddComponentInternal(*behaviour);
        CreateScriptableObjectInstance(*behaviour, behaviour_testing::FixtureClass("Fixtures.Physics", name), nullptr);
        behaviour->ResetAndNotify();
        behaviour->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        return *behaviour;
    }

    // SetIPhysics gets the address of this member, so TearDown must clear it before the fixture is
    // destroyed.
    PhysicsModule m_Module;
};
} // namespace

TEST_F(PhysicsReportsScriptTest, PhysicsReportsBoxesFallCollideAndTellTheirScripts)
{
    // Centred at -0.5 and 1 high, so the top face lies at y = 0, the height the contacts are
    // checked against.
    GameObject& floor = MakeObject("Floor", Vector3f(0, -0.5f, 0));
    AddBox(floor, Vector3f(40, 1, 4));
    Finish(floor);
    // The zone spans y from 2.75 to 3.25. Boxes start above it with their undersides at 4.5 and
    // come to rest below it with their tops near 1, so each one passes right through.
    GameObject& zone = MakeObject("Zone", Vector3f(0, 3, 0));
    AddBox(zone, Vector3f(40, 0.5f, 4), true);
    AddScript(zone, "Zone");
    Finish(zone);
    // Keyed by collider instance ID and seeded with 0, so an unknown ID can be told from a box
    // that has not landed, and a box that never lands still fails the final loop.
    std::map<int, int> enters;
    for (int i = 0; i < 20; ++i)
    {
        // Centres run from -19 to 19 in steps of 2. Boxes 1 wide leave gaps of 1, so they meet the
        // floor and not each other, and the outermost edges at 19.5 stay on a floor that ends at
        // 20.
        GameObject& box = MakeObject("Box", Vector3f(-19.0f + 2.0f * i, 5.0f, 0));
        TestBoxCollider& collider = AddBox(box, Vector3f(1, 1, 1));
        AddBody(box, 1.0f, Rigidbody::kInterpolate);
        AddScript(box, "FallingBox");
        Finish(box);
        enters[collider.GetInstanceID()] = 0;
    }
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0, stays = 0;
    bool staysAfterEnter = true;
    for (int frame = 1; frame <= 200; ++frame)
    {
        Frame(frame * 0.02);
        for (const std::string& line : JournalLines())
        {
            char message[32] = {};
            int id = 0;
            unsigned count = 0;
            float y = 0, normalY = 0, impulse = 0, relativeY = 0;
            // Trigger lines are a bare name and are matched whole. Collision lines must yield all
            // seven fields, so a truncated or unexpected line ends in ADD_FAILURE instead of being
            // ignored.
            if (line == "OnTriggerEnter")
                ++triggerEnter;
            else if (line == "OnTriggerStay")
                ++triggerStay;
            else if (line == "OnTriggerExit")
                ++triggerExit;
            else if (std::sscanf(line.c_str(), "%31s %d %u %f %f %f %f", message, &id, &count, &y, &normalY, &impulse, &relativeY) == 7)
            {
                SCOPED_TRACE(line);
                // Must come before enters[id] is used, because operator[] would insert an unknown
                // ID.
                ASSERT_EQ(enters.count(id), 1u) << "the contact names the receiving box as this collider";
                if (std::string(message) == "OnCollisionEnter")
                {
                    ++enters[id];
                    EXPECT_GT(count, 0u);
                    EXPECT_NEAR(y, 0.0f, 0.15f) << "on the floor's top face";
                    EXPECT_NEAR(normalY, 1.0f, 1e-3f) << "pointing for the receiving box";
                    EXPECT_GT(impulse, 0.0f);
                }
                else
                {
                    ++stays;
                    // Once false, the flag stays false. A stay ahead of its enter sees a count of
                    // 0, and one after a second enter sees 2.
                    staysAfterEnter = staysAfterEnter && enters[id] == 1;
                }
            }
            else
                ADD_FAILURE() << line;
        }
    }
    // Exactly one enter per box: losing the floor and touching it again would make it 2.
    for (const auto& [id, count] : enters)
        EXPECT_EQ(count, 1) << id;
    EXPECT_GT(stays, 0);
    EXPECT_TRUE(staysAfterEnter);
    EXPECT_EQ(triggerEnter, 20);
    EXPECT_EQ(triggerExit, 20);
    EXPECT_GT(triggerStay, 0) << "the zone's script has OnTriggerStay";
}

TEST_F(PhysicsReportsScriptTest, PhysicsReportsABrokenJointTellsItsScriptItsForce)
{
    // A 1 kg body held against gravity by a joint that gives at half its weight.
    GetDynamicsScene()->setGravity(physx::PxVec3(0, -10, 0));
    GameObject& hinge = MakeObject("Hinge", Vector3f(0, 20, 0));
    AddBox(hinge, Vector3f(1, 1, 1));
    AddBody(hinge, 1.0f);
    Finish(hinge);
    auto& joint = *static_cast<TestJoint*>(AddComponentByName(hinge, "TestJoint", nullptr));
    AddScript(hinge, "Hinge");
    // The load is 1 * 10 = 10 against a limit of 5, so the joint gives in the first step. The
    // script is told the load, 10.000, not the limit.
    joint.Hold(5.0f);
    // Read before the step, because the break destroys the joint and its reference can't be used
    // afterwards.
    const InstanceID id = joint.GetInstanceID();
    Manager().Simulate();
    EXPECT_EQ(JournalLines(), (std::vector<std::string>{"OnJointBreak 10.000"}));
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

TEST_F(PhysicsReportsScriptTest, PhysicsReportsEachSideSeesTheCollisionFromItsOwnSide)
{
    GameObject& a = MakeObject("A", Vector3f(0, 0, 0));
    TestBoxCollider& colliderA = AddBox(a, Vector3f(1, 1, 1));
    AddScript(a, "FallingBox");
    GameObject& b = MakeObject("B", Vector3f(5, 0, 0));
    TestBoxCollider& colliderB = AddBox(b, Vector3f(1, 1, 1));
    AddScript(b, "FallingBox");
    // No step is run: the record is filled by hand and SendReports delivers it, which makes every
    // printed number exact.
    PhysicsCollisionRecord& record = Manager().AddCollisionRecord();
    record.events = physx::PxPairFlag::eNOTIFY_TOUCH_FOUND;
    record.colliderA = &colliderA;
    record.colliderB = &colliderB;
    // The length of (0, 3, 4) is 5, which both sides print as 5.000.
    record.impulse = Vector3f(0, 3, 4);
    record.relativeVelocity = Vector3f(0, 2, 0);
    PhysicsContactPoint point;
    point.colliderA = &colliderA;
    point.colliderB = &colliderB;
    point.point = Vector3f(0, 0.5f, 0);
    point.normal = Vector3f(0, 1, 0);
    record.contacts.push_back(point);
    Manager().SendReports();
    char lineA[128], lineB[128];
    // The fields are the receiver's own collider ID, contact count, point y, normal y, impulse
    // length and relative velocity y.
    std::snprintf(lineA, sizeof(lineA), "OnCollisionEnter %d 1 0.500 1.000 5.000 -2.000", colliderA.GetInstanceID());
    std::snprintf(lineB, sizeof(lineB), "OnCollisionEnter %d 1 0.500 -1.000 5.000 2.000", colliderB.GetInstanceID());
    EXPECT_EQ(JournalLines(), (std::vector<std::string>{lineA, lineB})) << "A: velocity negated; B: normal negated, velocity as stored";
}

TEST_F(PhysicsReportsScriptTest, PhysicsQueryAScriptsRaysHitCollidersThatReachItAsWrappers)
{
    SetIRaycast(&GetPhysXRaycast());
    GameObject& near = MakeObject("Near", Vector3f(0, 0, 5));
    AddBox(near, Vector3f(1, 1, 1));
    Finish(near);
    GameObject& far = MakeObject("Far", Vector3f(0, 0, 10));
    AddBox(far, Vector3f(1, 1, 1));
    Finish(far);
    GameObject& prober = MakeObject("Prober", Vector3f(0, 5, 0));
    MonoBehaviour& script = AddScript(prober, "Prober");

    ASSERT_TRUE(script.CallMethodNoArgsByName("Probe"));
    std::vector<std::string> lines = JournalLines();
    // Sorted so that the test does not depend on the order in which RaycastAll lists its hits.
    std::sort(lines.begin(), lines.end());
    // The near box is centred at z = 5 and 1 deep, so its front face gives the distance 4.5.
    EXPECT_EQ(lines, (std::vector<std::string>{"Raycast Near 4.500", "RaycastAll Far", "RaycastAll Near", "RaycastTest True"}));

    DestroyObjectHighLevel(&near, true);
    DestroyObjectHighLevel(&far, true);
    ASSERT_TRUE(script.CallMethodNoArgsByName("Probe"));
    // With both boxes gone RaycastAll writes no line at all, which leaves two lines in the order
    // the script wrote them.
    EXPECT_EQ(JournalLines(), (std::vector<std::string>{"Raycast none", "RaycastTest False"}));
    // The fixture's TearDown resets only the physics interface, so the test takes back the raycast
    // one itself.
    SetIRaycast(nullptr);
}
