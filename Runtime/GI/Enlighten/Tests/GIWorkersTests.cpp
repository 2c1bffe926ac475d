// The "EnlightenWorker" threads: their count, the hand-over of work items, the
// stop, and the rebuild of the kit side when the count changes.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/GI/Enlighten/Tests/GIRuntimeFixture.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"

using namespace gi_runtime_testing;

namespace
{
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

TEST(GIWorkers, ThreadCountFromTheProcessorShare)
{
    struct Row
    {
        int32_t processors;
        float usage;
        int32_t threads;
    };
    const Row rows[] = {{8, 25, 2}, {4, 25, 1}, {8, 0, 1}, {1, 100, 1}, {8, 100, 8}, {8, 150, 8}, {8, -10, 1}, {16, 50, 8}, {3, 66, 1}};
    for (const Row& row : rows)
        EXPECT_EQ(ComputeGIWorkerThreadCount(row.processors, row.usage), row.threads) << row.processors << " × " << row.usage;
    // Without LightmapSettings the share is 25 per cent.
    ASSERT_EQ(GetLightmapSettings(), nullptr);
    EXPECT_EQ(GetGIWorkerThreadCount(8), 2);
    EXPECT_EQ(GetGIWorkerThreadCount(12), 3);
}

// Runs count pieces through the group's three workers.
void ExecutePieces(HLRTThreadGroup& group, const std::function<void(uint32_t)>& piece, uint32_t count)
{
    Enlighten::ThreadGroupWork work;
    work.count = count;
    work.piece = &piece;
    Enlighten::ThreadGroupTask tasks[3] = {{&work, nullptr, 0}, {&work, nullptr, 1}, {&work, nullptr, 2}};
    group.Execute(tasks, 3);
}

TEST(GIWorkers, EachItemRunsOnItsWorkerAndAStoppedGroupRunsNothing)
{
    LogCapture log;
    HLRTThreadGroup* group = HLRTThreadGroup::Create(3);
    EXPECT_EQ(group->GetThreadCount(), 3);
    group->Start();
    std::atomic<int32_t> runs{0};
    const std::function<void(uint32_t)> piece = [&runs](uint32_t) { runs.fetch_add(1); };
    ExecutePieces(*group, piece, 50);
    EXPECT_EQ(runs.load(), 50) << "execute returns after every item finished";

    // Stopping idle workers joins them; a later execute finds no worker.
    group->Stop();
    group->Stop();
    ExecutePieces(*group, piece, 5);
    EXPECT_EQ(runs.load(), 50);

    int32_t setUp = 0;
    int32_t threadLines = 0;
    for (const std::string& line : LogCapture::ConsoleLines())
    {
        setUp += line == "Setting up 3 worker threads for Enlighten.\n";
        threadLines += line.rfind("  Thread -> id: ", 0) == 0 && line.find(" -> priority: 1 \n") != std::string::npos;
    }
    EXPECT_EQ(setUp, 1);
    EXPECT_EQ(threadLines, 3);
    // A restart makes fresh threads.
    group->Start();
    ExecutePieces(*group, piece, 7);
    EXPECT_EQ(runs.load(), 57);
    group->Release();
}

using GIWorkersTest = GIRuntimeTest;

TEST_F(GIWorkersTest, TheKitRunsItsPiecesOnTheWorkersAndStopsCleanly)
{
    // The fixture on four workers: every update waits for its pieces, the
    // stop joins the dispatching thread and the workers.
    m_Settings->SetRuntimeCPUUsage(100);
    LogCapture log;
    m_Manager->LoadSceneData(m_Folder.c_str());
    EXPECT_EQ(m_Manager->GetWorkerThreadCount(), 4);
    EXPECT_EQ(LogCapture::Count("Setting up 4 worker threads for Enlighten.\n"), 0); // console, not log entries
    int32_t setUp = 0;
    for (const std::string& line : LogCapture::ConsoleLines())
        setUp += line == "Setting up 4 worker threads for Enlighten.\n";
    EXPECT_EQ(setUp, 1);
    RunUpdates(4);
    HLRTManager& kit = *m_Manager->GetUpdateManager();
    EXPECT_EQ(kit.GetSolvedUpdateCount(), 4u);
    EXPECT_FALSE(kit.IsUpdateBusy());
    // An update asked for while one is in flight is not queued twice.
    kit.Update();
    kit.Update();
    kit.WaitForWorkersIdle();
    EXPECT_EQ(kit.GetSolvedUpdateCount(), 5u);
    m_Manager.reset(); // stops and joins every thread
}

TEST_F(GIWorkersTest, AThreadCountChangeRebuildsOnceAndReaddsTheSystemsWithoutReadingAFile)
{
    m_Settings->SetRuntimeCPUUsage(25);
    m_Manager->LoadSceneData(m_Folder.c_str());
    RunUpdates(2);
    HLRTManager* before = m_Manager->GetUpdateManager();
    EXPECT_FALSE(m_Manager->UpdateWorkerThreadCount());
    EXPECT_EQ(m_Manager->GetUpdateManager(), before);

    // The files go: the rebuild must use the loaded data.
    std::filesystem::remove_all(m_Folder);
    m_Settings->SetRuntimeCPUUsage(100);
    LogCapture log;
    EXPECT_TRUE(m_Manager->UpdateWorkerThreadCount());
    EXPECT_FALSE(m_Manager->UpdateWorkerThreadCount());
    EXPECT_FALSE(m_Manager->UpdateWorkerThreadCount());
    EXPECT_EQ(m_Manager->GetWorkerThreadCount(), 4);
    EXPECT_EQ(m_Manager->GetSystems().size(), 2u);
    EXPECT_EQ(LogCapture::Count("Failed opening GI file"), 0);
    EXPECT_EQ(m_Manager->GetLightCount(), 0u) << "lights are sent again";
    EXPECT_EQ(m_Manager->GetEnvironmentHash(), Hash128());
    ASSERT_NE(Atlas(), nullptr);
    m_Manager->GetUpdateManager()->WaitForWorkersIdle();
    EXPECT_EQ(Atlas()->m_ReferenceCount.load(), 4);
    RunUpdates(3);
    EXPECT_EQ(m_Manager->GetLightCount(), 1u);
    EXPECT_GT(AtlasBytes(0)[3], 0);
}
} // namespace
