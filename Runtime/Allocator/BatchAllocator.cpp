/*
 * Collects arrays as offsets while the layout grows, then turns the offsets into pointers once
 * Commit has the block.
 */
#include "Runtime/Allocator/BatchAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

BatchAllocator::BatchAllocator() : m_TotalSize(0), m_Count(0), m_MaxAlignment(4), m_Records{}
{
}

int BatchAllocator::Allocate(void* slot, int parentIndex, size_t count, size_t elementSize, size_t alignment)
{
    if (m_Count >= kMaxArrays)
    {
        ErrorString("BatchAllocator cannot lay out more arrays in one block.");
        return -1;
    }
    if (parentIndex >= m_Count)
        parentIndex = -1;
    if (alignment == 0)
        alignment = 1;
    // Rounds up to a power-of-two alignment: a total of 10 with alignment 8 gives (10 + 7) & ~7 =
    // 16.
    const size_t offset = (m_TotalSize + alignment - 1) & ~(alignment - 1);
    const size_t size = count * elementSize;
    m_Records[m_Count] = Record{parentIndex, offset, size, reinterpret_cast<uintptr_t>(slot)};
    m_TotalSize = offset + size;
    // For powers of two this keeps the larger: 4 and 16 give (3 | 15) + 1 = 16.
    m_MaxAlignment = ((m_MaxAlignment - 1) | (alignment - 1)) + 1;
    return m_Count++;
}

void* BatchAllocator::Commit(MemoryLabel label)
{
    char* block = static_cast<char*>(MallocWithLabel(m_TotalSize, m_MaxAlignment, label, kAllocateOptionsNone, __FILE__, __LINE__));
    if (block == nullptr)
        return nullptr;
    for (int i = 0; i < m_Count; ++i)
    {
        const Record& r = m_Records[i];
        // A child's slot lies inside the new block, so its address can be worked out only now.
        void** slot =
            r.parent < 0 ? reinterpret_cast<void**>(r.target) : reinterpret_cast<void**>(block + m_Records[r.parent].offset + r.target);
        *slot = block + r.offset;
    }
    return block;
}
