// Writes the global managers entry's seed corpus: "globalgamemanagers" files of
// both byte orders, with and without type trees, made by the tool writer.

#include "Runtime/Settings/Fuzz/GlobalManagersFuzzer.h"
#include "tools/FuzzSupport/SeedCorpus.h"

KORVA_SEED_WRITER(GlobalManagersSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>&)
                         {
                             const SeedCorpus seeds = MakeGlobalManagersSeedCorpus();
                             ShutdownGlobalManagersFuzzer();
                             return seeds;
                         });
}
