// A mode byte, then the bytes as: 0 a configuration document through the
// listener table with the connect, analytics and a recording "prefs" reader;
// 1 a persistent-values text loaded, saved and loaded again; 2 an old
// "values" file searched for its user id. Absent keys keep their values.

#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/Analytics/ConnectSettings.h"
#include "Runtime/Analytics/PersistentValues.h"
#include "Runtime/Analytics/RemoteConfig.h"
#include "Runtime/CloudServices/RestClient.h"
#include "Runtime/JSON/JsonReadTransfer.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
using namespace KorvaEngine;

// The listener is a plain function registered with null arguments, so its call count has to live
// outside FuzzDocument.
int s_PrefsCalls = 0;
void RecordPrefs(const EngineString& section, JsonReadTransfer& transfer)
{
    KORVA_FUZZ_CHECK(section == "prefs", "the prefs reader hears its own section");
    KORVA_FUZZ_CHECK(transfer.GetCurrentNode() != nullptr && transfer.GetCurrentNode()->IsObject(), "readers start at the root");
    ++s_PrefsCalls;
}

// Each input gets its own table and freshly built values, so the comparison with defaults below
// sees only what this document changed.
void FuzzDocument(const char* text, size_t length)
{
    ConfigListenerTable* table = ConfigListenerTable::Create();
    bool connectListening = false;
    Connect::ConfigValue connect;
    Analytics::ConfigValue analytics;
    Connect::RegisterConnectConfigListener(connectListening, connect, *table);
    Analytics::RegisterAnalyticsConfigListener(analytics.listening, analytics, *table);
    ConfigListenerTable::AddListener(table->GetListeners("prefs"), &RecordPrefs, nullptr, nullptr);
    // The counter outlives a single input and would otherwise carry over calls from the previous
    // document.
    s_PrefsCalls = 0;
    table->Dispatch(text, length);

    const Connect::ConfigValue defaults;
    const std::string document(text, length);
    // This is a plain text search, so the quoted name anywhere, even as a value or deep inside
    // another object, skips the check. The checks on absent sections thus claim nothing about such
    // documents.
    if (document.find("\"connect\"") == std::string::npos)
    {
        KORVA_FUZZ_CHECK(connect.enabled == defaults.enabled && connect.protocol_version == defaults.protocol_version &&
                             connect.session.dispatch_retry_in_sec == defaults.session.dispatch_retry_in_sec &&
                             connect.session.grouping.max_num_in_group == defaults.session.grouping.max_num_in_group,
                         "a document without connect keeps every connect value");
    }
    if (document.find("\"prefs\"") == std::string::npos)
        KORVA_FUZZ_CHECK(s_PrefsCalls == 0, "an absent section calls no reader");
    KORVA_FUZZ_CHECK(s_PrefsCalls <= 1, "a reader is called once a document");
    const std::vector<uint32_t>& delays = connect.session.dispatch_retry_in_sec;
    // From here on the rules hold for whatever the document contained, malformed text included, so
    // the default values have to satisfy them too.
    KORVA_FUZZ_CHECK(!delays.empty() && delays.size() <= 20, "between 1 and 20 retry delays");
    for (uint32_t delay : delays)
        KORVA_FUZZ_CHECK(delay >= 1 && delay <= 0x7FFFFFFFu, "every delay is a positive signed number");
    KORVA_FUZZ_CHECK(connect.session.resume_timeout_in_sec != 0, "the resume timeout never becomes 0");
    // An empty address passes, since it names no endpoint.
    for (const EngineString* url : {&connect.events_end_point, &connect.events_new_end_point})
        KORVA_FUZZ_CHECK(url->empty() || CloudWebService::IsAllowedCloudEndpoint(url->c_str()), "events go only to allowed endpoints");

    // Unregistering takes the same flag, values and table as registering did, and has to come
    // before Release while the table may still be used.
    Connect::UnregisterConnectConfigListener(connectListening, connect, *table);
    Analytics::UnregisterAnalyticsConfigListener(analytics.listening, analytics, *table);
    KORVA_FUZZ_CHECK(table->GetListeners("connect").GetCount() == 0, "the connect reader goes");
    table->Release();
}

void FuzzValues(const char* text, size_t length)
{
    Connect::PersistentValues values;
    // A marker text tells a key that was left alone from one that was reset to its default.
    values.engine_ver = "kept";
    const EngineString input(text, length);
    const bool loaded = values.LoadFromJson(input);
    // Malformed but non-empty text also counts as loaded. A reader that began to refuse it would
    // fail here.
    KORVA_FUZZ_CHECK(loaded == !input.empty(), "only an empty text fails");
    if (input.find("\"engine_ver\"") == EngineString::npos)
        KORVA_FUZZ_CHECK(values.engine_ver == "kept", "an absent key keeps its value");
    EngineString saved;
    values.SaveToJson(saved);
    Connect::PersistentValues again;
    KORVA_FUZZ_CHECK(again.LoadFromJson(saved), "a saved text loads");
    EngineString savedAgain;
    again.SaveToJson(savedAgain);
    // The input itself need not survive unchanged; only the saved form must be stable. Comparing
    // the texts covers whatever SaveToJson writes.
    KORVA_FUZZ_CHECK(saved == savedAgain, "a saved text loads to the same values");
    // Compares with the first values, not with the text. A number rounded by the first save would
    // give two equal texts and still fail here.
    KORVA_FUZZ_CHECK(again.app_info_hash == values.app_info_hash && again.custom_event_count == values.custom_event_count &&
                         again.custom_event_time == values.custom_event_time && again.app_installed == values.app_installed,
                     "the numbers keep their bits");
}

void FuzzLegacyValues(const char* text, size_t length)
{
    const EngineString input(text, length);
    const EngineString id = KorvaAnalyticsSettings::FindLegacyUserId(input);
    // A quote in the id would mean that the search ran past the end of the value.
    KORVA_FUZZ_CHECK(id.find('"') == EngineString::npos, "the id holds no quote");
    if (!id.empty())
        KORVA_FUZZ_CHECK(input.find("\"userid\":\"" + id + "\"") != EngineString::npos, "the id stands between the key and a quote");
}
} // namespace

KORVA_FUZZ_ENTRY(RemoteConfigFuzzer)(const uint8_t* data, size_t size)
{
    // An empty input has no mode byte, so it must leave before data[0] is read.
    if (size == 0)
        return 0;
    const char* const text = reinterpret_cast<const char*>(data + 1);
    // The text has no terminating zero, so its length travels with it. A single-byte input gives a
    // length of 0, which still runs the chosen mode on an empty text.
    const size_t length = size - 1;
    // The remainder gives every byte value a mode: 49 % 3 is 1 and selects the persistent values.
    switch (data[0] % 3)
    {
    case 0:
        FuzzDocument(text, length);
        break;
    case 1:
        FuzzValues(text, length);
        break;
    default:
        FuzzLegacyValues(text, length);
        break;
    }
    return 0;
}
