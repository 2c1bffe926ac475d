#pragma once

// Native bodies of System.Object's and System.ValueType's internal calls.

#include <cstdint>

struct TarvicArray;
struct System_Object;
struct System_Type;

namespace tarvic::icalls::mscorlib::System
{
struct Object
{
    static System_Type* GetType(System_Object* self);
    static System_Object* MemberwiseClone(System_Object* self);
    // Derived from the object's address: objects never move.
    static int32_t InternalGetHashCode(System_Object* o);
};

struct ValueType
{
    // Compares the fields native code can compare; the others go to fields as
    // pairs (o1's value, that's value, ...) for managed code, with false.
    static bool InternalEquals(System_Object* o1, System_Object* that, TarvicArray** fields);
    // XORs the 32-bit and string fields; the others go boxed to fields (null
    // when there are none) for managed code to mix in.
    static int32_t InternalGetHashCode(System_Object* o, TarvicArray** fields);
};
} // namespace tarvic::icalls::mscorlib::System
