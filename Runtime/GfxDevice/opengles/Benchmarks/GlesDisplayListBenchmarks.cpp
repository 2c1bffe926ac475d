// A pass of 200 commands (100 binds of a program reading _Color, each
// followed by a quad) on the OpenGL ES device behind a threaded client, on
// llvmpipe, in one run: played from a display list recorded once (its 100
// colours patched in from the call's sheet) against the same calls issued
// live. For each, the main thread's time (the calls) and the pass's time
// (until Finish returns). Run on two or more processors (taskset -c N,M) so
// that the render thread has its own. The main-thread pairs run a fixed
// 1000 passes, since each pass is finished outside the timed part. Measured
// on two processors of a busy machine, 7 repetitions, list over live (min /
// median / max): main thread 0.092 / 0.131 / 0.187; the pass, which
// llvmpipe's fill of the 100 quads dominates, 0.53 / 1.07 / 1.25.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Runtime/GfxDevice/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Tests/SheetValueLookupsFake.h"
#include "Runtime/GfxDevice/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesColorQuadPass.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesFactorySetup.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr int kListSide = 64;
constexpr int kListDraws = 100;

bool ListBenchmarkQuiet(LogType, const char*, va_list)
{
    return false;
}

// The threaded client over OpenGL ES, the pass and the list.
class DisplayListWorld
{
public:
    DisplayListWorld()
    {
        SetConsolePrintHook(&ListBenchmarkQuiet);
        m_Client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererOpenGLES3, kGfxCreateThreaded));
        if (m_Client == nullptr)
        {
            std::fprintf(stderr, "no device: %s\n", m_Setup.Shell().GetLastError().c_str());
            std::abort();
        }
        InstallGfxDeviceForTests(m_Client);
        m_Pass = std::make_unique<GlesColorQuadPass::Pass>(*m_Client);
        if (!m_Pass->IsReady())
            std::abort();
        FastPropertyName color;
        color.Init("_Color");
        m_Sheet.SetVector(color.index, {0.25f, 0.5f, 0.75f, 1}, 0);
        m_Pass->Bind(kListSide);
        if (!m_Client->BeginRecording())
            std::abort();
        IssueLive(nullptr);
        if (!m_Client->EndRecording(m_List, &m_Sheet) || m_List == nullptr)
            std::abort();
        m_Client->Finish();
        SetConsolePrintHook(nullptr);
    }
    ~DisplayListWorld()
    {
        m_List->Release();
        m_Pass.reset();
        DestroyGfxDevice();
    }
    DisplayListWorld(const DisplayListWorld&) = delete;
    DisplayListWorld& operator=(const DisplayListWorld&) = delete;

    // The 200 calls; the material sheet is the colour's source live, the
    // call's sheet through the list.
    void IssueLive(const ShaderPropertySheet* material)
    {
        for (int i = 0; i < kListDraws; ++i)
            m_Pass->Draw(material);
    }
    void CallList() { m_List->Call(&m_Sheet); }
    const ShaderPropertySheet& Sheet() const { return m_Sheet; }
    void Finish() { m_Client->Finish(); }

private:
    GlesFactorySetup m_Setup{kListSide, kListSide};
    GfxDeviceClient* m_Client = nullptr;
    SheetValueLookupsFake m_Lookups;
    std::unique_ptr<GlesColorQuadPass::Pass> m_Pass;
    ShaderPropertySheet m_Sheet{MemLabel::Material};
    GfxDisplayList* m_List = nullptr;
};

template <class Issue> void RunMainThreadTime(benchmark::State& state, Issue issue)
{
    DisplayListWorld world;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        issue(world);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        world.Finish();
    }
}

template <class Issue> void RunPassTime(benchmark::State& state, Issue issue)
{
    DisplayListWorld world;
    for (auto _ : state)
    {
        issue(world);
        world.Finish();
    }
}

void IssueLive(DisplayListWorld& world)
{
    world.IssueLive(&world.Sheet());
}

void CallList(DisplayListWorld& world)
{
    world.CallList();
}

void BM_TwoHundredCommandsMainThreadLive(benchmark::State& state)
{
    RunMainThreadTime(state, &IssueLive);
}
BENCHMARK(BM_TwoHundredCommandsMainThreadLive)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_TwoHundredCommandsMainThreadList(benchmark::State& state)
{
    RunMainThreadTime(state, &CallList);
}
BENCHMARK(BM_TwoHundredCommandsMainThreadList)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_TwoHundredCommandsPassLive(benchmark::State& state)
{
    RunPassTime(state, &IssueLive);
}
BENCHMARK(BM_TwoHundredCommandsPassLive)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_TwoHundredCommandsPassList(benchmark::State& state)
{
    RunPassTime(state, &CallList);
}
BENCHMARK(BM_TwoHundredCommandsPassList)->UseRealTime()->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
