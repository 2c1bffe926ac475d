// Writes the level grid reader's seed corpus: every level file of the folder
// whole, then each with one line dropped (the errors' paths).
// Usage: LevelGridSeedWriter <levels folder> <corpus folder>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
SeedCorpus MakeLevelSeeds(const std::vector<std::string>& options)
{
    SeedCorpus seeds;
    if (options.size() != 1)
    {
        fprintf(stderr, "LevelGridSeedWriter: give the levels folder before the corpus folder\n");
        return seeds;
    }
    std::vector<std::string> files;
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(options[0], code))
    {
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files)
    {
        SeedInput text;
        if (!ReadWholeFile(file, text))
            continue;
        seeds.push_back(text);
    }
    // One level with each of its lines left out in turn.
    if (!seeds.empty())
    {
        const SeedInput whole = seeds.back();
        std::vector<size_t> starts{0};
        for (size_t i = 0; i < whole.size(); ++i)
        {
            if (whole[i] == '\n')
                starts.push_back(i + 1);
        }
        for (size_t k = 0; k + 1 < starts.size(); ++k)
        {
            SeedInput cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(starts[k]));
            cut.insert(cut.end(), whole.begin() + static_cast<std::ptrdiff_t>(starts[k + 1]), whole.end());
            seeds.push_back(cut);
        }
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(LevelGridSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, &MakeLevelSeeds);
}
