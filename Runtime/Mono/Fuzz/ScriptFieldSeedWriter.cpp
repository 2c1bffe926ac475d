// Writes the script-field reader's seed corpus: each subject's fields as our
// stream write stores them, for a new object and for one with values, in
// both byte orders.

#include "Runtime/Mono/Fuzz/ScriptFieldFuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"

KORVA_SEED_WRITER(ScriptFieldSeedWriter)(int argc, char** argv)
{
    const int status =
        RunSeedWriter(argc, argv,
                      [](const std::vector<std::string>&)
                      {
                          SeedCorpus seeds;
                          for (size_t subject = 0; subject < kScriptFieldFuzzSubjectCount; ++subject)
                          {
                              for (bool swapped : {false, true})
                              {
                                  for (bool filled : {false, true})
                                  {
                                      SeedInput input(1, static_cast<uint8_t>(subject | (swapped ? kScriptFieldFuzzSwapped : 0)));
                                      const std::vector<uint8_t> bytes =
                                          WriteScriptFieldFuzzSeed(static_cast<ScriptFieldFuzzSubject>(subject), filled, swapped);
                                      input.insert(input.end(), bytes.begin(), bytes.end());
                                      seeds.push_back(input);
                                  }
                              }
                          }
                          return seeds;
                      });
    StopScriptFieldFuzzing();
    return status;
}
