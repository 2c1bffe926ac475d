// The seed corpus of the material file entry: files our writer makes of the
// given baked shader files' "Hidden/Internal-Error", "Test/Tint" and
// "Test/Lit" and of test materials naming them: a saved colour, no shader,
// keywords, tags, a custom queue, saved floats, colours and a tex env whose
// texture is another object of the file. Both byte orders, and one file
// without the error shader.

#include <cstdio>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Materials/Fuzz/MaterialFileSupport.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
int32_t SeedPropertyID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

Material& NewSeedMaterial(const char* name, Shader* shader, std::vector<Material*>& made)
{
    Material* material = ProduceMaterial(kInstantiateOrCreateFromCode, MemLabel::BaseObject);
    material->SetName(name);
    if (shader != nullptr)
        material->SetShader(shader);
    made.push_back(material);
    return *material;
}

// One file of the named shaders and the test materials for those present.
bool WriteSeedFile(const std::vector<BakedShaderRecord>& records, bool bigEndian, SeedInput& out)
{
    MaterialFileWriter writer;
    Shader* tint = nullptr;
    Shader* lit = nullptr;
    for (const BakedShaderRecord& record : records)
    {
        Shader* standIn = writer.AddShader(record);
        if (record.m_ParsedForm.m_Name == "Test/Tint")
            tint = standIn;
        if (record.m_ParsedForm.m_Name == "Test/Lit")
            lit = standIn;
    }
    std::vector<Material*> made;
    Material& tinted = NewSeedMaterial("Tinted", tint, made);
    tinted.GetSavedProperties().m_Colors[SeedPropertyID("_Color")] = ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f);
    NewSeedMaterial("Plain", nullptr, made);
    if (lit != nullptr)
    {
        Material& detailed = NewSeedMaterial("Detailed", lit, made);
        detailed.SetShaderKeywords("TINT_ON OTHER_KEYWORD");
        detailed.SetTagByName("RenderType", "Opaque");
        detailed.SetTagByName("Other", "Value");
        detailed.SetCustomRenderQueue(2450);
        detailed.SetLightmapFlags(1);
        KorvaPropertySheet& saved = detailed.GetSavedProperties();
        saved.m_Floats[SeedPropertyID("_SrcBlend")] = 5.0f;
        saved.m_Floats[SeedPropertyID("_DstBlend")] = 10.0f;
        saved.m_Floats[SeedPropertyID("_Unused")] = 1.0f;
        saved.m_Colors[SeedPropertyID("_Color")] = ColorRGBAf(1.0f, 0.5f, 0.25f, 0.5f);
        KorvaTexEnv env;
        env.m_Texture.instanceID = tint != nullptr ? tint->GetInstanceID() : 0;
        env.m_Scale = Vector2f(2.0f, 2.0f);
        env.m_Offset = Vector2f(0.5f, 0.25f);
        saved.m_TexEnvs[SeedPropertyID("_MainTex")] = env;
        // Its record is completed from the shader when written.
        NewSeedMaterial("Unsaved", lit, made);
    }
    for (Material* material : made)
        writer.AddMaterial(*material);
    const bool written = writer.Write(bigEndian, out);
    for (Material* material : made)
        DestroySingleObject(material);
    return written;
}

SeedCorpus MakeSeeds(const std::vector<std::string>& options)
{
    StartMaterialFileObjectModel();
    InitializeNullGfxDevice();

    std::vector<BakedShaderRecord> all;
    std::vector<BakedShaderRecord> withoutError;
    std::string error;
    if (!ReadNamedBakedShaders(options, {"Hidden/Internal-Error", "Test/Tint", "Test/Lit"}, all, error) ||
        !ReadNamedBakedShaders(options, {"Test/Tint"}, withoutError, error))
    {
        fprintf(stderr, "%s\n", error.c_str());
        return {};
    }
    SeedCorpus seeds;
    for (const bool bigEndian : {false, true})
    {
        SeedInput file;
        if (WriteSeedFile(all, bigEndian, file))
            seeds.push_back(file);
    }
    SeedInput file;
    if (WriteSeedFile(withoutError, false, file))
        seeds.push_back(file);
    DestroyGfxDevice();
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(MaterialFileSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>& options) { return MakeSeeds(options); });
}
