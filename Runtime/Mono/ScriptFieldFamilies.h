#pragma once

// What the type-tree, converting-read and reference-remap command families
// share: the field kinds the selectors tell apart, the builder of a family's
// commands (the same shape for every kind) and the nested-target resolver.

#include <cstdint>
#include <cstring>

#include "Runtime/Mono/ScriptTransferCommands.h"
#include "Runtime/Scripting/ScriptingLayer.h"

// What a field or an array element holds, in the selectors' order.
enum class ScriptFieldValueKind : int32_t
{
    kNone,
    kUInt8,
    kUInt16,
    kSInt8,
    kSInt16,
    kSInt32,
    kUInt32,
    kSInt64,
    kUInt64,
    kFloat,
    kDouble,
    kString,
    kVector3,
    kVector2,
    kVector4,
    kRect,
    kQuaternion,
    kMatrix4x4,
    kBounds,
    kColor,
    kColor32,
    kLayerMask,
    kAnimationCurve,
    kGradient,
    kRectOffset,
    kGUIStyle,
    kReference,
};

// The stream selectors' decision for a field (or, with element, for an array's
// elements): meta flags set for bool and char, holdsReferences for references
// and styles; kNone (an unsupported enum logged) when no command moves it.
ScriptFieldValueKind SelectScriptFieldValueKind(ScriptFieldInfo& info, bool element, bool& holdsReferences);

// A new object of the class with its parameterless constructor run (logged).
ScriptingObjectPtr NewConstructedScriptFieldObject(ScriptingClassPtr klass);
// The bytes one element of an array of the class takes.
uint32_t ScriptFieldArrayElementSize(ScriptingClassPtr elementClass);
// Keeps the array when its count is the wanted one, else makes one of that count.
void EnsureScriptFieldArray(ScriptingArrayWithCount& value, ScriptingClassPtr elementClass, uint32_t elementSize, int32_t count);
// The command of a descriptor, without a run function.
ScriptFieldCommand MakeScriptFieldCommand(const ScriptFieldInfo& info);
// Whether the object is of the class or derives from it.
bool IsScriptFieldInstanceOf(ScriptingObjectPtr object, ScriptingClassPtr klass);

template <class T> T LoadScriptFieldValue(const void* data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

template <class T> void StoreScriptFieldValue(void* data, const T& value)
{
    std::memcpy(data, &value, sizeof(T));
}

// The native value a wrapper's first field points at; null without one.
template <class Native> Native* ScriptFieldWrappedValue(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    return LoadScriptFieldValue<Native*>(reinterpret_cast<const char*>(wrapper) + 16);
}

// The field's data in the target; null for a target without data.
inline char* ScriptFieldDataOrNull(const ScriptFieldTarget& target, int32_t fieldOffset)
{
    return target.base != nullptr ? target.FieldData(fieldOffset) : nullptr;
}

// The target of a nested-object command, the same in the type-tree, converting,
// swapped and remap families. Without an object a class field gets a fresh
// object that only serves as a location (no constructor) and a struct field no
// data; with one a null class field receives a constructed object stored in
// it, and a struct field is addressed in place. False when there is nothing to
// run over.
bool ResolveScriptFieldNestedTarget(const ScriptFieldCommand& command, const ScriptFieldTarget& target, ScriptFieldTarget& nested);
template <class TransferFunction>
bool ResolveNestedTarget(const ScriptFieldCommand& command, const ScriptFieldTarget& target, ScriptFieldTarget& nested)
{
    return ResolveScriptFieldNestedTarget(command, target, nested);
}

// A family F gives: Transfer (its transfer class), kReferencesOnly, and run
// functions Single(kind), Element(kind), ArrayRun, NestedObjectRun and
// NestedArrayRun. The builders give every kind the command shape of the
// stream kinds; a references-only family keeps fields that hold references
// and nested classes whose own list is not empty.
template <class F> void AddFamilyScriptFieldCommands(ScriptFieldInfo& info, ScriptFieldCommandList& out);

template <class F>
bool AddFamilyNestedCommands(ScriptingClassPtr klass, const ScriptFieldInfo& reached, ScriptFieldCommand command,
                             ScriptFieldCommandList& out)
{
    ScriptFieldCollectContext context;
    context.klass = klass;
    context.classes = reached.classes;
    // An array's copy already counts the step into its elements.
    context.depth = reached.elementClass != nullptr ? reached.depth : reached.depth + 1;
    context.kind = reached.kind;
    ScriptFieldCommandList children;
    children.depthLimitReported = out.depthLimitReported;
    CollectScriptFieldCommands<typename F::Transfer>(context, children, false, &reached);
    out.depthLimitReported = out.depthLimitReported || children.depthLimitReported;
    if (F::kReferencesOnly && children.empty())
        return false;
    command.childCount = static_cast<int32_t>(children.size());
    out.push_back(command);
    for (const ScriptFieldCommand& child : children)
        out.push_back(child);
    return true;
}

template <class F> void AddFamilyArrayFieldCommands(ScriptFieldInfo& info, ScriptFieldCommandList& out)
{
    ScriptingArrayOrListField accessor(ScriptFieldOwner{true, nullptr, nullptr, -1}, info.field);
    ScriptingClassPtr elementClass = accessor.GetElementClass();
    if (elementClass == nullptr)
        return;
    ScriptFieldInfo element = info;
    element.elementClass = elementClass;
    ScriptingTypePtr elementType = scripting_class_get_type(elementClass);
    element.elementTypeCode = elementType != nullptr ? scripting_type_get_type(elementType) : 0;
    element.depth = info.depth + 1;
    ScriptFieldCommand command = MakeScriptFieldCommand(info);
    command.valueClass = elementClass;
    command.valueTypeCode = element.elementTypeCode;
    command.run = F::ArrayRun;
    bool holdsReferences = false;
    const ScriptFieldValueKind kind = SelectScriptFieldValueKind(element, true, holdsReferences);
    if (kind != ScriptFieldValueKind::kNone)
    {
        if (F::kReferencesOnly && !holdsReferences)
            return;
        command.metaFlags = element.metaFlags;
        command.elementRun = F::Element(kind);
        if (command.elementRun != nullptr)
            out.push_back(command);
        return;
    }
    if ((element.elementTypeCode == kScriptTypeValueType || element.elementTypeCode == kScriptTypeClass) &&
        IsNestedSerializableClass(elementClass))
    {
        command.elementRun = F::NestedArrayRun;
        command.elementClassName = scripting_class_get_name(elementClass);
        AddFamilyNestedCommands<F>(elementClass, element, command, out);
    }
}

template <class F> void AddFamilyScriptFieldCommands(ScriptFieldInfo& info, ScriptFieldCommandList& out)
{
    if (info.typeCode == kScriptTypeArray || IsGenericListClass(info.typeClass))
    {
        AddFamilyArrayFieldCommands<F>(info, out);
        return;
    }
    bool holdsReferences = false;
    const ScriptFieldValueKind kind = SelectScriptFieldValueKind(info, false, holdsReferences);
    if (kind != ScriptFieldValueKind::kNone)
    {
        if (F::kReferencesOnly && !holdsReferences)
            return;
        ScriptFieldCommand command = MakeScriptFieldCommand(info);
        command.run = F::Single(kind);
        if (command.run != nullptr)
            out.push_back(command);
        return;
    }
    if ((info.typeCode == kScriptTypeValueType || info.typeCode == kScriptTypeClass) && IsNestedSerializableClass(info.typeClass))
    {
        ScriptFieldCommand command = MakeScriptFieldCommand(info);
        command.run = F::NestedObjectRun;
        AddFamilyNestedCommands<F>(info.typeClass, info, command, out);
    }
}
