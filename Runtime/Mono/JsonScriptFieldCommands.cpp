#include "Runtime/Mono/JsonScriptFieldCommands.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Callbacks/IMGUIModule.h"
#include "Runtime/Callbacks/ModuleInterfaces.h"
#include "Runtime/JSON/JsonReadTransfer.h"
#include "Runtime/JSON/JsonWriteTransfer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/ScriptFieldStreamCommands.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
// What a field or an array element holds, as the choosers decide it.
enum class JsonValueKind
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

// Temporaries of the array commands.
template <class T> using TempVector = std::vector<T, stl_allocator<T, MemLabel::TempAlloc>>;

constexpr const char* kGenericTypeName = "Generic Mono";

JsonValueKind KindByTypeCode(int32_t typeCode, uint32_t& metaFlags)
{
    switch (typeCode)
    {
    case kScriptTypeBool:
        metaFlags |= kScriptFieldMetaBoolAsByte;
        return JsonValueKind::kUInt8;
    case kScriptTypeUInt8:
        return JsonValueKind::kUInt8;
    case kScriptTypeChar:
        metaFlags |= kScriptFieldMetaCharAsUInt16;
        return JsonValueKind::kUInt16;
    case kScriptTypeUInt16:
        return JsonValueKind::kUInt16;
    case kScriptTypeSInt8:
        return JsonValueKind::kSInt8;
    case kScriptTypeSInt16:
        return JsonValueKind::kSInt16;
    case kScriptTypeSInt32:
        return JsonValueKind::kSInt32;
    case kScriptTypeUInt32:
        return JsonValueKind::kUInt32;
    case kScriptTypeSInt64:
        return JsonValueKind::kSInt64;
    case kScriptTypeUInt64:
        return JsonValueKind::kUInt64;
    case kScriptTypeFloat:
        return JsonValueKind::kFloat;
    case kScriptTypeDouble:
        return JsonValueKind::kDouble;
    case kScriptTypeString:
        return JsonValueKind::kString;
    default:
        return JsonValueKind::kNone;
    }
}

ScriptingClassPtr GUIStyleClassOfModule()
{
    IIMGUI* module = GetIIMGUI();
    return module != nullptr ? module->GetGUIStyleClass() : nullptr;
}

// The choosers' steps after the type code: the engine value classes, the
// wrapped kinds, the GUI style, enums, engine-object references.
JsonValueKind KindByClass(int32_t typeCode, ScriptingClassPtr klass, const ScriptFieldInfo& info, uint32_t& metaFlags)
{
    if (klass == nullptr)
        return JsonValueKind::kNone;
    const CommonScriptingClasses& classes = info.classes != nullptr ? *info.classes : GetCommonScriptingClasses();
    const std::pair<ScriptingClassPtr, JsonValueKind> valueClasses[] = {
        {classes.vector3, JsonValueKind::kVector3},
        {classes.vector2, JsonValueKind::kVector2},
        {classes.vector4, JsonValueKind::kVector4},
        {classes.rect, JsonValueKind::kRect},
        {classes.quaternion, JsonValueKind::kQuaternion},
        {classes.matrix4x4, JsonValueKind::kMatrix4x4},
        {classes.bounds, JsonValueKind::kBounds},
        {classes.color, JsonValueKind::kColor},
        {classes.color32, JsonValueKind::kColor32},
        {classes.layerMask, JsonValueKind::kLayerMask},
        {classes.animationCurve, JsonValueKind::kAnimationCurve},
        {classes.gradient, JsonValueKind::kGradient},
        {classes.rectOffset, JsonValueKind::kRectOffset},
    };
    for (const auto& [valueClass, kind] : valueClasses)
    {
        if (valueClass != nullptr && klass == valueClass)
            return kind;
    }
    if (ScriptingClassPtr guiStyle = GUIStyleClassOfModule(); guiStyle != nullptr && klass == guiStyle)
        return JsonValueKind::kGUIStyle;
    if (scripting_class_is_enum(klass))
    {
        ScriptingTypePtr baseType = scripting_class_enum_basetype(klass);
        const int32_t baseCode = baseType != nullptr ? scripting_type_get_type(baseType) : 0;
        const JsonValueKind kind =
            baseCode == kScriptTypeSInt64 || baseCode == kScriptTypeUInt64 ? JsonValueKind::kNone : KindByTypeCode(baseCode, metaFlags);
        if (kind == JsonValueKind::kNone || kind == JsonValueKind::kString)
        {
            LogMessage(FormatUnsupportedEnumFieldError(info.field), 0, "", 0, 1);
            return JsonValueKind::kNone;
        }
        return kind;
    }
    if (typeCode == kScriptTypeClass && classes.object != nullptr && scripting_class_is_subclass_of(klass, classes.object))
        return JsonValueKind::kReference;
    return JsonValueKind::kNone;
}

// ---- Field data ------------------------------------------------------------------

template <class T> T LoadValue(const void* data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

template <class T> void StoreValue(void* data, const T& value)
{
    std::memcpy(data, &value, sizeof(T));
}

ScriptingObjectPtr NewConstructedObject(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = klass != nullptr ? scripting_object_new(klass) : nullptr;
    RunDefaultConstructorLogged(object);
    return object;
}

// The native value a wrapper's first field points at; null without one.
template <class Native> Native* WrappedNative(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    return LoadValue<Native*>(reinterpret_cast<const char*>(wrapper) + 16);
}

// A wrapper of another class is not stored.
ScriptingObjectPtr ReferencedObject(InstanceID instanceID, ScriptingClassPtr klass, uint32_t transferFlags)
{
    ScriptingObjectPtr object = InstanceIDToScriptingObjectForTransfer(instanceID, nullptr, nullptr, transferFlags);
    if (object == nullptr || klass == nullptr || !scripting_class_is_subclass_of(scripting_object_get_class(object), klass))
        return nullptr;
    return object;
}

uint32_t ArrayElementSize(ScriptingClassPtr elementClass)
{
    ScriptingClassPtr arrayClass = elementClass != nullptr ? scripting_array_class_get(elementClass, 1) : nullptr;
    return arrayClass != nullptr ? scripting_array_element_size(arrayClass) : 0;
}

// Reuses the current array when the counts agree, else makes one of the count.
void EnsureArray(ScriptingArrayWithCount& value, ScriptingClassPtr elementClass, uint32_t elementSize, size_t count)
{
    if (value.array != nullptr && value.count >= 0 && static_cast<size_t>(value.count) == count)
        return;
    value.array = scripting_array_new(elementClass, elementSize, static_cast<int32_t>(count));
    value.count = value.array != nullptr ? static_cast<int32_t>(count) : 0;
}

void LogUnexpectedJsonNode()
{
    LogMessage("Unexpected node type.", 0, "", 0, kLogModeError);
}

template <class K> constexpr bool kIsJsonRead = std::is_same_v<K, JsonReadTransfer>;

// ---- Single fields -----------------------------------------------------------------

// Numbers and engine value types, whose managed bytes are the native value's.
template <class K, class T> void RunJsonValueField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    char* data = target.FieldData(command.fieldOffset);
    T value = LoadValue<T>(data);
    target.GetTransfer<K>().Transfer(value, command.fieldName, command.metaFlags);
    if constexpr (kIsJsonRead<K>)
        StoreValue(data, value);
}

template <class K> void RunJsonStringField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    char* data = target.FieldData(command.fieldOffset);
    if constexpr (kIsJsonRead<K>)
    {
        EngineString text;
        transfer.TransferString(text, command.fieldName, command.metaFlags);
        if (transfer.DidReadLastProperty())
            StoreValue(data, scripting_string_new_wrapper(text.c_str()));
    }
    else
    {
        const EngineString text = ScriptingStringToEngineString(LoadValue<ScriptingStringPtr>(data));
        transfer.TransferString(text, command.fieldName, command.metaFlags);
    }
}

template <class K> void RunJsonReferenceField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    char* data = target.FieldData(command.fieldOffset);
    if constexpr (kIsJsonRead<K>)
    {
        PPtr<Object> reference(0);
        transfer.Transfer(reference, command.fieldName, command.metaFlags);
        if (transfer.DidReadLastProperty())
            StoreValue(data, ReferencedObject(reference.GetInstanceID(), command.valueClass, transfer.GetFlags()));
    }
    else
    {
        PPtr<Object> reference(GetInstanceIDFromScriptingWrapper(LoadValue<ScriptingObjectPtr>(data)));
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
    ScriptingObjectPtr wrapper = LoadValue<ScriptingObjectPtr>(data);
    Native value;
    if constexpr (kIsJsonRead<K>)
    {
        transfer.Transfer(value, command.fieldName, command.metaFlags);
        if (!transfer.DidReadLastProperty())
            return;
        if (wrapper == nullptr)
            wrapper = NewConstructedObject(command.valueClass);
        if (Native* native = WrappedNative<Native>(wrapper))
            *native = value;
        StoreValue(data, wrapper);
        if constexpr (std::is_same_v<Native, GUIStyleRecord>)
            InvokeGUIStyleAfterDeserialize(wrapper);
    }
    else
    {
        if (wrapper == nullptr)
            wrapper = NewConstructedObject(command.valueClass);
        if (const Native* native = WrappedNative<Native>(wrapper))
            value = *native;
        transfer.Transfer(value, command.fieldName, command.metaFlags);
    }
}

template <class K> void RunJsonNestedObjectCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    ScriptFieldTarget nested = ResolveJsonNestedTarget(command, target);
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
    static_assert(std::is_trivially_copyable_v<T>);
    K& transfer = target.GetTransfer<K>();
    ScriptingArrayWithCount& value = *target.arrayValue;
    if constexpr (kIsJsonRead<K>)
    {
        dynamic_array<T> elements(MemLabel::TempAlloc);
        transfer.TransferMember(command.fieldName, command.metaFlags, "vector",
                                [&](JsonNode& node)
                                {
                                    if (node.IsArray())
                                    {
                                        elements.resize(node.Size());
                                        if (elements.size() != node.Size())
                                            return;
                                        if (!elements.empty())
                                            std::memset(static_cast<void*>(elements.data()), 0, elements.size() * sizeof(T));
                                    }
                                    transfer.ReadArrayNode(node, elements, false);
                                });
        EnsureArray(value, command.valueClass, sizeof(T), elements.size());
        if (value.count > 0)
            std::memcpy(GetScriptingArrayElementPtr(value.array, 0, sizeof(T)), elements.data(),
                        static_cast<size_t>(value.count) * sizeof(T));
    }
    else
    {
        const size_t count = value.count > 0 ? static_cast<size_t>(value.count) : 0;
        T* storage = count > 0 ? static_cast<T*>(GetScriptingArrayElementPtr(value.array, 0, sizeof(T))) : nullptr;
        // A view of the managed storage: nothing is copied, and it is never freed.
        dynamic_array<T> view(storage, count, MemLabel::TempAlloc);
        transfer.TransferArray(view, command.fieldName, command.metaFlags);
    }
}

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
            SetScriptingArrayObjectElement(value.array, i, ReferencedObject(references[i].GetInstanceID(), command.valueClass, flags));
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
            if (element == nullptr)
            {
                element = NewConstructedObject(command.valueClass);
                SetScriptingArrayObjectElement(value.array, i, element);
            }
            if (Native* native = WrappedNative<Native>(element))
                *native = natives[static_cast<size_t>(i)];
        }
        if constexpr (std::is_same_v<Native, GUIStyleRecord>)
        {
            for (int32_t i = 0; i < value.count; ++i)
                InvokeGUIStyleAfterDeserialize(GetScriptingArrayObjectElement(value.array, i));
        }
    }
    else
    {
        const int32_t count = value.count > 0 ? value.count : 0;
        natives.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
        {
            if (const Native* native = WrappedNative<Native>(GetScriptingArrayObjectElement(value.array, i)))
                natives[static_cast<size_t>(i)] = *native;
        }
        transfer.TransferArray(natives, command.fieldName, command.metaFlags);
    }
}

// The target of element i of an array of a nested class: in place for a
// struct; for a class its object, a null one replaced by a new stored instance.
ScriptFieldTarget NestedElementTarget(const ScriptFieldCommand& command, ScriptingArrayWithCount& value, int32_t i, bool isValue,
                                      uint32_t elementSize)
{
    ScriptFieldTarget element;
    element.klass = command.valueClass;
    if (isValue)
    {
        element.isObject = false;
        element.base = value.array;
        element.adjust = static_cast<int32_t>(kScriptingArrayDataOffset + static_cast<size_t>(i) * elementSize);
        return element;
    }
    ScriptingObjectPtr object = GetScriptingArrayObjectElement(value.array, i);
    if (object == nullptr)
    {
        object = NewConstructedObject(command.valueClass);
        SetScriptingArrayObjectElement(value.array, i, object);
    }
    element.base = object;
    element.adjust = -1;
    return element;
}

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
                                        EnsureArray(value, command.valueClass, elementSize, 0);
                                        return;
                                    }
                                    if (!node.IsArray())
                                    {
                                        LogUnexpectedJsonNode();
                                        return;
                                    }
                                    EnsureArray(value, command.valueClass, elementSize, node.Size());
                                    JsonNode* const keptNode = transfer.GetCurrentNode();
                                    const char* const keptTypeName = transfer.GetCurrentTypeName();
                                    const int32_t count = std::min(value.count, static_cast<int32_t>(node.Size()));
                                    for (int32_t i = 0; i < count; ++i)
                                    {
                                        ScriptFieldTarget element = NestedElementTarget(command, value, i, isValue, elementSize);
                                        transfer.SetCurrentNode(&node[static_cast<rapidjson::SizeType>(i)]);
                                        transfer.SetCurrentTypeName(typeName);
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
                                    node.SetArray();
                                    for (int32_t i = 0; i < value.count; ++i)
                                    {
                                        ScriptFieldTarget element = NestedElementTarget(command, value, i, isValue, elementSize);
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

template <class K> ScriptFieldRunFunction FieldRunFunction(JsonValueKind kind)
{
    switch (kind)
    {
    case JsonValueKind::kUInt8:
        return &RunJsonValueField<K, uint8_t>;
    case JsonValueKind::kSInt8:
        return &RunJsonValueField<K, int8_t>;
    case JsonValueKind::kUInt16:
        return &RunJsonValueField<K, uint16_t>;
    case JsonValueKind::kSInt16:
        return &RunJsonValueField<K, int16_t>;
    case JsonValueKind::kSInt32:
        return &RunJsonValueField<K, int32_t>;
    case JsonValueKind::kUInt32:
        return &RunJsonValueField<K, uint32_t>;
    case JsonValueKind::kSInt64:
        return &RunJsonValueField<K, int64_t>;
    case JsonValueKind::kUInt64:
        return &RunJsonValueField<K, uint64_t>;
    case JsonValueKind::kFloat:
        return &RunJsonValueField<K, float>;
    case JsonValueKind::kDouble:
        return &RunJsonValueField<K, double>;
    case JsonValueKind::kString:
        return &RunJsonStringField<K>;
    case JsonValueKind::kVector3:
        return &RunJsonValueField<K, Vector3f>;
    case JsonValueKind::kVector2:
        return &RunJsonValueField<K, Vector2f>;
    case JsonValueKind::kVector4:
        return &RunJsonValueField<K, Vector4f>;
    case JsonValueKind::kRect:
        return &RunJsonValueField<K, Rectf>;
    case JsonValueKind::kQuaternion:
        return &RunJsonValueField<K, Quaternionf>;
    case JsonValueKind::kMatrix4x4:
        return &RunJsonValueField<K, Matrix4x4f>;
    case JsonValueKind::kBounds:
        return &RunJsonValueField<K, AABB>;
    case JsonValueKind::kColor:
        return &RunJsonValueField<K, ColorRGBAf>;
    case JsonValueKind::kColor32:
        return &RunJsonValueField<K, ColorRGBA32>;
    case JsonValueKind::kLayerMask:
        return &RunJsonValueField<K, BitField>;
    case JsonValueKind::kAnimationCurve:
        return &RunJsonWrappedField<K, AnimationCurve>;
    case JsonValueKind::kGradient:
        return &RunJsonWrappedField<K, Gradient>;
    case JsonValueKind::kRectOffset:
        return &RunJsonWrappedField<K, RectOffsetRecord>;
    case JsonValueKind::kGUIStyle:
        return &RunJsonWrappedField<K, GUIStyleRecord>;
    case JsonValueKind::kReference:
        return &RunJsonReferenceField<K>;
    case JsonValueKind::kNone:
        break;
    }
    return nullptr;
}

template <class K> ScriptFieldRunFunction ElementRunFunction(JsonValueKind kind)
{
    switch (kind)
    {
    case JsonValueKind::kUInt8:
        return &RunJsonBlockElements<K, uint8_t>;
    case JsonValueKind::kSInt8:
        return &RunJsonBlockElements<K, int8_t>;
    case JsonValueKind::kUInt16:
        return &RunJsonBlockElements<K, uint16_t>;
    case JsonValueKind::kSInt16:
        return &RunJsonBlockElements<K, int16_t>;
    case JsonValueKind::kSInt32:
        return &RunJsonBlockElements<K, int32_t>;
    case JsonValueKind::kUInt32:
        return &RunJsonBlockElements<K, uint32_t>;
    case JsonValueKind::kSInt64:
        return &RunJsonBlockElements<K, int64_t>;
    case JsonValueKind::kUInt64:
        return &RunJsonBlockElements<K, uint64_t>;
    case JsonValueKind::kFloat:
        return &RunJsonBlockElements<K, float>;
    case JsonValueKind::kDouble:
        return &RunJsonBlockElements<K, double>;
    case JsonValueKind::kString:
        return &RunJsonStringElements<K>;
    case JsonValueKind::kVector3:
        return &RunJsonBlockElements<K, Vector3f>;
    case JsonValueKind::kVector2:
        return &RunJsonBlockElements<K, Vector2f>;
    case JsonValueKind::kVector4:
        return &RunJsonBlockElements<K, Vector4f>;
    case JsonValueKind::kRect:
        return &RunJsonBlockElements<K, Rectf>;
    case JsonValueKind::kQuaternion:
        return &RunJsonBlockElements<K, Quaternionf>;
    case JsonValueKind::kMatrix4x4:
        return &RunJsonBlockElements<K, Matrix4x4f>;
    case JsonValueKind::kBounds:
        return &RunJsonBlockElements<K, AABB>;
    case JsonValueKind::kColor:
        return &RunJsonBlockElements<K, ColorRGBAf>;
    case JsonValueKind::kColor32:
        return &RunJsonBlockElements<K, ColorRGBA32>;
    case JsonValueKind::kLayerMask:
        return &RunJsonBlockElements<K, BitField>;
    case JsonValueKind::kAnimationCurve:
        return &RunJsonWrappedElements<K, AnimationCurve>;
    case JsonValueKind::kGradient:
        return &RunJsonWrappedElements<K, Gradient>;
    case JsonValueKind::kRectOffset:
        return &RunJsonWrappedElements<K, RectOffsetRecord>;
    case JsonValueKind::kGUIStyle:
        return &RunJsonWrappedElements<K, GUIStyleRecord>;
    case JsonValueKind::kReference:
        return &RunJsonReferenceElements<K>;
    case JsonValueKind::kNone:
        break;
    }
    return nullptr;
}

ScriptFieldCommand CommandFromInfo(const ScriptFieldInfo& info)
{
    ScriptFieldCommand command;
    command.field = info.field;
    command.fieldName = info.name;
    command.typeClass = info.typeClass;
    command.typeClassName = info.typeClass != nullptr ? scripting_class_get_name(info.typeClass) : nullptr;
    command.typeCode = info.typeCode;
    command.fieldOffset = scripting_field_get_offset(info.field);
    command.metaFlags = info.metaFlags;
    command.valueClass = info.typeClass;
    command.valueTypeCode = info.typeCode;
    return command;
}

// Collects the nested class into a temporary list; its commands follow the
// nested command that counts them.
template <class K>
void AppendNestedCommands(ScriptingClassPtr klass, const ScriptFieldInfo& reached, ScriptFieldCommand command, ScriptFieldCommandList& out)
{
    ScriptFieldCollectContext context;
    context.klass = klass;
    context.classes = reached.classes;
    // An array's copy already counts the step into its elements.
    context.depth = reached.elementClass != nullptr ? reached.depth : reached.depth + 1;
    context.kind = reached.kind;
    ScriptFieldCommandList children;
    children.depthLimitReported = out.depthLimitReported;
    CollectScriptFieldCommands<K>(context, children, false, &reached);
    out.depthLimitReported = out.depthLimitReported || children.depthLimitReported;
    command.childCount = static_cast<int32_t>(children.size());
    out.push_back(command);
    for (const ScriptFieldCommand& child : children)
        out.push_back(child);
}

template <class K> ScriptFieldRunFunction ChooseFieldByTypeCode(int32_t typeCode, ScriptFieldCommand& command)
{
    return FieldRunFunction<K>(KindByTypeCode(typeCode, command.metaFlags));
}

template <class K> ScriptFieldRunFunction ChooseElementByTypeCode(int32_t typeCode, ScriptFieldCommand& command)
{
    return ElementRunFunction<K>(KindByTypeCode(typeCode, command.metaFlags));
}

template <class K> ScriptFieldRunFunction ChooseField(const ScriptFieldInfo& info, ScriptFieldCommand& command)
{
    if (ScriptFieldRunFunction run = ChooseFieldByTypeCode<K>(info.typeCode, command))
        return run;
    return FieldRunFunction<K>(KindByClass(info.typeCode, info.typeClass, info, command.metaFlags));
}

template <class K> ScriptFieldRunFunction ChooseElement(const ScriptFieldInfo& info, ScriptFieldCommand& command)
{
    if (ScriptFieldRunFunction run = ChooseElementByTypeCode<K>(info.elementTypeCode, command))
        return run;
    return ElementRunFunction<K>(KindByClass(info.elementTypeCode, info.elementClass, info, command.metaFlags));
}

template <class K> void RunJsonArrayCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target);

template <class K> void BuildArrayCommand(ScriptFieldInfo& info, ScriptFieldCommand& command, ScriptFieldCommandList& out)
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
        AppendNestedCommands<K>(elementClass, element, command, out);
    }
}

template <class K> void BuildFieldCommands(ScriptFieldInfo& info, ScriptFieldCommandList& out)
{
    ScriptFieldCommand command = CommandFromInfo(info);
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
        AppendNestedCommands<K>(info.typeClass, info, command, out);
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

void RunJsonReadArrayCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    ScriptingArrayOrListField accessor(target.AsOwner(), command.field);
    ScriptingArrayWithCount value = target.base != nullptr ? accessor.GetArray() : ScriptingArrayWithCount{};
    ScriptFieldTarget withArray = target;
    withArray.arrayValue = &value;
    command.elementRun(command, withArray);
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

void RunJsonWriteArrayCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    ScriptingArrayOrListField accessor(target.AsOwner(), command.field);
    ScriptingArrayWithCount value = target.base != nullptr ? accessor.GetArray() : ScriptingArrayWithCount{};
    if (value.array == nullptr)
        value.count = 0;
    ScriptFieldTarget withArray = target;
    withArray.arrayValue = &value;
    command.elementRun(command, withArray);
}

ScriptFieldTarget ResolveJsonNestedTarget(const ScriptFieldCommand& command, const ScriptFieldTarget& target)
{
    ScriptFieldTarget nested;
    nested.klass = command.valueClass;
    nested.iterator = target.iterator;
    nested.transfer = target.transfer;
    if (target.base == nullptr)
        return nested;
    if (command.typeCode == kScriptTypeValueType)
    {
        nested.isObject = false;
        nested.base = target.base;
        nested.adjust = command.fieldOffset + (target.isObject ? 0 : target.adjust - 16);
    }
    else
    {
        const ScriptFieldOwner owner = GetOrCreateFieldObject(command.field, target.AsOwner(), true);
        nested.isObject = true;
        nested.base = owner.data;
        nested.adjust = -1;
    }
    return nested;
}
