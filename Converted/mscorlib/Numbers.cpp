// Hand-written bodies of the object members of Object, ValueType, Enum, the
// primitive numbers and Boolean, their invariant formatting and Int32 parsing.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "CoreInternalCalls.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Reflection.h"
#include "CoreSupport.h"
#include "NumberText.h"
#include "tarvic-program.h"

namespace
{
using corelib::NewString;
using corelib::View;

// Answers equality, hashing, text and parsing for objects, value types, enums, Boolean and the
// numeric primitives. Number text goes through one small helper per type, which fixes the bit
// width or digit count, into NumberText; Formatted then makes the managed string or raises
// FormatException. Enum text takes its own route: EnumBits widens the value to 64 bits and
// EnumText matches it against the names the runtime reports. Comparing a value with a boxed object
// starts with a class check, so a box of another type is unequal. Format providers are ignored, as
// the text does not depend on culture.
constexpr const char* kBadSpecifier = "Format specifier was invalid.";

// Joins the native formatters to managed code: a missing result becomes FormatException. Raise has
// to leave the function, since the next statement reads the optional.
System_String* Formatted(const std::optional<std::u16string>& text)
{
    if (!text)
        corelib::Raise("FormatException", kBadSpecifier);
    return NewString(std::u16string_view(*text));
}

// The class's full name: Namespace.Name, nested types after their declaring
// type with '+'.
std::string FullName(const TarvicClass* klass)
{
    // Built from the inside out: for Inner declared in Outer of namespace N, the name grows from
    // "Inner" to "Outer+Inner" and then "N.Outer+Inner".
    std::string name = tarvic::vm::Class::GetName(klass);
    const TarvicClass* outer = klass;
    while (tarvic::vm::Class::GetDeclaringType(outer) != nullptr)
    {
        outer = tarvic::vm::Class::GetDeclaringType(outer);
        name = std::string(tarvic::vm::Class::GetName(outer)) + "+" + name;
    }
    // The loop leaves outer at the outermost type, and the namespace is read from there, not from
    // the nested class. A null or empty namespace adds no dot.
    const char* namespaze = tarvic::vm::Class::GetNamespace(outer);
    return namespaze != nullptr && *namespaze != 0 ? std::string(namespaze) + "." + name : name;
}

// Unboxes obj into value only if its class is exactly klass; no numeric conversion is tried, so a
// boxed Int32 never equals an Int64. T must have the size of the boxed payload, as that many bytes
// are copied. On false, value is left alone.
template <typename T> bool SameBoxed(System_Object* obj, TarvicClass* klass, T& value)
{
    auto* object = reinterpret_cast<TarvicObject*>(obj);
    if (object == nullptr || object->klass != klass)
        return false;
    std::memcpy(&value, tarvic::vm::Object::Unbox(object), sizeof(T));
    return true;
}

// Plain == says NaN differs from itself, but Equals has to treat two NaNs as equal. Both zeros are
// equal through ==.
bool SameReal(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// An enum value's bits, sign-extended from its underlying width.
uint64_t EnumBits(const void* value, TarvicClass* enumClass)
{
    const TarvicType* base = tarvic::vm::Class::GetEnumBaseType(enumClass);
    // A missing base type is read as Int32, both here and in EnumSigned; the two have to agree, or
    // the bits would be widened one way and printed another.
    switch (base != nullptr ? base->type : TarvicTypeEnum::I4)
    {
    case TarvicTypeEnum::I1:
        // Going through int64_t copies the sign into the upper bits: an sbyte of -1 becomes
        // sixteen F digits, which EnumNumber can print as -1 again.
        return uint64_t(int64_t(*static_cast<const int8_t*>(value)));
    case TarvicTypeEnum::U1:
    case TarvicTypeEnum::Boolean:
        return *static_cast<const uint8_t*>(value);
    case TarvicTypeEnum::I2:
        return uint64_t(int64_t(*static_cast<const int16_t*>(value)));
    case TarvicTypeEnum::U2:
    case TarvicTypeEnum::Char:
        return *static_cast<const uint16_t*>(value);
    case TarvicTypeEnum::U4:
        return *static_cast<const uint32_t*>(value);
    case TarvicTypeEnum::I8:
    case TarvicTypeEnum::U8:
        return *static_cast<const uint64_t*>(value);
    default:
        return uint64_t(int64_t(*static_cast<const int32_t*>(value)));
    }
}

// Tells EnumNumber how to read the 64 bits from EnumBits. Boolean and Char count as unsigned,
// matching the zero extension there.
bool EnumSigned(TarvicClass* enumClass)
{
    const TarvicType* base = tarvic::vm::Class::GetEnumBaseType(enumClass);
    const TarvicTypeEnum code = base != nullptr ? base->type : TarvicTypeEnum::I4;
    return code == TarvicTypeEnum::I1 || code == TarvicTypeEnum::I2 || code == TarvicTypeEnum::I4 || code == TarvicTypeEnum::I8;
}

struct EnumName
{
    // Widened by EnumBits just like the value being printed, so the two can be compared directly
    // even for negative members.
    uint64_t value;
    std::u16string name;
};

// Asks the runtime for the enum's names and values, which come as two parallel arrays, and joins
// them by index. The names are copied into native strings. If either array is null the list is
// empty, and callers fall back to the number.
std::vector<EnumName> EnumNames(TarvicClass* enumClass)
{
    System_MonoEnumInfo info{};
    auto* type = reinterpret_cast<System_Type*>(tarvic::vm::Reflection::GetTypeObject(tarvic::vm::Class::GetType(enumClass)));
    tarvic::icalls::mscorlib::System::Enum::GetEnumInfo(type, &info);
    std::vector<EnumName> names;
    auto* values = reinterpret_cast<TarvicArray*>(info.values);
    const uint32_t count = info.names == nullptr ? 0 : tarvic::vm::Array::GetLength(info.names);
    // The values array holds elements of the enum's own width, known only at run time, so the loop
    // steps through raw bytes by this size.
    const uint32_t size = values == nullptr ? 0 : tarvic::vm::Array::GetElementSize(values->obj.klass);
    // Bounded by the lengths of both arrays, so an index valid in one is never used past the end
    // of the other.
    for (uint32_t i = 0; values != nullptr && i < count && i < tarvic::vm::Array::GetLength(values); ++i)
    {
        auto* name = reinterpret_cast<System_String**>(tarvic::vm::Array::GetFirstElementAddress(info.names))[i];
        const uint8_t* address = tarvic::vm::Array::GetFirstElementAddress(values) + size_t(size) * i;
        names.push_back({EnumBits(address, enumClass), std::u16string(View(name))});
    }
    return names;
}

std::u16string EnumNumber(uint64_t bits, TarvicClass* enumClass)
{
    // The same bits print differently by signedness: all 64 set gives -1 for a signed enum and
    // 18446744073709551615 for an unsigned one.
    return corelib::Widen(EnumSigned(enumClass) ? std::to_string(int64_t(bits)) : std::to_string(bits));
}

// The name of the value, or for flags the names of the values that make it up
// (largest first taken, listed smallest first); the number when none fit.
std::u16string EnumText(uint64_t bits, TarvicClass* enumClass, bool flags)
{
    const std::vector<EnumName> names = EnumNames(enumClass);
    // An exact match wins before any splitting, so a combination with a name of its own prints
    // that name. Where several names share the value, the first one listed is used.
    for (const EnumName& entry : names)
        if (entry.value == bits)
            return entry.name;
    // Zero has no bits to split, so without a name of its own it prints as 0 even for flags.
    if (!flags || bits == 0)
        return EnumNumber(bits, enumClass);
    // Holds pointers into names, which therefore must not grow or move while order and taken are
    // in use.
    std::vector<const EnumName*> order;
    for (const EnumName& entry : names)
        order.push_back(&entry);
    std::sort(order.begin(), order.end(), [](const EnumName* a, const EnumName* b) { return a->value > b->value; });
    uint64_t rest = bits;
    std::vector<const EnumName*> taken;
    // With A=1, B=2, C=3 and D=4, the value 7 takes D, leaving 3, then C, leaving 0; B and A no
    // longer fit. Read backwards, this gives "C, D". A member of value 0 would fit everything and
    // is passed over.
    for (const EnumName* entry : order)
        if (entry->value != 0 && (rest & entry->value) == entry->value)
        {
            taken.push_back(entry);
            rest &= ~entry->value;
        }
    // A leftover bit makes the whole value print as a number, not as a partial list: 9 with those
    // same members gives "9", not "A, 8".
    if (rest != 0)
        return EnumNumber(bits, enumClass);
    std::u16string text;
    for (auto it = taken.rbegin(); it != taken.rend(); ++it)
        text += (text.empty() ? u"" : u", ") + (*it)->name;
    return text;
}

// Serves the three Enum ToString bodies. G splits into names only if the enum carries
// flagsAttribute, F splits regardless of it, and D prints the plain number.
System_String* FormatEnum(System_Enum* self, System_String* format, TarvicClass* flagsAttribute)
{
    auto* object = reinterpret_cast<TarvicObject*>(self);
    TarvicClass* enumClass = object->klass;
    const uint64_t bits = EnumBits(tarvic::vm::Object::Unbox(object), enumClass);
    const std::u16string_view specifier = View(format);
    if (specifier.empty() || specifier == u"G" || specifier == u"g")
        return NewString(std::u16string_view(EnumText(bits, enumClass, tarvic::vm::Reflection::HasAttribute(enumClass, flagsAttribute))));
    if (specifier == u"F" || specifier == u"f")
        return NewString(std::u16string_view(EnumText(bits, enumClass, true)));
    if (specifier == u"D" || specifier == u"d")
        return NewString(std::u16string_view(EnumNumber(bits, enumClass)));
    if (specifier == u"X" || specifier == u"x")
    {
        const int32_t size = tarvic::vm::Class::GetValueSize(enumClass);
        const std::optional<std::u16string> text = corelib::FormatInteger(
            int64_t(bits), size * 8,
            specifier == u"X" ? u"X" + std::u16string(1, char16_t(u'0' + size * 2)) : u"x" + std::u16string(1, char16_t(u'0' + size * 2)));
        return NewString(std::u16string_view(*text));
    }
    // Takes anything that is not exactly one of the listed letters, so even "D2" is refused here,
    // although integers accept it. Raise must not return, as no value follows.
    corelib::Raise("FormatException", "Format String can be only \"G\", \"g\", \"X\", \"x\", \"F\", \"f\", \"D\" or \"d\".");
}
} // namespace

// Object ----------------------------------------------------------------------------

TV_BODY(System_Object_Equals)
{
    (void)method;
    // Identity, not content: equal only when both refer to the same object.
    return reinterpret_cast<System_Object*>(self) == obj;
}

TV_BODY(System_Object_GetHashCode)
{
    (void)method;
    return tarvic::icalls::mscorlib::System::Object::InternalGetHashCode(self);
}

TV_BODY(System_Object_ToString)
{
    (void)method;
    return NewString(std::string_view(FullName(reinterpret_cast<TarvicObject*>(self)->klass)));
}

// ValueType -------------------------------------------------------------------------

// What native code cannot compare comes back as pairs of boxed fields.
TV_BODY(System_ValueType_Equals)
{
    (void)method;
    auto* other = reinterpret_cast<TarvicObject*>(obj);
    // Two different classes are unequal even if their fields match; this also means the runtime
    // call below only sees two boxes of one type.
    if (other == nullptr || other->klass != reinterpret_cast<TarvicObject*>(self)->klass)
        return false;
    TarvicArray* fields = nullptr;
    if (tarvic::icalls::mscorlib::System::ValueType::InternalEquals(reinterpret_cast<System_Object*>(self), obj, &fields))
        return true;
    // A false result with no array is a final no; with an array, the answer depends on the pairs
    // still to be compared.
    if (fields == nullptr)
        return false;
    auto** pairs = reinterpret_cast<System_Object**>(tarvic::vm::Array::GetFirstElementAddress(fields));
    // Each pair sits at i and i + 1, and the first unequal one settles the answer. The bound on i
    // + 1 keeps an odd last element from being read as half a pair.
    for (uint32_t i = 0; i + 1 < tarvic::vm::Array::GetLength(fields); i += 2)
        if (!corelib::ObjectEquals(pairs[i], pairs[i + 1]))
            return false;
    return true;
}

TV_BODY(System_ValueType_GetHashCode)
{
    (void)method;
    // Must start as null, because a null array afterwards is how the code knows that the runtime's
    // hash is already complete.
    TarvicArray* fields = nullptr;
    int32_t hash = tarvic::icalls::mscorlib::System::ValueType::InternalGetHashCode(reinterpret_cast<System_Object*>(self), &fields);
    if (fields != nullptr)
    {
        auto** values = reinterpret_cast<System_Object**>(tarvic::vm::Array::GetFirstElementAddress(fields));
        // Folds in the fields left to managed code through their own hash codes. XOR makes the
        // result independent of their order.
        for (uint32_t i = 0; i < tarvic::vm::Array::GetLength(fields); ++i)
            hash ^= corelib::ObjectHashCode(values[i]);
    }
    return hash;
}

TV_BODY(System_ValueType_ToString)
{
    (void)method;
    return NewString(std::string_view(FullName(reinterpret_cast<TarvicObject*>(self)->klass)));
}

// Enum ------------------------------------------------------------------------------

TV_BODY(System_Enum_ToString_0)
{
    // The bodies here that use TV_CLASS or TV_STR open with TV_METHOD_INIT; keep it ahead of them
    // when adding another.
    TV_METHOD_INIT(System_Enum_ToString_0);
    (void)method;
    return FormatEnum(self, nullptr, TV_CLASS(System.FlagsAttribute));
}

TV_BODY(System_Enum_ToString_String)
{
    TV_METHOD_INIT(System_Enum_ToString_String);
    (void)method;
    return FormatEnum(self, format, TV_CLASS(System.FlagsAttribute));
}

TV_BODY(System_Enum_ToString_String_IFormatProvider)
{
    TV_METHOD_INIT(System_Enum_ToString_String_IFormatProvider);
    (void)method;
    (void)provider;
    return FormatEnum(self, format, TV_CLASS(System.FlagsAttribute));
}

TV_BODY(System_Enum_Equals)
{
    (void)method;
    auto* box = reinterpret_cast<TarvicObject*>(self);
    auto* other = reinterpret_cast<TarvicObject*>(obj);
    if (other == nullptr || other->klass != box->klass)
        return false;
    // The classes are known to be equal by now, so both sides are widened by the same rule and
    // comparing 64 bits is exact.
    return EnumBits(tarvic::vm::Object::Unbox(box), box->klass) == EnumBits(tarvic::vm::Object::Unbox(other), other->klass);
}

TV_BODY(System_Enum_GetHashCode)
{
    (void)method;
    return tarvic::icalls::mscorlib::System::Enum::GetHashCodeOfValue(self);
}

// Boolean ---------------------------------------------------------------------------

TV_BODY(System_Boolean_Equals_Object)
{
    TV_METHOD_INIT(System_Boolean_Equals_Object);
    (void)method;
    bool other = false;
    // The class test runs first, so other is compared only after SameBoxed has filled it; null or
    // another type gives false.
    return SameBoxed(obj, TV_CLASS(System.Boolean), other) && other == *self;
}

TV_BODY(System_Boolean_Equals_Boolean)
{
    (void)method;
    return *self == obj;
}

TV_BODY(System_Boolean_GetHashCode)
{
    (void)method;
    return *self ? 1 : 0;
}

TV_BODY(System_Boolean_ToString)
{
    TV_METHOD_INIT(System_Boolean_ToString);
    (void)method;
    return *self ? TV_STR("True") : TV_STR("False");
}

// The integers ----------------------------------------------------------------------

namespace
{
// Uses the unsigned path with the byte zero-extended: 10 gives "A" for X and "0A" for X2.
std::optional<std::u16string> ByteText(uint8_t value, std::u16string_view format)
{
    return corelib::FormatUnsigned(value, format);
}
// The value is sign-extended to 64 bits, and the width of 32 lets X drop the extra bits again, so
// -1 prints as FFFFFFFF.
std::optional<std::u16string> Int32Text(int32_t value, std::u16string_view format)
{
    return corelib::FormatInteger(value, 32, format);
}
std::optional<std::u16string> Int64Text(int64_t value, std::u16string_view format)
{
    return corelib::FormatInteger(value, 64, format);
}
// The float is widened to double, which exposes digits it never held: 0.1f becomes 0.10000000149.
// Seven digits make FormatReal round to 0.1 first, so F10 prints 0.1000000000.
std::optional<std::u16string> SingleText(float value, std::u16string_view format)
{
    return corelib::FormatReal(value, 7, format);
}
// Fifteen digits hide the usual binary noise: the sum of 0.1 and 0.2 prints as 0.3 unless R is
// asked for.
std::optional<std::u16string> DoubleText(double value, std::u16string_view format)
{
    return corelib::FormatReal(value, 15, format);
}
} // namespace

TV_BODY(System_Byte_Equals_Object)
{
    TV_METHOD_INIT(System_Byte_Equals_Object);
    (void)method;
    uint8_t other{};
    return SameBoxed(obj, TV_CLASS(System.Byte), other) && other == *self;
}

TV_BODY(System_Byte_Equals_Byte)
{
    (void)method;
    return *self == obj;
}

TV_BODY(System_Byte_ToString_0)
{
    (void)method;
    // The empty format means G without a precision, which is a known specifier, so no exception
    // can arise here.
    return Formatted(ByteText(*self, u""));
}

TV_BODY(System_Byte_ToString_String)
{
    (void)method;
    return Formatted(ByteText(*self, View(format)));
}

TV_BODY(System_Byte_ToString_String_IFormatProvider)
{
    (void)method;
    (void)provider;
    return Formatted(ByteText(*self, View(format)));
}

TV_BODY(System_Int32_Equals_Object)
{
    TV_METHOD_INIT(System_Int32_Equals_Object);
    (void)method;
    int32_t other{};
    return SameBoxed(obj, TV_CLASS(System.Int32), other) && other == *self;
}

TV_BODY(System_Int32_Equals_Int32)
{
    (void)method;
    return *self == obj;
}

TV_BODY(System_Int32_ToString_0)
{
    (void)method;
    return Formatted(Int32Text(*self, u""));
}

TV_BODY(System_Int32_ToString_String)
{
    (void)method;
    return Formatted(Int32Text(*self, View(format)));
}

TV_BODY(System_Int32_ToString_String_IFormatProvider)
{
    (void)method;
    (void)provider;
    return Formatted(Int32Text(*self, View(format)));
}

TV_BODY(System_Int64_Equals_Object)
{
    TV_METHOD_INIT(System_Int64_Equals_Object);
    (void)method;
    int64_t other{};
    return SameBoxed(obj, TV_CLASS(System.Int64), other) && other == *self;
}

TV_BODY(System_Int64_Equals_Int64)
{
    (void)method;
    return *self == obj;
}

TV_BODY(System_Int64_ToString_0)
{
    (void)method;
    return Formatted(Int64Text(*self, u""));
}

TV_BODY(System_Int64_ToString_String)
{
    (void)method;
    return Formatted(Int64Text(*self, View(format)));
}

TV_BODY(System_Int64_ToString_String_IFormatProvider)
{
    (void)method;
    (void)provider;
    return Formatted(Int64Text(*self, View(format)));
}

TV_BODY(System_Byte_GetHashCode)
{
    (void)method;
    return *self;
}

TV_BODY(System_Int32_GetHashCode)
{
    (void)method;
    return *self;
}

TV_BODY(System_Int64_GetHashCode)
{
    (void)method;
    // Folds the upper half into the lower one. The shift is done unsigned so that no sign bits
    // come in: 4294967296 hashes to 1, and -1 to 0.
    return int32_t(uint32_t(uint64_t(*self)) ^ uint32_t(uint64_t(*self) >> 32));
}

TV_BODY(System_Int32_Parse)
{
    (void)method;
    if (s == nullptr)
        corelib::RaiseArgumentNull("s");
    int32_t value = 0;
    // The failure cases have no break and depend on Raise not returning; only Ok reaches the
    // return below.
    switch (corelib::ParseInt32(View(s), value))
    {
    case corelib::ParseStatus::Format:
        corelib::Raise("FormatException", "Input string was not in a correct format.");
    case corelib::ParseStatus::Overflow:
        corelib::Raise("OverflowException", "Value was either too large or too small for an Int32.");
    case corelib::ParseStatus::Ok:
        break;
    }
    return value;
}

TV_BODY(System_Int32_TryParse)
{
    (void)method;
    int32_t value = 0;
    // Null fails quietly here, where Parse raises; the test must come first so that View is not
    // reached with null. The result is written on failure too, as 0.
    const bool parsed = s != nullptr && corelib::ParseInt32(View(s), value) == corelib::ParseStatus::Ok;
    *result = parsed ? value : 0;
    return parsed;
}

// The reals -------------------------------------------------------------------------

TV_BODY(System_Single_Equals_Object)
{
    TV_METHOD_INIT(System_Single_Equals_Object);
    (void)method;
    float other = 0;
    return SameBoxed(obj, TV_CLASS(System.Single), other) && SameReal(other, *self);
}

TV_BODY(System_Single_Equals_Single)
{
    (void)method;
    return SameReal(obj, *self);
}

// Equal values hash alike: both zeros give 0.
TV_BODY(System_Single_GetHashCode)
{
    (void)method;
    // Minus zero equals zero but has its sign bit set, so hashing the raw bits would give two
    // equal values different codes.
    if (*self == 0.0f)
        return 0;
    int32_t bits = 0;
    std::memcpy(&bits, self, sizeof bits);
    return bits;
}

TV_BODY(System_Single_ToString_0)
{
    (void)method;
    return Formatted(SingleText(*self, u""));
}

TV_BODY(System_Single_ToString_String)
{
    (void)method;
    return Formatted(SingleText(*self, View(format)));
}

TV_BODY(System_Single_ToString_String_IFormatProvider)
{
    (void)method;
    (void)provider;
    return Formatted(SingleText(*self, View(format)));
}

TV_BODY(System_Double_Equals_Object)
{
    TV_METHOD_INIT(System_Double_Equals_Object);
    (void)method;
    double other = 0;
    return SameBoxed(obj, TV_CLASS(System.Double), other) && SameReal(other, *self);
}

TV_BODY(System_Double_Equals_Double)
{
    (void)method;
    return SameReal(obj, *self);
}

TV_BODY(System_Double_GetHashCode)
{
    (void)method;
    // The same guard for both zeros as in Single. Other values fold their two halves by XOR: 1.0
    // has the bits 3FF0000000000000 and hashes to 3FF00000.
    if (*self == 0.0)
        return 0;
    uint64_t bits = 0;
    std::memcpy(&bits, self, sizeof bits);
    return int32_t(uint32_t(bits) ^ uint32_t(bits >> 32));
}

TV_BODY(System_Double_ToString_0)
{
    (void)method;
    return Formatted(DoubleText(*self, u""));
}

TV_BODY(System_Double_ToString_String)
{
    (void)method;
    return Formatted(DoubleText(*self, View(format)));
}

TV_BODY(System_Double_ToString_String_IFormatProvider)
{
    (void)method;
    (void)provider;
    return Formatted(DoubleText(*self, View(format)));
}
