/*
 * Turns the arguments of binding bodies into engine values and engine results into managed
 * wrappers, arrays, strings and lists. String arguments pass through a temporary
 * ScriptingStringRef, and the tag lookup builds on that: a null test, the conversion, then a query
 * to the TagManager. Lists are written through fixed byte offsets, because their managed type is
 * not declared here. The functions keep no state of their own between calls.
 */
#include "Runtime/ScriptingBindings/BindingsCommon.h"

#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Tags/TagManager.h"

namespace korva::bindings
{
ScriptingObjectPtr WrapperOf(::Object* object)
{
    return object != nullptr ? ScriptingWrapperFor(object) : nullptr;
}

ScriptingArrayPtr NewObjectArray(ScriptingClassPtr elementClass, ::Object* const* objects, size_t count)
{
    ScriptingArrayPtr array = scripting_array_new(elementClass, sizeof(ScriptingObjectPtr), static_cast<int32_t>(count));
    // A null object gives a null element, so positions in the array match those in the input.
    for (size_t i = 0; i < count; ++i)
        SetScriptingArrayObjectElement(array, static_cast<int32_t>(i), WrapperOf(objects[i]));
    return array;
}

EngineString ToEngineString(System_String* text)
{
    ScriptingStringRef cell{};
    SetScriptingObjectRef(cell, reinterpret_cast<ScriptingStringPtr>(text));
    return ScriptingStringRefToEngineString(cell);
}

bool IsNullString(System_String* text)
{
    ScriptingStringRef cell{};
    SetScriptingObjectRef(cell, reinterpret_cast<ScriptingStringPtr>(text));
    return IsScriptingObjectRefNull(cell);
}

System_String* NewManagedString(const EngineString& text)
{
    // The length is passed along, so the text does not end at an embedded NUL as it would in
    // NewManagedStringOrNull.
    return reinterpret_cast<System_String*>(scripting_string_new_len(text.c_str(), static_cast<uint32_t>(text.size())));
}

System_String* NewManagedStringOrNull(const char* text)
{
    return text != nullptr ? reinterpret_cast<System_String*>(scripting_string_new_wrapper(text)) : nullptr;
}

uint64_t ScriptingArrayDataSize(ScriptingArrayPtr array)
{
    if (array == nullptr)
        return 0;
    const ScriptingClassPtr arrayClass = scripting_object_get_class(reinterpret_cast<ScriptingObjectPtr>(array));
    // Widened before multiplying: 400,000,000 elements of 12 bytes are 4,800,000,000 bytes, more
    // than 32 bits can hold.
    return static_cast<uint64_t>(GetScriptingArraySize(array)) * scripting_array_element_size(arrayClass);
}

int32_t TagNumberOf(const EngineString& name)
{
    const TagManager* tags = GetTagManagerPtr();
    return tags != nullptr ? tags->StringToTag(name) : -1;
}

uint32_t TagToStringOrFail(System_String* tag)
{
    // Has to come before the conversion, which turns null into an empty string and would hide the
    // difference between the two errors.
    if (IsNullString(tag))
        RaiseNullReferenceException("Tag: tag name is null.");
    const EngineString name = ToEngineString(tag);
    const int32_t number = TagNumberOf(name);
    // Tested while the number is still signed; cast to unsigned, -1 would become 4294967295 and
    // look like a tag number.
    if (number == -1)
        RaiseKorvaException("Tag: %s is not defined.", name.c_str());
    return static_cast<uint32_t>(number);
}

void FillManagedList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const void* values, size_t elementSize, int32_t count)
{
    char* const fields = reinterpret_cast<char*>(list);
    ScriptingArrayPtr items = ListItems(list);
    if (items == nullptr || GetScriptingArraySize(items) < static_cast<uint32_t>(count))
    {
        // The allocation comes before any write to the list, so if it raises, the list is
        // unchanged. With 8 slots, a count of 5 keeps the array and a count of 9 replaces it.
        items = scripting_array_new(elementClass, static_cast<uint32_t>(elementSize), count);
        std::memcpy(fields + kListItemsOffset, &items, sizeof(items));
    }
    if (count > 0)
        std::memcpy(GetScriptingArrayElementPtr(items, 0, elementSize), values, elementSize * static_cast<size_t>(count));
    int32_t version = 0;
    std::memcpy(&version, fields + kListVersionOffset, sizeof(version));
    // The version wraps like the managed counter does.
    version = static_cast<int32_t>(static_cast<uint32_t>(version) + 1u);
    std::memcpy(fields + kListSizeOffset, &count, sizeof(count));
    std::memcpy(fields + kListVersionOffset, &version, sizeof(version));
}
} // namespace korva::bindings
