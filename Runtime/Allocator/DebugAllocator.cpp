/*
 * Each request gets a fresh page mapping, with the block pushed against a guard page and a 16-byte
 * header just before the block. Allocate claims an address range from the shared counter, maps and
 * protects it, writes the header and widens the mapped span. Deallocate, GetPtrSize and Contains
 * work from that header, so a block needs no table entry.
 */
#include "Runtime/Allocator/DebugAllocator.h"

#include <cstring>

#include "Platform/libSystem/SystemMemory.h"

namespace
{
uintptr_t RoundUp(uintptr_t value, uintptr_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}
uintptr_t RoundDown(uintptr_t value, uintptr_t multiple)
{
    return value / multiple * multiple;
}
} // namespace

// The probe page shows where the system currently maps memory; handed-out addresses start right
// after it. If the probe fails, they start from zero.
DebugAllocator::DebugAllocator(const char* name, int guardMode)
    : BaseAllocator(name), m_PageSize(SystemMemory::GetPageSize()), m_ReservationStep(m_PageSize), m_GuardMode(guardMode), m_NextAddress(0),
      m_LowestMapped(UINTPTR_MAX), m_HighestMapped(0)
{
    if (void* probe = SystemMemory::MapPages(nullptr, m_PageSize))
    {
        m_NextAddress = reinterpret_cast<uintptr_t>(probe) + m_PageSize;
        SystemMemory::UnmapPages(probe, m_PageSize);
    }
}

DebugAllocator::~DebugAllocator() = default;

void* DebugAllocator::Allocate(size_t size, size_t alignment)
{
    const size_t page = m_PageSize;
    size_t need;
    if (__builtin_add_overflow(size, alignment + 2 * page + 15, &need) || need > SIZE_MAX - page)
        return nullptr;
    const size_t length = RoundUp(need, page);
    // The header stores the offset and the slack in 16 bits each.
    if (length - size > 0xFFFF)
        return nullptr;

    char* mapping = nullptr;
    for (int i = 0; i <= 32 && mapping == nullptr; ++i)
    {
        // Each failed try claims a wider range to get past occupied addresses: the length itself
        // first, then one page more, then three, then seven.
        const uint64_t stretch = static_cast<uint64_t>(page) << i;
        const uint64_t step = RoundUp(length + stretch - page, m_ReservationStep);
        const uint64_t address = m_NextAddress.fetch_add(step);
        void* p = SystemMemory::MapPages(reinterpret_cast<void*>(address), length);
        if (p == nullptr)
            continue;
        // A mapping placed well below the requested address could reuse freed pages, so it is
        // given back and the next range is tried.
        if (reinterpret_cast<uintptr_t>(p) + m_ReservationStep < address)
        {
            SystemMemory::UnmapPages(p, length);
            continue;
        }
        mapping = static_cast<char*>(p);
    }
    if (mapping == nullptr)
        return nullptr;

    char* guard = reinterpret_cast<char*>(RoundDown(reinterpret_cast<uintptr_t>(mapping + length), page)) - page;
    if (m_GuardMode == 2)
    {
        SystemMemory::ProtectPages(guard, page, SystemMemory::kPageNoAccess);
        SystemMemory::DiscardPages(guard, page);
    }
    else if (m_GuardMode == 1)
    {
        SystemMemory::ProtectPages(guard, page, SystemMemory::kPageReadOnly);
    }

    // With 4096-byte pages, 100 bytes aligned to 16 map 12288 bytes. The guard starts at 8192, and
    // 8192 - 100 = 8092 rounds down to offset 8080, leaving 12 unguarded bytes after the block.
    char* block = reinterpret_cast<char*>(RoundDown(reinterpret_cast<uintptr_t>(guard) - size, alignment));
    Header header{size, static_cast<uint16_t>(block - mapping), static_cast<uint16_t>(length - size), kMarker};
    // Copied bytewise because an alignment below 8 can leave the header misaligned.
    memcpy(block - sizeof(Header), &header, sizeof(Header));

    uintptr_t low = m_LowestMapped.load();
    // A failed exchange reloads low, so the loop ends once this or another thread has stored a
    // bound at least as low.
    while (reinterpret_cast<uintptr_t>(mapping) < low && !m_LowestMapped.compare_exchange_weak(low, reinterpret_cast<uintptr_t>(mapping)))
    {
    }
    uintptr_t high = m_HighestMapped.load();
    const uintptr_t end = reinterpret_cast<uintptr_t>(mapping) + length;
    while (end > high && !m_HighestMapped.compare_exchange_weak(high, end))
    {
    }

    OrderedMutex::AutoLock lock(m_Mutex);
    RegisterAllocation(size, length - size, length);
    return block;
}

void* DebugAllocator::Reallocate(void* block, size_t size, size_t alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    // The block moves even when it shrinks; if this fails, the old block stays valid.
    void* fresh = Allocate(size, alignment);
    if (fresh == nullptr)
        return nullptr;
    const size_t oldSize = GetPtrSize(block);
    memcpy(fresh, block, oldSize < size ? oldSize : size);
    Deallocate(block);
    return fresh;
}

void DebugAllocator::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    Header header;
    // The header lies inside the mapping, so it is copied out before the pages go. Size plus slack
    // gives back the mapped length.
    memcpy(&header, static_cast<char*>(block) - sizeof(Header), sizeof(Header));
    const size_t length = header.size + header.slack;
    {
        OrderedMutex::AutoLock lock(m_Mutex);
        RegisterDeallocation(header.size, length - header.size, length);
    }
    SystemMemory::UnmapPages(static_cast<char*>(block) - header.offset, length);
}

bool DebugAllocator::Contains(const void* pointer) const
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
    if (pointer == nullptr || p < m_LowestMapped.load() + sizeof(Header) || p >= m_HighestMapped.load())
        return false;
    // The marker is the header's last field, directly before the block, so this recognises a
    // block's start rather than an address inside it.
    uint32_t marker;
    memcpy(&marker, static_cast<const char*>(pointer) - sizeof(marker), sizeof(marker));
    return marker == kMarker;
}

size_t DebugAllocator::GetPtrSize(const void* block) const
{
    uint64_t size;
    memcpy(&size, static_cast<const char*>(block) - sizeof(Header), sizeof(size));
    return static_cast<size_t>(size);
}
