#pragma once

// The runtime started once over the Corlib assembly, and readers of the
// reflection objects the calls under test return.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "libtarvic/vm/Tests/RuntimeStandIns.h"

struct TarvicArray;
struct TarvicClass;
struct TarvicObject;
struct TarvicType;
struct System_String;
struct System_Type;
struct System_MonoType;

namespace tarvic::icalls::mscorlib::testing
{
using vm::testing::Raised;

// "Namespace.Name" of an object's class.
std::string ClassName(const TarvicObject* object);

// A class of namespace Corlib.Reflection of the Corlib assembly, and a class
// of the core library.
TarvicClass* SubjectClass(const char* name);
TarvicClass* CoreLibraryClass(const char* namespaze, const char* name);

System_MonoType* TypeObject(const TarvicClass* klass);
System_MonoType* TypeObject(const TarvicType* type);
System_String* ManagedString(const char* text);
std::string Text(const void* managedString);

TarvicObject* Element(TarvicArray* array, uint32_t index);
uint32_t Length(const TarvicArray* array);
TarvicClass* ElementClass(const TarvicArray* array);

template <typename T> T At(const void* object, size_t offset)
{
    T value{};
    std::memcpy(&value, static_cast<const uint8_t*>(object) + offset, sizeof(value));
    return value;
}

// The record of each reflection object of an array (at the offset of its
// kind: 16 for methods, 24 for fields and properties).
template <typename Record> std::vector<const Record*> Records(TarvicArray* objects, size_t offset)
{
    std::vector<const Record*> records;
    for (uint32_t i = 0; i < Length(objects); ++i)
        records.push_back(At<const Record*>(Element(objects, i), offset));
    return records;
}
} // namespace tarvic::icalls::mscorlib::testing
