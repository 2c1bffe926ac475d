// A level's frame against an empty scene's, in korva-player-play's frame
// loop with the player's fakes on (2D physics, analytics, Game
// Center, log, scenes): a level scene of the game's scripts with 60 trigger
// boxes (30 walls, 30 pickups, none in the piece's way) and the piece moving
// the whole run. The player's own frame-time figures have a resolution of
// 1 us, too coarse for the empty frame, so each iteration runs the bundle
// for 1,000 and for 51,000 frames on the stepped clock and the time is the
// wall-time difference over the 50,000 frames between (start-up and
// shut-down cancel out, and their few milliseconds of noise weigh little
// against the empty frames' 0.1 s); the counter is the longer run's median
// frame time in ms as the player prints it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/DataTool/DataTool.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/TestSupport/Subprocess.h"

namespace
{
constexpr int kShortRun = 1000;
constexpr int kLongRun = 51000;
constexpr int kLevelBoxes = 60;

TempFolder& LevelFrameFolder()
{
    static TempFolder folder;
    return folder;
}

const char kLevelHeader[] = "set MonoManager m_AssemblyNames KorvaEngine.dll KorvaEngine.UI.dll TweenKit.dll Game.dll\n"
                            "set TimeManager \"Fixed Timestep\" 0.02\n";

// The scene's objects as the Levels bundle lays them out (referenced objects
// first; "Progress" last, so that it starts first).
std::string LevelScene()
{
    std::string text = "scene Assets/Scenes/Level1.korva\n"
                       "asset click clip\nfloat m_Length 0.1\nint m_Frequency 44100\nint m_Channels 1\nint m_BitsPerSample 16\nend\n"
                       "object Main position 0 0 -10 tag MainCamera\n"
                       "component Camera\nbool orthographic true\nfloat \"near clip plane\" 0.3\nend\n"
                       "script CameraFit in Game.dll\nref camera Main:Camera\nfloat designHeight 16\nfloat designWidth 10\nend\n"
                       "object Sounds\nscript GameSounds in Game.dll\n"
                       "ref effects Effects:AudioSource\nref effects2 Effects2:AudioSource\nref tap Tap:AudioSource\n"
                       "ref tap2 Tap2:AudioSource\nref music Music:AudioSource\nref pickupClip click\nref completeClip click\n"
                       "ref swipeClip click\nref failClip click\nref clickClip click\nend\n";
    for (const char* source : {"Effects", "Effects2", "Tap", "Tap2", "Music"})
        text += std::string("object ") + source +
                " parent Sounds\ncomponent AudioSource\nref m_audioClip click\nbool m_PlayOnAwake false\nend\n";
    text += "object Hud\nobject End active false\n"
            "object Panels scale 0 0 1\nscript ResultPanels in Game.dll\nref panel Panel\nend\n"
            "object Panel parent Panels active false\n"
            "object BannerText\nscript KorvaEngine.UI.Text in KorvaEngine.UI.dll\nstring m_Text \"\"\nend\n"
            "object Banner\nscript LevelTitle in Game.dll\nref text BannerText:KorvaEngine.UI.Text\nref extraObject Extra\nend\n"
            "object Extra parent Banner active false\n"
            "object Level\nscript LevelManager in Game.dll\nref hud Hud\nref endObject End\nstring achievementId \"\"\nend\n"
            "object Piece\ncomponent Rigidbody2D\nint m_BodyType 1\nend\ncomponent BoxCollider2D\nVector2 m_Size 0.4 0.4\nend\n"
            "component SpriteRenderer\nend\n"
            "script PlayerController in Game.dll\nfloat speed 3\nref levelManager Level:LevelManager\nend\n";
    // Rows of ten above and below the piece's way along y = 0.
    for (int i = 0; i < kLevelBoxes; ++i)
    {
        const bool wall = i < kLevelBoxes / 2;
        const int k = wall ? i : i - kLevelBoxes / 2;
        const float x = float(k % 10) - 4.5f;
        const float y = (wall ? 2.0f : -2.0f) * float(1 + k / 10);
        text += std::string("object ") + (wall ? "Wall" : "Pickup") + std::to_string(k) + " position " + std::to_string(x) + " " +
                std::to_string(y) + " 0 tag " + (wall ? "Obstacle" : "Pickup") +
                "\ncomponent BoxCollider2D\nbool m_IsTrigger true\nVector2 m_Size 0.4 0.4\nend\n" +
                (wall ? "" : "component SpriteRenderer\nend\n");
    }
    text += "object Progress\nscript GameProgress in Game.dll\nend\n"
            "script GameCenterManager in Game.dll\nstring leaderboardId best_level\nend\n";
    return text;
}

// Built once with the Play program's metadata; empty when the build failed.
std::string BuildBundle(const std::string& name, const std::string& scene)
{
    DataDescription description;
    std::string error;
    std::string summary;
    DataBuildOptions options;
    options.managedFolder = KORVA_PLAY_MANAGED;
    const std::string bundle = LevelFrameFolder() / name;
    if (!ParseDataDescription(std::string(kLevelHeader) + scene, name + ".txt", description, error) ||
        !BuildDataBundle(description, bundle, options, summary, error))
        return std::string();
    return bundle;
}

// The figure after "<label> " in the player's frame-time line.
double FrameFigure(const std::string& out, const char* label)
{
    const size_t line = out.find("Frame time: ");
    const size_t at = line == std::string::npos ? line : out.find(label, line);
    return at == std::string::npos ? -1.0 : std::atof(out.c_str() + at + std::string(label).size());
}

// The run's wall time in seconds; negative when it failed or the level ended
// (the piece met a wall or took the last pickup).
double TimedRun(const std::string& bundle, int frames, std::string& out)
{
    const std::vector<std::string> command = {
        KORVA_PLAYER_PLAY_PATH,           "--gfx", "none", "--bundle", bundle, "--frames", std::to_string(frames), "--dt", "0.02", "--fake",
        "analytics,gamecenter,log,scenes"};
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result = RunProcess(command, LevelFrameFolder() / "run");
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    out = result.out + result.err;
    if (result.exitCode != 0 || result.out.find("Ran " + std::to_string(frames) + " frames;") == std::string::npos ||
        result.out.find("analytics: Level") != std::string::npos)
        return -1.0;
    return took.count();
}

void RunFrames(benchmark::State& state, const std::string& bundle)
{
    if (bundle.empty())
    {
        state.SkipWithError("the bundle could not be built");
        return;
    }
    const std::string documents = LevelFrameFolder() / "documents";
    MakeFolder(documents);
    setenv("KORVA_DOCUMENTS_PATH", documents.c_str(), 1);
    setenv("KORVA_PREFERENCES_PATH", documents.c_str(), 1);
    for (auto _ : state)
    {
        std::string shortOut;
        std::string longOut;
        const double shortRun = TimedRun(bundle, kShortRun, shortOut);
        const double longRun = TimedRun(bundle, kLongRun, longOut);
        if (shortRun < 0.0 || longRun < 0.0)
        {
            state.SkipWithError(("the run failed or the piece met a box: " + shortOut + longOut).c_str());
            return;
        }
        state.SetIterationTime((longRun - shortRun) / double(kLongRun - kShortRun));
        state.counters["player_median_ms"] = FrameFigure(longOut, "median");
    }
}

void BM_LevelFrame(benchmark::State& state)
{
    static const std::string bundle = BuildBundle("level", LevelScene());
    RunFrames(state, bundle);
}

void BM_EmptySceneFrame(benchmark::State& state)
{
    static const std::string bundle = BuildBundle("empty", "scene Assets/Scenes/Empty.korva\n");
    RunFrames(state, bundle);
}
} // namespace

BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_EmptySceneFrame)->Unit(benchmark::kMicrosecond)->Iterations(1)->UseManualTime();

BENCHMARK_MAIN();
