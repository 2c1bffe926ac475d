#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Allocator/MemoryManager.h"

// A temporary array of trivial elements for one cloning step: on the stack while
// its bytes plus the alignment slack stay below 2000 (up to 249 pointers or 499
// 32-bit indices), else from "TempAlloc". Elements are left uninitialised.
template <class T> class ScratchArray
{
    static_assert(std::is_trivial_v<T>, "scratch elements are never constructed");

public:
    static constexpr size_t kStackBytes = 2000;

    explicit ScratchArray(size_t count) : m_Data(nullptr), m_OnHeap(false)
    {
        if (count <= kStackBytes && count * sizeof(T) + alignof(T) - 1 < kStackBytes)
            m_Data = reinterpret_cast<T*>(m_Stack);
        else
        {
            m_Data = static_cast<T*>(
                MallocWithLabel(count * sizeof(T), alignof(T), MemLabel::TempAlloc, kAllocateOptionsNone, __FILE__, __LINE__));
            m_OnHeap = true;
        }
    }
    ~ScratchArray()
    {
        if (m_OnHeap && m_Data != nullptr)
            FreeWithLabel(m_Data, MemLabel::TempAlloc);
    }
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;

    // Null when the heap block could not be had (already reported).
    T* data() const { return m_Data; }
    T& operator[](size_t index) const { return m_Data[index]; }
    bool IsOnHeap() const { return m_OnHeap; }

private:
    alignas(T) unsigned char m_Stack[kStackBytes];
    T* m_Data;
    bool m_OnHeap;
};
