// The solver's speed in simulated frames a second, against the same number of
// frames of a plain loop (fixed headings, the same boxes, no engine math, no
// search), over the game's last level; a replay of that level's plan; the
// player's frames a second replaying the same plan (korva-player-play on the
// game's scenes, the wall-time difference of two run lengths inside the
// plan, so start-up and the load before cancel out); and the whole game's
// replay from the title through level 56 with its frame count.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/LevelTool/GameScenes.h"
#include "tools/LevelTool/LevelGrid.h"
#include "tools/LevelTool/LevelSimulation.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/TestSupport/Subprocess.h"

namespace
{
const LevelGrid& LastLevel()
{
    static const LevelGrid s_Grid = []
    {
        LevelGrid grid;
        std::string error;
        if (!ReadLevelGrid(std::string(KORVA_GAME_CONTENT) + "/Levels/level56.txt", grid, error))
        {
            fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        return grid;
    }();
    return s_Grid;
}

void BM_SolverFrames(benchmark::State& state)
{
    const LevelWorld world(LastLevel());
    uint64_t steps = 0;
    for (auto _ : state)
    {
        const LevelSolution solution = SolveLevel(world);
        benchmark::DoNotOptimize(solution.frames);
        steps += solution.steps;
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolverFrames)->Unit(benchmark::kMillisecond);

// As many frames as one search simulates, each a move along one of four
// exact headings and an overlap test against every box, restarting from the
// start cell when the piece hits a wall and turning every 37 frames.
void BM_PlainLoopFrames(benchmark::State& state)
{
    const LevelGrid& grid = LastLevel();
    const uint64_t frames = SolveLevel(LevelWorld(grid)).steps;
    struct Box
    {
        float minX, minY, maxX, maxY;
    };
    std::vector<Box> boxes;
    for (const LevelBox& run : LevelObstacleRuns(grid))
        boxes.push_back({run.centre.x - run.size.x * 0.5f, run.centre.y - run.size.y * 0.5f, run.centre.x + run.size.x * 0.5f,
                         run.centre.y + run.size.y * 0.5f});
    const size_t walls = boxes.size();
    for (const LevelBox& pickup : LevelPickupBoxes(grid))
        boxes.push_back({pickup.centre.x - pickup.size.x * 0.5f, pickup.centre.y - pickup.size.y * 0.5f,
                         pickup.centre.x + pickup.size.x * 0.5f, pickup.centre.y + pickup.size.y * 0.5f});
    const LevelBox piece = LevelPieceBox(grid);
    const float half = piece.size.x * 0.5f;
    const float dx[4] = {0.06f, 0.0f, -0.06f, 0.0f};
    const float dy[4] = {0.0f, 0.06f, 0.0f, -0.06f};
    for (auto _ : state)
    {
        float x = piece.centre.x;
        float y = piece.centre.y;
        int heading = grid.startAngle / 90;
        uint64_t collected = 0;
        for (uint64_t frame = 0; frame < frames; ++frame)
        {
            x += dx[heading];
            y += dy[heading];
            bool hit = false;
            for (size_t i = 0; i < boxes.size(); ++i)
            {
                const Box& b = boxes[i];
                const bool overlaps = x - half < b.maxX && b.minX < x + half && y - half < b.maxY && b.minY < y + half;
                if (i < walls)
                    hit = hit || overlaps;
                else if (overlaps)
                    collected |= uint64_t(1) << (i - walls);
            }
            if (hit)
            {
                x = piece.centre.x;
                y = piece.centre.y;
            }
            if (frame % 37 == 36)
                heading = (heading + 1) & 3;
        }
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(collected);
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(frames) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainLoopFrames)->Unit(benchmark::kMillisecond);

// The plan of the last level replayed frame by frame, as the player will play it.
void BM_ReplayPlan(benchmark::State& state)
{
    const LevelWorld world(LastLevel());
    const LevelSolution solution = SolveLevel(world);
    for (auto _ : state)
    {
        int32_t end = 0;
        benchmark::DoNotOptimize(ReplayLevel(world, solution.taps, kLevelSolveFrames, end));
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(solution.frames) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayPlan)->Unit(benchmark::kMicrosecond);

// ---- the player ----------------------------------------------------------------------------

TempFolder& PlayerFolder()
{
    static TempFolder folder;
    return folder;
}

std::string DescriptionScene(const std::string& description, const std::string& path)
{
    const size_t at = description.find("scene " + path + "\n");
    const size_t end = description.find("\nscene ", at);
    return at == std::string::npos ? std::string() : description.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

// Level 1's straight run as "Level55" with the title's kept root, whose
// completion loads "Level56" as the game loads every level; the taps of
// level 56's plan after that load. Empty when the build failed.
const std::string& LastLevelBundle()
{
    static const std::string s_Bundle = []
    {
        const std::string description = ReadWholeFileText(KORVA_GAME_DESCRIPTION);
        const std::string title = DescriptionScene(description, "Assets/Scenes/Title.korva");
        std::string first = DescriptionScene(description, "Assets/Scenes/Level1.korva");
        if (title.empty() || first.empty())
            return std::string();
        first.replace(0, first.find('\n'), "scene Assets/Scenes/Level55.korva");
        first += title.substr(title.find("object Game\n"));
        std::ofstream(PlayerFolder() / "last.txt") << description.substr(0, description.find("\nscene ") + 1) << first << "\n"
                                                   << DescriptionScene(description, "Assets/Scenes/Level56.korva");
        const ProcessResult built =
            RunProcess({KORVA_DATA_PATH, "build", PlayerFolder() / "last.txt", PlayerFolder() / "last", "--managed", KORVA_PLAY_MANAGED},
                       PlayerFolder() / "build");
        if (built.exitCode != 0)
            return std::string();
        const LevelGrid& grid = LastLevel();
        const LevelSolution plan = SolveLevel(LevelWorld(grid));
        const Vector2f tap = CameraWorldToScreen(FitCamera(LevelCamera(grid), kGameScreenWidth, kGameScreenHeight), LevelTapPoint(grid),
                                                 kGameScreenWidth, kGameScreenHeight);
        std::ofstream touches(PlayerFolder() / "last-touches.txt");
        touches << "after scene Level56\n";
        for (const int32_t frame : plan.taps)
            touches << frame << " " << tap.x << " " << tap.y << " tap\n";
        return std::string(PlayerFolder() / "last");
    }();
    return s_Bundle;
}

// The run's wall time in seconds, and what it printed.
double TimedPlay(const std::string& bundle, const std::string& touches, int64_t frames, std::string& out)
{
    const std::string documents = PlayerFolder() / "documents";
    std::filesystem::remove_all(documents);
    std::filesystem::create_directories(documents);
    setenv("KORVA_DOCUMENTS_PATH", documents.c_str(), 1);
    setenv("KORVA_PREFERENCES_PATH", documents.c_str(), 1);
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result = RunProcess({KORVA_PLAYER_PLAY_PATH, "--gfx", "none", "--bundle", bundle, "--frames", std::to_string(frames),
                                             "--dt", "0.02", "--screen", "640x1136", "--touches", touches, "--fake",
                                             "cameras,physics2d,analytics,scenes"},
                                            PlayerFolder() / "run");
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    out = result.exitCode == 0 ? result.out : std::string();
    return took.count();
}

bool Holds(const std::string& out, const std::string& line)
{
    return out.find(line + "\n") != std::string::npos;
}

// Level 56 loads by frame 130 of the run and its plan completes after about
// 290 of its frames: the runs of 130 and 400 frames differ by 270 frames of
// the plan's play.
void BM_PlayerReplayFrames(benchmark::State& state)
{
    constexpr int64_t kLoaded = 130;
    constexpr int64_t kPlaying = 400;
    const std::string& bundle = LastLevelBundle();
    if (bundle.empty())
    {
        state.SkipWithError("the last level's bundle could not be built");
        return;
    }
    const std::string touches = PlayerFolder() / "last-touches.txt";
    double seconds = 0.0;
    for (auto _ : state)
    {
        std::string shortRun;
        std::string longRun;
        const double a = TimedPlay(bundle, touches, kLoaded, shortRun);
        const double b = TimedPlay(bundle, touches, kPlaying, longRun);
        if (!Holds(shortRun, "scene: loaded 'Level56'") || Holds(longRun, "analytics: Level56_complete") ||
            Holds(longRun, "analytics: Level56_fail"))
        {
            state.SkipWithError("level 56 was not loaded by frame 130, or its plan ended by frame 400");
            return;
        }
        seconds += b - a;
        state.SetIterationTime(b - a);
    }
    state.counters["frames_per_second"] = static_cast<double>(kPlaying - kLoaded) * static_cast<double>(state.iterations()) / seconds;
}
BENCHMARK(BM_PlayerReplayFrames)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The fewest frames in which the whole game's touches complete level 56.
int64_t WholeGameFrames()
{
    static const int64_t s_Frames = []
    {
        int64_t low = 1;
        int64_t high = 120000;
        std::string out;
        TimedPlay(KORVA_GAME_PLAY_BUNDLE, KORVA_GAME_TOUCHES, high, out);
        if (!Holds(out, "analytics: Level56_complete"))
            return int64_t(0);
        while (low < high)
        {
            const int64_t middle = (low + high) / 2;
            TimedPlay(KORVA_GAME_PLAY_BUNDLE, KORVA_GAME_TOUCHES, middle, out);
            if (Holds(out, "analytics: Level56_complete"))
                high = middle;
            else
                low = middle + 1;
        }
        return high;
    }();
    return s_Frames;
}

void BM_WholeGameReplay(benchmark::State& state)
{
    const int64_t frames = WholeGameFrames();
    if (frames == 0)
    {
        state.SkipWithError("the whole game's touches did not complete level 56");
        return;
    }
    for (auto _ : state)
    {
        std::string out;
        state.SetIterationTime(TimedPlay(KORVA_GAME_PLAY_BUNDLE, KORVA_GAME_TOUCHES, frames, out));
        if (!Holds(out, "analytics: Level56_complete"))
        {
            state.SkipWithError("the replay did not complete level 56");
            return;
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_WholeGameReplay)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
