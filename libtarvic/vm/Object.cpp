/*
 * Creates, boxes, clones and type-checks managed objects, and picks the code a virtual call runs.
 * Creation and boxing meet in NewAllocSpecific, which chooses an allocator from the class's flags.
 * An object is a TarvicObject header followed by its payload, and instanceSize counts both, so the
 * header is subtracted wherever only the value is copied. A class goes through Class::Init before
 * a new object's size or a virtual call's table is read from it. Constants stored in metadata
 * become objects through the same boxing path.
 */
#include "libtarvic/include/vm/Object.h"

#include <cstring>
#include <string>
#include <vector>

#include "gc/GarbageCollector.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/utils/BlobReader.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/Method.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/Type.h"
#include "libtarvic/vm/Internal/ClassInternals.h"

namespace tarvic::vm
{
namespace
{
constexpr uint16_t kMethodAttributeFinal = 0x20;

uint8_t* Payload(TarvicObject* object)
{
    return reinterpret_cast<uint8_t*>(object) + sizeof(TarvicObject);
}

[[noreturn]] void RaiseMissingInterface(const TarvicClass* interface, const TarvicClass* klass)
{
    std::string message = "Attempting to use interface '";
    message += Type::GetName(interface->byvalType, TypeNameFormat::IlDisplay);
    message += "' on type '";
    message += Type::GetName(klass->byvalType, TypeNameFormat::IlDisplay);
    message += "' for which no ahead-of-time code was generated. This requires just-in-time execution, which is not supported by TARVIC.";
    Exception::Raise(Exception::GetExecutionEngineException(message.c_str()));
}
} // namespace

TarvicObject* Object::New(TarvicClass* klass)
{
    return NewAllocSpecific(klass);
}

TarvicObject* Object::NewAllocSpecific(TarvicClass* klass)
{
    Class::Init(klass);
    // A nullable type has no objects of its own: asking for one creates an object of its argument
    // type. That class needs its own Init, since its size and flags are read next.
    if (Class::IsNullable(klass))
    {
        klass = Class::GetNullableArgument(klass);
        Class::Init(klass);
    }
    const size_t size = klass->instanceSize;
    TarvicObject* object;
    if (HasClassFlag(klass, ClassFlag::HasReferences))
    {
        // AllocateTyped is handed the class and its result is returned as it is, whereas the other
        // two allocators have their header filled in here.
        object = klass->gcDescriptor != nullptr ? AllocateSpec(size, klass) : Allocate(size, klass);
    }
    else
    {
        // Pointer-free memory comes uncleared; its payload is cleared in whole
        // words, so the block is taken at the rounded size.
        const size_t rounded = (size + 7) & ~size_t(7);
        // For example, an instanceSize of 20 rounds to 24, and with a 16-byte header 8 payload
        // bytes are cleared. Clearing that much in a 20-byte block would run past its end.
        object = AllocatePtrFree(rounded, klass);
        if (rounded > sizeof(TarvicObject))
            std::memset(Payload(object), 0, rounded - sizeof(TarvicObject));
    }
    if (HasClassFlag(klass, ClassFlag::HasFinalizer))
        gc::GarbageCollector::RegisterFinalizer(object);
    if (HasClassFlag(klass, ClassFlag::HasCctor) && LoadPublished(klass->cctorFinished) == 0)
        Runtime::ClassInit(klass);
    return object;
}

TarvicObject* Object::Allocate(size_t size, TarvicClass* klass)
{
    auto* object = static_cast<TarvicObject*>(gc::GarbageCollector::Allocate(size));
    object->klass = klass;
    return object;
}

TarvicObject* Object::AllocatePtrFree(size_t size, TarvicClass* klass)
{
    auto* object = static_cast<TarvicObject*>(gc::GarbageCollector::AllocatePtrFree(size));
    object->klass = klass;
    // Monitor takes this word for a pointer to a lock record, so leftover bytes in uncleared
    // memory must not stay in it. The payload is left for the caller to fill or clear.
    object->monitor = nullptr;
    return object;
}

TarvicObject* Object::AllocateSpec(size_t size, TarvicClass* klass)
{
    return static_cast<TarvicObject*>(gc::GarbageCollector::AllocateTyped(size, klass));
}

TarvicObject* Object::Box(TarvicClass* klass, void* value)
{
    Class::Init(klass);
    // For a reference class, value points to a reference, which is returned without allocating.
    if (!Class::IsValuetype(klass))
        return *static_cast<TarvicObject**>(value);
    if (Class::IsNullable(klass))
    {
        TarvicClass* argument = Class::GetNullableArgument(klass);
        Class::Init(argument);
        // A nullable keeps its value first and a has-value byte directly after it. For a 4-byte
        // value, instanceSize 20 less a 16-byte header puts that byte at offset 4. Zero there
        // boxes to null.
        if (static_cast<const uint8_t*>(value)[argument->instanceSize - sizeof(TarvicObject)] == 0)
            return nullptr;
        klass = argument;
    }
    TarvicObject* object = NewAllocSpecific(klass);
    // For a nullable, klass is the argument by now, so the copy stops before the has-value byte.
    std::memcpy(Payload(object), value, klass->instanceSize - sizeof(TarvicObject));
    return object;
}

void* Object::Unbox(TarvicObject* object)
{
    // Points into the object itself, so a write through the result changes the boxed value.
    return Payload(object);
}

void Object::UnboxNullable(TarvicObject* object, TarvicClass* nullableClass, void* destination)
{
    // The reverse of Box, with the same layout: value first, flag byte after it. The object's
    // class is not compared with the argument, so the caller must pass a matching one.
    TarvicClass* argument = Class::GetNullableArgument(nullableClass);
    Class::Init(argument);
    const size_t valueSize = argument->instanceSize - sizeof(TarvicObject);
    auto* bytes = static_cast<uint8_t*>(destination);
    if (object == nullptr)
    {
        bytes[valueSize] = 0;
        return;
    }
    std::memcpy(bytes, Payload(object), valueSize);
    bytes[valueSize] = 1;
}

TarvicObject* Object::Clone(TarvicObject* object)
{
    TarvicClass* klass = object->klass;
    const size_t size = klass->instanceSize;
    TarvicObject* copy = Allocate(size, klass);
    // A shallow copy: references in the payload lead to the same objects. The header stays out of
    // it, so the copy does not share the original's monitor. A finalizer is registered per object,
    // hence again for the copy.
    std::memcpy(Payload(copy), Payload(object), size - sizeof(TarvicObject));
    if (HasClassFlag(klass, ClassFlag::HasFinalizer))
        gc::GarbageCollector::RegisterFinalizer(copy);
    return copy;
}

TarvicClass* Object::GetClass(const TarvicObject* object)
{
    return object->klass;
}

uint32_t Object::GetHash(const TarvicObject* object)
{
    return IdentityHash(object);
}

const TarvicMethodInfo* Object::GetVirtualMethod(TarvicObject* object, const TarvicMethodInfo* method)
{
    return GetVirtualInvokeData(object, method).method;
}

TarvicVirtualInvokeData Object::GetVirtualInvokeData(TarvicObject* object, const TarvicMethodInfo* method)
{
    // Non-virtual and final methods cannot be overridden further, so the given method is the
    // answer and the object's class is not consulted.
    if ((method->flags & kMethodAttributeVirtual) == 0 || (method->flags & kMethodAttributeFinal) != 0)
        return {MetadataCache::GetObjectEntry(method), method};
    // Asked for every virtual and interface call: the set-up class and the
    // declaring class's interface flag are read here, not through calls.
    TarvicClass* klass = object->klass;
    if (!HasClassFlag(klass, ClassFlag::Initialized)) [[unlikely]]
        Class::Init(klass);
    uint32_t slot = method->slot;
    if ((method->klass->flags & kTypeAttributeInterface) != 0)
    {
        const TarvicRuntimeInterfaceOffsetPair* offsets = LoadPublished(klass->interfaceOffsets);
        const TarvicRuntimeInterfaceOffsetPair* found = nullptr;
        // Interfaces match by class pointer, and the search ends at the first hit. A null offset
        // list counts as no match and raises.
        for (uint16_t i = 0; offsets != nullptr && i < klass->interfaceOffsetsCount && found == nullptr; ++i)
            if (offsets[i].interfaceType == method->klass)
                found = &offsets[i];
        if (found == nullptr)
            RaiseMissingInterface(method->klass, klass);
        // An interface method's slot counts from the start of its interface, and the offset says
        // where that interface begins in this class's table: slot 2 at offset 10 reads entry 12.
        slot += uint32_t(found->offset);
    }
    return VTableOf(klass)[slot];
}

TarvicObject* Object::IsInst(TarvicObject* object, TarvicClass* klass)
{
    if (object == nullptr)
        return nullptr;
    return Class::IsAssignableFrom(klass, object->klass) ? object : nullptr;
}

TarvicObject* BoxBlobConstant(TarvicClass* boxClass, const TarvicType* valueType, const uint8_t* data)
{
    if (data == nullptr || valueType == nullptr)
        return nullptr;
    const auto* blob = reinterpret_cast<const char*>(data);
    // Value types are decoded into zeroed scratch words and then boxed. A 4-byte value gets 4 / 8
    // + 2 = 2 words, or 16 bytes.
    if (boxClass != nullptr && Class::IsValuetype(boxClass))
    {
        // Room for the widest constant, whatever the value's own size.
        std::vector<uint64_t> storage(size_t(Class::GetValueSize(boxClass)) / sizeof(uint64_t) + 2, 0);
        if (utils::ReadBlobConstant(int(valueType->type), blob, storage.data()) != 0)
            return nullptr;
        return Object::Box(boxClass, storage.data());
    }
    TarvicObject* object = nullptr;
    // For other classes the reader stores an object reference directly. A non-zero result means
    // the constant could not be read, and the caller gets null.
    if (utils::ReadBlobConstant(int(valueType->type), blob, &object) != 0)
        return nullptr;
    return object;
}

TarvicObject* Parameter::GetDefaultValue(const TarvicMethodInfo* method, const TarvicParameterInfo* parameter, bool* isNull)
{
    const TarvicType* type = nullptr;
    // A null result alone is ambiguous: *isNull is true when the recorded default is itself null,
    // and false when there is none or it cannot be decoded.
    const uint8_t* data = Method::GetParameterDefaultValue(method, parameter->position, &type, isNull);
    return BoxBlobConstant(Class::FromType(type), type, data);
}
} // namespace tarvic::vm
