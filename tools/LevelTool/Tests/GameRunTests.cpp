// The game's scenes and touches through the test player: the whole game from
// the title to the last level, and one level's piece against the solver frame
// by frame.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/LevelTool/GameScenes.h"
#include "tools/LevelTool/LevelCheck.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/TestSupport/Subprocess.h"

namespace
{
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : Lines(text))
    {
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    }
    return found;
}

// korva-player-play on the null device with the run's own documents and
// preferences folders.
ProcessResult RunPlay(const std::string& folder, const std::vector<std::string>& arguments)
{
    std::filesystem::create_directories(folder + "/documents");
    std::filesystem::create_directories(folder + "/preferences");
    setenv("KORVA_DOCUMENTS_PATH", (folder + "/documents").c_str(), 1);
    setenv("KORVA_PREFERENCES_PATH", (folder + "/preferences").c_str(), 1);
    std::vector<std::string> command = {KORVA_PLAYER_PLAY_PATH, "--gfx", "none"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ProcessResult result = RunProcess(command, folder + "/play");
    unsetenv("KORVA_DOCUMENTS_PATH");
    unsetenv("KORVA_PREFERENCES_PATH");
    return result;
}

// The description's text of one scene: from its "scene" line to the next.
std::string SceneText(const std::string& description, const std::string& path)
{
    const size_t at = description.find("scene " + path + "\n");
    EXPECT_NE(at, std::string::npos) << path;
    const size_t end = description.find("\nscene ", at);
    return description.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}
} // namespace

// The whole game from the title: Play, the level-1 button, then each level's
// plan; every level completes once, in order, and the save file holds 56.
TEST(level_content, TheWholeGamePlaysFromTheTitleThroughTheFiftySixLevels)
{
    TempFolder folder;
    const ProcessResult result = RunPlay(folder.Path(), {"--bundle", KORVA_GAME_PLAY_BUNDLE, "--frames", "120000", "--dt", "0.02", "--screen",
                                                         "640x1136", "--touches", KORVA_GAME_TOUCHES, "--fake",
                                                         "cameras,physics2d,analytics,scenes"});
    ASSERT_EQ(result.exitCode, 0) << result.err.substr(0, 4000);

    std::vector<std::string> completions;
    std::vector<std::string> loads = {"scene: loaded 'Title'", "scene: loaded 'Menu'"};
    for (int32_t level = 1; level <= kGameLevelCount; ++level)
    {
        completions.push_back("analytics: Level" + std::to_string(level) + "_complete");
        loads.push_back("scene: loaded 'Level" + std::to_string(level) + "'");
    }
    EXPECT_EQ(LinesStartingWith(result.out, "analytics: "), completions);
    EXPECT_EQ(LinesStartingWith(result.out, "scene: loaded "), loads) << "a level loaded twice failed once";
    const std::vector<std::string> summary = LinesStartingWith(result.out, "Ran ");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].rfind("Ran 120000 frames; active scene 'Assets/Scenes/Level56.korva' (build index 57), ", 0), 0u) << summary[0];

    const ProcessResult dump = RunProcess({NRBF_DUMP_PATH, folder.Path() + "/documents/progress.dat"}, folder.Path() + "/dump");
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(Lines(dump.out), (std::vector<std::string>{"header root 1 headers -1 version 1.0",
                                                         "library 2 'Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null'",
                                                         "class 1 'SaveData' library 2: languageIndex Int32 0, highestLevel Int32 56",
                                                         "end"}));
}

// Level 56's piece, loaded by the level before it as the game loads every
// level, prints its position and z angle after each frame; they are the
// solver's, bit for bit, over the whole plan.
TEST(level_content, ThePiecesPositionsAreTheSolversFrameByFrameOverAPlan)
{
    const std::string description = ReadWholeFileText(KORVA_GAME_DESCRIPTION);
    ASSERT_FALSE(description.empty());
    const GameContent content = [] {
        GameContent read;
        std::string error;
        EXPECT_TRUE(ReadGameContent(KORVA_GAME_CONTENT, read, error)) << error;
        return read;
    }();
    ASSERT_EQ(content.levels.size(), 56u);
    const LevelGrid& grid = content.levels.back();

    // Level 1's straight run as "Level55" with the title's kept root, whose
    // completion loads "Level56", where the probe rides on the piece.
    std::string settings = description.substr(0, description.find("\nscene ") + 1);
    const std::string assemblies = "TweenKit.dll Game.dll";
    settings.replace(settings.find(assemblies), assemblies.size(), assemblies + " PlayFixtures.dll");
    const std::string title = SceneText(description, "Assets/Scenes/Title.korva");
    std::string first = SceneText(description, "Assets/Scenes/Level1.korva");
    first.replace(0, first.find('\n'), "scene Assets/Scenes/Level55.korva");
    first += title.substr(title.find("object Game\n"));
    std::string last = SceneText(description, "Assets/Scenes/Level56.korva");
    const std::string controllerEnd = "ref sounds null\nend\n";
    ASSERT_NE(last.find(controllerEnd), std::string::npos);
    last.insert(last.find(controllerEnd) + controllerEnd.size(), "script Test.PieceProbe in PlayFixtures.dll\nend\n");
    TempFolder folder;
    std::ofstream(folder / "probe.txt") << settings << first << "\n" << last;
    const ProcessResult build =
        RunProcess({KORVA_DATA_PATH, "build", folder / "probe.txt", folder / "bundle", "--managed", KORVA_PLAY_MANAGED}, folder / "build");
    ASSERT_EQ(build.exitCode, 0) << build.err;

    const LevelWorld world(grid);
    const LevelSolution plan = SolveLevel(world);
    ASSERT_TRUE(plan.solvable);
    ASSERT_GE(plan.taps.size(), 10u);
    const Vector2f tap = CameraWorldToScreen(FitCamera(LevelCamera(grid), kGameScreenWidth, kGameScreenHeight), LevelTapPoint(grid),
                                             kGameScreenWidth, kGameScreenHeight);
    std::ostringstream touches;
    touches << "after scene Level56\n";
    for (const int32_t frame : plan.taps)
        touches << frame << " " << tap.x << " " << tap.y << " tap\n";
    std::ofstream(folder / "touches.txt") << touches.str();
    const ProcessResult result = RunPlay(folder / "run", {"--bundle", folder / "bundle", "--frames", "1000", "--dt", "0.02", "--screen",
                                                          "640x1136", "--touches", folder / "touches.txt", "--fake",
                                                          "cameras,physics2d,analytics,scenes"});
    ASSERT_EQ(result.exitCode, 0) << result.err.substr(0, 4000);
    EXPECT_EQ(LinesStartingWith(result.out, "analytics: "),
              (std::vector<std::string>{"analytics: Level55_complete", "analytics: Level56_complete"}));

    // The probe's lines from the frame that completed the load (line 0): that
    // frame runs the level's first fixed step, the next frame (line 1, the
    // touches' frame 1) none but its Update, and every frame k after it one
    // step and its Update (line k): line k is the solver's frame k.
    std::vector<std::vector<float>> printed;
    bool loaded = false;
    for (const std::string& line : Lines(result.out))
    {
        loaded = loaded || line == "scene: loaded 'Level56'";
        if (!loaded || line.rfind("piece ", 0) != 0)
            continue;
        std::istringstream values(line.substr(6));
        std::vector<float> value;
        for (std::string word; values >> word;)
            value.push_back(std::strtof(word.c_str(), nullptr));
        printed.push_back(value);
    }
    ASSERT_GT(printed.size(), static_cast<size_t>(plan.frames));
    EXPECT_EQ(printed[0][0], printed[1][0]);
    EXPECT_EQ(printed[0][1], printed[1][1]);
    PieceState state = world.Start();
    size_t next = 0;
    for (int32_t frame = 1; frame <= plan.frames; ++frame)
    {
        const bool tapped = next < plan.taps.size() && plan.taps[next] == frame;
        next += tapped ? 1 : 0;
        const LevelOutcome outcome = world.Step(state, tapped);
        const std::vector<float> expected = {state.position.x, state.position.y, LevelEulerAngles(state.rotation).z};
        EXPECT_EQ(printed[static_cast<size_t>(frame)], expected) << "frame " << frame;
        EXPECT_EQ(outcome, frame == plan.frames ? LevelOutcome::kCompleted : LevelOutcome::kRunning) << "frame " << frame;
    }
}
