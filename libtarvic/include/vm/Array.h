#pragma once

// Managed arrays: vectors and arrays with bounds. Elements start 32 bytes from
// the array's address; an array with bounds keeps its bounds records after
// the elements, in the same block.

#include <cstddef>
#include <cstdint>

struct TarvicArray;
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

    static uint32_t GetLength(const TarvicArray* array);
    static uint32_t GetByteLength(const TarvicArray* array);
    static uint32_t GetElementSize(const TarvicClass* arrayClass);
    static uint8_t* GetFirstElementAddress(TarvicArray* array);
    static uint8_t* GetElementAddress(TarvicArray* array, size_t elementSize, size_t index);
};
} // namespace tarvic::vm
