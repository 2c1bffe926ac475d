/*
 * Starts the 2D module once around the whole test run and gives each test a clean scene on the one
 * world that all tests share. SetUp installs a time manager driven by the fake clock, Make records
 * the ID of each object it creates, and TearDown destroys what is left and checks that only the
 * bare ground body remains. Other changes to the world, such as its gravity, are not undone here,
 * so a test that makes them must put them back.
 */
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"

#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "cmake/TestMain/TestEnvironment.h"

void Physics2DTestEnvironment::AfterStartup()
{
    GetModuleCallbacks().initialize.Invoke();
}

void Physics2DTestEnvironment::BeforeShutdown()
{
    GetModuleCallbacks().cleanup.Invoke();
}

void Physics2DSceneTest::SetUp()
{
    ASSERT_NE(GetPhysics2DManagerPtr(), nullptr);
    ASSERT_NE(GetPhysics2DWorldPtr(), nullptr);
    m_Time = new TimeManager(&m_Clock);
    SetGlobalTimeManager(m_Time);
}

void Physics2DSceneTest::TearDown()
{
    // Kept as IDs because a test may have destroyed an object itself; its ID then finds nothing
    // and is skipped.
    for (InstanceID id : m_Made)
        if (Object* object = Object::IDToPointer(id))
            DestroyObjectHighLevel(object, false);
    m_Made.clear();
    if (m_Settings != nullptr)
    {
        // Out of the table first, so that the table never points to a destroyed object.
        ClearGameManagerFromTable(m_Settings);
        DestroyObjectHighLevel(m_Settings, false);
        m_Settings = nullptr;
    }
    // The global pointer is cleared before the object behind it goes.
    SetGlobalTimeManager(nullptr);
    delete m_Time;
    EXPECT_EQ(World().GetBodyCount(), 1) << "only the ground body is left";
    EXPECT_EQ(GetPhysics2DGroundBody()->GetFixtureList(), nullptr);
}

GameObject& Physics2DSceneTest::Make(const char* name, const Vector3f& position, const char* first, const char* second)
{
    GameObject& gameObject = *CreateGameObjectWithName(name);
    m_Made.push_back(gameObject.GetInstanceID());
    gameObject.GetTransform().SetPosition(position);
    for (const char* component : {first, second})
        if (component != nullptr)
            AddComponentByName(gameObject, component, nullptr);
    return gameObject;
}

Physics2DSettings& Physics2DSceneTest::InstallSettings()
{
    // Later calls in the same test return the same object.
    if (m_Settings == nullptr)
    {
        m_Settings = static_cast<Physics2DSettings*>(
            CreateObjectFromClassRecord(FindClassByClassID(Physics2DSettings::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
        SetGameManagerInTable(Physics2DSettings::kManagerTableIndex, m_Settings);
    }
    return *m_Settings;
}

void Physics2DSceneTest::Frame(double now)
{
    m_Clock.Set(now);
    m_Time->Update();
    while (m_Time->StepFixedTime())
        Manager().Simulate();
    Manager().UpdateInterpolation();
}

namespace
{
const ::testing::Environment* const s_Physics2DEnvironment = KORVA_TEST_ENVIRONMENT(new Physics2DTestEnvironment());
} // namespace
