// The forward loop on the OpenGL ES device over Mesa (surfaceless EGL,
// llvmpipe, 128 x 128): cameras render the golden scene's test nodes
// (ForwardGoldenScene.h) through DoRenderLoop, and each frame equals its
// golden PNG in Golden/forward/, which records GL_RENDERER and GL_VERSION.
// KORVA_UPDATE_GOLDEN=1 rewrites them after a reviewed change; a failure
// writes the frame and a difference image under the build tree.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Camera/Tests/ForwardGoldenScene.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GfxDevice/opengles/Tests/GoldenFrame.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/TestSupport/Subprocess.h"

namespace
{
const ::testing::Environment* const s_ForwardGoldenEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

class ForwardLoopGolden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kForwardGoldenSide)) << m_Gles.Shell().GetLastError();
        std::string error;
        ASSERT_TRUE(m_Scene.Create(KORVA_BUILTIN_SHADER_FILE, KORVA_FORWARD_SHADER_FILE, error)) << error;
    }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    ForwardGoldenScene m_Scene{{[this] { m_Gles.BeginBlackFrame(); }, [this] { return m_Gles.EndFrameReadingPixels(); }}};
};
using FrameStats = ForwardGoldenScene::FrameStats;

TEST_F(ForwardLoopGolden, OpaqueTransparentAndACustomNodeThroughOneOrthographicCamera)
{
    FrameStats stats{};
    const std::vector<uint8_t> pixels = m_Scene.Frame(m_Scene.OrthographicCamera(), stats);
    // The opaque order groups each material's 20 quads into one merged draw;
    // the custom node applies its own pass and draws once, the 2450 quad
    // re-applies the first material (the device keeps the same state without
    // a SetPass call) and each transparent quad draws alone under one pass.
    EXPECT_EQ(stats.setPasses, 4);
    EXPECT_EQ(stats.draws, 14);
    EXPECT_EQ(stats.batches, 14);
    ExpectGoldenFrame(pixels, kForwardGoldenSide, KORVA_FORWARD_GOLDEN_DIR, KORVA_FORWARD_FAILURE_DIR, "forward-scene");
    std::printf("forward-scene: %d SetPass calls, %d draws, %d batches\n", stats.setPasses, stats.draws, stats.batches);
}

TEST_F(ForwardLoopGolden, AnOrthographicAPerspectiveHalfAndADepthOnlyCameraOverTheFirst)
{
    FrameStats stats{};
    const std::vector<uint8_t> pixels = m_Scene.Frame(m_Scene.ThreeCameras(), stats);
    EXPECT_EQ(stats.setPasses, 12) << "each camera as the single one";
    EXPECT_EQ(stats.draws, 42);
    EXPECT_EQ(stats.batches, 42);
    ExpectGoldenFrame(pixels, kForwardGoldenSide, KORVA_FORWARD_GOLDEN_DIR, KORVA_FORWARD_FAILURE_DIR, "forward-cameras");
    std::printf("forward-cameras: %d SetPass calls, %d draws, %d batches\n", stats.setPasses, stats.draws, stats.batches);
}

// Jobified, the pass list is split into one device job per job worker (at
// least 128 passes each): 400 grid quads and the scene's 21 opaque ones make
// up to four slices, whose state starts afresh at each slice and whose custom
// node runs once, in the slice that reaches its queue. Every split draws the
// frame of one job: the child runs below make it with one and four workers.
TEST_F(ForwardLoopGolden, ThePassListSplitOverTheJobWorkersDrawsTheFrameOfOneJob)
{
    m_Scene.BuildScene(20);
    const ForwardGoldenScene::CameraPaths camera = m_Scene.OrthographicCamera();
    FrameStats oneJob{};
    const std::vector<uint8_t> single = m_Scene.Frame(camera, oneJob);
    FrameStats splitStats{};
    std::vector<uint8_t> split;
    int32_t workers = 0;
    {
        const ForwardGoldenScene::JobifiedScope jobified;
        workers = GetJobQueueThreadCount();
        split = m_Scene.Frame(camera, splitStats);
    }
    EXPECT_TRUE(split == single) << "the frame of " << workers << " job workers differs from the frame of one job";
    ExpectGoldenFrame(split, kForwardGoldenSide, KORVA_FORWARD_GOLDEN_DIR, KORVA_FORWARD_FAILURE_DIR, "forward-jobs");
    std::printf("forward-jobs: %d job workers; one job: %d SetPass calls, %d draws; split: %d SetPass calls, %d draws\n", workers,
                oneJob.setPasses, oneJob.draws, splitStats.setPasses, splitStats.draws);
}

TEST_F(ForwardLoopGolden, TheVertexLitPathDrawsTheSameQuads)
{
    ForwardGoldenScene::CameraPaths camera = m_Scene.OrthographicCamera();
    FrameStats forwardStats{};
    const std::vector<uint8_t> forward = m_Scene.Frame(camera, forwardStats);
    camera[0].second = 0;
    FrameStats vertexStats{};
    const std::vector<uint8_t> vertexLit = m_Scene.Frame(camera, vertexStats);
    // The vertex-lit path draws each quad's vertex pass (its colour in grey)
    // where the forward path draws the base pass: the same draws, other
    // pixels. The custom node draws its own pass on both.
    EXPECT_FALSE(vertexLit == forward) << "the vertex-lit frame equals the forward one";
    EXPECT_EQ(vertexStats.setPasses, forwardStats.setPasses);
    EXPECT_EQ(vertexStats.draws, forwardStats.draws);
    EXPECT_EQ(vertexStats.batches, forwardStats.batches);
    ExpectGoldenFrame(vertexLit, kForwardGoldenSide, KORVA_FORWARD_GOLDEN_DIR, KORVA_FORWARD_FAILURE_DIR, "forward-vertex-lit");
}
// The frames again in child runs of this program, side by side, each
// comparing with the goldens: with four llvmpipe threads, and with one on 2
// and on 5 processors, where the job queue starts 1 and 4 workers.
TEST(ForwardLoopGoldenRuns, TheFramesStayTheSameWithOtherThreadAndWorkerCounts)
{
    if (std::getenv("KORVA_UPDATE_GOLDEN") != nullptr)
        GTEST_SKIP() << "the goldens are being rewritten";
    if (AvailableProcessors() < 5)
        GTEST_SKIP() << "four job workers need five processors; this process has " << AvailableProcessors();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    TempFolder folder;
    const struct
    {
        const char* name;
        const char* llvmpipeThreads;
        int processors;
    } runs[] = {{"llvmpipe-threads-4", "4", 0}, {"one-worker", "1", 2}, {"four-workers", "1", 5}};
    std::vector<StartedProcess> started;
    for (const auto& run : runs)
    {
        started.push_back(StartProcess({self, "--korva-program=ForwardLoopGoldenTests", "--gtest_filter=ForwardLoopGolden.*"},
                                       folder.Path() + "/" + run.name, {std::string("LP_NUM_THREADS=") + run.llvmpipeThreads},
                                       run.processors));
        ASSERT_GT(started.back().pid, 0) << run.name << ": " << std::strerror(errno);
    }
    for (size_t i = 0; i < started.size(); ++i)
    {
        const ProcessResult result = WaitForProcessWithin(started[i], 120.0);
        EXPECT_EQ(result.exitCode, 0) << runs[i].name << ":\n" << result.out.substr(0, 6000) << result.err.substr(0, 2000);
    }
}
} // namespace
