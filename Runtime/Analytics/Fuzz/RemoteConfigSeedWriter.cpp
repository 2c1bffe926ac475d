// The remote configuration entry's seeds: the documents our writer makes
// (the loopback test's "config"), the configuration rows, persistent-values
// texts SaveToJson writes and old "values" files.

#include <string>
#include <vector>

#include "Runtime/Analytics/PersistentValues.h"
#include "Runtime/Analytics/Tests/RemoteConfigDocuments.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
SeedInput Input(uint8_t mode, const std::string& text)
{
    SeedInput input;
    input.push_back(mode);
    AppendText(input, text);
    return input;
}

SeedCorpus MakeRemoteConfigSeeds()
{
    SeedCorpus seeds;
    for (const std::string& document : RemoteConfigDocuments::All())
        seeds.push_back(Input(0, document));

    KorvaEngine::Connect::PersistentValues values;
    EngineString text;
    values.SaveToJson(text);
    seeds.push_back(Input(1, text.c_str()));
    values.config_etag = "\"etag\\\"q\"";
    values.engine_ver = "5.5.1p1";
    values.app_ver = "1.0";
    values.app_info_hash = 0x80000001u;
    values.app_installed = true;
    values.custom_event_time = 1700000000123ull;
    values.custom_event_count = 4294967295u;
    values.SaveToJson(text);
    seeds.push_back(Input(1, text.c_str()));
    seeds.push_back(Input(1, R"({"custom_event_count":"7","app_info_hash":-1,"app_installed":"true"})"));
    seeds.push_back(Input(1, ""));

    seeds.push_back(Input(2, R"({"userid":"6F9619FF-8B86-4011","sessionid":1})"));
    seeds.push_back(Input(2, R"({"userid":")"));
    seeds.push_back(Input(2, R"("userid": "spaced")"));
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(RemoteConfigSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeRemoteConfigSeeds(); });
}
