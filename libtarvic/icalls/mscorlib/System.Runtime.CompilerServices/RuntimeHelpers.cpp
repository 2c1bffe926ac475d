/*
 * Gives managed code the offset of a string's characters and fills arrays from data stored with a
 * field. InitializeArray first checks both arguments, then the element type, then the field's
 * data, and writes to the array only after all of these have passed.
 */
#include "libtarvic/icalls/mscorlib/System.Runtime.CompilerServices/RuntimeHelpers.h"

#include <cstddef>
#include <cstring>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Field.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Type.h"

namespace tarvic::icalls::mscorlib::System::Runtime::CompilerServices
{
int32_t RuntimeHelpers::GetOffsetToStringData()
{
    return int32_t(offsetof(TarvicString, chars));
}

void RuntimeHelpers::InitializeArray(System_Array* array, void* fldHandle)
{
    auto* target = reinterpret_cast<TarvicArray*>(array);
    const auto* field = static_cast<const TarvicFieldInfo*>(fldHandle);
    if (target == nullptr)
        vm::Exception::Raise(vm::Exception::GetArgumentNullException("array"));
    if (field == nullptr)
        vm::Exception::Raise(vm::Exception::GetArgumentNullException("field_handle"));
    TarvicClass* arrayClass = target->obj.klass;
    const TarvicType* element = vm::Type::GetUnderlyingType(arrayClass->elementClass->byvalType);
    TarvicClass* elementClass = vm::Class::FromType(element);
    if (elementClass != nullptr)
        vm::Class::Init(elementClass);
    // The null test stands before the flag test, so HasClassFlag is not reached without a class.
    // References are refused because the raw copy below would write arbitrary bytes where object
    // pointers belong.
    if (vm::Type::IsReference(element) || elementClass == nullptr || vm::HasClassFlag(elementClass, ClassFlag::HasReferences))
        vm::Exception::Raise(vm::Exception::GetArgumentException("array", "Cannot initialize array containing references"));
    const uint8_t* data = (field->type->attrs & vm::kFieldAttributeHasFieldRva) != 0 ? vm::Field::GetDefaultFieldValue(field) : nullptr;
    // A field marked as having data whose data cannot be found is refused the same way.
    if (data == nullptr)
        vm::Exception::Raise(vm::Exception::GetArgumentException("field_handle", "Field doesn't have an RVA"));
    // The byte count comes from the array alone: five 4-byte elements copy 20 bytes. The field's
    // data must therefore be at least that long.
    const size_t size = size_t(vm::Array::GetElementSize(arrayClass)) * vm::Array::GetLength(target);
    std::memcpy(vm::Array::GetFirstElementAddress(target), data, size);
}
} // namespace tarvic::icalls::mscorlib::System::Runtime::CompilerServices
