// The forward loop's golden frames drawn through the Metal device on the
// stand-in GPU (128 x 128), the test shaders and the built-in colored pass
// running their MSL texts compiled as C++, against the OpenGL ES goldens in
// Golden/forward/. The frames have fractional positions and blends, where two
// correct rasterisers may differ at an edge, so they are compared by the
// interior rule: every pixel whose 3 x 3 neighbourhood in the golden is one
// colour differs by at most 1 per channel; the other pixels that differ are
// counted and printed. No draw is left undrawn. A failure writes the frame,
// the golden and a difference image under the build tree. Behind the
// threaded client the frames equal the direct ones byte for byte.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/EAGL/PNGImage.h"
#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalObject.h"
#include "Runtime/Camera/Tests/ForwardGoldenScene.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GfxDevice/metal/Tests/InteriorRule.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarMetalEnvironment.h"
#include "cmake/TestMain/TestEnvironment.h"

// The bakes' Metal entries compiled as C++ (korva_add_msl_sources).
void KorvaRegisterMsl_forward_golden_metal();

namespace
{
const ::testing::Environment* const s_ForwardMetalEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

// The golden scene's frame hooks on the Metal environment; what a frame
// autoreleases goes with it.
ForwardGoldenScene::FrameHooks MetalFrameHooks(QuenlarTesting::QuenlarMetalEnvironment& metal, std::optional<AutoreleasePool>& pool)
{
    return {[&metal, &pool]
            {
                pool.emplace();
                metal.BeginBlackFrame();
            },
            [&metal, &pool]
            {
                std::vector<uint8_t> pixels = metal.EndFrameReadingPixels();
                pool.reset();
                return pixels;
            }};
}

// The OpenGL ES test's frames, each with the counts that test expects of it:
// the same draws reach the Metal device, and one more: the frame's black
// clear leaves the display's pass open (a camera's request for the display
// is no target switch), so the first camera's clear is Metal's quad, one
// draw where OpenGL ES has a glClear. The depth-only camera over the others
// clears inside the open pass too.
struct GoldenFrame
{
    const char* name;
    std::function<std::vector<uint8_t>(ForwardGoldenScene&, ForwardGoldenScene::FrameStats&)> draw;
    ForwardGoldenScene::FrameStats expected;
};

const GoldenFrame kGoldenFrames[] = {
    {"forward-scene",
     [](ForwardGoldenScene& scene, ForwardGoldenScene::FrameStats& stats) { return scene.Frame(scene.OrthographicCamera(), stats); },
     {4, 15, 15}},
    {"forward-cameras",
     [](ForwardGoldenScene& scene, ForwardGoldenScene::FrameStats& stats) { return scene.Frame(scene.ThreeCameras(), stats); },
     {12, 44, 44}},
    // The pass list split over the job workers draws the frame of one job.
    {"forward-jobs",
     [](ForwardGoldenScene& scene, ForwardGoldenScene::FrameStats& stats)
     {
         scene.BuildScene(20);
         const ForwardGoldenScene::JobifiedScope jobified;
         return scene.Frame(scene.OrthographicCamera(), stats);
     },
     {-1, -1, -1}},
    {"forward-vertex-lit",
     [](ForwardGoldenScene& scene, ForwardGoldenScene::FrameStats& stats) { return scene.Frame(scene.OrthographicCamera(0), stats); },
     {4, 15, 15}},
};
constexpr size_t kGoldenFrameCount = sizeof(kGoldenFrames) / sizeof(kGoldenFrames[0]);

// Every golden frame drawn on a device of its own in the threading mode,
// each in a scene of its own; fewer frames when a device failed to start.
std::vector<std::vector<uint8_t>> DrawGoldenFrames(int32_t threadingMode)
{
    std::vector<std::vector<uint8_t>> frames;
    for (const GoldenFrame& frame : kGoldenFrames)
    {
        QuenlarTesting::QuenlarMetalEnvironment metal;
        const bool started = metal.Start(kForwardGoldenSide, threadingMode);
        EXPECT_TRUE(started) << frame.name;
        if (!started)
            return frames;
        std::optional<AutoreleasePool> pool;
        ForwardGoldenScene scene(MetalFrameHooks(metal, pool));
        std::string error;
        EXPECT_TRUE(scene.Create(KORVA_BUILTIN_SHADER_FILE, KORVA_FORWARD_SHADER_FILE, error)) << error;
        TakeMetalTrace();
        ForwardGoldenScene::FrameStats stats{};
        frames.push_back(frame.draw(scene, stats));
        // Behind the threaded client the counters are the render thread's,
        // published a request later; its frames are held to the direct ones.
        if (threadingMode == kGfxThreadingModeDirect && frame.expected.setPasses >= 0)
        {
            EXPECT_EQ(stats.setPasses, frame.expected.setPasses) << frame.name;
            EXPECT_EQ(stats.draws, frame.expected.draws) << frame.name;
            EXPECT_EQ(stats.batches, frame.expected.batches) << frame.name;
        }
        // A draw the stand-in could not run (a program without its compiled
        // body, a format it does not draw) is traced, not drawn.
        for (const std::string& line : TakeMetalTrace())
            EXPECT_EQ(line.find("not rasterised"), std::string::npos) << frame.name << ": " << line;
    }
    return frames;
}

// The frame against its golden by the interior rule; a failure writes the
// frame, the golden and the difference image.
void ExpectInteriorMatch(const std::vector<uint8_t>& bottomUp, const char* name)
{
    const EAGL::Image image = TopDownImage(bottomUp, kForwardGoldenSide, kForwardGoldenSide);
    EAGL::Image golden;
    EAGL::PNGText text;
    std::string error;
    ASSERT_TRUE(EAGL::ReadPNGFile(std::string(KORVA_FORWARD_GOLDEN_DIR) + "/" + name + ".png", golden, text, error)) << error;
    ASSERT_EQ(golden.width, image.width) << name;
    ASSERT_EQ(golden.pixels.size(), image.pixels.size()) << name;
    const InteriorRuleResult result = CompareByInteriorRule(image, golden);
    std::printf("%s: %d edge pixels differ (at most %d per channel)\n", name, result.edgeDifferences, result.largestEdgeDifference);
    EXPECT_EQ(result.interiorFailures, 0) << name << ": interior pixels differ by more than 1";
    if (result.interiorFailures == 0)
        return;
    const std::string out = KORVA_FORWARD_FAILURE_DIR;
    ::mkdir(out.c_str(), 0755);
    const std::string stem = out + "/metal-" + name;
    EAGL::WritePNGFile(stem + ".png", image, {}, error);
    EAGL::WritePNGFile(stem + "-golden.png", golden, text, error);
    EAGL::WritePNGFile(stem + "-difference.png", result.difference, {}, error);
    ADD_FAILURE() << "written to " << stem << ".png, " << stem << "-golden.png and " << stem << "-difference.png";
}

TEST(ForwardLoopGoldenMetal, FramesMeetTheGlesGoldensInsideAndThreadedEqualsDirect)
{
    KorvaRegisterMsl_forward_golden_metal();
    const std::vector<std::vector<uint8_t>> direct = DrawGoldenFrames(kGfxThreadingModeDirect);
    ASSERT_EQ(direct.size(), kGoldenFrameCount);
    for (size_t i = 0; i < kGoldenFrameCount; ++i)
        ExpectInteriorMatch(direct[i], kGoldenFrames[i].name);
    // The camera's clear reaches the device behind the client too, so its
    // frames are not merely drawn but drawn the same.
    const std::vector<std::vector<uint8_t>> threaded = DrawGoldenFrames(kGfxThreadingModeThreaded);
    ASSERT_EQ(threaded.size(), kGoldenFrameCount);
    for (size_t i = 0; i < kGoldenFrameCount; ++i)
    {
        ASSERT_EQ(threaded[i].size(), direct[i].size()) << kGoldenFrames[i].name;
        EXPECT_TRUE(threaded[i] == direct[i]) << kGoldenFrames[i].name << ": the threaded frame differs from the direct one";
    }
}
} // namespace
