#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryLabel.h"

// 32-bit handles: a 24-bit index into a table and an 8-bit generation that
// grows each time the index is handed out again, so a stale handle fails
// IsValid (until the generation wraps after 256 reuses). Handle 0 is never
// valid. Entry i holds, while allocated, its own index and generation; while
// free, the index of the next free entry and its last generation.
// Not locked: one thread at a time.
class HandleAllocator
{
public:
    using Handle = uint32_t;

    static constexpr uint32_t kIndexBits = 24;
    static constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
    // Free entries link by a 24-bit index and "no free entry" is the entry
    // count, so the count must itself fit in 24 bits.
    static constexpr uint32_t kMaxEntries = kIndexMask;

    explicit HandleAllocator(MemoryLabel label);
    ~HandleAllocator();
    HandleAllocator(const HandleAllocator&) = delete;
    HandleAllocator& operator=(const HandleAllocator&) = delete;

    // A new handle; 0 (never valid) when all kMaxEntries - 1 indices are in use.
    Handle Allocate();
    uint32_t AllocateIndex() { return Allocate() & kIndexMask; }
    // Returns the handle's index to the free list. A handle that is not
    // outstanding is refused with an error, so the free list stays sound.
    void Free(Handle handle);
    void FreeIndex(uint32_t index);
    // Frees every outstanding handle, in ascending index order.
    void FreeAll();
    bool IsValid(Handle handle) const;

    static uint32_t GetIndex(Handle handle) { return handle & kIndexMask; }
    static uint32_t GetGeneration(Handle handle) { return handle >> kIndexBits; }

private:
    bool IsAllocatedIndex(uint32_t index) const;
    void Release(uint32_t index);

    uint32_t EntryCount() const { return static_cast<uint32_t>(m_Entries.size()); }

    dynamic_array<uint32_t> m_Entries; // under the allocator's label
    uint32_t m_FreeHead;
};
