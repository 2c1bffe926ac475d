#include "Runtime/JSON/JsonNode.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
constexpr size_t kJsonBlockAlignment = 16;
}

// The library asks for zero bytes for empty arrays and strings and expects null.
void* JsonAllocator::Malloc(size_t size)
{
    if (size == 0)
        return nullptr;
    return MallocWithLabel(size, kJsonBlockAlignment, MemLabel::TempAlloc, kAllocateOptionsNone, __FILE__, __LINE__);
}

void* JsonAllocator::Realloc(void* block, size_t, size_t newSize)
{
    if (newSize == 0)
    {
        Free(block);
        return nullptr;
    }
    return ReallocWithLabel(block, newSize, kJsonBlockAlignment, MemLabel::TempAlloc, kAllocateOptionsNone, __FILE__, __LINE__);
}

void JsonAllocator::Free(void* block)
{
    if (block != nullptr)
        FreeWithLabel(block, MemLabel::TempAlloc);
}
