// The shader asset's stored fields: the write kind's empty blob and baked flag,
// a released form written empty, and baked data read back with the running
// device's program blob.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/ShaderBake/ShaderBake.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
// Checks how a Shader is written to and read from memory streams, on a null graphics device. One
// environment registers the classes and their transfers and starts the property names and keywords
// for the whole run; the fixture then gives each test a device and one empty shader. The first
// test compares written bytes with a fixed tail and with the bytes of a fresh shader. The second
// bakes an example description, writes its record once, and reads it into a Shader by the direct
// and the converting path.
class Environment : public ClassSetupEnvironment
{
protected:
    void RegisterClasses(ClassRegistry& registry) override
    {
        RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
        RegisterClassForTest<NamedObject>(registry, NamedObject::kClassID, "NamedObject", true);
        RegisterClassForTest<Shader>(registry, Shader::kClassID, "Shader");
        RegisterClassForTest<ObjectStandIns::GameManager>(registry, ClassID::kGameManager, "GameManager", true);
        RegisterClassForTest<ObjectStandIns::GlobalGameManager>(registry, ClassID::kGlobalGameManager, "GlobalGameManager", true);
        RegisterClassForTest<ScriptMapper>(registry, ScriptMapper::kClassID, "ScriptMapper");
    }
    void AfterStartup() override
    {
        Shader::RegisterTransfers();
        ScriptMapper::RegisterTransfers();
        // Each start-up runs only when its state is not there yet, so this environment also works
        // after other code has done it; BeforeShutdown leaves both running.
        if (!FastPropertyName::IsRegistryInitialized())
            FastPropertyName::InitializeRegistry();
        if (!ShaderKeywordMap::IsInitialized())
            InitializeQuenlar();
    }
    void BeforeShutdown() override
    {
        // Undoes the registrations of AfterStartup in reverse order.
        ScriptMapper::UnregisterTransfers();
        Shader::UnregisterTransfers();
    }
};
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new Environment);

class SerializedShaderAssetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = InitializeNullGfxDevice();
        m_Shader = NewTestObject<Shader>();
    }
    void TearDown() override
    {
        // The shader goes first, so it is destroyed while the device it was made under still
        // exists.
        DestroySingleObject(m_Shader);
        DestroyGfxDevice();
    }

    // Not deleted through this pointer: DestroyGfxDevice ends the device, and the pointer must not
    // be used after that.
    NullGfxDevice* m_Device = nullptr;
    Shader* m_Shader = nullptr;
};

// Five empty blob arrays, no dependencies, the baked flag and its padding.
const std::string kWrittenTail = std::string(24, '\0') + std::string("\1\0\0\0", 4);
} // namespace

TEST_F(SerializedShaderAssetTest, WritesEmptyBlobFieldsAndBaked)
{
    m_Shader->SetName("asset");
    m_Shader->GetParsedForm()->m_Name = "Test/Asset";
    MemoryStream stream;
    stream.Write(*m_Shader);
    const std::string written = stream.Bytes();
    // Must stop the test on a short text: the subtraction below would wrap around and substr would
    // throw.
    ASSERT_GT(written.size(), kWrittenTail.size());
    // The tail is 28 bytes: six zero counts of 4 bytes (five blob arrays and the dependencies),
    // then the flag byte 1 and three bytes of padding.
    EXPECT_EQ(written.substr(written.size() - kWrittenTail.size()), kWrittenTail);
    EXPECT_NE(written.find("Test/Asset"), std::string::npos);
    EXPECT_FALSE(m_Shader->IsBaked()) << "the asset's own flag is not changed by the write";

    // A released form is written as an empty one, with the same tail.
    Shader* fresh = NewTestObject<Shader>();
    // The same name as m_Shader, since the two byte strings compared below would otherwise differ
    // in it.
    fresh->SetName("asset");
    MemoryStream expected;
    expected.Write(*fresh);
    m_Shader->ReleaseParsedForm();
    MemoryStream released;
    released.Write(*m_Shader);
    EXPECT_EQ(released.Bytes(), expected.Bytes());
    DestroySingleObject(fresh);
}

TEST_F(SerializedShaderAssetTest, BakedDataReadsWithTheDevicesBlob)
{
    std::vector<BakedShader> baked;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(BakeShaderDescription(std::string(KORVA_SHADERBAKE_EXAMPLES) + "/two-pass.txt", baked, error, warnings)) << error;
    // A reference into baked, so the vector must keep its elements in place while the record is
    // used.
    BakedShaderRecord& record = baked.at(0).record;
    TypeTree tree;
    // The tree describes the record that was written, not the Shader that reads it; the converting
    // read gets it as the layout of the stored bytes.
    GenerateTypeTree(record, tree, 0);
    MemoryStream stream;
    stream.Write(record);
    for (const bool converting : {false, true})
    {
        // Chosen before the read, because the program blob checked below depends on the running
        // device's renderer.
        m_Device->SetRenderer(11);
        Shader* read = NewTestObject<Shader>();
        if (converting)
            stream.ConvertingRead(*read, tree);
        else
            stream.Read(*read);
        // An assertion rather than an expectation, as the next line dereferences the form.
        ASSERT_NE(read->GetParsedForm(), nullptr);
        EXPECT_EQ(read->GetParsedForm()->m_Name, "Test/TwoPass") << converting;
        EXPECT_TRUE(read->IsBaked()) << converting;
        EXPECT_EQ(GetShaderBlobEntryCount(read->GetProgramBlob()), 8u) << converting;
        const uint8_t* begin = nullptr;
        const uint8_t* end = nullptr;
        // Both pointers start null, so the type check after this must not run unless the lookup
        // succeeds.
        ASSERT_TRUE(GetShaderBlobEntry(read->GetProgramBlob(), 0, begin, end));
        EXPECT_EQ(GetBinarySubProgramType(begin, end), 4u) << "platform 9's OpenGL ES 3.0 text";
        DestroySingleObject(read);
    }
}
