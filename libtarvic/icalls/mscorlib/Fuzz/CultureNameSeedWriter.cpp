// Writes the culture name entry's seed corpus: every culture name of the
// tables, as written and in the process locale forms around it.

#include <string>
#include <vector>

#include "icalls/mscorlib/System.Globalization/CultureTables.h"
#include "tools/FuzzSupport/SeedCorpus.h"

using namespace tarvic::icalls::mscorlib::System::Globalization;

KORVA_SEED_WRITER(CultureNameSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>&)
                         {
                             SeedCorpus corpus;
                             // Each record gives four inputs, which repeat the same culture with
                             // and without the charset and modifier parts of a process locale.
                             for (const CultureRecord& record : kCultureRecords)
                             {
                                 std::string name = CultureString(record.name);
                                 std::string locale = name;
                                 // Only the first dash changes, and a name without one stays as it
                                 // is. For instance, "en-US" gives "en-US", "en_US.UTF-8",
                                 // "en_US@euro" and "en_US.ISO-8859-1@euro", while "zh-Hans-CN"
                                 // would start its locale forms with "zh_Hans-CN".
                                 const size_t dash = locale.find('-');
                                 if (dash != std::string::npos)
                                     locale[dash] = '_';
                                 for (const std::string& text : {name, locale + ".UTF-8", locale + "@euro", locale + ".ISO-8859-1@euro"})
                                 {
                                     SeedInput input;
                                     AppendText(input, text);
                                     corpus.push_back(input);
                                 }
                             }
                             return corpus;
                         });
}
