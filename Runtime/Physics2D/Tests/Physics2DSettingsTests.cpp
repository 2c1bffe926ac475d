// The 2D settings: defaults, limits, the repairs of stored values, the older
// field names, the layer query and the gravity's wake-up.

#include <gtest/gtest.h>

#include <limits>

#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Physics2D/Fuzz/Physics2DStoredForms.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Tests/Physics2DTestSupport.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/LogRecorder.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
Physics2DSettings& MakeSettings()
{
    return *static_cast<Physics2DSettings*>(
        CreateObjectFromClassRecord(FindClassByClassID(Physics2DSettings::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
}

void ReadStoredSettings(Physics2DSettingsStoredForm stored, Physics2DSettings& into)
{
    TypeTree tree;
    BuildObjectTypeTree(stored, "Physics2DSettings", tree, 0);
    MemoryStream stream;
    stream.Write(stored);
    stream.ConvertingRead(into, tree, 0);
    into.CheckConsistency();
}
} // namespace

using Physics2DSettingsScene = Physics2DSceneTest;

TEST_F(Physics2DSettingsScene, AFreshObjectLetsEveryLayerPairCollide)
{
    Physics2DSettings& settings = MakeSettings();
    ASSERT_EQ(settings.GetLayerCollisionMatrix().size(), 32u);
    for (uint32_t entry : settings.GetLayerCollisionMatrix())
        EXPECT_EQ(entry, 0xFFFFFFFFu);
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(3, 31));

    LogRecorder log;
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(3, 32));
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(-1, 0));
    EXPECT_EQ(log.CountContaining("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31", kLogTypeError), 2);
    DestroyObjectHighLevel(&settings, false);
}

TEST_F(Physics2DSettingsScene, StoredValuesAreLimitedAndOlderNamesRead)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        Physics2DSettingsStoredForm stored;
        Vector2f gravity;
        int32_t velocityIterations;
        float minPenetration;
        bool queriesHitTriggers;
        bool changeStopsCallbacks;
    };
    const Case cases[] = {
        {"iterations 0", {2, {0, -9.81f}, 0, 0.2f, 0.01f, true, false}, {0, -9.81f}, 1, 0.01f, true, false},
        {"penetration 5", {2, {0, -9.81f}, 8, 0.2f, 5.0f, true, false}, {0, -9.81f}, 8, 1.0f, true, false},
        {"penetration 0", {2, {0, -9.81f}, 8, 0.2f, 0.0f, true, false}, {0, -9.81f}, 8, 0.0001f, true, false},
        {"NaN gravity and tuning", {2, {nan, 1}, 8, nan, nan, true, false}, {0, -9.81f}, 8, 0.01f, true, false},
        {"version-1 query name", {1, {0, -2}, 8, 0.2f, 0.01f, false, false}, {0, -2}, 8, 0.01f, false, false},
        {"the renamed callback flag", {2, {0, -9.81f}, 8, 0.2f, 0.01f, true, true}, {0, -9.81f}, 8, 0.01f, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Physics2DSettings& settings = MakeSettings();
        ReadStoredSettings(c.stored, settings);
        EXPECT_EQ(settings.GetGravity(), c.gravity);
        EXPECT_EQ(settings.GetVelocityIterations(), c.velocityIterations);
        EXPECT_EQ(settings.GetMinPenetrationForPenalty(), c.minPenetration);
        EXPECT_EQ(settings.GetQueriesHitTriggers(), c.queriesHitTriggers);
        EXPECT_EQ(settings.GetChangeStopsCallbacks(), c.changeStopsCallbacks);
        DestroyObjectHighLevel(&settings, false);
    }
}

TEST_F(Physics2DSettingsScene, GravityWakesTheSleepingDynamicBodiesThatFeelIt)
{
    GameObject& feels = Make("Feels", Vector3f(0, 0, 0), "Rigidbody2D", "BoxCollider2D");
    GameObject& weightless = Make("Weightless", Vector3f(3, 0, 0), "Rigidbody2D", "BoxCollider2D");
    GameObject& lift = Make("Lift", Vector3f(6, 0, 0), "Rigidbody2D", "BoxCollider2D");
    Get<Rigidbody2D>(weightless).SetGravityScale(0.0f);
    Get<Rigidbody2D>(lift).SetBodyType(Rigidbody2D::kKinematic);
    for (GameObject* gameObject : {&feels, &weightless, &lift})
        Get<Rigidbody2D>(*gameObject).SetSleeping(true);

    Physics2DSettings& settings = MakeSettings();
    settings.SetGravity(Vector2f(0.0f, -20.0f));
    settings.ApplyGravity();
    EXPECT_EQ(World().GetGravity(), b2Vec2(0.0f, -20.0f));
    EXPECT_TRUE(Get<Rigidbody2D>(feels).GetBody()->IsAwake());
    EXPECT_FALSE(Get<Rigidbody2D>(weightless).GetBody()->IsAwake());
    EXPECT_FALSE(Get<Rigidbody2D>(lift).GetBody()->IsAwake());
    EXPECT_FALSE(GetPhysics2DGroundBody()->IsAwake());
    settings.SetGravity(Vector2f(0.0f, -9.81f));
    settings.ApplyGravity();
    DestroyObjectHighLevel(&settings, false);
}
