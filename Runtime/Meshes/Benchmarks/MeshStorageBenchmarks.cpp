// The CPU vertex work against plain peers doing the same arithmetic, in one
// run: TransformVertices of 100,000 position + normal vertices and four-bone
// skinning of 100,000 position + normal + tangent vertices against scalar glm
// loops; TransformSpriteVertices of 8,129 four-vertex sprites against a plain
// loop writing the same 24-byte vertices; CompressedMesh::Decompress of a
// 65,535-vertex level 1 mesh against memcpy of the decoded vertex bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <glm/glm.hpp>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/Geometry/VertexKernels.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshSkinning.h"
#include "Runtime/Objects/ObjectFactory.h"

namespace
{
constexpr uint32_t kStreamVertices = 100000;
constexpr uint32_t kSprites = 8129;

// Fills the 16 elements with a rising ramp: with seed 0 they run from 0.25 to 0.40 in steps of
// 0.01. The fourth row is not 0, 0, 0, 1, so the peers below must ignore the resulting w to do the
// same arithmetic.
Matrix4x4f BenchMatrix(float seed)
{
    Matrix4x4f m;
    for (int32_t i = 0; i < 16; ++i)
        m.m_Data[i] = 0.25f + 0.01f * static_cast<float>(i) + seed;
    return m;
}

// A repeating ramp from -4.98 to 4.98 with a period of 997 floats. The remainder becomes signed
// before 498 is taken off, because an unsigned subtraction would wrap for the first 498 values of
// each period.
std::vector<float> BenchFloats(size_t count)
{
    std::vector<float> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = static_cast<float>(static_cast<int32_t>(i % 997) - 498) / 100.0f;
    return values;
}

void BM_TransformVerticesPositionNormal(benchmark::State& state)
{
    const std::vector<float> source = BenchFloats(6 * static_cast<size_t>(kStreamVertices));
    std::vector<float> out(source.size());
    const Matrix4x4f m = BenchMatrix(0);
    for (auto _ : state)
    {
        // The normal starts 12 bytes into the vertex, after three position floats, and the stride
        // is 24 bytes. The -1 stands where a tangent's offset would go, as these vertices have
        // none.
        TransformVertices(reinterpret_cast<uint8_t*>(out.data()), m, kStreamVertices, reinterpret_cast<const uint8_t*>(source.data()), 12,
                          -1, 24, nullptr, 0, 0, 0);
        // Makes the output pointer visible to the optimizer as used, so the work that fills the
        // buffer is not discarded as dead.
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_TransformVerticesPositionNormal);

void BM_GlmLoopPositionNormal(benchmark::State& state)
{
    const std::vector<float> source = BenchFloats(6 * static_cast<size_t>(kStreamVertices));
    std::vector<float> out(source.size());
    glm::mat4 m;
    // glm stores matrices by column, and m_Data is copied over as it lies, so both sides multiply
    // with the same 16 floats in the same places.
    std::memcpy(&m, BenchMatrix(0).m_Data, sizeof(m));
    for (auto _ : state)
    {
        for (uint32_t v = 0; v < kStreamVertices; ++v)
        {
            const float* in = &source[6 * static_cast<size_t>(v)];
            // A w of 1 adds the matrix's translation to the position; the 0 in the next line keeps
            // it out of the normal, which is a direction. Neither result is renormalized.
            const glm::vec4 p = m * glm::vec4(in[0], in[1], in[2], 1.0f);
            const glm::vec4 n = m * glm::vec4(in[3], in[4], in[5], 0.0f);
            float* to = &out[6 * static_cast<size_t>(v)];
            to[0] = p.x, to[1] = p.y, to[2] = p.z, to[3] = n.x, to[4] = n.y, to[5] = n.z;
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_GlmLoopPositionNormal);

// One vertex's influences in 32 bytes. SkinVerticesJob is handed an array of these as its
// influences when bonesPerVertex is 4, so the order and size of the fields must not change.
struct FourBones
{
    float weights[4];
    int32_t indices[4];
};

// Gives each vertex four different bones out of eight and weights that add up to 1. Vertex 6, for
// example, takes bones 6, 7, 1 and 3. The remainders keep the indices inside the eight matrices
// that both skinning benchmarks build.
std::vector<FourBones> BenchInfluences()
{
    std::vector<FourBones> influences(kStreamVertices);
    for (uint32_t v = 0; v < kStreamVertices; ++v)
        influences[v] = {{0.4f, 0.3f, 0.2f, 0.1f},
                         {static_cast<int32_t>(v % 8), static_cast<int32_t>((v + 1) % 8), static_cast<int32_t>((v + 3) % 8),
                          static_cast<int32_t>((v + 5) % 8)}};
    return influences;
}

void BM_SkinFourBonesPositionNormalTangent(benchmark::State& state)
{
    // Ten floats per vertex: three of position, three of normal and four of tangent, which make
    // the 40-byte stride set below.
    const std::vector<float> source = BenchFloats(10 * static_cast<size_t>(kStreamVertices));
    std::vector<float> out(source.size());
    const std::vector<FourBones> influences = BenchInfluences();
    std::vector<Matrix4x4f> bones;
    for (int32_t b = 0; b < 8; ++b)
        bones.push_back(BenchMatrix(0.1f * static_cast<float>(b)));
    // The info holds bare pointers into source, out, influences and bones, so these vectors must
    // outlive the loop and must not be resized once their addresses are taken.
    SkinMeshInfo info;
    info.bonesPerVertex = 4;
    info.influences = influences.data();
    info.source = reinterpret_cast<const uint8_t*>(source.data());
    info.destination = reinterpret_cast<uint8_t*>(out.data());
    info.sourceStride = info.destinationStride = 40;
    info.hasNormals = info.hasTangents = true;
    info.vertexCount = kStreamVertices;
    info.boneMatrices = bones.data();
    for (auto _ : state)
    {
        SkinVerticesJob(info);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SkinFourBonesPositionNormalTangent);

void BM_GlmLoopSkinFourBones(benchmark::State& state)
{
    const std::vector<float> source = BenchFloats(10 * static_cast<size_t>(kStreamVertices));
    std::vector<float> out(source.size());
    const std::vector<FourBones> influences = BenchInfluences();
    std::vector<glm::mat4> bones(8);
    for (int32_t b = 0; b < 8; ++b)
        std::memcpy(&bones[static_cast<size_t>(b)], BenchMatrix(0.1f * static_cast<float>(b)).m_Data, sizeof(glm::mat4));
    for (auto _ : state)
    {
        for (uint32_t v = 0; v < kStreamVertices; ++v)
        {
            const FourBones& f = influences[v];
            // The four weighted matrices are summed first, so position, normal and tangent each
            // need one multiplication instead of four.
            const glm::mat4 m =
                bones[static_cast<size_t>(f.indices[0])] * f.weights[0] + bones[static_cast<size_t>(f.indices[1])] * f.weights[1] +
                bones[static_cast<size_t>(f.indices[2])] * f.weights[2] + bones[static_cast<size_t>(f.indices[3])] * f.weights[3];
            const float* in = &source[10 * static_cast<size_t>(v)];
            const glm::vec4 p = m * glm::vec4(in[0], in[1], in[2], 1.0f);
            const glm::vec4 n = m * glm::vec4(in[3], in[4], in[5], 0.0f);
            const glm::vec4 t = m * glm::vec4(in[6], in[7], in[8], 0.0f);
            float* to = &out[10 * static_cast<size_t>(v)];
            to[0] = p.x, to[1] = p.y, to[2] = p.z, to[3] = n.x, to[4] = n.y, to[5] = n.z;
            // The tangent's fourth float is copied unchanged: it carries a sign for the tangent
            // frame and is no part of the direction.
            to[6] = t.x, to[7] = t.y, to[8] = t.z, to[9] = in[9];
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_GlmLoopSkinFourBones);

void BM_TransformSpriteVertices(benchmark::State& state)
{
    // Five floats come in per vertex (position and uv) and 24 bytes go out, since a colour is
    // added. For 8,129 sprites that is 32,516 vertices, 650,320 bytes read and 780,384 written.
    const std::vector<float> source = BenchFloats(5 * 4 * static_cast<size_t>(kSprites));
    std::vector<uint8_t> out(24 * 4 * static_cast<size_t>(kSprites));
    const Matrix4x4f m = BenchMatrix(0);
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(source.data());
    for (auto _ : state)
    {
        // The input is given as a byte range whose end is one past the last vertex, hence the size
        // in floats times four.
        TransformSpriteVertices(out.data(), begin, begin + source.size() * sizeof(float), m, 0xFFFFFFFFu, false, false);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_TransformSpriteVertices);

void BM_PlainLoopSpriteVertices(benchmark::State& state)
{
    const std::vector<float> source = BenchFloats(5 * 4 * static_cast<size_t>(kSprites));
    std::vector<uint8_t> out(24 * 4 * static_cast<size_t>(kSprites));
    const Matrix4x4f matrix = BenchMatrix(0);
    const float* m = matrix.m_Data;
    const uint32_t color = 0xFFFFFFFFu;
    for (auto _ : state)
    {
        for (size_t v = 0; v < 4 * static_cast<size_t>(kSprites); ++v)
        {
            const float* in = &source[5 * v];
            float vertex[6];
            // Row r takes its factors from m[r], m[4 + r] and m[8 + r] and its translation from
            // m[12 + r]; position w counts as 1 and the result's w is not computed.
            for (int32_t r = 0; r < 3; ++r)
                vertex[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r];
            // The colour's bits are copied into the float slot. Assigning the integer would
            // convert it to a number and change the bytes.
            std::memcpy(&vertex[3], &color, 4);
            vertex[4] = in[3];
            vertex[5] = in[4];
            std::memcpy(&out[24 * v], vertex, 24);
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainLoopSpriteVertices);

// A 65,535-vertex mesh with positions, normals, one uv set and colours.
Mesh* BenchMesh()
{
    Mesh* mesh = static_cast<Mesh*>(ProduceObject<Mesh>(MemLabel::BaseObject, kCreateObjectDefault));
    constexpr uint32_t count = Mesh::kMaxVertexCount;
    std::vector<Vector3f> positions(count), normals(count);
    std::vector<float> uv(2 * static_cast<size_t>(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        positions[i] = Vector3f(static_cast<float>(i % 256), static_cast<float>(i / 256), 0.5f);
        // Already of unit length (0.36 + 0.64 = 1), so z can be rebuilt from x and y when the mesh
        // is decompressed.
        normals[i] = Vector3f(0.0f, 0.6f, 0.8f);
        uv[2 * i] = static_cast<float>(i % 256) / 255.0f;
        uv[2 * i + 1] = static_cast<float>(i / 256) / 255.0f;
    }
    mesh->SetVertices(positions.data(), count);
    mesh->SetNormals(normals.data(), count);
    mesh->SetUv(0, uv.data(), 2, count);
    return mesh;
}

// ProduceObject placed the mesh in labelled memory, so the destructor is called explicitly and the
// block is freed with that same label.
void DestroyBenchMesh(Mesh* mesh)
{
    mesh->~Mesh();
    FreeWithLabel(mesh, MemLabel::BaseObject);
}

void BM_DecompressLevel1(benchmark::State& state)
{
    Mesh* source = BenchMesh();
    CompressedMesh packed;
    // Packing happens once, before the timing starts. The target is a second full mesh, so each
    // iteration replaces existing contents with the decoded ones.
    packed.Compress(*source, GetMeshCompressionBits(1));
    Mesh* target = BenchMesh();
    for (auto _ : state)
    {
        packed.Decompress(*target);
        benchmark::DoNotOptimize(target->GetVertexData().GetData());
    }
    DestroyBenchMesh(target);
    DestroyBenchMesh(source);
}
BENCHMARK(BM_DecompressLevel1);

void BM_MemcpyOfTheDecodedVertices(benchmark::State& state)
{
    Mesh* source = BenchMesh();
    // A reference into source, not a copy, so the mesh may be destroyed only after the loop.
    const VertexData& vertices = source->GetVertexData();
    std::vector<uint8_t> target(vertices.GetDataSize());
    for (auto _ : state)
    {
        std::memcpy(target.data(), vertices.GetData(), target.size());
        benchmark::DoNotOptimize(target.data());
    }
    DestroyBenchMesh(source);
}
BENCHMARK(BM_MemcpyOfTheDecodedVertices);
} // namespace

BENCHMARK_MAIN();
