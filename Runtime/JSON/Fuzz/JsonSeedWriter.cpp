// The seed corpus of the JSON reader: the conformance table's texts and records
// our writer makes, filled and default, compact and pretty.

#include <string>
#include <vector>

#include "Runtime/JSON/Fuzz/JsonFuzzRecord.h"
#include "Runtime/JSON/Tests/Common/JsonConformanceCases.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
SeedCorpus MakeJsonSeeds()
{
    SeedCorpus seeds;
    auto add = [&](const std::string& text)
    {
        SeedInput input;
        AppendText(input, text);
        seeds.push_back(input);
    };
    for (const JsonConformanceCase& c : JsonConformanceCases())
        add(c.text);
    JsonFuzzRecord filled = MakeFilledJsonFuzzRecord();
    JsonFuzzRecord empty;
    for (const bool pretty : {false, true})
    {
        add(WriteJsonFuzzRecord(filled, pretty));
        add(WriteJsonFuzzRecord(empty, pretty));
    }
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(JsonSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeJsonSeeds(); });
}
