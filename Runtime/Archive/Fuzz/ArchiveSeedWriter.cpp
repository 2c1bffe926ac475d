// Writes the archive reader entry's seed corpus: archives of every layout and
// codec from our writer, plus hand-built legacy forms.

#include "Runtime/Archive/Fuzz/ArchiveFuzzer.h"
#include "tools/FuzzSupport/SeedCorpus.h"

KORVA_SEED_WRITER(ArchiveSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeArchiveSeedCorpus(); });
}
