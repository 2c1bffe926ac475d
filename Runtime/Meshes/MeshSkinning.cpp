/*
 * Moves mesh vertices on the CPU in two separate passes: blend shapes add weighted deltas to a
 * copy of the source vertices, and skinning multiplies each vertex by a blend of bone matrices.
 * Both take their input from one SkinMeshInfo and keep nothing between calls. SkinVerticesJob
 * picks either a kernel for tightly packed vertices or a SkinLoop built for the bone and channel
 * count. SkinLoop makes one matrix per vertex and applies it to each channel in 16-byte blocks,
 * whose overhang makes the order of writes matter.
 */
#include "Runtime/Meshes/MeshSkinning.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/GfxDevice/Geometry/VertexKernels.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh.h"

namespace
{
// Tested against a channel's raw weight and again against each frame's share. The form !(w >
// epsilon) also drops NaN and negative weights.
constexpr float kBlendWeightEpsilon = 0.0001f;

void ApplyBlendFrame(const SkinMeshInfo& info, const SharedMeshData& data, uint32_t frame, float weight, uint8_t* destination)
{
    if (!(weight > kBlendWeightEpsilon) || frame >= data.shapes.size())
        return;
    weight = std::min(weight, 1.0f);
    const MeshBlendShape& shape = data.shapes[frame];
    if (static_cast<uint64_t>(shape.firstVertex) + shape.vertexCount > data.shapeVertices.size())
        return;
    for (uint32_t i = 0; i < shape.vertexCount; ++i)
    {
        const BlendShapeVertex& delta = data.shapeVertices[shape.firstVertex + i];
        // ValidateLoadedData marks bad entries with index UINT32_MAX, and this test is what leaves
        // them out.
        if (delta.index >= info.vertexCount)
            continue;
        uint8_t* vertex = destination + static_cast<size_t>(delta.index) * info.sourceStride;
        // The floats go through memcpy because a byte offset into a vertex promises no float
        // alignment. Three floats are changed, so a tangent's fourth keeps the source's value.
        const auto add = [&](int32_t offset, const Vector3f& value)
        {
            float v[3];
            std::memcpy(v, vertex + offset, sizeof(v));
            v[0] += value.x * weight;
            v[1] += value.y * weight;
            v[2] += value.z * weight;
            std::memcpy(vertex + offset, v, sizeof(v));
        };
        add(0, delta.vertex);
        if (info.hasNormals && shape.hasNormals)
        {
            add(info.normalOffset, delta.normal);
            if (info.hasTangents && shape.hasTangents)
                add(info.tangentOffset, delta.tangent);
        }
    }
}

// Blends the vertex's bone matrices into one. A 1-bone record is a bare 4-byte index with no
// weight; otherwise all weights come first, then all indices: 16 bytes for 2 bones, 32 for 4. So
// with 4 bones vertex 3 starts at byte 96, its indices at 112. Weights are used as given, not
// normalised, and each index must lie within boneMatrices.
template <int32_t Bones> Matrix4x4f SkinMatrix(const SkinMeshInfo& info, uint32_t vertex)
{
    const uint8_t* record = static_cast<const uint8_t*>(info.influences);
    if constexpr (Bones == 1)
    {
        int32_t index;
        std::memcpy(&index, record + static_cast<size_t>(vertex) * 4, 4);
        return info.boneMatrices[index];
    }
    else
    {
        float weights[Bones];
        int32_t indices[Bones];
        const uint8_t* at = record + static_cast<size_t>(vertex) * Bones * 8;
        std::memcpy(weights, at, sizeof(weights));
        std::memcpy(indices, at + sizeof(weights), sizeof(indices));
        Matrix4x4f sum;
        for (int32_t e = 0; e < 16; ++e)
            sum.m_Data[e] = info.boneMatrices[indices[0]].m_Data[e] * weights[0];
        for (int32_t b = 1; b < Bones; ++b)
            for (int32_t e = 0; e < 16; ++e)
                sum.m_Data[e] += info.boneMatrices[indices[b]].m_Data[e] * weights[b];
        return sum;
    }
}

// One channel as a 16-byte block: xyz transformed, the fourth float the source's.
#if defined(__SSE2__)
void SkinBlock(const Matrix4x4f& m, const uint8_t* in, uint8_t* out, float w)
{
    // The matrix is stored by columns: floats 0-3, 4-7 and 8-11 are scaled by x, y and z, and
    // 12-15, the translation, by w. Positions pass w = 1; normals and tangents pass 0 and are not
    // translated.
    const __m128 v = _mm_loadu_ps(reinterpret_cast<const float*>(in));
    __m128 r = _mm_mul_ps(_mm_loadu_ps(m.m_Data), _mm_shuffle_ps(v, v, 0x00));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_loadu_ps(m.m_Data + 4), _mm_shuffle_ps(v, v, 0x55)));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_loadu_ps(m.m_Data + 8), _mm_shuffle_ps(v, v, 0xAA)));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_loadu_ps(m.m_Data + 12), _mm_set1_ps(w)));
    // Lane 3 back from the source: (r2, r2, v3, v3) shuffled under (r0, r1).
    const __m128 high = _mm_shuffle_ps(r, v, _MM_SHUFFLE(3, 3, 2, 2));
    _mm_storeu_ps(reinterpret_cast<float*>(out), _mm_shuffle_ps(r, high, _MM_SHUFFLE(2, 0, 1, 0)));
}
#else
void SkinBlock(const Matrix4x4f& m, const uint8_t* in, uint8_t* out, float w)
{
    float v[4];
    std::memcpy(v, in, 16);
    float r[4];
    for (int32_t row = 0; row < 3; ++row)
        r[row] = m.m_Data[row] * v[0] + m.m_Data[4 + row] * v[1] + m.m_Data[8 + row] * v[2] + m.m_Data[12 + row] * w;
    r[3] = v[3];
    std::memcpy(out, r, 16);
}
#endif

template <int32_t Bones, int32_t Channels> void SkinLoop(const SkinMeshInfo& info)
{
    const auto skinVertex = [&](uint32_t vertex, const uint8_t* in, uint8_t* out)
    {
        const Matrix4x4f m = SkinMatrix<Bones>(info, vertex);
        // A block writes 4 bytes past its three floats. With the normal at 12, the position block
        // puts the source's normal x there, and the normal block then replaces it with the skinned
        // one. For the same reason vertices run in ascending order: an overhang into the next
        // vertex is overwritten when that vertex is skinned.
        SkinBlock(m, in, out, 1.0f);
        if constexpr (Channels >= 1)
            SkinBlock(m, in + info.normalOffset, out + info.normalOffset, 0.0f);
        if constexpr (Channels == 2)
            SkinBlock(m, in + info.tangentOffset, out + info.tangentOffset, 0.0f);
    };
    const uint32_t last = info.vertexCount - 1;
    for (uint32_t v = 0; v < last; ++v)
        skinVertex(v, info.source + static_cast<size_t>(v) * info.sourceStride,
                   info.destination + static_cast<size_t>(v) * info.destinationStride);
    // The last vertex's 16-byte blocks may reach past both buffers: through copies.
    alignas(16) uint8_t in[256 + 16] = {};
    alignas(16) uint8_t out[256 + 16] = {};
    const size_t sourceBytes = std::min<size_t>(info.sourceStride, 256);
    const size_t destinationBytes = std::min<size_t>(info.destinationStride, 256);
    std::memcpy(in, info.source + static_cast<size_t>(last) * info.sourceStride, sourceBytes);
    // Loading the destination's own bytes first keeps whatever the blocks do not write, since the
    // whole vertex is copied back.
    std::memcpy(out, info.destination + static_cast<size_t>(last) * info.destinationStride, destinationBytes);
    skinVertex(last, in, out);
    std::memcpy(info.destination + static_cast<size_t>(last) * info.destinationStride, out, destinationBytes);
}
} // namespace

void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* destination)
{
    if (info.vertexCount == 0 || info.meshData == nullptr)
        return;
    // The result keeps the source's stride, not destinationStride, and ApplyBlendFrame steps by
    // the same. The buffers must not overlap.
    std::memcpy(destination, info.source, static_cast<size_t>(info.vertexCount) * info.sourceStride);
    const SharedMeshData& data = *info.meshData;
    const uint32_t channels = std::min<uint32_t>(info.blendShapeWeightCount, static_cast<uint32_t>(data.shapeChannels.size()));
    for (uint32_t c = 0; c < channels; ++c)
    {
        const float w = info.blendShapeWeights[c];
        if (!(w > kBlendWeightEpsilon))
            continue;
        const MeshBlendShapeChannel& channel = data.shapeChannels[c];
        if (channel.frameCount <= 0 || channel.frameIndex < 0 ||
            static_cast<uint64_t>(channel.frameIndex) + static_cast<uint64_t>(channel.frameCount) > data.shapeFullWeights.size())
            continue;
        const uint32_t first = static_cast<uint32_t>(channel.frameIndex);
        const uint32_t count = static_cast<uint32_t>(channel.frameCount);
        const float* full = data.shapeFullWeights.data() + first;
        // With full weights {100}, a weight of 40 applies the frame at 0.4, and 150 gives 1.5,
        // which ApplyBlendFrame clamps to 1. A single frame must stop here, as the pair below
        // reads a second full weight.
        if (count == 1 || w < full[0])
        {
            ApplyBlendFrame(info, data, first, w / full[0], destination);
            continue;
        }
        // The last frame whose successor's full weight is still below w, at most the last pair.
        uint32_t k = 0;
        while (k + 2 < count && full[k + 1] < w)
            ++k;
        // With full weights {30, 60, 100} and w = 80, k stops at 1 and t = 20 / 40 = 0.5, so
        // frames 1 and 2 each get half. With w = 120, t = 1.5: frame 1 gets -0.5 and is skipped,
        // frame 2 is clamped to 1.
        const float t = (w - full[k]) / (full[k + 1] - full[k]);
        ApplyBlendFrame(info, data, first + k, 1.0f - t, destination);
        ApplyBlendFrame(info, data, first + k + 1, t, destination);
    }
}

void SkinVerticesJob(const SkinMeshInfo& info)
{
    if (info.vertexCount == 0 || info.sourceStride > 256 || info.destinationStride > 256)
        return;
    // Tangents count only alongside normals; a mesh with tangents alone is skinned by position.
    const int32_t channels = !info.hasNormals ? 0 : info.hasTangents ? 2 : 1;
    using Loop = void (*)(const SkinMeshInfo&);
    static const Loop s_Loops[3][3] = {
        {&SkinLoop<1, 0>, &SkinLoop<1, 1>, &SkinLoop<1, 2>},
        {&SkinLoop<2, 0>, &SkinLoop<2, 1>, &SkinLoop<2, 2>},
        {&SkinLoop<4, 0>, &SkinLoop<4, 1>, &SkinLoop<4, 2>},
    };
    // A bone count other than 1 or 2 takes the 4-bone row, so the influences must then be 32-byte
    // records.
    const int32_t row = info.bonesPerVertex == 1 ? 0 : info.bonesPerVertex == 2 ? 1 : 2;
    // Packed vertices (position, normal, tangent back to back in both buffers)
    // are the skinning kernels' layout; they write the same bytes without the
    // last vertex's copy.
    const uint32_t packed = channels == 0 ? 12 : channels == 1 ? 24 : 40;
    if (info.sourceStride == packed && info.destinationStride == packed && (channels == 0 || info.normalOffset == 12) &&
        (channels < 2 || info.tangentOffset == 24))
    {
        GetSkinVerticesKernel(row == 0   ? 1
                              : row == 1 ? 2
                                         : 4,
                              channels)(info.boneMatrices, info.source, info.source + static_cast<size_t>(info.vertexCount) * packed,
                                        info.influences, info.destination);
        return;
    }
    s_Loops[row][channels](info);
}
