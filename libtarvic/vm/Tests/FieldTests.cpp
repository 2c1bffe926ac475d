// Field values over the Mini program on the collector: the typed copy by
// field type, static and literal reads, boxed reads, enum value tables,
// Nullable instances' element class and generic-parameter containers.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Field.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Method.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;

TarvicClass* FieldsMiniClass(const char* name)
{
    TarvicClass* klass = Image::ClassFromName(Assembly::GetImage(Assembly::Load("Mini")), "Mini", name);
    EXPECT_NE(nullptr, klass) << name;
    return klass;
}

TarvicFieldInfo* FieldOf(const char* className, const char* fieldName)
{
    TarvicFieldInfo* field = Class::GetFieldFromName(FieldsMiniClass(className), fieldName);
    EXPECT_NE(nullptr, field) << className << "::" << fieldName;
    return field;
}

std::string Utf8Of(const TarvicString* string)
{
    const char16_t* chars = String::GetChars(string);
    return std::string(chars, chars + String::GetLength(string));
}

TEST(Fields, EnumTablesListNamedValuesInDeclarationOrder)
{
    const struct
    {
        const char* enumName;
        std::vector<std::string> names;
        std::vector<int64_t> values;
    } cases[] = {{"Color", {"Red", "Green", "Blue"}, {0, 5, 6}}, {"Mode", {"Off", "On"}, {1, 2}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.enumName);
        TarvicClass* enumClass = FieldsMiniClass(c.enumName);
        TarvicArray* values = nullptr;
        TarvicArray* names = nullptr;
        ASSERT_TRUE(Enum::GetEnumValuesAndNames(enumClass, &values, &names));
        ASSERT_EQ(c.names.size(), Array::GetLength(names));
        ASSERT_EQ(c.values.size(), Array::GetLength(values));
        TarvicClass* valuesClass = Object::GetClass(reinterpret_cast<TarvicObject*>(values));
        EXPECT_EQ(enumClass, Class::GetElementClass(valuesClass));
        const uint32_t elementSize = Array::GetElementSize(valuesClass);
        for (size_t i = 0; i < c.names.size(); ++i)
        {
            auto* name = *reinterpret_cast<TarvicString**>(Array::GetElementAddress(names, sizeof(void*), i));
            EXPECT_EQ(c.names[i], Utf8Of(name));
            int64_t value = 0;
            std::memcpy(&value, Array::GetElementAddress(values, elementSize, i), elementSize);
            EXPECT_EQ(c.values[i], value);
        }
    }
}

TEST(Fields, NullableInstancesUseTheirArgumentAsElementAndCastClass)
{
    TarvicClass* nullable = Class::FromType(FieldOf("Counter", "Maybe")->type);
    ASSERT_NE(nullptr, nullable);
    EXPECT_EQ(g_CoreClasses.int32Class, Class::GetElementClass(nullable));
    EXPECT_EQ(g_CoreClasses.int32Class, nullable->castClass);
}

TEST(Fields, TypedCopyMovesWholeValuesByFieldType)
{
    // Destinations start as 0xEE so that bytes written beyond the value show.
    const struct
    {
        const char* className;
        const char* fieldName;
        size_t size;
    } cases[] = {
        {"Handle", "Raw", 8},       // a native integer: all 8 bytes
        {"Handle", "Tag", 4},       // int
        {"Counter", "Maybe", 8},    // Nullable<int>: the instance's size, value and flag
        {"Calc+Nested", "Shade", 1} // an enum: its underlying byte
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fieldName);
        TarvicClass* owner = nullptr;
        if (std::strcmp(c.className, "Calc+Nested") == 0)
        {
            void* iterator = nullptr;
            owner = Class::GetNestedTypes(FieldsMiniClass("Calc"), &iterator);
        }
        else
            owner = FieldsMiniClass(c.className);
        ASSERT_NE(nullptr, owner);
        const TarvicFieldInfo* field = Class::GetFieldFromName(owner, c.fieldName);
        ASSERT_NE(nullptr, field);
        if (std::strcmp(c.fieldName, "Raw") == 0)
        {
            EXPECT_EQ(TarvicTypeEnum::I, field->type->type);
        }
        TarvicObject* object = Object::New(owner);

        std::vector<uint8_t> value(c.size);
        for (size_t i = 0; i < c.size; ++i)
            value[i] = uint8_t(0x11 * (i + 1));
        Field::SetValue(object, field, value.data());
        EXPECT_EQ(0, std::memcmp(reinterpret_cast<uint8_t*>(object) + field->offset, value.data(), c.size));

        std::vector<uint8_t> read(16, 0xEE);
        Field::GetValue(object, field, read.data());
        EXPECT_EQ(0, std::memcmp(read.data(), value.data(), c.size));
        EXPECT_EQ(0xEE, read[c.size]);

        // No source reads as zero bytes.
        std::vector<uint8_t> zero(16, 0xEE);
        Field::SetValueRaw(field->type, zero.data(), nullptr, true);
        EXPECT_EQ(std::vector<uint8_t>(c.size, 0), std::vector<uint8_t>(zero.begin(), zero.begin() + long(c.size)));
    }
}

TEST(Fields, ReferenceFieldsStoreThePointerGiven)
{
    TarvicClass* large = FieldsMiniClass("Large");
    const TarvicFieldInfo* name = Class::GetFieldFromName(large, "Name");
    TarvicObject* object = Object::New(large);
    TarvicString* text = String::New("tile");
    Field::SetValue(object, name, text);
    TarvicString* read = nullptr;
    Field::GetValue(object, name, &read);
    EXPECT_EQ(text, read);
    EXPECT_EQ(reinterpret_cast<TarvicObject*>(text), Field::GetValueObject(name, object));

    // By reference the source pointer itself is the value.
    TarvicType byref = *name->type;
    byref.byref = 1;
    void* stored = nullptr;
    Field::SetValueRaw(&byref, &stored, &read, true);
    EXPECT_EQ(static_cast<void*>(&read), stored);
}

TEST(Fields, StaticKindsReadTheirStorage)
{
    const TarvicFieldInfo* answer = FieldOf("Calc", "Answer");
    const TarvicFieldInfo* greeting = FieldOf("Calc", "Greeting");
    const TarvicFieldInfo* shared = FieldOf("Counter", "Shared");
    const TarvicFieldInfo* perThread = FieldOf("Counter", "PerThread");
    const TarvicFieldInfo* maybe = FieldOf("Counter", "Maybe");

    const struct
    {
        const TarvicFieldInfo* field;
        bool instance, normalStatic, threadStatic, hasDefault;
    } kinds[] = {{answer, false, false, false, true},
                 {greeting, false, false, false, true},
                 {shared, false, true, false, false},
                 {perThread, false, false, true, false},
                 {maybe, true, false, false, false}};
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.field->name);
        EXPECT_EQ(k.instance, Field::IsInstance(k.field));
        EXPECT_EQ(k.normalStatic, Field::IsNormalStatic(k.field));
        EXPECT_EQ(k.threadStatic, Field::IsThreadStatic(k.field));
        EXPECT_EQ(k.hasDefault, Field::GetDefaultFieldValue(k.field) != nullptr);
    }

    int32_t number = 0;
    Field::StaticGetValue(answer, &number);
    EXPECT_EQ(42, number);
    TarvicObject* boxed = Field::GetValueObject(answer, nullptr);
    ASSERT_NE(nullptr, boxed);
    EXPECT_EQ(g_CoreClasses.int32Class, Object::GetClass(boxed));
    EXPECT_EQ(42, *static_cast<int32_t*>(Object::Unbox(boxed)));

    TarvicString* text = nullptr;
    Field::StaticGetValue(greeting, &text);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("hello", Utf8Of(text));
    EXPECT_EQ("hello", Utf8Of(reinterpret_cast<TarvicString*>(Field::GetValueObject(greeting, nullptr))));

    TarvicClass* counter = FieldsMiniClass("Counter");
    Class::Init(counter);
    const int64_t stored = 0x0102030405060708;
    std::memcpy(static_cast<uint8_t*>(Class::GetStaticFieldData(counter)) + shared->offset, &stored, sizeof(stored));
    int64_t wide = 0;
    Field::StaticGetValue(shared, &wide);
    EXPECT_EQ(stored, wide);
    TarvicObject* boxedWide = Field::GetValueObject(shared, nullptr);
    ASSERT_NE(nullptr, boxedWide);
    EXPECT_EQ(stored, *static_cast<int64_t*>(Object::Unbox(boxedWide)));

    // Thread statics live in per-thread storage: zero and null here.
    int32_t perThreadValue = -1;
    Field::StaticGetValue(perThread, &perThreadValue);
    EXPECT_EQ(0, perThreadValue);
    EXPECT_EQ(nullptr, Field::GetValueObject(perThread, nullptr));
}

TEST(Fields, GenericContainersNameTheirOwnerAndParameters)
{
    TarvicClass* box = FieldsMiniClass("Box`1");
    const TarvicGenericContainer* classContainer = Class::GetGenericContainer(box);
    ASSERT_NE(nullptr, classContainer);
    EXPECT_EQ(box, GenericContainer::GetDeclaringType(classContainer));
    const TarvicGenericParameter* parameter = GenericContainer::GetGenericParameter(classContainer, 0);
    ASSERT_NE(nullptr, parameter);
    EXPECT_EQ(0, parameter->num);

    TarvicClass* util = FieldsMiniClass("Util");
    const TarvicMethodInfo* echo = Class::GetMethodFromName(util, "Echo", 1);
    ASSERT_NE(nullptr, echo);
    ASSERT_NE(nullptr, echo->genericContainer);
    EXPECT_EQ(util, GenericContainer::GetDeclaringType(echo->genericContainer));
}
} // namespace
