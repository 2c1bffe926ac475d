/*
 * Benchmarks light updates, a full kit update and worker hand-over. HundredLights feeds both the
 * manager and the hash benchmark, so the two handle the same records. For the kit, fixture files
 * are built in memory, read back through MemoryStream into two FixtureSystem objects, and wired
 * into one HLRTManager by FixtureKit. The kit is given raw pointers into the fixture's buffers, so
 * those must keep their size and outlive it. Setup that fails aborts, and threads are started
 * before the timed loops.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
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
// light records; one kit update of the fixture scene (two systems filling one
// 64 x 64 atlas, four probes) on four "EnlightenWorker" threads against one; HLRTThreadGroup execute of four empty items against
// four semaphore round trips between two threads.
namespace
{
std::vector<GILight> HundredLights()
{
    std::vector<GILight> lights(100);
    for (size_t i = 0; i < lights.size(); ++i)
    {
        // Distinct IDs keep the lights apart, and x is written to both the position and the matrix
        // translation so that the two agree.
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
    // The first call hands the lights over before timing starts; the calls in the loop then repeat
    // identical data, which is the unchanged case being measured.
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
            // SpookyHash reads both words as seeds before it writes the result into them, so they
            // are reset for each light; otherwise a hash would depend on the records before it.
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
    // Only a reference is kept, so the vector must outlive the stream and a temporary must not be
    // passed.
    explicit MemoryStream(const std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}
    size_t Write(const void*, size_t, size_t) override { return 0; }
    size_t Read(void* buffer, size_t elementSize, size_t count) override
    {
        // Whole elements only: with 10 bytes left, a request for five 4-byte elements copies 8
        // bytes, returns 2 and leaves 2 bytes unread. An element size of 0 is divided as 1 to
        // avoid a division by zero, and then copies nothing.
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
    // True as soon as the position reaches the end, whereas stdio's feof needs a read that fails
    // first.
    bool IsEof() const override { return m_Position >= m_Bytes.size(); }
    bool IsOk() const override { return true; }

private:
    const std::vector<uint8_t>& m_Bytes;
    size_t m_Position = 0;
};

// The fixture scene at its atlas's size, in a kit of its own: the walls (two
// facing quads) and the floor as two systems filling one 64 x 64 atlas, a
// probe set of four probes, a flat sky and one point light, as the manager
// hands them over.
constexpr int32_t kAtlasSize = 64;

// A system of half the atlas: kAtlasSize x kAtlasSize / 2 output texels.
Enlighten::FixtureScene HalfAtlasScene(const Geo::GeoGuid& systemId, const Geo::GeoGuid& probeSetId)
{
    Enlighten::FixtureScene scene;
    scene.systemId = systemId;
    scene.probeSetId = probeSetId;
    scene.outputWidth = kAtlasSize;
    scene.outputHeight = kAtlasSize / 2;
    return scene;
}

Enlighten::FixtureScene FixtureWalls()
{
    Enlighten::FixtureScene scene = HalfAtlasScene(Geo::GeoGuid{{0xa1, 0x10}}, Geo::GeoGuid{{0x44dd, 0x4}});
    // The two walls take the left and right 32 by 32 halves of the 64 by 32 output. Corners are
    // ordered so that the cross product of the first two edges points along the stated normal,
    // which is why the second wall runs the other way round.
    scene.quads.push_back({{{0, 0, 0}, {0, 2, 0}, {0, 2, 2}, {0, 0, 2}}, {1, 0, 0}, {200, 60, 60}, {0, 0, 32, 32}, 21, 2001});
    scene.quads.push_back({{{2, 0, 0}, {2, 0, 2}, {2, 2, 2}, {2, 2, 0}}, {-1, 0, 0}, {60, 200, 60}, {32, 0, 32, 32}, 22, 2002});
    scene.probes = {{0.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, {0.5f, 1.5f, 1.5f}, {1.5f, 1.5f, 1.5f}};
    return scene;
}

Enlighten::FixtureScene FixtureFloor()
{
    Enlighten::FixtureScene scene = HalfAtlasScene(Geo::GeoGuid{{0xb2, 0x20}}, Geo::GeoGuid{{0x77, 0x7}});
    scene.quads.push_back({{{0, 0, 0}, {0, 0, 2}, {2, 0, 2}, {2, 0, 0}}, {0, 1, 0}, {120, 120, 220}, {0, 0, 64, 32}, 23, 2003});
    // FixtureKit loads only the walls' probe set, so this probe takes no part in the updates.
    scene.probes = {{1, 1, 1}};
    return scene;
}

// One system's kit data and its two outputs at a row offset in the atlas.
struct FixtureSystem
{
    FixtureSystem(const Enlighten::FixtureScene& scene, int32_t atlasRow, std::vector<uint8_t> (&atlas)[2])
    {
        files = Enlighten::BuildFixtureFiles(scene);
        MemoryStream iws(files.inputWorkspace);
        workspace = Enlighten::ReadInputWorkspace(iws, -1);
        // The first 4 bytes of the file are left out of the block. The block stays a member
        // because visibility is set up on its memory and has no free call of its own in the
        // destructor.
        visibilityBlock.assign(files.visibility.begin() + 4, files.visibility.end());
        visibility = Enlighten::SetupVisibilityData(visibilityBlock.data(), visibilityBlock.size());
        MemoryStream rsc(files.systemCore);
        core = Enlighten::ReadRadSystemCore(rsc, -1);
        if (workspace == nullptr || visibility == nullptr || core == nullptr)
            abort();
        // Only two of the four texture slots are filled; the others stay null from their
        // initialiser.
        for (int32_t output = 0; output < 2; ++output)
            textures[output] = KorvaGPUTexture::Create(
                KorvaGPUTextureUpdater::Create(3, kAtlasSize * 4, core->outputWidth, core->outputHeight,
                                               atlas[output].data() + static_cast<size_t>(atlasRow) * kAtlasSize * 4, 1, 5, output));
    }
    ~FixtureSystem()
    {
        Enlighten::FreeInputWorkspace(workspace);
        Enlighten::FreeRadSystemCore(core);
    }

    Enlighten::FixtureFiles files;
    Enlighten::InputWorkspace* workspace = nullptr;
    std::vector<uint8_t> visibilityBlock;
    Enlighten::VisibilityData* visibility = nullptr;
    Enlighten::RadSystemCore* core = nullptr;
    Enlighten::IGpuTexture* textures[4] = {};
};

struct FixtureKit
{
    explicit FixtureKit(int32_t threads)
    {
        // Both atlases get their final size before the systems are built, because the systems keep
        // pointers into them; a later resize could leave those dangling.
        for (std::vector<uint8_t>& output : atlas)
            output.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize * 4, 0);
        walls = std::make_unique<FixtureSystem>(FixtureWalls(), 0, atlas);
        floor = std::make_unique<FixtureSystem>(FixtureFloor(), kAtlasSize / 2, atlas);
        MemoryStream rpc(walls->files.probeSetCore);
        probeCore = Enlighten::ReadRadProbeSetCore(rpc, -1);
        // At least 4 bytes are required because the size below is unsigned and would wrap round
        // when 4 is subtracted.
        if (probeCore == nullptr || walls->files.probePositions.size() < 4)
            abort();
        probePositions.resize((walls->files.probePositions.size() - 4) / sizeof(float));
        std::memcpy(probePositions.data(), walls->files.probePositions.data() + 4, probePositions.size() * sizeof(float));
        probeOutput.assign(static_cast<size_t>(probeCore->probeCount) * Enlighten::kProbeOutputFloats, 0.0f);

        Enlighten::UpdateManagerProperties properties;
        properties.threadGroup = HLRTThreadGroup::Create(threads);
        kit = HLRTManager::Create(properties);
        const Geo::GeoGuid environmentId{{0, 8}};
        // Both systems go through the same steps and share one environment ID with the probe set,
        // the ID under which the sky is stored further down.
        for (FixtureSystem* system : {walls.get(), floor.get()})
        {
            Enlighten::CpuSystem* cpuSystem = kit->AllocateSystem(system->workspace, system->visibility, 1);
            kit->AddSystem(cpuSystem);
            kit->SetSystemSolutionSpace(cpuSystem, kit->AllocateSystemSolutionSpace(system->core, system->textures, 6));
            kit->SetSystemEnvironment(cpuSystem, environmentId);
        }
        Enlighten::CpuProbeSet* probeSet = kit->AllocateProbeSet(probeCore, 0, probePositions.data(), 9, probeOutput.data());
        kit->AddProbeSet(probeSet);
        kit->SetProbeSetEnvironment(probeCore->probeSetId, environmentId);
        GIEnvironmentInputs sky;
        sky.skyColour[0] = 0.2f;
        sky.skyColour[1] = 0.3f;
        sky.skyColour[2] = 0.5f;
        // Six faces of 8 by 8 texels with four floats each, 1,536 in all; the edge length 8 has to
        // match in the two calls below.
        environment.assign(8 * 8 * 6 * 4, 0.0f);
        if (!RenderEnvironment(sky, 8, environment.data()))
            abort();
        kit->SetEnvironment(environmentId, 8, environment.data());
        Enlighten::PointLight light;
        light.colour[0] = light.colour[1] = light.colour[2] = 1.5f;
        light.colour[3] = 1.5f;
        light.position[0] = 1.0f;
        light.position[1] = 1.2f;
        light.position[2] = 1.0f;
        light.position[3] = 1;
        light.radius = 6;
        kit->UpdatePointLight(Geo::GeoGuid{{1, 2}}, light);
        kit->SetUpdateCounters(-1, -1, -1);
        // Work started during setup is finished here, so none of it leaks into the first timed
        // update.
        kit->WaitForWorkersIdle();
    }
    ~FixtureKit()
    {
        // The kit is stopped and released before the data it uses. The probe core follows here,
        // and the members walls and floor free theirs only after this body has run.
        kit->StopWorker();
        kit->Release();
        Enlighten::FreeRadProbeSetCore(probeCore);
    }

    std::vector<uint8_t> atlas[2];
    std::unique_ptr<FixtureSystem> walls;
    std::unique_ptr<FixtureSystem> floor;
    Enlighten::RadProbeSetCore* probeCore = nullptr;
    std::vector<float> probePositions;
    std::vector<float> probeOutput;
    std::vector<float> environment;
    HLRTManager* kit = nullptr;
};

void BM_KitUpdate(benchmark::State& state)
{
    FixtureKit fixture(static_cast<int32_t>(state.range(0)));
    for (auto _ : state)
    {
        // Marking everything changed gives each iteration a full update to do, and waiting inside
        // the loop counts the workers' share of the time.
        fixture.kit->MarkAllChanged();
        fixture.kit->Update();
        fixture.kit->WaitForWorkersIdle();
    }
}

void BM_ThreadGroupExecuteFourEmpty(benchmark::State& state)
{
    HLRTThreadGroup* group = HLRTThreadGroup::Create(4);
    group->Start();
    // The items carry null pointers and differ only in their last field, so what is timed is the
    // cost of handing out and collecting work.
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
                // The flag is tested after each wake-up and before the answer, so the final signal
                // ends the thread without an extra pong.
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
    // The flag must be set before the signal. The other way round, the partner could wake, still
    // see false, answer and wait again for good, and join would never return. The join also keeps
    // the semaphores alive until the thread has stopped using them.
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
