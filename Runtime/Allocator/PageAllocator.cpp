/*
 * Claims slots of a fixed table through an atomic counter, fills them with labelled allocations
 * and frees them all together. A chunk borrows its block from here and never frees it, so the
 * block is valid only until ReleaseAll or the allocator's destruction.
 */
#include "Runtime/Allocator/PageAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

PageAllocator::PageAllocator(MemoryLabel label, const char* name) : m_Label(label), m_Name(name), m_Count(0)
{
}

PageAllocator::~PageAllocator()
{
    ReleaseAll();
}

void* PageAllocator::Allocate(size_t size)
{
    // Each caller gets an index of its own, so the table is written without a lock.
    const int32_t index = m_Count.fetch_add(1);
    if (index >= kMaxBlocks)
    {
        m_Count.fetch_sub(1);
        const int64_t maximum = 268435456;
        ErrorString(Format("%s Page Allocator out of memory. Maximum allowed memory: %s", m_Name, FormatBytes(maximum).c_str()));
        return nullptr;
    }
    void* block = MallocWithLabel(size, 128, m_Label, kAllocateOptionsNone, __FILE__, __LINE__);
    m_Blocks[index] = block;
    return block;
}

void PageAllocator::ReleaseAll()
{
    const int32_t count = m_Count.load();
    for (int32_t i = 0; i < count && i < kMaxBlocks; ++i)
    {
        FreeWithLabel(m_Blocks[i], m_Label);
        m_Blocks[i] = nullptr;
    }
    m_Count.store(0);
}

PageAllocatorChunk::PageAllocatorChunk(PageAllocator& allocator) : m_Block(nullptr), m_Used(0), m_Capacity(0), m_Allocator(&allocator)
{
    Reset(0x8000);
}

void PageAllocatorChunk::Reset(size_t size)
{
    m_Block = m_Allocator->Allocate(size);
    m_Used = 0;
    // A failed block leaves a capacity of 0, so the chunk shows no room.
    m_Capacity = m_Block != nullptr ? static_cast<uint32_t>(size) : 0;
}
