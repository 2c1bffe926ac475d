#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/GIFixtureBuilder.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIWorkers.h"
#include "Runtime/GI/Enlighten/KorvaGPUTexture.h"
#include "Runtime/GI/Enlighten/Tests/GIFixtureScene.h"
#include "Runtime/Hashing/SpookyHash.h"
#include "Runtime/Threads/Semaphore.h"

// The GI manager's per-frame paths against their peers in the same run:
// UpdateLights over 100 unchanged lights against SpookyHash over the same 100
// light records; one kit update of the fixture system on four "EnlightenWorker"
// threads against one; HLRTThreadGroup execute of four empty items against
// four semaphore round trips between two threads.
namespace
{
std::vector<GILight> HundredLights()
{
    std::vector<GILight> lights(100);
    for (size_t i = 0; i < lights.size(); ++i)
    {
        lights[i].instanceID = static_cast<int32_t>(1000 + i);
        lights[i].localToWorld[12] = lights[i].position[0] = static_cast<float>(i);
    }
    return lights;
}

void BM_UpdateLightsUnchanged(benchmark::State& state)
{
    const std::vector<GILight> lights = HundredLights();
    EnlightenRuntimeManager manager(4);
    manager.SetAlwaysOn(true);
    manager.UpdateLights(lights.data(), lights.size());
    for (auto _ : state)
        manager.UpdateLights(lights.data(), lights.size());
    if (manager.GetLightCount() != lights.size())
        abort();
}

void BM_SpookyHashLightRecords(benchmark::State& state)
{
    const std::vector<GILight> lights = HundredLights();
    for (auto _ : state)
    {
        for (const GILight& light : lights)
        {
            uint64_t a = 0;
            uint64_t b = 0;
            SpookyHash::Hash128(&light, sizeof(light), &a, &b);
            benchmark::DoNotOptimize(a);
        }
    }
}

// A stream over bytes in memory, for the kit's readers.
class MemoryStream : public Geo::IGeoStream
{
public:
    explicit MemoryStream(const std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}
    size_t Write(const void*, size_t, size_t) override { return 0; }
    size_t Read(void* buffer, size_t elementSize, size_t count) override
    {
        const size_t available = (m_Bytes.size() - m_Position) / (elementSize == 0 ? 1 : elementSize);
        const size_t taken = count < available ? count : available;
        std::memcpy(buffer, m_Bytes.data() + m_Position, taken * elementSize);
        m_Position += taken * elementSize;
        return taken;
    }
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t position) override
    {
        m_Position = position;
        return true;
    }
    bool IsEof() const override { return m_Position >= m_Bytes.size(); }
    bool IsOk() const override { return true; }

private:
    const std::vector<uint8_t>& m_Bytes;
    size_t m_Position = 0;
};

// The fixture system in a kit of its own, lit by one point light.
struct FixtureKit
{
    explicit FixtureKit(int32_t threads)
    {
        files = Enlighten::BuildFixtureFiles(GIFixtureScene());
        MemoryStream iws(files.inputWorkspace);
        workspace = Enlighten::ReadInputWorkspace(iws, -1);
        visibilityBlock.assign(files.visibility.begin() + 4, files.visibility.end());
        visibility = Enlighten::SetupVisibilityData(visibilityBlock.data(), visibilityBlock.size());
        MemoryStream rsc(files.systemCore);
        core = Enlighten::ReadRadSystemCore(rsc, -1);
        if (workspace == nullptr || visibility == nullptr || core == nullptr)
            abort();
        Enlighten::UpdateManagerProperties properties;
        properties.threadGroup = HLRTThreadGroup::Create(threads);
        kit = HLRTManager::Create(properties);
        texels.assign(static_cast<size_t>(core->outputWidth) * core->outputHeight * 4 * 2, 0);
        Enlighten::IGpuTexture* textures[4] = {};
        for (int32_t output = 0; output < 2; ++output)
            textures[output] = KorvaGPUTexture::Create(KorvaGPUTextureUpdater::Create(
                3, core->outputWidth * 4, core->outputWidth, core->outputHeight,
                texels.data() + static_cast<size_t>(output) * core->outputWidth * core->outputHeight * 4, 1, 5, output));
        system = kit->AllocateSystem(workspace, visibility, 1);
        kit->AddSystem(system);
        kit->SetSystemSolutionSpace(system, kit->AllocateSystemSolutionSpace(core, textures, 6));
        Enlighten::PointLight light;
        light.colour[0] = light.colour[1] = light.colour[2] = 1;
        light.position[0] = light.position[1] = light.position[2] = 1;
        light.position[3] = 1;
        light.radius = 8;
        kit->UpdatePointLight(Geo::GeoGuid{{1, 2}}, light);
        kit->WaitForWorkersIdle();
    }
    ~FixtureKit()
    {
        kit->StopWorker();
        kit->Release();
        Enlighten::FreeInputWorkspace(workspace);
        Enlighten::FreeRadSystemCore(core);
    }

    Enlighten::FixtureFiles files;
    Enlighten::InputWorkspace* workspace = nullptr;
    std::vector<uint8_t> visibilityBlock;
    Enlighten::VisibilityData* visibility = nullptr;
    Enlighten::RadSystemCore* core = nullptr;
    std::vector<uint8_t> texels;
    HLRTManager* kit = nullptr;
    Enlighten::CpuSystem* system = nullptr;
};

void BM_KitUpdate(benchmark::State& state)
{
    FixtureKit fixture(static_cast<int32_t>(state.range(0)));
    for (auto _ : state)
    {
        fixture.kit->MarkAllChanged();
        fixture.kit->Update();
        fixture.kit->WaitForWorkersIdle();
    }
}

void BM_ThreadGroupExecuteFourEmpty(benchmark::State& state)
{
    HLRTThreadGroup* group = HLRTThreadGroup::Create(4);
    group->Start();
    Enlighten::ThreadGroupTask tasks[4] = {{nullptr, nullptr, 0}, {nullptr, nullptr, 1}, {nullptr, nullptr, 2}, {nullptr, nullptr, 3}};
    for (auto _ : state)
        group->Execute(tasks, 4);
    group->Release();
}

void BM_FourSemaphoreRoundTrips(benchmark::State& state)
{
    Semaphore ping;
    Semaphore pong;
    std::atomic<bool> quit{false};
    std::thread partner(
        [&]
        {
            for (;;)
            {
                ping.WaitForSignal();
                if (quit.load())
                    return;
                pong.Signal();
            }
        });
    for (auto _ : state)
    {
        for (int i = 0; i < 4; ++i)
        {
            ping.Signal();
            pong.WaitForSignal();
        }
    }
    quit.store(true);
    ping.Signal();
    partner.join();
}
} // namespace

BENCHMARK(BM_UpdateLightsUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpookyHashLightRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KitUpdate)->Arg(4)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ThreadGroupExecuteFourEmpty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FourSemaphoreRoundTrips)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
