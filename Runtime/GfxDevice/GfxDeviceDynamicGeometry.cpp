// The device's side of dynamic geometry: its DynamicVBO, the geometry jobs
// that write mapped buffers or a shared chunk on worker threads, and the
// dynamic batch of small meshes.
#include <algorithm>
#include <chrono>
#include <numeric>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInternal.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/Threads/LockOrder.h"
#include "Runtime/Utilities/HandleAllocator.h"

namespace
{
// Guards the creation of every device's DynamicVBO.
OrderedMutex s_DynamicVBOCreation(LockRank::kDynamicVBOCreation);

// What FinishGeometryJobSlot needs to end the work behind one fence index. A slot describes either
// mapped buffers or a share of the common chunk, and the buffers are tested first, so the two
// dynamic counts matter only while both buffer pointers are null.
struct GeometryJobSlot
{
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    // Byte counts as mapped; EndBufferWrite gets the same numbers back.
    uint32_t vertexBytes = 0;
    uint32_t indexBytes = 0;
    JobFence fence;
    uint32_t dynamicVertexCount = 0;
    uint32_t dynamicIndexCount = 0;
};

// Lives from BeginDynamicBatch to EndDynamicBatch. The two write pointers and the written counts
// advance together as meshes are appended; the counts become the used sizes given to ReleaseChunk.
struct DynamicBatch
{
    bool active = false;
    int64_t startTicks = 0;
    uint32_t channels = 0;
    uint32_t layoutWord = 0;
    uint32_t stride = 0;
    VertexDeclaration* declaration = nullptr;
    size_t maxVertices = 0;
    // Counted after quads have been turned into triangles, so it compares directly with
    // indicesWritten.
    size_t maxIndices = 0;
    uint32_t verticesWritten = 0;
    uint32_t indicesWritten = 0;
    uint32_t meshes = 0;
    int32_t topology = 0;
    DynamicVBOChunkHandle chunk;
    uint8_t* vertexWrite = nullptr;
    uint16_t* indexWrite = nullptr;
};

// What the dynamic-geometry jobs of one set run with.
struct DynamicJobContext
{
    DynamicGeometryJobFunction function;
    // May be null. Otherwise it receives the job set once the jobs are over.
    void (*release)(void*);
    DynamicGeometryJobSet* jobs;
};

// Steady clock in nanoseconds, so a difference of two readings is not disturbed by changes to the
// wall clock.
int64_t NowTicks()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// All indices of a set share one context; the callee tells its work apart by the index alone.
void RunDynamicJob(void* userData, unsigned index)
{
    auto* context = static_cast<DynamicJobContext*>(userData);
    context->function(context->jobs, static_cast<int32_t>(index));
}

void FinishDynamicJobs(void* userData)
{
    auto* context = static_cast<DynamicJobContext*>(userData);
    // The set must be handed back before the context goes, because the pointer to it is read from
    // the context.
    if (context->release != nullptr)
        context->release(context->jobs);
    KORVA_DELETE(context, MemLabel::TempJobAlloc);
}

// Works on the indices as stored in the chunk, not as passed in: two quads arrive as 8 indices,
// are stored as 12 and count as 4 primitives. Strips are clamped at zero so an empty batch does
// not subtract from the statistics.
int32_t BatchPrimitiveCount(int32_t topology, uint32_t indices)
{
    const int32_t n = static_cast<int32_t>(indices);
    switch (topology)
    {
    case kPrimitiveTriangles:
    case kPrimitiveQuads: // expanded to triangles when appended
        return n / 3;
    case kPrimitiveTriangleStrip:
        return std::max(n - 2, 0);
    case kPrimitiveLines:
        return n / 2;
    case kPrimitiveLineStrip:
        return std::max(n - 1, 0);
    case kPrimitivePoints:
        return n;
    default:
        return 0;
    }
}
} // namespace

// Owned through m_DynamicGeometry. The handle allocator gives out fences, and the index inside a
// fence selects its entry in slots.
struct GfxDynamicGeometryState
{
    // Grown on demand by GetGeometryJobSlot. Freeing a fence leaves its slot in place, which lets
    // SyncGeometryJob free first and finish afterwards.
    dynamic_array<GeometryJobSlot> slots{MemLabel::GfxDevice};
    HandleAllocator fences{MemLabel::GfxDevice};
    dynamic_array<JobFence> asyncFences{MemLabel::GfxDevice};
    // The chunk the dynamic-geometry jobs write into.
    DynamicVBOChunkHandle geometryChunk;
    DynamicBatch batch;
    // Scratch space for DynamicBatchMesh, kept between meshes so that its storage can be reused.
    dynamic_array<uint16_t> quadIndices{MemLabel::TempAlloc};
};

GfxDynamicGeometryState* CreateDynamicGeometryState()
{
    return KORVA_NEW(GfxDynamicGeometryState, MemLabel::GfxDevice);
}

void DestroyDynamicGeometryState(GfxDynamicGeometryState* state)
{
    KORVA_DELETE(state, MemLabel::GfxDevice);
}

// ---- The DynamicVBO ----

DynamicVBO* GfxDevice::GetDynamicVBO()
{
    // Fast path without the lock. The acquire pairs with the release store below, so a thread that
    // sees the pointer also sees the finished object.
    DynamicVBO* vbo = m_DynamicVBO.load(std::memory_order_acquire);
    if (vbo != nullptr)
        return vbo;
    OrderedMutex::AutoLock lock(s_DynamicVBOCreation);
    // Looked up again under the lock, since another thread may have created the object between the
    // first load and the lock. Without this, two threads could each create one and the first would
    // be lost.
    vbo = m_DynamicVBO.load(std::memory_order_acquire);
    if (vbo == nullptr)
    {
        vbo = CreateDynamicVBO();
        m_DynamicVBO.store(vbo, std::memory_order_release);
    }
    return vbo;
}

// Clears the pointer before deleting, so a later GetDynamicVBO creates a new object. No lock is
// taken here: other threads must be done with any pointer they got earlier.
void GfxDevice::ReleaseDynamicVBO()
{
    DynamicVBO* vbo = m_DynamicVBO.exchange(nullptr);
    KORVA_DELETE(vbo, MemLabel::GfxDevice);
}

void GfxDevice::DynamicVBOFrameEnd(uint64_t frameNumber)
{
    // Reads the pointer directly instead of through GetDynamicVBO, so a device that has used no
    // dynamic geometry does not create the object just to advance it.
    if (DynamicVBO* vbo = m_DynamicVBO.load(std::memory_order_acquire))
        vbo->AdvanceFrame(frameNumber);
}

// ---- Geometry jobs ----

uint32_t GfxDevice::CreateGeometryJobFence()
{
    return m_DynamicGeometry->fences.Allocate();
}

namespace
{
// Uses the fence's index without checking that the fence is still valid. Growing can move the
// slots, so a returned reference must not be kept across another call.
GeometryJobSlot& GetGeometryJobSlot(GfxDynamicGeometryState& state, uint32_t fence)
{
    const size_t index = HandleAllocator::GetIndex(fence);
    if (index >= state.slots.size())
    {
        // Reserving at least 128 avoids repeated growth: a first fence with index 5 gives six
        // slots, with room for the next ones.
        state.slots.reserve(std::max<size_t>(index + 1, 128));
        state.slots.resize(index + 1);
    }
    return state.slots[index];
}

// Waits for the slot's jobs, then gives back the memory they wrote. The fields are cleared
// afterwards, so finishing the same slot twice does not end a write or release a chunk twice.
void FinishGeometryJobSlot(GfxDevice& device, GfxDynamicGeometryState& state, GeometryJobSlot& slot)
{
    // Must come first: until the fence is done, workers may still be writing through the pointers
    // given up below.
    SyncFence(slot.fence);
    if (slot.vertexBuffer != nullptr || slot.indexBuffer != nullptr)
    {
        if (slot.vertexBuffer != nullptr)
            device.EndBufferWrite(slot.vertexBuffer, slot.vertexBytes);
        if (slot.indexBuffer != nullptr)
            device.EndBufferWrite(slot.indexBuffer, slot.indexBytes);
        slot.vertexBuffer = nullptr;
        slot.indexBuffer = nullptr;
        slot.vertexBytes = 0;
        slot.indexBytes = 0;
    }
    else if (slot.dynamicVertexCount != 0 || slot.dynamicIndexCount != 0)
    {
        // Never made here: this also runs while the device is destroyed.
        DynamicVBO* vbo = device.GetDynamicVBOIfCreated();
        if (vbo != nullptr && vbo->IsChunkHandleValid(state.geometryChunk))
        {
            vbo->ReleaseChunk(state.geometryChunk, slot.dynamicVertexCount, slot.dynamicIndexCount);
            state.geometryChunk = DynamicVBOChunkHandle();
        }
        slot.dynamicVertexCount = 0;
        slot.dynamicIndexCount = 0;
    }
}
} // namespace

// Maps the buffers on the calling thread, publishes the pointers through the job's output and then
// schedules the job. The memory stays mapped until the fence's slot is finished.
void GfxDevice::ScheduleGeometryJobs(GeometryJobFunction function, const GeometryJobDescription* jobs, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const GeometryJobDescription& job = jobs[i];
        GeometryJobSlot& slot = GetGeometryJobSlot(*m_DynamicGeometry, job.fence);
        auto* output = static_cast<GeometryJobOutput*>(job.output);
        GeometryJobOutput mapped = {};
        if (job.vertexBuffer != nullptr)
        {
            mapped.vertexPointer = BeginBufferWrite(job.vertexBuffer, job.vertexOffset, job.vertexBytes);
            // A buffer is recorded only if mapping gave a pointer, because FinishGeometryJobSlot
            // ends the write of whatever is recorded. On failure the job still runs, with a null
            // pointer and zero bytes in its output.
            if (mapped.vertexPointer != nullptr)
            {
                slot.vertexBuffer = job.vertexBuffer;
                slot.vertexBytes = job.vertexBytes;
                mapped.vertexBytes = job.vertexBytes;
            }
        }
        if (job.indexBuffer != nullptr)
        {
            mapped.indexPointer = BeginBufferWrite(job.indexBuffer, job.indexOffset, job.indexBytes);
            if (mapped.indexPointer != nullptr)
            {
                slot.indexBuffer = job.indexBuffer;
                slot.indexBytes = job.indexBytes;
                mapped.indexBytes = job.indexBytes;
            }
        }
        // Has to be filled in before the job is scheduled, since a worker may start on it at once.
        if (output != nullptr)
            *output = mapped;
        ScheduleJob(slot.fence, function, job.output);
    }
}

// Packs the output of all jobs in the set into one chunk, even with different vertex strides. A
// first pass sizes the chunk, a second hands out the pointers, and the jobs then run under the
// set's single fence.
void GfxDevice::ScheduleDynamicVBOGeometryJobs(DynamicGeometryJobFunction function, void (*release)(void*), DynamicGeometryJobSet* jobs,
                                               int32_t count, int32_t topology, DynamicVBOChunkHandle* outChunk)
{
    if (outChunk != nullptr)
        *outChunk = DynamicVBOChunkHandle();
    if (jobs == nullptr || count <= 0)
    {
        // No job will run, so FinishDynamicJobs will not either; the set has to be released here.
        if (release != nullptr)
            release(jobs);
        return;
    }
    // The least common multiple lets one chunk stride suit all jobs: strides 12 and 20 give 60.
    uint32_t chunkStride = 1;
    for (int32_t i = 0; i < count; ++i)
    {
        // A zero stride is left out, as it would turn the multiple into zero and the division
        // further down would fail.
        if (jobs->jobs[i].stride != 0)
            chunkStride = std::lcm(chunkStride, jobs->jobs[i].stride);
    }
    // Each job starts at a multiple of its own stride.
    uint64_t bytes = 0;
    uint64_t indices = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const DynamicGeometryJob& job = jobs->jobs[i];
        const uint32_t stride = std::max<uint32_t>(job.stride, 1);
        // Rounds up to the job's stride, then adds its vertices. Three vertices of 12 bytes end at
        // 36; a following job of stride 20 starts at 40, and its two vertices end at 80. The
        // stride raised to 1 serves only the rounding, so a job with stride 0 adds no bytes.
        bytes = (bytes + stride - 1) / stride * stride + static_cast<uint64_t>(job.vertexCount) * job.stride;
        indices += job.indexCount;
    }
    // Rounds up to whole chunk vertices: 80 bytes at stride 60 become 2 vertices, or 120 bytes.
    const uint64_t chunkVertices = (bytes + chunkStride - 1) / chunkStride;
    DynamicVBOChunkHandle chunk;
    bool haveStorage = false;
    DynamicVBO* vbo = GetDynamicVBO();
    // The totals are summed in 64 bits and checked here, because GetChunk takes 32-bit counts and
    // a silent wrap would reserve too little.
    if ((chunkVertices != 0 || indices != 0) && vbo != nullptr && chunkVertices <= UINT32_MAX && indices <= UINT32_MAX)
        haveStorage = vbo->GetChunk(chunkStride, static_cast<uint32_t>(chunkVertices), static_cast<uint32_t>(indices), topology, chunk);
    m_DynamicGeometry->geometryChunk = chunk;
    if (outChunk != nullptr)
        *outChunk = chunk;

    GeometryJobSlot& slot = GetGeometryJobSlot(*m_DynamicGeometry, jobs->fence);
    // Without storage the counts stay as they were, so this call gives FinishGeometryJobSlot
    // nothing to release.
    if (haveStorage)
    {
        slot.dynamicVertexCount = static_cast<uint32_t>(chunkVertices);
        slot.dynamicIndexCount = static_cast<uint32_t>(indices);
    }
    // Repeats the rounding of the sizing pass, so the offsets stay within the size reserved. The
    // two loops must be changed together.
    uint64_t offset = 0;
    uint64_t indexOffset = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        DynamicGeometryJob& job = jobs->jobs[i];
        const uint32_t stride = std::max<uint32_t>(job.stride, 1);
        offset = (offset + stride - 1) / stride * stride;
        // Null when there is no storage or the job has no vertices. The jobs are scheduled
        // regardless, so the job function must cope with null pointers.
        job.vertexPointer = haveStorage && job.vertexCount != 0 ? static_cast<uint8_t*>(chunk.vertexPointer) + offset : nullptr;
        job.indexPointer = haveStorage && job.indexCount != 0 ? chunk.indexPointer + indexOffset : nullptr;
        offset += static_cast<uint64_t>(job.vertexCount) * job.stride;
        indexOffset += job.indexCount;
    }
    // On the heap because the jobs outlive this call; FinishDynamicJobs deletes it. The job set
    // itself must stay alive just as long.
    auto* context = KORVA_NEW(DynamicJobContext, MemLabel::TempJobAlloc);
    *context = {function, release, jobs};
    ScheduleJobForEach(slot.fence, &RunDynamicJob, context, count, &FinishDynamicJobs);
}

// Frees the handle without waiting for its jobs. False means the fence is unknown or was already
// released.
bool GfxDevice::ReleaseGeometryJobFence(uint32_t fence)
{
    GfxDynamicGeometryState& state = *m_DynamicGeometry;
    if (!state.fences.IsValid(fence))
        return false;
    state.fences.Free(fence);
    return true;
}

void GfxDevice::ReleaseAllGeometryJobFences()
{
    if (m_DynamicGeometry != nullptr)
        m_DynamicGeometry->fences.FreeAll();
}

// Does not ask whether the fence is still valid, so it also works on one just freed. An index
// beyond the slots had nothing scheduled on it.
void GfxDevice::FinishGeometryJob(uint32_t fence)
{
    GfxDynamicGeometryState& state = *m_DynamicGeometry;
    const size_t index = HandleAllocator::GetIndex(fence);
    if (index < state.slots.size())
        FinishGeometryJobSlot(*this, state, state.slots[index]);
}

void GfxDevice::FinishAllGeometryJobs()
{
    GfxDynamicGeometryState* state = m_DynamicGeometry;
    if (state == nullptr)
        return;
    for (GeometryJobSlot& slot : state->slots)
        FinishGeometryJobSlot(*this, *state, slot);
}

void GfxDevice::SyncGeometryJob(uint32_t fence)
{
    // The validity test makes a second sync of the same fence do nothing.
    if (ReleaseGeometryJobFence(fence))
        FinishGeometryJob(fence);
}

void GfxDevice::SyncAllGeometryJobs()
{
    // Finishing comes before freeing, so that no index can be given out again while its slot still
    // has work pending.
    FinishAllGeometryJobs();
    ReleaseAllGeometryJobFences();
}

void GfxDevice::SyncAsyncJobs()
{
    for (JobFence& fence : m_DynamicGeometry->asyncFences)
        SyncFence(fence);
    m_DynamicGeometry->asyncFences.clear();
    // Comes after the waits above, when the jobs behind those fences have ended.
    if (GetGfxGraphicsJobsEnabled())
        ClearVertexDeclarationCache();
}

// ---- The dynamic batch ----

bool GfxDevice::BeginDynamicBatch(uint32_t channelMask, uint32_t layoutWord, uint32_t stride, VertexDeclaration* declaration,
                                  size_t maxVertices, size_t maxIndices, int32_t topology)
{
    DynamicBatch& batch = m_DynamicGeometry->batch;
    // Starts from a blank batch; if this function returns false, active stays false, and
    // DynamicBatchMesh and EndDynamicBatch then do nothing.
    batch = DynamicBatch();
    batch.startTicks = NowTicks();
    batch.channels = channelMask;
    batch.layoutWord = layoutWord;
    batch.stride = stride;
    batch.declaration = declaration;
    batch.maxVertices = maxVertices;
    // Four quad indices become six triangle indices, so 400 reserve 600. A remainder is dropped:
    // 10 indices count as two quads, giving 12.
    batch.maxIndices = topology == kPrimitiveQuads ? maxIndices / 4 * 6 : maxIndices;
    batch.topology = topology;
    DynamicVBO* vbo = GetDynamicVBO();
    if (vbo == nullptr || maxVertices > UINT32_MAX || batch.maxIndices > UINT32_MAX)
        return false;
    // The chunk is requested as triangles for quads, while batch.topology keeps the quads so that
    // DynamicBatchMesh knows it has to expand them.
    batch.active = vbo->GetChunk(stride, static_cast<uint32_t>(maxVertices), static_cast<uint32_t>(batch.maxIndices),
                                 topology == kPrimitiveQuads ? kPrimitiveTriangles : topology, batch.chunk);
    batch.vertexWrite = static_cast<uint8_t*>(batch.chunk.vertexPointer);
    batch.indexWrite = batch.chunk.indexPointer;
    return batch.active;
}

// Appends one mesh to the open batch. A mesh that does not fit is left out whole, before anything
// is written, and the batch stays usable for smaller ones.
void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertices, uint32_t firstVertex, uint32_t vertexCount,
                                 const uint16_t* indices, uint32_t indexCount, uint32_t channels)
{
    DynamicBatch& batch = m_DynamicGeometry->batch;
    if (!batch.active || vertices == nullptr)
        return;
    const bool quads = batch.topology == kPrimitiveQuads;
    const bool strip = batch.topology == kPrimitiveTriangleStrip;
    // The upper bound on indices for this mesh. A strip is checked with three to spare for joining
    // it to the one before, so 12 indices need room for 15.
    const uint32_t appended = quads ? indexCount / 4 * 6 : indexCount + (strip ? 3 : 0);
    // The chunk holds what BeginDynamicBatch reserved and no more.
    if (batch.verticesWritten + static_cast<size_t>(vertexCount) > batch.maxVertices ||
        batch.indicesWritten + static_cast<size_t>(appended) > batch.maxIndices || (indexCount != 0 && batch.indexWrite == nullptr))
    {
        LogMessageOnce(EngineString("DynamicBatchMesh: the mesh does not fit the batch's reserved vertices or indices"), kLogError);
        return;
    }
    const uint16_t* source = indices;
    uint32_t sourceCount = indexCount;
    if (quads)
    {
        dynamic_array<uint16_t>& expanded = m_DynamicGeometry->quadIndices;
        expanded.resize(indexCount / 4 * 6);
        sourceCount = ExpandQuadIndices(expanded.data(), indices, indexCount);
        source = expanded.data();
    }
    // Takes verticesWritten as it was before this mesh, where the mesh's first vertex will land,
    // so it must precede the increments below.
    const uint32_t written =
        sourceCount != 0 ? AppendRebasedIndices(batch.indexWrite, source, sourceCount, firstVertex, batch.verticesWritten, strip) : 0;
    // Not raw vertex data: the pointer must refer to a BatchVertexSource.
    const auto& vertexSource = *static_cast<const BatchVertexSource*>(vertices);
    TransformBatchVertices(batch.vertexWrite, matrix, vertexSource, firstVertex, vertexCount, channels);
    // A byte pointer, hence the stride; indexWrite below moves in whole indices.
    batch.vertexWrite += static_cast<size_t>(vertexCount) * batch.stride;
    batch.indexWrite += written;
    batch.verticesWritten += vertexCount;
    // Adds what was really written, not the bound checked earlier.
    batch.indicesWritten += written;
    ++batch.meshes;
}

// Closes the chunk with the counts really used, draws it in one call and adds the batch to the
// frame's statistics.
void GfxDevice::EndDynamicBatch(uint32_t transformType)
{
    DynamicBatch& batch = m_DynamicGeometry->batch;
    if (!batch.active)
        return;
    DynamicVBO* vbo = GetDynamicVBO();
    vbo->ReleaseChunk(batch.chunk, batch.verticesWritten, batch.indicesWritten);
    // The vertices went through their mesh's matrix when appended, so a world matrix other than
    // identity would transform them twice.
    Matrix4x4f identity;
    identity.SetIdentity();
    SetWorldMatrixAndType(identity, transformType);
    vbo->DrawChunk(batch.chunk, batch.channels, batch.layoutWord, batch.declaration, nullptr, 0);
    batch.chunk = DynamicVBOChunkHandle();
    GfxDeviceStats& stats = GetFrameStats();
    ++stats.dynamicBatches;
    stats.dynamicBatchedMeshes += static_cast<int32_t>(batch.meshes);
    stats.dynamicBatchedPrimitives += BatchPrimitiveCount(batch.topology, batch.indicesWritten);
    stats.dynamicBatchedVertices += static_cast<int32_t>(batch.verticesWritten);
    // Spans everything since BeginDynamicBatch, including the caller's work between meshes and the
    // draw above.
    stats.dynamicBatchingTicks += NowTicks() - batch.startTicks;
    batch.active = false;
}
