// Writes the strings reader's seed corpus: the game's strings file whole, its
// languages block alone and each localized text with the languages block.
// Usage: StringsFileSeedWriter <strings file> <corpus folder>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
SeedCorpus MakeStringsSeeds(const std::vector<std::string>& options)
{
    SeedCorpus seeds;
    SeedInput whole;
    if (options.size() != 1 || !ReadWholeFile(options[0], whole))
    {
        fprintf(stderr, "StringsFileSeedWriter: give a readable strings file before the corpus folder\n");
        return seeds;
    }
    seeds.push_back(whole);
    const std::string text(whole.begin(), whole.end());
    const size_t languagesEnd = text.find("\nend\n");
    if (languagesEnd == std::string::npos)
        return seeds;
    const std::string languages = text.substr(0, languagesEnd + 5);
    seeds.emplace_back(languages.begin(), languages.end());
    size_t at = languagesEnd + 5;
    while ((at = text.find("\ntext ", at)) != std::string::npos)
    {
        const size_t end = text.find("\nend\n", at);
        if (end == std::string::npos)
            break;
        const std::string one = languages + text.substr(at + 1, end + 5 - (at + 1));
        seeds.emplace_back(one.begin(), one.end());
        at = end;
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(StringsFileSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, &MakeStringsSeeds);
}
