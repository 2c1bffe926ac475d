#pragma once

// Managed arrays: vectors and arrays with bounds. Elements start 32 bytes from
// the array's address; an array with bounds keeps its bounds records after
// the elements, in the same block.

#include <cstddef>
#include <cstdint>

#include "libtarvic/include/vm/ObjectHeader.h"

struct TarvicClass;

namespace tarvic::vm
{
class Array
{
public:
    // Byte sizes are computed in 64 bits: one beyond INT32_MAX raises
    // System.OutOfMemoryException, a negative length System.OverflowException.
    static TarvicArray* New(TarvicClass* elementClass, int32_t length);
    static TarvicArray* NewSpecific(TarvicClass* arrayClass, int32_t length);
    // lengths and lowerBounds (or null) have one entry per dimension.
    static TarvicArray* NewFull(TarvicClass* arrayClass, const uint32_t* lengths, const int32_t* lowerBounds);

    // Inline: converted code asks for every element access and bounds check.
    static uint32_t GetLength(const TarvicArray* array) { return uint32_t(array->maxLength); }
    static uint32_t GetByteLength(const TarvicArray* array);
    static uint32_t GetElementSize(const TarvicClass* arrayClass);
    static uint8_t* GetFirstElementAddress(TarvicArray* array) { return reinterpret_cast<uint8_t*>(array) + sizeof(TarvicArray); }
    static uint8_t* GetElementAddress(TarvicArray* array, size_t elementSize, size_t index)
    {
        return GetFirstElementAddress(array) + index * elementSize;
    }
};
} // namespace tarvic::vm
