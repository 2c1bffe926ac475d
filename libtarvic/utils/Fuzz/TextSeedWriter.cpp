// Writes the text entry's seed corpus: mixed-script UTF-8 and UTF-16 units with
// surrogates made by our own conversions, wildcard pairs and digit strings, each
// with its cuts and a few deterministic byte flips, so that the replay also
// crosses split sequences and broken surrogate pairs.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/FuzzSupport/SeedCorpus.h"
#include "utils/StringUtils.h"

using tarvic::utils::StringUtils;

namespace
{
std::string Utf16Bytes(const std::u16string& text)
{
    std::string out;
    for (const char16_t unit : text)
    {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>(unit >> 8));
    }
    return out;
}

std::vector<std::string> MakeTextSamples()
{
    const std::u16string samples[] = {
        u"plain ascii",
        u"K\u00F6rva \u00E9t\u00E9 STRASSE strasse",
        u"\u041F\u0440\u0438\u0432\u0435\u0442 \u03A9 \u2126",
        u"\xD83D\xDE00 smile \xD83C\xDFAE",
        u"\u10A0\u10C5 \uFF21\uFF3A",
    };
    std::vector<std::string> corpus;
    for (const std::u16string& sample : samples)
    {
        corpus.push_back(StringUtils::Utf16ToUtf8(sample));
        corpus.push_back(Utf16Bytes(sample));
    }
    corpus.push_back("a*b?c.txt*.*");
    corpus.push_back("mississippim*iss*ppi");
    corpus.push_back(Utf16Bytes(u"12345678901234567890123456789012345"));
    corpus.push_back(Utf16Bytes(u"000000000000000000000000000001"));
    corpus.push_back("-2.5e-3");
    return corpus;
}

SeedInput ToSeed(const std::string& text, size_t length)
{
    SeedInput seed;
    AppendBytes(seed, text.data(), length);
    return seed;
}

// Every cut of the sample and 64 copies with three flipped bytes each.
void AddMutations(SeedCorpus& seeds, const std::string& sample, uint32_t& state)
{
    for (size_t cut = 0; cut < sample.size(); ++cut)
        seeds.push_back(ToSeed(sample, cut));
    for (int round = 0; round < 64; ++round)
    {
        std::string mutated = sample;
        for (int flips = 0; flips < 3 && !mutated.empty(); ++flips)
        {
            state = state * 1664525u + 1013904223u;
            mutated[(state >> 8) % mutated.size()] = static_cast<char>(state >> 24);
        }
        seeds.push_back(ToSeed(mutated, mutated.size()));
    }
}
} // namespace

KORVA_SEED_WRITER(TarvicTextSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>&)
                         {
                             SeedCorpus seeds;
                             uint32_t state = 12345;
                             for (const std::string& sample : MakeTextSamples())
                             {
                                 seeds.push_back(ToSeed(sample, sample.size()));
                                 AddMutations(seeds, sample, state);
                             }
                             return seeds;
                         });
}
