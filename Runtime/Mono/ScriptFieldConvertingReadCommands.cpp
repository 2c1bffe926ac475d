// The converting-read commands of script fields: each asks the stored data for
// its field by name and expected type, reads it where it is stored, hands it to
// a registered converter when it is stored as another type, and leaves the
// field as it is when it is not stored.

#include <vector>

#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Curves/Gradient.h"
#include "Runtime/Mono/ScriptFieldFamilies.h"
#include "Runtime/Mono/ScriptFieldKindCommands.h"
#include "Runtime/Mono/ScriptFieldStreamCommands.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"

namespace
{
using Converting = ConvertingReadTransfer;
using Kind = ScriptFieldValueKind;

// A member of the open node read as T: at its stored position, through the
// converter when stored as another type; kept when not stored.
template <class T> void ReadMember(Converting& transfer, const char* name, const char* typeName, void* out, bool acceptAnyType = false)
{
    // BeginTransfer fills this in when it knows a converter from the stored type; null afterwards
    // means there is none.
    TypeConverter converter = nullptr;
    const int32_t match = transfer.BeginTransfer(name, typeName, &converter, acceptAnyType);
    // Nothing was opened in this case, so EndTransfer must not be called. On all other paths the
    // node is open and has to be closed, even if nothing could be read from it.
    if (match == Converting::kFieldNotStored)
        return;
    if (match == Converting::kFieldTypeDiffers)
    {
        // Without a converter the value in out stays as it was. With one, the converter writes to
        // out directly, so out must point to storage of the type that typeName describes, not
        // merely of T's size.
        if (converter != nullptr)
            converter(out, transfer);
    }
    else
    {
        const T value = transfer.ReadStoredValue<T>();
        StoreScriptFieldValue(out, value);
    }
    transfer.EndTransfer();
}

// A "string" member of the open node into text, through the converter when
// stored as another type; false, text kept, when not stored.
bool ReadStringMember(Converting& transfer, const char* name, EngineString& text)
{
    TypeConverter converter = nullptr;
    const int32_t match = transfer.BeginTransfer(name, "string", &converter, false);
    if (match == Converting::kFieldNotStored)
        return false;
    // The function also returns true when the stored type differs and no converter exists, with
    // text unchanged. True therefore says that the member was found, not that text was filled.
    if (match == Converting::kFieldTypeDiffers)
    {
        if (converter != nullptr)
            converter(&text, transfer);
    }
    else
        SerializeTraits<EngineString>::Transfer(text, transfer);
    transfer.EndTransfer();
    return true;
}

void ReadFloats(Converting& transfer, const char* const* names, int32_t count, char* data)
{
    // Component i lies at byte i * 4, so three names fill 12 bytes. Each component is looked up by
    // its own name, and one that is not stored keeps its present value.
    for (int32_t i = 0; i < count; ++i)
        ReadMember<float>(transfer, names[i], "float", data + i * 4);
}

// Vectors of two, three and four components share this table and use its first 2, 3 or 4 names, so
// the order of the names is the order of the floats in memory.
const char* const kXYZW[] = {"x", "y", "z", "w"};
const char* const kRGBA[] = {"r", "g", "b", "a"};
const char* const kRect[] = {"x", "y", "width", "height"};

void ReadVector3Member(Converting& transfer, const char* name, char* data)
{
    // No converter is requested and any stored type is accepted: the node is opened by its name,
    // and the lookups of its members decide what is read.
    if (transfer.BeginTransfer(name, "Vector3f", nullptr, true) == Converting::kFieldNotStored)
        return;
    ReadFloats(transfer, kXYZW, 3, data);
    transfer.EndTransfer();
}

void ReadReference(Converting& transfer, const char* name, const char* typeName, InstanceID& instanceID)
{
    // When the reference is not stored, instanceID keeps the value the caller gave it, so the
    // caller chooses the default.
    if (transfer.BeginTransfer(name, typeName, nullptr, true) == Converting::kFieldNotStored)
        return;
    transfer.TransferPPtr(instanceID);
    transfer.EndTransfer();
}

// The members of an opened value-class node into the value's storage.
void ReadValueMembers(Kind kind, Converting& transfer, char* data)
{
    // The caller must have opened the value's node and closes it afterwards. data must have room
    // for the whole value, ValueSize(kind) bytes; a kind without a case here leaves it untouched.
    switch (kind)
    {
    case Kind::kVector3:
        ReadFloats(transfer, kXYZW, 3, data);
        return;
    case Kind::kVector2:
        ReadFloats(transfer, kXYZW, 2, data);
        return;
    case Kind::kVector4:
    case Kind::kQuaternion:
        ReadFloats(transfer, kXYZW, 4, data);
        return;
    case Kind::kRect:
        ReadFloats(transfer, kRect, 4, data);
        return;
    case Kind::kColor:
        ReadFloats(transfer, kRGBA, 4, data);
        return;
    case Kind::kMatrix4x4:
        // Members are named by row and then column, but the memory holds one column after another.
        // Row 1, column 2 is the member "e12" and goes to float 2 * 4 + 1 = 9, at byte 36.
        for (int32_t row = 0; row < 4; ++row)
        {
            for (int32_t column = 0; column < 4; ++column)
            {
                const char element[] = {'e', static_cast<char>('0' + row), static_cast<char>('0' + column), '\0'};
                ReadMember<float>(transfer, element, "float", data + (column * 4 + row) * 4);
            }
        }
        return;
    case Kind::kBounds:
        ReadVector3Member(transfer, "m_Center", data);
        // The extent follows the three floats of the center, hence the offset of 12 bytes.
        ReadVector3Member(transfer, "m_Extent", data + 12);
        return;
    case Kind::kColor32:
    {
        // Four bytes r, g, b, a in either byte order: the packed value is not swapped.
        uint32_t rgba = LoadScriptFieldValue<uint32_t>(data);
        // The local starts with the field's present value, so a color whose "rgba" is not stored
        // is written back unchanged.
        ReadMember<uint32_t>(transfer, "rgba", "unsigned int", &rgba);
        // Undoes the swap made by the read. Stored bytes 10 20 30 40 come out of a swapped read as
        // 40 30 20 10, and reversing them restores r, g, b, a. Without the second test, a value
        // that was kept and not read would be reversed.
        if (transfer.IsSwapped() && transfer.DidReadLastField())
            rgba = __builtin_bswap32(rgba);
        StoreScriptFieldValue(data, rgba);
        return;
    }
    case Kind::kLayerMask:
    {
        // The older mask (node version 1) kept one bit, 5, for every layer above 15.
        const bool older = transfer.IsVersionAtMost(1);
        uint32_t bits = LoadScriptFieldValue<uint32_t>(data);
        ReadMember<uint32_t>(transfer, "m_Bits", "unsigned int", &bits);
        // In a version 1 node, bits 0x21 become 0xFFFF0021: layers 16 to 31 are switched on and
        // bit 5 stays set. A newer node keeps 0x21. A mask that was not read is not widened
        // either, since its bits came from the field.
        if (older && transfer.DidReadLastField() && (bits & 0x20u) != 0)
            bits |= 0xFFFF0000u;
        StoreScriptFieldValue(data, bits);
        return;
    }
    default:
        return;
    }
}

const char* ExpectedTypeName(Kind kind)
{
    // These are the type names as the stored data spells them. For primitives and strings a
    // different stored name leads to the converter; the other kinds are opened whatever type they
    // are stored as. Color and Color32 share one name although their values differ in size.
    switch (kind)
    {
    case Kind::kUInt8:
        return "UInt8";
    case Kind::kUInt16:
        return "UInt16";
    case Kind::kSInt8:
        return "SInt8";
    case Kind::kSInt16:
        return "SInt16";
    case Kind::kSInt32:
        return "int";
    case Kind::kUInt32:
        return "unsigned int";
    case Kind::kSInt64:
        return "SInt64";
    case Kind::kUInt64:
        return "UInt64";
    case Kind::kFloat:
        return "float";
    case Kind::kDouble:
        return "double";
    case Kind::kString:
        return "string";
    case Kind::kVector3:
        return "Vector3f";
    case Kind::kVector2:
        return "Vector2f";
    case Kind::kVector4:
        return "Vector4f";
    case Kind::kRect:
        return "Rectf";
    case Kind::kQuaternion:
        return "Quaternionf";
    case Kind::kMatrix4x4:
        return "Matrix4x4f";
    case Kind::kBounds:
        return "AABB";
    case Kind::kColor:
    case Kind::kColor32:
        return "ColorRGBA";
    case Kind::kLayerMask:
        return "BitField";
    case Kind::kAnimationCurve:
        return "AnimationCurve";
    case Kind::kGradient:
        return "Gradient";
    case Kind::kRectOffset:
        return "RectOffset";
    case Kind::kGUIStyle:
        return "GUIStyle";
    case Kind::kReference:
        return "PPtr<$>";
    case Kind::kNone:
        break;
    }
    return "";
}

// Has no general definition, so using it for a kind without a native type fails to compile.
template <Kind K> struct NativeOf;
template <> struct NativeOf<Kind::kAnimationCurve>
{
    using Type = AnimationCurve;
};
template <> struct NativeOf<Kind::kGradient>
{
    using Type = Gradient;
};
template <> struct NativeOf<Kind::kRectOffset>
{
    using Type = RectOffsetRecord;
};
template <> struct NativeOf<Kind::kGUIStyle>
{
    using Type = GUIStyleRecord;
};

// The contents of an opened wrapped-value node.
template <class Native> void ReadWrappedContents(Native& value, Converting& transfer)
{
    // The branches are chosen at compile time and the others are not instantiated, so a native
    // type needs either its own function here or a Transfer member, not both.
    if constexpr (std::is_same_v<Native, RectOffsetRecord>)
        TransferRectOffsetConvertingRead(value, transfer);
    else if constexpr (std::is_same_v<Native, GUIStyleRecord>)
        TransferGUIStyleConvertingRead(value, transfer);
    else
        value.Transfer(transfer);
}

// ---- Single fields -----------------------------------------------------------------

// The read, told the names the command's field was stored under before.
Converting& CommandTransfer(const ScriptFieldCommand& command, const ScriptFieldTarget& target)
{
    Converting& transfer = target.GetTransfer<Converting>();
    // Has to happen before the field is opened, since BeginTransfer is what looks the name up. The
    // run functions below therefore get their transfer through this function.
    transfer.SetFieldAlternatives(command.fieldName, command.formerNames);
    return transfer;
}

template <Kind K> void RunConvertingField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    Converting& transfer = CommandTransfer(command, target);
    char* data = target.FieldData(command.fieldOffset);
    // These range tests depend on the order of the enumerators: the primitives must come first and
    // end with kDouble, and the wrapped kinds must lie together from kAnimationCurve to kGUIStyle.
    if constexpr (K <= Kind::kDouble)
    {
        // Only the width matters for copying the value: a float travels as uint32_t and a double
        // as uint64_t with their bits unchanged. What the bits mean is carried by the type name,
        // which also decides whether a converter is needed.
        constexpr size_t kSize = K == Kind::kUInt8 || K == Kind::kSInt8                           ? 1
                                 : K == Kind::kUInt16 || K == Kind::kSInt16                       ? 2
                                 : K == Kind::kSInt64 || K == Kind::kUInt64 || K == Kind::kDouble ? 8
                                                                                                  : 4;
        using Stored = std::conditional_t<kSize == 1, uint8_t,
                                          std::conditional_t<kSize == 2, uint16_t, std::conditional_t<kSize == 4, uint32_t, uint64_t>>>;
        ReadMember<Stored>(transfer, command.fieldName, ExpectedTypeName(K), data);
    }
    else if constexpr (K == Kind::kString)
    {
        EngineString text;
        if (!ReadStringMember(transfer, command.fieldName, text))
            return;
        // The field is replaced only when text was really read, so otherwise the old managed
        // string stays. The length runs to the first zero byte: the stored bytes a, b, 0, c give a
        // managed string of length 2.
        if (transfer.DidReadLastField())
            StoreScriptFieldValue(data, scripting_string_new_len(text.data(), static_cast<uint32_t>(strlen(text.c_str()))));
    }
    else if constexpr (K == Kind::kReference)
    {
        // A field that is not stored returns before this zero can reach it. The managed object is
        // looked up after the node has been closed.
        InstanceID instanceID = 0;
        if (transfer.BeginTransfer(command.fieldName, "PPtr<$>", nullptr, true) == Converting::kFieldNotStored)
            return;
        transfer.TransferPPtr(instanceID);
        transfer.EndTransfer();
        StoreScriptFieldValue(data, ScriptFieldReferenceOfClass(instanceID, command.valueClass, transfer.GetFlags()));
    }
    else if constexpr (K >= Kind::kAnimationCurve && K <= Kind::kGUIStyle)
    {
        using Native = typename NativeOf<K>::Type;
        if (transfer.BeginTransfer(command.fieldName, ExpectedTypeName(K), nullptr, true) == Converting::kFieldNotStored)
            return;
        // Reading starts from a new native value, not from the wrapper's contents, so a member
        // that is not stored does not keep what the field held before.
        Native value;
        ReadWrappedContents(value, transfer);
        transfer.EndTransfer();
        // The field's present wrapper is passed in, and the returned one is stored back because it
        // need not be the same object, for instance when the field was null.
        ScriptingObjectPtr wrapper =
            StoreScriptFieldWrappedValue(LoadScriptFieldValue<ScriptingObjectPtr>(data), command.valueClass, value);
        StoreScriptFieldValue(data, wrapper);
        // Comes last, when the wrapper holds the new contents and the field already refers to it.
        if constexpr (K == Kind::kGUIStyle)
            InvokeGUIStyleAfterDeserialize(wrapper);
    }
    else
    {
        if (transfer.BeginTransfer(command.fieldName, ExpectedTypeName(K), nullptr, true) == Converting::kFieldNotStored)
            return;
        // Value classes are read in place, so unlike a wrapped value, a member that is not stored
        // keeps what the field held.
        ReadValueMembers(K, transfer, data);
        transfer.EndTransfer();
    }
}

// ---- Arrays --------------------------------------------------------------------------

// Opens the stored "Array" of the open "vector"; the element count (bounded by
// the object's bytes), or -1 when not stored.
int32_t BeginStoredArray(Converting& transfer)
{
    int32_t size = 0;
    // A result of -1 means that no array was opened. A stored empty array gives 0 instead and is
    // open, so callers close the array for every count from 0 up.
    if (!transfer.BeginArrayTransfer("Array", "Array", size))
        return -1;
    return transfer.CheckedElementCount(size);
}

// Reads the field's stored "vector" into elements, each through readElement on
// its open array; false, elements untouched, when the field is not stored.
template <class T, class ReadElement>
bool ReadStoredVector(Converting& transfer, const char* fieldName, std::vector<T>& elements, ReadElement readElement)
{
    if (transfer.BeginTransfer(fieldName, "vector", nullptr, true) == Converting::kFieldNotStored)
        return false;
    const int32_t count = BeginStoredArray(transfer);
    if (count >= 0)
    {
        // The new elements start value-initialised, so one whose data is not stored keeps its
        // default. The size is fixed before the loop because readElement works on references into
        // the vector.
        elements.resize(static_cast<size_t>(count));
        for (T& element : elements)
            readElement(element);
        transfer.EndArrayTransfer();
    }
    transfer.EndTransfer();
    // Also reached when the field is stored but its "Array" is not; elements then stays as the
    // caller passed it, which is empty for the callers below, and the managed array ends up with
    // length 0.
    return true;
}

constexpr size_t ValueSize(Kind kind)
{
    // The size of one element both in the temporary buffer and in the managed array, where the
    // bytes are copied as one block; a wrong size would shift every element after the first.
    switch (kind)
    {
    case Kind::kUInt8:
    case Kind::kSInt8:
        return 1;
    case Kind::kUInt16:
    case Kind::kSInt16:
        return 2;
    case Kind::kSInt64:
    case Kind::kUInt64:
    case Kind::kDouble:
        return 8;
    case Kind::kVector2:
        return 8;
    case Kind::kVector3:
        return 12;
    case Kind::kVector4:
    case Kind::kQuaternion:
    case Kind::kRect:
    case Kind::kColor:
        return 16;
    case Kind::kMatrix4x4:
        return 64;
    case Kind::kBounds:
        return 24;
    // Covers the four-byte kinds: the 32-bit integers, float, Color32 and the layer mask.
    default:
        return 4;
    }
}

// Primitives and value classes: read into a temporary that replaces the
// array's contents whether or not the field is stored.
template <Kind K> void RunConvertingPlainArray(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    Converting& transfer = CommandTransfer(command, target);
    ScriptingArrayWithCount& value = *target.arrayValue;
    constexpr size_t kSize = ValueSize(K);
    constexpr bool kPrimitive = K <= Kind::kDouble;
    std::vector<char> elements;
    if (transfer.BeginTransfer(command.fieldName, "vector", nullptr, true) != Converting::kFieldNotStored)
    {
        const int32_t count = BeginStoredArray(transfer);
        if (count >= 0)
        {
            // Three Vector3 elements take 3 * 12 = 36 bytes. The zero fill is the default for each
            // component that is not stored.
            elements.assign(static_cast<size_t>(count) * kSize, 0);
            bool direct = false;
            // Primitives are first tried as one block. If that is refused, the loop reads them one
            // by one, which is the path that can convert elements stored as another type.
            if constexpr (kPrimitive)
                direct =
                    count > 0 && transfer.TryReadPlainElements(elements.data(), kSize, static_cast<uint32_t>(count), ExpectedTypeName(K));
            for (int32_t i = 0; i < count && !direct; ++i)
            {
                char* element = elements.data() + static_cast<size_t>(i) * kSize;
                if constexpr (kPrimitive)
                {
                    using Stored =
                        std::conditional_t<kSize == 1, uint8_t,
                                           std::conditional_t<kSize == 2, uint16_t, std::conditional_t<kSize == 4, uint32_t, uint64_t>>>;
                    ReadMember<Stored>(transfer, "data", ExpectedTypeName(K), element);
                }
                else if (transfer.BeginTransfer("data", ExpectedTypeName(K), nullptr, true) != Converting::kFieldNotStored)
                {
                    ReadValueMembers(K, transfer, element);
                    transfer.EndTransfer();
                }
            }
            transfer.EndArrayTransfer();
        }
        transfer.EndTransfer();
    }
    // The count comes from the buffer, so 36 bytes of Vector3 give 3. When nothing was stored the
    // buffer is empty and the managed array gets length 0, whereas the string, reference and
    // wrapped arrays return early and keep their contents.
    const int32_t count = static_cast<int32_t>(elements.size() / kSize);
    EnsureScriptFieldArray(value, command.valueClass, static_cast<uint32_t>(kSize), count);
    // A raw copy is enough because these kinds hold no managed references; the arrays that do hold
    // them set their elements through SetScriptingArrayObjectElement. The test avoids asking for
    // the first element of an empty array.
    if (value.count > 0)
        std::memcpy(GetScriptingArrayElementPtr(value.array, 0, kSize), elements.data(), static_cast<size_t>(value.count) * kSize);
}

void RunConvertingStringArray(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    Converting& transfer = CommandTransfer(command, target);
    ScriptingArrayWithCount& value = *target.arrayValue;
    std::vector<EngineString> strings;
    // All texts are read into native strings before the managed array is touched. The result of
    // ReadStringMember is not needed here: an element that is not stored simply stays an empty
    // string.
    if (!ReadStoredVector(transfer, command.fieldName, strings, [&](EngineString& text) { ReadStringMember(transfer, "data", text); }))
        return;
    // The managed array holds references to strings, so an element has the size of a pointer.
    EnsureScriptFieldArray(value, command.valueClass, sizeof(void*), static_cast<int32_t>(strings.size()));
    for (int32_t i = 0; i < value.count; ++i)
    {
        const EngineString& text = strings[static_cast<size_t>(i)];
        SetScriptingArrayObjectElement(
            value.array, i,
            reinterpret_cast<ScriptingObjectPtr>(scripting_string_new_len(text.data(), static_cast<uint32_t>(strlen(text.c_str())))));
    }
}

void RunConvertingReferenceArray(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    Converting& transfer = CommandTransfer(command, target);
    ScriptingArrayWithCount& value = *target.arrayValue;
    std::vector<InstanceID> ids;
    // Collects the instance IDs first; they are turned into managed objects once the node is
    // closed and the array has its final length.
    if (!ReadStoredVector(transfer, command.fieldName, ids, [&](InstanceID& id) { ReadReference(transfer, "data", "PPtr<$>", id); }))
        return;
    EnsureScriptFieldArray(value, command.valueClass, sizeof(void*), static_cast<int32_t>(ids.size()));
    for (int32_t i = 0; i < value.count; ++i)
        SetScriptingArrayObjectElement(value.array, i,
                                       ScriptFieldReferenceOfClass(ids[static_cast<size_t>(i)], command.valueClass, transfer.GetFlags()));
}

template <Kind K> void RunConvertingWrappedArray(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    using Native = typename NativeOf<K>::Type;
    Converting& transfer = CommandTransfer(command, target);
    ScriptingArrayWithCount& value = *target.arrayValue;
    std::vector<Native> natives;
    const bool stored =
        ReadStoredVector(transfer, command.fieldName, natives,
                         [&](Native& native)
                         {
                             // An element that is not stored opens nothing and keeps its default
                             // native value, but it still takes its place in the array, so the
                             // later indices do not shift.
                             if (transfer.BeginTransfer("data", ExpectedTypeName(K), nullptr, true) == Converting::kFieldNotStored)
                                 return;
                             ReadWrappedContents(native, transfer);
                             transfer.EndTransfer();
                         });
    if (!stored)
        return;
    // Has to be worked out before EnsureScriptFieldArray, which may change both the array and its
    // count. With 3 elements present and 3 stored, the existing wrappers are offered for reuse;
    // with 4 stored, all four positions start from null.
    const bool kept = value.array != nullptr && value.count == static_cast<int32_t>(natives.size());
    EnsureScriptFieldArray(value, command.valueClass, sizeof(void*), static_cast<int32_t>(natives.size()));
    for (int32_t i = 0; i < value.count; ++i)
    {
        ScriptingObjectPtr element = kept ? GetScriptingArrayObjectElement(value.array, i) : nullptr;
        SetScriptingArrayObjectElement(value.array, i,
                                       StoreScriptFieldWrappedValue(element, command.valueClass, natives[static_cast<size_t>(i)]));
    }
    // A second pass, so that every element is in the array before the first callback runs.
    if constexpr (K == Kind::kGUIStyle)
    {
        for (int32_t i = 0; i < value.count; ++i)
            InvokeGUIStyleAfterDeserialize(GetScriptingArrayObjectElement(value.array, i));
    }
}

void RunConvertingNestedArray(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    Converting& transfer = CommandTransfer(command, target);
    ScriptingArrayWithCount& value = *target.arrayValue;
    // Taken before the early return below, so that the enclosing run gets past the child commands
    // even when this field is not stored.
    const ScriptCommandIterator children = TakeScriptFieldChildren(target, command.childCount);
    const char* elementName = command.elementClassName != nullptr ? command.elementClassName : "Generic Mono";
    if (transfer.BeginTransfer(command.fieldName, elementName, nullptr, true) == Converting::kFieldNotStored)
        return;
    const int32_t count = BeginStoredArray(transfer);
    if (count >= 0)
    {
        // Value-type elements lie in the array itself, while elements of a class are separate
        // objects that the array refers to; the element target is built differently for the two.
        const bool isValue = scripting_class_is_valuetype(command.valueClass);
        const uint32_t elementSize = ScriptFieldArrayElementSize(command.valueClass);
        EnsureScriptFieldArray(value, command.valueClass, elementSize, count);
        for (int32_t i = 0; i < value.count; ++i)
        {
            ScriptFieldTarget element = ScriptFieldArrayElementTarget(command.valueClass, value, i, isValue, elementSize);
            if (transfer.BeginTransfer("data", elementName, nullptr, true) == Converting::kFieldNotStored)
                continue;
            // An element without storage has nothing to read into, but its node is still closed so
            // that the transfer stays level for the next element.
            if (element.base != nullptr)
            {
                // Running a range moves its iterator, so each element gets a copy that starts
                // again at the first child command.
                ScriptCommandIterator range = children;
                RunScriptFieldCommandRange(range, target.transfer, element);
            }
            transfer.EndTransfer();
        }
        transfer.EndArrayTransfer();
    }
    transfer.EndTransfer();
}

void RunConvertingArrayField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    // The accessor hides whether the field is an array or a list. The element functions work on
    // the local array value through arrayValue, so it has to outlive the call of elementRun.
    ScriptingArrayOrListField accessor(target.AsOwner(), command.field);
    ScriptingArrayWithCount value = accessor.GetArray();
    ScriptFieldTarget withArray = target;
    withArray.arrayValue = &value;
    command.elementRun(command, withArray);
    // An element function that returned early leaves the value as GetArray gave it; a count of -1
    // at this point means there is nothing to write back.
    if (value.count != -1)
        accessor.SetArray(value);
}

void RunConvertingNestedObject(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    ScriptFieldTarget nested;
    const bool resolved = ResolveNestedTarget<Converting>(command, target, nested);
    // The children are taken whether or not the object was resolved or is stored, for otherwise
    // the enclosing run would meet them as its own commands.
    ScriptCommandIterator range = TakeScriptFieldChildren(target, command.childCount);
    Converting& transfer = CommandTransfer(command, target);
    if (transfer.BeginTransfer(command.fieldName, scripting_class_get_name(command.valueClass), nullptr, true) ==
        Converting::kFieldNotStored)
        return;
    // If there is no object to read into, the node is opened and closed without running the
    // children, and the enclosing node stays the current one.
    if (resolved)
        RunScriptFieldCommandRange(range, target.transfer, nested);
    transfer.EndTransfer();
}

template <Kind... Kinds> ScriptFieldRunFunction PickConverting(Kind kind, bool array)
{
    // Stays null when the kind is not among the template arguments, as with kNone.
    ScriptFieldRunFunction found = nullptr;
    auto pick = [&](auto constant)
    {
        // The kind must be a compile-time constant to select a template, so it is carried in the
        // type of the argument. The fold below tries the listed kinds in turn and the one equal to
        // the runtime kind sets the result: kFloat with array true gives RunConvertingPlainArray
        // for kFloat.
        constexpr Kind K = decltype(constant)::value;
        if (kind != K)
            return;
        if (!array)
            found = &RunConvertingField<K>;
        else if constexpr (K == Kind::kString)
            found = &RunConvertingStringArray;
        else if constexpr (K == Kind::kReference)
            found = &RunConvertingReferenceArray;
        else if constexpr (K >= Kind::kAnimationCurve && K <= Kind::kGUIStyle)
            found = &RunConvertingWrappedArray<K>;
        else
            found = &RunConvertingPlainArray<K>;
    };
    (pick(std::integral_constant<Kind, Kinds>()), ...);
    return found;
}

ScriptFieldRunFunction SelectConvertingRun(Kind kind, bool array)
{
    // A kind can be read by this family only if it is listed here; a new kind also needs its type
    // name in ExpectedTypeName and, for plain arrays, its size in ValueSize.
    return PickConverting<Kind::kUInt8, Kind::kUInt16, Kind::kSInt8, Kind::kSInt16, Kind::kSInt32, Kind::kUInt32, Kind::kSInt64,
                          Kind::kUInt64, Kind::kFloat, Kind::kDouble, Kind::kString, Kind::kVector3, Kind::kVector2, Kind::kVector4,
                          Kind::kRect, Kind::kQuaternion, Kind::kMatrix4x4, Kind::kBounds, Kind::kColor, Kind::kColor32, Kind::kLayerMask,
                          Kind::kAnimationCurve, Kind::kGradient, Kind::kRectOffset, Kind::kGUIStyle, Kind::kReference>(kind, array);
}

// The set of functions from which AddFamilyScriptFieldCommands takes the commands for this
// transfer. The functions from Element, like NestedArrayRun, need target.arrayValue to be set,
// which ArrayRun does before it calls command.elementRun.
struct ConvertingReadFamily
{
    using Transfer = ConvertingReadTransfer;
    static constexpr bool kReferencesOnly = false;
    static ScriptFieldRunFunction Single(Kind kind) { return SelectConvertingRun(kind, false); }
    static ScriptFieldRunFunction Element(Kind kind) { return SelectConvertingRun(kind, true); }
    static constexpr ScriptFieldRunFunction ArrayRun = &RunConvertingArrayField;
    static constexpr ScriptFieldRunFunction NestedObjectRun = &RunConvertingNestedObject;
    static constexpr ScriptFieldRunFunction NestedArrayRun = &RunConvertingNestedArray;
};
} // namespace

void TransferRectOffsetConvertingRead(RectOffsetRecord& offset, ConvertingReadTransfer& transfer)
{
    // Expects the node of the offset to be open already. Each side is looked up by name, and one
    // that is not stored keeps the value in the record.
    ReadMember<int32_t>(transfer, "m_Left", "int", &offset.left);
    ReadMember<int32_t>(transfer, "m_Right", "int", &offset.right);
    ReadMember<int32_t>(transfer, "m_Top", "int", &offset.top);
    ReadMember<int32_t>(transfer, "m_Bottom", "int", &offset.bottom);
}

void TransferRectOffsetField(const char* name, RectOffsetRecord& offset, ConvertingReadTransfer& transfer)
{
    TypeConverter converter = nullptr;
    const int32_t match = transfer.BeginTransfer(name, "RectOffset", &converter, true);
    // Opens and closes the node itself, unlike TransferRectOffsetConvertingRead. If the offset is
    // not stored, the record is left as it is.
    if (match == Converting::kFieldNotStored)
        return;
    TransferRectOffsetConvertingRead(offset, transfer);
    transfer.EndTransfer();
}

void TransferGUIStyleConvertingRead(GUIStyleRecord& style, ConvertingReadTransfer& transfer)
{
    // Both tables run parallel to the record's arrays: index 4 is "m_OnNormal" and fills
    // states[4]. The loops are bounded by the record's counts, so names and array elements must
    // keep the same number and order.
    static const char* const kStates[] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                          "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    static const char* const kOffsets[] = {"m_Border", "m_Margin", "m_Padding", "m_Overflow"};
    {
        TypeConverter converter = nullptr;
        const int32_t match = transfer.BeginTransfer("m_Name", "string", &converter, false);
        if (match != Converting::kFieldNotStored)
        {
            // Follows the same steps as ReadStringMember: a name stored as another type needs a
            // converter, and without one the style keeps the name it has.
            if (match == Converting::kFieldTypeDiffers)
            {
                if (converter != nullptr)
                    converter(&style.name, transfer);
            }
            else
                SerializeTraits<EngineString>::Transfer(style.name, transfer);
            transfer.EndTransfer();
        }
    }
    for (int32_t i = 0; i < GUIStyleRecord::kStateCount; ++i)
    {
        if (transfer.BeginTransfer(kStates[i], "GUIStyleState", nullptr, true) == Converting::kFieldNotStored)
            continue;
        // Only the instance ID goes into the record; no texture is looked up at this point.
        ReadReference(transfer, "m_Background", "PPtr<Texture2D>", style.states[i].background);
        if (transfer.BeginTransfer("m_TextColor", "ColorRGBA", nullptr, true) != Converting::kFieldNotStored)
        {
            // The color is filled as four floats in a row, so textColor must stay 16 bytes laid
            // out as r, g, b, a.
            ReadFloats(transfer, kRGBA, 4, reinterpret_cast<char*>(&style.states[i].textColor));
            transfer.EndTransfer();
        }
        transfer.EndTransfer();
    }
    for (int32_t i = 0; i < GUIStyleRecord::kRectOffsetCount; ++i)
        TransferRectOffsetField(kOffsets[i], style.rectOffsets[i], transfer);
    ReadReference(transfer, "m_Font", "PPtr<Font>", style.font);
    ReadMember<int32_t>(transfer, "m_FontSize", "int", &style.fontSize);
    ReadMember<int32_t>(transfer, "m_FontStyle", "int", &style.fontStyle);
    ReadMember<int32_t>(transfer, "m_Alignment", "int", &style.alignment);
    // The flags are stored as "bool" and read as one byte each, which is the width of the record's
    // members.
    ReadMember<uint8_t>(transfer, "m_WordWrap", "bool", &style.wordWrap);
    ReadMember<uint8_t>(transfer, "m_RichText", "bool", &style.richText);
    ReadMember<int32_t>(transfer, "m_TextClipping", "int", &style.clipping);
    ReadMember<int32_t>(transfer, "m_ImagePosition", "int", &style.imagePosition);
    if (transfer.BeginTransfer("m_ContentOffset", "Vector2f", nullptr, true) != Converting::kFieldNotStored)
    {
        // As with the color, the offset is written as two adjacent floats, x at byte 0 and y at
        // byte 4.
        ReadFloats(transfer, kXYZW, 2, reinterpret_cast<char*>(&style.contentOffset));
        transfer.EndTransfer();
    }
    ReadMember<float>(transfer, "m_FixedWidth", "float", &style.fixedWidth);
    ReadMember<float>(transfer, "m_FixedHeight", "float", &style.fixedHeight);
    ReadMember<uint8_t>(transfer, "m_StretchWidth", "bool", &style.stretchWidth);
    ReadMember<uint8_t>(transfer, "m_StretchHeight", "bool", &style.stretchHeight);
}

template <> void AddScriptFieldCommands<ConvertingReadTransfer>(ScriptFieldInfo& info, ScriptFieldCommandList& out)
{
    // This specialisation is what ties ConvertingReadTransfer to the functions above; code that
    // asks for the commands of this transfer type gets them through here.
    AddFamilyScriptFieldCommands<ConvertingReadFamily>(info, out);
}
