#pragma once

#include <cstddef>

// The system heap seen as a type: the allocators that sit directly on malloc take
// it as their template parameter.
struct LowLevelAllocator
{
    static void* Malloc(size_t size);
    static void* Realloc(void* block, size_t size);
    // posix_memalign: 0 on success, else an error number and no block.
    static int PosixMemalign(void** block, size_t alignment, size_t size);
    // Ignores null.
    static void Free(void* block, size_t size = 0);
    // Zero-filled; a product that overflows is refused with "Overflow in memory allocator.".
    static void* Calloc(size_t count, size_t size);

    // For tests that need the system heap to run dry where the process limits
    // cannot do it (sanitizer builds): requests above the limit fail as if the
    // heap were exhausted. 0 lifts the limit.
    static void SetRequestLimitForTests(size_t bytes);
};
