/*
 * Reads and writes managed fields as raw bytes. SetValueRaw sits at the centre: it picks the width
 * from the field's type, and GetValue, SetValue and StaticGetValue differ in which side is the
 * field's storage and whether a reference is passed as itself or by the address of its slot. A
 * null source stands for the zero value on that path. Literals are read from their metadata
 * constant instead of storage, and a static with offset -1 is not looked up in the class's static
 * block. The enum function fills two parallel arrays from the same kind of constants.
 */
#include "libtarvic/include/vm/Field.h"

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "libtarvic/include/utils/BlobReader.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/vm/Internal/ClassInternals.h"

namespace tarvic::vm
{
namespace
{
bool IsLiteral(const TarvicFieldInfo* field)
{
    return (field->type->attrs & kFieldAttributeLiteral) != 0;
}

void CopyOrZero(void* destination, const void* source, size_t size)
{
    if (source != nullptr)
        std::memcpy(destination, source, size);
    else
        std::memset(destination, 0, size);
}

// With dereference, source is the address of a slot holding the reference; without it, source is
// the reference itself. Either way one pointer is written, and a null slot address gives a null
// reference.
void CopyReference(void* destination, void* source, bool dereference)
{
    void* value = source;
    if (dereference)
        value = source != nullptr ? *static_cast<void**>(source) : nullptr;
    std::memcpy(destination, &value, sizeof(value));
}

// The bytes of a value of this type: a value type's own size (a generic
// struct's instance size, not its definition's), a pointer for the rest.
void CopyValueOfClass(TarvicClass* klass, void* destination, void* source, bool dereference)
{
    if (klass == nullptr)
        return;
    if (!Class::IsValuetype(klass))
    {
        CopyReference(destination, source, dereference);
        return;
    }
    if (Class::IsEnum(klass))
    {
        // An enum is copied by its underlying type, so one based on U1 copies 1 byte. If no base
        // type is found, destination stays untouched.
        if (const TarvicType* base = Class::GetEnumBaseType(klass))
            Field::SetValueRaw(base, destination, source, dereference);
        return;
    }
    CopyOrZero(destination, source, size_t(Class::GetValueSize(klass)));
}

// A literal's constant into destination; zero bytes when it has none.
void ReadLiteral(const TarvicFieldInfo* field, void* destination)
{
    const TarvicType* type = nullptr;
    const uint8_t* data = Class::GetFieldDefaultValue(field, &type);
    // ReadBlobConstant returns 0 on success. The constant is decoded by the type that comes with
    // it, not by field->type.
    if (data != nullptr && type != nullptr &&
        utils::ReadBlobConstant(int(type->type), reinterpret_cast<const char*>(data), destination) == 0)
        return;
    // A missing constant reads as zero silently; one that is present but cannot be decoded is
    // logged first.
    if (data != nullptr)
        ErrorString((std::string("The constant of the field '") + field->name + "' cannot be read; it reads as zero").c_str());
    Field::SetValueRaw(field->type, destination, nullptr, true);
}
} // namespace

const char* Field::GetName(const TarvicFieldInfo* field)
{
    return field->name;
}

TarvicClass* Field::GetParent(const TarvicFieldInfo* field)
{
    return field->parent;
}

uint16_t Field::GetFlags(const TarvicFieldInfo* field)
{
    return uint16_t(field->type->attrs);
}

int32_t Field::GetOffset(const TarvicFieldInfo* field)
{
    return field->offset;
}

const TarvicType* Field::GetType(const TarvicFieldInfo* field)
{
    return field->type;
}

bool Field::IsDeleted(const TarvicFieldInfo*)
{
    return false;
}

bool Field::HasAttribute(const TarvicFieldInfo* field, TarvicClass* attributeClass)
{
    return Reflection::HasAttribute(field, attributeClass);
}

bool Field::IsInstance(const TarvicFieldInfo* field)
{
    return (field->type->attrs & kFieldAttributeStatic) == 0;
}

// Offset -1 marks a thread static, and literals are kept out of both tests. A static field thus
// passes exactly one of IsNormalStatic, IsThreadStatic and IsLiteral.
bool Field::IsNormalStatic(const TarvicFieldInfo* field)
{
    return !IsInstance(field) && field->offset != -1 && !IsLiteral(field);
}

bool Field::IsThreadStatic(const TarvicFieldInfo* field)
{
    return !IsInstance(field) && field->offset == -1 && !IsLiteral(field);
}

void Field::SetValueRaw(const TarvicType* type, void* destination, void* source, bool dereference)
{
    // For a byref the pointer is the value, so source itself is stored, whatever dereference says.
    if (type->byref)
    {
        std::memcpy(destination, &source, sizeof(source));
        return;
    }
    switch (type->type)
    {
    case TarvicTypeEnum::Boolean:
    case TarvicTypeEnum::I1:
    case TarvicTypeEnum::U1:
        CopyOrZero(destination, source, 1);
        return;
    case TarvicTypeEnum::Char:
    case TarvicTypeEnum::I2:
    case TarvicTypeEnum::U2:
        CopyOrZero(destination, source, 2);
        return;
    case TarvicTypeEnum::I4:
    case TarvicTypeEnum::U4:
    case TarvicTypeEnum::R4:
        CopyOrZero(destination, source, 4);
        return;
    // Native integers and pointers are stored values like any 8-byte integer.
    case TarvicTypeEnum::I8:
    case TarvicTypeEnum::U8:
    case TarvicTypeEnum::R8:
    case TarvicTypeEnum::I:
    case TarvicTypeEnum::U:
    case TarvicTypeEnum::Ptr:
    case TarvicTypeEnum::FnPtr:
        CopyOrZero(destination, source, 8);
        return;
    case TarvicTypeEnum::String:
    case TarvicTypeEnum::Class:
    case TarvicTypeEnum::Array:
    case TarvicTypeEnum::Object:
    case TarvicTypeEnum::SzArray:
        CopyReference(destination, source, dereference);
        return;
    // A generic instance may be a class or a struct, so the resolved class decides between copying
    // a reference and copying the bytes.
    case TarvicTypeEnum::ValueType:
    case TarvicTypeEnum::GenericInst:
        CopyValueOfClass(Class::FromType(type), destination, source, dereference);
        return;
    // Other type codes leave destination unchanged, so a caller cannot count on it having been
    // written.
    default:
        return;
    }
}

// The source is the field's address inside the object, so a reference must be loaded from it;
// hence dereference is true.
void Field::GetValue(TarvicObject* object, const TarvicFieldInfo* field, void* destination)
{
    SetValueRaw(field->type, destination, reinterpret_cast<uint8_t*>(object) + field->offset, true);
}

// The caller passes a plain value by address but a reference as itself: the address of an int32_t
// for an I4 field, the string object for a String field. Null writes zero bytes or a null
// reference.
void Field::SetValue(TarvicObject* object, const TarvicFieldInfo* field, void* value)
{
    SetValueRaw(field->type, reinterpret_cast<uint8_t*>(object) + field->offset, value, false);
}

void Field::StaticGetValue(const TarvicFieldInfo* field, void* destination)
{
    if (IsLiteral(field))
    {
        ReadLiteral(field, destination);
        return;
    }
    // Field setup comes before the first use of offset, so the test and the address below work on
    // the value it leaves. Unlike GetValueObject, this function makes no ClassInit call.
    Class::SetupFields(field->parent);
    void* source = nullptr;
    // A thread static, or a class without a static block, keeps source null and so reads as zero.
    if (field->offset != -1)
    {
        auto* block = static_cast<uint8_t*>(Class::GetStaticFieldData(field->parent));
        if (block != nullptr)
            source = block + field->offset;
    }
    SetValueRaw(field->type, destination, source, true);
}

TarvicObject* Field::GetValueObject(const TarvicFieldInfo* field, TarvicObject* object)
{
    TarvicClass* fieldClass = Class::FromType(field->type);
    if (fieldClass == nullptr)
        return nullptr;
    if (IsLiteral(field))
    {
        const TarvicType* type = nullptr;
        const uint8_t* data = Class::GetFieldDefaultValue(field, &type);
        return BoxBlobConstant(fieldClass, type, data);
    }
    void* source = nullptr;
    if (!IsInstance(field))
    {
        if (field->offset == -1)
            return nullptr;
        // The class is initialized before its static block is fetched, so the boxed value is read
        // after static initialization.
        Runtime::ClassInit(field->parent);
        auto* block = static_cast<uint8_t*>(Class::GetStaticFieldData(field->parent));
        if (block == nullptr)
            return nullptr;
        source = block + field->offset;
    }
    else
    {
        if (object == nullptr)
        {
            ErrorString((std::string("The instance field '") + field->name + "' was read without an object").c_str());
            return nullptr;
        }
        source = reinterpret_cast<uint8_t*>(object) + field->offset;
    }
    return Object::Box(fieldClass, source);
}

const uint8_t* Field::GetDefaultFieldValue(const TarvicFieldInfo* field)
{
    if ((field->type->attrs & (kFieldAttributeHasDefault | kFieldAttributeHasFieldRva)) == 0)
        return nullptr;
    const TarvicType* type = nullptr;
    return Class::GetFieldDefaultValue(field, &type);
}

bool Enum::GetEnumValuesAndNames(TarvicClass* enumClass, TarvicArray** values, TarvicArray** names)
{
    // One field is the value__ instance field, not a member: an enum of 3 members has 4 fields and
    // gives arrays of 3. A class with no fields gives 0, not -1.
    const int32_t count = enumClass->fieldCount != 0 ? int32_t(enumClass->fieldCount) - 1 : 0;
    *values = Array::New(enumClass, count);
    *names = Array::New(g_CoreClasses.stringClass, count);

    TarvicClass* source = enumClass;
    // An inflated enum takes its names and constants from its generic definition, while the values
    // array keeps the inflated type.
    if (enumClass->genericClass != nullptr)
        source = GenericClass::GetTypeDefinition(enumClass->genericClass);
    const TarvicType* base = Class::GetEnumBaseType(enumClass);
    const TarvicTypeEnum code = base != nullptr ? base->type : TarvicTypeEnum::End;
    const size_t elementSize = Array::GetElementSize(Object::GetClass(reinterpret_cast<TarvicObject*>(*values)));

    int32_t i = 0;
    void* iterator = nullptr;
    while (const TarvicFieldInfo* field = Class::GetFields(source, &iterator))
    {
        // Skipped without advancing i, so a name and its value share an index wherever value__
        // appears.
        if (std::strcmp(field->name, "value__") == 0)
            continue;
        // Metadata without a value__ field would otherwise write past both arrays.
        if (i >= count)
            break;
        auto** nameSlot = reinterpret_cast<TarvicString**>(Array::GetElementAddress(*names, sizeof(TarvicString*), size_t(i)));
        *nameSlot = String::New(field->name);
        const TarvicType* type = nullptr;
        const uint8_t* data = Class::GetFieldDefaultValue(field, &type);
        uint8_t* element = Array::GetElementAddress(*values, elementSize, size_t(i));
        size_t size = 0;
        switch (code)
        {
        case TarvicTypeEnum::I1:
        case TarvicTypeEnum::U1:
            size = 1;
            break;
        case TarvicTypeEnum::Char:
        case TarvicTypeEnum::I2:
        case TarvicTypeEnum::U2:
            size = 2;
            break;
        case TarvicTypeEnum::I4:
        case TarvicTypeEnum::U4:
            size = 4;
            break;
        case TarvicTypeEnum::I8:
        case TarvicTypeEnum::U8:
            size = 8;
            break;
        // Without a known base type size stays 0: the name is stored but no constant bytes are
        // copied.
        default:
            break;
        }
        // A constant wider than the array's element is not copied, as it would run into the next
        // slot.
        if (data != nullptr && size <= elementSize)
            std::memcpy(element, data, size);
        ++i;
    }
    return true;
}
} // namespace tarvic::vm
