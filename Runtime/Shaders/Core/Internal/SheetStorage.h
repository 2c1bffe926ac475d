#pragma once

#include <utility>

#include "Runtime/Allocator/DynamicArray.h"

// A borrowed array is copied into storage of its own before it is written.
template <class T> inline void OwnSheetArray(dynamic_array<T>& array, MemoryLabel label)
{
    if (array.owns_data())
        return;
    dynamic_array<T> owned(label);
    owned.assign(array.begin(), array.end());
    array = std::move(owned);
}
