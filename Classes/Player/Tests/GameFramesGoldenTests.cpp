// The game's frames on the OpenGL ES device over Mesa: one korva-player-play
// run of the game-play bundle at 640 x 1136 on the stepped clock, with the
// whole-game touches, writes five frames, and each equals its golden in
// Golden/game/ exactly: the title during its intro (frame 90), the title with
// Play shown (359), the menu just before the level-1 tap (Menu+9), Level 1's
// first frame and its 60th. KORVA_UPDATE_GOLDEN=1 rewrites the goldens after
// a reviewed change.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/TestSupport/PlayerFrames/PlayerFramesGolden.h"
#include "tools/TestSupport/Subprocess.h"

namespace
{
TEST(GameFramesGolden, TheTitleTheMenuAndTheFirstLevelEqualTheirGoldens)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() + "/documents");
    std::filesystem::create_directories(folder.Path() + "/preferences");
    const std::string frames = folder.Path() + "/frames";
    // Level 1 loads a few frames after the menu's tap; the run ends well after its 60th.
    const ProcessResult result =
        RunProcessWithAppFolders({KORVA_PLAYER_PLAY_PATH, "--bundle", KORVA_GAME_PLAY_BUNDLE, "--frames", "700", "--dt", "0.02", "--screen",
                                  "640x1136", "--touches", KORVA_GAME_TOUCHES, "--fake", "analytics,scenes", "--gfx", "gles",
                                  "--frames-out", frames, "--frames-out-at", "90,359,Menu+9,Level1+1,Level1+60"},
                                 folder.Path() + "/play", folder.Path() + "/documents", folder.Path() + "/preferences");
    ASSERT_EQ(result.exitCode, 0) << result.err.substr(0, 4000);
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(frames))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written.size(), 5u) << "only the listed frames are written";
    std::vector<std::string> names = {"frame-00090.png", "frame-00359.png"};
    for (const std::string& name : written)
        if (name != names[0] && name != names[1])
            names.push_back(name);
    ExpectPlayerFramesEqualGoldens(frames, KORVA_GAME_GOLDEN_DIR, KORVA_GAME_FAILURE_DIR, names);
}
} // namespace
