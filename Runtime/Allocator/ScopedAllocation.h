#pragma once

#include <alloca.h>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"

// A working buffer that lives until the end of the scope that takes it. Small
// buffers are carved from the caller's own stack frame (so the taking must be a
// macro); larger ones come from TempAlloc and are freed by the holder's destructor.
// An empty holder, or one whose buffer is on the stack, frees nothing.
class ScopedAllocation
{
public:
    // Buffers whose size plus alignment slack stays below this live on the stack.
    static constexpr size_t kStackLimit = 2000;

    ScopedAllocation() = default;
    ~ScopedAllocation() { FreeWithLabel(m_Pointer, m_Label); }
    ScopedAllocation(const ScopedAllocation&) = delete;
    ScopedAllocation& operator=(const ScopedAllocation&) = delete;

    // count * elementSize; an overflowing product becomes a size no allocation can
    // have, which the memory manager refuses.
    static size_t Bytes(size_t count, size_t elementSize)
    {
        size_t bytes;
        return __builtin_mul_overflow(count, elementSize, &bytes) ? SIZE_MAX : bytes;
    }
    static bool FitsOnStack(size_t bytes, size_t alignment)
    {
        return bytes != 0 && alignment != 0 && bytes <= SIZE_MAX - alignment && bytes + alignment - 1 < kStackLimit;
    }
    // The stack region for a buffer that fits: size plus alignment slack, rounded
    // up to a multiple of 16.
    static size_t StackRegionSize(size_t bytes, size_t alignment) { return (bytes + alignment - 1 + 15) & ~size_t(15); }

    // The buffer: null for 0 bytes, inside the stack region when one is given, else
    // from TempAlloc (recorded for the destructor).
    void* Take(size_t bytes, size_t alignment, void* stackRegion)
    {
        if (bytes == 0)
            return nullptr;
        if (alignment == 0)
            alignment = 1;
        if (stackRegion != nullptr)
            return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(stackRegion) + alignment - 1) &
                                           ~(static_cast<uintptr_t>(alignment) - 1));
        m_Pointer = MallocWithLabel(bytes, alignment, MemLabel::TempAlloc, kAllocateOptionsNone, __FILE__, __LINE__);
        m_Label = MemLabel::TempAlloc;
        return m_Pointer;
    }

    void* GetPointer() const { return m_Pointer; }
    MemoryLabel GetLabel() const { return m_Label; }

private:
    void* m_Pointer = nullptr;
    MemoryLabel m_Label = MemLabel::Default;
};

// Declares the holder beside `pointer` and points `pointer` at count elements of
// type, aligned to alignment, valid until the end of the enclosing scope.
#define KORVA_ALLOC_TEMP_ALIGNED(pointer, type, count, alignment)                                                                          \
    ScopedAllocation pointer##ScopedAllocation;                                                                                            \
    const size_t pointer##ScopedBytes = ScopedAllocation::Bytes(static_cast<size_t>(count), sizeof(type));                                 \
    const size_t pointer##ScopedAlignment = static_cast<size_t>(alignment);                                                                \
    pointer = static_cast<type*>(                                                                                                          \
        pointer##ScopedAllocation.Take(pointer##ScopedBytes, pointer##ScopedAlignment,                                                     \
                                       ScopedAllocation::FitsOnStack(pointer##ScopedBytes, pointer##ScopedAlignment)                       \
                                           ? alloca(ScopedAllocation::StackRegionSize(pointer##ScopedBytes, pointer##ScopedAlignment))     \
                                           : nullptr))

#define KORVA_ALLOC_TEMP(pointer, type, count) KORVA_ALLOC_TEMP_ALIGNED(pointer, type, count, alignof(type))
