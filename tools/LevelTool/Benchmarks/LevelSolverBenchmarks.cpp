// The solver's speed in simulated frames a second, against the same number of
// frames of a plain loop (fixed headings, the same boxes, no engine math, no
// search), over the game's last level; a replay of that level's plan; the
// player's frames a second replaying the same plan (korva-player-play on the
// game's level 56, from the player's median frame time); and the whole
// game's replay from the title through level 56 with its frame count.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Level 56 as the first scene, with the title's kept root: loaded before the
// run's first frame, whose fixed step is the level's first, so the plan's
// frame F is the run's frame F. Its touches play the plan. Empty when the
// build failed.
const std::string& LastLevelBundle()
{
    static const std::string s_Bundle = []
    {
        const std::string description = ReadWholeFileText(KORVA_GAME_DESCRIPTION);
        const std::string title = DescriptionScene(description, "Assets/Scenes/Title.korva");
        const std::string level = DescriptionScene(description, "Assets/Scenes/Level56.korva");
        if (title.empty() || level.empty())
            return std::string();
        std::ofstream(PlayerFolder() / "last.txt")
            << description.substr(0, description.find("\nscene ") + 1) << level << title.substr(title.find("object Game\n"));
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
        for (const int32_t frame : plan.taps)
            touches << frame << " " << tap.x << " " << tap.y << " tap\n";
        return std::string(PlayerFolder() / "last");
    }();
    return s_Bundle;
}

std::vector<std::string> PlayCommand(const std::string& bundle, const std::string& touches, int64_t frames)
{
    return {KORVA_PLAYER_PLAY_PATH,
            "--gfx",
            "none",
            "--bundle",
            bundle,
            "--frames",
            std::to_string(frames),
            "--dt",
            "0.02",
            "--screen",
            "640x1136",
            "--touches",
            touches,
            "--fake",
            "analytics,scenes"};
}

// Fresh documents and preferences folders for each run: the save file of one
// run must not skip the next one's levels.
void FreshPlayFolders()
{
    const std::string folder = PlayerFolder() / "documents";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    setenv("KORVA_DOCUMENTS_PATH", folder.c_str(), 1);
    setenv("KORVA_PREFERENCES_PATH", folder.c_str(), 1);
}

// The run's wall time in seconds, and what it printed.
double TimedPlay(const std::vector<std::string>& command, std::string& out)
{
    FreshPlayFolders();
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result = RunProcess(command, PlayerFolder() / "run");
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    out = result.exitCode == 0 ? result.out : std::string();
    return took.count();
}

bool Holds(const std::string& out, const std::string& line)
{
    return out.find(line + "\n") != std::string::npos;
}

// The figure after "<label> " in the player's frame-time line, in ms.
double FrameFigure(const std::string& out, const char* label)
{
    const size_t line = out.find("Frame time: ");
    const size_t at = line == std::string::npos ? line : out.find(label, line);
    return at == std::string::npos ? -1.0 : std::atof(out.c_str() + at + std::string(label).size());
}

// The last level's plan to its completion; the rate is the player's own: one
// over the median wall time of its frames (start-up and shut-down left out).
void BM_PlayerReplayFrames(benchmark::State& state)
{
    const std::string& bundle = LastLevelBundle();
    if (bundle.empty())
    {
        state.SkipWithError("the last level's bundle could not be built");
        return;
    }
    const std::string touches = PlayerFolder() / "last-touches.txt";
    const int64_t played = SolveLevel(LevelWorld(LastLevel())).frames;
    double rate = 0.0;
    for (auto _ : state)
    {
        std::string out;
        TimedPlay(PlayCommand(bundle, touches, played), out);
        const double median = FrameFigure(out, "median ");
        if (!Holds(out, "analytics: Level56_complete") || median <= 0.0)
        {
            state.SkipWithError("the plan did not complete level 56");
            return;
        }
        state.SetIterationTime(median / 1000.0);
        rate += 1000.0 / median;
    }
    state.counters["frames_per_second"] = rate / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlayerReplayFrames)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole game from the title until level 56 completes: the player runs
// with room for 120,000 frames and is stopped (SIGTERM, which ends the run at
// the next frame) once it says so. The time is to that line; the frames are
// those the player says it ran, which vary a little from run to run as each
// asynchronous load spans the frames its reading takes.
void BM_WholeGameReplay(benchmark::State& state)
{
    double frames = 0.0;
    for (auto _ : state)
    {
        FreshPlayFolders();
        const std::vector<std::string> command = PlayCommand(KORVA_GAME_PLAY_BUNDLE, KORVA_GAME_TOUCHES, 120000);
        std::vector<char*> argv;
        for (const std::string& argument : command)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
        {
            state.SkipWithError("no pipe");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const auto start = std::chrono::steady_clock::now();
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        if (spawned != 0)
        {
            close(pipeEnds[0]);
            state.SkipWithError("korva-player-play did not start");
            return;
        }
        double completed = -1.0;
        std::string pending;
        std::string ran;
        char buffer[4096];
        for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0;)
        {
            pending.append(buffer, static_cast<size_t>(got));
            for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            {
                const std::string line = pending.substr(0, end);
                if (completed < 0.0 && line == "analytics: Level56_complete")
                {
                    completed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    kill(pid, SIGTERM);
                }
                if (line.rfind("Ran ", 0) == 0)
                    ran = line;
            }
        }
        close(pipeEnds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (completed < 0.0 || ran.empty())
        {
            state.SkipWithError("the replay did not complete level 56");
            return;
        }
        state.SetIterationTime(completed);
        frames += std::atof(ran.c_str() + 4);
    }
    state.counters["frames"] = frames / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WholeGameReplay)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
