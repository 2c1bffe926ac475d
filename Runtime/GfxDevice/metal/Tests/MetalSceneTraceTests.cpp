// The landed test scene's 8 frames through the Metal device with its MSL
// programs: the first frame's encoder calls equal a reviewed golden, and the
// threaded client records the same calls and reads back the same pixels as
// the direct device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/metal/Tests/MetalSceneRun.h"

namespace
{
using MetalSceneTrace = MetalSceneFixture;

TEST_F(MetalSceneTrace, FirstFrameEqualsItsGoldenAndThreadedEqualsDirect)
{
    const MetalSceneRun direct = Run(kGfxThreadingModeDirect);
    ASSERT_FALSE(direct.firstFrameCalls.empty());
    const std::string path = std::string(KORVA_METAL_TEST_DATA) + "/SceneFirstFrame.trace";
    if (std::getenv("KORVA_UPDATE_GOLDEN") != nullptr)
    {
        std::ofstream file(path);
        for (const std::string& line : direct.firstFrameCalls)
            file << line << "\n";
    }
    std::ifstream file(path);
    ASSERT_TRUE(file.good()) << path << " is missing; KORVA_UPDATE_GOLDEN=1 writes it";
    std::vector<std::string> golden;
    for (std::string line; std::getline(file, line);)
        golden.push_back(line);
    EXPECT_EQ(direct.firstFrameCalls, golden);

    const MetalSceneRun threaded = Run(kGfxThreadingModeThreaded);
    EXPECT_EQ(threaded.calls, direct.calls);
    ASSERT_EQ(threaded.pixels.size(), direct.pixels.size());
    for (size_t frame = 0; frame < direct.pixels.size(); ++frame)
        EXPECT_TRUE(threaded.pixels[frame] == direct.pixels[frame]) << "frame " << frame;
}
} // namespace
