// Placeholder entry points over the system heap until the memory manager lands.
#include "Runtime/Allocator/MemoryManager.h"

#include <cstdlib>
#include <cstring>

void* MallocWithLabel(size_t size, size_t alignment, MemoryLabel, uint32_t, const char*, int)
{
    // Rounds up to a multiple of 16: 1 gives 16 and 24 gives 32. A result that is no power of two,
    // such as 48, makes posix_memalign fail, so the caller gets null.
    alignment = ((alignment - 1) | 15) + 1;
    void* p = nullptr;
    // A zero size becomes one byte, so a successful call yields a real block to free.
    if (posix_memalign(&p, alignment, size ? size : 1) != 0)
        return nullptr;
    return p;
}

void* ReallocWithLabel(void* pointer, size_t size, size_t alignment, MemoryLabel label, uint32_t options, const char* file, int line)
{
    if (pointer == nullptr)
        return MallocWithLabel(size, alignment, label, options, file, line);
    // Null here means the block was released, not that the allocation failed.
    if (size == 0)
    {
        free(pointer);
        return nullptr;
    }
    return realloc(pointer, size);
}

void FreeWithLabel(void* pointer, MemoryLabel) { free(pointer); }
void* NewWithLabel(size_t size, MemoryLabel label, size_t alignment, const char* file, int line) { return MallocWithLabel(size, alignment, label, 0, file, line); }
void DeleteWithLabel(void* pointer, MemoryLabel) noexcept { free(pointer); }
