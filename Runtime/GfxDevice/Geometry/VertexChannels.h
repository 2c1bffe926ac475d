#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The eight vertex channels and their component formats, shared by the
// device's declarations, the vertex formats and the meshes' vertex data. A
// channel mask has bit 1 << channel for each channel.
enum ShaderChannel : int32_t
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTexCoord2 = 5,
    kShaderChannelTexCoord3 = 6,
    kShaderChannelTangent = 7,
    kShaderChannelCount = 8,
};
static_assert(kShaderChannelCount == kVertexChannelCount);

constexpr uint32_t kShaderChannelsTexCoords = 0x78;
constexpr uint32_t kShaderChannelsAll = 0xFF;

enum VertexChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2,
    kChannelFormatByte = 3,
    kChannelFormatUInt32 = 4,
};

constexpr int32_t kMaxVertexStreams = 4;

// A channel's format and dimension, as layouts are asked for.
struct ChannelFormat
{
    uint8_t format;
    uint8_t dimension;
};

// The format every channel gets unless told otherwise: floats, the colour as
// four normalised bytes.
extern const ChannelFormat kDefaultChannelFormats[kShaderChannelCount];
// Every channel in stream 0.
extern const uint32_t kDefaultStreamMasks[kMaxVertexStreams];

// Bytes of one component of the format (0 for an unknown one).
uint32_t GetVertexFormatSize(uint8_t format);

// The channels of the mask in channel order, packed in stream 0 in the given
// formats; the others cleared. Returns the stride (0 for an empty mask).
uint32_t BuildSingleStreamChannels(uint32_t mask, const ChannelFormat formats[kShaderChannelCount], VertexChannelLayout& out);
// The same over maskA | maskB, a channel of maskA in formatsA, else in formatsB.
uint32_t BuildSingleStreamChannelsWithFormats(uint32_t maskA, const ChannelFormat formatsA[kShaderChannelCount], uint32_t maskB,
                                              const ChannelFormat formatsB[kShaderChannelCount], VertexChannelLayout& out);
// The running offset of each channel of the mask (offsets may be null).
// Returns the stride.
uint32_t CalculateChannelOffsetsAndStride(uint32_t mask, const ChannelFormat formats[kShaderChannelCount],
                                          uint8_t offsets[kShaderChannelCount]);
// The order of two layouts as an unsigned comparison of their 32 bytes: the
// key order of the vertex format and declaration caches.
bool ChannelLayoutLess(const VertexChannelLayout& a, const VertexChannelLayout& b);
