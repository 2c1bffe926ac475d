/*
 * Packs the channels named by a bit mask into one vertex stream and reports its stride. The
 * functions funnel into BuildSingleStreamChannelsWithFormats, which walks the channels in index
 * order and places each after the one before. The result is a plain layout whose absent channels
 * are all zero, so layouts can be ordered by their bytes.
 */
#include "Runtime/GfxDevice/Geometry/VertexChannels.h"

#include <cstring>

const ChannelFormat kDefaultChannelFormats[kShaderChannelCount] = {
    {kChannelFormatFloat, 3}, {kChannelFormatFloat, 3}, {kChannelFormatColor, 4}, {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 4},
};

const uint32_t kDefaultStreamMasks[kMaxVertexStreams] = {kShaderChannelsAll, 0, 0, 0};

uint32_t GetVertexFormatSize(uint8_t format)
{
    static const uint8_t kSizes[] = {4, 2, 1, 1, 4};
    // An unknown format has size 0, so its channel takes no room.
    return format < sizeof(kSizes) ? kSizes[format] : 0;
}

uint32_t BuildSingleStreamChannelsWithFormats(uint32_t maskA, const ChannelFormat formatsA[kShaderChannelCount], uint32_t maskB,
                                              const ChannelFormat formatsB[kShaderChannelCount], VertexChannelLayout& out)
{
    out = {};
    uint32_t offset = 0;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const uint32_t bit = 1u << channel;
        if (((maskA | maskB) & bit) == 0)
            continue;
        // Where both masks name a channel, A's format wins.
        const ChannelFormat& format = (maskA & bit) != 0 ? formatsA[channel] : formatsB[channel];
        out.channels[channel] = {0, static_cast<uint8_t>(offset), format.format, format.dimension};
        offset += GetVertexFormatSize(format.format) * format.dimension;
    }
    return offset;
}

uint32_t BuildSingleStreamChannels(uint32_t mask, const ChannelFormat formats[kShaderChannelCount], VertexChannelLayout& out)
{
    return BuildSingleStreamChannelsWithFormats(mask, formats, 0, formats, out);
}

uint32_t CalculateChannelOffsetsAndStride(uint32_t mask, const ChannelFormat formats[kShaderChannelCount],
                                          uint8_t offsets[kShaderChannelCount])
{
    VertexChannelLayout layout;
    const uint32_t stride = BuildSingleStreamChannels(mask, formats, layout);
    // Offsets are optional. An absent channel reports 0, just like the first present one, so only
    // the mask tells them apart.
    if (offsets != nullptr)
    {
        for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
            offsets[channel] = layout.channels[channel].offset;
    }
    return stride;
}

bool ChannelLayoutLess(const VertexChannelLayout& a, const VertexChannelLayout& b)
{
    // The order has no meaning beyond being consistent; neither layout is less exactly when all
    // bytes match.
    return std::memcmp(&a, &b, sizeof(VertexChannelLayout)) < 0;
}
