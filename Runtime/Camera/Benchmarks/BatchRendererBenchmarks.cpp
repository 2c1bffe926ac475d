// The batch renderer's own cost, CPU only, on the null device, in one run:
// 1,000 batchable test nodes added and flushed, their batch callback merging
// them into one dynamic-geometry chunk and one draw, against the same
// vertices written into one chunk and drawn directly.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/Tests/Common/BatchTestNodes.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
constexpr int32_t kBenchNodes = 1000;

struct BatchBench
{
    BatchBench()
    {
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        InitializeNullGfxDevice();
        colors.resize(kBenchNodes, ColorRGBA32(200, 100, 50, 255));
        nodes.resize(kBenchNodes);
        for (int32_t i = 0; i < kBenchNodes; ++i)
            BatchTestNodes::MakeNode(nodes[size_t(i)], float(i % 40) * 0.05f - 1.0f, float(i / 40) * 0.05f - 1.0f, &colors[size_t(i)]);
        for (uint32_t i = 0; i < uint32_t(kBenchNodes); ++i)
            entries.push_back({i, 0});
    }
    std::vector<ColorRGBA32> colors;
    std::vector<RenderNode> nodes;
    std::vector<BatchEntry> entries;
};

BatchBench& Bench()
{
    static BatchBench bench;
    return bench;
}

const uint32_t kBenchChannels = BatchTestNodes::kChannels;

void EndBenchFrame()
{
    GetGfxDevice().DynamicVBOFrameEnd(DynamicVBO::NewFrame());
}

void BM_BatchRendererThousandNodes(benchmark::State& state)
{
    BatchBench& bench = Bench();
    for (auto _ : state)
    {
        BatchRenderer batch(nullptr, bench.nodes.data(), true, true);
        batch.SetAppliedPass(&kBenchChannels, kShaderBatchingAllowed, false);
        for (uint32_t i = 0; i < uint32_t(kBenchNodes); ++i)
            batch.Add({i, 0});
        batch.Flush();
        EndBenchFrame();
    }
    state.SetItemsProcessed(state.iterations() * kBenchNodes);
}
BENCHMARK(BM_BatchRendererThousandNodes);

void BM_DirectChunkThousandQuads(benchmark::State& state)
{
    BatchBench& bench = Bench();
    for (auto _ : state)
    {
        // What the batch renderer hands the callback, without it.
        GetGfxDevice().SetWorldMatrix(Matrix4x4f::identity);
        BatchTestNodes::DrawChunk(bench.nodes.data(), bench.entries.data(), uint32_t(kBenchNodes), true, kBenchChannels);
        EndBenchFrame();
    }
    state.SetItemsProcessed(state.iterations() * kBenchNodes);
}
BENCHMARK(BM_DirectChunkThousandQuads);
} // namespace

BENCHMARK_MAIN();
