#pragma once

// Helpers of the engine API's hand-written bodies: type objects, the cast
// step of the typed lookups, typed copies of object arrays and the update
// loop of static events.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/Runtime.h"

struct System_Object;
struct System_Type;

namespace korva_api
{
inline System_Type* TypeObjectOf(TarvicClass* klass)
{
    return reinterpret_cast<System_Type*>(tarvic::vm::Reflection::GetClassTypeObject(klass));
}

// A virtual or interface method called on an object: its class's
// implementation, with that implementation's own method record; a boxed value
// goes to the entry that takes the box. A null object raises
// NullReferenceException.
template <typename R, typename... A> R CallVirtual(void* target, const TarvicMethodInfo* method, A... args)
{
    auto* object = static_cast<TarvicObject*>(target);
    if (object == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    const TarvicVirtualInvokeData implementation = tarvic::vm::Object::GetVirtualInvokeData(object, method);
    if (implementation.methodPtr == nullptr)
        tarvic::vm::Runtime::RaiseMissingAotCode(implementation.method);
    return tarvic::vm::CallEntry<R>(implementation.methodPtr, object, implementation.method, args...);
}

// Object.GetHashCode() of any object, a box through its value type's own
// method. A null object raises NullReferenceException.
inline int32_t HashCodeOf(void* target, const TarvicMethodInfo* objectGetHashCode)
{
    return CallVirtual<int32_t>(target, objectGetHashCode);
}

inline bool IsInstance(const void* object, TarvicClass* klass)
{
    return object != nullptr && tarvic::vm::Object::IsInst(static_cast<TarvicObject*>(const_cast<void*>(object)), klass) != nullptr;
}

// The cast step: null stays null, an instance of the class passes, anything
// else raises InvalidCastException with the runtime's message.
inline System_Object* CastTo(void* object, TarvicClass* klass)
{
    if (object == nullptr || IsInstance(object, klass))
        return static_cast<System_Object*>(object);
    const std::string message = tarvic::vm::Exception::FormatInvalidCastMessage(static_cast<TarvicObject*>(object)->klass, klass);
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetInvalidCastException(message.c_str()));
}

// Null for null; else a new array of the element class, each element cast.
inline TarvicArray* CastObjectArray(TarvicArray* objects, TarvicClass* element, TarvicClass* arrayClass)
{
    (void)arrayClass;
    if (objects == nullptr)
        return nullptr;
    const uint32_t length = tarvic::vm::Array::GetLength(objects);
    TarvicArray* result = tarvic::vm::Array::New(element, int32_t(length));
    for (uint32_t i = 0; i < length; ++i)
    {
        void* item = *reinterpret_cast<void**>(tarvic::vm::Array::GetElementAddress(objects, sizeof(void*), i));
        *reinterpret_cast<System_Object**>(tarvic::vm::Array::GetElementAddress(result, sizeof(void*), i)) = CastTo(item, element);
    }
    return result;
}

// A bool field that scene data fills: the stream read stores the data's byte as
// it is (any byte but 0 is true), which a C++ bool cannot hold, so the byte is
// read, not the bool.
inline bool StoredBool(const bool& field)
{
    uint8_t byte = 0;
    std::memcpy(&byte, &field, 1);
    return byte != 0;
}

// A static event's slot changes only through this loop: read it, combine or
// remove (step), check the result's type, and store it with a compare-and-
// swap against the value read, again from the value found when another
// thread got there first. Acquire and release are named so that a firing
// thread on another core that sees the new delegate also sees its fields.
template <typename D, typename Step> void UpdateEventSlot(D** slot, TarvicClass* delegateClass, Step step)
{
    std::atomic_ref<D*> atomic(*slot);
    D* seen = atomic.load(std::memory_order_acquire);
    for (;;)
    {
        D* next = reinterpret_cast<D*>(CastTo(step(seen), delegateClass));
        if (atomic.compare_exchange_weak(seen, next, std::memory_order_acq_rel, std::memory_order_acquire))
            return;
    }
}

// The one read of a slot by a firing entry.
template <typename D> D* ReadEventSlot(D** slot)
{
    return std::atomic_ref<D*>(*slot).load(std::memory_order_acquire);
}
} // namespace korva_api
