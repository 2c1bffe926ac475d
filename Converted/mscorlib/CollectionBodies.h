#pragma once

// The small bodies of List<T> and Stack<T>, inline so that converted code of
// another unit calls them as a few loads and stores, as it reads fields. The
// methods' own code (Collections.cpp) is made of the same functions. E is the
// element as the instance stores it (System_Object* for the code every
// reference-type argument shares); the list and stack records are the
// generated layouts, with items/array, size and version.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "libtarvic/include/vm/Array.h"

struct TarvicArray;

namespace corelib
{
template <typename E> E* Items(TarvicArray* array)
{
    return reinterpret_cast<E*>(tarvic::vm::Array::GetFirstElementAddress(array));
}

// Raises System.InvalidOperationException("Stack empty.").
[[noreturn]] void RaiseStackEmpty();

// List<T>.Clear: the items are cleared so that the collector does not keep
// them alive, and enumerators see the change.
template <typename E, typename L> void ListClear(L* self)
{
    if (self->size > 0)
        std::memset(static_cast<void*>(Items<E>(self->items)), 0, sizeof(E) * size_t(self->size));
    self->size = 0;
    ++self->version;
}

template <typename E, typename S> E StackPeek(const S* self)
{
    if (self->size == 0)
        RaiseStackEmpty();
    return Items<E>(self->array)[self->size - 1];
}

// Stack<T>.Pop: the slot is cleared, so that the stack keeps no reference
// for the collector.
template <typename E, typename S> E StackPop(S* self)
{
    if (self->size == 0)
        RaiseStackEmpty();
    // The new size is at least 0: as unsigned it indexes without a widening.
    const uint32_t top = uint32_t(--self->size);
    E* items = Items<E>(self->array);
    E element = items[top];
    items[top] = E{};
    ++self->version;
    return element;
}

// Stack<T>.Push when the array has room; false (nothing changed) when it
// must grow, which the method's own code does. The collector scans arrays as
// they are and needs no barrier on a slot's store.
template <typename E, typename S> bool StackPushInPlace(S* self, E item)
{
    if (self->array == nullptr || uint32_t(self->size) >= tarvic::vm::Array::GetLength(self->array))
        return false;
    Items<E>(self->array)[self->size++] = item;
    ++self->version;
    return true;
}
} // namespace corelib
