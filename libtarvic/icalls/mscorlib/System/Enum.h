#pragma once

// System.Enum's helpers, which read an enum value through its underlying
// integer type.

#include <cstdint>

struct TarvicArray;
struct TarvicObject;

namespace tarvic::icalls::mscorlib::System
{
// The fields of System.MonoEnumInfo, in order.
struct MonoEnumInfo
{
    TarvicObject* utype;
    TarvicArray* values;
    TarvicArray* names;
};

struct Enum
{
    // A boxed copy of the value as its underlying type; null for null.
    static TarvicObject* GetValue(TarvicObject* self);
    static int32_t CompareValueTo(TarvicObject* self, TarvicObject* other);
    static int32_t GetHashCodeOfValue(TarvicObject* self);
    // The integer value (an enum value read through its own underlying type)
    // cut to the enum type's underlying width.
    static TarvicObject* ToObject(TarvicObject* enumType, TarvicObject* value);
    static TarvicObject* GetUnderlyingType(TarvicObject* enumType);
    static void GetEnumInfo(TarvicObject* enumType, MonoEnumInfo* info);
};
} // namespace tarvic::icalls::mscorlib::System
