// The quality levels: defaults, clamps, the preference at load, the pushes to
// the textures and LOD settings, and the stored forms of every version.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/LightingSettings/LightingSettingsModule.h"
#include "Runtime/LightingSettings/QualitySettings.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Meshes/LODGroupManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Textures/Texture.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
const ::testing::Environment* const s_QualityEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

// Preferences from a map, and a count of screen re-applies.
class RecordingShell : public ApplicationShellServices
{
public:
    // A missing key gives back the caller's default, which lets a test tell a stored preference
    // from none at all.
    int32_t GetPlayerPrefsInt(const EngineString& key, int32_t defaultValue) override
    {
        const auto found = prefs.find(key.c_str());
        return found != prefs.end() ? found->second : defaultValue;
    }
    void ReapplyCurrentResolution() override { ++reapplied; }
    std::map<std::string, int32_t> prefs;
    int reapplied = 0;
};

// Each test gets a fresh QualitySettings with the built-in levels, reachable through the manager
// table, and a shell that supplies preferences and counts resolution re-applies. Tests either
// change a level and read it back directly, through the services or through the page, or push it
// out with ApplySettings.
struct QualitySettingsTest : ::testing::Test
{
    void SetUp() override
    {
        settings = static_cast<QualitySettings*>(
            CreateObjectFromClassRecord(FindClassByClassID(QualitySettings::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
        settings->ResetToDefaults();
        SetGameManagerInTable(QualitySettings::kManagerTableIndex, settings);
        SetApplicationShellServices(&shell);
    }
    void TearDown() override
    {
        SetApplicationShellServices(nullptr);
        ClearGameManagerFromTable(settings);
        DestroyObjectHighLevel(settings, false);
        // The texture limit and filtering mode are static state that outlives the settings object,
        // so they are put back here; otherwise a level applied in one test would show in the next.
        Texture::SetMasterTextureLimit(0, false);
        Texture::SetAnisotropicFilteringMode(1);
    }
    QualitySettings* settings = nullptr;
    RecordingShell shell;
};

// A QualitySettings as older versions stored it.
struct StoredQuality
{
    static const char* GetTypeString() { return "QualitySettings"; }
    int32_t version = 4;
    // Picks the layout: false writes an array of six levels, true writes a single level under its
    // own name.
    bool namedLevels = false;
    int32_t levelVersion = 2;
    bool syncToVBL = true;
    float fastShadowDistance = 33.0f;

    // Holds just the two fields that the tests convert. Whatever a current level has beyond these
    // is absent from the stored data and must come from the reading side.
    struct OldLevel
    {
        static const char* GetTypeString() { return "QualitySetting"; }
        int32_t version = 1;
        bool syncToVBL = false;
        float shadowDistance = 0.0f;
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(version);
            transfer.Transfer(shadowDistance, "shadowDistance");
            transfer.Transfer(syncToVBL, "syncToVBL");
            // The flag is a single byte, so the stream is padded before whatever is written next.
            transfer.Align();
        }
    };

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        if (namedLevels)
        {
            // The braces fill OldLevel in declaration order and replace its defaults, so the level
            // is written with levelVersion, not with its own 1. Only "Fast" is stored; the other
            // five levels have no data at all.
            OldLevel fast{levelVersion, syncToVBL, fastShadowDistance};
            transfer.Transfer(fast, "Fast");
        }
        else
        {
            // Six equal levels: after reading, any of them must show a distance of 33, whatever
            // its built-in value was.
            std::vector<OldLevel> levels(6, OldLevel{levelVersion, syncToVBL, fastShadowDistance});
            transfer.Transfer(levels, "m_QualitySettings");
        }
        int32_t mobile = 2;
        transfer.Transfer(mobile, "m_DefaultMobileQuality");
    }
};

// Takes the stored form by value, because Transfer needs a mutable object and the caller reuses
// its own. The type tree is built from the same object that is then written, so it describes
// exactly these bytes; ConvertingRead uses it to bring the old layout into the current class.
void ReadStored(StoredQuality stored, QualitySettings& into)
{
    TypeTree tree;
    BuildObjectTypeTree(stored, "QualitySettings", tree, 0);
    MemoryStream stream;
    stream.Write(stored);
    stream.ConvertingRead(into, tree, 0);
}
} // namespace

TEST_F(QualitySettingsTest, TheBuiltInLevelsAndTheirFractions)
{
    const QualitySettings::QualitySettingVector levels = QualitySettings::MakeDefaultQualityLevels();
    ASSERT_EQ(levels.size(), 6u);
    // ResetToDefaults selects the last of the six levels.
    EXPECT_EQ(settings->GetCurrentIndex(), 5);
    const char* names[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    const float distances[] = {15, 20, 20, 40, 70, 150};
    const int32_t budgets[] = {4, 16, 64, 256, 1024, 4096};
    for (size_t i = 0; i < levels.size(); ++i)
    {
        EXPECT_STREQ(levels[i].name.c_str(), names[i]);
        EXPECT_EQ(levels[i].shadowDistance, distances[i]);
        EXPECT_EQ(levels[i].particleRaycastBudget, budgets[i]);
        // The splits are fractions of the distance: 1/3 for two cascades, and 1/15 and 7/15 for
        // the checked parts of four. The comparison is exact, so the defaults must be these very
        // floats.
        EXPECT_EQ(levels[i].shadowCascade2Split, 0.33333334f);
        EXPECT_EQ(levels[i].shadowCascade4Split.x, 0.06666667f);
        EXPECT_EQ(levels[i].shadowCascade4Split.z, 0.46666667f);
    }
    EXPECT_EQ(levels[0].textureQuality, 1);
    EXPECT_EQ(levels[4].antiAliasing, 2);
    EXPECT_TRUE(levels[3].billboardsFaceCameraPosition);
    EXPECT_FALSE(levels[2].softVegetation);
}

TEST_F(QualitySettingsTest, CheckConsistencyClampsEveryField)
{
    struct Row
    {
        int32_t antiAliasing, antiAliasingAfter, cascades, cascadesAfter, blend, blendAfter;
        float lodBias, lodBiasAfter;
    };
    // Values are brought down to the nearest supported step: antialiasing to 0, 2, 4 or 8, so 3
    // gives 2 and 1 gives 0; cascades and blend weights to 1, 2 or 4, where 0 is raised to 1. The
    // LOD bias has a floor of 0.01, which itself passes unchanged.
    const Row rows[] = {
        {3, 2, 3, 2, 3, 2, 0.0f, 0.01f},
        {6, 4, 1, 1, 0, 1, 0.01f, 0.01f},
        {16, 8, 9, 4, 7, 4, 2.0f, 2.0f},
        {1, 0, 0, 1, 2, 2, -1.0f, 0.01f},
    };
    for (const Row& row : rows)
    {
        // The reference is read again after CheckConsistency, which works here because the levels
        // are corrected in place while the list isn't empty.
        QualitySetting& level = settings->GetLevels()[0];
        level.antiAliasing = row.antiAliasing;
        level.shadowCascades = row.cascades;
        level.blendWeights = row.blend;
        level.lodBias = row.lodBias;
        level.shadowDistance = -3.0f;
        level.maximumLODLevel = 12;
        settings->CheckConsistency();
        EXPECT_EQ(level.antiAliasing, row.antiAliasingAfter) << row.antiAliasing;
        EXPECT_EQ(level.shadowCascades, row.cascadesAfter) << row.cascades;
        EXPECT_EQ(level.blendWeights, row.blendAfter) << row.blend;
        EXPECT_EQ(level.lodBias, row.lodBiasAfter) << row.lodBias;
        EXPECT_EQ(level.shadowDistance, 0.0f);
        EXPECT_EQ(level.maximumLODLevel, 7);
    }
    // An empty list must not stay empty, since the current index needs a level to refer to. One
    // level named "Good" is added and the index drops from 4 to 0, the only valid one.
    settings->GetLevels().clear();
    settings->SetCurrentIndex(4);
    settings->CheckConsistency();
    ASSERT_EQ(settings->GetLevels().size(), 1u);
    EXPECT_STREQ(settings->GetLevels()[0].name.c_str(), "Good");
    EXPECT_EQ(settings->GetCurrentIndex(), 0);
}

TEST_F(QualitySettingsTest, ThePreferenceChoosesTheLevelClamped)
{
    // Preferences outside the list go to its nearest end: 9 becomes 5, the last of six levels, and
    // -3 becomes 0.
    const std::pair<int32_t, int32_t> rows[] = {{9, 5}, {-3, 0}, {1, 1}};
    for (const auto& [preference, level] : rows)
    {
        shell.prefs["KorvaGraphicsQuality"] = preference;
        settings->AwakeAfterLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(settings->GetCurrentIndex(), level) << preference;
    }
    // Without a stored preference, loading must leave the chosen index 2 alone.
    shell.prefs.clear();
    settings->SetCurrentIndex(2);
    settings->AwakeAfterLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(settings->GetCurrentIndex(), 2);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 0);
    EXPECT_EQ(Texture::GetAnisotropicFilteringMode(), 1);
}

TEST_F(QualitySettingsTest, ShadowDistanceStrippedLODAndTheScreenCheck)
{
    settings->SetShadowDistance(-5.0f);
    EXPECT_EQ(settings->GetShadowDistance(), 0.0f);
    // The setter writes into the current level, so the services see the clamped 0 as well.
    EXPECT_EQ(GetQualityServices().GetCurrentQualityLevel().shadowDistance, 0.0f);

    settings->SetCurrentIndex(0);
    settings->SetStrippedMaximumLODLevel(2);
    settings->ApplySettings(-1, false);
    // Level 0 has a texture quality of 1, and that value is pushed as the master texture limit.
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 1);
    // The LOD checks are skipped when there is no LOD manager. The stripped level 2 set above is
    // what must arrive there.
    if (LODGroupManager* lod = GetLODSettings())
    {
        EXPECT_EQ(lod->GetMaximumLODLevel(), 2);
        EXPECT_EQ(lod->GetLODBias(), 0.3f);
    }
    // The first argument acts as the level to compare with. Against level 0 the current level 4
    // needs the screen re-applied, against level 5 it doesn't, and with false as the second
    // argument even level 0 causes no re-apply. The count therefore stays at 1 through the last
    // two calls.
    settings->SetCurrentIndex(4);
    settings->ApplySettings(0, true);
    EXPECT_EQ(shell.reapplied, 1);
    settings->ApplySettings(5, true);
    EXPECT_EQ(shell.reapplied, 1);
    settings->ApplySettings(0, false);
    EXPECT_EQ(shell.reapplied, 1);
}

TEST_F(QualitySettingsTest, StoredFormRoundTripsAndOldVersionsConvert)
{
    settings->GetLevels()[2].vSyncCount = 2;
    settings->GetLevels()[2].softVegetation = true;
    settings->SetCurrentIndex(3);
    MemoryStream stream;
    stream.Write(*settings);
    // A second object outside the manager table, so the fixture doesn't destroy it; the test does
    // so at its end. It is reused for all the reads below, each starting from what the one before
    // left.
    QualitySettings& copy = *static_cast<QualitySettings*>(
        CreateObjectFromClassRecord(FindClassByClassID(QualitySettings::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
    stream.Read(copy);
    ASSERT_EQ(copy.GetLevels().size(), 6u);
    EXPECT_EQ(copy.GetCurrentIndex(), 3);
    EXPECT_EQ(copy.GetLevels()[2].vSyncCount, 2);
    EXPECT_TRUE(copy.GetLevels()[2].softVegetation);

    // Version 4: the mobile default and the six names; version 1 levels' "syncToVBL".
    ReadStored(StoredQuality{}, copy);
    ASSERT_EQ(copy.GetLevels().size(), 6u);
    // The stored mobile default 2 replaces the index 3 from the round trip.
    EXPECT_EQ(copy.GetCurrentIndex(), 2);
    EXPECT_STREQ(copy.GetLevels()[5].name.c_str(), "Fantastic");
    // The old flag becomes a count: true gives 1, and false gives 0 in the next case.
    EXPECT_EQ(copy.GetLevels()[0].vSyncCount, 1);
    EXPECT_EQ(copy.GetLevels()[3].shadowDistance, 33.0f);

    // Version 3: named levels read over the built-in ones; version 2 clears the projection.
    StoredQuality named;
    named.version = 3;
    named.namedLevels = true;
    named.syncToVBL = false;
    ReadStored(named, copy);
    ASSERT_EQ(copy.GetLevels().size(), 6u);
    EXPECT_EQ(copy.GetLevels()[1].shadowDistance, 33.0f);
    EXPECT_EQ(copy.GetLevels()[1].vSyncCount, 0);
    // "Beautiful" isn't in the stored data and shows its built-in 70, not the 33 left by the
    // previous read, so the named form starts again from the built-in levels.
    EXPECT_EQ(copy.GetLevels()[4].shadowDistance, 70.0f);
    EXPECT_EQ(copy.GetLevels()[4].shadowProjection, 1);
    named.version = 2;
    ReadStored(named, copy);
    // The same data with only the version lowered: the projection goes from 1 to 0, even on a
    // level that wasn't stored.
    EXPECT_EQ(copy.GetLevels()[4].shadowProjection, 0);

    // A longer stored array: the new levels start from "Fastest".
    copy.GetLevels().resize(1);
    // Differs from the built-in 1 of "Fastest", so the checks below can tell a level that was kept
    // from one that was newly added.
    copy.GetLevels()[0].textureQuality = 0;
    StoredQuality longer;
    ReadStored(longer, copy);
    ASSERT_EQ(copy.GetLevels().size(), 6u);
    // Level 0 already existed and the stored form has no texture quality, so its 0 survives.
    EXPECT_EQ(copy.GetLevels()[0].textureQuality, 0);
    // Level 4 was added by the read and carries the texture quality 1 and raycast budget 4 of
    // "Fastest"; the built-in level at this position would have a budget of 1024.
    EXPECT_EQ(copy.GetLevels()[4].textureQuality, 1);
    EXPECT_EQ(copy.GetLevels()[4].particleRaycastBudget, 4);
    DestroyObjectHighLevel(&copy, false);
}

TEST_F(QualitySettingsTest, ThePageAnswersFromTheCurrentLevel)
{
    // Created before the level is chosen, yet it answers for level 4: the page looks up the
    // current settings on each call and keeps no copy.
    LightingSettingsPage page;
    settings->SetCurrentIndex(4);
    EXPECT_TRUE(page.HasQualitySettings());
    EXPECT_EQ(page.GetCurrentQualityLevel().antiAliasing, 2);
    EXPECT_EQ(page.GetCurrentQualityLevel().shadowDistance, 70.0f);
    page.SetShadowDistance(12.0f);
    EXPECT_EQ(settings->GetShadowDistance(), 12.0f);
    EXPECT_EQ(page.GetAsyncUploadTimeSlice(), 2);
    // This fixture puts no LightmapSettings into the manager table, so there is no shared data to
    // acquire.
    EXPECT_EQ(page.AcquireSharedLightmapData(), nullptr);
    ClearGameManagerFromTable(settings);
    EXPECT_FALSE(page.HasQualitySettings());
    // Without a manager the page still returns a usable level, whose distance of 15 matches that
    // of "Fastest".
    EXPECT_EQ(page.GetCurrentQualityLevel().shadowDistance, 15.0f);
    // Registered again because TearDown clears this same object from the table.
    SetGameManagerInTable(QualitySettings::kManagerTableIndex, settings);
}
