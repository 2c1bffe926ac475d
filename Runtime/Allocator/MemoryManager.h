#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "Runtime/Allocator/MemoryLabel.h"

class BaseAllocator;
class OrderedMutex;

// Allocation options: only bit 0 has a meaning. With it a failed allocation
// returns null silently and a size overflow is a warning instead of an error.
enum AllocateOptions : uint32_t
{
    kAllocateOptionsNone = 0,
    kAllocateOptionsCanFail = 1,
};

// The engine's allocation entry points. File and line appear only in the
// out-of-memory report. Alignment is raised to a multiple of 16.
void* MallocWithLabel(size_t size, size_t alignment, MemoryLabel label, uint32_t options = kAllocateOptionsNone, const char* file = "",
                      int line = 0);
void* ReallocWithLabel(void* pointer, size_t size, size_t alignment, MemoryLabel label, uint32_t options = kAllocateOptionsNone,
                       const char* file = "", int line = 0);
// The label must be the one the block was allocated with.
void FreeWithLabel(void* pointer, MemoryLabel label);

// Storage for an object created under a label; construction happens at the call site.
void* NewWithLabel(size_t size, MemoryLabel label, size_t alignment, const char* file, int line);
// Releases a labelled object's storage after its destructor ran; never throws.
void DeleteWithLabel(void* pointer, MemoryLabel label) noexcept;

// Typed helpers over NewWithLabel / DeleteWithLabel.
template <class T, class... Args> T* NewObjectWithLabel(MemoryLabel label, const char* file, int line, Args&&... args)
{
    void* storage = NewWithLabel(sizeof(T), label, alignof(T), file, line);
    if (storage == nullptr)
        return nullptr;
    return new (storage) T(std::forward<Args>(args)...);
}

template <class T> void DeleteObjectWithLabel(T* object, MemoryLabel label) noexcept
{
    if (object == nullptr)
        return;
    object->~T();
    DeleteWithLabel(object, label);
}

#define KORVA_MALLOC(label, size) MallocWithLabel((size), 16, (label), kAllocateOptionsNone, __FILE__, __LINE__)
#define KORVA_MALLOC_ALIGNED(label, size, align) MallocWithLabel((size), (align), (label), kAllocateOptionsNone, __FILE__, __LINE__)
#define KORVA_REALLOC(label, pointer, size) ReallocWithLabel((pointer), (size), 16, (label), kAllocateOptionsNone, __FILE__, __LINE__)
#define KORVA_FREE(label, pointer) FreeWithLabel((pointer), (label))
#define KORVA_NEW(T, label, ...) NewObjectWithLabel<T>((label), __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
#define KORVA_DELETE(object, label) DeleteObjectWithLabel((object), (label))

// Maps every label to its allocator and owns the built-in allocators.
//
// Until InitializeAllocators runs (from the main thread's ThreadInitialize) and
// after the main thread's ThreadCleanup, every request goes to the fallback
// allocator. The label table and the allocator list are written only then and read
// without locks; each allocator locks for itself. The mutex guards the custom table.
// The manager and its allocators live in one fixed static area and are never freed.
class MemoryManager
{
public:
    static constexpr int kMaxAllocators = 16;
    static constexpr int kCustomSlotCount = 512;
    static constexpr size_t kMainThreadTempAllocatorSize = 0x100000;

    // Only GetMemoryManager constructs the manager.
    MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    void* Allocate(size_t size, size_t alignment, MemoryLabel label, uint32_t options = kAllocateOptionsNone, const char* file = "",
                   int line = 0);
    void* Reallocate(void* pointer, size_t size, size_t alignment, MemoryLabel label, uint32_t options = kAllocateOptionsNone,
                     const char* file = "", int line = 0);
    void Deallocate(void* pointer, MemoryLabel label);

    // Creates the allocator set; once, on the main thread.
    void InitializeAllocators();
    // Gives the calling thread its temporary stack allocator (any thread; the main
    // thread's first call also creates the allocators).
    void ThreadInitialize(size_t temporaryAllocatorSize);
    // The end of a thread; on the main thread also the end of the allocator set.
    void ThreadCleanup();
    void FrameMaintenance(bool cleanup);
    void ThreadFrameMaintenance();
    BaseAllocator* GetAllocatorContainingPtr(const void* pointer);
    void BeginAllocationRegion() {}
    void EndAllocationRegion() {}
    // Prints and logs the out-of-memory report without needing the heap.
    void OutOfMemoryError(size_t size, size_t alignment, MemoryLabel label, int line, const char* file);

    // The allocator a label routes to now; null for a custom label without one.
    BaseAllocator* GetAllocator(MemoryLabel label) const
    {
        if (label < 0)
            return nullptr;
        if (label < MemLabel::FixedLabelCount)
            return m_LabelAllocators[label];
        const int slot = label - MemLabel::FirstCustom;
        if (slot >= kCustomSlotCount)
            return nullptr;
        const uintptr_t value = m_CustomSlots[slot].load(std::memory_order_acquire);
        return value > static_cast<uintptr_t>(kCustomSlotCount) ? reinterpret_cast<BaseAllocator*>(value) : nullptr;
    }
    int GetAllocatorCount() const { return m_AllocatorCount; }
    BaseAllocator* GetAllocatorAt(int index) const { return index >= 0 && index < m_AllocatorCount ? m_Allocators[index] : nullptr; }
    BaseAllocator* GetFallbackAllocator() const { return m_FallbackAllocator; }
    bool IsInitialized() const { return m_Initialized; }
    bool IsActive() const { return m_Active.load(std::memory_order_acquire); }
    bool IsUsingDebugAllocators() const { return m_UseDebugAllocators; }
    // Temporary-label blocks the fallback allocator served before the manager was
    // active, less those freed.
    int32_t GetEarlyTemporaryAllocationCount() const { return m_EarlyTemporaryAllocations.load(std::memory_order_relaxed); }

    // Installs a run-time allocator under the label 128 + slot; -1 when the table
    // is full. The caller keeps the allocator alive until it is removed.
    MemoryLabel AddCustomAllocator(BaseAllocator* allocator);
    void RemoveCustomAllocator(MemoryLabel label);

    // The world stop's hold (WorldStop.cpp): the custom slots' mutex, then
    // every allocator's lock, one rank after the other (the fallback allocator
    // and the custom ones included). The holding thread allocates and frees
    // through them meanwhile.
    void HoldAllocatorsForWorldStop();
    void ReleaseAllocatorsAfterWorldStop();

    // The command line's answer to "-debugallocator": -1 without the flag, else the
    // guard mode. The command-line module installs it before the main thread's
    // start-up; without one the normal allocator set is made.
    using DebugAllocatorModeQuery = int (*)();
    static void SetDebugAllocatorModeQuery(DebugAllocatorModeQuery query);
    // Guard mode from the flag's first value: '0' gives 0, '1' gives 1, else 2.
    static int DebugAllocatorModeFromValue(const char* firstValue);

    // The temporary label's common case without dispatch: the bump in the calling
    // thread's stack buffer, and the free of its top block. Null or false when the
    // case does not apply; the full path then gives the same answer as ever.
    void* TryAllocateTemporary(size_t size, size_t alignment);
    bool TryDeallocateTemporary(void* pointer);
    // Allocate and Deallocate with the fixed heap labels' common case first: a
    // size and alignment that need no adjusting beyond 16, on an active manager,
    // go straight to the label's allocator. The same answers as ever.
    void* AllocateQuick(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line);
    void DeallocateQuick(void* pointer, MemoryLabel label);

private:
    void RegisterAllocator(BaseAllocator* allocator);
    void FreeByOwner(void* pointer);
    void* MoveToLabel(void* pointer, size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line);
    void* Failed(size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line);
    bool IsEarlyTemporaryBlock(const void* pointer) const;

    BaseAllocator* m_Allocators[kMaxAllocators];
    int32_t m_AllocatorCount;
    bool m_Initialized;
    std::atomic<bool> m_Active;
    bool m_UseDebugAllocators;
    BaseAllocator* m_TempAllocator;
    BaseAllocator* m_FallbackAllocator;
    // Also consulted after start-up, while early blocks are still out.
    std::atomic<int32_t> m_EarlyTemporaryAllocations;
    OrderedMutex* m_CustomMutex;
    // A slot holds an allocator, or while free the index of the next free slot
    // (1 to 512), so a value of 512 or less means "no allocator".
    std::atomic<uintptr_t> m_CustomSlots[kCustomSlotCount];
    uint64_t m_CustomFreeHead;
    BaseAllocator* m_LabelAllocators[MemLabel::FixedLabelCount];
};

// The one manager, constructed on first use.
MemoryManager& GetMemoryManager();
