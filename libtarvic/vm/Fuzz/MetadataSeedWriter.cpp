// Writes the metadata entry's seed corpus: copies of the metadata files named on
// the command line, which tvgen writes for the test programs.

#include <cstdio>

#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"

int main(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>& files)
                         {
                             SeedCorpus seeds;
                             for (const std::string& file : files)
                             {
                                 SeedInput bytes;
                                 if (!ReadWholeFile(file, bytes) || bytes.empty())
                                 {
                                     std::fprintf(stderr, "cannot read the metadata file %s\n", file.c_str());
                                     return SeedCorpus();
                                 }
                                 seeds.push_back(bytes);
                             }
                             return seeds;
                         });
}
