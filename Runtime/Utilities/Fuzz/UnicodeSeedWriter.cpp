// Writes the text-conversion entry's seed corpus: UTF-8 that the engine's own
// encoder makes of UTF-16 texts of every length class, each also cut short and
// with one byte made illegal, and the UTF-16 units themselves.

#include <cstdint>
#include <vector>

#include "Runtime/Utilities/UnicodeConversion.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
SeedCorpus MakeSeeds()
{
    const std::vector<std::vector<uint16_t>> texts = {
        {'K', 'o', 'r', 'v', 'a'},
        {0x00E9, 0x20AC, 'x', 0x07FF, 0x0800},
        {0xD83D, 0xDE00, 'a', 0xDBFF, 0xDFFF},
        {0xFFFD, 0xFFFF, 0xE000, 0xD7FF},
        {0xD800, 'A', 0xDC00},
        {0x0000, 0x007F, 0x0080},
    };
    SeedCorpus seeds;
    for (const std::vector<uint16_t>& units : texts)
    {
        std::vector<char> utf8(4 * units.size());
        size_t bytes = 0;
        ConvertUTF16ToUTF8(units.data(), units.size(), utf8.data(), bytes);
        SeedInput whole(utf8.begin(), utf8.begin() + long(bytes));
        seeds.push_back(whole);
        if (whole.size() > 1)
        {
            seeds.emplace_back(whole.begin(), whole.end() - 1);
            SeedInput broken = whole;
            broken[broken.size() / 2] = 0xFF;
            seeds.push_back(broken);
        }
        SeedInput raw;
        for (uint16_t unit : units)
        {
            raw.push_back(uint8_t(unit & 0xFF));
            raw.push_back(uint8_t(unit >> 8));
        }
        seeds.push_back(raw);
    }
    // The texts on which the string and the conversion once disagreed.
    seeds.push_back({'a', 0xFF});
    seeds.push_back({0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x80});
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(UnicodeSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
