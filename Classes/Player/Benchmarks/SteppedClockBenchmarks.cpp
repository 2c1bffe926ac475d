// korva-player on an empty scene for 10,000 frames, run as a person runs it:
// unpaced on the stepped clock (--dt, one display refresh a frame) against the
// paced run on the real clock. The paced run takes about 167 s, so it runs
// once and the stepped one five times; each process is one iteration.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/DataTool/DataTool.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/TestSupport/Subprocess.h"

namespace
{
constexpr const char* kSteppedClockFrames = "10000";

TempFolder& SteppedClockFolder()
{
    static TempFolder folder;
    return folder;
}

// Built once with the Player program's metadata: one scene without objects.
const std::string& EmptySceneBundle()
{
    static const std::string bundle = []
    {
        DataDescription description;
        std::string error;
        const std::string bundleFolder = SteppedClockFolder() / "empty";
        std::string summary;
        DataBuildOptions options;
        options.managedFolder = KORVA_PLAYER_MANAGED;
        if (!ParseDataDescription("scene Assets/Scenes/Empty.korva\n", "empty.txt", description, error) ||
            !BuildDataBundle(description, bundleFolder, options, summary, error))
            return std::string();
        return bundleFolder;
    }();
    return bundle;
}

void RunPlayerFrames(benchmark::State& state, const std::vector<std::string>& clock)
{
    const std::string& bundle = EmptySceneBundle();
    if (bundle.empty())
    {
        state.SkipWithError("the empty scene's bundle could not be built");
        return;
    }
    std::vector<std::string> command = {KORVA_PLAYER_PATH, "--bundle", bundle, "--frames", kSteppedClockFrames, "--gfx", "none"};
    command.insert(command.end(), clock.begin(), clock.end());
    for (auto _ : state)
    {
        const ProcessResult result = RunProcess(command, SteppedClockFolder() / "run");
        if (result.exitCode != 0 || result.out.find("Ran 10000 frames;") == std::string::npos)
        {
            state.SkipWithError(("the player failed: " + result.out + result.err).c_str());
            return;
        }
    }
}

void BM_SteppedClock10000Frames(benchmark::State& state)
{
    RunPlayerFrames(state, {"--dt", "0.0166666667"});
}

void BM_PacedRealClock10000Frames(benchmark::State& state)
{
    RunPlayerFrames(state, {});
}

double MinOf(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

double MaxOf(const std::vector<double>& values)
{
    return *std::max_element(values.begin(), values.end());
}
} // namespace

BENCHMARK(BM_SteppedClock10000Frames)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("min", MinOf)
    ->ComputeStatistics("max", MaxOf)
    ->UseRealTime();
BENCHMARK(BM_PacedRealClock10000Frames)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
