// Writes the written-files list reader's seed corpus with the builder's own
// list writer: the lists of a loose build of one and of three scenes, of a
// packed build with and without movies, and an empty list.
// Usage: WrittenFilesListSeedWriter <corpus folder>

#include <string>
#include <vector>

#include "tools/DataTool/Internal/WrittenFiles.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
SeedCorpus MakeSeeds(const std::vector<std::string>&)
{
    const std::vector<std::vector<std::string>> lists = {
        {"globalgamemanagers", "globalgamemanagers.assets", "level0", "sharedassets0.assets", "korva default resources"},
        {"globalgamemanagers.assets", "globalgamemanagers", "level0", "sharedassets0.assets", "level1", "sharedassets1.assets", "level2",
         "sharedassets2.assets", "korva default resources"},
        {"data.korva3d"},
        {"data.korva3d", "Raw/Intro/intro.krvv", "Raw/second.krvv"},
        {},
    };
    SeedCorpus seeds;
    for (const std::vector<std::string>& names : lists)
    {
        SeedInput input;
        AppendText(input, FormatWrittenFilesList(names));
        seeds.push_back(input);
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(WrittenFilesListSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, &MakeSeeds);
}
