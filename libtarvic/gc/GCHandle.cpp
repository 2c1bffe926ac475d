#include "gc/GCHandle.h"

#include <cstdlib>
#include <cstring>

#include "gc/GarbageCollector.h"
#include "os/FastMutex.h"
#include "Runtime/Threads/LockRank.h"
#include "utils/Memory.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace tarvic::gc
{
namespace
{
constexpr uint32_t kTableCount = 4;
constexpr uint32_t kFirstTableSize = 32;
// Slot indices have 29 bits in a handle value.
constexpr uint32_t kMaxTableSize = 1u << 29;

// One table per handle type. Bit j of bitmap word w marks slot 32w + j in use.
// Entries of the weak tables live in runtime memory, which the collector does
// not scan, and hold complemented addresses registered as disappearing links;
// entries of the normal and pinned tables live in fixed memory and hold plain
// addresses, which keep their objects alive. This array holds only pointers to
// those blocks, never an object's address.
struct GCHandleTable
{
    uint32_t* bitmap;
    void** entries;
    uint32_t size;
    uint8_t type;
    uint32_t slotHint : 24; // bitmap word at which the next search starts
};

constinit GCHandleTable s_Tables[kTableCount] = {
    {nullptr, nullptr, 0, 0, 0},
    {nullptr, nullptr, 0, 1, 0},
    {nullptr, nullptr, 0, 2, 0},
    {nullptr, nullptr, 0, 3, 0},
};

os::FastMutex& HandleLock()
{
    // Never destroyed: finalizers may free handles until the process ends.
    static os::FastMutex* const s_Lock = new os::FastMutex(LockRank::kGCHandle);
    return *s_Lock;
}

bool IsWeak(const GCHandleTable& table)
{
    return table.type <= static_cast<uint8_t>(GCHandleType::WeakTrackResurrection);
}

bool TracksResurrection(const GCHandleTable& table)
{
    return table.type == static_cast<uint8_t>(GCHandleType::WeakTrackResurrection);
}

// A table used with a null block would lose handles or crash later: running out
// of memory here ends in the engine's out-of-memory report.
[[noreturn]] void ReportOutOfMemory(size_t size, int line)
{
    GetMemoryManager().OutOfMemoryError(size, 16, MemLabel::Mono, line, __FILE__);
    abort();
}

void* RequireBlock(void* block, size_t size, int line)
{
    if (block == nullptr)
        ReportOutOfMemory(size, line);
    return block;
}

void** AllocateEntries(const GCHandleTable& table, uint32_t count)
{
    const size_t bytes = static_cast<size_t>(count) * sizeof(void*);
    void* const block = IsWeak(table) ? utils::Memory::Calloc(count, sizeof(void*)) : GarbageCollector::AllocateFixed(bytes, 0);
    return static_cast<void**>(RequireBlock(block, bytes, __LINE__));
}

void FreeEntries(const GCHandleTable& table, void** entries)
{
    if (IsWeak(table))
        utils::Memory::Free(entries);
    else
        GarbageCollector::FreeFixed(entries);
}

uint32_t* AllocateBitmap(uint32_t slotCount)
{
    const uint32_t words = slotCount / 32;
    return static_cast<uint32_t*>(RequireBlock(utils::Memory::Calloc(words, sizeof(uint32_t)), words * sizeof(uint32_t), __LINE__));
}

bool FindFreeSlotInWords(GCHandleTable& table, uint32_t first, uint32_t end, uint32_t& slot)
{
    for (uint32_t word = first; word < end; ++word)
    {
        const uint32_t bits = table.bitmap[word];
        if (bits != ~0u)
        {
            table.slotHint = word;
            slot = word * 32 + static_cast<uint32_t>(__builtin_ctz(~bits));
            return true;
        }
    }
    return false;
}

bool FindFreeSlot(GCHandleTable& table, uint32_t& slot)
{
    const uint32_t hint = table.slotHint;
    return FindFreeSlotInWords(table, hint, table.size / 32, slot) || (hint != 0 && FindFreeSlotInWords(table, 0, hint, slot));
}

// A block of the new size that starts with the old entries.
void** CopyEntries(const GCHandleTable& table, uint32_t newSize)
{
    void** const entries = AllocateEntries(table, newSize);
    std::memcpy(entries, table.entries, table.size * sizeof(void*));
    return entries;
}

// Doubles the table and returns the first slot of the new half.
uint32_t Grow(GCHandleTable& table)
{
    const uint32_t oldSize = table.size;
    if (oldSize >= kMaxTableSize)
        ReportOutOfMemory(static_cast<size_t>(oldSize) * 2 * sizeof(void*), __LINE__);
    const uint32_t newSize = oldSize * 2;

    uint32_t* const bitmap = AllocateBitmap(newSize);
    std::memcpy(bitmap, table.bitmap, oldSize / 32 * sizeof(uint32_t));
    utils::Memory::Free(table.bitmap);
    table.bitmap = bitmap;

    void** const oldEntries = table.entries;
    if (IsWeak(table))
    {
        // No link may be cleared between the copy, the reading of an old entry
        // and the registration of its replacement.
        GarbageCollector::Disable();
        void** const entries = CopyEntries(table, newSize);
        for (uint32_t i = 0; i < oldSize; ++i)
        {
            TarvicObject* const object = GarbageCollector::GetWeakLink(&oldEntries[i]);
            if (oldEntries[i] != nullptr)
                GarbageCollector::RemoveWeakLink(&oldEntries[i]);
            if (object != nullptr)
                GarbageCollector::AddWeakLink(&entries[i], object, TracksResurrection(table));
        }
        FreeEntries(table, oldEntries);
        table.entries = entries;
        GarbageCollector::Enable();
    }
    else
    {
        // Both blocks are roots until the old one is freed, so a collection on
        // another thread meanwhile still sees every target.
        void** const entries = CopyEntries(table, newSize);
        table.entries = entries;
        FreeEntries(table, oldEntries);
    }
    table.size = newSize;
    table.slotHint = 0;
    return oldSize;
}

void SetEntry(GCHandleTable& table, uint32_t slot, TarvicObject* object)
{
    if (!IsWeak(table))
    {
        table.entries[slot] = object;
        return;
    }
    if (table.entries[slot] != nullptr)
        GarbageCollector::RemoveWeakLink(&table.entries[slot]);
    if (object != nullptr)
        GarbageCollector::AddWeakLink(&table.entries[slot], object, TracksResurrection(table));
}

uint32_t AllocateHandle(GCHandleTable& table, TarvicObject* object)
{
    if (table.size == 0)
    {
        table.entries = AllocateEntries(table, kFirstTableSize);
        table.bitmap = AllocateBitmap(kFirstTableSize);
        table.size = kFirstTableSize;
    }
    uint32_t slot = 0;
    if (!FindFreeSlot(table, slot))
        slot = Grow(table);
    table.bitmap[slot / 32] |= 1u << (slot % 32);
    SetEntry(table, slot, object);
    return (slot << 3) | (table.type + 1u);
}

// The table of a handle with valid type bits; null when the handle names no
// allocated slot. The caller holds the handle lock.
GCHandleTable* AllocatedSlot(uint32_t handle, uint32_t& slot)
{
    GCHandleTable& table = s_Tables[(handle & 7) - 1];
    slot = handle >> 3;
    if (slot >= table.size || (table.bitmap[slot / 32] & (1u << (slot % 32))) == 0)
        return nullptr;
    return &table;
}

bool HasValidType(uint32_t handle)
{
    return (handle & 7) - 1 < kTableCount;
}
} // namespace

uint32_t GCHandle::New(TarvicObject* object, bool pinned)
{
    return NewWithType(object, pinned ? GCHandleType::Pinned : GCHandleType::Normal);
}

uint32_t GCHandle::NewWithType(TarvicObject* object, GCHandleType type)
{
    const uint32_t index = static_cast<uint32_t>(type);
    if (index >= kTableCount)
        return 0;
    os::FastAutoLock lock(&HandleLock());
    return AllocateHandle(s_Tables[index], object);
}

TarvicObject* GCHandle::GetTarget(uint32_t handle)
{
    if (!HasValidType(handle))
        return nullptr;
    os::FastAutoLock lock(&HandleLock());
    uint32_t slot = 0;
    GCHandleTable* const table = AllocatedSlot(handle, slot);
    if (table == nullptr)
        return nullptr;
    if (IsWeak(*table))
        return GarbageCollector::GetWeakLink(&table->entries[slot]);
    return static_cast<TarvicObject*>(table->entries[slot]);
}

void GCHandle::Free(uint32_t handle)
{
    if (!HasValidType(handle))
        return;
    os::FastAutoLock lock(&HandleLock());
    uint32_t slot = 0;
    GCHandleTable* const table = AllocatedSlot(handle, slot);
    if (table == nullptr)
        return;
    SetEntry(*table, slot, nullptr);
    table->bitmap[slot / 32] &= ~(1u << (slot % 32));
}

uint32_t GCHandle::GetTargetHandle(TarvicObject* object, uint32_t handle, int32_t type)
{
    if (type >= 0 && type < static_cast<int32_t>(kTableCount))
        return NewWithType(object, static_cast<GCHandleType>(type));
    if (type != -1)
        return 0;
    if (!HasValidType(handle))
        return handle;
    os::FastAutoLock lock(&HandleLock());
    uint32_t slot = 0;
    GCHandleTable* const table = AllocatedSlot(handle, slot);
    if (table != nullptr)
        SetEntry(*table, slot, object);
    return handle;
}
} // namespace tarvic::gc
