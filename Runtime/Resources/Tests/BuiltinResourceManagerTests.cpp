// The built-in resources: the fixed table sorted by name and class, lookups by
// exact name and class ID, loading from the redirected default resource file,
// the silence before the table is filled, the teardown and the script call.

#include "Runtime/Resources/BuiltinResourceManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/Shaders/Shader.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/PersistenceTestSupport.h"
#include "tools/TestSupport/TypeTreeFileBuilder.h"

namespace
{
// The engine classes' environment is the one ResourceManagerTests.cpp installs.

const ClassRecord& ClassNamed(const char* name)
{
    const ClassRecord* record = FindClassByName(name);
    EXPECT_NE(record, nullptr) << name;
    return *record;
}

std::vector<std::string> Errors()
{
    // The messages are read through the class, so the tests need not hand over their own log
    // object.
    return LogCapture::Messages();
}

// A default resource file in <folder>/Data, found through the start-up
// redirect: the error shader at 17, the clear shader missing, an object of
// another class where the colored shader belongs.
class BuiltinResourcesTest : public PlayerDataFolderFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because the folder and PathOf used below come from it.
        PlayerDataFolderFixture::SetUp();
        MakeFolder(PathOf("Data"));
        TypeTreeFileBuilder file(false);
        IPersistentManager noReferences;
        Shader* shader = MakeUnregistered<Shader>();
        shader->SetName("Internal-ErrorShader");
        // The identifiers passed to AddObject have to match the rows of the fixed table: 17 is the
        // error shader and 69 the colored one. Leaving out 68 makes the clear shader a row without
        // an object.
        file.AddObject(17, Shader::kClassID, "Shader", *shader, noReferences);
        Release(shader);
        PreloadData* other = MakeUnregistered<PreloadData>();
        // This object is not a Shader, so GetResource finds it through the row and then refuses it
        // at its class check.
        file.AddObject(69, PreloadData::kClassID, "PreloadData", *other, noReferences);
        Release(other);
        // The file name is the last part of kResourceFile; the redirect registered next leads from
        // the "Library" path to this folder.
        ASSERT_TRUE(file.Write(PathOf("Data/korva default resources")));
        RegisterBuiltinResourceFiles(m_Folder.Path().c_str());
    }

    // An instance of the fixture's own instead of the process-wide one, so each test begins with
    // an empty table that is not ready.
    BuiltinResourceManager m_Resources;
};

// Managed types and wrappers as tokens: the type token 1 maps to Shader, 2 to
// Shader too but no wrapper is of it; the wrapper of an object is its address.
class FakeScripting : public BuiltinResourceScripting
{
public:
    const ClassRecord* FindNativeTypeForScriptType(ScriptingObject* type) override
    {
        // Both tokens reach the same engine class, so the lookup succeeds for either and
        // IsWrapperOfType alone tells them apart.
        return type == Token(1) || type == Token(2) ? &Shader::GetClassRecordStatic() : nullptr;
    }
    // A null object becomes a null wrapper, which is what GetResourceForScript expects after a
    // failed lookup.
    ScriptingObject* ScriptingWrapperFor(Object* object) override { return reinterpret_cast<ScriptingObject*>(object); }
    bool IsWrapperOfType(ScriptingObject*, ScriptingObject* type) override { return type == Token(1); }
    // Records the message and returns normally, so a test can also see the null that the script
    // call gives afterwards.
    void RaiseArgumentException(const char* message) override { raised.emplace_back(message); }

    // The tokens are compared as addresses and not dereferenced, so small integers will do.
    static ScriptingObject* Token(uintptr_t value) { return reinterpret_cast<ScriptingObject*>(value); }
    std::vector<std::string> raised;
};
} // namespace

// Needs no data folder, because filling the table loads no object.
TEST(BuiltinResourceTable, IsSortedByNameThenClassID)
{
    ASSERT_NE(GetBuiltinResourceManagerPtr(), nullptr) << "made at run-time initialisation";
    size_t count = 0;
    const BuiltinResourceManager::Row* rows = BuiltinResourceManager::GetRows(count);
    // Adding or removing a row means changing this number, and possibly the index 36 below, which
    // counts from 0 in insertion order.
    ASSERT_EQ(count, 54u);
    EXPECT_EQ(rows[0].localIdentifier, 17);
    EXPECT_STREQ(rows[36].name, "GameSkin/slidert humb hover.png");

    // Has to exist before Initialize, which asks it for an instance identifier per row.
    PersistentManager* manager = CreatePersistentManager();
    BuiltinResourceManager resources;
    resources.Initialize();
    const dynamic_array<BuiltinResource>& table = resources.GetResources();
    ASSERT_EQ(table.size(), count);
    for (size_t i = 1; i < table.size(); ++i)
    {
        const int order = strcmp(table[i - 1].name, table[i].name);
        // The order must be strict: two rows with equal name and class would fail here, and a
        // lookup could reach just the first of them.
        EXPECT_TRUE(order < 0 || (order == 0 && table[i - 1].classID < table[i].classID)) << table[i].name;
    }
    // Finds the first of the three rows named "Arial.ttf"; sorting puts the other two right after
    // it, so they are read as arial[1] and arial[2]. They were added as font, material, texture
    // and come out as material, texture, font.
    const auto arial = std::find_if(table.begin(), table.end(), [](const BuiltinResource& r) { return strcmp(r.name, "Arial.ttf") == 0; });
    ASSERT_NE(arial, table.end());
    EXPECT_EQ(arial[0].classID, ClassID::kMaterial);
    EXPECT_EQ(arial[1].classID, ClassID::kTexture2D);
    EXPECT_EQ(arial[2].classID, ClassID::kFont);
    EXPECT_EQ(arial[2].instanceID, manager->InstanceIDFromPathAndLocalID("library/korva default resources", 10100))
        << "the file name is compared without case";
    DestroyPersistentManager();
}

TEST_F(BuiltinResourcesTest, BeforeTheTableIsFilledOnlySoftPsdIsLookedUp)
{
    LogCapture log;
    // Not ready and not "Soft.psd", so the call returns before it searches or logs.
    EXPECT_EQ(m_Resources.GetResource(Shader::GetClassRecordStatic(), "Internal-ErrorShader.shader"), nullptr);
    EXPECT_TRUE(Errors().empty());
    // This name gets past the ready check, finds nothing in the empty table and ends in the error
    // message.
    EXPECT_EQ(m_Resources.GetResource(ClassNamed("Texture2D"), "Soft.psd"), nullptr);
    EXPECT_EQ(Errors(), std::vector<std::string>{"The resource Soft.psd could not be loaded from the resource file!"});
}

TEST_F(BuiltinResourcesTest, ResourcesResolveByExactNameAndClassAndLoadFromTheFile)
{
    m_Resources.Initialize();
    EXPECT_TRUE(m_Resources.IsReady());
    LogCapture log;
    Object* error = m_Resources.GetResource(Shader::GetClassRecordStatic(), "Internal-ErrorShader.shader");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->IsDerivedFrom(Shader::GetClassRecordStatic()));
    EXPECT_STREQ(error->GetName(), "Internal-ErrorShader");
    // The same pointer shows that a second request reuses the loaded object.
    EXPECT_EQ(m_Resources.GetResource(Shader::GetClassRecordStatic(), "Internal-ErrorShader.shader"), error);
    EXPECT_TRUE(Errors().empty());

    const InstanceID font = m_Resources.FindInstanceID(ClassNamed("Font"), "Arial.ttf");
    const InstanceID material = m_Resources.FindInstanceID(ClassNamed("Material"), "Arial.ttf");
    const InstanceID texture = m_Resources.FindInstanceID(ClassNamed("Texture2D"), "Arial.ttf");
    // The three rows share one name, so different identifiers show that the class ID takes part in
    // the search.
    EXPECT_TRUE(font != 0 && material != 0 && texture != 0 && font != material && material != texture && font != texture);
    EXPECT_EQ(m_Resources.FindInstanceID(ClassNamed("Font"), "arial.ttf"), 0) << "names match with case";
    EXPECT_EQ(m_Resources.FindInstanceID(ClassNamed("Texture"), "Soft.psd"), 0) << "classes match by ID only";

    struct Case
    {
        const char* className;
        const char* name;
    };
    // All five end in the same message but fail at different points. "Texture", "NamedObject" and
    // "No-Such.shader" match no row, so their identifier is 0. The clear shader has a row but
    // nothing at 68 in the file, and the colored shader loads an object that fails the class
    // check.
    const Case failures[] = {
        {"Texture", "Soft.psd"},                        // the record's class is Texture2D
        {"NamedObject", "Internal-ErrorShader.shader"}, // a base of the stored class
        {"Shader", "Internal-Clear.shader"},            // not in the file
        {"Shader", "Internal-Colored.shader"},          // an object of another class
        {"Shader", "No-Such.shader"},                   // not in the table
    };
    for (const Case& c : failures)
    {
        // Cleared for each case, so the comparison below sees the message of this case alone.
        LogCapture::Clear();
        EXPECT_EQ(m_Resources.GetResource(ClassNamed(c.className), c.name), nullptr) << c.name;
        EXPECT_EQ(Errors(),
                  std::vector<std::string>{std::string("The resource ") + c.name + " could not be loaded from the resource file!"});
    }
}

TEST_F(BuiltinResourcesTest, DestroyAllDestroysWhatWasLoadedAndLookupsFailUntilRefilledThenLoadAgain)
{
    m_Resources.Initialize();
    Object* error = m_Resources.GetResource(Shader::GetClassRecordStatic(), "Internal-ErrorShader.shader");
    ASSERT_NE(error, nullptr);
    // Read before the teardown, because the pointer is dangling once DestroyAll has run.
    const InstanceID errorID = error->GetInstanceID();
    m_Resources.DestroyAll();
    EXPECT_EQ(Object::IDToPointer(errorID), nullptr);
    EXPECT_TRUE(m_Resources.GetResources().empty());
    // Ready stays set, so the lookup that follows logs one error, where a table that was never
    // filled would have stayed silent.
    EXPECT_TRUE(m_Resources.IsReady());
    {
        // The inner scope keeps this expected error apart from the later capture, which expects
        // none.
        LogCapture log;
        EXPECT_EQ(m_Resources.GetResource(Shader::GetClassRecordStatic(), "Internal-ErrorShader.shader"), nullptr);
        EXPECT_EQ(Errors().size(), 1u);
    }
    // Filled again, the rows are back under new identifiers and the objects
    // load again from the resource file.
    m_Resources.Initialize();
    const InstanceID again = m_Resources.FindInstanceID(Shader::GetClassRecordStatic(), "Internal-ErrorShader.shader");
    EXPECT_NE(again, 0);
    // The identifier changes with the refill, so one kept from before DestroyAll must not be used
    // for the reloaded object.
    EXPECT_NE(again, errorID);
    LogCapture log;
    Object* reloaded = m_Resources.GetResource(Shader::GetClassRecordStatic(), "Internal-ErrorShader.shader");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetInstanceID(), again);
    EXPECT_TRUE(Errors().empty());
    // And a second round does the same.
    m_Resources.DestroyAll();
    // A second teardown and refill would expose state left behind by the first.
    m_Resources.Initialize();
    EXPECT_NE(m_Resources.GetResource(Shader::GetClassRecordStatic(), "Internal-ErrorShader.shader"), nullptr);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(BuiltinResourcesTest, TheScriptCallChecksThePathAndTheManagedType)
{
    m_Resources.Initialize();
    // Runs before the fake is installed. The table is filled and the name exists, so the null
    // comes from the missing type mapping.
    EXPECT_EQ(m_Resources.GetResourceForScript(FakeScripting::Token(1), "Internal-ErrorShader.shader"), nullptr)
        << "without scripting no type maps to a class";

    FakeScripting scripting;
    // The installed pointer is shared by the whole process and the fake is a local object, so it
    // has to be taken out again before the test ends.
    SetBuiltinResourceScripting(&scripting);
    EXPECT_EQ(m_Resources.GetResourceForScript(FakeScripting::Token(1), ""), nullptr);
    // Exactly one message shows that the path was refused once, before any type or resource
    // lookup.
    EXPECT_EQ(scripting.raised, std::vector<std::string>{"Invalid path"});
    Object* error = m_Resources.GetResource(Shader::GetClassRecordStatic(), "Internal-ErrorShader.shader");
    // The fake's wrapper is the object's own address, so the result can be compared directly with
    // what GetResource returns.
    EXPECT_EQ(m_Resources.GetResourceForScript(FakeScripting::Token(1), "Internal-ErrorShader.shader"),
              reinterpret_cast<ScriptingObject*>(error));
    LogCapture log;
    // The shader is found and has a wrapper, but the fake denies that the wrapper is of type 2.
    EXPECT_EQ(m_Resources.GetResourceForScript(FakeScripting::Token(2), "Internal-ErrorShader.shader"), nullptr);
    EXPECT_TRUE(Errors().empty()) << "another managed type gives null without a message";
    // Puts the null form back, so that no later test calls into the destroyed fake.
    SetBuiltinResourceScripting(nullptr);
}
