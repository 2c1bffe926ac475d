/*
 * Gives each test its own managers and a clock it sets by hand, and runs frames on them. Frame
 * sets the clock, lets the time manager work out the pending fixed steps, simulates each and then
 * interpolates the bodies. The recorded messages are cleared before and after a test, because the
 * list is shared by the whole program.
 */
#include "Runtime/Physics/Tests/PhysicsWorldTest.h"

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Physics/PhysicsStartup.h"

void PhysicsWorldTest::SetUp()
{
    physics_testing::InstallManager();
    m_Time = new TimeManager(&m_Clock);
    SetGlobalTimeManager(m_Time);
    physics_testing::RecordedMessages().clear();
}

void PhysicsWorldTest::TearDown()
{
    // Game objects go first, while the manager is still there for their bodies to leave.
    physics_testing::DestroyMade();
    physics_testing::RemoveManager();
    SetGlobalTimeManager(nullptr);
    delete m_Time;
    physics_testing::RecordedMessages().clear();
    EXPECT_EQ(
        GetDynamicsScene()->getNbActors(physx::PxActorTypeSelectionFlag::eRIGID_DYNAMIC | physx::PxActorTypeSelectionFlag::eRIGID_STATIC),
        0u)
        << "every actor went with its component";
}

void PhysicsWorldTest::Frame(double now)
{
    m_Clock.Set(now);
    m_Time->Update();
    // Asked before the loop, which uses up the pending steps.
    if (m_Time->IsFixedStepPending())
        Manager().ResetInterpolatedTransforms();
    while (m_Time->StepFixedTime())
        Manager().Simulate();
    Manager().InterpolateBodies();
}

physics_testing::PhysicsRecorder& PhysicsWorldTest::AddRecorder(GameObject& gameObject)
{
    return *static_cast<physics_testing::PhysicsRecorder*>(AddComponentByName(gameObject, "PhysicsRecorder", nullptr));
}

physics_testing::StayRecorder& PhysicsWorldTest::AddStayRecorder(GameObject& gameObject)
{
    return *static_cast<physics_testing::StayRecorder*>(AddComponentByName(gameObject, "StayRecorder", nullptr));
}

physics_testing::PhysicsRecorder* PhysicsWorldTest::RecorderOf(GameObject& gameObject)
{
    return static_cast<physics_testing::PhysicsRecorder*>(
        gameObject.QueryComponentByType(physics_testing::PhysicsRecorder::GetClassRecordStatic()));
}
