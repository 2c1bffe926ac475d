// A whole shader file through the converting read (stored type trees) and the
// stream reads, on a Metal-typed null device: any bytes read without a fault,
// and a decompressed program blob is exactly as long as its part declared
// (the dump's summary reads its entries).
// The shaders read are then made Shader assets, awakened (their run-time form
// built, references resolved within the file), queued for the end-of-frame
// clean-up, cleaned up and destroyed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/ShaderBake/ShaderBake.h"
#include "tools/TestSupport/ObjectModelStartup.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
void Check(const std::vector<BakedShaderRecord>& shaders)
{
    for (const BakedShaderRecord& shader : shaders)
    {
        if (shader.programBlob.empty())
            continue;
        bool declared = false;
        for (const uint32_t length : shader.blob.decompressedLengths)
            declared = declared || length == shader.programBlob.size();
        KORVA_FUZZ_CHECK(declared, "a decompressed blob has a declared length");
        // The dump's Metal entries read every record of the part.
        (void)SummarizeBakedShader(shader, 16);
    }
}

void AwakeAndDestroy(std::vector<BakedShaderRecord>& records)
{
    std::vector<Shader*> shaders;
    for (BakedShaderRecord& record : records)
    {
        MemoryStream stream;
        stream.Write(record);
        auto* shader = static_cast<Shader*>(
            CreateObjectFromClassRecord(&Shader::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        stream.Read(*shader);
        shaders.push_back(shader);
    }
    for (size_t i = 0; i < records.size(); ++i)
    {
        shaders[i]->GetDependencies().clear();
        for (const BakedShaderReference& reference : records[i].m_Dependencies)
        {
            if (reference.m_FileID == 0 && reference.m_PathID >= 1 && static_cast<uint64_t>(reference.m_PathID) <= shaders.size())
                shaders[i]->GetDependencies().push_back(PPtr<Shader>(shaders[static_cast<size_t>(reference.m_PathID - 1)]));
        }
    }
    for (Shader* shader : shaders)
        shader->AwakeAfterLoadThreaded();
    for (Shader* shader : shaders)
    {
        shader->AwakeAfterLoad(kDidLoadFromDisk);
        KORVA_FUZZ_CHECK(shader->GetParsedForm() == nullptr && shader->GetProgramBlob().empty(), "a built shader frees its stored form");
        MarkShaderForRecheck(shader);
    }
    MarkShaderForReset(shaders.empty() ? nullptr : shaders.back());
    CleanupShadersAtFrameEnd();
    for (Shader* shader : shaders)
        DestroySingleObject(shader);
}
} // namespace

KORVA_FUZZ_ENTRY(ShaderFileFuzzer)(const uint8_t* data, size_t size)
{
    static const bool s_Started = []
    {
        RunObjectModelStartup(
            [](ClassRegistry& registry)
            {
                RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
                RegisterClassForTest<NamedObject>(registry, NamedObject::kClassID, "NamedObject", true);
                RegisterClassForTest<Shader>(registry, Shader::kClassID, "Shader");
            });
        Shader::RegisterTransfers();
        RegisterDefaultTypeConverters();
        if (NullGfxDevice* device = InitializeNullGfxDevice())
            device->SetRenderer(16);
        return true;
    }();
    (void)s_Started;
    // Fresh name tables per input, so that a long run does not keep every name.
    if (FastPropertyName::IsRegistryInitialized())
        FastPropertyName::CleanupRegistry();
    FastPropertyName::InitializeRegistry();
    InitializeQuenlar();
    const std::vector<uint8_t> bytes(data, data + size);
    for (const bool converting : {true, false})
    {
        std::vector<BakedShaderRecord> shaders;
        std::string error;
        if (!ReadBakedShaderFile(bytes, shaders, error, converting))
            continue;
        Check(shaders);
        AwakeAndDestroy(shaders);
    }
    CleanupQuenlar();
    return 0;
}
