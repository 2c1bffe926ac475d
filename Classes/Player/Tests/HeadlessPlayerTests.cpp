// korva-player run as a person runs it, on data our data tool builds with the
// Player program's metadata: a normal run loose and packed, the sample's
// script, the start-up failures of wrong data with their texts
// and exit codes, damaged data found while running, a lost device, paced and
// stepped runs with their summary, and the command line's usage errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/KorvaAppController.h"
#include "Classes/Korva/ScriptingShellServices.h"
#include "Classes/Player/HeadlessPlayer.h"
#include "Platform/EAGL/PNGImage.h"
#include "Platform/FMOD/WavWriter.h"
#include "tools/DataTool/DataTool.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Hashing/Hash128.h"
#include "Platform/GameKit/GameKit.h"
#include "Runtime/Hashing/SpookyHash.h"
#include "tools/LoopbackServer/LoopbackRecorder.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/TestSupport/Subprocess.h"

namespace
{
const char kDescription[] = "set PlayerSettings productName \"Player Test\"\n"
                            "scene Assets/Scenes/Level0.korva\n"
                            "object Camera position 0 1 -10\n"
                            "object Ground scale 20 1 20\n"
                            "object Hero position 0 0.5 0\n"
                            "object Hat parent Hero position 0 1 0\n"
                            "scene Assets/Scenes/Level1.korva\n"
                            "object Goal\n";

const char kErrorShaderMissing[] = "The resource Internal-ErrorShader.shader could not be loaded from the resource file!\n";
const char kSummary[] = "Ran 5 frames; active scene 'Assets/Scenes/Level0.korva' (build index 0), 3 root game objects";

// The output without the lines that hold wall-time figures.
// The shell's life-cycle echo lines ("-> applicationDidBecomeActive()"),
// which the shell's own tests check.
bool IsLifeCycleLine(const std::string& line)
{
    return line.rfind("-> application", 0) == 0 || line.rfind("WARNING -> application", 0) == 0;
}

std::string WithoutWallTimes(const std::string& text)
{
    std::string kept;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        // The process's own address of its module table differs from run to run.
        if (line.rfind("-> registered mono modules ", 0) == 0)
            kept += "-> registered mono modules\n";
        else if (line.rfind("Frame time: ", 0) != 0 && line.rfind("UnloadTime: ", 0) != 0)
            kept += line;
        start = end;
    }
    return kept;
}

// The N of "Ran N frames".
long long RanFrames(const std::string& text)
{
    const size_t at = text.find("\nRan ");
    return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + 5);
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class HeadlessPlayerTest : public ::testing::Test
{
protected:
    // A bundle built from the description (with extra lines), loose or packed.
    std::string Build(const std::string& name, const std::string& extra = "", bool pack = false)
    {
        DataDescription description;
        std::string error;
        EXPECT_TRUE(ParseDataDescription(std::string(kDescription) + extra, name + ".txt", description, error)) << error;
        const std::string bundle = m_Folder.Path() + "/" + name;
        DataBuildOptions options;
        options.pack = pack;
        options.managedFolder = KORVA_PLAYER_MANAGED;
        std::string summary;
        EXPECT_TRUE(BuildDataBundle(description, bundle, options, summary, error)) << error;
        return bundle;
    }

    // On the null device unless the arguments choose one.
    ProcessResult Run(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command = {KORVA_PLAYER_PATH};
        if (std::find(arguments.begin(), arguments.end(), "--gfx") == arguments.end())
            command.insert(command.end(), {"--gfx", "none"});
        command.insert(command.end(), arguments.begin(), arguments.end());
        return RunProcess(command, m_Folder.Path() + "/run" + std::to_string(m_Runs++));
    }

    TempFolder m_Folder;
    int m_Runs = 0;
};
} // namespace

TEST_F(HeadlessPlayerTest, RunsTheFirstSceneLooseAndPackedAndQuitsCleanly)
{
    for (bool pack : {false, true})
    {
        const std::string bundle = Build(pack ? "packed" : "loose", "", pack);
        EXPECT_EQ(PathExists(bundle + "/Data/globalgamemanagers"), !pack);
        const ProcessResult result = Run({"--bundle", bundle, "--frames", "5"});
        const std::string label = pack ? "packed" : "loose";
        EXPECT_EQ(result.exitCode, 0) << label << "\n" << result.out << result.err;
        EXPECT_EQ(Occurrences(result.out, "Initialize engine version: 5.5.1p1 ("), 1u) << label << result.out;
        EXPECT_NE(result.out.find(kSummary), std::string::npos) << label << result.out;
        EXPECT_NE(result.out.find("The null graphics device presented 5 frames"), std::string::npos) << label << result.out;
        EXPECT_NE(result.out.find(std::string(kSummary) + "\nFrame time: min "), std::string::npos) << label << result.out;
        EXPECT_NE(result.out.find(" over 5 frames\n"), std::string::npos) << label << result.out;
        EXPECT_EQ(result.out.find("skipped"), std::string::npos) << label << result.out;
        EXPECT_EQ(result.out.find("rror"), std::string::npos) << label << result.out;
        EXPECT_EQ((result.out + result.err).find(kErrorShaderMissing), std::string::npos) << label << result.out << result.err;
    }
}

TEST_F(HeadlessPlayerTest, TheSampleGameStartsWithItsErrorShader)
{
    for (const char* bundle : {KORVA_SAMPLE_BUNDLE, KORVA_SAMPLE_PACKED_BUNDLE})
    {
        const ProcessResult result = Run({"--bundle", bundle, "--frames", "3"});
        EXPECT_EQ(result.exitCode, 0) << bundle << "\n" << result.out << result.err;
        EXPECT_EQ((result.out + result.err).find(kErrorShaderMissing), std::string::npos) << bundle << result.out << result.err;
        EXPECT_NE(result.out.find("Ran 3 frames; active scene 'Assets/Scenes/Level0.korva'"), std::string::npos) << result.out;
    }
}

// Under the sanitizers the run ends without a leak: nothing the engine
// allocated outlives its clean-up (elsewhere the option is ignored).
TEST_F(HeadlessPlayerTest, ARunLeavesNoLeakAtExit)
{
    const char* previous = std::getenv("ASAN_OPTIONS");
    const std::string kept = previous != nullptr ? previous : "";
    // The test environment's options stay; only the leak check is forced on.
    setenv("ASAN_OPTIONS", (kept.empty() ? std::string("detect_leaks=1") : kept + ":detect_leaks=1").c_str(), 1);
    for (const char* bundle : {KORVA_SAMPLE_BUNDLE, KORVA_SAMPLE_PACKED_BUNDLE})
    {
        const ProcessResult result = Run({"--bundle", bundle, "--frames", "3"});
        EXPECT_EQ(result.exitCode, 0) << bundle << "\n" << result.err;
        EXPECT_EQ(result.err.find("LeakSanitizer"), std::string::npos) << bundle << "\n" << result.err;
    }
    if (previous != nullptr)
        setenv("ASAN_OPTIONS", kept.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
}

TEST_F(HeadlessPlayerTest, TheSampleGamesGreeterLogsItsGreetingOnceLooseAndPacked)
{
    for (const char* bundle : {KORVA_SAMPLE_BUNDLE, KORVA_SAMPLE_PACKED_BUNDLE})
    {
        const ProcessResult result = Run({"--bundle", bundle, "--frames", "3"});
        EXPECT_EQ(result.exitCode, 0) << bundle << "\n" << result.out << result.err;
        EXPECT_EQ(Occurrences(result.out, "Hello from Player\n"), 1u) << bundle << "\n" << result.out;
        EXPECT_EQ(result.out.find("Unable to find"), std::string::npos) << bundle << "\n" << result.out;
    }
}

TEST_F(HeadlessPlayerTest, WithoutTheDefaultResourcesTheErrorShaderIsMissingAndTheRunGoesOnToExitOne)
{
    const std::string bundle = Build("no-default-resources");
    ASSERT_EQ(std::remove((bundle + "/Data/korva default resources").c_str()), 0);
    const ProcessResult result = Run({"--bundle", bundle, "--frames", "5"});
    const std::string output = result.out + result.err;
    EXPECT_EQ(result.exitCode, 1) << output;
    EXPECT_EQ(Occurrences(output, kErrorShaderMissing), 1u) << output;
    EXPECT_LT(output.find("Initialize engine version: 5.5.1p1 ("), output.find(kErrorShaderMissing)) << output;
    EXPECT_NE(result.out.find(kSummary), std::string::npos) << output;
    EXPECT_EQ(result.err, "korva-player: the built-in resource file '" + bundle + "/Data/korva default resources' is missing\n");
}

TEST_F(HeadlessPlayerTest, AFirstSceneDamagedOnDiskIsLoggedAsTodayAndTheRunExitsOneNamingIt)
{
    struct Case
    {
        const char* name;
        void (*damage)(const std::string& level0);
        const char* logged;
    };
    const Case cases[] = {
        {"cut",
         [](const std::string& level0)
         {
             const std::string bytes = ReadFileBytes(level0);
             WriteFileBytes(level0, bytes.substr(0, bytes.size() / 2));
         },
         "Unknown error occurred while loading 'level0'."},
        {"flipped",
         [](const std::string& level0)
         {
             std::string bytes = ReadFileBytes(level0);
             bytes[100] = static_cast<char>(~bytes[100]);
             WriteFileBytes(level0, bytes);
         },
         "Unknown error occurred while loading 'level0'."},
        {"another-file-type",
         [](const std::string& level0) { WriteFileBytes(level0, std::string("\x89PNG\r\n\x1a\n") + std::string(64, '0')); },
         "Failed to load 'level0' because its serialized file version is higher than what this version of Korva supports."},
    };
    for (const Case& c : cases)
    {
        const std::string bundle = Build(std::string("damaged-") + c.name);
        c.damage(bundle + "/Data/level0");
        const ProcessResult result = Run({"--bundle", bundle, "--frames", "3"});
        EXPECT_EQ(result.exitCode, 1) << c.name << "\n" << result.out << result.err;
        EXPECT_EQ(Occurrences(result.out, c.logged), 1u) << c.name << "\n" << result.out;
        EXPECT_NE(result.out.find("Ran 3 frames; active scene 'Assets/Scenes/Level0.korva' (build index 0), 0 root game objects"),
                  std::string::npos)
            << c.name << "\n"
            << result.out;
        EXPECT_EQ(result.err, "korva-player: the scene 'Assets/Scenes/Level0.korva' (level0) could not be loaded\n") << c.name;
    }
}

// The first scene's shared assets file, missing, empty or cut, fails the run
// as a damaged scene does, the line naming that file.
TEST_F(HeadlessPlayerTest, AFirstScenesSharedAssetsFileThatCannotBeReadExitsOneNamingIt)
{
    const struct
    {
        const char* name;
        void (*damage)(const std::string& shared);
    } cases[] = {
        {"missing", [](const std::string& shared) { std::remove(shared.c_str()); }},
        {"empty", [](const std::string& shared) { WriteFileBytes(shared, ""); }},
        {"cut",
         [](const std::string& shared)
         {
             const std::string bytes = ReadFileBytes(shared);
             WriteFileBytes(shared, bytes.substr(0, bytes.size() / 2));
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string bundle = Build(std::string("shared-") + c.name);
        c.damage(bundle + "/Data/sharedassets0.assets");
        const ProcessResult result = Run({"--bundle", bundle, "--frames", "3"});
        EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
        EXPECT_EQ(Occurrences(result.out, "The shared assets file 'sharedassets0.assets' of the scene could not be read."), 1u)
            << result.out;
        EXPECT_EQ(result.err, "korva-player: the scene 'Assets/Scenes/Level0.korva' (sharedassets0.assets) could not be loaded\n");
    }
}

TEST_F(HeadlessPlayerTest, ALostDeviceSkipsEveryFrameAndTheRunStillSucceeds)
{
    const ProcessResult result = Run({"--bundle", Build("lost"), "--frames", "5", "--device-lost"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(Occurrences(result.out, "Skipped rendering frame because GfxDevice is in invalid state (device lost)"), 5u) << result.out;
    EXPECT_NE(result.out.find(kSummary), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("The null graphics device presented 0 frames\nThe null graphics device skipped 5 frames (device lost)\n"),
              std::string::npos)
        << result.out;
}

TEST_F(HeadlessPlayerTest, SteppedRunsRepeatFrameForFrameWithOneFixedStepPerFrame)
{
    // The sample's fixed step is 0.02 s.
    const std::vector<std::string> arguments = {"--bundle", KORVA_SAMPLE_BUNDLE, "--dt", "0.02", "--frames", "100"};
    const ProcessResult first = Run(arguments);
    const ProcessResult second = Run(arguments);
    EXPECT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_EQ(WithoutWallTimes(first.out), WithoutWallTimes(second.out));
    EXPECT_NE(first.out.find("Ran 100 frames; active scene 'Assets/Scenes/Level0.korva'"), std::string::npos) << first.out;
    // The first frame after the load advances nothing; every later one one step.
    EXPECT_NE(first.out.find("\nFixed steps: 99 of 0.02 s, 1 to 1 per frame\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find(" over 100 frames\n"), std::string::npos) << first.out;

    // Stepped seconds are counted: 0.5 s of 0.02 s steps are 25 frames.
    const ProcessResult seconds = Run({"--bundle", KORVA_SAMPLE_BUNDLE, "--dt", "0.02", "--seconds", "0.5"});
    EXPECT_EQ(RanFrames(seconds.out), 25) << seconds.out;
}

TEST_F(HeadlessPlayerTest, APacedRunRunsAboutTheDefaultRateInASecond)
{
    // 30 frames a second (no target set): the range only catches an unpaced loop or a stalled one.
    const ProcessResult result = Run({"--bundle", KORVA_SAMPLE_BUNDLE, "--seconds", "1"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    const long long frames = RanFrames(result.out);
    EXPECT_GE(frames, 15) << result.out;
    EXPECT_LE(frames, 75) << result.out;
}

// The display link's interval in 60 Hz refreshes: 60 over the rate, truncated.
TEST(HeadlessPlayerPacing, TheFrameIntervalFollowsTheTargetRateInWholeRefreshes)
{
    const struct
    {
        int target;
        int interval;
    } cases[] = {{-1, 1}, {0, 1}, {60, 1}, {120, 1}, {30, 2}, {20, 3}, {25, 2}, {1, 60}, {45, 1}, {7, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(KorvaFrameIntervalForRate(c.target), c.interval) << c.target;
}

TEST(HeadlessPlayerPacing, TheFrameTimeSummaryGivesMinimumMedianAndMaximum)
{
    EXPECT_EQ(FormatFrameTimeSummary({}), "Frame time: min 0.000 ms, median 0.000 ms, max 0.000 ms over 0 frames");
    EXPECT_EQ(FormatFrameTimeSummary({0.003, 0.001, 0.002}), "Frame time: min 1.000 ms, median 2.000 ms, max 3.000 ms over 3 frames");
    EXPECT_EQ(FormatFrameTimeSummary({0.004, 0.001, 0.002, 0.0105}),
              "Frame time: min 1.000 ms, median 3.000 ms, max 10.500 ms over 4 frames");
}

// A frame the display link runs is never in batch mode, whatever the command
// line said: it renders and presents.
TEST_F(HeadlessPlayerTest, BatchModeStillDrawsAndPresentsEveryDisplayLinkFrame)
{
    const ProcessResult result = Run({"--bundle", Build("batch"), "--frames", "5", "-batchmode"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("The null graphics device presented 5 frames"), std::string::npos) << result.out;
}

TEST_F(HeadlessPlayerTest, WrongDataStopsTheStartWithItsTextsAndExitCodeOne)
{
    struct Case
    {
        const char* name;
        const char* extra;
        // Run on the built bundle's data folder before the player starts.
        void (*spoil)(const std::string& data);
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"no-managers",
         "",
         [](const std::string& data) { std::remove((data + "/globalgamemanagers").c_str()); },
         {"No GlobalGameManagers file was found, quitting player!", "engine intialization failed"}},
        {"no-input-manager",
         "omit InputManager\n",
         nullptr,
         {"PlayerInitEngineNoGraphics settings: Failed to load InputManager (internal index #1).", "engine intialization failed"}},
        {"old-build-settings", "set BuildSettings m_Version 4.9.9p9\n", nullptr, {"Incompatible build settings."}},
        {"no-preload-data",
         "",
         [](const std::string& data) { std::remove((data + "/globalgamemanagers.assets").c_str()); },
         {"PlayerInitEngineGraphics: PreloadData is missing. It should always be there.", "gfx intialization failed"}},
        {"garbage-archive",
         "",
         [](const std::string& data)
         {
             for (const char* file : {"globalgamemanagers", "globalgamemanagers.assets", "level0", "level1", "sharedassets0.assets",
                                      "sharedassets1.assets", "korva default resources"})
                 std::remove((data + "/" + file).c_str());
             WriteFileBytes(data + "/data.korva3d", "this is not an archive at all, only some bytes");
         },
         {"Unable to read header from archive file: ", "Failed to install Player data archive: ",
          "No GlobalGameManagers file was found, quitting player!", "engine intialization failed"}},
        {"no-level0",
         "",
         [](const std::string& data) { std::remove((data + "/level0").c_str()); },
         {"The first scene file level0 was not found."}},
        {"no-metadata",
         "",
         [](const std::string& data) { std::remove((data + "/Managed/Metadata/global-metadata.dat").c_str()); },
         {"   TARVIC intialization failed\n", "The managed runtime did not start: the metadata file '",
          "/no-metadata/Data/Managed/Metadata/global-metadata.dat' cannot be opened: No such file or directory\n"}},
        {"empty-metadata",
         "",
         [](const std::string& data) { WriteFileBytes(data + "/Managed/Metadata/global-metadata.dat", ""); },
         {"   TARVIC intialization failed\n", "The managed runtime did not start: the metadata file '",
          "/empty-metadata/Data/Managed/Metadata/global-metadata.dat' is empty\n"}},
    };
    for (const Case& c : cases)
    {
        const std::string bundle = Build(c.name, c.extra);
        if (c.spoil != nullptr)
            c.spoil(bundle + "/Data");
        const ProcessResult result = Run({"--bundle", bundle, "--frames", "3"});
        const std::string output = result.out + result.err;
        EXPECT_EQ(result.exitCode, 1) << c.name << "\n" << output;
        size_t from = 0;
        for (const std::string& text : c.texts)
        {
            const size_t at = output.find(text, from);
            EXPECT_NE(at, std::string::npos) << c.name << ": '" << text << "' (in order) missing from\n" << output;
            if (at != std::string::npos)
                from = at + text.size();
        }
        EXPECT_EQ(output.find("Ran "), std::string::npos) << c.name << ": no frame runs";
    }
}

namespace
{
// The lines between the engine's version line and the run summary, without
// those of wall-time figures.
// The lines of an expected-output file; a missing or empty file gives none,
// which no run's output equals.
std::vector<std::string> ReadExpectedLines(const char* path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    if (lines.empty())
        lines.push_back(std::string("(no expected lines in ") + path + ")");
    return lines;
}

// The lines that begin with one of the prefixes, in order: a probe's own lines
// among the engine's log.
std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> kept;
    for (const std::string& line : lines)
    {
        if (std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& prefix) { return line.rfind(prefix, 0) == 0; }))
            kept.push_back(line);
    }
    return kept;
}

std::vector<std::string> LinesBeforeTheSummary(const std::string& output)
{
    std::vector<std::string> lines;
    const std::string kept = WithoutWallTimes(output);
    size_t start = kept.find("Initialize engine version: ");
    if (start == std::string::npos)
        return {"(no version line)"};
    start = kept.find('\n', start) + 1;
    while (start < kept.size() && kept.compare(start, 4, "Ran ") != 0)
    {
        const size_t end = kept.find('\n', start);
        if (!IsLifeCycleLine(kept.substr(start, end - start)))
            lines.push_back(kept.substr(start, end - start));
        start = end == std::string::npos ? kept.size() : end + 1;
    }
    return lines;
}

const char kFieldProbeSummary[] = "Ran 1 frames; active scene 'Assets/Scenes/Level0.korva' (build index 0), 2 root game objects\n";
} // namespace

class FieldProbeTest : public HeadlessPlayerTest
{
protected:
    // The field-probe description built with the given program's metadata.
    std::string BuildProbe(const std::string& name, const char* managed, bool pack = false, bool bigEndian = false,
                           const char* descriptionPath = KORVA_FIELD_PROBE_DESCRIPTION)
    {
        DataDescription description;
        std::string error;
        EXPECT_TRUE(ReadDataDescription(descriptionPath, description, error)) << error;
        const std::string bundle = m_Folder.Path() + "/" + name;
        DataBuildOptions options;
        options.pack = pack;
        options.bigEndian = bigEndian;
        options.managedFolder = managed;
        std::string summary;
        EXPECT_TRUE(BuildDataBundle(description, bundle, options, summary, error)) << error;
        return bundle;
    }

    static std::vector<std::string> PlayCommand(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command = {KORVA_PLAYER_PLAY_PATH, "--gfx", "none"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return command;
    }

    ProcessResult RunPlay(const std::vector<std::string>& arguments)
    {
        return RunProcess(PlayCommand(arguments), m_Folder.Path() + "/play" + std::to_string(m_Runs++));
    }

    // Empty documents and preferences folders for the next run,
    // "<label>-<n>/documents" and "<label>-<n>/preferences".
    struct RunFolders
    {
        std::string folder;
        std::string documents;
        std::string preferences;
    };
    RunFolders NewRunFolders(const std::string& label)
    {
        RunFolders folders;
        folders.folder = m_Folder.Path() + "/" + label + "-" + std::to_string(m_Runs);
        folders.documents = folders.folder + "/documents";
        folders.preferences = folders.folder + "/preferences";
        std::filesystem::create_directories(folders.documents);
        std::filesystem::create_directories(folders.preferences);
        return folders;
    }

    // RunPlay with the application's documents and preferences there.
    ProcessResult RunPlayIn(const RunFolders& folders, const std::vector<std::string>& arguments)
    {
        return RunProcessWithAppFolders(PlayCommand(arguments), m_Folder.Path() + "/play" + std::to_string(m_Runs++), folders.documents,
                                        folders.preferences);
    }
};

TEST_F(FieldProbeTest, StoredFieldsOfEveryKindReachTheScriptBeforeItStartsLoosePackedAndBigEndian)
{
    const std::vector<std::string> expected = {
        "after-deserialize stats", "after-deserialize probe", "hp 7",         "alive 1",           "title Ada", "spawn 1 2 3", "path 4 5 6",
        "stats.speed 2.5",         "stats.tags a b",          "target Crate", "big 1099511627776", "mode 2",    "unsaved 99",
    };
    struct Build
    {
        const char* label;
        bool pack;
        bool bigEndian;
    };
    for (const Build& build : {Build{"loose", false, false}, Build{"packed", true, false}, Build{"big-endian", false, true}})
    {
        const std::string label = build.label;
        const ProcessResult result =
            RunPlay({"--bundle", BuildProbe("probe-" + label, KORVA_PLAY_MANAGED, build.pack, build.bigEndian), "--frames", "1"});
        EXPECT_EQ(result.exitCode, 0) << label << "\n" << result.out << result.err;
        EXPECT_EQ(LinesBeforeTheSummary(result.out), expected) << label << "\n" << result.out;
        EXPECT_NE(result.out.find(kFieldProbeSummary), std::string::npos) << label << "\n" << result.out;
    }
}

TEST_F(FieldProbeTest, TheEnginesWriteOfTheLoadedBehaviourIsTheDataToolsBytes)
{
    const ProcessResult result =
        RunPlay({"--bundle", BuildProbe("probe-bytes", KORVA_PLAY_MANAGED), "--frames", "1", "--check-stored-behaviours"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("\nScript behaviours of level0 written as stored: 1 of 1\n"), std::string::npos) << result.out;
    // korva-data's tree of the typed lines is the engine's tree of Test.FieldProbe.
    EXPECT_NE(result.out.find("\nScript behaviour trees of level0 as stored: 1 of 1\n"), std::string::npos) << result.out;
    // korva-player has no test options.
    EXPECT_EQ(Run({"--bundle", m_Folder.Path() + "/probe-bytes", "--check-stored-behaviours"}).exitCode, 2);
}

TEST_F(FieldProbeTest, AnOlderStoredLayoutIsUpgradedWithAConverterARenameAndTheConstructorsValues)
{
    const std::string bundle = BuildProbe("upgrade", KORVA_PLAY_MANAGED, false, false, KORVA_UPGRADE_DESCRIPTION);
    const ProcessResult result = RunPlay({"--bundle", bundle, "--field-rename", "Stats.names=m_Names", "--frames", "1"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(LinesBeforeTheSummary(result.out),
              (std::vector<std::string>{"speed 3", "names a b", "tint 255 0 128 255", "weights count 0", "added 9"}))
        << result.out;

    // Without the rename the old name is not found; a malformed rename stops the start.
    const ProcessResult unrenamed = RunPlay({"--bundle", bundle, "--frames", "1"});
    EXPECT_EQ(LinesBeforeTheSummary(unrenamed.out)[1], "names") << unrenamed.out;
    for (const char* bad : {"Stats.names", "names=m_Names", "Stats.=m_Names", ".names=m_Names", "Stats.names="})
    {
        const ProcessResult refused = RunPlay({"--bundle", bundle, "--field-rename", bad, "--frames", "1"});
        EXPECT_EQ(refused.exitCode, 2) << bad;
        EXPECT_NE(refused.err.find("--field-rename needs <Type>.<old>=<new>"), std::string::npos) << bad << "\n" << refused.err;
    }
}

// A behaviour read before its script is bound has its base's layout alone; a
// stored layout without the script's fields must still be read as the older
// layout it is, not as the class's own with the fields past the object's bytes.
TEST_F(FieldProbeTest, ABehaviourStoredWithoutItsScriptsFieldsLoadsWithTheirDefaults)
{
    for (const bool bigEndian : {false, true})
    {
        const std::string bundle = BuildProbe(bigEndian ? "unlisted-big-endian" : "unlisted", KORVA_PLAY_MANAGED, false, bigEndian,
                                              KORVA_UNLISTED_FIELDS_DESCRIPTION);
        const ProcessResult result = RunPlay({"--bundle", bundle, "--frames", "1"});
        EXPECT_EQ(result.exitCode, 0) << bigEndian << "\n" << result.out << result.err;
        const std::string all = result.out + result.err;
        EXPECT_EQ(all.find("corrupted"), std::string::npos) << all;
        EXPECT_EQ(all.find("different serialization layout"), std::string::npos) << all;
        std::vector<std::string> lines = LinesBeforeTheSummary(result.out);
        // Both behaviours say their five lines; whichever starts first.
        ASSERT_EQ(lines.size(), 10u) << result.out;
        if (lines[0] != "speed 0")
            std::rotate(lines.begin(), lines.begin() + 5, lines.end());
        EXPECT_EQ(lines, (std::vector<std::string>{"speed 0", "names", "tint 0 0 0 0", "weights count 0", "added 9", "speed 4", "names",
                                                   "tint 0 0 0 0", "weights count 0", "added 9"}))
            << result.out;
    }
}

TEST_F(FieldProbeTest, AClonesScriptReferencesAreRemappedToTheClonedHierarchy)
{
    const std::string bundle = BuildProbe("remap", KORVA_PLAY_MANAGED, false, false, KORVA_REMAP_DESCRIPTION);
    const ProcessResult result = RunPlay({"--bundle", bundle, "--frames", "1"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(LinesBeforeTheSummary(result.out), (std::vector<std::string>{"original barrel in Turret", "clone barrel in Turret(Clone)",
                                                                           "clone other Crate", "clone parts in Turret(Clone) Crate"}))
        << result.out;
}

// The order of a scene's objects does not matter to the references between
// them: a script's reference to a transform or a behaviour described after it
// is the object, like one to an object described before it.
TEST_F(FieldProbeTest, ScriptReferencesResolveWhicheverOfTheirObjectsIsDescribedFirst)
{
    const std::vector<std::string> expected = {"First place Second next Second", "Second place First next First"};
    for (const bool pack : {false, true})
    {
        for (const bool bigEndian : {false, true})
        {
            const std::string label = std::string(pack ? "packed" : "loose") + (bigEndian ? "-big-endian" : "");
            const std::string bundle = BuildProbe("forward-" + label, KORVA_PLAY_MANAGED, pack, bigEndian, KORVA_FORWARD_REFS_DESCRIPTION);
            const ProcessResult result = RunPlay({"--bundle", bundle, "--frames", "1"});
            EXPECT_EQ(result.exitCode, 0) << label << "\n" << result.out << result.err;
            // Which of the two starts first is not what this is about.
            std::vector<std::string> lines = LinesBeforeTheSummary(result.out);
            std::sort(lines.begin(), lines.end());
            EXPECT_EQ(lines, expected) << label << "\n" << result.out;
        }
    }
}

TEST_F(FieldProbeTest, MetadataOfAnotherProgramStopsTheStartWithExitOne)
{
    const std::string other = BuildProbe("probe-other-program", KORVA_PLAYER_MANAGED);
    const ProcessResult mismatch = RunPlay({"--bundle", other, "--frames", "1"});
    EXPECT_EQ(mismatch.exitCode, 1) << mismatch.out << mismatch.err;
    const std::string line = "The metadata file '" + other + "/Data/Managed/Metadata/global-metadata.dat' was made for another program";
    EXPECT_NE((mismatch.out + mismatch.err).find(line), std::string::npos) << mismatch.out << mismatch.err;
    EXPECT_EQ(mismatch.out.find("Ran "), std::string::npos);
}

TEST_F(FieldProbeTest, WithoutMetadataTheStartStopsWithExitOne)
{
    const std::string none = BuildProbe("probe-no-metadata", "");
    const ProcessResult missing = RunPlay({"--bundle", none, "--frames", "1"});
    EXPECT_EQ(missing.exitCode, 1) << missing.out << missing.err;
    EXPECT_NE(missing.out.find("   TARVIC intialization failed\n"), std::string::npos) << missing.out;
    EXPECT_EQ(missing.out.find("Ran "), std::string::npos);
}

namespace
{
struct PrintedException
{
    std::string message;
    std::vector<std::string> trace;
    std::string fileAndLine;
};

// The lines after the engine's version line without those of wall-time
// figures, and apart from them the exception entries the log printed: the
// message line, the trace lines up to the blank one, the file-and-line line and
// the empty line that ends the entry.
std::vector<std::string> LinesAfterTheVersion(const std::string& output, std::vector<PrintedException>& exceptions)
{
    std::vector<std::string> all;
    const std::string kept = WithoutWallTimes(output);
    size_t start = kept.find("Initialize engine version: ");
    if (start == std::string::npos)
        return {"(no version line)"};
    start = kept.find('\n', start) + 1;
    while (start < kept.size())
    {
        const size_t end = kept.find('\n', start);
        all.push_back(kept.substr(start, end - start));
        start = end == std::string::npos ? kept.size() : end + 1;
    }
    std::vector<std::string> lines;
    for (size_t i = 0; i < all.size(); ++i)
    {
        if (all[i].rfind("Fixed steps: ", 0) == 0 || IsLifeCycleLine(all[i]))
            continue;
        if (all[i].find("Exception: ") == std::string::npos)
        {
            lines.push_back(all[i]);
            continue;
        }
        PrintedException entry{all[i], {}, {}};
        size_t j = i + 1;
        for (; j < all.size() && all[j] != " "; ++j)
            entry.trace.push_back(all[j]);
        if (j + 2 < all.size() && all[j + 2].empty())
            entry.fileAndLine = all[j + 1];
        exceptions.push_back(entry);
        i = j + 2;
    }
    return lines;
}
} // namespace

// The engine API's core as Test.ApiCoreProbe calls it on "Probe" with its
// child "Child": the lines of Start and the second Update, then the third
// Update's exception as one log entry.
TEST_F(FieldProbeTest, TheApiCoreProbeSaysItsLinesAndItsThirdUpdateThrowsOnce)
{
    const std::string bundle = BuildProbe("api-core", KORVA_PLAY_MANAGED, false, false, KORVA_API_CORE_DESCRIPTION);

    const ProcessResult result = RunPlay({"--bundle", bundle, "--frames", "3"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    std::vector<PrintedException> exceptions;
    const std::vector<std::string> expected = {
        "(1.00, 2.00, 3.00)",
        "near 1 0",
        "hash -33554432",
        "euler 90.00",
        "(0.00, 0.00, 0.00)",
        "contains 0 (1.50, 2.50)",
        "Child(Clone)",
        "alive 1",
        "out Transform child out of bounds -2147467261",
        "none 1",
        "alive 0 id 0 ref 1",
        "Ran 3 frames; active scene 'Assets/Scenes/ApiCore.korva' (build index 0), 1 root game objects",
        "The null graphics device presented 3 frames",
    };
    EXPECT_EQ(LinesAfterTheVersion(result.out, exceptions), expected) << result.out;
    ASSERT_EQ(exceptions.size(), 1u) << result.out;
    EXPECT_EQ(exceptions[0].message, "InvalidOperationException: boom");
    // The console prints the entry's stack trace, the class library's frame
    // text; the log's callbacks get the processed one without the leading "at ".
    ASSERT_FALSE(exceptions[0].trace.empty()) << result.out;
    EXPECT_EQ(exceptions[0].trace[0], "at Test.ApiCoreProbe:Update()");
    EXPECT_EQ(exceptions[0].fileAndLine, "(Filename: currently not available on tarvic Line: -1)");
}

// Test.Button's stored listeners (one bound, one on a game object destroyed
// before the first invocation, one turned off), its run-time listener, a custom
// event of four kinds and Panel's tracker, with the printing analytics.
TEST_F(FieldProbeTest, TheEventsProbeCallsItsListenersAndSendsThroughThePrintingAnalytics)
{
    const std::string bundle = BuildProbe("events", KORVA_PLAY_MANAGED, false, false, KORVA_EVENTS_DESCRIPTION);

    const ProcessResult result = RunPlay({"--bundle", bundle, "--fake-analytics", "--frames", "1"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    std::vector<PrintedException> exceptions;
    const std::vector<std::string> expected = {
        "take 7",
        "runtime 3",
        "analytics level_done level=int:3 time=double:0.10000000000000001 mode=string:Hard who=string:null",
        "result 0",
        "analytics panel_seen hp=string:5",
        "tracker 0",
        "Ran 1 frames; active scene 'Assets/Scenes/Events.korva' (build index 0), 2 root game objects",
        "The null graphics device presented 1 frames",
    };
    EXPECT_EQ(LinesAfterTheVersion(result.out, exceptions), expected) << result.out;
    EXPECT_TRUE(exceptions.empty()) << result.out;
}

// A polygon collider with a hole through the player: the ring's paths become
// four or more convex fixtures, a ball comes to rest on its top face (the
// polygon skin counts), and rays meet the hole's face and the outer face.
TEST_F(FieldProbeTest, APolygonRingHoldsTheBallAndAnswersRaysOnItsInnerAndOuterFaces)
{
    const std::string bundle = BuildProbe("polygon-ring", KORVA_PLAY_MANAGED, false, false, KORVA_POLYGON_RING_DESCRIPTION);
    const ProcessResult result = RunPlay({"--bundle", bundle, "--frames", "100", "--dt", "0.02"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    std::istringstream lines(result.out);
    std::vector<std::vector<float>> rays;
    std::vector<float> ball;
    std::vector<int> frame;
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        std::vector<float> values;
        for (float value = 0.0f; fields >> value;)
            values.push_back(value);
        if (word == "frame" && values.size() == 3)
            frame = {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2])};
        else if (word == "ball" && values.size() == 2)
            ball = values;
        else if (word == "ray" && values.size() == 4)
            rays.push_back(values);
    }
    ASSERT_EQ(frame.size(), 3u) << result.out;
    EXPECT_EQ(frame[0], 0) << "create state";
    EXPECT_GE(frame[1], 4) << "fixtures";
    EXPECT_LE(frame[2], 8) << "vertices of the largest piece";
    ASSERT_EQ(ball.size(), 2u) << result.out;
    EXPECT_NEAR(ball[0], 0.0f, 0.02f);
    EXPECT_NEAR(ball[1], 3.3f, 0.02f);
    ASSERT_EQ(rays.size(), 2u) << result.out;
    const std::vector<std::vector<float>> expected = {{1, 0, -1, 0}, {3, 0, 1, 0}};
    for (size_t r = 0; r < 2; ++r)
        for (size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(rays[r][k], expected[r][k], 1e-4f) << "ray " << r << " value " << k;
}

// The 2D world through the player: five crates fall into a stack on the floor
// and the interpolated lift follows its script's targets. A frame that ends on
// a fixed step draws the lift at that step's previous pose (t = 0); at two
// frames a step, the frame between steps draws it halfway.
TEST_F(FieldProbeTest, TheDropScenesCratesStackOnTheFloorAndItsLiftFollowsItsScript)
{
    const std::string bundle = BuildProbe("physics-drop", KORVA_PLAY_MANAGED, false, false, KORVA_PHYSICS_DROP_DESCRIPTION);
    struct LiftLine
    {
        float y;
        float target;
    };
    const auto run = [&](const char* dt, const char* frames, std::vector<LiftLine>& lifts, std::vector<std::vector<float>>& crates)
    {
        const ProcessResult result = RunPlay({"--bundle", bundle, "--frames", frames, "--dt", dt});
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        std::istringstream lines(result.out);
        std::string word;
        for (std::string line; std::getline(lines, line);)
        {
            std::istringstream fields(line);
            fields >> word;
            float a = 0.0f;
            float b = 0.0f;
            if (word == "lift" && fields >> a >> b)
                lifts.push_back({a, b});
            else if (word.rfind("Crate", 0) == 0 && fields >> a >> b)
                crates.push_back({a, b});
        }
    };

    std::vector<LiftLine> lifts;
    std::vector<std::vector<float>> crates;
    run("0.02", "150", lifts, crates);
    ASSERT_EQ(lifts.size(), 150u);
    ASSERT_EQ(crates.size(), 10u) << "five crates at frames 50 and 150";
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_NEAR(crates[5 + k][1], 0.5f + k, 0.02f * (k + 1)) << "crate " << k + 1 << " at frame 150";
        EXPECT_NEAR(crates[5 + k][0], 0.0f, 0.01f) << "crate " << k + 1 << " at frame 150";
    }
    for (size_t frame = 1; frame < lifts.size(); ++frame)
        EXPECT_NEAR(lifts[frame].y, lifts[frame - 1].target, 1e-4f) << "frame " << frame + 1;

    std::vector<LiftLine> halves;
    crates.clear();
    run("0.01", "40", halves, crates);
    int between = 0;
    for (size_t frame = 1; frame < halves.size(); ++frame)
    {
        // A frame without a step says the same target as the one before it;
        // the step before that one went to 0.02 lower.
        if (halves[frame].target != halves[frame - 1].target)
            continue;
        EXPECT_NEAR(halves[frame].y, halves[frame].target - 0.01f, 1e-4f) << "frame " << frame + 1;
        ++between;
    }
    EXPECT_GE(between, 15);
}

TEST_F(FieldProbeTest, TheComponentsProbeSeesItsCameraRayAndTriggerAndPlaysItsClip)
{
    // The description beside the 2,400-sample 48 kHz mono WAV it names.
    const std::string folder = m_Folder.Path() + "/components-data";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(KORVA_COMPONENTS_DESCRIPTION, folder + "/components.txt");
    std::vector<int16_t> beep(2400);
    std::vector<float> tone(beep.size());
    for (size_t i = 0; i < beep.size(); ++i)
    {
        beep[i] = static_cast<int16_t>((static_cast<int>(i) * 37) % 20000 - 10000);
        tone[i] = beep[i] / 32768.0f;
    }
    const std::vector<uint8_t> wavBytes = FMOD::EncodeWav(tone, 1, 48000, FMOD_SOUND_FORMAT_PCM16);
    std::ofstream(folder + "/beep.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wavBytes.data()), static_cast<std::streamsize>(wavBytes.size()));
    const std::string bundle = BuildProbe("components", KORVA_PLAY_MANAGED, false, false, (folder + "/components.txt").c_str());

    const std::string out = m_Folder.Path() + "/beep.wav";
    const ProcessResult result = RunPlay({"--bundle", bundle, "--frames", "4", "--dt", "0.02", "--audio-out", out});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    std::vector<PrintedException> exceptions;
    const std::vector<std::string> expected = {
        "cameras 1",
        "ray Ray(origin (0.00, 0.00, -9.70), direction (0.00, 0.00, 1.00))",
        "enter Pickup",
        "playing 1",
        "playing 1",
        "playing 1",
        "playing 0",
        "Ran 4 frames; active scene 'Assets/Scenes/Components.korva' (build index 0), 3 root game objects",
        "The null graphics device presented 4 frames",
    };
    EXPECT_EQ(LinesAfterTheVersion(result.out, exceptions), expected) << result.out << result.err;
    EXPECT_TRUE(exceptions.empty()) << result.out;
    // The source starts in frame 1's audio update, before it mixes its first
    // block: the clip on both channels, halved by the piece's script filter on
    // the mixer thread (within one 16-bit step), then silence, 4 x 960 frames
    // in all.
    std::ifstream file(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44u + 3840u * 4);
    for (size_t frame = 0; frame < 3840; ++frame)
    {
        int16_t left = 0;
        int16_t right = 0;
        std::memcpy(&left, bytes.data() + 44 + frame * 4, 2);
        std::memcpy(&right, bytes.data() + 44 + frame * 4 + 2, 2);
        const int want = frame < beep.size() ? beep[frame] / 2 : 0;
        ASSERT_NEAR(left, want, 1) << "frame " << frame;
        ASSERT_NEAR(right, want, 1) << "frame " << frame;
    }

    // Without the fakes the real camera answers; the null pages play nothing and
    // report no trigger.
    const ProcessResult plain = RunPlay({"--bundle", bundle, "--frames", "1", "--dt", "0.02"});
    EXPECT_NE(plain.out.find("cameras 1\n"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.find("trigger:"), std::string::npos) << plain.out;

    // The test options' own mistakes are usage errors.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--bundle", bundle, "--fake", "radio"}, {"--bundle", bundle, "--screen", "0x10"}, {"--bundle", bundle, "--fake"}})
    {
        const ProcessResult refused = RunPlay(arguments);
        EXPECT_EQ(refused.exitCode, 2) << refused.out << refused.err;
    }
}

namespace
{
// The lines after the engine's version line without the wall-time, fixed-step
// and asset-unloading figures, and without the log entry of each given
// message (its line through the entry's file-and-line line and the empty line
// after it); a message that is not found is named in the result.
std::vector<std::string> LinesWithoutLogEntries(const std::string& output, const std::vector<std::string>& messages)
{
    std::vector<std::string> all;
    const std::string kept = WithoutWallTimes(output);
    size_t start = kept.find("Initialize engine version: ");
    if (start == std::string::npos)
        return {"(no version line)"};
    start = kept.find('\n', start) + 1;
    while (start < kept.size())
    {
        const size_t end = kept.find('\n', start);
        all.push_back(kept.substr(start, end - start));
        start = end == std::string::npos ? kept.size() : end + 1;
    }
    std::vector<std::string> missing;
    for (const std::string& message : messages)
    {
        auto at = std::find(all.begin(), all.end(), message);
        if (at == all.end())
        {
            missing.push_back("(no log entry '" + message + "')");
            continue;
        }
        auto end = std::find_if(at, all.end(), [](const std::string& line) { return line.rfind("(Filename:", 0) == 0; });
        all.erase(at, end == all.end() ? end : std::min(end + 2, all.end()));
    }
    std::vector<std::string> lines;
    for (const std::string& line : all)
        if (!line.empty() && line.rfind("Fixed steps: ", 0) != 0 && line.rfind("Unloading ", 0) != 0 && line.rfind("Total: ", 0) != 0 &&
            !IsLifeCycleLine(line))
            lines.push_back(line);
    lines.insert(lines.end(), missing.begin(), missing.end());
    return lines;
}
} // namespace

// Test.ScenesProbe on "Probe" (children "A", "B") in "First" with a fixed step
// of 0.125 s, under the stepped clock of the same step: the children walk,
// Euler angles, resources by path in any case, a built-in shader, scriptable
// objects made with new and by an unknown name, the fixed step's delta, a
// 0.2 s wait of two frames and the fourth Update's load of "Second".
TEST_F(FieldProbeTest, TheScenesProbeWalksItsChildrenWaitsTwoFramesAndLoadsTheSecondScene)
{
    const std::string bundle = BuildProbe("scenes", KORVA_PLAY_MANAGED, false, false, KORVA_SCENES_DESCRIPTION);

    const ProcessResult result = RunPlay({"--bundle", bundle, "--frames", "6", "--dt", "0.125"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    const std::vector<std::string> expected = {
        "children A B",
        "euler 90.00",
        "resources 1 1",
        "builtin 1",
        "nope 1",
        "fixed dt 0.125",
        "waited 2 frames",
        "loaded Second 0",
        "Ran 6 frames; active scene 'Assets/Scenes/Second.korva' (build index 1), 1 root game objects",
        "The null graphics device presented 6 frames",
    };
    EXPECT_EQ(
        LinesWithoutLogEntries(
            result.out, {"Test.Settings must be instantiated using the ScriptableObject.CreateInstance method instead of new Settings.",
                         "Instance of Nope couldn't be created because there is no script with that name."}),
        expected)
        << result.out;
    EXPECT_EQ(Occurrences(result.out, "must be instantiated using the ScriptableObject.CreateInstance method"), 1u) << result.out;
}

// Test.Hud's OnGUI over the fake GUI module: its row placed across the
// 60-point screen in the layout event, a texture fitted into a wider rect and
// the styles its skin, stored under the old member name, finds by name.
TEST_F(FieldProbeTest, TheHudLaysOutItsRowDrawsItsTextureAndFindsItsSkinsStyles)
{
    const std::string bundle = BuildProbe("gui", KORVA_PLAY_MANAGED, false, false, KORVA_GUI_DESCRIPTION);

    const ProcessResult result = RunPlay({"--bundle", bundle, "--fake-gui", "--frames", "1"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    std::vector<PrintedException> exceptions;
    const std::vector<std::string> expected = {
        "rects 0 20 40 20",
        "draw (50, 0, 100, 100) (0, 0, 1, 1) (255, 255, 255, 255)",
        "styles box Fancy none",
        "Ran 1 frames; active scene 'Assets/Scenes/Hud.korva' (build index 0), 1 root game objects",
        "The null graphics device presented 1 frames",
    };
    EXPECT_EQ(LinesAfterTheVersion(result.out, exceptions), expected) << result.out << result.err;
    EXPECT_TRUE(exceptions.empty()) << result.out;

    // Two frames run the pass twice; without the fake the engine's GUI module
    // runs it, over the 1024-point screen.
    const ProcessResult twice = RunPlay({"--bundle", bundle, "--fake-gui", "--frames", "2"});
    EXPECT_EQ(twice.exitCode, 0) << twice.out << twice.err;
    EXPECT_EQ(Occurrences(twice.out, "rects 0 20 40 20\n"), 2u) << twice.out;
    const ProcessResult plain = RunPlay({"--bundle", bundle, "--frames", "1"});
    EXPECT_EQ(plain.exitCode, 0) << plain.out << plain.err;
    EXPECT_EQ(Occurrences(plain.out, "rects 0 30 60 30\n"), 1u) << plain.out;
    EXPECT_EQ(plain.out.find("IMGUI module is stripped"), std::string::npos) << plain.out;

    // The module draws through cameras of its own; the real cameras need no fake.
    const ProcessResult both = RunPlay({"--bundle", bundle, "--fake-gui", "--fake", "cameras", "--frames", "1"});
    EXPECT_EQ(both.exitCode, 2) << both.out << both.err;
    EXPECT_NE(both.err.find("unknown fake 'cameras'"), std::string::npos) << both.err;
}

// Test.GuiProbe on the engine's GUI module: a layout and a repaint in every
// frame, the scripted tap as a mouse-down in frame 3 and a mouse-up in frame
// 4 in GUI coordinates from the top left, and no queued move ever.
TEST_F(FieldProbeTest, TheGUIModuleGivesOnGUIItsFramesAndTheScriptedTap)
{
    const std::string bundle = BuildProbe("gui-probe", KORVA_PLAY_MANAGED, false, false, KORVA_GUI_PROBE_DESCRIPTION);

    const ProcessResult result =
        RunPlay({"--bundle", bundle, "--screen", "200x100", "--frames", "5", "--gfx", "none", "--touch", "3 100 50 tap"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    std::vector<PrintedException> exceptions;
    std::vector<std::string> expected;
    for (int frame = 1; frame <= 5; ++frame)
    {
        // An input event is laid out before it is handed over; the pointer's
        // release far away after the mouse-up reaches OnGUI as an event to
        // skip, after its layout.
        if (frame == 3)
            expected.insert(expected.end(), {"Layout", "MouseDown (100, 50)"});
        if (frame == 4)
            expected.insert(expected.end(), {"Layout", "MouseUp (100, 50)", "Layout"});
        expected.push_back("Layout");
        expected.push_back("Repaint");
    }
    expected.push_back("Ran 5 frames; active scene 'Assets/Scenes/GuiProbe.korva' (build index 0), 1 root game objects");
    expected.push_back("The null graphics device presented 5 frames");
    EXPECT_EQ(LinesAfterTheVersion(result.out, exceptions), expected) << result.out << result.err;
    EXPECT_TRUE(exceptions.empty()) << result.out;
    EXPECT_EQ(result.out.find("MouseMove"), std::string::npos) << result.out;
}

// Test.GuiOrder probes on the engine's GUI module. The layout event shows the
// module's list order (C, B, A, after the one without GUI layout, N). N gets
// each event first, as it comes, outside the layout pass; then input goes
// front to back (C at depth -1 first, equal depths in list order) and the
// repaint back to front (equal depths in the reverse order, C last).
TEST_F(FieldProbeTest, TheGUIModuleCallsBehavioursByDepthAndListOrder)
{
    const std::string bundle = BuildProbe("gui-order", KORVA_PLAY_MANAGED, false, false, KORVA_GUI_ORDER_DESCRIPTION);

    const ProcessResult result =
        RunPlay({"--bundle", bundle, "--screen", "200x100", "--frames", "3", "--gfx", "none", "--touch", "2 100 50 tap"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    const std::vector<std::string> layout = {"C Layout", "B Layout", "A Layout"};
    const auto pass = [&layout](const char* type, const std::vector<std::string>& order)
    {
        std::vector<std::string> lines = {std::string("N ") + type};
        lines.insert(lines.end(), layout.begin(), layout.end());
        for (const std::string& label : order)
            lines.push_back(label + " " + type);
        return lines;
    };
    const std::vector<std::string> repaint = pass("Repaint", {"A", "B", "C"});
    std::vector<std::string> expected = repaint;
    for (const char* input : {"MouseDown", "MouseUp"})
    {
        const std::vector<std::string> handled = pass(input, {"C", "B", "A"});
        expected.insert(expected.end(), handled.begin(), handled.end());
        // The pointer's release far away after the mouse-up is an event to
        // skip, which only the layout pass shows.
        if (std::string(input) == "MouseUp")
            expected.insert(expected.end(), layout.begin(), layout.end());
        expected.insert(expected.end(), repaint.begin(), repaint.end());
    }
    expected.push_back("Ran 3 frames; active scene 'Assets/Scenes/GuiOrder.korva' (build index 0), 4 root game objects");
    expected.push_back("The null graphics device presented 3 frames");
    std::vector<PrintedException> exceptions;
    EXPECT_EQ(LinesAfterTheVersion(result.out, exceptions), expected) << result.out << result.err;
    EXPECT_TRUE(exceptions.empty()) << result.out;
}

// Test.HudThrows leaves its layout pass by an exit request, which says nothing,
// and its repaint pass by an exception, which is logged once; the Hud beside
// it runs its passes as alone.
TEST_F(FieldProbeTest, AnOnGUIThatThrowsEndsOnlyItsOwnPass)
{
    const std::string bundle = BuildProbe("gui-throws", KORVA_PLAY_MANAGED, false, false, KORVA_GUI_THROWS_DESCRIPTION);

    const ProcessResult result = RunPlay({"--bundle", bundle, "--fake-gui", "--frames", "1"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    std::vector<PrintedException> exceptions;
    const std::vector<std::string> expected = {
        "rects 0 20 40 20",
        "draw (50, 0, 100, 100) (0, 0, 1, 1) (255, 255, 255, 255)",
        "styles box Fancy none",
        "Ran 1 frames; active scene 'Assets/Scenes/HudThrows.korva' (build index 0), 2 root game objects",
        "The null graphics device presented 1 frames",
    };
    EXPECT_EQ(LinesAfterTheVersion(result.out, exceptions), expected) << result.out << result.err;
    ASSERT_EQ(exceptions.size(), 1u) << result.out;
    EXPECT_EQ(exceptions[0].message, "InvalidOperationException: repaint failed");
    EXPECT_EQ(exceptions[0].trace, std::vector<std::string>{"at Test.HudThrows:OnGUI()"});
}

TEST_F(HeadlessPlayerTest, AnEmptySceneListStartsNothing)
{
    // A description without scenes, built as data that must fail, builds
    // build settings that list none.
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription("set PlayerSettings productName \"Empty\"\n", "empty.txt", description, error)) << error;
    std::string summary;
    const std::string bundle = m_Folder.Path() + "/empty";
    DataBuildOptions options;
    options.allowNoScenes = true;
    options.managedFolder = KORVA_PLAYER_MANAGED;
    ASSERT_TRUE(BuildDataBundle(description, bundle, options, summary, error)) << error;
    const ProcessResult result = Run({"--bundle", bundle, "--frames", "3"});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_NE(result.out.find("No scene is listed in the build settings.\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("Ran "), std::string::npos);
}

TEST_F(HeadlessPlayerTest, UsageErrorsExitWithTwoAndHelpExplainsEveryOption)
{
    MakeFolder(m_Folder.Path() + "/nodata");
    const std::vector<std::vector<std::string>> usageErrors = {
        {},
        {"--bundle"},
        {"--frames", "3"},
        {"--bundle", m_Folder.Path(), "--frames", "0"},
        {"--bundle", m_Folder.Path(), "--frames", "two"},
        {"--bundle", m_Folder.Path(), "--seconds", "-1"},
        {"--bundle", m_Folder.Path(), "--frames", "3", "--seconds", "1"},
        {"--bundle", m_Folder.Path(), "--dt", "0"},
        {"--bundle", m_Folder.Path(), "--dt", "fast"},
        {"--bundle", m_Folder.Path(), "--screen", "320x240@0"},
        {"--bundle", m_Folder.Path(), "--screen"},
        {"--bundle", m_Folder.Path(), "--dt"},
        {"--bundle", m_Folder.Path(), "--fast"},
        {"--bundle", m_Folder.Path(), "stray"},
        {"--bundle", m_Folder.Path() + "/nodata"},
        {"--bundle", m_Folder.Path() + "/missing"},
    };
    for (const std::vector<std::string>& arguments : usageErrors)
    {
        const ProcessResult result = Run(arguments);
        std::string joined;
        for (const std::string& argument : arguments)
            joined += argument + " ";
        EXPECT_EQ(result.exitCode, 2) << joined << "\n" << result.out << result.err;
        EXPECT_EQ(result.err.rfind("korva-player: ", 0), 0u) << joined << result.err;
        EXPECT_TRUE(result.out.empty()) << joined;
    }

    const ProcessResult help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--bundle <folder>", "--frames N", "--seconds S", "--dt S", "--gfx none|gles|metal", "--frames-out <dir>",
                               "--screen WxH[@S]", "--device-lost", "--help", "--version", "-batchmode",
                               "Example:", "Saves and preferences:", "$KORVA_DOCUMENTS_PATH", "$KORVA_PREFERENCES_PATH"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_TRUE(help.err.empty());

    const ProcessResult version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("korva-player: engine version 5.5.1p1 (", 0), 0u) << version.out;
}

TEST(HeadlessPlayerGraphicsStart, WithoutTheNullDeviceOverrideNoDeviceStartsAndTheStartFails)
{
    LogCapture log;
    EXPECT_FALSE(StartHeadlessGfxDevice(false, false));
    EXPECT_NE(LogCapture::AllText().find("gfx device intialization failed\n"), std::string::npos) << LogCapture::AllText();
    EXPECT_FALSE(IsGfxDevice());

    ASSERT_TRUE(StartHeadlessGfxDevice(true, true));
    EXPECT_EQ(GetGfxDevice().GetRenderer(), 4);
    EXPECT_FALSE(GetGfxDevice().IsValidState()) << "lost when asked";
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
}

// --screen WxH[@S]: points and a scale; the pixel sides are checked too.
TEST(HeadlessPlayerDeviceFactsOption, TheThreeFactsAndTheirBounds)
{
    struct Row
    {
        const char* text;
        bool accepted;
        const char* cpu;
        int32_t count, ram;
    };
    const Row rows[] = {
        {"cpu=x86_64,cpucount=4,ram=4096", true, "x86_64", 4, 4096},
        {"ram=512", true, "", 0, 512},
        {"cpu=ARM v8 (64-bit)", true, "ARM v8 (64-bit)", 0, 0},
        {"cpucount=0", false, "", 0, 0},
        {"cpucount=4097", false, "", 0, 0},
        {"ram=-1", false, "", 0, 0},
        {"ram=4G", false, "", 0, 0},
        {"cpu=", false, "", 0, 0},
        {"gpu=x", false, "", 0, 0},
        {"cpu=x,,ram=1", false, "", 0, 0},
        {"", false, "", 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        ShellDeviceFacts facts;
        facts.processorCount = -7;
        EXPECT_EQ(ParseDeviceFactsOption(row.text, facts), row.accepted);
        if (!row.accepted)
        {
            EXPECT_EQ(facts.processorCount, -7) << "a refused text changes nothing";
            continue;
        }
        EXPECT_EQ(facts.processorType, row.cpu);
        EXPECT_EQ(facts.processorCount, row.count);
        EXPECT_EQ(facts.memoryMB, row.ram);
    }
}

TEST(HeadlessPlayerScreenOption, PointsAndAScale)
{
    struct Row
    {
        const char* text;
        bool accepted;
        int32_t width, height;
        double scale;
    };
    const Row rows[] = {
        {"640x1136", true, 640, 1136, 1.0},       {"320x240@2", true, 320, 240, 2.0}, {"375x667@1.5", true, 375, 667, 1.5},
        {"320x240@", false, 0, 0, 0.0},           {"320x240@0", false, 0, 0, 0.0},    {"320x240@-2", false, 0, 0, 0.0},
        {"320x240@9", false, 0, 0, 0.0},          {"320x240@nan", false, 0, 0, 0.0},  {"320x240@2x", false, 0, 0, 0.0},
        {"320x240x", false, 0, 0, 0.0},           {"0x10", false, 0, 0, 0.0},         {"16384x16384@2", false, 0, 0, 0.0},
        {"16384x16384", true, 16384, 16384, 1.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        int32_t width = -1, height = -1;
        double scale = -1.0;
        EXPECT_EQ(ParseScreenOption(row.text, width, height, scale), row.accepted);
        if (!row.accepted)
        {
            EXPECT_EQ(width, -1) << "nothing written";
            continue;
        }
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(height, row.height);
        EXPECT_DOUBLE_EQ(scale, row.scale);
    }
    EXPECT_EQ(ScreenPixels(375, 1.5), 563);
}

// The presented frames are the main screen's pixels: points times the scale.
TEST_F(HeadlessPlayerTest, TheScreenOptionSizesThePresentedFramesInPixels)
{
    const std::string frames = m_Folder.Path() + "/scaled";
    const ProcessResult result =
        Run({"--bundle", KORVA_SAMPLE_BUNDLE, "--frames", "2", "--gfx", "gles", "--frames-out", frames, "--screen", "320x240@2"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    EAGL::Image image;
    EAGL::PNGText text;
    std::string error;
    ASSERT_TRUE(EAGL::ReadPNGFile(frames + "/frame-00001.png", image, text, error)) << error;
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
}

namespace
{
// Frames 1 to 10 of a run's --frames-out folder are 1024 x 768 PNGs, each
// checked further; frame 11 was never presented.
void ExpectTenPresentedFrames(const std::string& frames,
                              const std::function<void(const EAGL::Image&, const EAGL::PNGText&, const std::string&)>& check)
{
    for (int i = 1; i <= 11; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "/frame-%05d.png", i);
        EAGL::Image image;
        EAGL::PNGText text;
        std::string error;
        const bool read = EAGL::ReadPNGFile(frames + name, image, text, error);
        if (i == 11)
        {
            EXPECT_FALSE(read) << "only the presented frames are written";
            continue;
        }
        ASSERT_TRUE(read) << name << ": " << error;
        EXPECT_EQ(image.width, 1024);
        EXPECT_EQ(image.height, 768);
        check(image, text, name);
    }
}
} // namespace

// The Metal device over the stand-in: threaded, its caps from the stand-in's
// device, and each presented drawable (the frame-start clear until draws
// execute) a PNG naming the device.
TEST_F(HeadlessPlayerTest, TheMetalDevicePresentsTenDrawablesIntoPNGFiles)
{
    const std::string frames = m_Folder.Path() + "/frames/metal";
    const ProcessResult result = Run({"--bundle", KORVA_SAMPLE_BUNDLE, "--frames", "10", "--gfx", "metal", "--frames-out", frames});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    for (const char* line : {"GfxDevice: creating device client; threaded=1\n", "Init: screen size 1024x768\n",
                             "Initializing Metal device caps: Korva stand-in GPU\n", "The Metal graphics device presented 10 frames\n"})
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
    // The built-in shaders carry Metal programs: none falls back to the error shader.
    EXPECT_EQ(result.out.find("Hidden/Internal-Error"), std::string::npos) << result.out;
    // The sample has no camera: each frame is the display's own clear. Its
    // first pass opens at the present with the clear load action the new
    // frame set, in the colour of a pass nobody asked to clear, (0, 0, 0, 0),
    // and the resolve into the drawable keeps the alpha; the OpenGL ES
    // layer's frames show the same clear as opaque black.
    ExpectTenPresentedFrames(frames,
                             [](const EAGL::Image& image, const EAGL::PNGText& text, const std::string& name)
                             {
                                 uint32_t colour = 1;
                                 EXPECT_TRUE(EAGL::IsOneColour(image, colour)) << name;
                                 EXPECT_EQ(colour, 0u) << name;
                                 ASSERT_EQ(text.size(), 1u) << name;
                                 EXPECT_EQ(text[0].first, "MTLDevice");
                                 EXPECT_EQ(text[0].second, "Korva stand-in GPU");
                             });
}

namespace
{
// A run's lines without those that differ from run to run (addresses and
// timings) and, for a device's run, without the device's own lines: its
// creation, the screen size, its caps and the presented count.
std::vector<std::string> LinesWithoutDevice(const std::string& out)
{
    static const char* const kVarying[] = {"-> registered mono modules 0x", "UnloadTime: ", "Frame time: "};
    static const char* const kDevice[] = {"GfxDevice: creating device client; threaded=", "Init: screen size ",
                                          "Initializing Metal device caps: ", "The Metal graphics device presented ",
                                          "The null graphics device presented "};
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
    {
        bool dropped = false;
        for (const char* prefix : kVarying)
            dropped = dropped || line.rfind(prefix, 0) == 0;
        for (const char* prefix : kDevice)
            dropped = dropped || line.rfind(prefix, 0) == 0;
        if (!dropped)
            lines.push_back(line);
    }
    return lines;
}
} // namespace

// With the built-in shaders' Metal programs in the default resources, a
// Metal run logs what a run on the null device logs, loose and packed: no
// missing platform, no error-shader lines.
TEST_F(HeadlessPlayerTest, TheMetalDeviceLogsTheNullDevicesLinesBesideItsOwn)
{
    for (const char* bundle : {KORVA_SAMPLE_BUNDLE, KORVA_SAMPLE_PACKED_BUNDLE})
    {
        const ProcessResult none = Run({"--bundle", bundle, "--frames", "120", "--dt", "0.02", "--gfx", "none"});
        const ProcessResult metal = Run({"--bundle", bundle, "--frames", "120", "--dt", "0.02", "--gfx", "metal"});
        ASSERT_EQ(none.exitCode, 0) << bundle << "\n" << none.out << none.err;
        ASSERT_EQ(metal.exitCode, 0) << bundle << "\n" << metal.out << metal.err;
        EXPECT_NE(metal.out.find("\nInitializing Metal device caps: Korva stand-in GPU\n"), std::string::npos) << metal.out;
        EXPECT_NE(metal.out.find("\nThe Metal graphics device presented 120 frames\n"), std::string::npos) << metal.out;
        EXPECT_EQ(metal.out.find("platform 14"), std::string::npos) << metal.out;
        EXPECT_EQ(metal.out.find("Hidden/Internal-Error"), std::string::npos) << metal.out;
        EXPECT_EQ(LinesWithoutDevice(metal.out), LinesWithoutDevice(none.out)) << bundle << "\n"
                                                                               << metal.out << "\n--- none:\n"
                                                                               << none.out;
    }
}

TEST_F(HeadlessPlayerTest, TheOpenGLESDeviceRendersTenFramesIntoPNGFiles)
{
    const std::string frames = m_Folder.Path() + "/frames/made";
    const ProcessResult result = Run({"--bundle", KORVA_SAMPLE_BUNDLE, "--frames", "10", "--gfx", "gles", "--frames-out", frames});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    for (const char* line : {"\nRenderer: ", "\nGLES:     2\n",
                             "OPENGL LOG: Creating OpenGL ES 3.2 graphics device ; Context level  <OpenGL ES 3.0> ; Context handle ",
                             "Ran 10 frames; active scene 'Assets/Scenes/Level0.korva' (build index 0), 3 root game objects\n",
                             "The OpenGL ES graphics device presented 10 frames\n"})
        EXPECT_NE(("\n" + result.out).find(line), std::string::npos) << line << "\n" << result.out; // the first line may open the output
    // The extension list's lines break at spaces: each holds whole "GL_" names.
    const size_t extensions = result.out.find("GLES:     2\n");
    ASSERT_NE(extensions, std::string::npos);
    std::istringstream listed(result.out.substr(extensions + 12, result.out.find("OPENGL LOG: ", extensions) - extensions - 12));
    int extensionLines = 0;
    for (std::string line; std::getline(listed, line); ++extensionLines)
    {
        EXPECT_EQ(line.rfind(" GL_", 0), 0u) << line;
        std::istringstream names(line);
        for (std::string name; names >> name;)
            EXPECT_EQ(name.rfind("GL_", 0), 0u) << name << " in " << line;
    }
    EXPECT_GT(extensionLines, 1) << "Mesa's list is longer than one console line";
    ExpectTenPresentedFrames(frames,
                             [&result](const EAGL::Image&, const EAGL::PNGText& text, const std::string& name)
                             {
                                 ASSERT_EQ(text.size(), 2u) << name;
                                 EXPECT_EQ(text[0].first, "GL_RENDERER");
                                 EXPECT_EQ(text[1].first, "GL_VERSION");
                                 EXPECT_NE(result.out.find("Renderer: " + text[0].second + "\n"), std::string::npos) << text[0].second;
                             });
}

TEST_F(HeadlessPlayerTest, TheOpenGLESDeviceFailsCleanlyWithoutItsDriverAndRefusesWrongOptions)
{
    const ProcessResult missing =
        RunProcess({"/usr/bin/env", "LIBGL_DRIVERS_PATH=/nonexistent", KORVA_PLAYER_PATH, "--bundle", KORVA_SAMPLE_BUNDLE, "--frames", "3"},
                   m_Folder.Path() + "/nodriver");
    EXPECT_EQ(missing.exitCode, 1) << missing.out << missing.err;
    EXPECT_NE((missing.out + missing.err).find("EGL: "), std::string::npos) << missing.out << missing.err;
    EXPECT_NE(missing.out.find("gfx device intialization failed"), std::string::npos) << missing.out;

    struct Case
    {
        std::vector<std::string> arguments;
        const char* message;
    };
    const std::string blocked = m_Folder.Path() + "/a-file";
    std::fclose(std::fopen(blocked.c_str(), "w"));
    const Case cases[] = {
        {{"--gfx", "gles", "--device-lost"}, "--device-lost needs --gfx none"},
        {{"--gfx", "none", "--frames-out", m_Folder.Path() + "/out"}, "--frames-out needs --gfx gles or metal"},
        {{"--gfx", "vulkan"}, "--gfx needs none, gles or metal, not 'vulkan'"},
        {{"--gfx", "gles", "--frames-out", blocked + "/inside"}, "cannot make the folder"},
        {{"--frames-out-at", "90"}, "--frames-out-at needs --frames-out"},
        {{"--frames-out", m_Folder.Path() + "/out", "--frames-out-at"}, "--frames-out-at needs a list of frames"},
        {{"--frames-out", m_Folder.Path() + "/out", "--frames-out-at", "90,,Menu+9"}, "--frames-out-at: '' is not a frame number"},
        {{"--frames-out", m_Folder.Path() + "/out", "--frames-out-at", "99999999999999999999"}, "'99999999999999999999' is not"},
        {{"--frames-out", m_Folder.Path() + "/out", "--frames-out-at", "1000000001"}, "'1000000001' is not"},
        {{"--frames-out", m_Folder.Path() + "/out", "--frames-out-at", "0,5"}, "'0' is not"},
        {{"--frames-out", m_Folder.Path() + "/out", "--frames-out-at", "Menu+"}, "'Menu+' is not"},
        {{"--frames-out", m_Folder.Path() + "/out", "--frames-out-at", "+9"}, "'+9' is not"},
        {{"--frames-out", m_Folder.Path() + "/out", "--frames-out-at", "Menu+-9"}, "'Menu+-9' is not"},
        {{"--wall-clock", "-5"}, "--wall-clock needs milliseconds since 1970, not '-5'"},
        {{"--wall-clock", "17e11"}, "--wall-clock needs milliseconds since 1970, not '17e11'"},
        {{"--job-workers", "0"}, "--job-workers needs a count from 1 to 128, not '0'"},
        {{"--job-workers", "129"}, "--job-workers needs a count from 1 to 128, not '129'"},
        {{"--job-workers"}, "--job-workers needs a count from 1 to 128, not ''"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> arguments = {"--bundle", KORVA_SAMPLE_BUNDLE, "--frames", "1"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProcessResult result = Run(arguments);
        EXPECT_EQ(result.exitCode, 2) << c.message << "\n" << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

TEST_F(HeadlessPlayerTest, OnlyTheListedFramesAreWrittenNamedByTheirNumbers)
{
    // The first scene's load completes before the first frame, so Level0+2 is frame 2.
    const std::string frames = m_Folder.Path() + "/listed";
    const ProcessResult result = Run({"--bundle", KORVA_SAMPLE_BUNDLE, "--frames", "10", "--dt", "0.02", "--gfx", "gles", "--frames-out",
                                      frames, "--frames-out-at", "7,3,Level0+2,40"});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(frames))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"frame-00002.png", "frame-00003.png", "frame-00007.png"}));
}

TEST_F(HeadlessPlayerTest, AFrameThatCannotBeWrittenEndsTheRunOnce)
{
    const std::string frames = m_Folder.Path() + "/blocked";
    ASSERT_TRUE(std::filesystem::create_directories(frames + "/frame-00002.png"));
    const ProcessResult result = Run({"--bundle", KORVA_SAMPLE_BUNDLE, "--frames", "100", "--gfx", "gles", "--frames-out", frames});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_EQ(Occurrences(result.err, "korva-player: cannot write " + frames + "/frame-00002.png: "), 1u) << result.err;
    // Frames are written off the frame, so the run ends a few presents later,
    // before its last; nothing is written after the failure.
    EXPECT_EQ(result.out.find("The OpenGL ES graphics device presented 100 frames\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("The OpenGL ES graphics device presented "), std::string::npos) << result.out;
    EXPECT_TRUE(std::filesystem::exists(frames + "/frame-00001.png"));
    EXPECT_FALSE(std::filesystem::exists(frames + "/frame-00003.png"));
}

// The UI library's event system over the real cameras and 2D colliders: the
// lines of the fake log show every event the probes received, in order.
TEST_F(FieldProbeTest, ScriptedTouchesReachTheUIHandlersThroughTheEventSystem)
{
    const std::string bundle = BuildProbe("ui-events", KORVA_PLAY_MANAGED, false, false, KORVA_UI_EVENTS_DESCRIPTION);
    const ProcessResult result = RunPlay({"--bundle", bundle, "--touches", KORVA_UI_EVENTS_TOUCHES, "--fake", "log", "--frames", "60",
                                          "--dt", "0.02", "--screen", "320x480", "--gfx", "none"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    std::vector<std::string> logged;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("log: ", 0) == 0)
            logged.push_back(line.substr(5));
    const std::vector<std::string> expected = {
        "current StandaloneInputModule on EventSystem",
        // A tap on Box, with its trigger's entries; the click selects it.
        "PointerEnter Box 0", "PointerDown Box 0", "trigger down", "InitializePotentialDrag Box 0", "PointerUp Box 0", "trigger up",
        "PointerClick Box 0", "Select Box 0", "trigger click", "PointerExit Box 0",
        // A tap on empty space deselects it.
        "Deselect Box 0",
        // A drag to Target: no begin at 4 pixels, begin at 5; no click.
        "PointerEnter Box 0", "PointerDown Box 0", "trigger down", "InitializePotentialDrag Box 0", "BeginDrag Box 0 at 69", "Drag Box 0",
        "PointerExit Box 0", "Drag Box 0", "PointerEnter Target 0", "Drag Box 0", "PointerUp Box 0", "trigger up", "Drop Target 0",
        "EndDrag Box 0", "PointerExit Target 0",
        // Child to Sibling: Parent gets neither exit nor enter.
        "PointerEnter Child 0", "PointerDown Child 0", "InitializePotentialDrag Child 0", "PointerExit Child 0", "PointerEnter Sibling 0",
        "BeginDrag Child 0 at 208", "Drag Child 0", "PointerUp Child 0", "Drop Sibling 0", "EndDrag Child 0", "PointerExit Sibling 0"};
    EXPECT_EQ(logged, expected) << result.out;
    EXPECT_NE(result.out.find("Ran 60 frames; active scene 'Assets/Scenes/UIEvents.korva' (build index 0), 6 root game objects"),
              std::string::npos);
}

TEST_F(FieldProbeTest, TheInputProbeGetsItsPointerMessagesFromScriptedTouchesAndReportsAScoreThroughTheFakeGameCenter)
{
    const std::string bundle = BuildProbe("input", KORVA_PLAY_MANAGED, false, false, KORVA_INPUT_DESCRIPTION);
    struct Run
    {
        const char* name;
        const char* fakes;
        std::vector<std::string> social;
    };
    // Without Game Center the authentication fails and the score is refused
    // at once, without a request; the failing fake answers failure.
    const Run runs[] = {
        {"signed in", "gamecenter", {"authenticated 1", "gamecenter: score 7 'board'"}},
        {"no game center", nullptr, {}},
        {"failing", "gamecenter-fail", {}},
    };
    for (const Run& run : runs)
    {
        SCOPED_TRACE(run.name);
        const std::string preferences = m_Folder.Path() + "/prefs-" + std::to_string(m_Runs);
        std::filesystem::create_directories(preferences);
        setenv("KORVA_PREFERENCES_PATH", preferences.c_str(), 1);
        std::vector<std::string> arguments = {"--bundle", bundle,    "--frames",       "5",       "--dt",        "0.02", "--screen",
                                              "640x1136", "--touch", "2 320 568 down", "--touch", "4 320 568 up"};
        if (run.fakes != nullptr)
            arguments.insert(arguments.end(), {"--fake", run.fakes});
        const ProcessResult result = RunPlay(arguments);
        unsetenv("KORVA_PREFERENCES_PATH");
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        std::vector<PrintedException> exceptions;
        const std::vector<std::string> lines = LinesAfterTheVersion(result.out, exceptions);
        EXPECT_TRUE(exceptions.empty()) << result.out;
        if (run.social.empty())
        {
            // The unauthenticated answers come through the log; the pointer
            // messages are the same.
            EXPECT_NE(result.out.find("authenticated 0\n"), std::string::npos) << result.out;
            EXPECT_NE(result.out.find("Not authenticated: call Authenticate first."), std::string::npos) << result.out;
            EXPECT_NE(result.out.find("score reported 0\n"), std::string::npos) << result.out;
            EXPECT_EQ(result.out.find("gamecenter: score"), std::string::npos) << result.out;
            EXPECT_NE(result.out.find("OnPress\nOnHoverEnter\nOnHoverStay\n"), std::string::npos) << result.out;
            EXPECT_NE(result.out.find("OnReleaseOnTarget\nOnRelease\nOnHoverStay\nOnHoverStay\n"), std::string::npos) << result.out;
            continue;
        }
        std::vector<std::string> expected = {"prefs 3"};
        expected.insert(expected.end(), run.social.begin(), run.social.end());
        const std::vector<std::string> rest = {
            "OnPress",
            "OnHoverEnter",
            "OnHoverStay",
            "score reported 1",
            "OnPressDrag",
            "OnHoverStay",
            "OnReleaseOnTarget",
            "OnRelease",
            "OnHoverStay",
            "OnHoverStay",
            "Ran 5 frames; active scene 'Assets/Scenes/Input.korva' (build index 0), 2 root game objects",
            "The null graphics device presented 5 frames",
        };
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(lines, expected) << result.out << result.err;
        // The key's "@" became "_", and the value is a 64-bit integer.
        EXPECT_EQ(ReadWholeFileText(preferences + "/UserDefaults.prefs"), "KorvaUserDefaults 2\nq a_b\t3\n");
    }
}

// Touches enter as the system gives them, through the touch table: each
// record as Input.GetTouch reads it ("touch <frame>" finger, phase, position,
// raw position in points, delta), on a 320 x 568-point screen at scale 2.
TEST_F(FieldProbeTest, TheTouchProbeReadsTheTouchTablesRecords)
{
    const std::string bundle = BuildProbe("touches", KORVA_PLAY_MANAGED, false, false, KORVA_TOUCHES_DESCRIPTION);
    struct Run
    {
        const char* name;
        std::vector<std::string> touches;
        std::vector<std::string> expected;
    };
    const Run runs[] = {
        {"tap", {"2 200 860 tap"}, {"touch 2 0 0 200 860 100 138 0 0", "touch 3 0 3 200 860 100 138 0 0"}},
        {"drag",
         {"2 100 100 down", "3 110 100 move", "4 120 110 move", "6 120 110 up"},
         {"touch 2 0 0 100 100 50 518 0 0", "touch 3 0 1 110 100 55 518 10 0", "touch 4 0 1 120 110 60 513 10 10",
          "touch 5 0 2 120 110 60 513 0 0", "touch 6 0 3 120 110 60 513 0 0"}},
    };
    for (const Run& run : runs)
    {
        SCOPED_TRACE(run.name);
        std::vector<std::string> arguments = {"--bundle", bundle, "--frames", "7", "--dt", "0.02", "--screen", "320x568@2"};
        for (const std::string& touch : run.touches)
            arguments.insert(arguments.end(), {"--touch", touch});
        const ProcessResult result = RunPlay(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        std::vector<std::string> lines;
        for (const std::string& line : LinesBeforeTheSummary(result.out))
        {
            if (line.compare(0, 6, "touch ") == 0)
                lines.push_back(line);
        }
        EXPECT_EQ(lines, run.expected) << result.out;
    }

    // The 129th finger down at once finds no slot: said once, and 128 records.
    std::vector<std::string> arguments = {"--bundle", bundle, "--frames", "2", "--dt", "0.02", "--screen", "320x568@2"};
    for (int finger = 0; finger < 129; ++finger)
        arguments.insert(arguments.end(), {"--touch", "2 " + std::to_string(finger) + " 10 down finger=" + std::to_string(finger)});
    const ProcessResult crowded = RunPlay(arguments);
    EXPECT_EQ(crowded.exitCode, 0) << crowded.out << crowded.err;
    EXPECT_EQ(Occurrences(crowded.out, "Out of free touches!"), 1u) << crowded.out;
    EXPECT_EQ(Occurrences(crowded.out, "touch 2 "), 128u);

    // The keyboard opened in frame 2 with "x" shows in frame 3; the typed
    // "abc" is taken, "a" with an emoji refused; done keeps the text, cancel
    // gives back the first.
    struct KeyboardRun
    {
        const char* name;
        const char* finish;
        std::vector<std::string> expected;
    };
    const KeyboardRun keyboardRuns[] = {
        {"done",
         "6 keyboard-done",
         {"keyboard 2 x 1 0 0", "keyboard 3 x 1 0 0", "keyboard 4 abc 1 0 0", "keyboard 5 abc 1 0 0", "keyboard 6 abc 0 1 0"}},
        {"cancel",
         "6 keyboard-cancel",
         {"keyboard 2 x 1 0 0", "keyboard 3 x 1 0 0", "keyboard 4 abc 1 0 0", "keyboard 5 abc 1 0 0", "keyboard 6 x 0 1 1"}},
    };
    for (const KeyboardRun& run : keyboardRuns)
    {
        SCOPED_TRACE(run.name);
        const ProcessResult result =
            RunPlay({"--bundle", bundle, "--frames", "6", "--dt", "0.02", "--screen", "320x568@2", "--touch", "4 keyboard-type abc",
                     "--touch", "5 keyboard-type a\xF0\x9F\x98\x80", "--touch", run.finish});
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        std::vector<std::string> lines;
        for (const std::string& line : LinesBeforeTheSummary(result.out))
        {
            if (line.compare(0, 9, "keyboard ") == 0)
                lines.push_back(line);
        }
        EXPECT_EQ(lines, run.expected) << result.out;
    }

    // Two runs on one preferences folder: the first finds nothing and stores
    // 7 under "a@b" (the file holds it after the run's pause), the second
    // reads it under "a_b".
    const RunFolders shared = NewRunFolders("prefs");
    const ProcessResult first = RunPlayIn(shared, {"--bundle", bundle, "--frames", "4", "--dt", "0.02", "--touch", "3 resign"});
    EXPECT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_NE(first.out.find("read -1\n"), std::string::npos) << first.out;
    EXPECT_NE(ReadWholeFileText(shared.preferences + "/UserDefaults.prefs").find("q a_b\t7\n"), std::string::npos);
    const ProcessResult second = RunPlayIn(shared, {"--bundle", bundle, "--frames", "2", "--dt", "0.02"});
    EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
    EXPECT_NE(second.out.find("read 7\n"), std::string::npos) << second.out;

    // korva-data wrote who the application is beside its data.
    const std::string info = ReadWholeFileText(bundle + "/Info.plist");
    EXPECT_NE(info.find("<key>CFBundleIdentifier</key>\n\t<string>com.example.probe</string>"), std::string::npos) << info;
    EXPECT_NE(info.find("<key>CFBundleShortVersionString</key>\n\t<string>2.5</string>"), std::string::npos) << info;
    EXPECT_NE(info.find("<string>UIInterfaceOrientationPortrait</string>"), std::string::npos) << info;
    EXPECT_NE(info.find("<key>UIStatusBarHidden</key>\n\t<true/>"), std::string::npos) << info;
}

TEST_F(FieldProbeTest, ScriptedTouchesAfterASceneLoadAndTheirFilesMistakes)
{
    const std::string bundle = BuildProbe("input-file", KORVA_PLAY_MANAGED, false, false, KORVA_INPUT_DESCRIPTION);
    // A tap counted from the first load of the scene: down in frame 3, up in 4.
    const std::string script = m_Folder.Path() + "/touches.txt";
    std::ofstream(script) << "# a tap after the first load\nafter scene Input\n2 320 568 tap\n";
    const ProcessResult tapped =
        RunPlay({"--bundle", bundle, "--frames", "5", "--dt", "0.02", "--screen", "640x1136", "--touches", script, "--fake", "gamecenter"});
    EXPECT_EQ(tapped.exitCode, 0) << tapped.out << tapped.err;
    EXPECT_NE(tapped.out.find("OnPress\nOnHoverEnter\nOnHoverStay\n"), std::string::npos) << tapped.out;
    EXPECT_NE(tapped.out.find("OnReleaseOnTarget\nOnRelease\nOnHoverStay\n"), std::string::npos) << tapped.out;
    EXPECT_EQ(tapped.out.find("OnPressDrag"), std::string::npos) << tapped.out;
    // A quit counted from the scene's load (complete before the first frame)
    // ends the run after that frame, before --frames would; a second quit later
    // changes nothing.
    std::ofstream(script, std::ios::trunc) << "after scene Input\n3 quit\n5 quit\n";
    const ProcessResult quit = RunPlay({"--bundle", bundle, "--frames", "50", "--dt", "0.02", "--touches", script, "--fake", "gamecenter"});
    EXPECT_EQ(quit.exitCode, 0) << quit.out << quit.err;
    EXPECT_NE(quit.out.find("\nRan 3 frames; active scene "), std::string::npos) << quit.out;

    struct Mistake
    {
        const char* text;
        const char* message;
    };
    const Mistake mistakes[] = {
        {"2 320 568 press\n", ":1: expected down, move, stay, up or tap, found 'press'"},
        {"# fine\nx 1 1 down\n", ":2: expected a frame number of 1 or more, found 'x'"},
        {"0 1 1 down\n", ":1: expected a frame number of 1 or more, found '0'"},
        {"1 1 down\n", ":1: expected a y in pixels, found 'down'"},
        {"1 1 1 down finger=x\n", ":1: expected finger=N, found 'finger=x'"},
        {"3 1 1 up\n", ":1: an up of finger 0 without a down"},
        {"3 1 1 down\n2 1 1 up\n", ":2: frame 2 goes back before frame 3"},
        {"1 1 1 down\n2 1 1 down\n", ":2: a down of finger 0, which is already down"},
        {"after stage Menu\n", ":1: expected 'scene', found 'stage'"},
        {"after scene Menu 0\n", ":1: expected a load count of 1 or more, found '0'"},
        {"1 controller 0 extended\n", ":1: expected a joystick number from 1 to 11, found '0'"},
        {"1 controller 1 fancy\n", ":1: expected extended, basic or none, found 'fancy'"},
        {"1 pad 1 buttonZ down\n", ":1: expected a pad element, found 'buttonZ'"},
        {"1 pad 1 buttonA 2\n", ":1: expected down, up or a value from -1 to 1, found '2'"},
        {"1 accel 1 x 0\n", ":1: expected an acceleration in units of gravity, found 'x'"},
        {"1 keyboard-done now\n", ":1: expected the end of the line, found 'now'"},
        {"1 quit now\n", ":1: expected the end of the line, found 'now'"},
        {"1 orient 5\n", ":1: expected an orientation from 1 to 4, found '5'"},
        {"1 orient\n", ":1: expected an orientation from 1 to 4, found ''"},
        {"1 audio-route-change now\n", ":1: expected the end of the line, found 'now'"},
    };
    for (const Mistake& mistake : mistakes)
    {
        SCOPED_TRACE(mistake.text);
        std::ofstream(script, std::ios::trunc) << mistake.text;
        const ProcessResult refused = RunPlay({"--bundle", bundle, "--frames", "1", "--touches", script});
        EXPECT_EQ(refused.exitCode, 2) << refused.out << refused.err;
        EXPECT_NE(refused.err.find(script + mistake.message), std::string::npos) << refused.err;
    }
    // The options name themselves and their place; a missing file is named too.
    const ProcessResult option = RunPlay({"--bundle", bundle, "--touch", "1 1 1 down", "--touch", "1 5 5 move"});
    EXPECT_EQ(option.exitCode, 2);
    EXPECT_NE(option.err.find("--touch:2: finger 0 already has a line for frame 1"), std::string::npos) << option.err;
    const ProcessResult missing = RunPlay({"--bundle", bundle, "--touches", m_Folder.Path() + "/none.txt"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("none.txt: cannot be read"), std::string::npos) << missing.err;
}

namespace
{
// The lines without the console's own print of each script log entry (its
// message, the stack frames from the script log's handler, the blank line, the
// file-and-line line and the empty line): the log fake says them once.
std::vector<std::string> WithoutPrintedLogEntries(const std::vector<std::string>& lines)
{
    std::vector<std::string> kept;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (i + 1 < lines.size() && lines[i + 1].rfind("KorvaEngine.DebugLogHandler:Internal_Log(", 0) == 0)
        {
            size_t j = i + 1;
            while (j < lines.size() && lines[j] != " ")
                ++j;
            i = j + 2;
            continue;
        }
        kept.push_back(lines[i]);
    }
    return kept;
}

// The parts' lines one after the other.
std::vector<std::string> JoinedLines(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> lines;
    for (const std::vector<std::string>& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// The messages of the log fake's lines ("log: <message>") among the lines, for
// The first home-screen action is installed at the start of the launch, before
// "-> applicationDidFinishLaunching()" and the engine's start (none on a system
// below 9).
void ExpectShortcutInstalledAtLaunch(const std::string& output, bool installed)
{
    const size_t launch = output.find("-> applicationDidFinishLaunching()");
    const size_t line = output.find("shortcut: installed 'Level 01'\n");
    ASSERT_NE(launch, std::string::npos) << output;
    if (installed)
        EXPECT_LT(line, launch) << output;
    else
        EXPECT_EQ(line, std::string::npos) << output;
}

// LinesWithoutLogEntries to take the console's print of each out.
std::vector<std::string> LoggedMessages(const std::vector<std::string>& lines)
{
    std::vector<std::string> logged;
    for (const std::string& line : lines)
    {
        if (line.rfind("log: ", 0) == 0)
            logged.push_back(line.substr(5));
    }
    return logged;
}

std::vector<std::string> TextLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}
} // namespace

// The game's progress, Game Center, sounds, settings and languages through the
// Progress bundle: two completions of level 1, a failure of level 2, taps on
// the sound-off and language buttons; then the save file the quit hook wrote
// and the preferences. A damaged save file is kept aside with a warning and
// the game starts fresh, its progress kept across loads as usual.
TEST_F(FieldProbeTest, TheProgressBundleSavesReportsSoundsAndChangesTheLanguage)
{
    const std::string bundle = BuildProbe("progress", KORVA_PLAY_MANAGED, false, false, KORVA_PROGRESS_DESCRIPTION);
    struct Run
    {
        const char* name;
        std::string saved;  // the save file before the run; empty for none
        const char* reason; // why it did not load; empty when it is not damaged
    };
    const std::vector<std::string> lines = {
        "gamecenter: banner 1",       "log: Game Center: signed in",      "gamecenter: score 1 'best_level'",
        "analytics: Level1_complete", "log: Game Center: score reported", "analytics: Level2_fail",
        "texts Français Français",
    };
    const Run runs[] = {
        {"first run", "", ""},
        {"cut short", std::string("\x00\x01\x00\x00\x00\xFF\xFF\xFF", 8), "Invalid binary stream at offset 8: the stream ends."},
    };
    for (const Run& run : runs)
    {
        SCOPED_TRACE(run.name);
        const RunFolders folders = NewRunFolders("progress");
        const std::string& documents = folders.documents;
        const std::string& preferences = folders.preferences;
        if (!run.saved.empty())
            std::ofstream(documents + "/progress.dat", std::ios::binary) << run.saved;
        const ProcessResult result = RunPlayIn(folders, {"--bundle", bundle, "--frames", "12", "--dt", "0.02", "--touches",
                                                         KORVA_PROGRESS_TOUCHES, "--fake", "analytics,gamecenter,log"});
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        std::vector<PrintedException> exceptions;
        std::vector<std::string> expected = lines;
        if (!std::string(run.reason).empty())
            expected.insert(expected.begin(), "log: The save '" + documents + "/progress.dat' did not load (" + run.reason +
                                                  "); kept as '" + documents + "/progress.dat.damaged'");
        expected.push_back("Ran 12 frames; active scene 'Assets/Scenes/Progress.korva' (build index 0), 6 root game objects");
        expected.push_back("The null graphics device presented 12 frames");
        // The log fake says an exception's entry first, then the console prints it.
        EXPECT_EQ(WithoutPrintedLogEntries(LinesAfterTheVersion(result.out, exceptions)), expected) << result.out;
        EXPECT_TRUE(exceptions.empty()) << result.out;
        if (!run.saved.empty())
        {
            EXPECT_EQ(ReadWholeFileText(documents + "/progress.dat.damaged"), run.saved);
        }

        // The quit hook saved the language chosen after the new best.
        const ProcessResult dump = RunProcess({NRBF_DUMP_PATH, documents + "/progress.dat"}, folders.folder + "/dump");
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        EXPECT_EQ(TextLines(dump.out),
                  (std::vector<std::string>{"header root 1 headers -1 version 1.0",
                                            "library 2 'Game, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null'",
                                            "class 1 'SaveData' library 2: languageIndex Int32 1, highestLevel Int32 1", "end"}));
        EXPECT_FALSE(PathExists(documents + "/progress.dat.tmp"));
        EXPECT_EQ(ReadWholeFileText(preferences + "/UserDefaults.prefs"), "KorvaUserDefaults 2\nq roomName\t2\nq sound_muted\t1\n");
    }
}

// The level flow through the Level-flow bundle: Level1's pickup completes it
// and the next level loads after 1.2 s; Level2's wall fails it and it loads
// again after 1 s, where a tap turns the piece to its pickup; Level3, the
// last level, reports its achievement and stays. Then the save file holds
// best 3 and the quick action offers level 4.
TEST_F(FieldProbeTest, TheLevelFlowBundleCompletesFailsReloadsAndStaysOnTheLastLevel)
{
    const std::string bundle = BuildProbe("level-flow", KORVA_PLAY_MANAGED, false, false, KORVA_LEVEL_FLOW_DESCRIPTION);
    const RunFolders folders = NewRunFolders("level-flow");
    const ProcessResult result = RunPlayIn(folders, {"--bundle", bundle, "--frames", "700", "--dt", "0.02", "--touches",
                                                     KORVA_LEVEL_FLOW_TOUCHES, "--fake", "analytics,gamecenter,log,scenes"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    std::vector<PrintedException> exceptions;
    std::vector<std::string> lines = WithoutPrintedLogEntries(LinesAfterTheVersion(result.out, exceptions));
    // The unused-asset passes of the loads say what they freed.
    std::erase_if(lines, [](const std::string& line)
                  { return line.empty() || line.rfind("Unloading ", 0) == 0 || line.rfind("Total: ", 0) == 0; });
    const std::vector<std::string> expected = {
        "scene: loaded 'Level1'",
        "gamecenter: banner 1",
        "log: Game Center: signed in",
        "gamecenter: score 1 'best_level'",
        "analytics: Level1_complete",
        "log: Game Center: score reported",
        "scene: loaded 'Level2'",
        "analytics: Level2_fail",
        "scene: loaded 'Level2'",
        "gamecenter: score 2 'best_level'",
        "analytics: Level2_complete",
        "log: Game Center: score reported",
        "scene: loaded 'Level3'",
        "gamecenter: score 3 'best_level'",
        "analytics: Level3_complete",
        "gamecenter: progress 'achievement_level_8' 100",
        "log: Game Center: score reported",
        "log: Game Center: achievement reported",
        "Ran 700 frames; active scene 'Assets/Scenes/Level3.korva' (build index 2), 9 root game objects",
        "The null graphics device presented 700 frames",
    };
    EXPECT_EQ(lines, expected) << result.out;
    EXPECT_TRUE(exceptions.empty()) << result.out;

    const ProcessResult dump = RunProcess({NRBF_DUMP_PATH, folders.documents + "/progress.dat"}, folders.folder + "/dump");
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_NE(dump.out.find("class 1 'SaveData' library 2: languageIndex Int32 0, highestLevel Int32 3\n"), std::string::npos) << dump.out;
    EXPECT_EQ(ReadWholeFileText(folders.preferences + "/UserDefaults.prefs"), "KorvaUserDefaults 2\nq roomName\t4\n");
}

// The game's title through the Title bundle: the home-screen action installed
// at launch, the intro, Play tapped at frame 100 (during the intro) or 300
// (after it), and the action chosen with --shortcut during or after the
// intro, on system 9.0 and 8.4. The intro sees a quick launch only while it
// runs; the receiver then only logs on the title.
TEST_F(FieldProbeTest, TheTitleBundlesPlayFollowsTheQuickActionTheIntroSaw)
{
    const std::string bundle = BuildProbe("title", KORVA_PLAY_MANAGED, false, false, KORVA_TITLE_DESCRIPTION);
    // The action list is installed at the start of the launch, before the engine starts.
    const std::vector<std::string> start = {"scene: loaded 'Title'", "gamecenter: banner 1"};
    const std::vector<std::string> chosen = {"log: A shortcut item was pressed. It was Level 01.", "log: Quick launch: My Msg",
                                             "log: Quick launch on the title scene: Title"};
    struct Run
    {
        const char* name;
        std::vector<std::string> options;
        bool muted;
        std::vector<std::string> lines;
        const char* scene;
    };
    const Run runs[] = {
        {"muted, Play during the intro",
         {"--touch", "100 742 384 tap"},
         true,
         JoinedLines({start, {"log: Game Center: signed in", "scene: loaded 'Menu'"}}),
         "Menu"},
        {"the action during the intro",
         {"--touch", "300 742 384 tap", "--shortcut", "100"},
         false,
         JoinedLines({start, {"log: Game Center: signed in"}, chosen, {"log: Value 1"}, {"scene: loaded 'Level1'"}}),
         "Level1"},
        {"the action after the intro",
         {"--touch", "300 742 384 tap", "--shortcut", "220"},
         false,
         JoinedLines({start, {"log: Game Center: signed in"}, {"log: Value 0"}, chosen, {"scene: loaded 'Menu'"}}),
         "Menu"},
        {"system 8.4",
         {"--touch", "300 742 384 tap", "--shortcut", "100", "--system-version", "8.4"},
         false,
         JoinedLines(
             {{"scene: loaded 'Title'", "gamecenter: banner 1", "log: Game Center: signed in"}, {"log: Value 0", "scene: loaded 'Menu'"}}),
         "Menu"},
    };
    for (const Run& run : runs)
    {
        SCOPED_TRACE(run.name);
        const RunFolders folders = NewRunFolders("title");
        if (run.muted)
            std::ofstream(folders.preferences + "/UserDefaults.prefs") << "KorvaUserDefaults 2\nq sound_muted\t1\n";
        std::vector<std::string> arguments = {"--bundle", bundle, "--frames", "1000",
                                              "--dt",     "0.02", "--fake",   "gamecenter,log,scenes,shortcuts"};
        arguments.insert(arguments.end(), run.options.begin(), run.options.end());
        const ProcessResult result = RunPlayIn(folders, arguments);
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        ExpectShortcutInstalledAtLaunch(result.out, std::string(run.name) != "system 8.4");
        // After Play only the scene it loads counts: the title goes on until
        // the load completes, which takes as many frames as the preload
        // thread needs.
        std::vector<std::string> lines = LinesWithoutLogEntries(result.out, LoggedMessages(run.lines));
        std::vector<std::string> expected = run.lines;
        expected.push_back(std::string("Ran 1000 frames; active scene 'Assets/Scenes/") + run.scene + ".korva' (build index " +
                           (std::string(run.scene) == "Menu" ? "1" : "2") + "), 1 root game objects");
        expected.push_back("The null graphics device presented 1000 frames");
        EXPECT_EQ(lines, expected) << result.out;
    }
}

// korva-player-play's own options follow the player's in its help; a
// --shortcut frame that is no whole number from 1 is a usage error.
TEST_F(FieldProbeTest, TheTestBuildsHelpNamesItsOptionsAndABadShortcutFrameIsRefused)
{
    const ProcessResult help = RunPlay({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err;
    for (const char* option : {"Usage: korva-player", "--shortcut F", "--system-version TEXT", "shortcuts", "--fake-gui"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    for (const char* frame : {"0", "x", "3x", ""})
    {
        const ProcessResult refused = RunPlay({"--bundle", m_Folder.Path(), "--shortcut", frame});
        EXPECT_EQ(refused.exitCode, 2) << frame;
        EXPECT_NE(refused.err.find(std::string("--shortcut needs a frame number of 1 or more, found '") + frame + "'"), std::string::npos)
            << refused.err;
    }
}

// The game's flow through the Levels bundle, with empty documents and
// preferences folders: the home-screen action installed at launch, the title
// and its intro, Play at 7.2 s, the menu's level-1 button, Level1 completed,
// Level2 failed on its wall, reloaded and completed after a tap, Level3, the
// last level, completed with its achievement; or the action chosen during
// the intro (frame 100), after which the intro reads the quick launch and
// Play goes straight to Level1, the menu's section of the touches never
// starting. The lines are compared as a sequence: a scene load ends after
// as many frames as the preload thread takes. Then the save file, the
// quick action's level and, at quit, the Level3 probe's word on its end
// object.
TEST_F(FieldProbeTest, TheLevelsBundleGoesFromTheTitleThroughTheMenuOrTheQuickActionToTheLastLevel)
{
    const std::string bundle = BuildProbe("levels", KORVA_PLAY_MANAGED, false, false, KORVA_LEVELS_DESCRIPTION);
    const std::vector<std::string> title = {"scene: loaded 'Title'", "gamecenter: banner 1", "log: Game Center: signed in"};
    const std::vector<std::string> chosen = {"log: A shortcut item was pressed. It was Level 01.", "log: Quick launch: My Msg",
                                             "log: Quick launch on the title scene: Title"};
    // The 2D fake says each trigger pair it reports to the scripts, before
    // the script's own lines.
    const std::vector<std::string> levels = {
        "scene: loaded 'Level1'",
        "gamecenter: score 1 'best_level'",
        "shortcut: installed 'Level 02'",
        "analytics: Level1_complete",
        "log: Game Center: score reported",
        "scene: loaded 'Level2'",
        "analytics: Level2_fail",
        "scene: loaded 'Level2'",
        "gamecenter: score 2 'best_level'",
        "shortcut: installed 'Level 03'",
        "analytics: Level2_complete",
        "log: Game Center: score reported",
        "scene: loaded 'Level3'",
        "gamecenter: score 3 'best_level'",
        "shortcut: installed 'Level 04'",
        "analytics: Level3_complete",
        "gamecenter: progress 'achievement_level_8' 100",
        "log: Game Center: score reported",
        "log: Game Center: achievement reported",
        "Ran 1500 frames; active scene 'Assets/Scenes/Level3.korva' (build index 4), 10 root game objects",
        "The null graphics device presented 1500 frames",
        "End active 1",
    };
    struct Run
    {
        const char* name;
        std::vector<std::string> options;
        std::vector<std::string> lines;
        int best; // the save file's highest level
    };
    const Run runs[] = {
        {"Play, then the menu",
         {"--touches", KORVA_LEVELS_TOUCHES},
         JoinedLines({title, {"log: Value 0", "scene: loaded 'Menu'"}, levels}),
         3},
        {"the action during the intro, no Play",
         {"--shortcut", "100"},
         JoinedLines({title,
                      chosen,
                      {"log: Value 1", "Ran 1500 frames; active scene 'Assets/Scenes/Title.korva' (build index 0), 7 root game objects",
                       "The null graphics device presented 1500 frames"}}),
         0},
        {"the action during the intro, then Play",
         {"--shortcut", "100", "--touches", KORVA_LEVELS_TOUCHES},
         JoinedLines({title, chosen, {"log: Value 1"}, levels}),
         3},
    };
    for (const Run& run : runs)
    {
        SCOPED_TRACE(run.name);
        const RunFolders folders = NewRunFolders("levels");
        std::vector<std::string> arguments = {"--bundle", bundle, "--frames", "1500",
                                              "--dt",     "0.02", "--fake",   "analytics,gamecenter,log,scenes,shortcuts"};
        arguments.insert(arguments.end(), run.options.begin(), run.options.end());
        const ProcessResult result = RunPlayIn(folders, arguments);
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        ExpectShortcutInstalledAtLaunch(result.out, true);
        EXPECT_EQ(LinesWithoutLogEntries(result.out, LoggedMessages(run.lines)), run.lines) << result.out;

        // The quit hook saves the progress; only a new best moves the quick action on.
        const ProcessResult dump = RunProcess({NRBF_DUMP_PATH, folders.documents + "/progress.dat"}, folders.folder + "/dump");
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        EXPECT_NE(
            dump.out.find("class 1 'SaveData' library 2: languageIndex Int32 0, highestLevel Int32 " + std::to_string(run.best) + "\n"),
            std::string::npos)
            << dump.out;
        const std::string preferences = folders.preferences + "/UserDefaults.prefs";
        if (run.best == 0)
            EXPECT_FALSE(PathExists(preferences)) << ReadWholeFileText(preferences);
        else
            EXPECT_EQ(ReadWholeFileText(preferences), "KorvaUserDefaults 2\nq roomName\t" + std::to_string(run.best + 1) + "\n");
    }
}

// The Levels bundle's run with Game Center from the local kit instead of the
// fake: the game signs in and reports three scores and its achievement into
// the store, which then holds them; without the kit the sign-in fails and
// nothing is reported; a store that needs a sign-in signs in only after the
// event script's "gamecenter-signin".
TEST_F(FieldProbeTest, TheLevelsBundleReportsIntoTheLocalGameKitStore)
{
    const std::string bundle = BuildProbe("levels", KORVA_PLAY_MANAGED, false, false, KORVA_LEVELS_DESCRIPTION);
    const auto gameCenterLines = [](const std::string& out)
    {
        std::vector<std::string> lines;
        std::istringstream text(out);
        for (std::string line; std::getline(text, line);)
        {
            if (line.rfind("log: Game Center", 0) == 0)
                lines.push_back(line);
        }
        return lines;
    };
    const auto writeStore = [](const std::string& path, const char* preset)
    {
        GameKit::Store store;
        ASSERT_TRUE(GameKit::MakePresetStore(preset, store));
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << GameKit::WriteStore(store);
    };
    const std::vector<std::string> base = {"--bundle", bundle,      "--frames",           "1500",   "--dt",
                                           "0.02",     "--touches", KORVA_LEVELS_TOUCHES, "--fake", "analytics,log,scenes,shortcuts"};
    {
        const RunFolders folders = NewRunFolders("levels-gamekit");
        const std::string store = folders.folder + "/store.plist";
        writeStore(store, "signed-in");
        std::vector<std::string> arguments = base;
        arguments.insert(arguments.end(), {"--gamekit", store});
        const ProcessResult result = RunPlayIn(folders, arguments);
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_EQ(
            gameCenterLines(result.out),
            (std::vector<std::string>{"log: Game Center: signed in", "log: Game Center: score reported", "log: Game Center: score reported",
                                      "log: Game Center: score reported", "log: Game Center: achievement reported"}))
            << result.out;
        const std::string bytes = ReadWholeFileText(store);
        GameKit::Store read;
        std::string error;
        ASSERT_TRUE(GameKit::ReadStore(bytes.data(), bytes.size(), read, error)) << error;
        ASSERT_EQ(read.leaderboards.at(0).identifier, "best_level");
        ASSERT_EQ(read.leaderboards[0].scores.size(), 1u);
        EXPECT_EQ(read.leaderboards[0].scores[0].playerID, "T:1");
        EXPECT_EQ(read.leaderboards[0].scores[0].value, 3);
        ASSERT_EQ(read.achievements.size(), 1u);
        EXPECT_EQ(read.achievements[0].identifier, "achievement_level_8");
        EXPECT_EQ(read.achievements[0].percentComplete, 100.0);

        // The next run reads them back through the managed social API.
        const std::string reader = BuildProbe("gamecenter-read", KORVA_PLAY_MANAGED, false, false, KORVA_GAMECENTER_READ_DESCRIPTION);
        const ProcessResult second = RunPlayIn(folders, {"--bundle", reader, "--frames", "10", "--dt", "0.02", "--gamekit", store});
        EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
        EXPECT_EQ(LinesStartingWith(LinesBeforeTheSummary(second.out), {"user ", "achievement_", "best_level"}),
                  (std::vector<std::string>{"user T:1 Tester", "achievement_level_8 100 1", "best_level 3"}))
            << second.out;
        EXPECT_EQ(ReadWholeFileText(store), bytes) << "reading writes nothing";
    }
    {
        const RunFolders folders = NewRunFolders("levels-no-gamekit");
        const ProcessResult result = RunPlayIn(folders, base);
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        const std::vector<std::string> lines = gameCenterLines(result.out);
        ASSERT_FALSE(lines.empty()) << result.out;
        EXPECT_EQ(lines[0], "log: Game Center: sign-in failed");
        // The managed side refuses the reports of a player not signed in.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "log: Game Center: score reported"), 0) << result.out;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "log: Game Center: achievement reported"), 0) << result.out;
    }
    {
        const RunFolders folders = NewRunFolders("levels-gamekit-signin");
        const std::string store = folders.folder + "/store.plist";
        writeStore(store, "sign-in needed");
        const ProcessResult early =
            RunPlayIn(folders, {"--bundle", bundle, "--frames", "300", "--dt", "0.02", "--gamekit", store, "--fake", "log"});
        EXPECT_EQ(gameCenterLines(early.out), std::vector<std::string>{}) << "the sign-in view waits: " << early.out;
        const ProcessResult signedIn = RunPlayIn(folders, {"--bundle", bundle, "--frames", "300", "--dt", "0.02", "--gamekit", store,
                                                           "--fake", "log", "--touch", "200 gamecenter-signin"});
        EXPECT_EQ(gameCenterLines(signedIn.out), (std::vector<std::string>{"log: Game Center: signed in"})) << signedIn.out;
    }
    {
        const RunFolders folders = NewRunFolders("levels-gamekit-bad");
        const ProcessResult result = RunPlayIn(folders, {"--bundle", bundle, "--frames", "5", "--gamekit", folders.folder + "/none.plist"});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("cannot be read"), std::string::npos) << result.err;
        // The event script's notifications reach the controller; a payload over 4 KiB is refused.
        const std::string payload = "<plist><dict><key>aps</key><dict><key>alert</key><string>Hi</string></dict></dict></plist>";
        const std::string big = "<plist><dict><key>x</key><string>" + std::string(5000, 'a') + "</string></dict></plist>";
        const ProcessResult notified =
            RunPlayIn(folders, {"--bundle", bundle, "--frames", "5", "--dt", "0.02", "--touch", "2 local-notification Come back", "--touch",
                                "3 remote-notification " + payload, "--touch", "4 remote-notification " + big});
        EXPECT_EQ(notified.exitCode, 0) << notified.err;
        EXPECT_NE(notified.err.find("A remote notification payload of 5057 bytes is over the limit of 4096 and was refused."),
                  std::string::npos)
            << notified.err;
        EXPECT_EQ(notified.err.find("no property-list dictionary"), std::string::npos) << notified.err;
    }
}

// A store that needs a sign-in: the authentication shows the sign-in view,
// which takes the focus from the scripts; the event script's
// "gamecenter-signin" gives it back, and the answer (1) comes in a later frame.
TEST_F(FieldProbeTest, TheGameCenterSignInViewTakesTheFocusUntilTheScriptSignsIn)
{
    const std::string bundle = BuildProbe("gamecenter-focus", KORVA_PLAY_MANAGED, false, false, KORVA_GAMECENTER_READ_DESCRIPTION);
    const RunFolders folders = NewRunFolders("gamecenter-focus");
    const std::string store = folders.folder + "/store.plist";
    GameKit::Store preset;
    ASSERT_TRUE(GameKit::MakePresetStore("sign-in needed", preset));
    std::ofstream(store, std::ios::binary | std::ios::trunc) << GameKit::WriteStore(preset);
    const std::vector<std::string> base = {"--bundle", bundle, "--frames", "30", "--dt", "0.02", "--gamekit", store};

    // The lines "OnApplicationFocus <0|1> <frame>" and "authenticated <0|1> <frame>" after the launch's focus.
    struct Heard
    {
        std::string what;
        int value;
        int frame;
    };
    const auto heard = [](const ProcessResult& result)
    {
        std::vector<Heard> out;
        for (const std::string& line : LinesStartingWith(LinesBeforeTheSummary(result.out), {"OnApplicationFocus ", "authenticated "}))
        {
            char what[32] = {};
            Heard entry{};
            if (std::sscanf(line.c_str(), "%31s %d %d", what, &entry.value, &entry.frame) == 3)
                out.push_back({what, entry.value, entry.frame});
        }
        if (!out.empty() && out[0].what == "OnApplicationFocus" && out[0].value == 1 && out[0].frame == 0)
            out.erase(out.begin());
        return out;
    };

    const ProcessResult waiting = RunPlayIn(folders, base);
    EXPECT_EQ(waiting.exitCode, 0) << waiting.out << waiting.err;
    const std::vector<Heard> unanswered = heard(waiting);
    ASSERT_EQ(unanswered.size(), 1u) << "focus lost, no answer while the view waits: " << waiting.out;
    EXPECT_EQ(unanswered[0].what, "OnApplicationFocus");
    EXPECT_EQ(unanswered[0].value, 0);

    std::vector<std::string> arguments = base;
    arguments.insert(arguments.end(), {"--touch", "10 gamecenter-signin"});
    const ProcessResult signedIn = RunPlayIn(folders, arguments);
    EXPECT_EQ(signedIn.exitCode, 0) << signedIn.out << signedIn.err;
    const std::vector<Heard> answered = heard(signedIn);
    ASSERT_EQ(answered.size(), 3u) << signedIn.out;
    EXPECT_EQ(answered[0].what, "OnApplicationFocus");
    EXPECT_EQ(answered[0].value, 0);
    EXPECT_EQ(answered[1].what, "OnApplicationFocus");
    EXPECT_EQ(answered[1].value, 1);
    EXPECT_GT(answered[1].frame, answered[0].frame);
    EXPECT_EQ(answered[2].what, "authenticated");
    EXPECT_EQ(answered[2].value, 1);
    EXPECT_GT(answered[2].frame, answered[1].frame) << "the answer comes in a later frame than the focus";
    EXPECT_NE(signedIn.out.find("\nuser T:1 Tester\n"), std::string::npos) << signedIn.out;
}

// ---- The shell's application around the run ----

// The process entry's and the controller's lines around the engine's, in the
// shell's order, with OpenGL ES 3 chosen from the build settings.
TEST_F(HeadlessPlayerTest, TheShellsLifeCycleLinesComeInOrderAroundTheRun)
{
    const ProcessResult result = Run({"--bundle", KORVA_SAMPLE_BUNDLE, "--frames", "120", "--dt", "0.02", "--gfx", "gles"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    // An empty line before the module line (the engine's memory note may come first).
    const size_t modules = result.out.find("\n-> registered mono modules 0x");
    ASSERT_NE(modules, std::string::npos) << result.out;
    EXPECT_TRUE(modules == 0 || result.out[modules - 1] == '\n') << result.out;
    const std::vector<std::string> order = {
        "\n-> registered mono modules 0x",     "\n-> applicationDidFinishLaunching()\n",
        "\n-> applicationDidBecomeActive()\n", "\nGLES:     2\n",
        "\n-> applicationWillTerminate()\n",   "\nRan 120 frames; active scene 'Assets/Scenes/Level0.korva'"};
    size_t at = 0;
    for (const std::string& line : order)
    {
        const size_t found = result.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "'" << line << "' after byte " << at << "\n" << result.out;
        at = found + 1;
    }
    EXPECT_EQ(Occurrences(result.out, "-> applicationDidBecomeActive()"), 1u) << result.out;
}

// A resign at tick 40 and an activation at 70: the resign's one extra frame,
// no frame while inactive, the preferences written at both pauses.
TEST_F(HeadlessPlayerTest, AResignSuspendsTheFramesUntilTheActivationAfterOneExtraFrame)
{
    const std::string touches = m_Folder.Path() + "/resign.txt";
    WriteFileBytes(touches, "40 resign\n70 activate\n");
    const std::string preferences = m_Folder.Path() + "/resign-preferences";
    const std::string documents = m_Folder.Path() + "/resign-documents";
    std::filesystem::create_directories(preferences);
    std::filesystem::create_directories(documents);
    const ProcessResult result = RunProcessWithAppFolders(
        {KORVA_PLAYER_PATH, "--gfx", "none", "--bundle", KORVA_SAMPLE_BUNDLE, "--frames", "120", "--dt", "0.02", "--touches", touches},
        m_Folder.Path() + "/resign-run", documents, preferences);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    const size_t resign = result.out.find("-> applicationWillResignActive()\n");
    const size_t active = result.out.find("-> applicationDidBecomeActive()\n", resign);
    ASSERT_NE(resign, std::string::npos) << result.out;
    ASSERT_NE(active, std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Ran 91 frames; active scene 'Assets/Scenes/Level0.korva'", active), std::string::npos) << result.out;
    // The sample stores no preference of its own: the file comes from the pauses.
    EXPECT_EQ(ReadWholeFileText(preferences + "/UserDefaults.prefs"), "KorvaUserDefaults 2\n");

    // Without the events the file is never written.
    const std::string untouched = m_Folder.Path() + "/plain-preferences";
    std::filesystem::create_directories(untouched);
    const ProcessResult plain =
        RunProcessWithAppFolders({KORVA_PLAYER_PATH, "--gfx", "none", "--bundle", KORVA_SAMPLE_BUNDLE, "--frames", "20", "--dt", "0.02"},
                                 m_Folder.Path() + "/plain-run", documents, untouched);
    EXPECT_EQ(plain.exitCode, 0) << plain.out << plain.err;
    EXPECT_FALSE(std::filesystem::exists(untouched + "/UserDefaults.prefs"));
}

// The four start-up failures: their text after three spaces and exit code 1.
TEST_F(HeadlessPlayerTest, TheFourStartFailuresPrintTheirTextAfterThreeSpacesAndExitOne)
{
    struct Case
    {
        const char* name;
        void (*spoil)(const std::string& data);
        std::vector<std::string> environment;
        const char* text;
    };
    const Case cases[] = {
        {"no-metadata",
         [](const std::string& data) { std::remove((data + "/Managed/Metadata/global-metadata.dat").c_str()); },
         {},
         "   TARVIC intialization failed\n"},
        {"no-managers",
         [](const std::string& data) { std::remove((data + "/globalgamemanagers").c_str()); },
         {},
         "   engine intialization failed\n"},
        {"no-driver", nullptr, {"LIBGL_DRIVERS_PATH=/nonexistent"}, "   gfx device intialization failed\n"},
        {"no-preload-data",
         [](const std::string& data) { std::remove((data + "/globalgamemanagers.assets").c_str()); },
         {},
         "   gfx intialization failed\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string bundle = Build(std::string("fail-") + c.name);
        if (c.spoil != nullptr)
            c.spoil(bundle + "/Data");
        std::vector<std::string> command = {"/usr/bin/env"};
        command.insert(command.end(), c.environment.begin(), c.environment.end());
        command.insert(command.end(), {KORVA_PLAYER_PATH, "--bundle", bundle, "--frames", "3"});
        const ProcessResult result = RunProcess(command, m_Folder.Path() + "/" + c.name);
        EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
        EXPECT_NE(result.out.find(c.text), std::string::npos) << result.out;
        EXPECT_EQ(result.out.find("-> applicationWillTerminate()"), std::string::npos) << result.out;
    }
}

// Test.PauseProbe hears the life cycle once each and in the shell's order:
// focus lost at the resign, the pause in the resign's extra frame (slot 28),
// focus back at the activation, the resume in the first frame after it.
TEST_F(FieldProbeTest, ThePauseProbeHearsFocusAndPauseOnceEachInTheShellsOrder)
{
    const std::string bundle = BuildProbe("pause", KORVA_PLAY_MANAGED, false, false, KORVA_PAUSE_DESCRIPTION);
    const ProcessResult result =
        RunPlay({"--bundle", bundle, "--frames", "120", "--dt", "0.02", "--touch", "40 resign", "--touch", "70 activate"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    std::vector<std::string> heard;
    for (const std::string& line : LinesBeforeTheSummary(result.out))
    {
        if (line.rfind("OnApplication", 0) == 0)
            heard.push_back(line);
    }
    // The first activation's focus comes with the engine's start, before the resign.
    const std::vector<std::string> expected = {"OnApplicationFocus True", "OnApplicationFocus False", "OnApplicationPause True",
                                               "OnApplicationFocus True", "OnApplicationPause False"};
    EXPECT_EQ(heard, expected) << result.out;
    EXPECT_NE(result.out.find("Ran 91 frames"), std::string::npos) << result.out;
}

namespace
{
// The network probe's lines of a run, in order: those the frames heard, then
// those of the shutdown (from the shell's last line on); the network views the
// run ended with; and the instantiations' time stamps.
struct NetworkProbeRun
{
    std::vector<std::string> running;
    std::vector<std::string> shutdown;
    std::vector<std::string> views;
    std::vector<long long> milliseconds;
};

NetworkProbeRun NetworkProbeLines(const std::string& output)
{
    NetworkProbeRun run;
    std::vector<std::string>* lines = &run.running;
    std::istringstream in(output);
    const std::string stamp = "OnNetworkInstantiate milliseconds ";
    for (std::string line; std::getline(in, line);)
    {
        if (line == "-> applicationWillTerminate()")
            lines = &run.shutdown;
        else if (line.rfind(stamp, 0) == 0)
            run.milliseconds.push_back(std::atoll(line.c_str() + stamp.size()));
        else if (line.rfind("view ", 0) == 0)
            run.views.push_back(line);
        else if (line.rfind("On", 0) == 0 || line.rfind("player index ", 0) == 0 || line.rfind("server ", 0) == 0 ||
                 line.rfind("Network instantiated ", 0) == 0 || line == "Network buffer cleared")
            lines->push_back(line);
    }
    return run;
}
} // namespace

// A server process and three client processes on 127.0.0.1, each with the
// network probe: the first client connects as player 1, receives the
// server's instantiation of the prefab as it happens, reads the server
// player's address and port and quits; the second joins as player 2, receives
// the instantiation from the server's buffer and hears the server quit; the
// server then empties its buffer, so the third, player 3, receives nothing. A
// quitting peer's own disconnect tells its scripts too.
TEST_F(FieldProbeTest, NetworkManagerServerAndClientProcessesConnectInstantiateAndHearEachOtherLeave)
{
    const std::string bundle = BuildProbe("network", KORVA_PLAY_MANAGED, false, false, KORVA_NETWORK_DESCRIPTION);
    const std::string scratch = m_Folder.Path() + "/network-";
    // Wall-clock runs: the server outlives the first and third clients and the
    // second's connection, the second client outlives the server.
    const StartedProcess server = StartProcess(
        PlayCommand({"--bundle", bundle, "--seconds", "18", "--net-server", "0", "--net-instantiate", "Ball", "--net-clear-buffer", "2"}),
        scratch + "server");
    const std::string listening = WaitForOutputLine(server, "Network server listening on port ", 60);
    ASSERT_FALSE(listening.empty()) << WaitForProcessWithin(server, 1).out;
    const std::string port = listening.substr(listening.rfind(' ') + 1);
    ASSERT_GT(std::atoi(port.c_str()), 0) << listening;
    const std::string address = "127.0.0.1:" + port;

    const ProcessResult first = WaitForProcessWithin(
        StartProcess(PlayCommand({"--bundle", bundle, "--seconds", "3", "--net-connect", address}), scratch + "first"), 60);
    const StartedProcess second =
        StartProcess(PlayCommand({"--bundle", bundle, "--seconds", "16", "--net-connect", address}), scratch + "second");
    // Once the second is connected the server has sent it the buffer and emptied it.
    EXPECT_FALSE(WaitForOutputLine(second, "OnConnectedToServer", 60).empty());
    const ProcessResult third = WaitForProcessWithin(
        StartProcess(PlayCommand({"--bundle", bundle, "--seconds", "2", "--net-connect", address}), scratch + "third"), 60);
    const ProcessResult served = WaitForProcessWithin(server, 60);
    const ProcessResult joined = WaitForProcessWithin(second, 60);

    // The clone at the sent pose, its views holding the server's IDs.
    const std::vector<std::string> clone = {"view Ball(Clone) AllocatedID: 1 at 1 2 3 turned 0 0.6 0 0.8",
                                            "view Core AllocatedID: 2 at 1 3 3 turned 0 0.6 0 0.8"};
    const std::vector<std::string> ownDisconnect = {"OnDisconnectedFromServer 19"};
    const auto connected = [&port](int player)
    {
        return std::vector<std::string>{"OnConnectedToServer", "player index " + std::to_string(player), "server address 127.0.0.1",
                                        "server port " + port};
    };
    EXPECT_EQ(first.exitCode, 0) << first.out << first.err;
    const NetworkProbeRun firstRun = NetworkProbeLines(first.out);
    std::vector<std::string> firstExpected = connected(1);
    firstExpected.push_back("OnNetworkInstantiate sender 0");
    EXPECT_EQ(firstRun.running, firstExpected) << first.out;
    EXPECT_EQ(firstRun.shutdown, ownDisconnect) << first.out;
    EXPECT_EQ(firstRun.views, clone) << first.out;

    EXPECT_EQ(served.exitCode, 0) << served.out << served.err;
    const NetworkProbeRun serverRun = NetworkProbeLines(served.out);
    const std::vector<std::string> serverExpected = {"OnPlayerConnected 1",    "OnNetworkInstantiate sender 0", "Network instantiated Ball",
                                                     "OnPlayerDisconnected 1", "OnPlayerConnected 2",           "Network buffer cleared",
                                                     "OnPlayerConnected 3",    "OnPlayerDisconnected 3"};
    EXPECT_EQ(serverRun.running, serverExpected) << served.out;
    EXPECT_EQ(serverRun.shutdown, ownDisconnect) << served.out;
    EXPECT_EQ(serverRun.views, clone) << served.out;

    // The server's notice, heard while the second client still runs; its own
    // disconnect at the end finds no connection.
    EXPECT_EQ(joined.exitCode, 0) << joined.out << joined.err;
    const NetworkProbeRun secondRun = NetworkProbeLines(joined.out);
    std::vector<std::string> secondExpected = connected(2);
    secondExpected.push_back("OnNetworkInstantiate sender 0");
    secondExpected.push_back("OnDisconnectedFromServer 19");
    EXPECT_EQ(secondRun.running, secondExpected) << joined.out;
    EXPECT_EQ(secondRun.shutdown, std::vector<std::string>{}) << joined.out;
    EXPECT_EQ(secondRun.views, clone) << joined.out;

    EXPECT_EQ(third.exitCode, 0) << third.out << third.err;
    const NetworkProbeRun thirdRun = NetworkProbeLines(third.out);
    EXPECT_EQ(thirdRun.running, connected(3)) << third.out;
    EXPECT_EQ(thirdRun.shutdown, ownDisconnect) << third.out;
    EXPECT_EQ(thirdRun.views, std::vector<std::string>{}) << third.out;

    // Each instantiation's time stamp, in the receiver's clock.
    for (const NetworkProbeRun* run : {&serverRun, &firstRun, &secondRun})
    {
        ASSERT_EQ(run->milliseconds.size(), 1u);
        EXPECT_GT(run->milliseconds[0], 0);
    }
}

// Remote calls between a server and two client processes: the sending
// client's call in mode 1 runs in both scripts of the object on the server and
// on the other client, with equal arguments; its call for one target is
// forwarded once by the server without running there; a method with a double
// parameter never runs.
TEST_F(FieldProbeTest, NetworkPlayRemoteCallsRunOnTheServerAndTheOtherClient)
{
    const std::string bundle = BuildProbe("network-calls", KORVA_PLAY_MANAGED, false, false, KORVA_NETWORK_CALLS_DESCRIPTION);
    const std::string scratch = m_Folder.Path() + "/calls-";
    const StartedProcess server =
        StartProcess(PlayCommand({"--bundle", bundle, "--seconds", "9", "--net-server", "0"}), scratch + "server");
    const std::string listening = WaitForOutputLine(server, "Network server listening on port ", 60);
    ASSERT_FALSE(listening.empty()) << WaitForProcessWithin(server, 1).out;
    const std::string address = "127.0.0.1:" + listening.substr(listening.rfind(' ') + 1);
    const StartedProcess receiver =
        StartProcess(PlayCommand({"--bundle", bundle, "--seconds", "7", "--net-connect", address}), scratch + "receiver");
    ASSERT_FALSE(WaitForOutputLine(receiver, "OnConnectedToServer", 60).empty()) << WaitForProcessWithin(receiver, 1).out;
    const ProcessResult sender =
        WaitForProcessWithin(StartProcess(PlayCommand({"--bundle", bundle, "--seconds", "2", "--net-connect", address, "--net-rpc",
                                                       "Hit:1:int=7,string=hello,vector3=1/2.5/-3", "--net-rpc",
                                                       "Hit:3@1:int=8,string=only,vector3=4/5/6", "--net-rpc", "TakeDouble:1:float=2.5"}),
                                          scratch + "sender"),
                             60);
    const ProcessResult served = WaitForProcessWithin(server, 60);
    const ProcessResult received = WaitForProcessWithin(receiver, 60);

    // "<label> Hit ..." lines with their time stamps cut off, and the stamps.
    struct Calls
    {
        std::vector<std::string> lines;
        std::vector<std::string> stamps;
    };
    const auto calls = [](const std::string& output)
    {
        Calls found;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
        {
            if (line.rfind("first ", 0) != 0 && line.rfind("second ", 0) != 0)
                continue;
            const size_t stamp = line.find(" ms ");
            found.lines.push_back(line.substr(0, stamp));
            found.stamps.push_back(stamp == std::string::npos ? std::string() : line.substr(stamp + 4));
        }
        return found;
    };
    const std::string mismatch =
        "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. 'TakeDouble' of 'RpcProbe'.";

    EXPECT_EQ(sender.exitCode, 0) << sender.out << sender.err;
    EXPECT_EQ(LinesStartingWith(LinesBeforeTheSummary(sender.out), {"Network sent "}),
              (std::vector<std::string>{"Network sent Hit", "Network sent Hit", "Network sent TakeDouble"}))
        << sender.out;
    EXPECT_TRUE(calls(sender.out).lines.empty()) << sender.out;

    EXPECT_EQ(served.exitCode, 0) << served.out << served.err;
    const Calls onServer = calls(served.out);
    EXPECT_EQ(onServer.lines, (std::vector<std::string>{"first Hit 7 hello 1,2.5,-3 sender 2", "second Hit 7 hello 1,2.5,-3 sender 2"}))
        << served.out;
    ASSERT_EQ(onServer.stamps.size(), 2u);
    EXPECT_EQ(onServer.stamps[0], onServer.stamps[1]);
    EXPECT_NE((served.out + served.err).find(mismatch), std::string::npos) << served.out;

    EXPECT_EQ(received.exitCode, 0) << received.out << received.err;
    const Calls onReceiver = calls(received.out);
    EXPECT_EQ(onReceiver.lines, (std::vector<std::string>{"first Hit 7 hello 1,2.5,-3 sender 0", "second Hit 7 hello 1,2.5,-3 sender 0",
                                                          "first Hit 8 only 4,5,6 sender 0", "second Hit 8 only 4,5,6 sender 0"}))
        << received.out;
    ASSERT_EQ(onReceiver.stamps.size(), 4u);
    EXPECT_EQ(onReceiver.stamps[0], onReceiver.stamps[1]);
    EXPECT_EQ(onReceiver.stamps[2], onReceiver.stamps[3]);
    EXPECT_NE((received.out + received.err).find(mismatch), std::string::npos) << received.out;
}

// State synchronization between a server and a client process: the server
// moves two objects along x every frame; Mover1's view sends reliable
// delta-compressed states, in which each unchanged value of the transform
// costs one bit, Mover2's unreliable sequenced ones without changed bits. The
// client takes in every state the server sent, in order, at the sent
// positions.
TEST_F(FieldProbeTest, NetworkPlayStateFollowsTheServersObjectsOnTheClient)
{
    const std::string bundle = BuildProbe("network-state", KORVA_PLAY_MANAGED, false, false, KORVA_NETWORK_STATE_DESCRIPTION);
    const std::string scratch = m_Folder.Path() + "/state-";
    const StartedProcess server = StartProcess(PlayCommand({"--bundle", bundle, "--seconds", "5", "--net-server", "0", "--net-move",
                                                            "Mover1", "--net-move", "Mover2", "--net-trace-state"}),
                                               scratch + "server");
    const std::string listening = WaitForOutputLine(server, "Network server listening on port ", 60);
    ASSERT_FALSE(listening.empty()) << WaitForProcessWithin(server, 1).out;
    const std::string address = "127.0.0.1:" + listening.substr(listening.rfind(' ') + 1);
    const ProcessResult client = WaitForProcessWithin(
        StartProcess(PlayCommand({"--bundle", bundle, "--seconds", "2", "--net-connect", address, "--net-trace-state"}),
                     scratch + "client"),
        60);
    const ProcessResult served = WaitForProcessWithin(server, 60);
    ASSERT_EQ(client.exitCode, 0) << client.out << client.err;
    ASSERT_EQ(served.exitCode, 0) << served.out << served.err;

    // Per object: the kinds, sizes and reliabilities sent, and the positions.
    struct States
    {
        std::vector<std::string> kinds;
        std::vector<int> bits;
        std::vector<std::string> reliabilities;
        std::vector<std::string> positions;
    };
    const auto states = [](const std::string& output, const std::string& prefix, const std::string& object)
    {
        States found;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
        {
            if (line.rfind(prefix + object + " ", 0) != 0)
                continue;
            std::istringstream words(line.substr(prefix.size() + object.size() + 1));
            std::string kind, word;
            words >> kind;
            found.kinds.push_back(kind);
            if (prefix == "state sent ")
            {
                int bits = 0;
                std::string reliability;
                words >> bits >> word >> reliability;
                found.bits.push_back(bits);
                found.reliabilities.push_back(reliability);
            }
            const size_t at = line.find(" at ");
            found.positions.push_back(at == std::string::npos ? std::string() : line.substr(at + 4));
        }
        return found;
    };
    const States sent1 = states(served.out, "state sent ", "Mover1");
    const States sent2 = states(served.out, "state sent ", "Mover2");
    ASSERT_GE(sent1.kinds.size(), 4u) << served.out;
    ASSERT_GE(sent2.kinds.size(), 4u) << served.out;
    for (const States* sent : {&sent1, &sent2})
    {
        EXPECT_EQ(sent->kinds[0], "initial");
        EXPECT_EQ(sent->reliabilities[0], "reliable");
        for (size_t i = 1; i < sent->kinds.size(); ++i)
        {
            EXPECT_EQ(sent->kinds[i], "update") << i;
            EXPECT_EQ(sent->bits[i], sent->bits[1]) << i;
        }
    }
    for (size_t i = 1; i < sent1.kinds.size(); ++i)
        EXPECT_EQ(sent1.reliabilities[i], "reliable") << i;
    for (size_t i = 1; i < sent2.kinds.size(); ++i)
        EXPECT_EQ(sent2.reliabilities[i], "unreliable") << i;
    // Each update moves x only: Mover2 sends the ten floats of position,
    // rotation and scale (320 bits); Mover1 sends x with its changed bit and
    // one bit for each of the nine unchanged values (42 bits).
    EXPECT_EQ(sent2.bits[1] - sent1.bits[1], 320 - 42);
    EXPECT_EQ(sent2.bits[0], sent2.bits[1]);

    // The client took in the states in the order sent, at the sent positions,
    // until it quit.
    for (const auto& [object, sent] : {std::pair{"Mover1", &sent1}, std::pair{"Mover2", &sent2}})
    {
        const States received = states(client.out, "state received ", object);
        ASSERT_GE(received.positions.size(), 3u) << client.out;
        ASSERT_LE(received.positions.size(), sent->positions.size());
        EXPECT_EQ(received.positions,
                  std::vector<std::string>(sent->positions.begin(), sent->positions.begin() + received.positions.size()))
            << object;
        EXPECT_EQ(received.kinds[0], "initial");
    }
}

// A script's Application.OpenURL reaches the shell's page, which logs the URL
// and opens nothing on this system.
TEST_F(FieldProbeTest, TheOpenURLProbeLogsTheURLItOpens)
{
    const std::string bundle = BuildProbe("open-url", KORVA_PLAY_MANAGED, false, false, KORVA_OPEN_URL_DESCRIPTION);
    const ProcessResult result = RunPlay({"--bundle", bundle, "--frames", "2"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    const std::vector<std::string> lines = LinesBeforeTheSummary(result.out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "OpenURL: https://example.invalid/x"), 1) << result.out;
}

// A label set on three frames keeps one laid-out text in the cache until it
// has been idle past the expiry; a scene load empties the cache at once. The
// probe's lines equal Tests/Data/text-mesh-expected.txt.
TEST_F(FieldProbeTest, TheTextMeshProbesLayoutExpiresWhenIdleAndASceneLoadFlushesTheCache)
{
    const std::string bundle = BuildProbe("text-mesh", KORVA_PLAY_MANAGED, false, false, KORVA_TEXT_MESH_DESCRIPTION);
    const ProcessResult result = RunPlay({"--bundle", bundle, "--frames", "12"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(LinesStartingWith(LinesBeforeTheSummary(result.out), {"entries "}), ReadExpectedLines(KORVA_TEXT_MESH_EXPECTED))
        << result.out;
}

// A managed text generator populated on the built-in font: an empty text,
// best fit, two anchors with two pivots and a measured overflow; and a static
// font korva-data drew asked for size 20, which the managed generator resets
// to the font's own with a warning before the engine sees it. The printed
// records equal Tests/Data/text-generator-expected.txt.
TEST_F(FieldProbeTest, TheTextGeneratorProbePrintsTheRecordsOfItsCases)
{
    const std::string bundle = BuildProbe("text-generator", KORVA_PLAY_MANAGED, false, false, KORVA_TEXT_GENERATOR_DESCRIPTION);
    const ProcessResult result = RunPlay({"--bundle", bundle, "--frames", "2"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    const std::vector<std::string> cases = {"empty ",    "best-fit ",  "upper-right-",     "lower-centre-",
                                            "overflow ", "static-20 ", "The font 'Static'"};
    EXPECT_EQ(LinesStartingWith(LinesBeforeTheSummary(result.out), cases), ReadExpectedLines(KORVA_TEXT_GENERATOR_EXPECTED)) << result.out;
}

// The quality level the player starts on, as a script reads it: the data's
// current level (2 of three) with empty preferences, the preference's level,
// a preference past the last level clamped to it; and six built-in levels
// whose data names level 7 start on level 5 ("Fantastic": anti-aliasing 2,
// shadows to 150).
TEST_F(FieldProbeTest, TheQualityProbeSaysTheLevelTheDataAndPreferencesChoose)
{
    struct Case
    {
        const char* description;
        const char* preferences;
        const char* expected;
    };
    const Case cases[] = {
        {KORVA_QUALITY_DESCRIPTION, nullptr, "quality 4 30"},
        {KORVA_QUALITY_DESCRIPTION, "KorvaUserDefaults 2\ni KorvaGraphicsQuality\t1\n", "quality 2 20"},
        {KORVA_QUALITY_DESCRIPTION, "KorvaUserDefaults 2\ni KorvaGraphicsQuality\t9\n", "quality 4 30"},
        {KORVA_QUALITY_SIX_DESCRIPTION, nullptr, "quality 2 150"},
    };
    int run = 0;
    for (const Case& c : cases)
    {
        const std::string bundle = BuildProbe("quality-" + std::to_string(run++), KORVA_PLAY_MANAGED, false, false, c.description);
        const RunFolders folders = NewRunFolders("quality");
        if (c.preferences != nullptr)
            WriteFileBytes(folders.preferences + "/UserDefaults.prefs", c.preferences);
        const ProcessResult result = RunPlayIn(folders, {"--bundle", bundle, "--frames", "1"});
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_EQ(LinesStartingWith(LinesBeforeTheSummary(result.out), {"quality "}), std::vector<std::string>{c.expected})
            << c.expected << "\n"
            << result.out << result.err;
    }
}

// A script builds a playable graph through the managed API: the counts and
// weights it reads back, the two refusals the director logs, and a destroyed
// mixer's handle that reads as invalid.
TEST_F(FieldProbeTest, TheGraphProbeBuildsAPlayableGraph)
{
    const std::string bundle = BuildProbe("playables", KORVA_PLAY_MANAGED, false, false, KORVA_PLAYABLES_DESCRIPTION);
    const ProcessResult result = RunPlay({"--bundle", bundle, "--frames", "3", "--fake", "log"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    const std::vector<std::string> lines = LinesBeforeTheSummary(result.out);
    const std::vector<std::string> expected = {
        "connect 1",
        "inputs 1",
        "outputs 1",
        "weight 1",
        "weight 0.5",
        "weight past the inputs 0",
        "Cannot connect output 0, it is already connected, the tree topology will be invalid. Disconnect it first",
        "second target 0",
        "Attempt to disconnect invalid input (3)",
        "valid 0",
    };
    // In this order; the log entries' own lines come between them.
    auto at = lines.begin();
    for (const std::string& line : expected)
    {
        at = std::find(at, lines.end(), line);
        ASSERT_NE(at, lines.end()) << line << "\n" << result.out;
    }
}

// The build settings' graphics APIs choose the device: OpenGL ES 3 by
// default, OpenGL ES 2 when listed first, nothing for Metal alone (its
// framework is not on this system).
TEST_F(HeadlessPlayerTest, TheBuildSettingsGraphicsAPIsChooseTheRenderingAPI)
{
    const struct
    {
        const char* name;
        const char* line;
        int exitCode;
        const char* text;
    } cases[] = {
        {"apis-default", "", 0, "\nGLES:     2\n"},
        {"apis-es2", "graphicsAPIs 8 11\n", 0, "Context level  <OpenGL ES 2.0>"},
        {"apis-metal", "graphicsAPIs 16\n", 1, "   gfx device intialization failed\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ProcessResult result = Run({"--bundle", Build(c.name, c.line), "--frames", "2", "--gfx", "gles"});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
        EXPECT_NE(result.out.find(c.text), std::string::npos) << result.out;
    }
    DataDescription description;
    std::string error;
    EXPECT_FALSE(ParseDataDescription("graphicsAPIs 11 es3\n", "apis.txt", description, error));
    EXPECT_EQ(error, "apis.txt:1: expected a graphics API number, found 'es3'");
}

// --audio-out: the kit's WAV driver on the stepped frame clock, as long as the
// run; disabled audio reaches no kit and writes nothing; an output that cannot
// open falls back to the null output.
TEST_F(HeadlessPlayerTest, TheAudioOutputIsAWavOfTheRunsLength)
{
    const std::string settings = "set AudioManager m_SampleRate 48000\nset AudioManager m_DSPBufferSize 480\n";
    const std::string bundle = Build("audio", settings);
    const std::string wav = m_Folder.Path() + "/run.wav";
    const ProcessResult result = Run({"--bundle", bundle, "--frames", "120", "--dt", "0.02", "--audio-out", wav});
    ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
    std::ifstream file(wav, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 44u);
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    uint32_t dataBytes = 0;
    std::memcpy(&channels, bytes.data() + 22, 2);
    std::memcpy(&rate, bytes.data() + 24, 4);
    std::memcpy(&bits, bytes.data() + 34, 2);
    std::memcpy(&dataBytes, bytes.data() + 40, 4);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 48000u);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(dataBytes, 115200u * 4);
    EXPECT_EQ(bytes.size(), 44u + 115200u * 4);
    EXPECT_EQ(bytes.find_first_not_of('\0', 44), std::string::npos) << "nothing plays yet";

    const std::string disabled = Build("silent", settings + "set AudioManager m_DisableAudio true\n");
    const std::string none = m_Folder.Path() + "/none.wav";
    const ProcessResult off = Run({"--bundle", disabled, "--frames", "5", "--dt", "0.02", "--audio-out", none});
    EXPECT_EQ(off.exitCode, 0) << off.out << off.err;
    EXPECT_FALSE(PathExists(none));

    const ProcessResult folder = Run({"--bundle", bundle, "--frames", "5", "--dt", "0.02", "--audio-out", m_Folder.Path()});
    EXPECT_EQ(folder.exitCode, 0) << folder.out << folder.err;
    EXPECT_NE(folder.out.find("FMOD failed to initialize the output device, attempting to initialize the null output."), std::string::npos)
        << folder.out;

    EXPECT_EQ(Run({"--bundle", bundle, "--audio-out"}).exitCode, 2);
}

// ---- The game's analytics through the cloud services ----

namespace
{
// The event types and custom names of every events POST, in arrival order.
std::vector<std::string> EventNames(const std::vector<LoopbackRequest>& requests)
{
    std::vector<std::string> names;
    for (const LoopbackRequest& request : requests)
    {
        if (request.path != "/v1/events")
            continue;
        const std::string& body = request.body;
        for (size_t at = body.find("{\"type\":\""); at != std::string::npos; at = body.find("{\"type\":\"", at + 1))
        {
            const size_t start = at + 9;
            std::string name = body.substr(start, body.find('"', start) - start);
            if (name == "custom")
            {
                const size_t named = body.find("\"name\":\"", start) + 8;
                name = body.substr(named, body.find('"', named) - named);
                if (name == "korva.sceneLoad")
                {
                    const size_t level = body.find("\"level_name\":\"", named) + 14;
                    name += " " + body.substr(level, body.find('"', level) - level);
                }
            }
            names.push_back(name);
        }
    }
    return names;
}

size_t CountPath(const std::vector<LoopbackRequest>& requests, const std::string& method, const std::string& path)
{
    return static_cast<size_t>(std::count_if(requests.begin(), requests.end(),
                                             [&](const LoopbackRequest& request)
                                             { return request.method == method && request.path == path; }));
}

// True when every name of wanted comes in names in that order.
bool InOrder(const std::vector<std::string>& names, const std::vector<std::string>& wanted)
{
    size_t next = 0;
    for (const std::string& name : names)
        if (next < wanted.size() && name == wanted[next])
            ++next;
    return next == wanted.size();
}

// An events body split at its events array: the header part up to and with
// the array's opening bracket, and the events between the brackets.
bool SplitEventsBody(const std::string& body, std::string& head, std::string& events)
{
    constexpr std::string_view kOpen = "\"events\":[";
    const size_t open = body.find(kOpen);
    if (open == std::string::npos || body.size() < open + kOpen.size() + 2 || body.compare(body.size() - 2, 2, "]}") != 0)
        return false;
    head = body.substr(0, open + kOpen.size());
    events = body.substr(open + kOpen.size(), body.size() - 2 - open - kOpen.size());
    return true;
}

// The events' blocks in the form the goldens hold: how many events one block
// carries depends on when the dispatcher sends, a race between the loopback's
// answers and the frames. Each block is checked against its own headers (its
// hash, event count and length), which are then written as words ("HASH",
// "COUNT", "LENGTH"), and a block of the same headers and session as the one
// before is joined to it, its events after the earlier ones.
std::vector<LoopbackRequest> JoinEventBlocks(const std::vector<LoopbackRequest>& requests)
{
    std::vector<LoopbackRequest> joined;
    std::string lastHead;
    for (LoopbackRequest request : requests)
    {
        std::string head, events;
        if (request.path != "/v1/events" || !SplitEventsBody(request.body, head, events))
        {
            joined.push_back(std::move(request));
            lastHead.clear();
            continue;
        }
        Hash128 hash;
        SpookyHash::Hash128(request.body.data(), request.body.size(), &hash.u64[0], &hash.u64[1]);
        EXPECT_EQ(request.Header("data_block_id"), Hash128ToString(hash).c_str()) << request.body;
        EXPECT_EQ(request.Header("event_count"), std::to_string(EventNames({request}).size())) << request.body;
        EXPECT_EQ(request.Header("Content-Length"), std::to_string(request.body.size()));
        for (auto& [name, value] : request.headers)
        {
            if (name == "data_block_id")
                value = "HASH";
            else if (name == "event_count")
                value = "COUNT";
            else if (name == "Content-Length")
                value = "LENGTH";
        }
        if (!joined.empty() && !lastHead.empty() && head == lastHead && joined.back().headers == request.headers)
        {
            std::string& body = joined.back().body;
            body.insert(body.size() - 2, "," + events);
            continue;
        }
        lastHead = head;
        joined.push_back(std::move(request));
    }
    return joined;
}

// A recorder's log as the goldens hold it: the requests by path, each path's
// in arrival order (the hardware form, the configuration and the events come
// from different threads), as the recorder writes them with an empty line
// after each, the events' blocks joined as above. Two more things change run
// to run and are written as words: the server's port ("PORT") and the
// "continuous_request" count ("N"), which says whether the dispatcher was
// still sending the last block when the next session closed.
std::string GoldenLog(std::vector<LoopbackRequest> requests, const std::string& url)
{
    std::stable_sort(requests.begin(), requests.end(), [](const LoopbackRequest& a, const LoopbackRequest& b) { return a.path < b.path; });
    for (LoopbackRequest& request : requests)
        for (auto& [name, value] : request.headers)
            if (name == "continuous_request")
                value = "N";
    std::string text;
    for (const LoopbackRequest& request : JoinEventBlocks(requests))
        text += FormatRecordedRequest(request) + "\n\n";
    const std::string host = url.substr(url.find("://") + 3);
    const std::string port = host.substr(host.rfind(':') + 1);
    const std::string portless = host.substr(0, host.size() - port.size()) + "PORT";
    for (size_t at = text.find(host); at != std::string::npos; at = text.find(host, at + portless.size()))
        text.replace(at, host.size(), portless);
    return text;
}

// The log against its golden in Tests/Golden, line by line; with
// KORVA_UPDATE_GOLDEN set the golden is rewritten instead, for review.
void ExpectGoldenLog(const std::string& log, const std::string& name)
{
    const std::string path = std::string(KORVA_PLAYER_GOLDEN_DIR) + "/" + name;
    if (std::getenv("KORVA_UPDATE_GOLDEN") != nullptr)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << log;
        return;
    }
    const std::string golden = ReadWholeFileText(path);
    if (log == golden)
        return;
    // The run's log beside the build for a diff against the golden.
    std::filesystem::create_directories(KORVA_PLAYER_GOLDEN_FAILURE_DIR);
    const std::string failed = std::string(KORVA_PLAYER_GOLDEN_FAILURE_DIR) + "/" + name;
    std::ofstream(failed, std::ios::binary | std::ios::trunc) << log;
    std::istringstream got(log), want(golden);
    std::string a, b;
    int line = 1;
    while (std::getline(want, b) && std::getline(got, a) && a == b)
        ++line;
    ADD_FAILURE() << name << " differs from its golden from line " << line << " (golden: '" << b << "', run: '" << a
                  << "'); the run's log is " << failed;
}
} // namespace

// The Levels bundle's run with the cloud services on: the hardware form, the
// configuration's GET and the game's events reach the loopback recorder, each
// events body under its hash; a second run an hour later sends the stored
// ETag (answered 304), the first run's archived end and a new session without
// the install events; without --cloud-url nothing is sent or stored.
TEST_F(FieldProbeTest, TheLevelsBundlesEventsReachTheLoopbackServerAndASecondRunSendsWhatTheFirstArchived)
{
    const std::string bundle = BuildProbe("levels", KORVA_PLAY_MANAGED, false, false, KORVA_LEVELS_DESCRIPTION);
    const RunFolders folders = NewRunFolders("cloud");
    LoopbackServerSettings settings;
    // The bundle's product identifier is all zeros and it has no cloud project.
    settings.applicationKey = "local.00000000000000000000000000000000";
    settings.configuration = R"({"connect":{"session":{"grouping":{"max_timeout_in_sec":1,"max_num_in_group":30}}}})";
    // The run's identifiers, fixed: the cloud user id and the vendor identifier.
    const auto preset = [](const RunFolders& where)
    {
        std::ofstream(where.preferences + "/UserDefaults.prefs", std::ios::binary)
            << "KorvaUserDefaults 2\n* korva.cloud_userid\t5e1f0c2a9b7d4e3f8a6c1b2d3e4f5a6b\n";
        std::ofstream(where.preferences + "/VendorIdentifier", std::ios::binary) << "2B3C4D5E-6F70-4812-9A3B-4C5D6E7F8091\n";
    };
    std::string url;
    const auto run = [&](const std::string& log, const char* wallClock, bool cloud, const RunFolders& where, bool serverUp = true)
    {
        settings.logFolder = m_Folder.Path() + "/" + log;
        std::filesystem::create_directories(settings.logFolder);
        LoopbackRecorder recorder(settings);
        auto server = std::make_unique<LoopbackHttpServer>();
        recorder.Install(*server);
        url = server->URL("");
        // A stopped recorder: its port, closed.
        if (!serverUp)
            server.reset();
        std::vector<std::string> arguments = {"--bundle",       bundle,
                                              "--frames",       "1500",
                                              "--dt",           "0.02",
                                              "--touches",      KORVA_LEVELS_TOUCHES,
                                              "--fake",         "gamecenter,log,scenes,shortcuts",
                                              "--wall-clock",   wallClock,
                                              "--device-facts", "cpu=x86_64,cpucount=4,ram=4096"};
        if (cloud)
            arguments.insert(arguments.end(), {"--cloud-url", url});
        setenv("LANG", "C", 1);
        setenv("TZ", "UTC", 1);
        const ProcessResult result = RunPlayIn(where, arguments);
        EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
        EXPECT_EQ(result.out.find("analytics:"), std::string::npos) << "no fake prints the events";
        EXPECT_FALSE(recorder.WriteFailed());
        return server != nullptr ? server->GetRequests() : std::vector<LoopbackRequest>();
    };
    const std::string etag = ConfigurationETag(settings.configuration);
    const std::string service = folders.documents + "/Korva/" + settings.applicationKey + "/Analytics";

    preset(folders);
    const std::vector<LoopbackRequest> first = run("cloud-log1", "1700000000000", true, folders);
    ExpectGoldenLog(GoldenLog(first, url), "analytics-run1.txt");
    ASSERT_EQ(CountPath(first, "POST", "/HWStatsUpdate.cgi"), 1u);
    ASSERT_EQ(CountPath(first, "GET", "/" + settings.applicationKey + ".json"), 1u);
    for (const LoopbackRequest& request : first)
    {
        if (request.path == "/HWStatsUpdate.cgi")
        {
            EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
            for (const char* field : {"cpu=x86_64&", "&cpucount=4&", "&ram=4096&", "&korva=5.5.1p1&"})
                EXPECT_NE(request.body.find(field), std::string::npos) << field << " in " << request.body;
        }
        else if (request.method == "GET")
        {
            EXPECT_EQ(request.Header("platform"), "iPhonePlayer");
            EXPECT_EQ(request.Header("userid"), "5e1f0c2a9b7d4e3f8a6c1b2d3e4f5a6b");
            EXPECT_EQ(request.Header("X-Korva-Version"), "5.5.1p1");
            EXPECT_EQ(request.Header("If-None-Match"), "");
        }
        else
        {
            // Each block's hash is checked with the golden log's.
            EXPECT_EQ(request.path, "/v1/events");
            EXPECT_EQ(request.Header("Content-Type"), "application/json");
        }
    }
    const std::vector<std::string> names = EventNames(first);
    EXPECT_TRUE(InOrder(names, {"appStart", "appInstall", "deviceInfo", "korva.sceneLoad Title", "sceneLoadingTime", "korva.sceneLoad Menu",
                                "korva.sceneLoad Level1", "Level1_complete", "korva.sceneLoad Level2", "Level2_fail", "Level2_complete",
                                "korva.sceneLoad Level3", "Level3_complete"}))
        << ::testing::PrintToString(names);
    const std::string storedConfig = ReadWholeFileText(service + "/config");
    EXPECT_EQ(storedConfig, settings.configuration);

    // An hour later: the stored ETag, the first run's end, a new session.
    const std::vector<LoopbackRequest> second = run("cloud-log2", "1700003600000", true, folders);
    ExpectGoldenLog(GoldenLog(second, url), "analytics-run2.txt");
    EXPECT_EQ(CountPath(second, "POST", "/HWStatsUpdate.cgi"), 0u);
    ASSERT_EQ(CountPath(second, "GET", "/" + settings.applicationKey + ".json"), 1u);
    for (const LoopbackRequest& request : second)
        if (request.method == "GET")
        {
            EXPECT_EQ(request.Header("If-None-Match"), etag);
        }
    EXPECT_EQ(ReadWholeFileText(service + "/config"), storedConfig);
    const std::vector<std::string> later = EventNames(second);
    ASSERT_GE(later.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(later.begin(), later.begin() + 2), (std::vector<std::string>{"appRunning", "appStop"}));
    EXPECT_EQ(later[2], "appStart");
    EXPECT_EQ(std::count(later.begin(), later.end(), "appInstall"), 0);
    EXPECT_EQ(std::count(later.begin(), later.end(), "deviceInfo"), 0);

    // The recorder stopped for a whole run: the game plays as before and its
    // events stay archived; the next run delivers each of them once.
    const RunFolders offline = NewRunFolders("cloud-offline");
    EXPECT_TRUE(run("cloud-log4", "1700000000000", true, offline, false).empty());
    EXPECT_FALSE(std::filesystem::is_empty(offline.documents + "/Korva/" + settings.applicationKey + "/Analytics/ArchivedEvents"));
    const std::vector<LoopbackRequest> delivered = run("cloud-log5", "1700003600000", true, offline);
    const std::vector<std::string> all = EventNames(delivered);
    EXPECT_EQ(std::count(all.begin(), all.end(), "appInstall"), 1) << ::testing::PrintToString(all);
    EXPECT_EQ(std::count(all.begin(), all.end(), "deviceInfo"), 1);
    // With the first run's save this run completes no level: the archived
    // run's completion only.
    EXPECT_EQ(std::count(all.begin(), all.end(), "Level1_complete"), 1);
    std::vector<std::string> blocks;
    for (const LoopbackRequest& request : delivered)
        if (request.path == "/v1/events")
            blocks.push_back(request.Header("data_block_id"));
    std::sort(blocks.begin(), blocks.end());
    EXPECT_EQ(std::adjacent_find(blocks.begin(), blocks.end()), blocks.end()) << "a block delivered twice";

    // Without --cloud-url: nothing sent, no service folder.
    const RunFolders plain = NewRunFolders("no-cloud");
    const ProcessResult result = RunPlayIn(plain, {"--bundle", bundle, "--frames", "300", "--dt", "0.02", "--touches", KORVA_LEVELS_TOUCHES,
                                                   "--fake", "gamecenter,log,scenes,shortcuts"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_FALSE(PathExists(plain.documents + "/Korva"));
    EXPECT_EQ(result.out.find("analytics:"), std::string::npos);
    unsetenv("LANG");
    unsetenv("TZ");
}
