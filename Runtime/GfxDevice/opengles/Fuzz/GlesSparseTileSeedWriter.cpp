// Writes the sparse-tile entry's seed corpus: tiles our own code lays out for
// the formats the entry uploads, plus short tiles and freed ones.

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/TextureFormatServices.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// Header: format selector (the entry's list), tile x, tile y, level, flags.
SeedInput MakeGlesSparseSeed(uint8_t selector, int format, uint8_t x, uint8_t y, uint8_t level, uint8_t flags, int missing)
{
    SeedInput input{selector, x, y, level, flags};
    TextureFormatServices formats;
    size_t size = formats.CalculateImageSize(8, 8, format);
    size = size > static_cast<size_t>(missing) ? size - static_cast<size_t>(missing) : 0;
    for (size_t i = 0; i < size; ++i)
        input.push_back(static_cast<uint8_t>(i * 29 + 3));
    return input;
}

SeedCorpus MakeGlesSparseSeeds()
{
    SeedCorpus seeds;
    // Selector order: 1, 4, 13, 17, 20, 24.
    seeds.push_back(MakeGlesSparseSeed(1, 4, 0, 0, 0, 0, 0));
    seeds.push_back(MakeGlesSparseSeed(1, 4, 3, 2, 1, 0, 0));
    seeds.push_back(MakeGlesSparseSeed(0, 1, 1, 1, 2, 0, 0));
    seeds.push_back(MakeGlesSparseSeed(2, 13, 0, 3, 0, 0, 1));
    seeds.push_back(MakeGlesSparseSeed(3, 17, 2, 0, 3, 0, 0));
    seeds.push_back(MakeGlesSparseSeed(4, 20, 1, 0, 0, 0, 16));
    seeds.push_back(MakeGlesSparseSeed(5, 24, 0, 0, 0, 0, 0));
    seeds.push_back(MakeGlesSparseSeed(1, 4, 1, 1, 0, 1, 0));
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(GlesSparseTileSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeGlesSparseSeeds(); });
}
