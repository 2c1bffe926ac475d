#pragma once

#include <algorithm>

#include "Runtime/Allocator/DynamicArray.h"

// The audio code's object lists: small arrays of pointers, order kept.
template <class T> void AudioListRemove(dynamic_array<T*>& list, const T* item)
{
    // Shrinks only: a resize to a larger size would append null entries.
    const size_t kept = static_cast<size_t>(std::remove(list.begin(), list.end(), item) - list.begin());
    while (list.size() > kept)
        list.pop_back();
}

template <class T> bool AudioListContains(const dynamic_array<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}
