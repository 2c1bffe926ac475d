// The engine's matrix product, inverses and strided point transform against
// glm doing the same work on the same data.

#include "Runtime/Math/Internal/MatrixKernels.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd4.h"

#include <benchmark/benchmark.h>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// Both counts also serve as the items per iteration, so the reported rates are per matrix and per
// vertex.
constexpr int kMatrixCount = 256;
constexpr int kVertexCount = 4096;

// Eight floats, 32 bytes: the position is followed by data that a point transform has to step over
// and leave unchanged. The position comes first, so the address of a vertex is also that of its
// point.
struct Vertex
{
    float position[3];
    float normal[3];
    float uv[2];
};

std::vector<Matrix4x4f> MakeAffineMatrices()
{
    // The fixed seed gives every benchmark in a run the same matrices, which makes their times
    // comparable.
    std::mt19937 engine(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<Matrix4x4f> matrices(kMatrixCount);
    for (Matrix4x4f& m : matrices)
    {
        // The last component lies between 1 and 3, so the quaternion never has a length near zero
        // when it is normalised.
        const Quaternionf q = Normalize(Quaternionf(u(engine), u(engine), u(engine), u(engine) + 2.0f));
        // Scales lie between 0.5 and 2.5 on two axes and are 1.5 on the third. None is zero, so
        // every matrix has an inverse.
        m.SetTRS(Vector3f(u(engine) * 10, u(engine) * 10, u(engine) * 10), q, Vector3f(1.5f + u(engine), 1.5f + u(engine), 1.5f));
    }
    return matrices;
}

std::vector<glm::mat4> ToGlm(const std::vector<Matrix4x4f>& matrices)
{
    std::vector<glm::mat4> out(matrices.size());
    // make_mat4 copies sixteen floats in glm's column-major order; m_Data is handed over as it
    // stands, with no transpose.
    for (size_t i = 0; i < matrices.size(); ++i)
        out[i] = glm::make_mat4(matrices[i].m_Data);
    return out;
}

std::vector<Vertex> MakeVertices()
{
    std::mt19937 engine(8);
    std::uniform_real_distribution<float> u(-5.0f, 5.0f);
    std::vector<Vertex> vertices(kVertexCount);
    for (Vertex& v : vertices)
        v = {{u(engine), u(engine), u(engine)}, {0, 1, 0}, {0.5f, 0.5f}};
    return vertices;
}

// The operation is a template parameter, so the compiler can inline it and the loop needs no call
// through a pointer. Inputs are built before the timed loop and do not count.
template <class Multiply> void RunProduct(benchmark::State& state, Multiply multiply)
{
    const std::vector<Matrix4x4f> matrices = MakeAffineMatrices();
    std::vector<Matrix4x4f> out(kMatrixCount);
    for (auto _ : state)
    {
        // Each matrix is multiplied by its successor, and the last one, 255, wraps round to 0.
        for (int i = 0; i < kMatrixCount; ++i)
            multiply(matrices[i], matrices[(i + 1) % kMatrixCount], out[i]);
        // Together these two make the compiler treat the results as read and memory as changed, so
        // it can neither drop the products nor move them out of the loop.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

void BM_MultiplyMatrices4x4(benchmark::State& state)
{
    RunProduct(state, [](const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out) { MultiplyMatrices4x4(&a, &b, &out); });
}

void BM_MultiplyMatrices4x4ScalarForm(benchmark::State& state)
{
    // Instantiates the kernel template with Simd4Scalar; the kernel works on the raw float arrays,
    // so the lambda passes m_Data.
    RunProduct(state, [](const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
               { MatrixKernels::Multiply4x4<Simd4Scalar>(a.m_Data, b.m_Data, out.m_Data); });
}

// Repeats the loop of RunProduct for glm's matrix type. The pairing and the item count must stay
// the same as there, or the rates no longer compare.
void BM_GlmProduct(benchmark::State& state)
{
    const std::vector<glm::mat4> matrices = ToGlm(MakeAffineMatrices());
    std::vector<glm::mat4> out(kMatrixCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrixCount; ++i)
            out[i] = matrices[i] * matrices[(i + 1) % kMatrixCount];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

void BM_InvertMatrix4x4_Full(benchmark::State& state)
{
    const std::vector<Matrix4x4f> matrices = MakeAffineMatrices();
    std::vector<Matrix4x4f> out(kMatrixCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrixCount; ++i)
            InvertMatrix4x4_Full(matrices[i], out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

// Uses the same input as the full inverse, so a difference in time comes from the routine and not
// from the data.
void BM_InvertMatrix4x4_General3D(benchmark::State& state)
{
    const std::vector<Matrix4x4f> matrices = MakeAffineMatrices();
    std::vector<Matrix4x4f> out(kMatrixCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrixCount; ++i)
            InvertMatrix4x4_General3D(matrices[i], out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

void BM_GlmInverse(benchmark::State& state)
{
    const std::vector<glm::mat4> matrices = ToGlm(MakeAffineMatrices());
    std::vector<glm::mat4> out(kMatrixCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kMatrixCount; ++i)
            out[i] = glm::inverse(matrices[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

void BM_TransformPointsStrided3x4(benchmark::State& state)
{
    const Matrix4x4f m = MakeAffineMatrices()[0];
    const std::vector<Vertex> source = MakeVertices();
    // Starts as a copy, so normals and texture coordinates are already in place and only positions
    // have to be written.
    std::vector<Vertex> destination = source;
    for (auto _ : state)
    {
        TransformPointsStrided3x4(m, source.data(), sizeof(Vertex), destination.data(), sizeof(Vertex), kVertexCount);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}

void BM_GlmTransformPointsStrided(benchmark::State& state)
{
    const glm::mat4 m = glm::make_mat4(MakeAffineMatrices()[0].m_Data);
    const std::vector<Vertex> source = MakeVertices();
    std::vector<Vertex> destination = source;
    for (auto _ : state)
    {
        for (int i = 0; i < kVertexCount; ++i)
        {
            const float* p = source[i].position;
            // The fourth component is 1, so the translation of the matrix applies to the point.
            const glm::vec4 r = m * glm::vec4(p[0], p[1], p[2], 1.0f);
            // Copies 12 of the 16 bytes of the result; all 16 would overwrite normal[0].
            std::memcpy(destination[i].position, &r, sizeof(float) * 3);
        }
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertexCount);
}
} // namespace

// Registration decides what runs: a new function is not measured until it has a line here. Each
// engine routine stands next to the glm version it is compared with.
BENCHMARK(BM_MultiplyMatrices4x4);
BENCHMARK(BM_MultiplyMatrices4x4ScalarForm);
BENCHMARK(BM_GlmProduct);
BENCHMARK(BM_InvertMatrix4x4_Full);
BENCHMARK(BM_InvertMatrix4x4_General3D);
BENCHMARK(BM_GlmInverse);
BENCHMARK(BM_TransformPointsStrided3x4);
BENCHMARK(BM_GlmTransformPointsStrided);

// Defines main, so this program must not be linked with another one.
BENCHMARK_MAIN();
