#include "Runtime/Mono/ScriptFieldStreamCommands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Runtime/Callbacks/IMGUIModule.h"
#include "Runtime/Callbacks/ModuleInterfaces.h"
#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Curves/Gradient.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/ScriptFieldFamilies.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Services/CanvasGUIText.h"
#include "Runtime/Utilities/BitField.h"

namespace
{
// What a field or an array element holds, as the selectors decide it.
enum class ScriptValueKind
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

// Without a known size, a stored count of elements is limited to this many.
constexpr int32_t kScriptFieldMaxSizelessElements = 65536;

ScriptingClassPtr GetGUIStyleClassOfModule()
{
    IIMGUI* module = GetIIMGUI();
    return module != nullptr ? module->GetGUIStyleClass() : nullptr;
}

ScriptValueKind SelectByTypeCode(int32_t typeCode, uint32_t& metaFlags)
{
    switch (typeCode)
    {
    case kScriptTypeBool:
        metaFlags |= kScriptFieldMetaBoolAsByte;
        return ScriptValueKind::kUInt8;
    case kScriptTypeUInt8:
        return ScriptValueKind::kUInt8;
    case kScriptTypeChar:
        metaFlags |= kScriptFieldMetaCharAsUInt16;
        return ScriptValueKind::kUInt16;
    case kScriptTypeUInt16:
        return ScriptValueKind::kUInt16;
    case kScriptTypeSInt8:
        return ScriptValueKind::kSInt8;
    case kScriptTypeSInt16:
        return ScriptValueKind::kSInt16;
    case kScriptTypeSInt32:
        return ScriptValueKind::kSInt32;
    case kScriptTypeUInt32:
        return ScriptValueKind::kUInt32;
    case kScriptTypeSInt64:
        return ScriptValueKind::kSInt64;
    case kScriptTypeUInt64:
        return ScriptValueKind::kUInt64;
    case kScriptTypeFloat:
        return ScriptValueKind::kFloat;
    case kScriptTypeDouble:
        return ScriptValueKind::kDouble;
    case kScriptTypeString:
        return ScriptValueKind::kString;
    default:
        return ScriptValueKind::kNone;
    }
}

// The selectors' order: type code, the engine value classes, the GUI style,
// enums, engine-object references.
ScriptValueKind SelectScriptValueKind(int32_t typeCode, ScriptingClassPtr klass, const ScriptFieldInfo& info, uint32_t& metaFlags,
                                      bool& holdsReferences)
{
    holdsReferences = false;
    const ScriptValueKind byCode = SelectByTypeCode(typeCode, metaFlags);
    if (byCode != ScriptValueKind::kNone)
        return byCode;
    if (klass == nullptr)
        return ScriptValueKind::kNone;
    const CommonScriptingClasses& classes = info.classes != nullptr ? *info.classes : GetCommonScriptingClasses();
    const std::pair<ScriptingClassPtr, ScriptValueKind> valueClasses[] = {
        {classes.vector3, ScriptValueKind::kVector3},
        {classes.vector2, ScriptValueKind::kVector2},
        {classes.vector4, ScriptValueKind::kVector4},
        {classes.rect, ScriptValueKind::kRect},
        {classes.quaternion, ScriptValueKind::kQuaternion},
        {classes.matrix4x4, ScriptValueKind::kMatrix4x4},
        {classes.bounds, ScriptValueKind::kBounds},
        {classes.color, ScriptValueKind::kColor},
        {classes.color32, ScriptValueKind::kColor32},
        {classes.layerMask, ScriptValueKind::kLayerMask},
        {classes.animationCurve, ScriptValueKind::kAnimationCurve},
        {classes.gradient, ScriptValueKind::kGradient},
        {classes.rectOffset, ScriptValueKind::kRectOffset},
    };
    for (const auto& [valueClass, kind] : valueClasses)
    {
        if (valueClass != nullptr && klass == valueClass)
            return kind;
    }
    if (ScriptingClassPtr guiStyle = GetGUIStyleClassOfModule(); guiStyle != nullptr && klass == guiStyle)
    {
        holdsReferences = true;
        return ScriptValueKind::kGUIStyle;
    }
    if (scripting_class_is_enum(klass))
    {
        ScriptingTypePtr baseType = scripting_class_enum_basetype(klass);
        const int32_t baseCode = baseType != nullptr ? scripting_type_get_type(baseType) : 0;
        uint32_t ignored = 0;
        const ScriptValueKind kind =
            baseCode == kScriptTypeSInt64 || baseCode == kScriptTypeUInt64 ? ScriptValueKind::kNone : SelectByTypeCode(baseCode, ignored);
        if (kind == ScriptValueKind::kNone || kind == ScriptValueKind::kString)
        {
            LogMessage(FormatUnsupportedEnumFieldError(info.field), 0, "", 0, 1);
            return ScriptValueKind::kNone;
        }
        return kind;
    }
    if (typeCode == kScriptTypeClass && classes.object != nullptr && scripting_class_is_subclass_of(klass, classes.object))
    {
        holdsReferences = true;
        return ScriptValueKind::kReference;
    }
    return ScriptValueKind::kNone;
}

// ---- Field data ------------------------------------------------------------------

template <class T> T LoadScriptValue(const void* data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

template <class T> void StoreScriptValue(void* data, const T& value)
{
    std::memcpy(data, &value, sizeof(T));
}

ScriptingObjectPtr NewConstructedScriptObject(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = klass != nullptr ? scripting_object_new(klass) : nullptr;
    RunDefaultConstructorLogged(object);
    return object;
}

// The native value a wrapper's first field points at; null without one.
template <class Native> Native* WrappedNativeValue(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    return LoadScriptValue<Native*>(reinterpret_cast<const char*>(wrapper) + 16);
}

bool IsInstanceOfScriptClass(ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    return object != nullptr && klass != nullptr && scripting_class_is_subclass_of(scripting_object_get_class(object), klass);
}

// The engine string of a managed string up to its first NUL character.
EngineString ScriptStringForStream(ScriptingStringPtr string)
{
    EngineString text = ScriptingStringToEngineString(string);
    text.resize(std::strlen(text.c_str()));
    return text;
}

ScriptingStringPtr ScriptStringFromStream(const EngineString& text)
{
    return scripting_string_new_len(text.data(), static_cast<uint32_t>(std::strlen(text.c_str())));
}

// A stored element count: negative, or more elements than the bytes left hold
// (at the smallest element size; sizeless elements up to 65,536), is reported
// as corruption and reads as 0.
template <class K> int32_t ReadScriptArrayCount(K& transfer, uint64_t minimumElementSize)
{
    int32_t count = 0;
    transfer.TransferBasicData(count);
    CachedReader& reader = transfer.GetCachedReader();
    if (count < 0 || (minimumElementSize == 0 && count > kScriptFieldMaxSizelessElements))
    {
        reader.CheckAvailable(UINT64_MAX);
        return 0;
    }
    if (minimumElementSize > 0 && !reader.CheckAvailable(static_cast<uint64_t>(count) * minimumElementSize))
        return 0;
    return count;
}

uint32_t ScriptArrayElementSize(ScriptingClassPtr elementClass)
{
    ScriptingClassPtr arrayClass = scripting_array_class_get(elementClass, 1);
    return arrayClass != nullptr ? scripting_array_element_size(arrayClass) : 0;
}

// Reuses the current array when the counts agree, else makes one of the count.
void EnsureScriptArray(ScriptingArrayWithCount& value, ScriptingClassPtr elementClass, uint32_t elementSize, int32_t count)
{
    if (value.array != nullptr && value.count == count)
        return;
    value.array = scripting_array_new(elementClass, elementSize, count);
    value.count = value.array != nullptr ? count : 0;
}

// A 32-bit colour is four bytes in the stream, in r, g, b, a order whatever the
// byte order of the rest: the swapped read undoes the swap of its packed value.
template <class K, class Native> Native KeepStoredColorBytes(Native value)
{
    if constexpr (std::is_same_v<K, StreamReadSwappedTransfer> && std::is_same_v<Native, ColorRGBA32>)
        return ColorRGBA32(value.a, value.b, value.g, value.r);
    else
        return value;
}

template <class T> void SwapScriptElements(void* elements, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        char* element = static_cast<char*>(elements) + static_cast<size_t>(i) * sizeof(T);
        std::reverse(element, element + sizeof(T));
    }
}

// ---- Single fields -----------------------------------------------------------------

template <class K, class T, bool kAlign> void RunPlainField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    char* data = target.FieldData(command.fieldOffset);
    T value = LoadScriptValue<T>(data);
    transfer.TransferBasicData(value);
    if constexpr (K::kIsReading)
        StoreScriptValue(data, value);
    if constexpr (kAlign)
        transfer.Align();
}

// Engine values whose managed layout is the native one.
template <class K, class Native> void RunNativeValueField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    char* data = target.FieldData(command.fieldOffset);
    Native value = LoadScriptValue<Native>(data);
    transfer.Transfer(value, command.fieldName);
    if constexpr (K::kIsReading)
        StoreScriptValue(data, KeepStoredColorBytes<K>(value));
}

template <class K> void RunStringField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    char* data = target.FieldData(command.fieldOffset);
    if constexpr (K::kIsReading)
    {
        EngineString text;
        transfer.Transfer(text, command.fieldName);
        StoreScriptValue(data, ScriptStringFromStream(text));
    }
    else
    {
        EngineString text = ScriptStringForStream(LoadScriptValue<ScriptingStringPtr>(data));
        transfer.Transfer(text, command.fieldName);
    }
}

template <class K> ScriptingObjectPtr TransferScriptReference(K& transfer, ScriptingObjectPtr current, ScriptingClassPtr klass)
{
    PPtr<Object> reference(0);
    if constexpr (!K::kIsReading)
        reference.SetInstanceID(GetInstanceIDFromScriptingWrapper(current));
    transfer.Transfer(reference, "data");
    if constexpr (K::kIsReading)
    {
        ScriptingObjectPtr object =
            InstanceIDToScriptingObjectForTransfer(reference.GetInstanceID(), nullptr, nullptr, transfer.GetFlags());
        // A wrapper of another class is not stored.
        return IsInstanceOfScriptClass(object, klass) ? object : nullptr;
    }
    else
        return current;
}

template <class K> void RunReferenceField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    char* data = target.FieldData(command.fieldOffset);
    ScriptingObjectPtr object =
        TransferScriptReference(target.GetTransfer<K>(), LoadScriptValue<ScriptingObjectPtr>(data), command.valueClass);
    if constexpr (K::kIsReading)
        StoreScriptValue(data, object);
}

// A wrapped value: the native value behind the managed object, moved through
// a temporary. A read makes a missing wrapper and stores it; a write of a
// missing one writes a constructed wrapper's defaults without storing it.
template <class K, class Native> ScriptingObjectPtr TransferWrappedValue(K& transfer, ScriptingObjectPtr wrapper, ScriptingClassPtr klass)
{
    if constexpr (K::kIsReading)
    {
        Native value;
        transfer.Transfer(value, "data");
        if (wrapper == nullptr)
            wrapper = NewConstructedScriptObject(klass);
        if (Native* native = WrappedNativeValue<Native>(wrapper))
            *native = value;
        return wrapper;
    }
    else
    {
        if (wrapper == nullptr)
            wrapper = NewConstructedScriptObject(klass);
        Native value;
        if (const Native* native = WrappedNativeValue<Native>(wrapper))
            value = *native;
        transfer.Transfer(value, "data");
        return wrapper;
    }
}

template <class K, class Native> void RunWrappedField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    char* data = target.FieldData(command.fieldOffset);
    ScriptingObjectPtr wrapper =
        TransferWrappedValue<K, Native>(target.GetTransfer<K>(), LoadScriptValue<ScriptingObjectPtr>(data), command.valueClass);
    if constexpr (K::kIsReading)
    {
        StoreScriptValue(data, wrapper);
        if constexpr (std::is_same_v<Native, GUIStyleRecord>)
            InvokeGUIStyleAfterDeserialize(wrapper);
    }
}

// ---- Arrays --------------------------------------------------------------------------

template <class K, class T, bool kAlign> void RunPlainArray(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    ScriptingArrayWithCount& value = *target.arrayValue;
    if constexpr (K::kIsReading)
    {
        const int32_t count = ReadScriptArrayCount(transfer, sizeof(T));
        EnsureScriptArray(value, command.valueClass, sizeof(T), count);
        if (value.count > 0)
        {
            void* elements = GetScriptingArrayElementPtr(value.array, 0, sizeof(T));
            transfer.GetCachedReader().Read(elements, static_cast<uint64_t>(value.count) * sizeof(T));
            if constexpr (std::is_same_v<K, StreamReadSwappedTransfer> && sizeof(T) > 1)
                SwapScriptElements<T>(elements, value.count);
        }
    }
    else
    {
        int32_t count = value.count;
        transfer.TransferBasicData(count);
        if (count > 0)
            transfer.GetCachedWriter().Write(GetScriptingArrayElementPtr(value.array, 0, sizeof(T)),
                                             static_cast<uint64_t>(count) * sizeof(T));
    }
    if constexpr (kAlign)
        transfer.Align();
}

template <class K, class Native> void RunNativeValueArray(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    ScriptingArrayWithCount& value = *target.arrayValue;
    int32_t count = value.count;
    if constexpr (K::kIsReading)
    {
        count = ReadScriptArrayCount(transfer, sizeof(Native));
        EnsureScriptArray(value, command.valueClass, sizeof(Native), count);
        count = value.count;
    }
    else
        transfer.TransferBasicData(count);
    for (int32_t i = 0; i < count; ++i)
    {
        void* element = GetScriptingArrayElementPtr(value.array, i, sizeof(Native));
        Native native = LoadScriptValue<Native>(element);
        transfer.Transfer(native, "data");
        if constexpr (K::kIsReading)
            StoreScriptValue(element, KeepStoredColorBytes<K>(native));
    }
}

template <class K> void RunStringArray(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    ScriptingArrayWithCount& value = *target.arrayValue;
    if constexpr (K::kIsReading)
    {
        const int32_t count = ReadScriptArrayCount(transfer, 4);
        EnsureScriptArray(value, command.valueClass, sizeof(void*), count);
        for (int32_t i = 0; i < value.count; ++i)
        {
            EngineString text;
            transfer.Transfer(text, "data");
            SetScriptingArrayObjectElement(value.array, i, reinterpret_cast<ScriptingObjectPtr>(ScriptStringFromStream(text)));
        }
    }
    else
    {
        int32_t count = value.count;
        transfer.TransferBasicData(count);
        for (int32_t i = 0; i < count; ++i)
        {
            EngineString text = ScriptStringForStream(reinterpret_cast<ScriptingStringPtr>(GetScriptingArrayObjectElement(value.array, i)));
            transfer.Transfer(text, "data");
        }
    }
}

template <class K> void RunReferenceArray(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    ScriptingArrayWithCount& value = *target.arrayValue;
    int32_t count = value.count;
    if constexpr (K::kIsReading)
    {
        count = ReadScriptArrayCount(transfer, 12);
        EnsureScriptArray(value, command.valueClass, sizeof(void*), count);
        count = value.count;
    }
    else
        transfer.TransferBasicData(count);
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingObjectPtr object = TransferScriptReference(transfer, GetScriptingArrayObjectElement(value.array, i), command.valueClass);
        if constexpr (K::kIsReading)
            SetScriptingArrayObjectElement(value.array, i, object);
    }
}

template <class K, class Native, uint64_t kMinimumSize> void RunWrappedArray(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    ScriptingArrayWithCount& value = *target.arrayValue;
    int32_t count = value.count;
    if constexpr (K::kIsReading)
    {
        count = ReadScriptArrayCount(transfer, kMinimumSize);
        EnsureScriptArray(value, command.valueClass, sizeof(void*), count);
        count = value.count;
    }
    else
        transfer.TransferBasicData(count);
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingObjectPtr element = GetScriptingArrayObjectElement(value.array, i);
        if constexpr (K::kIsReading)
        {
            element = TransferWrappedValue<K, Native>(transfer, element, command.valueClass);
            SetScriptingArrayObjectElement(value.array, i, element);
        }
        else
        {
            Native native;
            if (const Native* wrapped = WrappedNativeValue<Native>(element))
                native = *wrapped;
            transfer.Transfer(native, "data");
        }
    }
    if constexpr (K::kIsReading && std::is_same_v<Native, GUIStyleRecord>)
    {
        for (int32_t i = 0; i < count; ++i)
            InvokeGUIStyleAfterDeserialize(GetScriptingArrayObjectElement(value.array, i));
    }
}

template <class K> void RunNestedObjectCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target);

// The fewest bytes a stored element of these fields takes: 4 when one of them
// stores anything (every stored field ends aligned to 4), else 0 (callbacks
// and nested objects without fields only).
template <class K> uint64_t NestedElementMinimumSize(const ScriptCommandIterator& children)
{
    for (const ScriptFieldCommand* child = children.first; child != children.end; ++child)
    {
        const bool storesNothing = child->callbackMethod || (child->run == &RunNestedObjectCommand<K> && child->childCount == 0);
        if (!storesNothing)
            return 4;
    }
    return 0;
}

template <class K> void RunNestedArray(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    ScriptingArrayWithCount& value = *target.arrayValue;
    const ScriptCommandIterator children = TakeScriptFieldChildren(target, command.childCount);
    const bool isValue = scripting_class_is_valuetype(command.valueClass);
    const uint32_t elementSize = ScriptArrayElementSize(command.valueClass);
    int32_t count = value.count;
    if constexpr (K::kIsReading)
    {
        count = ReadScriptArrayCount(transfer, NestedElementMinimumSize<K>(children));
        EnsureScriptArray(value, command.valueClass, elementSize, count);
        count = value.count;
    }
    else
        transfer.TransferBasicData(count);
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptFieldTarget element;
        element.klass = command.valueClass;
        if (isValue)
        {
            element.isObject = false;
            element.base = value.array;
            element.adjust = static_cast<int32_t>(kScriptingArrayDataOffset + static_cast<size_t>(i) * elementSize);
        }
        else
        {
            ScriptingObjectPtr object = GetScriptingArrayObjectElement(value.array, i);
            if (object == nullptr)
            {
                object = NewConstructedScriptObject(command.valueClass);
                SetScriptingArrayObjectElement(value.array, i, object);
            }
            element.base = object;
            element.adjust = -1;
        }
        ScriptCommandIterator range = children;
        RunScriptFieldCommandRange(range, target.transfer, element);
    }
}

template <class K> void RunArrayFieldCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    ScriptingArrayOrListField accessor(target.AsOwner(), command.field);
    ScriptingArrayWithCount value = target.base != nullptr ? accessor.GetArray() : ScriptingArrayWithCount{};
    if constexpr (!K::kIsReading)
    {
        if (value.array == nullptr)
        {
            value.array = scripting_array_new(command.valueClass, ScriptArrayElementSize(command.valueClass), 0);
            value.count = 0;
        }
    }
    ScriptFieldTarget withArray = target;
    withArray.arrayValue = &value;
    command.elementRun(command, withArray);
    if constexpr (K::kIsReading)
    {
        if (value.count != -1)
            accessor.SetArray(value);
    }
}

template <class K> void RunNestedObjectCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    ScriptCommandIterator range = TakeScriptFieldChildren(target, command.childCount);
    ScriptFieldTarget nested;
    nested.klass = command.valueClass;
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
    if (nested.base == nullptr)
        return;
    RunScriptFieldCommandRange(range, target.transfer, nested);
}

// ---- The selectors' run functions -------------------------------------------------

template <class K> ScriptFieldRunFunction SingleRunFunction(ScriptValueKind kind)
{
    switch (kind)
    {
    case ScriptValueKind::kUInt8:
        return &RunPlainField<K, uint8_t, true>;
    case ScriptValueKind::kSInt8:
        return &RunPlainField<K, int8_t, true>;
    case ScriptValueKind::kUInt16:
        return &RunPlainField<K, uint16_t, true>;
    case ScriptValueKind::kSInt16:
        return &RunPlainField<K, int16_t, true>;
    case ScriptValueKind::kSInt32:
        return &RunPlainField<K, int32_t, false>;
    case ScriptValueKind::kUInt32:
        return &RunPlainField<K, uint32_t, false>;
    case ScriptValueKind::kSInt64:
        return &RunPlainField<K, int64_t, false>;
    case ScriptValueKind::kUInt64:
        return &RunPlainField<K, uint64_t, false>;
    case ScriptValueKind::kFloat:
        return &RunPlainField<K, float, false>;
    case ScriptValueKind::kDouble:
        return &RunPlainField<K, double, false>;
    case ScriptValueKind::kString:
        return &RunStringField<K>;
    case ScriptValueKind::kVector3:
        return &RunNativeValueField<K, Vector3f>;
    case ScriptValueKind::kVector2:
        return &RunNativeValueField<K, Vector2f>;
    case ScriptValueKind::kVector4:
        return &RunNativeValueField<K, Vector4f>;
    case ScriptValueKind::kRect:
        return &RunNativeValueField<K, Rectf>;
    case ScriptValueKind::kQuaternion:
        return &RunNativeValueField<K, Quaternionf>;
    case ScriptValueKind::kMatrix4x4:
        return &RunNativeValueField<K, Matrix4x4f>;
    case ScriptValueKind::kBounds:
        return &RunNativeValueField<K, AABB>;
    case ScriptValueKind::kColor:
        return &RunNativeValueField<K, ColorRGBAf>;
    case ScriptValueKind::kColor32:
        return &RunNativeValueField<K, ColorRGBA32>;
    case ScriptValueKind::kLayerMask:
        return &RunNativeValueField<K, BitField>;
    case ScriptValueKind::kAnimationCurve:
        return &RunWrappedField<K, AnimationCurve>;
    case ScriptValueKind::kGradient:
        return &RunWrappedField<K, Gradient>;
    case ScriptValueKind::kRectOffset:
        return &RunWrappedField<K, RectOffsetRecord>;
    case ScriptValueKind::kGUIStyle:
        return &RunWrappedField<K, GUIStyleRecord>;
    case ScriptValueKind::kReference:
        return &RunReferenceField<K>;
    case ScriptValueKind::kNone:
        break;
    }
    return nullptr;
}

template <class K> ScriptFieldRunFunction ElementRunFunction(ScriptValueKind kind)
{
    switch (kind)
    {
    case ScriptValueKind::kUInt8:
        return &RunPlainArray<K, uint8_t, true>;
    case ScriptValueKind::kSInt8:
        return &RunPlainArray<K, int8_t, true>;
    case ScriptValueKind::kUInt16:
        return &RunPlainArray<K, uint16_t, true>;
    case ScriptValueKind::kSInt16:
        return &RunPlainArray<K, int16_t, true>;
    case ScriptValueKind::kSInt32:
        return &RunPlainArray<K, int32_t, false>;
    case ScriptValueKind::kUInt32:
        return &RunPlainArray<K, uint32_t, false>;
    case ScriptValueKind::kSInt64:
        return &RunPlainArray<K, int64_t, false>;
    case ScriptValueKind::kUInt64:
        return &RunPlainArray<K, uint64_t, false>;
    case ScriptValueKind::kFloat:
        return &RunPlainArray<K, float, false>;
    case ScriptValueKind::kDouble:
        return &RunPlainArray<K, double, false>;
    case ScriptValueKind::kString:
        return &RunStringArray<K>;
    case ScriptValueKind::kVector3:
        return &RunNativeValueArray<K, Vector3f>;
    case ScriptValueKind::kVector2:
        return &RunNativeValueArray<K, Vector2f>;
    case ScriptValueKind::kVector4:
        return &RunNativeValueArray<K, Vector4f>;
    case ScriptValueKind::kRect:
        return &RunNativeValueArray<K, Rectf>;
    case ScriptValueKind::kQuaternion:
        return &RunNativeValueArray<K, Quaternionf>;
    case ScriptValueKind::kMatrix4x4:
        return &RunNativeValueArray<K, Matrix4x4f>;
    case ScriptValueKind::kBounds:
        return &RunNativeValueArray<K, AABB>;
    case ScriptValueKind::kColor:
        return &RunNativeValueArray<K, ColorRGBAf>;
    case ScriptValueKind::kColor32:
        return &RunNativeValueArray<K, ColorRGBA32>;
    case ScriptValueKind::kLayerMask:
        return &RunNativeValueArray<K, BitField>;
    case ScriptValueKind::kAnimationCurve:
        return &RunWrappedArray<K, AnimationCurve, 16>;
    case ScriptValueKind::kGradient:
        return &RunWrappedArray<K, Gradient, 84>;
    case ScriptValueKind::kRectOffset:
        return &RunWrappedArray<K, RectOffsetRecord, 16>;
    case ScriptValueKind::kGUIStyle:
        return &RunWrappedArray<K, GUIStyleRecord, 4>;
    case ScriptValueKind::kReference:
        return &RunReferenceArray<K>;
    case ScriptValueKind::kNone:
        break;
    }
    return nullptr;
}

ScriptFieldCommand ScriptFieldCommandFromInfo(const ScriptFieldInfo& info)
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

// Collects the nested class into a temporary list: its commands follow the
// nested command that counts them.
template <class K>
bool AddNestedScriptCommands(ScriptingClassPtr klass, const ScriptFieldInfo& reached, ScriptFieldCommand command,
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
    CollectScriptFieldCommands<K>(context, children, false, &reached);
    out.depthLimitReported = out.depthLimitReported || children.depthLimitReported;
    command.childCount = static_cast<int32_t>(children.size());
    out.push_back(command);
    for (const ScriptFieldCommand& child : children)
        out.push_back(child);
    return true;
}

template <class K> void AddScriptArrayFieldCommands(ScriptFieldInfo& info, ScriptFieldCommandList& out)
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
    ScriptFieldCommand command = ScriptFieldCommandFromInfo(info);
    command.valueClass = elementClass;
    command.valueTypeCode = element.elementTypeCode;
    command.run = &RunArrayFieldCommand<K>;
    bool holdsReferences = false;
    if (ScriptFieldRunFunction elementRun = SelectArrayElementCommand<K>(element, holdsReferences))
    {
        command.metaFlags = element.metaFlags;
        command.elementRun = elementRun;
        out.push_back(command);
        return;
    }
    if ((element.elementTypeCode == kScriptTypeValueType || element.elementTypeCode == kScriptTypeClass) &&
        IsNestedSerializableClass(elementClass))
    {
        command.elementRun = &RunNestedArray<K>;
        command.elementClassName = scripting_class_get_name(elementClass);
        // The copy is the parent of the element class's fields.
        AddNestedScriptCommands<K>(elementClass, element, command, out);
    }
}

template <class K> void AddStreamScriptFieldCommands(ScriptFieldInfo& info, ScriptFieldCommandList& out)
{
    if (info.typeCode == kScriptTypeArray || IsGenericListClass(info.typeClass))
    {
        AddScriptArrayFieldCommands<K>(info, out);
        return;
    }
    bool holdsReferences = false;
    if (ScriptFieldRunFunction run = SelectScriptFieldCommand<K>(info, holdsReferences))
    {
        ScriptFieldCommand command = ScriptFieldCommandFromInfo(info);
        command.run = run;
        out.push_back(command);
        return;
    }
    if ((info.typeCode == kScriptTypeValueType || info.typeCode == kScriptTypeClass) && IsNestedSerializableClass(info.typeClass))
    {
        ScriptFieldCommand command = ScriptFieldCommandFromInfo(info);
        command.run = &RunNestedObjectCommand<K>;
        AddNestedScriptCommands<K>(info.typeClass, info, command, out);
    }
}
} // namespace

template <class TransferFunction> ScriptFieldRunFunction SelectScriptFieldCommand(ScriptFieldInfo& info, bool& holdsReferences)
{
    const ScriptValueKind kind = SelectScriptValueKind(info.typeCode, info.typeClass, info, info.metaFlags, holdsReferences);
    return SingleRunFunction<TransferFunction>(kind);
}

template <class TransferFunction> ScriptFieldRunFunction SelectArrayElementCommand(ScriptFieldInfo& info, bool& holdsReferences)
{
    const ScriptValueKind kind = SelectScriptValueKind(info.elementTypeCode, info.elementClass, info, info.metaFlags, holdsReferences);
    return ElementRunFunction<TransferFunction>(kind);
}

template ScriptFieldRunFunction SelectScriptFieldCommand<StreamWriteTransfer>(ScriptFieldInfo&, bool&);
template ScriptFieldRunFunction SelectScriptFieldCommand<StreamReadTransfer>(ScriptFieldInfo&, bool&);
template ScriptFieldRunFunction SelectArrayElementCommand<StreamWriteTransfer>(ScriptFieldInfo&, bool&);
template ScriptFieldRunFunction SelectArrayElementCommand<StreamReadTransfer>(ScriptFieldInfo&, bool&);
template ScriptFieldRunFunction SelectScriptFieldCommand<StreamReadSwappedTransfer>(ScriptFieldInfo&, bool&);
template ScriptFieldRunFunction SelectArrayElementCommand<StreamReadSwappedTransfer>(ScriptFieldInfo&, bool&);

template <> void AddScriptFieldCommands<StreamWriteTransfer>(ScriptFieldInfo& info, ScriptFieldCommandList& out)
{
    AddStreamScriptFieldCommands<StreamWriteTransfer>(info, out);
}

template <> void AddScriptFieldCommands<StreamReadTransfer>(ScriptFieldInfo& info, ScriptFieldCommandList& out)
{
    AddStreamScriptFieldCommands<StreamReadTransfer>(info, out);
}

// The swapped read is the stream read with every value of 2, 4 or 8 bytes swapped.
template <> void AddScriptFieldCommands<StreamReadSwappedTransfer>(ScriptFieldInfo& info, ScriptFieldCommandList& out)
{
    AddStreamScriptFieldCommands<StreamReadSwappedTransfer>(info, out);
}

static_assert(static_cast<int32_t>(ScriptFieldValueKind::kReference) == static_cast<int32_t>(ScriptValueKind::kReference) &&
                  static_cast<int32_t>(ScriptFieldValueKind::kString) == static_cast<int32_t>(ScriptValueKind::kString) &&
                  static_cast<int32_t>(ScriptFieldValueKind::kColor32) == static_cast<int32_t>(ScriptValueKind::kColor32),
              "the families' kinds follow the selectors' order");

ScriptFieldValueKind SelectScriptFieldValueKind(ScriptFieldInfo& info, bool element, bool& holdsReferences)
{
    const ScriptValueKind kind = element
                                     ? SelectScriptValueKind(info.elementTypeCode, info.elementClass, info, info.metaFlags, holdsReferences)
                                     : SelectScriptValueKind(info.typeCode, info.typeClass, info, info.metaFlags, holdsReferences);
    return static_cast<ScriptFieldValueKind>(kind);
}

void InvokeGUIStyleAfterDeserialize(ScriptingObjectPtr style)
{
    ScriptingClassPtr guiStyle = GetGUIStyleClassOfModule();
    if (style == nullptr || guiStyle == nullptr)
        return;
    ScriptingMethodPtr method = FindScriptingMethodInHierarchy(guiStyle, "InternalOnAfterDeserialize", kScriptingSearchInstanceOnly);
    if (!method)
        return;
    ScriptingInvocation call(style, method);
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
}

void ScriptingStringArrayToVector(ScriptingArrayPtr array, std::vector<EngineString>& out)
{
    out.clear();
    const uint32_t count = GetScriptingArraySize(array);
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        out.push_back(ScriptingStringToEngineString(
            reinterpret_cast<ScriptingStringPtr>(GetScriptingArrayObjectElement(array, static_cast<int32_t>(i)))));
}

ScriptingArrayPtr VectorToScriptingStringArray(const std::vector<EngineString>& strings)
{
    ScriptingClassPtr stringClass = scripting_class_from_name(scripting_get_corlib(), "System", "String");
    ScriptingArrayPtr array = scripting_array_new(stringClass, sizeof(void*), static_cast<int32_t>(strings.size()));
    for (size_t i = 0; i < strings.size(); ++i)
    {
        SetScriptingArrayObjectElement(
            array, static_cast<int32_t>(i),
            reinterpret_cast<ScriptingObjectPtr>(scripting_string_new_len(strings[i].data(), static_cast<uint32_t>(strings[i].size()))));
    }
    return array;
}
