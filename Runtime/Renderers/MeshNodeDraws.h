#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/Math/Matrix4x4.h"

class Mesh;
class RenderNodeQueue;
struct BatchDrawRecord;
struct MeshBuffers;
struct RenderNode;

// Drawing one or every submesh of a mesh with the current pass, procedural
// draws with their capability checks, and the draw and release entries of
// mesh and trail render nodes. Main thread (or the thread that owns the
// device), on the current device.

// The submesh clamped to the last; nothing without buffers or indices.
bool DrawMeshSubmesh(uint32_t channels, Mesh& mesh, int32_t subMesh);
bool DrawMeshSubmeshWithBuffers(const MeshBuffers& buffers, const Mesh& mesh, uint32_t channels, int32_t subMesh);
// Submesh -1 draws every submesh; the device's world matrix is restored after.
void DrawMeshWithMatrix(uint32_t channels, Mesh& mesh, const Matrix4x4f& matrix, int32_t subMesh, uint32_t transformType);
void DrawMeshWithMatrixDefault(uint32_t channels, Mesh& mesh, const Matrix4x4f& matrix, int32_t subMesh);
bool DrawMeshFirstSubmesh(uint32_t channels, Mesh& mesh);
// Logs and draws nothing where the device cannot.
void DrawProceduralChecked(int32_t topology, int32_t vertexCount, int32_t instanceCount);
void DrawProceduralIndirectChecked(int32_t topology, uint32_t buffer, uint32_t argumentOffset);

// ---- Mesh nodes: per-class data is a MeshRenderData record ----

// One submesh of the node, with its property sheet applied.
void MeshNodeDraw(const RenderNode* nodes, uint32_t nodeIndex, uint32_t channels, int32_t subMesh);
// The listed nodes through the device's mesh-node batching: static batches
// as one draw, small meshes dynamically batched, the rest one by one.
void MeshNodesBatchDraw(const RenderNode* nodes, const int32_t* nodeIndices, int32_t count, uint32_t channels, bool allowDynamicBatching);
void MeshNodeRelease(RenderNodeQueue& queue, uint32_t nodeIndex);
// The entries a node holds (the node callbacks' shape): the applied pass's
// channels are requested, the mesh's own without a pass.
void MeshNodeDrawEntry(const RenderNode* nodes, uint32_t nodeIndex, const uint32_t* pass, uint32_t subsetIndex);
void MeshNodesBatchDrawEntry(const RenderNode* nodes, const BatchDrawRecord& record, const uint32_t* pass);

// ---- Trail nodes ----

// The per-class data of a trail node: the camera's shared chunk, this
// trail's first vertex as a byte offset into it (24 per earlier vertex) and
// its vertex count.
struct TrailNodeData
{
    DynamicVBOChunkHandle chunk;
    uint32_t vertexByteOffset;
    uint32_t vertexCount;
};

constexpr uint32_t kTrailVertexStride = 24;
// Position, colour and the first texture coordinates.
constexpr uint32_t kTrailChannels = 13;
constexpr int32_t kTrailStackRanges = 99;

void TrailNodeDraw(const RenderNode* nodes, uint32_t nodeIndex, uint32_t channels);
// The node callbacks over the two above.
void TrailNodeDrawEntry(const RenderNode* nodes, uint32_t nodeIndex, const uint32_t* pass, uint32_t subsetIndex);
void TrailNodesBatchDrawEntry(const RenderNode* nodes, const BatchDrawRecord& record, const uint32_t* pass);
void TrailNodesBatchDraw(const RenderNode* nodes, const int32_t* nodeIndices, int32_t count, uint32_t channels);
