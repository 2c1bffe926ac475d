#pragma once

// Every allocation of the kit goes through the callbacks given to
// Memory_Initialize (malloc and free until then), tagged with its type.

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "Platform/FMOD/FMOD.h"

namespace FMOD::Kit
{
void* Allocate(size_t size, FMOD_MEMORY_TYPE type);
void Free(void* pointer, FMOD_MEMORY_TYPE type);

template <class T, class... Args> T* New(FMOD_MEMORY_TYPE type, Args&&... args)
{
    void* memory = Allocate(sizeof(T), type);
    if (!memory)
        return nullptr;
    return new (memory) T(std::forward<Args>(args)...);
}

template <class T> void Delete(T* object, FMOD_MEMORY_TYPE type)
{
    if (!object)
        return;
    object->~T();
    Free(object, type);
}

template <class T, FMOD_MEMORY_TYPE Type = FMOD_MEMORY_NORMAL> struct Allocator
{
    using value_type = T;
    template <class U> struct rebind
    {
        using other = Allocator<U, Type>;
    };
    Allocator() = default;
    template <class U> Allocator(const Allocator<U, Type>&) noexcept {}
    T* allocate(size_t count)
    {
        void* memory = Allocate(count * sizeof(T), Type);
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* pointer, size_t) noexcept { Free(pointer, Type); }
    // Growing a buffer leaves plain values unset: every buffer is written
    // before it is read, and zeroing a decoded sound would cost a pass over it.
    template <class U> void construct(U* pointer) noexcept(noexcept(U())) { ::new (static_cast<void*>(pointer)) U; }
    template <class U, class... Args> void construct(U* pointer, Args&&... args)
    {
        ::new (static_cast<void*>(pointer)) U(std::forward<Args>(args)...);
    }
    template <class U> bool operator==(const Allocator<U, Type>&) const noexcept { return true; }
};

template <class T, FMOD_MEMORY_TYPE Type = FMOD_MEMORY_NORMAL> using Vector = std::vector<T, Allocator<T, Type>>;
} // namespace FMOD::Kit
