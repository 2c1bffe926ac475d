#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>

// The system heap seen as a type: the allocators that sit directly on malloc take
// it as their template parameter.
struct LowLevelAllocator
{
    // Inline: they sit under every default-allocator block.
    static void* Malloc(size_t size) { return Refused(size) ? nullptr : malloc(size); }
    static void* Realloc(void* block, size_t size);
    // posix_memalign: 0 on success, else an error number and no block.
    static int PosixMemalign(void** block, size_t alignment, size_t size);
    // Ignores null.
    static void Free(void* block, size_t /*size*/ = 0)
    {
        if (block != nullptr)
            free(block);
    }
    // Zero-filled; a product that overflows is refused with "Overflow in memory allocator.".
    static void* Calloc(size_t count, size_t size);

    // For tests that need the system heap to run dry where the process limits
    // cannot do it (sanitizer builds): requests above the limit fail as if the
    // heap were exhausted. 0 lifts the limit.
    static void SetRequestLimitForTests(size_t bytes);

private:
    static bool Refused(size_t size)
    {
        const size_t limit = s_RequestLimit.load(std::memory_order_relaxed);
        return limit != 0 && size > limit;
    }

    static std::atomic<size_t> s_RequestLimit;
};
