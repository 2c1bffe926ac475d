// Dynamic batching per vertex, in one run: 64 meshes of 24 vertices
// (position, normal, texture coordinate 0) appended through the device's
// dynamic batch on the null device, against a scalar loop that transforms
// the same vertices and rebases the same indices into a plain array.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"

namespace
{
// 64 meshes of 24 vertices make 1536 vertices per batch, few enough for 16-bit indices.
constexpr uint32_t kBatchMeshes = 64;
constexpr uint32_t kMeshVertices = 24;
constexpr uint32_t kMeshIndices = 36;
constexpr uint32_t kVertexStride = 32;

struct BatchVertex
{
    float position[3];
    float normal[3];
    float uv[2];
};
// The stride and the byte offsets 0, 12 and 24 given to the batch source assume eight packed
// floats; padding would make them wrong.
static_assert(sizeof(BatchVertex) == kVertexStride);

// The source points into the vertices of the same object. Growing that vector after construction,
// or using a copy once the original is gone, would leave the pointer dangling.
struct BatchInput
{
    std::vector<BatchVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<Matrix4x4f> matrices;
    BatchVertexSource source;

    BatchInput()
    {
        for (uint32_t v = 0; v < kMeshVertices; ++v)
        {
            const float f = static_cast<float>(v);
            vertices.push_back({{f, f * 0.5f, -f}, {0.0f, 0.0f, 1.0f}, {f / 24.0f, 1.0f - f / 24.0f}});
        }
        // 7 and 24 share no factor, so the first 24 indices visit each vertex once in a scattered
        // order, and the last 12 repeat the start of that order.
        for (uint32_t i = 0; i < kMeshIndices; ++i)
            indices.push_back(static_cast<uint16_t>((i * 7) % kMeshVertices));
        for (uint32_t m = 0; m < kBatchMeshes; ++m)
        {
            Matrix4x4f matrix;
            matrix.SetTranslate(Vector3f(static_cast<float>(m), 1.0f, 2.0f));
            matrices.push_back(matrix);
        }
        source.data = reinterpret_cast<const uint8_t*>(vertices.data());
        source.stride = kVertexStride;
        source.vertexCount = kMeshVertices;
        // Slots 0, 1 and 3 are filled with position, normal and texture coordinate: the second
        // number is the byte offset in BatchVertex, the last the count of floats.
        source.channels.channels[0] = {0, 0, 0, 3};
        source.channels.channels[1] = {0, 12, 0, 3};
        source.channels.channels[3] = {0, 24, 0, 2};
        source.batchable = true;
    }
};

void BM_DynamicBatchThroughDevice(benchmark::State& state)
{
    ResetDynamicVBOFramesForTests();
    DynamicVBO::NewFrame();
    NullGfxDevice device;
    const BatchInput input;
    // Bits 0, 1 and 3, matching the channel slots filled in BatchInput: 1 + 2 + 8 = 11.
    constexpr uint32_t kChannels = 0x0B;
    for (auto _ : state)
    {
        // Room for the whole batch is asked for up front, 1536 vertices and 2304 indices, exactly
        // what the 64 meshes below append.
        device.BeginDynamicBatch(kChannels, kChannels, kVertexStride, nullptr, kBatchMeshes * kMeshVertices, kBatchMeshes * kMeshIndices,
                                 kPrimitiveTriangles);
        for (uint32_t m = 0; m < kBatchMeshes; ++m)
            device.DynamicBatchMesh(input.matrices[m], &input.source, 0, kMeshVertices, input.indices.data(), kMeshIndices, kChannels);
        device.EndDynamicBatch(0);
        // Each iteration closes its own frame, handing the value from NewFrame to the device, so
        // the frame change is part of the measured time.
        device.DynamicVBOFrameEnd(DynamicVBO::NewFrame());
    }
    // Items are vertices in both benchmarks, so their rates compare directly.
    state.SetItemsProcessed(state.iterations() * kBatchMeshes * kMeshVertices);
    benchmark::DoNotOptimize(device.GetFrameStats().dynamicBatchedVertices);
}
BENCHMARK(BM_DynamicBatchThroughDevice);

void BM_DynamicBatchScalarLoop(benchmark::State& state)
{
    const BatchInput input;
    std::vector<BatchVertex> out(kBatchMeshes * kMeshVertices);
    std::vector<uint16_t> indices(kBatchMeshes * kMeshIndices);
    for (auto _ : state)
    {
        // Both write pointers go back to the start in each iteration, so the loop overwrites the
        // same memory and allocates nothing while timed.
        BatchVertex* vertex = out.data();
        uint16_t* index = indices.data();
        for (uint32_t m = 0; m < kBatchMeshes; ++m)
        {
            // The matrix is read column by column, with the translation in elements 12 to 14.
            const float* mm = input.matrices[m].GetPtr();
            // The first vertex of mesh m in the joined array. The last mesh starts at 63 * 24 =
            // 1512, so the largest index is 1535 and the cast loses nothing.
            const uint16_t base = static_cast<uint16_t>(m * kMeshVertices);
            for (uint32_t i = 0; i < kMeshIndices; ++i)
                *index++ = static_cast<uint16_t>(input.indices[i] + base);
            for (const BatchVertex& in : input.vertices)
            {
                const float* p = in.position;
                vertex->position[0] = mm[0] * p[0] + mm[4] * p[1] + mm[8] * p[2] + mm[12];
                vertex->position[1] = mm[1] * p[0] + mm[5] * p[1] + mm[9] * p[2] + mm[13];
                vertex->position[2] = mm[2] * p[0] + mm[6] * p[1] + mm[10] * p[2] + mm[14];
                const float* n = in.normal;
                // Normals leave out the translation, since moving a mesh does not turn it. Using
                // the matrix itself instead of its inverse transpose is right here because the
                // input matrices just translate.
                float x = mm[0] * n[0] + mm[4] * n[1] + mm[8] * n[2];
                float y = mm[1] * n[0] + mm[5] * n[1] + mm[9] * n[2];
                float z = mm[2] * n[0] + mm[6] * n[1] + mm[10] * n[2];
                // The input normals are (0, 0, 1) and the matrices do not scale, so the length is
                // 1 and never 0 in the divisions below.
                const float length = std::sqrt(x * x + y * y + z * z);
                vertex->normal[0] = x / length;
                vertex->normal[1] = y / length;
                vertex->normal[2] = z / length;
                vertex->uv[0] = in.uv[0];
                vertex->uv[1] = in.uv[1];
                ++vertex;
            }
        }
        // Nothing reads the arrays afterwards, so these calls keep the compiler from dropping the
        // writes being measured.
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatchMeshes * kMeshVertices);
}
BENCHMARK(BM_DynamicBatchScalarLoop);
} // namespace

BENCHMARK_MAIN();
