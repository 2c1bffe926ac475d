// The type-tree, converting-read, swapped-read and remap commands of script
// fields over the kind fixtures: the node table of a class of every kind, an
// older layout read into a newer one, references remapped with and without
// the apply flag, and big-endian bytes written by hand.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldKindCommands.h"
#include "Runtime/Mono/ScriptTransferCommands.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Services/IMGUI.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
using behaviour_testing::FixtureClass;

// The class name behind AllKinds' "far" field. The node table expects it whole inside
// "PPtr<$...>", so a type name cut short anywhere on the way into the tree makes that row differ.
const char kLongClassName[] =
    "VeryLongReferenceTargetClassNameXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";

// EXPECT is used in the helpers that return a value because ASSERT compiles only in functions
// returning void. A missing class is reported by name and null goes back to the caller.
ScriptingClassPtr TestClass(const char* name)
{
    ScriptingClassPtr klass = FixtureClass("Test", name);
    EXPECT_NE(klass, nullptr) << name;
    return klass;
}

// The lookup starts from the object's own runtime class, so the same helper serves every fixture
// class and the engine's GUIStyle and GUISkin.
ScriptingFieldPtr FieldOf(ScriptingObjectPtr object, const char* name)
{
    ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    EXPECT_NE(field, nullptr) << name;
    return field;
}

// Copies raw bytes to the field's place, counted from the start of the object. Nothing compares
// sizeof(T) with the field's width, so the caller must name the exact type: a plain 1 for the
// one-byte "flag" would deduce int and overwrite three bytes beyond it. Reference fields take a
// pointer value.
template <class T> void SetField(ScriptingObjectPtr object, const char* name, const T& value)
{
    std::memcpy(reinterpret_cast<char*>(object) + scripting_field_get_offset(FieldOf(object, name)), &value, sizeof(T));
}

// The counterpart of SetField, with the same rule on width. A std::array works as T for fields
// made of equal parts, such as the sixteen floats of "matrix".
template <class T> T GetField(ScriptingObjectPtr object, const char* name)
{
    T value;
    std::memcpy(&value, reinterpret_cast<char*>(object) + scripting_field_get_offset(FieldOf(object, name)), sizeof(T));
    return value;
}

// Without construct the fields stay zero or null, which the tests on filled null fields rely on.
// Running the constructor matters where a test expects values that the stored data doesn't hold,
// such as "added" being 9.
ScriptingObjectPtr NewObject(const char* className, bool construct = false)
{
    ScriptingObjectPtr object = scripting_object_new(TestClass(className));
    EXPECT_NE(object, nullptr);
    if (construct)
        RunDefaultConstructorLogged(object);
    return object;
}

// The cast to an object pointer lets a string go through SetField and
// SetScriptingArrayObjectElement like other references.
ScriptingObjectPtr Text(const char* text)
{
    return reinterpret_cast<ScriptingObjectPtr>(scripting_string_new_wrapper(text));
}

// Only "System" is looked up in corlib; for another namespace the argument is ignored and the
// class is sought among the engine classes. Values are copied as bytes, so T must be as wide as
// the managed element. An empty vector gives an array of length zero, not null.
template <class T> ScriptingArrayPtr ArrayOf(const char* ns, const char* elementClass, const std::vector<T>& values)
{
    ScriptingClassPtr klass = std::strcmp(ns, "System") == 0 ? scripting_class_from_name(scripting_get_corlib(), ns, elementClass)
                                                             : behaviour_testing::EngineClass(elementClass);
    ScriptingArrayPtr array = scripting_array_new(klass, sizeof(T), static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        std::memcpy(GetScriptingArrayElementPtr(array, static_cast<int32_t>(i), sizeof(T)), &values[i], sizeof(T));
    return array;
}

// The element address is computed from sizeof(T), so T must have the array's real element width:
// reading 16-bit elements as int32_t would step four bytes at a time and merge neighbours.
template <class T> std::vector<T> ArrayValues(ScriptingArrayPtr array)
{
    std::vector<T> values(GetScriptingArraySize(array));
    for (size_t i = 0; i < values.size(); ++i)
        std::memcpy(&values[i], GetScriptingArrayElementPtr(array, static_cast<int32_t>(i), sizeof(T)), sizeof(T));
    return values;
}

// String arrays hold references, so each element is fetched as an object and converted instead of
// being copied as bytes like in ArrayValues.
std::vector<std::string> StringValues(ScriptingArrayPtr array)
{
    std::vector<std::string> values;
    for (uint32_t i = 0; i < GetScriptingArraySize(array); ++i)
        values.push_back(ScriptingStringToEngineString(
                             reinterpret_cast<ScriptingStringPtr>(GetScriptingArrayObjectElement(array, static_cast<int32_t>(i))))
                             .c_str());
    return values;
}

// The tree of an object's script fields (or of a class without one) under a
// "Base" root, offsets taken in the managed object.
TypeTree ScriptTree(ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    TypeTree tree;
    // With a null object the managed range is empty, so no field address can fall inside it and
    // the nodes get no offset.
    const size_t size = object != nullptr ? scripting_class_instance_size(klass) : 0;
    // The native range a behaviour would give; nothing of the script lies in it.
    static const char native[8] = {};
    TypeTreeBuildTransfer transfer(tree, 0, native, sizeof(native), object, size);
    // The root must be open before the fields are transferred: it takes level 0, which puts the
    // script's own fields at level 1, as the expected tables count them.
    transfer.BeginTransfer("Base", scripting_class_get_name(klass), nullptr, 0);
    TransferScriptObject(transfer, object, klass, nullptr);
    transfer.EndTransfer();
    return tree;
}

// A flat copy of one tree node for comparison and printing. The data offset isn't part of it, so
// the node table test says nothing about offsets; a separate test checks them.
struct NodeRow
{
    int level;
    std::string name;
    std::string type;
    int32_t size;
    uint32_t meta;
    int version;

    bool operator==(const NodeRow&) const = default;
};

// Lets gtest print a differing row in the same form as the expected tables, with the meta flags in
// hexadecimal. The hex setting sticks to a stream, hence the return to decimal before the version.
std::ostream& operator<<(std::ostream& out, const NodeRow& row)
{
    return out << "{" << row.level << ", \"" << row.name << "\", \"" << row.type << "\", " << row.size << ", 0x" << std::hex << row.meta
               << std::dec << ", " << row.version << "}";
}

// Nodes come in tree order, a parent ahead of its children, so the level together with the
// position in the list is enough to pin down the shape of the tree.
std::vector<NodeRow> Rows(const TypeTree& tree)
{
    std::vector<NodeRow> rows;
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeNode& node = tree.GetNode(i);
        // The iterator resolves the node's name and type to text through the tree, while size,
        // flags and version are read from the node itself.
        const TypeTreeIterator it(&tree, i);
        rows.push_back({node.m_Level, it.Name(), it.Type(), node.m_ByteSize, node.m_MetaFlag, node.m_Version});
    }
    return rows;
}

// The rows of a vector's "Array", "size" and one element leaf.
std::vector<NodeRow> VectorRows(const char* name, const char* elementType, int32_t elementSize, uint32_t vectorMeta, uint32_t arrayMeta,
                                uint32_t inherited = 0)
{
    // The levels are fixed, so this suits only arrays that are direct fields of the script.
    // "inherited" goes on both the "size" and "data" rows: for "flags" that is 0x100 on each. The
    // outer rows have size -1 because their length varies with the data.
    return {{1, name, "vector", -1, vectorMeta, 1},
            {2, "Array", "Array", -1, arrayMeta, 1},
            {3, "size", "int", 4, inherited, 1},
            {3, "data", elementType, elementSize, inherited, 1}};
}

void Append(std::vector<NodeRow>& rows, const std::vector<NodeRow>& more)
{
    rows.insert(rows.end(), more.begin(), more.end());
}

std::vector<NodeRow> FloatRows(int level, std::initializer_list<const char*> names, uint32_t meta)
{
    std::vector<NodeRow> rows;
    for (const char* name : names)
        rows.push_back({level, name, "float", 4, meta, 1});
    return rows;
}

// The size is the stored one, 4 bytes of file id plus 8 of path id, which makes 12 without padding
// between them. The flag 1 sits on the two children and not on the reference.
std::vector<NodeRow> ReferenceRows(int level, const char* name, const std::string& type)
{
    return {{level, name, type, 12, 0, 1}, {level + 1, "m_FileID", "int", 4, 1, 1}, {level + 1, "m_PathID", "SInt64", 8, 1, 1}};
}

// The rows are compared in order as well as in content, so a new or moved field in AllKinds must
// be entered here at the same place.
TEST(ScriptFieldTypeTreeTest, AClassOfEveryKindBuildsTheNodeTableOfItsStoredForm)
{
    ScriptingObjectPtr object = NewObject("AllKinds");
    const TypeTree tree = ScriptTree(object, TestClass("AllKinds"));

    // In this first group the one- and two-byte fields carry 0x4000 and the four- and eight-byte
    // numbers don't. For "title" the bit is on the inner "Array" node, while the string node above
    // it and the root carry 0x8000 instead.
    std::vector<NodeRow> expected = {
        {0, "Base", "AllKinds", -1, 0x8000, 1},
        {1, "flag", "UInt8", 1, 0x4100, 1},
        {1, "tiny", "SInt8", 1, 0x4000, 1},
        {1, "small", "SInt16", 2, 0x4000, 1},
        {1, "letter", "UInt16", 2, 0x2004000, 1},
        {1, "number", "int", 4, 0, 1},
        {1, "unsignedNumber", "unsigned int", 4, 0, 1},
        {1, "big", "SInt64", 8, 0, 1},
        {1, "unsignedBig", "UInt64", 8, 0, 1},
        {1, "ratio", "float", 4, 0, 1},
        {1, "precise", "double", 8, 0, 1},
        {1, "title", "string", -1, 0x8000, 1},
        {2, "Array", "Array", -1, 0x4001, 1},
        {3, "size", "int", 4, 1, 1},
        {3, "data", "char", 1, 1, 1},
        {1, "v2", "Vector2f", 8, 0x200000, 1},
    };
    // The components of the vectors and the quaternion repeat the flag of their parent, while
    // those of "area" and "matrix" have 0 like theirs.
    Append(expected, FloatRows(2, {"x", "y"}, 0x200000));
    expected.push_back({1, "v3", "Vector3f", 12, 0x200000, 1});
    Append(expected, FloatRows(2, {"x", "y", "z"}, 0x200000));
    expected.push_back({1, "v4", "Vector4f", 16, 0x200000, 1});
    Append(expected, FloatRows(2, {"x", "y", "z", "w"}, 0x200000));
    expected.push_back({1, "rotation", "Quaternionf", 16, 0x200000, 1});
    Append(expected, FloatRows(2, {"x", "y", "z", "w"}, 0x200000));
    // One of the few rows with version 2; "tint32" and "mask" are the others in this table.
    expected.push_back({1, "area", "Rectf", 16, 0, 2});
    Append(expected, FloatRows(2, {"x", "y", "width", "height"}, 0));
    expected.push_back({1, "matrix", "Matrix4x4f", 64, 0, 1});
    Append(
        expected,
        FloatRows(2, {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13", "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"}, 0));
    // An AABB is two Vector3f of 12 bytes, 24 in all, and nests one level deeper than the plain
    // vectors, so its floats are at level 3.
    expected.push_back({1, "box", "AABB", 24, 0, 1});
    expected.push_back({2, "m_Center", "Vector3f", 12, 0x200000, 1});
    Append(expected, FloatRows(3, {"x", "y", "z"}, 0x200000));
    expected.push_back({2, "m_Extent", "Vector3f", 12, 0x200000, 1});
    Append(expected, FloatRows(3, {"x", "y", "z"}, 0x200000));
    expected.push_back({1, "tint", "ColorRGBA", 16, 0x200000, 1});
    // The colour's components carry the parent's 0x200000 with the lowest bit added, unlike the
    // components of the vectors above.
    Append(expected, FloatRows(2, {"r", "g", "b", "a"}, 0x200001));
    // "tint" and "tint32" share the type name ColorRGBA. Size and version tell them apart: 16
    // bytes and version 1 for four floats, 4 bytes and version 2 for one packed integer.
    Append(expected, {{1, "tint32", "ColorRGBA", 4, 0, 2},
                      {2, "rgba", "unsigned int", 4, 1, 1},
                      {1, "mask", "BitField", 4, 0, 2},
                      {2, "m_Bits", "unsigned int", 4, 0x400001, 1},
                      {1, "pad", "RectOffset", 16, 0, 1},
                      {2, "m_Left", "int", 4, 0, 1},
                      {2, "m_Right", "int", 4, 0, 1},
                      {2, "m_Top", "int", 4, 0, 1},
                      {2, "m_Bottom", "int", 4, 0, 1}});
    Append(expected, ReferenceRows(1, "target", "PPtr<$GameObject>"));
    Append(expected, ReferenceRows(1, "far", std::string("PPtr<$") + kLongClassName + ">"));
    // A nested class with nothing to store still gets its node, with size 0 and no children.
    expected.push_back({1, "hollow", "Hollow", 0, 0, 1});
    // 4 bytes for "x" and 12 for the reference give the 16. The managed struct holds a pointer
    // instead of the two ids, so stored and managed sizes aren't to be mixed up.
    expected.push_back({1, "spot", "Spot", 16, 0, 1});
    expected.push_back({2, "x", "int", 4, 0, 1});
    Append(expected, ReferenceRows(2, "where", "PPtr<$GameObject>"));
    // The UInt8 arrays, "flags" and "octets", have 0x4000 on the inner "Array" node as well as on
    // the vector. "signedBytes" and "shorts" have it on the vector alone, and "ints" has it on
    // neither.
    Append(expected, VectorRows("flags", "UInt8", 1, 0xC100, 0x4100, 0x100));
    Append(expected, VectorRows("signedBytes", "SInt8", 1, 0x4000, 0));
    Append(expected, VectorRows("octets", "UInt8", 1, 0xC000, 0x4000));
    Append(expected, VectorRows("shorts", "SInt16", 2, 0x4000, 0));
    Append(expected, VectorRows("ints", "int", 4, 0, 0));
    Append(expected, {{1, "names", "vector", -1, 0x8000, 1},
                      {2, "Array", "Array", -1, 0x8000, 1},
                      {3, "size", "int", 4, 0, 1},
                      {3, "data", "string", -1, 0x8000, 1},
                      {4, "Array", "Array", -1, 0x4001, 1},
                      {5, "size", "int", 4, 1, 1},
                      {5, "data", "char", 1, 1, 1}});
    // VectorRows puts the 0x200000 on both "size" and "data", but only the Vector2f element should
    // have it, so the "size" row is set back to 0 below.
    Append(expected, VectorRows("points", "Vector2f", 8, 0, 0, 0x200000));
    expected.back().meta = 0x200000;
    // Counting from the end finds the "size" row only while "data" is still last, so this has to
    // happen before the element's float rows are appended.
    expected[expected.size() - 2].meta = 0;
    Append(expected, FloatRows(4, {"x", "y"}, 0x200000));
    Append(expected, {{1, "targets", "vector", -1, 0, 1}, {2, "Array", "Array", -1, 0, 1}, {3, "size", "int", 4, 0, 1}});
    Append(expected, ReferenceRows(3, "data", "PPtr<$GameObject>"));
    // An array of a script's own struct has the struct's name as its type where other arrays have
    // "vector". The size separates the two uses of "Spot": -1 for the array, 16 for its element.
    Append(expected, {{1, "spots", "Spot", -1, 0, 1},
                      {2, "Array", "Array", -1, 0, 1},
                      {3, "size", "int", 4, 0, 1},
                      {3, "data", "Spot", 16, 0, 1},
                      {4, "x", "int", 4, 0, 1}});
    Append(expected, ReferenceRows(4, "where", "PPtr<$GameObject>"));

    const std::vector<NodeRow> built = Rows(tree);
    // The counts must agree before the loop, which indexes both lists with the same i and would
    // run past the end of a shorter table.
    ASSERT_EQ(built.size(), expected.size());
    for (size_t i = 0; i < built.size(); ++i)
        EXPECT_EQ(built[i], expected[i]) << "node " << i;
}

TEST(ScriptFieldTypeTreeTest, PrimitivesAndValueClassesRecordTheirOffsetsInTheManagedObjectAndTheRestNone)
{
    ScriptingObjectPtr object = NewObject("AllKinds");
    const TypeTree tree = ScriptTree(object, TestClass("AllKinds"));
    // Searches the direct children of the root only. An unknown name gives -2, which can't be
    // confused with the -1 of a node without an offset, so a misspelt name fails either check
    // below.
    const auto offsetOf = [&](const char* name)
    {
        for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        {
            if (std::strcmp(child.Name(), name) == 0)
                return child.GetDataOffset();
        }
        return -2;
    };
    // These fields lie inside the object itself. The top bit is set on the offset, so a field at
    // offset 16 would be recorded as 0x80000010, a negative number once read as int32_t.
    for (const char* name : {"flag", "number", "precise", "v3", "matrix", "box", "tint32", "mask"})
        EXPECT_EQ(offsetOf(name), static_cast<int32_t>(scripting_field_get_offset(FieldOf(object, name)) | 0x80000000u)) << name;
    // The object holds only a pointer for each of these, so their data lies outside its memory and
    // there is no offset to record.
    for (const char* name : {"title", "pad", "target", "hollow", "ints"})
        EXPECT_EQ(offsetOf(name), -1) << name;

    // Without an object the same nodes, no offsets; a null class field stays null.
    const TypeTree classOnly = ScriptTree(nullptr, TestClass("AllKinds"));
    // The two trees differ in their offsets and still count as equal, so EqualNodes can't be used
    // to check offsets.
    EXPECT_TRUE(TypeTree::EqualNodes(classOnly.Root(), tree.Root()));
    EXPECT_NE(GetField<ScriptingObjectPtr>(object, "hollow"), nullptr) << "built from the object: a null nested field is filled";
}

TEST(ScriptFieldTypeTreeTest, BuildingFromALiveObjectFillsItsNullNestedClassField)
{
    // The constructor isn't run, so "holder" starts out null. Building a tree therefore isn't a
    // read-only act on a live object: it leaves a new nested object behind.
    ScriptingObjectPtr object = NewObject("Remapped");
    ScriptTree(object, TestClass("Remapped"));
    EXPECT_NE(GetField<ScriptingObjectPtr>(object, "holder"), nullptr);
}

// Supplies the GUIStyle class through the module interface. Instances live on a test's stack while
// the registered pointer is global, so each test must clear the pointer before its instance goes
// out of scope.
class FakeIMGUI final : public IIMGUI
{
public:
    TarvicClass* GetGUIStyleClass() override { return behaviour_testing::EngineClass("GUIStyle"); }
};

TEST(ScriptFieldTypeTreeTest, AStyleFieldHoldsTheStyleSubtreeWithItsAlignMarks)
{
    FakeIMGUI module;
    SetIIMGUI(&module);
    const TypeTree tree = ScriptTree(nullptr, TestClass("OneStyle"));
    // Cleared directly after the build and ahead of the assertions, so a failing ASSERT that
    // leaves the test early can't leave the global pointer dangling.
    SetIIMGUI(nullptr);
    const std::vector<NodeRow> rows = Rows(tree);
    // Guards the fixed indices below. Rows 4 and 5, skipped there, are the "size" and "data" of
    // the name string.
    ASSERT_GT(rows.size(), 8u);
    EXPECT_EQ(rows[1], (NodeRow{1, "style", "GUIStyle", -1, 0x8000, 1}));
    EXPECT_EQ(rows[2], (NodeRow{2, "m_Name", "string", -1, 0xC000, 1}));
    EXPECT_EQ(rows[3], (NodeRow{3, "Array", "Array", -1, 0x4001, 1}));
    EXPECT_EQ(rows[6], (NodeRow{2, "m_Normal", "GUIStyleState", 28, 0, 1}));
    // References inside the native style are written "PPtr<Texture2D>", without the "$" that the
    // script's own reference fields have in "PPtr<$GameObject>".
    EXPECT_EQ(rows[7], (NodeRow{3, "m_Background", "PPtr<Texture2D>", 12, 0, 1}));
    // Gives the first row with that name, as a copy. A name that isn't there gives an empty row,
    // which makes the comparison fail instead of ending the test.
    const auto find = [&](const char* name)
    {
        for (const NodeRow& row : rows)
        {
            if (row.name == name)
                return row;
        }
        return NodeRow{};
    };
    // Native bools have the type "bool", not the "UInt8" of script fields, and not every one is
    // marked: m_WordWrap has no flag, while m_RichText and m_StretchHeight carry 0x4000.
    EXPECT_EQ(find("m_WordWrap"), (NodeRow{2, "m_WordWrap", "bool", 1, 0, 1}));
    EXPECT_EQ(find("m_RichText"), (NodeRow{2, "m_RichText", "bool", 1, 0x4000, 1}));
    EXPECT_EQ(find("m_StretchHeight"), (NodeRow{2, "m_StretchHeight", "bool", 1, 0x4000, 1}));
    EXPECT_EQ(find("m_ContentOffset"), (NodeRow{2, "m_ContentOffset", "Vector2f", 8, 0x200000, 1}));
    EXPECT_EQ(find("m_Font"), (NodeRow{2, "m_Font", "PPtr<Font>", 12, 0, 1}));
    EXPECT_EQ(find("m_Overflow"), (NodeRow{2, "m_Overflow", "RectOffset", 16, 0, 1}));
}

// ---- Converting read -------------------------------------------------------------------

// An object's fields as stored data: its tree and its stream bytes.
struct StoredObject
{
    TypeTree tree;
    std::string bytes;
};

// Gives a managed object the Transfer member that MemoryStream::Write works through. The last
// argument is null, so these transfers run without a script cache; the swapped-read test is the
// one that passes a cache.
struct ScriptFields
{
    ScriptingObjectPtr instance;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferScriptObject(transfer, instance, scripting_object_get_class(instance), nullptr);
    }
};

// Puts the bytes into the stream exactly as they are, with no length in front. It needs a transfer
// that has a cached writer, so it can't be used for reading.
struct RawBytes
{
    std::string bytes;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.GetCachedWriter().Write(bytes.data(), bytes.size());
    }
};

// The tree is built before the bytes are written. Since that build fills null nested class fields,
// the bytes describe the object as it is after filling, in step with the tree.
StoredObject Store(ScriptingObjectPtr object)
{
    StoredObject stored;
    stored.tree = ScriptTree(object, scripting_object_get_class(object));
    MemoryStream stream;
    ScriptFields fields{object};
    stream.Write(fields);
    stored.bytes = stream.Bytes();
    return stored;
}

// Reads the stored object into the object under the type name its top-level
// renames are registered for; the position the cursor reached.
uint64_t ConvertingRead(ScriptingObjectPtr object, const StoredObject& stored, const char* typeName, uint32_t flags = 0)
{
    MemoryStream stream;
    RawBytes raw{stored.bytes};
    stream.Write(raw);
    // The reader takes its input as cache blocks, so the stored bytes are written into a block
    // cache first. Writing is completed before the blocks and the length are taken from it, and
    // "memory" has to live until the read has ended.
    BlockMemoryCacheWriter memory(MemLabel::Serialization);
    StreamWriteTransfer writer;
    writer.GetCachedWriter().InitWrite(memory);
    writer.GetCachedWriter().Write(stored.bytes.data(), stored.bytes.size());
    writer.GetCachedWriter().CompleteWriting();
    MemoryCacherReadBlocks source(memory.GetCacheBlocks(), memory.GetFileLength(), memory.GetCacheSize());
    ConvertingReadTransfer transfer;
    transfer.SetupRead(stored.tree, source, 0, stored.bytes.size(), flags, MemLabel::Serialization);
    // The class name given here may differ from the type of the stored root: OldLayout data is
    // read into a NewLayout object this way. A result of 0 means the root wasn't entered; the
    // fields are then left untouched and there is no EndTransfer to match.
    if (transfer.BeginTransfer("Base", scripting_class_get_name(scripting_object_get_class(object)), nullptr, true) != 0)
    {
        // Must come after BeginTransfer and before the fields, because it sets the name under
        // which the renames of the top-level fields are looked up.
        transfer.SetCurrentTypeName(typeName);
        TransferScriptObject(transfer, object, scripting_object_get_class(object), nullptr);
        transfer.EndTransfer();
    }
    return transfer.EndRead();
}

// Builds the data for the upgrade test. Each value is picked so that a wrong conversion shows: a
// negative number among the 16-bit integers, strings in a nested class, and a colour with four
// bytes that aren't the same when reversed.
ScriptingObjectPtr OldLayoutObject()
{
    ScriptingObjectPtr old = NewObject("OldLayout");
    SetField<int32_t>(old, "speed", 3);
    SetField(old, "counts", ArrayOf<int16_t>("System", "Int16", {1, 2, 3, -4, 5}));
    ScriptingObjectPtr pack = NewObject("OldPack");
    // Built by hand because the elements are references and must go through the object element
    // setter, which ArrayOf doesn't use.
    ScriptingArrayPtr names = scripting_array_new(scripting_class_from_name(scripting_get_corlib(), "System", "String"), sizeof(void*), 2);
    SetScriptingArrayObjectElement(names, 0, Text("a"));
    SetScriptingArrayObjectElement(names, 1, Text("b"));
    SetField(pack, "names", names);
    SetField(old, "pack", pack);
    const uint8_t tint[4] = {255, 0, 128, 255};
    SetField(old, "tint", tint);
    SetField<uint8_t>(old, "flag", 1);
    return old;
}

class ScriptFieldConvertingReadTest : public ::testing::Test
{
protected:
    // Runs ahead of each test in the fixture, so the same registrations are made several times in
    // one process.
    void SetUp() override
    {
        RegisterDefaultTypeConverters();
        // The arguments are the class, the stored name and the current name. For a nested field
        // the class is the one being read into, NewPack, although the data was stored from an
        // OldPack.
        RegisterFieldRename("NewPack", "names", "m_Names");
        RegisterFieldRename("UpgradeProbe", "spd", "speed");
    }
};

TEST_F(ScriptFieldConvertingReadTest, AnOlderLayoutIsReadWithConvertersRenamesAndWhatIsNotStored)
{
    const StoredObject stored = Store(OldLayoutObject());
    for (const bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "big-endian data" : "little-endian data");
        StoredObject data = stored;
        if (swapped)
        {
            std::vector<uint8_t> bytes(data.bytes.begin(), data.bytes.end());
            // The swap follows the tree, since only the tree tells where each number starts and
            // how wide it is. It turns the same stored object into big-endian data, so both passes
            // must give equal results.
            ASSERT_TRUE(SwapObjectBytes(data.tree, bytes, true));
            data.bytes.assign(bytes.begin(), bytes.end());
        }
        // Constructed on purpose: "kept" and "added" aren't in the old data, and their expected
        // values can only come from the constructor.
        ScriptingObjectPtr read = NewObject("NewLayout", true);
        // The position may stop short of the end but must never pass it, as that would mean bytes
        // were read that don't belong to the object.
        EXPECT_LE(ConvertingRead(read, data, "NewLayout", swapped ? uint32_t{kTransferSwapEndianess} : 0u), data.bytes.size());
        EXPECT_EQ(GetField<float>(read, "speed"), 3.0f) << "int to float";
        // The -4 checks that widening keeps the sign: its 16 bits are 0xFFFC, which would become
        // 65532 if they were extended with zeros.
        EXPECT_EQ(ArrayValues<int32_t>(GetField<ScriptingArrayPtr>(read, "counts")), (std::vector<int32_t>{1, 2, 3, -4, 5}))
            << "five 16-bit integers one by one";
        ScriptingObjectPtr pack = GetField<ScriptingObjectPtr>(read, "pack");
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(StringValues(GetField<ScriptingArrayPtr>(pack, "m_Names")), (std::vector<std::string>{"a", "b"})) << "renamed in Pack";
        const auto tint = GetField<std::array<uint8_t, 4>>(read, "tint");
        EXPECT_EQ(tint, (std::array<uint8_t, 4>{255, 0, 128, 255})) << "the colour's bytes in their order";
        EXPECT_EQ(GetField<uint8_t>(read, "flag"), 1);
        ScriptingArrayPtr weights = GetField<ScriptingArrayPtr>(read, "weights");
        ASSERT_NE(weights, nullptr);
        EXPECT_EQ(GetScriptingArraySize(weights), 0u) << "a missing float array is empty";
        EXPECT_EQ(StringValues(GetField<ScriptingArrayPtr>(read, "kept")), std::vector<std::string>{"keep"})
            << "a missing string array is kept";
        EXPECT_EQ(GetField<int32_t>(read, "added"), 9);
    }
}

TEST_F(ScriptFieldConvertingReadTest, ATopLevelFieldStoredUnderAnOldNameOfTheScriptClassIsRead)
{
    ScriptingObjectPtr old = NewObject("SpeedStored");
    SetField<int32_t>(old, "spd", 41);
    const StoredObject stored = Store(old);
    ScriptingObjectPtr read = NewObject("UpgradeProbe");
    ConvertingRead(read, stored, "UpgradeProbe");
    EXPECT_EQ(GetField<int32_t>(read, "speed"), 41);

    // A fresh object is used so that the 41 from the first read can't be mistaken for a result of
    // this one.
    ScriptingObjectPtr other = NewObject("UpgradeProbe");
    ConvertingRead(other, stored, "SomeOtherScript");
    EXPECT_EQ(GetField<int32_t>(other, "speed"), 0) << "renames are keyed by the script class's name";
}

// A style's native record, through its handle field.
GUIStyleRecord& StyleRecordOf(ScriptingObjectPtr style)
{
    // The handle field holds the record's address as an integer. The style must have been
    // constructed or read before this is called, and the reference is dead once ReleaseStyle has
    // run.
    return *reinterpret_cast<GUIStyleRecord*>(GetField<intptr_t>(style, "m_NativePtr"));
}

// Calls the managed Cleanup method directly instead of waiting for the garbage collector to
// finalize the style. An ASSERT here leaves only this helper, not the test that called it.
void ReleaseStyle(ScriptingObjectPtr style)
{
    ScriptingMethodPtr cleanup =
        FindScriptingMethodInHierarchy(behaviour_testing::EngineClass("GUIStyle"), "Cleanup", kScriptingSearchInstanceOnly);
    ASSERT_TRUE(cleanup);
    ScriptingInvocation call(style, cleanup);
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    EXPECT_EQ(exception, nullptr);
}

// The rename from "customStyles" to "m_CustomStyles" isn't among the two that SetUp registers by
// name.
TEST_F(ScriptFieldConvertingReadTest, ASkinsCustomStylesStoredUnderTheirOldNameAreReadByTheStartUpRename)
{
    FakeIMGUI module;
    SetIIMGUI(&module);
    ScriptingObjectPtr style = scripting_object_new(behaviour_testing::EngineClass("GUIStyle"));
    // The constructor has to run first, because the next line writes through the native handle.
    RunDefaultConstructorLogged(style);
    StyleRecordOf(style).name = "Fancy";
    ScriptingArrayPtr styles = scripting_array_new(behaviour_testing::EngineClass("GUIStyle"), sizeof(void*), 1);
    SetScriptingArrayObjectElement(styles, 0, style);
    ScriptingObjectPtr old = NewObject("SkinStoredUnderOldNames");
    SetField(old, "customStyles", styles);
    const StoredObject stored = Store(old);

    // Not constructed, so m_CustomStyles is null before the read and the array found afterwards
    // must come from the stored data.
    ScriptingObjectPtr skin = scripting_object_new(behaviour_testing::EngineClass("GUISkin"));
    ConvertingRead(skin, stored, "GUISkin");
    // The module stays registered over both the storing and the reading, as both handle GUIStyle
    // fields, and is cleared before the first ASSERT.
    SetIIMGUI(nullptr);
    auto read = GetField<ScriptingArrayPtr>(skin, "m_CustomStyles");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(GetScriptingArraySize(read), 1u);
    ScriptingObjectPtr fancy = GetScriptingArrayObjectElement(read, 0);
    ASSERT_NE(fancy, nullptr);
    // A style is stored by value, so reading makes a new object with its own record. That is why
    // both styles are released at the end.
    EXPECT_NE(fancy, style);
    EXPECT_EQ(StyleRecordOf(fancy).name, "Fancy");
    ReleaseStyle(fancy);
    ReleaseStyle(style);
}

TEST_F(ScriptFieldConvertingReadTest, TheSameLayoutReadsBackEveryKind)
{
    GameObject* crate = CreateGameObjectWithName("Crate");
    ScriptingObjectPtr source = NewObject("AllKinds");
    SetField<uint8_t>(source, "flag", 1);
    SetField<int16_t>(source, "small", -7);
    SetField<uint16_t>(source, "letter", 'Q');
    // The value needs more than 32 bits and is negative, so a lost upper half or two halves in the
    // wrong order would show.
    SetField<int64_t>(source, "big", -(int64_t{1} << 40));
    SetField<double>(source, "precise", 0.375);
    SetField(source, "title", Text("hello"));
    // Sixteen different values, so a matrix with rows and columns exchanged can't pass.
    const float matrix[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    SetField(source, "matrix", matrix);
    const float box[6] = {1, 2, 3, 4, 5, 6};
    SetField(source, "box", box);
    SetField<uint32_t>(source, "mask", 0x8421u);
    SetField(source, "target", ScriptingWrapperFor(crate));
    SetField(source, "ints", ArrayOf<int32_t>("System", "Int32", {7, 8}));
    SetField(source, "octets", ArrayOf<uint8_t>("System", "Byte", {9, 8, 7}));
    const StoredObject stored = Store(source);
    for (const bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "big-endian data" : "little-endian data");
        StoredObject data = stored;
        if (swapped)
        {
            std::vector<uint8_t> bytes(data.bytes.begin(), data.bytes.end());
            ASSERT_TRUE(SwapObjectBytes(data.tree, bytes, true));
            data.bytes.assign(bytes.begin(), bytes.end());
        }
        ScriptingObjectPtr read = NewObject("AllKinds");
        ConvertingRead(read, data, "AllKinds", swapped ? uint32_t{kTransferSwapEndianess} : 0u);
        EXPECT_EQ(GetField<uint8_t>(read, "flag"), 1);
        EXPECT_EQ(GetField<int16_t>(read, "small"), -7);
        EXPECT_EQ(GetField<uint16_t>(read, "letter"), 'Q');
        EXPECT_EQ(GetField<int64_t>(read, "big"), -(int64_t{1} << 40));
        EXPECT_EQ(GetField<double>(read, "precise"), 0.375);
        EXPECT_STREQ(ScriptingStringToEngineString(GetField<ScriptingStringPtr>(read, "title")).c_str(), "hello");
        EXPECT_EQ((GetField<std::array<float, 16>>(read, "matrix")),
                  (std::array<float, 16>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
        EXPECT_EQ((GetField<std::array<float, 6>>(read, "box")), (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(GetField<uint32_t>(read, "mask"), 0x8421u);
        // The reference is stored as ids and must resolve to the very same wrapper, so the crate
        // has to stay alive through both passes and is destroyed only after the loop.
        EXPECT_EQ(GetField<ScriptingObjectPtr>(read, "target"), ScriptingWrapperFor(crate));
        EXPECT_EQ(ArrayValues<int32_t>(GetField<ScriptingArrayPtr>(read, "ints")), (std::vector<int32_t>{7, 8}));
        EXPECT_EQ(ArrayValues<uint8_t>(GetField<ScriptingArrayPtr>(read, "octets")), (std::vector<uint8_t>{9, 8, 7}));
        EXPECT_NE(GetField<ScriptingObjectPtr>(read, "hollow"), nullptr) << "a nested class is made before it is read";
    }
    DestroyObjectHighLevel(crate, true);
}

// 0x21 has bits 0 and 5 set. Read as version 1, bit 5 also switches on bits 16 to 31, giving 0x21
// | 0xFFFF0000 = 0xFFFF0021; read as version 2 the mask comes back unchanged.
TEST_F(ScriptFieldConvertingReadTest, AnOlderLayerMaskExtendsItsBitFiveToTheLayersAbove15)
{
    ScriptingObjectPtr source = NewObject("AllKinds");
    SetField<uint32_t>(source, "mask", 0x21u);
    StoredObject stored = Store(source);
    for (const uint16_t version : {uint16_t{2}, uint16_t{1}})
    {
        // Only the version in the tree is edited, the bytes stay as they were. Matching by name
        // alone is enough because AllKinds has a single node called "mask".
        for (uint32_t i = 0; i < stored.tree.GetNodeCount(); ++i)
        {
            if (std::strcmp(TypeTreeIterator(&stored.tree, i).Name(), "mask") == 0)
                stored.tree.GetNode(i).m_Version = version;
        }
        ScriptingObjectPtr read = NewObject("AllKinds");
        ConvertingRead(read, stored, "AllKinds");
        EXPECT_EQ(GetField<uint32_t>(read, "mask"), version == 1 ? 0xFFFF0021u : 0x21u) << version;
    }
}

// ---- Remap --------------------------------------------------------------------------

TEST(ScriptFieldRemapTest, ReferencesInFieldsArraysAndNestedValuesGoThroughTheFunctor)
{
    GameObject* first = CreateGameObjectWithName("First");
    GameObject* second = CreateGameObjectWithName("Second");
    GameObject* third = CreateGameObjectWithName("Third");
    const InstanceID a = first->GetInstanceID();
    const InstanceID b = second->GetInstanceID();
    const InstanceID c = third->GetInstanceID();

    struct Case
    {
        const char* name;
        bool apply;
        // With the apply flag: First becomes Third.
        ScriptingObjectPtr target;
        // The reference expected in the "where" of the "spot" struct.
        ScriptingObjectPtr firstTarget;
        // Whether the null array field "none" is an empty array after the visit.
        bool noneIsEmpty;
    };
    const Case cases[] = {
        {"applied", true, ScriptingWrapperFor(third), ScriptingWrapperFor(third), true},
        {"not applied", false, ScriptingWrapperFor(first), ScriptingWrapperFor(first), false},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        ScriptingObjectPtr object = NewObject("Remapped");
        SetField(object, "target", ScriptingWrapperFor(first));
        ScriptingArrayPtr targets = scripting_array_new(behaviour_testing::EngineClass("GameObject"), sizeof(void*), 2);
        SetScriptingArrayObjectElement(targets, 0, ScriptingWrapperFor(first));
        SetScriptingArrayObjectElement(targets, 1, ScriptingWrapperFor(second));
        SetField(object, "none", static_cast<ScriptingArrayPtr>(nullptr));
        // Repeats the layout of the managed struct Spot, an int followed by a reference, because
        // it is copied in and out of the object as raw bytes. A change to the fixture's Spot must
        // be made here too.
        struct SpotValue
        {
            int32_t x;
            ScriptingObjectPtr where;
        };
        SetField(object, "spot", SpotValue{4, ScriptingWrapperFor(first)});
        ScriptingObjectPtr holder = NewObject("Holder");
        SetField(holder, "inside", ScriptingWrapperFor(second));
        SetField(object, "holder", holder);

        MapFunctor functor;
        // Only First is mapped. Second isn't in the map and must come through unchanged, which
        // "inside" checks in both cases.
        functor.map = {{a, c}};
        PPtrRemapTransfer transfer;
        transfer.SetFlagsAndFunctor(0, &functor, testCase.apply);
        TransferScriptObject(transfer, object, TestClass("Remapped"), nullptr);

        EXPECT_EQ(GetField<ScriptingObjectPtr>(object, "target"), testCase.target);
        EXPECT_EQ(GetField<SpotValue>(object, "spot").where, testCase.firstTarget) << "a struct in place";
        EXPECT_EQ(GetField<ScriptingObjectPtr>(holder, "inside"), ScriptingWrapperFor(second));
        ScriptingArrayPtr none = GetField<ScriptingArrayPtr>(object, "none");
        EXPECT_EQ(none != nullptr, testCase.noneIsEmpty) << "a null array is made empty only with apply";
        if (none != nullptr)
        {
            EXPECT_EQ(GetScriptingArraySize(none), 0u);
        }
        // The functor records the ids it is given, not those it returns. The list is therefore the
        // same with and without the apply flag, and First appears twice because each field is
        // visited on its own.
        std::vector<InstanceID> seen;
        for (const auto& [id, meta] : functor.seen)
        {
            seen.push_back(id);
            EXPECT_EQ(meta, 0u);
        }
        EXPECT_EQ(seen, (std::vector<InstanceID>{a, a, b})) << "target, spot.where, holder.inside (the list is null, no spots)";
    }
    DestroyObjectHighLevel(first, true);
    DestroyObjectHighLevel(second, true);
    DestroyObjectHighLevel(third, true);
}

TEST(ScriptFieldRemapTest, TheIdentityWithoutApplyStillReassignsSoADetachedWrapperBecomesNull)
{
    ScriptingObjectPtr object = NewObject("Remapped");
    // Made without a native object behind it, so there is no instance id to pass on.
    ScriptingObjectPtr detached = scripting_object_new(behaviour_testing::EngineClass("GameObject"));
    SetField(object, "target", detached);
    // An empty map returns each id as it came. Nothing is changed by the mapping itself, so the
    // effects seen below come from the transfer alone.
    MapFunctor identity;
    PPtrRemapTransfer transfer;
    transfer.SetFlagsAndFunctor(0, &identity, false);
    TransferScriptObject(transfer, object, TestClass("Remapped"), nullptr);
    // Needed before front(), which is undefined on an empty list.
    ASSERT_FALSE(identity.seen.empty());
    EXPECT_EQ(identity.seen.front().first, 0) << "a detached wrapper passes 0";
    EXPECT_EQ(GetField<ScriptingObjectPtr>(object, "target"), nullptr);
    // A visit that stores nothing makes nothing (the unused-asset walk runs
    // with the world stopped); one that applies fills the null nested field.
    EXPECT_EQ(GetField<ScriptingObjectPtr>(object, "holder"), nullptr);
    EXPECT_EQ(GetField<ScriptingArrayPtr>(object, "spots"), nullptr);
    // A second visit to the same object, this time with the apply flag. The fields checked as null
    // just above must now be filled, so the order of the two visits matters.
    PPtrRemapTransfer applying;
    applying.SetFlagsAndFunctor(0, &identity, true);
    TransferScriptObject(applying, object, TestClass("Remapped"), nullptr);
    EXPECT_NE(GetField<ScriptingObjectPtr>(object, "holder"), nullptr);
    EXPECT_NE(GetField<ScriptingArrayPtr>(object, "spots"), nullptr);
}

TEST(ScriptFieldRemapTest, OnlyFieldsThatCanHoldReferencesGetCommands)
{
    ScriptTransferBuildState state;
    ScriptTransferCache* cache = BuildScriptTransferCommands(TestClass("NumbersOnly"), state);
    // A reference into the cache, so it must not be used after the commands are freed at the end.
    const ScriptFieldCommandList& remap = *ScriptTransferCache::FindCommands(*cache, kScriptTransferRemapPPtrs);
    ASSERT_EQ(remap.size(), 2u) << "the Holder array and its nested reference; the number, the string and Holder's count have none";
    EXPECT_STREQ(remap[0].fieldName, "unused");
    // The list is flat, with a parent directly ahead of its children: "unused" counts one child,
    // and that child is the "inside" entry after it.
    EXPECT_EQ(remap[0].childCount, 1);
    EXPECT_STREQ(remap[1].fieldName, "inside");
    FreeScriptTransferCommands(cache);
}

// ---- Swapped read -----------------------------------------------------------------

TEST(ScriptFieldSwappedReadTest, ThreeFieldsInHandWrittenBigEndianBytes)
{
    // The explicit lengths are needed because a zero byte would otherwise end the literal. The
    // parts are 4 for the number, 4 for the string length, 5 letters, 3 padding bytes and 4 colour
    // bytes, 20 in all.
    const std::string bytes = std::string("\x01\x02\x03\x04", 4) + std::string("\x00\x00\x00\x05", 4) + "hello" + std::string(3, '\0') +
                              std::string("\x11\x22\x33\x44", 4);
    BlockMemoryCacheWriter memory(MemLabel::Serialization);
    StreamWriteTransfer writer;
    writer.GetCachedWriter().InitWrite(memory);
    writer.GetCachedWriter().Write(bytes.data(), bytes.size());
    writer.GetCachedWriter().CompleteWriting();
    // Built once and shared by both passes, so the second one runs with a cache that a swapped
    // read has already used. The reader and the object are new in each pass.
    MonoScriptCache* cache = BuildMonoScriptCache(TestClass("ThreeFields"), nullptr, 0);
    for (int pass = 0; pass < 2; ++pass)
    {
        MemoryCacherReadBlocks source(memory.GetCacheBlocks(), memory.GetFileLength(), memory.GetCacheSize());
        StreamReadSwappedTransfer transfer;
        transfer.GetCachedReader().InitRead(source, 0, bytes.size());
        ScriptingObjectPtr object = NewObject("ThreeFields");
        TransferScriptObject(transfer, object, TestClass("ThreeFields"), cache);
        EXPECT_EQ(transfer.GetCachedReader().End(), bytes.size()) << "a 5-byte string then 3 padding bytes";
        // The most significant byte comes first in the data. Without swapping, a little-endian
        // machine would read 0x04030201.
        EXPECT_EQ(GetField<int32_t>(object, "number"), 0x01020304);
        EXPECT_STREQ(ScriptingStringToEngineString(GetField<ScriptingStringPtr>(object, "title")).c_str(), "hello");
        EXPECT_EQ((GetField<std::array<uint8_t, 4>>(object, "tint")), (std::array<uint8_t, 4>{0x11, 0x22, 0x33, 0x44}))
            << "the colour's bytes are not swapped";
    }
    ScriptTransferBuildState state;
    // Asked after two swapped reads with this cache, when an entry would exist if they had left
    // one. The cache is released only afterwards, since this query still needs it.
    EXPECT_EQ(MonoScriptCache::FindSerializedField(cache, kScriptTransferStreamReadSwapped, state), nullptr) << "never cached";
    ReleaseMonoScriptCache(*cache);
}
} // namespace
