#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class Matrix4x4f;

// The vertices of one mesh as batching reads them: one interleaved stream.
// DynamicBatchMesh takes a pointer to one as its vertex data.
struct BatchVertexSource
{
    const uint8_t* data = nullptr;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
    VertexChannelLayout channels = {};
    // The mesh allows dynamic batching.
    bool batchable = false;
};

constexpr uint32_t kDynamicBatchMaxVertices = 300;
constexpr uint32_t kDynamicBatchMaxAttributes = 900;

// Copies count indices plus (vertexOffset - firstVertex). With stripJoin and
// a vertex offset, first the last index already before dst and the first new
// one (degenerate triangles between strips); with stripJoin and an odd count,
// the last index once more so the next strip keeps its winding. Returns the
// indices written.
uint32_t AppendRebasedIndices(uint16_t* dst, const uint16_t* src, uint32_t count, uint32_t firstVertex, uint32_t vertexOffset,
                              bool stripJoin);
// Quads (i0, i1, i2, i3) as triangles (i0, i1, i2, i0, i2, i3); a trailing
// partial quad is dropped. Returns the indices written (count / 4 x 6).
uint32_t ExpandQuadIndices(uint16_t* dst, const uint16_t* src, uint32_t count);

// The batch layout: the channels of the mask in channel order in one stream,
// each in the source's format. Returns the stride.
uint32_t BuildBatchChannels(uint32_t channelMask, const VertexChannelLayout& source, VertexChannelLayout& out);
// Writes vertexCount vertices from firstVertex in the batch layout of the
// channel flags: positions, normals (bit 1) and tangents (bit 7) transformed
// by the matrix (directions, not renormalised), the other channels copied;
// float layouts go through TransformVertices. Returns vertexCount.
uint32_t TransformBatchVertices(uint8_t* dst, const Matrix4x4f& matrix, const BatchVertexSource& source, uint32_t firstVertex,
                                uint32_t vertexCount, uint32_t channelFlags);
// Position, normal and tangent, when present, are floats, and the texture
// coordinates take a multiple of 4 bytes per vertex.
bool IsBatchableVertexLayout(const VertexChannelLayout& channels);
// At most 300 vertices, at most 900 attributes (channels x vertices), and the
// mesh's own flag.
bool CanDynamicBatchMesh(const BatchVertexSource* mesh, uint32_t channelMask, uint32_t vertexCount);
