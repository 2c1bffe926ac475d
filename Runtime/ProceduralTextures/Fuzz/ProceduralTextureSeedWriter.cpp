// Writes the stored-form entry's seeds: textures with and without baked
// pixels, each "Format", and each cut short.

#include <string>
#include <vector>

#include "Runtime/ProceduralTextures/Fuzz/ProceduralTextureStoredForm.h"
#include "Runtime/ProceduralTextures/ProceduralTexture.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// Makes one texture for each format value from 0 to 3, writes it out in stored form and frees it
// again, then adds a copy of each result cut to half its length. That gives eight seeds, the four
// whole ones first. The function at the end hands this builder to the seed runner and ignores the
// strings it is passed.
SeedCorpus MakeSeeds()
{
    SeedCorpus seeds;
    for (int32_t format = 0; format < 4; ++format)
    {
        ProceduralTexture* texture = MakeUnregisteredProceduralTexture();
        texture->SetName(format == 0 ? "Albedo" : "Normal");
        ProceduralTextureInfo& info = texture->GetTextureInfo();
        info.format = format;
        // The format goes into the upper 32 bits, so format 2 gives 12 << 32 | 40 and no two
        // textures share a UID.
        info.substanceTextureUID = (uint64_t(10 + format) << 32) | 40;
        info.alphaSource = format & 1;
        info.alphaSourceIsInverted = format == 2;
        info.mipmaps = format;
        if (format == 1)
            texture->SetBakedData(std::vector<uint8_t>(2 * 2 * 4, 0x7F), TextureParameters{2, 2, 1, 4});
        seeds.push_back(WriteProceduralTextureStoredForm(*texture));
        FreeUnregisteredProceduralTexture(texture);
    }
    // The count is taken before the loop because the loop appends to the same list; testing
    // against the growing size would never end.
    const size_t whole = seeds.size();
    for (size_t i = 0; i < whole; ++i)
        seeds.emplace_back(seeds[i].begin(), seeds[i].begin() + static_cast<std::ptrdiff_t>(seeds[i].size() / 2));
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(ProceduralTextureSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
