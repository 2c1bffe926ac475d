// Writes the serialized-file entry's seed corpus: one file per layout the
// reader knows, made by the tool writer.

#include "Runtime/Persistence/Fuzz/SerializedFileFuzzer.h"
#include "tools/FuzzSupport/SeedCorpus.h"

KORVA_SEED_WRITER(SerializedFileSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>&)
                         {
                             const std::vector<std::vector<uint8_t>> seeds = MakeSerializedFileSeedCorpus();
                             ShutdownSerializedFileFuzzer();
                             return seeds;
                         });
}
