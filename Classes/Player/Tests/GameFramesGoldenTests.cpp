// The game's frames on the OpenGL ES device over Mesa: one korva-player-play
// run of the game-play bundle at 640 x 1136 on the stepped clock, with the
// whole-game touches, writes five frames, and each equals its golden in
// Golden/game/ exactly: the title during its intro (frame 90), the title with
// Play shown (359), the menu just before the level-1 tap (Menu+9), Level 1's
// first frame and its 60th. KORVA_UPDATE_GOLDEN=1 rewrites the goldens after
// a reviewed change. The title's intro frame is rendered again in child
// players with other llvmpipe and job-worker counts and must stay the same,
// and on a multisampled quality level it must differ from the first frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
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

// One player run of the title's first 91 frames, started with the given
// llvmpipe thread count and on the first `processors` processors of this
// process's set (0: the whole set). The job queue starts one worker per
// processor less one, so 2 and 5 processors give 1 and 4 workers.
struct TitleRun
{
    const char* name;
    const char* llvmpipeThreads;
    int processors;
    std::string folder;
    StartedProcess process;
};

bool StartTitleRun(TitleRun& run)
{
    std::filesystem::create_directories(run.folder + "/documents");
    std::filesystem::create_directories(run.folder + "/preferences");
    run.process = StartProcess({KORVA_PLAYER_PLAY_PATH, "--bundle", KORVA_GAME_PLAY_BUNDLE, "--frames", "91", "--dt", "0.02", "--screen",
                                "640x1136", "--touches", KORVA_GAME_TOUCHES, "--fake", "analytics,scenes", "--gfx", "gles", "--frames-out",
                                run.folder + "/frames", "--frames-out-at", "90"},
                               run.folder + "/play",
                               {std::string("LP_NUM_THREADS=") + run.llvmpipeThreads, "KORVA_DOCUMENTS_PATH=" + run.folder + "/documents",
                                "KORVA_PREFERENCES_PATH=" + run.folder + "/preferences"},
                               run.processors);
    return run.process.pid > 0;
}

TEST(GameFramesGolden, TheTitleStaysTheSameWithOtherThreadAndWorkerCounts)
{
    if (std::getenv("KORVA_UPDATE_GOLDEN") != nullptr)
        GTEST_SKIP() << "the goldens are being rewritten";
    if (AvailableProcessors() < 5)
        GTEST_SKIP() << "four job workers need five processors; this process has " << AvailableProcessors();
    TempFolder folder;
    std::vector<TitleRun> runs = {{"llvmpipe-threads-4", "4", 0, {}, {}}, {"one-worker", "1", 2, {}, {}}, {"four-workers", "1", 5, {}, {}}};
    // The three players run side by side: the frame must not depend on timing either.
    for (TitleRun& run : runs)
    {
        run.folder = folder.Path() + "/" + run.name;
        ASSERT_TRUE(StartTitleRun(run)) << run.name << ": " << std::strerror(errno);
    }
    for (TitleRun& run : runs)
    {
        const ProcessResult result = WaitForProcess(run.process);
        ASSERT_EQ(result.exitCode, 0) << run.name << " failed: " << result.err.substr(0, 4000);
        ExpectPlayerFramesEqualGoldens(run.folder + "/frames", KORVA_GAME_GOLDEN_DIR, std::string(KORVA_GAME_FAILURE_DIR) + "/" + run.name,
                                       {"frame-00090.png"});
    }
}
// On a multisampled quality level ("Beautiful", chosen by the preference)
// the display resolves its samples each frame: the title's intro frame is its
// own, not a repeat of the first frame's fader-dark picture.
TEST(GameFramesGolden, AMultisampledLevelPresentsEachFrame)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() + "/documents");
    std::filesystem::create_directories(folder.Path() + "/preferences");
    WriteFileBytes(folder.Path() + "/preferences/UserDefaults.prefs", "KorvaUserDefaults 2\ni KorvaGraphicsQuality\t4\n");
    const std::string frames = folder.Path() + "/frames";
    const ProcessResult result = RunProcessWithAppFolders(
        {KORVA_PLAYER_PLAY_PATH, "--bundle", KORVA_GAME_PLAY_BUNDLE, "--frames", "91", "--dt", "0.02", "--screen", "640x1136", "--touches",
         KORVA_GAME_TOUCHES, "--fake", "analytics,scenes", "--gfx", "gles", "--frames-out", frames, "--frames-out-at", "1,90"},
        folder.Path() + "/play", folder.Path() + "/documents", folder.Path() + "/preferences");
    ASSERT_EQ(result.exitCode, 0) << result.err.substr(0, 4000);
    const std::string first = ReadFileBytes(frames + "/frame-00001.png");
    const std::string intro = ReadFileBytes(frames + "/frame-00090.png");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(intro.empty());
    EXPECT_NE(first, intro) << "frame 90 repeats frame 1";
}

// The title's screen fader under the recording GUI fake, on a 0.05 s step: it
// gets a layout and a repaint call each frame and advances its alpha at both,
// so the repaint's recorded black quad loses 2 x 0.2 x 0.05 of alpha a frame
// (5.1 of 255); it stops at 0, clamped, and then disables itself and draws
// no more. The first two frames run on the clock's start-up steps.
TEST(GameFader, TheTitlesFaderFadesByTwoCallsAFrameAndStopsAtZero)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() + "/documents");
    std::filesystem::create_directories(folder.Path() + "/preferences");
    const ProcessResult result =
        RunProcessWithAppFolders({KORVA_PLAYER_PLAY_PATH, "--bundle", KORVA_GAME_PLAY_BUNDLE, "--frames", "70", "--dt", "0.05",
                                  "--fake-gui", "--fake", "analytics", "--gfx", "none"},
                                 folder.Path() + "/play", folder.Path() + "/documents", folder.Path() + "/preferences");
    ASSERT_EQ(result.exitCode, 0) << result.err.substr(0, 4000);
    std::vector<int> alphas;
    size_t start = 0;
    while ((start = result.out.find("draw (", start)) != std::string::npos)
    {
        const size_t end = result.out.find('\n', start);
        const std::string line = result.out.substr(start, end - start);
        start = end;
        int x = 0, y = 0, w = 0, h = 0, r = -1, g = -1, b = -1, a = -1;
        float u = 0, v = 0, uw = 0, vh = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "draw (%d, %d, %d, %d) (%f, %f, %f, %f) (%d, %d, %d, %d)", &x, &y, &w, &h, &u, &v, &uw, &vh, &r,
                              &g, &b, &a),
                  12)
            << line;
        EXPECT_EQ(std::vector<int>({x, y, r, g, b}), std::vector<int>({0, 0, 0, 0, 0})) << line;
        alphas.push_back(a);
    }
    ASSERT_GT(alphas.size(), 40u) << result.out.substr(0, 4000);
    // Clamped, the alpha reaches 0 exactly, in a layout call here, and the
    // fader disables itself before that frame's repaint: unclamped it would
    // go below 0 and draw on.
    EXPECT_LT(alphas.size(), 70u) << "the fader disables itself once clear";
    EXPECT_GT(alphas.back(), 0);
    EXPECT_LT(alphas.back(), 6) << "the last quad is within a frame's fall of clear";
    for (size_t i = 2; i + 1 < alphas.size(); ++i)
    {
        const double fallen = alphas[2] - alphas[i];
        EXPECT_LE(std::abs(fallen - 5.1 * double(i - 2)), 1.0) << "frame " << i + 1 << ": " << alphas[i];
    }
}

} // namespace
