#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/Tests/Common/SerializeTestClasses.h"
#include "Runtime/Serialize/Tests/Common/SerializeTestSupport.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
const bool s_TransferEnvironment = (InstallSerializeTestEnvironment(), true);

struct ExpectedNode
{
    int level;
    const char* type;
    const char* name;
    int32_t byteSize;
    int isArray;
    int32_t index;
    uint32_t metaFlags;
};

bool ByInstanceID(const PPtr<Object>& a, const PPtr<Object>& b)
{
    return a.GetInstanceID() < b.GetInstanceID();
}

struct BoolInt
{
    static const char* GetTypeString() { return "BoolInt"; }
    bool align = false;
    bool flag = true;
    int32_t value = 0x11223344;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(flag);
        if (align)
            transfer.Align();
        KORVA_TRANSFER(value);
    }
};

struct Flagged
{
    static const char* GetTypeString() { return "Flagged"; }
    int32_t a = 0, b = 0, c = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        KORVA_TRANSFER(a);
        KORVA_TRANSFER_WITH_FLAGS(b, kMetaFlagNoIndex);
        KORVA_TRANSFER(c);
    }
};

struct Holder
{
    static const char* GetTypeString() { return "Holder"; }
    int32_t plain = 5;
    PPtr<Object> one{PPtr<Object>(2)};
    std::vector<PPtr<Object>> many{PPtr<Object>(4), PPtr<Object>(6)};
    std::map<PPtr<Object>, int32_t, bool (*)(const PPtr<Object>&, const PPtr<Object>&)> keyed{&ByInstanceID};
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(plain);
        KORVA_TRANSFER_WITH_FLAGS(one, kMetaFlagHierarchyReference | kMetaFlagHidden);
        KORVA_TRANSFER(many);
        KORVA_TRANSFER(keyed);
    }
};

void ExpectTree(const TypeTree& tree, const std::vector<ExpectedNode>& expected)
{
    ASSERT_EQ(tree.GetNodeCount(), expected.size());
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        const ExpectedNode& e = expected[i];
        EXPECT_EQ(node.GetNode().m_Level, e.level) << "node " << i;
        EXPECT_STREQ(node.Type(), e.type) << "node " << i;
        EXPECT_STREQ(node.Name(), e.name) << "node " << i;
        EXPECT_EQ(node.GetNode().m_ByteSize, e.byteSize) << "node " << i << " " << e.name;
        EXPECT_EQ(node.GetNode().m_IsArray, e.isArray) << "node " << i;
        EXPECT_EQ(node.GetNode().m_Index, e.index) << "node " << i;
        EXPECT_EQ(node.GetNode().m_MetaFlag, e.metaFlags) << "node " << i << " " << e.name;
        EXPECT_EQ(node.GetNode().m_Version, 1) << "node " << i;
    }
}

TEST(StreamTransfer, TestObjectRoundTripsThroughMemory)
{
    TestObject written = TestObject::Filled();
    BlockMemoryCacheWriter memory(MemLabel::Serialization);
    StreamWriteTransfer writer;
    writer.GetCachedWriter().InitWrite(memory);
    written.Transfer(writer);
    ASSERT_TRUE(writer.GetCachedWriter().CompleteWriting());
    ASSERT_GT(memory.GetBlockCount(), 1u) << "the object spans several blocks";

    MemoryCacherReadBlocks source(memory.GetCacheBlocks(), memory.GetFileLength(), memory.GetCacheSize());
    TestObject read;
    EXPECT_EQ(StreamRead<StreamReadTransfer>(read, source, 0, memory.GetFileLength()), memory.GetFileLength());
    EXPECT_TRUE(read == written);
}

TEST(StreamTransfer, StoredForms)
{
    BoolInt packed;
    BoolInt aligned;
    aligned.align = true;
    EXPECT_EQ(WriteBytes(packed), std::string("\x01\x44\x33\x22\x11", 5));
    EXPECT_EQ(WriteBytes(aligned), std::string("\x01\0\0\0\x44\x33\x22\x11", 8));

    EngineString five("abcde");
    EngineString empty;
    EXPECT_EQ(WriteBytes(five), std::string("\x05\0\0\0abcde\0\0\0", 12));
    EXPECT_EQ(WriteBytes(empty), std::string(4, '\0'));

    PPtr<Object> none;
    PPtr<Object> some(1234);
    EXPECT_EQ(WriteBytes(none), std::string(12, '\0'));
    EXPECT_EQ(WriteBytes(some), std::string("\xD2\x04\0\0\0\0\0\0\0\0\0\0", 12)) << "the identifier itself, path 0";
    PPtr<Object> back(99);
    BytesSource source(WriteBytes(some));
    StreamRead<StreamReadTransfer>(back, source.Get(), 0, source.Size());
    EXPECT_EQ(back.GetInstanceID(), 1234);

    std::map<int32_t, EngineString> map = {{2, "b"}, {1, "a"}};
    EXPECT_EQ(WriteBytes(map), std::string("\x02\0\0\0\x01\0\0\0\x01\0\0\0a\0\0\0\x02\0\0\0\x01\0\0\0b\0\0\0", 28));
}

TEST(StreamTransfer, EmptyTypelessBlockStoresOnlyItsCount)
{
    TestObject object;
    std::string bytes = WriteBytes(object);
    BytesSource source(bytes);
    TestObject read = TestObject::Filled();
    read.m_Blob.clear();
    EXPECT_EQ(StreamRead<StreamReadTransfer>(read, source.Get(), 0, source.Size()), bytes.size());
    EXPECT_TRUE(read == object);
}

// References written with file identifiers go through the persistent manager.
class FakePersistentManager : public IPersistentManager
{
public:
    void InstanceIDToLocalFileIdentifier(int32_t instanceID, FileIDAndPathID& out) override
    {
        out.fileID = instanceID == 0 ? 0 : 3;
        out.pathID = instanceID == 0 ? 0 : int64_t(instanceID) * 0x100000001ll;
    }
    void ResolveLocalIDInLoadingFile(const FileIDAndPathID& reference, int32_t& out) override
    {
        out = reference.fileID == 0 && reference.pathID == 0 ? 0 : static_cast<int32_t>(reference.pathID >> 32) + reference.fileID;
    }
};

TEST(StreamTransfer, FileIdentifiersGoThroughThePersistentManager)
{
    FakePersistentManager manager;
    SetIPersistentManager(&manager);
    std::vector<PPtr<Object>> references = {PPtr<Object>(0), PPtr<Object>(40)};
    const std::string bytes = WriteBytes(references, kTransferFileIdentifiers);
    std::string expected("\x02\0\0\0", 4);
    expected += std::string(12, '\0');
    expected += std::string("\x03\0\0\0\x28\0\0\0\x28\0\0\0", 12);
    EXPECT_EQ(bytes, expected);

    BytesSource source(bytes);
    std::vector<PPtr<Object>> read;
    StreamRead<StreamReadTransfer>(read, source.Get(), 0, source.Size(), kTransferFileIdentifiers);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].GetInstanceID(), 0);
    EXPECT_EQ(read[1].GetInstanceID(), 43);
    SetIPersistentManager(nullptr);
}

// Values of every width, stored big-endian by hand.
struct Swappable
{
    static const char* GetTypeString() { return "Swappable"; }
    int16_t a = 0;
    int32_t b = 0;
    int64_t c = 0;
    float d = 0;
    double e = 0;
    PPtr<Object> p;
    GUID g;
    std::vector<uint16_t> v;
    EngineString s;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(a);
        transfer.Align();
        KORVA_TRANSFER(b);
        KORVA_TRANSFER(c);
        KORVA_TRANSFER(d);
        KORVA_TRANSFER(e);
        KORVA_TRANSFER(p);
        KORVA_TRANSFER(g);
        KORVA_TRANSFER(v);
        transfer.Align();
        KORVA_TRANSFER(s);
    }
};

class BigEndian
{
public:
    template <class T> BigEndian& operator<<(T value)
    {
        uint8_t bytes[sizeof(T)];
        memcpy(bytes, &value, sizeof(T));
        for (size_t i = sizeof(T); i > 0; --i)
            m_Bytes += static_cast<char>(bytes[i - 1]);
        return *this;
    }
    BigEndian& Raw(const std::string& bytes)
    {
        m_Bytes += bytes;
        return *this;
    }
    const std::string& Bytes() const { return m_Bytes; }

private:
    std::string m_Bytes;
};

std::string SwappableBigEndianBytes()
{
    BigEndian data;
    data << int16_t(-2) << int16_t(0) << int32_t(0x01020304) << int64_t(0x1122334455667788ll) << 1.5f << -0.25;
    data << int32_t(777) << int64_t(0); // the reference: identifier, path 0
    data << uint32_t(1) << uint32_t(2) << uint32_t(3) << uint32_t(0xDEADBEEF);
    data << int32_t(3) << uint16_t(1) << uint16_t(0x0203) << uint16_t(0xFFFE) << uint16_t(0);
    data << int32_t(3);
    data.Raw(std::string("xyz\0", 4));
    return data.Bytes();
}

void ExpectSwappableValues(const Swappable& read)
{
    EXPECT_EQ(read.a, -2);
    EXPECT_EQ(read.b, 0x01020304);
    EXPECT_EQ(read.c, 0x1122334455667788ll);
    EXPECT_EQ(read.d, 1.5f);
    EXPECT_EQ(read.e, -0.25);
    EXPECT_EQ(read.p.GetInstanceID(), 777);
    EXPECT_EQ(read.g.data[0], 1u);
    EXPECT_EQ(read.g.data[3], 0xDEADBEEFu);
    EXPECT_EQ(read.v, (std::vector<uint16_t>{1, 0x0203, 0xFFFE}));
    EXPECT_EQ(read.s, "xyz");
}

TEST(StreamTransfer, OtherByteOrderReadsSwapped)
{
    const std::string bytes = SwappableBigEndianBytes();
    BytesSource source(bytes, 16);
    Swappable read;
    EXPECT_EQ(StreamRead<StreamReadSwappedTransfer>(read, source.Get(), 0, source.Size()), bytes.size());
    ExpectSwappableValues(read);

    // The converting read swaps under the transfer flag.
    Swappable layout;
    TypeTree tree;
    GenerateTypeTree(layout, tree, 0);
    Swappable converted;
    ConvertingRead(converted, tree, source.Get(), 0, source.Size(), kTransferSwapEndianess);
    ExpectSwappableValues(converted);
}

TEST(TypeTreeBuild, TestObjectNodeByNode)
{
    TestObject object;
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    const uint32_t A = kMetaFlagAlignAfter;
    const uint32_t C = kMetaFlagAnyChildAligns;
    const uint32_t H = kMetaFlagHidden;
    ExpectTree(tree, {
                         {0, "TestObject", "Base", -1, 0, 0, C},
                         {1, "bool", "m_Enabled", 1, 0, 1, A},
                         {1, "int", "m_Count", 4, 0, 2, 0},
                         {1, "string", "m_Name", -1, 0, 3, C},
                         {2, "Array", "Array", -1, 1, 4, H | A},
                         {3, "int", "size", 4, 0, 5, H},
                         {3, "char", "data", 1, 0, 6, H},
                         {1, "vector", "m_Values", -1, 0, 7, 0},
                         {2, "Array", "Array", -1, 1, 8, 0},
                         {3, "int", "size", 4, 0, 9, 0},
                         {3, "float", "data", 4, 0, 10, 0},
                         {1, "PPtr<Object>", "m_Target", 12, 0, 11, 0},
                         {2, "int", "m_FileID", 4, 0, 12, H},
                         {2, "SInt64", "m_PathID", 8, 0, 13, H},
                         {1, "GUID", "m_Guid", 16, 0, 14, 0},
                         {2, "unsigned int", "data[0]", 4, 0, 15, 0},
                         {2, "unsigned int", "data[1]", 4, 0, 16, 0},
                         {2, "unsigned int", "data[2]", 4, 0, 17, 0},
                         {2, "unsigned int", "data[3]", 4, 0, 18, 0},
                         {1, "TypelessData", "m_Blob", -1, 1, 19, A},
                         {2, "int", "size", 4, 0, 20, 0},
                         {2, "UInt8", "data", 1, 0, 21, 0},
                         {1, "NestedPart", "m_Nested", -1, 0, 22, C},
                         {2, "SInt16", "m_Small", 2, 0, 23, A},
                         {2, "double", "m_Ratio", 8, 0, 24, 0},
                         {2, "vector", "m_Tags", -1, 0, 25, C},
                         {3, "Array", "Array", -1, 1, 26, C},
                         {4, "int", "size", 4, 0, 27, 0},
                         {4, "string", "data", -1, 0, 28, C},
                         {5, "Array", "Array", -1, 1, 29, H | A},
                         {6, "int", "size", 4, 0, 30, H},
                         {6, "char", "data", 1, 0, 31, H},
                     });

    // Fields inside the object know their offsets; array helpers do not.
    auto offset = [&object](const void* field)
    { return int32_t(static_cast<const char*>(field) - reinterpret_cast<const char*>(&object)); };
    struct Case
    {
        uint32_t node;
        int32_t offset;
    };
    const Case offsets[] = {
        {0, -1},
        {1, offset(&object.m_Enabled)},
        {2, offset(&object.m_Count)},
        {3, offset(&object.m_Name)},
        {4, -1},
        {11, offset(&object.m_Target)},
        {15, offset(&object.m_Guid.data[0])},
        {18, offset(&object.m_Guid.data[3])},
        {23, offset(&object.m_Nested.m_Small)},
        {28, -1},
    };
    for (const Case& c : offsets)
        EXPECT_EQ(TypeTreeIterator(&tree, c.node).GetDataOffset(), c.offset) << c.node;
}

TEST(TypeTreeBuild, ExcludedIndicesAndVersions)
{
    Flagged flagged;
    for (uint32_t flags : {0u, uint32_t(kTransferNoIndexForFlaggedNodes)})
    {
        TypeTree tree;
        GenerateTypeTree(flagged, tree, flags);
        const bool excluded = flags != 0;
        EXPECT_EQ(tree.GetNode(0).m_Version, 3);
        EXPECT_EQ(tree.GetNode(0).m_ByteSize, 12);
        EXPECT_EQ(tree.GetNode(1).m_Index, 1);
        EXPECT_EQ(tree.GetNode(2).m_Index, excluded ? -1 : 2);
        EXPECT_EQ(tree.GetNode(3).m_Index, excluded ? 2 : 3) << "no gap in the numbering";
    }
}

TEST(TypeTree, InterningAndEquality)
{
    TypeTree tree;
    EXPECT_EQ(tree.InternString("m_Script"), 490u | kCommonStringOffsetBit);
    EXPECT_EQ(tree.InternString("AABB"), 0u | kCommonStringOffsetBit);
    EXPECT_EQ(tree.InternString("Gradient"), 1042u | kCommonStringOffsetBit);
    const uint32_t own = tree.InternString("m_NotCommon");
    EXPECT_EQ(tree.InternString("m_NotCommon"), own);
    EXPECT_EQ(tree.InternString("m_Other"), own + strlen("m_NotCommon") + 1);
    EXPECT_EQ(tree.GetStringBuffer().size(), strlen("m_NotCommon") + strlen("m_Other") + 2) << "each name once";
    EXPECT_STREQ(tree.GetString(own), "m_NotCommon");
    EXPECT_STREQ(tree.GetString(kCommonStringOffsetBit | 5000), "");

    TestObject object;
    TypeTree a;
    TypeTree b;
    GenerateTypeTree(object, a, 0);
    GenerateTypeTree(object, b, 0);
    EXPECT_TRUE(TypeTree::EqualNodes(a.Root(), b.Root()));
    b.GetNode(5).m_Index = 99;
    b.GetNode(6).m_MetaFlag |= 0x40;
    EXPECT_TRUE(TypeTree::EqualNodes(a.Root(), b.Root())) << "indices and other flags do not count";
    b.GetNode(2).m_MetaFlag |= kMetaFlagAlignAfter;
    EXPECT_FALSE(TypeTree::EqualNodes(a.Root(), b.Root()));
    TypeTree copy(a);
    TypeTree& alias = copy; // self-assignment must keep the tree
    copy = alias;
    EXPECT_TRUE(TypeTree::EqualNodes(a.Root(), copy.Root()));
    copy.GetNode(10).m_ByteSize = 8;
    EXPECT_FALSE(TypeTree::EqualNodes(a.Root(), copy.Root()));

    // Iterators walk the flat array by level.
    const TypeTreeIterator name(&a, 3);
    EXPECT_STREQ(name.Children().Name(), "Array");
    EXPECT_STREQ(name.Next().Name(), "m_Values");
    EXPECT_STREQ(name.Children().Children().Next().Name(), "data");
    EXPECT_TRUE(name.Children().Next().IsNull());
    EXPECT_EQ(name.Children().Children().Father().GetIndex(), 4u);
    EXPECT_STREQ(a.Root().Children().Last().Name(), "m_Nested");
    EXPECT_TRUE(a.Root().Father().IsNull());
}

TEST(TypeTree, CompactFormRoundTripsInBothByteOrders)
{
    TestObject object;
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    tree.InternString("m_ExtraOwnName");
    dynamic_array<uint8_t> blob;
    tree.WriteBlob(blob);

    TypeTree read;
    const uint8_t* cursor = blob.data();
    ASSERT_TRUE(read.ReadBlob(cursor, blob.data() + blob.size(), false));
    EXPECT_EQ(cursor, blob.data() + blob.size());
    EXPECT_TRUE(TypeTree::EqualNodes(tree.Root(), read.Root()));

    // The same tree written big-endian.
    dynamic_array<uint8_t> swapped(blob);
    auto swap32 = [&](size_t at)
    {
        uint32_t v;
        memcpy(&v, &swapped[at], 4);
        v = __builtin_bswap32(v);
        memcpy(&swapped[at], &v, 4);
    };
    swap32(0);
    swap32(4);
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const size_t node = 8 + size_t(i) * 24;
        std::swap(swapped[node], swapped[node + 1]);
        for (size_t field = 4; field < 24; field += 4)
            swap32(node + field);
    }
    TypeTree fromBigEndian;
    cursor = swapped.data();
    ASSERT_TRUE(fromBigEndian.ReadBlob(cursor, swapped.data() + swapped.size(), true));
    EXPECT_TRUE(TypeTree::EqualNodes(tree.Root(), fromBigEndian.Root()));
    EXPECT_EQ(fromBigEndian.GetNode(7).m_Index, 7);
}

// A legacy node: type, name, byte size, [4 ignored], [index], array flag, version, [meta], child count.
struct LegacyWriter
{
    std::string bytes;
    int32_t version;
    void Node(const char* type, const char* name, int32_t size, int32_t index, int32_t isArray, int32_t meta, int32_t children)
    {
        bytes += type;
        bytes += '\0';
        bytes += name;
        bytes += '\0';
        Int(size);
        if (version == 2)
            Int(0);
        if (version != 3)
            Int(index);
        Int(isArray);
        Int(1);
        if (version != 3)
            Int(meta);
        Int(children);
    }
    void Int(int32_t value) { bytes.append(reinterpret_cast<const char*>(&value), 4); }
};

TEST(TypeTree, LegacyForms)
{
    for (int32_t version : {2, 3, 9})
    {
        LegacyWriter writer{"", version};
        writer.Node("Thing", "Base", 8, 0, 0, 0, 2);
        writer.Node("SInt32", "m_A", 4, 1, 0, 0x4000, 0);
        writer.Node("UInt32", "m_B", 4, 2, 0, 0, 0);
        TypeTree tree;
        const uint8_t* cursor = reinterpret_cast<const uint8_t*>(writer.bytes.data());
        ASSERT_TRUE(tree.ReadLegacy(cursor, cursor + writer.bytes.size(), version, false)) << version;
        ASSERT_EQ(tree.GetNodeCount(), 3u);
        EXPECT_STREQ(TypeTreeIterator(&tree, 1).Type(), "int");
        EXPECT_STREQ(TypeTreeIterator(&tree, 2).Type(), "unsigned int");
        EXPECT_STREQ(TypeTreeIterator(&tree, 2).Name(), "m_B");
        EXPECT_EQ(tree.GetNode(2).m_Level, 1);
        EXPECT_EQ(tree.GetNode(1).m_Index, version == 3 ? -1 : 1) << "version 3 stores no index";
        EXPECT_EQ(tree.GetNode(1).m_MetaFlag, version == 3 ? 0u : 0x4000u) << "nor meta flags";
    }
}

struct RecordingFunctor : GenerateIDFunctor
{
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        seen.push_back({instanceID, metaFlags});
        return instanceID + 1000;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
};

TEST(PPtrRemap, EveryReferenceReachesTheFunctorWithItsFlags)
{
    for (bool apply : {false, true})
    {
        Holder holder;
        holder.keyed[PPtr<Object>(8)] = 1;
        RecordingFunctor functor;
        PPtrRemapTransfer transfer;
        transfer.SetFlagsAndFunctor(0, &functor, apply);
        holder.Transfer(transfer);
        EXPECT_EQ(functor.seen, (std::vector<std::pair<int32_t, uint32_t>>{{2, 0x41}, {4, 0}, {6, 0}, {8, 0}}));
        EXPECT_EQ(transfer.GetMetaFlags(), 0u) << "the flags were popped";
        const int32_t offset = apply ? 1000 : 0;
        EXPECT_EQ(holder.plain, 5);
        EXPECT_EQ(holder.one.GetInstanceID(), 2 + offset);
        EXPECT_EQ(holder.many[1].GetInstanceID(), 6 + offset);
        EXPECT_EQ(holder.keyed.begin()->first.GetInstanceID(), 8 + offset);
    }
}
} // namespace

TEST(TypeTree, CompactFormWithOnlyCommonNamesRoundTrips)
{
    // "Base" and "int" are both common strings, so the tree has no strings of
    // its own and the stored string buffer is empty.
    int value = 7;
    TypeTree tree;
    GenerateTypeTree(value, tree, 0);
    dynamic_array<uint8_t> blob;
    tree.WriteBlob(blob);

    TypeTree read;
    const uint8_t* cursor = blob.data();
    ASSERT_TRUE(read.ReadBlob(cursor, blob.data() + blob.size(), false));
    EXPECT_EQ(cursor, blob.data() + blob.size());
    EXPECT_TRUE(TypeTree::EqualNodes(tree.Root(), read.Root()));
}
