// Writes the JSON script-field entry's seed corpus: each subject as our JSON
// write makes it, for a new object and for one with values, and the edge texts
// of the tests.

#include "Runtime/Mono/Fuzz/JsonScriptFieldsFuzzSupport.h"
#include <cstring>

#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
// Each text is tried with all three subjects, so one that names the fields of a single subject
// also reaches the other two. The lengths come from strlen, so a text must hold no raw zero byte:
// the title's escape is six plain characters of JSON here, not a NUL.
const char* const kEdgeTexts[] = {
    "{\"flags\":[true,false,1,\"0\"],\"letters\":[65],\"tiny\":-3.5,\"flag\":\"true\"}",
    "{\"matrices\":[{\"e03\":5}],\"masks\":[{\"m_Bits\":32},{\"m_Bits\":32}],\"ratio\":1e03}",
    "{\"gradients\":5,\"curves\":[],\"items\":[{\"count\":5}],\"title\":\"x\\u0000y\"}",
    "{\"style\":{\"m_Name\":\"b\"},\"styles\":null}",
    "{\"ratios\":[1e39,-1e39],\"precise\":1e400}",
    // Numbers at the edges of their conversion.
    "{\"precise\":173748.80203694594,\"tiny\":3.4028235e38,\"ratio\":3.4028236e38,\"ratios\":[3.4028235e38,-3.4028235e38]}",
    "{\"precise\":4.9406564584124654e-324,\"ratios\":[0.1,1.17549435e-38],\"f\":0.30000000000000004,\"n\":1e309,\"id\":-1e400}",
    "{\"mask\":0e400,\"ratio\":10e308,\"precise\":-0e999}",
};
}

KORVA_SEED_WRITER(JsonScriptFieldsSeedWriter)(int argc, char** argv)
{
    const int status = RunSeedWriter(argc, argv,
                                     [](const std::vector<std::string>&)
                                     {
                                         SeedCorpus seeds;
                                         // Two written texts and eight edge texts for each of
                                         // three subjects make 30 seeds.
                                         for (size_t subject = 0; subject < kJsonScriptFieldsFuzzSubjectCount; ++subject)
                                         {
                                             for (bool filled : {false, true})
                                             {
                                                 // The selector byte comes first. The entry takes it
                                                 // modulo the subject count, so an index of 0 to 2
                                                 // comes back unchanged.
                                                 SeedInput input(1, static_cast<uint8_t>(subject));
                                                 const std::string text = WriteJsonScriptFieldsFuzzSeed(
                                                     static_cast<JsonScriptFieldsFuzzSubject>(subject), filled);
                                                 input.insert(input.end(), text.begin(), text.end());
                                                 seeds.push_back(input);
                                             }
                                             for (const char* text : kEdgeTexts)
                                             {
                                                 // The edge text goes in as it stands, without its
                                                 // terminating zero, since the entry takes the text's
                                                 // size from the input's size.
                                                 SeedInput input(1, static_cast<uint8_t>(subject));
                                                 input.insert(input.end(), text, text + std::strlen(text));
                                                 seeds.push_back(input);
                                             }
                                         }
                                         return seeds;
                                     });
    // The stop has to wait until RunSeedWriter is done, because the lambda writes managed objects.
    // The status is held in a local so that the stop still runs before the return.
    StopJsonScriptFieldsFuzzing();
    return status;
}
