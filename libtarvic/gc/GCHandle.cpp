#include "gc/GCHandle.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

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
// Segment 0 holds slots 0 to 31, segment k > 0 slots 16 << k to (32 << k) - 1:
// each growth doubles the table with a new segment and moves nothing.
constexpr uint32_t kMaxSegments = 25;
static_assert(kFirstTableSize << (kMaxSegments - 1) == kMaxTableSize);

// One table per handle type. Bit j of bitmap word w marks slot 32w + j in use.
// Entries of the weak tables live in runtime memory, which the collector does
// not scan, and hold complemented addresses registered as disappearing links;
// entries of the normal and pinned tables live in fixed memory and hold plain
// addresses, which keep their objects alive. This array holds only pointers to
// those blocks, never an object's address.
//
// Normal and pinned handles are claimed and freed by atomic updates of their
// bitmap word, without the handle lock: begin-invoke and the pool's workers
// take one each per call. The lock is taken to add a segment, and for every
// operation on a weak table, whose entries are registered with the collector.
// A segment is published before the size that covers it and never moves or
// goes away, so a reader that saw the size may use it without the lock.
struct GCHandleTable
{
    constexpr explicit GCHandleTable(uint8_t tableType) : type(tableType) {}

    uint32_t* bitmaps[kMaxSegments] = {};
    void** entries[kMaxSegments] = {};
    std::atomic<uint32_t> size{0};
    std::atomic<uint32_t> slotHint{0}; // bitmap word at which the next search starts
    uint8_t type;
};

constinit GCHandleTable s_Tables[kTableCount] = {GCHandleTable(0), GCHandleTable(1), GCHandleTable(2), GCHandleTable(3)};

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

uint32_t SegmentOf(uint32_t slot)
{
    return slot < kFirstTableSize ? 0 : 27u - static_cast<uint32_t>(__builtin_clz(slot));
}

uint32_t SegmentStart(uint32_t segment)
{
    return segment == 0 ? 0 : kFirstTableSize / 2 << segment;
}

std::atomic_ref<uint32_t> BitmapWord(const GCHandleTable& table, uint32_t word)
{
    const uint32_t segment = SegmentOf(word * 32);
    return std::atomic_ref<uint32_t>(table.bitmaps[segment][(word * 32 - SegmentStart(segment)) / 32]);
}

void*& Entry(const GCHandleTable& table, uint32_t slot)
{
    const uint32_t segment = SegmentOf(slot);
    return table.entries[segment][slot - SegmentStart(segment)];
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

uint32_t* AllocateBitmap(uint32_t slotCount)
{
    const uint32_t words = slotCount / 32;
    return static_cast<uint32_t*>(RequireBlock(utils::Memory::Calloc(words, sizeof(uint32_t)), words * sizeof(uint32_t), __LINE__));
}

bool ClaimFreeSlotInWords(GCHandleTable& table, uint32_t first, uint32_t end, uint32_t& slot)
{
    for (uint32_t word = first; word < end; ++word)
    {
        std::atomic_ref<uint32_t> bits = BitmapWord(table, word);
        uint32_t seen = bits.load(std::memory_order_relaxed);
        while (seen != ~0u)
        {
            const uint32_t bit = static_cast<uint32_t>(__builtin_ctz(~seen));
            // Acquire: a free that cleared the bit wrote its entry before.
            if (bits.compare_exchange_weak(seen, seen | (1u << bit), std::memory_order_acquire, std::memory_order_relaxed))
            {
                table.slotHint.store(word, std::memory_order_relaxed);
                slot = word * 32 + bit;
                return true;
            }
        }
    }
    return false;
}

// Claims a free slot of the first size slots.
bool ClaimFreeSlot(GCHandleTable& table, uint32_t size, uint32_t& slot)
{
    const uint32_t words = size / 32;
    const uint32_t hint = std::min(table.slotHint.load(std::memory_order_relaxed), words);
    return ClaimFreeSlotInWords(table, hint, words, slot) || (hint != 0 && ClaimFreeSlotInWords(table, 0, hint, slot));
}

// Under the handle lock: doubles the table (or makes its first segment) and
// returns the new segment's first slot, already claimed.
uint32_t Grow(GCHandleTable& table)
{
    const uint32_t oldSize = table.size.load(std::memory_order_relaxed);
    if (oldSize >= kMaxTableSize)
        ReportOutOfMemory(static_cast<size_t>(oldSize) * 2 * sizeof(void*), __LINE__);
    const uint32_t added = oldSize == 0 ? kFirstTableSize : oldSize;
    const uint32_t segment = SegmentOf(oldSize);
    table.entries[segment] = AllocateEntries(table, added);
    table.bitmaps[segment] = AllocateBitmap(added);
    table.bitmaps[segment][0] = 1;
    table.slotHint.store(0, std::memory_order_relaxed);
    table.size.store(oldSize + added, std::memory_order_release);
    return oldSize;
}

// The caller holds the handle lock when the table is weak.
uint32_t ClaimSlot(GCHandleTable& table)
{
    for (;;)
    {
        const uint32_t size = table.size.load(std::memory_order_acquire);
        uint32_t slot = 0;
        if (ClaimFreeSlot(table, size, slot))
            return slot;
        if (IsWeak(table))
            return Grow(table);
        os::FastAutoLock lock(&HandleLock());
        // Another thread may have grown the table meanwhile: search it again.
        if (table.size.load(std::memory_order_relaxed) == size)
            return Grow(table);
    }
}

void SetEntry(GCHandleTable& table, uint32_t slot, TarvicObject* object)
{
    void*& entry = Entry(table, slot);
    if (!IsWeak(table))
    {
        std::atomic_ref<void*>(entry).store(object, std::memory_order_relaxed);
        return;
    }
    if (entry != nullptr)
        GarbageCollector::RemoveWeakLink(&entry);
    if (object != nullptr)
        GarbageCollector::AddWeakLink(&entry, object, TracksResurrection(table));
}

uint32_t AllocateHandle(GCHandleTable& table, TarvicObject* object)
{
    const uint32_t slot = ClaimSlot(table);
    SetEntry(table, slot, object);
    return (slot << 3) | (table.type + 1u);
}

// The table of a handle with valid type bits.
GCHandleTable& TableOf(uint32_t handle)
{
    return s_Tables[(handle & 7) - 1];
}

// The table of a handle with valid type bits; null when the handle names no
// allocated slot. A weak table's caller holds the handle lock.
GCHandleTable* AllocatedSlot(uint32_t handle, uint32_t& slot)
{
    GCHandleTable& table = TableOf(handle);
    slot = handle >> 3;
    if (slot >= table.size.load(std::memory_order_acquire) ||
        (BitmapWord(table, slot / 32).load(std::memory_order_acquire) & (1u << (slot % 32))) == 0)
        return nullptr;
    return &table;
}

void FreeSlot(GCHandleTable& table, uint32_t slot)
{
    SetEntry(table, slot, nullptr);
    // Release: the entry is cleared before the slot can be claimed again.
    BitmapWord(table, slot / 32).fetch_and(~(1u << (slot % 32)), std::memory_order_release);
}

bool HasValidType(uint32_t handle)
{
    return (handle & 7) - 1 < kTableCount;
}

// Holds the handle lock for a weak handle's operation; a strong one's needs none.
class WeakTableLock
{
public:
    explicit WeakTableLock(bool weak) : m_Mutex(weak ? &HandleLock() : nullptr)
    {
        if (m_Mutex != nullptr)
            m_Mutex->Lock();
    }
    ~WeakTableLock()
    {
        if (m_Mutex != nullptr)
            m_Mutex->Unlock();
    }
    WeakTableLock(const WeakTableLock&) = delete;
    WeakTableLock& operator=(const WeakTableLock&) = delete;

private:
    os::FastMutex* m_Mutex;
};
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
    GCHandleTable& table = s_Tables[index];
    WeakTableLock lock(IsWeak(table));
    return AllocateHandle(table, object);
}

TarvicObject* GCHandle::GetTarget(uint32_t handle)
{
    if (!HasValidType(handle))
        return nullptr;
    WeakTableLock lock(IsWeak(TableOf(handle)));
    uint32_t slot = 0;
    GCHandleTable* const table = AllocatedSlot(handle, slot);
    if (table == nullptr)
        return nullptr;
    if (IsWeak(*table))
        return GarbageCollector::GetWeakLink(&Entry(*table, slot));
    return static_cast<TarvicObject*>(std::atomic_ref<void*>(Entry(*table, slot)).load(std::memory_order_relaxed));
}

void GCHandle::Free(uint32_t handle)
{
    if (!HasValidType(handle))
        return;
    WeakTableLock lock(IsWeak(TableOf(handle)));
    uint32_t slot = 0;
    GCHandleTable* const table = AllocatedSlot(handle, slot);
    if (table != nullptr)
        FreeSlot(*table, slot);
}

uint32_t GCHandle::GetTargetHandle(TarvicObject* object, uint32_t handle, int32_t type)
{
    if (type >= 0 && type < static_cast<int32_t>(kTableCount))
        return NewWithType(object, static_cast<GCHandleType>(type));
    if (type != -1)
        return 0;
    if (!HasValidType(handle))
        return handle;
    WeakTableLock lock(IsWeak(TableOf(handle)));
    uint32_t slot = 0;
    GCHandleTable* const table = AllocatedSlot(handle, slot);
    if (table != nullptr)
        SetEntry(*table, slot, object);
    return handle;
}
} // namespace tarvic::gc
