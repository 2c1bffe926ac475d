// The shipped player's frame of the game's title scene on the OpenGL ES device
// (unpaced on the stepped clock, --dt 0.0166, the 1024 x 768 back buffer, no
// frames written), against the floor of that frame's present: reading back an
// undrawn 1024 x 768 frame of the same display layer, alone in a loop.
// Each player process is one repetition; its time is the median frame time
// the player prints (the host's wall time of each frame, without pacing).
// The present reads back into a buffer it keeps and flips nothing unless a
// frame is looked at, so most of a frame that draws nothing is that one
// read-back. Target: the title's frame at most 1.5 times the read-back.
// Three processes on one core of the busy machine (`taskset -c 7`), the title's
// median frame against the read-back: 0.143 / 0.126, 0.157 / 0.144 and
// 0.128 / 0.125 ms, 1.02 to 1.13 times (the present before this change read
// into a fresh buffer and flipped every frame: 3.3 to 3.6 times).

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Platform/EAGL/EAGL.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/TestSupport/Subprocess.h"

namespace
{
constexpr int32_t kTitleWidth = 1024;
constexpr int32_t kTitleHeight = 768;
constexpr const char* kTitleFrames = "600";

TempFolder& TitleFrameFolder()
{
    static TempFolder folder;
    return folder;
}

// The median of the player's "Frame time: min A ms, median B ms, max C ms"
// line, in seconds; negative when there is none.
double MedianFrameSeconds(const std::string& out)
{
    const size_t at = out.find("Frame time: ");
    double low = 0, median = 0, high = 0;
    if (at == std::string::npos ||
        std::sscanf(out.c_str() + at, "Frame time: min %lf ms, median %lf ms, max %lf ms", &low, &median, &high) != 3)
        return -1.0;
    return median * 1e-3;
}

void BM_TitleFrameGles(benchmark::State& state)
{
    const std::string scratch = TitleFrameFolder() / "run";
    const std::string documents = TitleFrameFolder() / "documents";
    const std::string preferences = TitleFrameFolder() / "preferences";
    ::mkdir(documents.c_str(), 0755);
    ::mkdir(preferences.c_str(), 0755);
    const std::vector<std::string> command = {
        KORVA_PLAYER_PATH, "--bundle", KORVA_GAME_BUNDLE, "--frames", kTitleFrames, "--gfx", "gles", "--dt", "0.0166"};
    for (auto _ : state)
    {
        const ProcessResult result = RunProcessWithAppFolders(command, scratch, documents, preferences);
        const double seconds = MedianFrameSeconds(result.out);
        if (result.exitCode != 0 || seconds < 0)
        {
            state.SkipWithError(("the player failed: " + result.out + result.err).c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// The display layer the player presents from, made the same way, read back
// without drawing anything.
void BM_ReadBackUndrawnFrame(benchmark::State& state)
{
    std::string error;
    if (!EAGL::InitializeDisplay(error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<EAGL::Context> context(EAGL::Context::Create(EAGL::kRenderingAPIOpenGLES3, nullptr, error));
    EAGL::Layer layer;
    if (context == nullptr || !EAGL::SetCurrentContext(context.get()) || !layer.Create(kTitleWidth, kTitleHeight))
    {
        state.SkipWithError(("no display layer: " + error).c_str());
        return;
    }
    EAGL::Image image;
    for (auto _ : state)
    {
        layer.ReadBack(image);
        benchmark::DoNotOptimize(image.pixels.data());
    }
    layer.Release();
    EAGL::SetCurrentContext(nullptr);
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

BENCHMARK(BM_TitleFrameGles)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", MinOf)
    ->ComputeStatistics("max", MaxOf)
    ->UseManualTime();
BENCHMARK(BM_ReadBackUndrawnFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
