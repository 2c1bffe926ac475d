/*
 * Gives allocators process-wide identifiers starting at 1 and builds TryDeallocate from the
 * virtual Contains and Deallocate.
 */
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
