// Writes the player command-line entry's seed corpus: the argument lists of the
// README and the player's tests (frame lists with numbers, scenes, empty
// entries and huge numbers among them), each also without its last argument.

#include <string>
#include <vector>

#include "tools/FuzzSupport/SeedCorpus.h"

KORVA_SEED_WRITER(PlayerArgumentsSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(
        argc, argv,
        [](const std::vector<std::string>&)
        {
            // No row names the program, since the fuzz entry passes "korva-player" to
            // SplitCommandLine itself. Many rows sit just outside a limit: cpucount=4097 is one
            // above the 4096 that entry lets the facts reader accept, ram=-1 is below its minimum
            // of 0, and 99999999999999999999 does not fit in 64 bits. Every row needs at least one
            // argument, because the loop below subtracts one from its size.
            const std::vector<std::vector<std::string>> lines = {
                {"--bundle", "sample", "--frames", "120"},
                {"--bundle", "sample", "--dt", "0.02", "--seconds", "0.5"},
                {"--bundle", "lost", "--frames", "5", "--device-lost"},
                {"--bundle", "batch", "--frames", "5", "-batchmode"},
                {"--bundle", "sample", "--frames", "120", "--dt", "0.02", "--audio-out", "run.wav"},
                {"--bundle", "b", "-screen-width", "640", "--seconds", "1"},
                {"--bundle", "b", "--screen", "320x240@2", "--frames", "5"},
                {"--bundle", "b", "--screen", "640x1136"},
                {"--bundle", "b", "--gfx", "gles", "--frames-out", "f", "--frames-out-at", "90,359,Menu+9,Level1+1,Level1+60"},
                {"--bundle", "b", "--frames-out", "f", "--frames-out-at", "90,,Menu+9"},
                {"--bundle", "b", "--frames-out", "f", "--frames-out-at", "99999999999999999999,Level1+1000000001"},
                {"--bundle", "b", "--frames-out", "f", "--frames-out-at", "+9,Menu+,a+b+3,"},
                {"--frames-out-at", "600"},
                {"--frames", "0"},
                {"--frames", "3", "--seconds", "1"},
                {"--bundle", "b", "--cloud-url", "http://127.0.0.1:9", "--device-facts", "cpu=x86_64,cpucount=4,ram=4096"},
                {"--device-facts", "cpu=,cpucount=4097,ram=-1,gpu=x"},
                {"--bundle", "b", "--dt", "0.02", "--wall-clock", "1700000000000", "--job-workers", "4"},
                {"--wall-clock", "-5", "--job-workers", "129"},
                {"--help"},
                {"--version"},
                {"--unknown"},
            };
            SeedCorpus corpus;
            for (const std::vector<std::string>& line : lines)
            {
                // The 22 rows give 44 seeds. Cutting "--bundle sample --frames 120" leaves
                // --frames without its value, while a row of one argument, such as --help, becomes
                // an empty list.
                for (size_t keep : {line.size(), line.size() - 1})
                {
                    // A fresh input for each length, so the shortened list is not appended to the
                    // full one.
                    SeedInput input;
                    AppendArguments(input, std::vector<std::string>(line.begin(), line.begin() + long(keep)));
                    corpus.push_back(input);
                }
            }
            return corpus;
        });
}
