#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

// The type name a JSON read gives each node it visits: the key under which old
// member names are looked up. Numbers and strings use the serialized type names,
// arrays "vector", references "PPtr<$>"; a class its GetTypeString unless
// JsonTypeName is specialized for it (the engine values, Runtime/JSON/JsonValueForms.h).
template <class T> struct JsonTypeName
{
    static const char* Get() { return SerializeTraits<T>::GetTypeString(); }
};

namespace JsonDetail
{
template <class T> struct IsString : std::false_type
{
};
template <class Traits, class Allocator> struct IsString<std::basic_string<char, Traits, Allocator>> : std::true_type
{
};

template <class T> struct IsArray : std::false_type
{
};
template <class T> struct IsArray<dynamic_array<T>> : std::true_type
{
};
template <class T, class Allocator> struct IsArray<std::vector<T, Allocator>> : std::true_type
{
    static_assert(!std::is_same_v<T, bool>, "vector<bool> has no element storage to transfer");
};

template <class T> struct IsDynamicArray : std::false_type
{
};
template <class T> struct IsDynamicArray<dynamic_array<T>> : std::true_type
{
};

template <class T> struct IsPPtr : std::false_type
{
};
template <class T> struct IsPPtr<PPtr<T>> : std::true_type
{
};

template <class T> constexpr bool kIsNumber = std::is_arithmetic_v<T>;

template <class T> const char* TypeNameOf()
{
    if constexpr (kIsNumber<T>)
        return SerializeDetail::BasicTypeName<T>::Get();
    else if constexpr (IsString<T>::value)
        return "string";
    else if constexpr (IsArray<T>::value)
        return "vector";
    else if constexpr (IsPPtr<T>::value)
        return "PPtr<$>";
    else
        return JsonTypeName<T>::Get();
}
} // namespace JsonDetail
