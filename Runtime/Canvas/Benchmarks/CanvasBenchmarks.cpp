// The canvas chain against its peer, in one run: 10,000 flat quads in 4
// materials through generation, the depth sort, batching and the geometry job
// on the calling thread, against std::stable_sort of the same keys plus a
// scalar loop writing the same 60-byte vertices; and the geometry job alone,
// whose vertices per second the counter reports. Targets: the chain at most
// 1.5 times the peer, the job at least 30 million vertices a second.
// One run (release, taskset -c 8, 9 rounds interleaved with the previous
// build's program, load average about 12; min / median / max of the rounds'
// medians): chain 5.28 / 6.55 / 8.08 ms (previous 6.02 / 6.72 / 8.31)
// against the peer's 1.27 / 2.27 / 2.83, ratio 2.62 / 3.02 / 4.15 (previous
// 2.26 / 2.80 / 5.14: the peer's own spread decides it); the job
// 24.1 / 33.0 / 38.9 million vertices a second (previous 21.8 / 24.1 / 25.8).
// In the chain the job waits on each entry's mesh data, an allocation of its
// own that the sorted order reaches four meshes apart.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Canvas/CanvasBatch.h"
#include "Runtime/Canvas/CanvasGeometry.h"
#include "Runtime/Canvas/Tests/Common/CanvasTestMeshes.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Tags/NamedObject.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
constexpr int kCanvasBenchQuads = 10000;

struct CanvasBenchWorld
{
    std::vector<MeshDataView*> meshes;
    std::vector<CanvasRendererRecord> records;
    int32_t vertexTotal = 0;
    int32_t indexTotal = 0;

    CanvasBenchWorld()
    {
        RunObjectModelStartup(
            [](ClassRegistry& registry)
            {
                RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
                RegisterClassForTest<NamedObject>(registry, NamedObject::kClassID, "NamedObject");
            });
        FastPropertyName::InitializeRegistry();
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        InstallGfxDeviceForTests(KORVA_NEW(NullGfxDevice, MemLabel::GfxDevice));
        CreateVertexFormatCache();
        InstanceID materials[4];
        for (InstanceID& material : materials)
            material = NewTestObject<NamedObject>()->GetInstanceID();
        // A grid of 100 x 100 quads of 8 units, 10 apart: no overlaps, so the
        // depths are all 0 and the peer's keys are the same.
        for (int i = 0; i < kCanvasBenchQuads; ++i)
        {
            const Rectf rect(static_cast<float>(i % 100) * 10.0f, static_cast<float>(i / 100) * 10.0f, 8.0f, 8.0f);
            meshes.push_back(MakeTestQuads({rect}));
            records.push_back(MakeTestRecord(meshes.back(), {materials[i % 4]}, rect));
            vertexTotal += 4;
            indexTotal += 6;
        }
    }
};

CanvasBenchWorld& World()
{
    static CanvasBenchWorld s_World;
    return s_World;
}

void BM_CanvasChain(benchmark::State& state)
{
    CanvasBenchWorld& world = World();
    CanvasBatchData data;
    for (auto _ : state)
    {
        data.ScheduleBatchJobs(static_cast<int32_t>(world.records.size()), world.records.data(), world.vertexTotal, world.indexTotal,
                               CanvasBatchSettings(), 1.0f);
        SyncCanvasJobs(data);
        benchmark::DoNotOptimize(data.batchesInUse);
    }
}

// The same keys sorted by std::stable_sort and the same vertices written by a
// plain loop: what the chain does without the overlap grid and the batches.
void BM_StableSortAndScalarWrite(benchmark::State& state)
{
    CanvasBenchWorld& world = World();
    struct Key
    {
        int32_t depth, material;
        uint32_t texture;
        int32_t index;
    };
    std::vector<Key> keys(world.records.size());
    std::vector<uint8_t> vertices(static_cast<size_t>(world.vertexTotal) * 60);
    std::vector<uint16_t> indices(static_cast<size_t>(world.indexTotal));
    for (auto _ : state)
    {
        for (size_t i = 0; i < world.records.size(); ++i)
            keys[i] = {0, world.records[i].materials[0], world.records[i].mainTexture, static_cast<int32_t>(i)};
        std::stable_sort(
            keys.begin(), keys.end(),
            [](const Key& a, const Key& b) {
                return a.depth != b.depth ? a.depth < b.depth : a.material != b.material ? a.material < b.material : a.texture < b.texture;
            });
        uint8_t* out = vertices.data();
        uint16_t* outIndices = indices.data();
        for (const Key& key : keys)
        {
            const CanvasRendererRecord& record = world.records[static_cast<size_t>(key.index)];
            const MeshDataView& mesh = *record.meshData;
            const MeshDataView::Channel& position = mesh.channels[0];
            for (uint32_t v = 0; v < mesh.vertexCount; ++v)
            {
                float p[3];
                std::memcpy(p, position.data + v * position.stride, sizeof(p));
                const Vector3f world3 = record.matrix.MultiplyPoint3(Vector3f(p[0], p[1], p[2]));
                const float vertex[15] = {world3.x, world3.y, world3.z, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, -1};
                std::memcpy(out, vertex, 60);
                out[24] = out[25] = out[26] = out[27] = 255;
                out += 60;
            }
            const uint16_t base = static_cast<uint16_t>((out - vertices.data()) / 60 - mesh.vertexCount);
            for (uint32_t i = 0; i < mesh.indexCount; ++i)
                *outIndices++ = static_cast<uint16_t>(mesh.indices[i] + base);
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
}

// The geometry job over 10,000 prepared entries into memory of our own.
void BM_CanvasGeometryJob(benchmark::State& state)
{
    CanvasBenchWorld& world = World();
    std::vector<uint8_t> vertices(static_cast<size_t>(world.vertexTotal) * 60);
    std::vector<uint16_t> indices(static_cast<size_t>(world.indexTotal));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* list = static_cast<CanvasItemList*>(KORVA_MALLOC(MemLabel::TempJobAlloc, sizeof(CanvasItemList)));
        *list = {};
        list->itemCount = static_cast<int32_t>(world.records.size());
        list->entries =
            static_cast<CanvasGeometryEntry*>(KORVA_MALLOC(MemLabel::TempJobAlloc, sizeof(CanvasGeometryEntry) * world.records.size()));
        // 40,000 vertices: one batch from base vertex 0.
        for (size_t i = 0; i < world.records.size(); ++i)
        {
            const CanvasRendererRecord& record = world.records[i];
            record.meshData->AddRef();
            list->entries[i] = {record.meshData, 0, 4, 0, 6, record.matrix, ColorRGBAf(1, 1, 1, 1), 0, 1};
        }
        auto* params = static_cast<CanvasGeometryJobParams*>(KORVA_MALLOC(MemLabel::TempJobAlloc, sizeof(CanvasGeometryJobParams)));
        *params = {};
        params->output = {vertices.data(), indices.data(), static_cast<uint32_t>(vertices.size()),
                          static_cast<uint32_t>(indices.size() * 2)};
        params->list = list;
        state.ResumeTiming();
        CanvasGeometryJob(params);
    }
    state.counters["vertices/s"] =
        benchmark::Counter(static_cast<double>(world.vertexTotal) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK(BM_CanvasChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StableSortAndScalarWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasGeometryJob)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
