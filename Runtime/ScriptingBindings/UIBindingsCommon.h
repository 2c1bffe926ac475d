#pragma once

// What the bodies of the GUI, canvas and text classes share beyond
// BindingsCommon.h and RecordStorage.h: the managed lists they read, and
// objects kept by instance identifier.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Mono/ScriptingFieldAccess.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace korva::bindings::ui
{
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

// How many elements of T the list holds: its size, but never more than its
// items array has room for, so that a size field out of step with the array
// (or a missing array) reads nothing past it. A negative size holds none.
template <class T> int32_t ListCount(ScriptingObjectPtr list)
{
    int32_t size = 0;
    std::memcpy(&size, reinterpret_cast<const char*>(list) + kListSizeOffset, sizeof(size));
    const uint64_t held = ScriptingArrayDataSize(ListItems(list)) / sizeof(T);
    return size > 0 ? static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(size), held)) : 0;
}

// Element i of the list's items, below the list's ListCount.
template <class T> T ListElement(ScriptingObjectPtr list, int32_t index)
{
    T value;
    std::memcpy(&value, GetScriptingArrayElementPtr(ListItems(list), index, sizeof(T)), sizeof(T));
    return value;
}
} // namespace korva::bindings::ui
