/*
 * Appending doubles the block and removing closes the gap, so the remaining pointers keep their
 * order and stay packed in items[0] to items[count - 1].
 */
#pragma once

// A growable array of pointers in fixed collector memory, so what it lists
// stays alive. Not synchronised: its owner's lock guards it.

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "gc/GarbageCollector.h"

namespace tarvic::vm
{
template <typename T> struct FixedList
{
    T** items = nullptr;
    size_t count = 0;
    size_t capacity = 0;

    void Append(T* item)
    {
        if (count == capacity)
        {
            // Capacity runs 0, 8, 16, 32: the ninth Append moves eight pointers. The old block is
            // freed after the copy, so the objects stay listed throughout.
            const size_t grown = capacity == 0 ? 8 : capacity * 2;
            auto** larger = static_cast<T**>(gc::GarbageCollector::AllocateFixed(grown * sizeof(T*), 0));
            if (count != 0)
                std::memcpy(larger, items, count * sizeof(T*));
            if (items != nullptr)
                gc::GarbageCollector::FreeFixed(items);
            items = larger;
            capacity = grown;
        }
        items[count++] = item;
    }

    void RemoveAt(size_t index)
    {
        std::memmove(items + index, items + index + 1, (count - index - 1) * sizeof(T*));
        // The vacated slot is cleared, or its stale pointer would go on keeping an object alive.
        items[--count] = nullptr;
    }

    void RemoveFirst(T* item)
    {
        T** const end = items + count;
        T** const found = std::find(items, end, item);
        if (found != end)
            RemoveAt(size_t(found - items));
    }

    void Release()
    {
        if (items != nullptr)
            gc::GarbageCollector::FreeFixed(items);
        *this = FixedList();
    }
};
} // namespace tarvic::vm
