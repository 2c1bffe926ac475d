// The shell's notifications: remote payloads parsed into records, the local
// notification objects' time zones and calendars through ICU, the date ticks,
// the payloads the event script hands over, and the value conversions to and
// from managed objects on the EngineScripts program's core library.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Classes/Korva/GameCenterShellServices.h"
#include "Classes/Korva/Notifications.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"
#include "tools/TestSupport/ScopedTimeZone.h"

namespace
{
// Wraps the body in a property-list dictionary and reads it with the shell's own reader, so the
// tests also pass through its limit and syntax checks. A refused text is reported here with the
// reader's error, but null is still returned, so callers assert on the result before they
// dereference it.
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
    // In the third case the alert is a dictionary: show-view "NO" turns hasAction from its usual 1
    // to 0, the badge text "12" is read as the number 12, and only "y", which stands beside aps,
    // becomes user information. The aps entry itself is not expected among the user keys.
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
        // A payload with nothing beside aps may leave userInfo null. The check makes that compare
        // equal to an empty key list, so these cases don't tell null from empty.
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
    // The value alone is as long as the limit, so the tags around it push the whole text over. The
    // limit applies to the raw text, markup included.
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
        // The zero is appended as a char, so it becomes part of the string and the text after it
        // is kept. Inside the C literals it would end the text at that point and the reader would
        // never see it.
        const std::string zero = std::string(at) + '\0' + "b</key><string>c</string></dict></plist>";
        EXPECT_EQ(ReadRemoteNotificationPayload(zero, error), nullptr) << at;
    }
    // Keys and strings that are not UTF-8 are refused (found by fuzzing: two
    // such keys became one managed key, which the table's Add refused); a
    // repeated key keeps its later value, as the platform's dictionaries do.
    EXPECT_EQ(ReadRemoteNotificationPayload("<plist><dict><key>fl\x9f</key><true/></dict></plist>", error), nullptr);
    // \xc3 opens a two-byte sequence but is followed by '<', so the string is cut short. The key
    // above has the opposite defect, \x9f being a continuation byte with nothing before it.
    EXPECT_EQ(ReadRemoteNotificationPayload("<plist><dict><key>x</key><string>fl\xc3</string></dict></plist>", error), nullptr);
    const NSObjectRef repeated = ReadRemoteNotificationPayload(
        "<plist><dict><key>x</key><integer>1</integer><key>x</key><integer>2</integer></dict></plist>", error);
    ASSERT_NE(repeated, nullptr) << error;
    // Asserted rather than expected, because the next line indexes the first entry. One entry with
    // the value 2 shows that the repeat replaced the first pair and did not add another.
    ASSERT_EQ(repeated->entries.size(), 1u);
    EXPECT_EQ(repeated->entries[0].second->integer, 2);
}

TEST(GameCenterNotifications, RepeatCalendarsTimeZonesAndTexts)
{
    // A holder with no notification behind it can still be read: the calendar falls back to the
    // current one and the fire date reads as 0.
    LocalNotificationHolder empty;
    EXPECT_EQ(LocalNotificationGetRepeatCalendar(empty), CalendarIndexByIdentifier(UIKitCurrentCalendarIdentifier()))
        << "no notification: the current calendar's index";
    EXPECT_EQ(LocalNotificationGetFireDate(empty), 0.0);

    LocalNotificationHolder holder;
    // Creates the notification that the setters below write to. Its repeat calendar is not set
    // yet, so the getter still answers with the current calendar's index.
    LocalNotificationInitWrapper(holder);
    ASSERT_NE(holder.notification, nullptr);
    EXPECT_EQ(LocalNotificationGetRepeatCalendar(holder), CalendarIndexByIdentifier(UIKitCurrentCalendarIdentifier()));
    LocalNotificationSetRepeatCalendar(holder, 6);
    EXPECT_EQ(LocalNotificationGetRepeatCalendar(holder), 6);
    // Both ends of the range are tried, 11 above and -1 below. A refused index neither clears the
    // stored 6 nor is clamped to a neighbour.
    LocalNotificationSetRepeatCalendar(holder, 11);
    EXPECT_EQ(LocalNotificationGetRepeatCalendar(holder), 6) << "11 is ignored";
    LocalNotificationSetRepeatCalendar(holder, -1);
    EXPECT_EQ(LocalNotificationGetRepeatCalendar(holder), 6);

    const EngineString paris("Europe/Paris");
    LocalNotificationSetTimeZone(holder, &paris);
    ASSERT_TRUE(LocalNotificationGetTimeZone(holder).has_value());
    EXPECT_STREQ(LocalNotificationGetTimeZone(holder)->c_str(), "Europe/Paris");
    // Unlike a refused calendar index, which keeps the old value, an unknown zone name drops the
    // stored one: Paris is gone afterwards and the getter has no value.
    const EngineString unknown("Mars/Olympus_Mons");
    LocalNotificationSetTimeZone(holder, &unknown);
    EXPECT_FALSE(LocalNotificationGetTimeZone(holder).has_value()) << "an unknown name clears it";

    const EngineString body("Come back");
    // The member pointer picks the text field, so one getter and setter pair can serve several of
    // them. A null text leaves the field without a value, which the getter reports differently
    // from an empty string.
    LocalNotificationSetText(holder, &UILocalNotification::alertBody, &body);
    EXPECT_STREQ(LocalNotificationGetText(holder, &UILocalNotification::alertBody)->c_str(), "Come back");
    LocalNotificationSetText(holder, &UILocalNotification::alertBody, nullptr);
    EXPECT_FALSE(LocalNotificationGetText(holder, &UILocalNotification::alertBody).has_value());
    // Destroying also nulls the holder's pointer, which returns it to the state of the empty
    // holder at the top of the test.
    LocalNotificationDestroy(holder);
    EXPECT_EQ(holder.notification, nullptr);
}

TEST(GameCenterNotifications, TheReferenceDateIsItsTicksBothWays)
{
    // Managed ticks are 100 ns steps counted from the start of year 1, and the platform's
    // reference date is 1 January 2001. That is 730485 days of 864000000000 ticks, or
    // 631139040000000000.
    EXPECT_EQ(ManagedTicksFromReferenceSeconds(0.0), 631139040000000000);
    EXPECT_EQ(ReferenceSecondsFromManagedTicks(631139040000000000), 0.0);
    // One second is 10000000 ticks, so 1.5 seconds add 15000000. The next check goes one day
    // before the reference date, where the seconds are negative and have to survive both
    // directions.
    EXPECT_EQ(ManagedTicksFromReferenceSeconds(1.5), 631139040015000000);
    EXPECT_EQ(ReferenceSecondsFromManagedTicks(ManagedTicksFromReferenceSeconds(-86400.0)), -86400.0);
}

TEST(GameCenterNotifications, TheControllersRecordingKeepsCopiesInOrder)
{
    // The received lists are shared by the whole process. They are cleared first so the counts
    // below start at zero, and again at the end so nothing stays for other tests.
    ClearReceivedNotifications();
    UILocalNotification local;
    // One object is recorded twice with its body changed in between. Had the recording kept a
    // reference, the first entry would read "two" as well.
    local.alertBody = "one";
    KorvaRecordLocalNotification(local);
    local.alertBody = "two";
    KorvaRecordLocalNotification(local);
    NSObjectRef payload = Payload("<key>aps</key><dict><key>alert</key><string>push</string></dict>");
    ASSERT_NE(payload, nullptr);
    // The remote payload is parsed while it is recorded, so the list holds finished records with
    // their alertBody and not property lists.
    KorvaRecordRemoteNotification(*payload);
    ASSERT_EQ(GetReceivedLocalNotifications().size(), 2u);
    EXPECT_EQ(*GetReceivedLocalNotifications()[0].alertBody, "one");
    ASSERT_EQ(GetReceivedRemoteNotifications().size(), 1u);
    EXPECT_STREQ(GetReceivedRemoteNotifications()[0].alertBody.c_str(), "push");
    ClearReceivedNotifications();
}
// ---- Conversions -------------------------------------------------------------------------

using behaviour_testing::RaisedBy;
using NS = NSValueObject;

const CoreLibraryClasses& Core()
{
    return GetScriptingManager()->GetCoreLibraryClasses();
}

// hasArgument separates a call with no argument from a call whose one argument is null, which is
// how set_userInfo is cleared further down. An exception counts as a test failure here, so calls
// that are expected to raise must not go through this helper.
ScriptingObjectPtr Call(ScriptingObjectPtr target, const char* method, ScriptingObjectPtr argument = nullptr, bool hasArgument = false)
{
    ScriptingInvocation call(target, method);
    if (hasArgument)
        call.AddObject(argument);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = call.Invoke(&exception);
    EXPECT_EQ(exception, nullptr) << method;
    return result;
}

// Allocation and construction are separate steps: the constructor is looked up by name with 0
// parameters and invoked on the new object. A list or table needs it to have run before Add is
// called.
ScriptingObjectPtr NewManaged(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = scripting_object_new(klass);
    ScriptingInvocation construct(object, scripting_class_get_method_from_name(klass, ".ctor", 0));
    ScriptingExceptionPtr exception = nullptr;
    construct.Invoke(&exception);
    EXPECT_EQ(exception, nullptr);
    return object;
}

// The cast turns the string handle into a plain object handle so that strings can stand in the
// same lists as boxed values. Describe casts back before it reads the text.
ScriptingObjectPtr ManagedString(const char* text)
{
    return reinterpret_cast<ScriptingObjectPtr>(behaviour_testing::ManagedText(text));
}

// Boxing copies the class's value size from the address it is given, so T has to match the class
// in width. A managed Boolean is one byte, which is why it is boxed from uint8_t.
template <class T> ScriptingObjectPtr Boxed(ScriptingClassPtr klass, T value)
{
    return scripting_value_box(klass, &value);
}

// Items are added through the managed Add method, so a null item becomes a real null element. The
// case with a null in the list depends on that.
ScriptingObjectPtr List(const std::vector<ScriptingObjectPtr>& items)
{
    ScriptingObjectPtr list = NewManaged(Core().arrayList);
    for (ScriptingObjectPtr item : items)
        Call(list, "Add", item, true);
    return list;
}

// Add takes two arguments here, which Call can't pass, so the invocation is built by hand. A
// managed Hashtable raises on a null or repeated key, and that would show up as a failure of the
// test's own set-up.
ScriptingObjectPtr Table(const std::vector<std::pair<ScriptingObjectPtr, ScriptingObjectPtr>>& entries)
{
    ScriptingObjectPtr table = NewManaged(Core().hashtable);
    for (const auto& [key, value] : entries)
    {
        ScriptingInvocation add(table, "Add");
        add.AddObject(key);
        add.AddObject(value);
        ScriptingExceptionPtr exception = nullptr;
        add.Invoke(&exception);
        EXPECT_EQ(exception, nullptr);
    }
    return table;
}

// Nothing checks that T fits the boxed class. Describe compares the class first and only then
// picks T, and other callers must know the type of the result.
template <class T> T Unbox(ScriptingObjectPtr boxed)
{
    return *static_cast<const T*>(scripting_object_unbox(boxed));
}

// A managed value as text: its class and value, tables by sorted key.
std::string Describe(ScriptingObjectPtr value)
{
    if (value == nullptr)
        return "null";
    const CoreLibraryClasses& core = Core();
    // Classes are compared for identity, so a derived class would not match its base. Naming the
    // class in the text is what lets the cases tell Int32 3 from Int64 3.
    const ScriptingClassPtr klass = scripting_object_get_class(value);
    if (klass == core.string)
        return "String " + behaviour_testing::TextOf(reinterpret_cast<ScriptingStringPtr>(value));
    if (klass == core.boolean)
        return "Boolean " + std::to_string(Unbox<uint8_t>(value));
    if (klass == core.byte)
        return "Byte " + std::to_string(Unbox<uint8_t>(value));
    if (klass == core.int32)
        return "Int32 " + std::to_string(Unbox<int32_t>(value));
    if (klass == core.int64)
        return "Int64 " + std::to_string(Unbox<int64_t>(value));
    if (klass == core.single)
        return "Single " + std::to_string(Unbox<float>(value));
    if (klass == core.doubleClass)
        return "Double " + std::to_string(Unbox<double>(value));
    // Reads the value as one 64-bit number, which the expected texts give as ticks.
    if (klass == core.dateTime)
        return "DateTime " + std::to_string(Unbox<int64_t>(value));
    if (klass == core.arrayList)
    {
        std::string text = "ArrayList[";
        const int32_t count = Unbox<int32_t>(Call(value, "get_Count"));
        for (int32_t i = 0; i < count; ++i)
        {
            ScriptingInvocation item(value, "get_Item");
            item.AddInt(i);
            ScriptingExceptionPtr exception = nullptr;
            text += (i > 0 ? ", " : "") + Describe(item.Invoke(&exception));
        }
        return text + "]";
    }
    if (klass == core.hashtable)
    {
        std::vector<std::string> entries;
        ScriptingObjectPtr enumerator = Call(value, "GetEnumerator");
        // The enumerator starts before the first entry, so MoveNext has to come before get_Key.
        // Keys are read as strings without a check, so a table passed here must have string keys
        // only.
        while (Unbox<uint8_t>(Call(enumerator, "MoveNext")) != 0)
            entries.push_back(behaviour_testing::TextOf(reinterpret_cast<ScriptingStringPtr>(Call(enumerator, "get_Key"))) + ": " +
                              Describe(Call(enumerator, "get_Value")));
        // A hashtable promises no enumeration order. Sorting the finished entries gives a fixed
        // text, for example "n: Int32 3" before "name: String x".
        std::sort(entries.begin(), entries.end());
        std::string text = "Hashtable{";
        for (size_t i = 0; i < entries.size(); ++i)
            text += (i > 0 ? ", " : "") + entries[i];
        return text + "}";
    }
    return std::string("other ") + scripting_class_get_name(klass);
}

// A value object as text, dictionaries in their order.
std::string Describe(const NSObjectRef& value)
{
    if (value == nullptr)
        return "nil";
    switch (value->kind)
    {
    case NS::Kind::String:
        return "string " + value->bytes;
    case NS::Kind::Number:
        // The encoding is part of the text, so an int and a long of equal value differ. Only "f"
        // and "d" keep their value in real; other encodings are printed from integer.
        return "number " + value->encoding + " " +
               (value->encoding == "f" || value->encoding == "d" ? std::to_string(value->real) : std::to_string(value->integer));
    case NS::Kind::Date:
        return "date " + std::to_string(value->seconds);
    case NS::Kind::Data:
    {
        std::string text = "data";
        // The cast to uint8_t matters where char is signed: without it the byte 200 would print as
        // -56.
        for (const char byte : value->bytes)
            text += " " + std::to_string(static_cast<uint8_t>(byte));
        return text;
    }
    case NS::Kind::Array:
    {
        std::string text = "array[";
        for (size_t i = 0; i < value->elements.size(); ++i)
            text += (i > 0 ? ", " : "") + Describe(value->elements[i]);
        return text + "]";
    }
    case NS::Kind::Dictionary:
    {
        std::string text = "dict{";
        // Entries are not sorted here, unlike in the managed version. The managed tables turned
        // into dictionaries and compared this way have at most one entry, so hashtable order can't
        // change the text.
        for (size_t i = 0; i < value->entries.size(); ++i)
            text += (i > 0 ? ", " : "") + Describe(value->entries[i].first) + ": " + Describe(value->entries[i].second);
        return text + "}";
    }
    }
    return "?";
}

TEST(GameCenterNotifications, PlatformValuesBecomeManagedObjectsOfTheirKind)
{
    struct Case
    {
        const char* name;
        NSObjectRef value;
        const char* managed;
    };
    // The encoding character picks the managed class. The long is 2^32 + 5, which would come out
    // as 5 if it passed through 32 bits. The date 1.00000005 s is 10000000.5 ticks past the
    // reference, and the half tick is dropped, giving 631139040010000000.
    const Case cases[] = {
        {"a string", NS::String("h\xC3\xA9"), "Hashtable{k: String h\xC3\xA9}"},
        {"c: a boolean", NS::Boolean(true), "Hashtable{k: Boolean 1}"},
        {"d: a double", NS::Real(2.5), "Hashtable{k: Double 2.500000}"},
        {"f: a single", NS::Real(1.5, "f"), "Hashtable{k: Single 1.500000}"},
        {"i: an int", NS::Integer(-7, "i"), "Hashtable{k: Int32 -7}"},
        {"q: a long", NS::Integer((int64_t(1) << 32) + 5, "q"), "Hashtable{k: Int64 4294967301}"},
        {"s: left out", NS::Integer(3, "s"), "Hashtable{}"},
        {"a two-character encoding: left out", NS::Integer(3, "qq"), "Hashtable{}"},
        {"the reference date", NS::Date(0.0), "Hashtable{k: DateTime 631139040000000000}"},
        {"a date truncated to its ticks", NS::Date(1.00000005), "Hashtable{k: DateTime 631139040010000000}"},
        {"data: one byte each", NS::Data(std::string("\x01\xFF", 2)), "Hashtable{k: ArrayList[Byte 1, Byte 255]}"},
        {"empty data", NS::Data(""), "Hashtable{k: ArrayList[]}"},
        {"an array skips what converts to null", NS::Array({NS::String("a"), NS::Integer(1, "s"), NS::Integer(2, "i")}),
         "Hashtable{k: ArrayList[String a, Int32 2]}"},
        {"a nested dictionary", NS::Dictionary({{NS::String("n"), NS::Boolean(false)}}), "Hashtable{k: Hashtable{n: Boolean 0}}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each value is placed under the key "k", so one that has no managed form shows as a
        // missing entry, "Hashtable{}", and not as a null value.
        const NSObjectRef dictionary = NS::Dictionary({{NS::String("k"), c.value}});
        EXPECT_EQ(Describe(NSDictionaryToManagedHashtable(dictionary.get())), c.managed);
    }
    EXPECT_EQ(Describe(NSDictionaryToManagedHashtable(nullptr)), "Hashtable{}") << "nil reads as an empty table";
    EXPECT_EQ(Describe(NSObjectToManaged(NS::Array({}).get())), "ArrayList[]");
    EXPECT_EQ(KorvaStringFromNSString(NS::String("h\xC3\xA9").get()), "h\xC3\xA9");
    EXPECT_EQ(KorvaStringFromNSString(nullptr), "");
}

TEST(GameCenterNotifications, ManagedValuesBecomePlatformObjectsOfTheirKind)
{
    // A managed date is taken as local time when it is converted, so the zone is fixed before the
    // cases run. In UTC the reference ticks come out as exactly 0 seconds.
    const ScopedTimeZone utc("UTC0");
    const CoreLibraryClasses& core = Core();
    struct Case
    {
        const char* name;
        ScriptingObjectPtr value;
        const char* platform;
    };
    // A list of bytes becomes data, but an empty list has no element to show its type and becomes
    // an array. Empty data therefore doesn't survive a round trip: it becomes an empty ArrayList,
    // and that becomes an empty array.
    const Case cases[] = {
        {"a string", ManagedString("h\xC3\xA9"), "string h\xC3\xA9"},
        {"an int", Boxed<int32_t>(core.int32, -7), "number i -7"},
        {"a long", Boxed<int64_t>(core.int64, (int64_t(1) << 32) + 5), "number q 4294967301"},
        {"a single", Boxed<float>(core.single, 1.5f), "number f 1.500000"},
        {"a double", Boxed<double>(core.doubleClass, 2.5), "number d 2.500000"},
        {"a boolean", Boxed<uint8_t>(core.boolean, 1), "number c 1"},
        {"the reference date in universal time", Boxed<int64_t>(core.dateTime, 631139040000000000), "date 0.000000"},
        {"a byte list: data", List({Boxed<uint8_t>(core.byte, 1), Boxed<uint8_t>(core.byte, 200)}), "data 1 200"},
        {"an empty byte list: an empty array", List({}), "array[]"},
        {"a list skips nulls", List({Boxed<int32_t>(core.int32, 1), nullptr, ManagedString("a")}), "array[number i 1, string a]"},
        {"a table", Table({{ManagedString("a"), Boxed<int32_t>(core.int32, 1)}}), "dict{string a: number i 1}"},
        {"a table's null value is left out", Table({{ManagedString("a"), nullptr}}), "dict{}"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Describe(ManagedToNSObject(c.value)), c.platform);
    }
    {
        // A value taken as local time moves by the zone's offset from universal time.
        const ScopedTimeZone eastern("EST5");
        // EST5 is five hours behind universal time, so local midnight is 05:00 there: 5 * 3600 =
        // 18000 seconds after the reference date.
        EXPECT_EQ(Describe(ManagedToNSObject(Boxed<int64_t>(core.dateTime, 631139040000000000))), "date 18000.000000");
    }
}

TEST(GameCenterNotifications, UnsupportedKeysAndValuesRaiseIntoManagedCode)
{
    const CoreLibraryClasses& core = Core();
    // The valid pair comes first, so the conversion has already handled one entry when it meets
    // the number key. The second dictionary hides such a key inside an array, which shows that an
    // error deep in the nesting reaches the caller.
    const NSObjectRef numberKey = NS::Dictionary({{NS::String("a"), NS::String("b")}, {NS::Integer(1), NS::String("c")}});
    const NSObjectRef deepNumberKey =
        NS::Dictionary({{NS::String("a"), NS::Array({NS::Dictionary({{NS::Real(1.0), NS::Boolean(true)}})})}});
    struct Case
    {
        const char* name;
        // The conversions are stored as functions because they must run inside RaisedBy, which
        // returns the class and message of what they raise. They capture by reference, so the
        // dictionaries above have to outlive the loop.
        std::function<void()> convert;
    };
    const Case cases[] = {
        {"a platform number key", [&] { NSDictionaryToManagedHashtable(numberKey.get()); }},
        {"a platform number key deep in an array", [&] { NSDictionaryToManagedHashtable(deepNumberKey.get()); }},
        {"a managed number key",
         [&] {
             ManagedToNSObject(Table({{Boxed<int32_t>(core.int32, 1), ManagedString("x")}}));
         }},
        {"a byte, then a non-byte",
         [&] {
             // After a leading byte, the Int32 raises and does not turn the list into an array. A
             // list that starts with an Int32 may mix types, as the case with skipped nulls shows.
             ManagedToNSObject(List({Boxed<uint8_t>(core.byte, 1), Boxed<int32_t>(core.int32, 2)}));
         }},
        {"a short", [&] { ManagedToNSObject(Boxed<int16_t>(core.int16, 3)); }},
        {"a short in a table",
         [&] {
             ManagedToNSObject(Table({{ManagedString("s"), Boxed<int16_t>(core.int16, 3)}}));
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const behaviour_testing::RaisedException raised = RaisedBy(c.convert);
        // Bad keys and bad values, in both directions, give the same exception class and the same
        // text, so managed code can't tell the cases apart by them.
        EXPECT_EQ(raised.className, "KorvaException");
        EXPECT_EQ(raised.message, "Invalid key/value type.");
    }
}

TEST(GameCenterNotifications, UserInformationRoundTripsThroughTheInternalCalls)
{
    const CoreLibraryClasses& core = Core();
    // The services pointer is process-wide. It is installed before the first managed notification
    // is made and taken out again on the last line of the test.
    SetShellDeviceServices(&GetGameCenterShellServices());
    ScriptingClassPtr localClass =
        behaviour_testing::Manager().GetScriptingClass("KorvaEngine.dll", "KorvaEngine.iOS", "LocalNotification");
    ASSERT_NE(localClass, nullptr);
    ScriptingObjectPtr local = NewManaged(localClass);
    // A notification with no user information gives an empty table and not null, so managed code
    // can index the result directly.
    EXPECT_EQ(Describe(Call(local, "get_userInfo")), "Hashtable{}");

    // The values go to platform objects and back. The byte list is the telling one: it is stored
    // as data and returns as an ArrayList of Byte. The Int64 inside the nested table must not
    // shrink to Int32.
    ScriptingObjectPtr info = Table({{ManagedString("name"), ManagedString("x")},
                                     {ManagedString("n"), Boxed<int32_t>(core.int32, 3)},
                                     {ManagedString("bytes"), List({Boxed<uint8_t>(core.byte, 9)})},
                                     {ManagedString("deep"), Table({{ManagedString("when"), Boxed<int64_t>(core.int64, 5)}})}});
    Call(local, "set_userInfo", info, true);
    const std::string stored = "Hashtable{bytes: ArrayList[Byte 9], deep: Hashtable{when: Int64 5}, n: Int32 3, name: String x}";
    EXPECT_EQ(Describe(Call(local, "get_userInfo")), stored);

    // A refused dictionary raises into the caller and leaves the stored one whole.
    ScriptingObjectPtr bad = Table({{ManagedString("ok"), ManagedString("y")}, {Boxed<int32_t>(core.int32, 1), ManagedString("z")}});
    // Built by hand because Call would count the expected exception as a failure. Logging is
    // switched off so that the exception doesn't appear as an error in the output.
    ScriptingInvocation set(local, "set_userInfo");
    set.AddObject(bad);
    set.SetLogException(false);
    ScriptingExceptionPtr exception = nullptr;
    set.Invoke(&exception);
    ASSERT_NE(exception, nullptr);
    // The refused table also held a valid pair, "ok". The old text coming back unchanged shows
    // that the stored dictionary is replaced only once the whole conversion has succeeded.
    EXPECT_EQ(Describe(Call(local, "get_userInfo")), stored);
    Call(local, "set_userInfo", nullptr, true);
    EXPECT_EQ(Describe(Call(local, "get_userInfo")), "Hashtable{}") << "null clears it";

    ScriptingClassPtr remoteClass =
        behaviour_testing::Manager().GetScriptingClass("KorvaEngine.dll", "KorvaEngine.iOS", "RemoteNotification");
    ASSERT_NE(remoteClass, nullptr);
    ScriptingObjectPtr remote = scripting_object_new(remoteClass);
    // The managed object refers to this local record and doesn't hold a copy: record.data is
    // filled further down, and get_userInfo then returns the new values with no second
    // StoreRecord.
    ShellRemoteNotification record;
    korva::bindings::StoreRecord(remote, &record);
    EXPECT_EQ(Describe(Call(remote, "get_userInfo")), "Hashtable{}") << "no user information: an empty table";
    // The badge belongs to aps and stays out of the user information. A plain integer arrives as
    // Int64, and the date is the reference date itself, so its ticks are the same
    // 631139040000000000 as above.
    NSObjectRef payload = Payload("<key>aps</key><dict><key>badge</key><integer>2</integer></dict><key>x</key><integer>4</integer>"
                                  "<key>when</key><date>2001-01-01T00:00:00Z</date>");
    ASSERT_NE(payload, nullptr);
    record.data = ParseRemoteNotificationPayload(*payload);
    EXPECT_EQ(Describe(Call(remote, "get_userInfo")), "Hashtable{when: DateTime 631139040000000000, x: Int64 4}");
    // The managed object can live on until it is collected, while the record dies with this
    // function, so the pointer is removed first.
    korva::bindings::StoreRecord(remote, nullptr);
    SetShellDeviceServices(nullptr);
}
} // namespace
