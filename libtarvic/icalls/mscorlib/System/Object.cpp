/*
 * Reports the type of managed objects, clones them, and compares and hashes them by reading their
 * memory. Equality and hashing of value types are shared with managed code: both walk the instance
 * fields, settle the kinds native code handles, and box the rest into an array returned through
 * the fields parameter. Field offsets count from the start of the object, header included, so the
 * field reads add them to the object's own address.
 */
#include "libtarvic/icalls/mscorlib/System/Object.h"

#include <cstring>
#include <vector>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Field.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/TypeRecords.h"

namespace tarvic::icalls::mscorlib::System
{
namespace
{
using Kind = TarvicTypeEnum;

TarvicObject* AsObject(System_Object* object)
{
    return reinterpret_cast<TarvicObject*>(object);
}

// The instance fields in the class's order; an enum's first one alone.
std::vector<const TarvicFieldInfo*> InstanceFields(TarvicClass* klass)
{
    std::vector<const TarvicFieldInfo*> fields;
    vm::Class::Init(klass);
    void* iterator = nullptr;
    while (const TarvicFieldInfo* field = vm::Class::GetFields(klass, &iterator))
    {
        if ((field->type->attrs & vm::kFieldAttributeStatic) != 0)
            continue;
        fields.push_back(field);
        if (vm::Class::IsEnum(klass))
            break;
    }
    return fields;
}

// Copies both values out before comparing, so the field addresses need no particular alignment.
// The comparison is that of T, which makes it numeric rather than bitwise for floating-point
// types.
template <typename T> bool SameBits(const uint8_t* a, const uint8_t* b)
{
    T x, y;
    std::memcpy(&x, a, sizeof(T));
    std::memcpy(&y, b, sizeof(T));
    return x == y;
}

// Two nulls are equal through the first test, and a null differs from any string. Lengths are
// compared before the contents, so memcmp never reads past the shorter string.
bool SameString(const TarvicString* a, const TarvicString* b)
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || vm::String::GetLength(a) != vm::String::GetLength(b))
        return false;
    return std::memcmp(vm::String::GetChars(a), vm::String::GetChars(b), size_t(vm::String::GetLength(a)) * sizeof(char16_t)) == 0;
}

enum class Comparison
{
    Equal,
    Different,
    Managed, // left to managed code
};

// Signed and unsigned kinds of one width share a case, because equality does not depend on the
// sign.
Comparison CompareField(Kind kind, const uint8_t* a, const uint8_t* b)
{
    bool same = false;
    switch (kind)
    {
    case Kind::Boolean:
    case Kind::I1:
    case Kind::U1:
        same = *a == *b;
        break;
    case Kind::Char:
    case Kind::I2:
    case Kind::U2:
        same = SameBits<uint16_t>(a, b);
        break;
    case Kind::I4:
    case Kind::U4:
        same = SameBits<uint32_t>(a, b);
        break;
    case Kind::I8:
    case Kind::U8:
        same = SameBits<uint64_t>(a, b);
        break;
    // As numbers: NaN differs from itself, +0 equals -0.
    case Kind::R4:
        same = SameBits<float>(a, b);
        break;
    case Kind::R8:
        same = SameBits<double>(a, b);
        break;
    case Kind::String:
    {
        // The field holds a reference, so the pointers are copied out first and the texts they
        // lead to are compared.
        TarvicString *x, *y;
        std::memcpy(&x, a, sizeof(x));
        std::memcpy(&y, b, sizeof(y));
        same = SameString(x, y);
        break;
    }
    // Nested value types, enums within a struct and references other than strings end up here,
    // since their equality may depend on a managed Equals.
    default:
        return Comparison::Managed;
    }
    return same ? Comparison::Equal : Comparison::Different;
}

// An Object array of the boxed values, or null for none. The boxes are stored
// as they are made: a reference held only in native memory would not keep its
// object alive.
TarvicArray* BoxedValues(const std::vector<const TarvicFieldInfo*>& fields, TarvicObject* const* objects, size_t objectCount)
{
    if (fields.empty())
        return nullptr;
    TarvicArray* values = vm::Array::New(vm::g_CoreClasses.objectClass, int32_t(fields.size() * objectCount));
    size_t index = 0;
    for (const TarvicFieldInfo* field : fields)
        for (size_t o = 0; o < objectCount; ++o)
        {
            // The inner loop runs over the objects, so the values of one field lie side by side:
            // fields x and y of two objects give x1, x2, y1, y2.
            TarvicObject* value = vm::Field::GetValueObject(field, objects[o]);
            auto** slot = reinterpret_cast<TarvicObject**>(vm::Array::GetElementAddress(values, sizeof(TarvicObject*), index++));
            *slot = value;
        }
    return values;
}
} // namespace

System_Type* Object::GetType(System_Object* self)
{
    return reinterpret_cast<System_Type*>(vm::Reflection::GetTypeObject(AsObject(self)->klass->byvalType));
}

System_Object* Object::MemberwiseClone(System_Object* self)
{
    return reinterpret_cast<System_Object*>(vm::Object::Clone(AsObject(self)));
}

int32_t Object::InternalGetHashCode(System_Object* o)
{
    return int32_t(vm::Object::GetHash(AsObject(o)));
}

bool ValueType::InternalEquals(System_Object* o1, System_Object* that, TarvicArray** fields)
{
    if (that == nullptr)
        vm::Exception::Raise(vm::Exception::GetArgumentNullException("that"));
    TarvicObject* objects[2] = {AsObject(o1), AsObject(that)};
    TarvicClass* klass = objects[0]->klass;
    // The classes must be identical; a shared parent is not enough. This also lets one field list
    // serve both objects below.
    if (klass != objects[1]->klass)
        return false;
    const auto* a = reinterpret_cast<const uint8_t*>(objects[0]);
    const auto* b = reinterpret_cast<const uint8_t*>(objects[1]);
    // Shortcut for enums over a 32-bit integer: the value lies right after the object header, so
    // no field list is built. This return and the one above leave *fields untouched.
    if (vm::Class::IsEnum(klass))
        if (const TarvicType* base = vm::Class::GetEnumBaseType(klass); base != nullptr && base->type == Kind::I4)
            return SameBits<int32_t>(a + sizeof(TarvicObject), b + sizeof(TarvicObject));

    *fields = nullptr;
    // From here *fields tells the two kinds of false apart: null means a field differs, an array
    // means managed code has to decide.
    std::vector<const TarvicFieldInfo*> managed;
    for (const TarvicFieldInfo* field : InstanceFields(klass))
    {
        // A difference ends the comparison at once, even if earlier fields were set aside for
        // managed code, so nothing is boxed in vain.
        const Comparison comparison = CompareField(field->type->type, a + field->offset, b + field->offset);
        if (comparison == Comparison::Different)
            return false;
        if (comparison == Comparison::Managed)
            managed.push_back(field);
    }
    if (managed.empty())
        return true;
    *fields = BoxedValues(managed, objects, 2);
    return false;
}

int32_t ValueType::InternalGetHashCode(System_Object* o, TarvicArray** fields)
{
    TarvicObject* object = AsObject(o);
    TarvicClass* klass = object->klass;
    // Without fields there is nothing to mix, so the object's own hash is used; *fields is not
    // written on this path.
    if (vm::Class::GetNumFields(klass) == 0)
        return int32_t(vm::Object::GetHash(object));
    const auto* bytes = reinterpret_cast<const uint8_t*>(object);
    // XOR makes the order of the fields irrelevant: 5 and 3 give 6 either way, while two equal
    // values cancel to 0. A null string adds nothing.
    int32_t hash = 0;
    std::vector<const TarvicFieldInfo*> managed;
    for (const TarvicFieldInfo* field : InstanceFields(klass))
    {
        const Kind kind = field->type->type;
        if (kind == Kind::String)
        {
            const TarvicString* string = nullptr;
            std::memcpy(&string, bytes + field->offset, sizeof(string));
            if (string != nullptr)
                hash ^= vm::String::GetHash(string);
        }
        else if (kind == Kind::I4)
        {
            int32_t value = 0;
            std::memcpy(&value, bytes + field->offset, sizeof(value));
            hash ^= value;
        }
        else
        {
            // Floating-point, 64-bit, small integer and enum fields also take this route, although
            // InternalEquals compares several of those kinds natively.
            managed.push_back(field);
        }
    }
    *fields = BoxedValues(managed, &object, 1);
    return hash;
}
} // namespace tarvic::icalls::mscorlib::System
