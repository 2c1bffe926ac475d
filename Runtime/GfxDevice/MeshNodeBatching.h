#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Geometry/MeshBuffers.h"

class GfxDevice;
struct BatchVertexSource;

// What mesh-node batching reads of one render node.
struct MeshBatchNode
{
    // 1 for mesh renderers; kinds 9 and above draw meshes too.
    int32_t rendererType = 1;
    bool hasMeshData = true;
    // Nodes of one static batch share one combined mesh; 0 for none.
    uint32_t staticBatch = 0;
    // The odd-negative-scale flag of the node.
    bool mirrored = false;
    bool hasAdditionalStream = false;
    uint32_t transformType = 0;
    Matrix4x4f worldMatrix;
    const ShaderPropertySheet* properties = nullptr;
    // Read by instanced draws: the submesh drawn, the LOD cross-fade value
    // (negative while fading out) and the material's values.
    int32_t subMesh = 0;
    float lodFade = 0.0f;
    const ShaderPropertySheet* material = nullptr;
};

// The draw range of a node's submesh, with the triangle-list copy that quad
// and strip submeshes keep.
struct MeshBatchSubMesh
{
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t triangleFirstIndexByte = 0;
    uint32_t triangleIndexCount = 0;
};

// The render nodes, their meshes and their own draws, as the render loops and
// the mesh renderer give them. Read from worker threads while batching jobs
// run (GetVertices, GetIndices), so those answers must stay put.
class MeshNodeBatchSource
{
public:
    virtual ~MeshNodeBatchSource() = default;

    virtual const MeshBatchNode& GetNode(int32_t node) = 0;
    // The node's buffers for the requested channels and the channels its
    // geometry holds; false when it cannot be drawn.
    virtual bool SetupMeshBuffers(int32_t node, uint32_t requestedChannels, MeshBuffers& out, uint32_t& availableChannels) = 0;
    virtual MeshBatchSubMesh GetSubMesh(int32_t node) = 0;
    // The CPU copies a dynamic batch reads: the vertices and the submesh's
    // 16-bit indices (indexCount of them).
    virtual const BatchVertexSource* GetVertices(int32_t node) = 0;
    virtual const uint16_t* GetIndices(int32_t node) = 0;
    // The shared mesh data a batch keeps referenced until it was drawn, or null.
    virtual ThreadSharedObject* GetSharedMeshData(int32_t node) = 0;
    // The node's own draw of its submesh, after its matrix was set.
    virtual void DrawNode(int32_t node) = 0;
};

constexpr uint32_t kStaticBatchMaxIndices = 49152;
constexpr uint32_t kDynamicBatchMaxIndices = 32000;
constexpr uint32_t kDynamicBatchMaxTotalVertices = 65536;
constexpr int32_t kDynamicBatchMeshesPerJob = 64;
constexpr int32_t kDynamicBatchJobsPerBlock = 88;

// Draws a run of mesh nodes: runs of one static batch as one draw of the
// combined mesh, runs of small meshes (when allowed) as one dynamically
// batched draw built by geometry jobs, every other node by itself.
void RenderMeshNodes(GfxDevice& device, MeshNodeBatchSource& source, int32_t nodeCount, uint32_t requestedChannels,
                     bool allowDynamicBatching);
