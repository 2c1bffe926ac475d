// Writes the core-library text entry's seed corpus: the texts of the core
// library's test tables (composite formats, Int32 texts, type names, split and
// trim texts), each as UTF-8 and as UTF-16 code units.

#include <string>
#include <vector>

#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
const char* const kTexts[] = {
    // Composite formats.
    "[{0}]", "{0,4}|{0,-4}|", "{0:X4} {0:D5} {0:N0}", "{{{0}}}", "{0", "{1}", "{0,x}", "{0:Q}", "}", "{-1}",
    "format {0:D3}|{1,6:F2}|{2}|{{x}}", "{1:E3} {1:G} {1:R} {1:P1} {1:C}", "{2,-3}{3}{0:x}",
    // Int32 texts.
    " 12 ", "-2147483648", "+7", "2147483648", "-2147483649", "99999999999x", "", "  ", "1 2", "123", "12x",
    // Type names.
    "System.String", "No.Such", "System.String, mscorlib", "Test.LibraryTour, PlayFixtures", "System.String, No.Such.Assembly",
    "System.Collections.Generic.List`1[System.Int32]", "System.Int32[]", "Test.LibraryTour",
    // Split, trim and replace texts.
    "a,b,,c", ",", "abc", " \t a b \n", "abab"};
} // namespace

KORVA_SEED_WRITER(CoreLibraryTextSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>&)
                         {
                             SeedCorpus seeds;
                             for (const char* text : kTexts)
                             {
                                 const std::string utf8(text);
                                 SeedInput plain;
                                 AppendText(plain, utf8);
                                 if (plain.empty() || (plain[0] & 1) == 0)
                                     seeds.push_back(plain);
                                 // The first byte odd: the rest are UTF-16 code units.
                                 SeedInput units;
                                 units.push_back(1);
                                 for (char c : utf8)
                                 {
                                     units.push_back(uint8_t(c));
                                     units.push_back(0);
                                 }
                                 seeds.push_back(units);
                             }
                             return seeds;
                         });
}
