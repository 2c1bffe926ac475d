// Writes the cache reader's seeds: files WriteCachedOutput makes for a few
// sizes and mip counts, and each cut short.

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Foundation/FileManager.h"
#include "Runtime/AssetBundleCache/CachingManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/ProceduralTextures/ProceduralMaterial.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// Opens a cache in a scratch library folder, writes one file per table entry through the engine's
// own writer and reads its bytes back as a seed. A second pass adds a copy of each seed without
// its last byte, so four written files give eight seeds. An entry that fails to write or read is
// left out, and a cache that does not open gives an empty corpus.
SeedCorpus MakeSeeds()
{
    CreateFileSystem();
    const std::string library = MakeFuzzFolder("proceduralcache-seeds");
    FileManager::SetFolderPath(FileManager::Folder::Library, library.c_str());
    SeedCorpus seeds;
    if (GetCachingManager().OpenCache("Seeds", CachingManager::kUnlimited))
    {
        const std::string folder = GetCachingManager().GetCurrentCache()->GetFolderPath("seeds", true).c_str();
        // A mip count of 0 stands for the full chain: 8 x 8 then has levels of 8, 4, 2 and 1,
        // which is 85 pixels or 340 bytes.
        const struct
        {
            uint16_t width, height;
            uint8_t mipCount;
        } outputs[] = {{4, 4, 1}, {8, 8, 0}, {16, 8, 2}, {1, 1, 1}};
        for (const auto& o : outputs)
        {
            const int32_t levels = o.mipCount == 0 ? CalculateMipMapCount(o.width, o.height, 1) : o.mipCount;
            std::vector<uint8_t> pixels(size_t(CalculateImageSizeWithMips(o.width, o.height, kTexFormatRGBA32, levels)));
            // Runs of five equal bytes compress well without being constant; the value wraps after
            // 255.
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = static_cast<uint8_t>(i / 5);
            SubstanceOutputImage image;
            image.pixels = pixels.data();
            image.width = o.width;
            image.height = o.height;
            image.mipCount = o.mipCount;
            ProceduralTextureInfo info;
            info.substanceTextureUID = uint64_t(10) << 32;
            info.textureFormat = kTexFormatRGBA32;
            ProceduralMaterialData data;
            std::string path;
            std::vector<uint8_t> bytes;
            if (ProceduralMaterial::WriteCachedOutput(data, path, folder, info, image) && ReadWholeFile(path, bytes))
                seeds.push_back(bytes);
        }
    }
    // The count is taken before the loop appends, otherwise the loop would go on to shorten its
    // own results.
    const size_t whole = seeds.size();
    for (size_t i = 0; i < whole; ++i)
        seeds.emplace_back(seeds[i].begin(), seeds[i].begin() + static_cast<std::ptrdiff_t>(seeds[i].size() - 1));
    // The setting was made from a string local to this function, so it is cleared before that
    // string goes.
    FileManager::SetFolderPath(FileManager::Folder::Library, nullptr);
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(ProceduralCacheSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
