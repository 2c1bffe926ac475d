/*
 * Serves allocations from the engine memory manager under a label or by moving a cursor through a
 * caller's buffer, and asserts when a creation got no memory.
 */
#include "Runtime/Vorbelt/Memory.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assert.h"

namespace vorbelt
{
namespace memory
{
void* VorbeltAllocator::Allocate(size_t size, size_t alignment)
{
    return MallocWithLabel(size, alignment, m_Label, kAllocateOptionsNone, __FILE__, __LINE__);
}

void VorbeltAllocator::Deallocate(void* pointer)
{
    if (pointer != nullptr)
        FreeWithLabel(pointer, m_Label);
}

InPlaceAllocator::InPlaceAllocator(void* buffer, size_t size)
    : m_Position(reinterpret_cast<uintptr_t>(buffer)), m_Start(reinterpret_cast<uintptr_t>(buffer)), m_Size(size)
{
}

void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
{
    // Rounds up to a power-of-two alignment: 13 with alignment 8 gives (13 + 7) & ~7 = 16.
    const uintptr_t aligned = (m_Position + (alignment - 1)) & ~static_cast<uintptr_t>(alignment - 1);
    const uintptr_t end = m_Start + m_Size;
    // The first test catches a wrapped addition; comparing size with the room left avoids a second
    // one.
    if (aligned < m_Position || aligned > end || size > end - aligned)
        return nullptr;
    m_Position = aligned + size;
    return reinterpret_cast<void*>(aligned);
}
} // namespace memory

void ReportCreationRefused(const char* what)
{
    KORVA_ASSERT_MSG(false, what);
    (void)what;
}
} // namespace vorbelt
