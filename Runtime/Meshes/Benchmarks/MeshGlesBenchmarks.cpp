// A mesh's upload on the OpenGL ES device over Mesa (llvmpipe), in one run:
// Mesh::UploadMeshData of 65,535 vertices (position, normal, uv; 32 bytes
// each) against one raw glBufferData of the same bytes through the device's
// GL table.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTestSupport.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"

namespace
{
// At 32 bytes a vertex this is 2,097,120 bytes, the amount both benchmarks report per iteration.
constexpr uint32_t kUploadVertices = 65535;
constexpr GLenum kStaticDraw = 0x88E4;

Mesh* MakeUploadMesh()
{
    Mesh* mesh = static_cast<Mesh*>(ProduceObject<Mesh>(MemLabel::BaseObject, kCreateObjectDefault));
    std::vector<Vector3f> positions(kUploadVertices);
    std::vector<float> uv(static_cast<size_t>(kUploadVertices) * 2, 0.5f);
    // The positions form a grid 256 wide: the last vertex, 65534, lands at x 254, y 255.
    for (uint32_t i = 0; i < kUploadVertices; ++i)
        positions[i] = Vector3f(static_cast<float>(i % 256), static_cast<float>(i / 256), 0.0f);
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(positions.data(), positions.size());
    mesh->SetUv(0, uv.data(), 2, kUploadVertices);
    return mesh;
}

// Ends the mesh by hand: cleanup while the object is still whole, then the destructor, then the
// memory, freed under the label MakeUploadMesh produced it with.
void DestroyUploadMesh(Mesh* mesh)
{
    mesh->CleanupBeforeDestroy();
    mesh->~Mesh();
    FreeWithLabel(mesh, MemLabel::BaseObject);
}

void BM_MeshUploadMeshData(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment environment;
    if (!environment.Start(kGLLevelES3, 16, false))
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    CreateVertexFormatCache();
    Mesh* mesh = MakeUploadMesh();
    // The first upload stays outside the timed loop, so the iterations measure repeated uploads of
    // a mesh that has already been through one.
    mesh->UploadMeshData();
    for (auto _ : state)
    {
        // Marks vertex data as changed anew before each upload and leaves the indices out, so
        // vertex bytes are what is compared with the raw call.
        mesh->SetVertexAndIndexDirty(1u << kShaderChannelNormal, false);
        mesh->UploadMeshData();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kUploadVertices * 32);
    // The mesh goes before the format cache, and both before environment, whose destructor runs at
    // the end of the scope.
    DestroyUploadMesh(mesh);
    DestroyVertexFormatCache();
}
BENCHMARK(BM_MeshUploadMeshData);

void BM_RawGlBufferData(benchmark::State& state)
{
    QuenlarTesting::QuenlarGlesEnvironment environment;
    if (!environment.Start(kGLLevelES3, 16, false))
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    const std::vector<uint8_t> bytes(static_cast<size_t>(kUploadVertices) * 32, 0x3F);
    GLESApi& api = GetGfxDeviceGLESApi(environment.Device());
    // The buffer is created once, so the loop times only replacing the contents of an existing
    // buffer.
    uint32_t buffer = api.CreateBuffer(1, bytes.size(), bytes.data(), kStaticDraw);
    for (auto _ : state)
        api.BufferData(buffer, 1, bytes.size(), bytes.data(), kStaticDraw);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    api.DeleteBuffer(buffer);
}
BENCHMARK(BM_RawGlBufferData);
} // namespace

BENCHMARK_MAIN();
