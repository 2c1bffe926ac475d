#pragma once

// What the managed-object serialization asks of the scripting bridge to reach
// a script instance's fields: where a value's fields live, arrays and generic
// lists seen alike as one array with a count, field objects made when missing,
// and stored object references turned into managed objects.

#include <cstdint>

#include "Runtime/Objects/Object.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// Where the fields of one managed value live. With isObject the data pointer is
// the start of a managed object and a field's offset (which counts the 16-byte
// object header) applies as it is; otherwise the data pointer is the start of
// an embedded value and the offset is corrected by (offsetCorrection - 16).
struct ScriptFieldOwner
{
    bool isObject = true;
    void* data = nullptr;
    ScriptingClassPtr klass = nullptr;
    int32_t offsetCorrection = -1;
};

// An array and the number of its elements in use; {null, -1} for none.
struct ScriptingArrayWithCount
{
    ScriptingArrayPtr array = nullptr;
    int32_t count = -1;
};

// A serialized field whose type is a one-dimensional array or the core
// library's List`1, seen as the element array and a count. A list field that
// holds null is worked on through a new list that only SetArray stores into the
// field. An owner without data reads as no array and takes no writes. Such a
// list is held only by the accessor until SetArray: keep the accessor on the
// stack, where the collector sees it.
class ScriptingArrayOrListField
{
public:
    ScriptingArrayOrListField(const ScriptFieldOwner& owner, ScriptingFieldPtr field);

    // For a list the count is its element count, for an array its length.
    ScriptingArrayWithCount GetArray() const;
    // For a list also sets its element count and stores the list in the field.
    void SetArray(const ScriptingArrayWithCount& value);
    ScriptingClassPtr GetElementClass() const { return elementClass; }
    bool IsList() const { return isList; }

private:
    ScriptingFieldPtr arrayField = nullptr;
    ScriptFieldOwner arrayOwner;
    ScriptingClassPtr elementClass = nullptr;
    bool isList = false;
    ScriptingFieldPtr listField = nullptr;
    ScriptFieldOwner listOwner;
};

// A one-dimensional array class or the core library's List`1.
bool IsScriptingArrayOrListType(ScriptingClassPtr klass);

// The owner of the object in a reference field: when the field holds null, a
// new object of the field type's class with its parameterless constructor run
// (exceptions logged), stored into the field only with store. {set, null, null,
// -1} for an owner without data.
ScriptFieldOwner GetOrCreateFieldObject(ScriptingFieldPtr field, const ScriptFieldOwner& owner, bool store);

// The managed wrapper of a stored object reference, loading the object when it
// is not in memory; null for 0 and for what does not exist. With the
// loading-thread transfer flag (0x800000) the map lookup and the wrapper's
// creation run under the object-creation lock and a missing object comes
// through the persistent manager's locked loading path.
ScriptingObjectPtr InstanceIDToScriptingObject(InstanceID instanceID, uint32_t transferFlags);
// The same in the argument order of the serialization's command functions.
ScriptingObjectPtr InstanceIDToScriptingObjectForTransfer(InstanceID instanceID, void* unused1, void* unused2, uint32_t transferFlags);
