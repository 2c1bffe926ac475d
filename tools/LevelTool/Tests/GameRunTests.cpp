// The game's scenes and touches through the test player: the whole game from
// the title to the last level, and one level's piece against the solver frame
// by frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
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

// The save file's record as the game writes it: the binary formatter's
// header, the game's library and one SaveData with its two Int32 fields.
std::string SaveRecord(int32_t languageIndex, int32_t highestLevel)
{
    std::string bytes;
    const auto add32 = [&](int32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((static_cast<uint32_t>(value) >> shift) & 0xFF);
    };
    const auto addString = [&](const std::string& text)
    {
        bytes += static_cast<char>(text.size());
        bytes += text;
    };
    bytes += '\0';
    add32(1);
    add32(-1);
    add32(1);
    add32(0);
    bytes += '\x0C';
    add32(2);
    addString("Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
    bytes += '\x05';
    add32(1);
    addString("SaveData");
    add32(2);
    addString("languageIndex");
    addString("highestLevel");
    bytes += std::string("\0\0\x08\x08", 4);
    add32(2);
    add32(languageIndex);
    add32(highestLevel);
    bytes += '\x0B';
    return bytes;
}

// Whether runs may have a mount namespace of their own (unshare), where the
// documents folder becomes a small file system.
bool CanMountDocuments()
{
    TempFolder folder;
    return RunProcess({"/usr/bin/unshare", "-rm", "/bin/sh", "-c", "mount -t tmpfs tmpfs \"$1\"", "sh", folder.Path()},
                      folder.Path() + "/probe")
               .exitCode == 0;
}

// RunPlay with the documents folder a 256 KiB file system of the run's own:
// holding `saved` as its progress.dat when given, then read-only ("ro") or
// filled up ("full"). It is gone after the run.
ProcessResult RunPlayOnMountedDocuments(const std::string& folder, const char* mode, const std::string& saved,
                                        const std::vector<std::string>& arguments)
{
    std::filesystem::create_directories(folder + "/documents");
    std::filesystem::create_directories(folder + "/preferences");
    const std::string seed = folder + "/seed.dat";
    if (!saved.empty())
        std::ofstream(seed, std::ios::binary) << saved;
    const std::string script = "mount -t tmpfs -o size=256k tmpfs \"$1\" || exit 97\n"
                               "[ -z \"$2\" ] || cp \"$2\" \"$1/progress.dat\" || exit 97\n"
                               "[ \"$3\" != full ] || dd if=/dev/zero of=\"$1/filler\" bs=4096 2>/dev/null\n"
                               "[ \"$3\" != ro ] || mount -o remount,ro \"$1\" || exit 97\n"
                               "shift 3\n"
                               "exec \"$@\"\n";
    std::vector<std::string> command = {
        "/usr/bin/unshare",     "-rm",   "/bin/sh", "-c", script, "sh", folder + "/documents", saved.empty() ? "" : seed, mode,
        KORVA_PLAYER_PLAY_PATH, "--gfx", "none"};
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

// The run's WAV: its stereo frame count and the first frames' 16-bit samples.
struct GameWav
{
    uint64_t frames = 0;
    std::vector<int16_t> samples;
};

GameWav ReadGameWav(const std::string& path, uint64_t keepFrames)
{
    GameWav wav;
    std::ifstream file(path, std::ios::binary);
    char header[44] = {};
    if (!file.read(header, sizeof(header)))
        return wav;
    uint32_t dataBytes = 0;
    std::memcpy(&dataBytes, header + 40, 4);
    wav.frames = dataBytes / 4;
    wav.samples.resize(static_cast<size_t>(std::min(wav.frames, keepFrames) * 2));
    file.read(reinterpret_cast<char*>(wav.samples.data()), static_cast<std::streamsize>(wav.samples.size() * 2));
    return wav;
}

bool AllZero(const std::vector<int16_t>& samples, uint64_t firstFrame, uint64_t endFrame)
{
    for (uint64_t i = firstFrame * 2; i < endFrame * 2 && i < samples.size(); ++i)
        if (samples[static_cast<size_t>(i)] != 0)
            return false;
    return true;
}

// The title's intro waits 1.5 s, then its first text plays the title's sound.
constexpr uint64_t kIntroSoundFrame = 72000;

// The whole game from the title: Play, the level-1 button, then each level's
// plan; every level completes once, in order, and the save file holds 56. The
// run's sound: silent until the intro's first text, then its sound.
TEST(level_content, TheWholeGamePlaysFromTheTitleThroughTheFiftySixLevels)
{
    TempFolder folder;
    const std::string wavPath = folder.Path() + "/game.wav";
    const ProcessResult result =
        RunPlay(folder.Path(), {"--bundle", KORVA_GAME_PLAY_BUNDLE, "--frames", "120000", "--dt", "0.02", "--screen", "640x1136",
                                "--touches", KORVA_GAME_TOUCHES, "--fake", "analytics,scenes", "--audio-out", wavPath});
    ASSERT_EQ(result.exitCode, 0) << result.err.substr(0, 4000);
    // The touches quit a few seconds after the last level completes, long
    // before the frame limit.
    const std::vector<std::string> summary = LinesStartingWith(result.out, "Ran ");
    ASSERT_EQ(summary.size(), 1u);
    const long long ran = std::atoll(summary[0].c_str() + 4);
    EXPECT_GT(ran, 10000);
    EXPECT_LT(ran, 120000);
    EXPECT_NE(summary[0].find(" frames; active scene 'Assets/Scenes/Level56.korva' (build index 57), "), std::string::npos) << summary[0];
    {
        const GameWav wav = ReadGameWav(wavPath, kIntroSoundFrame + 4800);
        // 960 stereo frames a frame at 48 kHz, within one DSP buffer.
        EXPECT_NEAR(static_cast<double>(wav.frames), static_cast<double>(ran) * 960.0, 1024.0);
        // Within the frame that runs the wait's end.
        EXPECT_TRUE(AllZero(wav.samples, 0, kIntroSoundFrame - 960)) << "nothing sounds before the intro";
        EXPECT_FALSE(AllZero(wav.samples, kIntroSoundFrame - 960, kIntroSoundFrame + 4800)) << "the intro's first sound";
        std::filesystem::remove(wavPath);
    }

    std::vector<std::string> completions;
    std::vector<std::string> loads = {"scene: loaded 'Title'", "scene: loaded 'Menu'"};
    for (int32_t level = 1; level <= kGameLevelCount; ++level)
    {
        completions.push_back("analytics: Level" + std::to_string(level) + "_complete");
        loads.push_back("scene: loaded 'Level" + std::to_string(level) + "'");
    }
    EXPECT_EQ(LinesStartingWith(result.out, "analytics: "), completions);
    EXPECT_EQ(LinesStartingWith(result.out, "scene: loaded "), loads) << "a level loaded twice failed once";

    const ProcessResult dump = RunProcess({NRBF_DUMP_PATH, folder.Path() + "/documents/progress.dat"}, folder.Path() + "/dump");
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(Lines(dump.out),
              (std::vector<std::string>{"header root 1 headers -1 version 1.0",
                                        "library 2 'Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null'",
                                        "class 1 'SaveData' library 2: languageIndex Int32 0, highestLevel Int32 56", "end"}));
}

// A documents folder that takes no save, read-only or full: every save is
// logged with its file and reason and the whole game still plays through. One
// case per mode, so that the test run can play them at once.
struct NoSaveCase
{
    const char* mode;
    const char* reason;
};

void PrintTo(const NoSaveCase& c, std::ostream* out)
{
    *out << c.mode;
}

class TheWholeGamePlaysThroughWhenNoSaveCanBeWritten : public ::testing::TestWithParam<NoSaveCase>
{
};

TEST_P(TheWholeGamePlaysThroughWhenNoSaveCanBeWritten, AndLogsEachSave)
{
    if (!CanMountDocuments())
        GTEST_SKIP() << "no mount namespace for the run";
    const NoSaveCase& c = GetParam();
    TempFolder folder;
    const ProcessResult result =
        RunPlayOnMountedDocuments(folder.Path(), c.mode, "",
                                  {"--bundle", KORVA_GAME_PLAY_BUNDLE, "--frames", "120000", "--dt", "0.02", "--screen", "640x1136",
                                   "--touches", KORVA_GAME_TOUCHES, "--fake", "analytics,scenes"});
    ASSERT_EQ(result.exitCode, 0) << result.err.substr(0, 4000);
    const std::vector<std::string> summary = LinesStartingWith(result.out, "Ran ");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_NE(summary[0].find(" frames; active scene 'Assets/Scenes/Level56.korva' (build index 57), "), std::string::npos) << summary[0];
    EXPECT_EQ(LinesStartingWith(result.out, "analytics: Level").size(), static_cast<size_t>(kGameLevelCount));
    const std::string notSaved = "Progress not saved to '" + folder.Path() + "/documents/progress.dat': " + c.reason;
    // Each new best, then the quit.
    EXPECT_EQ(LinesStartingWith(result.out, notSaved).size(), static_cast<size_t>(kGameLevelCount) + 1) << result.out.substr(0, 4000);
    EXPECT_EQ(LinesStartingWith(result.out, "Progress not saved").size(), static_cast<size_t>(kGameLevelCount) + 1);
}

INSTANTIATE_TEST_SUITE_P(level_content, TheWholeGamePlaysThroughWhenNoSaveCanBeWritten,
                         ::testing::Values(NoSaveCase{"ro", "Access to the path '"}, NoSaveCase{"full", "Disk full. Path "}),
                         [](const ::testing::TestParamInfo<NoSaveCase>& info) { return std::string(info.param.mode); });

// The folders of saves and preferences: relative ones are the working
// folder's, so nothing lands inside the game's data; a documents folder that
// cannot be made is an error with its reason, and no save lands outside it.
TEST(level_content, SaveFoldersAreTheWorkingFoldersAndOneThatCannotBeMadeTakesNoSave)
{
    TempFolder folder;
    const std::string bundle = folder.Path() + "/bundle";
    std::filesystem::copy(KORVA_GAME_PLAY_BUNDLE, bundle, std::filesystem::copy_options::recursive);
    const std::vector<std::string> title = {KORVA_PLAYER_PLAY_PATH, "--gfx", "none", "--bundle", bundle, "--frames", "30", "--dt", "0.02"};

    // From the temporary folder, as the main job runs from the repository.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    const ProcessResult relative = RunProcessWithAppFolders(title, folder.Path() + "/relative", "run/documents", "run/preferences");
    std::filesystem::current_path(before);
    ASSERT_EQ(relative.exitCode, 0) << relative.out << relative.err;
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/run/documents/progress.dat")) << "the quit's save";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bundle + "/Data"))
    {
        if (entry.is_directory())
        {
            EXPECT_EQ(entry.path().string().rfind(bundle + "/Data/Managed", 0), 0u) << entry.path();
        }
    }

    std::ofstream(folder.Path() + "/file") << "not a folder";
    const std::string documents = folder.Path() + "/file/documents";
    const ProcessResult blocked = RunProcessWithAppFolders(title, folder.Path() + "/blocked", documents, folder.Path() + "/preferences");
    ASSERT_EQ(blocked.exitCode, 0) << blocked.out << blocked.err;
    EXPECT_FALSE(LinesStartingWith(blocked.out, "The persistent data folder '" + documents + "' cannot be made: '" + folder.Path() +
                                                    "/file' is not a folder")
                     .empty())
        << blocked.out;
    const std::vector<std::string> refused = LinesStartingWith(blocked.out, "Progress not saved to '" + documents + "/progress.dat': ");
    EXPECT_EQ(refused.size(), 1u) << blocked.out;
    EXPECT_FALSE(std::filesystem::exists("/progress.dat.tmp"));
    EXPECT_FALSE(std::filesystem::exists("/progress.dat"));
}

// The save at start: a read-only folder's save of 3 loads (level 5's button
// is locked, level 4's loads the level); a damaged one is kept aside as
// "progress.dat.damaged" and the game starts fresh (the quick action's Play
// goes to level 1), with no exception and no undefined behaviour on the
// largest values.
TEST(level_content, TheSaveAtStartLoadsReadOnlyAndADamagedOneIsKeptAside)
{
    const std::string save = SaveRecord(0, 3);
    const Vector2f play = CameraWorldToScreen(FitCamera(TitleCamera(), kGameScreenWidth, kGameScreenHeight), TitlePlayButtonCentre(),
                                              kGameScreenWidth, kGameScreenHeight);
    std::ostringstream menuTouches;
    menuTouches << kTitlePlayFrame << " " << play.x << " " << play.y << " tap\nafter scene Menu 1\n";
    for (const int32_t level : {5, 4})
    {
        const Vector2f button = CameraWorldToScreen(FitCamera(MenuCamera(), kGameScreenWidth, kGameScreenHeight),
                                                    MenuLevelButtonCentre(level), kGameScreenWidth, kGameScreenHeight);
        menuTouches << (level == 5 ? kMenuLevelFrame : kMenuLevelFrame + 20) << " " << button.x << " " << button.y << " tap\n";
    }
    TempFolder folder;
    const std::string touches = folder.Path() + "/menu-touches.txt";
    std::ofstream(touches) << menuTouches.str();
    const std::vector<std::string> arguments = {
        "--bundle", KORVA_GAME_PLAY_BUNDLE, "--frames", "800", "--dt", "0.02", "--screen", "640x1136", "--fake", "analytics,scenes"};

    if (CanMountDocuments())
    {
        std::vector<std::string> readOnly = arguments;
        readOnly.insert(readOnly.end(), {"--touches", touches});
        const ProcessResult result = RunPlayOnMountedDocuments(folder.Path() + "/read-only", "ro", save, readOnly);
        ASSERT_EQ(result.exitCode, 0) << result.err.substr(0, 4000);
        // Level 4 then fails on its first wall and loads again, untouched.
        std::vector<std::string> loads = LinesStartingWith(result.out, "scene: loaded ");
        loads.resize(std::min<size_t>(loads.size(), 3));
        EXPECT_EQ(loads, (std::vector<std::string>{"scene: loaded 'Title'", "scene: loaded 'Menu'", "scene: loaded 'Level4'"}))
            << result.out.substr(0, 4000);
        EXPECT_EQ(LinesStartingWith(result.out, "Progress not saved to '").size(), 1u) << "the quit's save";
        EXPECT_TRUE(LinesStartingWith(result.out, "The save '").empty());
    }

    const struct
    {
        const char* name;
        std::string saved;
        const char* reason;
    } damaged[] = {
        {"the largest values", SaveRecord(903304938, 2147483647), "(language 903304938, highest level 2147483647 out of range)"},
        {"cut short", save.substr(0, save.size() - 5), "(Invalid binary stream at offset "},
    };
    int run = 0;
    for (const auto& d : damaged)
    {
        SCOPED_TRACE(d.name);
        const std::string runFolder = folder.Path() + "/damaged" + std::to_string(run++);
        const std::string documents = runFolder + "/documents";
        std::filesystem::create_directories(documents);
        std::ofstream(documents + "/progress.dat", std::ios::binary) << d.saved;
        std::vector<std::string> quickAction = arguments;
        quickAction.insert(quickAction.end(), {"--shortcut", "100", "--touches", touches});
        const ProcessResult result = RunPlay(runFolder, quickAction);
        ASSERT_EQ(result.exitCode, 0) << result.err.substr(0, 4000);
        // Level 1 completes on its own; level 2 then fails untouched.
        std::vector<std::string> loads = LinesStartingWith(result.out, "scene: loaded ");
        loads.resize(std::min<size_t>(loads.size(), 3));
        EXPECT_EQ(loads, (std::vector<std::string>{"scene: loaded 'Title'", "scene: loaded 'Level1'", "scene: loaded 'Level2'"}))
            << result.out.substr(0, 4000);
        const std::vector<std::string> kept = LinesStartingWith(result.out, "The save '" + documents + "/progress.dat' did not load ");
        ASSERT_EQ(kept.size(), 1u) << result.out.substr(0, 4000);
        EXPECT_NE(kept[0].find(d.reason), std::string::npos) << kept[0];
        EXPECT_NE(kept[0].find("; kept as '" + documents + "/progress.dat.damaged'"), std::string::npos) << kept[0];
        EXPECT_EQ(ReadWholeFileText(documents + "/progress.dat.damaged"), d.saved);
        EXPECT_EQ(result.out.find("Exception"), std::string::npos) << result.out.substr(0, 4000);
        EXPECT_EQ(result.err.find("runtime error"), std::string::npos) << result.err.substr(0, 4000);
        const ProcessResult dump = RunProcess({NRBF_DUMP_PATH, documents + "/progress.dat"}, runFolder + "/dump");
        EXPECT_NE(dump.out.find("languageIndex Int32 0, highestLevel Int32 1"), std::string::npos) << "fresh, then level 1\n" << dump.out;
    }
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
    const ProcessResult result = RunPlay(folder / "run", {"--bundle", folder / "bundle", "--frames", "4000", "--dt", "0.02", "--screen",
                                                          "640x1136", "--touches", folder / "touches.txt", "--fake", "analytics,scenes"});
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

// "sound_muted" set in the preferences: the title's intro plays into a WAV of
// silence.
TEST(level_content, AMutedGameWritesSilence)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() + "/preferences");
    std::ofstream(folder.Path() + "/preferences/UserDefaults.prefs") << "KorvaUserDefaults 2\nq sound_muted\t1\n";
    const std::string wavPath = folder.Path() + "/muted.wav";
    const ProcessResult result = RunPlay(folder.Path(), {"--bundle", KORVA_GAME_PLAY_BUNDLE, "--frames", "150", "--dt", "0.02", "--screen",
                                                         "640x1136", "--fake", "analytics,scenes", "--audio-out", wavPath});
    ASSERT_EQ(result.exitCode, 0) << result.err.substr(0, 4000);
    const GameWav wav = ReadGameWav(wavPath, 150 * 960);
    EXPECT_NEAR(static_cast<double>(wav.frames), 150.0 * 960.0, 1024.0);
    EXPECT_GT(wav.frames, kIntroSoundFrame + 4800) << "the run reaches the intro's sounds";
    EXPECT_TRUE(AllZero(wav.samples, 0, wav.frames));
}
