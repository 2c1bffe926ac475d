#pragma once

#include <cstdint>

#include "Runtime/BlobWrite/OffsetPtr.h"

namespace vorbelt
{
// A signed 64-bit distance from the field to its target, 0 for null, so a blob
// stays valid when copied or moved as a whole. The blob writer's offset pointer
// is that record on the 64-bit platforms this runtime runs on.
template <class T> using BlobPtr = OffsetPtr<T>;
static_assert(sizeof(BlobPtr<float>) == 8, "a blob pointer is a signed 64-bit distance");

// A 32-bit count, then at the next 8-byte boundary the pointer to the first
// element; an empty array has count 0 and a null pointer.
template <class T> struct BlobArray
{
    uint32_t m_Count = 0;
    BlobPtr<T> m_Data;

    T* begin() const { return m_Data.Get(); }
    T* end() const { return m_Data.Get() + m_Count; }
    T& operator[](uint32_t index) const { return m_Data.Get()[index]; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Count, "m_Count");
        transfer.TransferBlobArray(m_Data, m_Count, "m_Data");
    }
};
static_assert(sizeof(BlobArray<float>) == 16, "a blob array is a count and a pointer");
} // namespace vorbelt
