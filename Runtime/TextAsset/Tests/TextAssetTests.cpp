// The text asset's stored form: the padding after its bytes, older data
// without a path, the type tree's flags, and its two small operations.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/TextAsset/TextAsset.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
class Environment : public ClassSetupEnvironment
{
protected:
    void RegisterClasses(ClassRegistry& registry) override
    {
        RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
        RegisterClassForTest<NamedObject>(registry, NamedObject::kClassID, "NamedObject", true);
        RegisterClassForTest<TextAsset>(registry, TextAsset::kClassID, "TextAsset");
    }
    void AfterStartup() override { TextAsset::RegisterTransfers(); }
    void BeforeShutdown() override { TextAsset::UnregisterTransfers(); }
};
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new Environment);

// The same fields as stored by data made before the path was kept.
struct StoredWithoutPath
{
    static const char* GetTypeString() { return "TextAsset"; }
    EngineString name;
    EngineString script;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(script, "m_Script");
    }
};

class TextAssetTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Asset = NewTestObject<TextAsset>(); }
    void TearDown() override { DestroySingleObject(m_Asset); }

    TextAsset* m_Asset = nullptr;
};

TEST_F(TextAssetTest, FiveBytesArePaddedWithThreeBeforeThePath)
{
    m_Asset->SetName("note");
    // The length is passed because the bytes hold a zero in the middle, where a plain C string
    // would end after "ab".
    m_Asset->SetScript(EngineString("ab\0cd", 5));
    m_Asset->SetPathName("Assets/notes.bytes");
    MemoryStream stream;
    stream.Write(*m_Asset);
    const std::string expected =
        StoredStringBytes("note") + StoredStringBytes(std::string("ab\0cd", 5)) + StoredStringBytes("Assets/notes.bytes");
    EXPECT_EQ(stream.Bytes(), expected);
    // Pins the helper's output to literal bytes. "note" takes 4 length bytes and 4 characters, so
    // the script starts at offset 8; its 4 length bytes, 5 data bytes and 3 zeros make 12.
    ASSERT_EQ(expected.substr(8, 12), std::string("\5\0\0\0ab\0cd\0\0\0", 12));

    TextAsset* copy = NewTestObject<TextAsset>();
    // The count read must cover the padding after the last field too: 8 for the name, 12 for the
    // script and 24 for the path (4 + 18 + 2) give 44.
    EXPECT_EQ(stream.Read(*copy), expected.size());
    EXPECT_STREQ(copy->GetName(), "note");
    EXPECT_EQ(copy->GetScriptText(), EngineString("ab\0cd", 5));
    EXPECT_EQ(copy->GetPathName(), "Assets/notes.bytes");
    DestroySingleObject(copy);
}

TEST_F(TextAssetTest, StoredDataWithoutPathLoadsWithAnEmptyPath)
{
    StoredWithoutPath stored{"old", "text"};
    TypeTree storedTree;
    // The tree is built from the two-field struct, so it describes data that has no "m_PathName"
    // at all.
    GenerateTypeTree(stored, storedTree, 0);
    MemoryStream stream;
    stream.Write(stored);
    // The stored tree has no path to match, so the asset keeps the value it had, which is empty
    // because SetUp made it anew.
    stream.ConvertingRead(*m_Asset, storedTree);
    EXPECT_STREQ(m_Asset->GetName(), "old");
    EXPECT_EQ(m_Asset->GetScriptText(), "text");
    EXPECT_EQ(m_Asset->GetPathName(), "");
}

TEST_F(TextAssetTest, TypeTreeMarksTheBytesAndThePath)
{
    TypeTree tree;
    FindObjectTransferFunctions(TextAsset::kClassID)->generateTypeTree(*m_Asset, tree, 0);
    struct Case
    {
        const char* name;
        const char* type;
        uint32_t metaFlags;
    };
    // 0x4000001 is kMetaFlagBinaryText (0x4000000) together with the hidden bit 0x1; the path is
    // hidden only.
    const Case cases[] = {{"m_Script", "string", 0x4000001}, {"m_PathName", "string", 0x1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TypeTreeIterator field = tree.Root().Children();
        // A missing field ends the walk on a null iterator, and the assertion after it stops the
        // test before that iterator is used.
        while (!field.IsNull() && std::string(field.Name()) != c.name)
            field = field.Next();
        ASSERT_FALSE(field.IsNull());
        EXPECT_STREQ(field.Type(), c.type);
        // The alignment marks are the string's own; the rest are the field's.
        EXPECT_EQ(field.GetNode().m_MetaFlag & ~uint32_t{kMetaFlagAlignAfter | kMetaFlagAnyChildAligns}, c.metaFlags);
        EXPECT_STREQ(field.Children().Name(), "Array");
        EXPECT_EQ(field.Children().GetNode().m_MetaFlag & kMetaFlagHidden, kMetaFlagHidden);
    }
}

TEST_F(TextAssetTest, ScriptClassNameIsEmptyAndSetScriptReplaces)
{
    EXPECT_EQ(m_Asset->GetScriptClassName(), "");
    TextAsset* other = NewTestObject<TextAsset>();
    // Addresses are compared, not contents: both objects must return the one shared string.
    EXPECT_EQ(&m_Asset->GetScriptClassName(), &other->GetScriptClassName());
    DestroySingleObject(other);
    m_Asset->SetScript("abc");
    // An empty text after "abc" tells replacing from appending, and true is the flag value that
    // SetScript never passes.
    EXPECT_TRUE(m_Asset->SetScriptText("", true));
    EXPECT_EQ(m_Asset->GetScriptText(), "");
}
} // namespace
