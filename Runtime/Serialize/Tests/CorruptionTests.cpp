#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Runtime/Serialize/Tests/Common/SerializeTestClasses.h"
#include "Runtime/Serialize/Tests/Common/SerializeTestSupport.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
const bool s_CorruptionEnvironment = (InstallSerializeTestEnvironment(), true);

const char* const kCorruption = "is corrupted! Remove it and launch korva again!";

void PutInt(std::string& bytes, size_t at, int32_t value)
{
    memcpy(&bytes[at], &value, 4);
}

// Where the stored counts of TestObject::Filled lie.
struct Layout
{
    size_t nameCount = 8;   // after the aligned bool and the int
    size_t valuesCount = 0; // after the name
    size_t blobCount = 0;
    size_t tagsCount = 0;
};

Layout FilledLayout()
{
    TestObject object = TestObject::Filled();
    Layout layout;
    layout.valuesCount = 8 + 4 + ((object.m_Name.size() + 3) & ~size_t(3));
    layout.blobCount = layout.valuesCount + 4 + object.m_Values.size() * 4 + 12 + 16;
    layout.tagsCount = layout.blobCount + 4 + ((object.m_Blob.size() + 3) & ~size_t(3)) + 2 + 2 + 8;
    return layout;
}

TEST(Corruption, LayoutOfTheFixture)
{
    // The mutations below aim at the counts; make sure they hit them.
    TestObject object = TestObject::Filled();
    const std::string bytes = WriteBytes(object);
    const Layout layout = FilledLayout();
    int32_t count;
    memcpy(&count, &bytes[layout.nameCount], 4);
    EXPECT_EQ(size_t(count), object.m_Name.size());
    memcpy(&count, &bytes[layout.valuesCount], 4);
    EXPECT_EQ(size_t(count), object.m_Values.size());
    memcpy(&count, &bytes[layout.blobCount], 4);
    EXPECT_EQ(size_t(count), object.m_Blob.size());
    memcpy(&count, &bytes[layout.tagsCount], 4);
    EXPECT_EQ(size_t(count), object.m_Nested.m_Tags.size());
}

// Each mutation of the stored bytes must end in one corruption report for each
// reader (one failing check, which logs each of the at most three conditions it
// breaks), never in a crash or a wild allocation. As in a damaged file, the object
// keeps the range its table gave it while the bytes may be fewer.
TEST(Corruption, DamagedStreamsAreReportedOnce)
{
    TestObject written = TestObject::Filled();
    const std::string original = WriteBytes(written);
    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    const Layout layout = FilledLayout();

    struct Mutation
    {
        const char* name;
        std::function<void(std::string&)> apply;
        // A reader that skips the damaged field may find nothing wrong with a count
        // that merely shrank; it still must not crash.
        bool skippingReaderReports;
    };
    auto reported = [](const LogCapture& log) { return log.Count(kCorruption) >= 1 && log.Count(kCorruption) <= 3; };
    const Mutation mutations[] = {
        {"empty", [](std::string& b) { b.clear(); }, true},
        {"one byte", [](std::string& b) { b.resize(1); }, true},
        {"cut in the name", [&](std::string& b) { b.resize(layout.nameCount + 6); }, true},
        {"cut in the values", [&](std::string& b) { b.resize(layout.valuesCount + 6); }, true},
        {"cut in the blob", [&](std::string& b) { b.resize(layout.blobCount + 100); }, true},
        {"last characters missing", [](std::string& b) { b.resize(b.size() - 4); }, true},
        {"huge name", [&](std::string& b) { PutInt(b, layout.nameCount, 0x7FFFFFFF); }, true},
        {"negative name", [&](std::string& b) { PutInt(b, layout.nameCount, -1); }, false},
        {"huge values", [&](std::string& b) { PutInt(b, layout.valuesCount, 0x40000000); }, true},
        {"negative values", [&](std::string& b) { PutInt(b, layout.valuesCount, INT32_MIN); }, false},
        {"huge blob", [&](std::string& b) { PutInt(b, layout.blobCount, 0x7FFFFFF0); }, true},
        {"huge tags", [&](std::string& b) { PutInt(b, layout.tagsCount, 0x10000000); }, true},
    };
    for (const Mutation& mutation : mutations)
    {
        std::string bytes = original;
        mutation.apply(bytes);
        BytesSource source(bytes);
        LogCapture log;

        TestObject streamed;
        StreamRead<StreamReadTransfer>(streamed, source.Get(), 0, original.size());
        EXPECT_TRUE(reported(log)) << "stream read, " << mutation.name << ": " << log.Count(kCorruption);
        log.Clear();

        TestObjectChanged converted;
        ConvertingRead(converted, tree, source.Get(), 0, original.size());
        EXPECT_TRUE(reported(log)) << "converting read, " << mutation.name << ": " << log.Count(kCorruption);
        EXPECT_EQ(converted.m_Added, 77);
        log.Clear();

        OnlyNested skipping;
        ConvertingRead(skipping, tree, source.Get(), 0, original.size());
        if (mutation.skippingReaderReports)
            EXPECT_TRUE(reported(log)) << "skipping read, " << mutation.name << ": " << log.Count(kCorruption);
        else
            EXPECT_LE(log.Count(kCorruption), 3) << "skipping read, " << mutation.name;
        EXPECT_EQ(int(log.Entries().size()), log.Count(kCorruption)) << "nothing else is logged";
    }
}

// A stored tree that passes the checks but does not describe the data: the read
// stays inside the object's bytes and ends.
TEST(Corruption, LyingTreesStayInsideTheObject)
{
    TestObject written = TestObject::Filled();
    const std::string bytes = WriteBytes(written);
    BytesSource source(bytes);
    TypeTree reference;
    GenerateTypeTree(written, reference, 0);

    struct Lie
    {
        const char* name;
        std::function<void(TypeTree&)> apply;
    };
    const Lie lies[] = {
        {"float data is huge", [](TypeTree& t) { t.GetNode(10).m_ByteSize = 0x40000000; }},
        {"values are not an array", [](TypeTree& t) { t.GetNode(8).m_IsArray = 0; }},
        {"name has no size", [](TypeTree& t) { t.SetNodeName(5, "elsewhere"); }},
        {"blob is fixed", [](TypeTree& t) { t.GetNode(19).m_ByteSize = 0x7FFFFFFF; }},
        {"tag data lost its children",
         [](TypeTree& t)
         {
             t.GetNode(29).m_IsArray = 0;
             t.GetNode(28).m_MetaFlag = 0;
         }},
        {"guid is variable", [](TypeTree& t) { t.GetNode(14).m_ByteSize = -1; }},
    };
    for (const Lie& lie : lies)
    {
        TypeTree tree(reference);
        lie.apply(tree);
        LogCapture log;
        TestObjectChanged converted;
        ConvertingRead(converted, tree, source.Get(), 0, bytes.size());
        EXPECT_LE(log.Count(kCorruption), 3) << lie.name;
        log.Clear();
        OnlyNested skipping;
        ConvertingRead(skipping, tree, source.Get(), 0, bytes.size());
        EXPECT_LE(log.Count(kCorruption), 3) << lie.name;
        EXPECT_EQ(int(log.Entries().size()), log.Count(kCorruption)) << lie.name;
    }
}

TEST(Corruption, DamagedCompactTreesAreRefused)
{
    TestObject object;
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    tree.SetNodeName(3, "m_OwnName"); // one name in the tree's own buffer
    dynamic_array<uint8_t> original;
    tree.WriteBlob(original);
    const size_t nodes = 8;
    const size_t strings = 8 + size_t(tree.GetNodeCount()) * 24;
    auto node = [](size_t i, size_t field) { return 8 + i * 24 + field; };
    auto put = [](dynamic_array<uint8_t>& b, size_t at, uint32_t value) { memcpy(&b[at], &value, 4); };

    struct Mutation
    {
        const char* name;
        std::function<void(dynamic_array<uint8_t>&)> apply;
    };
    const Mutation mutations[] = {
        {"only the count", [](dynamic_array<uint8_t>& b) { b.resize(4); }},
        {"counts only", [](dynamic_array<uint8_t>& b) { b.resize(8); }},
        {"cut in the nodes", [&](dynamic_array<uint8_t>& b) { b.resize(nodes + 30); }},
        {"cut in the strings", [](dynamic_array<uint8_t>& b) { b.pop_back(); }},
        {"node count wraps 32 bits", [&](dynamic_array<uint8_t>& b) { put(b, 0, 0xFFFFFFFF); }},
        {"string size wraps 32 bits", [&](dynamic_array<uint8_t>& b) { put(b, 4, 0xFFFFFFF8); }},
        {"no nodes", [&](dynamic_array<uint8_t>& b) { put(b, 0, 0); }},
        {"own name beyond the buffer", [&](dynamic_array<uint8_t>& b) { put(b, node(3, 8), 4096); }},
        {"common name beyond the block", [&](dynamic_array<uint8_t>& b) { put(b, node(2, 4), 0x80000000u | 1052); }},
        {"level climbs by two", [&](dynamic_array<uint8_t>& b) { b[node(2, 2)] = 3; }},
        {"second root", [&](dynamic_array<uint8_t>& b) { b[node(7, 2)] = 0; }},
        {"root below level 0", [&](dynamic_array<uint8_t>& b) { b[node(0, 2)] = 1; }},
        {"byte size below -1", [&](dynamic_array<uint8_t>& b) { put(b, node(2, 12), uint32_t(-7)); }},
        {"strings not terminated", [&](dynamic_array<uint8_t>& b) { b[b.size() - 1] = 'x'; }},
    };
    for (const Mutation& mutation : mutations)
    {
        dynamic_array<uint8_t> blob(original);
        mutation.apply(blob);
        TypeTree read;
        const uint8_t* cursor = blob.data();
        EXPECT_FALSE(read.ReadBlob(cursor, blob.data() + blob.size(), false)) << mutation.name;
        EXPECT_EQ(cursor, blob.data()) << "the cursor stays, " << mutation.name;
        EXPECT_EQ(read.GetNodeCount(), 1u) << "the tree is reset, " << mutation.name;
    }
    (void)strings;

    TypeTree read;
    const uint8_t* cursor = original.data();
    EXPECT_TRUE(read.ReadBlob(cursor, original.data() + original.size(), false)) << "the unharmed blob reads";
}

TEST(Corruption, DamagedLegacyTrees)
{
    auto node = [](std::string& bytes, const char* type, const char* name, int32_t children, int32_t byteSize = 4)
    {
        auto put = [&bytes](int32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
        bytes += type;
        bytes += '\0';
        bytes += name;
        bytes += '\0';
        put(byteSize);
        put(0); // index
        put(0); // array flag
        put(1); // version
        put(0); // meta flags
        put(children);
    };
    std::string wide;
    node(wide, "T", "Base", 5001);
    std::string negative;
    node(negative, "T", "Base", -1);
    std::string deep;
    for (int i = 0; i < 60; ++i)
        node(deep, "T", "n", 1);
    std::string unterminated("Type\0Nam", 8);
    std::string cut;
    node(cut, "T", "Base", 1);
    node(cut, "int", "m_A", 0);
    cut.resize(cut.size() - 2);
    // A byte size the compact form refuses (found by fuzzing: the legacy form took it).
    std::string tooSmall;
    node(tooSmall, "T", "Base", 1);
    node(tooSmall, "int", "m_A", 0, -7);

    struct Case
    {
        const char* name;
        const std::string* bytes;
        bool reportsHeader;
    };
    const Case cases[] = {
        {"too many children", &wide, true}, {"negative child count", &negative, true},
        {"nested too deep", &deep, true},   {"name runs past the end", &unterminated, false},
        {"cut in a child", &cut, false},    {"byte size below -1", &tooSmall, false},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        TypeTree tree;
        const uint8_t* cursor = reinterpret_cast<const uint8_t*>(c.bytes->data());
        EXPECT_FALSE(tree.ReadLegacy(cursor, cursor + c.bytes->size(), 9, false)) << c.name;
        EXPECT_EQ(tree.GetNodeCount(), 1u) << c.name;
        EXPECT_EQ(log.Count("Fatal error while reading file. Header is invalid!"), c.reportsHeader ? 1 : 0) << c.name;
    }
}
} // namespace
