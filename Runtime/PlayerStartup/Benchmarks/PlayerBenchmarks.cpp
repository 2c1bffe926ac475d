// The engine's start up to the end of its first frame on the sample game, from
// packed data against loose data (each in a fresh child process, as start-up
// happens once per process), and one frame of the core steps on the null
// graphics device against a frame over an empty hook table.

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/CoreSteps/CoreFrameSteps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/PlayerStartup/PlayerStartup.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Nanoseconds from the first start-up call to the end of frame 1, measured in a
// child; negative when the start failed.
int64_t StartToFirstFrame(const std::string& bundle)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(pipeEnds[0]);
        const auto start = std::chrono::steady_clock::now();
        RuntimeInitialize();
        const std::string data = bundle + "/Data";
        int64_t elapsed = -1;
        if (PlayerInitEngineNoGraphics(data.c_str(), bundle.c_str()))
        {
            if (InitializeNullGfxDevice() != nullptr && PlayerInitEngineGraphics() && PlayerStartFirstScene(false))
            {
                SetIsRenderingThisFrame(true);
                PlayerLoop();
                elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
            }
        }
        const ssize_t written = write(pipeEnds[1], &elapsed, sizeof(elapsed));
        _exit(written == sizeof(elapsed) ? 0 : 1);
    }
    close(pipeEnds[1]);
    int64_t elapsed = -1;
    if (read(pipeEnds[0], &elapsed, sizeof(elapsed)) != sizeof(elapsed))
        elapsed = -1;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return elapsed;
}

void StartUpToFirstFrame(benchmark::State& state, const char* bundle)
{
    for (auto _ : state)
    {
        const int64_t elapsed = StartToFirstFrame(bundle);
        if (elapsed < 0)
        {
            state.SkipWithError("the engine did not start on the sample");
            return;
        }
        state.SetIterationTime(static_cast<double>(elapsed) * 1e-9);
    }
}

void BM_StartToFirstFrameLoose(benchmark::State& state)
{
    StartUpToFirstFrame(state, KORVA_SAMPLE_BUNDLE);
}
void BM_StartToFirstFramePacked(benchmark::State& state)
{
    StartUpToFirstFrame(state, KORVA_SAMPLE_PACKED_BUNDLE);
}
BENCHMARK(BM_StartToFirstFrameLoose)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_StartToFirstFramePacked)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The frame loop with the given table, on the null device and the headless screen.
void RunFrames(benchmark::State& state, bool coreSteps)
{
    Thread::InitMainThreadID();
    // The object model with the engine classes, whose class set-up makes the
    // behaviour managers the script steps update; once per process.
    static const bool s_Started = []
    {
        CreateFileSystem();
        InitializeEngineClasses();
        return true;
    }();
    benchmark::DoNotOptimize(s_Started);
    const PlayerLoopCallbacks saved = GetPlayerLoopCallbacks();
    GetPlayerLoopCallbacks() = PlayerLoopCallbacks{};
    if (coreSteps)
        RegisterPlayerLoopCallbacks();
    NullGfxDevice* device = InitializeNullGfxDevice();
    CreateScreenManager();
    for (auto _ : state)
    {
        SetIsRenderingThisFrame(true);
        PlayerLoop();
    }
    benchmark::DoNotOptimize(device != nullptr ? device->GetPresentCount() : 0);
    DestroyScreenManager();
    DestroyGfxDevice();
    GetPlayerLoopCallbacks() = saved;
}

void BM_FrameOfCoreSteps(benchmark::State& state)
{
    RunFrames(state, true);
}
void BM_FrameOfEmptyTable(benchmark::State& state)
{
    RunFrames(state, false);
}
BENCHMARK(BM_FrameOfCoreSteps);
BENCHMARK(BM_FrameOfEmptyTable);
} // namespace

BENCHMARK_MAIN();
