// A material file through the converting read (stored type trees) and the
// stream read; the shaders and materials read are awakened on the null
// device as loading awakens them, every pass of every sub-shader of each
// material's shader is applied through the material, and everything is
// destroyed. Each pass application gives the draw's keywords back.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Materials/Fuzz/MaterialFileSupport.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/MaterialHooks.h"
#include "Runtime/Shaders/Quenlar/QuenlarHooks.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace
{
void ApplyEveryPass(Material& material)
{
    ShaderPassContext& context = GetDefaultPassContext();
    const ShaderKeywordSet before = context.keywords;
    Shader* shader = material.GetShader();
    const Quenlar::ParsedShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (parsed == nullptr)
        return;
    material.GetPassCount();
    for (size_t subShader = 0; subShader < parsed->GetSubShaderCount(); ++subShader)
    {
        const size_t passes = parsed->GetSubShader(subShader).m_Passes.size();
        for (size_t pass = 0; pass < passes; ++pass)
        {
            material.SetPass(static_cast<int32_t>(pass), context, static_cast<int32_t>(subShader));
            KORVA_FUZZ_CHECK(context.keywords == before, "a pass application gives the draw's keywords back");
        }
    }
}
} // namespace

KORVA_FUZZ_ENTRY(MaterialFileFuzzer)(const uint8_t* data, size_t size)
{
    static const bool s_Started = []
    {
        SilenceEngineConsole();
        StartMaterialFileObjectModel();
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        InitializeNullGfxDevice();
        // As the OpenGL ES device reports.
        GetGraphicsCaps()->hasSeparateAlphaBlend = true;
        SetShaderAssetHooks(&GetMaterialShaderAssetHooks());
        Quenlar::SetShaderFallbackHooks(&GetShaderAssetFallbackHooks());
        return true;
    }();
    (void)s_Started;
    // Fresh name tables per input, so that a long run does not keep every name.
    if (FastPropertyName::IsRegistryInitialized())
        FastPropertyName::CleanupRegistry();
    FastPropertyName::InitializeRegistry();
    InitializeQuenlar();
    CreateDefaultPassContext();
    const std::vector<uint8_t> bytes(data, data + size);
    for (const bool converting : {true, false})
    {
        MaterialFileObjects objects;
        if (!ReadMaterialFile(bytes, converting, objects))
            continue;
        AwakeMaterialFile(objects);
        for (Material* material : objects.materials)
        {
            KORVA_FUZZ_CHECK(material->GetSharedMaterialData() != nullptr, "an awakened material has its live data");
            ApplyEveryPass(*material);
        }
        CleanupShadersAtFrameEnd();
        DestroyMaterialFile(objects);
    }
    DestroyDefaultPassContext();
    CleanupQuenlar();
    return 0;
}
