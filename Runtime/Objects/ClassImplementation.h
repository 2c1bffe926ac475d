#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/Objects/ClassRecord.h"
#include "Runtime/Objects/ObjectFactory.h"

// What a higher layer supplies for a class of the registration list whose real
// code lives above the object model: how to make it, its size, its static record
// and its class callbacks. The list keeps the class ID, name, namespace, base,
// flags and which callbacks are registered.
struct ClassImplementation
{
    ObjectFactory factory = nullptr;
    int32_t size = -1;
    ClassRecord* staticRecord = nullptr;
    // The record of the class's C++ base. Registration checks it against the
    // class registered under the list's base, because the type test and every
    // static_cast after it rely on the two trees being the same.
    const ClassRecord* nativeBase = nullptr;
    ClassCallbacks callbacks;
};

// The implementation of an Object class T; callbacks are the ones its list entry
// registers, no more and no fewer. A class that only its subclasses construct
// (abstract in C++ or without a public (label, mode) constructor) makes nothing.
template <class T> ClassImplementation MakeClassImplementation(const ClassCallbacks& callbacks = {})
{
    static_assert(std::is_base_of_v<Object, T>, "only Object classes are registered");
    ClassImplementation implementation;
    if constexpr (std::is_abstract_v<T> || !std::is_constructible_v<T, MemoryLabel, ObjectCreationMode>)
        implementation.factory = &ProduceAbstractObject;
    else
        implementation.factory = &ProduceObject<T>;
    implementation.size = static_cast<int32_t>(sizeof(T));
    implementation.staticRecord = &T::s_ClassRecord;
    implementation.nativeBase = &T::Super::GetClassRecordStatic();
    implementation.callbacks = callbacks;
    return implementation;
}
