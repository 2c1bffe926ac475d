// The remote configuration document through the listener table: the connect
// and analytics records, the odd values the reads meet, the readers' order
// and limit, and the record turned into dispatch settings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Analytics/CloudEndpoints.h"
#include "Runtime/Analytics/RemoteConfig.h"
#include "Runtime/CloudServices/DataDispatcher.h"
#include "Runtime/JSON/JsonReadTransfer.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using namespace KorvaEngine;

// A table with the connect and analytics readers registered.
class RemoteConfig : public ::testing::Test
{
protected:
    // The order matters: a ConfigValue takes its default URLs from the cloud endpoints when it is
    // constructed, so the endpoints are set first. The readers are registered last, once the
    // records and the table exist.
    RemoteConfig()
    {
        Connect::CloudEndpoints endpoints;
        endpoints.eventsUrl = "https://events.test/v1/events";
        endpoints.newEventsUrl = "https://new-events.test/v1/events";
        endpoints.configRootUrl = "https://config.test";
        Connect::SetCloudEndpoints(endpoints);
        // The member was already constructed before this body ran, with whatever endpoints were
        // set then. Building it again picks up the URLs above.
        m_Connect = Connect::ConfigValue();
        m_Table = ConfigListenerTable::Create();
        Connect::RegisterConnectConfigListener(m_ConnectListening, m_Connect, *m_Table);
        Analytics::RegisterAnalyticsConfigListener(m_Analytics.listening, m_Analytics, *m_Table);
    }
    // Undoes the constructor. The readers are taken out with the same flag and record they were
    // registered with, while the table still exists; after Release it must not be touched.
    ~RemoteConfig() override
    {
        Connect::UnregisterConnectConfigListener(m_ConnectListening, m_Connect, *m_Table);
        Analytics::UnregisterAnalyticsConfigListener(m_Analytics.listening, m_Analytics, *m_Table);
        m_Table->Release();
        Connect::SetCloudEndpoints({});
    }
    void Apply(const std::string& text) { m_Table->Dispatch(text.data(), text.size()); }
    // Takes the members without their outer braces: "resume_timeout_in_sec":60 becomes
    // {"connect":{"session":{"resume_timeout_in_sec":60}}}.
    static std::string Session(const std::string& members) { return R"({"connect":{"session":{)" + members + "}}}"; }

    // Tells whether the connect reader is registered. Registering again while it is true adds
    // nothing, as a later test checks.
    bool m_ConnectListening = false;
    Connect::ConfigValue m_Connect;
    Analytics::ConfigValue m_Analytics;
    ConfigListenerTable* m_Table = nullptr;
};

TEST_F(RemoteConfig, DefaultsComeFromTheTablesAndTheHostsEndpoints)
{
    EXPECT_TRUE(m_Connect.enabled);
    EXPECT_EQ(m_Connect.events_end_point, "https://events.test/v1/events");
    EXPECT_EQ(m_Connect.events_new_end_point, "https://new-events.test/v1/events");
    EXPECT_EQ(m_Connect.config_end_point, "https://config.test");
    // -1 stands for "no version chosen": the version in current use then applies, as
    // VersionsSelectTheUploadFormat shows.
    EXPECT_EQ(m_Connect.protocol_version, -1);
    EXPECT_EQ(m_Connect.app_running_event_timeout_in_sec, 3600u);
    EXPECT_EQ(m_Connect.session.resume_timeout_in_sec, 1800);
    EXPECT_EQ(m_Connect.session.dispatch_retry_in_sec, (std::vector<uint32_t>{1, 2, 30, 60, 120, 300}));
    EXPECT_EQ(m_Connect.session.grouping.max_num_in_queue, 300u);
    EXPECT_EQ(m_Connect.session.grouping.max_num_in_group, 30u);
    EXPECT_EQ(m_Connect.session.grouping.archived_session_expiry_time_in_sec, 2592000u);
    EXPECT_TRUE(m_ConnectListening);
}

// One document with the record expected after it. The fields a document doesn't mention are listed
// with their defaults, so a side effect on a neighbouring field is caught as well.
struct ConnectRow
{
    const char* name;
    std::string document;
    std::vector<uint32_t> delays;
    int32_t protocolVersion;
    int32_t resumeTimeout;
    uint32_t maxInGroup;
    const char* eventsUrl;
    const char* logged; // a message the read logs, or ""
};

TEST_F(RemoteConfig, ConnectRows)
{
    const std::vector<uint32_t> kDefaultDelays = {1, 2, 30, 60, 120, 300};
    // Builds the text [1,2,...,25] along with the numbers 1 to 20, which is as many delays as a
    // read keeps.
    std::string twentyFive = "[";
    std::vector<uint32_t> firstTwenty;
    for (uint32_t i = 1; i <= 25; ++i)
    {
        twentyFive += (i > 1 ? "," : "") + std::to_string(i);
        if (i <= 20)
            firstTwenty.push_back(i);
    }
    twentyFive += "]";
    const char* kDefaultUrl = "https://events.test/v1/events";
    // Bad input falls into three groups. Kept at the default: resume 0, null, a list of zeros
    // alone, a section that is no object, refused URLs and a document that is cut off. Dropped
    // singly: zeros and negatives within a list, so [-1,3] gives {3} and -1 doesn't wrap to a huge
    // delay. Converted: "12" gives 12, but true gives 0, not the default 30. A string in place of
    // the delay list is the one case that logs a message.
    const ConnectRow rows[] = {
        {"no connect", R"({"analytics":{"enabled":false},"other":1})", kDefaultDelays, -1, 1800, 30, kDefaultUrl, ""},
        {"zeros keep the delays", Session(R"("dispatch_retry_in_sec":[0,0])"), kDefaultDelays, -1, 1800, 30, kDefaultUrl, ""},
        {"zeros dropped", Session(R"("dispatch_retry_in_sec":[5,0,7])"), {5, 7}, -1, 1800, 30, kDefaultUrl, ""},
        {"the first 20", Session("\"dispatch_retry_in_sec\":" + twentyFive), firstTwenty, -1, 1800, 30, kDefaultUrl, ""},
        {"a string", Session(R"("dispatch_retry_in_sec":"5")"), kDefaultDelays, -1, 1800, 30, kDefaultUrl, "Unexpected node type."},
        {"negatives dropped", Session(R"("dispatch_retry_in_sec":[-1,3])"), {3}, -1, 1800, 30, kDefaultUrl, ""},
        {"null keeps the delays", Session(R"("dispatch_retry_in_sec":null)"), kDefaultDelays, -1, 1800, 30, kDefaultUrl, ""},
        {"version -1", R"({"connect":{"protocol_version":-1}})", kDefaultDelays, -1, 1800, 30, kDefaultUrl, ""},
        {"version 1", R"({"connect":{"protocol_version":1}})", kDefaultDelays, 1, 1800, 30, kDefaultUrl, ""},
        {"resume 0 keeps 1800", Session(R"("resume_timeout_in_sec":0)"), kDefaultDelays, -1, 1800, 30, kDefaultUrl, ""},
        {"resume 60", Session(R"("resume_timeout_in_sec":60)"), kDefaultDelays, -1, 60, 30, kDefaultUrl, ""},
        {"group as a string", Session(R"("grouping":{"max_num_in_group":"12"})"), kDefaultDelays, -1, 1800, 12, kDefaultUrl, ""},
        {"group as a bool", Session(R"("grouping":{"max_num_in_group":true})"), kDefaultDelays, -1, 1800, 0, kDefaultUrl, ""},
        {"grouping not an object", Session(R"("grouping":[1])"), kDefaultDelays, -1, 1800, 30, kDefaultUrl, ""},
        {"session not an object", R"({"connect":{"session":7}})", kDefaultDelays, -1, 1800, 30, kDefaultUrl, ""},
        {"connect not an object", R"({"connect":"x"})", kDefaultDelays, -1, 1800, 30, kDefaultUrl, ""},
        {"plain http elsewhere refused", R"({"connect":{"events_end_point":"http://example.invalid/v1/events"}})", kDefaultDelays, -1, 1800,
         30, kDefaultUrl, ""},
        {"loopback http taken", R"({"connect":{"events_end_point":"http://127.0.0.1:9/v1/events"}})", kDefaultDelays, -1, 1800, 30,
         "http://127.0.0.1:9/v1/events", ""},
        {"not JSON", R"({"connect":{"protocol_version":1)", kDefaultDelays, -1, 1800, 30, kDefaultUrl, ""},
    };
    for (const ConnectRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Values persist from one document to the next, so each row has to start from defaults.
        // Assigning to the member keeps its address, and the registered reader goes on writing to
        // it.
        m_Connect = Connect::ConfigValue();
        // Opened before the document is applied, so it holds the messages of this row alone.
        LogCapture capture;
        Apply(row.document);
        EXPECT_EQ(m_Connect.session.dispatch_retry_in_sec, row.delays);
        EXPECT_EQ(m_Connect.protocol_version, row.protocolVersion);
        EXPECT_EQ(m_Connect.session.resume_timeout_in_sec, row.resumeTimeout);
        EXPECT_EQ(m_Connect.session.grouping.max_num_in_group, row.maxInGroup);
        EXPECT_EQ(m_Connect.events_end_point, row.eventsUrl);
        // No row names the second URL, so it must stay the same even where the first one changes.
        EXPECT_EQ(m_Connect.events_new_end_point, "https://new-events.test/v1/events");
        EXPECT_TRUE(m_Connect.enabled);
        // An empty text demands silence: one stray message fails the row.
        if (*row.logged != '\0')
            EXPECT_EQ(LogCapture::Count(row.logged), 1);
        else
            EXPECT_TRUE(LogCapture::Messages().empty());
    }
}

TEST_F(RemoteConfig, AppliedValuesStayUntilAnotherDocumentChangesThem)
{
    // The second document has no session and no version, so those values stay as the first one set
    // them. Missing keys don't bring the defaults back.
    Apply(R"({"connect":{"enabled":false,"protocol_version":0,"session":{"dispatch_retry_in_sec":[4]}}})");
    Apply(R"({"connect":{"app_running_event_timeout_in_sec":10}})");
    EXPECT_FALSE(m_Connect.enabled);
    EXPECT_EQ(m_Connect.protocol_version, 0);
    EXPECT_EQ(m_Connect.session.dispatch_retry_in_sec, std::vector<uint32_t>{4});
    EXPECT_EQ(m_Connect.app_running_event_timeout_in_sec, 10u);
}

TEST_F(RemoteConfig, VersionsSelectTheUploadFormat)
{
    // The record's version, the version in current use, the one that should win and the upload
    // format that follows from it.
    struct Row
    {
        int32_t protocolVersion;
        int32_t current;
        int32_t applied;
        uint32_t format;
    };
    // -1 defers to the current version; 0 and 1 override it, as in {0, 1, 0, 1}, where the
    // record's 0 beats the current 1. The format is the applied version plus one.
    const Row rows[] = {{-1, 0, 0, 1}, {-1, 1, 1, 2}, {0, 1, 0, 1}, {1, 0, 1, 2}};
    for (const Row& row : rows)
    {
        m_Connect.protocol_version = row.protocolVersion;
        const int32_t version = Connect::AppliedEventsVersion(m_Connect, row.current);
        EXPECT_EQ(version, row.applied);
        // New outputs for each row, so a format left over from the previous row can't pass the
        // check.
        Connect::SessionQueueValues queue;
        CloudWebService::DispatchConfig dispatch;
        Connect::MakeDispatchSettings(m_Connect, version, "", queue, dispatch);
        EXPECT_EQ(dispatch.format, row.format);
    }
}

TEST_F(RemoteConfig, TheRecordBecomesTheDispatchSettings)
{
    // The values differ from the defaults, so a setting that was not carried over shows up.
    Apply(R"({"connect":{"session":{"dispatch_retry_in_sec":[1],"grouping":{"max_num_in_queue":50,"max_num_in_group":10,)"
          R"("max_timeout_in_sec":1,"archived_session_expiry_time_in_sec":99,"max_continuous_request":3,)"
          R"("max_continuous_request_timeout_in_sec":4}}}})");
    Connect::SessionQueueValues queue;
    CloudWebService::DispatchConfig dispatch;
    Connect::MakeDispatchSettings(m_Connect, 0, "", queue, dispatch);
    // The two limits go to different places: max_num_in_queue, 50, bounds a container in the
    // session queue, while max_num_in_group, 10, bounds one request of the dispatcher.
    EXPECT_EQ(queue.maxEventsPerContainer, 50);
    EXPECT_EQ(queue.timeoutSeconds, 1);
    EXPECT_EQ(dispatch.format, 1u);
    EXPECT_EQ(dispatch.firstUrl, "https://events.test/v1/events");
    EXPECT_EQ(dispatch.secondUrl, "https://new-events.test/v1/events");
    EXPECT_EQ(dispatch.maxEventsPerRequest, 10u);
    EXPECT_EQ(dispatch.retryDelays, std::vector<uint32_t>{1});
    EXPECT_EQ(dispatch.archivedSessionExpiry, 99u);
    EXPECT_EQ(dispatch.maxContinuousRequests, 3u);
    EXPECT_EQ(dispatch.continuousRequestPause, 4u);
    EXPECT_EQ(dispatch.headerKey, "header");
    EXPECT_EQ(dispatch.eventsKey, "events");
    // A test events URL goes first.
    Connect::MakeDispatchSettings(m_Connect, 0, "http://127.0.0.1:1/test", queue, dispatch);
    // With an empty test URL, as in the first call, the record's own URL stays in front.
    EXPECT_EQ(dispatch.firstUrl, "http://127.0.0.1:1/test");
}

TEST_F(RemoteConfig, AnalyticsSection)
{
    // An array in place of the section changes nothing, so the defaults remain.
    Apply(R"({"analytics":[1,2]})");
    EXPECT_TRUE(m_Analytics.enabled);
    EXPECT_EQ(m_Analytics.events.custom_event.max_event_per_hour, 100u);
    // The strings "true" and "6" are converted. max_total_items_size is missing and keeps its 500.
    Apply(R"({"analytics":{"enabled":"true","events":{"custom_event":{"max_event_per_hour":5,"max_num_of_items":"6"}}}})");
    EXPECT_TRUE(m_Analytics.enabled);
    EXPECT_EQ(m_Analytics.events.custom_event.max_event_per_hour, 5u);
    EXPECT_EQ(m_Analytics.events.custom_event.max_num_of_items, 6u);
    EXPECT_EQ(m_Analytics.events.custom_event.max_total_items_size, 500u);
    // The number 0 reads as false. The 7 is no object, so the custom event limits stay as the
    // previous document left them, at 5 and not at the default 100.
    Apply(R"({"analytics":{"enabled":0,"events":{"custom_event":7}}})");
    EXPECT_FALSE(m_Analytics.enabled);
    EXPECT_EQ(m_Analytics.events.custom_event.max_event_per_hour, 5u);
}

// The callbacks are plain functions without an object of their own, so they record here. The list
// outlives a test, which is why each test that uses it clears it first.
std::vector<std::string> s_Calls;
void RecordPlain(const EngineString& section, JsonReadTransfer&)
{
    s_Calls.push_back(std::string("plain:") + section.c_str());
}
// The user data must point to a zero-terminated text that is still alive when the document is
// dispatched.
void RecordWithData(void* userData, const EngineString& section, JsonReadTransfer&)
{
    s_Calls.push_back(std::string(static_cast<const char*>(userData)) + ":" + section.c_str());
}

TEST_F(RemoteConfig, SectionsInByteOrderReadersInTheirs)
{
    s_Calls.clear();
    // Writable arrays convert to the void* user data without a cast, which string literals would
    // need. Their distinct addresses also tell the two registrations apart on removal.
    static char first[] = "first";
    static char second[] = "second";
    // A reader has one of two callback forms, and the other pointer is null. "prefs" is registered
    // before "Zed" so that the order of the calls can't come from the order of registration.
    ConfigListenerTable::AddListener(m_Table->GetListeners("prefs"), nullptr, &RecordWithData, first);
    ConfigListenerTable::AddListener(m_Table->GetListeners("prefs"), &RecordPlain, nullptr, nullptr);
    ConfigListenerTable::AddListener(m_Table->GetListeners("Zed"), nullptr, &RecordWithData, second);
    // The document has no such section, so this reader must not be called.
    ConfigListenerTable::AddListener(m_Table->GetListeners("absent"), &RecordPlain, nullptr, nullptr);
    Apply(R"({"prefs":{},"Zed":1})");
    // "Z" (0x5A) sorts before "p" (0x70), so Zed runs first although it comes second in the
    // document. Within "prefs" the readers run in the order they were added. A section that is a
    // plain number still reaches its reader.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"second:Zed", "first:prefs", "plain:prefs"}));

    // Removal matches the user data too; a second registration is a no-op.
    ConfigListenerTable::RemoveListener(m_Table->GetListeners("prefs"), &RecordWithData, second);
    // The callback is registered under "prefs" with first, not with second, so nothing matched and
    // both readers remain.
    EXPECT_EQ(m_Table->GetListeners("prefs").GetCount(), 2u);
    ConfigListenerTable::RemoveListener(m_Table->GetListeners("prefs"), &RecordWithData, first);
    ConfigListenerTable::RemoveListener(m_Table->GetListeners("prefs"), &RecordPlain);
    EXPECT_EQ(m_Table->GetListeners("prefs").GetCount(), 0u);
    Connect::RegisterConnectConfigListener(m_ConnectListening, m_Connect, *m_Table);
    // The fixture registered this reader already and its flag is still true, so the count stays at
    // 1.
    EXPECT_EQ(m_Table->GetListeners("connect").GetCount(), 1u);
}

TEST_F(RemoteConfig, ASixtyFifthReaderIsRefused)
{
    s_Calls.clear();
    // Held by reference, so the additions below and the final count concern the table's own list
    // and not a copy.
    ConfigListenerTable::SectionReaders& readers = m_Table->GetListeners("prefs");
    // Gives each of the 64 readers user data at its own address. Static storage is filled with
    // zeros, so RecordWithData finds a terminated text in every one.
    static char names[64][4];
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(ConfigListenerTable::AddListener(readers, nullptr, &RecordWithData, names[i]));
    // Opened after the 64 accepted readers, so the message counted below belongs to the refused
    // one.
    LogCapture capture;
    EXPECT_FALSE(ConfigListenerTable::AddListener(readers, &RecordPlain, nullptr, nullptr));
    EXPECT_EQ(LogCapture::Count("Callback registration failed. Increase kMaxCallback."), 1);
    EXPECT_EQ(readers.GetCount(), 64u);
    Apply(R"({"prefs":{}})");
    // The refusal leaves the list usable: the 64 readers accepted before it are still called, and
    // the refused one is not.
    EXPECT_EQ(s_Calls.size(), 64u);
}
} // namespace
