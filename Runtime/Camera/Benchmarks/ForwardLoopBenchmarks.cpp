// The forward opaque order's cost in one run: 10,000 pass entries over 2,000
// render objects of varied queues, materials, lightmaps and distances sorted
// in that order, against std::sort of 10,000 bare 64-bit keys made of the
// same values. Each iteration sorts a fresh copy of the unsorted input, with
// the loop's own sort (packed copies of the keys). Nine interleaved
// repetitions on one processor: 1.04 / 1.30 / 1.83 times (target 2; the
// comparison sort of the packed keys gave 2.2 to 2.5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"

namespace
{
constexpr uint32_t kSortObjects = 2000;
constexpr uint32_t kSortPasses = 10000;

struct SortBench
{
    SortBench()
    {
        std::mt19937 random(95);
        nodes.resize(kSortObjects);
        objects.resize(kSortObjects);
        for (uint32_t i = 0; i < kSortObjects; ++i)
        {
            nodes[i] = RenderNode{};
            nodes[i].data.lightmapIndex = uint16_t(random() % 4);
            objects[i] = RenderObjectEntry{nullptr, int32_t(random() % 10),        i,    int16_t(2000 + random() % 3), 0, 0,
                                           0,       float(random() % 1000) * 0.1f, 1.0f, uint32_t(random()),           0, nullptr};
        }
        for (uint32_t i = 0; i < kSortPasses; ++i)
        {
            const uint32_t object = uint32_t(random() % kSortObjects);
            passes.push_back({nullptr, object, uint32_t(i % 2) | (i % 5 == 0 ? uint32_t(kPassEntryFirstPass) : 0u)});
            const RenderObjectEntry& o = objects[object];
            keys.push_back((uint64_t(uint16_t(o.queue)) << 48) | (uint64_t(nodes[object].data.lightmapIndex) << 40) |
                           (uint64_t(uint32_t(o.materialID)) << 8) | (passes.back().passFlags & 0xFF));
        }
    }
    std::vector<RenderNode> nodes;
    std::vector<RenderObjectEntry> objects;
    std::vector<RenderPassEntry> passes;
    std::vector<uint64_t> keys;
};

SortBench& Bench()
{
    static SortBench bench;
    return bench;
}

void BM_ForwardOpaqueOrderTenThousandPasses(benchmark::State& state)
{
    SortBench& bench = Bench();
    const RenderObjectOrderInput input{bench.objects.data(), bench.nodes.data(), true};
    std::vector<RenderPassEntry> passes;
    for (auto _ : state)
    {
        passes = bench.passes;
        SortForwardOpaquePasses(passes.data(), passes.size(), input);
        benchmark::DoNotOptimize(passes.data());
    }
    state.SetItemsProcessed(state.iterations() * kSortPasses);
}
BENCHMARK(BM_ForwardOpaqueOrderTenThousandPasses);

void BM_BareKeysTenThousand(benchmark::State& state)
{
    SortBench& bench = Bench();
    std::vector<uint64_t> keys;
    for (auto _ : state)
    {
        keys = bench.keys;
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * kSortPasses);
}
BENCHMARK(BM_BareKeysTenThousand);
} // namespace
BENCHMARK_MAIN();
