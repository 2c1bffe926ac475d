#include "libtarvic/include/vm/Array.h"

#include <cstring>

#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"

namespace tarvic::vm
{
namespace
{
constexpr uint64_t kMaxArrayBytes = INT32_MAX;

[[noreturn]] void RaiseOverflow()
{
    Exception::Raise(Exception::GetOverflowException("Arithmetic operation resulted in an overflow."));
}

[[noreturn]] void RaiseTooLarge()
{
    Exception::RaiseOutOfMemoryException();
}

// 64-bit sizes keep a large length from wrapping to a small block.
uint64_t CheckedBytes(uint64_t bytes)
{
    if (bytes > kMaxArrayBytes)
        RaiseTooLarge();
    return bytes;
}

TarvicArray* AllocateArray(TarvicClass* klass, size_t size)
{
    TarvicObject* object;
    if (HasClassFlag(klass, ClassFlag::HasReferences))
    {
        object = klass->gcDescriptor != nullptr ? Object::AllocateSpec(size, klass) : Object::Allocate(size, klass);
    }
    else
    {
        object = Object::AllocatePtrFree(size, klass);
        std::memset(reinterpret_cast<uint8_t*>(object) + sizeof(TarvicObject), 0, size - sizeof(TarvicObject));
    }
    return reinterpret_cast<TarvicArray*>(object);
}

TarvicArray* NewVector(TarvicClass* klass, uint32_t length)
{
    const size_t size = CheckedBytes(uint64_t(length) * klass->elementSize + sizeof(TarvicArray));
    TarvicArray* array = AllocateArray(klass, size);
    array->maxLength = length;
    return array;
}
} // namespace

TarvicArray* Array::New(TarvicClass* elementClass, int32_t length)
{
    return NewSpecific(Class::GetArrayClass(elementClass, 1), length);
}

TarvicArray* Array::NewSpecific(TarvicClass* arrayClass, int32_t length)
{
    Class::Init(arrayClass);
    if (length < 0)
        RaiseOverflow();
    return NewVector(arrayClass, uint32_t(length));
}

TarvicArray* Array::NewFull(TarvicClass* arrayClass, const uint32_t* lengths, const int32_t* lowerBounds)
{
    Class::Init(arrayClass);
    const uint32_t rank = arrayClass->rank;
    for (uint32_t d = 0; d < rank; ++d)
        if (int32_t(lengths[d]) < 0)
            RaiseOverflow();
    if (rank == 1 && (arrayClass->byvalType->type == TarvicTypeEnum::SzArray || (lowerBounds != nullptr && lowerBounds[0] == 0)))
        return NewVector(arrayClass, lengths[0]);
    if (rank == 0)
        return NewVector(arrayClass, 1);

    uint64_t total = 1;
    for (uint32_t d = 0; d < rank; ++d)
    {
        total *= lengths[d];
        // Past this no element count fits an allocation, whatever the element size.
        if (total > kMaxArrayBytes)
            RaiseTooLarge();
    }
    const uint64_t elementBytes = CheckedBytes(total * arrayClass->elementSize);
    const size_t boundsBytes = rank * sizeof(TarvicArrayBounds);
    const size_t size = CheckedBytes(((elementBytes + sizeof(TarvicArray) + 3) & ~uint64_t(3)) + boundsBytes);
    TarvicArray* array = AllocateArray(arrayClass, size);
    array->maxLength = uint32_t(total);
    auto* bounds = reinterpret_cast<TarvicArrayBounds*>(reinterpret_cast<uint8_t*>(array) + size - boundsBytes);
    for (uint32_t d = 0; d < rank; ++d)
        bounds[d] = {int32_t(lengths[d]), lowerBounds != nullptr ? lowerBounds[d] : 0};
    array->bounds = bounds;
    return array;
}

uint32_t Array::GetByteLength(const TarvicArray* array)
{
    const TarvicClass* klass = array->obj.klass;
    uint32_t count = uint32_t(array->maxLength);
    if (array->bounds != nullptr)
    {
        count = 1;
        for (uint32_t d = 0; d < klass->rank; ++d)
            count *= uint32_t(array->bounds[d].length);
    }
    return count * klass->elementSize;
}

uint32_t Array::GetElementSize(const TarvicClass* arrayClass)
{
    return arrayClass->elementSize;
}
} // namespace tarvic::vm
