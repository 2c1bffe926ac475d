#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabel.h"

// Hands out blocks one by one and releases them all at once. Several threads may
// take blocks at once (the count is atomic); ReleaseAll must not run concurrently
// with Allocate.
class PageAllocator
{
public:
    static constexpr int kMaxBlocks = 8192;

    PageAllocator(MemoryLabel label, const char* name);
    ~PageAllocator();
    PageAllocator(const PageAllocator&) = delete;
    PageAllocator& operator=(const PageAllocator&) = delete;

    // A block of 128-byte alignment under the label; null (with an error) once
    // 8192 blocks are out.
    void* Allocate(size_t size);
    void ReleaseAll();

    int GetBlockCount() const { return m_Count.load(); }
    const char* GetName() const { return m_Name; }

private:
    MemoryLabel m_Label;
    const char* m_Name;
    // Only the first m_Count entries are ever read, so the table is left unset:
    // a render node queue is made per camera and frame, and clearing 64 KiB
    // each time would cost more than the queue's work.
    void* m_Blocks[kMaxBlocks];
    std::atomic<int32_t> m_Count;
};

// A cursor into one page block.
struct PageAllocatorChunk
{
    explicit PageAllocatorChunk(PageAllocator& allocator);
    // Takes a fresh block of the size and starts it empty.
    void Reset(size_t size);

    void* m_Block;
    uint32_t m_Used;
    uint32_t m_Capacity;
    PageAllocator* m_Allocator;
};
