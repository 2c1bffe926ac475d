// The connect settings: construction and reset values, the stored form read
// back from a global managers file our writer makes (also without the ads
// child and under other child type names), and the legacy user id search.

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "Runtime/Analytics/ConnectSettings.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Managers/GlobalManagers.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/PlatformQueries/PlatformQueries.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/Tests/Common/GlobalManagersFile.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment());

TEST(ConnectSettings, ConstructionRegistersTheFourServicesInOrder)
{
    KorvaConnectSettings* settings = MakeUnregistered<KorvaConnectSettings>();
    // These are addresses of members inside the settings object, so the list must refer to the
    // embedded children and not to copies, and in this order.
    const std::vector<BaseConnectSettings*> expected = {&settings->m_CrashReportSettings, &settings->m_PurchasingSettings,
                                                        &settings->m_AnalyticsSettings, &settings->m_AdsSettings};
    EXPECT_EQ(settings->GetSubSettings(), expected);
    for (BaseConnectSettings* sub : settings->GetSubSettings())
    {
        // Each child points back to its parent.
        EXPECT_EQ(sub->GetOwner(), settings);
        EXPECT_FALSE(sub->m_Enabled);
    }
    EXPECT_TRUE(settings->m_AnalyticsSettings.m_InitializeOnStartup);
    // All 32 bits set: enabled for every platform until a stored value narrows it.
    EXPECT_EQ(settings->m_AdsSettings.m_EnabledPlatforms, 0xFFFFFFFFu);
    EXPECT_TRUE(settings->m_AdsSettings.m_InitializeOnStartup);
    EXPECT_FALSE(settings->m_TestMode);
    EXPECT_TRUE(settings->m_CloudUserId.empty());
    // The object was made by hand, so the test gives it back itself.
    Release(settings);
}

TEST(ConnectSettings, ResetToDefaults)
{
    KorvaConnectSettings* settings = MakeUnregistered<KorvaConnectSettings>();
    // The values from here on differ from what the reset should give, so a field it skips would
    // show. The URLs are set to prove the opposite, that they survive.
    settings->m_Enabled = true;
    settings->m_TestMode = true;
    settings->m_TestEventUrl = "http://127.0.0.1:9/v1/events";
    settings->m_TestConfigUrl = "http://127.0.0.1:9";
    settings->m_CrashReportSettings.m_Enabled = true;
    settings->m_CrashReportSettings.m_EventUrl = "https://crash.test";
    settings->m_PurchasingSettings.m_TestMode = true;
    settings->m_AnalyticsSettings.m_InitializeOnStartup = false;
    settings->m_AnalyticsSettings.m_TestMode = true;
    settings->m_AnalyticsSettings.m_TestEventUrl = "https://a.test";
    settings->m_AdsSettings.m_Enabled = true;
    settings->m_AdsSettings.m_EnabledPlatforms = 5;
    settings->m_AdsSettings.m_TestMode = true;
    settings->m_AdsSettings.m_IosGameId = "1";
    settings->m_AdsSettings.m_AndroidGameId = "2";
    settings->ResetToDefaults();
    EXPECT_FALSE(settings->m_Enabled);
    EXPECT_FALSE(settings->m_TestMode);
    // The reset touches switches but not URLs, in the parent and in the children alike.
    EXPECT_EQ(settings->m_TestEventUrl, "http://127.0.0.1:9/v1/events");
    EXPECT_EQ(settings->m_TestConfigUrl, "http://127.0.0.1:9");
    EXPECT_FALSE(settings->m_CrashReportSettings.m_Enabled);
    EXPECT_EQ(settings->m_CrashReportSettings.m_EventUrl, "https://crash.test");
    EXPECT_FALSE(settings->m_PurchasingSettings.m_TestMode);
    EXPECT_TRUE(settings->m_AnalyticsSettings.m_InitializeOnStartup);
    EXPECT_FALSE(settings->m_AnalyticsSettings.m_TestMode);
    EXPECT_EQ(settings->m_AnalyticsSettings.m_TestEventUrl, "https://a.test");
    EXPECT_FALSE(settings->m_AdsSettings.m_Enabled);
    // The mask returns to all platforms, not to zero.
    EXPECT_EQ(settings->m_AdsSettings.m_EnabledPlatforms, 0xFFFFFFFFu);
    EXPECT_FALSE(settings->m_AdsSettings.m_TestMode);
    // Unlike the URLs, the game ids are cleared.
    EXPECT_TRUE(settings->m_AdsSettings.m_IosGameId.empty());
    EXPECT_TRUE(settings->m_AdsSettings.m_AndroidGameId.empty());
    Release(settings);
}

// An older layout: the ads child missing, the analytics child under another
// type name and in another field order.
struct OldAnalytics
{
    // Differs from the present child's type name; the child must still be found by its field name.
    static const char* GetTypeString() { return "OldAnalyticsSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The URL comes before the switch here, so reading by position would mix the two up.
        transfer.Transfer(testUrl, "m_TestEventUrl");
        transfer.Transfer(enabled, "m_Enabled");
        // Pads after the one-byte bool so that what follows starts on an aligned offset.
        transfer.Align();
    }
    EngineString testUrl = "https://old.test";
    // The opposite of the construction value, so that true after loading can only come from the
    // file.
    bool enabled = true;
};
// Stored in the slot of the connect settings in place of the real class. It carries just the test
// switch and the analytics child, so everything else must keep its construction value.
struct OldConnectSettings
{
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(testMode, "m_TestMode");
        transfer.Align();
        // This name ties the old child to the present analytics settings.
        transfer.Transfer(analytics, "KorvaAnalyticsSettings");
    }
    bool testMode = true;
    OldAnalytics analytics;
};

// Writes a global managers file into a temporary folder and reads it back through both loading
// passes. Loaded objects end up in the manager table, which is shared by the whole process and has
// to be emptied after each load.
class ConnectSettingsRead : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateAsyncReadManager();
        m_Manager = CreatePersistentManager();
        // Files are written by full path but loaded by bare name, which resolves against this
        // folder.
        SetCurrentDirectory(m_Folder.Path().c_str());
    }
    void TearDown() override
    {
        // The table is emptied first, so that no entry points to an object the next call destroys.
        for (int index = 0; index < ManagerContext::kManagerCount; ++index)
            SetGameManagerInTable(index, nullptr);
        DestroyAliveObjects();
        // Leaves the temporary folder before its member is destroyed, which happens after
        // TearDown.
        SetCurrentDirectory("");
        DestroyPersistentManager();
    }
    // Takes any type with a matching Transfer, so the real settings and the old layout go the same
    // way. Returns null if nothing was loaded; callers have to check.
    template <class T> KorvaConnectSettings* Load(T& stored, bool bigEndian, const std::string& name)
    {
        GlobalManagersFile file(bigEndian);
        file.Add(ManagerContext::kKorvaConnectSettings, stored);
        // ASSERT_TRUE wouldn't compile here, as it returns without a value from a function that
        // must return one.
        EXPECT_TRUE(file.Write(m_Folder / name));
        // An empty text means the pass succeeded.
        EXPECT_EQ(std::string(LoadGlobalManagersFirstPass(name.c_str()).c_str()), "");
        // The settings load in the second pass; no preload file here.
        EXPECT_EQ(std::string(LoadGlobalManagersSecondPass(name.c_str(), "none", 1u << ManagerContext::kKorvaConnectSettings).c_str()),
                  "PreloadData is missing. It should always be there.");
        // The message about missing preload data is expected and doesn't stop the settings from
        // loading. The mask above has one bit set, that of this manager's slot.
        return GetKorvaConnectSettingsPtr();
    }

    TempFolder m_Folder;
    PersistentManager* m_Manager = nullptr;
};

TEST_F(ConnectSettingsRead, StoredFormRoundTripsInBothByteOrders)
{
    // Gives each byte order its own file name, since both are loaded under the same persistent
    // manager.
    int fileNumber = 0;
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian);
        KorvaConnectSettings* stored = MakeUnregistered<KorvaConnectSettings>();
        stored->m_TestMode = true;
        stored->m_TestEventUrl = "http://127.0.0.1:9/v1/events";
        stored->m_TestConfigUrl = "http://127.0.0.1:9";
        stored->m_AdsSettings.m_Enabled = true;
        // Four different bytes: a forgotten swap would read 0x04030201.
        stored->m_AdsSettings.m_EnabledPlatforms = 0x01020304;
        stored->m_AdsSettings.m_AndroidGameId = "android";
        stored->m_CrashReportSettings.m_EventUrl = "https://crash.test";
        stored->m_AnalyticsSettings.m_TestConfigUrl = "https://config.test";
        KorvaConnectSettings* settings = Load(*stored, bigEndian, "globalgamemanagers" + std::to_string(fileNumber++));
        // Released only after the load, which writes from it. The loaded settings are a separate
        // object.
        Release(stored);
        ASSERT_NE(settings, nullptr);
        EXPECT_TRUE(settings->m_TestMode);
        EXPECT_EQ(settings->m_TestEventUrl, "http://127.0.0.1:9/v1/events");
        EXPECT_EQ(settings->m_TestConfigUrl, "http://127.0.0.1:9");
        EXPECT_EQ(settings->m_AdsSettings.m_EnabledPlatforms, 0x01020304u);
        EXPECT_EQ(settings->m_AdsSettings.m_AndroidGameId, "android");
        EXPECT_EQ(settings->m_CrashReportSettings.m_EventUrl, "https://crash.test");
        EXPECT_EQ(settings->m_AnalyticsSettings.m_TestConfigUrl, "https://config.test");
        // The ads getter has to find the child of the settings just loaded.
        ASSERT_NE(GetAdsSettings(), nullptr);
        EXPECT_TRUE(GetAdsSettings()->m_Enabled);
        // The same cleaning as in TearDown, needed here because both byte orders run within one
        // test.
        for (int index = 0; index < ManagerContext::kManagerCount; ++index)
            SetGameManagerInTable(index, nullptr);
        DestroyAliveObjects();
    }
}

TEST_F(ConnectSettingsRead, OlderLayoutKeepsWhatItLacks)
{
    OldConnectSettings old;
    KorvaConnectSettings* settings = Load(old, false, "globalgamemanagers");
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->m_TestMode);
    // Not in the old file, so it stays empty as constructed.
    EXPECT_TRUE(settings->m_TestEventUrl.empty());
    // Read by field name despite the other type name and field order.
    EXPECT_TRUE(settings->m_AnalyticsSettings.m_Enabled);
    EXPECT_EQ(settings->m_AnalyticsSettings.m_TestEventUrl, "https://old.test");
    // The old child has no such field, so the construction value true remains.
    EXPECT_TRUE(settings->m_AnalyticsSettings.m_InitializeOnStartup);
    // No ads child: the construction values.
    EXPECT_FALSE(settings->m_AdsSettings.m_Enabled);
    EXPECT_EQ(settings->m_AdsSettings.m_EnabledPlatforms, 0xFFFFFFFFu);
    EXPECT_TRUE(settings->m_AdsSettings.m_InitializeOnStartup);
}

TEST_F(ConnectSettingsRead, WithoutSettingsTheAdsSwitchCountsAsOff)
{
    // With nothing loaded both getters return null, not a default object, so callers must test the
    // pointer.
    EXPECT_EQ(GetKorvaConnectSettingsPtr(), nullptr);
    EXPECT_EQ(GetAdsSettings(), nullptr);
}

// At file scope so that the lambdas below can use it without a capture.
EngineString s_Documents;

TEST(ConnectSettings, LegacyUserId)
{
    TempFolder folder;
    s_Documents = folder.Path().c_str();
    // Both folder queries answer with the same temporary folder.
    SetApplicationFolderQueries([] { return s_Documents; }, [] { return s_Documents; });
    // The double slash is harmless: POSIX reads repeated slashes inside a path as one.
    const std::string first = folder.Path() + "/Korva//Analytics";
    const std::string second = folder.Path() + "/Korva//Cloud/Analytics";
    // Creates a folder with all its parents, one prefix at a time.
    auto makeFolders = [](const std::string& path)
    {
        std::string made;
        for (size_t at = 0; at != std::string::npos;)
        {
            // Searching from the next character skips the leading slash. "/a//b" yields "/a",
            // "/a/" and "/a//b"; the last search finds nothing, so substr takes the whole path and
            // the loop ends.
            at = path.find('/', at + 1);
            made = path.substr(0, at);
            // The result is ignored because the upper folders mostly exist already, and mkdir then
            // just fails.
            mkdir(made.c_str(), 0700);
        }
    };
    // Neither file exists yet: the answer is an empty text.
    EXPECT_EQ(KorvaAnalyticsSettings::ReadLegacyUserId(), "");
    makeFolders(second);
    // The id stands between other members, so it must be found anywhere in the text.
    WriteFileBytes(second + "/values", R"({"a":1,"userid":"second-id","x":"y"})");
    EXPECT_EQ(KorvaAnalyticsSettings::ReadLegacyUserId(), "second-id");
    makeFolders(first);
    WriteFileBytes(first + "/values", R"({"userid":"first-id"})");
    // Both files exist now and the first one wins.
    EXPECT_EQ(KorvaAnalyticsSettings::ReadLegacyUserId(), "first-id");
    // An empty first file ends the search.
    WriteFileBytes(first + "/values", "");
    // The second file still holds second-id, yet it isn't consulted.
    EXPECT_EQ(KorvaAnalyticsSettings::ReadLegacyUserId(), "");
    // Takes the queries away again, so that later tests don't get this temporary folder.
    SetApplicationFolderQueries(nullptr, nullptr);

    // Pairs of text and expected id. The key, colon and opening quote must follow each other
    // without a blank, and the closing quote must be there. A missing id and an empty one give the
    // same empty result.
    const char* const texts[][2] = {
        {R"("userid":"abc")", "abc"}, {R"("userid":"abc)", ""}, {R"("userid": "abc")", ""}, {"", ""}, {R"("userid":"")", ""}};
    for (const auto& row : texts)
        EXPECT_EQ(KorvaAnalyticsSettings::FindLegacyUserId(row[0]), row[1]) << row[0];
}
} // namespace
