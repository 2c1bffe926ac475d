// The output cache's reader: the bytes are a "%u.cache" file, read through
// ReadCachedOutput for an RGBA32 output. An accepted file holds exactly the
// image its header names, and a full read accepts only what validation does.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "Runtime/Files/FileSystem.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/ProceduralTextures/ProceduralMaterial.h"
#include "Runtime/ProceduralTextures/SubstanceSystem.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

KORVA_FUZZ_ENTRY(ProceduralCacheFuzzer)(const uint8_t* data, size_t size)
{
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
    SilenceEngineConsole();
    static const std::string folder = MakeFuzzFolder("proceduralcache");
    ProceduralTextureInfo info;
    info.textureInstanceID = 1;
    info.substanceTextureUID = uint64_t(10) << 32;
    info.textureFormat = kTexFormatRGBA32;
    if (!WriteWholeFile(folder + "/" + GetProceduralCacheFileName(info), data, size))
        abort();
    ProceduralMaterialData material;
    GeneratedOutputs outputs;
    std::string path;
    const bool valid = ProceduralMaterial::ReadCachedOutput(material, path, outputs, folder, info, true);
    const bool read = ProceduralMaterial::ReadCachedOutput(material, path, outputs, folder, info, false);
    KORVA_FUZZ_CHECK(!read || valid, "a full read accepts only a valid header");
    KORVA_FUZZ_CHECK(read == (outputs.count(1) != 0), "an output is kept exactly when the read succeeds");
    if (read)
    {
        SubstanceOutputImage& image = outputs[1];
        const int32_t levels = image.mipCount == 0 ? CalculateMipMapCount(image.width, image.height, 1) : image.mipCount;
        const int64_t bytes = CalculateImageSizeWithMips(image.width, image.height, kTexFormatRGBA32, levels);
        KORVA_FUZZ_CHECK(bytes > 0 && uint64_t(bytes) + 20 <= uint64_t(255) * size + 16 + 20, "the image fits what the block can hold");
        // Touch every byte the upload would read.
        volatile uint8_t sum = 0;
        for (int64_t i = 0; i < bytes; ++i)
            sum = static_cast<uint8_t>(sum + static_cast<const uint8_t*>(image.pixels)[i]);
        SubstanceSystem::FreeOutput(image);
    }
    return 0;
}
