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
// into a fresh buffer and flipped every frame: 3.3 to 3.6 times). Since the
// render loops draw the title (its panels, sprites, canvas and GUI textures),
// the frame is mostly llvmpipe's: three processes on one core (`taskset -c
// 11`, 3 repetitions each, load average about 7), 5.27 / 5.80 / 6.12 ms
// against 0.089 / 0.094 / 0.099, 57 / 60 / 66 times, with llvmpipe's shader
// code and rasteriser 88 % of the samples and the engine's own code 7 %.
// The second argument pair runs both at the game's 640 x 1136 (--screen):
// the title's frame against the read-back of an undrawn layer of that size
// (report only).
//
// The whole game as the main job plays it (640 x 1136, --dt 0.02, the game's
// touches, each scene's first frame and every 300th written), timed as the
// process's wall time, against the floor of this machine for that run: as
// many frames of a 640 x 1136 layer that are only cleared, with the same
// frames read back and written. And the same run on the null device against
// the game's logic alone: the null device with its device lost, so that no
// frame renders (report only).

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Platform/EAGL/EAGL.h"
#include "Platform/EAGL/PNGImage.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/TestSupport/Subprocess.h"

namespace
{
constexpr int32_t kTitleWidth = 1024;
constexpr int32_t kTitleHeight = 768;
// The game's portrait screen, the second size of the title's pair.
constexpr int32_t kPortraitWidth = 640;
constexpr int32_t kPortraitHeight = 1136;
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
    std::vector<std::string> command = {KORVA_PLAYER_PATH, "--bundle", KORVA_GAME_BUNDLE, "--frames", kTitleFrames, "--gfx", "gles", "--dt",
                                        "0.0166"};
    if (state.range(0) == kPortraitWidth)
        command.insert(command.end(), {"--screen", std::to_string(kPortraitWidth) + "x" + std::to_string(kPortraitHeight)});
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
    if (context == nullptr || !EAGL::SetCurrentContext(context.get()) || !layer.Create(int32_t(state.range(0)), int32_t(state.range(1))))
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

// The main job's list: each scene's first frame, then every 300th frame.
std::string WholeGameFramesOutAt()
{
    std::string list = "Title+1,Menu+1,";
    for (int level = 1; level <= 56; ++level)
        list += "Level" + std::to_string(level) + "+1,";
    for (int frame = 300; frame <= 99900; frame += 300)
        list += std::to_string(frame) + (frame < 99900 ? "," : "");
    return list;
}

// What the last whole-game run on OpenGL ES ran and wrote, for the floor.
struct WholeGameShape
{
    long long frames = 0;
    std::set<long long> written;
};
WholeGameShape& LastWholeGame()
{
    static WholeGameShape shape;
    return shape;
}

// One whole-game run a repetition, on the device given ("gles", or "none"
// with --device-lost for the logic alone); its wall time.
void RunWholeGame(benchmark::State& state, const std::vector<std::string>& device, bool writeFrames)
{
    const std::string folder = TitleFrameFolder() / "game";
    for (auto _ : state)
    {
        std::filesystem::remove_all(folder);
        for (const char* sub : {"/documents", "/preferences", "/frames"})
            std::filesystem::create_directories(folder + sub);
        std::vector<std::string> command = {KORVA_PLAYER_PATH, "--bundle",        KORVA_GAME_BUNDLE, "--screen", "640x1136", "--dt", "0.02",
                                            "--touches",       KORVA_GAME_TOUCHES};
        command.insert(command.end(), device.begin(), device.end());
        if (writeFrames)
            command.insert(command.end(), {"--frames-out", folder + "/frames", "--frames-out-at", WholeGameFramesOutAt()});
        const auto start = std::chrono::steady_clock::now();
        const ProcessResult result = RunProcessWithAppFolders(command, folder + "/run", folder + "/documents", folder + "/preferences");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::smatch ran;
        if (result.exitCode != 0 || !std::regex_search(result.out, ran, std::regex("\nRan ([0-9]+) frames; active scene '[^']*Level56")))
        {
            state.SkipWithError(("the game's run failed: " + result.err.substr(0, 2000)).c_str());
            return;
        }
        state.SetIterationTime(seconds);
        state.counters["frames_per_second"] = static_cast<double>(std::stoll(ran[1])) / seconds;
        if (writeFrames)
        {
            WholeGameShape& shape = LastWholeGame();
            shape.frames = std::stoll(ran[1]);
            shape.written.clear();
            for (const auto& entry : std::filesystem::directory_iterator(folder + "/frames"))
                shape.written.insert(std::stoll(entry.path().filename().string().substr(6, 5)));
        }
    }
}

void BM_WholeGameGles(benchmark::State& state)
{
    RunWholeGame(state, {"--gfx", "gles"}, true);
}

void BM_WholeGameNullDevice(benchmark::State& state)
{
    RunWholeGame(state, {"--gfx", "none"}, false);
}

void BM_WholeGameLogicAlone(benchmark::State& state)
{
    RunWholeGame(state, {"--gfx", "none", "--device-lost"}, false);
}

// The floor: the last OpenGL ES run's frame count of a cleared 640 x 1136
// layer, its written frames read back and written as PNG the same way.
void BM_WholeGameClearAndWriteFloor(benchmark::State& state)
{
    const WholeGameShape shape = LastWholeGame();
    if (shape.frames == 0)
    {
        state.SkipWithError("run BM_WholeGameGles first");
        return;
    }
    std::string error;
    if (!EAGL::InitializeDisplay(error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<EAGL::Context> context(EAGL::Context::Create(EAGL::kRenderingAPIOpenGLES3, nullptr, error));
    EAGL::Layer layer;
    if (context == nullptr || !EAGL::SetCurrentContext(context.get()) || !layer.Create(640, 1136))
    {
        state.SkipWithError(("no display layer: " + error).c_str());
        return;
    }
    const std::string folder = TitleFrameFolder() / "floor";
    std::filesystem::create_directories(folder);
    EAGL::Image image;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        glBindFramebuffer(GL_FRAMEBUFFER, layer.GetFramebuffer());
        for (long long frame = 1; frame <= shape.frames; ++frame)
        {
            glClearColor(0.07f, 0.08f, 0.11f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            if (shape.written.count(frame) == 0)
            {
                glFlush();
                continue;
            }
            layer.Present(image);
            char name[48];
            std::snprintf(name, sizeof(name), "/frame-%05lld.png", frame);
            if (!EAGL::WritePNGFile(folder + name, image, {{"GL_RENDERER", "floor"}}, error))
            {
                state.SkipWithError(error.c_str());
                break;
            }
        }
        glFinish();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["frames_per_second"] = static_cast<double>(shape.frames) / seconds;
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
    ->Args({kTitleWidth, kTitleHeight})
    ->Args({kPortraitWidth, kPortraitHeight})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", MinOf)
    ->ComputeStatistics("max", MaxOf)
    ->UseManualTime();
BENCHMARK(BM_ReadBackUndrawnFrame)
    ->Args({kTitleWidth, kTitleHeight})
    ->Args({kPortraitWidth, kPortraitHeight})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// One process a repetition; run them interleaved with
// --benchmark_filter=WholeGame and --benchmark_repetitions for the ratios.
BENCHMARK(BM_WholeGameGles)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_WholeGameClearAndWriteFloor)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_WholeGameNullDevice)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_WholeGameLogicAlone)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

BENCHMARK_MAIN();
