// Writes the converting reader's seed corpus: each subject's type tree and
// stream bytes, for a new object and for one with values.

#include "Runtime/Mono/Fuzz/ScriptFieldFuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"

KORVA_SEED_WRITER(ScriptFieldConvertingSeedWriter)(int argc, char** argv)
{
    const int status = RunSeedWriter(argc, argv,
                                     [](const std::vector<std::string>&)
                                     {
                                         SeedCorpus seeds;
                                         // Every subject gives two seeds, first the new object,
                                         // then the filled one.
                                         for (size_t subject = 0; subject < kScriptFieldFuzzSubjectCount; ++subject)
                                         {
                                             for (bool filled : {false, true})
                                             {
                                                 // The entry takes this byte modulo the subject
                                                 // count, which leaves an index below the count as it
                                                 // is.
                                                 SeedInput input(1, static_cast<uint8_t>(subject));
                                                 // The returned bytes already carry the tree's size,
                                                 // the tree and the object, so the subject byte is
                                                 // all that has to go before them.
                                                 const std::vector<uint8_t> bytes = WriteScriptFieldConvertingFuzzSeed(
                                                     static_cast<ScriptFieldFuzzSubject>(subject), filled);
                                                 input.insert(input.end(), bytes.begin(), bytes.end());
                                                 seeds.push_back(input);
                                             }
                                         }
                                         return seeds;
                                     });
    // The first seed written starts the runtime, and it must run until the last one is made; hence
    // the stop after RunSeedWriter and the status kept across it.
    StopScriptFieldFuzzing();
    return status;
}
