#pragma once

#include <cstddef>

namespace tarvic::os
{
// The system heap, directly (the marshalling allocator uses it).
struct Memory
{
    // posix_memalign; null on failure.
    static void* AlignedAlloc(size_t size, size_t alignment);
    // realloc, and a fresh aligned block when the result is not aligned.
    static void* AlignedReAlloc(void* memory, size_t newSize, size_t alignment);
    static void AlignedFree(void* memory);
    static void* Malloc(size_t size);
    static void Free(void* memory);
};
} // namespace tarvic::os
