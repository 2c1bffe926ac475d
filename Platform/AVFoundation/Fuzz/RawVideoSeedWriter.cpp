// Writes the raw video entry's seed corpus with our writer: movies with and
// without an audio track, one frame and several, a file without a video
// track, and each one cut inside its last frame.

#include <string>

#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"
#include "tools/TestSupport/RawVideoWriter.h"

namespace
{
SeedCorpus MakeSeeds()
{
    SeedCorpus seeds;
    seeds.push_back(MakeRawVideo(RawVideoLayout{2, 2, 1, 1, false, {0}}));
    seeds.push_back(MakeRawVideo(RawVideoLayout{3, 2, 10, 40, true, {0, 10, 20, 30}}));
    seeds.push_back(MakeRawVideo(RawVideoLayout{1, 4, 600, 1200, false, {0, 300, 600, 900, 1200}}));
    seeds.push_back(MakeRawVideo(RawVideoLayout{0, 0, 1, 5, true, {}}));
    const size_t whole = seeds.size();
    for (size_t i = 0; i < whole; ++i)
        if (seeds[i].size() > 3)
            seeds.emplace_back(seeds[i].begin(), seeds[i].end() - 3);
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(RawVideoSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
