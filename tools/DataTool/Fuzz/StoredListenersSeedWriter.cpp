// Writes the seed corpus of Runtime/ScriptingBindings' StoredListenersFuzzer:
// Fixtures.Events.StoredListeners fields as korva-data encodes them from
// descriptions (no calls, calls of each mode and call state, a tracked list of
// each value kind, a fixed value alone). Needs nothing of the engine.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/DataTool/DataTool.h"
#include "tools/DataTool/Internal/ScriptFields.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
std::string StoredListenersCall(const char* method, int mode, const char* argumentType, int intArgument, const char* floatArgument,
                                const char* stringArgument, const char* boolArgument, int callState)
{
    return std::string("{\nref target null\nstring methodName ") + method + "\nint mode " + std::to_string(mode) +
           "\nKorvaEngine.Events.ArgumentCache arguments {\nref objectArgument null\nstring objectArgumentTypeName " + argumentType +
           "\nint intArgument " + std::to_string(intArgument) + "\nfloat floatArgument " + floatArgument + "\nstring stringArgument " +
           stringArgument + "\nbool boolArgument " + boolArgument + "\n}\nint callState " + std::to_string(callState) + "\n}\n";
}

std::string StoredListenersField(const char* name, const char* fieldPath, const char* typeName, bool useFixedValue)
{
    return std::string("{\nstring paramName ") + name + "\nref target null\nstring fieldPath " + fieldPath + "\nstring typeName " +
           typeName + "\nbool useFixedValue " + (useFixedValue ? "true" : "false") + "\n}\n";
}

std::string StoredListenersDescription(const std::string& calls, const std::string& fields)
{
    return "scene Assets/Scenes/Seed.korva\nobject Holder\nscript Fixtures.Events.StoredListeners in BehaviourFixtures.dll\n"
           "Fixtures.Events.IntEvent onChange {\nKorvaEngine.Events.PersistentCallGroup persistentCalls {\n"
           "KorvaEngine.Events.PersistentCall[] calls {\n" +
           calls + "}\n}\nstring typeName Fixtures.Events.IntEvent\n}\n" +
           "KorvaEngine.Analytics.TrackedParameterList tracked {\nKorvaEngine.Analytics.TrackedField[] fields {\n" + fields + "}\n}\nend\n";
}

bool AddStoredListenersSeed(SeedCorpus& seeds, const std::string& text)
{
    DataDescription description;
    std::string error;
    if (!ParseDataDescription(text, "seed.txt", description, error))
    {
        fprintf(stderr, "StoredListenersSeedWriter: %s\n", error.c_str());
        return false;
    }
    const auto resolveNothing = [](const std::string&, int32_t&, int64_t&) { return false; };
    std::vector<uint8_t> bytes;
    if (!EncodeDataScriptFields(description.scenes[0].objects[0].scripts[0].fields, resolveNothing, "seed.txt", bytes, error))
    {
        fprintf(stderr, "StoredListenersSeedWriter: %s\n", error.c_str());
        return false;
    }
    seeds.push_back(bytes);
    return true;
}

SeedCorpus MakeStoredListenersSeeds(const std::vector<std::string>&)
{
    SeedCorpus seeds;
    const std::string modes = StoredListenersCall("Take", 0, "\"\"", 0, "0", "\"\"", "false", 2) +
                              StoredListenersCall("Ping", 1, "\"\"", 0, "0", "\"\"", "false", 2) +
                              StoredListenersCall("Take", 2, "KorvaEngine.Object", 0, "0", "\"\"", "false", 2) +
                              StoredListenersCall("Take", 3, "\"\"", 7, "0", "\"\"", "false", 1) +
                              StoredListenersCall("Scale", 4, "\"\"", 0, "0.5", "\"\"", "false", 2) +
                              StoredListenersCall("Name", 5, "\"\"", 0, "0", "seven", "false", 0) +
                              StoredListenersCall("Flag", 6, "\"\"", 0, "0", "\"\"", "true", 2);
    const std::string kinds =
        StoredListenersField("i", "hp", "System.Int32", false) + StoredListenersField("f", "speed", "System.Single", true) +
        StoredListenersField("s", "label", "System.String", false) + StoredListenersField("b", "on", "System.Boolean", false) +
        StoredListenersField("\"\"", "\"\"", "\"\"", false);
    const bool made =
        AddStoredListenersSeed(seeds, StoredListenersDescription("", "")) &&
        AddStoredListenersSeed(seeds, StoredListenersDescription(modes, "")) &&
        AddStoredListenersSeed(seeds, StoredListenersDescription("", kinds)) &&
        AddStoredListenersSeed(seeds, StoredListenersDescription(modes, kinds)) &&
        AddStoredListenersSeed(seeds, StoredListenersDescription("", StoredListenersField("f", "speed", "System.Single", true)));
    if (!made)
        seeds.clear();
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(StoredListenersSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, MakeStoredListenersSeeds);
}
