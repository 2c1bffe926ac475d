// The shell's notifications: remote payloads parsed into records, the local
// notification objects' time zones and calendars through ICU, the date ticks,
// and the payloads the event script hands over.

#include <gtest/gtest.h>

#include <string>

#include "Classes/Korva/Notifications.h"

namespace
{
NSObjectRef Payload(const std::string& dictionaryBody)
{
    const std::string text = "<plist version=\"1.0\"><dict>" + dictionaryBody + "</dict></plist>";
    std::string error;
    NSObjectRef payload = ReadRemoteNotificationPayload(text, error);
    EXPECT_NE(payload, nullptr) << error;
    return payload;
}

TEST(GameCenterNotifications, RemotePayloadsFillTheirRecords)
{
    struct Case
    {
        const char* name;
        const char* body;
        const char* alertBody;
        int32_t hasAction;
        int32_t badge;
        const char* sound;
        std::vector<std::string> userInfoKeys;
    };
    const Case cases[] = {
        {"a string alert sets only the body", "<key>aps</key><dict><key>alert</key><string>Hi</string></dict>", "Hi", 1, 0, "", {}},
        {"no aps and a key x", "<key>x</key><integer>3</integer>", "", 1, 0, "", {"x"}},
        {"an alert dictionary with show-view text",
         "<key>aps</key><dict><key>alert</key><dict><key>body</key><string>B</string><key>show-view</key><string>NO</string></"
         "dict><key>badge</key><string>12</string><key>sound</key><string>ding</string></dict><key>y</key><string>z</string>",
         "B",
         0,
         12,
         "ding",
         {"y"}},
        {"show-view YES and a numeric badge",
         "<key>aps</key><dict><key>alert</key><dict><key>show-view</key><string>YES</string></dict><key>badge</key><integer>4</integer></"
         "dict>",
         "",
         1,
         4,
         "",
         {}},
        {"a badge of another kind counts 0", "<key>aps</key><dict><key>badge</key><array/></dict>", "", 1, 0, "", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NSObjectRef payload = Payload(c.body);
        ASSERT_NE(payload, nullptr);
        const RemoteNotificationData data = ParseRemoteNotificationPayload(*payload);
        EXPECT_STREQ(data.alertBody.c_str(), c.alertBody);
        EXPECT_EQ(data.hasAction, c.hasAction);
        EXPECT_EQ(data.applicationIconBadgeNumber, c.badge);
        EXPECT_STREQ(data.soundName.c_str(), c.sound);
        std::vector<std::string> keys;
        if (data.userInfo != nullptr)
        {
            for (const auto& entry : data.userInfo->entries)
                keys.push_back(entry.first->bytes);
        }
        EXPECT_EQ(keys, c.userInfoKeys);
    }
}

TEST(GameCenterNotifications, PayloadsOverTheLimitOrNotDictionariesAreRefused)
{
    std::string error;
    const std::string big = "<plist><dict><key>x</key><string>" + std::string(kRemotePayloadLimit, 'a') + "</string></dict></plist>";
    EXPECT_EQ(ReadRemoteNotificationPayload(big, error), nullptr);
    EXPECT_NE(error.find("over the limit of 4096"), std::string::npos) << error;
    EXPECT_EQ(ReadRemoteNotificationPayload("<plist><array/></plist>", error), nullptr);
    EXPECT_NE(error.find("no property-list dictionary"), std::string::npos) << error;
    EXPECT_EQ(ReadRemoteNotificationPayload("not a list", error), nullptr);
    // XML holding a zero byte, in a string or a key (found by fuzzing: the
    // library's getters asserted on them), is refused.
    for (const char* at : {"<plist><dict><key>x</key><string>a", "<plist><dict><key>x"})
    {
        const std::string zero = std::string(at) + '\0' + "b</key><string>c</string></dict></plist>";
        EXPECT_EQ(ReadRemoteNotificationPayload(zero, error), nullptr) << at;
    }
}

TEST(GameCenterNotifications, RepeatCalendarsTimeZonesAndTexts)
{
    LocalNotificationHolder empty;
    EXPECT_EQ(LocalNotificationGetRepeatCalendar(empty), CalendarIndexByIdentifier(UIKitCurrentCalendarIdentifier()))
        << "no notification: the current calendar's index";
    EXPECT_EQ(LocalNotificationGetFireDate(empty), 0.0);

    LocalNotificationHolder holder;
    LocalNotificationInitWrapper(holder);
    ASSERT_NE(holder.notification, nullptr);
    EXPECT_EQ(LocalNotificationGetRepeatCalendar(holder), CalendarIndexByIdentifier(UIKitCurrentCalendarIdentifier()));
    LocalNotificationSetRepeatCalendar(holder, 6);
    EXPECT_EQ(LocalNotificationGetRepeatCalendar(holder), 6);
    LocalNotificationSetRepeatCalendar(holder, 11);
    EXPECT_EQ(LocalNotificationGetRepeatCalendar(holder), 6) << "11 is ignored";
    LocalNotificationSetRepeatCalendar(holder, -1);
    EXPECT_EQ(LocalNotificationGetRepeatCalendar(holder), 6);

    const EngineString paris("Europe/Paris");
    LocalNotificationSetTimeZone(holder, &paris);
    ASSERT_TRUE(LocalNotificationGetTimeZone(holder).has_value());
    EXPECT_STREQ(LocalNotificationGetTimeZone(holder)->c_str(), "Europe/Paris");
    const EngineString unknown("Mars/Olympus_Mons");
    LocalNotificationSetTimeZone(holder, &unknown);
    EXPECT_FALSE(LocalNotificationGetTimeZone(holder).has_value()) << "an unknown name clears it";

    const EngineString body("Come back");
    LocalNotificationSetText(holder, &UILocalNotification::alertBody, &body);
    EXPECT_STREQ(LocalNotificationGetText(holder, &UILocalNotification::alertBody)->c_str(), "Come back");
    LocalNotificationSetText(holder, &UILocalNotification::alertBody, nullptr);
    EXPECT_FALSE(LocalNotificationGetText(holder, &UILocalNotification::alertBody).has_value());
    LocalNotificationDestroy(holder);
    EXPECT_EQ(holder.notification, nullptr);
}

TEST(GameCenterNotifications, TheReferenceDateIsItsTicksBothWays)
{
    EXPECT_EQ(ManagedTicksFromReferenceSeconds(0.0), 631139040000000000);
    EXPECT_EQ(ReferenceSecondsFromManagedTicks(631139040000000000), 0.0);
    EXPECT_EQ(ManagedTicksFromReferenceSeconds(1.5), 631139040015000000);
    EXPECT_EQ(ReferenceSecondsFromManagedTicks(ManagedTicksFromReferenceSeconds(-86400.0)), -86400.0);
}

TEST(GameCenterNotifications, TheControllersRecordingKeepsCopiesInOrder)
{
    ClearReceivedNotifications();
    UILocalNotification local;
    local.alertBody = "one";
    KorvaRecordLocalNotification(local);
    local.alertBody = "two";
    KorvaRecordLocalNotification(local);
    NSObjectRef payload = Payload("<key>aps</key><dict><key>alert</key><string>push</string></dict>");
    ASSERT_NE(payload, nullptr);
    KorvaRecordRemoteNotification(*payload);
    ASSERT_EQ(GetReceivedLocalNotifications().size(), 2u);
    EXPECT_EQ(*GetReceivedLocalNotifications()[0].alertBody, "one");
    ASSERT_EQ(GetReceivedRemoteNotifications().size(), 1u);
    EXPECT_STREQ(GetReceivedRemoteNotifications()[0].alertBody.c_str(), "push");
    ClearReceivedNotifications();
}
} // namespace
