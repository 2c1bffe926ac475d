// The shader-periphery frames (ShaderPeripheryFrames.h) through the Metal
// device on the stand-in GPU, the passes running their MSL texts compiled as
// C++, with the same checks as on the OpenGL ES device, and byte-identical
// to that device's frames on llvmpipe: the scene's edges lie on whole pixels
// and its colours invert exactly, so any correct rasteriser gives its
// pixels. No draw is left undrawn. A failure writes both frames and a
// difference image under the build tree.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/EAGL/PNGImage.h"
#include "Platform/Metal/MetalObject.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GfxDevice/metal/Tests/InteriorRule.h"
#include "Runtime/Shaders/GrabPasses/Tests/GrabPassMetalWorld.h"
#include "Runtime/Shaders/GrabPasses/Tests/GrabPassWorld.h"
#include "Runtime/Shaders/GrabPasses/Tests/ShaderPeripheryFrames.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
using grab_testing::Frame;
using grab_testing::kSide;

const ::testing::Environment* const s_PeripheryEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

// The frames of each drawing in their order, each drawing on a scene of its
// own, as the OpenGL ES tests draw them.
template <class World> std::vector<Frame> DrawFrames(const std::function<bool(World&)>& start)
{
    std::vector<Frame> frames;
    {
        World world;
        if (!start(world))
            return frames;
        frames.push_back(grab_testing::DrawNamedGrabFeedingAnInvertingPass(world));
    }
    World world;
    if (!start(world))
        return frames;
    for (Frame& frame : grab_testing::DrawCopiesPerLoopAndPerDirectGrab(world))
        frames.push_back(std::move(frame));
    return frames;
}

std::vector<Frame> DrawGlesFrames()
{
    return DrawFrames<grab_testing::GrabPassWorld>(
        [](grab_testing::GrabPassWorld& gles)
        {
            const bool started = gles.Start();
            EXPECT_TRUE(started) << gles.m_Gles.Shell().GetLastError();
            return started;
        });
}

std::vector<Frame> DrawMetalFrames()
{
    TakeMetalTrace();
    std::vector<Frame> frames = DrawFrames<grab_testing::GrabPassMetalWorld>(
        [](grab_testing::GrabPassMetalWorld& metal)
        {
            std::string error;
            const bool started = metal.Start(error);
            EXPECT_TRUE(started) << error;
            return started;
        });
    // A draw the stand-in could not run (a program without its compiled
    // body, a format it does not draw) is traced, not drawn.
    for (const std::string& line : TakeMetalTrace())
        EXPECT_EQ(line.find("not rasterised"), std::string::npos) << line;
    return frames;
}

// Byte for byte; a failure writes the two frames and the difference image.
void ExpectSameFrame(const Frame& gles, const Frame& metal, size_t index)
{
    ASSERT_EQ(gles.size(), size_t(kSide) * kSide * 4) << "frame " << index;
    ASSERT_EQ(metal.size(), gles.size()) << "frame " << index;
    const EAGL::Image want = TopDownImage(gles, kSide, kSide), got = TopDownImage(metal, kSide, kSide);
    const ExactComparison comparison = CompareExactly(got, want);
    const int32_t differing = comparison.differing;
    EXPECT_EQ(differing, 0) << "frame " << index;
    if (differing == 0)
        return;
    const std::string out = KORVA_GRAB_FAILURE_DIR;
    ::mkdir(out.c_str(), 0755);
    const std::string stem = out + "/shader-periphery-frame-" + std::to_string(index);
    std::string error;
    EAGL::WritePNGFile(stem + "-gles.png", want, {}, error);
    EAGL::WritePNGFile(stem + "-metal.png", got, {}, error);
    EAGL::WritePNGFile(stem + "-difference.png", comparison.difference, {}, error);
    ADD_FAILURE() << differing << " pixels differ, written to " << stem << "-gles.png, -metal.png and -difference.png";
}

TEST(ShaderPeripheryMetal, FramesMeetTheGlesChecksAndEqualTheGlesFrames)
{
    const std::vector<Frame> gles = DrawGlesFrames();
    const std::vector<Frame> metal = DrawMetalFrames();
    ASSERT_EQ(gles.size(), 3u);
    ASSERT_EQ(metal.size(), gles.size());
    for (size_t i = 0; i < gles.size(); ++i)
        ExpectSameFrame(gles[i], metal[i], i);
}
} // namespace
