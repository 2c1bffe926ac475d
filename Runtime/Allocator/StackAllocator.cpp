/*
 * Serves blocks by moving a top pointer through one buffer and passes to the overflow label's
 * allocator what does not fit. The buffer's address range decides who owns a pointer on free and
 * reallocation. Sizes and links live in the block headers, so the end of the stack is derived from
 * the top block's header rather than stored.
 */
#include "Runtime/Allocator/StackAllocator.h"

#include <cstring>

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
size_t RaiseTo16(size_t alignment)
{
    // Setting the low four bits before adding 1 gives at least 16 and keeps larger powers of two:
    // 8 becomes 16, 64 stays 64.
    return alignment == 0 ? 16 : ((alignment - 1) | 15) + 1;
}
} // namespace

StackAllocator::StackAllocator(size_t size, MemoryLabel overflowLabel, const char* name)
    : BaseAllocator(name), m_Buffer(static_cast<char*>(LowLevelAllocator::Malloc(size))), m_Capacity(m_Buffer != nullptr ? size : 0),
      // The overflow never goes back to the temporary stack allocators themselves.
      m_OverflowLabel(overflowLabel == MemLabel::TempAlloc ? MemoryLabel(MemLabel::TempOverflow) : overflowLabel), m_Top(nullptr)
{
    // If the buffer could not be had, the capacity is 0 and each request goes to the overflow
    // allocator.
    Add(m_ReservedBytes, static_cast<int64_t>(m_Capacity));
    HeapPoison::Poison(m_Buffer, m_Capacity);
}

StackAllocator::~StackAllocator()
{
    HeapPoison::Unpoison(m_Buffer, m_Capacity);
    LowLevelAllocator::Free(m_Buffer, m_Capacity);
}

BaseAllocator* StackAllocator::OverflowAllocator() const
{
    return GetMemoryManager().GetAllocator(m_OverflowLabel);
}

void* StackAllocator::Allocate(size_t size, size_t alignment)
{
    // The header words must stay aligned; the memory manager passes 16 or more anyway.
    alignment = RaiseTo16(alignment);
    if (void* block = AllocateInBuffer(size, alignment))
        return block;
    BaseAllocator* overflow = OverflowAllocator();
    return overflow != nullptr ? overflow->Allocate(size, alignment) : nullptr;
}

bool StackAllocator::TryDeallocate(void* block)
{
    if (block == nullptr)
        return true;
    if (!InBuffer(block))
    {
        if (BaseAllocator* overflow = OverflowAllocator())
            overflow->Deallocate(block);
        return true;
    }
    // A freed block below the top keeps its header, so freeing it again does not count it twice in
    // the statistics.
    if (IsFreed(block))
        return true;
    const size_t size = BlockSize(block);
    RegisterDeallocation(size, kHeaderSize, 0);
    HeaderOf(block)->sizeAndFreed |= 1;
    HeapPoison::Poison(block, size);
    if (block == m_Top)
    {
        // Drops the block itself, then the run of freed blocks under it. With A, B and C stacked,
        // freeing B only marks it; freeing C then brings the top down to A.
        do
            m_Top = HeaderOf(m_Top)->previous;
        while (m_Top != nullptr && IsFreed(m_Top));
        PoisonAbove(static_cast<char*>(block) + size);
    }
    return true;
}

void StackAllocator::Deallocate(void* block)
{
    TryDeallocate(block);
}

void* StackAllocator::Reallocate(void* block, size_t size, size_t alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    if (!InBuffer(block))
    {
        BaseAllocator* overflow = OverflowAllocator();
        return overflow != nullptr ? overflow->Reallocate(block, size, RaiseTo16(alignment)) : nullptr;
    }

    alignment = RaiseTo16(alignment);
    const size_t oldSize = BlockSize(block);
    const bool isTop = static_cast<char*>(block) == m_Top;
    const bool aligned = (reinterpret_cast<uintptr_t>(block) & (alignment - 1)) == 0;
    const uintptr_t alignedEnd = AlignUp(reinterpret_cast<uintptr_t>(StackEnd()), alignment);
    const uintptr_t bufferEnd = reinterpret_cast<uintptr_t>(m_Buffer) + m_Capacity;
    const size_t freeSpace = alignedEnd < bufferEnd ? bufferEnd - alignedEnd : 0;
    // Resizing in place needs a shrinking block or the top one, since growth elsewhere would run
    // into the next block. The size must stay below 2^31 because the header keeps it shifted left
    // in 32 bits. For a 100-byte top block at offset 16 of a 16-aligned 1024-byte buffer, the end
    // rounds up to 128, leaving 896 bytes, so sizes up to 995 stay in place.
    if ((oldSize >= size || isTop) && aligned && size < (size_t(1) << 31) && oldSize + freeSpace > size)
    {
        Header* header = HeaderOf(block);
        // For the top block this also moves the end of the stack, which is read from this header.
        header->sizeAndFreed = static_cast<uint32_t>(size << 1) | (header->sizeAndFreed & 1);
        if (size > oldSize)
            HeapPoison::Unpoison(static_cast<char*>(block) + oldSize, size - oldSize);
        else
            HeapPoison::Poison(static_cast<char*>(block) + size, oldSize - size);
        Add(m_UsedBytes, static_cast<int64_t>(size) - static_cast<int64_t>(oldSize));
        UpdatePeak();
        return block;
    }

    // The old block stays live until its bytes are copied, and remains untouched if this fails. A
    // new block in the buffer lies above the old one, whose space therefore comes back only after
    // the new one is gone.
    void* fresh = Allocate(size, alignment);
    if (fresh == nullptr)
        return nullptr;
    memcpy(fresh, block, oldSize < size ? oldSize : size);
    TryDeallocate(block);
    return fresh;
}

bool StackAllocator::Contains(const void* pointer) const
{
    if (m_Top != nullptr && InBuffer(pointer))
        return true;
    // With an empty stack, an address in the buffer belongs to no block, and the overflow
    // allocator is not asked about it.
    if (InBuffer(pointer))
        return false;
    const BaseAllocator* overflow = OverflowAllocator();
    return overflow != nullptr && overflow->Contains(pointer);
}

size_t StackAllocator::GetPtrSize(const void* block) const
{
    return BlockSize(block);
}

void StackAllocator::FrameMaintenance(bool)
{
}
