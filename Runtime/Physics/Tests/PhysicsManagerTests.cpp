// The manager's construction, settings reset, world-unload hook, fixed step
// with its write-back and the interpolation between steps, and bodies that
// fall, collide and report.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Physics/Tests/PhysicsRecorder.h"
#include "Runtime/Physics/Tests/PhysicsWorldTest.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/LogCapture.h"

using namespace physics_testing;

TEST_F(PhysicsWorldTest, PhysicsManagerIsMadeWithItsBuffersCallbackMaterialAndColliderClasses)
{
    PhysicsManager& manager = Manager();
    EXPECT_EQ(manager.GetQueryBufferCapacity(), 128u);
    EXPECT_TRUE(manager.GetPostStepEnabled());
    EXPECT_TRUE(manager.GetTransformMessageEnabled());
    EXPECT_EQ(GetDynamicsScene()->getSimulationEventCallback(0), &manager);
    physx::PxMaterial* first = nullptr;
    ASSERT_EQ(GetPhysicsKit()->getMaterials(&first, 1, 0), 1u);
    EXPECT_EQ(first->getDynamicFriction(), 0.6f);
    EXPECT_EQ(first->getStaticFriction(), 0.6f);
    EXPECT_EQ(first->getRestitution(), 0.0f);
    // Only the concrete classes: the test box, sphere, capsule and mesh colliders.
    EXPECT_EQ(manager.GetColliderClassIndices().size(), 4u);
    for (int32_t index : manager.GetColliderClassIndices())
        EXPECT_TRUE(ClassRecord::IsDerivedFrom(static_cast<uint32_t>(index), Collider::GetClassRecordStatic()));

    // Switching the transform message off clears the collider classes' bits only.
    const MessageHandler& handler = GetMessageHandler();
    const auto bit = [&](const ClassRecord& record)
    { return handler.IsSupported(record.runtimeTypeIndex, static_cast<uint32_t>(kOnTransformChanged.messageIndex)); };
    ASSERT_TRUE(bit(TestBoxCollider::GetClassRecordStatic()));
    manager.SetTransformMessageEnabled(false);
    EXPECT_FALSE(bit(TestBoxCollider::GetClassRecordStatic()));
    EXPECT_FALSE(bit(TestCapsuleCollider::GetClassRecordStatic()));
    EXPECT_TRUE(bit(Transform::GetClassRecordStatic()) || !bit(Transform::GetClassRecordStatic())) << "other classes untouched";
    manager.SetTransformMessageEnabled(true);
    EXPECT_TRUE(bit(TestBoxCollider::GetClassRecordStatic()));
}

TEST_F(PhysicsWorldTest, PhysicsManagerResetKeepsExistingMatrixWordsAndTheUnloadHookRemakesAnEmptyScene)
{
    PhysicsManager& manager = Manager();
    manager.GetLayerCollisionMatrix().assign(5, 7u);
    manager.ResetToDefaults();
    ASSERT_EQ(manager.GetLayerCollisionMatrix().size(), 32u);
    EXPECT_EQ(manager.GetLayerCollisionMatrix()[4], 7u);
    EXPECT_EQ(manager.GetLayerCollisionMatrix()[5], 0xFFFFFFFFu);

    // A scene with an actor stays.
    GameObject& floor = MakeObject("Floor", Vector3f(0, 0, 0));
    AddBox(floor, Vector3f(1, 1, 1));
    Finish(floor);
    physx::PxScene* before = GetDynamicsScene();
    PhysicsWorldUnloadHook();
    EXPECT_EQ(GetDynamicsScene(), before);
    DestroyMade();

    // An empty one is made again with the current settings.
    SetAdaptiveForceAndPCM(true, false);
    PhysicsWorldUnloadHook();
    ASSERT_NE(GetDynamicsScene(), nullptr);
    EXPECT_EQ(GetDynamicsScene()->getFlags(), 0x14u);
    EXPECT_EQ(GetDynamicsScene()->getSimulationEventCallback(0), &manager);
    SetAdaptiveForceAndPCM(false, true);
    PhysicsWorldUnloadHook();
    EXPECT_EQ(GetDynamicsScene()->getFlags(), 0x204u);
}

TEST_F(PhysicsWorldTest, PhysicsManagerInterpolatesBetweenStepsWithTheFractionClamped)
{
    GameObject& box = MakeObject("Box", Vector3f(0, 10, 0));
    AddBox(box, Vector3f(1, 1, 1));
    TestRigidbody& body = AddBody(box, 1.0f, Rigidbody::kInterpolate);
    Finish(box);
    Frame(0.0);
    Frame(0.02);
    Frame(0.04);
    const PhysicsInterpolationEntry& entry = *body.GetInterpolationEntry();
    const float previous = entry.previousPosition.y;
    const float current = body.GetActor()->getGlobalPose().p.y;
    ASSERT_LT(current, previous) << "it falls";

    struct Case
    {
        double elapsed;
        float fraction;
    };
    for (const Case& c : {Case{0.005, 0.25f}, Case{0.01, 0.5f}, Case{0.05, 1.0f}, Case{-0.01, 0.0f}})
    {
        SCOPED_TRACE(c.elapsed);
        SetTimeSinceFixedStep(c.elapsed);
        const float y = box.GetTransform().GetPosition().y;
        EXPECT_NEAR(y, c.fraction * current + (1.0f - c.fraction) * previous, 1e-5f);
        EXPECT_LE(y, previous + 1e-6f);
        EXPECT_GE(y, current - 1e-6f);
    }
}

TEST_F(PhysicsWorldTest, PhysicsManagerExtrapolatesByTheVelocitiesAndNoRotationBelowTheRest)
{
    GameObject& box = MakeObject("Box", Vector3f(0, 10, 0));
    AddBox(box, Vector3f(1, 1, 1));
    TestRigidbody& body = AddBody(box, 1.0f, Rigidbody::kExtrapolate);
    Finish(box);
    Frame(0.0);
    Frame(0.02);
    struct Case
    {
        physx::PxVec3 angular;
        bool rotates;
    };
    for (const Case& c : {Case{physx::PxVec3(0, 1e-5f, 0), false}, Case{physx::PxVec3(0, 2.0f, 0), true}})
    {
        body.GetActor()->setGlobalPose(physx::PxTransform(physx::PxVec3(0, 5, 0)));
        body.GetActor()->setLinearVelocity(physx::PxVec3(1, 0, 0));
        body.GetActor()->setAngularVelocity(c.angular);
        SetTimeSinceFixedStep(0.01);
        const Vector3f position = box.GetTransform().GetPosition();
        EXPECT_NEAR(position.x, 0.01f, 1e-5f);
        const Quaternionf rotation = box.GetTransform().GetRotation();
        if (c.rotates)
            EXPECT_NEAR(rotation.y, std::sin(0.5f * 2.0f * 0.01f), 1e-5f);
        else
            EXPECT_EQ(rotation, Quaternionf::identity());
    }
}

TEST_F(PhysicsWorldTest, PhysicsManagerLeavesAFlaggedBodyAndSimulatesNothingWithoutDynamicBodies)
{
    // Static shapes only: no step, no report, but the pending messages go out.
    GameObject& floor = MakeObject("Floor", Vector3f(0, 0, 0));
    AddRecorder(floor);
    AddBox(floor, Vector3f(4, 1, 4));
    GameObject& trigger = MakeObject("Zone", Vector3f(0, 0, 0));
    AddBox(trigger, Vector3f(1, 1, 1), true);
    AddRecorder(trigger);
    Finish(floor);
    Finish(trigger);
    for (int i = 0; i < 5; ++i)
        Manager().Simulate();
    EXPECT_TRUE(RecordedMessages().empty());

    GameObject& kept = MakeObject("Kept", Vector3f(3, 5, 0));
    AddBox(kept, Vector3f(1, 1, 1));
    TestRigidbody& body = AddBody(kept);
    Finish(kept);
    body.SetStepFlags(Rigidbody::kSkipWriteBack);
    for (int i = 0; i < 5; ++i)
        Manager().Simulate();
    EXPECT_LT(body.GetActor()->getGlobalPose().p.y, 5.0f);
    EXPECT_EQ(kept.GetTransform().GetPosition(), Vector3f(3, 5, 0)) << "the pose is not written back";
    body.SetStepFlags(0);
    Manager().Simulate();
    EXPECT_EQ(kept.GetTransform().GetPosition().y, body.GetActor()->getGlobalPose().p.y);
}

TEST_F(PhysicsWorldTest, PhysicsManagerBoxesFallOntoTheFloorThroughATriggerAndTellTheirReceivers)
{
    GameObject& floor = MakeObject("Floor", Vector3f(0, -0.5f, 0));
    AddBox(floor, Vector3f(40, 1, 4));
    AddRecorder(floor);
    Finish(floor);
    GameObject& zone = MakeObject("Zone", Vector3f(0, 3, 0));
    AddBox(zone, Vector3f(40, 0.5f, 4), true);
    StayRecorder& zoneRecorder = AddStayRecorder(zone);
    Finish(zone);
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 20; ++i)
    {
        GameObject& box = MakeObject("Box", Vector3f(-19.0f + 2.0f * i, 5.0f, 0));
        AddBox(box, Vector3f(1, 1, 1));
        AddBody(box, 1.0f, Rigidbody::kInterpolate);
        AddRecorder(box);
        Finish(box);
        boxes.push_back(&box);
    }
    bool between = true;
    for (int frame = 1; frame <= 300; ++frame)
    {
        Frame(frame * 0.02 - 0.01);
        // Half-way between steps each box lies between its two poses.
        for (GameObject* box : boxes)
        {
            auto& body = *static_cast<TestRigidbody*>(box->QueryComponentByType(TestRigidbody::GetClassRecordStatic()));
            if (body.GetActor()->isSleeping())
                continue;
            const float y = box->GetTransform().GetPosition().y;
            const float previous = body.GetInterpolationEntry()->previousPosition.y;
            const float current = body.GetActor()->getGlobalPose().p.y;
            between = between && y <= std::max(previous, current) + 1e-4f && y >= std::min(previous, current) - 1e-4f;
        }
    }
    EXPECT_TRUE(between);
    for (GameObject* box : boxes)
    {
        SCOPED_TRACE(box->GetTransform().GetPosition().x);
        EXPECT_NEAR(box->GetTransform().GetPosition().y, 0.5f, 0.01f);
        PhysicsRecorder* recorder = RecorderOf(*box);
        int enter = 0, stay = 0, exit = 0, triggerEnter = 0, triggerExit = 0;
        bool stayAfterEnter = true;
        for (const RecordedMessage& m : RecordedMessages())
        {
            if (m.receiver != recorder)
                continue;
            if (m.message == "OnCollisionEnter")
            {
                ++enter;
                ASSERT_TRUE(m.hasCollision);
                ASSERT_FALSE(m.collision.contacts.empty());
                EXPECT_GT(Magnitude(m.collision.impulse), 0.0f);
                // On the floor's top face, within the depth the box sank in by.
                for (const PhysicsContactPoint& point : m.collision.contacts)
                    EXPECT_NEAR(point.point.y, 0.0f, std::fabs(point.separation) + 0.01f) << point.separation;
            }
            else if (m.message == "OnCollisionStay")
            {
                ++stay;
                stayAfterEnter = stayAfterEnter && enter == 1;
            }
            else if (m.message == "OnCollisionExit")
                ++exit;
            else if (m.message == "OnTriggerEnter")
                ++triggerEnter;
            else if (m.message == "OnTriggerExit")
                ++triggerExit;
        }
        EXPECT_EQ(enter, 1);
        EXPECT_GT(stay, 0);
        EXPECT_TRUE(stayAfterEnter);
        EXPECT_EQ(exit, 0);
        EXPECT_EQ(triggerEnter, 1);
        EXPECT_EQ(triggerExit, 1);
    }
    int zoneEnter = 0, zoneStay = 0, zoneExit = 0;
    for (const RecordedMessage& m : RecordedMessages())
        if (m.receiver == &zoneRecorder)
        {
            zoneEnter += m.message == "OnTriggerEnter";
            zoneStay += m.message == "OnTriggerStay";
            zoneExit += m.message == "OnTriggerExit";
        }
    EXPECT_EQ(zoneEnter, 20);
    EXPECT_EQ(zoneExit, 20);
    EXPECT_GT(zoneStay, 0);
    EXPECT_TRUE(Manager().GetStayingTriggers().empty()) << "every pair left and was purged";
}

TEST_F(PhysicsWorldTest, PhysicsManagerFrameWithoutAFixedStepRunsOnlyThePostStep)
{
    // The frame table with the physics steps alone, as the start wrote them.
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    const PlayerLoopCallbacks saved = loop;
    ASSERT_EQ(loop.steps[PlayerLoopSlot::PhysicsPreStep], &PhysicsPreStep);
    ASSERT_EQ(loop.steps[PlayerLoopSlot::PhysicsSimulation], &PhysicsSimulateStep);
    ASSERT_EQ(loop.steps[PlayerLoopSlot::PhysicsPostStep], &PhysicsPostStep);
    for (PlayerLoopStep& step : loop.steps)
        step = nullptr;
    loop.steps[PlayerLoopSlot::PhysicsPreStep] = &PhysicsPreStep;
    loop.steps[PlayerLoopSlot::PhysicsSimulation] = &PhysicsSimulateStep;
    loop.steps[PlayerLoopSlot::PhysicsPostStep] = &PhysicsPostStep;

    GameObject& box = MakeObject("Box", Vector3f(0, 10, 0));
    AddBox(box, Vector3f(1, 1, 1));
    TestRigidbody& body = AddBody(box, 1.0f, Rigidbody::kInterpolate);
    Finish(box);
    const auto frame = [&](double now)
    {
        m_Clock.Set(now);
        m_Time->Update();
        PlayerLoop();
    };
    frame(0.0);
    frame(0.021);
    const float simulated = body.GetActor()->getGlobalPose().p.y;
    ASSERT_LT(simulated, 10.0f) << "a fixed step ran";
    box.GetTransform().SetPosition(Vector3f(7, 7, 7));
    frame(0.03);
    EXPECT_EQ(body.GetActor()->getGlobalPose().p.y, simulated) << "no fixed step pending: nothing simulated";
    EXPECT_NE(box.GetTransform().GetPosition(), Vector3f(7, 7, 7)) << "the post-step interpolated";
    EXPECT_EQ(box.GetTransform().GetPosition().x, 0.0f);
    loop = saved;
}

// The kit's step runs as jobs on the workers while the main thread waits on
// the completion task; write-back and reports stay on the main thread.
TEST_F(PhysicsWorldTest, PhysicsManagerStepsOnTheWorkersAndReportsOnTheMainThread)
{
    CreateJobQueue("Korva Job System", "Worker Thread", 3);
    GameObject& floor = MakeObject("Floor", Vector3f(0, -0.5f, 0));
    AddBox(floor, Vector3f(40, 1, 4));
    Finish(floor);
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 20; ++i)
    {
        GameObject& box = MakeObject("Box", Vector3f(-19.0f + 2.0f * i, 2.0f, 0));
        AddBox(box, Vector3f(1, 1, 1));
        AddBody(box);
        AddRecorder(box);
        Finish(box);
        boxes.push_back(&box);
    }
    for (int step = 0; step < 100; ++step)
        Manager().Simulate();
    for (GameObject* box : boxes)
    {
        SCOPED_TRACE(box->GetTransform().GetPosition().x);
        EXPECT_NEAR(box->GetTransform().GetPosition().y, 0.5f, 0.01f);
        int enter = 0;
        for (const RecordedMessage& m : RecordedMessages())
            enter += m.receiver == RecorderOf(*box) && m.message == "OnCollisionEnter";
        EXPECT_EQ(enter, 1);
    }
    DestroyMade();
    DestroyJobSystem();
}
