#pragma once

// What the materials' null-device tests share: the object model with the
// Shader and Material classes, and per test the fixture shaders read from
// one file our writer makes of the build's bakes ("Hidden/Internal-Error",
// which becomes the error shader, "Test/Tint" and "Test/Lit").

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Materials/Fuzz/MaterialFileSupport.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/MaterialHooks.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

namespace MaterialTesting
{
class MaterialClassesEnvironment : public ClassSetupEnvironment
{
protected:
    void RegisterClasses(ClassRegistry& registry) override { RegisterMaterialFileClasses(registry); }
    void AfterStartup() override
    {
        PrepareMaterialFileReads();
        SetShaderAssetHooks(&GetMaterialShaderAssetHooks());
    }
    void BeforeShutdown() override
    {
        SetShaderAssetHooks(nullptr);
        Shader::UnregisterTransfers();
    }
};

inline int32_t PropertyID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// The fixture shaders' file, made once.
inline const std::vector<uint8_t>& FixtureShaderFile()
{
    static const std::vector<uint8_t> s_Bytes = []
    {
        std::vector<BakedShaderRecord> records;
        std::string error;
        EXPECT_TRUE(ReadNamedBakedShaders({KORVA_MATERIAL_SHADER_FIXTURE, KORVA_MATERIAL_BUILTIN_SHADERS},
                                          {"Hidden/Internal-Error", "Test/Tint", "Test/Lit"}, records, error))
            << error;
        MaterialFileWriter writer;
        for (const BakedShaderRecord& record : records)
            writer.AddShader(record);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(writer.Write(false, bytes));
        return bytes;
    }();
    return s_Bytes;
}

// Per test: the null device, the default pass context and the fixture
// shaders; the materials a test makes go with it.
class MaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        m_Device = InitializeNullGfxDevice();
        // As the OpenGL ES device reports: "Test/Lit" may blend its alpha apart.
        GetGraphicsCaps()->hasSeparateAlphaBlend = true;
        CreateDefaultPassContext();
        ASSERT_TRUE(ReadMaterialFile(FixtureShaderFile(), false, m_File));
        AwakeMaterialFile(m_File);
        ASSERT_EQ(m_File.shaders.size(), 3u);
    }
    void TearDown() override
    {
        for (InstanceID id : m_Made)
        {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        DestroyMaterialFile(m_File);
        DestroyDefaultPassContext();
        DestroyGfxDevice();
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
    }

    Shader* ErrorShader() const { return m_File.shaders[0]; }
    Shader* Tint() const { return m_File.shaders[1]; }
    Shader* Lit() const { return m_File.shaders[2]; }
    // A material made by code with the shader (none for the error shader).
    Material& Make(Shader* shader)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        m_Made.push_back(material->GetInstanceID());
        return *material;
    }
    void Own(Object& object) { m_Made.push_back(object.GetInstanceID()); }

    NullGfxDevice* m_Device = nullptr;
    MaterialFileObjects m_File;
    std::vector<InstanceID> m_Made;
};
} // namespace MaterialTesting
