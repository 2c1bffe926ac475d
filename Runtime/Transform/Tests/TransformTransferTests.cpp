/*
 * Checks how a Transform passes through the serializer: the exact bytes written, the links read
 * back, the type tree, the remapping of identifiers, and a read of data stored with fewer fields.
 * The tests get their objects from the fixture's TestObjects and run them through MemoryStream,
 * GenerateTypeTree or Remap. Expected bytes are put together by hand from the small helpers, so a
 * changed field order or width shows up as a mismatch. Links that a test sets by hand on bare
 * transforms are taken away again before it ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/ObjectModelTestEnvironment.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
// The comma expression gives the call a value to initialise a constant with, so the environment is
// installed during static initialisation, before gtest runs a test.
const bool s_TransformTransferEnvironment = (InstallObjectModelTestEnvironment(), true);

class TransformTransfer : public ::testing::Test
{
protected:
    // Such a transform has no game object; the remapping test counts on that when it expects 0 as
    // the first identifier seen.
    Transform& Loose() { return static_cast<Transform&>(objects.MakeObject(Transform::GetClassRecordStatic())); }

    // Members are destroyed in reverse order, so the scene roots outlive the objects that may
    // still be listed in them.
    FakeSceneRoots scenes;
    TestObjects objects;
};

// Four bytes a value in the machine's own byte order, so the ten floats of a transform give 40
// bytes.
std::string FloatBytes(std::initializer_list<float> values)
{
    std::string bytes;
    for (float value : values)
        bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
    return bytes;
}

std::string IntBytes(int32_t value, int count = 1)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
    return bytes;
}

// Stored data of a transform that had only a position.
struct OldTransform
{
    // The same type name as the live class, so the two trees differ in their fields and not in
    // their root.
    static const char* GetTypeString() { return "Transform"; }
    StoredVector3f m_LocalPosition{Vector3f(3, 2, 1)};
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { KORVA_TRANSFER(m_LocalPosition); }
};

// A stored reference without file identifiers: the identifier, then path 0.
std::string Reference(int32_t instanceID)
{
    // Twelve bytes in all, matching the int m_FileID and the SInt64 m_PathID that the type tree
    // test lists.
    return IntBytes(instanceID) + std::string(8, '\0');
}
} // namespace

TEST_F(TransformTransfer, WritingStoresTheLiveValuesAndTheLinks)
{
    GameObject& parentObject = objects.MakeGameObject("parent");
    GameObject& childObject = objects.MakeChild(parentObject, "child");
    Transform& parent = *parentObject.QueryTransform();
    Transform& child = *childObject.QueryTransform();
    child.SetLocalPosition({1, 2, 3});
    child.SetLocalScale({4, 5, 6});

    MemoryStream stream;
    stream.Write(child);
    const Quaternionf& q = child.GetLocalRotation();
    // Game object, rotation, position, scale, child count and father, in that order: 12 + 40 + 4 +
    // 12 = 68 bytes.
    const std::string expected = Reference(childObject.GetInstanceID()) + FloatBytes({q.x, q.y, q.z, q.w, 1, 2, 3, 4, 5, 6}) + IntBytes(0) +
                                 Reference(parent.GetInstanceID());
    EXPECT_EQ(stream.Bytes(), expected);

    MemoryStream withoutLinks;
    // The flag drops the child list and the father along with the game object, which leaves 40
    // bytes.
    withoutLinks.Write(child, kTransferSkipGameObjectReference);
    EXPECT_EQ(withoutLinks.Bytes(), FloatBytes({q.x, q.y, q.z, q.w, 1, 2, 3, 4, 5, 6})) << "only the ten floats";

    // Read back into a fresh transform: the serialized copies and the links.
    MemoryStream parentStream;
    // The parent is used here because it has a child, so the read also covers a list that is not
    // empty.
    parentStream.Write(parent);
    Transform& copy = Loose();
    EXPECT_EQ(parentStream.Read(copy), parentStream.Bytes().size());
    EXPECT_EQ(copy.GetGameObjectPtr(), &parentObject);
    ASSERT_EQ(copy.GetChildrenCount(), 1u);
    EXPECT_EQ(&copy.GetChild(0), &child);
    EXPECT_EQ(copy.GetParent(), nullptr);
    EXPECT_EQ(copy.GetSerializedLocalScale(), Vector3f(1, 1, 1));
    // The copy now names a game object and a child that belong to the parent, so it lets go of
    // both before the fixture destroys the objects.
    copy.GetChildrenInternal().clear();
    copy.SetGameObjectInternal(nullptr);
}

TEST_F(TransformTransfer, AReferenceToAGoneObjectReadsAsNull)
{
    Transform& child = Loose();
    Transform& father = Loose();
    Transform& writer = Loose();
    // Both links are set on one side only; the child and the father know nothing of the writer.
    writer.GetChildrenInternal().push_back(&child);
    writer.SetParentInternal(&father);
    MemoryStream stream;
    stream.Write(writer);
    writer.GetChildrenInternal().clear();
    writer.SetParentInternal(nullptr);
    DestroySingleObject(&father);

    Transform& read = Loose();
    // Starts with a father that is not null, so the null found below can only come from the read.
    read.SetParentInternal(&child);
    stream.Read(read);
    EXPECT_EQ(read.GetParent(), nullptr);
    ASSERT_EQ(read.GetChildrenCount(), 1u);
    EXPECT_EQ(&read.GetChild(0), &child);
    read.GetChildrenInternal().clear();
}

TEST_F(TransformTransfer, TheTypeTreeNamesEveryField)
{
    Transform& transform = Loose();
    TypeTree tree;
    GenerateTypeTree(transform, tree, 0);
    struct Node
    {
        int level;
        const char* type;
        const char* name;
        uint32_t metaFlags;
    };
    const uint32_t H = kMetaFlagHidden;
    // The game object and the child list carry both flags down to their innermost nodes, while
    // m_Father carries the hidden flag alone.
    const uint32_t HH = kMetaFlagHidden | kMetaFlagHierarchyReference;
    const Node expected[] = {
        {0, "Transform", "Base", 0},
        {1, "PPtr<GameObject>", "m_GameObject", HH},
        {2, "int", "m_FileID", HH},
        {2, "SInt64", "m_PathID", HH},
        {1, "Quaternionf", "m_LocalRotation", 0},
        {2, "float", "x", 0},
        {2, "float", "y", 0},
        {2, "float", "z", 0},
        {2, "float", "w", 0},
        {1, "Vector3f", "m_LocalPosition", 0},
        {2, "float", "x", 0},
        {2, "float", "y", 0},
        {2, "float", "z", 0},
        {1, "Vector3f", "m_LocalScale", 0},
        {2, "float", "x", 0},
        {2, "float", "y", 0},
        {2, "float", "z", 0},
        {1, "vector", "m_Children", HH},
        {2, "Array", "Array", HH},
        {3, "int", "size", HH},
        {3, "PPtr<Transform>", "data", HH},
        {4, "int", "m_FileID", HH},
        {4, "SInt64", "m_PathID", HH},
        {1, "PPtr<Transform>", "m_Father", H},
        {2, "int", "m_FileID", H},
        {2, "SInt64", "m_PathID", H},
    };
    // Must stop the test on a mismatch, because the loop below indexes the expected array by the
    // tree's own count.
    ASSERT_EQ(tree.GetNodeCount(), std::size(expected));
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        EXPECT_EQ(node.GetNode().m_Level, expected[i].level) << "node " << i;
        EXPECT_STREQ(node.Type(), expected[i].type) << "node " << i;
        EXPECT_STREQ(node.Name(), expected[i].name) << "node " << i;
        EXPECT_EQ(node.GetNode().m_MetaFlag & ~(kMetaFlagAlignAfter | kMetaFlagAnyChildAligns), expected[i].metaFlags) << "node " << i;
    }
}

TEST_F(TransformTransfer, RemappingVisitsChildrenThenFatherAndRebindsThem)
{
    Transform& transform = Loose();
    Transform& child = Loose();
    Transform& father = Loose();
    Transform& replacement = Loose();
    transform.GetChildrenInternal().push_back(&child);
    transform.SetParentInternal(&father);

    MapFunctor functor;
    // The father is mapped to another live transform and the child to 0, the null identifier.
    functor.map = {{father.GetInstanceID(), replacement.GetInstanceID()}, {child.GetInstanceID(), 0}};
    Remap(transform, functor);
    const std::vector<std::pair<int32_t, uint32_t>> seen = {
        {0, kMetaFlagHidden | kMetaFlagHierarchyReference},
        {child.GetInstanceID(), kMetaFlagHidden | kMetaFlagHierarchyReference},
        {father.GetInstanceID(), kMetaFlagHidden},
    };
    EXPECT_EQ(functor.seen, seen);
    EXPECT_EQ(transform.GetParent(), &replacement);
    ASSERT_EQ(transform.GetChildrenCount(), 1u);
    // A child mapped to 0 stays in the list as a null entry; the list does not shrink.
    EXPECT_EQ(transform.GetChildrenInternal()[0], nullptr);
    transform.GetChildrenInternal().clear();
    transform.SetParentInternal(nullptr);
}

TEST_F(TransformTransfer, AConvertingReadKeepsWhatTheStoredTreeLacks)
{
    OldTransform old;
    TypeTree tree;
    GenerateTypeTree(old, tree, 0);
    MemoryStream stream;
    stream.Write(old);

    Transform& read = Loose();
    // None of these values is a default, so a field that was reset instead of kept would be
    // noticed. The rotation has unit length: 0.36 + 0.64 = 1.
    read.SetSerializedLocalTRS({9, 9, 9}, Quaternionf(0, 0.6f, 0, 0.8f), {2, 2, 2});
    stream.ConvertingRead(read, tree);
    EXPECT_EQ(read.GetSerializedLocalPosition(), Vector3f(3, 2, 1));
    EXPECT_EQ(read.GetSerializedLocalRotation(), Quaternionf(0, 0.6f, 0, 0.8f));
    EXPECT_EQ(read.GetSerializedLocalScale(), Vector3f(2, 2, 2));
}
