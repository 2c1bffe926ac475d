// Writes the upload entry's seed corpus: images our own code lays out, of the
// formats and level chains the device uploads, plus short and sub-rectangle ones.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/TextureFormatServices.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// Header: width - 1, height - 1, format selector (the entry's list), mips - 1, sub-rectangle byte.
SeedInput MakeGlesUploadSeed(int width, int height, uint8_t selector, int format, int mips, uint8_t subRect, int missing)
{
    SeedInput input{static_cast<uint8_t>(width - 1), static_cast<uint8_t>(height - 1), selector, static_cast<uint8_t>(mips - 1), subRect};
    TextureFormatServices formats;
    size_t size = 0;
    for (int level = 0; level < mips; ++level)
        size += formats.CalculateImageSize(std::max(width >> level, 1), std::max(height >> level, 1), format);
    size = size > static_cast<size_t>(missing) ? size - static_cast<size_t>(missing) : 0;
    for (size_t i = 0; i < size; ++i)
        input.push_back(static_cast<uint8_t>(i * 37 + 11));
    return input;
}

SeedCorpus MakeGlesUploadSeeds()
{
    SeedCorpus seeds;
    // Selector order: 1, 2, 3, 4, 5, 7, 13, 14, 17, 20, 24.
    seeds.push_back(MakeGlesUploadSeed(2, 2, 1, 2, 1, 0, 0));
    seeds.push_back(MakeGlesUploadSeed(16, 16, 3, 4, 5, 0, 0));
    seeds.push_back(MakeGlesUploadSeed(16, 4, 4, 5, 5, 0, 0));
    seeds.push_back(MakeGlesUploadSeed(7, 5, 2, 3, 3, 0, 0));
    seeds.push_back(MakeGlesUploadSeed(8, 8, 8, 17, 4, 0, 0));
    seeds.push_back(MakeGlesUploadSeed(8, 8, 0, 1, 2, 0, 1));
    seeds.push_back(MakeGlesUploadSeed(4, 4, 3, 4, 1, 0x80 | 0x5, 0));
    seeds.push_back(MakeGlesUploadSeed(4, 4, 1, 2, 1, 0x80 | 0x1, 1));
    seeds.push_back(MakeGlesUploadSeed(8, 8, 10, 4, 1, 0, 0));
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(GlesUploadSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeGlesUploadSeeds(); });
}
