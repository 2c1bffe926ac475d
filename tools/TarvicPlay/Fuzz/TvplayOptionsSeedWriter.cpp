// Writes the tvplay command-line entry's seed corpus: the argument lists of
// tvplay's tests and README, each also without its last argument.

#include <string>
#include <vector>

#include "tools/FuzzSupport/SeedCorpus.h"

// Turns a fixed table of argument lists into seed inputs, two for each list, and hands them to
// RunSeedWriter through a callback that ignores its own arguments. The lists cover command lines
// that ParseOptions accepts as well as ones it refuses, such as an object without a name.
KORVA_SEED_WRITER(TvplayOptionsSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>&)
                         {
                             const std::vector<std::vector<std::string>> lines = {
                                 {"--data", "Data", "--assemblies", "KorvaEngine.dll,,Unknown.dll", "--print-images"},
                                 {"--data", "Data", "--invoke", "Smoke.Tracing::Journal()", "--instance-id", "7"},
                                 {"--data", "Data", "--frames", "3", "--object", "Spinner=Game.Spinner", "--object", "Boom=Game.Thrower"},
                                 {"--data", "Data", "--frames", "3", "--dt", "0.5", "--object", "Both=Game.Spinner,Test.Co"},
                                 {"--data", "Data", "--frames", "3", "--object", "Probe=Test.ApiCoreProbe", "--child", "Child=Probe"},
                                 {"--data", "Data", "--frames", "1", "--object", "Probe=Test.WrapProbe", "--fake-meshes"},
                                 {"--data", "Data", "--object", "=Game.Spinner"},
                                 {"--help"},
                                 {"--version"},
                             };
                             SeedCorpus corpus;
                             for (const std::vector<std::string>& line : lines)
                             {
                                 // No list is empty, so the subtraction cannot wrap. Dropping the
                                 // last argument often leaves an option without its value: the
                                 // second list then ends in "--instance-id" and reaches the "needs
                                 // a value" error. A list of one argument, such as "--help",
                                 // shrinks to no arguments at all.
                                 for (size_t keep : {line.size(), line.size() - 1})
                                 {
                                     SeedInput input;
                                     // The cast gives the iterator a signed offset, avoiding a
                                     // sign conversion from size_t.
                                     AppendArguments(input, std::vector<std::string>(line.begin(), line.begin() + long(keep)));
                                     corpus.push_back(input);
                                 }
                             }
                             return corpus;
                         });
}
