/*
 * Lets standard containers draw memory from the memory manager under a label fixed at compile
 * time, throwing where the manager returns null.
 */
#pragma once

#include <cstddef>
#include <limits>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"

// A standard-library allocator that serves its containers under one memory label.
template <class T, MemoryLabel Label> class stl_allocator
{
public:
    using value_type = T;

    // Needed because Label is not a type parameter, so the standard library cannot derive the
    // rebound allocator itself.
    template <class U> struct rebind
    {
        using other = stl_allocator<U, Label>;
    };

    stl_allocator() noexcept = default;
    template <class U> stl_allocator(const stl_allocator<U, Label>&) noexcept {}

    T* allocate(std::size_t count)
    {
        // Keeps the product from wrapping: with an 8-byte T, counts from 2^61 up throw.
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_alloc();
        void* p = MallocWithLabel(count * sizeof(T), alignof(T), Label, kAllocateOptionsNone, "STL", 0);
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }

    void deallocate(T* pointer, std::size_t) noexcept { FreeWithLabel(pointer, Label); }

    // There is no state, so one instance may free what another took.
    template <class U> bool operator==(const stl_allocator<U, Label>&) const noexcept { return true; }
    template <class U> bool operator!=(const stl_allocator<U, Label>&) const noexcept { return false; }
};
