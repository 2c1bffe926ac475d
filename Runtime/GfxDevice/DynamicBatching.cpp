/*
 * Merges small meshes on the CPU into shared vertex and index arrays, and tells which meshes
 * qualify. CanDynamicBatchMesh and IsBatchableVertexLayout are the tests; the transform relies on
 * the formats that the latter demands. TransformBatchVertices writes a mesh's vertices, moved by
 * its matrix, in the packed layout that BuildBatchChannels defines, and AppendRebasedIndices
 * shifts the mesh's indices to where those vertices went. Nothing is kept between calls, and the
 * writers check no bounds, so the caller must provide large enough destinations.
 */
#include "Runtime/GfxDevice/DynamicBatching.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "Runtime/GfxDevice/Geometry/VertexChannels.h"
#include "Runtime/GfxDevice/Geometry/VertexKernels.h"
#include "Runtime/Math/Matrix4x4.h"

// Returns the number of indices written, which for a strip can be count + 3. Example for a strip
// joined after an index 5, with src 0 1 2, firstVertex 0 and vertexOffset 6: it writes 5 6 to
// join, then 6 7 8, then 8 again to pad, and returns 6.
uint32_t AppendRebasedIndices(uint16_t* dst, const uint16_t* src, uint32_t count, uint32_t firstVertex, uint32_t vertexOffset,
                              bool stripJoin)
{
    // The shift is kept modulo 65536, so moving down works too: from firstVertex 10 to
    // vertexOffset 4 it is 65530, and index 12 becomes 65542, which wraps to 6.
    const uint16_t diff = static_cast<uint16_t>(vertexOffset - firstVertex);
    uint16_t* out = dst;
    // Offset 0 marks the first mesh of a batch, which has nothing to join to. For any other offset
    // dst[-1] must be the last index already written for the batch. Repeating it and the new first
    // index gives triangles without area between the strips.
    if (stripJoin && vertexOffset != 0 && count != 0)
    {
        out[0] = dst[-1];
        out[1] = static_cast<uint16_t>(src[0] + diff);
        out += 2;
    }
    uint32_t i = 0;
    // Two at a time: one 32-bit add per pair, no carry between the halves.
    for (; i + 2 <= count; i += 2)
    {
        uint32_t pair;
        std::memcpy(&pair, src + i, sizeof(pair));
        // Each half is added and masked on its own and goes back to its own place, so the result
        // does not depend on the byte order.
        const uint32_t low = (pair + diff) & 0xFFFFu;
        const uint32_t high = ((pair >> 16) + diff) & 0xFFFFu;
        pair = low | (high << 16);
        std::memcpy(out + i, &pair, sizeof(pair));
    }
    for (; i < count; ++i)
        out[i] = static_cast<uint16_t>(src[i] + diff);
    out += count;
    // Keeps the written count even. Triangles in a strip alternate their winding, so an odd count
    // would turn the faces of the next joined strip around.
    if (stripJoin && (count & 1) != 0)
    {
        out[0] = out[-1];
        ++out;
    }
    return static_cast<uint32_t>(out - dst);
}

// A quad a b c d becomes the triangles a b c and a c d, with the winding kept. Indices beyond the
// last full quad are ignored: 10 indices make 2 quads and return 12. The arrays must not overlap,
// since the output overtakes the input.
uint32_t ExpandQuadIndices(uint16_t* dst, const uint16_t* src, uint32_t count)
{
    const uint32_t quads = count / 4;
    for (uint32_t q = 0; q < quads; ++q)
    {
        const uint16_t* in = src + q * 4;
        uint16_t* out = dst + q * 6;
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = in[0];
        out[4] = in[2];
        out[5] = in[3];
    }
    return quads * 6;
}

// Packs the wanted channels without gaps in channel order and returns the stride. Float position,
// normal and a two-float channel 3 land at 0, 12 and 24, with a stride of 32. Offsets are stored
// in one byte, so no channel may start beyond 255.
uint32_t BuildBatchChannels(uint32_t channelMask, const VertexChannelLayout& source, VertexChannelLayout& out)
{
    // Cleared first, so skipped channels keep dimension 0, which the transform reads as absent.
    // For the same reason out must not be the source layout itself.
    out = {};
    uint32_t offset = 0;
    for (int32_t channel = 0; channel < kVertexChannelCount; ++channel)
    {
        const ChannelInfo& info = source.channels[channel];
        if ((channelMask & (1u << channel)) == 0 || info.dimension == 0)
            continue;
        out.channels[channel] = {0, static_cast<uint8_t>(offset), info.format, info.dimension};
        offset += GetVertexFormatSize(info.format) * info.dimension;
    }
    return offset;
}

namespace
{
// What one channel of a batch vertex takes: moved as a point, turned as a
// direction (not renormalised, as the kernels do), or copied.
enum class BatchChannelOp : uint8_t
{
    Point,
    Direction,
    Copy,
};
struct BatchChannelStep
{
    BatchChannelOp op;
    uint8_t sourceOffset;
    uint8_t destinationOffset;
    uint8_t bytes;
};

// Fixed sizes for the common channels, so the copies are plain moves.
inline void CopyChannel(void* to, const void* from, uint32_t bytes)
{
    switch (bytes)
    {
    case 4:
        std::memcpy(to, from, 4);
        break;
    case 8:
        std::memcpy(to, from, 8);
        break;
    case 12:
        std::memcpy(to, from, 12);
        break;
    case 16:
        std::memcpy(to, from, 16);
        break;
    default:
        std::memcpy(to, from, bytes);
        break;
    }
}
} // namespace

namespace
{
// The batch layout is TransformVertices' packed one when position, normal and
// tangent are floats of 3, 3 and 4 and the other channels follow each other in
// the source in channel order: position, normal, those bytes, tangent.
bool TransformBatchThroughKernels(uint8_t* dst, const Matrix4x4f& matrix, const BatchVertexSource& source, uint32_t firstVertex,
                                  uint32_t vertexCount, uint32_t channelFlags)
{
    const auto used = [&](int32_t channel)
    { return (channelFlags & (1u << channel)) != 0 && source.channels.channels[channel].dimension != 0; };
    const auto isFloats = [&](int32_t channel, uint8_t dimension)
    {
        const ChannelInfo& info = source.channels.channels[channel];
        return info.format == kChannelFormatFloat && info.dimension == dimension;
    };
    // Every refusal in this function comes before the first write to dst, so the caller can fall
    // back to the general path.
    if (!used(kShaderChannelVertex) || !isFloats(kShaderChannelVertex, 3) ||
        (used(kShaderChannelNormal) && !isFloats(kShaderChannelNormal, 3)) ||
        (used(kShaderChannelTangent) && !isFloats(kShaderChannelTangent, 4)))
        return false;
    int32_t extraOffset = -1;
    uint32_t extraBytes = 0;
    for (int32_t channel = kShaderChannelColor; channel <= kShaderChannelTexCoord3; ++channel)
    {
        if (!used(channel))
            continue;
        const ChannelInfo& info = source.channels.channels[channel];
        // The first extra channel sets the start and each later one must begin where the last
        // ended. With 4 bytes of colour at 24, a texture coordinate at 28 passes and one at 32 is
        // refused, because the kernel copies the extras as one block.
        if (extraOffset < 0)
            extraOffset = info.offset;
        else if (info.offset != static_cast<uint32_t>(extraOffset) + extraBytes)
            return false;
        extraBytes += GetVertexFormatSize(info.format) * info.dimension;
    }
    const uint8_t* first = source.data + static_cast<size_t>(firstVertex) * source.stride;
    const int32_t position = source.channels.channels[kShaderChannelVertex].offset;
    // Given relative to the position, because the kernel receives a pointer to the first position
    // and not to the vertex start; -1 says that the channel is absent.
    const int32_t normal = used(kShaderChannelNormal) ? source.channels.channels[kShaderChannelNormal].offset - position : -1;
    const int32_t tangent = used(kShaderChannelTangent) ? source.channels.channels[kShaderChannelTangent].offset - position : -1;
    TransformVertices(dst, matrix, vertexCount, first + position, normal, tangent, source.stride,
                      extraOffset >= 0 ? first + extraOffset : nullptr, extraBytes, source.stride, 0);
    return true;
}
} // namespace

uint32_t TransformBatchVertices(uint8_t* dst, const Matrix4x4f& matrix, const BatchVertexSource& source, uint32_t firstVertex,
                                uint32_t vertexCount, uint32_t channelFlags)
{
    if (vertexCount == 0)
        return 0;
    if (TransformBatchThroughKernels(dst, matrix, source, firstVertex, vertexCount, channelFlags))
        return vertexCount;
    VertexChannelLayout out;
    const uint32_t stride = BuildBatchChannels(channelFlags, source.channels, out);
    // The steps are worked out once; the vertex loop only runs them.
    BatchChannelStep steps[kVertexChannelCount];
    int32_t stepCount = 0;
    for (int32_t channel = 0; channel < kVertexChannelCount; ++channel)
    {
        const ChannelInfo& to = out.channels[channel];
        if (to.dimension == 0)
            continue;
        const ChannelInfo& from = source.channels.channels[channel];
        // With fewer than three floats the matrix product has no full vector to work on, so such a
        // channel is copied unchanged.
        const bool floats3 = from.format == 0 && from.dimension >= 3;
        BatchChannelStep& step = steps[stepCount++];
        step.op = !floats3                         ? BatchChannelOp::Copy
                  : channel == 0                   ? BatchChannelOp::Point
                  : (channel == 1 || channel == 7) ? BatchChannelOp::Direction
                                                   : BatchChannelOp::Copy;
        step.sourceOffset = from.offset;
        step.destinationOffset = to.offset;
        step.bytes = static_cast<uint8_t>(GetVertexFormatSize(from.format) * from.dimension);
    }
    // A local copy: the vertex writes cannot alias it, so it stays in registers.
    float m[16];
    std::memcpy(m, matrix.GetPtr(), sizeof(m));
    // Widened before the multiplication, so a large first vertex times the stride does not
    // overflow 32 bits.
    const uint8_t* in = source.data + static_cast<size_t>(firstVertex) * source.stride;
    for (uint32_t v = 0; v < vertexCount; ++v, in += source.stride, dst += stride)
    {
        for (int32_t i = 0; i < stepCount; ++i)
        {
            const BatchChannelStep& step = steps[i];
            const uint8_t* src = in + step.sourceOffset;
            uint8_t* target = dst + step.destinationOffset;
            if (step.op == BatchChannelOp::Copy)
            {
                CopyChannel(target, src, step.bytes);
                continue;
            }
            float value[4];
            CopyChannel(value, src, step.bytes);
            // The weight decides whether the translation in m[12] to m[14] counts. Under a pure
            // move by 5 along x, the point 1 2 3 becomes 6 2 3, while the direction 1 2 3 stays as
            // it is. A fourth float, such as a tangent's, passes through untouched.
            const float w = step.op == BatchChannelOp::Point ? 1.0f : 0.0f;
            float result[4] = {m[0] * value[0] + m[4] * value[1] + m[8] * value[2] + m[12] * w,
                               m[1] * value[0] + m[5] * value[1] + m[9] * value[2] + m[13] * w,
                               m[2] * value[0] + m[6] * value[1] + m[10] * value[2] + m[14] * w, value[3]};
            CopyChannel(target, result, step.bytes);
        }
    }
    return vertexCount;
}

bool IsBatchableVertexLayout(const VertexChannelLayout& channels)
{
    // These are the channels the transform has to turn or move. In another format they would
    // merely be copied and stay in the mesh's own space.
    for (int32_t channel : {0, 1, 7})
    {
        const ChannelInfo& info = channels.channels[channel];
        if (info.dimension != 0 && info.format != 0)
            return false;
    }
    // The sum is what counts, not each channel: two channels of 2 bytes pass together, while 6
    // bytes in all are refused. Absent channels add nothing.
    uint32_t texCoordBytes = 0;
    for (int32_t channel = 3; channel <= 6; ++channel)
    {
        const ChannelInfo& info = channels.channels[channel];
        texCoordBytes += GetVertexFormatSize(info.format) * info.dimension;
    }
    return texCoordBytes % 4 == 0;
}

bool CanDynamicBatchMesh(const BatchVertexSource* mesh, uint32_t channelMask, uint32_t vertexCount)
{
    if (vertexCount > kDynamicBatchMaxVertices || mesh == nullptr || mesh->data == nullptr)
        return false;
    // Attributes are the channels asked for times the vertices, so 3 channels of 200 vertices
    // count as 600. Bits in the mask count even when the mesh lacks that channel.
    if (static_cast<uint32_t>(std::popcount(channelMask)) * vertexCount > kDynamicBatchMaxAttributes)
        return false;
    return mesh->batchable;
}
