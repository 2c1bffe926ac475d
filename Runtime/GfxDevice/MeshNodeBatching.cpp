/*
 * Draws a list of mesh nodes in order, joining neighbours into fewer draws where it can.
 * RenderMeshNodes grows a run from the current node: nodes sharing a static batch and buffers go
 * to RenderStaticBatch, which merges index ranges in place; compatible dynamic meshes go to
 * DynamicBatchMeshNodes, whose WriteBatch jobs transform vertices into one chunk; other drawable
 * nodes go to DrawAlone. A dynamic job's index count is computed before it runs and must match
 * what WriteBatch appends. Both batch paths set a batch kind on the device and put it back to 0.
 */
#include "Runtime/GfxDevice/MeshNodeBatching.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

namespace
{
bool IsMeshNode(const MeshBatchNode& node)
{
    return node.hasMeshData && (node.rendererType == 1 || node.rendererType >= 9);
}

// Colour and texture-coordinate bits between the lowest and highest requested.
uint32_t BatchChannels(uint32_t requested)
{
    // Bits 2 to 6 take part and the rest pass through unchanged. A request of 0x15 has span 0x14,
    // so low is 2, high is 4, and the result is 0x1D with bit 3 filled in.
    const uint32_t span = requested & 0x7Cu;
    if (span == 0)
        return requested;
    uint32_t low = 2;
    while ((span & (1u << low)) == 0)
        ++low;
    uint32_t high = 6;
    while ((span & (1u << high)) == 0)
        --high;
    uint32_t filled = 0;
    for (uint32_t bit = low; bit <= high; ++bit)
        filled |= 1u << bit;
    return requested | filled;
}

// The most indices a strip can cost beyond its own: two to join it to the strip before and one to
// make an odd count even. It is an upper bound for the limits, not the exact number written.
uint32_t StripExtra(int32_t topology)
{
    return topology == kPrimitiveTriangleStrip ? 3u : 0u;
}

void DrawAlone(GfxDevice& device, MeshNodeBatchSource& source, int32_t node)
{
    const MeshBatchNode& info = source.GetNode(node);
    device.SetWorldMatrixAndType(info.worldMatrix, info.transformType);
    source.DrawNode(node);
}

// ---- Static batches ----

void RenderStaticBatch(GfxDevice& device, MeshNodeBatchSource& source, const MeshBuffers& buffers, int32_t first, int32_t count,
                       uint32_t channels)
{
    device.SetBatchKind(1);
    const bool tessellation = device.IsShaderActive(ShaderStage::Hull) || device.IsShaderActive(ShaderStage::Domain);
    DrawBuffersRange stackRanges[2015 / sizeof(DrawBuffersRange)];
    DrawBuffersRange* ranges = stackRanges;
    // Sized for the case where no two nodes merge, one range each; only a run too long for the
    // stack array pays for an allocation.
    if (static_cast<size_t>(count) > sizeof(stackRanges) / sizeof(stackRanges[0]))
        ranges = static_cast<DrawBuffersRange*>(KORVA_MALLOC(MemLabel::TempAlloc, sizeof(DrawBuffersRange) * count));
    int32_t rangeCount = 0;
    for (int32_t node = first; node < first + count; ++node)
    {
        const MeshBatchSubMesh sub = source.GetSubMesh(node);
        DrawBuffersRange range = {sub.topology, sub.firstIndexByte, sub.indexCount, 0, sub.firstVertex, sub.vertexCount, 0};
        // Quads are drawn as triangles unless tessellation is active, and strips only when it is;
        // those cases use the submesh's separate triangle index range.
        const bool useTriangles =
            (sub.topology == kPrimitiveQuads && !tessellation) || (sub.topology == kPrimitiveTriangleStrip && tessellation);
        if (useTriangles)
        {
            range.topology = kPrimitiveTriangles;
            range.firstIndex = sub.triangleFirstIndexByte;
            range.indexCount = sub.triangleIndexCount;
        }
        if (rangeCount > 0)
        {
            DrawBuffersRange& last = ranges[rangeCount - 1];
            // Lists can be continued by simply drawing more indices; two strips run together would
            // form extra triangles between them.
            const bool mergeable =
                last.topology == range.topology && (range.topology == kPrimitiveTriangles || range.topology == kPrimitiveQuads);
            // Offsets are in bytes and an index takes two: a range at byte 120 with 30 indices is
            // continued by one at byte 180.
            if (mergeable && range.firstIndex == last.firstIndex + 2 * last.indexCount)
            {
                // The end is taken before last changes, as it depends on the old start and count.
                // Vertices 0 to 23 joined with 24 to 39 give start 0 and count 40; a gap between
                // the ranges is covered too.
                const uint32_t end = std::max(last.firstVertex + last.vertexCount, range.firstVertex + range.vertexCount);
                last.indexCount += range.indexCount;
                last.firstVertex = std::min(last.firstVertex, range.firstVertex);
                last.vertexCount = end - last.firstVertex;
                continue;
            }
        }
        ranges[rangeCount++] = range;
    }
    device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, ranges, rangeCount, buffers.vertexDeclaration,
                       channels);
    if (ranges != stackRanges)
        KORVA_FREE(MemLabel::TempAlloc, ranges);
    device.SetBatchKind(0);
}

// ---- Dynamic batches ----

struct BatchedMesh
{
    Matrix4x4f matrix;
    const BatchVertexSource* vertices;
    uint32_t firstVertex;
    uint32_t vertexCount;
    const uint16_t* indices;
    uint32_t indexCount;
};

// Has the same position in its array as the job it belongs to, which is how WriteBatch finds it
// from the job index.
struct BatchJobRecord
{
    int32_t firstMesh;
    int32_t meshCount;
    // Where the batch's vertices start in the chunk, in vertices.
    uint32_t vertexStart;
};

// What the jobs of one chunk read; set.userData points back here. The arrays must not grow once
// the jobs are scheduled, as the set holds a raw pointer into jobs.
struct BatchBlock
{
    DynamicGeometryJobSet set;
    dynamic_array<DynamicGeometryJob> jobs{MemLabel::TempJobAlloc};
    dynamic_array<BatchJobRecord> records{MemLabel::TempJobAlloc};
    dynamic_array<BatchedMesh> meshes{MemLabel::TempJobAlloc};
    uint32_t channels = 0;
    int32_t topology = 0;
};

// Fills one job's part of the chunk from its slice of the block's meshes. Jobs write through their
// own pointers and only read the block, so they can run side by side.
void WriteBatch(DynamicGeometryJobSet* set, int32_t index)
{
    auto* block = static_cast<BatchBlock*>(set->userData);
    const DynamicGeometryJob& job = set->jobs[index];
    const BatchJobRecord& record = block->records[index];
    auto* vertices = static_cast<uint8_t*>(job.vertexPointer);
    uint16_t* indices = job.indexPointer;
    if (vertices == nullptr)
        return;
    const bool quads = block->topology == kPrimitiveQuads;
    const bool strip = block->topology == kPrimitiveTriangleStrip;
    dynamic_array<uint16_t> expanded(MemLabel::TempJobAlloc);
    // Counted from the start of the chunk and not of the job, since the whole chunk is drawn with
    // one range: for a mesh whose first vertex is 10, placed at chunk vertex 300, index 12 becomes
    // 302.
    uint32_t vertexOffset = record.vertexStart;
    for (int32_t m = record.firstMesh; m < record.firstMesh + record.meshCount; ++m)
    {
        const BatchedMesh& mesh = block->meshes[m];
        const uint16_t* source = mesh.indices;
        uint32_t count = mesh.indexCount;
        if (quads)
        {
            // Each four quad indices become six triangle indices, so 8 turn into 12.
            expanded.resize(count / 4 * 6);
            count = ExpandQuadIndices(expanded.data(), source, count);
            source = expanded.data();
        }
        if (indices != nullptr && count != 0)
            indices += AppendRebasedIndices(indices, source, count, mesh.firstVertex, vertexOffset, strip);
        vertices += static_cast<size_t>(TransformBatchVertices(vertices, mesh.matrix, *mesh.vertices, mesh.firstVertex, mesh.vertexCount,
                                                               block->channels)) *
                    job.stride;
        vertexOffset += mesh.vertexCount;
    }
}

void ReleaseBatchBlock(void*)
{
    // The block lives on the caller's stack until its fence was waited for.
}

struct DynamicRun
{
    int32_t first;
    int32_t count;
    uint32_t available;
    int32_t topology;
};

void DynamicBatchMeshNodes(GfxDevice& device, MeshNodeBatchSource& source, const DynamicRun& run, uint32_t channels)
{
    device.SetBatchKind(2);
    const BatchVertexSource* firstVertices = source.GetVertices(run.first);
    VertexChannelLayout layout;
    // The first node's formats stand for the whole run, because RenderMeshNodes admits only nodes
    // that agree on the channels used here.
    const uint32_t stride = BuildBatchChannels(channels & run.available, firstVertices->channels, layout);
    const uint32_t layoutChannels = GetAvailableChannels(layout);
    VertexDeclaration* declaration = device.GetVertexDeclaration(BuildDeclarationLayout(layout, channels));
    const int32_t workers = GetJobQueueThreadCount();
    // Shares the index limit among the workers, but with a floor of 4000 indices: a share of 2500
    // would be raised to 4000. Without workers the whole limit is one share.
    const uint32_t budget =
        std::max<uint32_t>(4000, workers > 0 ? kDynamicBatchMaxIndices / static_cast<uint32_t>(workers) : kDynamicBatchMaxIndices);
    const bool strip = run.topology == kPrimitiveTriangleStrip;
    const bool quads = run.topology == kPrimitiveQuads;

    // Shared mesh data stays referenced until the last block is done, so that it outlives the jobs
    // reading it.
    dynamic_array<ThreadSharedObject*> referenced(MemLabel::TempAlloc);
    int32_t node = run.first;
    const int32_t end = run.first + run.count;
    while (node < end)
    {
        BatchBlock block;
        block.channels = channels & run.available;
        block.topology = run.topology;
        block.set.fence = device.CreateGeometryJobFence();
        uint32_t blockIndices = 0;
        uint32_t blockVertices = 0;
        uint32_t batchIndices = 0;
        while (node < end)
        {
            const MeshBatchSubMesh sub = source.GetSubMesh(node);
            const uint32_t indices = (quads ? sub.indexCount / 4 * 6 : sub.indexCount) + StripExtra(run.topology);
            // The first mesh is taken whatever its size, so each block consumes at least one node
            // and the outer loop ends.
            if (!block.meshes.empty() && blockIndices + indices >= kDynamicBatchMaxIndices)
                break;
            // Strips join onto the index before them, so a strip block stays one job.
            const bool newBatch = block.records.empty() ||
                                  (!strip && (batchIndices >= budget || block.records.back().meshCount >= kDynamicBatchMeshesPerJob));
            if (newBatch)
            {
                if (static_cast<int32_t>(block.records.size()) >= kDynamicBatchJobsPerBlock)
                    break;
                block.records.push_back({static_cast<int32_t>(block.meshes.size()), 0, blockVertices});
                DynamicGeometryJob job = {nullptr, nullptr, 0, 0, stride, 0};
                block.jobs.push_back(job);
                batchIndices = 0;
            }
            const MeshBatchNode& info = source.GetNode(node);
            block.meshes.push_back(
                {info.worldMatrix, source.GetVertices(node), sub.firstVertex, sub.vertexCount, source.GetIndices(node), sub.indexCount});
            if (ThreadSharedObject* shared = source.GetSharedMeshData(node))
            {
                shared->AddRef();
                referenced.push_back(shared);
            }
            ++block.records.back().meshCount;
            DynamicGeometryJob& job = block.jobs.back();
            // Exactly what the write function appends: strips join onto what came before.
            uint32_t written = quads ? sub.indexCount / 4 * 6 : sub.indexCount;
            // An odd strip of 5 after other vertices writes 5 + 2 + 1 = 8, and as the first one 5
            // + 1 = 6. Each strip thus ends on an even count, which keeps the winding of the next
            // one right.
            if (strip && written != 0)
                written += (blockVertices != 0 ? 2 : 0) + (written & 1);
            job.vertexCount += sub.vertexCount;
            job.indexCount += written;
            batchIndices += indices;
            blockIndices += indices;
            blockVertices += sub.vertexCount;
            ++node;
        }
        // Taken now that the array has stopped growing; a push could have left an earlier pointer
        // dangling.
        block.set.jobs = block.jobs.data();
        block.set.userData = &block;
        DynamicVBOChunkHandle chunk;
        const int32_t jobCount = static_cast<int32_t>(block.jobs.size());
        device.ScheduleDynamicVBOGeometryJobs(&WriteBatch, &ReleaseBatchBlock, &block.set, jobCount,
                                              quads ? kPrimitiveTriangles : run.topology, &chunk);
        // Has to come before the block leaves scope and before the chunk is drawn, as the jobs
        // read the one and fill the other.
        device.SyncGeometryJob(block.set.fence);
        if (DynamicVBO* vbo = device.GetDynamicVBO())
        {
            if (const ShaderPropertySheet* properties = source.GetNode(run.first).properties)
                device.SetShaderPropertiesShared(*properties);
            // WriteBatch already applied each node's own matrix to its vertices, so a further
            // world transform would move them twice.
            Matrix4x4f identity;
            identity.SetIdentity();
            device.SetWorldMatrixAndType(identity, 0);
            // Sums the exact counts; blockIndices would not do here, since it includes the full
            // strip allowance.
            uint32_t drawnIndices = 0;
            for (const DynamicGeometryJob& job : block.jobs)
                drawnIndices += job.indexCount;
            const DynamicVBODrawRange range = {stride, 0, blockVertices, 0, drawnIndices};
            vbo->DrawChunk(chunk, channels, layoutChannels, declaration, &range, 1);
            GfxDeviceStats& stats = device.GetFrameStats();
            ++stats.dynamicBatches;
            stats.dynamicBatchedMeshes += static_cast<int32_t>(block.meshes.size());
            stats.dynamicBatchedVertices += static_cast<int32_t>(blockVertices);
        }
    }
    for (ThreadSharedObject* shared : referenced)
        device.ReleaseSharedMeshData(shared);
    device.SetBatchKind(0);
}

bool SameBatchedChannels(const BatchVertexSource& a, const BatchVertexSource& b, uint32_t channels)
{
    for (int32_t channel = 0; channel < kVertexChannelCount; ++channel)
    {
        if ((channels & (1u << channel)) == 0)
            continue;
        const ChannelInfo& x = a.channels.channels[channel];
        const ChannelInfo& y = b.channels.channels[channel];
        if (x.format != y.format || x.dimension != y.dimension)
            return false;
    }
    return true;
}
} // namespace

void RenderMeshNodes(GfxDevice& device, MeshNodeBatchSource& source, int32_t nodeCount, uint32_t requestedChannels,
                     bool allowDynamicBatching)
{
    const uint32_t channels = BatchChannels(requestedChannels);
    int32_t node = 0;
    while (node < nodeCount)
    {
        const MeshBatchNode& info = source.GetNode(node);
        MeshBuffers buffers;
        uint32_t available = 0;
        // A node that is no mesh node, or whose buffers cannot be set up, is passed over without a
        // draw.
        if (!IsMeshNode(info) || !source.SetupMeshBuffers(node, channels, buffers, available))
        {
            ++node;
            continue;
        }
        const MeshBatchSubMesh sub = source.GetSubMesh(node);
        if (info.staticBatch != 0)
        {
            // Starts with four extra for a strip, where each added one costs three: strips of 10
            // and 8 count 14 + 11 = 25.
            uint32_t indices = sub.indexCount + StripExtra(sub.topology) + (sub.topology == kPrimitiveTriangleStrip ? 1 : 0);
            int32_t runEnd = node + 1;
            while (runEnd < nodeCount)
            {
                const MeshBatchNode& next = source.GetNode(runEnd);
                const MeshBatchSubMesh nextSub = source.GetSubMesh(runEnd);
                MeshBuffers nextBuffers;
                uint32_t nextAvailable = 0;
                // One DrawBuffers call takes one index buffer and one set of streams, so these
                // must match. The stream counts are compared before the streams, which keeps the
                // comparison within both lists.
                if (next.staticBatch != info.staticBatch || nextSub.topology != sub.topology || !IsMeshNode(next) ||
                    !source.SetupMeshBuffers(runEnd, channels, nextBuffers, nextAvailable) ||
                    nextBuffers.indexBuffer != buffers.indexBuffer || nextBuffers.vertexStreamCount != buffers.vertexStreamCount ||
                    !std::equal(nextBuffers.vertexStreams, nextBuffers.vertexStreams + nextBuffers.vertexStreamCount, buffers.vertexStreams,
                                [](const VertexStreamSource& a, const VertexStreamSource& b)
                                { return a.buffer == b.buffer && a.stride == b.stride; }))
                    break;
                const uint32_t added = nextSub.indexCount + StripExtra(nextSub.topology);
                if (indices + added > kStaticBatchMaxIndices)
                    break;
                indices += added;
                ++runEnd;
            }
            RenderStaticBatch(device, source, buffers, node, runEnd - node, channels);
            node = runEnd;
            continue;
        }
        const BatchVertexSource* vertices = source.GetVertices(node);
        const uint32_t ownIndices = sub.indexCount + (sub.topology == kPrimitiveTriangleStrip ? 1 : 0);
        if (allowDynamicBatching && buffers.vertexStreamCount > 0 && !info.hasAdditionalStream && sub.topology != kPrimitiveLineStrip &&
            ownIndices < kDynamicBatchMaxIndices && !info.mirrored && CanDynamicBatchMesh(vertices, channels, sub.vertexCount))
        {
            DynamicRun run = {node, 1, available, sub.topology};
            uint32_t totalVertices = sub.vertexCount;
            uint32_t totalIndices = sub.indexCount + StripExtra(sub.topology);
            int32_t next = node + 1;
            while (next < nodeCount)
            {
                const MeshBatchNode& other = source.GetNode(next);
                const MeshBatchSubMesh otherSub = source.GetSubMesh(next);
                const BatchVertexSource* otherVertices = source.GetVertices(next);
                // The vertex total is limited because WriteBatch numbers a chunk's vertices in
                // 16-bit indices. It must stay below its limit, while the index total may reach
                // its own.
                if (other.staticBatch != 0 || other.mirrored || !IsMeshNode(other) || other.hasAdditionalStream ||
                    otherSub.topology != sub.topology || !CanDynamicBatchMesh(otherVertices, channels, otherSub.vertexCount) ||
                    totalVertices + otherSub.vertexCount >= kDynamicBatchMaxTotalVertices ||
                    totalIndices + otherSub.indexCount + StripExtra(otherSub.topology) > kDynamicBatchMaxIndices)
                    break;
                MeshBuffers otherBuffers;
                uint32_t otherAvailable = 0;
                // The batch layout is built once from these channels, so a node with other
                // channels or formats would not fit it.
                if (!source.SetupMeshBuffers(next, channels, otherBuffers, otherAvailable) || otherAvailable != available ||
                    !SameBatchedChannels(*vertices, *otherVertices, channels & available))
                    break;
                totalVertices += otherSub.vertexCount;
                totalIndices += otherSub.indexCount + StripExtra(otherSub.topology);
                ++next;
            }
            run.count = next - node;
            // A run of one gains nothing from being copied into a chunk, so it falls through to
            // the plain draw.
            if (run.count > 1)
            {
                DynamicBatchMeshNodes(device, source, run, channels);
                node = next;
                continue;
            }
        }
        DrawAlone(device, source, node);
        ++node;
    }
}
