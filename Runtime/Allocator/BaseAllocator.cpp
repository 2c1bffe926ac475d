#include "Runtime/Allocator/BaseAllocator.h"

namespace
{
std::atomic<uint32_t> s_NextAllocatorIdentifier{0};
}

BaseAllocator::BaseAllocator(const char* name) : m_Name(name), m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1) + 1)
{
}

BaseAllocator::~BaseAllocator() = default;

bool BaseAllocator::TryDeallocate(void* block)
{
    if (!Contains(block))
        return false;
    Deallocate(block);
    return true;
}

void BaseAllocator::UpdatePeak()
{
    const uint64_t used = m_UsedBytes.load(std::memory_order_relaxed);
    if (used > m_PeakUsedBytes.load(std::memory_order_relaxed))
        m_PeakUsedBytes.store(used, std::memory_order_relaxed);
}

void BaseAllocator::RegisterAllocation(size_t usedBytes, size_t bookKeepingBytes, size_t reservedBytes)
{
    Add(m_UsedBytes, static_cast<int64_t>(usedBytes));
    Add(m_BookKeepingBytes, static_cast<int64_t>(bookKeepingBytes));
    Add(m_ReservedBytes, static_cast<int64_t>(reservedBytes));
    m_NumberOfAllocations.store(m_NumberOfAllocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    UpdatePeak();
}

void BaseAllocator::RegisterDeallocation(size_t usedBytes, size_t bookKeepingBytes, size_t reservedBytes)
{
    Add(m_UsedBytes, -static_cast<int64_t>(usedBytes));
    Add(m_BookKeepingBytes, -static_cast<int64_t>(bookKeepingBytes));
    Add(m_ReservedBytes, -static_cast<int64_t>(reservedBytes));
    m_NumberOfAllocations.store(m_NumberOfAllocations.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}
