// Meshes against their plain peers, in one run: Resize converting 65,535
// Float normals to Float16 against a loop of FloatToHalfFast over the same
// values; a vertex format's declaration hit against a std::map find of the
// same 64-bit key; SetVertices of 65,535 positions against memcpy of the
// same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Math/HalfFloat.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
constexpr uint32_t kBenchVertices = 65535;
// One channel mask per stream: the low eight channels all go to stream 0 and the other streams
// stay empty.
const uint32_t kBenchStream0[kMaxVertexStreams] = {0xFF, 0, 0, 0};

std::vector<float> BenchNormals()
{
    std::vector<float> values(static_cast<size_t>(kBenchVertices) * 3);
    // Runs from -1 to 1 in steps of 0.001 and then repeats: i = 0 gives -1, 1000 gives 0 and 2000
    // gives 1. The cast to int comes before the subtraction because the unsigned i % 2001 would
    // wrap below 1000.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(static_cast<int>(i % 2001) - 1000) / 1000.0f;
    return values;
}

void BM_VertexDataResizeNormalsToHalf(benchmark::State& state)
{
    const std::vector<float> normals = BenchNormals();
    ChannelFormat floats[kShaderChannelCount];
    std::memcpy(floats, kDefaultChannelFormats, sizeof(floats));
    ChannelFormat halves[kShaderChannelCount];
    std::memcpy(halves, kDefaultChannelFormats, sizeof(halves));
    halves[kShaderChannelNormal] = {kChannelFormatFloat16, 3};
    VertexData source;
    source.Resize(kBenchVertices, 1u << kShaderChannelNormal, 0, kBenchStream0, floats);
    // A single block copy works because the normal is the only channel, so its three floats per
    // vertex lie back to back in the buffer.
    std::memcpy(source.GetData(), normals.data(), normals.size() * sizeof(float));
    for (auto _ : state)
    {
        state.PauseTiming();
        // Resize converts the object itself, so each iteration needs a fresh Float source. The
        // copy is made with the clock stopped and its cost stays out of the result.
        VertexData data(source, source.GetChannelMask());
        state.ResumeTiming();
        data.Resize(kBenchVertices, 1u << kShaderChannelNormal, 0, kBenchStream0, halves);
        benchmark::DoNotOptimize(data.GetData());
    }
}
BENCHMARK(BM_VertexDataResizeNormalsToHalf);

void BM_FloatToHalfFastLoop(benchmark::State& state)
{
    const std::vector<float> normals = BenchNormals();
    for (auto _ : state)
    {
        state.PauseTiming();
        // Allocated with the clock stopped, to match the paused copy in the Resize benchmark.
        std::vector<uint16_t> out(normals.size());
        state.ResumeTiming();
        for (size_t i = 0; i < normals.size(); ++i)
            out[i] = FloatToHalfFast(normals[i]);
        // Makes the results count as used, so the compiler can't drop the conversion loop.
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FloatToHalfFastLoop);

// The device and caps a format asks, for the declaration benchmarks.
class BenchDevice
{
public:
    BenchDevice()
    {
        // The caps holder comes first and the device is installed before the format cache is
        // created. The destructor undoes these steps in reverse.
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        m_Device = KORVA_NEW(NullGfxDevice, MemLabel::GfxDevice);
        InstallGfxDeviceForTests(m_Device);
        CreateVertexFormatCache();
    }
    ~BenchDevice()
    {
        // The cache goes while the device is still installed, and the device is uninstalled before
        // it is deleted, so the global pointer never refers to a freed device.
        DestroyVertexFormatCache();
        InstallGfxDeviceForTests(nullptr);
        KORVA_DELETE(m_Device, MemLabel::GfxDevice);
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
    }

private:
    NullGfxDevice* m_Device;
};

void BM_VertexFormatDeclarationHit(benchmark::State& state)
{
    BenchDevice device;
    VertexChannelLayout layout;
    // 0x8B sets bits 0, 1, 3 and 7, so the layout holds those four channels.
    BuildSingleStreamChannels(0x8B, kDefaultChannelFormats, layout);
    VertexFormat* format = GetVertexFormatCache()->GetVertexFormat(layout);
    // A few masks cached, as a format used by several passes has.
    for (uint32_t mask : {0x01u, 0x03u, 0x09u, 0x0Bu, 0x8Bu, 0x8Fu})
        format->GetVertexDeclaration(mask, nullptr);
    // 0x0B was requested in the loop above, so each timed call finds an existing declaration
    // rather than creating one.
    for (auto _ : state)
        benchmark::DoNotOptimize(format->GetVertexDeclaration(0x0B, nullptr));
}
BENCHMARK(BM_VertexFormatDeclarationHit);

void BM_StdMapFindOfTheSameKey(benchmark::State& state)
{
    std::map<uint64_t, void*> declarations;
    // The same six masks as in the declaration benchmark, so both lookups search equally many
    // keys. The stored pointer is only a placeholder value.
    for (uint64_t mask : {0x01u, 0x03u, 0x09u, 0x0Bu, 0x8Bu, 0x8Fu})
        declarations[mask] = &declarations;
    for (auto _ : state)
    {
        // 0x0B is among the keys inserted above, so found is never end() and can be dereferenced.
        auto found = declarations.find(0x0B);
        benchmark::DoNotOptimize(found->second);
    }
}
BENCHMARK(BM_StdMapFindOfTheSameKey);

void BM_MeshSetVertices(benchmark::State& state)
{
    std::vector<Vector3f> positions(kBenchVertices);
    for (uint32_t i = 0; i < kBenchVertices; ++i)
        positions[i] = Vector3f(static_cast<float>(i), 1.0f, 2.0f);
    Mesh* mesh = static_cast<Mesh*>(ProduceObject<Mesh>(MemLabel::BaseObject, kCreateObjectDefault));
    // A first call outside the timed loop takes the one-time setup of the vertex data, leaving the
    // loop to measure repeated updates of the same size.
    mesh->SetVertices(positions.data(), positions.size());
    for (auto _ : state)
        mesh->SetVertices(positions.data(), positions.size());
    // The destructor is called by hand because the memory is released separately, under the same
    // label the mesh was produced with.
    mesh->~Mesh();
    FreeWithLabel(mesh, MemLabel::BaseObject);
}
BENCHMARK(BM_MeshSetVertices);

void BM_MemcpyOfThePositions(benchmark::State& state)
{
    std::vector<Vector3f> positions(kBenchVertices, Vector3f(1.0f, 1.0f, 2.0f));
    // Sized before timing starts, so the loop measures the copy alone and no allocation.
    std::vector<Vector3f> target(kBenchVertices);
    for (auto _ : state)
    {
        std::memcpy(target.data(), positions.data(), positions.size() * sizeof(Vector3f));
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(BM_MemcpyOfThePositions);
} // namespace

BENCHMARK_MAIN();
