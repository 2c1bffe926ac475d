// Writes the keyword text entry's seed corpus: every built-in keyword alone
// and all of them joined, and the keyword texts of the Quenlar tests.

#include <string>
#include <vector>

#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
SeedCorpus MakeSeeds()
{
    InitializeQuenlar();
    // Besides plain names these cover one pair in both orders, doubled, leading and trailing
    // spaces, a tab, a repeated word and a run of twelve names.
    std::vector<std::string> texts = {"KORVA_TEST_RED",
                                      "FOG_LINEAR _EMISSION",
                                      "_EMISSION FOG_LINEAR",
                                      "SPOT  POINT",
                                      " SPOT ",
                                      "A\tB",
                                      "SPOT SPOT",
                                      "K0 K1 K2 K3 K4 K5 K6 K7 K8 K9 K10 K11"};
    std::string all;
    for (int32_t index = 0; index < ShaderKeywordMap::kBuiltinKeywordCount; ++index)
    {
        const std::string name = ShaderKeywordMap::GetName(index);
        texts.push_back(name);
        // A space goes before every name but the first, so the joined text has no space at its
        // ends.
        all += (all.empty() ? "" : " ") + name;
    }
    texts.push_back(all);
    // The names were copied into std::string, so the texts outlive the cleanup and the corpus can
    // be built after it.
    CleanupQuenlar();
    SeedCorpus seeds;
    for (const std::string& text : texts)
    {
        SeedInput input;
        AppendText(input, text);
        seeds.push_back(input);
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(KeywordStringSeedWriter)(int argc, char** argv)
{
    // The writer's arguments are ignored; the seeds are always the same list.
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
