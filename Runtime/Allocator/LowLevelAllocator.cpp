/*
 * Forwards to the system heap after checking each request against an optional size limit.
 */
#include "Runtime/Allocator/LowLevelAllocator.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"

std::atomic<size_t> LowLevelAllocator::s_RequestLimit{0};

void* LowLevelAllocator::Realloc(void* block, size_t size)
{
    if (Refused(size))
        return nullptr;
    return realloc(block, size);
}

int LowLevelAllocator::PosixMemalign(void** block, size_t alignment, size_t size)
{
    // posix_memalign reports failure through its return value, so a refusal does the same and
    // leaves *block unwritten.
    if (Refused(size))
        return ENOMEM;
    return posix_memalign(block, alignment, size);
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    size_t total = 0;
    // With a 64-bit size_t, 2^33 items of 2^31 bytes would wrap to 0 and yield a tiny block.
    if (__builtin_mul_overflow(count, size, &total))
    {
        LogMessage("Overflow in memory allocator.", 0, "", __LINE__, kLogError);
        return nullptr;
    }
    void* p = Malloc(total);
    if (p != nullptr)
        memset(p, 0, total);
    return p;
}

void LowLevelAllocator::SetRequestLimitForTests(size_t bytes)
{
    s_RequestLimit.store(bytes, std::memory_order_relaxed);
}
