#pragma once

// Helpers the core library's hand-written bodies share: equality of items as
// EqualityComparer<T>.Default sees it, virtual calls on objects and boxes,
// managed strings from native text and the exceptions raised by name.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/String.h"

struct System_Object;
struct System_String;

namespace corelib
{
// System.Object's virtual slot of a method by name and parameter count; -1
// when System.Object declares none.
int32_t ObjectSlot(const char* name, int32_t parameterCount);

// The code and record of System.Object's virtual method `slot` for the object's
// class (for a box, the value type's own method through its unboxing entry).
inline TarvicVirtualInvokeData ObjectVirtual(TarvicObject* object, int32_t slot)
{
    TarvicClass* klass = object->klass;
    tarvic::vm::Class::Init(klass);
    if (slot < 0 || uint32_t(slot) >= klass->vtableCount)
        return {nullptr, nullptr};
    return tarvic::vm::VTableOf(klass)[slot];
}

// Object.Equals(a, b): identical or both null, else a's Equals.
bool ObjectEquals(System_Object* a, System_Object* b);
int32_t ObjectHashCode(System_Object* object);
// The object's ToString(); "" for null.
System_String* ObjectToString(System_Object* object);

// Two values of a value type: through the type's own Equals when it declares
// one, else field by field as their bytes.
bool BoxedValueEquals(TarvicClass* valueClass, const void* a, const void* b);

// Items as EqualityComparer<T>.Default compares them: references through
// Equals, numbers by value, other value types by their bytes (no value type
// of the core library or the engine overrides Equals with another meaning).
template <typename T> bool ItemEquals(const T& a, const T& b)
{
    if constexpr (std::is_pointer_v<T>)
        return ObjectEquals(reinterpret_cast<System_Object*>(a), reinterpret_cast<System_Object*>(b));
    else if constexpr (std::is_arithmetic_v<T>)
        return a == b;
    else
        return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Managed strings.
inline TarvicString* AsString(System_String* s)
{
    return reinterpret_cast<TarvicString*>(s);
}
inline System_String* ToManaged(TarvicString* s)
{
    return reinterpret_cast<System_String*>(s);
}
inline std::u16string_view View(System_String* s)
{
    if (s == nullptr)
        return {};
    const TarvicString* text = AsString(s);
    return {tarvic::vm::String::GetChars(text), size_t(tarvic::vm::String::GetLength(text))};
}
System_String* NewString(std::u16string_view text);
System_String* NewString(std::string_view ascii);
System_String* EmptyString();

// Raises System.<name> (or the given namespace) with the message.
[[noreturn]] void Raise(const char* name, const char* message, const char* namespaze = "System");
[[noreturn]] void RaiseArgumentNull(const char* parameter);
[[noreturn]] void RaiseArgumentOutOfRange(const char* parameter, const char* message);
} // namespace corelib
