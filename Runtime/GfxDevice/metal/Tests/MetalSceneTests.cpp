// The landed test scene's 8 frames drawn by the stand-in GPU through the
// Metal device, against the OpenGL ES device's goldens on llvmpipe. The scene
// has rotated edges and fractional blends, where two correct rasterisers may
// differ, so the frames are compared by the interior rule: every pixel whose
// 3 × 3 neighbourhood in the golden is one colour differs by at most 1 per
// channel; the other pixels that differ are counted and printed. Threaded and
// direct frames are bit-identical. A failure writes the frames and a
// difference image under the build tree.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/EAGL/PNGImage.h"
#include "Runtime/GfxDevice/metal/Tests/InteriorRule.h"
#include "Runtime/GfxDevice/metal/Tests/MetalSceneRun.h"

namespace
{
using GfxTestScene::kSide;
using MetalScene = MetalSceneFixture;

EAGL::Image TopDown(const std::vector<uint8_t>& pixels)
{
    return TopDownImage(pixels, kSide, kSide);
}

// Interior pixels that differ, investigated: in frame 3 the blended render
// texture (turned 15 degrees, point-sampled at about 1.6 texels a pixel) has
// a texel edge whose pixel centres lie within a hundredth of a texel of it,
// and llvmpipe's texture coordinates and ours round to either side there.
struct KnownDifference
{
    size_t frame;
    int32_t x, y;
};
constexpr KnownDifference kKnownDifferences[] = {{3, 91, 53}, {3, 92, 55}};

bool Known(size_t frame, int32_t x, int32_t y)
{
    for (const KnownDifference& known : kKnownDifferences)
        if (known.frame == frame && known.x == x && known.y == y)
            return true;
    return false;
}

TEST_F(MetalScene, FramesMeetTheGlesGoldensInsideAndThreadedEqualsDirect)
{
    // What a player has: a caps record for the device to fill (the reversed
    // depth, render textures drawn upside down) and a depth and stencil back
    // buffer, as the OpenGL ES context has.
    GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
    m_Shell->EnableDepthAndStencil(kSide, kSide);
    const MetalSceneRun direct = Run(kGfxThreadingModeDirect);
    const MetalSceneRun threaded = Run(kGfxThreadingModeThreaded);
    ASSERT_EQ(direct.pixels.size(), size_t(GfxTestScene::kFrameCount));
    ASSERT_EQ(threaded.pixels.size(), direct.pixels.size());
    const std::string out = std::string(KORVA_METAL_SCENE_OUT_DIR);
    for (size_t frame = 0; frame < direct.pixels.size(); ++frame)
    {
        EXPECT_TRUE(threaded.pixels[frame] == direct.pixels[frame]) << "frame " << frame;
        const EAGL::Image image = TopDown(direct.pixels[frame]);
        EAGL::Image golden;
        EAGL::PNGText text;
        std::string error;
        ASSERT_TRUE(
            EAGL::ReadPNGFile(std::string(KORVA_GLES_GOLDEN_DIR) + "/scene/frame-" + std::to_string(frame) + ".png", golden, text, error))
            << error;
        ASSERT_EQ(golden.pixels.size(), image.pixels.size());
        const InteriorRuleResult result =
            CompareByInteriorRule(image, golden, [frame](int32_t x, int32_t y) { return Known(frame, x, y); });
        printf("frame %zu: %d edge pixels differ (at most %d per channel)\n", frame, result.edgeDifferences, result.largestEdgeDifference);
        EXPECT_EQ(result.interiorFailures, 0) << "frame " << frame;
        if (result.interiorFailures != 0)
        {
            ::mkdir(out.c_str(), 0755);
            const std::string stem = out + "/frame-" + std::to_string(frame);
            EAGL::WritePNGFile(stem + ".png", image, {}, error);
            EAGL::WritePNGFile(stem + "-golden.png", golden, text, error);
            EAGL::WritePNGFile(stem + "-difference.png", result.difference, {}, error);
        }
    }
    GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
}

// The GPU lagging kHeldFrames frames behind the device: a frame's draws run
// only then, so the constant ring, the four-slot dynamic buffers and the
// dynamic geometry must not have written over what it reads. Each frame as
// the display presented it late equals the same frame drawn while the GPU
// kept up, directly and behind the threaded client.
TEST_F(MetalScene, FramesTheGpuCompletesThreeFramesLateAreTheirOwn)
{
    GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
    m_Shell->EnableDepthAndStencil(kSide, kSide);
    const MetalSceneRun keptUp = Run(kGfxThreadingModeDirect);
    ASSERT_EQ(keptUp.pixels.size(), size_t(GfxTestScene::kFrameCount));
    const std::string out = std::string(KORVA_METAL_SCENE_OUT_DIR);
    for (const int32_t mode : {kGfxThreadingModeDirect, kGfxThreadingModeThreaded})
    {
        const MetalSceneRun held = Run(mode, true);
        const std::string name = mode == kGfxThreadingModeDirect ? "direct" : "threaded";
        ASSERT_EQ(held.pixels.size(), keptUp.pixels.size()) << name;
        ASSERT_EQ(held.presentedAfterFrame.size(), keptUp.pixels.size()) << name;
        for (size_t frame = 0; frame < held.pixels.size(); ++frame)
        {
            // The lag was real: when the frame had been sent, the display
            // showed none of the last kHeldFrames.
            EXPECT_EQ(held.presentedAfterFrame[frame], std::max(0, int32_t(frame) + 1 - kHeldFrames)) << name << " frame " << frame;
            ASSERT_EQ(held.pixels[frame].size(), keptUp.pixels[frame].size()) << name << " frame " << frame;
            const bool same = held.pixels[frame] == keptUp.pixels[frame];
            EXPECT_TRUE(same) << name << " frame " << frame << " differs from the frame drawn while the GPU kept up";
            if (!same)
            {
                ::mkdir(out.c_str(), 0755);
                const std::string stem = out + "/held-" + name + "-frame-" + std::to_string(frame);
                std::string error;
                EAGL::WritePNGFile(stem + ".png", TopDown(held.pixels[frame]), {}, error);
                EAGL::WritePNGFile(stem + "-kept-up.png", TopDown(keptUp.pixels[frame]), {}, error);
            }
        }
    }
    GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
}
} // namespace
