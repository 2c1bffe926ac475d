#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "Runtime/Allocator/MemoryLabel.h"

// Allocation options: only bit 0 has a meaning. With it a failed allocation
// returns null silently and a size overflow is a warning instead of an error.
enum AllocateOptions : uint32_t
{
    kAllocateOptionsNone = 0,
    kAllocateOptionsCanFail = 1,
};

// The engine's allocation entry points. File and line appear only in the
// out-of-memory report. Alignment is raised to a multiple of 16.
void* MallocWithLabel(size_t size, size_t alignment, MemoryLabel label, uint32_t options = kAllocateOptionsNone, const char* file = "", int line = 0);
void* ReallocWithLabel(void* pointer, size_t size, size_t alignment, MemoryLabel label, uint32_t options = kAllocateOptionsNone, const char* file = "", int line = 0);
// The label must be the one the block was allocated with.
void FreeWithLabel(void* pointer, MemoryLabel label);

// Storage for an object created under a label; construction happens at the call site.
void* NewWithLabel(size_t size, MemoryLabel label, size_t alignment, const char* file, int line);
// Releases a labelled object's storage after its destructor ran; never throws.
void DeleteWithLabel(void* pointer, MemoryLabel label) noexcept;

// Typed helpers over NewWithLabel / DeleteWithLabel.
template<class T, class... Args>
T* NewObjectWithLabel(MemoryLabel label, const char* file, int line, Args&&... args)
{
    void* storage = NewWithLabel(sizeof(T), label, alignof(T), file, line);
    if (storage == nullptr)
        return nullptr;
    return new (storage) T(std::forward<Args>(args)...);
}

template<class T>
void DeleteObjectWithLabel(T* object, MemoryLabel label) noexcept
{
    if (object == nullptr)
        return;
    object->~T();
    DeleteWithLabel(object, label);
}

#define KORVA_MALLOC(label, size) MallocWithLabel((size), 16, (label), kAllocateOptionsNone, __FILE__, __LINE__)
#define KORVA_MALLOC_ALIGNED(label, size, align) MallocWithLabel((size), (align), (label), kAllocateOptionsNone, __FILE__, __LINE__)
#define KORVA_REALLOC(label, pointer, size) ReallocWithLabel((pointer), (size), 16, (label), kAllocateOptionsNone, __FILE__, __LINE__)
#define KORVA_FREE(label, pointer) FreeWithLabel((pointer), (label))
#define KORVA_NEW(T, label, ...) NewObjectWithLabel<T>((label), __FILE__, __LINE__ __VA_OPT__(,) __VA_ARGS__)
#define KORVA_DELETE(object, label) DeleteObjectWithLabel((object), (label))
