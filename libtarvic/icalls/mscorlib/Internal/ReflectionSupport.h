#pragma once

// What the reflection internal calls share: records behind reflection
// objects, managed strings and arrays from native values, and the type a
// parsed type name names.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "libtarvic/icalls/mscorlib/Internal/LayoutCasts.h"

struct TarvicArray;
struct TarvicClass;
struct TarvicImage;
struct TarvicObject;
struct TarvicString;
struct TarvicType;

namespace tarvic::vm
{
struct TypeNameParseInfo;
}

namespace tarvic::icalls::mscorlib::detail
{
template <typename T> T ReadField(const void* object, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(object) + offset, sizeof(T));
    return value;
}

template <typename T> void WriteField(void* object, size_t offset, T value)
{
    std::memcpy(static_cast<uint8_t*>(object) + offset, &value, sizeof(T));
}

// The type record of a System.Type object (offset 16).
inline const TarvicType* TypeOf(const void* typeObject)
{
    return ReadField<const TarvicType*>(typeObject, 16);
}

TarvicClass* ClassOfTypeObject(const void* typeObject);
// The type object of a class's by-value type.
TarvicObject* TypeObjectOf(const TarvicClass* klass);

std::string ToUtf8(const TarvicString* text);

// A new array of the element class holding the objects in order.
TarvicArray* ObjectArray(TarvicClass* elementClass, const std::vector<TarvicObject*>& objects);

// A core-library class looked up by name once.
TarvicClass* CoreClass(const char* namespaze, const char* name);

// The first matching type of the image (nested names case-sensitive), or null.
TarvicClass* ClassFromParseInfo(const TarvicImage* image, const vm::TypeNameParseInfo& info, bool ignoreCase);
// The type the parsed name names with its generic arguments and modifiers
// applied, searched in the named assembly, else in the image of the calling
// managed method and then in the core library. With throwOnError a missing
// assembly or type raises System.TypeLoadException; a wrong argument count
// raises System.ArgumentException whatever the flag.
const TarvicType* TypeFromParseInfo(const vm::TypeNameParseInfo& info, bool throwOnError, bool ignoreCase);
// The class with the parsed generic arguments and modifiers applied (after it
// is initialised); null when they cannot be.
const TarvicType* ApplyTypeArgumentsAndModifiers(TarvicClass* klass, const vm::TypeNameParseInfo& info, bool throwOnError, bool ignoreCase);
} // namespace tarvic::icalls::mscorlib::detail

namespace tarvic::icalls::mscorlib::detail
{
// "file://<directory of the executable>/<assembly name>.dll", every '\' of
// the directory turned into '/'.
std::string FormatCodeBase(const std::string& executablePath, const char* assemblyName);
} // namespace tarvic::icalls::mscorlib::detail
