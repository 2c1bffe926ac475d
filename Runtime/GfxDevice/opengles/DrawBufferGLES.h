#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

// A vertex or index buffer of the device: its contents live in a pooled GL
// buffer; without buffer mapping writes go through a CPU staging array.
class DrawBufferGLES final : public GfxBuffer
{
public:
    explicit DrawBufferGLES(Kind kind);
    ~DrawBufferGLES() override;

    // The pool usage of a caller's usage mode for this kind of buffer.
    static int PoolUsageOf(Kind kind, int32_t usageMode);

    // Replaces the whole contents.
    void Update(int32_t usageMode, int32_t strideValue, size_t size, const void* data);
    void* BeginWrite(size_t offset, size_t size);
    void EndWrite(size_t bytesWritten);
    // GL storage of the whole contents by the storage rule, for the GPU to
    // write into (transform-feedback skinning).
    void EnsureWholeStorage();
    void MarkUsedByDraw()
    {
        if (m_Data != nullptr)
            m_Data->MarkUsedByDraw();
    }

    uint32_t GetGLName() const { return m_Data != nullptr ? m_Data->GetName() : 0; }
    DataBufferGLES* GetDataBuffer() const { return m_Data; }
    int32_t GetUsageMode() const { return m_UsageMode; }
    int GetPoolUsage() const { return m_PoolUsage; }
    int32_t GetStrideValue() const { return m_StrideValue; }
    size_t GetContentSize() const { return m_ContentSize; }
    bool IsMapped() const { return m_Mapped; }
    bool HasStaging() const { return !m_Staging.empty(); }

    // Enough for the GPU to run two frames behind a dynamic buffer's writes.
    static constexpr int kRetiredStreamBuffers = 3;

private:
    // Takes a GL buffer of at least size bytes that the GPU is done with.
    void EnsureStorage(size_t size);
    // A dynamic buffer's write from the start: the GL buffer its draws may
    // still read retires behind a fence, and one the fences show done is
    // written again, so that streaming keeps reusing the same few buffers
    // whether or not the frames advance.
    void TakeStreamStorage(size_t size);
    // Deletes the oldest retired buffer's fence and hands the buffer out.
    DataBufferGLES* PopOldestRetired(GLESApi& api);
    void ReleaseData();

    struct RetiredStreamBuffer
    {
        DataBufferGLES* data;
        GLsync fence;
    };

    int32_t m_UsageMode = 0;
    int32_t m_StrideValue = 0;
    size_t m_ContentSize = 0;
    DataBufferGLES* m_Data = nullptr;
    int m_PoolUsage;
    dynamic_array<uint8_t> m_Staging{MemLabel::DynamicArray};
    bool m_Mapped = false;
    size_t m_WriteOffset = 0;
    // Oldest first.
    RetiredStreamBuffer m_Retired[kRetiredStreamBuffers] = {};
    int m_RetiredCount = 0;
    // The pool's frame at the last write from the start.
    uint32_t m_StreamFrame = 0;
};

// The GL form of a vertex declaration: the channel layout it was made from.
struct VertexDeclarationGLES
{
    VertexChannelLayout layout;
};
inline const VertexDeclarationGLES* AsGLES(const VertexDeclaration* declaration)
{
    return reinterpret_cast<const VertexDeclarationGLES*>(declaration);
}

class VertexDeclarationCacheGLES final : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheGLES() override { Clear(); }
    // Counts destroyed declarations, whose addresses a new one may take.
    static uint32_t GetDestroyedCount() { return s_DestroyedCount; }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;

private:
    static inline uint32_t s_DestroyedCount = 0;
};

class GfxDevice;
// Binds the channels the mask names to consecutive attribute locations from
// the streams (a stream index equal to the stream count means the device's
// scratch data), offsets moved by the base vertex; disables the other
// locations from 1 up. Also used by transform-feedback skinning. True when
// the binding follows from the arguments alone (no scratch data, no warning),
// so that the same arguments bind the same again.
bool BindVertexAttributes(GLESApi& api, GfxDevice& device, uint32_t channelMask, const VertexDeclarationGLES& declaration,
                          const VertexStreamSource* streams, int32_t baseVertex, int32_t streamCount, int32_t vertexCount);
