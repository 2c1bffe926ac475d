#pragma once

#include <cstddef>
#include <limits>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"

// The allocator the object model hands to its dense hash maps: the hash library
// wants the full classic allocator typedefs, which the engine's stl_allocator
// does not spell out. Buckets are served under one memory label, aligned to 16.
template <class T, MemoryLabel Label> class LabelledHashAllocator
{
public:
    using value_type = T;
    using pointer = T*;
    using const_pointer = const T*;
    using reference = T&;
    using const_reference = const T&;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;

    template <class U> struct rebind
    {
        using other = LabelledHashAllocator<U, Label>;
    };

    LabelledHashAllocator() noexcept = default;
    template <class U> LabelledHashAllocator(const LabelledHashAllocator<U, Label>&) noexcept {}

    pointer allocate(size_type count)
    {
        if (count > max_size())
            throw std::bad_alloc();
        void* p = MallocWithLabel(count * sizeof(T), 16, Label, kAllocateOptionsNone, __FILE__, __LINE__);
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<pointer>(p);
    }
    void deallocate(pointer p, size_type) noexcept { FreeWithLabel(p, Label); }
    size_type max_size() const noexcept { return std::numeric_limits<size_type>::max() / sizeof(T); }

    template <class U> bool operator==(const LabelledHashAllocator<U, Label>&) const noexcept { return true; }
    template <class U> bool operator!=(const LabelledHashAllocator<U, Label>&) const noexcept { return false; }
};
