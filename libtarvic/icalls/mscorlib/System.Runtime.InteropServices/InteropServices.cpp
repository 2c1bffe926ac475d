/*
 * Passes GCHandle calls on to the collector's handle table and gives Marshal its raw memory
 * access. Handles are int32_t on the managed side and uint32_t in the collector, so each call
 * converts between the two. Only pinned requests have their object inspected, and only the array
 * copy checks its range.
 */
#include "libtarvic/icalls/mscorlib/System.Runtime.InteropServices/InteropServices.h"

#include <cstring>

#include "libtarvic/gc/GCHandle.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/TypeRecords.h"

namespace tarvic::icalls::mscorlib::System::Runtime::InteropServices
{
namespace
{
constexpr int32_t kPinned = 3;

// Returns quietly when the object may be pinned and raises ArgumentException otherwise. An array
// is judged by the Blittable flag of its element class, so the pass given to a lone boolean, char
// or string does not extend to arrays of them.
void CheckPinnable(const TarvicObject* object)
{
    TarvicClass* klass = object->klass;
    switch (klass->byvalType->type)
    {
    case TarvicTypeEnum::Boolean:
    case TarvicTypeEnum::Char:
    case TarvicTypeEnum::String:
        return;
    case TarvicTypeEnum::Array:
    case TarvicTypeEnum::SzArray:
        klass = klass->elementClass;
        break;
    default:
        break;
    }
    if (!vm::HasClassFlag(klass, ClassFlag::Blittable))
        vm::Exception::Raise(vm::Exception::GetArgumentException(nullptr, "Object contains non-primitive or non-blittable data."));
}
} // namespace

System_Object* GCHandle::GetTarget(int32_t handle)
{
    return reinterpret_cast<System_Object*>(gc::GCHandle::GetTarget(uint32_t(handle)));
}

void GCHandle::FreeHandle(int32_t handle)
{
    gc::GCHandle::Free(uint32_t(handle));
}

int32_t GCHandle::GetTargetHandle(System_Object* obj, int32_t handle, int32_t type)
{
    auto* object = reinterpret_cast<TarvicObject*>(obj);
    // A null object skips the check, since CheckPinnable reads the object's class straight away.
    if (object != nullptr && type == kPinned)
        CheckPinnable(object);
    return int32_t(gc::GCHandle::GetTargetHandle(object, uint32_t(handle), type));
}

void Marshal::CopyToManagedArray(void* source, int32_t startIndex, System_Array* destination, int32_t length)
{
    auto* array = reinterpret_cast<TarvicArray*>(destination);
    if (array == nullptr)
        vm::Exception::Raise(vm::Exception::GetArgumentNullException("destination"));
    const uint32_t elements = vm::Array::GetLength(array);
    if (startIndex < 0 || uint32_t(startIndex) > elements)
        vm::Exception::Raise(vm::Exception::GetArgumentOutOfRangeException("startIndex"));
    // The sum is taken in 64 bits and cannot wrap. With 10 elements, start 8 and length 2 pass,
    // while length 3 gives 11 and raises. Start 10 is accepted, but only with length 0.
    if (length < 0 || uint64_t(startIndex) + uint64_t(length) > elements)
        vm::Exception::Raise(vm::Exception::GetArgumentOutOfRangeException("length"));
    // An empty copy ends here, before source is used, so source may then be null.
    if (length == 0)
        return;
    const size_t elementSize = vm::Array::GetElementSize(array->obj.klass);
    std::memcpy(vm::Array::GetElementAddress(array, elementSize, size_t(startIndex)), source, size_t(length) * elementSize);
}

uint8_t Marshal::ReadByte(void* ptr, int32_t ofs)
{
    // The offset is signed and counts bytes, so a negative one reads before ptr.
    return static_cast<const uint8_t*>(ptr)[ofs];
}

void Marshal::WriteByte(void* ptr, int32_t ofs, uint8_t val)
{
    static_cast<uint8_t*>(ptr)[ofs] = val;
}
} // namespace tarvic::icalls::mscorlib::System::Runtime::InteropServices
