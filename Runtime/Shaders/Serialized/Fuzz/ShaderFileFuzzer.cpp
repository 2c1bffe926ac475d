// A whole shader file through the converting read (stored type trees) and the
// stream reads, on a Metal-typed null device: any bytes read without a fault,
// and a decompressed program blob is exactly as long as its part declared.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/ShaderBake/ShaderBake.h"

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
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Started = []
    {
        InitCleanupRegistry::InitializeAll();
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
        if (ReadBakedShaderFile(bytes, shaders, error, converting))
            Check(shaders);
    }
    CleanupQuenlar();
    return 0;
}
