/*
 * Serves blocks straight from the system heap and keeps their addresses in a tracker behind one
 * mutex. A block is untracked before it is freed or resized, and only one thread can win that
 * step, so a successful Untrack gives its caller the sole right to the block. The heap calls
 * themselves run outside the mutex.
 */
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include <cstdlib>
#include <cstring>

#include "Platform/libSystem/SystemMemory.h"
#include "Runtime/Allocator/Internal/TrackerLock.h"
#include "Runtime/Allocator/LowLevelAllocator.h"

IphoneNewLabelAllocator::IphoneNewLabelAllocator() : BaseAllocator("IOS new_delete")
{
}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator() = default;

bool IphoneNewLabelAllocator::Track(void* block)
{
    bool openedExtraWindow = false;
    return TrackerLock::Add(m_Mutex, m_Tracker, block, openedExtraWindow, [](int64_t, bool) {});
}

bool IphoneNewLabelAllocator::Untrack(void* block)
{
    return TrackerLock::Remove(m_Mutex, m_Tracker, block, [](int64_t) {});
}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t alignment)
{
    void* block = nullptr;
    // malloc already aligns to at least 8, so only larger requests need posix_memalign.
    if (alignment > 8)
    {
        if (LowLevelAllocator::PosixMemalign(&block, alignment, size) != 0)
            return nullptr;
    }
    else
    {
        block = LowLevelAllocator::Malloc(size);
    }
    if (block != nullptr && !Track(block))
    {
        // An untracked block could never be freed through this allocator, so it goes back to the
        // heap at once.
        LowLevelAllocator::Free(block);
        return nullptr;
    }
    return block;
}

void* IphoneNewLabelAllocator::Reallocate(void* block, size_t size, size_t alignment)
{
    // A block that is not ours is never touched.
    if (block != nullptr && !Contains(block))
        return nullptr;
    if (size != 0 && alignment > 8)
    {
        // realloc cannot promise more than malloc's alignment, so an aligned request always moves
        // to a new block. The old one stays tracked and intact until the new one is tracked.
        void* fresh = nullptr;
        if (LowLevelAllocator::PosixMemalign(&fresh, alignment, size) != 0)
            return nullptr;
        if (!Track(fresh))
        {
            LowLevelAllocator::Free(fresh);
            return nullptr;
        }
        if (block != nullptr && Untrack(block))
        {
            const size_t oldSize = malloc_size(block);
            memcpy(fresh, block, oldSize < size ? oldSize : size);
            LowLevelAllocator::Free(block);
        }
        return fresh;
    }

    // Untracked first: once realloc frees the old address, another thread may be given it and
    // track it.
    if (block != nullptr && !Untrack(block))
        return nullptr;
    void* result = LowLevelAllocator::Realloc(block, size);
    if (result == nullptr)
    {
        // A failed realloc leaves the old block valid, so it is tracked again.
        if (size != 0 && block != nullptr)
            Track(block);
        return nullptr;
    }
    // The old block is gone by now, so the result is returned even if the tracker
    // cannot take it (its later free is then refused and logged by the owner search).
    Track(result);
    return result;
}

void IphoneNewLabelAllocator::Deallocate(void* block)
{
    TryDeallocate(block);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* block)
{
    if (block == nullptr)
        return true;
    if (!Untrack(block))
        return false;
    LowLevelAllocator::Free(block);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* pointer) const
{
    if (pointer == nullptr)
        return false;
    SpinMutex::AutoLock lock(m_Mutex);
    return m_Tracker.Contains(pointer);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* block) const
{
    // malloc_size is asked only about tracked blocks; null or a foreign pointer gives 0.
    return Contains(block) ? malloc_size(block) : 0;
}
