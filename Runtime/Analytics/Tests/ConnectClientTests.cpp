// The connect client against a real handler below a temporary persistent
// folder, with requests answered at once: the transition filter, the pending
// events and their bound, the configuration's fetch with its ETag, the stored
// file after a failed download, the "prefs" table, and the cloud user id.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "Runtime/Analytics/CloudEndpoints.h"
#include "Runtime/Analytics/ConnectClient.h"
#include "Runtime/Analytics/ConnectSettings.h"
#include "Runtime/Analytics/Tests/AnalyticsTestSupport.h"
#include "Runtime/BackgroundJobs/BackgroundJobQueue.h"
#include "Runtime/CloudServices/CloudServiceEvent.h"
#include "Runtime/CloudServices/CloudWebServicesManager.h"
#include "Runtime/CloudServices/Tests/CloudManagerTestSupport.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/JSON/JsonWriteTransfer.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/PlatformQueries/PlatformQueries.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/ObjectModelStartup.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
using namespace KorvaEngine::CloudWebService;
using AnalyticsTestSupport::AnsweringTransport;
using AnalyticsTestSupport::TestClock;
using AnalyticsTestSupport::TestShell;

const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment());

// The folder queries are installed as lambdas without captures, so the path has to be in a static.
// Each fixture fills it again with its own temporary folder.
EngineString s_Documents;
int s_PrefsUpdates = 0;
std::thread::id s_PrefsUpdateThread;
// The notifier is a plain function without a context, so it leaves its results in statics: how
// often it ran and on which thread.
void CountPrefsUpdate()
{
    ++s_PrefsUpdates;
    s_PrefsUpdateThread = std::this_thread::get_id();
}

class NumberedEvent final : public CloudServiceEvent
{
public:
    explicit NumberedEvent(int32_t index) : CloudServiceEvent("numbered", 0), m_Index(index) {}
    void Transfer(JsonWriteTransfer& transfer) override
    {
        // The base writes its own fields first, so the index follows the type and timestamp in the
        // text.
        CloudServiceEvent::Transfer(transfer);
        transfer.TransferSInt32(m_Index, "index");
    }

private:
    int32_t m_Index;
};

class ConnectClient : public ::testing::Test
{
protected:
    // The mounted handler is built from the temporary folder's path, so m_Temp must be declared
    // before m_Files.
    ConnectClient() : m_Files(m_Temp.Path() + "/")
    {
        s_Documents = (m_Temp.Path() + "/docs").c_str();
        SetApplicationFolderQueries([] { return s_Documents; }, [] { return s_Documents; });
        // The stored configuration and the events go to files, so the temporary folder has to be
        // mounted before a client or handler runs.
        GetFileSystem()->Mount(&m_Files);
        KorvaEngine::Connect::CloudEndpoints endpoints;
        EXPECT_TRUE(KorvaEngine::Connect::MakeCloudEndpoints("http://127.0.0.1:9", endpoints));
        KorvaEngine::Connect::SetCloudEndpoints(endpoints);
        // The result tells whether this fixture started the queue, and the destructor stops it
        // only in that case, leaving a queue that was already running alone.
        m_StartedQueue = GetBackgroundJobQueue().Start();
        m_Player = NewTestObject<PlayerSettings>();
        // Only the first and last words are set, which gives the key text 01234567, sixteen zeros
        // and 89abcdef that the tests expect.
        m_Player->productGUID.data[0] = 0x01234567;
        m_Player->productGUID.data[3] = 0x89abcdef;
        SetGameManagerInTable(PlayerSettings::kManagerTableIndex, m_Player);
        m_Settings = NewTestObject<KorvaConnectSettings>();
        SetGameManagerInTable(KorvaConnectSettings::kManagerTableIndex, m_Settings);
        // A valid stored id keeps the user id in the request headers predictable; without it the
        // client would make a new one.
        m_Shell.stringPrefs["korva.cloud_userid"] = "0123456789abcdef0123456789abcdef";
        s_PrefsUpdates = 0;
        KorvaConnectClient::SetPrefsUpdateNotifier(&CountPrefsUpdate);
    }
    ~ConnectClient() override
    {
        KorvaConnectClient::SetPrefsUpdateNotifier(nullptr);
        // Both managers leave the table before they are destroyed, so a late lookup finds null and
        // not a dead object.
        SetGameManagerInTable(KorvaConnectSettings::kManagerTableIndex, nullptr);
        DestroySingleObject(m_Settings);
        SetGameManagerInTable(PlayerSettings::kManagerTableIndex, nullptr);
        DestroySingleObject(m_Player);
        // Callbacks of this test must not reach the next.
        GetBackgroundJobQueue().ExecuteMainThreadCallbacks();
        if (m_StartedQueue)
            GetBackgroundJobQueue().Stop();
        KorvaEngine::Connect::SetCloudEndpoints(KorvaEngine::Connect::CloudEndpoints());
        // The cloud manager goes while the temporary folder is still mounted, and the folder
        // queries are reset last.
        m_Manager.Destroy();
        GetFileSystem()->Unmount(&m_Files);
        SetApplicationFolderQueries(nullptr, nullptr);
    }

    // Frame steps until the condition holds; false after five seconds.
    bool PumpUntil(const std::function<bool()>& done)
    {
        // The limit uses the steady clock of the standard library, not m_Clock, which stands still
        // unless a test moves it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline)
        {
            // A step does what a frame would: the manager's update, then the callbacks that
            // background jobs left for the main thread. The condition is tested after them, so at
            // least one step always runs.
            m_Manager->Update();
            GetBackgroundJobQueue().ExecuteMainThreadCallbacks();
            if (done())
                return true;
            // The short sleep lets the worker threads go on between steps.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // The texts in the handler's current session, once its worker is idle.
    std::vector<std::string> SessionEvents(KorvaConnectClient& client)
    {
        std::vector<std::string> texts;
        CloudServiceHandler* handler = client.GetCloudServiceHandler();
        if (handler == nullptr)
            return texts;
        SessionEventQueue& queue = handler->GetQueue();
        // The worker may still be changing the session's list, so it is read only after no job is
        // left. This steps frames too, so the client's state may move on during the call.
        EXPECT_TRUE(PumpUntil([&] { return queue.GetPendingJobs() == 0; }));
        // With no current container there is nothing to index, and the result is empty.
        if (queue.GetCurrentIndex() == SessionEventQueue::kNoContainer)
            return texts;
        for (QueuedEvent* event : queue.GetContainer(queue.GetCurrentIndex()).events)
            texts.push_back(event->text.c_str());
        return texts;
    }
    // Keeps the texts that contain the part, in their order, so tests can also check the sequence
    // of what remains.
    static std::vector<std::string> Named(const std::vector<std::string>& texts, const std::string& part)
    {
        std::vector<std::string> found;
        for (const std::string& text : texts)
            if (text.find(part) != std::string::npos)
                found.push_back(text);
        return found;
    }

    // Started through the connect state hook and ready once the
    // configuration's answer was applied.
    void StartAndWaitReady(KorvaConnectClient& client, uint64_t sessionId = 42)
    {
        // The first argument is the session's state, where 1 starts it, 2 pauses and 3 resumes;
        // then come the session's id and a time.
        client.OnConnectStateChanged(1, sessionId, 0);
        ASSERT_TRUE(PumpUntil([&] { return client.GetState() == BaseKorvaConnectClient::kStateReady; })) << client.GetState();
    }

    // Members are destroyed in reverse order, so the transport, clock and shell are removed before
    // the mounted handler and the temporary folder go. The clients are locals of the tests and end
    // earlier still.
    TempFolder m_Temp;
    PrefixLocalHandler m_Files;
    CloudTestSupport::ScopedCloudManager m_Manager;
    TestShell m_Shell;
    TestClock m_Clock;
    AnsweringTransport m_Transport;
    PlayerSettings* m_Player = nullptr;
    KorvaConnectSettings* m_Settings = nullptr;
    bool m_StartedQueue = false;
};

TEST_F(ConnectClient, TheTransitionFilterAndTheApplicationKey)
{
    KorvaConnectClient client;
    // A new client has to be initialized first; a direct request for the ready state is refused.
    EXPECT_FALSE(client.RequestState(BaseKorvaConnectClient::kStateReady)) << "only 1 from 0";
    ASSERT_TRUE(client.Initialize("", "01234567000000000000000089abcdef", 0));
    // Without a project id, the key is "local." followed by the product's GUID.
    EXPECT_EQ(client.GetApplicationKey(), "local.01234567000000000000000089abcdef");
    EXPECT_EQ(client.GetState(), BaseKorvaConnectClient::kStateInitialized);
    EXPECT_FALSE(client.RequestState(BaseKorvaConnectClient::kStatePaused));
    EXPECT_FALSE(client.RequestState(BaseKorvaConnectClient::kStateInitialized)) << "the same state";
    // 3 from 1 starts the client: it waits for its configuration in 2.
    EXPECT_TRUE(client.RequestState(BaseKorvaConnectClient::kStateReady));
    // The call returned true although the client is in state 2, so its result means that the
    // request was taken and not that the requested state was reached.
    EXPECT_EQ(client.GetState(), BaseKorvaConnectClient::kStateStarted);

    KorvaConnectClient project;
    project.Initialize("cloud-project", "ignored", 0);
    // A project id is used as it is, and the GUID text passed beside it plays no part.
    EXPECT_EQ(project.GetApplicationKey(), "cloud-project");
}

TEST_F(ConnectClient, InitializingFromTheSettingsNeedsTheSettingsAndAConfigurationUrl)
{
    {
        KorvaConnectClient client;
        // The client was not initialized by hand: the state hook does it from the settings and
        // then starts it.
        client.OnConnectStateChanged(1, 7, 0);
        EXPECT_EQ(client.GetState(), BaseKorvaConnectClient::kStateStarted);
        EXPECT_EQ(client.GetApplicationKey(), "local.01234567000000000000000089abcdef");
    }
    KorvaEngine::Connect::SetCloudEndpoints(KorvaEngine::Connect::CloudEndpoints());
    {
        KorvaConnectClient client;
        EXPECT_FALSE(client.InitializeFromSettings()) << "no configuration URL: the cloud services are off";
        NumberedEvent event(1);
        // Queueing an event may not switch on a client whose services are off, so the state stays
        // at none.
        client.QueueEvent(event, false);
        EXPECT_EQ(client.GetState(), BaseKorvaConnectClient::kStateNone);
        // The test configuration URL of test mode switches them on.
        m_Settings->m_TestMode = true;
        // The endpoints are still empty at this point, so the test URL alone has to be enough.
        m_Settings->m_TestConfigUrl = "http://127.0.0.1:9/test";
        EXPECT_TRUE(client.InitializeFromSettings());
    }
    // Test mode is still on, so the failure below is due only to the settings missing from the
    // table.
    SetGameManagerInTable(KorvaConnectSettings::kManagerTableIndex, nullptr);
    KorvaConnectClient client;
    EXPECT_FALSE(client.InitializeFromSettings());
    SetGameManagerInTable(KorvaConnectSettings::kManagerTableIndex, m_Settings);
}

TEST_F(ConnectClient, EventsQueuedBeforeReadyArriveInOrderAfterTheLifeCycleEvents)
{
    // The script has to be set before the client starts, since the state hook begins the fetch.
    m_Transport.Script({{200, "HTTP/1.1 200 OK\r\nETag: \"v1\"\r\n", R"({"connect":{"protocol_version":0}})"}});
    KorvaConnectClient client;
    client.OnConnectStateChanged(1, 42, 0);
    ASSERT_EQ(client.GetState(), BaseKorvaConnectClient::kStateStarted);
    for (int32_t i = 1; i <= 3; ++i)
    {
        NumberedEvent event(i);
        // Moving the clock gives each event its own timestamp, 10, 20 and 30 ms after the start,
        // so their order can be checked by time as well as by index.
        m_Clock.wallMs += 10;
        client.QueueEvent(event, false);
    }
    // The client is started but has no configuration yet, so the events wait in its own list and
    // not in the handler.
    EXPECT_EQ(client.GetPendingEventCount(), 3u);
    ASSERT_TRUE(PumpUntil([&] { return client.GetState() == BaseKorvaConnectClient::kStateReady; }));
    EXPECT_EQ(client.GetPendingEventCount(), 0u);

    const std::vector<std::string> texts = SessionEvents(client);
    // "appStart" and "appInstall" close their session containers at once,
    // which are posted; the current one begins with "deviceInfo".
    std::string archived;
    PumpUntil(
        [&]
        {
            // Each pass gathers all posts again, so the text is emptied first to keep earlier ones
            // from appearing twice.
            archived.clear();
            for (const AnalyticsTestSupport::PostedRequest& post : m_Transport.RequestsTo("/v1/events"))
                archived += post.body;
            return archived.find("appInstall") != std::string::npos;
        });
    const size_t start = archived.find("\"type\":\"appStart\"");
    ASSERT_NE(start, std::string::npos) << archived;
    // The search begins where "appStart" was found, so it also checks that "appInstall" came after
    // it.
    EXPECT_NE(archived.find("\"type\":\"appInstall\"", start), std::string::npos) << archived;
    // The current session holds "deviceInfo" and the three numbered events; the other two life
    // cycle events were posted with their own containers.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_NE(texts[0].find("\"type\":\"deviceInfo\""), std::string::npos) << texts[0];
    const std::vector<std::string> numbered = Named(texts, "numbered");
    ASSERT_EQ(numbered.size(), 3u);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_NE(numbered[i].find("\"index\":" + std::to_string(i + 1)), std::string::npos) << numbered[i];
        // The timestamp is put together from text: for the first event "17000000000" + "1" + "0"
        // gives 1700000000010, the start plus 10 ms.
        EXPECT_NE(numbered[i].find("\"ts\":17000000000" + std::to_string(i + 1) + "0"), std::string::npos) << numbered[i];
    }
    // The fetch carried the platform and the user id, and no ETag yet.
    const std::vector<AnalyticsTestSupport::PostedRequest> gets = m_Transport.RequestsTo(".json");
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_EQ(gets[0].url, "http://127.0.0.1:9/local.01234567000000000000000089abcdef.json");
    EXPECT_EQ(gets[0].headers.at("platform"), "iPhonePlayer");
    EXPECT_EQ(gets[0].headers.at("userid"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(gets[0].headers.count("If-None-Match"), 0u);
    // The quotation marks are part of an ETag and are stored with it, so it can be sent back
    // unchanged.
    EXPECT_EQ(client.GetPersistentValues().config_etag, "\"v1\"");
}

TEST_F(ConnectClient, ADisabledConnectSectionDropsThePendingEvents)
{
    m_Transport.Script({{200, "HTTP/1.1 200 OK\r\n", R"({"connect":{"enabled":false}})"}});
    KorvaConnectClient client;
    client.OnConnectStateChanged(1, 42, 0);
    NumberedEvent event(1);
    client.QueueEvent(event, false);
    // The test waits for the configuration and not for the ready state, which a client with
    // connect disabled does not reach.
    ASSERT_TRUE(PumpUntil([&] { return client.IsConfigurationReceived(); }));
    EXPECT_FALSE(client.IsConnectEnabled());
    EXPECT_EQ(client.GetPendingEventCount(), 0u);
    // Not ready: 3 from 2 becomes 4 while connect is off.
    EXPECT_EQ(client.GetState(), BaseKorvaConnectClient::kStatePaused);
    // The event was dropped and not handed on, so it must not be in the handler's session either.
    EXPECT_TRUE(Named(SessionEvents(client), "numbered").empty());
}

TEST_F(ConnectClient, TheThousandAndFirstPendingEventIsDroppedAndCounted)
{
    KorvaConnectClient client;
    // The client is never started, so all the events go to its pending list; 1001 of them are one
    // more than it holds.
    for (int32_t i = 0; i < 1001; ++i)
    {
        NumberedEvent event(i);
        // The result does not tell the caller about a full list; only the dropped count does.
        EXPECT_TRUE(client.QueueEvent(event, false)) << "the send result stays accepted";
    }
    EXPECT_EQ(client.GetPendingEventCount(), BaseKorvaConnectClient::kMaxPendingEvents);
    EXPECT_EQ(client.GetDroppedEventCount(), 1u);
}

TEST_F(ConnectClient, AResumeOfTheSameSessionWaitsForItsConfiguration)
{
    m_Transport.Script({{200, "HTTP/1.1 200 OK\r\n", "{}"}});
    KorvaConnectClient client;
    // Paused before any configuration arrived: the same session resumes to 2,
    // and the configuration then makes it ready.
    client.OnConnectStateChanged(1, 42, 0);
    ASSERT_EQ(client.GetState(), BaseKorvaConnectClient::kStateStarted);
    // The pause comes before any frame step, so the configuration's answer has not been applied
    // yet.
    client.OnConnectStateChanged(2, 42, 100);
    EXPECT_EQ(client.GetState(), BaseKorvaConnectClient::kStatePaused);
    client.OnConnectStateChanged(3, 42, 100);
    EXPECT_EQ(client.GetState(), BaseKorvaConnectClient::kStateStarted);
    ASSERT_TRUE(PumpUntil([&] { return client.GetState() == BaseKorvaConnectClient::kStateReady; }));
    client.OnConnectStateChanged(2, 42, 5000);
    EXPECT_EQ(client.GetState(), BaseKorvaConnectClient::kStatePaused);
    // The configuration was received and no new session began: ready at once.
    client.OnConnectStateChanged(3, 42, 5000);
    EXPECT_EQ(client.GetState(), BaseKorvaConnectClient::kStateReady);
    // A new session restarts the configuration first.
    client.OnConnectStateChanged(2, 42, 6000);
    // The id changes from 42 to 43, and that, not the pause, is what makes the client wait for a
    // configuration again.
    client.OnConnectStateChanged(3, 43, 0);
    EXPECT_EQ(client.GetState(), BaseKorvaConnectClient::kStateStarted);
    ASSERT_TRUE(PumpUntil([&] { return client.GetState() == BaseKorvaConnectClient::kStateReady; }));
    // There was one fetch for session 42 and one for 43; resuming the same session did not ask
    // again.
    EXPECT_EQ(m_Transport.RequestsTo(".json").size(), 2u);
}

TEST_F(ConnectClient, AStoredETagIsSentAndAFailedDownloadAppliesTheStoredFile)
{
    // The first run stores the document and its ETag.
    m_Transport.Script({{200, "HTTP/1.1 200 OK\r\nETag: \"v7\"\r\n", R"({"connect":{"protocol_version":3}})"}});
    {
        // The first client lives in its own block, so the second starts fresh and can know the
        // version and ETag only from what was stored.
        KorvaConnectClient client;
        StartAndWaitReady(client);
        EXPECT_EQ(client.GetEventsVersion(), 3);
    }
    // The next fails outright: the stored "config" still applies.
    m_Transport.Script({{0, "", ""}});
    KorvaConnectClient client;
    StartAndWaitReady(client);
    // The scripted answer has no body, so the 3 can only come from the stored document.
    EXPECT_EQ(client.GetEventsVersion(), 3);
    const std::vector<AnalyticsTestSupport::PostedRequest> gets = m_Transport.RequestsTo(".json");
    // Setting a new script kept the recorded requests, so both clients' fetches are here in order.
    ASSERT_EQ(gets.size(), 2u);
    EXPECT_EQ(gets[0].headers.count("If-None-Match"), 0u);
    EXPECT_EQ(gets[1].headers.at("If-None-Match"), "\"v7\"");
}

TEST_F(ConnectClient, ThePrefsTableTakesFourKindsAndIsReplacedWhole)
{
    m_Transport.Script(
        {{200, "HTTP/1.1 200 OK\r\n", R"({"prefs":{"count":7,"ratio":0.5,"on":true,"name":"blue","none":null,"big":12345678901}})"}});
    KorvaConnectClient client;
    StartAndWaitReady(client);
    std::map<EngineString, RemoteSettingValue> prefs = client.GetRemotePrefs();
    // Six entries were sent and four are kept: null has no matching kind, and 12345678901 is
    // beyond the 32-bit limit of 2147483647.
    ASSERT_EQ(prefs.size(), 4u);
    EXPECT_EQ(prefs["count"].kind, RemoteSettingValue::kInt);
    EXPECT_EQ(prefs["count"].intValue, 7);
    EXPECT_EQ(prefs["ratio"].kind, RemoteSettingValue::kDouble);
    EXPECT_EQ(prefs["ratio"].doubleValue, 0.5);
    EXPECT_EQ(prefs["on"].kind, RemoteSettingValue::kBool);
    EXPECT_TRUE(prefs["on"].boolValue);
    EXPECT_EQ(prefs["name"].kind, RemoteSettingValue::kString);
    EXPECT_EQ(prefs["name"].text, "blue");
    // Only the downloaded document had the section (nothing was stored yet).
    EXPECT_EQ(s_PrefsUpdates, 1);
    // The update is announced on the thread that runs the frame steps and not on a worker, so a
    // notifier may rely on that.
    EXPECT_EQ(s_PrefsUpdateThread, std::this_thread::get_id());

    // The new answer is set before the session changes, because only a new session fetches again.
    m_Transport.Script({{200, "HTTP/1.1 200 OK\r\n", R"({"prefs":{"other":1}})"}});
    client.OnConnectStateChanged(2, 42, 0);
    client.OnConnectStateChanged(3, 43, 0);
    ASSERT_TRUE(PumpUntil([&] { return client.GetState() == BaseKorvaConnectClient::kStateReady; }));
    prefs = client.GetRemotePrefs();
    // The four earlier names are gone although the new document does not mention them: the table
    // is replaced, not merged.
    ASSERT_EQ(prefs.size(), 1u);
    EXPECT_EQ(prefs.count("other"), 1u);
    EXPECT_EQ(s_PrefsUpdates, 2) << "one more document, one more update";
}

TEST_F(ConnectClient, TheCloudUserIdIsCachedStoredAndMadeWhenMissing)
{
    // A cached id: the preference is not read.
    m_Settings->m_CloudUserId = "cached";
    m_Shell.stringPrefs["korva.cloud_userid"] = "stored";
    EXPECT_EQ(GetCloudUserId(*m_Settings), "cached");
    // The cached id wins as long as it is there, so it has to be cleared before the preference is
    // read.
    m_Settings->m_CloudUserId.clear();
    EXPECT_EQ(GetCloudUserId(*m_Settings), "stored");

    // 32 zeros are no id: a new one is made, kept and stored.
    m_Settings->m_CloudUserId.clear();
    m_Shell.stringPrefs["korva.cloud_userid"] = "00000000000000000000000000000000";
    const EngineString made = GetCloudUserId(*m_Settings);
    // The new id has the same form as a stored one, 32 lower-case hexadecimal digits, so a later
    // run would accept it.
    ASSERT_EQ(made.size(), 32u);
    EXPECT_EQ(made.find_first_not_of("0123456789abcdef"), EngineString::npos) << made;
    EXPECT_NE(made, "00000000000000000000000000000000");
    // The new id is written both to the preference and to the settings; without the first, the
    // next run would make another one.
    EXPECT_EQ(m_Shell.stringPrefs["korva.cloud_userid"], made);
    EXPECT_EQ(m_Settings->m_CloudUserId, made);

    // Four little-endian words, each written most significant digit first.
    const uint8_t bytes[16] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0xf0};
    // The bytes 01 02 03 04 form the word 0x04030201 and are written "04030201", and the last
    // four, 0d 0e 0f f0, become "f00f0e0d". Leading zeros are kept, so sixteen bytes always give
    // 32 digits.
    EXPECT_EQ(FormatCloudUserId(bytes), "04030201080706050c0b0a09f00f0e0d");
}
} // namespace
