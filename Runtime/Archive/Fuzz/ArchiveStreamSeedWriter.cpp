// Writes the stream converter entry's seed corpus.

#include "Runtime/Archive/Fuzz/ArchiveStreamFuzzer.h"
#include "tools/FuzzSupport/SeedCorpus.h"

KORVA_SEED_WRITER(ArchiveStreamSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeArchiveStreamSeedCorpus(); });
}
