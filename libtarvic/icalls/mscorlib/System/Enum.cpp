/*
 * Gives managed enums their value access, comparison, hashing, conversion and metadata by working
 * on the raw integer inside the boxed object. The instance calls find the integer type from the
 * object's class and switch on it to read the payload at the right width and signedness. The calls
 * that take a System.Type all go through EnumBaseOf, which raises an argument exception for null
 * or non-enum types before any further work.
 */
#include "libtarvic/icalls/mscorlib/System/Enum.h"

#include <cstring>

#include "libtarvic/icalls/mscorlib/Internal/LayoutCasts.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Field.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/Type.h"

namespace tarvic::icalls::mscorlib::System
{
namespace
{
using Kind = TarvicTypeEnum;

// The underlying type of an enum class, the class's own type otherwise.
// Any type other than the integers reads as 0.
Kind UnderlyingKind(const TarvicClass* klass)
{
    if (vm::Class::IsEnum(klass))
        if (const TarvicType* base = vm::Class::GetEnumBaseType(klass))
            return base->type;
    return klass->byvalType->type;
}

// Null and a type that is not an enum raise different exceptions, and the class lookup may itself
// give null, so it is tested before use. Callers can therefore rely on a non-null result.
const TarvicType* EnumBaseOf(TarvicObject* enumType)
{
    if (enumType == nullptr)
        vm::Exception::Raise(vm::Exception::GetArgumentNullException("enumType"));
    TarvicClass* klass = vm::Class::FromSystemType(enumType);
    const TarvicType* base = klass != nullptr && vm::Class::IsEnum(klass) ? vm::Class::GetEnumBaseType(klass) : nullptr;
    if (base == nullptr)
        vm::Exception::Raise(vm::Exception::GetArgumentException("enumType", "Type must be a type provided by the runtime."));
    return base;
}

// Widens to 64 bits by the signedness of the source: the byte 0xFF gives -1 as I1 and 255 as U1.
// U8 keeps its bit pattern, so large values appear negative, which does no harm where only the
// bytes are used.
int64_t ReadSigned(Kind kind, const void* data)
{
    switch (kind)
    {
    case Kind::I1:
        return *static_cast<const int8_t*>(data);
    case Kind::U1:
        return *static_cast<const uint8_t*>(data);
    case Kind::I2:
        return *static_cast<const int16_t*>(data);
    case Kind::U2:
        return *static_cast<const uint16_t*>(data);
    case Kind::I4:
        return *static_cast<const int32_t*>(data);
    case Kind::U4:
        return *static_cast<const uint32_t*>(data);
    case Kind::I8:
    case Kind::U8:
        return *static_cast<const int64_t*>(data);
    default:
        return 0;
    }
}

// Compares instead of subtracting, since a difference of 32-bit or 64-bit values can overflow and
// flip the sign.
template <typename T> int32_t Order(const void* a, const void* b)
{
    const T x = *static_cast<const T*>(a);
    const T y = *static_cast<const T*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}
} // namespace

System_Object* Enum::GetValue(System_Enum* boxed)
{
    TarvicObject* self = detail::Obj(boxed);
    // A null object gives null here, while comparison and hashing raise a null reference
    // exception.
    if (self == nullptr)
        return nullptr;
    const TarvicType* base = vm::Class::GetEnumBaseType(vm::Object::GetClass(self));
    if (base == nullptr)
        return nullptr;
    // The enum's payload is stored as its underlying integer, so the same bytes can be boxed again
    // under the base class.
    return detail::As<System_Object>(vm::Object::Box(vm::Class::FromType(base), vm::Object::Unbox(self)));
}

int32_t Enum::CompareValueTo(System_Enum* boxed, System_Object* otherBoxed)
{
    TarvicObject* self = detail::Obj(boxed);
    TarvicObject* other = detail::Obj(otherBoxed);
    if (self == nullptr || other == nullptr)
        vm::Exception::RaiseNullReferenceException();
    const void* a = vm::Object::Unbox(self);
    const void* b = vm::Object::Unbox(other);
    // The kind of the first object decides how both payloads are read, so the other object must
    // hold the same underlying type.
    switch (UnderlyingKind(vm::Object::GetClass(self)))
    {
    case Kind::Char:
    case Kind::U2:
        // Returns the difference itself, so 5 against 2 gives 3; callers may rely on its sign
        // alone. Two 16-bit values cannot overflow an int32 here.
        return int32_t(*static_cast<const uint16_t*>(a)) - int32_t(*static_cast<const uint16_t*>(b));
    case Kind::U1:
        return Order<uint8_t>(a, b);
    case Kind::I1:
        return Order<int8_t>(a, b);
    case Kind::I2:
        return Order<int16_t>(a, b);
    case Kind::I4:
        return Order<int32_t>(a, b);
    case Kind::U4:
        return Order<uint32_t>(a, b);
    case Kind::I8:
        return Order<int64_t>(a, b);
    case Kind::U8:
        return Order<uint64_t>(a, b);
    default:
        return 0;
    }
}

int32_t Enum::GetHashCodeOfValue(System_Enum* boxed)
{
    TarvicObject* self = detail::Obj(boxed);
    if (self == nullptr)
        vm::Exception::RaiseNullReferenceException();
    const void* data = vm::Object::Unbox(self);
    switch (UnderlyingKind(vm::Object::GetClass(self)))
    {
    case Kind::I1:
        return *static_cast<const int8_t*>(data);
    case Kind::U1:
        return *static_cast<const uint8_t*>(data);
    case Kind::Char:
    case Kind::I2: // zero-extended, like the unsigned 16-bit types
    case Kind::U2:
        return *static_cast<const uint16_t*>(data);
    case Kind::I4:
    case Kind::U4:
        // Unsigned 32-bit values share this read because only the bits matter: 0xFFFFFFFF hashes
        // to -1.
        return *static_cast<const int32_t*>(data);
    case Kind::I8:
    case Kind::U8:
    {
        const uint64_t value = *static_cast<const uint64_t*>(data);
        // Folds the halves together so that both affect the hash: 0x0000000100000002 gives 1 xor
        // 2, or 3.
        return int32_t(uint32_t(value) ^ uint32_t(value >> 32));
    }
    default:
        return 0;
    }
}

System_Object* Enum::ToObject(System_Type* enumTypeObject, System_Object* boxed)
{
    TarvicObject* enumType = detail::Obj(enumTypeObject);
    TarvicObject* value = detail::Obj(boxed);
    if (enumType == nullptr)
        vm::Exception::Raise(vm::Exception::GetArgumentNullException("enumType"));
    if (value == nullptr)
        vm::Exception::Raise(vm::Exception::GetArgumentNullException("value"));
    const TarvicType* base = EnumBaseOf(enumType);
    TarvicClass* enumClass = vm::Class::FromSystemType(enumType);
    // Taken from the value's own class, which may be an enum or a plain integer and need not match
    // the width of the target.
    const Kind kind = UnderlyingKind(vm::Object::GetClass(value));
    const int64_t wide = ReadSigned(kind, vm::Object::Unbox(value));
    // Little-endian: the low bytes of the 64-bit value are the narrower value.
    uint8_t bytes[8];
    std::memcpy(bytes, &wide, sizeof bytes);
    const int32_t size = vm::Class::GetValueSize(vm::Class::FromType(base));
    uint8_t cut[8] = {};
    // Cuts the value to the target's width without a range check: 300 for a one-byte enum keeps
    // 0x2C, or 44, and -1 for an unsigned 16-bit enum becomes 65535. A size outside 1 to 8 copies
    // nothing and boxes zero.
    std::memcpy(cut, bytes, size > 0 && size <= 8 ? size_t(size) : 0);
    return detail::As<System_Object>(vm::Object::Box(enumClass, cut));
}

System_Type* Enum::GetUnderlyingType(System_Type* enumType)
{
    return detail::As<System_Type>(vm::Reflection::GetTypeObject(EnumBaseOf(detail::Obj(enumType))));
}

void Enum::GetEnumInfo(System_Type* enumTypeObject, System_MonoEnumInfo* layout)
{
    TarvicObject* enumType = detail::Obj(enumTypeObject);
    MonoEnumInfo* info = reinterpret_cast<MonoEnumInfo*>(layout);
    // Comes before the first write to info, so an invalid type raises while the caller's structure
    // is still unchanged.
    const TarvicType* base = EnumBaseOf(enumType);
    TarvicClass* enumClass = vm::Class::FromSystemType(enumType);
    info->utype = vm::Reflection::GetTypeObject(base);
    vm::Enum::GetEnumValuesAndNames(enumClass, &info->values, &info->names);
}
} // namespace tarvic::icalls::mscorlib::System
