// Writes the method-name entry's seed corpus: names of every shape written by
// the formatter, each also cut short.

#include <string>
#include <vector>

#include "tools/FuzzSupport/SeedCorpus.h"
#include "tools/TarvicRun/MethodName.h"

using tarvic::run::MethodName;

// Five names at three lengths give fifteen inputs. The whole text is accepted by ParseMethodName,
// while the two cuts reach its refusals.
KORVA_SEED_WRITER(MethodNameSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>&)
                         {
                             const MethodName names[] = {
                                 {"Mini", {"Calc"}, "Add", {"System.Int32", "System.Int32"}},
                                 {"Mini", {"Calc"}, "Boom", {}},
                                 {"", {"Global"}, "Run", {"System.String"}},
                                 {"Mini", {"Calc", "Nested"}, ".ctor", {}},
                                 {"System.Collections.Generic", {"List`1"}, "Add", {"T", "System.Int32[]", "Mini.Calc+Nested"}},
                             };
                             SeedCorpus corpus;
                             for (const MethodName& name : names)
                             {
                                 // The empty namespace of the third name leaves no leading dot:
                                 // the text is "Global::Run(System.String)".
                                 const std::string text = tarvic::run::FormatMethodName(name);
                                 // "Mini.Calc::Boom()" has 17 characters, so its cuts hold 8
                                 // ("Mini.Cal", no "::") and 16 ("Mini.Calc::Boom(", no closing
                                 // parenthesis). Taking one off cannot wrap below zero, because
                                 // the formatter writes at least "::()".
                                 for (const size_t length : {text.size(), text.size() / 2, text.size() - 1})
                                 {
                                     SeedInput input;
                                     AppendText(input, text.substr(0, length));
                                     corpus.push_back(input);
                                 }
                             }
                             return corpus;
                         });
}
