#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/FakeRealClock.h"

// The engine classes with the 2D module started as the engine starts it: the
// modules' initialisation (the manager) before the classes' (the world).
class Physics2DTestEnvironment : public EngineClassesTestEnvironment
{
protected:
    void AfterStartup() override;
    void BeforeShutdown() override;
};

// A scene of game objects on the world, destroyed with the fixture, and a
// time manager on a clock the test steps.
class Physics2DSceneTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A game object at the position with the named components.
    GameObject& Make(const char* name, const Vector3f& position, const char* first, const char* second = nullptr);
    template <class T> T& Get(GameObject& gameObject)
    {
        return *static_cast<T*>(gameObject.QueryComponentByType(T::GetClassRecordStatic()));
    }
    Physics2DManager& Manager() { return *GetPhysics2DManagerPtr(); }
    b2World& World() { return *GetPhysics2DWorldPtr(); }
    // One frame at the clock time: the time update, every fixed step it hands
    // out (the world's step after each), then the interpolation.
    void Frame(double now);
    // A settings object made and put in the manager table for this test, gone
    // with the fixture.
    Physics2DSettings& InstallSettings();
    // One world step of the fixed delta time.
    void Step() { Manager().Simulate(); }

    FakeRealClock m_Clock;
    TimeManager* m_Time = nullptr;
    std::vector<InstanceID> m_Made;
    Physics2DSettings* m_Settings = nullptr;
};
