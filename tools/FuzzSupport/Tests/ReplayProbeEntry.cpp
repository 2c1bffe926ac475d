// A fuzz entry that only reports each input's size, and a seed writer whose
// seeds are its options, so the replay main's own handling of its command line
// can be tested.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <string>
#include <vector>

#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/SeedCorpus.h"

KORVA_FUZZ_ENTRY(ReplayProbe)(const uint8_t* data, size_t size)
{
    (void)data;
    printf("input of %zu bytes\n", size);
    return 0;
}

KORVA_SEED_WRITER(ReplayProbeSeeds)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>& options)
                         {
                             SeedCorpus seeds;
                             for (const std::string& option : options)
                                 seeds.emplace_back(option.begin(), option.end());
                             return seeds;
                         });
}
