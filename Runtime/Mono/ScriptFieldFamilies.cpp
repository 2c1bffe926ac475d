/*
 * Works out how a script field is transferred: it classifies the field's type as a value kind,
 * builds the command that describes the field, and finds the memory a nested or array element
 * value lives in. Classification tries the type code first and the class second, and adds meta
 * flags to the field info on the way, so it has to run before MakeScriptFieldCommand copies those
 * flags. Targets are a base pointer plus a byte adjustment, where -1 goes with a base that is an
 * object of its own. The one piece of shared state is a locked, process-wide store of former field
 * names.
 */
#include "Runtime/Mono/ScriptFieldFamilies.h"

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptingFieldAccess.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Services/IMGUI.h"

ScriptingClassPtr GetScriptFieldGUIStyleClass()
{
    IIMGUI* module = GetIIMGUI();
    return module != nullptr ? module->GetGUIStyleClass() : nullptr;
}

// Two pairs of codes share a kind: bool and uint8 both give kUInt8, char and uint16 both give
// kUInt16. The flag is what tells them apart later. Flags are only ORed in, never cleared, and
// kNone means that the code alone does not decide.
ScriptFieldValueKind ScriptFieldValueKindByTypeCode(int32_t typeCode, uint32_t& metaFlags)
{
    switch (typeCode)
    {
    case kScriptTypeBool:
        metaFlags |= kScriptFieldMetaBoolAsByte;
        return ScriptFieldValueKind::kUInt8;
    case kScriptTypeUInt8:
        return ScriptFieldValueKind::kUInt8;
    case kScriptTypeChar:
        metaFlags |= kScriptFieldMetaCharAsUInt16;
        return ScriptFieldValueKind::kUInt16;
    case kScriptTypeUInt16:
        return ScriptFieldValueKind::kUInt16;
    case kScriptTypeSInt8:
        return ScriptFieldValueKind::kSInt8;
    case kScriptTypeSInt16:
        return ScriptFieldValueKind::kSInt16;
    case kScriptTypeSInt32:
        return ScriptFieldValueKind::kSInt32;
    case kScriptTypeUInt32:
        return ScriptFieldValueKind::kUInt32;
    case kScriptTypeSInt64:
        return ScriptFieldValueKind::kSInt64;
    case kScriptTypeUInt64:
        return ScriptFieldValueKind::kUInt64;
    case kScriptTypeFloat:
        return ScriptFieldValueKind::kFloat;
    case kScriptTypeDouble:
        return ScriptFieldValueKind::kDouble;
    case kScriptTypeString:
        return ScriptFieldValueKind::kString;
    default:
        return ScriptFieldValueKind::kNone;
    }
}

// holdsReferences is only ever set to true here, so the caller must clear it first. kNone means
// the class has no kind of its own.
ScriptFieldValueKind ScriptFieldValueKindByClass(int32_t typeCode, ScriptingClassPtr klass, const ScriptFieldInfo& info,
                                                 uint32_t& enumMetaFlags, bool& holdsReferences)
{
    if (klass == nullptr)
        return ScriptFieldValueKind::kNone;
    const CommonScriptingClasses& classes = info.classes != nullptr ? *info.classes : GetCommonScriptingClasses();
    const std::pair<ScriptingClassPtr, ScriptFieldValueKind> valueClasses[] = {
        {classes.vector3, ScriptFieldValueKind::kVector3},
        {classes.vector2, ScriptFieldValueKind::kVector2},
        {classes.vector4, ScriptFieldValueKind::kVector4},
        {classes.rect, ScriptFieldValueKind::kRect},
        {classes.quaternion, ScriptFieldValueKind::kQuaternion},
        {classes.matrix4x4, ScriptFieldValueKind::kMatrix4x4},
        {classes.bounds, ScriptFieldValueKind::kBounds},
        {classes.color, ScriptFieldValueKind::kColor},
        {classes.color32, ScriptFieldValueKind::kColor32},
        {classes.layerMask, ScriptFieldValueKind::kLayerMask},
        {classes.animationCurve, ScriptFieldValueKind::kAnimationCurve},
        {classes.gradient, ScriptFieldValueKind::kGradient},
        {classes.rectOffset, ScriptFieldValueKind::kRectOffset},
    };
    for (const auto& [valueClass, kind] : valueClasses)
    {
        if (valueClass != nullptr && klass == valueClass)
            return kind;
    }
    if (ScriptingClassPtr guiStyle = GetScriptFieldGUIStyleClass(); guiStyle != nullptr && klass == guiStyle)
    {
        holdsReferences = true;
        return ScriptFieldValueKind::kGUIStyle;
    }
    if (scripting_class_is_enum(klass))
    {
        // An enum is stored as its base integer. A byte enum gives kUInt8, while a 64-bit base is
        // turned down before the type code lookup, which would otherwise accept it, and is logged
        // as unsupported.
        ScriptingTypePtr baseType = scripting_class_enum_basetype(klass);
        const int32_t baseCode = baseType != nullptr ? scripting_type_get_type(baseType) : 0;
        const ScriptFieldValueKind kind = baseCode == kScriptTypeSInt64 || baseCode == kScriptTypeUInt64
                                              ? ScriptFieldValueKind::kNone
                                              : ScriptFieldValueKindByTypeCode(baseCode, enumMetaFlags);
        if (kind == ScriptFieldValueKind::kNone || kind == ScriptFieldValueKind::kString)
        {
            LogMessage(FormatUnsupportedEnumFieldError(info.field), 0, "", 0, 1);
            return ScriptFieldValueKind::kNone;
        }
        return kind;
    }
    // Both conditions count: a field whose type code is not kScriptTypeClass ends as kNone even if
    // its class derives from the object class.
    if (typeCode == kScriptTypeClass && classes.object != nullptr && scripting_class_is_subclass_of(klass, classes.object))
    {
        holdsReferences = true;
        return ScriptFieldValueKind::kReference;
    }
    return ScriptFieldValueKind::kNone;
}

// The stream selectors' order: type code, then class.
ScriptFieldValueKind SelectScriptFieldValueKind(ScriptFieldInfo& info, bool element, bool& holdsReferences)
{
    // Cleared up front because a match by type code returns before the class is looked at.
    holdsReferences = false;
    const int32_t typeCode = element ? info.elementTypeCode : info.typeCode;
    // With element set, the flags still go into the shared info, so a bool array marks the info
    // with kScriptFieldMetaBoolAsByte.
    const ScriptFieldValueKind byCode = ScriptFieldValueKindByTypeCode(typeCode, info.metaFlags);
    if (byCode != ScriptFieldValueKind::kNone)
        return byCode;
    // An enum's base type leaves the field's meta flags as they are.
    uint32_t ignored = 0;
    return ScriptFieldValueKindByClass(typeCode, element ? info.elementClass : info.typeClass, info, ignored, holdsReferences);
}

ScriptingObjectPtr NewConstructedScriptFieldObject(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = klass != nullptr ? scripting_object_new(klass) : nullptr;
    RunDefaultConstructorLogged(object);
    return object;
}

uint32_t ScriptFieldArrayElementSize(ScriptingClassPtr elementClass)
{
    // The size is that of one slot in a one-dimensional array of the class. It is 0 when no array
    // class can be had.
    ScriptingClassPtr arrayClass = scripting_array_class_get(elementClass, 1);
    return arrayClass != nullptr ? scripting_array_element_size(arrayClass) : 0;
}

void EnsureScriptFieldArray(ScriptingArrayWithCount& value, ScriptingClassPtr elementClass, uint32_t elementSize, int32_t count)
{
    // An array of the right length is kept along with its elements, so a read can fill existing
    // objects. Going from 3 to 5 elements allocates a new array and copies nothing over.
    if (value.array != nullptr && value.count == count)
        return;
    value.array = scripting_array_new(elementClass, elementSize, count);
    // The count follows the allocation, so a null array is never paired with a non-zero count.
    value.count = value.array != nullptr ? count : 0;
}

namespace
{
// The former names of fields, read from their attributes once and kept for the
// process, as the command lists that point at them are. Lists may be built on
// any thread, so the store takes a lock.
struct FormerFieldNameStore
{
    std::mutex mutex;
    // Map nodes stay put when other fields are added, and a list is not changed after its first
    // fill, so the data pointers handed out remain valid.
    std::map<ScriptingFieldPtr, std::vector<const char*>> lists;
    // A deque does not move its elements on push_back, which keeps earlier c_str pointers good. A
    // vector could relocate the strings and leave the lists dangling.
    std::deque<EngineString> names;
};

FormerFieldNameStore& GetFormerFieldNameStore()
{
    static FormerFieldNameStore store;
    return store;
}

const char* const* FormerScriptFieldNames(const ScriptFieldInfo& info)
{
    ScriptingClassPtr attributeClass = info.classes != nullptr ? info.classes->formerlySerializedAsAttribute : nullptr;
    if (attributeClass == nullptr || info.field == nullptr ||
        !scripting_field_has_attribute(scripting_field_get_parent(info.field), info.field, attributeClass))
        return nullptr;
    FormerFieldNameStore& store = GetFormerFieldNameStore();
    // Held until the list is complete, so a second thread asking for the same field cannot see it
    // half filled.
    std::lock_guard<std::mutex> lock(store.mutex);
    auto [at, added] = store.lists.try_emplace(info.field);
    if (added)
    {
        ScriptingObjectPtr const* attributes = nullptr;
        const int32_t count = scripting_field_get_attribute_objects(info.field, &attributes);
        ScriptingFieldPtr oldNameField = scripting_class_get_field_from_name(attributeClass, "m_oldName");
        for (int32_t i = 0; i < count && oldNameField != nullptr; ++i)
        {
            ScriptingObjectPtr attribute = attributes[i];
            if (attribute == nullptr || !scripting_class_is_subclass_of(scripting_object_get_class(attribute), attributeClass))
                continue;
            ScriptingStringPtr oldName = nullptr;
            // Reads the managed string reference straight from the attribute's memory, at the
            // field's offset from the start of the object.
            std::memcpy(&oldName, reinterpret_cast<const char*>(attribute) + scripting_field_get_offset(oldNameField), sizeof(oldName));
            if (oldName == nullptr)
                continue;
            store.names.push_back(ScriptingStringToEngineString(oldName));
            at->second.push_back(store.names.back().c_str());
        }
        // The terminator is added even when no name was found, so the field counts as done and its
        // attributes are not read again.
        at->second.push_back(nullptr);
    }
    // Size includes the terminator: two names give 3 and the list is returned, no names give 1 and
    // the result is null.
    return at->second.size() > 1 ? at->second.data() : nullptr;
}
} // namespace

ScriptFieldCommand MakeScriptFieldCommand(const ScriptFieldInfo& info)
{
    ScriptFieldCommand command;
    command.field = info.field;
    command.fieldName = info.name;
    // Former names are looked up only for a converting read, which spares the other transfer kinds
    // the lock and the attribute scan.
    if (info.kind == kScriptTransferConvertingRead)
        command.formerNames = FormerScriptFieldNames(info);
    command.typeClass = info.typeClass;
    command.typeClassName = info.typeClass != nullptr ? scripting_class_get_name(info.typeClass) : nullptr;
    command.typeCode = info.typeCode;
    command.fieldOffset = scripting_field_get_offset(info.field);
    command.metaFlags = info.metaFlags;
    // The value's class and code start out as those of the field itself.
    command.valueClass = info.typeClass;
    command.valueTypeCode = info.typeCode;
    return command;
}

bool IsScriptFieldInstanceOf(ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    return object != nullptr && klass != nullptr && scripting_class_is_subclass_of(scripting_object_get_class(object), klass);
}

ScriptingObjectPtr ScriptFieldReferenceOfClass(InstanceID instanceID, ScriptingClassPtr klass, uint32_t transferFlags)
{
    ScriptingObjectPtr object = InstanceIDToScriptingObjectForTransfer(instanceID, nullptr, nullptr, transferFlags);
    // An ID that resolves to an object of an unrelated class yields null, so a typed field is not
    // handed a wrong object.
    return IsScriptFieldInstanceOf(object, klass) ? object : nullptr;
}

bool MakeScriptFieldElementInfo(const ScriptFieldInfo& info, ScriptFieldInfo& element)
{
    // The accessor gets an owner without an instance, since only the field's element class is
    // asked for.
    ScriptingArrayOrListField accessor(ScriptFieldOwner{true, nullptr, nullptr, -1}, info.field);
    ScriptingClassPtr elementClass = accessor.GetElementClass();
    if (elementClass == nullptr)
        return false;
    // The copy keeps typeClass and typeCode of the array field, so the result must be classified
    // with element set to true. On failure the output is left untouched.
    element = info;
    element.elementClass = elementClass;
    ScriptingTypePtr elementType = scripting_class_get_type(elementClass);
    element.elementTypeCode = elementType != nullptr ? scripting_type_get_type(elementType) : 0;
    element.depth = info.depth + 1;
    return true;
}

// The index is not checked here: i must lie within the array.
ScriptFieldTarget ScriptFieldArrayElementTarget(ScriptingClassPtr klass, ScriptingArrayWithCount& value, int32_t i, bool isValue,
                                                uint32_t elementSize, bool construct)
{
    ScriptFieldTarget element;
    element.klass = klass;
    if (isValue)
    {
        element.isObject = false;
        element.base = value.array;
        // A value element lives inside the array, so the base is the array itself. With
        // elementSize 12 and i 2, the adjustment is the data offset plus 24.
        element.adjust = static_cast<int32_t>(kScriptingArrayDataOffset + static_cast<size_t>(i) * elementSize);
        return element;
    }
    ScriptingObjectPtr object = GetScriptingArrayObjectElement(value.array, i);
    if (object == nullptr && construct)
    {
        object = NewConstructedScriptFieldObject(klass);
        // A new object has to be stored back, or the array slot would stay null. Without
        // construct, a null slot gives a target with a null base.
        SetScriptingArrayObjectElement(value.array, i, object);
    }
    element.base = object;
    element.adjust = -1;
    return element;
}

void AddressScriptFieldNestedTarget(const ScriptFieldCommand& command, const ScriptFieldTarget& target, ScriptFieldTarget& nested)
{
    if (command.typeCode == kScriptTypeValueType)
    {
        nested.isObject = false;
        nested.base = target.base;
        // A nested value shares its parent's memory. For a field at offset 24, an object parent
        // gives 24, and a value parent with adjust 48 gives 24 + 48 - 16 = 56.
        nested.adjust = command.fieldOffset + (target.isObject ? 0 : target.adjust - 16);
        return;
    }
    // A reference field has an object of its own, created if the field is empty, so addressing it
    // can write to the parent.
    const ScriptFieldOwner owner = GetOrCreateFieldObject(command.field, target.AsOwner(), true);
    nested.isObject = true;
    nested.base = owner.data;
    nested.adjust = -1;
}

bool ResolveScriptFieldNestedTarget(const ScriptFieldCommand& command, const ScriptFieldTarget& target, ScriptFieldTarget& nested)
{
    nested.klass = command.valueClass;
    nested.arrayValue = nullptr;
    const bool isValue = command.typeCode == kScriptTypeValueType;
    // Without a parent, a value gets a null base and still counts as resolved, while a class gets
    // a fresh object that is not attached to any field.
    if (target.base == nullptr)
    {
        nested.isObject = !isValue;
        nested.base = isValue ? nullptr : scripting_object_new(command.valueClass);
        nested.adjust = -1;
        return true;
    }
    AddressScriptFieldNestedTarget(command, target, nested);
    // A value always passes, as its base is the non-null parent base. This can only fail for a
    // reference field whose object could not be obtained.
    return nested.base != nullptr;
}
