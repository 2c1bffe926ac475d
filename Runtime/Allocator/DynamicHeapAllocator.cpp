/*
 * A request is rounded to a TLSF size class and served from one of two lists of pools, and falls
 * back to its own system block when the pools decline it. Freeing finds the owner by address, and
 * a pool goes back to the system with its last live block. Lock takes the mutex only in a
 * thread-safe heap, while changes to the lists take it in both kinds. In a thread-safe heap these
 * nest, so the mutex must allow the same thread to lock it again. Poisoning follows ownership:
 * pool memory is closed except for the bytes handed out, and is opened again before the system
 * gets it back.
 */
#include "Runtime/Allocator/DynamicHeapAllocator.h"

#include <cstring>

#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/PaddedBlock.h"
#include "Runtime/Allocator/Tlsf.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Returns false and leaves result alone when the sum would wrap. For 100 and 16 the sum is 115,
// and taking off 115 % 16 = 3 gives 112.
bool RoundUp(size_t value, size_t multiple, size_t& result)
{
    size_t sum;
    if (__builtin_add_overflow(value, multiple - 1, &sum))
        return false;
    result = sum - sum % multiple;
    return true;
}

// The value must not be zero, for which the builtin is undefined.
int FloorLog2(size_t value)
{
    return 63 - __builtin_clzll(value);
}

void IgnoreBlock(void*, size_t, int, void*)
{
}
} // namespace

// No memory is taken here; the first request that needs a pool creates it. A split size of 0 sends
// every request to m_OtherPools.
template <class LLAllocator>
DynamicHeapAllocator<LLAllocator>::DynamicHeapAllocator(size_t poolSize, size_t splitSize, bool threadSafe, const char* name)
    : BaseAllocator(name), m_PoolSize(poolSize), m_SplitSize(splitSize), m_ThreadSafe(threadSafe), m_LargeBlocks(nullptr)
{
}

template <class LLAllocator> DynamicHeapAllocator<LLAllocator>::~DynamicHeapAllocator()
{
    OrderedMutex::AutoLock lock(m_Mutex);
    for (PoolList* list : {&m_SmallPools, &m_OtherPools})
    {
        while (Pool* pool = list->first)
        {
            // The next link lives in the record being freed, so the list moves on first.
            list->first = pool->next;
            HeapPoison::Unpoison(pool->memory, pool->size);
            LLAllocator::Free(pool->memory, pool->size);
            LLAllocator::Free(pool, sizeof(Pool));
        }
    }
    while (LargeBlock* large = m_LargeBlocks)
    {
        m_LargeBlocks = large->next;
        HeapPoison::Unpoison(large->systemBlock, large->systemSize);
        LLAllocator::Free(large->systemBlock, large->systemSize);
        LLAllocator::Free(large, sizeof(LargeBlock));
    }
}

template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::Lock() const
{
    if (m_ThreadSafe)
        m_Mutex.Lock();
}

template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::Unlock() const
{
    if (m_ThreadSafe)
        m_Mutex.Unlock();
}

// The front pool is the first one AllocateFromPools tries, so new pools and those that just served
// a request go there.
template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::PushFront(PoolList& list, Pool* pool)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    pool->previous = nullptr;
    pool->next = list.first;
    if (list.first != nullptr)
        list.first->previous = pool;
    list.first = pool;
}

// The list must be the one that holds the pool: when the pool is at the front, this list's head is
// what changes.
template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::Unlink(PoolList& list, Pool* pool)
{
    OrderedMutex::AutoLock lock(m_Mutex);
    if (pool->previous != nullptr)
        pool->previous->next = pool->next;
    else
        list.first = pool->next;
    if (pool->next != nullptr)
        pool->next->previous = pool->previous;
    pool->previous = pool->next = nullptr;
}

// Works only while the pool is still linked, as a pool missing from the small list is taken to be
// in the other one.
template <class LLAllocator> typename DynamicHeapAllocator<LLAllocator>::PoolList& DynamicHeapAllocator<LLAllocator>::ListOf(Pool* pool)
{
    for (Pool* p = m_SmallPools.first; p != nullptr; p = p->next)
        if (p == pool)
            return m_SmallPools;
    return m_OtherPools;
}

template <class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::AllocateFromPools(PoolList& list, size_t size, size_t rounded, size_t alignment)
{
    Pool* first = list.first;
    if (size < m_PoolSize && first != nullptr)
    {
        if (void* p = tlsf_memalign(first->control, alignment, rounded))
        {
            ++first->liveBlocks;
            return p;
        }
    }
    // From a quarter of the pool size on, only the front pool is tried. With 1 MiB pools, a
    // request of 262144 bytes that does not fit there becomes a large block.
    if (size >= m_PoolSize / 4)
        return nullptr;

    for (Pool* pool = first != nullptr ? first->next : nullptr; pool != nullptr; pool = pool->next)
    {
        if (void* p = tlsf_memalign(pool->control, alignment, rounded))
        {
            ++pool->liveBlocks;
            // Moving the pool changes its next link, so the walk has to end here.
            Unlink(list, pool);
            PushFront(list, pool);
            return p;
        }
    }
    if (size * 2 >= m_PoolSize)
        return nullptr;

    // A new pool: as much of the pool size as the system gives, halving after each
    // refusal while twice the request still fits.
    void* memory = nullptr;
    size_t amount = m_PoolSize;
    // For 100000 bytes and a 1 MiB pool this tries 1048576, 524288 and 262144 bytes, then gives up
    // because 131072 is less than twice the request.
    while (size * 2 < amount)
    {
        memory = LLAllocator::Malloc(amount);
        if (memory != nullptr)
            break;
        amount /= 2;
    }
    if (memory == nullptr)
        return nullptr;
    // The record is allocated apart from the pool, so that TLSF has the whole of the pool's
    // memory.
    Pool* pool = static_cast<Pool*>(LLAllocator::Malloc(sizeof(Pool)));
    void* control = pool != nullptr ? tlsf_create(memory, amount) : nullptr;
    // The pool's control and free blocks are the allocator's alone (Tlsf.cpp
    // reads them unchecked); AllocateLocked opens each block it hands out.
    HeapPoison::Poison(memory, amount);
    void* p = control != nullptr ? tlsf_memalign(control, alignment, rounded) : nullptr;
    // A missing record, a failed control and a block that does not fit all end here, before the
    // pool is linked or counted, so only the two allocations need undoing.
    if (p == nullptr)
    {
        LLAllocator::Free(pool, sizeof(Pool));
        HeapPoison::Unpoison(memory, amount);
        LLAllocator::Free(memory, amount);
        return nullptr;
    }
    *pool = Pool{nullptr, nullptr, control, static_cast<char*>(memory), static_cast<uint32_t>(amount), 1};
    Add(m_ReservedBytes, static_cast<int64_t>(amount));
    PushFront(list, pool);
    return p;
}

template <class LLAllocator> void* DynamicHeapAllocator<LLAllocator>::AllocateLarge(size_t size, size_t alignment)
{
    size_t systemSize;
    if (!PaddedBlock::SystemSize(size, alignment, systemSize))
        return nullptr;
    void* system = nullptr;
    // The wait grows with each failure: 0.05, 0.10, 0.15, then 0.20 even after the last. A
    // thread-safe heap stays locked meanwhile, so its other users wait too.
    for (int probe = 1; probe <= 4; ++probe)
    {
        system = LLAllocator::Malloc(systemSize);
        if (system != nullptr)
            break;
        PrintConsole("DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation %llu.\n", probe,
                     static_cast<unsigned long long>(size));
        Thread::Sleep(probe * 0.05);
    }
    if (system == nullptr)
    {
        PrintConsole("DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
                     static_cast<unsigned long long>(size));
        return nullptr;
    }
    LargeBlock* large = static_cast<LargeBlock*>(LLAllocator::Malloc(sizeof(LargeBlock)));
    // Without a record FindLarge could never find the block to free it, so the system memory is
    // given back.
    if (large == nullptr)
    {
        LLAllocator::Free(system, systemSize);
        return nullptr;
    }
    void* user = PaddedBlock::Layout(system, size, alignment);
    PaddedBlock::Poison(system, systemSize, user, size);
    {
        OrderedMutex::AutoLock lock(m_Mutex);
        *large = LargeBlock{m_LargeBlocks, system, user, systemSize, size};
        m_LargeBlocks = large;
    }
    // TryDeallocate passes the same three values from the record, which keeps the statistics
    // balanced.
    RegisterAllocation(size, systemSize - size, size);
    return user;
}

template <class LLAllocator> void* DynamicHeapAllocator<LLAllocator>::AllocateLocked(size_t size, size_t alignment, bool& sizeOverflow)
{
    size_t rounded;
    if (!RoundUp(size, alignment, rounded))
    {
        sizeOverflow = true;
        return nullptr;
    }
    // Above 32 the logarithm is at least 5, so the shift below cannot go negative. For 5000 bytes
    // aligned to 16, the first rounding gives 5008; its logarithm is 12, the step is 1 << 7 = 128,
    // and the result is 5120.
    if (rounded > 32)
    {
        // Round to the granularity of the pool's size class so that the block
        // found fits the class exactly.
        const size_t granularity = (size_t(1) << (FloorLog2(rounded) - 5)) - 1;
        if (!RoundUp(rounded, granularity + 1, rounded))
        {
            sizeOverflow = true;
            return nullptr;
        }
    }

    PoolList& list = rounded < m_SplitSize ? m_SmallPools : m_OtherPools;
    if (void* p = AllocateFromPools(list, size, rounded, alignment))
    {
        // Pool blocks are counted at their TLSF size, which FreeLocked can read again from the
        // block itself.
        RegisterAllocation(tlsf_block_size(p), 0, 0);
        // Only the requested bytes are opened, so an access to the rest of the class's block is
        // still caught.
        HeapPoison::Unpoison(p, size);
        return p;
    }
    return AllocateLarge(size, alignment);
}

template <class LLAllocator> void* DynamicHeapAllocator<LLAllocator>::Allocate(size_t size, size_t alignment)
{
    bool sizeOverflow = false;
    Lock();
    void* p = AllocateLocked(size, alignment, sizeOverflow);
    Unlock();
    // Logged after Unlock, so that the log call does not run under this call's lock.
    if (sizeOverflow)
        LogMessage("Size overflow in allocator.", 0, "", __LINE__, kLogError);
    return p;
}

// Any address within a pool's range matches, not just the start of a block. The lists must not
// change during the walk.
template <class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::Pool* DynamicHeapAllocator<LLAllocator>::FindPool(const void* pointer) const
{
    const char* p = static_cast<const char*>(pointer);
    for (const PoolList* list : {&m_SmallPools, &m_OtherPools})
        for (Pool* pool = list->first; pool != nullptr; pool = pool->next)
            if (p >= pool->memory && p < pool->memory + pool->size)
                return pool;
    return nullptr;
}

// Unlike FindPool, this matches only the exact pointer that was handed out.
template <class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::LargeBlock* DynamicHeapAllocator<LLAllocator>::FindLarge(const void* pointer) const
{
    for (LargeBlock* large = m_LargeBlocks; large != nullptr; large = large->next)
        if (large->userBlock == pointer)
            return large;
    return nullptr;
}

template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::FreeLocked(void* block, Pool* pool)
{
    // The size is read while the block is still allocated, since tlsf_free may merge it with its
    // neighbours.
    RegisterDeallocation(tlsf_block_size(block), 0, 0);
    --pool->liveBlocks;
    HeapPoison::Poison(block, tlsf_block_size(block));
    tlsf_free(pool->control, block);
    if (pool->liveBlocks == 0)
    {
        // Unlinking comes before any freeing, so a thread walking the lists under the mutex cannot
        // reach a pool whose memory is gone.
        Unlink(ListOf(pool), pool);
        HeapPoison::Unpoison(pool->memory, pool->size);
        LLAllocator::Free(pool->memory, pool->size);
        Add(m_ReservedBytes, -static_cast<int64_t>(pool->size));
        LLAllocator::Free(pool, sizeof(Pool));
    }
}

// Returns false, touching nothing, for a block this heap does not own; null counts as handled.
template <class LLAllocator> bool DynamicHeapAllocator<LLAllocator>::TryDeallocate(void* block)
{
    if (block == nullptr)
        return true;
    Lock();
    bool owned = true;
    if (Pool* pool = FindPool(block))
    {
        FreeLocked(block, pool);
    }
    else if (LargeBlock* large = FindLarge(block))
    {
        {
            OrderedMutex::AutoLock lock(m_Mutex);
            LargeBlock** link = &m_LargeBlocks;
            // FindLarge has just found the record in this list, so the loop meets it before the
            // end.
            while (*link != large)
                link = &(*link)->next;
            *link = large->next;
        }
        RegisterDeallocation(large->requestedSize, large->systemSize - large->requestedSize, large->requestedSize);
        HeapPoison::Unpoison(large->systemBlock, large->systemSize);
        LLAllocator::Free(large->systemBlock, large->systemSize);
        LLAllocator::Free(large, sizeof(LargeBlock));
    }
    else
    {
        owned = false;
    }
    Unlock();
    return owned;
}

template <class LLAllocator> void DynamicHeapAllocator<LLAllocator>::Deallocate(void* block)
{
    TryDeallocate(block);
}

template <class LLAllocator> void* DynamicHeapAllocator<LLAllocator>::Reallocate(void* block, size_t size, size_t alignment)
{
    if (block == nullptr)
        return Allocate(size, alignment);
    if (size == 0)
    {
        Deallocate(block);
        return nullptr;
    }

    Lock();
    size_t oldSize;
    Pool* pool = FindPool(block);
    if (pool != nullptr)
    {
        oldSize = tlsf_block_size(block);
        size_t rounded;
        // Under the sanitizer the block moves: the in-place paths would copy
        // and open bytes past the requested size unseen.
        if (!HeapPoison::kEnabled && RoundUp(size, alignment, rounded))
        {
            // Growing or shrinking within the pool leaves its live block count as it is. When this
            // fails, the code below moves the block instead.
            if (void* p = tlsf_realloc(pool->control, block, alignment, rounded))
            {
                // It is still one allocation, so only the difference is added: going from 512 to
                // 768 bytes adds 256.
                Add(m_UsedBytes, static_cast<int64_t>(tlsf_block_size(p)) - static_cast<int64_t>(oldSize));
                UpdatePeak();
                Unlock();
                return p;
            }
        }
    }
    else if (LargeBlock* large = FindLarge(block))
    {
        oldSize = large->requestedSize;
    }
    else
    {
        // Not one of ours: never touched.
        Unlock();
        return nullptr;
    }

    bool sizeOverflow = false;
    // Large blocks come here even to shrink. A null result leaves the old block allocated and its
    // contents intact.
    void* fresh = AllocateLocked(size, alignment, sizeOverflow);
    if (fresh != nullptr)
    {
        // A pool block's size is its class's, past what was asked for.
        if (pool != nullptr)
            HeapPoison::Unpoison(block, oldSize);
        memcpy(fresh, block, oldSize < size ? oldSize : size);
        TryDeallocate(block);
    }
    Unlock();
    if (sizeOverflow)
        LogMessage("Size overflow in allocator.", 0, "", __LINE__, kLogError);
    return fresh;
}

template <class LLAllocator> bool DynamicHeapAllocator<LLAllocator>::Contains(const void* pointer) const
{
    // A heap that is not thread-safe changes its lists under the mutex, so another thread can
    // search them by taking it. The main thread skips it there, which relies on no other thread
    // changing the heap.
    const bool lock = m_ThreadSafe || !Thread::CurrentThreadIsMainThread();
    if (lock)
        m_Mutex.Lock();
    const bool found = FindPool(pointer) != nullptr || FindLarge(pointer) != nullptr;
    if (lock)
        m_Mutex.Unlock();
    return found;
}

template <class LLAllocator> size_t DynamicHeapAllocator<LLAllocator>::GetPtrSize(const void* block) const
{
    const bool lock = m_ThreadSafe || !Thread::CurrentThreadIsMainThread();
    if (lock)
        m_Mutex.Lock();
    // Pool blocks report their TLSF size, which can exceed the request. Any other pointer is read
    // as a padded large block, so it must come from this heap.
    const size_t size = FindPool(block) != nullptr ? tlsf_block_size(block) : PaddedBlock::Size(block);
    if (lock)
        m_Mutex.Unlock();
    return size;
}

// The result adds up the errors tlsf_check reports for the pools; the walk afterwards does not
// affect it, and large blocks are not examined.
template <class LLAllocator> bool DynamicHeapAllocator<LLAllocator>::CheckIntegrity()
{
    OrderedMutex::AutoLock lock(m_Mutex);
    int errors = 0;
    for (const PoolList* list : {&m_SmallPools, &m_OtherPools})
        for (Pool* pool = list->first; pool != nullptr; pool = pool->next)
            errors += tlsf_check(pool->control);
    for (const PoolList* list : {&m_SmallPools, &m_OtherPools})
        for (Pool* pool = list->first; pool != nullptr; pool = pool->next)
            tlsf_walk_pool(pool->control, IgnoreBlock, nullptr);
    return errors == 0;
}

template <class LLAllocator> int DynamicHeapAllocator<LLAllocator>::GetPoolCount() const
{
    OrderedMutex::AutoLock lock(m_Mutex);
    int count = 0;
    for (const PoolList* list : {&m_SmallPools, &m_OtherPools})
        for (Pool* pool = list->first; pool != nullptr; pool = pool->next)
            ++count;
    return count;
}

template <class LLAllocator> int DynamicHeapAllocator<LLAllocator>::GetLargeBlockCount() const
{
    OrderedMutex::AutoLock lock(m_Mutex);
    int count = 0;
    for (LargeBlock* large = m_LargeBlocks; large != nullptr; large = large->next)
        ++count;
    return count;
}

// The members are defined in this source file, so an allocator over another low-level type needs
// its own line here to link.
template class DynamicHeapAllocator<LowLevelAllocator>;
