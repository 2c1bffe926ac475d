/*
 * Hands out short-lived vertex and index memory for geometry rebuilt each frame, then draws it.
 * The order is GetChunk, writing through the handle's pointers, ReleaseChunk with the counts
 * written, then DrawChunk with the same handle. One chunk is open at a time, since the write
 * offsets and the quad scratch are shared within an instance. DynamicVBO keeps handles, frames and
 * quad conversion, while GenericDynamicVBO places the chunks in device buffers. Handles expire
 * when their side's frame index moves, and AdvanceFrame rewinds the buffers for reuse.
 */
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Geometry/MeshBuffers.h"
#include "Runtime/GfxDevice/Geometry/VertexKernels.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Threads/Thread.h"

namespace
{
enum FrameSide
{
    kMainSide = 0,
    kRenderSide = 1,
};

// Shared by every instance: one counter and frame index per side, written
// only by that side's owner (the counters by anyone taking a handle).
std::atomic<uint32_t> s_ChunkCounters[2];
// A handle stores the index of the frame it was taken in, so moving the index on invalidates the
// previous frame's handles without touching them.
std::atomic<uint32_t> s_FrameIndices[2];

// The chunk records: one array per parity of the main frame index, one for
// the render thread.
struct ChunkRecordArrays
{
    // Two parity arrays let the main side fill one frame's records while those of the frame before
    // are still being drawn.
    dynamic_array<DynamicVBOChunk> arrays[3] = {dynamic_array<DynamicVBOChunk>(MemLabel::Renderer),
                                                dynamic_array<DynamicVBOChunk>(MemLabel::Renderer),
                                                dynamic_array<DynamicVBOChunk>(MemLabel::Renderer)};
};
ChunkRecordArrays& GetChunkRecordArrays()
{
    // Built at first use and shared by the GenericDynamicVBO instances, so clearing an array in
    // one clears it for the others too.
    static ChunkRecordArrays s_Arrays;
    return s_Arrays;
}

uint64_t NextPowerOfTwo64(uint64_t value)
{
    // 0 gives 1, 5000 gives 8192, and an exact power stays as it is. One byte above 2^31 gives
    // 2^32, which 64 bits still hold and the size limit then refuses.
    uint64_t result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

uint32_t DivideRoundingUp(uint64_t value, uint32_t divisor)
{
    // A zero stride gives 0 instead of a division by zero. The sum is 64-bit, so adding the
    // divisor cannot wrap a 32-bit byte offset.
    return divisor == 0 ? 0 : static_cast<uint32_t>((value + divisor - 1) / divisor);
}

// Larger buffers than this are never asked for: the next power of two would
// not fit the 32-bit offsets.
constexpr uint64_t kMaxBufferBytes = uint64_t(1) << 31;
} // namespace

// ---- DynamicVBO ----

DynamicVBO::DynamicVBO() : m_QuadIndices(MemLabel::TempAlloc)
{
    // The side is fixed by the thread that constructs the object, not by the thread that later
    // calls it.
    m_IsRenderThread = Thread::CurrentThreadIsMainThread() ? 0 : 1;
}

DynamicVBO::~DynamicVBO() = default;

uint64_t DynamicVBO::NewFrame()
{
    // Chunk numbers restart at 0 with the frame, so record arrays are filled from the front again.
    // fetch_add returns the old index, hence the + 1 for the new one.
    s_ChunkCounters[kMainSide].store(0, std::memory_order_relaxed);
    return s_FrameIndices[kMainSide].fetch_add(1, std::memory_order_relaxed) + 1;
}

// The atomic increment gives two callers on one side different numbers. Relaxed order is enough
// for that, but it publishes nothing about the contents of a record.
DynamicVBOChunkHandle DynamicVBO::NewChunkHandle()
{
    const int32_t side = m_IsRenderThread != 0 ? kRenderSide : kMainSide;
    DynamicVBOChunkHandle handle;
    handle.chunkIndex = s_ChunkCounters[side].fetch_add(1, std::memory_order_relaxed);
    const uint32_t frame = s_FrameIndices[side].load(std::memory_order_relaxed) & ~DynamicVBOChunkHandle::kRenderThreadBit;
    handle.frameIndex = m_IsRenderThread != 0 ? (frame | DynamicVBOChunkHandle::kRenderThreadBit) : frame;
    return handle;
}

bool DynamicVBO::IsChunkHandleValid(const DynamicVBOChunkHandle& handle) const
{
    if (handle.chunkIndex == DynamicVBOChunkHandle::kNoChunk)
        return false;
    const int32_t side = m_IsRenderThread != 0 ? kRenderSide : kMainSide;
    const uint32_t frame = s_FrameIndices[side].load(std::memory_order_relaxed) & ~DynamicVBOChunkHandle::kRenderThreadBit;
    // The side bit is masked off because it only selects the record array. A render-side instance
    // can thus accept a main-side handle, provided its own frame index has reached that handle's
    // frame.
    return (handle.frameIndex & ~DynamicVBOChunkHandle::kRenderThreadBit) == frame;
}

bool DynamicVBO::HasNativeQuads()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    // Unknown capabilities count as no native quads. GetChunk and ReleaseChunk both ask, and the
    // answer must be the same for one chunk, or the indices would be looked for in the wrong
    // place.
    return caps != nullptr && caps->hasNativeQuads;
}

bool DynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology, DynamicVBOChunkHandle& handle)
{
    // A handle still valid in this frame keeps its number and its record; an expired or empty one
    // gets a new number.
    if (!IsChunkHandleValid(handle))
        handle = NewChunkHandle();
    handle.vertexPointer = nullptr;
    handle.indexPointer = nullptr;
    m_WritingChunk = 0;
    DynamicVBOChunk* chunk = GetChunkRecord(handle, true);
    if (chunk == nullptr)
        return false;
    // A handle taken again in its frame starts over: nothing of its last use
    // may be ended twice.
    *chunk = DynamicVBOChunk();
    chunk->stride = stride;
    chunk->vertexCount = vertexCount;
    chunk->indexCount = indexCount;
    chunk->topology = topology;
    chunk->indexed = indexCount != 0 ? 1 : 0;

    // Converted quads need more indices than the caller writes, so the caller gets scratch memory
    // here and ReleaseChunk allocates the real index memory once the count is known. Quads without
    // indices get a null index pointer.
    const bool convertQuads = topology == kPrimitiveQuads && !HasNativeQuads();
    bool ok = true;
    if (convertQuads)
    {
        m_QuadIndices.resize(indexCount);
        ok = m_QuadIndices.size() == indexCount;
        handle.indexPointer = indexCount != 0 ? m_QuadIndices.data() : nullptr;
    }
    // 64-bit, because 65536 vertices of 65536 bytes would wrap to 0 in 32 bits. Zero bytes are no
    // failure: the vertex pointer stays null and the call can still succeed.
    const uint64_t vertexBytes = static_cast<uint64_t>(stride) * vertexCount;
    if (ok && vertexBytes != 0)
    {
        handle.vertexPointer = vertexBytes <= kMaxBufferBytes ? AllocateVertexMemory(*chunk, static_cast<uint32_t>(vertexBytes)) : nullptr;
        ok = handle.vertexPointer != nullptr;
    }
    if (ok && !convertQuads && indexCount != 0)
    {
        const uint64_t indexBytes = static_cast<uint64_t>(indexCount) * 2;
        handle.indexPointer = indexBytes <= kMaxBufferBytes ? AllocateIndexMemory(*chunk, static_cast<uint32_t>(indexBytes)) : nullptr;
        ok = handle.indexPointer != nullptr;
    }
    if (!ok)
    {
        // If the vertex write began and the index allocation then failed, the open write must
        // still be ended. Counts of 0 leave the write offsets where they were.
        FinishChunkWrite(*chunk, 0, 0);
        // Ended here; a later release must not end them again.
        chunk->vertexBuffer = nullptr;
        chunk->indexBuffer = nullptr;
        chunk->vertexCount = 0;
        chunk->indexCount = 0;
        handle.vertexPointer = nullptr;
        handle.indexPointer = nullptr;
        m_QuadIndices.clear();
    }
    m_WritingChunk = ok ? 1 : 0;
    return ok;
}

void DynamicVBO::ReleaseChunk(const DynamicVBOChunkHandle& handle, uint32_t verticesWritten, uint32_t indicesWritten)
{
    m_WritingChunk = 0;
    DynamicVBOChunk* chunk = IsChunkHandleValid(handle) ? GetChunkRecord(handle, false) : nullptr;
    if (chunk == nullptr)
        return;
    // More than was reserved would move the write offsets past the memory
    // handed out.
    if (verticesWritten > chunk->vertexCount || indicesWritten > chunk->indexCount)
    {
#if KORVA_ASSERTS_ENABLED
        AssertString("DynamicVBO::ReleaseChunk: more vertices or indices written than the chunk reserved");
#endif
        verticesWritten = std::min(verticesWritten, chunk->vertexCount);
        indicesWritten = std::min(indicesWritten, chunk->indexCount);
    }
    // The record now holds what was written, not what was reserved; DrawChunk takes its default
    // range from these counts. The buffers stay in the record for drawing, so a chunk is released
    // once.
    chunk->vertexCount = verticesWritten;
    chunk->indexCount = indicesWritten;

    if (chunk->topology == kPrimitiveQuads && !HasNativeQuads())
    {
        // Rounded down to whole quads: 10 vertices give 8 corners and 12 indices, and the last 2
        // vertices are not drawn.
        const uint32_t corners = (chunk->indexed != 0 ? indicesWritten : verticesWritten) & ~3u;
        uint32_t triangleIndices = corners / 4 * 6;
        // This must come before FinishChunkWrite, which reads the index offset chosen here. On
        // failure the chunk ends up indexed with 0 indices, and DrawChunk skips it.
        uint16_t* out = triangleIndices != 0 ? AllocateIndexMemory(*chunk, triangleIndices * 2) : nullptr;
        if (out == nullptr)
            triangleIndices = 0;
        const bool fromScratch = chunk->indexed != 0;
        for (uint32_t quad = 0; quad < triangleIndices / 6; ++quad)
        {
            const uint32_t first = quad * 4;
            // Without caller indices the corners are numbered in order, so the second quad becomes
            // 4, 5, 6, 4, 6, 7.
            const uint16_t p = fromScratch ? m_QuadIndices[first] : static_cast<uint16_t>(first);
            const uint16_t q = fromScratch ? m_QuadIndices[first + 1] : static_cast<uint16_t>(first + 1);
            const uint16_t r = fromScratch ? m_QuadIndices[first + 2] : static_cast<uint16_t>(first + 2);
            const uint16_t s = fromScratch ? m_QuadIndices[first + 3] : static_cast<uint16_t>(first + 3);
            uint16_t* quadOut = out + quad * 6;
            quadOut[0] = p;
            quadOut[1] = q;
            quadOut[2] = r;
            quadOut[3] = p;
            quadOut[4] = r;
            quadOut[5] = s;
        }
        // Kept, not freed: the next quad chunk reuses its storage.
        m_QuadIndices.clear();
        chunk->indexed = 1;
        chunk->topology = kPrimitiveTriangles;
        chunk->indexCount = triangleIndices;
        indicesWritten = triangleIndices;
    }
    FinishChunkWrite(*chunk, verticesWritten, indicesWritten);
}

void DynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, uint32_t requestedChannels, uint32_t availableChannels,
                           VertexDeclaration* declaration, const DynamicVBODrawRange* ranges, int32_t rangeCount)
{
    const DynamicVBOChunk* record = IsChunkHandleValid(handle) ? GetChunkRecord(handle, false) : nullptr;
    if (record == nullptr)
        return;
    const DynamicVBOChunk chunk = *record;
    if (chunk.vertexCount == 0 || (chunk.indexed != 0 && chunk.indexCount == 0))
        return;
    // Used when the caller passes no ranges. The offsets are in bytes from the start of the chunk,
    // not of the buffer.
    const DynamicVBODrawRange whole = {chunk.stride, 0, chunk.vertexCount, 0, chunk.indexCount};
    if (ranges == nullptr || rangeCount <= 0)
    {
        ranges = &whole;
        rangeCount = 1;
    }
    DrawBuffersRange stackRecords[kStackRanges];
    DrawBuffersRange* records = stackRecords;
    // Up to kStackRanges ranges need no allocation; a longer list takes temporary memory, freed
    // after the draw.
    if (rangeCount > kStackRanges)
        records = static_cast<DrawBuffersRange*>(KORVA_MALLOC(MemLabel::TempAlloc, sizeof(DrawBuffersRange) * rangeCount));
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        const DynamicVBODrawRange& range = ranges[i];
        DrawBuffersRange& out = records[i];
        out = {};
        out.topology = chunk.topology;
        out.vertexCount = range.vertexCount;
        if (chunk.indexed != 0)
        {
            out.firstIndex = range.firstIndexByte;
            out.indexCount = range.indexCount;
            // Still a byte offset despite the field's name. DrawChunkBuffers adds the chunk's own
            // offset and divides by the stride; firstIndex stays in bytes throughout.
            out.baseVertex = range.vertexByteOffset;
        }
        else
        {
            out.firstVertex = range.vertexByteOffset;
        }
    }
    // The first range's stride serves for the whole call, so all ranges must share one vertex
    // size.
    DrawChunkBuffers(chunk, ranges[0].stride, requestedChannels, availableChannels, declaration, records, rangeCount);
    if (records != stackRecords)
        KORVA_FREE(MemLabel::TempAlloc, records);
}

void DynamicVBO::AdvanceFrame(uint64_t frameNumber)
{
    // The render side moves to the frame after the finished one: frameNumber 6 sets index 7, so
    // handles taken in frame 7 become valid here and those of frame 6 expire.
    s_ChunkCounters[kRenderSide].store(0, std::memory_order_relaxed);
    s_FrameIndices[kRenderSide].store(static_cast<uint32_t>(frameNumber + 1), std::memory_order_relaxed);
}

DynamicVBOChunk* DynamicVBO::GetChunkRecord(const DynamicVBOChunkHandle&, bool)
{
    // The base class keeps no records, so with this version GetChunk returns false and
    // ReleaseChunk and DrawChunk return early.
    return nullptr;
}

// ---- GenericDynamicVBO ----

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, int32_t bufferMode, uint32_t minVertexBufferSize, uint32_t minIndexBufferSize)
    : m_Device(device),
      m_BufferMode(bufferMode), m_Buffers{dynamic_array<GfxBuffer*>(MemLabel::Renderer), dynamic_array<GfxBuffer*>(MemLabel::Renderer)},
      m_MinSize{minVertexBufferSize, minIndexBufferSize}
{
    m_Buffers[kVertices].reserve(8);
    m_Buffers[kIndices].reserve(8);
    for (dynamic_array<DynamicVBOChunk>& records : GetChunkRecordArrays().arrays)
        records.reserve(64);
}

GenericDynamicVBO::~GenericDynamicVBO()
{
    for (dynamic_array<GfxBuffer*>& list : m_Buffers)
    {
        for (GfxBuffer* buffer : list)
            m_Device.DeleteBuffer(buffer);
        list.clear();
    }
    // The records may name the buffers just deleted; their storage goes with
    // the device, while the allocator that made it still runs.
    for (dynamic_array<DynamicVBOChunk>& records : GetChunkRecordArrays().arrays)
        records = dynamic_array<DynamicVBOChunk>(records.get_memory_label());
}

void GenericDynamicVBO::AdvanceFrame(uint64_t frameNumber)
{
    DynamicVBO::AdvanceFrame(frameNumber);
    ChunkRecordArrays& records = GetChunkRecordArrays();
    // For frameNumber 6 this clears array 0 and leaves array 1, which may already hold chunks the
    // main side has taken for frame 7.
    records.arrays[frameNumber & 1].clear();
    records.arrays[2].clear();
    for (int32_t kind = 0; kind < 2; ++kind)
    {
        // The buffers themselves are kept, and the next frame fills them again from the first one.
        // A value of -1 can stay, since the first allocation of a frame sets 0 anyway.
        if (m_Current[kind] != -1)
            m_Current[kind] = 0;
        m_WriteOffset[kind] = 0;
        m_FirstOfFrame[kind] = true;
    }
}

DynamicVBOChunk* GenericDynamicVBO::GetChunkRecord(const DynamicVBOChunkHandle& handle, bool create)
{
    if (handle.chunkIndex == DynamicVBOChunkHandle::kNoChunk)
        return nullptr;
    const bool renderThread = (handle.frameIndex & DynamicVBOChunkHandle::kRenderThreadBit) != 0;
    dynamic_array<DynamicVBOChunk>& records = GetChunkRecordArrays().arrays[renderThread ? 2 : (handle.frameIndex & 1)];
    if (handle.chunkIndex >= records.size())
    {
        if (!create)
            return nullptr;
        // Doubling: a caller that never ends its frames takes ever higher
        // chunk numbers, and an exact growth would copy every record per chunk.
        if (!records.resize_initialized(static_cast<size_t>(handle.chunkIndex) + 1, DynamicVBOChunk{}))
            return nullptr;
    }
    // The pointer holds until the array grows, so it must not be kept across a GetChunk that may
    // create a record.
    return &records[handle.chunkIndex];
}

void* GenericDynamicVBO::AllocateVertexMemory(DynamicVBOChunk& chunk, uint32_t bytes)
{
    return AllocateMemory(kVertices, chunk, bytes);
}

uint16_t* GenericDynamicVBO::AllocateIndexMemory(DynamicVBOChunk& chunk, uint32_t bytes)
{
    return static_cast<uint16_t*>(AllocateMemory(kIndices, chunk, bytes));
}

// Mode 2 packs chunks one after another into a buffer; other modes give each allocation of a frame
// its own buffer. The chosen offset stays in m_WriteOffset, where FinishChunkWrite picks it up.
// Null means no write has begun.
void* GenericDynamicVBO::AllocateMemory(Kind kind, DynamicVBOChunk& chunk, uint32_t bytes)
{
    dynamic_array<GfxBuffer*>& list = m_Buffers[kind];
    int32_t& current = m_Current[kind];
    uint32_t& offset = m_WriteOffset[kind];
    if (m_FirstOfFrame[kind])
    {
        current = 0;
        offset = 0;
        m_FirstOfFrame[kind] = false;
    }
    else if (m_BufferMode != 2)
    {
        ++current;
        offset = 0;
    }
    else
    {
        // Draws address whole vertices, so the start must be a multiple of the stride, which need
        // not be a power of two. Offset 100 with stride 24 becomes (100 + 23) / 24 * 24 = 120.
        const uint32_t alignment = std::max<uint32_t>(chunk.stride, 1);
        const uint64_t aligned = (static_cast<uint64_t>(offset) + alignment - 1) / alignment * alignment;
        const GfxBuffer* buffer = static_cast<size_t>(current) < list.size() ? list[current] : nullptr;
        // An exact fit also moves on to the next buffer: 120 + 904 bytes do not go into a buffer
        // of 1024.
        if (aligned > UINT32_MAX || (buffer != nullptr && aligned + bytes >= buffer->GetBufferSize()))
        {
            ++current;
            offset = 0;
        }
        else
        {
            offset = static_cast<uint32_t>(aligned);
        }
    }
    if (static_cast<size_t>(current) >= list.size())
    {
        GfxBuffer* created = kind == kVertices ? m_Device.CreateVertexBuffer() : m_Device.CreateIndexBuffer();
        if (created == nullptr)
            return nullptr;
        list.push_back(created);
        if (static_cast<size_t>(current) >= list.size())
            return nullptr;
    }
    GfxBuffer* buffer = list[current];
    const uint64_t needed = std::max<uint64_t>(bytes, m_MinSize[kind]);
    const uint64_t size = buffer->GetBufferSize();
    uint64_t wanted = size;
    // Mode 2 keeps a buffer that is large enough and otherwise grows it to a power of two. The
    // other modes set exactly the needed size, which can also shrink a buffer.
    if (m_BufferMode == 2)
    {
        if (size < needed)
            wanted = NextPowerOfTwo64(needed);
    }
    else if (size != needed)
    {
        wanted = needed;
    }
    if (wanted > kMaxBufferBytes)
        return nullptr;
    if (wanted != size)
        m_Device.UpdateBuffer(buffer, m_BufferMode, m_BufferMode, static_cast<size_t>(wanted), nullptr, 0);
    // The update returns no result used here, so the buffer's size is read again to tell whether
    // the chunk fits.
    if (buffer->GetBufferSize() < static_cast<uint64_t>(offset) + bytes)
        return nullptr;
    void* pointer = m_Device.BeginBufferWrite(buffer, offset, bytes);
    // Only a write that began is ended.
    if (pointer != nullptr)
    {
        if (kind == kVertices)
            chunk.vertexBuffer = buffer;
        else
            chunk.indexBuffer = buffer;
    }
    return pointer;
}

void GenericDynamicVBO::FinishChunkWrite(DynamicVBOChunk& chunk, uint32_t verticesWritten, uint32_t indicesWritten)
{
    const uint32_t vertexBytes = chunk.stride * verticesWritten;
    const uint32_t indexBytes = indicesWritten * 2;
    // The chunk starts at the current offset, which then advances by the bytes written, not
    // reserved. With stride 24, 100 vertices reserved and 40 written, it moves by 960 instead of
    // 2400, and mode 2 can use the rest.
    chunk.vertexByteOffset = m_WriteOffset[kVertices];
    m_WriteOffset[kVertices] += vertexBytes;
    chunk.indexByteOffset = m_WriteOffset[kIndices];
    m_WriteOffset[kIndices] += indexBytes;
    if (chunk.vertexBuffer != nullptr)
        m_Device.EndBufferWrite(chunk.vertexBuffer, vertexBytes);
    if (chunk.indexBuffer != nullptr)
        m_Device.EndBufferWrite(chunk.indexBuffer, indexBytes);
}

void GenericDynamicVBO::DrawChunkBuffers(const DynamicVBOChunk& chunk, uint32_t stride, uint32_t requestedChannels,
                                         uint32_t availableChannels, VertexDeclaration* declaration, DrawBuffersRange* records,
                                         int32_t recordCount)
{
    MeshBuffers buffers;
    buffers.indexBuffer = chunk.indexBuffer;
    buffers.vertexStreams[0] = {chunk.vertexBuffer, stride};
    buffers.vertexStreamCount = 1;
    uint32_t vertexRange = 0;
    for (int32_t i = 0; i < recordCount; ++i)
    {
        DrawBuffersRange& record = records[i];
        if (chunk.indexBuffer != nullptr)
        {
            record.firstIndex += chunk.indexByteOffset;
            // Bytes become a vertex number: a chunk at byte 480 and a range at 240 with stride 24
            // give 720 / 24 = 30.
            record.baseVertex = DivideRoundingUp(static_cast<uint64_t>(chunk.vertexByteOffset) + record.baseVertex, stride);
        }
        else
        {
            record.firstVertex = DivideRoundingUp(static_cast<uint64_t>(chunk.vertexByteOffset) + record.firstVertex, stride);
        }
        // DrawChunk fills either firstVertex or baseVertex and leaves the other 0, so the sum is
        // the end of this range. The largest end covers all ranges when the default streams are
        // added.
        vertexRange = std::max(vertexRange, record.firstVertex + record.baseVertex + record.vertexCount);
    }
    AddDefaultStreamsToMeshBuffers(m_Device, buffers, vertexRange, requestedChannels, availableChannels);
    m_Device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, records, recordCount, declaration,
                         requestedChannels);
}

void ResetDynamicVBOFramesForTests()
{
    for (int32_t side = 0; side < 2; ++side)
    {
        s_ChunkCounters[side].store(0);
        s_FrameIndices[side].store(0);
    }
    for (dynamic_array<DynamicVBOChunk>& records : GetChunkRecordArrays().arrays)
        records.clear();
}

// Both cursors are references and move past what was written, so repeated calls append sprites.
// The caller passes the number of vertices already written as baseVertex and must have reserved
// room for the stride chosen here.
void WriteSpriteGeometry(uint8_t*& vertexCursor, uint16_t*& indexCursor, uint32_t channelMask, const Matrix4x4f& matrix,
                         const void* spriteVertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, uint32_t color,
                         uint32_t baseVertex)
{
    constexpr uint32_t kSourceStride = 20;
    const bool withNormal = (channelMask & 0x2u) != 0;
    // A tangent needs a normal: mask 0x80 alone gives the 24-byte vertex. The normal adds 12 bytes
    // and the tangent another 16.
    const bool withTangent = withNormal && (channelMask & 0x80u) != 0;
    const uint32_t stride = withTangent ? 52 : withNormal ? 36 : 24;
    const auto* source = static_cast<const uint8_t*>(spriteVertices);
    TransformSpriteVertices(vertexCursor, source, source + static_cast<size_t>(vertexCount) * kSourceStride, matrix, color, withNormal,
                            withTangent);
    vertexCursor += static_cast<size_t>(vertexCount) * stride;
    // Indices for the first sprite can be copied unchanged. With baseVertex 4, indices 0, 1, 2
    // become 4, 5, 6.
    if (baseVertex == 0)
        std::memcpy(indexCursor, indices, static_cast<size_t>(indexCount) * sizeof(uint16_t));
    else
    {
        for (uint32_t i = 0; i < indexCount; ++i)
            indexCursor[i] = static_cast<uint16_t>(indices[i] + baseVertex);
    }
    indexCursor += indexCount;
}
