// Custom events: the size estimate, the first value of a repeated name, the
// item and size limits, the hourly window, and the JSON with parameters in
// insertion order (none without parameters); the analytics manager and its
// client through the engine's page: the switch, the limits and the scene
// hooks, with events waiting in a connect client that is not ready.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Runtime/Analytics/AnalyticsManager.h"
#include "Runtime/Analytics/CloudEndpoints.h"
#include "Runtime/Analytics/ConnectClient.h"
#include "Runtime/Analytics/CustomEvents.h"
#include "Runtime/Analytics/PersistentValues.h"
#include "Runtime/Analytics/Tests/AnalyticsTestSupport.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/Loading/LoadSceneOperation.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
using namespace KorvaEngine::Analytics;
using UserCustomEvent = KorvaEngine::Analytics::UserCustomEvent;
using KorvaEngine::Connect::PersistentValues;

const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment());

// The result is a std::string so that a failed comparison prints both texts; the writer adds no
// white space, and the expected strings depend on that.
std::string Json(UserCustomEvent& event)
{
    EngineString out;
    event.ToJson(out, 0, "");
    return out.c_str();
}

TEST(AnalyticsCustomEvent, EstimateOrderAndJson)
{
    UserCustomEvent event("Level1_complete");
    EXPECT_TRUE(event.AddString("a", "xyz"));
    EXPECT_TRUE(event.AddInt("bb", 7));
    // A parameter counts as its key's length plus its value's size: "a" with "xyz" is 1 + 3 and
    // "bb" with an int is 2 + 4, which makes 10. The event's own name is not counted.
    EXPECT_EQ(event.GetSizeEstimate(), 10u);
    // The refused call changes neither the count nor the estimate: seven Add calls leave six
    // parameters below.
    EXPECT_FALSE(event.AddInt("a", 1)) << "a repeated name keeps its first value";
    EXPECT_TRUE(event.AddInt64("big", -5));
    EXPECT_TRUE(event.AddUInt32("level", 4294967295u));
    EXPECT_TRUE(event.AddDouble("d", 0.5));
    EXPECT_TRUE(event.AddBool("ok", true));
    EXPECT_EQ(event.GetParamCount(), 6u);
    // The four later parameters add "big" 3 + 8, "level" 5 + 4, "d" 1 + 8 and "ok" 2 + 1, which is
    // 32 on top of 10 and so 42.
    EXPECT_EQ(event.GetSizeEstimate(), 10u + 3 + 8 + 5 + 4 + 1 + 8 + 2 + 1);
    event.SetTimestamp(1700000000123);
    // The level is the largest 32-bit unsigned value, which would appear as -1 if it were written
    // through a signed type.
    EXPECT_EQ(Json(event), "{\"type\":\"custom\",\"ts\":1700000000123,\"name\":\"Level1_complete\",\"custom_params\":{\"a\":\"xyz\","
                           "\"bb\":7,\"big\":-5,\"level\":4294967295,\"d\":0.5,\"ok\":true}}");

    UserCustomEvent bare("Level2_fail");
    bare.SetTimestamp(5);
    EXPECT_EQ(Json(bare), "{\"type\":\"custom\",\"ts\":5,\"name\":\"Level2_fail\"}");
}

TEST(AnalyticsCustomEvent, ItemAndSizeLimits)
{
    // The limits are the configuration's defaults, so the numbers 10 and 500 tested here are those
    // defaults; changing them means changing this test.
    const CustomEventConfig config;
    PersistentValues values;
    UserCustomEvent event("many");
    // The keys "0" to "9" must differ, because a repeated name is refused and the event would stay
    // below ten items.
    for (int i = 0; i < 10; ++i)
        event.AddBool(std::to_string(i).c_str(), true);
    EXPECT_EQ(CheckCustomEventLimits(event, config, values, 1000), kCustomEventAccepted) << "exactly 10 pass";
    event.AddBool("10", true);
    EXPECT_EQ(CheckCustomEventLimits(event, config, values, 1000), kCustomEventTooManyItems);
    // One event was accepted and one refused since the values were made, so the count is 1: the
    // item limit is checked before the hourly counter moves.
    EXPECT_EQ(values.custom_event_count, 1u) << "a refused event leaves the hourly counter";

    UserCustomEvent large("large");
    // The key's 1 byte and the 499 of the text make exactly 500; the bool added below costs 1 + 1
    // more and brings the estimate to 502.
    large.AddString("k", EngineString(499, 'x'));
    EXPECT_EQ(CheckCustomEventLimits(large, config, values, 1000), kCustomEventAccepted) << "exactly 500 pass";
    large.AddBool("b", true);
    EXPECT_EQ(CheckCustomEventLimits(large, config, values, 1000), kCustomEventTooLarge);
}

TEST(AnalyticsCustomEvent, HourlyWindow)
{
    CustomEventConfig config;
    // A limit of 2 lets the test reach the refusal with its third event.
    config.max_event_per_hour = 2;
    PersistentValues values;
    UserCustomEvent event("e");
    const uint64_t start = 1700000000000;
    EXPECT_EQ(CheckCustomEventLimits(event, config, values, start), kCustomEventAccepted);
    EXPECT_EQ(CheckCustomEventLimits(event, config, values, start + 10), kCustomEventAccepted);
    EXPECT_EQ(CheckCustomEventLimits(event, config, values, start + 20), kCustomEventHourlyLimit);
    // The count went to 1 at the start and to 2 ten milliseconds later, and the refused third
    // event left it there.
    EXPECT_EQ(values.custom_event_count, 2u);
    // An hour is 3,600,000 ms, so this event lies 1 ms beyond it. It opens a new window that
    // starts at its own time, and the count begins again at 1.
    EXPECT_EQ(CheckCustomEventLimits(event, config, values, start + 3600001), kCustomEventAccepted);
    EXPECT_EQ(values.custom_event_count, 1u);
    EXPECT_EQ(values.custom_event_time, start + 3600001);

    // The first event of a window passes even a limit of 0; a clock moved back opens a new window.
    EXPECT_TRUE(CheckHourlyEventLimit(0, values, start + 7200002 + 3600000));
    // The check above opened a window at start + 10,800,002. This one comes 1 ms later, inside
    // that window, where the limit of 0 applies.
    EXPECT_FALSE(CheckHourlyEventLimit(0, values, start + 7200002 + 3600001));
    // The time is now 10,800,002 ms before the window's start. The check passes in spite of the
    // limit of 0, and the window's start moves back to the earlier time.
    EXPECT_TRUE(CheckHourlyEventLimit(0, values, start));
    EXPECT_EQ(values.custom_event_time, start);
}

TEST(AnalyticsCustomEvent, SceneLoad)
{
    // An empty scene name gives no event at all, so callers must be ready for null.
    EXPECT_EQ(MakeSceneLoadEvent("", 0, 3), nullptr);
    // The caller owns the returned event. The arguments after the name are the level's number and
    // the total, in that order.
    std::unique_ptr<UserCustomEvent> event(MakeSceneLoadEvent("Title", 0, 5));
    ASSERT_NE(event, nullptr);
    event->SetTimestamp(1);
    // A level number of 0 is written like any other and not left out.
    EXPECT_EQ(Json(*event), "{\"type\":\"custom\",\"ts\":1,\"name\":\"korva.sceneLoad\",\"custom_params\":{\"level_name\":\"Title\","
                            "\"level_num\":0,\"total_levels\":5}}");
}

TEST(AnalyticsCustomEvent, SceneLoadingTime)
{
    // The two integrate times are not set here and still appear as 0.0, so the event writes all of
    // its times whether set or not. Whole values keep their decimal, as in 20.0.
    PerfEvent event;
    event.scene_name = "Title";
    event.background_time = 1.5;
    event.total_time = 20.0;
    event.SetTimestamp(9);
    EngineString out;
    event.ToJson(out, 0, "");
    EXPECT_STREQ(out.c_str(), "{\"type\":\"sceneLoadingTime\",\"ts\":9,\"scene_name\":\"Title\",\"background_time\":1.5,"
                              "\"integrate_time\":0.0,\"ts_integrate_time\":0.0,\"total_time\":20.0}");
}

// The manager in its table entry, the engine's page and a connect client
// that stays before its ready state, so accepted events wait in its list.
class AnalyticsManagerFixture : public ::testing::Test
{
protected:
    AnalyticsManagerFixture()
    {
        // Sending needs a configured endpoint, since without one the client reports its events as
        // disabled.
        KorvaEngine::Connect::CloudEndpoints endpoints;
        EXPECT_TRUE(KorvaEngine::Connect::MakeCloudEndpoints("http://127.0.0.1:9", endpoints));
        KorvaEngine::Connect::SetCloudEndpoints(endpoints);
        m_Manager = NewTestObject<KorvaAnalyticsManager>();
        // The page finds the manager through this table entry, so a manager that is only created
        // would not be seen by it.
        SetGameManagerInTable(KorvaAnalyticsManager::kManagerTableIndex, m_Manager);
    }
    ~AnalyticsManagerFixture() override
    {
        // The entry is cleared before the manager is destroyed, so that no lookup can return a
        // dead object.
        SetGameManagerInTable(KorvaAnalyticsManager::kManagerTableIndex, nullptr);
        DestroySingleObject(m_Manager);
        KorvaEngine::Connect::SetCloudEndpoints(KorvaEngine::Connect::CloudEndpoints());
    }
    // The connect client is shared by the whole process and this fixture does not empty its list.
    // Events of earlier tests may still be in it, so the tests compare against the size they found
    // at their start.
    std::vector<std::string> Pending()
    {
        std::vector<std::string> texts;
        for (const EngineString& text : GetConnectClient()->GetPendingEventTexts())
            texts.push_back(text.c_str());
        return texts;
    }

    // The shell and the clock are members, so they are installed before the constructor's body
    // runs and removed only after the destructor's body has finished.
    AnalyticsTestSupport::TestShell m_Shell;
    AnalyticsTestSupport::TestClock m_Clock;
    KorvaAnalyticsServices& m_Page = GetKorvaAnalyticsServices();
    KorvaAnalyticsManager* m_Manager = nullptr;
};

TEST_F(AnalyticsManagerFixture, ThePageFollowsTheManagerAndCountsTheHandlers)
{
    EXPECT_TRUE(m_Page.IsAnalyticsEnabled());
    EXPECT_EQ(m_Page.GetAnalyticsManager(), m_Manager);
    // The manager starts without a client; GetAnalyticsIfExists only looks, while GetAnalytics,
    // used by the tests below, makes one.
    EXPECT_EQ(m_Manager->GetAnalyticsIfExists(), nullptr);
    // The connect service's first state makes the client.
    GetGlobalCallbacks().connectStateChanged.Invoke(1, 5, 0);
    KorvaAnalytics* client = m_Manager->GetAnalyticsIfExists();
    ASSERT_NE(client, nullptr);
    EXPECT_STREQ(client->GetName(), "analytics");
    EXPECT_EQ(client->GetConnectClient(), GetConnectClient());
    EXPECT_EQ(m_Page.GetAnalyticsClient(*m_Manager), client);
    m_Page.RetainAnalyticsClient(*client);
    // One reference is the manager's and the other was just taken through the page.
    EXPECT_EQ(client->GetReferenceCount(), 2);
    // In spite of its name, this call only drops one reference here: the manager's own keeps the
    // client alive, which the count of 1 shows.
    m_Page.AnalyticsHandlerDestroy(*client);
    EXPECT_EQ(client->GetReferenceCount(), 1);

    // The manager still exists but cannot be found in the table, and that alone makes the page
    // report analytics as off.
    SetGameManagerInTable(KorvaAnalyticsManager::kManagerTableIndex, nullptr);
    EXPECT_FALSE(m_Page.IsAnalyticsEnabled());
    SetGameManagerInTable(KorvaAnalyticsManager::kManagerTableIndex, m_Manager);
}

TEST_F(AnalyticsManagerFixture, TheSwitchTheLimitsAndTheQueue)
{
    KorvaAnalytics& client = *m_Manager->GetAnalytics();
    // This is a reference into the shared connect client, so later checks see the sends' changes.
    // The window and count are cleared because an earlier test may have left its own.
    PersistentValues& values = GetConnectClient()->GetPersistentValues();
    values.custom_event_time = 0;
    values.custom_event_count = 0;
    const size_t before = Pending().size();

    // The switch must be looked at before the hourly check, otherwise a refused event would still
    // use up part of the window.
    client.GetConfig().enabled = false;
    EXPECT_EQ(m_Page.AnalyticsHandlerSendCustomEventName(client, "Level1_complete"), kCustomEventDisabled);
    EXPECT_EQ(values.custom_event_count, 0u) << "the hourly counter is untouched";
    EXPECT_EQ(values.custom_event_time, 0u);
    // With the switch on again, the next refusal can only come from the missing endpoints.
    client.GetConfig().enabled = true;
    // Without a configuration URL the cloud services are off: disabled too.
    KorvaEngine::Connect::SetCloudEndpoints(KorvaEngine::Connect::CloudEndpoints());
    EXPECT_EQ(m_Page.AnalyticsHandlerSendCustomEventName(client, "Level1_complete"), kCustomEventDisabled);
    EXPECT_EQ(Pending().size(), before) << "nothing queued";
    KorvaEngine::Connect::CloudEndpoints endpoints;
    EXPECT_TRUE(KorvaEngine::Connect::MakeCloudEndpoints("http://127.0.0.1:9", endpoints));
    KorvaEngine::Connect::SetCloudEndpoints(endpoints);

    client.GetConfig().events.custom_event.max_event_per_hour = 2;
    // The events take their timestamps from this clock, and with the window's start at 0 the first
    // send opens a new window here.
    m_Clock.wallMs = 1700000000000;
    EXPECT_EQ(m_Page.AnalyticsHandlerSendCustomEventName(client, "Level1_complete"), kCustomEventAccepted);
    ::UserCustomEvent* event = m_Page.CustomEventDataCreate("Level2_fail");
    EXPECT_TRUE(m_Page.CustomEventDataAddString(*event, "a", "xyz"));
    EXPECT_TRUE(m_Page.CustomEventDataAddUInt32(*event, "level", 2));
    // The type does not matter for a repeated name: the bool is refused and the level stays 2 in
    // the queued JSON.
    EXPECT_FALSE(m_Page.CustomEventDataAddBool(*event, "level", true)) << "the first value wins";
    EXPECT_EQ(m_Page.AnalyticsHandlerSendCustomEvent(client, *event), kCustomEventAccepted);
    // Sending does not use up the event, so the same object can be sent again. This is the third
    // event of the window, one over the limit of 2.
    EXPECT_EQ(m_Page.AnalyticsHandlerSendCustomEvent(client, *event), kCustomEventHourlyLimit);
    // 3,600,001 ms after the window's start: a new window.
    m_Clock.wallMs = 1700000000000 + 3600001;
    EXPECT_EQ(m_Page.AnalyticsHandlerSendCustomEvent(client, *event), kCustomEventAccepted);
    EXPECT_EQ(values.custom_event_count, 1u);
    // The event belongs to the caller, who deletes it after the last send. The queue holds
    // finished texts, so the checks below do not depend on the object.
    KORVA_DELETE(event, MemLabel::Default);

    const std::vector<std::string> pending = Pending();
    // Three sends were accepted: the bare name, the event once in the first window, and once more
    // in the second.
    ASSERT_EQ(pending.size(), before + 3);
    EXPECT_EQ(pending[before], "{\"type\":\"custom\",\"ts\":1700000000000,\"name\":\"Level1_complete\"}");
    EXPECT_EQ(pending[before + 1],
              "{\"type\":\"custom\",\"ts\":1700000000000,\"name\":\"Level2_fail\",\"custom_params\":{\"a\":\"xyz\",\"level\":2}}");
    // The text before the timestamp, {"type":"custom", with its comma, is 17 characters long, so
    // the field must follow the type directly.
    EXPECT_EQ(pending[before + 2].find("\"ts\":1700003600001"), 17u) << pending[before + 2];
}

TEST_F(AnalyticsManagerFixture, SceneTimingsAreQueuedWithoutLimitsAndOnlyWhileEnabled)
{
    KorvaAnalytics& client = *m_Manager->GetAnalytics();
    // With a limit of 0 the hourly check would pass no more than the first event of a window, so
    // two queued events show that scene events do not go through it.
    client.GetConfig().events.custom_event.max_event_per_hour = 0;
    const size_t before = Pending().size();
    // The arguments are the background, integrate, second integrate and total times, then the
    // scene's name. The float values are exact in binary, so they print without rounding digits.
    GetSceneLoadTimingCallbacks().Invoke(1.5f, 2.0f, 0.25f, 20.0f, "Title");
    client.SendSceneLoad("Menu", 1, 3);
    client.SendSceneLoad("", 2, 3);
    // From here on both paths, the timing callback and SendSceneLoad, must stop at the switch.
    client.GetConfig().enabled = false;
    GetSceneLoadTimingCallbacks().Invoke(1.0f, 1.0f, 1.0f, 1.0f, "Menu");
    client.SendSceneLoad("Menu", 1, 3);
    const std::vector<std::string> pending = Pending();
    // Five calls were made: the two valid ones before the switch was turned off arrive, while the
    // empty name and the two later calls do not.
    ASSERT_EQ(pending.size(), before + 2) << "an empty name and a disabled client send nothing";
    EXPECT_EQ(pending[before], "{\"type\":\"sceneLoadingTime\",\"ts\":1700000000000,\"scene_name\":\"Title\",\"background_time\":1.5,"
                               "\"integrate_time\":2.0,\"ts_integrate_time\":0.25,\"total_time\":20.0}");
    EXPECT_EQ(pending[before + 1], "{\"type\":\"custom\",\"ts\":1700000000000,\"name\":\"korva.sceneLoad\",\"custom_params\":{"
                                   "\"level_name\":\"Menu\",\"level_num\":1,\"total_levels\":3}}");
}
} // namespace
