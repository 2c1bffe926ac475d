#pragma once

#include <algorithm>
#include <new>
#include <type_traits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Objects/Object.h"

// The factory of a concrete class: its storage under the given label, then its
// constructor. Null when the memory could not be had (already reported).
template <class T> Object* ProduceObject(MemoryLabel label, ObjectCreationMode mode)
{
    static_assert(std::is_base_of_v<Object, T>, "only Object classes are produced");
    void* storage = MallocWithLabel(sizeof(T), std::max<size_t>(alignof(T), 16), label, kAllocateOptionsNone, __FILE__, __LINE__);
    if (storage == nullptr)
        return nullptr;
    return new (storage) T(label, mode);
}

// The factory of an abstract class: it produces nothing.
inline Object* ProduceAbstractObject(MemoryLabel, ObjectCreationMode)
{
    return nullptr;
}
