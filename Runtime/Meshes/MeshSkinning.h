#pragma once

#include <cstddef>
#include <cstdint>

class Matrix4x4f;
class SharedMeshData;

// What one CPU skinning or blend-shape pass reads and writes, filled by the
// skinning step: interleaved source and destination vertices with the
// position at offset 0 and the normal and tangent at their offsets, the
// influences Mesh::GetBoneWeights gives for the bone count, the bone matrices
// and the blend weights over the mesh's blend-shape data.
struct SkinMeshInfo
{
    int32_t bonesPerVertex = 4;
    const void* influences = nullptr;
    const uint8_t* source = nullptr;
    uint8_t* destination = nullptr;
    uint32_t sourceStride = 0;
    uint32_t destinationStride = 0;
    int32_t normalOffset = 12;
    int32_t tangentOffset = 24;
    bool hasNormals = false;
    bool hasTangents = false;
    uint32_t vertexCount = 0;
    const Matrix4x4f* boneMatrices = nullptr;
    const float* blendShapeWeights = nullptr;
    uint32_t blendShapeWeightCount = 0;
    const SharedMeshData* meshData = nullptr;
};

// Copies vertexCount x sourceStride bytes from the source to the destination,
// then adds the frame deltas of every channel whose weight is above 0.0001:
// below the first frame's full weight (or with one frame) that frame scaled,
// else the pair around the weight (the last pair past the last frame), each
// frame's weight clamped to 1. Entries past the vertex count or their arrays
// are left out.
void ApplyBlendShapes(const SkinMeshInfo& info, uint8_t* destination);
// Skins position (and normal, and tangent, as the flags say) of every vertex
// by 1, 2 or 4 bones. Each channel is stored as 16 bytes, the fourth float the
// source's at that place; the last vertex goes through a 16-byte-aligned copy
// so that no access passes either buffer. Nothing for 0 vertices.
void SkinVerticesJob(const SkinMeshInfo& info);
