#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabel.h"

// Lays several arrays out in one allocation. Each recorded array gets its offset in
// the block; Commit allocates the block and writes every array's pointer into its
// slot: an address, or, for an array with a parent, the byte offset of the slot
// inside the parent array.
class BatchAllocator
{
public:
    static constexpr int kMaxArrays = 64;

    BatchAllocator();

    // Returns the record's index (to name it as a parent), -1 when the table is
    // full. With parentIndex >= 0, slot is the offset of the pointer inside the
    // parent's first element, given as a pointer value.
    int Allocate(void* slot, int parentIndex, size_t count, size_t elementSize, size_t alignment);

    template <class T> int Allocate(T*& slot, size_t count, size_t alignment = alignof(T))
    {
        return Allocate(static_cast<void*>(&slot), -1, count, sizeof(T), alignment);
    }

    // Null when the block cannot be allocated; no slot is written then.
    void* Commit(MemoryLabel label);

    size_t GetTotalSize() const { return m_TotalSize; }
    size_t GetMaxAlignment() const { return m_MaxAlignment; }
    int GetCount() const { return m_Count; }

private:
    struct Record
    {
        int32_t parent;
        size_t offset;
        size_t size;
        uintptr_t target;
    };

    size_t m_TotalSize;
    int m_Count;
    size_t m_MaxAlignment;
    Record m_Records[kMaxArrays];
};
