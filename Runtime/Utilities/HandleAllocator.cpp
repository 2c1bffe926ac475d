#include "Runtime/Utilities/HandleAllocator.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

namespace
{
constexpr uint32_t kGenerationMask = ~HandleAllocator::kIndexMask;
// Entry 0 is reserved: it never equals a handle (its low bits are not 0), so
// index 0 and handle 0 are never valid.
constexpr uint32_t kReservedEntry = 0x00FFFFFF;
} // namespace

HandleAllocator::HandleAllocator(MemoryLabel label) : m_Entries(label), m_FreeHead(1)
{
    m_Entries.push_back(kReservedEntry);
}

HandleAllocator::~HandleAllocator()
{
    m_Entries = dynamic_array<uint32_t>(m_Entries.get_memory_label());
    m_FreeHead = 0xFFFFFFFF;
}

HandleAllocator::Handle HandleAllocator::Allocate()
{
    if (m_Entries.empty())
        return 0;
    if (m_FreeHead == EntryCount())
    {
        if (EntryCount() >= kMaxEntries)
        {
            ErrorString(Format("HandleAllocator: all %u handles are in use", kMaxEntries - 1));
            return 0;
        }
        // A fresh entry links to the next fresh one, with generation 0.
        if (m_Entries.emplace_back(m_FreeHead + 1) == nullptr)
            return 0;
    }

    const uint32_t index = m_FreeHead;
    const uint32_t entry = m_Entries[index];
    m_FreeHead = entry & kIndexMask;
    const uint32_t generation = ((entry >> kIndexBits) + 1) & 0xFF;
    const Handle handle = index | generation << kIndexBits;
    m_Entries[index] = handle;
    return handle;
}

bool HandleAllocator::IsAllocatedIndex(uint32_t index) const
{
    return index != 0 && index < EntryCount() && (m_Entries[index] & kIndexMask) == index;
}

void HandleAllocator::Release(uint32_t index)
{
    m_Entries[index] = (m_Entries[index] & kGenerationMask) | m_FreeHead;
    m_FreeHead = index;
}

void HandleAllocator::Free(Handle handle)
{
    // Freeing a stale, foreign or repeated handle would link the free list
    // into a loop or write outside the table.
    if (!IsValid(handle))
    {
        ErrorString(Format("HandleAllocator: freeing handle 0x%08x that is not allocated", handle));
        return;
    }
    Release(GetIndex(handle));
}

void HandleAllocator::FreeIndex(uint32_t index)
{
    if (!IsAllocatedIndex(index))
    {
        ErrorString(Format("HandleAllocator: freeing index %u that is not allocated", index));
        return;
    }
    Release(index);
}

void HandleAllocator::FreeAll()
{
    const uint32_t count = EntryCount();
    for (uint32_t index = 1; index < count; ++index)
    {
        if ((m_Entries[index] & kIndexMask) == index)
            Release(index);
    }
}

bool HandleAllocator::IsValid(Handle handle) const
{
    const uint32_t index = GetIndex(handle);
    return index != 0 && index < EntryCount() && m_Entries[index] == handle;
}
