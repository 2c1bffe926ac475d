// Writes the metadata entries' seed corpus: copies of the metadata files named
// on the command line, which tvgen writes for the test programs, and the
// damaged copies of the first that the start-up check must refuse (each fault
// the entries found among them).

#include <cstdio>

#include "libtarvic/vm/Tests/MetadataMutants.h"
#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"

KORVA_SEED_WRITER(MetadataSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>& files)
                         {
                             SeedCorpus seeds;
                             for (const std::string& file : files)
                             {
                                 SeedInput bytes;
                                 if (!ReadWholeFile(file, bytes) || bytes.size() < 256)
                                 {
                                     std::fprintf(stderr, "cannot read the metadata file %s\n", file.c_str());
                                     return SeedCorpus();
                                 }
                                 seeds.push_back(bytes);
                             }
                             if (seeds.size() >= 2)
                                 for (const tarvic::vm::testing::MetadataMutant& mutant :
                                      tarvic::vm::testing::MakeMetadataMutants(seeds[0], seeds[1], files[0]))
                                     seeds.push_back(mutant.bytes);
                             return seeds;
                         });
}
