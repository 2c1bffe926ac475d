#pragma once

#include <algorithm>

#include "Runtime/Allocator/DynamicArray.h"

// The audio code's object lists: small arrays of pointers, order kept.
template <class T> void AudioListRemove(dynamic_array<T*>& list, const T* item)
{
    list.resize(static_cast<size_t>(std::remove(list.begin(), list.end(), item) - list.begin()));
}

template <class T> bool AudioListContains(const dynamic_array<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}
