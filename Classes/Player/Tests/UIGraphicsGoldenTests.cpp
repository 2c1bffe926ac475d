// UI graphics on the OpenGL ES device over Mesa: one korva-player-play run of
// the UI graphics bundle (Tests/Data/ui-graphics.txt) at 256 x 192 on the
// stepped clock. Frames 1, 10, 20 and 40 (before, at the start of, in the
// middle of and after Tinted's fade) equal their goldens in
// Golden/ui-graphics/ exactly; the tap on the overlap clicks Tinted only, as
// Front takes no raycasts; no quad rebuilds twice in one pass, although the
// probe dirties Tinted three times in frame 10. KORVA_UPDATE_GOLDEN=1
// rewrites the goldens after a reviewed change.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/DataTool/DataTool.h"
#include "tools/TestSupport/PlayerFrames/PlayerFramesGolden.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/TestSupport/Subprocess.h"

namespace
{
TEST(UIGraphicsGolden, QuadsDrawFadeAndTakeTheTapOnTheOverlay)
{
    TempFolder folder;
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ReadDataDescription(KORVA_UI_GRAPHICS_DESCRIPTION, description, error)) << error;
    const std::string bundle = folder.Path() + "/ui-graphics";
    DataBuildOptions options;
    options.managedFolder = KORVA_PLAY_MANAGED;
    std::string summary;
    ASSERT_TRUE(BuildDataBundle(description, bundle, options, summary, error)) << error;

    const std::string frames = folder.Path() + "/frames";
    const ProcessResult result =
        RunProcess({KORVA_PLAYER_PLAY_PATH, "--gfx", "gles", "--screen", "256x192", "--bundle", bundle, "--frames", "40", "--dt", "0.02",
                    "--touches", KORVA_UI_GRAPHICS_TOUCHES, "--fake", "log", "--frames-out", frames, "--frames-out-at", "1,10,20,40"},
                   folder.Path() + "/play");
    ASSERT_EQ(result.exitCode, 0) << result.out.substr(0, 4000) << result.err.substr(0, 4000);
    std::vector<std::string> clicks;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("log: PointerClick ", 0) == 0)
            clicks.push_back(line.substr(5));
    EXPECT_EQ(clicks, std::vector<std::string>{"PointerClick Tinted 0"}) << result.out;
    EXPECT_EQ(result.out.find("times in one pass"), std::string::npos) << result.out;
    ExpectPlayerFramesEqualGoldens(frames, KORVA_UI_GRAPHICS_GOLDEN_DIR, KORVA_UI_GRAPHICS_FAILURE_DIR,
                                   {"frame-00001.png", "frame-00010.png", "frame-00020.png", "frame-00040.png"});
}
} // namespace
