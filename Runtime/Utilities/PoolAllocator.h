#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryLabel.h"

// Fixed-size blocks carved from large allocations ("bubbles"). Freed blocks go
// on an intrusive free list (the link sits in a free block's first 8 bytes),
// so a block has no header and allocation and release are constant time.
// Memory goes back to the system only when all bubbles are freed at once.
// Not locked: one thread at a time.
class PoolAllocator
{
public:
    // The block size is raised to 8 and the bubble size rounded up to a
    // multiple of 4096. Callers name their pool and pass a flag; neither is kept.
    PoolAllocator(uint32_t blockSize, uint32_t bubbleSize, MemoryLabel label, uint32_t alignment = 16, const char* name = "",
                  bool flag = false);
    ~PoolAllocator();
    PoolAllocator(const PoolAllocator&) = delete;
    PoolAllocator& operator=(const PoolAllocator&) = delete;

    // A block of at least size bytes, or null (size above the block size, or
    // no memory). Blocks are not cleared.
    void* Allocate(uint32_t size);
    void* Allocate() { return Allocate(m_BlockSize); }
    // Null is ignored.
    void Deallocate(void* block);
    // Frees every bubble; every block handed out becomes invalid.
    void FreeAllBubbles();

    uint32_t GetBlockSize() const { return m_BlockSize; }
    uint32_t GetBubbleSize() const { return m_BubbleSize; }
    uint32_t GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    uint32_t GetBubbleCount() const { return static_cast<uint32_t>(m_Bubbles.size()); }

private:
    bool AddBubble();

    uint32_t m_BlockSize;
    uint32_t m_BubbleSize;
    uint32_t m_BlocksPerBubble;
    dynamic_array<void*> m_Bubbles; // under the pool's label
    void* m_FreeHead;
    bool m_AllocationAllowed;
    uint32_t m_Alignment;
    MemoryLabel m_Label;
};

// Hands a pool created with KORVA_NEW(PoolAllocator, MemLabel::PoolAlloc, ...)
// to the process-wide pool list, which destroys it at the registry's clean-up.
void RegisterPoolAllocator(PoolAllocator* pool);
