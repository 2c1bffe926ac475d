/*
 * Turns a script field's description into JSON commands and runs those commands to move the field
 * between a managed object and a JSON document. The builders pick a run function for the field's
 * type and append a command to the caller's list; a type that no choice covers appends nothing.
 * The run functions later get that command with a target holding the object's address, the
 * transfer and the command iterator. Arrays and lists take two stages: an array command fetches
 * the array into a local value, and its element run works on that value through the target's
 * arrayValue. Nested objects and arrays of them run the child commands that follow their own
 * command. One set of templates serves both directions, with the transfer type K settling at
 * compile time whether the code reads or writes.
 */
#include "Runtime/Mono/JsonScriptFieldCommands.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/JSON/JsonReadTransfer.h"
#include "Runtime/JSON/JsonWriteTransfer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptFieldFamilies.h"
#include "Runtime/Mono/ScriptFieldRunOfKind.h"
#include "Runtime/Mono/ScriptFieldStreamCommands.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
// Temporaries of the array commands.
template <class T> using TempVector = std::vector<T, stl_allocator<T, MemLabel::TempAlloc>>;

// Type name handed to a read when the command carries no class name for a nested object or
// element.
constexpr const char* kGenericTypeName = "Generic Mono";

// ---- Field data ------------------------------------------------------------------

uint32_t ArrayElementSize(ScriptingClassPtr elementClass)
{
    // A null class gives size 0 instead of being asked for its element size.
    return elementClass != nullptr ? ScriptFieldArrayElementSize(elementClass) : 0;
}

// Reuses the current array when the counts agree, else makes one of the count.
void EnsureArray(ScriptingArrayWithCount& value, ScriptingClassPtr elementClass, uint32_t elementSize, size_t count)
{
    // The sign is tested before the cast, so a negative count never matches. With 3 elements held
    // and 3 wanted, the array is kept and its old elements stay for the caller to overwrite or
    // fill in place; with 2 wanted, a new array is made.
    if (value.array != nullptr && value.count >= 0 && static_cast<size_t>(value.count) == count)
        return;
    value.array = scripting_array_new(elementClass, elementSize, static_cast<int32_t>(count));
    // A failed allocation leaves count 0, so the callers' copies and loops, which are bounded by
    // value.count, touch nothing.
    value.count = value.array != nullptr ? static_cast<int32_t>(count) : 0;
}

// Only logs; the caller has to leave by itself and decide what happens to the field.
void LogUnexpectedJsonNode()
{
    LogMessage("Unexpected node type.", 0, "", 0, kLogModeError);
}

// Used with if constexpr, so the branch for the other direction is discarded when K is
// instantiated and may use calls that this K does not offer.
template <class K> constexpr bool kIsJsonRead = std::is_same_v<K, JsonReadTransfer>;

// ---- Single fields -----------------------------------------------------------------

// Numbers and engine value types, whose managed bytes are the native value's.
template <class K, class T> void RunJsonValueField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    char* data = target.FieldData(command.fieldOffset);
    // The current value is loaded for a read too. The store below is unconditional, so whatever
    // the transfer leaves untouched goes back as it was.
    T value = LoadScriptFieldValue<T>(data);
    target.GetTransfer<K>().Transfer(value, command.fieldName, command.metaFlags);
    if constexpr (kIsJsonRead<K>)
        StoreScriptFieldValue(data, value);
}

// A read replaces the managed string only when the member was found; a missing member keeps the
// string the object already had.
template <class K> void RunJsonStringField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    char* data = target.FieldData(command.fieldOffset);
    if constexpr (kIsJsonRead<K>)
    {
        EngineString text;
        transfer.TransferString(text, command.fieldName, command.metaFlags);
        // DidReadLastProperty speaks of the latest transfer, so it has to be asked right after it,
        // before anything else goes through the same transfer.
        if (transfer.DidReadLastProperty())
            StoreScriptFieldValue(data, scripting_string_new_wrapper(text.c_str()));
    }
    else
    {
        const EngineString text = ScriptingStringToEngineString(LoadScriptFieldValue<ScriptingStringPtr>(data));
        transfer.TransferString(text, command.fieldName, command.metaFlags);
    }
}

// References travel as instance IDs: a write takes the ID from the managed wrapper, and a read
// turns the ID back into a wrapper for the field's class. A member that was not found leaves the
// field's reference alone.
template <class K> void RunJsonReferenceField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    char* data = target.FieldData(command.fieldOffset);
    if constexpr (kIsJsonRead<K>)
    {
        PPtr<Object> reference(0);
        transfer.Transfer(reference, command.fieldName, command.metaFlags);
        // The field's class and the transfer's flags go along with the ID, so the object stored is
        // resolved against the declared type and not from the ID alone.
        if (transfer.DidReadLastProperty())
            StoreScriptFieldValue(data, ScriptFieldReferenceOfClass(reference.GetInstanceID(), command.valueClass, transfer.GetFlags()));
    }
    else
    {
        PPtr<Object> reference(GetInstanceIDFromScriptingWrapper(LoadScriptFieldValue<ScriptingObjectPtr>(data)));
        transfer.Transfer(reference, command.fieldName, command.metaFlags);
    }
}

// A wrapped kind moves through a temporary native value. A read starts it at the
// kind's default and stores only a found member, making a missing wrapper; a
// write of a missing one writes a constructed wrapper's value without storing it.
template <class K, class Native> void RunJsonWrappedField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    char* data = target.FieldData(command.fieldOffset);
    ScriptingObjectPtr wrapper = LoadScriptFieldValue<ScriptingObjectPtr>(data);
    Native value;
    if constexpr (kIsJsonRead<K>)
    {
        transfer.Transfer(value, command.fieldName, command.metaFlags);
        // Leaving here keeps a default-constructed value from overwriting the wrapper's content
        // when the JSON has no such member.
        if (!transfer.DidReadLastProperty())
            return;
        wrapper = StoreScriptFieldWrappedValue(wrapper, command.valueClass, value);
        // The returned wrapper is stored back because it differs from the loaded one when the
        // field was null. This comes before the GUIStyle callback, so the field already holds the
        // finished wrapper when the callback runs.
        StoreScriptFieldValue(data, wrapper);
        if constexpr (std::is_same_v<Native, GUIStyleRecord>)
            InvokeGUIStyleAfterDeserialize(wrapper);
    }
    else
    {
        CopyScriptFieldWrappedValue(wrapper, command.valueClass, value);
        transfer.Transfer(value, command.fieldName, command.metaFlags);
    }
}

// Runs the child commands against the nested object's own target, inside the JSON member named
// after the field. Parent and children use the same transfer, so the children's members land in
// the node that TransferMember has entered.
template <class K> void RunJsonNestedObjectCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    ScriptFieldTarget nested = ResolveJsonNestedTarget(command, target);
    // Taken before the null check on purpose: the children belong to this command, and returning
    // first would leave them in the parent's iterator to be run as the parent's own fields.
    ScriptCommandIterator children = TakeScriptFieldChildren(target, command.childCount);
    if (nested.base == nullptr)
        return;
    K& transfer = target.GetTransfer<K>();
    if constexpr (kIsJsonRead<K>)
    {
        const char* typeName = command.typeClassName != nullptr ? command.typeClassName : kGenericTypeName;
        transfer.TransferMember(command.fieldName, command.metaFlags, typeName,
                                [&](JsonNode&) { RunScriptFieldCommandRange(children, target.transfer, nested); });
    }
    else
        transfer.TransferMember(command.fieldName, command.metaFlags,
                                [&](JsonNode&) { RunScriptFieldCommandRange(children, target.transfer, nested); });
}

// ---- Array elements ----------------------------------------------------------------

// Numbers and engine value types: one block between the managed array's storage
// and the transfer. A read always stores an array, empty when the member is
// missing or no array; new value-type elements start at zero.
template <class K, class T> void RunJsonBlockElements(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    // The elements are zeroed with memset and copied with memcpy below, which is valid only for
    // trivially copyable types.
    static_assert(std::is_trivially_copyable_v<T>);
    K& transfer = target.GetTransfer<K>();
    ScriptingArrayWithCount& value = *target.arrayValue;
    if constexpr (kIsJsonRead<K>)
    {
        // The elements are read into a native temporary first, because the managed array's length
        // is not known until the node has been seen. For [4, 5, 6] the temporary grows to 3, is
        // zeroed and filled, then an array of 3 is ensured and 3 * sizeof(T) bytes are copied.
        dynamic_array<T> elements(MemLabel::TempAlloc);
        transfer.TransferMember(command.fieldName, command.metaFlags, "vector",
                                [&](JsonNode& node)
                                {
                                    if (node.IsArray())
                                    {
                                        elements.resize(node.Size());
                                        // A size that differs from the node's means the resize did
                                        // not succeed, so nothing is read into the temporary.
                                        if (elements.size() != node.Size())
                                            return;
                                        // Clearing first gives a defined value to the parts of an
                                        // element that the JSON does not mention; an empty
                                        // temporary is skipped since it may have no storage to
                                        // pass to memset.
                                        if (!elements.empty())
                                            std::memset(static_cast<void*>(elements.data()), 0, elements.size() * sizeof(T));
                                    }
                                    transfer.ReadArrayNode(node, elements, false);
                                });
        // Stands outside the callback so that it also runs when the callback does not, which is
        // how a missing member ends as an empty array.
        EnsureArray(value, command.valueClass, sizeof(T), elements.size());
        if (value.count > 0)
            std::memcpy(GetScriptingArrayElementPtr(value.array, 0, sizeof(T)), elements.data(),
                        static_cast<size_t>(value.count) * sizeof(T));
    }
    else
    {
        // A negative count is treated as empty before the cast, which would otherwise turn -1 into
        // a huge size.
        const size_t count = value.count > 0 ? static_cast<size_t>(value.count) : 0;
        T* storage = count > 0 ? static_cast<T*>(GetScriptingArrayElementPtr(value.array, 0, sizeof(T))) : nullptr;
        // A view of the managed storage: nothing is copied, and it is never freed.
        dynamic_array<T> view(storage, count, MemLabel::TempAlloc);
        transfer.TransferArray(view, command.fieldName, command.metaFlags);
    }
}

// Strings pass through a temporary native list in both directions. Unlike the block elements, a
// read that finds no member returns with the array untouched instead of emptying it.
template <class K> void RunJsonStringElements(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    ScriptingArrayWithCount& value = *target.arrayValue;
    TempVector<EngineString> strings;
    if constexpr (kIsJsonRead<K>)
    {
        transfer.TransferArray(strings, command.fieldName, command.metaFlags);
        if (!transfer.DidReadLastProperty())
            return;
        // Elements are managed references, so the element size is that of a pointer. The loop runs
        // to value.count, not strings.size(), because the count is 0 if the array could not be
        // made.
        EnsureArray(value, command.valueClass, sizeof(void*), strings.size());
        for (int32_t i = 0; i < value.count; ++i)
            SetScriptingArrayObjectElement(value.array, i,
                                           reinterpret_cast<ScriptingObjectPtr>(scripting_string_new_wrapper(strings[i].c_str())));
    }
    else
    {
        const int32_t count = value.count > 0 ? value.count : 0;
        strings.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            strings.push_back(
                ScriptingStringToEngineString(reinterpret_cast<ScriptingStringPtr>(GetScriptingArrayObjectElement(value.array, i))));
        transfer.TransferArray(strings, command.fieldName, command.metaFlags);
    }
}

// Same path as the string elements, with instance IDs as the native form. A missing member leaves
// the current array and its references in place.
template <class K> void RunJsonReferenceElements(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    ScriptingArrayWithCount& value = *target.arrayValue;
    TempVector<PPtr<Object>> references;
    if constexpr (kIsJsonRead<K>)
    {
        const uint32_t flags = transfer.GetFlags();
        transfer.TransferArray(references, command.fieldName, command.metaFlags);
        if (!transfer.DidReadLastProperty())
            return;
        EnsureArray(value, command.valueClass, sizeof(void*), references.size());
        for (int32_t i = 0; i < value.count; ++i)
            SetScriptingArrayObjectElement(value.array, i,
                                           ScriptFieldReferenceOfClass(references[i].GetInstanceID(), command.valueClass, flags));
    }
    else
    {
        const int32_t count = value.count > 0 ? value.count : 0;
        references.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            references.push_back(PPtr<Object>(GetInstanceIDFromScriptingWrapper(GetScriptingArrayObjectElement(value.array, i))));
        transfer.TransferArray(references, command.fieldName, command.metaFlags);
    }
}

// Reads fill the wrappers already in a reused array and create the missing ones; writes copy the
// native values out into a temporary list.
template <class K, class Native> void RunJsonWrappedElements(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    ScriptingArrayWithCount& value = *target.arrayValue;
    TempVector<Native> natives;
    if constexpr (kIsJsonRead<K>)
    {
        transfer.TransferArray(natives, command.fieldName, command.metaFlags);
        if (!transfer.DidReadLastProperty())
            return;
        EnsureArray(value, command.valueClass, sizeof(void*), natives.size());
        for (int32_t i = 0; i < value.count; ++i)
        {
            ScriptingObjectPtr element = GetScriptingArrayObjectElement(value.array, i);
            ScriptingObjectPtr stored = StoreScriptFieldWrappedValue(element, command.valueClass, natives[static_cast<size_t>(i)]);
            // A wrapper that was already there has been filled in place, so only one made for an
            // empty slot needs storing in the array. In a newly made array of a class type the
            // slots start null and take this path.
            if (element == nullptr)
                SetScriptingArrayObjectElement(value.array, i, stored);
        }
        if constexpr (std::is_same_v<Native, GUIStyleRecord>)
        {
            // A second pass, so the callbacks start only after the whole array has its wrappers
            // and values.
            for (int32_t i = 0; i < value.count; ++i)
                InvokeGUIStyleAfterDeserialize(GetScriptingArrayObjectElement(value.array, i));
        }
    }
    else
    {
        const int32_t count = value.count > 0 ? value.count : 0;
        // Sized up front so that indices stay aligned: for a wrapper, a null and a wrapper, three
        // values are written and the middle one keeps Native's default.
        natives.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
        {
            if (const Native* native = ScriptFieldWrappedValue<Native>(GetScriptingArrayObjectElement(value.array, i)))
                natives[static_cast<size_t>(i)] = *native;
        }
        transfer.TransferArray(natives, command.fieldName, command.metaFlags);
    }
}

// Runs one shared set of child commands once for each element, with a target addressing that
// element. The children are taken before anything is transferred, so they leave the parent's
// iterator even when the member is null or of the wrong type.
template <class K> void RunJsonNestedArrayElements(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    ScriptingArrayWithCount& value = *target.arrayValue;
    const ScriptCommandIterator children = TakeScriptFieldChildren(target, command.childCount);
    const bool isValue = scripting_class_is_valuetype(command.valueClass);
    const uint32_t elementSize = ArrayElementSize(command.valueClass);
    const char* typeName = command.elementClassName != nullptr ? command.elementClassName : kGenericTypeName;
    if constexpr (kIsJsonRead<K>)
    {
        transfer.TransferMember(command.fieldName, command.metaFlags, "vector",
                                [&](JsonNode& node)
                                {
                                    if (node.IsNull())
                                    {
                                        // An explicit JSON null becomes an empty array, while a
                                        // node of another wrong type is logged and leaves the
                                        // current array as it was.
                                        EnsureArray(value, command.valueClass, elementSize, 0);
                                        return;
                                    }
                                    if (!node.IsArray())
                                    {
                                        LogUnexpectedJsonNode();
                                        return;
                                    }
                                    EnsureArray(value, command.valueClass, elementSize, node.Size());
                                    // The loop points the transfer straight at the element nodes,
                                    // which have no member names to look up. The node and type
                                    // name are kept here and must be put back afterwards, or the
                                    // transfer would carry on inside the last element.
                                    JsonNode* const keptNode = transfer.GetCurrentNode();
                                    const char* const keptTypeName = transfer.GetCurrentTypeName();
                                    // Both limits matter: value.count is 0 after a failed
                                    // allocation, and the node must not be indexed past its size.
                                    const int32_t count = std::min(value.count, static_cast<int32_t>(node.Size()));
                                    for (int32_t i = 0; i < count; ++i)
                                    {
                                        ScriptFieldTarget element =
                                            ScriptFieldArrayElementTarget(command.valueClass, value, i, isValue, elementSize);
                                        transfer.SetCurrentNode(&node[static_cast<rapidjson::SizeType>(i)]);
                                        transfer.SetCurrentTypeName(typeName);
                                        // A new copy for each element, since running a range may
                                        // advance its iterator; sharing one would leave later
                                        // elements without commands.
                                        ScriptCommandIterator range = children;
                                        RunScriptFieldCommandRange(range, target.transfer, element);
                                    }
                                    transfer.SetCurrentNode(keptNode);
                                    transfer.SetCurrentTypeName(keptTypeName);
                                });
    }
    else
    {
        transfer.TransferMember(command.fieldName, command.metaFlags,
                                [&](JsonNode& node)
                                {
                                    // Set before the loop so that a count of 0 still writes an
                                    // empty array.
                                    node.SetArray();
                                    for (int32_t i = 0; i < value.count; ++i)
                                    {
                                        ScriptFieldTarget element =
                                            ScriptFieldArrayElementTarget(command.valueClass, value, i, isValue, elementSize);
                                        transfer.TransferMember("data", 0,
                                                                [&](JsonNode&)
                                                                {
                                                                    ScriptCommandIterator range = children;
                                                                    RunScriptFieldCommandRange(range, target.transfer, element);
                                                                });
                                    }
                                });
    }
}

// ---- The choosers' run functions -------------------------------------------------

// Numbers and engine values alike move as their bytes.
template <class K> struct JsonFieldRuns
{
    // The unnamed bool belongs to the form ScriptFieldRunOfKind expects. JSON moves a number the
    // same way for either value, so it is ignored.
    template <class T, bool> static ScriptFieldRunFunction Number() { return &RunJsonValueField<K, T>; }
    template <class Native> static ScriptFieldRunFunction Value() { return &RunJsonValueField<K, Native>; }
    static ScriptFieldRunFunction String() { return &RunJsonStringField<K>; }
    template <class Native> static ScriptFieldRunFunction Wrapped() { return &RunJsonWrappedField<K, Native>; }
    static ScriptFieldRunFunction Reference() { return &RunJsonReferenceField<K>; }
};

// The counterpart for elements. These functions dereference target.arrayValue, so they may run
// only as a command's elementRun, through an array command that has set it.
template <class K> struct JsonElementRuns
{
    template <class T, bool> static ScriptFieldRunFunction Number() { return &RunJsonBlockElements<K, T>; }
    template <class Native> static ScriptFieldRunFunction Value() { return &RunJsonBlockElements<K, Native>; }
    static ScriptFieldRunFunction String() { return &RunJsonStringElements<K>; }
    template <class Native> static ScriptFieldRunFunction Wrapped() { return &RunJsonWrappedElements<K, Native>; }
    static ScriptFieldRunFunction Reference() { return &RunJsonReferenceElements<K>; }
};

// Returns null when the kind has no run function, which the choosers and builders take as a sign
// to try the next possibility.
template <class K> ScriptFieldRunFunction FieldRunFunction(ScriptFieldValueKind kind)
{
    return ScriptFieldRunOfKind<JsonFieldRuns<K>>(kind);
}

template <class K> ScriptFieldRunFunction ElementRunFunction(ScriptFieldValueKind kind)
{
    return ScriptFieldRunOfKind<JsonElementRuns<K>>(kind);
}

template <class K> ScriptFieldRunFunction ChooseFieldByTypeCode(int32_t typeCode, ScriptFieldCommand& command)
{
    return FieldRunFunction<K>(ScriptFieldValueKindByTypeCode(typeCode, command.metaFlags));
}

template <class K> ScriptFieldRunFunction ChooseElementByTypeCode(int32_t typeCode, ScriptFieldCommand& command)
{
    return ElementRunFunction<K>(ScriptFieldValueKindByTypeCode(typeCode, command.metaFlags));
}

// The type code is tried first, and the class is examined only when the code alone does not
// decide.
template <class K> ScriptFieldRunFunction ChooseField(const ScriptFieldInfo& info, ScriptFieldCommand& command)
{
    if (ScriptFieldRunFunction run = ChooseFieldByTypeCode<K>(info.typeCode, command))
        return run;
    bool holdsReferences = false;
    // holdsReferences is an output the call requires; its result is not used here.
    return FieldRunFunction<K>(ScriptFieldValueKindByClass(info.typeCode, info.typeClass, info, command.metaFlags, holdsReferences));
}

// Follows ChooseField but looks at the element's type code and class, and so expects the info made
// by MakeScriptFieldElementInfo.
template <class K> ScriptFieldRunFunction ChooseElement(const ScriptFieldInfo& info, ScriptFieldCommand& command)
{
    if (ScriptFieldRunFunction run = ChooseElementByTypeCode<K>(info.elementTypeCode, command))
        return run;
    bool holdsReferences = false;
    return ElementRunFunction<K>(
        ScriptFieldValueKindByClass(info.elementTypeCode, info.elementClass, info, command.metaFlags, holdsReferences));
}

// Declared ahead because BuildArrayCommand stores its address in the command.
template <class K> void RunJsonArrayCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target);

// Fills in the two-stage command: run becomes the array command and elementRun the function for
// the elements. An array of numbers, for example, gets RunJsonArrayCommand and
// RunJsonBlockElements. Elements that are neither a known kind nor a nested serializable class add
// no command, so such a field takes no part in the JSON.
template <class K> void BuildArrayCommand(ScriptFieldInfo& info, ScriptFieldCommand& command, ScriptFieldCommandList& out)
{
    ScriptFieldInfo element;
    if (!MakeScriptFieldElementInfo(info, element))
        return;
    ScriptingClassPtr elementClass = element.elementClass;
    // Set before the command is copied into the list; the element runs use valueClass as the
    // element class when they make arrays and wrappers.
    command.valueClass = elementClass;
    command.valueTypeCode = element.elementTypeCode;
    command.run = &RunJsonArrayCommand<K>;
    if (ScriptFieldRunFunction elementRun = ChooseElement<K>(element, command))
    {
        command.elementRun = elementRun;
        out.push_back(command);
        return;
    }
    if ((element.elementTypeCode == kScriptTypeValueType || element.elementTypeCode == kScriptTypeClass) &&
        IsNestedSerializableClass(elementClass))
    {
        command.elementRun = &RunJsonNestedArrayElements<K>;
        command.elementClassName = scripting_class_get_name(elementClass);
        // The copy is the parent of the element class's fields.
        AddScriptFieldNestedCommands<K>(elementClass, element, command, out, false);
    }
}

// The order of the tests is the rule here: arrays and lists first, then the known kinds, then
// nested serializable classes. A generic list is itself a class, so testing it later could let it
// be taken for a plain object.
template <class K> void BuildFieldCommands(ScriptFieldInfo& info, ScriptFieldCommandList& out)
{
    ScriptFieldCommand command = MakeScriptFieldCommand(info);
    if (info.typeCode == kScriptTypeArray || IsGenericListClass(info.typeClass))
    {
        BuildArrayCommand<K>(info, command, out);
        return;
    }
    if (ScriptFieldRunFunction run = ChooseField<K>(info, command))
    {
        command.run = run;
        out.push_back(command);
        return;
    }
    if ((info.typeCode == kScriptTypeValueType || info.typeCode == kScriptTypeClass) && IsNestedSerializableClass(info.typeClass))
    {
        command.run = &RunJsonNestedObjectCommand<K>;
        // No push_back here, unlike the branch above: the parent command is handed over together
        // with the list, so that it goes in with its children.
        AddScriptFieldNestedCommands<K>(info.typeClass, info, command, out, false);
    }
}

template <class K> void RunJsonArrayCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    if constexpr (kIsJsonRead<K>)
        RunJsonReadArrayCommand(command, target);
    else
        RunJsonWriteArrayCommand(command, target);
}
} // namespace

// These specializations connect the shared AddScriptFieldCommands template to the JSON builders,
// one for each transfer type.
template <> void AddScriptFieldCommands<JsonReadTransfer>(ScriptFieldInfo& info, ScriptFieldCommandList& out)
{
    BuildJsonReadFieldCommands(info, out);
}

template <> void AddScriptFieldCommands<JsonWriteTransfer>(ScriptFieldInfo& info, ScriptFieldCommandList& out)
{
    BuildJsonWriteFieldCommands(info, out);
}

void BuildJsonReadFieldCommands(ScriptFieldInfo& info, ScriptFieldCommandList& out)
{
    BuildFieldCommands<JsonReadTransfer>(info, out);
}

void BuildJsonReadArrayCommand(ScriptFieldInfo& info, ScriptFieldCommand& command, ScriptFieldCommandList& out)
{
    BuildArrayCommand<JsonReadTransfer>(info, command, out);
}

ScriptFieldRunFunction ChooseJsonReadFieldCommand(const ScriptFieldInfo& info, ScriptFieldCommand& command)
{
    return ChooseField<JsonReadTransfer>(info, command);
}

ScriptFieldRunFunction ChooseJsonReadArrayElementCommand(const ScriptFieldInfo& info, ScriptFieldCommand& command)
{
    return ChooseElement<JsonReadTransfer>(info, command);
}

ScriptFieldRunFunction ChooseJsonReadFieldByTypeCode(int32_t typeCode, ScriptFieldCommand& command)
{
    return ChooseFieldByTypeCode<JsonReadTransfer>(typeCode, command);
}

ScriptFieldRunFunction ChooseJsonReadArrayElementByTypeCode(int32_t typeCode, ScriptFieldCommand& command)
{
    return ChooseElementByTypeCode<JsonReadTransfer>(typeCode, command);
}

// Fetches the array or list, lets the element run change the local copy of the array pointer and
// count, then stores the result in the field. The element run is called even without a base
// address, because a nested array still has its child commands to take.
void RunJsonReadArrayCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    ScriptingArrayOrListField accessor(target.AsOwner(), command.field);
    ScriptingArrayWithCount value = target.base != nullptr ? accessor.GetArray() : ScriptingArrayWithCount{};
    ScriptFieldTarget withArray = target;
    // A copy of the target, so the pointer to the local value does not outlive this call in the
    // caller's target.
    withArray.arrayValue = &value;
    command.elementRun(command, withArray);
    // A count of -1 means there is no array to store. EnsureArray sets counts of 0 or more, so an
    // array it made or emptied does get stored.
    if (value.count != -1)
        accessor.SetArray(value);
}

void BuildJsonWriteFieldCommands(ScriptFieldInfo& info, ScriptFieldCommandList& out)
{
    BuildFieldCommands<JsonWriteTransfer>(info, out);
}

void BuildJsonWriteArrayCommand(ScriptFieldInfo& info, ScriptFieldCommand& command, ScriptFieldCommandList& out)
{
    BuildArrayCommand<JsonWriteTransfer>(info, command, out);
}

ScriptFieldRunFunction ChooseJsonWriteFieldCommand(const ScriptFieldInfo& info, ScriptFieldCommand& command)
{
    return ChooseField<JsonWriteTransfer>(info, command);
}

ScriptFieldRunFunction ChooseJsonWriteArrayElementCommand(const ScriptFieldInfo& info, ScriptFieldCommand& command)
{
    return ChooseElement<JsonWriteTransfer>(info, command);
}

ScriptFieldRunFunction ChooseJsonWriteFieldByTypeCode(int32_t typeCode, ScriptFieldCommand& command)
{
    return ChooseFieldByTypeCode<JsonWriteTransfer>(typeCode, command);
}

ScriptFieldRunFunction ChooseJsonWriteArrayElementByTypeCode(int32_t typeCode, ScriptFieldCommand& command)
{
    return ChooseElementByTypeCode<JsonWriteTransfer>(typeCode, command);
}

// The writing counterpart: the array is fetched and passed to the element run, and nothing is
// stored back into the object.
void RunJsonWriteArrayCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    ScriptingArrayOrListField accessor(target.AsOwner(), command.field);
    ScriptingArrayWithCount value = target.base != nullptr ? accessor.GetArray() : ScriptingArrayWithCount{};
    // A null array counts as empty, so the element runs do not index it, and a null field is
    // written like an array of no elements.
    if (value.array == nullptr)
        value.count = 0;
    ScriptFieldTarget withArray = target;
    withArray.arrayValue = &value;
    command.elementRun(command, withArray);
}

// Builds the target for a nested object, sharing the parent's iterator and transfer. When the
// parent has no base, the nested target is not addressed either, and the caller must check its
// base before running the children.
ScriptFieldTarget ResolveJsonNestedTarget(const ScriptFieldCommand& command, const ScriptFieldTarget& target)
{
    ScriptFieldTarget nested;
    nested.klass = command.valueClass;
    nested.iterator = target.iterator;
    nested.transfer = target.transfer;
    if (target.base != nullptr)
        AddressScriptFieldNestedTarget(command, target, nested);
    return nested;
}
