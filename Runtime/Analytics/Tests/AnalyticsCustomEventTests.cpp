// Custom events: the size estimate, the first value of a repeated name, the
// item and size limits, the hourly window, and the JSON with parameters in
// insertion order (none without parameters).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Runtime/Analytics/CustomEvents.h"
#include "Runtime/Analytics/PersistentValues.h"

namespace
{
using namespace KorvaEngine::Analytics;
using UserCustomEvent = KorvaEngine::Analytics::UserCustomEvent;
using KorvaEngine::Connect::PersistentValues;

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
    EXPECT_EQ(event.GetSizeEstimate(), 10u);
    EXPECT_FALSE(event.AddInt("a", 1)) << "a repeated name keeps its first value";
    EXPECT_TRUE(event.AddInt64("big", -5));
    EXPECT_TRUE(event.AddUInt32("level", 4294967295u));
    EXPECT_TRUE(event.AddDouble("d", 0.5));
    EXPECT_TRUE(event.AddBool("ok", true));
    EXPECT_EQ(event.GetParamCount(), 6u);
    EXPECT_EQ(event.GetSizeEstimate(), 10u + 3 + 8 + 5 + 4 + 1 + 8 + 2 + 1);
    event.SetTimestamp(1700000000123);
    EXPECT_EQ(Json(event), "{\"type\":\"custom\",\"ts\":1700000000123,\"name\":\"Level1_complete\",\"custom_params\":{\"a\":\"xyz\","
                           "\"bb\":7,\"big\":-5,\"level\":4294967295,\"d\":0.5,\"ok\":true}}");

    UserCustomEvent bare("Level2_fail");
    bare.SetTimestamp(5);
    EXPECT_EQ(Json(bare), "{\"type\":\"custom\",\"ts\":5,\"name\":\"Level2_fail\"}");
}

TEST(AnalyticsCustomEvent, ItemAndSizeLimits)
{
    const CustomEventConfig config;
    PersistentValues values;
    UserCustomEvent event("many");
    for (int i = 0; i < 10; ++i)
        event.AddBool(std::to_string(i).c_str(), true);
    EXPECT_EQ(CheckCustomEventLimits(event, config, values, 1000), kCustomEventAccepted) << "exactly 10 pass";
    event.AddBool("10", true);
    EXPECT_EQ(CheckCustomEventLimits(event, config, values, 1000), kCustomEventTooManyItems);
    EXPECT_EQ(values.custom_event_count, 1u) << "a refused event leaves the hourly counter";

    UserCustomEvent large("large");
    large.AddString("k", EngineString(499, 'x'));
    EXPECT_EQ(CheckCustomEventLimits(large, config, values, 1000), kCustomEventAccepted) << "exactly 500 pass";
    large.AddBool("b", true);
    EXPECT_EQ(CheckCustomEventLimits(large, config, values, 1000), kCustomEventTooLarge);
}

TEST(AnalyticsCustomEvent, HourlyWindow)
{
    CustomEventConfig config;
    config.max_event_per_hour = 2;
    PersistentValues values;
    UserCustomEvent event("e");
    const uint64_t start = 1700000000000;
    EXPECT_EQ(CheckCustomEventLimits(event, config, values, start), kCustomEventAccepted);
    EXPECT_EQ(CheckCustomEventLimits(event, config, values, start + 10), kCustomEventAccepted);
    EXPECT_EQ(CheckCustomEventLimits(event, config, values, start + 20), kCustomEventHourlyLimit);
    EXPECT_EQ(values.custom_event_count, 2u);
    EXPECT_EQ(CheckCustomEventLimits(event, config, values, start + 3600001), kCustomEventAccepted);
    EXPECT_EQ(values.custom_event_count, 1u);
    EXPECT_EQ(values.custom_event_time, start + 3600001);

    // The first event of a window passes even a limit of 0; a clock moved back opens a new window.
    EXPECT_TRUE(CheckHourlyEventLimit(0, values, start + 7200002 + 3600000));
    EXPECT_FALSE(CheckHourlyEventLimit(0, values, start + 7200002 + 3600001));
    EXPECT_TRUE(CheckHourlyEventLimit(0, values, start));
    EXPECT_EQ(values.custom_event_time, start);
}

TEST(AnalyticsCustomEvent, SceneLoad)
{
    EXPECT_EQ(MakeSceneLoadEvent("", 0, 3), nullptr);
    std::unique_ptr<UserCustomEvent> event(MakeSceneLoadEvent("Title", 0, 5));
    ASSERT_NE(event, nullptr);
    event->SetTimestamp(1);
    EXPECT_EQ(Json(*event), "{\"type\":\"custom\",\"ts\":1,\"name\":\"korva.sceneLoad\",\"custom_params\":{\"level_name\":\"Title\","
                            "\"level_num\":0,\"total_levels\":5}}");
}

TEST(AnalyticsCustomEvent, SceneLoadingTime)
{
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
} // namespace
