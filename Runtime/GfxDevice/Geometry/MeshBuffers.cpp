/*
 * Supplies the vertex channels that a draw requests but its geometry lacks, in two halves that
 * must agree. AddDefaultStreamsToMeshBuffers appends the device's constant streams to the draw,
 * and BuildDeclarationLayout numbers those streams in the declaration. Both walk the channels
 * upwards and take the always-bound mask from GetRequiredVertexChannels, so a change to the order
 * or to the kind rule in one has to be repeated in the other.
 */
#include "Runtime/GfxDevice/Geometry/MeshBuffers.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

uint32_t GetRequiredVertexChannels()
{
    // Supplies the default mask while no caps exist; built once, on the first call.
    static const GraphicsCaps s_Defaults;
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps != nullptr ? caps->defaultVertexChannels : s_Defaults.defaultVertexChannels;
}

void AddDefaultStreamsToMeshBuffers(GfxDevice& device, MeshBuffers& buffers, uint32_t vertexCount, uint32_t requestedChannels,
                                    uint32_t availableChannels)
{
    // With requested 0x0F, available 0x01 and required 0x86 this leaves 0x06, the normal and the
    // colour.
    const uint32_t missing = requestedChannels & ~availableChannels & GetRequiredVertexChannels();
    bool added[2] = {false, false};
    for (int32_t channel = 0; channel < kVertexChannelCount; ++channel)
    {
        if ((missing & (1u << channel)) == 0)
            continue;
        const int32_t kind = (channel == 1 || channel == 7) ? 1 : 0;
        if (added[kind] || buffers.vertexStreamCount >= MeshBuffers::kMaxStreams)
            continue;
        added[kind] = true;
        GfxBuffer* buffer = device.GetScratchVertexBuffer(kind, static_cast<int32_t>(vertexCount));
        buffers.vertexStreams[buffers.vertexStreamCount++] = {buffer, GfxDevice::kScratchVertexStride};
    }
}

void AddDefaultStreamsForDraw(GfxDevice& device, MeshBuffers& buffers, const DrawBuffersRange& range, uint32_t requestedChannels,
                              uint32_t availableChannels)
{
    AddDefaultStreamsToMeshBuffers(device, buffers, range.baseVertex + range.firstVertex + range.vertexCount, requestedChannels,
                                   availableChannels);
}

uint32_t GetAvailableChannels(const VertexChannelLayout& channels)
{
    uint32_t mask = 0;
    for (int32_t channel = 0; channel < kVertexChannelCount; ++channel)
    {
        if (channels.channels[channel].dimension != 0)
            mask |= 1u << channel;
    }
    return mask;
}

uint32_t GetLayoutStreamCount(const VertexChannelLayout& channels)
{
    uint32_t count = 1;
    for (const ChannelInfo& info : channels.channels)
    {
        if (info.dimension != 0)
            count = std::max<uint32_t>(count, info.stream + 1u);
    }
    return count;
}

VertexChannelLayout BuildDeclarationLayout(const VertexChannelLayout& channels, uint32_t requestedChannels)
{
    const uint32_t available = GetAvailableChannels(channels);
    const uint32_t required = GetRequiredVertexChannels();
    // 0x78 is the four texture coordinates, channels 3 to 6. They stay requested even when neither
    // held nor required, because an earlier coordinate may serve them.
    const uint32_t requested = requestedChannels & (available | required | 0x78u);
    uint32_t streamCount = GetLayoutStreamCount(channels);
    VertexChannelLayout out = {};
    int32_t defaultStreams[2] = {-1, -1};
    const ChannelInfo* lastTexCoord = nullptr;
    for (int32_t channel = 0; channel < kVertexChannelCount && (1u << channel) <= requested; ++channel)
    {
        const ChannelInfo& source = channels.channels[channel];
        const bool texCoord = channel >= 3 && channel <= 6;
        // Recorded before the request test, so an unrequested coordinate can still serve a later
        // one: with 0x10 requested and channel 3 held, channel 4 reads channel 3's data.
        if (texCoord && source.dimension != 0)
            lastTexCoord = &source;
        if ((requested & (1u << channel)) == 0)
            continue;
        if (source.dimension != 0)
            out.channels[channel] = source;
        else if (texCoord && lastTexCoord != nullptr)
            out.channels[channel] = *lastTexCoord;
        else if ((required & (1u << channel)) != 0)
        {
            const int32_t kind = (channel == 1 || channel == 7) ? 1 : 0;
            // The first channel of a kind takes the next stream number and later ones reuse it.
            // With one geometry stream and 0x86 missing, the normal gets stream 1, the colour 2
            // and the tangent 1 again.
            if (defaultStreams[kind] < 0)
                defaultStreams[kind] = static_cast<int32_t>(streamCount++);
            const uint8_t offset = (channel == 1 || channel == 2) ? 0 : 4;
            out.channels[channel] = {static_cast<uint8_t>(defaultStreams[kind]), offset, 2, 4};
        }
    }
    return out;
}
