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
    // Numbers at the edges of their conversion: 17-digit doubles, floats at
    // and just past FLT_MAX, and spellings beyond the double range.
    for (const char* numbers : {"{\"d\":173748.80203694594,\"f\":0.1,\"ad\":[2.2250738585072014e-308,1.7976931348623157e308,"
                                "4.9406564584124654e-324,0.30000000000000004],\"af\":[1.17549435e-38,1.4e-45]}",
                                "{\"f\":3.4028235e38,\"d\":3.4028235e38,\"af\":[-3.4028235e38,3.4028236e38,3.40282357e38]}",
                                "{\"d\":1e309,\"f\":-1e400,\"ad\":[10e308,1.8e308,0e400,-0e999],\"af\":[1e-400,1e39]}"})
        add(numbers);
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
