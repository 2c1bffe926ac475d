/*
 * Checks that bytes stored from one class can be read into a changed class, guided by the stored
 * class's type tree. Typically a test makes the tree with GenerateTypeTree and the bytes with
 * WriteBytes from the same value, wraps the bytes in a BytesSource and reads them through
 * SetupRead, TransferRoot and EndRead, which ConvertingRead bundles. Fields are matched by name,
 * through renames if needed. A field of another type goes to a registered converter, or keeps its
 * value if there is none. Paired classes return the same type name so that the root matches.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/FieldRenames.h"
#include "Runtime/Serialize/Tests/Common/SerializeTestClasses.h"
#include "Runtime/Serialize/Tests/Common/SerializeTestSupport.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/LogCapture.h"

// A field that holds a class record, filled only by the class-identifier converters.
template <> struct SerializeTraits<const ClassRecord*>
{
    // Differs from the names of the stored integer types, so the field counts as changed and goes
    // to a converter; Transfer below reads nothing.
    static const char* GetTypeString() { return "Type*"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsPlainBytes = false;
    static constexpr uint64_t kMinimumStoredSize = 4;
    template <class TransferFunction> static void Transfer(const ClassRecord*&, TransferFunction&) {}
};

namespace
{
// The comma expression puts the call into a static initializer, so the environment is registered
// before the tests start.
const bool s_ConvertingReadEnvironment = (InstallSerializeTestEnvironment(), true);

// One value under a fixed field name and type name. Single<int32_t> and Single<float> match at the
// root and at m_Value, and only the type of m_Value differs, which is what calls for a converter.
template <class T> struct Single
{
    static const char* GetTypeString() { return "Single"; }
    T m_Value;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { KORVA_TRANSFER(m_Value); }
};

// Writes a stored value, then reads it back as another type through its tree.
template <class Stored, class Wanted> Wanted Convert(Stored stored, Wanted initial)
{
    Single<Stored> written{stored};
    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    BytesSource source(WriteBytes(written));
    // The initial value comes back unchanged when no converter applies, so a caller can detect
    // that case by passing something the conversion would not give, such as 99 for a stored 5.
    Single<Wanted> read{initial};
    ConvertingRead(read, tree, source.Get(), 0, source.Size());
    return read.m_Value;
}

TEST(ConvertingRead, ChangedClassReadsOldBytes)
{
    // The old name comes before the new one. Registration has to precede the read, or m_Title
    // would match no stored field.
    RegisterFieldRename("TestObject", "m_Name", "m_Title");
    TestObject written = TestObject::Filled();
    TypeTree oldTree;
    GenerateTypeTree(written, oldTree, 0);
    const std::string bytes = WriteBytes(written);
    BytesSource source(bytes);

    LogCapture log;
    TestObjectChanged read;
    ConvertingReadTransfer transfer;
    transfer.SetupRead(oldTree, source.Get(), 0, bytes.size(), 0, MemLabel::Serialization);
    transfer.TransferRoot(read);
    transfer.EndRead();
    EXPECT_TRUE(log.Entries().empty());

    EXPECT_EQ(read.m_Added, 77) << "a new field keeps its default";
    // The magnitude is below 2^24, so a float holds the number exactly and plain equality works.
    EXPECT_EQ(read.m_Count, -123456.0f) << "the int reads as a float";
    EXPECT_EQ(read.m_Title, written.m_Name) << "found under its old name";
    EXPECT_EQ(read.m_Guid, written.m_Guid);
    EXPECT_EQ(read.m_Values, written.m_Values) << "asked for out of stored order";
    EXPECT_EQ(read.m_Target, written.m_Target);
    ASSERT_EQ(read.m_Blob.size(), written.m_Blob.size());
    EXPECT_EQ(memcmp(read.m_Blob.data(), written.m_Blob.data(), written.m_Blob.size()), 0);
    EXPECT_EQ(read.m_Nested.m_Small, written.m_Nested.m_Small);
    EXPECT_EQ(read.m_Nested.m_Ratio, written.m_Nested.m_Ratio);
    EXPECT_EQ(read.m_Nested.m_Tags, written.m_Nested.m_Tags);

    // The same layout reads back whole, and a class that asks only for the last
    // field skips everything before it (strings, arrays, the aligned byte block).
    TestObject same;
    ConvertingRead(same, oldTree, source.Get(), 0, bytes.size());
    EXPECT_TRUE(same == written);
    OnlyNested last;
    ConvertingRead(last, oldTree, source.Get(), 0, bytes.size());
    EXPECT_EQ(last.m_Nested.m_Tags, written.m_Nested.m_Tags);
    EXPECT_EQ(last.m_Nested.m_Ratio, written.m_Nested.m_Ratio);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(ConvertingRead, DefaultConverters)
{
    EXPECT_EQ((Convert<int32_t, float>(-7, 0)), -7.0f);
    EXPECT_EQ((Convert<int32_t, uint8_t>(0x12345678, 0)), 0x78) << "the low bits";
    EXPECT_EQ((Convert<int16_t, int32_t>(-2, 0)), -2) << "sign-extended";
    EXPECT_EQ((Convert<uint16_t, int32_t>(65534, 0)), 65534) << "zero-extended";
    // Widening follows the sign of the stored type: -1 fills all 64 bits, whereas the uint8_t 200
    // below stays 200 and does not become -56.
    EXPECT_EQ((Convert<int8_t, uint64_t>(-1, 0)), UINT64_MAX);
    EXPECT_EQ((Convert<uint64_t, int8_t>(0xFFFFFFFF00000005ull, 0)), 5);
    EXPECT_EQ((Convert<uint8_t, int16_t>(200, 0)), 200);
    EXPECT_EQ((Convert<uint32_t, int64_t>(0xFFFFFFFFu, 0)), 0xFFFFFFFFll);
    EXPECT_EQ((Convert<int32_t, bool>(0, true)), false);
    EXPECT_EQ((Convert<int32_t, bool>(256, false)), true) << "not zero, not the low byte";
    EXPECT_EQ((Convert<bool, int32_t>(true, 0)), 1);
    EXPECT_EQ((Convert<float, double>(2.5f, 0)), 2.5);
    EXPECT_EQ((Convert<double, float>(-0.5, 0)), -0.5f);
    EXPECT_EQ((Convert<int64_t, int32_t>(5, 99)), 99) << "no converter from SInt64: left as it was";
    EXPECT_EQ((Convert<float, int32_t>(5.0f, 99)), 99) << "no converter from float to int";

    // The variable's own address is neither null nor a class record, so a null result proves that
    // the converter wrote it. It is not dereferenced.
    const ClassRecord* sentinel = reinterpret_cast<const ClassRecord*>(&sentinel);
    EXPECT_EQ((Convert<int32_t, const ClassRecord*>(-1, sentinel)), nullptr);
    // All bits set means no class at the stored width too; 0xFFFF must not be looked up as class
    // 65535.
    EXPECT_EQ((Convert<uint16_t, const ClassRecord*>(0xFFFF, sentinel)), nullptr);
    EXPECT_EQ((Convert<int32_t, const ClassRecord*>(0, nullptr)), FindClassByClassID(0));
    EXPECT_EQ((Convert<uint32_t, const ClassRecord*>(0, nullptr))->className, std::string("Object"));
    const ClassRecord* unknown = Convert<int16_t, const ClassRecord*>(321, nullptr);
    EXPECT_NE(unknown, nullptr);
    // Asking for 321 again returns the record that the conversion gave, so one placeholder is
    // shared.
    EXPECT_EQ(unknown, FindOrCreateUnregisteredClass(321)) << "a class nobody registered gets its placeholder";
}

TEST(ConvertingRead, ConverterSwapsOtherByteOrderFirst)
{
    Single<int16_t> layout{0};
    TypeTree tree;
    GenerateTypeTree(layout, tree, 0);
    // Without the swap a little-endian read would give 0xFEFF, which is -257. The swap has to work
    // on the two stored bytes before they are widened to four.
    BytesSource source(std::string("\xFF\xFE", 2)); // -2, big-endian
    Single<int32_t> read{0};
    ConvertingRead(read, tree, source.Get(), 0, 2, kTransferSwapEndianess);
    EXPECT_EQ(read.m_Value, -2);
}

struct Versioned
{
    static const char* GetTypeString() { return "Versioned"; }
    int32_t m_Speed = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Gives the root node of a generated tree version 2, and comes before the stored version
        // is asked for.
        transfer.SetVersion(2);
        // The stored version is asked only of the converting reader, which has a stored tree; for
        // other transfers the branch is not compiled and they use the current field.
        if constexpr (std::is_same_v<TransferFunction, ConvertingReadTransfer>)
        {
            // Version 1 stored the field under another name.
            if (transfer.IsVersionAtMost(1))
            {
                transfer.Transfer(m_Speed, "m_OldSpeed");
                return;
            }
        }
        KORVA_TRANSFER(m_Speed);
    }
};

// The earlier layout under the same type name. It sets no version, and its tree has to count as at
// most version 1 for the old field name to be used.
struct VersionOne
{
    static const char* GetTypeString() { return "Versioned"; }
    int32_t m_OldSpeed = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { KORVA_TRANSFER(m_OldSpeed); }
};

TEST(ConvertingRead, VersionsChooseTheStoredLayout)
{
    VersionOne old{42};
    TypeTree oldTree;
    GenerateTypeTree(old, oldTree, 0);
    BytesSource oldBytes(WriteBytes(old));
    Versioned read;
    ConvertingRead(read, oldTree, oldBytes.Get(), 0, oldBytes.Size());
    EXPECT_EQ(read.m_Speed, 42);

    Versioned current;
    current.m_Speed = 9;
    TypeTree currentTree;
    GenerateTypeTree(current, currentTree, 0);
    EXPECT_EQ(currentTree.GetNode(0).m_Version, 2);
    BytesSource currentBytes(WriteBytes(current));
    Versioned back;
    ConvertingReadTransfer transfer;
    transfer.SetupRead(currentTree, currentBytes.Get(), 0, currentBytes.Size(), 0, MemLabel::Serialization);
    transfer.TransferRoot(back);
    EXPECT_EQ(back.m_Speed, 9);
}

struct WithStreamingInfo
{
    static const char* GetTypeString() { return "WithStreamingInfo"; }
    StreamingInfo m_Stream;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { KORVA_TRANSFER(m_Stream); }
};

TEST(ConvertingRead, StreamingInfoInEveryKind)
{
    WithStreamingInfo written;
    written.m_Stream.offset = 4096;
    written.m_Stream.size = 77;
    written.m_Stream.path = "archive:/data.resS";
    const std::string bytes = WriteBytes(written);
    // Offset, size and the string's length take four bytes each; the 18 characters of the path are
    // padded to 20.
    EXPECT_EQ(bytes.size(), 4u + 4 + 4 + 20);

    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    // Nodes are numbered depth-first from the root at 0: m_Stream is 1, and its fields offset,
    // size and path are 2, 3 and 4.
    EXPECT_STREQ(TypeTreeIterator(&tree, 1).Type(), "StreamingInfo");
    EXPECT_STREQ(TypeTreeIterator(&tree, 2).Name(), "offset");
    EXPECT_STREQ(TypeTreeIterator(&tree, 3).Type(), "unsigned int");
    EXPECT_STREQ(TypeTreeIterator(&tree, 4).Name(), "path");

    BytesSource source(bytes);
    WithStreamingInfo streamed;
    StreamRead<StreamReadTransfer>(streamed, source.Get(), 0, source.Size());
    WithStreamingInfo converted;
    ConvertingRead(converted, tree, source.Get(), 0, source.Size());
    for (const WithStreamingInfo* read : {&streamed, &converted})
    {
        EXPECT_EQ(read->m_Stream.offset, 4096u);
        EXPECT_EQ(read->m_Stream.size, 77u);
        EXPECT_EQ(read->m_Stream.path, "archive:/data.resS");
    }
}

TEST(ConvertingRead, ArrayWithoutStoredSizeKeepsTheCallersSize)
{
    Single<std::vector<float>> written{{1.0f, 2.0f, 3.0f}};
    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    // The four nodes form a chain, so index 3 is the size. Under another name it is not found, and
    // the vector keeps its 2 elements instead of taking the stored 3.
    tree.SetNodeName(3, "not size"); // Base > m_Value > Array > size
    BytesSource source(WriteBytes(written));
    Single<std::vector<float>> read{{9.0f, 9.0f}};
    ConvertingRead(read, tree, source.Get(), 0, source.Size());
    ASSERT_EQ(read.m_Value.size(), 2u);
}

TEST(ConvertingRead, RootNameMismatchIsReportedAndTheReadGoesOn)
{
    Single<int32_t> written{5};
    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    // The mismatch costs one message, and m_Value is still found beneath the renamed root.
    tree.SetNodeName(0, "Other");
    BytesSource source(WriteBytes(written));
    LogCapture log;
    Single<int32_t> read{0};
    ConvertingRead(read, tree, source.Get(), 0, source.Size());
    EXPECT_EQ(read.m_Value, 5);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "name != m_OldBaseType.Name ()");
}

TEST(ConvertingRead, PerReadRenamesAreHonoured)
{
    Single<int32_t> written{31};
    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    BytesSource source(WriteBytes(written));

    FieldRenameMap renames;
    // The key holds the class and the wanted name, the set holds the stored names to try. The
    // transfer is given only the map's address, so the map must outlive the read.
    renames[FieldRenameKey{"Single", "m_Value2"}].insert("m_Value");
    ConvertingReadTransfer transfer;
    transfer.SetupRead(tree, source.Get(), 0, source.Size(), 0, MemLabel::Serialization);
    transfer.SetRenameMap(&renames);
    // Opens the root by hand because the value is a plain local and not a member of a class with
    // its own Transfer. The type name given here is the one in the rename key, and EndTransfer
    // closes the root again.
    ASSERT_EQ(transfer.BeginTransfer("Base", "Single", nullptr, true), ConvertingReadTransfer::kFieldMatches);
    int32_t value = 0;
    transfer.Transfer(value, "m_Value2");
    transfer.EndTransfer();
    EXPECT_EQ(value, 31);
}
} // namespace

namespace
{
// Many variable-size elements stored first, then fields the reader asks for
// last to first: each search after the first starts again from the first child.
struct ManyStringsThenFields
{
    static const char* GetTypeString() { return "Fields"; }
    // Stored first and of variable length, so the place of the fields behind it is known only
    // after stepping over the strings.
    std::vector<std::string> m_Strings;
    int32_t m_A = 0;
    int32_t m_B = 0;
    int32_t m_C = 0;
    int32_t m_D = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_Strings);
        KORVA_TRANSFER(m_A);
        KORVA_TRANSFER(m_B);
        KORVA_TRANSFER(m_C);
        KORVA_TRANSFER(m_D);
    }
};

// Does not ask for m_Strings, and wants each field before the one it has just read, so a search
// cannot simply go on from where the last one stopped.
struct FieldsLastToFirst
{
    static const char* GetTypeString() { return "Fields"; }
    int32_t m_A = 0;
    int32_t m_B = 0;
    int32_t m_C = 0;
    int32_t m_D = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_TRANSFER(m_D);
        KORVA_TRANSFER(m_C);
        KORVA_TRANSFER(m_B);
        KORVA_TRANSFER(m_A);
    }
};

TEST(ConvertingRead, SearchesSkipEachStoredFieldOnce)
{
    ManyStringsThenFields written;
    written.m_Strings.assign(200, "abc");
    written.m_A = 1;
    written.m_B = 2;
    written.m_C = 3;
    written.m_D = 4;
    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    BytesSource source(WriteBytes(written));

    FieldsLastToFirst read;
    ConvertingReadTransfer transfer;
    transfer.SetupRead(tree, source.Get(), 0, source.Size(), 0, MemLabel::Serialization);
    transfer.TransferRoot(read);
    transfer.EndRead();
    EXPECT_EQ(read.m_A, 1);
    EXPECT_EQ(read.m_B, 2);
    EXPECT_EQ(read.m_C, 3);
    EXPECT_EQ(read.m_D, 4);
    // Skipping the strings costs about two steps per string; four searches
    // that each skipped them again would cost four times that.
    EXPECT_LT(transfer.GetWalkSteps(), 2 * 2 * 200u + 100u);
}

// Found by fuzzing: a stored string node that claims a fixed size of 4 bytes
// while holding a count starts each string of a list 4 bytes after the last,
// and each reads its count of characters over the same bytes again.
TEST(ConvertingRead, ElementsThatShareTheirBytesAreBoundedByTheObjectsSize)
{
    // Serves only to build the tree; the bytes are put together by hand below.
    ManyStringsThenFields written;
    written.m_Strings.assign(1, "abc");
    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    int changed = 0;
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        if (std::string(TypeTreeIterator(&tree, i).Type()) == "string")
        {
            // With a fixed size and no aligning child, the node looks like a plain four-byte
            // value, so the next string is taken to start 4 bytes further on.
            tree.GetNode(i).m_ByteSize = 4;
            tree.GetNode(i).m_MetaFlag &= ~kMetaFlagAnyChildAligns;
            ++changed;
        }
    }
    ASSERT_EQ(changed, 1);
    std::string bytes;
    const auto append = [&bytes](int32_t value) { bytes.append(reinterpret_cast<const char*>(&value), sizeof(value)); };
    // 700 is the list's count, and the 400s serve both as lengths and as text. The last string
    // starts at 4 + 699 * 4 = 2800 and ends at 3204, inside the 3220 bytes. No single string
    // leaves the object, so only a limit on the total can stop the read.
    append(700);
    for (int i = 0; i < 804; ++i)
        append(400);
    BytesSource source(bytes);

    ManyStringsThenFields read;
    ConvertingReadTransfer transfer;
    transfer.SetupRead(tree, source.Get(), 0, source.Size(), 0, MemLabel::Serialization);
    transfer.TransferRoot(read);
    transfer.EndRead();
    size_t characters = 0;
    for (const std::string& text : read.m_Strings)
        characters += text.size();
    // Without the bound: 700 strings of 400 characters each.
    EXPECT_LE(characters, 4 * bytes.size() + 64);
}
} // namespace
