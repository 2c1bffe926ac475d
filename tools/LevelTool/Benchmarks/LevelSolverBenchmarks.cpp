// The solver's speed in simulated frames a second, against the same number of
// frames of a plain loop (fixed headings, the same boxes, no engine math, no
// search), over the game's last level; and a replay of that level's plan.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/LevelTool/LevelGrid.h"
#include "tools/LevelTool/LevelSimulation.h"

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
} // namespace

BENCHMARK_MAIN();
