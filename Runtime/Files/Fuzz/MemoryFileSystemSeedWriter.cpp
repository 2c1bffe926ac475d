// Writes the memory file system entry's seed corpus: operation scripts over
// "mem:/" paths with dots, backslashes and mixed case.

#include "Runtime/Files/Fuzz/MemoryFileSystemFuzzer.h"
#include "tools/FuzzSupport/SeedCorpus.h"

KORVA_SEED_WRITER(MemoryFileSystemSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>&)
                         {
                             const SeedCorpus seeds = MakeMemoryFileSystemSeedCorpus();
                             ShutdownMemoryFileSystemFuzzer();
                             return seeds;
                         });
}
