// The whole game as the main job plays it: the shipped korva-player on the
// game's bundle and the touches korva-levels wrote (they quit 200 frames after
// level 56 completes), at 640 x 1136 on the stepped clock, every frame through
// the OpenGL ES device, each scene's first frame and every 300th written, the
// sound mixed to WAV and the cloud events posted to a loopback recorder. Two
// runs side by side, one with a single job worker and one with four: each
// passes the main job's checks, and the two give the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Platform/EAGL/PNGImage.h"
#include "tools/LoopbackServer/LoopbackRecorder.h"
#include "tools/TestSupport/LoopbackHttpServer.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/TestSupport/Subprocess.h"

namespace
{
constexpr int kLevelCount = 56;
// Goes both into the recorder's settings and into the request path checked below, so the one GET
// counted is for this key followed by ".json".
const char kApplicationKey[] = "local.00000000000000000000000000000000";

// 58 names in the order the game shows them: Title, Menu, Level1 to Level56. The order matters,
// because the picture check compares each scene's first frame with that of the name before it.
std::vector<std::string> SceneNames()
{
    std::vector<std::string> names = {"Title", "Menu"};
    for (int level = 1; level <= kLevelCount; ++level)
        names.push_back("Level" + std::to_string(level));
    return names;
}

// The main job's list: each scene's first frame, then every 300th frame.
std::string FramesOutAt()
{
    std::string list;
    for (const std::string& scene : SceneNames())
        list += scene + "+1,";
    // Adds 333 entries, 300 to 99900. Each scene entry above ends in a comma, and only the last
    // number goes without one, so the list has no empty item.
    for (int frame = 300; frame <= 99900; frame += 300)
        list += std::to_string(frame) + (frame < 99900 ? "," : "");
    return list;
}

// What one run owns. The test fills it by position, so a new or moved field changes those
// initialisers too. Members are destroyed in reverse order, so the server goes before the recorder
// installed on it.
struct GameRun
{
    const char* name;
    const char* workers;
    std::string folder;
    std::unique_ptr<LoopbackRecorder> recorder;
    std::unique_ptr<LoopbackHttpServer> server;
    StartedProcess process;
    ProcessResult result;
};

// Returns while the player is still running, which lets the second run start beside the first. The
// server has to exist before the process, because its URL is one of the arguments.
void StartGameRun(GameRun& run, const std::string& parent)
{
    run.folder = parent + "/" + run.name;
    for (const char* sub : {"documents", "preferences", "requests"})
        std::filesystem::create_directories(run.folder + "/" + sub);
    // The identifiers every request carries, fixed as the main job fixes them.
    WriteFileBytes(run.folder + "/preferences/UserDefaults.prefs",
                   "KorvaUserDefaults 2\n* korva.cloud_userid\t5e1f0c2a9b7d4e3f8a6c1b2d3e4f5a6b\n");
    // Both runs get the same two identifiers, otherwise their request bodies could not be compared
    // byte for byte.
    WriteFileBytes(run.folder + "/preferences/VendorIdentifier", "2B3C4D5E-6F70-4812-9A3B-4C5D6E7F8091\n");
    LoopbackServerSettings settings;
    settings.applicationKey = kApplicationKey;
    settings.configuration = R"({"connect":{"session":{"grouping":{"max_timeout_in_sec":1}}}})";
    settings.logFolder = run.folder + "/requests";
    run.recorder = std::make_unique<LoopbackRecorder>(settings);
    run.server = std::make_unique<LoopbackHttpServer>();
    run.recorder->Install(*run.server);
    // Between the two runs only the folder paths, the server's URL and the worker count differ.
    // The step, the touches and the wall clock are the same, so a difference in the output points
    // to the job workers.
    run.process =
        StartProcess({KORVA_PLAYER_PATH,
                      "--bundle",
                      KORVA_GAME_BUNDLE,
                      "--screen",
                      "640x1136",
                      "--dt",
                      "0.02",
                      "--touches",
                      KORVA_GAME_TOUCHES,
                      "--frames-out",
                      run.folder + "/frames",
                      "--frames-out-at",
                      FramesOutAt(),
                      "--audio-out",
                      run.folder + "/game.wav",
                      "--cloud-url",
                      run.server->URL(""),
                      "--wall-clock",
                      "1700000000000",
                      "--job-workers",
                      run.workers},
                     run.folder + "/player",
                     {"KORVA_DOCUMENTS_PATH=" + run.folder + "/documents", "KORVA_PREFERENCES_PATH=" + run.folder + "/preferences"});
}

// Reads up to four bytes, lowest first: 44 AC 00 00 gives 0x44 + 0xAC00 = 44100. Bytes past the
// end count as zero.
uint32_t ReadLittle(const std::string& bytes, size_t at, size_t size)
{
    uint32_t value = 0;
    // The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over the higher
    // bits.
    for (size_t i = 0; i < size && at + i < bytes.size(); ++i)
        value |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return value;
}

// The run's own checks, those of the main job.
void ExpectTheMainJobsChecks(const GameRun& run)
{
    // Names the run in each failure below. A failed ASSERT leaves only this function, so the other
    // run is still checked.
    SCOPED_TRACE(run.name);
    const std::string& out = run.result.out;
    std::smatch ran;
    // The captured frame count is also the measure for the length of the sound further down.
    ASSERT_TRUE(std::regex_search(out, ran, std::regex("\nRan ([0-9]+) frames; active scene 'Assets/Scenes/Level56[.]korva' ")))
        << "the run ends in the last level: " << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    const int64_t frames = std::stoll(ran[1]);

    const ProcessResult dump = RunProcess({NRBF_DUMP_PATH, run.folder + "/documents/progress.dat"}, run.folder + "/dump");
    EXPECT_NE(dump.out.find("highestLevel Int32 56"), std::string::npos) << dump.out << dump.err;

    size_t gets = 0;
    std::vector<std::string> outcomes;
    const std::regex outcome("\"name\":\"(Level[0-9]+_(complete|fail))\"");
    for (const LoopbackRequest& request : run.server->GetRequests())
    {
        gets += request.method == "GET" && request.path == std::string("/") + kApplicationKey + ".json";
        // One body can carry several events, so each match is taken, in order of arrival.
        for (std::sregex_iterator it(request.body.begin(), request.body.end(), outcome), end; it != end; ++it)
            outcomes.push_back((*it)[1]);
    }
    EXPECT_EQ(gets, 1u) << "one configuration request";
    std::vector<std::string> completions;
    for (int level = 1; level <= kLevelCount; ++level)
        completions.push_back("Level" + std::to_string(level) + "_complete");
    // Comparing whole lists catches a missing, repeated or misplaced completion as well as a
    // failure, since a "_fail" name would be an extra element.
    EXPECT_EQ(outcomes, completions) << "the 56 completions in order, no failure";
    EXPECT_FALSE(run.recorder->WriteFailed());

    const std::string wav = ReadFileBytes(run.folder + "/game.wav");
    ASSERT_GT(wav.size(), 44u);
    // Offsets of the plain 44-byte WAV header: channel count at 22, sample rate at 24, size of the
    // sample data at 40.
    const uint32_t channels = ReadLittle(wav, 22, 2), rate = ReadLittle(wav, 24, 4), dataBytes = ReadLittle(wav, 40, 4);
    // For example, 1000 frames of 0.02 s at a rate of 44100 should give 882000 samples per
    // channel. The data size is divided by two bytes for each channel to compare with that.
    const double expected = static_cast<double>(frames) * 0.02 * rate;
    EXPECT_NEAR(static_cast<double>(dataBytes / (2 * channels)), expected, 1024.0) << "as long as the run, within one mixing buffer";
    EXPECT_NE(wav.find_first_not_of('\0', 44), std::string::npos) << "not silent";

    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(run.folder + "/frames"))
        written.push_back(entry.path().string());
    // More files than scenes, because the periodic frames come on top of the 58 first ones.
    EXPECT_GT(written.size(), SceneNames().size());
    for (const std::string& path : written)
    {
        EAGL::Image image;
        EAGL::PNGText text;
        std::string error;
        ASSERT_TRUE(EAGL::ReadPNGFile(path, image, text, error)) << path << ": " << error;
        uint32_t colour = 0;
        EXPECT_FALSE(EAGL::IsOneColour(image, colour)) << path << " shows only its clear";
    }
    std::string previous;
    for (const std::string& scene : SceneNames())
    {
        std::smatch first;
        // The player's own output tells which frame was the scene's first. The plus stands in
        // brackets because it is an operator in a regular expression.
        ASSERT_TRUE(std::regex_search(out, first, std::regex("\nFrames out: " + scene + "[+]1 is frame ([0-9]+)\n"))) << scene << " loaded";
        char name[32];
        // Pads to at least five digits: frame 42 is frame-00042.png.
        std::snprintf(name, sizeof(name), "/frames/frame-%05lld.png", std::stoll(first[1]));
        const std::string path = run.folder + name;
        ASSERT_TRUE(PathExists(path)) << path;
        if (!previous.empty())
        {
            EXPECT_NE(ReadFileBytes(path), ReadFileBytes(previous)) << scene << "'s first frame equals the scene's before";
        }
        previous = path;
    }
}

// The bodies the recorder got, per path in arrival order.
std::map<std::string, std::vector<std::string>> BodiesByPath(const GameRun& run)
{
    // Grouping by method and path keeps the order within one path but ignores how requests to
    // different paths interleave.
    std::map<std::string, std::vector<std::string>> bodies;
    for (const LoopbackRequest& request : run.server->GetRequests())
        bodies[request.method + " " + request.path].push_back(request.body);
    return bodies;
}

TEST(WholeGame, TheShippedPlayerPlaysItThroughWithTheSameBytesOnOneAndOnFourJobWorkers)
{
    TempFolder folder;
    GameRun runs[2] = {{"one-worker", "1", {}, {}, {}, {}, {}}, {"four-workers", "4", {}, {}, {}, {}, {}}};
    // Both players are started before either is waited for, so they run side by side.
    for (GameRun& run : runs)
        StartGameRun(run, folder.Path());
    for (GameRun& run : runs)
    {
        // Both must have exited before any check, since the checks read files the players write.
        run.result = WaitForProcess(run.process);
        ASSERT_EQ(run.result.exitCode, 0) << run.name << ": " << run.result.err.substr(0, 4000);
    }
    for (const GameRun& run : runs)
        ExpectTheMainJobsChecks(run);

    std::vector<std::string> names[2];
    for (int i = 0; i < 2; ++i)
    {
        for (const auto& entry : std::filesystem::directory_iterator(runs[i].folder + "/frames"))
            names[i].push_back(entry.path().filename().string());
        // A directory iterator gives names in no fixed order, so they are sorted before the two
        // lists are compared.
        std::sort(names[i].begin(), names[i].end());
    }
    // Stops the test on a mismatch, so the loop below only opens names present in both folders.
    ASSERT_EQ(names[0], names[1]) << "the same frames written";
    // Comparing inside EXPECT_TRUE makes a failure print the file's name rather than two whole
    // pictures.
    for (const std::string& name : names[0])
        EXPECT_TRUE(ReadFileBytes(runs[0].folder + "/frames/" + name) == ReadFileBytes(runs[1].folder + "/frames/" + name)) << name;
    EXPECT_TRUE(ReadFileBytes(runs[0].folder + "/game.wav") == ReadFileBytes(runs[1].folder + "/game.wav")) << "the same sound";
    EXPECT_EQ(ReadFileBytes(runs[0].folder + "/documents/progress.dat"), ReadFileBytes(runs[1].folder + "/documents/progress.dat"));
    EXPECT_TRUE(BodiesByPath(runs[0]) == BodiesByPath(runs[1])) << "the same request bodies";
}
} // namespace
