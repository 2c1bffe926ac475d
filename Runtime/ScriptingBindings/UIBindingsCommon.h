#pragma once

// What the bodies of the GUI, canvas and text classes share beyond
// BindingsCommon.h: the record field of the records they make and free, the
// managed lists they read, and objects kept by instance identifier.

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Mono/ScriptingFieldAccess.h"
#include "Runtime/Scripting/ScriptObjects/ScriptObjects.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace korva::bindings::ui
{
// Stores a record address into a record-backed wrapper (null clears it).
template <class Layout> void StoreRecordAddress(Layout* wrapper, void* record)
{
    std::memcpy(reinterpret_cast<char*>(AsScriptingObject(wrapper)) + kRecordFieldOffset, &record, sizeof(record));
}

// The record of a release body, taken out of the wrapper: the field is cleared
// first, so that a second release finds nothing. Null for a null wrapper or
// one without record.
template <class Record, class Layout> Record* TakeRecordAddress(Layout* wrapper)
{
    const ScriptingObjectPtr object = AsScriptingObject(wrapper);
    Record* record = object != nullptr ? static_cast<Record*>(ReadRecordField(object)) : nullptr;
    if (record != nullptr)
        StoreRecordAddress(wrapper, nullptr);
    return record;
}

// The wrapper of an object kept by instance identifier, for bodies that may
// run while objects are read: the lookup runs under the object lock and a
// missing object comes through the persistent manager's locked loading path.
// Null for 0 or what does not exist.
inline ScriptingObjectPtr WrapperOfStoredObjectWhileLoading(InstanceID instanceID)
{
    return InstanceIDToScriptingObject(instanceID, kTransferLoadingThread);
}

// 0 for a null wrapper or one whose object is gone.
inline InstanceID InstanceIDOfOptional(ScriptingObjectPtr wrapper)
{
    const ::Object* object = GetCachedPtrFromScriptingWrapper(wrapper);
    return object != nullptr ? object->GetInstanceID() : 0;
}

// ---- Managed lists -------------------------------------------------------------

// The list argument of a body that fills or reads it; a null list raises
// System.ArgumentException with the message.
inline ScriptingObjectPtr RequireList(System_Object* list, const char* message)
{
    if (list == nullptr)
        RaiseArgumentException("%s", message);
    return AsScriptingObject(list);
}

// Fills the list (not null) with the values, the way every body fills one.
template <class T> void FillList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const dynamic_array<T>& values)
{
    FillManagedList(list, elementClass, values.data(), static_cast<int32_t>(values.size()));
}

// The lists below are not null.

inline int32_t ListSize(ScriptingObjectPtr list)
{
    int32_t size = 0;
    std::memcpy(&size, reinterpret_cast<const char*>(list) + kListSizeOffset, sizeof(size));
    return size;
}

inline ScriptingArrayPtr ListItems(ScriptingObjectPtr list)
{
    ScriptingArrayPtr items = nullptr;
    std::memcpy(&items, reinterpret_cast<const char*>(list) + kListItemsOffset, sizeof(items));
    return items;
}

// Element i of the list's items, which the list's size covers.
template <class T> T ListElement(ScriptingObjectPtr list, int32_t index)
{
    T value;
    std::memcpy(&value, GetScriptingArrayElementPtr(ListItems(list), index, sizeof(T)), sizeof(T));
    return value;
}
} // namespace korva::bindings::ui
