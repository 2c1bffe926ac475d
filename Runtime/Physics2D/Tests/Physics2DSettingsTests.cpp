// The 2D settings: defaults, limits, the repairs of stored values, the older
// field names, the layer query and the gravity's wake-up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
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
// Makes the object through the class record and leaves it out of the manager table, so nothing
// here destroys it: each test that calls this ends with DestroyObjectHighLevel.
Physics2DSettings& MakeSettings()
{
    return *static_cast<Physics2DSettings*>(
        CreateObjectFromClassRecord(FindClassByClassID(Physics2DSettings::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
}

// Loads settings as from a file: the stored form describes its own fields as a type tree, its
// values go into a memory stream, and the real class reads that stream against the tree. The form
// comes by value because its Transfer is not const while the tests pass entries of const tables.
template <class StoredForm> void ReadStoredSettings(StoredForm stored, Physics2DSettings& into)
{
    TypeTree tree;
    // The tree carries the field names that the form hands over, so a form that uses an older name
    // tests the reading of that name.
    BuildObjectTypeTree(stored, "Physics2DSettings", tree, 0);
    MemoryStream stream;
    stream.Write(stored);
    stream.ConvertingRead(into, tree, 0);
    // The values the tests expect are those after this call, not those straight after the read.
    into.CheckConsistency();
}

// Every value field of the settings as the versions stored them: version 1
// named the query flags "m_Raycasts...", and the callback flag may carry its
// older name in either version.
struct SettingsValuesStoredForm
{
    // Sizes both the array below and the table of fields. Transfer pairs the two by index, so a
    // field added to one needs its entry at the same place in the other.
    static constexpr int kTuningCount = 11;
    static const char* GetTypeString() { return "Physics2DSettings"; }
    int32_t version = 2;
    Vector2f m_Gravity = Vector2f(0, -9.81f);
    int32_t m_VelocityIterations = 8;
    int32_t m_PositionIterations = 3;
    // The defaults in the order of kSettingsTuningFields; a test that sets no tuning thus stores
    // each field's byDefault.
    float tuning[kTuningCount] = {1.0f, 0.2f, 8.0f, 100.0f, 360.0f, 0.01f, 0.2f, 0.75f, 0.5f, 0.01f, 2.0f};
    bool queriesHitTriggers = true;
    bool queriesStartInColliders = true;
    bool callbacksFlag = false;
    // The name the flag is stored under. Only the pointer is kept, so the text must outlive the
    // form; the tests use string literals.
    const char* callbacksName = "m_ChangeStopsCallbacks";
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One float setting: the name it is stored under, how to read it back and what a repair makes of
// it.
struct SettingsTuningField
{
    const char* name;
    // A pointer to the getter, which lets one loop check all the fields.
    float (Physics2DSettings::*get)() const;
    float byDefault;
    // The upper limit, which a larger finite value is cut to. Infinity does not end here but at
    // byDefault.
    float high;
};
// In stored order; every low limit is 0.0001.
const SettingsTuningField kSettingsTuningFields[SettingsValuesStoredForm::kTuningCount] = {
    {"m_VelocityThreshold", &Physics2DSettings::GetVelocityThreshold, 1.0f, 1e6f},
    {"m_MaxLinearCorrection", &Physics2DSettings::GetMaxLinearCorrection, 0.2f, 1e6f},
    {"m_MaxAngularCorrection", &Physics2DSettings::GetMaxAngularCorrection, 8.0f, 1e6f},
    {"m_MaxTranslationSpeed", &Physics2DSettings::GetMaxTranslationSpeed, 100.0f, 1e6f},
    {"m_MaxRotationSpeed", &Physics2DSettings::GetMaxRotationSpeed, 360.0f, 1e6f},
    {"m_MinPenetrationForPenalty", &Physics2DSettings::GetMinPenetrationForPenalty, 0.01f, 1.0f},
    {"m_BaumgarteScale", &Physics2DSettings::GetBaumgarteScale, 0.2f, 1e6f},
    {"m_BaumgarteTimeOfImpactScale", &Physics2DSettings::GetBaumgarteTimeOfImpactScale, 0.75f, 1e6f},
    {"m_TimeToSleep", &Physics2DSettings::GetTimeToSleep, 0.5f, 1e6f},
    {"m_LinearSleepTolerance", &Physics2DSettings::GetLinearSleepTolerance, 0.01f, 1e6f},
    {"m_AngularSleepTolerance", &Physics2DSettings::GetAngularSleepTolerance, 2.0f, 1e6f},
};

// Defined after the table because it takes the names from there, while the table needs
// kTuningCount from the struct.
template <class TransferFunction> void SettingsValuesStoredForm::Transfer(TransferFunction& transfer)
{
    // The version must agree with the query flags' names below: version 1 goes with the
    // "m_Raycasts..." names, every other number with the "m_Queries..." ones.
    transfer.SetVersion(version);
    KORVA_TRANSFER(m_Gravity);
    KORVA_TRANSFER(m_VelocityIterations);
    KORVA_TRANSFER(m_PositionIterations);
    for (int i = 0; i < kTuningCount; ++i)
        transfer.Transfer(tuning[i], kSettingsTuningFields[i].name);
    transfer.Transfer(queriesHitTriggers, version == 1 ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
    transfer.Transfer(queriesStartInColliders, version == 1 ? "m_RaycastsStartInColliders" : "m_QueriesStartInColliders");
    transfer.Transfer(callbacksFlag, callbacksName);
    // The flags are the only fields here narrower than four bytes, so the padding comes after
    // them.
    transfer.Align();
}
} // namespace

using Physics2DSettingsScene = Physics2DSceneTest;

TEST_F(Physics2DSettingsScene, AFreshObjectLetsEveryLayerPairCollide)
{
    Physics2DSettings& settings = MakeSettings();
    // One 32-bit mask for each of the 32 layers; a set bit means that the pair collides.
    ASSERT_EQ(settings.GetLayerCollisionMatrix().size(), 32u);
    for (uint32_t entry : settings.GetLayerCollisionMatrix())
        EXPECT_EQ(entry, 0xFFFFFFFFu);
    // 31 is the highest valid layer, so this pair reaches the last bit of a mask.
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(3, 31));

    // Both calls step just outside the range, 32 above and -1 below. Each must answer false and
    // log its own error, hence the count of 2.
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
    // After the name come the stored values, then the expected ones. A stored penetration of 5 is
    // cut to 1 and one of 0 raised to 0.0001. In the NaN row only the gravity's x is bad, yet the
    // whole vector becomes the default and the stored y of 1 is dropped.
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
        // A new object for each case, so that no value left by the case before can stand in for
        // one that was not read.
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
    // Put to sleep only after the setup, since Box2D wakes a body when its type changes.
    for (GameObject* gameObject : {&feels, &weightless, &lift})
        Get<Rigidbody2D>(*gameObject).SetSleeping(true);

    Physics2DSettings& settings = MakeSettings();
    settings.SetGravity(Vector2f(0.0f, -20.0f));
    settings.ApplyGravity();
    // The new value must reach the world, and of the three bodies only the dynamic one with a
    // gravity scale other than 0 may wake.
    EXPECT_EQ(World().GetGravity(), b2Vec2(0.0f, -20.0f));
    EXPECT_TRUE(Get<Rigidbody2D>(feels).GetBody()->IsAwake());
    EXPECT_FALSE(Get<Rigidbody2D>(weightless).GetBody()->IsAwake());
    EXPECT_FALSE(Get<Rigidbody2D>(lift).GetBody()->IsAwake());
    EXPECT_FALSE(GetPhysics2DGroundBody()->IsAwake());
    // The world outlives the test and TearDown does not reset its gravity, so the default is put
    // back while the settings still exist.
    settings.SetGravity(Vector2f(0.0f, -9.81f));
    settings.ApplyGravity();
    DestroyObjectHighLevel(&settings, false);
}

TEST_F(Physics2DSettingsScene, EveryStoredTuningValueIsLimitedAndANonFiniteOneTakesItsDefault)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    enum Expected
    {
        // Which of the field's own values is expected, since the default and the upper limit
        // differ from field to field.
        kDefault,
        kLow,
        kHigh,
        kAsStored,
    };
    struct Case
    {
        float stored;
        Expected expected;
    };
    // Infinity of either sign takes the default and not the nearest limit. 0.5 lies inside the
    // limits of all the fields, the tightest being 0.0001 to 1, so it comes back as stored.
    const Case cases[] = {{nan, kDefault}, {infinity, kDefault}, {-infinity, kDefault}, {0.0f, kLow},
                          {-3.0f, kLow},   {5e6f, kHigh},        {0.5f, kAsStored}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored);
        SettingsValuesStoredForm stored;
        std::fill(std::begin(stored.tuning), std::end(stored.tuning), c.stored);
        // Only x takes the tested value. A finite one such as 5e6 comes back whole, while a NaN or
        // infinite x costs the y of -1 as well.
        stored.m_Gravity = Vector2f(c.stored, -1.0f);
        Physics2DSettings& settings = MakeSettings();
        ReadStoredSettings(stored, settings);
        EXPECT_EQ(settings.GetGravity(), std::isfinite(c.stored) ? Vector2f(c.stored, -1.0f) : Vector2f(0.0f, -9.81f))
            << "the gravity has no limits";
        for (const SettingsTuningField& field : kSettingsTuningFields)
        {
            // For a stored 5e6 this gives 1e6 for m_VelocityThreshold but 1 for
            // m_MinPenetrationForPenalty.
            const float expected = c.expected == kDefault ? field.byDefault
                                   : c.expected == kLow   ? 0.0001f
                                   : c.expected == kHigh  ? field.high
                                                          : std::min(c.stored, field.high);
            // The inner parentheses are needed because a call binds tighter than the .* operator.
            EXPECT_EQ((settings.*field.get)(), expected) << field.name;
        }
        DestroyObjectHighLevel(&settings, false);
    }
}

TEST_F(Physics2DSettingsScene, BothIterationCountsAreAtLeastOne)
{
    struct Case
    {
        int32_t stored;
        int32_t loaded;
    };
    // Zero and negative counts are raised to 1; 1 itself and 12 pass unchanged.
    const Case cases[] = {{0, 1}, {-5, 1}, {1, 1}, {12, 12}};
    for (const Case& c : cases)
    {
        SettingsValuesStoredForm stored;
        stored.m_VelocityIterations = c.stored;
        stored.m_PositionIterations = c.stored;
        Physics2DSettings& settings = MakeSettings();
        ReadStoredSettings(stored, settings);
        EXPECT_EQ(settings.GetVelocityIterations(), c.loaded) << c.stored;
        EXPECT_EQ(settings.GetPositionIterations(), c.loaded) << c.stored;
        DestroyObjectHighLevel(&settings, false);
    }
}

TEST_F(Physics2DSettingsScene, TheQueryFlagsAndTheCallbackFlagReadUnderEveryVersionsNames)
{
    struct Case
    {
        int32_t version;
        bool flags;
        const char* callbacksName;
    };
    // Each pair of version and callback name runs with the flags both false and true. A field that
    // was not read would keep its fresh value, which can match only one of the two rows.
    const Case cases[] = {
        {1, false, "m_DeleteStopsCallbacks"}, {1, true, "m_DeleteStopsCallbacks"},  {2, false, "m_DeleteStopsCallbacks"},
        {2, true, "m_DeleteStopsCallbacks"},  {2, false, "m_ChangeStopsCallbacks"}, {2, true, "m_ChangeStopsCallbacks"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " " << c.callbacksName << " " << c.flags);
        SettingsValuesStoredForm stored;
        stored.version = c.version;
        stored.queriesHitTriggers = c.flags;
        stored.queriesStartInColliders = c.flags;
        // The callback flag stored opposite to the query flags, so that no
        // field is read into another.
        stored.callbacksFlag = !c.flags;
        stored.callbacksName = c.callbacksName;
        Physics2DSettings& settings = MakeSettings();
        ReadStoredSettings(stored, settings);
        EXPECT_EQ(settings.GetQueriesHitTriggers(), c.flags);
        EXPECT_EQ(settings.GetQueriesStartInColliders(), c.flags);
        EXPECT_EQ(settings.GetChangeStopsCallbacks(), !c.flags);
        DestroyObjectHighLevel(&settings, false);
    }
}
