// The lighting settings' costs, each beside its peer in the same run: a render
// job's AcquireSharedData and Release against copying and resetting a
// std::shared_ptr; BuildRendererIndex over 100,000 renderer records against
// std::stable_sort of the same pairs; and appending a 1,000-system mapping to
// a 10,000-system one and removing it again.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/LightingSettings/LightmapSettings.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"

namespace
{
constexpr int kRendererRecords = 100000;
// Pairs per benchmark iteration. Both reference-counting benchmarks use it, so their reported
// times each cover 1,000 pairs and compare directly.
constexpr int kAcquires = 1000;

struct LightingEngineForBenchmarks
{
    LightingEngineForBenchmarks() { InitializeEngineClasses(); }
};

// The statics are initialised in order on the first call: the engine classes have to be registered
// before the class lookup can find the settings' record. Later calls return the same object.
LightmapSettings& Settings()
{
    static LightingEngineForBenchmarks s_Engine;
    static LightmapSettings* s_Settings = static_cast<LightmapSettings*>(
        CreateObjectFromClassRecord(FindClassByClassID(LightmapSettings::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
    return *s_Settings;
}

// Renderer identifiers in a scrambled order, a tenth of them repeated.
int32_t RendererID(int i)
{
    // The remainder makes the last 10,000 of 100,000 records repeat the identifiers of the first
    // 10,000: 1 and 90001 both give 1327217880. The multiplication wraps in unsigned arithmetic,
    // and the shift keeps the result within the non-negative int32_t range.
    return static_cast<int32_t>((static_cast<uint32_t>(i % 90000) * 2654435761u) >> 1);
}

// Builds a consistent mapping with one renderer per system and sixteen systems per atlas. The
// atlas count is rounded up: 1,000 systems need 63 atlases, the last starting at system 992.
EnlightenSceneMapping MakeMapping(int32_t systems)
{
    EnlightenSceneMapping mapping;
    for (int32_t s = 0; s < systems; ++s)
    {
        EnlightenSystemInformation system;
        system.rendererIndex = static_cast<uint32_t>(s);
        system.rendererSize = 1;
        system.atlasIndex = s / 16;
        mapping.GetSystems().push_back(system);
        EnlightenRendererInformation renderer;
        renderer.renderer.SetInstanceID(RendererID(s));
        renderer.systemId = s;
        mapping.GetRendererInformation().push_back(renderer);
    }
    for (int32_t a = 0; a < (systems + 15) / 16; ++a)
    {
        EnlightenSystemAtlasInformation atlas;
        atlas.firstSystemId = a * 16;
        mapping.GetSystemAtlases().push_back(atlas);
    }
    mapping.BuildRendererIndex();
    return mapping;
}

void BM_AcquireAndReleaseSharedData(benchmark::State& state)
{
    LightmapSettings& settings = Settings();
    for (auto _ : state)
    {
        for (int i = 0; i < kAcquires; ++i)
        {
            SharedLightmapSettingsData* data = settings.AcquireSharedData();
            benchmark::DoNotOptimize(data);
            data->Release();
        }
    }
}
BENCHMARK(BM_AcquireAndReleaseSharedData)->Repetitions(9);

// The owner outlives every copy, so the count never reaches zero and no iteration includes freeing
// the integer.
void BM_SharedPtrCopyAndReset(benchmark::State& state)
{
    const std::shared_ptr<int> owner = std::make_shared<int>(1);
    for (auto _ : state)
    {
        for (int i = 0; i < kAcquires; ++i)
        {
            std::shared_ptr<int> copy = owner;
            benchmark::DoNotOptimize(copy);
            copy.reset();
        }
    }
}
BENCHMARK(BM_SharedPtrCopyAndReset)->Repetitions(9);

// The records stay unchanged and the build clears its own result first, so each iteration does the
// same work.
void BM_BuildRendererIndex100000(benchmark::State& state)
{
    EnlightenSceneMapping mapping;
    for (int i = 0; i < kRendererRecords; ++i)
    {
        EnlightenRendererInformation renderer;
        renderer.renderer.SetInstanceID(RendererID(i));
        mapping.GetRendererInformation().push_back(renderer);
    }
    for (auto _ : state)
    {
        mapping.BuildRendererIndex();
        benchmark::DoNotOptimize(mapping.GetRendererIndex().data());
    }
}
BENCHMARK(BM_BuildRendererIndex100000)->Repetitions(9);

void BM_StableSort100000Pairs(benchmark::State& state)
{
    std::vector<std::pair<int32_t, int32_t>> pairs;
    pairs.reserve(kRendererRecords);
    for (auto _ : state)
    {
        // The pairs are refilled in every iteration, as the sort would otherwise get input that is
        // already in order. The capacity reserved above is reused.
        pairs.clear();
        for (int i = 0; i < kRendererRecords; ++i)
            pairs.emplace_back(RendererID(i), i);
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(pairs.data());
    }
}
BENCHMARK(BM_StableSort100000Pairs)->Repetitions(9);

void BM_AppendAndRemove1000Systems(benchmark::State& state)
{
    EnlightenSceneMapping mapping = MakeMapping(10000);
    mapping.AssignAllToScene(1);
    const EnlightenSceneMapping other = MakeMapping(1000);
    for (auto _ : state)
    {
        // The appended scene becomes range 1 behind the range 0 assigned above, and the removal
        // takes that position, not the scene handle 2. Each iteration therefore starts again from
        // 10,000 systems. Both calls rebuild the renderer index, which is part of the measured
        // time.
        mapping.AppendScene(2, other);
        benchmark::DoNotOptimize(mapping.RemoveSceneRange(1));
    }
}
BENCHMARK(BM_AppendAndRemove1000Systems)->Repetitions(9);
} // namespace

BENCHMARK_MAIN();
