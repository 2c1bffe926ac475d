#pragma once

// System.Enum's helpers, which read an enum value through its underlying
// integer type.

#include <cstdint>

struct TarvicArray;
struct TarvicObject;
struct System_Enum;
struct System_MonoEnumInfo;
struct System_Object;
struct System_Type;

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
    static System_Object* GetValue(System_Enum* self);
    static int32_t CompareValueTo(System_Enum* self, System_Object* other);
    static int32_t GetHashCodeOfValue(System_Enum* self);
    // The integer value (an enum value read through its own underlying type)
    // cut to the enum type's underlying width.
    static System_Object* ToObject(System_Type* enumType, System_Object* value);
    static System_Type* GetUnderlyingType(System_Type* enumType);
    // info has the layout of MonoEnumInfo.
    static void GetEnumInfo(System_Type* enumType, System_MonoEnumInfo* info);
};
} // namespace tarvic::icalls::mscorlib::System
