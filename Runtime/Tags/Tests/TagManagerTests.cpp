// Built-in tags and layers, registration of stored names, sorting layers, the
// stored form of the tag manager and asset names.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Tags/NamedObject.h"
#include "Runtime/Tags/TagManager.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogRecorder.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

namespace
{
// A concrete class for the name tests, since NamedObject itself is an abstract base.
class TestAsset : public NamedObject
{
    KORVA_DECLARE_OBJECT_CLASS(TestAsset, NamedObject)

public:
    TestAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};
KORVA_IMPLEMENT_OBJECT_CLASS(TestAsset)

class Environment : public ClassSetupEnvironment
{
protected:
    void RegisterClasses(ClassRegistry& registry) override
    {
        RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
        RegisterClassForTest<NamedObject>(registry, NamedObject::kClassID, "NamedObject", true);
        RegisterClassForTest<TestAsset>(registry, 1300, "TestAsset");
        RegisterClassForTest<TagManager>(registry, TagManager::kClassID, "TagManager");
    }
};
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new Environment);

// The stored fields of a version 2 tag manager, written by hand.
struct StoredTags
{
    // The same type name that the manager reports, so this struct can take its place as the root
    // object.
    static const char* GetTypeString() { return "TagManager"; }
    std::vector<EngineString> tags;
    std::vector<EngineString> layers;
    std::vector<SortingLayerEntry> sortingLayers;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Names and order match what TagManager::Transfer moves for version 2, so that either side
        // can write what the other reads.
        transfer.Transfer(tags, "tags");
        transfer.Transfer(layers, "layers");
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};

// Writes the source into memory blocks and reads them into the destination. The two may be of
// different types as long as their Transfer functions move the same fields, which lets a test feed
// the manager by hand or look at what it writes. The flags reach only the writer.
template <class Source, class Destination> void Copy(Source& source, Destination& destination, uint32_t writeFlags = 0)
{
    BlockMemoryCacheWriter memory(MemLabel::Serialization);
    StreamWriteTransfer writer;
    writer.SetFlagsAndTarget(writeFlags, StreamWriteTransfer::kUnknownTarget);
    writer.GetCachedWriter().InitWrite(memory);
    source.Transfer(writer);
    // Writing must be completed before the blocks and the length are used below. A failure leaves
    // this function but not the calling test, and the destination then stays unread.
    ASSERT_TRUE(writer.GetCachedWriter().CompleteWriting());
    MemoryCacherReadBlocks blocks(memory.GetCacheBlocks(), memory.GetFileLength(), memory.GetCacheSize());
    StreamReadTransfer reader;
    reader.GetCachedReader().InitRead(blocks, 0, memory.GetFileLength());
    destination.Transfer(reader);
    reader.GetCachedReader().End();
}

class TagManagerTest : public ::testing::Test
{
protected:
    // A fresh manager for each test, already in the built-in state because its constructor
    // registers those names.
    void SetUp() override { m_Manager = NewTestObject<TagManager>(); }
    void TearDown() override { DestroySingleObject(m_Manager); }

    void Load(StoredTags& stored) { Copy(stored, *m_Manager); }

    TagManager* m_Manager = nullptr;
};

TEST_F(TagManagerTest, BuiltInStateAfterReset)
{
    struct TagCase
    {
        const char* name;
        int32_t tag;
    };
    // "Enemy" is no built-in tag, so it must give -1, and the lookup from number to name is
    // skipped for it.
    for (const TagCase& c : {TagCase{"Untagged", 0}, TagCase{"Respawn", 1}, TagCase{"Finish", 2}, TagCase{"EditorOnly", 3},
                             TagCase{"MainCamera", 5}, TagCase{"Player", 6}, TagCase{"GameController", 7}, TagCase{"Enemy", -1}})
    {
        EXPECT_EQ(m_Manager->StringToTag(c.name), c.tag) << c.name;
        if (c.tag >= 0)
        {
            EXPECT_EQ(m_Manager->TagToString(static_cast<uint32_t>(c.tag)), c.name);
        }
    }
    // 4 is a gap in the built-in numbers, which gives an empty name.
    EXPECT_EQ(m_Manager->TagToString(4), "");
    const char* layers[8] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", ""};
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(m_Manager->LayerToName(i), layers[i]) << i;

    LogRecorder log;
    // The first number past the 32 layers, which run from 0 to 31.
    EXPECT_EQ(m_Manager->LayerToName(32), "");
    EXPECT_EQ(log.Count("Layer index out of bounds", kLogTypeError), 1);

    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 1u);
    EXPECT_EQ(m_Manager->GetSortingLayers()[0].name, "Default");
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 0);
}

TEST_F(TagManagerTest, StoredTagsAreNumberedFrom20000AndWrittenBackInOrder)
{
    StoredTags stored;
    // The position gives the number: 20000 + 0 for Enemy and 20000 + 1 for Coin.
    stored.tags = {"Enemy", "Coin"};
    Load(stored);
    EXPECT_EQ(m_Manager->StringToTag("Enemy"), 20000);
    EXPECT_EQ(m_Manager->StringToTag("Coin"), 20001);

    StoredTags back;
    Copy(*m_Manager, back);
    EXPECT_EQ(back.tags, (std::vector<EngineString>{"Enemy", "Coin"}));
    // No layer names were stored, yet all 32 are written, because the read started from the
    // built-in state.
    EXPECT_EQ(back.layers.size(), 32u);
    EXPECT_EQ(back.layers[2], "Ignore Raycast");
}

TEST_F(TagManagerTest, StoredNamesNeverReplaceTheFirstRegistration)
{
    // Set up before Load, since the messages counted below are logged while the stored names are
    // applied.
    LogRecorder log;
    StoredTags stored;
    // "Player" is already built-in tag 6. The stored entry therefore only gives the number 20000 a
    // name, and the empty entry takes 20001.
    stored.tags = {"Player", ""};
    // The list is longer than the 32 layers. Entry 2 lies in the built-in range and entry 35 past
    // the end, so both are ignored, while 8 and 9 are user layers.
    stored.layers.assign(40, "");
    stored.layers[2] = "Renamed";
    stored.layers[8] = "Enemies";
    stored.layers[9] = "Default";
    stored.layers[35] = "Beyond";
    Load(stored);

    EXPECT_EQ(m_Manager->StringToTag("Player"), 6);
    EXPECT_EQ(m_Manager->TagToString(20000), "Player");
    EXPECT_EQ(log.Count("Default GameObject Tag: Player already registered", kLogTypeLog), 1);
    EXPECT_EQ(m_Manager->LayerToName(2), "Ignore Raycast");
    EXPECT_EQ(m_Manager->LayerToName(8), "Enemies");
    // A duplicate layer name still names its layer; the by-name map keeps layer 0.
    EXPECT_EQ(m_Manager->LayerToName(9), "Default");
    // One message, for layer 9 against built-in layer 0. The empty names of the other user layers
    // repeat as well, but an empty name is not reported.
    EXPECT_EQ(log.Count("Default GameObject BitMask: Default already registered", kLogTypeLog), 1);
    EXPECT_EQ(log.Count("Default GameObject BitMask: Beyond already registered", kLogTypeLog), 0);

    // Writing a serialized file leaves empty tag names out.
    StoredTags forFile;
    Copy(*m_Manager, forFile, 0x1);
    EXPECT_EQ(forFile.tags, (std::vector<EngineString>{"Player"}));
    StoredTags forCopy;
    Copy(*m_Manager, forCopy);
    EXPECT_EQ(forCopy.tags, (std::vector<EngineString>{"Player", ""}));
}

TEST_F(TagManagerTest, SortingLayersAreCountedFromTheDefaultLayer)
{
    StoredTags stored;
    // The default layer stands second, so positions count from index 1: Back gives 0 - 1 = -1 and
    // Front gives 2 - 1 = 1.
    stored.sortingLayers = {SortingLayerEntry{"Back", 7}, SortingLayerEntry{"Default", 0}, SortingLayerEntry{"Front", 9}};
    Load(stored);
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 1);
    struct Case
    {
        uint32_t uniqueID;
        int32_t index;
        bool valid;
    };
    // IDs 0 and 42 both give index 0, and only the validity check tells them apart.
    for (const Case& c : {Case{7, -1, true}, Case{9, 1, true}, Case{0, 0, true}, Case{42, 0, false}})
    {
        EXPECT_EQ(m_Manager->GetSortingLayerIndexFromUniqueID(c.uniqueID), c.index) << c.uniqueID;
        EXPECT_EQ(m_Manager->IsValidSortingLayerUniqueID(c.uniqueID), c.valid) << c.uniqueID;
    }

    // Without an entry of ID 0 the read puts a default layer in front. The list then holds
    // Default, Back and Front, three entries and not a mix with the first load, and Front is at 2
    // - 0 = 2.
    stored.sortingLayers = {SortingLayerEntry{"Back", 7}, SortingLayerEntry{"Front", 9}};
    Load(stored);
    ASSERT_EQ(m_Manager->GetSortingLayers().size(), 3u);
    EXPECT_EQ(m_Manager->GetSortingLayers()[0].name, "Default");
    EXPECT_EQ(m_Manager->GetSortingLayerIndexFromUniqueID(9), 2);
}

// A version 1 tag manager: one field per layer.
struct StoredVersion1
{
    static const char* GetTypeString() { return "TagManager"; }
    std::vector<EngineString> tags;
    EngineString layers[32];
    std::vector<SortingLayerEntry> sortingLayers;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Marks the stored form as version 1, the case in which TagManager::Transfer reads one
        // field per layer.
        transfer.SetVersion(1);
        transfer.Transfer(tags, "tags");
        // Repeats the names of GetVersion1LayerFieldName, which is private to the manager. The two
        // must agree, because the old fields are asked for by these names.
        for (int i = 0; i < 32; ++i)
            transfer.Transfer(layers[i], (i < 8 ? Format("Builtin Layer %d", i) : Format("User Layer %d", i)).c_str());
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};

// The manager as the converting read sees the root object.
struct StoredManager
{
    static const char* GetTypeString() { return "TagManager"; }
    // A reference, so that the read lands in the test's manager and not in a copy.
    TagManager& manager;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { manager.Transfer(transfer); }
};

TEST_F(TagManagerTest, Version1LayersAreReadFieldByField)
{
    StoredVersion1 stored;
    stored.tags = {"Enemy"};
    // Layer 2 is built in, so its stored name is read and then dropped; layer 9 is a user layer
    // and takes its name.
    stored.layers[2] = "Renamed";
    stored.layers[9] = "Water2";
    TypeTree tree;
    // The tree has to come from the same struct that writes the bytes, since SetupRead takes it as
    // their description.
    GenerateTypeTree(stored, tree, 0);
    BlockMemoryCacheWriter memory(MemLabel::Serialization);
    StreamWriteTransfer writer;
    writer.GetCachedWriter().InitWrite(memory);
    stored.Transfer(writer);
    ASSERT_TRUE(writer.GetCachedWriter().CompleteWriting());
    MemoryCacherReadBlocks blocks(memory.GetCacheBlocks(), memory.GetFileLength(), memory.GetCacheSize());

    StoredManager target{*m_Manager};
    ConvertingReadTransfer converting;
    converting.SetupRead(tree, blocks, 0, memory.GetFileLength(), 0, MemLabel::Serialization);
    // The manager's own Transfer runs here through the wrapper and takes its version 1 branch,
    // which the plain stream read in Copy does not exercise.
    converting.TransferRoot(target);
    converting.EndRead();

    EXPECT_EQ(m_Manager->StringToTag("Enemy"), 20000);
    EXPECT_EQ(m_Manager->LayerToName(2), "Ignore Raycast");
    EXPECT_EQ(m_Manager->LayerToName(9), "Water2");
    EXPECT_EQ(m_Manager->LayerToName(10), "");

    // The current type tree has the three fields of version 2.
    TypeTree current;
    StoredManager described{*m_Manager};
    // Building a tree neither reads nor writes, so the manager transfers empty local lists and its
    // own names stay as they are.
    GenerateTypeTree(described, current, 0);
    StoredTags plain;
    TypeTree expected;
    GenerateTypeTree(plain, expected, 0);
    // Only the number of nodes is compared. A tree that still had a field for each layer would
    // have more of them.
    EXPECT_EQ(current.GetNodeCount(), expected.GetNodeCount());
}

// A file holding the tag manager makes and reads it on the loading thread:
// neither may take the main-thread check of Reset and the Register functions.
TEST_F(TagManagerTest, IsMadeAndReadOffTheMainThread)
{
    StoredTags stored;
    stored.tags = {"Pickup"};
    stored.layers.assign(32, "");
    stored.layers[8] = "Pieces";
    TagManager* made = nullptr;
    // Both the construction and the read happen inside the thread, as they do for a file that
    // holds the manager.
    std::thread loader(
        [&]
        {
            made = NewTestObject<TagManager>();
            Copy(stored, *made);
        });
    // The thread uses stored and made by reference, so it has to end before they are looked at.
    // The lookups below assert the main thread and therefore stay outside it.
    loader.join();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->StringToTag("Pickup"), 20000);
    EXPECT_EQ(made->StringToTag("Player"), 6);
    EXPECT_EQ(made->LayerToName(8), "Pieces");
    DestroySingleObject(made);
}

TEST(NamedObjectTest, NameIsInternedOnceAndStored)
{
    TestAsset* asset = NewTestObject<TestAsset>();
    EXPECT_STREQ(asset->GetName(), "");
    asset->SetName("Rock");
    const char* interned = asset->GetName();
    asset->SetName("Rock");
    // Compares the pointers, not the characters: setting an equal name must return before a new
    // string is interned.
    EXPECT_EQ(asset->GetName(), interned);
    // Null is taken as the empty name, so GetName still returns a string and not a null pointer.
    asset->SetName(nullptr);
    EXPECT_STREQ(asset->GetName(), "");

    asset->SetName("Boulder");
    TestAsset* copy = NewTestObject<TestAsset>();
    Copy(*asset, *copy);
    // Only the text is compared here, since reading interns the name under another label than
    // SetName does.
    EXPECT_STREQ(copy->GetName(), "Boulder");
    DestroySingleObject(copy);
    DestroySingleObject(asset);
}
} // namespace
