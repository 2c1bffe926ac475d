#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

// Names one chunk of the frame's dynamic geometry. Valid only in the frame
// it was taken in; bit 31 of the frame index marks render-thread handles.
struct DynamicVBOChunkHandle
{
    static constexpr uint32_t kNoChunk = 0xFFFFFFFFu;
    static constexpr uint32_t kRenderThreadBit = 0x80000000u;

    void* vertexPointer = nullptr;
    // 16-bit indices, or null.
    uint16_t* indexPointer = nullptr;
    uint32_t chunkIndex = kNoChunk;
    uint32_t frameIndex = 0;
};

// The record of one chunk: what GetChunk reserved and where it was written.
struct DynamicVBOChunk
{
    uint8_t indexed = 0;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    int32_t topology = -1;
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t vertexByteOffset = 0;
    uint32_t indexByteOffset = 0;
};

// One caller range of DrawChunk. The vertex byte offset is where, inside the
// chunk's vertices, the first vertex of the range starts, in bytes.
struct DynamicVBODrawRange
{
    uint32_t stride;
    uint32_t vertexByteOffset;
    uint32_t vertexCount;
    uint32_t firstIndexByte;
    uint32_t indexCount;
};

// The device's pool of per-frame vertex and 16-bit index memory that the CPU
// writes: take a chunk, write it, release it with the counts written, draw
// it in the same frame. Handles come from atomic counters, so any thread may
// take one; allocation, release and drawing run on the thread that owns the
// device.
class DynamicVBO
{
public:
    DynamicVBO();
    virtual ~DynamicVBO();
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // Reserves stride x vertexCount bytes and indexCount indices; an invalid
    // handle is replaced. False with null pointers when memory cannot be had.
    virtual bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology, DynamicVBOChunkHandle& handle);
    // Finishes the chunk with the counts really written. Counts above what
    // GetChunk reserved are clamped to it (and reported in checked builds).
    virtual void ReleaseChunk(const DynamicVBOChunkHandle& handle, uint32_t verticesWritten, uint32_t indicesWritten);
    // Draws the ranges of the chunk (the whole chunk without ranges) with the
    // requested channels of the pass and the channels the vertices hold.
    virtual void DrawChunk(const DynamicVBOChunkHandle& handle, uint32_t requestedChannels, uint32_t availableChannels,
                           VertexDeclaration* declaration, const DynamicVBODrawRange* ranges, int32_t rangeCount);
    // The device's frame end.
    virtual void AdvanceFrame(uint64_t frameNumber);
    virtual DynamicVBOChunk* GetChunkRecord(const DynamicVBOChunkHandle& handle, bool create);

    // Starts a main-thread frame: every main-thread handle taken before is
    // stale. Returns the new frame index, the value for the device's frame end.
    static uint64_t NewFrame();
    DynamicVBOChunkHandle NewChunkHandle();
    bool IsChunkHandleValid(const DynamicVBOChunkHandle& handle) const;
    bool IsWritingChunk() const { return m_WritingChunk != 0; }
    bool IsRenderThread() const { return m_IsRenderThread != 0; }

    // The device draw record of one range: byte offsets still in the vertex
    // fields, turned into vertex numbers by DrawChunkBuffers.
    static constexpr int32_t kStackRanges = 62;

protected:
    virtual void* AllocateVertexMemory(DynamicVBOChunk& chunk, uint32_t bytes) = 0;
    virtual uint16_t* AllocateIndexMemory(DynamicVBOChunk& chunk, uint32_t bytes) = 0;
    virtual void DrawChunkBuffers(const DynamicVBOChunk& chunk, uint32_t stride, uint32_t requestedChannels, uint32_t availableChannels,
                                  VertexDeclaration* declaration, DrawBuffersRange* records, int32_t recordCount) = 0;
    virtual void FinishChunkWrite(DynamicVBOChunk& chunk, uint32_t verticesWritten, uint32_t indicesWritten) = 0;

    // Whether the device draws quads itself; else they become triangles.
    static bool HasNativeQuads();

    dynamic_array<uint16_t> m_QuadIndices;
    uint8_t m_WritingChunk = 0;
    uint8_t m_IsRenderThread = 0;
};

// The dynamic geometry over ordinary device buffers.
//   mode 1: one buffer of exactly the chunk's size per chunk;
//   mode 2: chunks packed into shared buffers that grow in powers of two;
//   mode 4: like 1, buffers resized on every size change.
class GenericDynamicVBO : public DynamicVBO
{
public:
    GenericDynamicVBO(GfxDevice& device, int32_t bufferMode, uint32_t minVertexBufferSize, uint32_t minIndexBufferSize);
    ~GenericDynamicVBO() override;

    void AdvanceFrame(uint64_t frameNumber) override;
    DynamicVBOChunk* GetChunkRecord(const DynamicVBOChunkHandle& handle, bool create) override;

    int32_t GetBufferMode() const { return m_BufferMode; }
    uint32_t GetMinVertexBufferSize() const { return m_MinSize[kVertices]; }
    uint32_t GetMinIndexBufferSize() const { return m_MinSize[kIndices]; }
    size_t GetVertexBufferCount() const { return m_Buffers[kVertices].size(); }
    size_t GetIndexBufferCount() const { return m_Buffers[kIndices].size(); }
    GfxBuffer* GetVertexBuffer(size_t index) const { return m_Buffers[kVertices][index]; }
    GfxBuffer* GetIndexBuffer(size_t index) const { return m_Buffers[kIndices][index]; }
    int32_t GetCurrentVertexBuffer() const { return m_Current[kVertices]; }
    uint32_t GetVertexWriteOffset() const { return m_WriteOffset[kVertices]; }

protected:
    void* AllocateVertexMemory(DynamicVBOChunk& chunk, uint32_t bytes) override;
    uint16_t* AllocateIndexMemory(DynamicVBOChunk& chunk, uint32_t bytes) override;
    void DrawChunkBuffers(const DynamicVBOChunk& chunk, uint32_t stride, uint32_t requestedChannels, uint32_t availableChannels,
                          VertexDeclaration* declaration, DrawBuffersRange* records, int32_t recordCount) override;
    void FinishChunkWrite(DynamicVBOChunk& chunk, uint32_t verticesWritten, uint32_t indicesWritten) override;

private:
    enum Kind
    {
        kVertices = 0,
        kIndices = 1,
    };
    void* AllocateMemory(Kind kind, DynamicVBOChunk& chunk, uint32_t bytes);

    GfxDevice& m_Device;
    int32_t m_BufferMode;
    dynamic_array<GfxBuffer*> m_Buffers[2];
    uint32_t m_WriteOffset[2] = {};
    int32_t m_Current[2] = {-1, -1};
    // The next allocation is the first of its frame: it takes buffer 0.
    bool m_FirstOfFrame[2] = {true, true};
    uint32_t m_MinSize[2];
};

// Writes one sprite into dynamic geometry: each vertex (position, uv; 20
// bytes) as matrix x position, then with the normal bit (0x2) the normal
// -(matrix's third column), the colour, uv, and with the normal and tangent
// bits (0x82) the tangent (first column, w -1): 24, 36 or 52 bytes. The
// indices are copied with the base vertex added. Both cursors advance past
// what was written. No checks: the caller keeps indices inside the vertices.
void WriteSpriteGeometry(uint8_t*& vertexCursor, uint16_t*& indexCursor, uint32_t channelMask, const class Matrix4x4f& matrix,
                         const void* spriteVertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, uint32_t color,
                         uint32_t baseVertex);

// The frame indices and chunk counters start again and the chunk records are
// emptied; for tests only.
void ResetDynamicVBOFramesForTests();
