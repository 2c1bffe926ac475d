// Writes the Unicode data entry's seed corpus: files of a few records made by
// the line writer (letters with case pairs, digits, fractions, a range), each
// also cut short.

#include <string>
#include <vector>

#include "tools/CharTableGen/UnicodeData.h"
#include "tools/FuzzSupport/SeedCorpus.h"

using korva::chartablegen::FormatUnicodeDataLine;
using korva::chartablegen::UnicodeRecord;

// Returns three inputs for each record list, nine in all: the whole text, its first half, and the
// text without its last three bytes. The cut inputs lead the reader into its refusals as well as
// its normal path.
KORVA_SEED_WRITER(UnicodeDataSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>&)
                         {
                             // Each record lists code, name, category, numeric text, upper and
                             // lower mapping. Codes must ascend within a list and a First record
                             // must be followed directly by its Last, or ParseUnicodeData would
                             // refuse even the uncut text.
                             const std::vector<std::vector<UnicodeRecord>> files = {
                                 {{0x30, "DIGIT ZERO", "Nd", "0", 0, 0},
                                  {0x41, "LATIN CAPITAL LETTER A", "Lu", "", 0, 0x61},
                                  {0x61, "LATIN SMALL LETTER A", "Ll", "", 0x41, 0}},
                                 {{0xBD, "VULGAR FRACTION ONE HALF", "No", "1/2", 0, 0},
                                  {0x0F33, "TIBETAN DIGIT HALF ZERO", "No", "-1/2", 0, 0},
                                  {0x2181, "ROMAN NUMERAL FIVE THOUSAND", "Nl", "5000", 0, 0}},
                                 {{0x3400, "<CJK Ideograph Extension A, First>", "Lo", "", 0, 0},
                                  {0x4DBF, "<CJK Ideograph Extension A, Last>", "Lo", "", 0, 0},
                                  {0xFF21, "FULLWIDTH LATIN CAPITAL LETTER A", "Lu", "", 0, 0xFF41},
                                  {0x10400, "DESERET CAPITAL LETTER LONG I", "Lu", "", 0, 0x10428}},
                             };
                             SeedCorpus corpus;
                             for (const auto& records : files)
                             {
                                 std::string text;
                                 for (const UnicodeRecord& record : records)
                                     text += FormatUnicodeDataLine(record);
                                 // The subtraction is unsigned, so it relies on each list holding
                                 // records and the text being longer than three bytes. In the
                                 // second list the cut takes ";;" and the newline off the last
                                 // line, which leaves 13 fields instead of 15; in the first it
                                 // only shortens the final field.
                                 for (const size_t length : {text.size(), text.size() / 2, text.size() - 3})
                                 {
                                     SeedInput input;
                                     AppendText(input, text.substr(0, length));
                                     corpus.push_back(input);
                                 }
                             }
                             return corpus;
                         });
}
