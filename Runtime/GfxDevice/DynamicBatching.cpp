#include "Runtime/GfxDevice/DynamicBatching.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "Runtime/Math/Matrix4x4.h"

uint32_t GetVertexFormatSize(uint8_t format)
{
    static const uint8_t kSizes[] = {4, 2, 1, 1, 4};
    return format < sizeof(kSizes) ? kSizes[format] : 0;
}

uint32_t AppendRebasedIndices(uint16_t* dst, const uint16_t* src, uint32_t count, uint32_t firstVertex, uint32_t vertexOffset,
                              bool stripJoin)
{
    const uint16_t diff = static_cast<uint16_t>(vertexOffset - firstVertex);
    uint16_t* out = dst;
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
        const uint32_t low = (pair + diff) & 0xFFFFu;
        const uint32_t high = ((pair >> 16) + diff) & 0xFFFFu;
        pair = low | (high << 16);
        std::memcpy(out + i, &pair, sizeof(pair));
    }
    for (; i < count; ++i)
        out[i] = static_cast<uint16_t>(src[i] + diff);
    out += count;
    if (stripJoin && (count & 1) != 0)
    {
        out[0] = out[-1];
        ++out;
    }
    return static_cast<uint32_t>(out - dst);
}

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

uint32_t BuildBatchChannels(uint32_t channelMask, const VertexChannelLayout& source, VertexChannelLayout& out)
{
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
void TransformFloats(const Matrix4x4f& m, const float* in, float* out, bool point, bool normalise)
{
    const float w = point ? 1.0f : 0.0f;
    float x = m[0] * in[0] + m[4] * in[1] + m[8] * in[2] + m[12] * w;
    float y = m[1] * in[0] + m[5] * in[1] + m[9] * in[2] + m[13] * w;
    float z = m[2] * in[0] + m[6] * in[1] + m[10] * in[2] + m[14] * w;
    if (normalise)
    {
        const float length = std::sqrt(x * x + y * y + z * z);
        if (length > 0.0f)
        {
            x /= length;
            y /= length;
            z /= length;
        }
    }
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
} // namespace

uint32_t TransformBatchVertices(uint8_t* dst, const Matrix4x4f& matrix, const BatchVertexSource& source, uint32_t firstVertex,
                                uint32_t vertexCount, uint32_t channelFlags)
{
    VertexChannelLayout out;
    const uint32_t stride = BuildBatchChannels(channelFlags, source.channels, out);
    const ChannelInfo& position = source.channels.channels[0];
    const bool transformPosition = (channelFlags & 1u) != 0 && position.format == 0 && position.dimension >= 3;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const uint8_t* in = source.data + static_cast<size_t>(firstVertex + v) * source.stride;
        uint8_t* vertex = dst + static_cast<size_t>(v) * stride;
        for (int32_t channel = 0; channel < kVertexChannelCount; ++channel)
        {
            const ChannelInfo& to = out.channels[channel];
            if (to.dimension == 0)
                continue;
            const ChannelInfo& from = source.channels.channels[channel];
            const uint8_t* src = in + from.offset;
            uint8_t* target = vertex + to.offset;
            const bool vectorChannel = (channel == 1 || channel == 7) && from.format == 0 && from.dimension >= 3;
            if ((channel == 0 && transformPosition) || vectorChannel)
            {
                float values[4];
                std::memcpy(values, src, sizeof(float) * from.dimension);
                float result[4] = {0, 0, 0, values[3]};
                TransformFloats(matrix, values, result, channel == 0, channel != 0);
                if (channel == 0 && from.dimension == 4)
                    result[3] = values[3];
                std::memcpy(target, result, sizeof(float) * from.dimension);
            }
            else
            {
                std::memcpy(target, src, GetVertexFormatSize(from.format) * from.dimension);
            }
        }
    }
    return vertexCount;
}

bool IsBatchableVertexLayout(const VertexChannelLayout& channels)
{
    for (int32_t channel : {0, 1, 7})
    {
        const ChannelInfo& info = channels.channels[channel];
        if (info.dimension != 0 && info.format != 0)
            return false;
    }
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
    if (static_cast<uint32_t>(std::popcount(channelMask)) * vertexCount > kDynamicBatchMaxAttributes)
        return false;
    return mesh->batchable;
}
