/*
 * Moves script-object fields to and from the binary stream, with a separate run function for each
 * field kind and for arrays of it. The family builder asks StreamFamily for these functions and
 * stores their pointers in a flat command list, where a nested class's commands follow the command
 * that counts them. Running a command finds the field through the target's base and offset; an
 * array command first opens the array or list, then hands it to the element run through
 * arrayValue. Write, read and swapped read share these templates, so both directions must move the
 * same items in the same order and align at the same points.
 */
#include "Runtime/Mono/ScriptFieldStreamCommands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Curves/Gradient.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/ScriptFieldFamilies.h"
#include "Runtime/Mono/ScriptFieldRunOfKind.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Services/IMGUI.h"
#include "Runtime/Utilities/BitField.h"

namespace
{
// Without a known size, a stored count of elements is limited to this many.
constexpr int32_t kScriptFieldMaxSizelessElements = 65536;

// ---- Field data ------------------------------------------------------------------

// The engine string of a managed string up to its first NUL character.
EngineString ScriptStringForStream(ScriptingStringPtr string)
{
    EngineString text = ScriptingStringToEngineString(string);
    // A string of "ab", a NUL and "cd" has five characters, but strlen gives 2, so just "ab" goes
    // into the stream.
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Applies the same cut at the first NUL as the write does, so a stored text with characters after
// a NUL loads without them.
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
    // With a minimum of 0 there are no bytes to weigh the count against, so the fixed cap is what
    // keeps a damaged count from asking for a huge array.
    if (count < 0 || (minimumElementSize == 0 && count > kScriptFieldMaxSizelessElements))
    {
        // No stream can have this many bytes left, so the request fails and the reader reports it
        // in its usual way.
        reader.CheckAvailable(UINT64_MAX);
        return 0;
    }
    // The count is widened before the product, so a large one cannot overflow 32 bits. For
    // example, 1,000 references at 12 bytes each need 12,000 bytes left; with fewer the caller
    // gets 0 and goes on with an empty array.
    if (minimumElementSize > 0 && !reader.CheckAvailable(static_cast<uint64_t>(count) * minimumElementSize))
        return 0;
    return count;
}

// A 32-bit colour is four bytes in the stream, in r, g, b, a order whatever the
// byte order of the rest: the swapped read undoes the swap of its packed value.
template <class K, class Native> Native KeepStoredColorBytes(Native value)
{
    // Stored bytes 1, 2, 3, 4 come out of the swapped read as r=4, g=3, b=2, a=1. Passing a, b, g,
    // r to the constructor restores r=1, g=2, b=3, a=4. Other types and transfers pass through
    // unchanged.
    if constexpr (std::is_same_v<K, StreamReadSwappedTransfer> && std::is_same_v<Native, ColorRGBA32>)
        return ColorRGBA32(value.a, value.b, value.g, value.r);
    else
        return value;
}

// Reverses the bytes of each element in place, so a 16-bit element stored as 12 34 becomes 34 12.
// It serves arrays read as one raw block, which the transfer had no chance to swap value by value.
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
    // The value goes through a local copy, and memcpy puts no alignment demand on the field's
    // address. A write never stores the copy back.
    T value = LoadScriptFieldValue<T>(data);
    transfer.TransferBasicData(value);
    if constexpr (K::kIsReading)
        StoreScriptFieldValue(data, value);
    // Numbers under 4 bytes are padded after the field. A read has to skip the same padding the
    // write made, or each later field would be read from the wrong position.
    if constexpr (kAlign)
        transfer.Align();
}

// Engine values whose managed layout is the native one.
template <class K, class Native> void RunNativeValueField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    char* data = target.FieldData(command.fieldOffset);
    Native value = LoadScriptFieldValue<Native>(data);
    // The engine type's own transfer decides the stored form, so unlike RunPlainField nothing is
    // aligned here.
    transfer.Transfer(value, command.fieldName);
    if constexpr (K::kIsReading)
        StoreScriptFieldValue(data, KeepStoredColorBytes<K>(value));
}

// A read always makes a new managed string and replaces the field's pointer; the old string object
// is not edited. A write works on an engine copy and leaves the field alone.
template <class K> void RunStringField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    char* data = target.FieldData(command.fieldOffset);
    if constexpr (K::kIsReading)
    {
        EngineString text;
        transfer.Transfer(text, command.fieldName);
        StoreScriptFieldValue(data, ScriptStringFromStream(text));
    }
    else
    {
        EngineString text = ScriptStringForStream(LoadScriptFieldValue<ScriptingStringPtr>(data));
        transfer.Transfer(text, command.fieldName);
    }
}

// Moves a reference as the instance ID behind its wrapper. A read ignores current and returns the
// object to store; a write returns current unchanged, and the callers store the result on a read
// only.
template <class K> ScriptingObjectPtr TransferScriptReference(K& transfer, ScriptingObjectPtr current, ScriptingClassPtr klass)
{
    PPtr<Object> reference(0);
    if constexpr (!K::kIsReading)
        reference.SetInstanceID(GetInstanceIDFromScriptingWrapper(current));
    transfer.Transfer(reference, "data");
    if constexpr (K::kIsReading)
    {
        // The class is checked here, because the stream holds just the reference: an object whose
        // wrapper does not fit the field's class becomes null instead of ending up in a field of
        // the wrong type.
        return ScriptFieldReferenceOfClass(reference.GetInstanceID(), klass, transfer.GetFlags());
    }
    else
        return current;
}

// valueClass is the class a loaded object must fit; the write does not use it.
template <class K> void RunReferenceField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    char* data = target.FieldData(command.fieldOffset);
    ScriptingObjectPtr object =
        TransferScriptReference(target.GetTransfer<K>(), LoadScriptFieldValue<ScriptingObjectPtr>(data), command.valueClass);
    if constexpr (K::kIsReading)
        StoreScriptFieldValue(data, object);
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
        // An existing wrapper is kept and only its native value is overwritten, so script code
        // that holds the same wrapper sees the loaded value.
        return StoreScriptFieldWrappedValue(wrapper, klass, value);
    }
    else
    {
        Native value;
        // A null wrapper has no native value to write, yet the stream needs one in this place. The
        // temporary wrapper supplies the defaults its constructor sets, and the field itself stays
        // null.
        wrapper = CopyScriptFieldWrappedValue(wrapper, klass, value);
        transfer.Transfer(value, "data");
        return wrapper;
    }
}

// Fields such as curves and styles hold a pointer to a managed wrapper, so the read must store the
// wrapper back in case a new one was made.
template <class K, class Native> void RunWrappedField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    char* data = target.FieldData(command.fieldOffset);
    ScriptingObjectPtr wrapper =
        TransferWrappedValue<K, Native>(target.GetTransfer<K>(), LoadScriptFieldValue<ScriptingObjectPtr>(data), command.valueClass);
    if constexpr (K::kIsReading)
    {
        StoreScriptFieldValue(data, wrapper);
        // The style's managed hook runs last, when the native style is filled and the field
        // already points at it.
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
        // An array whose length already matches is reused and overwritten in place, so other
        // references to it see the new elements. Any other length gives a new array, which
        // RunArrayFieldCommand then stores in the field.
        EnsureScriptFieldArray(value, command.valueClass, sizeof(T), count);
        if (value.count > 0)
        {
            void* elements = GetScriptingArrayElementPtr(value.array, 0, sizeof(T));
            // All elements are read as one block straight into the managed array, which works
            // because a number has the same layout in both places.
            transfer.GetCachedReader().Read(elements, static_cast<uint64_t>(value.count) * sizeof(T));
            // The raw read bypasses the transfer's own swapping, so it is made up for here.
            // Single-byte elements have no order to swap.
            if constexpr (std::is_same_v<K, StreamReadSwappedTransfer> && sizeof(T) > 1)
                SwapScriptElements<T>(elements, value.count);
        }
    }
    else
    {
        // RunArrayFieldCommand has already replaced a null array by an empty one, so a null field
        // is written as count 0.
        int32_t count = value.count;
        transfer.TransferBasicData(count);
        if (count > 0)
            transfer.GetCachedWriter().Write(GetScriptingArrayElementPtr(value.array, 0, sizeof(T)),
                                             static_cast<uint64_t>(count) * sizeof(T));
    }
    // Padding comes once after the whole array, not after each element: from an aligned start, a
    // count and five bytes take 9 bytes and are padded to 12. It is also done for an empty array.
    if constexpr (kAlign)
        transfer.Align();
}

// Unlike plain numbers, engine values go one by one through their own transfer. That lets the
// swapped read handle each member and lets the colour bytes be put back in order.
template <class K, class Native> void RunNativeValueArray(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    ScriptingArrayWithCount& value = *target.arrayValue;
    int32_t count = value.count;
    if constexpr (K::kIsReading)
    {
        count = ReadScriptArrayCount(transfer, sizeof(Native));
        EnsureScriptFieldArray(value, command.valueClass, sizeof(Native), count);
        // From here on the loop follows the length of the array that is really there, not the
        // number from the stream.
        count = value.count;
    }
    else
        transfer.TransferBasicData(count);
    for (int32_t i = 0; i < count; ++i)
    {
        void* element = GetScriptingArrayElementPtr(value.array, i, sizeof(Native));
        Native native = LoadScriptFieldValue<Native>(element);
        transfer.Transfer(native, "data");
        if constexpr (K::kIsReading)
            StoreScriptFieldValue(element, KeepStoredColorBytes<K>(native));
    }
}

template <class K> void RunStringArray(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    ScriptingArrayWithCount& value = *target.arrayValue;
    if constexpr (K::kIsReading)
    {
        // At 4 bytes as the least a string takes, a count of 100 is accepted only when at least
        // 400 bytes are left.
        const int32_t count = ReadScriptArrayCount(transfer, 4);
        EnsureScriptFieldArray(value, command.valueClass, sizeof(void*), count);
        for (int32_t i = 0; i < value.count; ++i)
        {
            EngineString text;
            transfer.Transfer(text, "data");
            // Strings are managed objects, so the array holds pointers to them; that is also why
            // its element size is that of a pointer.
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

// Each element has the same stored form as a single reference field, and elements that do not fit
// the element class load as null.
template <class K> void RunReferenceArray(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    ScriptingArrayWithCount& value = *target.arrayValue;
    int32_t count = value.count;
    if constexpr (K::kIsReading)
    {
        count = ReadScriptArrayCount(transfer, 12);
        EnsureScriptFieldArray(value, command.valueClass, sizeof(void*), count);
        count = value.count;
    }
    else
        transfer.TransferBasicData(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // On a read the element's old value has no effect on the result, even when the array was
        // reused.
        ScriptingObjectPtr object = TransferScriptReference(transfer, GetScriptingArrayObjectElement(value.array, i), command.valueClass);
        if constexpr (K::kIsReading)
            SetScriptingArrayObjectElement(value.array, i, object);
    }
}

// Array form of RunWrappedField. kMinimumSize is used on reads alone, to test the stored count
// against the bytes left.
template <class K, class Native, uint64_t kMinimumSize> void RunWrappedArray(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    K& transfer = target.GetTransfer<K>();
    ScriptingArrayWithCount& value = *target.arrayValue;
    int32_t count = value.count;
    if constexpr (K::kIsReading)
    {
        count = ReadScriptArrayCount(transfer, kMinimumSize);
        EnsureScriptFieldArray(value, command.valueClass, sizeof(void*), count);
        count = value.count;
    }
    else
        transfer.TransferBasicData(count);
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingObjectPtr element = GetScriptingArrayObjectElement(value.array, i);
        if constexpr (K::kIsReading)
        {
            // In a reused array the old wrappers are filled again; a new array starts with null
            // elements, each of which receives a new wrapper.
            element = TransferWrappedValue<K, Native>(transfer, element, command.valueClass);
            SetScriptingArrayObjectElement(value.array, i, element);
        }
        else
        {
            // A null element is written with the defaults of Native itself. No wrapper is
            // constructed here, unlike for a single field, so writing an array with nulls creates
            // no managed objects.
            Native native;
            if (const Native* wrapped = ScriptFieldWrappedValue<Native>(element))
                native = *wrapped;
            transfer.Transfer(native, "data");
        }
    }
    // The hooks run in a second pass, so all styles of the array are loaded before the first
    // managed hook is called.
    if constexpr (K::kIsReading && std::is_same_v<Native, GUIStyleRecord>)
    {
        for (int32_t i = 0; i < count; ++i)
            InvokeGUIStyleAfterDeserialize(GetScriptingArrayObjectElement(value.array, i));
    }
}

// Declared ahead of its body because NestedElementMinimumSize recognises nested-object commands by
// comparing their run pointer with this instantiation.
template <class K> void RunNestedObjectCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target);

// The fewest bytes a stored element of these fields takes: 4 when one of them
// stores anything (every stored field ends aligned to 4), else 0 (callbacks
// and nested objects without fields only).
template <class K> uint64_t NestedElementMinimumSize(const ScriptCommandIterator& children)
{
    // The scan stops at the first command that counts as storing something. A callback followed by
    // an integer gives 4; two callbacks alone give 0, and then ReadScriptArrayCount falls back to
    // its fixed cap.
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
    // The children are taken off the target's list before anything else, also when the array turns
    // out empty. Otherwise the outer run would go on with the element's commands as if they
    // belonged to the outer object.
    const ScriptCommandIterator children = TakeScriptFieldChildren(target, command.childCount);
    const bool isValue = scripting_class_is_valuetype(command.valueClass);
    const uint32_t elementSize = ScriptFieldArrayElementSize(command.valueClass);
    int32_t count = value.count;
    if constexpr (K::kIsReading)
    {
        count = ReadScriptArrayCount(transfer, NestedElementMinimumSize<K>(children));
        EnsureScriptFieldArray(value, command.valueClass, elementSize, count);
        count = value.count;
    }
    else
        transfer.TransferBasicData(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // The construct argument keeps its default of true, so a null element of a class is
        // replaced by a new stored instance, on a write as well. Each element thus has an object
        // to run the children over.
        ScriptFieldTarget element = ScriptFieldArrayElementTarget(command.valueClass, value, i, isValue, elementSize);
        // Every element runs the same commands from the first one, so each gets its own copy of
        // the iterator.
        ScriptCommandIterator range = children;
        RunScriptFieldCommandRange(range, target.transfer, element);
    }
}

// Common frame for all array and list fields: fetches the array, lets elementRun move count and
// elements, and stores the array back after a read.
template <class K> void RunArrayFieldCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    ScriptingArrayOrListField accessor(target.AsOwner(), command.field);
    ScriptingArrayWithCount value = target.base != nullptr ? accessor.GetArray() : ScriptingArrayWithCount{};
    if constexpr (!K::kIsReading)
    {
        // The stream has no form for a null array, so it is written as an empty one. The array
        // made here stays local; the script field remains null.
        if (value.array == nullptr)
        {
            value.array = scripting_array_new(command.valueClass, ScriptFieldArrayElementSize(command.valueClass), 0);
            value.count = 0;
        }
    }
    ScriptFieldTarget withArray = target;
    // arrayValue points at a local of this call, so the element run may replace the array in it
    // but must not keep the pointer.
    withArray.arrayValue = &value;
    command.elementRun(command, withArray);
    if constexpr (K::kIsReading)
    {
        // A count of -1 stands for no array, and then the field keeps what it had. Otherwise the
        // store is needed because the element run may have made a new array.
        if (value.count != -1)
            accessor.SetArray(value);
    }
}

template <class K> void RunNestedObjectCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    // Comes before the early return below, so that the outer run skips the nested commands even
    // when there is no object to run them on.
    ScriptCommandIterator range = TakeScriptFieldChildren(target, command.childCount);
    ScriptFieldTarget nested;
    nested.klass = command.valueClass;
    // A null class field receives a constructed object on a write too, so the nested fields are
    // stored in full instead of being left out.
    AddressScriptFieldNestedTarget(command, target, nested);
    if (nested.base == nullptr)
        return;
    RunScriptFieldCommandRange(range, target.transfer, nested);
}

// ---- The selectors' run functions -------------------------------------------------

template <class K> struct StreamFieldRuns
{
    // Each call returns the address of a separate instantiation, so the type is settled when the
    // commands are built and running one needs no switch over kinds.
    template <class T, bool kAlign> static ScriptFieldRunFunction Number() { return &RunPlainField<K, T, kAlign>; }
    template <class Native> static ScriptFieldRunFunction Value() { return &RunNativeValueField<K, Native>; }
    static ScriptFieldRunFunction String() { return &RunStringField<K>; }
    template <class Native> static ScriptFieldRunFunction Wrapped() { return &RunWrappedField<K, Native>; }
    static ScriptFieldRunFunction Reference() { return &RunReferenceField<K>; }
};

// The fewest bytes a stored value of the wrapped kind takes.
template <class Native>
constexpr uint64_t kWrappedMinimumSize = std::is_same_v<Native, Gradient>         ? 84
                                         : std::is_same_v<Native, GUIStyleRecord> ? 4
                                                                                  : 16;

// Offers the same members as StreamFieldRuns, so ScriptFieldRunOfKind can serve both. These
// functions read target.arrayValue and therefore belong in a command's elementRun, not in its run.
template <class K> struct StreamElementRuns
{
    template <class T, bool kAlign> static ScriptFieldRunFunction Number() { return &RunPlainArray<K, T, kAlign>; }
    template <class Native> static ScriptFieldRunFunction Value() { return &RunNativeValueArray<K, Native>; }
    static ScriptFieldRunFunction String() { return &RunStringArray<K>; }
    // The smallest size is bound into the function by type: ten stored gradients need at least 840
    // bytes left, ten styles 40.
    template <class Native> static ScriptFieldRunFunction Wrapped() { return &RunWrappedArray<K, Native, kWrappedMinimumSize<Native>>; }
    static ScriptFieldRunFunction Reference() { return &RunReferenceArray<K>; }
};

// Gives null for kNone, which the callers take as having no command for the field.
template <class K> ScriptFieldRunFunction StreamSingleRunFunction(ScriptFieldValueKind kind)
{
    return ScriptFieldRunOfKind<StreamFieldRuns<K>>(kind);
}

template <class K> ScriptFieldRunFunction StreamElementRunFunction(ScriptFieldValueKind kind)
{
    return ScriptFieldRunOfKind<StreamElementRuns<K>>(kind);
}

// Ties the run functions of one transfer into the form the shared builders expect.
template <class K> struct StreamFamily
{
    using Transfer = K;
    // With false the builders keep plain values too, and a nested class is added even when it has
    // no commands of its own.
    static constexpr bool kReferencesOnly = false;
    static ScriptFieldRunFunction Single(ScriptFieldValueKind kind) { return StreamSingleRunFunction<K>(kind); }
    static ScriptFieldRunFunction Element(ScriptFieldValueKind kind) { return StreamElementRunFunction<K>(kind); }
    static constexpr ScriptFieldRunFunction ArrayRun = &RunArrayFieldCommand<K>;
    static constexpr ScriptFieldRunFunction NestedObjectRun = &RunNestedObjectCommand<K>;
    static constexpr ScriptFieldRunFunction NestedArrayRun = &RunNestedArray<K>;
};

template <class K> void AddStreamScriptFieldCommands(ScriptFieldInfo& info, ScriptFieldCommandList& out)
{
    AddFamilyScriptFieldCommands<StreamFamily<K>>(info, out);
}
} // namespace

// Classifying may also set meta flags in info, so the descriptor is not read-only here. Null means
// that no single-field command fits, as with a nested class, whose commands the family builder
// makes.
template <class TransferFunction> ScriptFieldRunFunction SelectScriptFieldCommand(ScriptFieldInfo& info, bool& holdsReferences)
{
    return StreamSingleRunFunction<TransferFunction>(SelectScriptFieldValueKind(info, false, holdsReferences));
}

// Judges the element type instead of the field's own type; the function returned expects an array
// already opened in the target.
template <class TransferFunction> ScriptFieldRunFunction SelectArrayElementCommand(ScriptFieldInfo& info, bool& holdsReferences)
{
    return StreamElementRunFunction<TransferFunction>(SelectScriptFieldValueKind(info, true, holdsReferences));
}

// The two selector templates are defined in this source file, so other sources can link only to
// the instantiations listed here. A further transfer type needs its own pair of lines.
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
    // Just two steps above treat this transfer specially: the swap of number arrays read as a
    // block, and the restored byte order of 32-bit colours.
    AddStreamScriptFieldCommands<StreamReadSwappedTransfer>(info, out);
}

void InvokeGUIStyleAfterDeserialize(ScriptingObjectPtr style)
{
    ScriptingClassPtr guiStyle = GetScriptFieldGUIStyleClass();
    // Without a GUI module there is no style class to search, and a null style has no object to
    // call the hook on.
    if (style == nullptr || guiStyle == nullptr)
        return;
    // The hook is looked up by name at every call, in the style class and its bases; when there is
    // none the style is simply left as loaded.
    ScriptingMethodPtr method = FindScriptingMethodInHierarchy(guiStyle, "InternalOnAfterDeserialize", kScriptingSearchInstanceOnly);
    if (!method)
        return;
    ScriptingInvocation call(style, method);
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
}

// Replaces the contents of out and keeps the array's order. The strings are not cut at a NUL as
// they are for the stream.
void ScriptingStringArrayToVector(ScriptingArrayPtr array, std::vector<EngineString>& out)
{
    out.clear();
    const uint32_t count = GetScriptingArraySize(array);
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        out.push_back(ScriptingStringToEngineString(
            reinterpret_cast<ScriptingStringPtr>(GetScriptingArrayObjectElement(array, static_cast<int32_t>(i)))));
}

// Builds a new array of the same length and order, so an empty vector gives an array of length 0,
// not null. Lengths come from size(), so characters after a NUL are kept.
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
