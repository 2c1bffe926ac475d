// Player sessions: pause and resume keep the session within 30 minutes and
// add the foreground time, a longer stay or a killed run past the limit
// starts a new one, repeated and out-of-order states change nothing.

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Analytics/CloudEndpoints.h"
#include "Runtime/Analytics/ConnectService.h"
#include "Runtime/Analytics/Tests/AnalyticsTestSupport.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/CloudServices/CloudClock.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
using AnalyticsTestSupport::RecordingTransport;
using AnalyticsTestSupport::TestClock;
using AnalyticsTestSupport::TestShell;

// Nothing below reads this pointer; it is there for what its initializer does.
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment());

// One notification, with the callback's arguments in their order.
struct StateCall
{
    int32_t state;
    uint64_t sessionId;
    uint64_t elapsed;
};
// At file scope because the callback is a plain function with no context argument; the fixture
// empties it for each test.
std::vector<StateCall> s_Calls;
void RecordState(int32_t state, uint64_t sessionId, uint64_t elapsed)
{
    s_Calls.push_back({state, sessionId, elapsed});
}

// Records state changes and switches the service on through a configuration endpoint. Both the
// callback list and the endpoints are global, so the destructor has to undo them for the next
// test.
class ConnectService : public ::testing::Test
{
protected:
    ConnectService()
    {
        s_Calls.clear();
        GetGlobalCallbacks().connectStateChanged.Register(&RecordState);
        KorvaEngine::Connect::CloudEndpoints endpoints;
        // With a configuration root the service runs; with default endpoints a start is ignored,
        // as a later test checks. The address is the local machine.
        endpoints.configRootUrl = "http://127.0.0.1:9";
        KorvaEngine::Connect::SetCloudEndpoints(endpoints);
    }
    ~ConnectService() override
    {
        KorvaEngine::Connect::SetCloudEndpoints(KorvaEngine::Connect::CloudEndpoints());
        GetGlobalCallbacks().connectStateChanged.Unregister(&RecordState);
    }

    // Members are built before the constructor body and destroyed after the destructor body, so
    // the shell and clock are in place for as long as a test's service lives.
    TestShell m_Shell;
    TestClock m_Clock;
};

TEST_F(ConnectService, SessionIdFromTheSeed)
{
    // a = t ^ (t << 11), b = 1790253981 t + 1900727103, r = b ^ (b >> 19) ^ a ^ (a >> 8).
    const uint32_t t = 123456789u;
    // Unsigned 32-bit arithmetic on purpose: the shift and the product below wrap modulo 2^32,
    // which signed types would not guarantee.
    const uint32_t a = t ^ (t << 11);
    const uint32_t b = 1790253981u * t + 1900727103u;
    const uint32_t r = b ^ (b >> 19) ^ a ^ (a >> 8);
    // The upper half is r without its top bit and the lower half is r whole. For example r =
    // 0x80000001 gives 0x0000000180000001.
    EXPECT_EQ(KorvaConnectService::MakeSessionId(t), (static_cast<uint64_t>(r & 0x7fffffffu) << 32) | r);
    // Bit 63 is clear for a zero seed too, so the id stays non-negative when read as a signed
    // 64-bit number.
    EXPECT_EQ(KorvaConnectService::MakeSessionId(0) >> 63, 0u);
}

TEST_F(ConnectService, PauseAndResumeWithinTheLimitKeepTheSession)
{
    KorvaConnectService service;
    service.SetSessionState(KorvaConnectService::kStarted);
    const uint64_t id = service.GetSessionId();
    EXPECT_NE(id, 0u);
    // The id is stored as decimal text at the start already, not just at a pause, so a killed run
    // leaves it behind.
    EXPECT_EQ(m_Shell.stringPrefs["korva.player_sessionid"], std::to_string(id).c_str());

    m_Clock.wallMs += 5000;
    service.SetSessionState(KorvaConnectService::kBackground);
    // Going to the background adds the foreground stretch that just ended, here 5000 ms.
    EXPECT_EQ(service.GetElapsedTime(), 5000u);
    EXPECT_EQ(m_Shell.stringPrefs["korva.player_session_background_time"], "1700000005000");
    // Away for exactly the limit, 1,800,000 ms, which still counts as within it.
    m_Clock.wallMs += KorvaConnectService::kSessionTimeoutMs;
    service.SetSessionState(KorvaConnectService::kForeground);
    EXPECT_EQ(service.GetSessionId(), id);
    m_Clock.wallMs += 2000;
    service.SetSessionState(KorvaConnectService::kBackground);
    // 5000 + 2000: the time in the background is not counted.
    EXPECT_EQ(service.GetElapsedTime(), 7000u);

    // 1,800,001 ms away: a new session with nothing elapsed.
    m_Clock.wallMs += KorvaConnectService::kSessionTimeoutMs + 1;
    m_Clock.monotonicNs += 777;
    service.SetSessionState(KorvaConnectService::kForeground);
    EXPECT_NE(service.GetSessionId(), id);
    EXPECT_EQ(service.GetElapsedTime(), 0u);
    // The stored value is reset along with the one in memory; otherwise a later start could pick
    // up the old session's time.
    EXPECT_EQ(m_Shell.stringPrefs["korva.player_session_elapsed_time"], "0");

    // Start, background, foreground, background, foreground. The replaced session sends no end or
    // start of its own; listeners notice it by the new id and the zero elapsed time in the last
    // call.
    ASSERT_EQ(s_Calls.size(), 5u);
    EXPECT_EQ(s_Calls[1].state, KorvaConnectService::kBackground);
    EXPECT_EQ(s_Calls[1].sessionId, id);
    EXPECT_EQ(s_Calls[1].elapsed, 5000u);
    EXPECT_EQ(s_Calls[4].state, KorvaConnectService::kForeground);
    EXPECT_EQ(s_Calls[4].elapsed, 0u);
}

TEST_F(ConnectService, StartAfterAKillResumesARecentSession)
{
    struct Row
    {
        uint64_t away;
        const char* elapsed;
        bool resumed;
    };
    // The limit is inclusive, so one millisecond more refuses the old session. An elapsed time of
    // zero, or one that isn't a number, refuses it too, however short the absence.
    const Row rows[] = {
        {60000, "4000", true},
        {KorvaConnectService::kSessionTimeoutMs, "4000", true},
        {KorvaConnectService::kSessionTimeoutMs + 1, "4000", false},
        {60000, "0", false},
        {60000, "not a number", false},
    };
    for (const Row& row : rows)
    {
        // Written again for each row, because the service of the row before has stored its own
        // values under these keys.
        m_Shell.stringPrefs["korva.player_sessionid"] = "42";
        m_Shell.stringPrefs["korva.player_session_elapsed_time"] = row.elapsed;
        // The moment the earlier run went to the background, counted back from the fake clock.
        m_Shell.stringPrefs["korva.player_session_background_time"] = std::to_string(m_Clock.wallMs - row.away).c_str();
        // A fresh object per row stands for a new process: what it knows of the old session comes
        // from the preferences.
        KorvaConnectService service;
        service.SetSessionState(KorvaConnectService::kStarted);
        // A new id isn't predicted here, only that it differs from 42.
        EXPECT_EQ(service.GetSessionId() == 42u, row.resumed) << row.away << " " << row.elapsed;
        // Resuming brings back the stored 4000 ms without adding the time away.
        EXPECT_EQ(service.GetElapsedTime(), row.resumed ? 4000u : 0u) << row.away << " " << row.elapsed;
    }
}

TEST_F(ConnectService, RepeatedAndOutOfOrderStatesChangeNothing)
{
    KorvaConnectService service;
    // Without a start, both states are ignored: the session stays ended, nobody is notified and
    // nothing is stored.
    service.SetSessionState(KorvaConnectService::kBackground);
    service.SetSessionState(KorvaConnectService::kForeground);
    EXPECT_EQ(service.GetSessionState(), KorvaConnectService::kEnded);
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_TRUE(m_Shell.stringPrefs.empty());

    service.SetSessionState(KorvaConnectService::kStarted);
    service.SetSessionState(KorvaConnectService::kStarted);
    // The second start was dropped, so listeners heard of one.
    EXPECT_EQ(s_Calls.size(), 1u);

    // The engine's hooks: a pause, a resume, a scene of another load mode, the quit.
    GetGlobalCallbacks().playerPaused.Invoke(true);
    // The service listens to the engine's callbacks by itself; the test makes no call on it here.
    EXPECT_EQ(service.GetSessionState(), KorvaConnectService::kBackground);
    GetGlobalCallbacks().playerPaused.Invoke(false);
    EXPECT_EQ(service.GetSessionState(), KorvaConnectService::kForeground);
    // A scene load that replaces the world keeps the session.
    GetGlobalCallbacks().worldDestroyed.Invoke();
    EXPECT_EQ(service.GetSessionState(), KorvaConnectService::kForeground);
    GetGlobalCallbacks().beforePlayerQuit.Invoke();
    EXPECT_EQ(service.GetSessionState(), KorvaConnectService::kEnded);
    // Started, background, foreground, ended. The world's destruction added no call.
    EXPECT_EQ(s_Calls.size(), 4u);
    // The world's final unload ends a session too.
    service.SetSessionState(KorvaConnectService::kStarted);
    GetGlobalCallbacks().worldUnloading.Invoke();
    EXPECT_EQ(service.GetSessionState(), KorvaConnectService::kEnded);
    // Two more, a start and an end: the same object can begin again after its session ended.
    EXPECT_EQ(s_Calls.size(), 6u);

    // No configuration endpoint: the service is off.
    KorvaEngine::Connect::SetCloudEndpoints(KorvaEngine::Connect::CloudEndpoints());
    // Emptied so that a write by the refused start would show.
    m_Shell.stringPrefs.clear();
    service.SetSessionState(KorvaConnectService::kStarted);
    EXPECT_EQ(service.GetSessionState(), KorvaConnectService::kEnded);
    EXPECT_TRUE(m_Shell.stringPrefs.empty());
    EXPECT_EQ(s_Calls.size(), 6u);
}
} // namespace

namespace
{
TEST_F(ConnectService, PingAfterALongStayInTheBackground)
{
    PlayerSettings* settings = NewTestObject<PlayerSettings>();
    settings->submitAnalytics = true;
    SetGameManagerInTable(PlayerSettings::kManagerTableIndex, settings);
    // Replaces the fixture's endpoints as a whole, so the configuration root has to be given again
    // or the service would be off.
    KorvaEngine::Connect::CloudEndpoints endpoints;
    endpoints.configRootUrl = "http://127.0.0.1:9";
    endpoints.statisticsUrl = "http://127.0.0.1:9/HWStatsUpdate.cgi";
    KorvaEngine::Connect::SetCloudEndpoints(endpoints);
    // Declared outside the block so that it outlives the service that posts through it.
    RecordingTransport transport;
    {
        KorvaConnectService service;
        service.SetSessionState(KorvaConnectService::kStarted);
        service.SetSessionState(KorvaConnectService::kBackground);
        // 1800 s sharp; the ping needs a longer stay.
        m_Clock.wallMs += 1800000;
        service.SetSessionState(KorvaConnectService::kForeground);
        EXPECT_TRUE(transport.posted.empty()) << "exactly 1800 s is not longer";
        service.SetSessionState(KorvaConnectService::kBackground);
        // 1801 s, past the limit, so this return sends exactly one post.
        m_Clock.wallMs += 1801000;
        service.SetSessionState(KorvaConnectService::kForeground);
        // An assertion that stops the test, since the next lines index the first entry.
        ASSERT_EQ(transport.posted.size(), 1u);
        EXPECT_EQ(transport.posted[0].url, "http://127.0.0.1:9/HWStatsUpdate.cgi");
        // The body starts with an ampersand, and the blank in "Linux 9.0" is form-encoded as a
        // plus sign.
        EXPECT_EQ(transport.posted[0].body, "&korva=5.5.1p1&os=Linux+9.0&uuid=6F9619FF-8B86-4011-B42D-00C04FC964FF");
    }
    // Taken out of the table before the object is destroyed, so that no entry points at freed
    // memory.
    SetGameManagerInTable(PlayerSettings::kManagerTableIndex, nullptr);
    DestroySingleObject(settings);
}
} // namespace
