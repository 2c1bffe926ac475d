// korva-player run as a person runs it, on data our data tool builds: a normal
// run loose and packed, the start-up failures of wrong data with their texts
// and exit codes, a lost device, and the command line's usage errors.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/DataTool/DataTool.h"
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
        std::string summary;
        EXPECT_TRUE(BuildDataBundle(description, bundle, options, summary, error)) << error;
        return bundle;
    }

    ProcessResult Run(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command = {KORVA_PLAYER_PATH};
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

TEST_F(HeadlessPlayerTest, WithoutTheDefaultResourcesTheErrorShaderIsMissingAndTheRunGoesOn)
{
    const std::string bundle = Build("no-default-resources");
    ASSERT_EQ(std::remove((bundle + "/Data/korva default resources").c_str()), 0);
    const ProcessResult result = Run({"--bundle", bundle, "--frames", "5"});
    const std::string output = result.out + result.err;
    EXPECT_EQ(result.exitCode, 0) << output;
    EXPECT_EQ(Occurrences(output, kErrorShaderMissing), 1u) << output;
    EXPECT_LT(output.find("Initialize engine version: 5.5.1p1 ("), output.find(kErrorShaderMissing)) << output;
    EXPECT_NE(result.out.find(kSummary), std::string::npos) << output;
}

TEST_F(HeadlessPlayerTest, ALostDeviceSkipsEveryFrameAndTheRunStillSucceeds)
{
    const ProcessResult result = Run({"--bundle", Build("lost"), "--frames", "5", "--device-lost"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(Occurrences(result.out, "Skipped rendering frame because GfxDevice is in invalid state (device lost)"), 5u) << result.out;
    EXPECT_NE(result.out.find(kSummary), std::string::npos) << result.out;
}

TEST_F(HeadlessPlayerTest, BatchModeNeitherDrawsNorPresents)
{
    const ProcessResult result = Run({"--bundle", Build("batch"), "--frames", "5", "-batchmode"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("The null graphics device presented 0 frames"), std::string::npos) << result.out;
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

TEST_F(HeadlessPlayerTest, AnEmptySceneListStartsNothing)
{
    // A description without scenes builds build settings that list none.
    DataDescription description;
    std::string error;
    ASSERT_TRUE(ParseDataDescription("set PlayerSettings productName \"Empty\"\n", "empty.txt", description, error)) << error;
    std::string summary;
    const std::string bundle = m_Folder.Path() + "/empty";
    ASSERT_TRUE(BuildDataBundle(description, bundle, DataBuildOptions(), summary, error)) << error;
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
    for (const char* option : {"--bundle <folder>", "--frames N", "--seconds S", "--device-lost", "--help", "-batchmode", "Example:"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}
