/*
 * Resolves fields of managed objects and embedded values to raw memory, and turns stored instance
 * IDs into managed wrappers. Array and list access, and the creation of missing field objects, go
 * through one address calculation and a pair of typed copy helpers. The accessor settles in its
 * constructor where the element array lives, so reading and writing contents afterwards share that
 * owner and field; for a list, the owner is the list object itself.
 */
#include "Runtime/Mono/ScriptingFieldAccess.h"

#include <cstring>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "libtarvic/include/vm/TypeRecords.h"

namespace
{
// A list's element count: the 32-bit integer after the header and the items
// reference.
constexpr size_t kScriptingListCountOffset = 24;
// Field offsets count an object header that an embedded value does not have, so this much is taken
// off again.
constexpr int32_t kEmbeddedValueHeaderSize = 16;

// For an embedded value, a field at offset 24 with offsetCorrection 8 lies at 24 + 8 - 16 = 16
// bytes past data. For an object the correction is ignored, which is why its -1 is harmless there.
char* ScriptFieldAddress(const ScriptFieldOwner& owner, ScriptingFieldPtr field)
{
    int32_t offset = scripting_field_get_offset(field);
    if (!owner.isObject)
        offset += owner.offsetCorrection - kEmbeddedValueHeaderSize;
    return static_cast<char*>(owner.data) + offset;
}

template <class T> T ReadScriptField(const ScriptFieldOwner& owner, ScriptingFieldPtr field)
{
    T value;
    std::memcpy(&value, ScriptFieldAddress(owner, field), sizeof(T));
    return value;
}

template <class T> void WriteScriptField(const ScriptFieldOwner& owner, ScriptingFieldPtr field, T value)
{
    std::memcpy(ScriptFieldAddress(owner, field), &value, sizeof(T));
}

// The count is read straight from the list's memory, so the offset must match the layout of the
// list class: 16 bytes of header plus an 8-byte items reference give 24.
int32_t* ScriptingListCount(void* list)
{
    return reinterpret_cast<int32_t*>(static_cast<char*>(list) + kScriptingListCountOffset);
}

bool IsOneDimensionalArrayType(ScriptingTypePtr type)
{
    return type != nullptr && scripting_type_get_type(type) == static_cast<uint8_t>(TarvicTypeEnum::SzArray);
}
} // namespace

// Any type that is not a one-dimensional array is handled as a list, so callers must pass only
// fields of those two sorts. The element class comes from the field types alone and is therefore
// known even when the owner has no data.
ScriptingArrayOrListField::ScriptingArrayOrListField(const ScriptFieldOwner& owner, ScriptingFieldPtr field)
{
    if (IsOneDimensionalArrayType(scripting_field_get_type(field)))
    {
        arrayField = field;
        arrayOwner = owner;
    }
    else
    {
        isList = true;
        ScriptingClassPtr listClass = scripting_class_from_type(scripting_field_get_type(field));
        arrayField = GetGenericListItemsField(listClass);
        // Passing false keeps a mere read from changing the instance: a null list field stays null
        // until SetArray.
        const ScriptFieldOwner list = GetOrCreateFieldObject(field, owner, false);
        arrayOwner = ScriptFieldOwner{true, list.data, listClass, -1};
        listField = field;
        listOwner = owner;
    }
    if (arrayField != nullptr)
        elementClass = scripting_type_get_class_or_element_class(scripting_field_get_type(arrayField));
}

ScriptingArrayWithCount ScriptingArrayOrListField::GetArray() const
{
    if (arrayOwner.data == nullptr || arrayField == nullptr)
        return {};
    ScriptingArrayPtr array = ReadScriptField<ScriptingArrayPtr>(arrayOwner, arrayField);
    if (array == nullptr)
        return {};
    // A list's items array may be longer than its contents: with 8 slots and 3 elements in use the
    // count is 3. An empty array gives 0, unlike the -1 for no array.
    const int32_t count = isList ? *ScriptingListCount(arrayOwner.data) : static_cast<int32_t>(scripting_array_length(array));
    return {array, count};
}

// For a plain array the count is ignored, since its length is part of the array.
void ScriptingArrayOrListField::SetArray(const ScriptingArrayWithCount& value)
{
    if (arrayOwner.data == nullptr || arrayField == nullptr)
        return;
    WriteScriptField(arrayOwner, arrayField, value.array);
    if (!isList)
        return;
    *ScriptingListCount(arrayOwner.data) = value.count;
    // Attaches a list that the constructor made without storing it.
    WriteScriptField(listOwner, listField, static_cast<ScriptingObjectPtr>(arrayOwner.data));
}

bool IsScriptingArrayOrListType(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return false;
    return IsOneDimensionalArrayType(scripting_class_get_type(klass)) || IsGenericListClass(klass);
}

ScriptFieldOwner GetOrCreateFieldObject(ScriptingFieldPtr field, const ScriptFieldOwner& owner, bool store)
{
    if (owner.data == nullptr)
        return ScriptFieldOwner{true, nullptr, nullptr, -1};
    // The class is the field's declared type, also in the returned owner, even if the object found
    // there is of a derived class.
    ScriptingClassPtr klass = scripting_class_from_type(scripting_field_get_type(field));
    ScriptingObjectPtr object = ReadScriptField<ScriptingObjectPtr>(owner, field);
    if (object == nullptr)
    {
        object = scripting_object_new(klass);
        RunDefaultConstructorLogged(object);
        if (store)
            WriteScriptField(owner, field, object);
    }
    return ScriptFieldOwner{true, object, klass, -1};
}

ScriptingObjectPtr InstanceIDToScriptingObject(InstanceID instanceID, uint32_t transferFlags)
{
    if (instanceID == 0)
        return nullptr;
    if ((transferFlags & kTransferLoadingThread) == 0)
        return ScriptingWrapperFor(DereferenceInstanceID(instanceID));
    // The lock is released before the load below, so only the lookup and the wrapper for an object
    // already in memory run under it.
    LockObjectCreation();
    Object* object = Object::IDToPointer(instanceID);
    ScriptingObjectPtr wrapper = ScriptingWrapperFor(object);
    UnlockObjectCreation();
    if (object == nullptr)
    {
        object = GetIPersistentManager().LoadObjectFromInstanceID(instanceID);
        wrapper = ScriptingWrapperFor(object);
    }
    // A script component produced but not read yet (described later in the
    // file being loaded) has no managed instance until its script is read:
    // read it now, or the reference would load as null.
    if (wrapper == nullptr && object != nullptr && object->GetClassRecord().classID == MonoBehaviour::kClassID)
        wrapper = ScriptingWrapperFor(GetIPersistentManager().ReadAwaitingObjectNow(instanceID));
    return wrapper;
}

ScriptingObjectPtr InstanceIDToScriptingObjectForTransfer(InstanceID instanceID, void*, void*, uint32_t transferFlags)
{
    return InstanceIDToScriptingObject(instanceID, transferFlags);
}
