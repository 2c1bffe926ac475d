// Writes the stream converter entry's seed corpus.

#include "Runtime/Archive/Fuzz/ArchiveStreamFuzzer.h"
#include "tools/FuzzSupport/SeedCorpus.h"

int main(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeArchiveStreamSeedCorpus(); });
}
