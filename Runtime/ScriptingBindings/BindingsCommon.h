#pragma once

// What every internal-call body shares. A body is a plain function named
// korva::icalls::<Namespace>::<Class>::<Method>, with the parameter types of
// the declaration tvgen writes for it (InternalCallBodies.h of each program):
// the managed `this` first, managed objects as the generated layout structs
// (declared here as incomplete types), Boolean as a 32-bit integer, value types
// by address. The helpers below turn those into engine objects and back.
//
// Misuse raises a managed exception, which unwinds through the body: nothing
// the body changed before the raise may be left half done.
//
// Inside the bodies' namespaces the managed class names (Object, GameObject,
// Transform, ...) name namespaces, so engine classes are always spelt with ::.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Objects/Object.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Strings/EngineString.h"

struct System_Object;
struct System_String;
struct System_Type;

namespace korva::bindings
{
// A record-backed managed class keeps its native record's address in its
// first field, right after the object header.
constexpr size_t kRecordFieldOffset = 16;

// A managed list as bodies fill it: the items array, then the 32-bit size and
// version.
constexpr size_t kListItemsOffset = 16;
constexpr size_t kListSizeOffset = 24;
constexpr size_t kListVersionOffset = 28;

template <class Layout> ScriptingObjectPtr AsScriptingObject(Layout* managed)
{
    return reinterpret_cast<ScriptingObjectPtr>(managed);
}

template <class Layout> Layout* AsLayout(ScriptingObjectPtr managed)
{
    return reinterpret_cast<Layout*>(managed);
}

// ---- Engine objects in -------------------------------------------------------

// The native object of `this` or of a required argument. A null wrapper, or one
// whose object is gone, raises System.NullReferenceException with an empty
// message. The wrapper's pointer is all that is consulted: the managed class
// tree guarantees the native class.
template <class T, class Layout> T& ResolveNativeObject(Layout* wrapper)
{
    const ScriptingObjectPtr object = AsScriptingObject(wrapper);
    ::Object* native = GetCachedPtrFromScriptingWrapper(object);
    if (native == nullptr)
        RaiseNullExceptionObject(object);
    return *static_cast<T*>(native);
}

// An optional argument: null for a null wrapper or a destroyed object.
template <class T, class Layout> T* ReadOptionalNativeObject(Layout* wrapper)
{
    return static_cast<T*>(GetCachedPtrFromScriptingWrapper(AsScriptingObject(wrapper)));
}

// ---- Record-backed classes ---------------------------------------------------

// The stored record address; the wrapper must not be null.
inline void* ReadRecordField(ScriptingObjectPtr wrapper)
{
    void* record = nullptr;
    std::memcpy(&record, reinterpret_cast<const char*>(wrapper) + kRecordFieldOffset, sizeof(record));
    return record;
}

// The record of a record-backed `this`: a null wrapper or record raises
// System.NullReferenceException "GetRef".
template <class Record, class Layout> Record& ResolveRecord(Layout* wrapper)
{
    const ScriptingObjectPtr object = AsScriptingObject(wrapper);
    void* record = object != nullptr ? ReadRecordField(object) : nullptr;
    if (record == nullptr)
        RaiseNullReferenceException("GetRef");
    return *static_cast<Record*>(record);
}

// ---- Engine objects out --------------------------------------------------------

// The object's cached wrapper or a new bound one; null for null.
ScriptingObjectPtr WrapperOf(::Object* object);

template <class Layout> Layout* WrapperAs(::Object* object)
{
    return AsLayout<Layout>(WrapperOf(object));
}

// A new array of the element class holding the objects' wrappers in order.
ScriptingArrayPtr NewObjectArray(ScriptingClassPtr elementClass, ::Object* const* objects, size_t count);

// ---- Strings -------------------------------------------------------------------

// UTF-8 of a managed string argument; null gives "".
EngineString ToEngineString(System_String* text);
bool IsNullString(System_String* text);
// A new managed string of the bytes.
System_String* NewManagedString(const EngineString& text);
// A new managed string of a NUL-terminated text; null stays null.
System_String* NewManagedStringOrNull(const char* text);

// ---- Booleans ----------------------------------------------------------------

inline int32_t BooleanResult(bool value)
{
    return value ? 1 : 0;
}

// ---- Tags ----------------------------------------------------------------------

// The tag number of the name; -1 when it is no tag (or there are no tags).
int32_t TagNumberOf(const EngineString& name);

// The tag number of a name given by a script: a null name raises
// System.NullReferenceException "Tag: tag name is null.", a name that is no tag
// raises KorvaException "Tag: <name> is not defined.".
uint32_t TagToStringOrFail(System_String* tag);

// ---- Lists ---------------------------------------------------------------------

// The items array of a managed list (not null); null when it has none.
inline ScriptingArrayPtr ListItems(ScriptingObjectPtr list)
{
    ScriptingArrayPtr items = nullptr;
    std::memcpy(&items, reinterpret_cast<const char*>(list) + kListItemsOffset, sizeof(items));
    return items;
}

// Fills a managed list (not null) with count values of a value type whose
// managed class is elementClass: an items array that is missing or shorter than
// count is replaced by one of exactly count elements, elements 0 to count-1 are
// written, later ones are left alone, the size becomes count and the version
// goes up by one.
void FillManagedList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const void* values, size_t elementSize, int32_t count);

template <class T> void FillManagedList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const T* values, int32_t count)
{
    FillManagedList(list, elementClass, static_cast<const void*>(values), sizeof(T), count);
}

// ---- Arrays --------------------------------------------------------------------

// The bytes of element data the array really has (0 for null): the most a body
// may read or write through it, whatever count or size field managed data
// claims.
uint64_t ScriptingArrayDataSize(ScriptingArrayPtr array);

// ---- Value types ---------------------------------------------------------------

// Value types cross by address in the engine's own layout; the managed struct
// is only an incomplete type here, so its bytes are copied.
template <class T, class Layout> T ReadValue(const Layout* address)
{
    T value;
    std::memcpy(&value, static_cast<const void*>(address), sizeof(T));
    return value;
}

template <class T, class Layout> void WriteValue(Layout* address, const T& value)
{
    std::memcpy(static_cast<void*>(address), &value, sizeof(T));
}
} // namespace korva::bindings
