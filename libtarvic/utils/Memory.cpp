/*
 * Sends the runtime's allocations to the memory manager under one label. The functions of Memory
 * call through a constant table, and GetMemoryCallbacks hands out that same table, so a block
 * obtained one way can be released the other way. Requests are marked as allowed to fail, so a
 * null result reaches the caller and must be checked there.
 */
#include "utils/Memory.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
// The runtime's native memory lives under the label "Mono". Every request may
// fail: the callers know whether a null is fatal for them.
constexpr MemoryLabel kRuntimeLabel = MemLabel::Mono;
constexpr size_t kDefaultAlignment = 16;

void* LabelledMalloc(size_t size)
{
    return MallocWithLabel(size, kDefaultAlignment, kRuntimeLabel, kAllocateOptionsCanFail, __FILE__, __LINE__);
}

void* LabelledAlignedMalloc(size_t size, size_t alignment)
{
    return MallocWithLabel(size, alignment, kRuntimeLabel, kAllocateOptionsCanFail, __FILE__, __LINE__);
}

void LabelledFree(void* pointer)
{
    FreeWithLabel(pointer, kRuntimeLabel);
}

void* LabelledCalloc(size_t count, size_t size)
{
    // The division detects an overflowing product before it is formed; the zero test keeps the
    // divisor valid. A wrapped product would give a block far smaller than the caller asked for.
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    void* block = LabelledMalloc(count * size);
    if (block != nullptr)
        std::memset(block, 0, count * size);
    return block;
}

void* LabelledRealloc(void* pointer, size_t size)
{
    return ReallocWithLabel(pointer, size, kDefaultAlignment, kRuntimeLabel, kAllocateOptionsCanFail, __FILE__, __LINE__);
}

void* LabelledAlignedRealloc(void* pointer, size_t size, size_t alignment)
{
    return ReallocWithLabel(pointer, size, alignment, kRuntimeLabel, kAllocateOptionsCanFail, __FILE__, __LINE__);
}

// Plain and aligned blocks share one free function because the release needs only the pointer and
// the label. Being constinit, the table is ready before any dynamic initialiser allocates. The
// entries are positional and must follow the field order of the struct.
constinit const TarvicMemoryCallbacks s_MemoryCallbacks = {
    LabelledMalloc, LabelledAlignedMalloc, LabelledFree, LabelledFree, LabelledCalloc, LabelledRealloc, LabelledAlignedRealloc,
};
} // namespace

namespace tarvic::utils
{
const TarvicMemoryCallbacks& GetMemoryCallbacks()
{
    return s_MemoryCallbacks;
}

void* Memory::Malloc(size_t size)
{
    return s_MemoryCallbacks.malloc_func(size);
}

void* Memory::AlignedMalloc(size_t size, size_t alignment)
{
    return s_MemoryCallbacks.aligned_malloc_func(size, alignment);
}

void Memory::Free(void* pointer)
{
    s_MemoryCallbacks.free_func(pointer);
}

void Memory::AlignedFree(void* pointer)
{
    s_MemoryCallbacks.aligned_free_func(pointer);
}

void* Memory::Calloc(size_t count, size_t size)
{
    return s_MemoryCallbacks.calloc_func(count, size);
}

void* Memory::AlignedReAlloc(void* pointer, size_t size, size_t alignment)
{
    return s_MemoryCallbacks.aligned_realloc_func(pointer, size, alignment);
}
} // namespace tarvic::utils
