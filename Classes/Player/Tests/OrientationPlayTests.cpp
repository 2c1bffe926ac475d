// The game's title scene turning on a 640 x 1136 portrait screen through
// korva-player-play: the device turned by the event script ("F orient 3")
// and the engine's requests of Test.OrientationProbe (Screen.orientation 4,
// 4 again, then 5). The test copies the game's title scene out of the game's
// description and adds the probe, which says the orientation the scripts
// read and whether the title's landscape set is shown; after the device's
// turn it loads the title again, so the game's OrientationLayout starts in
// landscape.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/EAGL/PNGImage.h"
#include "tools/DataTool/DataTool.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/TestSupport/Subprocess.h"

namespace
{
// The game's description up to its second scene, with the fixtures'
// assembly, automatic rotation and the probe at the end of the title.
std::string TitleWithProbe(bool reloadOnTurn, bool requests)
{
    std::ifstream in(KORVA_GAME_DESCRIPTION);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("scene Assets/Scenes/Menu.korva", 0) == 0)
            break;
        if (line.rfind("set MonoManager m_AssemblyNames", 0) == 0)
        {
            out << line << " PlayFixtures.dll\n";
            out << "set PlayerSettings defaultScreenOrientation 4\n";
            continue;
        }
        out << line << '\n';
    }
    out << "\nobject OrientationProbe\nscript Test.OrientationProbe in PlayFixtures.dll\nref landscape Landscape\n"
        << "bool reloadOnTurn " << (reloadOnTurn ? "true" : "false") << "\nbool requests " << (requests ? "true" : "false")
        << "\nint m_Frames 0\nint m_Seen 0\nend\n";
    return out.str();
}

std::string BuildBundle(const std::string& folder, const std::string& text)
{
    const std::string description = folder + "/title.txt";
    std::ofstream(description) << text;
    DataDescription data;
    std::string error;
    EXPECT_TRUE(ReadDataDescription(description, data, error)) << error;
    DataBuildOptions options;
    options.managedFolder = KORVA_PLAY_MANAGED;
    std::string summary;
    const std::string bundle = folder + "/bundle";
    EXPECT_TRUE(BuildDataBundle(data, bundle, options, summary, error)) << error;
    return bundle;
}

// The probe's lines, in order.
std::vector<std::string> ProbeLines(const std::string& out)
{
    std::vector<std::string> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        for (const char* prefix : {"orientation ", "landscape ", "request "})
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
    return found;
}

void ExpectFrameSize(const std::string& frames, int frame, int width, int height)
{
    char name[32];
    std::snprintf(name, sizeof(name), "/frame-%05d.png", frame);
    EAGL::Image image;
    EAGL::PNGText text;
    std::string error;
    ASSERT_TRUE(EAGL::ReadPNGFile(frames + name, image, text, error)) << error;
    EXPECT_EQ(image.width, width) << name;
    EXPECT_EQ(image.height, height) << name;
}

ProcessResult Play(const TempFolder& folder, const std::string& bundle, const std::vector<std::string>& extra)
{
    std::vector<std::string> arguments = {KORVA_PLAYER_PLAY_PATH,
                                          "--bundle",
                                          bundle,
                                          "--gfx",
                                          "gles",
                                          "--screen",
                                          "640x1136",
                                          "--dt",
                                          "0.02",
                                          "--frames-out",
                                          folder.Path() + "/frames",
                                          "--say-reorientations"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return RunProcessWithAppFolders(arguments, folder.Path() + "/play", folder.Path(), folder.Path());
}

TEST(PeripheryOrientationPlay, TheDeviceTurnsTheTitleAndItsLayoutStartsInLandscape)
{
    TempFolder folder;
    const std::string bundle = BuildBundle(folder.Path(), TitleWithProbe(true, false));
    ASSERT_FALSE(::testing::Test::HasFailure());
    const std::string touches = folder.Path() + "/orient.txt";
    std::ofstream(touches) << "100 orient 3\n";
    const ProcessResult result = Play(folder, bundle, {"--frames", "160", "--touches", touches, "--frames-out-at", "1,99,100,160"});
    ASSERT_EQ(result.exitCode, 0) << result.out.substr(0, 4000) << result.err.substr(0, 4000);
    // The turn is seen, the title loads again and its layout shows the landscape set.
    const std::vector<std::string> expected = {"orientation 1", "landscape 0", "orientation 3", "orientation 3", "landscape 1"};
    EXPECT_EQ(ProbeLines(result.out), expected) << result.out;
    EXPECT_NE(result.out.find("Keyboard reorientations: 1 started, 1 finished"), std::string::npos) << result.out;
    const std::string frames = folder.Path() + "/frames";
    ExpectFrameSize(frames, 1, 640, 1136);
    ExpectFrameSize(frames, 99, 640, 1136);
    // The turn comes before frame 100, which renders into the re-created surface.
    ExpectFrameSize(frames, 100, 1136, 640);
    ExpectFrameSize(frames, 160, 1136, 640);
}

TEST(PeripheryOrientationPlay, TheEnginesRequestsSwapTheRootAtTheNextRepaint)
{
    TempFolder folder;
    const std::string bundle = BuildBundle(folder.Path(), TitleWithProbe(false, true));
    ASSERT_FALSE(::testing::Test::HasFailure());
    const ProcessResult result = Play(folder, bundle, {"--frames", "80", "--frames-out-at", "20,21,60,61"});
    ASSERT_EQ(result.exitCode, 0) << result.out.substr(0, 4000) << result.err.substr(0, 4000);
    // Landscape left at the repaint after the request, nothing for the same
    // request again, and automatic rotation turns back to the upright device.
    const std::vector<std::string> expected = {"orientation 1", "landscape 0", "request 4",    "orientation 4",
                                               "request 4",     "request 5",   "orientation 1"};
    EXPECT_EQ(ProbeLines(result.out), expected) << result.out;
    EXPECT_NE(result.out.find("Keyboard reorientations: 2 started, 2 finished"), std::string::npos) << result.out;
    const std::string frames = folder.Path() + "/frames";
    ExpectFrameSize(frames, 20, 640, 1136);
    ExpectFrameSize(frames, 21, 1136, 640);
    ExpectFrameSize(frames, 60, 1136, 640);
    ExpectFrameSize(frames, 61, 640, 1136);
}
} // namespace
