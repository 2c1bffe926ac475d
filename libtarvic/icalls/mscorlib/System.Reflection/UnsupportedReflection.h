/*
 * Declares the three calls as static functions that take the managed object as an explicit first
 * argument. The managed types are only forward-declared, which is enough because nothing but
 * pointers to them crosses this interface.
 */
#pragma once

// The reflection internal calls the runtime does not support.

#include <cstdint>

struct TarvicArray;
struct System_Reflection_MonoGenericCMethod;
struct System_Reflection_MonoGenericMethod;
struct System_Reflection_MonoProperty;
struct System_Type;

namespace tarvic::icalls::mscorlib::System::Reflection
{
struct MonoGenericCMethod
{
    static System_Type* get_ReflectedType(System_Reflection_MonoGenericCMethod* self);
};

struct MonoGenericMethod
{
    static System_Type* get_ReflectedType(System_Reflection_MonoGenericMethod* self);
};

struct MonoPropertyInfo
{
    static TarvicArray* GetTypeModifiers(System_Reflection_MonoProperty* prop, bool optional);
};
} // namespace tarvic::icalls::mscorlib::System::Reflection
