// Writes the text-values entry's seed corpus: colours, engine versions and
// command lines in the forms their parsers document, each behind its selector.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// Builds one input: a single selector byte, which the fuzz entry reduces modulo 3 and strips,
// followed by the text.
SeedInput Seed(uint8_t selector, const std::string& text)
{
    SeedInput input(1, selector);
    AppendText(input, text);
    return input;
}

SeedCorpus MakeSeeds()
{
    SeedCorpus seeds;
    char text[64];
    // Each row gives three seeds: six digits without alpha, eight digits, and the four-digit short
    // form.
    const unsigned colours[][4] = {{255, 0, 0, 255}, {18, 52, 86, 120}, {0, 0, 0, 0}, {171, 205, 239, 1}};
    for (const auto& c : colours)
    {
        snprintf(text, sizeof(text), "#%02X%02X%02X", c[0], c[1], c[2]);
        seeds.push_back(Seed(0, text));
        snprintf(text, sizeof(text), "#%02x%02x%02x%02x", c[0], c[1], c[2], c[3]);
        seeds.push_back(Seed(0, text));
        // The shift keeps the high hex digit of each channel: 18, 52, 86, 120 are 12, 34, 56, 78
        // in hex and become "#1357".
        snprintf(text, sizeof(text), "#%X%X%X%X", c[0] >> 4, c[1] >> 4, c[2] >> 4, c[3] >> 4);
        seeds.push_back(Seed(0, text));
    }
    for (const char* name : {"red", "LightBlue", "magenta", "Grey"})
        seeds.push_back(Seed(0, name));

    const char types[] = {'a', 'b', 'f', 'p', 'x'};
    for (int i = 0; i < 5; ++i)
    {
        // Runs from "5.0.0a1" to "9.4.40x5", so each release letter appears once with different
        // numbers.
        snprintf(text, sizeof(text), "%d.%d.%d%c%d", 5 + i, i, 10 * i, types[i], i + 1);
        seeds.push_back(Seed(1, text));
    }
    for (const char* version : {"5.5.1p1", "2017.4", "6", "1.2.3F", "4.0.0x7"})
        seeds.push_back(Seed(1, version));

    // No program name is listed, since the fuzz entry puts one in front. The lone "-" is a flag
    // with an empty name and ends the values of -Values after "a" and "b".
    const std::vector<std::vector<std::string>> commandLines = {
        {"-batchmode", "-logFile", "out.log"},
        {"-automated", "-stackTraceLogType", "Full", "-screen-width", "640"},
        {"-debugallocator", "1", "-Values", "a", "b", "-"},
        {"level", "-BATCHMODE", "-x", "-y", "z"},
    };
    for (const std::vector<std::string>& arguments : commandLines)
    {
        SeedInput input(1, 2);
        for (size_t i = 0; i < arguments.size(); ++i)
        {
            // Zero bytes go between arguments only; one after the last would be read as a further,
            // empty argument.
            if (i > 0)
                input.push_back(0);
            AppendText(input, arguments[i]);
        }
        seeds.push_back(input);
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(TextValuesSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeSeeds(); });
}
