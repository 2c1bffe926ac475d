#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

// What one draw hands to GfxDevice::DrawBuffers: the index buffer, the vertex
// streams in stream order (the geometry's, then the device's default streams)
// and the vertex declaration.
struct MeshBuffers
{
    static constexpr int32_t kMaxStreams = 8;

    GfxBuffer* indexBuffer = nullptr;
    VertexStreamSource vertexStreams[kMaxStreams] = {};
    int32_t vertexStreamCount = 0;
    VertexDeclaration* vertexDeclaration = nullptr;
};

// Appends the device's constant streams for the channels that are requested,
// missing from the geometry and always bound by the device (the caps'
// defaultVertexChannels): kind 1 serves the normal and tangent, kind 0 every
// other channel, each sized for vertexCount and added once, in channel order,
// the order in which declarations number the default streams.
void AddDefaultStreamsToMeshBuffers(GfxDevice& device, MeshBuffers& buffers, uint32_t vertexCount, uint32_t requestedChannels,
                                    uint32_t availableChannels);
// The same, the vertex count taken from a draw range (base vertex + first
// vertex + vertex count).
void AddDefaultStreamsForDraw(GfxDevice& device, MeshBuffers& buffers, const DrawBuffersRange& range, uint32_t requestedChannels,
                              uint32_t availableChannels);

// The layout a declaration gets for geometry with these channels: requested
// channels the geometry holds are bound as they are; a missing texture
// coordinate takes the last present one before it; a missing channel the
// device always binds reads its default stream (format 2, dimension 4, kind
// 1 for the normal and tangent at offsets 0 and 4, kind 0 for the others at
// 0 for the colour and 4 otherwise), the default streams numbered after the
// geometry's as AddDefaultStreamsToMeshBuffers appends them.
VertexChannelLayout BuildDeclarationLayout(const VertexChannelLayout& channels, uint32_t requestedChannels);
// The channels the device always binds (the caps' defaultVertexChannels, their
// default before the caps exist).
uint32_t GetRequiredVertexChannels();
// One more than the highest stream a present channel reads (1 when none is).
uint32_t GetLayoutStreamCount(const VertexChannelLayout& channels);
// The mask of the channels a layout holds (dimension not 0).
uint32_t GetAvailableChannels(const VertexChannelLayout& channels);
