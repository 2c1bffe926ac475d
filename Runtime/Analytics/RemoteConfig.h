#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Callbacks/CallbackArray.h"
#include "Runtime/Strings/EngineString.h"

class JsonReadTransfer;

namespace KorvaEngine::CloudWebService
{
struct DispatchConfig;
}

// The remote configuration document: a JSON object of sections ("connect",
// "analytics", "prefs") that registered readers copy into their records.
// A key that is absent leaves its field as it is.

// The connect client's table from section name to its readers, shared with
// the analytics client. Reference counted; the readers run on the thread that
// applies a document and take no lock.
class ConfigListenerTable
{
public:
    // (section name, reader at the document root); with user data first.
    using SectionReaders = CallbackArray<const EngineString&, JsonReadTransfer&>;

    static ConfigListenerTable* Create();
    void Retain() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release();

    // The section's array, made on first request.
    SectionReaders& GetListeners(const EngineString& section) { return m_Sections[section]; }
    // At most SectionReaders::kMaxCallback a section: beyond, logs
    // "Callback registration failed. Increase kMaxCallback." and adds nothing.
    static bool AddListener(SectionReaders& readers, SectionReaders::Function function,
                            SectionReaders::FunctionWithUserData functionWithUserData, void* userData);
    static void RemoveListener(SectionReaders& readers, SectionReaders::Function function);
    static void RemoveListener(SectionReaders& readers, SectionReaders::FunctionWithUserData function, void* userData);

    // Parses the text and hands every section the document holds to its
    // readers, sections in ascending byte order of their names.
    void Dispatch(const char* text, size_t length);
    void Dispatch(JsonReadTransfer& transfer);

    // Through Create and Release only.
    ConfigListenerTable() = default;
    ~ConfigListenerTable() = default;
    ConfigListenerTable(const ConfigListenerTable&) = delete;
    ConfigListenerTable& operator=(const ConfigListenerTable&) = delete;

private:
    std::atomic<int32_t> m_RefCount{1};
    std::map<EngineString, SectionReaders> m_Sections;
};

namespace KorvaEngine::Connect
{
struct GroupingConfig
{
    static const char* GetTypeString() { return "GroupingConfig"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    uint32_t max_num_in_queue = 300;
    uint32_t max_num_in_group = 30;
    uint32_t min_wait_num_in_group = 1;
    uint32_t max_timeout_in_sec = 300;
    uint32_t archived_session_expiry_time_in_sec = 2592000;
    uint32_t max_continuous_request = 20;
    uint32_t max_continuous_request_timeout_in_sec = 60;
};

struct SessionConfig
{
    static const char* GetTypeString() { return "SessionConfig"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Stored; 0 in a document keeps the value.
    int32_t resume_timeout_in_sec = 1800;
    // Up to 20 positive delays; a list without one keeps the current delays.
    std::vector<uint32_t> dispatch_retry_in_sec = {1, 2, 30, 60, 120, 300};
    GroupingConfig grouping;
};

// The "connect" section's record. The two events URLs start as the host's
// endpoints and take a document's value only when it passes the endpoint
// rule (https, or http to a loopback host).
struct ConfigValue
{
    ConfigValue();
    static const char* GetTypeString() { return "ConfigValue"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    bool enabled = true;
    EngineString events_end_point;
    EngineString events_new_end_point;
    // No reader writes it: the base of the document's own download URL.
    EngineString config_end_point;
    int32_t protocol_version = -1;
    uint32_t app_running_event_timeout_in_sec = 3600;
    SessionConfig session;
};

// What the session queue gets when the client becomes ready.
struct SessionQueueValues
{
    int32_t maxEventsPerContainer = 0;
    int32_t timeoutSeconds = 0;
};

// The record as the session queue's values and the dispatch settings: format
// 2 for a non-zero events version, the test events URL over
// "events_end_point" when set.
void MakeDispatchSettings(const ConfigValue& config, int32_t eventsVersion, const EngineString& testEventUrl,
                          SessionQueueValues& queueValues, CloudWebService::DispatchConfig& dispatch);
// The version a document leaves the client with: protocol_version when 0 or
// more, else the current one.
int32_t AppliedEventsVersion(const ConfigValue& config, int32_t currentVersion);

// Idempotent through the listening flag.
void RegisterConnectConfigListener(bool& listening, ConfigValue& config, ConfigListenerTable& table);
void UnregisterConnectConfigListener(bool& listening, ConfigValue& config, ConfigListenerTable& table);
} // namespace KorvaEngine::Connect

namespace KorvaEngine::Analytics
{
struct CustomEventConfig
{
    static const char* GetTypeString() { return "CustomEventConfig"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    uint32_t max_event_per_hour = 100;
    uint32_t max_num_of_items = 10;
    uint32_t max_total_items_size = 500;
};

struct EventsConfig
{
    static const char* GetTypeString() { return "EventsConfig"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    CustomEventConfig custom_event;
};

// The "analytics" section's record: the switch and the custom-event limits.
struct ConfigValue
{
    static const char* GetTypeString() { return "ConfigValue"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    bool listening = false;
    bool enabled = true;
    EventsConfig events;
};

void RegisterAnalyticsConfigListener(bool& listening, ConfigValue& config, ConfigListenerTable& table);
void UnregisterAnalyticsConfigListener(bool& listening, ConfigValue& config, ConfigListenerTable& table);
} // namespace KorvaEngine::Analytics
