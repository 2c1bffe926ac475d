#pragma once

// What the script-field command families share: the field kinds the selectors
// tell apart and their classification, the field-data helpers, the builder of
// a family's commands (the same shape for every kind) and the nested-target
// resolvers. The stream and JSON commands use the helpers too.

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

// The GUI module's style class; null without a GUI module.
ScriptingClassPtr GetScriptFieldGUIStyleClass();

// The kind of a type code alone (meta flags set for bool and char); kNone for
// any other code.
ScriptFieldValueKind ScriptFieldValueKindByTypeCode(int32_t typeCode, uint32_t& metaFlags);
// The kind by class, the step after the type code: the engine value classes, the
// GUI style, enums (their base code's flags set in enumMetaFlags; an unsupported
// enum logged), engine-object references. holdsReferences is set for the style
// and references, never cleared.
ScriptFieldValueKind ScriptFieldValueKindByClass(int32_t typeCode, ScriptingClassPtr klass, const ScriptFieldInfo& info,
                                                 uint32_t& enumMetaFlags, bool& holdsReferences);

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
// The object a stored reference names for a field of the class; null for a
// wrapper of another class, which is not stored.
ScriptingObjectPtr ScriptFieldReferenceOfClass(InstanceID instanceID, ScriptingClassPtr klass, uint32_t transferFlags);
// The array descriptor's copy for its elements; false when the field has no
// element class.
bool MakeScriptFieldElementInfo(const ScriptFieldInfo& info, ScriptFieldInfo& element);
// The target of element i of an array of a nested class: in place for a struct;
// for a class its object, a null one replaced by a new stored instance when
// construct is set.
ScriptFieldTarget ScriptFieldArrayElementTarget(ScriptingClassPtr klass, ScriptingArrayWithCount& value, int32_t i, bool isValue,
                                                uint32_t elementSize, bool construct = true);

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

// Copies the native value into the wrapper (made when missing); the wrapper.
template <class Native>
ScriptingObjectPtr StoreScriptFieldWrappedValue(ScriptingObjectPtr wrapper, ScriptingClassPtr klass, const Native& value)
{
    if (wrapper == nullptr)
        wrapper = NewConstructedScriptFieldObject(klass);
    if (Native* native = ScriptFieldWrappedValue<Native>(wrapper))
        *native = value;
    return wrapper;
}

// Copies the wrapper's native value out, from a constructed wrapper's defaults
// when missing; the wrapper (not stored anywhere).
template <class Native> ScriptingObjectPtr CopyScriptFieldWrappedValue(ScriptingObjectPtr wrapper, ScriptingClassPtr klass, Native& value)
{
    if (wrapper == nullptr)
        wrapper = NewConstructedScriptFieldObject(klass);
    if (const Native* native = ScriptFieldWrappedValue<Native>(wrapper))
        value = *native;
    return wrapper;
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
// The nested target of a target with data: a struct field in place, a class
// field's object (a null one receives a constructed object stored in it).
void AddressScriptFieldNestedTarget(const ScriptFieldCommand& command, const ScriptFieldTarget& target, ScriptFieldTarget& nested);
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

// Collects the nested class into a temporary list: its commands follow the
// nested command that counts them. With referencesOnly a class whose own list
// is empty adds nothing (false).
template <class Transfer>
bool AddScriptFieldNestedCommands(ScriptingClassPtr klass, const ScriptFieldInfo& reached, ScriptFieldCommand command,
                                  ScriptFieldCommandList& out, bool referencesOnly)
{
    ScriptFieldCollectContext context;
    context.klass = klass;
    context.classes = reached.classes;
    // An array's copy already counts the step into its elements.
    context.depth = reached.elementClass != nullptr ? reached.depth : reached.depth + 1;
    context.kind = reached.kind;
    ScriptFieldCommandList children;
    children.depthLimitReported = out.depthLimitReported;
    CollectScriptFieldCommands<Transfer>(context, children, false, &reached);
    out.depthLimitReported = out.depthLimitReported || children.depthLimitReported;
    if (referencesOnly && children.empty())
        return false;
    command.childCount = static_cast<int32_t>(children.size());
    out.push_back(command);
    for (const ScriptFieldCommand& child : children)
        out.push_back(child);
    return true;
}

template <class F>
bool AddFamilyNestedCommands(ScriptingClassPtr klass, const ScriptFieldInfo& reached, ScriptFieldCommand command,
                             ScriptFieldCommandList& out)
{
    return AddScriptFieldNestedCommands<typename F::Transfer>(klass, reached, command, out, F::kReferencesOnly);
}

template <class F> void AddFamilyArrayFieldCommands(ScriptFieldInfo& info, ScriptFieldCommandList& out)
{
    ScriptFieldInfo element;
    if (!MakeScriptFieldElementInfo(info, element))
        return;
    ScriptingClassPtr elementClass = element.elementClass;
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
