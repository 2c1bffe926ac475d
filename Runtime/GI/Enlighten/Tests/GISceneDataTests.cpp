// The scene's GI data: loading the mapped systems and probe sets from the
// scene's GI folder, failures, repeated loads and the folder rule.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/GI/Enlighten/Tests/GIArchiveMount.h"
#include "Runtime/GI/Enlighten/Tests/GIRuntimeFixture.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"

using namespace gi_runtime_testing;

namespace
{
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

using GISceneDataTest = GIRuntimeTest;

std::string HashText(const Hash128& hash)
{
    return Hash128ToString(hash).c_str();
}

// Returns the position of the first message containing the text, or -1 when none does. Positions
// follow the log order, so two results show which message came first.
int32_t IndexOf(const std::vector<std::string>& messages, const std::string& text)
{
    for (size_t i = 0; i < messages.size(); ++i)
        if (messages[i].find(text) != std::string::npos)
            return static_cast<int32_t>(i);
    return -1;
}

TEST_F(GISceneDataTest, TheMappedSystemsAndProbeSetEnterTheKit)
{
    // Replaces the fixture's manager, built for 4 processors, with one for the real machine. The
    // expected worker count below is computed from the same processor count.
    m_Manager = std::make_unique<EnlightenRuntimeManager>(GetGIProcessorCount());
    std::map<Hash128, int32_t, GIHashLess> table;
    table[m_Scene.probeData] = 0;
    m_Manager->SetLightProbes(table, 4);
    LogCapture log;
    m_Manager->LoadSceneData(m_Folder.c_str());
    // The first kit's worker count is the machine's share.
    const std::string setUp =
        "Setting up " + std::to_string(GetGIWorkerThreadCount(GetGIProcessorCount())) + " worker threads for Enlighten.\n";
    const std::vector<std::string> console = LogCapture::ConsoleLines();
    EXPECT_EQ(std::count(console.begin(), console.end(), setUp), 1);
    EXPECT_EQ(m_Manager->GetSystems().size(), 2u);
    EXPECT_EQ(m_Manager->GetProbeSetCount(), 1u);
    // Four probes with 27 floats each make 108 values.
    EXPECT_EQ(m_Manager->GetProbeOutputBuffer().size(), 4u * 27u);
    EXPECT_EQ(m_Manager->GetLoadedData().m_LoadedSystemHashes.size(), 2u);
    EXPECT_TRUE(LogCapture::Messages().empty());
    // Two queued material updates, an environment sent again on the next frame.
    EXPECT_EQ(m_Manager->GetMaterialQueueSize(), 4u);
    EXPECT_EQ(m_Manager->GetEnvironmentHash(), MakeHash(~0ull, ~0ull));
}

TEST_F(GISceneDataTest, AMissingAlbedoTextureDropsTheSystemsOtherFilesAndIsReportedOnceAfterTheOpenErrors)
{
    // Only one of system A's files is removed. The rest stay readable, which shows that a system
    // is loaded completely or not at all.
    std::filesystem::remove(m_Folder + "/" + GetGIFilePath(m_Scene.dataA, "rgb").c_str());
    LogCapture log;
    m_Manager->LoadSceneData(m_Folder.c_str());
    const std::vector<std::string> messages = LogCapture::Messages();
    const int32_t openError = IndexOf(messages, "Failed opening GI file: '" + std::string(GetGIFilePath(m_Scene.dataA, "rgb").c_str()));
    const int32_t loadError = IndexOf(messages, "Failed loading Enlighten system data for hash: 0x" + HashText(m_Scene.dataA));
    // Both positions must be checked first: a missing open error would give -1 and still pass the
    // order comparison below.
    ASSERT_GE(openError, 0);
    ASSERT_GE(loadError, 0);
    EXPECT_LT(openError, loadError);
    // The text stops before the hash, so a failure reported for system B would raise the count
    // too.
    EXPECT_EQ(LogCapture::Count("Failed loading Enlighten system data for hash: 0x"), 1);
    // Loaded data is keyed by the data hash, whereas the running systems below are keyed by the
    // input hash.
    EXPECT_EQ(m_Manager->GetLoadedData().m_RadiosityData.count(m_Scene.dataA), 0u);
    EXPECT_EQ(m_Manager->GetSystems().size(), 1u);
    EXPECT_EQ(m_Manager->GetSystems().count(m_Scene.inputB), 1u);
}

TEST_F(GISceneDataTest, AnArchivedSceneFindsItsFilesUnderLightmaps)
{
    // The archive holds Lightmaps/<the files>; the scene's own folder is not in it.
    const std::string packed = m_Temp / "packed";
    std::filesystem::create_directories(packed);
    // Moving the folder instead of copying it leaves no loose files behind, so a successful load
    // must have read the archive.
    std::filesystem::rename(m_Folder, packed + "/Lightmaps");
    GIArchiveMount mount(packed, m_Temp / "gi.korva");
    ASSERT_TRUE(mount.Mounted());
    LogCapture log;
    m_Manager->LoadSceneData("archive:/CAB-gi/GI/Level");
    EXPECT_EQ(m_Manager->GetSystems().size(), 2u);
    EXPECT_EQ(m_Manager->GetProbeSetCount(), 1u);
    EXPECT_TRUE(LogCapture::Messages().empty());
    // The mount is a local and ends with this function, before TearDown runs. Resetting here makes
    // the manager let go of the archive's data first.
    m_Manager.reset();
}

TEST_F(GISceneDataTest, TheSameMappingTwiceLoadsAndChangesNothing)
{
    m_Manager->LoadSceneData(m_Folder.c_str());
    HLRTManager* kit = m_Manager->GetUpdateManager();
    const uint64_t commands = kit->GetCommandCount();
    // With the files gone, any attempt to read them again would log a failure, which the last
    // check counts. The unchanged kit pointer and command count show that nothing was rebuilt or
    // sent either.
    std::filesystem::remove_all(m_Folder);
    LogCapture log;
    m_Manager->LoadSceneData(m_Folder.c_str());
    EXPECT_EQ(m_Manager->GetUpdateManager(), kit);
    EXPECT_EQ(kit->GetCommandCount(), commands);
    EXPECT_EQ(m_Manager->GetSystems().size(), 2u);
    EXPECT_EQ(LogCapture::Count("Failed"), 0);
}

TEST_F(GISceneDataTest, AProbeSetTheLightProbesDoNotListIsSkippedSilently)
{
    // The probe files exist and the mapping still lists them; only the table is empty, so the
    // table alone decides that the set is skipped.
    m_Manager->SetLightProbes({}, 4);
    LogCapture log;
    m_Manager->LoadSceneData(m_Folder.c_str());
    EXPECT_EQ(m_Manager->GetProbeSetCount(), 0u);
    EXPECT_TRUE(LogCapture::Messages().empty());
}

TEST_F(GISceneDataTest, AddingFailuresNameTheHash)
{
    // The probe set's files are gone: its data is not available.
    std::filesystem::remove(m_Folder + "/" + GetGIFilePath(m_Scene.probeData, "pos").c_str());
    // A probe set that would write past the scene's probes is refused.
    std::map<Hash128, int32_t, GIHashLess> table;
    // Starting at index 2, the set's four probes would need indices 2 to 5, but the scene has only
    // 0 to 3. This table is first used for the second load; the first load still has SetUp's valid
    // start of 0.
    table[m_Scene.probeData] = 2;
    LogCapture log;
    m_Manager->LoadSceneData(m_Folder.c_str());
    EXPECT_EQ(LogCapture::Count("Error adding Enlighten probeset " + HashText(m_Scene.probeData) + ": Data not available."), 1);
    // A fresh manager is needed because loading an unchanged mapping again does nothing. It
    // installs the default table, which the SetLightProbes call below replaces.
    MakeManager();
    // Writes system A's whole file set again, which brings back the removed probe file. The second
    // load can then fail only on the probe range.
    WriteGIFixtureFolder(m_Folder.c_str(), m_Scene.dataA, m_Scene.probeData, Enlighten::BuildFixtureFiles(m_Scene.Walls()));
    m_Manager->SetLightProbes(table, 4);
    // Drops the first load's messages so that the count below covers the second load alone.
    LogCapture::Clear();
    m_Manager->LoadSceneData(m_Folder.c_str());
    // Every pass that adds probe sets tries it again (the first kit's, the
    // wanted set's and the loaded set's).
    EXPECT_EQ(LogCapture::Count("Error adding Enlighten probe set: Failed to allocate probe set " + HashText(m_Scene.probeData) + "."), 3);
    EXPECT_EQ(m_Manager->GetProbeSetCount(), 0u);
    // A refused probe set does not hold back the systems; both are still added.
    EXPECT_EQ(m_Manager->GetSystems().size(), 2u);
}

TEST_F(GISceneDataTest, AnEmptyMappingWithAnEmptyFolderRemovesEverything)
{
    m_Manager->LoadSceneData(m_Folder.c_str());
    // The manager still holds the loaded scene here, so the next load has to remove both systems
    // and the probe set, along with their data.
    m_Settings->GetEnlightenSceneMapping() = EnlightenSceneMapping();
    LogCapture log;
    m_Manager->LoadSceneData("");
    EXPECT_TRUE(m_Manager->GetSystems().empty());
    EXPECT_EQ(m_Manager->GetProbeSetCount(), 0u);
    EXPECT_TRUE(m_Manager->GetLoadedData().m_RadiosityData.empty());
    EXPECT_TRUE(m_Manager->GetLoadedData().m_ProbeSetData.empty());
    // With nothing mapped, no file is opened, so the empty folder path causes no error.
    EXPECT_EQ(LogCapture::Count("Failed opening"), 0);
}

TEST(GISceneDataFolder, TheScenesFolderThenGIThenTheSceneName)
{
    struct Row
    {
        const char* scene;
        const char* folder;
    };
    // Only the last extension is removed, so "a.b.korva" becomes "a.b". A scene path without a
    // folder gives "GI/Level" with no leading slash, and an archive prefix is kept.
    for (const Row& row : {Row{"Assets/Scenes/Level.korva", "Assets/Scenes/GI/Level"}, Row{"Level.korva", "GI/Level"},
                           Row{"archive:/Scenes/a.b.korva", "archive:/Scenes/GI/a.b"}})
        EXPECT_EQ(std::string(EnlightenRuntimeManager::GetSceneDataFolder(row.scene).c_str()), row.folder) << row.scene;
}
} // namespace
