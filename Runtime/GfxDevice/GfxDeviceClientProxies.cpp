// The client's proxies: state records, buffers, pose buffers, render
// surfaces and the render-target mirror, and the operations that pass them:
// draws, geometry jobs, dynamic batches and skinning.
#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceClient.h"
#include "Runtime/GfxDevice/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/ThreadedDynamicVBO.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Geometry/MeshBuffers.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
// The common fields of the client's record copied into the real one.
void CopyCommonSurfaceFields(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    // Copies the leading kClientRenderSurfaceCommonSize bytes, so the client's record and the real
    // one must agree in layout over that prefix. Anything past it in the destination, such as a
    // client record's own real pointer, is left alone. Both pointers must be non-null.
    std::memcpy(static_cast<void*>(destination), source, kClientRenderSurfaceCommonSize);
}
} // namespace

// ---- State objects ----

template <uint32_t Code, class Description, class StateRecord, class Created>
StateRecord* GfxDeviceClient::FindOrCreateState(StateCache<Description, StateRecord>& cache, const Description& description,
                                                Created* (GfxDevice::*create)(const Description&))
{
    // Records are shared by description: asking twice for an equal description returns the same
    // pointer and neither records a second command nor creates a second real object.
    const auto found = cache.records.find(description);
    if (found != cache.records.end())
        return found->second;
    auto* record = static_cast<StateRecord*>(KORVA_MALLOC_ALIGNED(MemLabel::GfxThread, sizeof(StateRecord), 16));
    // The memory comes raw from the allocator and no constructor runs, so this fill gives the
    // fields their starting values. In particular real reads as null until a real object is stored
    // in it.
    std::memset(static_cast<void*>(record), 0, sizeof(StateRecord));
    record->description = description;
    // The cache holds pointers, so the record's address stays the same while the container grows.
    // That matters because the recorded command carries this address and callers keep it as their
    // state handle.
    cache.records.emplace(description, record);
    if (m_Serializing)
        Record<Code>(record);
    else
        record->real = (m_RealDevice->*create)(description);
    return record;
}

DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    // The returned handle is the address of the client's record under another type, not an object
    // of the real device. It has to be turned back into the record, and its real field read,
    // before the real device can use it.
    return reinterpret_cast<DeviceBlendState*>(
        FindOrCreateState<kGfxCommandCreateBlendState>(m_BlendStates, state, &GfxDevice::CreateBlendState));
}

DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    return reinterpret_cast<DeviceDepthState*>(
        FindOrCreateState<kGfxCommandCreateDepthState>(m_DepthStates, state, &GfxDevice::CreateDepthState));
}

DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    return reinterpret_cast<DeviceStencilState*>(
        FindOrCreateState<kGfxCommandCreateStencilState>(m_StencilStates, state, &GfxDevice::CreateStencilState));
}

DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    return reinterpret_cast<DeviceRasterState*>(
        FindOrCreateState<kGfxCommandCreateRasterState>(m_RasterStates, state, &GfxDevice::CreateRasterState));
}

// ---- Buffers ----

GfxBuffer* GfxDeviceClient::CreateIndexBuffer()
{
    auto* buffer = KORVA_NEW(ThreadedBuffer, MemLabel::GfxThread, GfxBuffer::Kind::Index);
    // Registration happens in both modes and before the real buffer exists. DeleteBuffer undoes it
    // through UnregisterGfxBuffer.
    RegisterGfxBuffer(buffer);
    // When serializing, the command carries the proxy's address and the caller gets the proxy back
    // at once. Nothing on this path sets real, so client code must go through the proxy and not
    // expect a real buffer yet.
    if (m_Serializing)
        Record<kGfxCommandCreateIndexBuffer>(buffer);
    else
        buffer->real = m_RealDevice->CreateIndexBuffer();
    return buffer;
}

GfxBuffer* GfxDeviceClient::CreateVertexBuffer()
{
    auto* buffer = KORVA_NEW(ThreadedBuffer, MemLabel::GfxThread, GfxBuffer::Kind::Vertex);
    RegisterGfxBuffer(buffer);
    if (m_Serializing)
        Record<kGfxCommandCreateVertexBuffer>(buffer);
    else
        buffer->real = m_RealDevice->CreateVertexBuffer();
    return buffer;
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data, uint32_t uploadFlags)
{
    if (buffer == nullptr)
        return;
    ThreadedBuffer* proxy = AsThreadedBuffer(buffer);
    // The proxy mirrors usage, mode and size at the time of the call, not when the command runs.
    // BeginBufferWrite relies on this size when it is asked for the whole buffer.
    proxy->usage = usage;
    proxy->mode = mode;
    proxy->SetBufferSize(size);
    if (!m_Serializing)
    {
        m_RealDevice->UpdateBuffer(proxy->real, usage, mode, size, data, uploadFlags);
        return;
    }
    const bool hasData = data != nullptr;
    // The last field tells the reader whether a payload follows. A call with size 4096 and null
    // data records the size and a 0, and no bytes are written after the header; reading a payload
    // there would put the stream out of step.
    BeginCommand<kGfxCommandUpdateBuffer>(GfxCmdUpdateBuffer{proxy, usage, mode, size, uploadFlags, hasData ? 1 : 0});
    if (hasData)
        WriteBufferData(data, size, (uploadFlags & 1) != 0);
    EndCommand(GfxCommandTraits<kGfxCommandUpdateBuffer>::kMarks);
}

// While serializing, the caller writes into a staging block owned by the proxy, and EndBufferWrite
// turns that into a command. There is one staging slot per proxy, so each begin must be matched by
// an end before the next begin on the same buffer. The block starts uninitialised.
void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    ThreadedBuffer* proxy = AsThreadedBuffer(buffer);
    if (!m_Serializing)
        return m_RealDevice->BeginBufferWrite(proxy->real, offset, size);
    // Offset 0 with size 0 means the whole buffer. After an UpdateBuffer of 4096 bytes, (0, 0)
    // yields a 4096-byte block. With any other offset a zero size is kept as zero.
    if (offset == 0 && size == 0)
        size = proxy->GetBufferSize();
    // At least one byte is requested, so a zero size does not become a zero-byte allocation;
    // stagingSize still records the size as zero.
    proxy->staging = static_cast<uint8_t*>(KORVA_MALLOC_ALIGNED(MemLabel::GfxThread, std::max<size_t>(size, 1), 32));
    proxy->stagingOffset = offset;
    proxy->stagingSize = size;
    return proxy->staging;
}

void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    ThreadedBuffer* proxy = AsThreadedBuffer(buffer);
    if (!m_Serializing)
    {
        m_RealDevice->EndBufferWrite(proxy->real, bytesWritten);
        return;
    }
    // bytesWritten counts from the start of the staging block and lands at the stored offset: a
    // begin at offset 256 for 1024 bytes, ended with 512, records 512 bytes for offset 256. It
    // must not exceed the size given to BeginBufferWrite. Zero bytes record no command, but the
    // block is still freed below.
    if (bytesWritten != 0 && proxy->staging != nullptr)
    {
        BeginCommand<kGfxCommandBufferWrite>(GfxCmdBufferWrite{proxy, proxy->stagingOffset, bytesWritten});
        WriteBufferData(proxy->staging, bytesWritten, false);
        EndCommand(GfxCommandTraits<kGfxCommandBufferWrite>::kMarks);
    }
    // The block is freed as soon as the command is closed, so the payload has to be out of it by
    // then. Clearing the three fields afterwards keeps a repeated end from freeing the block twice
    // or sending old data.
    if (proxy->staging != nullptr)
        KORVA_FREE(MemLabel::GfxThread, proxy->staging);
    proxy->staging = nullptr;
    proxy->stagingOffset = 0;
    proxy->stagingSize = 0;
}

void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    ThreadedBuffer* proxy = AsThreadedBuffer(buffer);
    // The proxy leaves the client's registry at once in both modes, even though its memory may
    // live on until the recorded delete is executed. Commands recorded earlier can still hold its
    // address, which is why the serializing path must not free it here.
    UnregisterGfxBuffer(proxy);
    if (m_Serializing)
    {
        // The render thread deletes the real buffer and frees the proxy.
        Record<kGfxCommandDeleteBuffer>(proxy);
        return;
    }
    m_RealDevice->DeleteBuffer(proxy->real);
    KORVA_DELETE(proxy, MemLabel::GfxThread);
}

void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                  const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration, uint32_t channelMask)
{
    // A null array counts as empty and a negative count as zero, so the byte sizes computed from
    // these counts below cannot wrap when cast to size_t.
    streamCount = streams != nullptr ? std::max(streamCount, 0) : 0;
    rangeCount = ranges != nullptr ? std::max(rangeCount, 0) : 0;
    // A recording keeps its draws in order with the state it records.
    if (!m_Threaded && m_RecordingDepth == 0)
    {
        VertexStreamSource real[MeshBuffers::kMaxStreams];
        // Streams past kMaxStreams are dropped here, which keeps the loop within the stack array.
        // Each entry swaps the proxy for its real buffer and keeps the stride.
        const int32_t count = std::min(streamCount, MeshBuffers::kMaxStreams);
        for (int32_t i = 0; i < count; ++i)
            real[i] = {RealBuffer(streams[i].buffer), streams[i].stride};
        m_RealDevice->DrawBuffers(RealBuffer(indexBuffer), real, count, ranges, rangeCount,
                                  ResolveThreadedVertexDeclaration(declaration, *m_RealDevice), channelMask);
        return;
    }
    // The recorded layout is header, then streams, then ranges, and an empty array takes no space.
    // The reader must use the two counts to find what follows, in the same order and with the same
    // alignments of 8 and 4. Streams and declaration are recorded in the client's form, so they
    // still need resolving at playback.
    BeginCommand<kGfxCommandDrawBuffers>(
        GfxCmdDrawBuffers{AsThreadedBuffer(indexBuffer), streamCount, rangeCount, declaration, channelMask, 0});
    if (streamCount != 0)
    {
        const size_t bytes = sizeof(VertexStreamSource) * static_cast<size_t>(streamCount);
        if (void* destination = ReserveGfxArray(*m_CurrentStream, bytes, 8))
            std::memcpy(destination, streams, bytes);
    }
    if (rangeCount != 0)
    {
        const size_t bytes = sizeof(DrawBuffersRange) * static_cast<size_t>(rangeCount);
        if (void* destination = ReserveGfxArray(*m_CurrentStream, bytes, 4))
            std::memcpy(destination, ranges, bytes);
    }
    EndCommand(GfxCommandTraits<kGfxCommandDrawBuffers>::kMarks);
}

// ---- Geometry jobs ----

void GfxDeviceClient::ScheduleGeometryJobs(GeometryJobFunction function, const GeometryJobDescription* jobs, int32_t count)
{
    count = jobs != nullptr ? std::max(count, 0) : 0;
    if (!m_Threaded)
    {
        // The descriptions are copied because the caller's array is const and names proxies. Only
        // the vertex and index buffer fields are replaced; the rest of each description passes
        // through unchanged.
        dynamic_array<GeometryJobDescription> real(static_cast<size_t>(count), MemLabel::TempAlloc);
        for (int32_t i = 0; i < count; ++i)
        {
            real[static_cast<size_t>(i)] = jobs[i];
            real[static_cast<size_t>(i)].vertexBuffer = RealBuffer(jobs[i].vertexBuffer);
            real[static_cast<size_t>(i)].indexBuffer = RealBuffer(jobs[i].indexBuffer);
        }
        // The qualified name bypasses virtual dispatch: GfxDevice's own implementation runs on the
        // real device object, even if its class overrides the method.
        m_RealDevice->GfxDevice::ScheduleGeometryJobs(function, real.data(), count);
        return;
    }
    // The descriptions follow the header by value, so the caller's array is not needed once this
    // returns. Their buffer fields still point to proxies, which playback has to resolve.
    BeginCommand<kGfxCommandScheduleGeometryJobs>(function, count);
    if (count != 0)
    {
        const size_t bytes = sizeof(GeometryJobDescription) * static_cast<size_t>(count);
        if (void* destination = ReserveGfxArray(*m_CurrentStream, bytes, 8))
            std::memcpy(destination, jobs, bytes);
    }
    EndCommand(GfxCommandTraits<kGfxCommandScheduleGeometryJobs>::kMarks);
}

void GfxDeviceClient::ScheduleDynamicVBOGeometryJobs(DynamicGeometryJobFunction function, void (*release)(void*),
                                                     DynamicGeometryJobSet* jobs, int32_t count, int32_t topology,
                                                     DynamicVBOChunkHandle* outChunk)
{
    if (!m_Threaded)
    {
        m_RealDevice->GfxDevice::ScheduleDynamicVBOGeometryJobs(function, release, jobs, count, topology, outChunk);
        return;
    }
    // The handle is numbered here; the render thread's chunk stands behind it.
    const DynamicVBOChunkHandle chunk = GetDynamicVBO()->NewChunkHandle();
    if (outChunk != nullptr)
        *outChunk = chunk;
    // Unlike ScheduleGeometryJobs, this records the jobs pointer and not the descriptions behind
    // it. The array must therefore stay alive and unchanged until the command has been executed.
    Record<kGfxCommandScheduleDynamicVBOGeometryJobs>(function, release, count, jobs, topology, chunk);
}

void GfxDeviceClient::SyncGeometryJob(uint32_t fence)
{
    // ReleaseGeometryJobFence settles whether there is anything to wait for. On false, no command
    // is recorded and the real device is not asked.
    if (!ReleaseGeometryJobFence(fence))
        return;
    if (m_Threaded)
        Record<kGfxCommandSyncGeometryJob>(fence);
    else
        m_RealDevice->FinishGeometryJob(fence);
}

void GfxDeviceClient::SyncAllGeometryJobs()
{
    ReleaseAllGeometryJobFences();
    // The client's fences are released even when there is no real device; in that case just the
    // wait is skipped.
    if (m_Threaded)
        Record<kGfxCommandSyncAllGeometryJobs>();
    else if (m_RealDevice != nullptr)
        m_RealDevice->FinishAllGeometryJobs();
}

// ---- The dynamic batch ----

bool GfxDeviceClient::BeginDynamicBatch(uint32_t channelMask, uint32_t layoutWord, uint32_t stride, VertexDeclaration* declaration,
                                        size_t maxVertices, size_t maxIndices, int32_t topology)
{
    if (!m_Threaded)
        return m_RealDevice->BeginDynamicBatch(channelMask, layoutWord, stride,
                                               ResolveThreadedVertexDeclaration(declaration, *m_RealDevice), maxVertices, maxIndices,
                                               topology);
    Record<kGfxCommandBeginDynamicBatch>(
        GfxCmdBeginBatch{channelMask, layoutWord, stride, 0, declaration, maxVertices, maxIndices, topology, 0});
    // True here means that the command was recorded. The real device's own answer is not known yet
    // and does not come back to the caller, whereas the direct path returns it.
    return true;
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertices, uint32_t firstVertex, uint32_t vertexCount,
                                       const uint16_t* indices, uint32_t indexCount, uint32_t channels)
{
    if (!m_Threaded)
    {
        m_RealDevice->DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, indexCount, channels);
        return;
    }
    // Without a description the real device batches nothing either.
    if (vertices == nullptr)
        return;
    GfxCmdBatchMesh record = {};
    record.matrix = matrix;
    // The untyped pointer must refer to a BatchVertexSource, which is copied by value, so the
    // struct itself may go out of scope after the call. The indices are recorded as a bare
    // pointer, and that memory must stay valid until the command runs.
    record.vertices = *static_cast<const BatchVertexSource*>(vertices);
    record.firstVertex = firstVertex;
    record.vertexCount = vertexCount;
    record.indices = indices;
    record.indexCount = indexCount;
    record.channels = channels;
    Record<kGfxCommandDynamicBatchMesh>(record);
}

void GfxDeviceClient::EndDynamicBatch(uint32_t transformType)
{
    if (m_Threaded)
        Record<kGfxCommandEndDynamicBatch>(transformType);
    else
        m_RealDevice->EndDynamicBatch(transformType);
}

void GfxDeviceClient::NotifyApplyPass(const void* passArguments)
{
    // The recorded command has no payload: passArguments reaches the device on the direct path
    // alone.
    if (m_Threaded)
        Record<kGfxCommandNotifyApplyPass>();
    else
        m_RealDevice->NotifyApplyPass(passArguments);
}

void GfxDeviceClient::DynamicVBOFrameEnd(uint64_t frameNumber)
{
    if (m_Threaded)
        Record<kGfxCommandDynamicVBOFrameEnd>(frameNumber);
    else
        m_RealDevice->DynamicVBOFrameEnd(frameNumber);
}

// ---- Shared data ----

void GfxDeviceClient::ReleaseSharedMeshData(ThreadSharedObject* data)
{
    // The release travels in the same stream as the draws and batches, so commands recorded before
    // it are reached first and can still use the data. The two releases below follow the same
    // rule.
    if (m_Threaded)
        Record<kGfxCommandReleaseSharedMeshData>(data);
    else
        m_RealDevice->ReleaseSharedMeshData(data);
}

void GfxDeviceClient::ReleaseSharedTextureData(ThreadSharedObject* data)
{
    if (m_Threaded)
        Record<kGfxCommandReleaseSharedTextureData>(data);
    else
        m_RealDevice->ReleaseSharedTextureData(data);
}

void GfxDeviceClient::ReleaseThreadSharedObject(ThreadSharedObject* object)
{
    if (m_Threaded)
        Record<kGfxCommandReleaseThreadSharedObject>(object);
    else
        m_RealDevice->ReleaseThreadSharedObject(object);
}

// ---- GPU skinning ----

GpuSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    auto* pose = KORVA_NEW(ThreadedGPUSkinPoseBuffer, MemLabel::GfxThread);
    // Pose buffers choose their path by m_Threaded, not by m_Serializing as vertex and index
    // buffers do. The proxy is returned in either case, with real filled in here on the direct
    // path alone.
    if (m_Threaded)
        Record<kGfxCommandCreateGPUSkinPoseBuffer>(pose);
    else
        pose->real = m_RealDevice->CreateGPUSkinPoseBuffer();
    return pose;
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GpuSkinPoseBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    auto* pose = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
    // The threaded path leaves the proxy allocated, because updates and skinning commands recorded
    // earlier may still carry its address.
    if (m_Threaded)
    {
        Record<kGfxCommandDeleteGPUSkinPoseBuffer>(pose);
        return;
    }
    if (pose->real != nullptr)
        m_RealDevice->DeleteGPUSkinPoseBuffer(pose->real);
    KORVA_DELETE(pose, MemLabel::GfxThread);
}

void GfxDeviceClient::UpdateSkinPoseBuffer(GpuSkinPoseBuffer* buffer, const Matrix4x4f* bones, int32_t boneCount)
{
    if (buffer == nullptr)
        return;
    auto* pose = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
    pose->boneCount = boneCount;
    if (!m_Threaded)
    {
        m_RealDevice->UpdateSkinPoseBuffer(pose->real, bones, boneCount);
        return;
    }
    // Null bones or a negative count become 0, so null bones with a boneCount of 20 record a count
    // of 0 and an empty payload.
    const int32_t count = bones != nullptr ? std::max(boneCount, 0) : 0;
    BeginCommand<kGfxCommandUpdateSkinPoseBuffer>(pose, count);
    // This is called even for a count of 0, unlike in UpdateBuffer, so the command needs no flag
    // for its payload; the count alone gives the size.
    WriteBufferData(bones, sizeof(Matrix4x4f) * static_cast<size_t>(count), false);
    EndCommand(GfxCommandTraits<kGfxCommandUpdateSkinPoseBuffer>::kMarks);
}

void GfxDeviceClient::SkinOnGPU(const VertexStreamSource& source, GfxBuffer* influences, GpuSkinPoseBuffer* pose, GfxBuffer* destination,
                                int32_t vertexCount, int32_t bonesPerVertex, uint32_t channelMask, bool flush)
{
    auto* posed = static_cast<ThreadedGPUSkinPoseBuffer*>(pose);
    if (!m_Threaded)
    {
        const VertexStreamSource real = {RealBuffer(source.buffer), source.stride};
        m_RealDevice->SkinOnGPU(real, RealBuffer(influences), posed != nullptr ? posed->real : nullptr, RealBuffer(destination),
                                vertexCount, bonesPerVertex, channelMask, flush);
        return;
    }
    // The record names proxies throughout, including the buffer inside source, and a null pose
    // stays null. Resolving them here could read a real pointer that an earlier create command has
    // not filled in yet.
    GfxCmdSkin record = {
        source,      AsThreadedBuffer(influences),        posed, AsThreadedBuffer(destination), vertexCount, bonesPerVertex,
        channelMask, static_cast<uint8_t>(flush ? 1 : 0), {}};
    Record<kGfxCommandSkinOnGPU>(record);
}

// ---- Render surfaces ----

RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool colorSurface)
{
    ClientRenderSurface* surface = NewClientSurface(colorSurface);
    if (m_Serializing)
        Record<kGfxCommandAllocRenderSurface>(surface, GfxBool32(colorSurface));
    else
        surface->real = m_RealDevice->AllocRenderSurface(colorSurface);
    return surface;
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    ClientRenderSurface* record = AsClientSurface(surface);
    // Neither record may be touched by the caller after this, although the memory is still there
    // until the command runs.
    if (m_Serializing)
    {
        // The render thread frees both records.
        Record<kGfxCommandDeallocRenderSurface>(record);
        return;
    }
    if (record->real != nullptr)
        m_RealDevice->DeallocRenderSurface(record->real);
    // Client surfaces are plain memory and are freed without a destructor call, unlike the buffer
    // proxies, which go through KORVA_DELETE.
    KORVA_FREE(MemLabel::GfxThread, record);
}

bool GfxDeviceClient::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t colorFormat)
{
    ClientRenderSurface* record = AsClientSurface(surface);
    if (m_Serializing)
    {
        Record<kGfxCommandCreateColorRenderSurfacePlatform>(record, colorFormat);
        // Success is reported as soon as the command is recorded; a failure on the real device is
        // visible to the caller on the direct path alone.
        return true;
    }
    // The caller fills in the client's record, while the real device works on its own. The fields
    // must be carried over before the create call, or it would work from whatever the real record
    // held before.
    CopyCommonSurfaceFields(record->real, record);
    return m_RealDevice->CreateColorRenderSurfacePlatform(record->real, colorFormat);
}

bool GfxDeviceClient::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat)
{
    ClientRenderSurface* record = AsClientSurface(surface);
    if (m_Serializing)
    {
        Record<kGfxCommandCreateDepthRenderSurfacePlatform>(record, depthFormat);
        return true;
    }
    CopyCommonSurfaceFields(record->real, record);
    return m_RealDevice->CreateDepthRenderSurfacePlatform(record->real, depthFormat);
}

void GfxDeviceClient::RebindRenderSurfaceTexture(RenderSurfaceBase* surface, TextureID previous)
{
    ClientRenderSurface* record = AsClientSurface(surface);
    if (m_Serializing)
    {
        Record<kGfxCommandRebindRenderSurfaceTexture>(record, previous);
        return;
    }
    // The real record is brought up to date first, so that the rebind sees the surface's current
    // fields; the former texture is no longer in them and is passed separately as previous.
    CopyCommonSurfaceFields(record->real, record);
    m_RealDevice->RebindRenderSurfaceTexture(record->real, previous);
}

void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (m_Serializing)
        Record<kGfxCommandDestroyRenderSurfacePlatform>(AsClientSurface(surface));
    else
        m_RealDevice->DestroyRenderSurfacePlatform(RealSurface(surface));
}

void GfxDeviceClient::AliasRenderSurfacePlatform(RenderSurfaceBase* destination, RenderSurfaceBase* source)
{
    ClientRenderSurface* to = AsClientSurface(destination);
    ClientRenderSurface* from = AsClientSurface(source);
    // The client's records are aliased at once in both modes, so size queries on the destination
    // give the source's values without waiting for the command. Each record keeps its own real
    // surface, and contents is copied separately.
    CopyCommonSurfaceFields(to, from);
    to->contents = from->contents;
    if (m_Serializing)
        Record<kGfxCommandAliasRenderSurfacePlatform>(to, from);
    else
        m_RealDevice->AliasRenderSurfacePlatform(to->real, from->real);
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& surface)
{
    if (surface == nullptr)
        return;
    ClientRenderSurface* record = AsClientSurface(surface);
    if (m_Serializing)
        Record<kGfxCommandDiscardContents>(record);
    else
        m_RealDevice->DiscardContents(record->real);
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (m_Serializing)
        Record<kGfxCommandResolveColorSurface>(AsClientSurface(source), AsClientSurface(destination));
    else
        m_RealDevice->ResolveColorSurface(RealSurface(source), RealSurface(destination));
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (m_Serializing)
        Record<kGfxCommandResolveDepthIntoTexture>(GfxCmdSurfacePair{AsClientSurface(source), AsClientSurface(destination)});
    else
        m_RealDevice->ResolveDepthIntoTexture(RealSurface(source), RealSurface(destination));
}

void GfxDeviceClient::SetSurfaceLoadStoreAction(RenderSurfaceHandle surface, int32_t bits, int32_t keepMask)
{
    if (m_Serializing)
        Record<kGfxCommandSetSurfaceLoadStoreAction>(GfxCmdLoadStore{AsClientSurface(surface), bits, keepMask});
    else
        m_RealDevice->SetSurfaceLoadStoreAction(RealSurface(surface), bits, keepMask);
}

void GfxDeviceClient::GenerateMips(RenderSurfaceHandle surface)
{
    if (m_Serializing)
        Record<kGfxCommandGenerateMips>(AsClientSurface(surface));
    else
        m_RealDevice->GenerateMips(RealSurface(surface));
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int32_t x, int32_t y, int32_t width,
                                            int32_t height)
{
    if (m_Serializing)
        Record<kGfxCommandGrabIntoRenderTexture>(GfxCmdGrab{AsClientSurface(color), AsClientSurface(depth), x, y, width, height});
    else
        m_RealDevice->GrabIntoRenderTexture(RealSurface(color), RealSurface(depth), x, y, width, height);
}

void GfxDeviceClient::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (m_Serializing)
        Record<kGfxCommandSetBackBufferColorDepthSurface>(AsClientSurface(color), AsClientSurface(depth));
    else
        m_RealDevice->SetBackBufferColorDepthSurface(RealSurface(color), RealSurface(depth));
    // The pairs hold copies of the pointers, so the loop changes the client's back buffer records
    // in place and not the members that point to them.
    for (auto [given, own] : {std::pair{color, m_ClientBackColor}, std::pair{depth, m_ClientBackDepth}})
    {
        // A null argument leaves that back buffer record as it was. When the caller passes the
        // client's own record there is nothing to mirror, and memcpy must not be given the same
        // memory as source and destination.
        if (given == nullptr || given == own)
            continue;
        CopyCommonSurfaceFields(own, given);
        // From here on the client's back buffer record resolves to the same real surface as the
        // one given. The backBuffer mark also exempts it from the size check in
        // SetRenderTargetsImpl.
        own->real = RealSurface(given);
        own->backBuffer = 1;
    }
}

void GfxDeviceClient::ResetDeviceState(bool full)
{
    if (m_Serializing)
    {
        // The client's two back buffer records go along with the command, and the adoption after
        // it waits, so this call blocks the client thread when serializing.
        Record<kGfxCommandResetDeviceState>(static_cast<uint64_t>(full ? 1 : 0), m_ClientBackColor, m_ClientBackDepth);
        // Waited for: the sizes come with the surfaces.
        AdoptPublishedBackBuffer();
        return;
    }
    m_RealDevice->ResetDeviceState(full);
    // Adoption must follow the reset, so that the client mirrors the back buffer as the reset
    // leaves it.
    AdoptRealBackBuffer();
}

// ---- Render targets ----

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int32_t index)
{
    return index >= 0 && index < kMaxSupportedRenderTargets ? m_ActiveColor[index] : nullptr;
}

int32_t GfxDeviceClient::GetActiveRenderSurfaceWidth()
{
    const RenderSurfaceBase* surface = m_ActiveColor[0];
    if (surface == nullptr)
        return 0;
    const RenderSurfaceBase* real = RealSurface(surface);
    // The condition groups as (width != 0 || real == nullptr). A client width of 512 is returned
    // as it is; a width of 0 falls back to the real surface, say 1280, and stays 0 if there is no
    // real surface. The height query works the same way.
    return surface->width != 0 || real == nullptr ? surface->width : real->width;
}

int32_t GfxDeviceClient::GetActiveRenderSurfaceHeight()
{
    const RenderSurfaceBase* surface = m_ActiveColor[0];
    if (surface == nullptr)
        return 0;
    const RenderSurfaceBase* real = RealSurface(surface);
    return surface->height != 0 || real == nullptr ? surface->height : real->height;
}

RenderTargetSetup GfxDeviceClient::RealTargets(const RenderTargetSetup& setup)
{
    // Starting from a copy lets the remaining fields of the setup pass through. Only depth and the
    // colour slots below the clamped count are replaced.
    RenderTargetSetup real = setup;
    const int32_t count = std::clamp(setup.colorCount, 0, kMaxSupportedRenderTargets);
    for (int32_t i = 0; i < count; ++i)
    {
        RenderSurfaceBase* surface = RealSurface(setup.color[i]);
        // A missing surface stands for the real device's back buffer: with a colorCount of 2 and a
        // null second entry, slot 1 gets the back buffer colour surface. Depth is treated alike.
        real.color[i] = surface != nullptr ? surface : m_RealDevice->GetBackBufferColorSurface();
    }
    RenderSurfaceBase* depth = RealSurface(setup.depth);
    real.depth = depth != nullptr ? depth : m_RealDevice->GetBackBufferDepthSurface();
    return real;
}

void GfxDeviceClient::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    const int32_t count = std::clamp(setup.colorCount, 0, kMaxSupportedRenderTargets);
    // The mirror changes when the call is made, so the active-surface queries need not wait for
    // the render thread. Slots past the count are cleared: going from four targets to one leaves
    // slots 1 to 3 null instead of showing old surfaces.
    for (int32_t i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_ActiveColor[i] = i < count ? setup.color[i] : nullptr;
    m_ActiveDepth = setup.depth;
    m_ActiveColorCount = count;
    const RenderSurfaceBase* color = m_ActiveColor[0];
    const RenderSurfaceBase* depth = setup.depth;
    // Only the first colour target is compared with depth, and a null surface or a back buffer
    // colour skips the check. A 1024x1024 colour with a 512x512 depth logs the error, but the
    // targets are still set.
    if (color != nullptr && color->backBuffer == 0 && depth != nullptr && (depth->width != color->width || depth->height != color->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
    // The recorded setup keeps the client's surfaces, while the direct path translates them
    // through RealTargets first.
    if (m_Serializing)
        Record<kGfxCommandSetRenderTargets>(setup);
    else
        m_RealDevice->SetRenderTargets(RealTargets(setup));
}
