// The script asset's stored form: the byte layout of a round trip, the legacy
// assembly identifiers of version 1, the type tree, and the name queries; and
// the scripting manager's stored scripts and assembly names.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
class Environment : public ClassSetupEnvironment
{
protected:
    // Every class the tests create is registered here: the script and manager are later built
    // through NewTestObject, and the type tree test finds its functions through
    // MonoScript::kClassID.
    void RegisterClasses(ClassRegistry& registry) override
    {
        RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
        RegisterClassForTest<NamedObject>(registry, NamedObject::kClassID, "NamedObject", true);
        RegisterClassForTest<TextAsset>(registry, TextAsset::kClassID, "TextAsset");
        RegisterClassForTest<MonoScript>(registry, MonoScript::kClassID, "MonoScript");
        RegisterClassForTest<ObjectStandIns::GameManager>(registry, ClassID::kGameManager, "GameManager", true);
        RegisterClassForTest<ObjectStandIns::GlobalGameManager>(registry, ClassID::kGlobalGameManager, "GlobalGameManager", true);
        RegisterClassForTest<MonoManager>(registry, MonoManager::kClassID, "MonoManager");
    }
    // The type tree test asks FindObjectTransferFunctions for the script's functions, so they have
    // to be registered before any test body runs. The removal in BeforeShutdown is the matching
    // half of this pair.
    void AfterStartup() override { MonoScript::RegisterTransfers(); }
    void BeforeShutdown() override { MonoScript::UnregisterTransfers(); }
};
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new Environment);

// What data of an older version stored: the identifier in place of the assembly.
struct StoredScript
{
    // The generated tree names its root by this string, so data written from this struct passes
    // for a stored MonoScript.
    static const char* GetTypeString() { return "MonoScript"; }
    int32_t version = 1;
    EngineString name = "Player";
    EngineString className = "Player";
    EngineString classNamespace = "Game";
    EngineString assemblyIdentifier;
    // When false, the identifier is missing from the type tree as well as from the bytes, because
    // the same Transfer produces both.
    bool withIdentifier = true;

    // Used twice for each case, once to generate the tree and once to write the bytes. Both must
    // see the same fields in the same order, or the converting read would interpret the bytes
    // through a tree that does not fit them.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version ends up in the stored tree, and the reading script decides by it whether the
        // identifier counts.
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(className, "m_ClassName");
        transfer.Transfer(classNamespace, "m_Namespace");
        if (withIdentifier)
            transfer.Transfer(assemblyIdentifier, "m_AssemblyIdentifier");
    }
};

class MonoScriptTest : public ::testing::Test
{
protected:
    // Each test gets a script of its own, so values set by Init in one test are not seen by the
    // next.
    void SetUp() override { m_Script = NewTestObject<MonoScript>(); }
    void TearDown() override { DestroySingleObject(m_Script); }

    MonoScript* m_Script = nullptr;
};

TEST_F(MonoScriptTest, StreamRoundTripKeepsEveryFieldInItsStoredLayout)
{
    Hash128 hash;
    // The bytes run from 0xA0 to 0xAF, all different, so a swapped or shifted byte shows up.
    // Filling them through a byte pointer fixes their order in memory whatever the byte order of
    // the machine.
    for (int i = 0; i < 16; ++i)
        reinterpret_cast<uint8_t*>(hash.u64)[i] = static_cast<uint8_t>(0xA0 + i);
    m_Script->SetName("Mover");
    // The text has no place in the expected bytes below, and the copy's text must still be empty
    // after the read.
    m_Script->SetScript("never stored");
    m_Script->Init("Mover", "", "Assembly-CSharp.dll", -7, hash, true);
    MemoryStream stream;
    stream.Write(*m_Script);

    const int32_t order = -7;
    // The execution order follows the name directly as four raw bytes. The hash comes next as 16
    // bytes, without a length in front.
    std::string expected = StoredStringBytes("Mover") + std::string(reinterpret_cast<const char*>(&order), 4);
    expected += std::string(reinterpret_cast<const char*>(hash.u64), 16);
    // The editor flag is the last byte, and no padding is expected after it.
    expected += StoredStringBytes("Mover") + StoredStringBytes("") + StoredStringBytes("Assembly-CSharp.dll") + std::string(1, '\1');
    EXPECT_EQ(stream.Bytes(), expected);

    MonoScript* copy = NewTestObject<MonoScript>();
    // Every value differs from the stored one, so a field the read skipped would be noticed by its
    // old content.
    copy->Init("Old", "Old", "Old.dll", 3, Hash128(), false);
    // Comparing the result with the full length shows that the read consumed the whole stream and
    // not just a leading part.
    EXPECT_EQ(stream.Read(*copy), expected.size());
    EXPECT_STREQ(copy->GetName(), "Mover");
    EXPECT_EQ(copy->GetScriptClassName(), "Mover");
    EXPECT_EQ(copy->GetNamespace(), "");
    EXPECT_EQ(copy->GetAssemblyName(), "Assembly-CSharp.dll");
    EXPECT_EQ(copy->GetExecutionOrder(), -7);
    EXPECT_EQ(copy->GetPropertiesHash(), hash);
    EXPECT_TRUE(copy->IsEditorScript());
    EXPECT_EQ(copy->GetScriptText(), "");
    DestroySingleObject(copy);
}

TEST_F(MonoScriptTest, VersionOneAssemblyIdentifiersNameTheAssembly)
{
    struct Case
    {
        int32_t version;
        // Null: the data stores no identifier.
        const char* identifier;
        const char* assembly;
        const char* classNamespace;
    };
    // The two known identifiers change the assembly and also replace the stored namespace "Game".
    // Any other is wrapped, so "Game Scripts" becomes "Assembly - Game Scripts.dll" and the
    // namespace stays. In the last two rows nothing is converted and the assembly set before the
    // read survives.
    const Case cases[] = {
        {1, "Korva Engine Special", "KorvaEngine.dll", "KorvaEngine"},
        {1, "Korva Editor Special", "KorvaEditor.dll", "KorvaEditor"},
        {1, "Game Scripts", "Assembly - Game Scripts.dll", "Game"},
        // Later versions store the assembly itself and ignore the identifier.
        {2, "Korva Engine Special", "Before.dll", "Game"},
        {1, nullptr, "Before.dll", "Game"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.identifier != nullptr ? c.identifier : "no identifier") + " in version " + std::to_string(c.version));
        StoredScript stored;
        stored.version = c.version;
        stored.withIdentifier = c.identifier != nullptr;
        // A string must not be built from a null pointer, so the missing identifier becomes empty
        // text; withIdentifier already keeps it out of the data.
        stored.assemblyIdentifier = c.identifier != nullptr ? c.identifier : "";
        TypeTree storedTree;
        GenerateTypeTree(stored, storedTree, 0);
        MemoryStream stream;
        stream.Write(stored);
        // The script is shared by all cases. Resetting it here keeps one case's result from
        // passing as the next one's, and "Before.dll" marks an assembly the read left alone.
        m_Script->Init("", "", "Before.dll", 0, Hash128(), false);
        // The stored bytes lack the execution order, the hash and other current fields, so they
        // can only be read with the tree that describes them.
        stream.ConvertingRead(*m_Script, storedTree);
        EXPECT_EQ(m_Script->GetScriptClassName(), "Player");
        EXPECT_EQ(m_Script->GetAssemblyName(), c.assembly);
        EXPECT_EQ(m_Script->GetNamespace(), c.classNamespace);
    }
}

TEST_F(MonoScriptTest, TypeTreeHasVersionFourAndTheHashBytes)
{
    TypeTree tree;
    // Goes through the function table registered for the class, so this also covers the
    // registration made in AfterStartup.
    FindObjectTransferFunctions(MonoScript::kClassID)->generateTypeTree(*m_Script, tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "MonoScript");
    EXPECT_EQ(root.GetNode().m_Version, 4);
    struct Case
    {
        const char* name;
        const char* type;
        int32_t byteSize;
        uint32_t metaFlags;
    };
    // A byte size of -1 stands for the strings, whose length varies; the other fields have a fixed
    // size. The rows are in stored order, the same order the round trip expects.
    const Case cases[] = {
        {"m_Name", "string", -1, 0},          {"m_ExecutionOrder", "int", 4, 0x10}, {"m_PropertiesHash", "Hash128", 16, 0x10},
        {"m_ClassName", "string", -1, 0x10},  {"m_Namespace", "string", -1, 0x10},  {"m_AssemblyName", "string", -1, 0x10},
        {"m_IsEditorScript", "bool", 1, 0x1},
    };
    TypeTreeIterator field = root.Children();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Stops the test here, since the checks below would otherwise read from a null iterator.
        ASSERT_FALSE(field.IsNull());
        EXPECT_STREQ(field.Name(), c.name);
        EXPECT_STREQ(field.Type(), c.type);
        EXPECT_EQ(field.GetNode().m_ByteSize, c.byteSize);
        // The two alignment flags are masked out, so the table lists only the remaining flags of
        // each field.
        EXPECT_EQ(field.GetNode().m_MetaFlag & ~uint32_t{kMetaFlagAlignAfter | kMetaFlagAnyChildAligns}, c.metaFlags);
        field = field.Next();
    }
    // After the seven listed fields nothing may follow; a new stored field has to be added to the
    // table.
    EXPECT_TRUE(field.IsNull());

    // The hash is the third field, hence two steps from the first child.
    TypeTreeIterator hashField = root.Children().Next().Next();
    TypeTreeIterator byte = hashField.Children();
    for (int i = 0; i < 16; ++i, byte = byte.Next())
    {
        ASSERT_FALSE(byte.IsNull());
        EXPECT_EQ(std::string(byte.Name()), "bytes[" + std::to_string(i) + "]");
        EXPECT_STREQ(byte.Type(), "UInt8");
    }
    EXPECT_TRUE(byte.IsNull());
}

TEST_F(MonoScriptTest, FullClassNameAndSearchByName)
{
    m_Script->Init("Mover", "", "A.dll", 0, Hash128(), false);
    // An empty namespace must not leave a leading dot.
    EXPECT_EQ(m_Script->GetScriptFullClassName(), "Mover");
    m_Script->Init("Mover", "Game.Units", "A.dll", 0, Hash128(), false);
    EXPECT_EQ(m_Script->GetScriptFullClassName(), "Game.Units.Mover");

    // Two scripts of one class name: the lower identifier (made later) is found.
    MonoScript* twin = NewTestObject<MonoScript>();
    twin->Init("Mover", "Other", "B.dll", 0, Hash128(), false);
    ScriptReferenceSet scripts;
    scripts.insert(PPtr<MonoScript>(m_Script));
    scripts.insert(PPtr<MonoScript>(twin));
    // This identifier belongs to neither script, and the search must still give the right answer
    // with it in the set.
    scripts.insert(PPtr<MonoScript>(InstanceID(-99998)));
    // The expectation below rests on this order, so it is checked first.
    ASSERT_LT(twin->GetInstanceID(), m_Script->GetInstanceID());
    EXPECT_EQ(FindMonoScriptByClassName(scripts, "Mover"), twin);
    EXPECT_EQ(FindMonoScriptByClassName(scripts, "mover"), nullptr);
    DestroySingleObject(twin);
    // The set still holds the reference to the destroyed twin; the search has to pass over it and
    // reach the remaining script.
    EXPECT_EQ(FindMonoScriptByClassName(scripts, "Mover"), m_Script);
}

TEST(MonoManagerTransfer, ScriptsAndAssemblyNamesRoundTripAndRemap)
{
    MonoManager* manager = NewTestObject<MonoManager>();
    // Inserted with 40 first, while the expected bytes begin with -12: the set orders by
    // identifier, not by insertion.
    manager->GetScripts().insert(PPtr<MonoScript>(InstanceID(40)));
    manager->GetScripts().insert(PPtr<MonoScript>(InstanceID(-12)));
    manager->SetAssemblyNames({"KorvaEngine.dll", "", "Game.dll"});
    MemoryStream stream;
    stream.Write(*manager);

    // Ascending identifiers, each as file identifier and a zero path identifier.
    const int32_t scriptCount = 2;
    const int32_t first[3] = {-12, 0, 0};
    const int32_t second[3] = {40, 0, 0};
    const int32_t nameCount = 3;
    std::string expected(reinterpret_cast<const char*>(&scriptCount), 4);
    expected += std::string(reinterpret_cast<const char*>(first), 12) + std::string(reinterpret_cast<const char*>(second), 12);
    expected += std::string(reinterpret_cast<const char*>(&nameCount), 4);
    expected += StoredStringBytes("KorvaEngine.dll") + StoredStringBytes("") + StoredStringBytes("Game.dll");
    EXPECT_EQ(stream.Bytes(), expected);

    MonoManager* copy = NewTestObject<MonoManager>();
    EXPECT_EQ(stream.Read(*copy), expected.size());
    // The empty name in the middle is kept, so the names after it keep their positions.
    EXPECT_EQ(copy->GetAssemblyNames(), (std::vector<EngineString>{"KorvaEngine.dll", "", "Game.dll"}));
    ASSERT_EQ(copy->GetScripts().size(), 2u);
    EXPECT_EQ(copy->GetScripts().begin()->GetInstanceID(), -12);

    MapFunctor remap;
    // Only 40 has a new identifier. The -12 is visited too, which makes two seen entries, but it
    // keeps its value.
    remap.map = {{40, -20}};
    Remap(*copy, remap);
    ASSERT_EQ(remap.seen.size(), 2u);
    // Remapping 40 to -20 moves that script from last to first, because -20 is below -12. Changing
    // the entry in place would leave the set out of order.
    EXPECT_EQ(copy->GetScripts().begin()->GetInstanceID(), -20);
    EXPECT_EQ(copy->GetScripts().rbegin()->GetInstanceID(), -12);
    DestroySingleObject(copy);
    DestroySingleObject(manager);
}
} // namespace
