#pragma once

// Native bodies of System.Array's and System.Buffer's internal calls. Each
// takes the array first; failures are raised as managed exceptions.

#include <cstdint>

struct TarvicArray;
struct TarvicObject;

namespace tarvic::icalls::mscorlib::System
{
struct Array
{
    static int32_t GetRank(TarvicArray* array);
    static int32_t GetLength(TarvicArray* array, int32_t dimension);
    static int32_t GetLowerBound(TarvicArray* array, int32_t dimension);
    static TarvicObject* GetValue(TarvicArray* array, TarvicArray* indices);
    static TarvicObject* GetValueImpl(TarvicArray* array, int32_t position);
    static void SetValue(TarvicArray* array, TarvicObject* value, TarvicArray* indices);
    static void SetValueImpl(TarvicArray* array, TarvicObject* value, int32_t position);
    static void ClearInternal(TarvicArray* array, int32_t first, int32_t count);
    static TarvicArray* Clone(TarvicArray* array);
    // An array of the element type a System.Type holds, one dimension per
    // length; lower bounds may be null.
    static TarvicArray* CreateArrayOfType(TarvicObject* type, TarvicArray* lengths, TarvicArray* lowerBounds);
    static bool CopyInternal(TarvicArray* source, int32_t sourcePosition, TarvicArray* destination, int32_t destinationPosition,
                             int32_t count);
};

struct Buffer
{
    static bool BlockCopyInternal(TarvicArray* source, int32_t sourceOffset, TarvicArray* destination, int32_t destinationOffset,
                                  int32_t count);
    static int32_t ByteLengthInternal(TarvicArray* array);
};
} // namespace tarvic::icalls::mscorlib::System
