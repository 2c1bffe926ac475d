#pragma once

#include <cstddef>

// The process-wide allocation callbacks through which the runtime takes its own
// native memory. The record is initialised statically and routes every call to
// the engine's memory manager under the label "Mono"; a failed allocation gives
// null (the callers decide whether that is fatal).
struct TarvicMemoryCallbacks
{
    void* (*malloc_func)(size_t size);
    void* (*aligned_malloc_func)(size_t size, size_t alignment);
    void (*free_func)(void* pointer);
    void (*aligned_free_func)(void* pointer);
    void* (*calloc_func)(size_t count, size_t size);
    void* (*realloc_func)(void* pointer, size_t size);
    void* (*aligned_realloc_func)(void* pointer, size_t size, size_t alignment);
};

namespace tarvic::utils
{
// The record every operation below goes through.
const TarvicMemoryCallbacks& GetMemoryCallbacks();

// Each calls the matching callback and returns its result unchanged.
struct Memory
{
    static void* Malloc(size_t size);
    static void* AlignedMalloc(size_t size, size_t alignment);
    static void Free(void* pointer);
    static void AlignedFree(void* pointer);
    static void* Calloc(size_t count, size_t size);
    static void* AlignedReAlloc(void* pointer, size_t size, size_t alignment);
};
} // namespace tarvic::utils
