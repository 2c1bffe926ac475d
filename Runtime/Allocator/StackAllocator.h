#pragma once

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/HeapPoison.h"
#include "Runtime/Allocator/MemoryLabel.h"

// A per-thread stack of blocks in one buffer, released in last-in-first-out order;
// a block freed out of order is reclaimed once the blocks above it are gone. What
// does not fit goes to the overflow label's allocator. Used by its own thread only,
// without a lock.
//
// Each block is preceded by a 16-byte header: the previous top block and the size
// shifted left by 1 with bit 0 set once the block is freed.
//
// Under the address sanitizer the buffer is poisoned but for the live blocks
// and their headers; a freed block is poisoned at once, its header when the
// stack drops below it.
class StackAllocator : public BaseAllocator
{
public:
    StackAllocator(size_t size, MemoryLabel overflowLabel, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    void Deallocate(void* block) override;
    bool TryDeallocate(void* block) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* block) const override;
    void FrameMaintenance(bool cleanup) override;

    // The bump alone, for the memory manager's fast path: a block from the buffer,
    // or null when it does not fit there. The alignment is a power of two of 16
    // or more.
    void* AllocateInBuffer(size_t size, size_t alignment)
    {
        const uintptr_t buffer = reinterpret_cast<uintptr_t>(m_Buffer);
        const uintptr_t bufferEnd = buffer + m_Capacity;
        const uintptr_t candidate = AlignUp(reinterpret_cast<uintptr_t>(StackEnd()), alignment);
        const uintptr_t headerRoom = AlignUp(kHeaderSize, alignment);
        if (m_Buffer == nullptr || size >= (size_t(1) << 31) || candidate < buffer || candidate >= bufferEnd ||
            bufferEnd - candidate < AlignUp(size + headerRoom, alignment))
            return nullptr;
        char* block = reinterpret_cast<char*>(candidate + headerRoom);
        HeapPoison::Unpoison(block - kHeaderSize, kHeaderSize + size);
        Header* header = HeaderOf(block);
        header->previous = m_Top;
        header->sizeAndFreed = static_cast<uint32_t>(size << 1);
        m_Top = block;
        RegisterAllocation(size, kHeaderSize, 0);
        return block;
    }
    // AllocateInBuffer for the usual alignment of 16. The end of the stack is
    // never below the buffer, so one comparison of the block's end with the
    // buffer's decides (a null buffer has no room at all).
    void* AllocateInBuffer16(size_t size)
    {
        const uintptr_t candidate = AlignUp(reinterpret_cast<uintptr_t>(StackEnd()), 16) + kHeaderSize;
        if (size >= (size_t(1) << 31) || candidate + AlignUp(size, 16) > reinterpret_cast<uintptr_t>(m_Buffer) + m_Capacity)
            return nullptr;
        char* block = reinterpret_cast<char*>(candidate);
        HeapPoison::Unpoison(block - kHeaderSize, kHeaderSize + size);
        Header* header = HeaderOf(block);
        header->previous = m_Top;
        header->sizeAndFreed = static_cast<uint32_t>(size << 1);
        m_Top = block;
        RegisterAllocation(size, kHeaderSize, 0);
        return block;
    }
    // Frees the top block, the usual last-in-first-out case; false (and nothing
    // done) for any other pointer.
    bool TryDeallocateTop(void* block)
    {
        if (block == nullptr || block != m_Top)
            return false;
        Header* header = HeaderOf(block);
        RegisterDeallocation(header->sizeAndFreed >> 1, kHeaderSize, 0);
        header->sizeAndFreed |= 1;
        char* top = header->previous;
        while (top != nullptr && IsFreed(top))
            top = HeaderOf(top)->previous;
        m_Top = top;
        PoisonAbove(static_cast<char*>(block) + (header->sizeAndFreed >> 1));
        return true;
    }

    MemoryLabel GetOverflowLabel() const { return m_OverflowLabel; }
    size_t GetCapacity() const { return m_Capacity; }
    const void* GetTop() const { return m_Top; }
    bool InBuffer(const void* pointer) const
    {
        const char* p = static_cast<const char*>(pointer);
        return m_Buffer != nullptr && p >= m_Buffer && p < m_Buffer + m_Capacity;
    }

    static constexpr size_t kHeaderSize = 16;

private:
    struct Header
    {
        char* previous;
        uint32_t sizeAndFreed;
        uint32_t unused;
    };
    static Header* HeaderOf(const void* block)
    {
        return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(block)) - kHeaderSize);
    }
    static size_t BlockSize(const void* block) { return HeaderOf(block)->sizeAndFreed >> 1; }
    static bool IsFreed(const void* block) { return (HeaderOf(block)->sizeAndFreed & 1) != 0; }
    static uintptr_t AlignUp(uintptr_t value, size_t alignment)
    {
        return (value + alignment - 1) & ~(static_cast<uintptr_t>(alignment) - 1);
    }
    char* StackEnd() const { return m_Top != nullptr ? m_Top + BlockSize(m_Top) : m_Buffer; }
    // After the top came down: the bytes from the stack's end to the old end.
    void PoisonAbove(const char* oldEnd) const
    {
        if (HeapPoison::kEnabled)
        {
            const char* end = StackEnd();
            if (oldEnd > end)
                HeapPoison::Poison(end, static_cast<size_t>(oldEnd - end));
        }
    }
    BaseAllocator* OverflowAllocator() const;

    char* m_Buffer;
    size_t m_Capacity;
    MemoryLabel m_OverflowLabel;
    char* m_Top;
};
