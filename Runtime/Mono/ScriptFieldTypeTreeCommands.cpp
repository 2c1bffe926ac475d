// The type-tree commands of script fields: each appends the stored-form
// description of one field, with the names, types, sizes, versions and meta
// flags the stream form has, and the data offsets of primitive and value-class
// fields.

#include <string>

#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Curves/Gradient.h"
#include "Runtime/Mono/ScriptFieldFamilies.h"
#include "Runtime/Mono/ScriptFieldKindCommands.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

namespace
{
using TreeBuild = TypeTreeBuildTransfer;

// Set on vector, quaternion and float colour nodes, on top of the field's own flags. Rectf,
// Matrix4x4f and AABB nodes go without it, though the two vectors inside an AABB carry it.
constexpr uint32_t kCompactValueFlag = 0x200000;
// Used for the m_Bits leaf of a layer mask alone; the BitField node around it keeps the field's
// own flags.
constexpr uint32_t kBitFieldBitsFlags = 0x400001;

// Null has to stay null: kinds without storage walk the same code, and adding 12 to null for
// m_Extent would otherwise pass for a real address and record an offset.
const char* At(const char* data, int32_t offset)
{
    return data != nullptr ? data + offset : nullptr;
}

// One childless node. Only the address and the byte size reach the tree; the value at data is not
// read here, so null data still gives a complete description, just without an offset.
void Leaf(TreeBuild& tree, const char* name, const char* type, int32_t size, const char* data, uint32_t metaFlags = 0)
{
    tree.BeginTransfer(name, type, data, metaFlags);
    tree.TransferBasicDataOfSize(size);
    tree.EndTransfer();
}

// Adds count float leaves, 4 bytes apart from data. names needs at least count entries: three
// floats over kXYZW give x, y and z at offsets 0, 4 and 8.
void Floats(TreeBuild& tree, const char* const* names, int32_t count, const char* data, uint32_t metaFlags = 0)
{
    for (int32_t i = 0; i < count; ++i)
        Leaf(tree, names[i], "float", 4, At(data, i * 4), metaFlags);
}

// Shorter vectors use the front of this table, so x and y have to stay first.
const char* const kXYZW[] = {"x", "y", "z", "w"};
const char* const kRGBA[] = {"r", "g", "b", "a"};
const char* const kRect[] = {"x", "y", "width", "height"};

// A string is a node around a char array. It takes no data pointer, as the characters are not part
// of the field's own storage. Align comes after the array closes but before the string node does,
// and that order is part of the described form.
void StringTree(TreeBuild& tree, const char* name, uint32_t metaFlags)
{
    tree.BeginTransfer(name, "string", nullptr, metaFlags);
    tree.BeginArrayTransfer("Array", "Array", nullptr, kMetaFlagHidden);
    Leaf(tree, "data", "char", 1, nullptr);
    tree.EndArrayTransfer();
    tree.Align();
    tree.EndTransfer();
}

// A reference is stored as a 4-byte file id followed by an 8-byte path id, whatever class it
// points to; only typeName differs. The caller passes the finished type name, since script classes
// and engine classes spell it differently.
void ReferenceTree(TreeBuild& tree, const char* name, const char* typeName, uint32_t metaFlags)
{
    tree.BeginTransfer(name, typeName, nullptr, metaFlags);
    Leaf(tree, "m_FileID", "int", 4, nullptr, kMetaFlagHidden);
    Leaf(tree, "m_PathID", "SInt64", 8, nullptr, kMetaFlagHidden);
    tree.EndTransfer();
}

// Wraps the four shared integers in a named node. Script fields and the four offsets of a GUI
// style both come through here, so the two descriptions cannot drift apart.
void RectOffsetTree(TreeBuild& tree, const char* name, uint32_t metaFlags)
{
    tree.BeginTransfer(name, "RectOffset", nullptr, metaFlags);
    TransferRectOffsetBuildTypeTree(tree);
    tree.EndTransfer();
}

void Vector3Tree(TreeBuild& tree, const char* name, const char* data)
{
    tree.BeginTransfer(name, "Vector3f", data, kCompactValueFlag);
    Floats(tree, kXYZW, 3, data);
    tree.EndTransfer();
}

// The subtree of one kind under the name; data is the field's storage (null
// for none) and records the offsets of primitives and value classes.
void KindTree(TreeBuild& tree, ScriptFieldValueKind kind, const char* name, const char* data, uint32_t metaFlags, const char* className)
{
    // There is no default case: a kind without a case of its own adds nothing to the tree, just as
    // kNone does.
    switch (kind)
    {
    case ScriptFieldValueKind::kSInt8:
        Leaf(tree, name, "SInt8", 1, data, metaFlags);
        return;
    case ScriptFieldValueKind::kUInt8:
        Leaf(tree, name, "UInt8", 1, data, metaFlags);
        return;
    case ScriptFieldValueKind::kSInt16:
        Leaf(tree, name, "SInt16", 2, data, metaFlags);
        return;
    case ScriptFieldValueKind::kUInt16:
        Leaf(tree, name, "UInt16", 2, data, metaFlags);
        return;
    case ScriptFieldValueKind::kSInt32:
        Leaf(tree, name, "int", 4, data, metaFlags);
        return;
    case ScriptFieldValueKind::kUInt32:
        Leaf(tree, name, "unsigned int", 4, data, metaFlags);
        return;
    case ScriptFieldValueKind::kSInt64:
        Leaf(tree, name, "SInt64", 8, data, metaFlags);
        return;
    case ScriptFieldValueKind::kUInt64:
        Leaf(tree, name, "UInt64", 8, data, metaFlags);
        return;
    case ScriptFieldValueKind::kFloat:
        Leaf(tree, name, "float", 4, data, metaFlags);
        return;
    case ScriptFieldValueKind::kDouble:
        Leaf(tree, name, "double", 8, data, metaFlags);
        return;
    case ScriptFieldValueKind::kString:
        StringTree(tree, name, metaFlags);
        return;
    case ScriptFieldValueKind::kVector3:
    case ScriptFieldValueKind::kVector2:
    case ScriptFieldValueKind::kVector4:
    case ScriptFieldValueKind::kQuaternion:
    {
        // Only the four kinds of the case labels get here, so the last alternative can stand for
        // the quaternion.
        const char* type = kind == ScriptFieldValueKind::kVector3   ? "Vector3f"
                           : kind == ScriptFieldValueKind::kVector2 ? "Vector2f"
                           : kind == ScriptFieldValueKind::kVector4 ? "Vector4f"
                                                                    : "Quaternionf";
        const int32_t count = kind == ScriptFieldValueKind::kVector3 ? 3 : kind == ScriptFieldValueKind::kVector2 ? 2 : 4;
        // The compact flag is added to the field's own flags rather than replacing them.
        tree.BeginTransfer(name, type, data, metaFlags | kCompactValueFlag);
        Floats(tree, kXYZW, count, data);
        tree.EndTransfer();
        return;
    }
    case ScriptFieldValueKind::kRect:
        tree.BeginTransfer(name, "Rectf", data, metaFlags);
        tree.SetVersion(2);
        Floats(tree, kRect, 4, data);
        tree.EndTransfer();
        return;
    case ScriptFieldValueKind::kMatrix4x4:
    {
        tree.BeginTransfer(name, "Matrix4x4f", data, metaFlags);
        // Named by row and column; the storage is column by column.
        for (int32_t row = 0; row < 4; ++row)
        {
            for (int32_t column = 0; column < 4; ++column)
            {
                // The buffer lives for one pass of the loop, so the name is valid only during the
                // Leaf call.
                const char element[] = {'e', static_cast<char>('0' + row), static_cast<char>('0' + column), '\0'};
                // Leaves are added row by row while the offset steps by column. Row 1, column 2 is
                // named e12 and lies at (2 * 4 + 1) * 4 = 36 bytes.
                Leaf(tree, element, "float", 4, At(data, (column * 4 + row) * 4));
            }
        }
        tree.EndTransfer();
        return;
    }
    case ScriptFieldValueKind::kBounds:
        tree.BeginTransfer(name, "AABB", data, metaFlags);
        Vector3Tree(tree, "m_Center", data);
        // The extent follows the center's three floats, hence 12 bytes on.
        Vector3Tree(tree, "m_Extent", At(data, 12));
        tree.EndTransfer();
        return;
    case ScriptFieldValueKind::kColor:
        tree.BeginTransfer(name, "ColorRGBA", data, metaFlags | kCompactValueFlag);
        Floats(tree, kRGBA, 4, data, kMetaFlagHidden);
        tree.EndTransfer();
        return;
    case ScriptFieldValueKind::kColor32:
        tree.BeginTransfer(name, "ColorRGBA", data, metaFlags);
        // Both colour kinds share the type name ColorRGBA. This version tells the single packed
        // integer from the four floats above, which set no version.
        tree.SetVersion(2);
        Leaf(tree, "rgba", "unsigned int", 4, data, kMetaFlagHidden);
        tree.EndTransfer();
        return;
    case ScriptFieldValueKind::kLayerMask:
        tree.BeginTransfer(name, "BitField", data, metaFlags);
        tree.SetVersion(2);
        Leaf(tree, "m_Bits", "unsigned int", 4, data, kBitFieldBitsFlags);
        tree.EndTransfer();
        return;
    case ScriptFieldValueKind::kAnimationCurve:
    {
        tree.BeginTransfer(name, "AnimationCurve", nullptr, metaFlags);
        // A default-built curve is enough: its own Transfer adds the child nodes, and the field's
        // actual keys are not consulted. The gradient below works the same way.
        AnimationCurve curve;
        curve.Transfer(tree);
        tree.EndTransfer();
        return;
    }
    case ScriptFieldValueKind::kGradient:
    {
        tree.BeginTransfer(name, "Gradient", nullptr, metaFlags);
        Gradient gradient;
        gradient.Transfer(tree);
        tree.EndTransfer();
        return;
    }
    case ScriptFieldValueKind::kRectOffset:
        RectOffsetTree(tree, name, metaFlags);
        return;
    case ScriptFieldValueKind::kGUIStyle:
        tree.BeginTransfer(name, "GUIStyle", nullptr, metaFlags);
        TransferGUIStyleBuildTypeTree(tree);
        tree.EndTransfer();
        return;
    case ScriptFieldValueKind::kReference:
        // The temporary string lives until the whole call has returned, so the pointer holds
        // throughout ReferenceTree.
        ReferenceTree(tree, name, FormatScriptReferenceTypeName(className).c_str(), metaFlags);
        return;
    case ScriptFieldValueKind::kNone:
        return;
    }
}

// True for the 1- and 2-byte integer kinds, which would otherwise leave the next field at an
// uneven position. Wider kinds and composite ones get no extra alignment here.
constexpr bool AlignsAfterField(ScriptFieldValueKind kind)
{
    return kind == ScriptFieldValueKind::kSInt8 || kind == ScriptFieldValueKind::kUInt8 || kind == ScriptFieldValueKind::kSInt16 ||
           kind == ScriptFieldValueKind::kUInt16;
}

// Run function of a single field. The kind is a template argument, so the choices about offsets
// and alignment are settled at compile time and the command needs to carry only name, offset,
// flags and class.
template <ScriptFieldValueKind Kind> void RunTreeField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    TreeBuild& tree = target.GetTransfer<TreeBuild>();
    // These are range checks on enumerator values, so the order of ScriptFieldValueKind matters: a
    // kind inserted between kVector3 and kLayerMask would start recording offsets.
    constexpr bool kHasOffsets =
        Kind <= ScriptFieldValueKind::kDouble || (Kind >= ScriptFieldValueKind::kVector3 && Kind <= ScriptFieldValueKind::kLayerMask);
    const char* data = kHasOffsets && Kind != ScriptFieldValueKind::kString ? ScriptFieldDataOrNull(target, command.fieldOffset) : nullptr;
    // The class name matters to references only; other kinds ignore it, and a command without a
    // class passes an empty one.
    KindTree(tree, Kind, command.fieldName, data, command.metaFlags,
             command.valueClass != nullptr ? scripting_class_get_name(command.valueClass) : "");
    if constexpr (AlignsAfterField(Kind))
        tree.Align();
}

// Describes an array as vector, then Array, then one data node that stands for every element.
// Elements do not lie inside the owning object, so they get no data pointer and record no offset.
// The field's meta flags go on the outer node, not on the element.
template <ScriptFieldValueKind Kind> void RunTreeArray(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    TreeBuild& tree = target.GetTransfer<TreeBuild>();
    tree.BeginTransfer(command.fieldName, "vector", nullptr, command.metaFlags);
    tree.BeginArrayTransfer("Array", "Array", nullptr, 0);
    KindTree(tree, Kind, "data", nullptr, 0, command.valueClass != nullptr ? scripting_class_get_name(command.valueClass) : "");
    tree.EndArrayTransfer();
    // Byte arrays align here, while the vector node is still open, and once more below after it
    // closes. The other small kinds align only after the close.
    if constexpr (Kind == ScriptFieldValueKind::kUInt8)
        tree.Align();
    tree.EndTransfer();
    if constexpr (AlignsAfterField(Kind))
        tree.Align();
}

void RunTreeArrayField(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    // The tree does not use the array's contents; a run without an object has none.
    ScriptingArrayWithCount value;
    if (target.base != nullptr)
    {
        ScriptingArrayOrListField accessor(target.AsOwner(), command.field);
        value = accessor.GetArray();
    }
    // A copy, so the caller's target keeps its own arrayValue. The pointer refers to a local,
    // which is valid because elementRun finishes before this function returns.
    ScriptFieldTarget withArray = target;
    withArray.arrayValue = &value;
    command.elementRun(command, withArray);
}

// Describes a nested object by running its child commands between the begin and end of its node,
// so their nodes become its children. The children are taken from the outer target but run over
// the nested one, where their field offsets apply.
void RunTreeNestedObject(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    ScriptFieldTarget nested;
    ResolveNestedTarget<TreeBuild>(command, target, nested);
    ScriptCommandIterator range = TakeScriptFieldChildren(target, command.childCount);
    TreeBuild& tree = target.GetTransfer<TreeBuild>();
    tree.BeginTransfer(command.fieldName, scripting_class_get_name(command.valueClass), nullptr, command.metaFlags);
    RunScriptFieldCommandRange(range, target.transfer, nested);
    tree.EndTransfer();
}

// The nested array itself is never looked at: null, empty and long arrays all give the same tree.
void RunTreeNestedArray(const ScriptFieldCommand& command, ScriptFieldTarget& target)
{
    ScriptCommandIterator range = TakeScriptFieldChildren(target, command.childCount);
    TreeBuild& tree = target.GetTransfer<TreeBuild>();
    // The fallback keeps the type name from being null. The same name is used for the outer node
    // and for its element.
    const char* elementName = command.elementClassName != nullptr ? command.elementClassName : "Generic Mono";
    tree.BeginTransfer(command.fieldName, elementName, nullptr, command.metaFlags);
    tree.BeginArrayTransfer("Array", "Array", nullptr, 0);
    tree.BeginTransfer("data", elementName, nullptr, 0);
    // One element describes them all, over a target without data.
    ScriptFieldTarget element;
    element.isObject = false;
    // With a null base, array fields among the children skip their accessor in RunTreeArrayField
    // instead of reading from an object that does not exist.
    element.base = nullptr;
    element.klass = command.valueClass;
    element.adjust = -1;
    RunScriptFieldCommandRange(range, target.transfer, element);
    tree.EndTransfer();
    tree.EndArrayTransfer();
    tree.EndTransfer();
}

// Turns a run-time kind into a template instance by comparing it with each listed kind in turn. A
// kind that is not listed leaves the result null.
template <ScriptFieldValueKind... Kinds> ScriptFieldRunFunction PickTreeField(ScriptFieldValueKind kind, bool array)
{
    ScriptFieldRunFunction found = nullptr;
    ((kind == Kinds ? (found = array ? &RunTreeArray<Kinds> : &RunTreeField<Kinds>) : found), ...);
    return found;
}

// Lists every kind KindTree describes. A new kind needs an entry here as well as a case there;
// with the case alone, no run function would be found for it.
ScriptFieldRunFunction SelectTreeRun(ScriptFieldValueKind kind, bool array)
{
    using K = ScriptFieldValueKind;
    return PickTreeField<K::kUInt8, K::kUInt16, K::kSInt8, K::kSInt16, K::kSInt32, K::kUInt32, K::kSInt64, K::kUInt64, K::kFloat,
                         K::kDouble, K::kString, K::kVector3, K::kVector2, K::kVector4, K::kRect, K::kQuaternion, K::kMatrix4x4, K::kBounds,
                         K::kColor, K::kColor32, K::kLayerMask, K::kAnimationCurve, K::kGradient, K::kRectOffset, K::kGUIStyle,
                         K::kReference>(kind, array);
}

// Hands this file's run functions to the shared selection code. Single and Element differ only in
// the array argument, and either may return null.
struct TypeTreeFamily
{
    using Transfer = TypeTreeBuildTransfer;
    static constexpr bool kReferencesOnly = false;
    static ScriptFieldRunFunction Single(ScriptFieldValueKind kind) { return SelectTreeRun(kind, false); }
    static ScriptFieldRunFunction Element(ScriptFieldValueKind kind) { return SelectTreeRun(kind, true); }
    static constexpr ScriptFieldRunFunction ArrayRun = &RunTreeArrayField;
    static constexpr ScriptFieldRunFunction NestedObjectRun = &RunTreeNestedObject;
    static constexpr ScriptFieldRunFunction NestedArrayRun = &RunTreeNestedArray;
};
} // namespace

// A class named Enemy gives PPtr<$Enemy>; a null name gives PPtr<$>.
std::string FormatScriptReferenceTypeName(const char* className)
{
    // Grown as needed: long class names stay whole.
    std::string name = "PPtr<$";
    name += className != nullptr ? className : "";
    name += '>';
    return name;
}

// Adds the leaves to whichever node is open, so the caller has to begin and end the RectOffset
// node itself.
void TransferRectOffsetBuildTypeTree(TypeTreeBuildTransfer& tree)
{
    Leaf(tree, "m_Left", "int", 4, nullptr);
    Leaf(tree, "m_Right", "int", 4, nullptr);
    Leaf(tree, "m_Top", "int", 4, nullptr);
    Leaf(tree, "m_Bottom", "int", 4, nullptr);
}

// Adds the members of a style to the node the caller has opened. The order of the calls is the
// stored order, so moving one changes the described layout.
void TransferGUIStyleBuildTypeTree(TypeTreeBuildTransfer& tree)
{
    static const char* const kStates[] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                          "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    static const char* const kOffsets[] = {"m_Border", "m_Margin", "m_Padding", "m_Overflow"};
    tree.BeginTransfer("m_Name", "string", nullptr, 0);
    tree.BeginArrayTransfer("Array", "Array", nullptr, kMetaFlagHidden);
    Leaf(tree, "data", "char", 1, nullptr);
    tree.EndArrayTransfer();
    tree.Align();
    tree.EndTransfer();
    // A second alignment, after the name's node has closed; StringTree has only the inner one, so
    // it is no drop-in replacement for these lines.
    tree.Align();
    for (const char* state : kStates)
    {
        tree.BeginTransfer(state, "GUIStyleState", nullptr, 0);
        // Engine classes are named without the dollar sign that script classes get.
        ReferenceTree(tree, "m_Background", "PPtr<Texture2D>", 0);
        tree.BeginTransfer("m_TextColor", "ColorRGBA", nullptr, kCompactValueFlag);
        Floats(tree, kRGBA, 4, nullptr, kMetaFlagHidden);
        tree.EndTransfer();
        tree.EndTransfer();
    }
    for (const char* offset : kOffsets)
        RectOffsetTree(tree, offset, 0);
    ReferenceTree(tree, "m_Font", "PPtr<Font>", 0);
    Leaf(tree, "m_FontSize", "int", 4, nullptr);
    Leaf(tree, "m_FontStyle", "int", 4, nullptr);
    Leaf(tree, "m_Alignment", "int", 4, nullptr);
    Leaf(tree, "m_WordWrap", "bool", 1, nullptr);
    Leaf(tree, "m_RichText", "bool", 1, nullptr);
    // The two 1-byte flags before this would leave the next integer at an uneven position.
    tree.Align();
    Leaf(tree, "m_TextClipping", "int", 4, nullptr);
    Leaf(tree, "m_ImagePosition", "int", 4, nullptr);
    tree.BeginTransfer("m_ContentOffset", "Vector2f", nullptr, kCompactValueFlag);
    Floats(tree, kXYZW, 2, nullptr);
    tree.EndTransfer();
    Leaf(tree, "m_FixedWidth", "float", 4, nullptr);
    Leaf(tree, "m_FixedHeight", "float", 4, nullptr);
    Leaf(tree, "m_StretchWidth", "bool", 1, nullptr);
    Leaf(tree, "m_StretchHeight", "bool", 1, nullptr);
    // The style ends on two 1-byte flags, so it aligns before anything that follows it.
    tree.Align();
}

template <> void AddScriptFieldCommands<TypeTreeBuildTransfer>(ScriptFieldInfo& info, ScriptFieldCommandList& out)
{
    AddFamilyScriptFieldCommands<TypeTreeFamily>(info, out);
}
