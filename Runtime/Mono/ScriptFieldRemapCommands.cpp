// The reference-remap commands of script fields: every object reference a
// script object holds (in reference fields, styles and nested classes) passes
// through the transfer's functor; with the apply flag the answers are stored.

#include <vector>

#include "Runtime/Mono/ScriptFieldFamilies.h"
#include "Runtime/Mono/ScriptFieldKindCommands.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"

namespace
{
using Remap = PPtrRemapTransfer;
using Kind = ScriptFieldValueKind;

// Pushes the field's meta flags, when it has any, for the scope's references.
class MetaFlagScope
{
public:
    MetaFlagScope(Remap& transfer, uint32_t metaFlags) : m_Transfer(transfer), m_Pushed(metaFlags != 0)
    {
        if (m_Pushed)
            m_Transfer.PushMetaFlag(metaFlags);
    }
    ~MetaFlagScope()
    {
        if (m_Pushed)
            m_Transfer.PopMetaFlag();
    }
    MetaFlagScope(const MetaFlagScope&) = delete;
    MetaFlagScope& operator=(const MetaFlagScope&) = delete;

private:
    Remap& m_Transfer;
    bool m_Pushed;
};

void RunRemapReference(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    Remap& transfer = target.GetTransfer<Remap>();
    char* data = target.FieldData(command.fieldOffset);
    InstanceID instanceID = GetInstanceIDFromScriptingWrapper(LoadScriptFieldValue<ScriptingObjectPtr>(data));
    {
        MetaFlagScope scope(transfer, command.metaFlags);
        transfer.TransferPPtr(instanceID);
    }
    // Reassigned even when the answer is not applied: the same ID gives the
    // wrapper of the same object.
    StoreScriptFieldValue(data, ScriptFieldReferenceOfClass(instanceID, command.valueClass, transfer.GetFlags()));
}

// Copies a managed style through a native one the functor sees; the style,
// made when missing.
ScriptingObjectPtr RemapStyle(Remap& transfer, ScriptingObjectPtr style, ScriptingClassPtr klass)
{
    GUIStyleRecord record;
    if (const GUIStyleRecord* native = ScriptFieldWrappedValue<GUIStyleRecord>(style))
        record = *native;
    TransferGUIStyleRemapPPtrs(record, transfer);
    // A visit that stores nothing allocates nothing: the unused-asset walk runs
    // with the world stopped.
    if (style == nullptr && !transfer.IsApplying())
        return nullptr;
    if (style == nullptr)
        style = NewConstructedScriptFieldObject(klass);
    if (GUIStyleRecord* native = ScriptFieldWrappedValue<GUIStyleRecord>(style))
        *native = record;
    return style;
}

void RunRemapStyle(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    Remap& transfer = target.GetTransfer<Remap>();
    char* data = target.FieldData(command.fieldOffset);
    MetaFlagScope scope(transfer, command.metaFlags);
    StoreScriptFieldValue(data, RemapStyle(transfer, LoadScriptFieldValue<ScriptingObjectPtr>(data), command.valueClass));
}

void RunRemapReferenceArray(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    Remap& transfer = target.GetTransfer<Remap>();
    ScriptingArrayWithCount& value = *target.arrayValue;
    std::vector<InstanceID> ids(static_cast<size_t>(value.count > 0 ? value.count : 0));
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = GetInstanceIDFromScriptingWrapper(GetScriptingArrayObjectElement(value.array, static_cast<int32_t>(i)));
    {
        MetaFlagScope scope(transfer, command.metaFlags);
        for (InstanceID& id : ids)
            transfer.TransferPPtr(id);
    }
    for (size_t i = 0; i < ids.size(); ++i)
        SetScriptingArrayObjectElement(value.array, static_cast<int32_t>(i),
                                       ScriptFieldReferenceOfClass(ids[i], command.valueClass, transfer.GetFlags()));
}

void RunRemapStyleArray(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    Remap& transfer = target.GetTransfer<Remap>();
    ScriptingArrayWithCount& value = *target.arrayValue;
    MetaFlagScope scope(transfer, command.metaFlags);
    for (int32_t i = 0; i < value.count; ++i)
        SetScriptingArrayObjectElement(value.array, i,
                                       RemapStyle(transfer, GetScriptingArrayObjectElement(value.array, i), command.valueClass));
}

void RunRemapNestedArray(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    Remap& transfer = target.GetTransfer<Remap>();
    ScriptingArrayWithCount& value = *target.arrayValue;
    const ScriptCommandIterator children = TakeScriptFieldChildren(target, command.childCount);
    const bool isValue = scripting_class_is_valuetype(command.valueClass);
    const uint32_t elementSize = ScriptFieldArrayElementSize(command.valueClass);
    MetaFlagScope scope(transfer, command.metaFlags);
    for (int32_t i = 0; i < value.count; ++i)
    {
        ScriptFieldTarget element =
            ScriptFieldArrayElementTarget(command.valueClass, value, i, isValue, elementSize, transfer.IsApplying());
        if (element.base == nullptr)
            continue;
        ScriptCommandIterator range = children;
        RunScriptFieldCommandRange(range, target.transfer, element);
    }
}

void RunRemapArrayField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    Remap& transfer = target.GetTransfer<Remap>();
    ScriptingArrayOrListField accessor(target.AsOwner(), command.field);
    ScriptingArrayWithCount value = target.base != nullptr ? accessor.GetArray() : ScriptingArrayWithCount{};
    bool store = transfer.IsApplying();
    if (target.base == nullptr || value.count == -1)
    {
        // Only a visit that stores its answers makes the empty array; the
        // element run still takes its nested commands off the list.
        value.array = store ? scripting_array_new(command.valueClass, ScriptFieldArrayElementSize(command.valueClass), 0) : nullptr;
        value.count = 0;
        store = store && value.array != nullptr;
    }
    ScriptFieldTarget withArray = target;
    withArray.arrayValue = &value;
    command.elementRun(command, withArray);
    // A null array ends empty only when the answers are stored back.
    if (store)
        accessor.SetArray(value);
}

void RunRemapNestedObject(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    ScriptFieldTarget nested;
    // A null class field holds no references: without the apply flag it is
    // left null rather than made.
    const bool isNull = command.typeCode != kScriptTypeValueType && target.base != nullptr &&
                        LoadScriptFieldValue<ScriptingObjectPtr>(target.FieldData(command.fieldOffset)) == nullptr;
    const bool resolved = !(isNull && !target.GetTransfer<Remap>().IsApplying()) && ResolveNestedTarget<Remap>(command, target, nested);
    ScriptCommandIterator range = TakeScriptFieldChildren(target, command.childCount);
    if (!resolved)
        return;
    MetaFlagScope scope(target.GetTransfer<Remap>(), command.metaFlags);
    RunScriptFieldCommandRange(range, target.transfer, nested);
}

struct RemapFamily
{
    using Transfer = PPtrRemapTransfer;
    static constexpr bool kReferencesOnly = true;
    static ScriptFieldRunFunction Single(Kind kind)
    {
        return kind == Kind::kReference ? &RunRemapReference : kind == Kind::kGUIStyle ? &RunRemapStyle : nullptr;
    }
    static ScriptFieldRunFunction Element(Kind kind)
    {
        return kind == Kind::kReference ? &RunRemapReferenceArray : kind == Kind::kGUIStyle ? &RunRemapStyleArray : nullptr;
    }
    static constexpr ScriptFieldRunFunction ArrayRun = &RunRemapArrayField;
    static constexpr ScriptFieldRunFunction NestedObjectRun = &RunRemapNestedObject;
    static constexpr ScriptFieldRunFunction NestedArrayRun = &RunRemapNestedArray;
};
} // namespace

void TransferGUIStyleRemapPPtrs(GUIStyleRecord& style, PPtrRemapTransfer& transfer)
{
    for (GUIStyleStateRecord& state : style.states)
        transfer.TransferPPtr(state.background);
    transfer.TransferPPtr(style.font);
}

template <> void AddScriptFieldCommands<PPtrRemapTransfer>(ScriptFieldInfo& info, ScriptFieldCommandList& out)
{
    AddFamilyScriptFieldCommands<RemapFamily>(info, out);
}
