#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESApi.h"

class GLESBufferPool;

constexpr int kDataBufferUsageCount = 11;
// The usage of constant buffers.
constexpr int kDataBufferUsageConstant = 8;
constexpr int kDataBufferInvalidTarget = static_cast<int>(0xDEADDEAD);

// Every GL buffer of the back end: vertex, index, constant, compute and
// transform feedback data. Recycled through the pool so that a buffer the GPU
// may still read is never overwritten. The GL context's thread only.
class DataBufferGLES
{
public:
    DataBufferGLES(GLESBufferPool& pool, uint32_t size, int usage, bool clear);
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    void AllocateStorage(uint32_t size, const void* data);
    void EnsureStorage(uint32_t size);
    void Upload(uint32_t offset, uint32_t size, const void* data);
    void* Map(uint32_t offset, uint32_t length, uint32_t access);
    void FlushMappedRange(uint32_t offset, uint32_t length);
    void Unmap();
    void CopyFrom(DataBufferGLES& source, uint32_t sourceOffset, uint32_t destinationOffset, uint32_t size);
    void MarkWritten();
    void MarkUsedByDraw();
    bool IsInFlight() const;

    // The buffer-target index its GL calls bind it to.
    int GetTargetIndex() const;
    uint32_t GetName() const { return m_Name; }
    uint32_t GetSize() const { return m_Size; }
    int GetUsage() const { return m_Usage; }
    uint32_t GetGLUsage() const { return m_GLUsage; }
    bool IsAllocated() const { return m_Allocated; }
    uint32_t GetLastUseFrame() const { return m_LastUseFrame; }
    // A lost context's buffers are forgotten without GL calls.
    void ForgetName() { m_Name = 0; }

private:
    GLESBufferPool& m_Pool;
    uint32_t m_Name = 0;
    uint32_t m_Size;
    int32_t m_Usage;
    uint32_t m_GLUsage;
    bool m_Allocated = false;
    bool m_MappedReadOnly = false;
    uint32_t m_AllocationFrame = 0;
    uint32_t m_WriteFrame = 0;
    uint32_t m_LastUseFrame = 0;
};

// Frame-based recycling: a released buffer returns to its usage's free list
// once the frame of its last draw is known complete, by GL fences or, without
// fences, by a lag of four frames.
class GLESBufferPool
{
public:
    GLESBufferPool() = default;
    ~GLESBufferPool();
    GLESBufferPool(const GLESBufferPool&) = delete;
    GLESBufferPool& operator=(const GLESBufferPool&) = delete;

    DataBufferGLES* AcquireBuffer(uint32_t size, int usage, bool clear);
    void ReleaseBuffer(DataBufferGLES* buffer);
    void AdvanceFrame();
    void TrimFreeLists();
    void ReleaseAll(bool deleteObjects);

    uint32_t GetCurrentFrame() const { return m_CurrentFrame; }
    uint32_t GetCompletedFrame() const { return m_CompletedFrame; }
    size_t GetFreeCount(int usage) const { return usage >= 0 && usage < kDataBufferUsageCount ? m_Free[usage].size() : 0; }
    size_t GetPendingCount() const { return m_Pending.size(); }
    size_t GetFenceCount() const { return m_Fences.size(); }

private:
    struct Fence
    {
        GLsync sync;
        uint32_t frame;
    };
    uint32_t m_CurrentFrame = 4;
    std::vector<DataBufferGLES*> m_Pending;
    std::multimap<uint32_t, DataBufferGLES*> m_Free[kDataBufferUsageCount];
    std::vector<Fence> m_Fences;
    uint32_t m_CompletedFrame = 0;
};

GLESBufferPool& GetBufferPoolGLES();
void DestroyBufferPoolGLES();

// Every draw marks its buffers: kept inline.
inline void DataBufferGLES::MarkUsedByDraw()
{
    m_LastUseFrame = m_Pool.GetCurrentFrame();
}

// The constant buffers of GPU programs as CPU copies, uploaded into pooled
// buffers when they change.
class ConstantBuffersGLES
{
public:
    ~ConstantBuffersGLES() { Clear(); }

    void SetBuffer(int identifier, int size, const void* data);
    int SetBinding(int identifier, int size, int slot);
    void ResetBindings()
    {
        for (Record& record : m_Records)
            record.slot = -1;
    }
    void SetValue(int record, int offset, const void* data, int size);
    // Most programs have no blocks: the empty set costs a compare per draw.
    void Commit(GLESApi& api)
    {
        if (!m_Records.empty())
            CommitRecords(api);
    }
    void MarkUsedByDraw()
    {
        for (Record& record : m_Records)
            if (record.buffer != nullptr && record.slot >= 0)
                record.buffer->MarkUsedByDraw();
    }
    void Clear();

    size_t GetCount() const { return m_Records.size(); }
    bool IsDirty(int record) const { return m_Records[static_cast<size_t>(record)].dirty != 0; }
    DataBufferGLES* GetBuffer(int record) const { return m_Records[static_cast<size_t>(record)].buffer; }

private:
    void CommitRecords(GLESApi& api);

    struct Record
    {
        uint8_t* data;
        DataBufferGLES* buffer;
        int16_t slot;
        uint8_t dirty;
    };
    static uint32_t Key(int identifier, int size)
    {
        return (static_cast<uint32_t>(identifier) & 0xFFFFu) | (static_cast<uint32_t>(size) << 16);
    }
    std::vector<uint32_t> m_Keys;
    std::vector<Record> m_Records;
};
