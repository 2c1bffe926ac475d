/*
 * Turns meshes, procedural geometry and queued mesh and trail nodes into draw calls on the current
 * device. Immediate mesh draws get their buffers from the mesh, while node draws read the record
 * behind a node's perClassData. The entry functions pick the vertex channels, from the applied
 * pass if there is one, and pass on to the plain draw functions. Mesh batches go through an
 * adapter that describes each listed node to RenderMeshNodes, which can call back to draw a single
 * node. Trail batches collect one range per trail and submit them together from one shared vertex
 * chunk.
 */
#include "Runtime/Renderers/MeshNodeDraws.h"

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/MeshNodeBatching.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
bool TessellationActive(GfxDevice& device)
{
    return device.IsShaderActive(ShaderStage::Hull) || device.IsShaderActive(ShaderStage::Domain);
}

// The cast is unchecked, so the node must be a mesh node; its perClassData may still be null,
// which callers test for.
const MeshRenderData* NodeMeshData(const RenderNode& node)
{
    return static_cast<const MeshRenderData*>(node.perClassData);
}

// The submesh a node draws when the caller names none: its first submesh in
// a static batch, else the mesh's first.
int32_t NodeSubMesh(const RenderNode& node)
{
    return node.data.staticBatchSubMeshCount != 0 ? node.data.staticBatchFirstSubMesh : 0;
}

// Forces an index into the submesh list. With 3 submeshes, 5 becomes 2 and -1 becomes 0. An empty
// list also gives 0, which is no valid index, so callers have to test for an empty list
// themselves.
int32_t ClampedSubMesh(const SharedMeshData& data, int32_t subMesh)
{
    const int32_t count = static_cast<int32_t>(data.subMeshes.size());
    return std::clamp(subMesh, 0, std::max(count - 1, 0));
}

// The listed render nodes as the device's mesh-node batching reads them:
// everything comes from each node's mesh data record, which holds its own
// references, so the answers stay put while geometry jobs read them.
class RenderNodeMeshSource : public MeshNodeBatchSource
{
public:
    // Both arrays get their full size before Describe fills them by index, and neither is resized
    // later. GetNode and GetVertices hand out references and pointers into them, which therefore
    // stay valid as long as this object lives. The node and index arrays are borrowed and must
    // outlive it too.
    RenderNodeMeshSource(const RenderNode* nodes, const int32_t* indices, int32_t count, uint32_t channels)
        : m_Nodes(nodes), m_Indices(indices), m_Channels(channels), m_Batch(MemLabel::TempAlloc), m_Vertices(MemLabel::TempAlloc)
    {
        m_Batch.resize(static_cast<size_t>(count));
        m_Vertices.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            Describe(i);
    }

    const MeshBatchNode& GetNode(int32_t node) override { return m_Batch[static_cast<size_t>(node)]; }
    bool SetupMeshBuffers(int32_t node, uint32_t requestedChannels, MeshBuffers& out, uint32_t& availableChannels) override
    {
        // The leading :: reaches the free function, which this method's own name would otherwise
        // hide.
        const MeshRenderData* data = NodeMeshData(Node(node));
        if (data == nullptr || !::SetupMeshBuffers(*data, requestedChannels, out, 0, false))
            return false;
        // The mask joins the mesh's own channels with those of the additional stream, so a channel
        // that only the additional mesh supplies still counts as available.
        availableChannels = data->sharedData->vertexData.GetChannelMask();
        if (data->additionalSharedData != nullptr)
            availableChannels |= data->additionalSharedData->vertexData.GetChannelMask();
        return true;
    }
    // Needs a node that has shared mesh data. A mesh without submeshes gives back the default
    // description. Otherwise the index comes from Describe, which has already clamped it to the
    // list.
    MeshBatchSubMesh GetSubMesh(int32_t node) override
    {
        const SharedMeshData& shared = *NodeMeshData(Node(node))->sharedData;
        MeshBatchSubMesh out;
        if (shared.subMeshes.empty())
            return out;
        const SubMesh& sub = shared.subMeshes[static_cast<size_t>(m_Batch[static_cast<size_t>(node)].subMesh)];
        out.topology = sub.topology;
        out.firstIndexByte = sub.firstByte;
        out.indexCount = sub.indexCount;
        out.firstVertex = sub.firstVertex;
        out.vertexCount = sub.vertexCount;
        // The triangulated range is passed next to the normal one, so the batching can pick either
        // without going back to the mesh.
        out.triangleFirstIndexByte = sub.triangulatedFirstByte;
        out.triangleIndexCount = sub.triangulatedIndexCount;
        return out;
    }
    const BatchVertexSource* GetVertices(int32_t node) override { return &m_Vertices[static_cast<size_t>(node)]; }
    const uint16_t* GetIndices(int32_t node) override
    {
        const SharedMeshData& shared = *NodeMeshData(Node(node))->sharedData;
        if (shared.subMeshes.empty())
            return nullptr;
        const SubMesh& sub = shared.subMeshes[static_cast<size_t>(m_Batch[static_cast<size_t>(node)].subMesh)];
        // firstByte counts bytes while the pointer steps over 16-bit indices, hence the halving: a
        // submesh starting at byte 12 starts at index 6.
        return shared.GetIndices() + sub.firstByte / 2;
    }
    ThreadSharedObject* GetSharedMeshData(int32_t node) override { return NodeMeshData(Node(node))->sharedData; }
    void DrawNode(int32_t node) override
    {
        // The node argument here is a position in the caller's list; m_Indices maps it to the
        // place in the node array that MeshNodeDraw expects.
        MeshNodeDraw(m_Nodes, static_cast<uint32_t>(m_Indices[node]), m_Channels, m_Batch[static_cast<size_t>(node)].subMesh);
    }

private:
    const RenderNode& Node(int32_t node) const { return m_Nodes[m_Indices[node]]; }

    // Runs once per listed node from the constructor. Fields that come from the node itself are
    // filled first, so a node without mesh data still has its matrix, type and properties
    // described. It then returns early, leaving the mesh fields and the vertex source at their
    // defaults.
    void Describe(int32_t i)
    {
        const RenderNode& node = Node(i);
        MeshBatchNode& out = m_Batch[static_cast<size_t>(i)];
        const MeshRenderData* data = NodeMeshData(node);
        out.rendererType = static_cast<int32_t>(node.data.flags & kRendererTypeMask);
        out.hasMeshData = data != nullptr && data->sharedData != nullptr;
        out.transformType = static_cast<uint32_t>(node.transformType);
        out.mirrored = (out.transformType & kTransformScaleMirrored) != 0;
        out.worldMatrix = node.worldMatrix;
        out.properties = node.data.propertyOverrides;
        out.lodFade = node.lodFade;
        if (!out.hasMeshData)
            return;
        // The top bit keeps the batch key of a static node apart from 0, which stands for no
        // static batch, even if the mesh handle is 0. Handle 5 gives 0x80000005 for every static
        // node of that mesh, so equal keys mean the same combined mesh.
        out.hasAdditionalStream = data->additionalSharedData != nullptr;
        // Nodes of one combined mesh share its shared data.
        out.staticBatch = node.data.staticBatchSubMeshCount != 0 ? static_cast<uint32_t>(node.perClassValue) | 0x80000000u : 0;
        out.subMesh = ClampedSubMesh(*data->sharedData, NodeSubMesh(node));
        const VertexData& vertices = data->sharedData->vertexData;
        BatchVertexSource& source = m_Vertices[static_cast<size_t>(i)];
        // Only one-stream layouts batch: the kernels read one stride.
        const bool oneStream = vertices.GetStream(1).stride == 0;
        // The stream offset is added only to a real pointer, so a mesh without vertex data in
        // memory passes on null and not a small bogus address.
        source.data = vertices.GetData() != nullptr ? vertices.GetData() + vertices.GetStream(0).offset : nullptr;
        source.stride = vertices.GetStream(0).stride;
        source.vertexCount = vertices.GetVertexCount();
        source.channels = vertices.GetChannels();
        source.batchable = oneStream && vertices.IsBatchable();
    }

    const RenderNode* m_Nodes;
    const int32_t* m_Indices;
    uint32_t m_Channels;
    dynamic_array<MeshBatchNode> m_Batch;
    dynamic_array<BatchVertexSource> m_Vertices;
};

// A node without overrides leaves the device's properties as they are; nothing is reset here.
void ApplyNodeProperties(GfxDevice& device, const RenderNode& node)
{
    if (const ShaderPropertySheet* sheet = node.data.propertyOverrides)
        device.SetShaderPropertiesShared(*sheet);
}

// Builds the layout from the fixed trail channels, matched to the channels the pass asks for.
// Without a vertex format the result is null.
VertexDeclaration* TrailDeclaration(uint32_t channels)
{
    VertexFormat* format = StaticVertexFormats::Get(kTrailChannels).GetVertexFormat();
    return format != nullptr ? format->GetVertexDeclaration(channels, nullptr) : nullptr;
}
} // namespace

// ---- Immediate draws ----

bool DrawMeshSubmesh(uint32_t channels, Mesh& mesh, int32_t subMesh)
{
    // The buffers are filled for the requested channels on every call. A caller that draws several
    // submeshes of one mesh can get them once and use DrawMeshSubmeshWithBuffers instead.
    MeshBuffers buffers;
    if (!mesh.GetMeshBuffers(buffers, channels, nullptr, 0))
        return false;
    return DrawMeshSubmeshWithBuffers(buffers, mesh, channels, subMesh);
}

bool DrawMeshSubmeshWithBuffers(const MeshBuffers& buffers, const Mesh& mesh, uint32_t channels, int32_t subMesh)
{
    GfxDevice& device = GetGfxDevice();
    const int32_t sub = ClampedSubMesh(mesh.GetSharedData(), subMesh);
    // Clamping turns an empty mesh's index into 0, so this test has to come before the range of
    // that submesh is read.
    if (mesh.GetSubMeshCount() == 0)
        return false;
    // The index range depends on whether a hull or domain shader is active, so the pass must be
    // applied before this call.
    const DrawBuffersRange range = mesh.GetSubMeshIndexRange(sub, TessellationActive(device));
    if (range.indexCount == 0)
        return false;
    device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &range, 1, buffers.vertexDeclaration,
                       channels);
    return true;
}

void DrawMeshWithMatrix(uint32_t channels, Mesh& mesh, const Matrix4x4f& matrix, int32_t subMesh, uint32_t transformType)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f saved = device.GetWorldMatrix();
    device.SetWorldMatrixAndType(matrix, transformType);
    // Any negative index takes the loop over all submeshes, not just -1. An index past the end is
    // clamped further down: 9 on a mesh with 3 submeshes draws submesh 2.
    if (subMesh >= 0)
        DrawMeshSubmesh(channels, mesh, subMesh);
    else
    {
        for (int32_t sub = 0; sub < mesh.GetSubMeshCount(); ++sub)
            DrawMeshSubmesh(channels, mesh, sub);
    }
    device.SetWorldMatrix(saved);
}

void DrawMeshWithMatrixDefault(uint32_t channels, Mesh& mesh, const Matrix4x4f& matrix, int32_t subMesh)
{
    DrawMeshWithMatrix(channels, mesh, matrix, subMesh, 1);
}

bool DrawMeshFirstSubmesh(uint32_t channels, Mesh& mesh)
{
    return DrawMeshSubmesh(channels, mesh, 0);
}

void DrawProceduralChecked(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    // A count of 1 or less needs no instancing, so it goes through even when the capabilities are
    // unavailable.
    if (instanceCount > 1 && (caps == nullptr || !caps->hasInstancing))
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawProcedural(topology, vertexCount, instanceCount);
    GfxDeviceStats& stats = device.GetFrameStats();
    ++stats.drawCalls;
    ++stats.batches;
    // The vertices count once per instance: 100 vertices in 4 instances add 400. The lower limit
    // of 1 keeps a zero or negative instance count from lowering the total.
    stats.vertices += vertexCount * std::max(instanceCount, 1);
}

void DrawProceduralIndirectChecked(int32_t topology, uint32_t buffer, uint32_t argumentOffset)
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    // Indirect draws take their instance count from the buffer, so instancing support is required
    // whatever that count is. The capability test comes first, and a device without support
    // reports that even when the buffer is 0 as well.
    if (caps == nullptr || !caps->hasInstancing || !caps->gles.hasDrawIndirect)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (buffer == 0)
    {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawProceduralIndirect(topology, ComputeBufferID(buffer), argumentOffset);
    GfxDeviceStats& stats = device.GetFrameStats();
    ++stats.drawCalls;
    ++stats.batches;
    // The real vertex count sits in the argument buffer and is not known here, so the statistics
    // take a single vertex.
    ++stats.vertices;
}

// ---- Mesh nodes ----

void MeshNodeDraw(const RenderNode* nodes, uint32_t nodeIndex, uint32_t channels, int32_t subMesh)
{
    // This draw does not set the node's world matrix; the draw uses the one the device already
    // holds.
    const RenderNode& node = nodes[nodeIndex];
    const MeshRenderData* data = NodeMeshData(node);
    if (data == nullptr)
        return;
    MeshBuffers buffers;
    DrawBuffersRange range;
    // Buffers and index range are set up before the property sheet is applied, so a submesh that
    // cannot be drawn leaves the device's properties untouched.
    if (!SetupSubMeshDraw(*data, channels, subMesh, buffers, range, 0))
        return;
    GfxDevice& device = GetGfxDevice();
    ApplyNodeProperties(device, node);
    device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &range, 1, buffers.vertexDeclaration,
                       channels);
}

void MeshNodesBatchDraw(const RenderNode* nodes, const int32_t* nodeIndices, int32_t count, uint32_t channels, bool allowDynamicBatching)
{
    if (count <= 0)
        return;
    // The adapter lives on the stack and its arrays use temporary memory, so it is valid for the
    // length of this call only.
    RenderNodeMeshSource source(nodes, nodeIndices, count, channels);
    RenderMeshNodes(GetGfxDevice(), source, count, channels, allowDynamicBatching);
}

// Counterpart of the references a mesh node receives when it is filled; MeshRenderer installs it
// as the node's cleanup. It must run once per filled node, since perClassData is not cleared
// afterwards.
void MeshNodeRelease(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNodes()[nodeIndex];
    if (auto* data = static_cast<MeshRenderData*>(node.perClassData))
        Mesh::ReleaseRenderData(*data);
}

namespace
{
// The applied pass's vertex channels, or without a pass the mesh's own.
uint32_t EntryChannels(const MeshRenderData& data, const uint32_t* pass)
{
    return pass != nullptr ? *pass : data.sharedData->vertexData.GetChannelMask();
}
} // namespace

void MeshNodeDrawEntry(const RenderNode* nodes, uint32_t nodeIndex, const uint32_t* pass, uint32_t subsetIndex)
{
    const MeshRenderData* data = NodeMeshData(nodes[nodeIndex]);
    // sharedData is tested here as well because EntryChannels reads its vertex data when there is
    // no pass.
    if (data == nullptr || data->sharedData == nullptr)
        return;
    MeshNodeDraw(nodes, nodeIndex, EntryChannels(*data, pass), static_cast<int32_t>(subsetIndex));
}

void MeshNodesBatchDrawEntry(const RenderNode* nodes, const BatchDrawRecord& record, const uint32_t* pass)
{
    if (record.count == 0)
        return;
    // Without a pass, the first node's mesh decides the channels for the whole record. If that
    // node has no mesh data, nothing in the record is drawn.
    const MeshRenderData* first = NodeMeshData(nodes[record.entries[0].nodeIndex]);
    if (first == nullptr || first->sharedData == nullptr)
        return;
    dynamic_array<int32_t> indices(MemLabel::TempAlloc);
    indices.resize(record.count);
    // The record keeps node indices inside larger entries, while the batch draw wants a plain
    // array of integers, so they are copied out in the same order.
    for (uint32_t i = 0; i < record.count; ++i)
        indices[i] = static_cast<int32_t>(record.entries[i].nodeIndex);
    MeshNodesBatchDraw(nodes, indices.data(), static_cast<int32_t>(record.count), EntryChannels(*first, pass), record.mergeGeometry != 0);
}

// ---- Trail nodes ----

void TrailNodeDraw(const RenderNode* nodes, uint32_t nodeIndex, uint32_t channels)
{
    const RenderNode& node = nodes[nodeIndex];
    const auto* data = static_cast<const TrailNodeData*>(node.perClassData);
    if (data == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f identity;
    identity.SetIdentity();
    // The identity matrix makes the device take the trail's vertex positions as world positions;
    // the node's own matrix is not used.
    device.SetWorldMatrixAndType(identity, 0);
    ApplyNodeProperties(device, node);
    // The offset is in bytes within the shared chunk: a trail that follows 10 earlier vertices
    // starts at byte 240.
    const DynamicVBODrawRange range = {kTrailVertexStride, data->vertexByteOffset, data->vertexCount, 0, 0};
    if (DynamicVBO* vbo = device.GetDynamicVBO())
        vbo->DrawChunk(data->chunk, channels, kTrailChannels, TrailDeclaration(channels), &range, 1);
}

void TrailNodesBatchDraw(const RenderNode* nodes, const int32_t* nodeIndices, int32_t count, uint32_t channels)
{
    if (count <= 0)
        return;
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrixAndType(identity, 0);
    DynamicVBODrawRange stackRanges[kTrailStackRanges];
    DynamicVBODrawRange* ranges = stackRanges;
    // Up to 99 ranges fit on the stack; from 100 nodes on, the array comes from temporary memory.
    // It is sized for every listed node, so the loop below cannot run past its end.
    if (count > kTrailStackRanges)
        ranges =
            static_cast<DynamicVBODrawRange*>(KORVA_MALLOC(MemLabel::TempAlloc, sizeof(DynamicVBODrawRange) * static_cast<size_t>(count)));
    int32_t rangeCount = 0;
    const TrailNodeData* first = nullptr;
    for (int32_t i = 0; i < count; ++i)
    {
        const RenderNode& node = nodes[nodeIndices[i]];
        const auto* data = static_cast<const TrailNodeData*>(node.perClassData);
        // Nodes without data are skipped, so the ranges stay packed and rangeCount can end up
        // lower than count.
        if (data == nullptr)
            continue;
        if (first == nullptr)
            first = data;
        ApplyNodeProperties(device, node);
        ranges[rangeCount++] = {kTrailVertexStride, data->vertexByteOffset, data->vertexCount, 0, 0};
    }
    DynamicVBO* vbo = device.GetDynamicVBO();
    // A single call draws all ranges out of the first trail's chunk, so the listed trails must all
    // lie in that same chunk. If every node was skipped, first is null and there is no draw.
    if (first != nullptr && vbo != nullptr)
        vbo->DrawChunk(first->chunk, channels, kTrailChannels, TrailDeclaration(channels), ranges, rangeCount);
    // Comparing pointers tells whether the array was allocated, and also frees it when nothing was
    // drawn.
    if (ranges != stackRanges)
        KORVA_FREE(MemLabel::TempAlloc, ranges);
}

// The trail draws as node callbacks: the pass's channels, else the trail's own.
void TrailNodeDrawEntry(const RenderNode* nodes, uint32_t nodeIndex, const uint32_t* pass, uint32_t /*subsetIndex*/)
{
    TrailNodeDraw(nodes, nodeIndex, pass != nullptr ? *pass : kTrailChannels);
}

void TrailNodesBatchDrawEntry(const RenderNode* nodes, const BatchDrawRecord& record, const uint32_t* pass)
{
    if (record.count == 0)
        return;
    dynamic_array<int32_t> indices(MemLabel::TempAlloc);
    indices.resize(record.count);
    for (uint32_t i = 0; i < record.count; ++i)
        indices[i] = static_cast<int32_t>(record.entries[i].nodeIndex);
    // Trails share one vertex layout, so without a pass the fixed channels serve the whole batch
    // and no node has to be looked up.
    TrailNodesBatchDraw(nodes, indices.data(), static_cast<int32_t>(record.count), pass != nullptr ? *pass : kTrailChannels);
}
