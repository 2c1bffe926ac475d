// The game's scenes and touches through the test player: the whole game from
// the title to the last level, and one level's piece against the solver frame
// by frame.

#include <gtest/gtest.h>

#include <algorithm>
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
    std::vector<std::string> command = {KORVA_PLAYER_PLAY_PATH, "--gfx", "none"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return RunProcessWithAppFolders(command, folder + "/play", folder + "/documents", folder + "/preferences");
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
    const ProcessResult result =
        RunPlay(folder.Path(), {"--bundle", KORVA_GAME_PLAY_BUNDLE, "--frames", "120000", "--dt", "0.02", "--screen", "640x1136",
                                "--touches", KORVA_GAME_TOUCHES, "--fake", "cameras,physics2d,analytics,scenes"});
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
    EXPECT_EQ(Lines(dump.out),
              (std::vector<std::string>{"header root 1 headers -1 version 1.0",
                                        "library 2 'Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null'",
                                        "class 1 'SaveData' library 2: languageIndex Int32 0, highestLevel Int32 56", "end"}));
}

// Levels 52 to 56, whose pieces start facing each of the four ways, loaded
// one after the other as the game loads every level, with a probe on each
// piece that prints its position and z angle after every frame: they are
// the solver's, bit for bit, over each plan.
TEST(level_content, ThePiecesPositionsAreTheSolversFrameByFrameOverEachPlan)
{
    constexpr int32_t kFirst = 52;
    const std::string description = ReadWholeFileText(KORVA_GAME_DESCRIPTION);
    ASSERT_FALSE(description.empty());
    const GameContent content = []
    {
        GameContent read;
        std::string error;
        EXPECT_TRUE(ReadGameContent(KORVA_GAME_CONTENT, read, error)) << error;
        return read;
    }();
    ASSERT_EQ(content.levels.size(), 56u);
    std::vector<int32_t> headings;
    for (int32_t level = kFirst; level <= kGameLevelCount; ++level)
        headings.push_back(content.levels[static_cast<size_t>(level) - 1].startAngle);
    std::sort(headings.begin(), headings.end());
    headings.erase(std::unique(headings.begin(), headings.end()), headings.end());
    ASSERT_EQ(headings, (std::vector<int32_t>{0, 90, 180, 270}));

    // Level 1's straight run as "Level51" with the title's kept root; its
    // completion loads "Level52", and so on.
    std::string settings = description.substr(0, description.find("\nscene ") + 1);
    const std::string assemblies = "TweenKit.dll Game.dll";
    settings.replace(settings.find(assemblies), assemblies.size(), assemblies + " PlayFixtures.dll");
    const std::string title = SceneText(description, "Assets/Scenes/Title.korva");
    std::string scenes = SceneText(description, "Assets/Scenes/Level1.korva");
    scenes.replace(0, scenes.find('\n'), "scene Assets/Scenes/Level" + std::to_string(kFirst - 1) + ".korva");
    scenes += title.substr(title.find("object Game\n"));
    std::ostringstream touches;
    std::vector<LevelSolution> plans;
    for (int32_t level = kFirst; level <= kGameLevelCount; ++level)
    {
        const LevelGrid& grid = content.levels[static_cast<size_t>(level) - 1];
        std::string scene = SceneText(description, "Assets/Scenes/Level" + std::to_string(level) + ".korva");
        const std::string controllerEnd = "ref sounds null\nend\n";
        ASSERT_NE(scene.find(controllerEnd), std::string::npos);
        scene.insert(scene.find(controllerEnd) + controllerEnd.size(), "script Test.PieceProbe in PlayFixtures.dll\nend\n");
        scenes += "\n" + scene;
        plans.push_back(SolveLevel(LevelWorld(grid)));
        ASSERT_TRUE(plans.back().solvable) << level;
        const Vector2f tap = CameraWorldToScreen(FitCamera(LevelCamera(grid), kGameScreenWidth, kGameScreenHeight), LevelTapPoint(grid),
                                                 kGameScreenWidth, kGameScreenHeight);
        touches << "after scene Level" << level << "\n";
        for (const int32_t frame : plans.back().taps)
            touches << frame << " " << tap.x << " " << tap.y << " tap\n";
    }
    TempFolder folder;
    std::ofstream(folder / "probe.txt") << settings << scenes;
    std::ofstream(folder / "touches.txt") << touches.str();
    const ProcessResult build =
        RunProcess({KORVA_DATA_PATH, "build", folder / "probe.txt", folder / "bundle", "--managed", KORVA_PLAY_MANAGED}, folder / "build");
    ASSERT_EQ(build.exitCode, 0) << build.err;
    const ProcessResult result =
        RunPlay(folder / "run", {"--bundle", folder / "bundle", "--frames", "4000", "--dt", "0.02", "--screen", "640x1136", "--touches",
                                 folder / "touches.txt", "--fake", "cameras,physics2d,analytics,scenes"});
    ASSERT_EQ(result.exitCode, 0) << result.err.substr(0, 4000);
    std::vector<std::string> completions;
    for (int32_t level = kFirst - 1; level <= kGameLevelCount; ++level)
        completions.push_back("analytics: Level" + std::to_string(level) + "_complete");
    EXPECT_EQ(LinesStartingWith(result.out, "analytics: "), completions);

    // Each level's probe lines from the frame that completed its load (line
    // 0): that frame runs the level's first fixed step, the next frame (line
    // 1, the touches' frame 1) none but its Update, and every frame k after
    // it one step and its Update (line k), so line k is the solver's frame k.
    std::vector<std::vector<std::vector<float>>> printed;
    for (const std::string& line : Lines(result.out))
    {
        if (line.rfind("scene: loaded 'Level", 0) == 0 && line != "scene: loaded 'Level" + std::to_string(kFirst - 1) + "'")
            printed.emplace_back();
        if (line.rfind("piece ", 0) != 0 || printed.empty())
            continue;
        std::istringstream values(line.substr(6));
        std::vector<float> value;
        for (std::string word; values >> word;)
            value.push_back(std::strtof(word.c_str(), nullptr));
        printed.back().push_back(value);
    }
    ASSERT_EQ(printed.size(), plans.size());
    for (size_t i = 0; i < plans.size(); ++i)
    {
        const int32_t level = kFirst + static_cast<int32_t>(i);
        SCOPED_TRACE("level " + std::to_string(level));
        const std::vector<std::vector<float>>& lines = printed[i];
        ASSERT_GT(lines.size(), static_cast<size_t>(plans[i].frames));
        EXPECT_EQ(lines[0][0], lines[1][0]);
        EXPECT_EQ(lines[0][1], lines[1][1]);
        const LevelWorld world(content.levels[static_cast<size_t>(level) - 1]);
        PieceState state = world.Start();
        size_t next = 0;
        for (int32_t frame = 1; frame <= plans[i].frames; ++frame)
        {
            const bool tapped = next < plans[i].taps.size() && plans[i].taps[next] == frame;
            next += tapped ? 1 : 0;
            const LevelOutcome outcome = world.Step(state, tapped);
            const std::vector<float> expected = {state.position.x, state.position.y, LevelEulerAngles(state.rotation).z};
            ASSERT_EQ(lines[static_cast<size_t>(frame)], expected) << "frame " << frame;
            EXPECT_EQ(outcome, frame == plans[i].frames ? LevelOutcome::kCompleted : LevelOutcome::kRunning) << "frame " << frame;
        }
    }
}
