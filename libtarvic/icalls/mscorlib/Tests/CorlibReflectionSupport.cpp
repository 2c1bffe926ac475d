/*
 * Builds the inputs of the reflection tests and reads back what the calls return. A global test
 * environment starts the runtime before the first test and stops it after the last, so the helpers
 * below must not run during static initialisation. A test finds a class by name, wraps its type
 * record in a type object for the call, then takes the returned array apart with the readers.
 */
#include "libtarvic/icalls/mscorlib/Tests/CorlibReflectionSupport.h"

#include "libtarvic/icalls/mscorlib/Tests/CorlibRuntime.h"

#include <gtest/gtest.h>

#include "cmake/TestMain/TestEnvironment.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/String.h"

namespace tarvic::icalls::mscorlib::testing
{
namespace
{
class CorlibRuntime : public ::testing::Environment
{
public:
    void SetUp() override { ::tarvic::icalls::testing::StartCorlibRuntime(); }
    void TearDown() override { ::tarvic::icalls::testing::StopCorlibRuntime(); }
};

[[maybe_unused]] ::testing::Environment* const s_Runtime = KORVA_TEST_ENVIRONMENT(new CorlibRuntime());
} // namespace

// A missing class is recorded as a non-fatal failure and null still comes back, so the caller
// continues with a null pointer.
TarvicClass* SubjectClass(const char* name)
{
    const vm::TarvicAssemblyDefinition* assembly = vm::Assembly::Load("Corlib");
    TarvicClass* klass = vm::Image::ClassFromName(vm::Assembly::GetImage(assembly), "Corlib.Reflection", name);
    EXPECT_NE(nullptr, klass) << name;
    return klass;
}

TarvicClass* CoreLibraryClass(const char* namespaze, const char* name)
{
    TarvicClass* klass = vm::Class::FromName(vm::Image::GetCorlib(), namespaze, name);
    EXPECT_NE(nullptr, klass) << namespaze << "." << name;
    return klass;
}

System_MonoType* TypeObject(const TarvicClass* klass)
{
    return TypeObject(klass->byvalType);
}

System_MonoType* TypeObject(const TarvicType* type)
{
    return reinterpret_cast<System_MonoType*>(vm::Reflection::GetTypeObject(type));
}

// Null stays null, so a test can pass a missing name as well as an empty one.
System_String* ManagedString(const char* text)
{
    return text == nullptr ? nullptr : reinterpret_cast<System_String*>(vm::String::New(text));
}

// Narrows each UTF-16 unit to one char, so just ASCII text survives unchanged; null reads as "".
std::string Text(const void* managedString)
{
    const auto* string = static_cast<const TarvicString*>(managedString);
    std::string text;
    for (int32_t i = 0; string != nullptr && i < string->length; ++i)
        text += char(string->chars[i]);
    return text;
}

std::string ClassName(const TarvicObject* object)
{
    return std::string(object->klass->namespaze) + "." + object->klass->name;
}

// Indexes the elements as object pointers with no bounds check: the array must hold references and
// index must be below Length(array).
TarvicObject* Element(TarvicArray* array, uint32_t index)
{
    return reinterpret_cast<TarvicObject**>(vm::Array::GetFirstElementAddress(array))[index];
}

uint32_t Length(const TarvicArray* array)
{
    return vm::Array::GetLength(array);
}

TarvicClass* ElementClass(const TarvicArray* array)
{
    return array->obj.klass->elementClass;
}
} // namespace tarvic::icalls::mscorlib::testing
