/*
 * Works on managed arrays through their class record, which gives the rank, element class and
 * element size; a null bounds pointer marks a plain zero-based array. GetValue and SetValue turn
 * an index array into one flat position and hand it to GetValueImpl and SetValueImpl, which take
 * the position as already checked. A boxed primitive whose type differs from the element's goes
 * through StoreConverted, which permits widening only. The copy routines of Array and Buffer check
 * their ranges in 64 bits, then move raw memory where the layouts allow it.
 */
#include "libtarvic/icalls/mscorlib/System/Array.h"

#include <cstring>
#include <string>
#include <vector>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Type.h"

namespace tarvic::icalls::mscorlib::System
{
namespace
{
using vm::Exception;
using Kind = TarvicTypeEnum;

TarvicClass* ElementClass(const TarvicArray* array)
{
    return array->obj.klass->elementClass;
}

uint32_t RankOf(const TarvicArray* array)
{
    return array->obj.klass->rank;
}

uint8_t* Element(TarvicArray* array, size_t position)
{
    return vm::Array::GetElementAddress(array, array->obj.klass->elementSize, position);
}

int32_t* Indices(TarvicArray* indices)
{
    return reinterpret_cast<int32_t*>(vm::Array::GetFirstElementAddress(indices));
}

// The flat position of the indices, checked against the array's shape.
uint32_t Position(TarvicArray* array, TarvicArray* indices, const char* parameterName)
{
    if (indices == nullptr)
        Exception::Raise(Exception::GetArgumentNullException(parameterName));
    // The index array must itself be without bounds and hold exactly one entry per dimension,
    // since the code below reads one index for each.
    if (indices->bounds != nullptr || vm::Array::GetLength(indices) != RankOf(array))
        Exception::Raise(Exception::GetArgumentException(nullptr, nullptr));
    const int32_t* index = Indices(indices);
    if (array->bounds == nullptr)
    {
        if (index[0] < 0 || uint32_t(index[0]) >= vm::Array::GetLength(array))
            Exception::Raise(Exception::GetIndexOutOfRangeException());
        return uint32_t(index[0]);
    }
    uint64_t position = 0;
    for (uint32_t d = 0; d < RankOf(array); ++d)
    {
        const TarvicArrayBounds& bounds = array->bounds[d];
        // Widened to 64 bits before the subtraction, because the difference can leave the 32-bit
        // range: 2000000000 minus a lower bound of -2000000000 is 4000000000.
        const int64_t offset = int64_t(index[d]) - bounds.lowerBound;
        if (offset < 0 || offset >= bounds.length)
            Exception::Raise(Exception::GetIndexOutOfRangeException());
        // Row-major order, the last dimension varying fastest. With lengths 3 and 4 and offsets 2
        // and 1, position becomes 0 * 3 + 2 = 2 and then 2 * 4 + 1 = 9.
        position = position * uint64_t(bounds.length) + uint64_t(offset);
    }
    return uint32_t(position);
}

// An enum counts as its underlying integer type, so an enum value converts like the number it
// stores. When no base type is found, the class's own kind is used.
Kind TypeCode(const TarvicClass* klass)
{
    if (vm::Class::IsEnum(klass))
        if (const TarvicType* base = vm::Class::GetEnumBaseType(klass))
            return base->type;
    return klass->byvalType->type;
}

bool IsUnsigned(Kind kind)
{
    // Char is grouped with the unsigned integers and so widens like a U2. Boolean is in none of
    // the three groups, which is why StoreConverted handles it separately.
    return kind == Kind::Char || kind == Kind::U1 || kind == Kind::U2 || kind == Kind::U4 || kind == Kind::U8;
}

bool IsSigned(Kind kind)
{
    return kind == Kind::I1 || kind == Kind::I2 || kind == Kind::I4 || kind == Kind::I8;
}

bool IsFloat(Kind kind)
{
    return kind == Kind::R4 || kind == Kind::R8;
}

[[noreturn]] void RaiseCast(const TarvicClass* from, const TarvicClass* to)
{
    Exception::Raise(Exception::GetInvalidCastException(Exception::FormatInvalidCastMessage(from, to).c_str()));
}

[[noreturn]] void RaiseNotWidening()
{
    Exception::Raise(Exception::GetArgumentException("value", "not a widening conversion"));
}

// The boxed primitive as a 64-bit quantity; floats come back as a double in
// asDouble.
uint64_t ReadWide(Kind kind, const void* data, double* asDouble)
{
    uint64_t bits = 0;
    switch (kind)
    {
    case Kind::Char:
    case Kind::U2:
        bits = *static_cast<const uint16_t*>(data);
        break;
    case Kind::I1:
        // Signed values are sign-extended to 64 bits, so -1 becomes all ones and stays -1 at
        // whatever signed width it is stored later.
        bits = uint64_t(int64_t(*static_cast<const int8_t*>(data)));
        break;
    case Kind::U1:
        bits = *static_cast<const uint8_t*>(data);
        break;
    case Kind::I2:
        bits = uint64_t(int64_t(*static_cast<const int16_t*>(data)));
        break;
    case Kind::I4:
        bits = uint64_t(int64_t(*static_cast<const int32_t*>(data)));
        break;
    case Kind::U4:
        bits = *static_cast<const uint32_t*>(data);
        break;
    // Floats leave bits at 0, so the caller has to choose between the return value and asDouble by
    // the kind.
    case Kind::R4:
        *asDouble = *static_cast<const float*>(data);
        break;
    case Kind::R8:
        std::memcpy(asDouble, data, sizeof(double));
        break;
    default:
        // StoreConverted has already turned away kinds outside the three groups, so just I8 and U8
        // get here and eight bytes can be read.
        std::memcpy(&bits, data, sizeof(bits));
        break;
    }
    return bits;
}

// Writes a boxed primitive into an element of another class. The pair of kinds is checked before
// target is touched, so a refused value leaves the element as it was. The value is read at 64-bit
// width and then cut or converted to the element's own.
void StoreConverted(void* target, Kind elementKind, uint32_t elementSize, TarvicObject* value, TarvicClass* elementClass)
{
    TarvicClass* valueClass = value->klass;
    const Kind valueKind = TypeCode(valueClass);
    const bool known = IsUnsigned(valueKind) || IsSigned(valueKind) || IsFloat(valueKind);
    const bool numericElement = IsUnsigned(elementKind) || IsSigned(elementKind) || IsFloat(elementKind);
    // Sources the widening table does not cover are refused as casts.
    if (elementKind == Kind::Boolean)
    {
        // Nothing converts to Boolean, so both paths raise; the source kind decides only which
        // exception it is.
        if (known)
            RaiseNotWidening();
        RaiseCast(valueClass, elementClass);
    }
    if (!numericElement || !known)
        RaiseCast(valueClass, elementClass);

    const uint32_t valueSize = uint32_t(vm::Class::GetValueSize(valueClass));
    double asDouble = 0;
    const uint64_t bits = ReadWide(valueKind, vm::Object::Unbox(value), &asDouble);
    if (IsUnsigned(elementKind))
    {
        // An unsigned element takes unsigned values no wider than itself. A signed value is
        // refused even when it is positive, because the rule looks at kinds and not at values.
        if (!IsUnsigned(valueKind) || valueSize > elementSize)
            RaiseNotWidening();
        // Copies the low elementSize bytes, which relies on little-endian order: a U2 of 500
        // stored in a U4 element writes F4 01 00 00.
        std::memcpy(target, &bits, elementSize);
    }
    else if (IsSigned(elementKind))
    {
        // An unsigned value needs a strictly wider signed element, hence the + 1: U2 into I4
        // passes because 3 > 4 is false, while U2 into I2 fails because 3 > 2. A signed value
        // needs only equal width or more.
        if (IsFloat(valueKind) || (IsUnsigned(valueKind) && valueSize + 1 > elementSize) ||
            (IsSigned(valueKind) && valueSize > elementSize))
            RaiseNotWidening();
        std::memcpy(target, &bits, elementSize);
    }
    else
    {
        // Integers of whatever width may go into a floating-point element, even where precision is
        // lost. The one refusal in this branch is R8 into R4, where 8 > 4.
        double wide = 0;
        if (IsUnsigned(valueKind))
            wide = double(bits);
        else if (IsSigned(valueKind))
            wide = double(int64_t(bits));
        else if (valueSize > elementSize)
            RaiseNotWidening();
        else
            wide = asDouble;
        if (elementKind == Kind::R4)
        {
            // Integers are converted straight to float and not by way of wide, so they are rounded
            // once. Passing through double could round twice and change the last bit.
            const float narrow = IsUnsigned(valueKind) ? float(bits) : IsSigned(valueKind) ? float(int64_t(bits)) : float(wide);
            std::memcpy(target, &narrow, sizeof(narrow));
        }
        else
        {
            std::memcpy(target, &wide, sizeof(wide));
        }
    }
}
} // namespace

int32_t Array::GetRank(TarvicArray* array)
{
    return int32_t(RankOf(array));
}

int32_t Array::GetLength(TarvicArray* array, int32_t dimension)
{
    if (dimension < 0 || uint32_t(dimension) >= RankOf(array))
        Exception::Raise(Exception::GetIndexOutOfRangeException());
    // Only arrays with bounds keep a length per dimension there; for the others the total length
    // is also the length of the dimension.
    return array->bounds != nullptr ? array->bounds[dimension].length : int32_t(vm::Array::GetLength(array));
}

int32_t Array::GetLowerBound(TarvicArray* array, int32_t dimension)
{
    if (dimension < 0 || uint32_t(dimension) >= RankOf(array))
        Exception::Raise(Exception::GetIndexOutOfRangeException());
    return array->bounds != nullptr ? array->bounds[dimension].lowerBound : 0;
}

TarvicObject* Array::GetValue(TarvicArray* array, TarvicArray* indices)
{
    return GetValueImpl(array, int32_t(Position(array, indices, "indices")));
}

TarvicObject* Array::GetValueImpl(TarvicArray* array, int32_t position)
{
    TarvicClass* element = ElementClass(array);
    void* address = Element(array, uint32_t(position));
    // A value type lies in the array as bare bytes and has to be boxed to be returned as an
    // object, while a reference element is already an object pointer.
    if (vm::Class::IsValuetype(element))
        return vm::Object::Box(element, address);
    return *static_cast<TarvicObject**>(address);
}

void Array::SetValue(TarvicArray* array, TarvicObject* value, TarvicArray* indices)
{
    SetValueImpl(array, value, int32_t(Position(array, indices, "idxs")));
}

void Array::SetValueImpl(TarvicArray* array, TarvicObject* value, int32_t position)
{
    TarvicClass* element = ElementClass(array);
    const uint32_t elementSize = uint32_t(vm::Class::GetArrayElementSize(element));
    uint8_t* target = Element(array, uint32_t(position));
    // This case has to come first: a boxed nullable is a box of its argument type, so the plain
    // value-type copy further down would use the wrong size and layout.
    if (vm::Class::IsNullable(element))
    {
        vm::Class::Init(element);
        void* iterator = nullptr;
        // The fields are told apart by order alone: the first one iterated has to be the value and
        // the second the has-value flag.
        const TarvicFieldInfo* valueField = vm::Class::GetFields(element, &iterator);
        const TarvicFieldInfo* hasValueField = vm::Class::GetFields(element, &iterator);
        TarvicClass* argument = vm::Class::GetNullableArgument(element);
        const size_t valueSize = size_t(vm::Class::GetValueSize(argument));
        // Field offsets count from the start of a boxed object, but an array element has no
        // header, so the header size is taken off. With a 16-byte header, a field at offset 16
        // starts at byte 0 of the element.
        uint8_t* valueBytes = target + valueField->offset - sizeof(TarvicObject);
        if (value != nullptr)
            std::memcpy(valueBytes, vm::Object::Unbox(value), valueSize);
        else
            std::memset(valueBytes, 0, valueSize);
        target[hasValueField->offset - sizeof(TarvicObject)] = value != nullptr ? 1 : 0;
        return;
    }
    if (value == nullptr)
    {
        // Null clears the element: a value type gets its zero value, a reference element a null
        // pointer.
        std::memset(target, 0, elementSize);
        return;
    }
    if (vm::Class::IsValuetype(element))
    {
        // A value of the element's own class is copied as it is. An object that is not a value
        // type cannot convert and raises at once; other cases, such as a boxed I2 for an I4
        // element, go on to the widening rules.
        if (vm::Object::IsInst(value, element) != nullptr)
            std::memcpy(target, vm::Object::Unbox(value), elementSize);
        else if (!vm::Class::IsValuetype(value->klass))
            RaiseCast(value->klass, element);
        else
            StoreConverted(target, TypeCode(element), elementSize, value, element);
        return;
    }
    // Checked before the store, because raw memory is written below and nothing later would notice
    // an object of the wrong class.
    if (vm::Object::IsInst(value, element) == nullptr)
        RaiseCast(value->klass, element);
    std::memcpy(target, &value, sizeof(value));
}

void Array::ClearInternal(TarvicArray* array, int32_t first, int32_t count)
{
    // The range is in flat element positions, also for arrays with several dimensions, and has to
    // lie inside the array. The count is widened before it is multiplied by the element size, so
    // the byte count is worked out in size_t.
    std::memset(Element(array, uint32_t(first)), 0, size_t(uint32_t(count)) * array->obj.klass->elementSize);
}

// Makes a shallow copy: reference elements are copied as pointers, so both arrays then share the
// same objects.
TarvicArray* Array::Clone(TarvicArray* array)
{
    TarvicClass* klass = array->obj.klass;
    if (array->bounds == nullptr)
    {
        const uint32_t length = vm::Array::GetLength(array);
        TarvicArray* copy = vm::Array::NewFull(klass, &length, nullptr);
        std::memcpy(vm::Array::GetFirstElementAddress(copy), vm::Array::GetFirstElementAddress(array), size_t(length) * klass->elementSize);
        return copy;
    }
    // NewFull takes lengths and lower bounds as two separate lists, so they are pulled out of the
    // bounds records first. The lower bounds must be carried over, or the copy would accept
    // different indices from the original.
    std::vector<uint32_t> lengths(klass->rank);
    std::vector<int32_t> lowerBounds(klass->rank);
    size_t total = 1;
    for (uint32_t d = 0; d < klass->rank; ++d)
    {
        lengths[d] = uint32_t(array->bounds[d].length);
        lowerBounds[d] = array->bounds[d].lowerBound;
        // The elements lie in one block, so the product of the lengths is all the copy needs: 2, 3
        // and 4 give 24 elements. One zero length makes the total 0 and nothing is copied.
        total *= lengths[d];
    }
    TarvicArray* copy = vm::Array::NewFull(klass, lengths.data(), lowerBounds.data());
    std::memcpy(vm::Array::GetFirstElementAddress(copy), vm::Array::GetFirstElementAddress(array), total * klass->elementSize);
    return copy;
}

TarvicArray* Array::CreateArrayOfType(TarvicObject* type, TarvicArray* lengths, TarvicArray* lowerBounds)
{
    if (lengths == nullptr)
        vm::Exception::Raise(vm::Exception::GetArgumentNullException("lengths"));
    const TarvicType* elementType = nullptr;
    // The System.Type object holds its TarvicType pointer directly after the header. It is read
    // from there without a null check, so type must be a valid object.
    std::memcpy(&elementType, reinterpret_cast<const uint8_t*>(type) + sizeof(TarvicObject), sizeof(elementType));
    TarvicClass* element = vm::Class::FromType(elementType);
    const uint32_t rank = vm::Array::GetLength(lengths);
    // The number of lengths decides the rank: three lengths ask for a three-dimensional array
    // class. A null class, for the element or the array, leads to the exception below.
    TarvicClass* arrayClass = element != nullptr ? vm::Class::GetArrayClass(element, rank) : nullptr;
    if (arrayClass == nullptr)
    {
        const std::string name = vm::Type::GetName(elementType, vm::TypeNameFormat::IlDisplay);
        const std::string message = "Unable to create an array of type '" + name +
                                    "'. TARVIC needs to know about the array type at compile time, so please define a private static "
                                    "field like this:\n\nprivate static " +
                                    name + "[] _unused;\n\nin any MonoBehaviour class, and this exception should go away.";
        vm::Exception::Raise(vm::Exception::GetInvalidOperationException(message.c_str()));
    }
    const auto* lengthValues = reinterpret_cast<const uint32_t*>(vm::Array::GetFirstElementAddress(lengths));
    // NewFull gets bare pointers without counts, so lower bounds, when given, must have as many
    // entries as there are lengths.
    const auto* lowerValues =
        lowerBounds != nullptr ? reinterpret_cast<const int32_t*>(vm::Array::GetFirstElementAddress(lowerBounds)) : nullptr;
    return vm::Array::NewFull(arrayClass, lengthValues, lowerValues);
}

// A false result means that nothing has been written, because each refusal comes before the first
// store. A failed downcast raises instead, also before the destination changes.
bool Array::CopyInternal(TarvicArray* source, int32_t sourcePosition, TarvicArray* destination, int32_t destinationPosition, int32_t count)
{
    // Kept in 64 bits so that position plus count cannot wrap. A negative argument becomes a huge
    // number, -1 turning into 4294967295, and so fails the length test instead of slipping under
    // it.
    const uint64_t a = uint32_t(sourcePosition);
    const uint64_t d = uint32_t(destinationPosition);
    const uint64_t n = uint32_t(count);
    if (RankOf(source) != RankOf(destination) || source->bounds != nullptr || destination->bounds != nullptr ||
        vm::Array::GetLength(destination) < d + n || vm::Array::GetLength(source) < a + n)
        return false;
    TarvicClass* sourceElement = ElementClass(source);
    TarvicClass* destinationElement = ElementClass(destination);
    const uint32_t destinationSize = destination->obj.klass->elementSize;
    // Meaningful only when the source holds references; the branches below read through it only
    // after making sure of that.
    auto** sourceItems = reinterpret_cast<TarvicObject**>(vm::Array::GetFirstElementAddress(source));

    if (sourceElement == vm::g_CoreClasses.objectClass && vm::Class::IsValuetype(destinationElement))
    {
        // A full pass of checks runs before the first write, so one misfit in the middle cannot
        // leave the destination half filled.
        for (uint64_t i = 0; i < n; ++i)
            if (sourceItems[a + i] != nullptr && vm::Object::IsInst(sourceItems[a + i], destinationElement) == nullptr)
                return false;
        // Null entries have nothing to unbox and are skipped below, so clearing the range first is
        // what gives them the zero value.
        std::memset(Element(destination, d), 0, n * destinationSize);
        for (uint64_t i = 0; i < n; ++i)
            if (sourceItems[a + i] != nullptr)
                std::memcpy(Element(destination, d + i), vm::Object::Unbox(sourceItems[a + i]), destinationSize);
        return true;
    }
    if (sourceElement != destinationElement)
    {
        // Raw copying needs both sides to hold the same thing. Different value types are not
        // converted here, so even I4 into U4 is refused.
        if (vm::Class::IsValuetype(sourceElement) || vm::Class::IsValuetype(destinationElement) || vm::Class::IsEnum(sourceElement) ||
            vm::Class::IsEnum(destinationElement))
            return false;
        // When the destination class derives from the source class, each object has to be checked
        // one by one. The opposite direction fits by inheritance and needs no check, and unrelated
        // classes are refused.
        if (vm::Class::IsSubclassOf(destinationElement, sourceElement, false))
        {
            for (uint64_t i = 0; i < n; ++i)
                if (sourceItems[a + i] != nullptr && vm::Object::IsInst(sourceItems[a + i], destinationElement) == nullptr)
                    Exception::Raise(Exception::GetInvalidCastException(
                        "At least one element in the source array could not be cast down to the destination array type."));
        }
        else if (!vm::Class::IsSubclassOf(sourceElement, destinationElement, false))
        {
            return false;
        }
    }
    // Source and destination may be the same array with overlapping ranges, which memcpy does not
    // allow. One size serves both sides, since the element classes are equal or both are
    // references.
    std::memmove(Element(destination, d), Element(source, a), n * destinationSize);
    return true;
}

bool Buffer::BlockCopyInternal(TarvicArray* source, int32_t sourceOffset, TarvicArray* destination, int32_t destinationOffset,
                               int32_t count)
{
    if (source == nullptr)
        Exception::Raise(Exception::GetArgumentNullException("src"));
    if (destination == nullptr)
        Exception::Raise(Exception::GetArgumentNullException("dest"));
    // Offsets and count are in bytes, not elements: the third element of an I4 array starts at
    // offset 8. Element types are not compared, so bytes can move between arrays of different
    // types.
    const uint64_t so = uint32_t(sourceOffset);
    const uint64_t dO = uint32_t(destinationOffset);
    const uint64_t n = uint32_t(count);
    if (so + n > vm::Array::GetByteLength(source) || dO + n > vm::Array::GetByteLength(destination))
        return false;
    std::memmove(vm::Array::GetFirstElementAddress(destination) + dO, vm::Array::GetFirstElementAddress(source) + so, n);
    return true;
}

int32_t Buffer::ByteLengthInternal(TarvicArray* array)
{
    return int32_t(vm::Array::GetByteLength(array));
}
} // namespace tarvic::icalls::mscorlib::System
