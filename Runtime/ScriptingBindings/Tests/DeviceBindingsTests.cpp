// The internal-call bodies of Game Center, the notifications, the analytics
// classes, the on-screen keyboard and the unhandled-exception handler, called
// through the generated stubs the way converted code calls them, against fakes
// of the shell and the analytics service.

#include <gtest/gtest.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "InternalCallBodies.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"
#include "Runtime/Services/Analytics.h"
#include "Runtime/Services/Shell.h"
#include "libtarvic/include/vm/InternalCalls.h"
#include "tarvic-program.h"
#include "tools/TestSupport/ServiceFakes/PrintingAnalyticsServices.h"

namespace
{
using Raised = behaviour_testing::RaisedException;
using behaviour_testing::RaisedBy;

// The scripting layer and the generated stubs name the same managed object by different types, so
// the casts in these helpers change the type only. The text goes in as UTF-8 bytes: "caf\xc3\xa9"
// is four characters in five bytes, and the tests expect the same five bytes back.
System_String* Managed(const char* text)
{
    return reinterpret_cast<System_String*>(scripting_string_new_wrapper(text));
}

// "<null>" tells a null managed string from an empty one.
std::string Utf8(System_String* text)
{
    // c_str() points into a temporary EngineString. That is enough here, because the temporary
    // lives until the end of the return statement, by which time the std::string result has copied
    // the characters. Keeping the pointer in a local first would leave it dangling.
    return text == nullptr ? "<null>" : ScriptingStringToEngineString(reinterpret_cast<ScriptingStringPtr>(text)).c_str();
}

std::string Text(const EngineString* text)
{
    return text == nullptr ? "<none>" : text->c_str();
}

// A new managed object of the engine assembly's class, its record field zero.
template <class Layout> Layout* NewManaged(const char* namespaze, const char* name)
{
    // The class is looked up by name while Layout is chosen by the caller, and nothing ties the
    // two together. Each call must pair the generated struct with the name of the same class, or
    // the record field would be read at the wrong place.
    ScriptingClassPtr klass = behaviour_testing::Manager().GetScriptingClass("KorvaEngine.dll", namespaze, name);
    // gtest's ASSERT_ macros contain a bare return and so cannot be used in a function that gives
    // back a value. The class name is streamed in because the failure would otherwise show only a
    // null pointer.
    EXPECT_NE(nullptr, klass) << namespaze << "." << name;
    return reinterpret_cast<Layout*>(scripting_object_new(klass));
}

// Builds a managed System.String[] in the order of the vector. {"G:1", "G:2"} gives an array of
// length 2, which the fake journals as "LoadUsers 2".
TarvicArray* StringArray(const std::vector<const char*>& texts)
{
    ScriptingClassPtr stringClass = scripting_class_from_name(scripting_get_corlib(), "System", "String");
    // The elements are references, so the element size is that of an object pointer and not of a
    // string's characters.
    ScriptingArrayPtr array = scripting_array_new(stringClass, sizeof(ScriptingObjectPtr), static_cast<int32_t>(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i)
        SetScriptingArrayObjectElement(array, static_cast<int32_t>(i), reinterpret_cast<ScriptingObjectPtr>(Managed(texts[i])));
    return array;
}

// The platform objects the fake shell hands out.
struct FakeLocalNotification
{
    // Seconds, kept exactly as the setter received them and not journalled. A test therefore
    // checks the fire date only by reading it back.
    double fireDate = 0.0;
    // A key that is absent means the property is unset, and a key with an empty text means it was
    // set to empty. GetText and SetText rely on this difference.
    std::map<std::string, std::string> texts;
    // Read with operator[], which inserts zero for an unknown key, so a number that was never set
    // reads as 0 and, for "hasAction", as false.
    std::map<std::string, int32_t> numbers;
    // The managed dictionary by reference, with no copy made. The tests compare it by identity.
    ScriptingObjectPtr userInfo = nullptr;
};

// Initialised by position in NotificationsWithoutRecordReadAsEmptyAndAreReleasedOnce, so the order
// of the fields is part of how it is used: alert body, action flag, badge, sound name, user info,
// destroy count. A null text pointer stands for an absent property.
struct FakeRemoteNotification
{
    const char* alertBody = nullptr;
    bool hasAction = false;
    int32_t badge = 0;
    const char* soundName = nullptr;
    ScriptingObjectPtr userInfo = nullptr;
    // A count and not a flag, so that a second destroy of the same notification would show as 2.
    int destroyed = 0;
};

// The shell as tests see it: each request journalled as one line, each
// answer set by the test.
class FakeShellDevice : public ShellDeviceServices
{
public:
    // ---- Keyboard
    void TouchScreenKeyboardCreate(TouchScreenKeyboardRecord& record, const EngineString& text, uint32_t keyboardType, bool autocorrection,
                                   bool multiline, bool secure, bool alert, const EngineString& placeholder) override
    {
        // The four flags are packed into one word in the order autocorrection, multiline, secure,
        // alert. Autocorrection and secure alone give "1010". The placeholder stands in brackets
        // so that an empty one is still visible as "[]".
        Note("KeyboardCreate " + std::string(text.c_str()) + " " + std::to_string(keyboardType) + " " +
             Flags({autocorrection, multiline, secure, alert}) + " [" + placeholder.c_str() + "]");
        // The fake keeps no keyboard text of its own. The record carries it from here to the
        // getter, to TouchScreenKeyboardSetText and to the destroy line.
        record.text = text;
    }
    void TouchScreenKeyboardDestroy(TouchScreenKeyboardRecord& record) override
    {
        // Reads the text out of the record, so the record must still be whole when the shell is
        // told to destroy the keyboard. The test sees this as "KeyboardDestroy typed", with the
        // last text that was set.
        Note("KeyboardDestroy " + std::string(record.text.c_str()));
    }
    EngineString TouchScreenKeyboardGetText(TouchScreenKeyboardRecord& record) override { return record.text; }
    void TouchScreenKeyboardSetText(TouchScreenKeyboardRecord& record, const EngineString& text) override
    {
        Note("KeyboardSetText " + std::string(text.c_str()));
        record.text = text;
    }
    void TouchScreenKeyboardSetHideInput(bool hide) override { Note("KeyboardHideInput " + Flags({hide})); }
    // These three answers ignore the record and come from the flags a test sets. They are not
    // journalled, so Take() shows the commands around them without the queries.
    bool TouchScreenKeyboardGetActive(TouchScreenKeyboardRecord&) override { return keyboardActive; }
    void TouchScreenKeyboardSetActive(TouchScreenKeyboardRecord&, bool active) override { Note("KeyboardSetActive " + Flags({active})); }
    bool TouchScreenKeyboardGetDone(TouchScreenKeyboardRecord&) override { return keyboardDone; }
    bool TouchScreenKeyboardGetWasCanceled(TouchScreenKeyboardRecord&) override { return keyboardCanceled; }

    // ---- Game Center
    void GameCenterAuthenticate() override { Note("Authenticate"); }
    // Hands out the managed wrapper connected to the native image, not a new object each time, so
    // the test can compare it with the wrapper it connected itself. Without an image the answer is
    // null.
    ScriptingObjectPtr GameCenterUserImage() override { return userImage != nullptr ? ScriptingWrapperFor(userImage) : nullptr; }
    bool GameCenterAuthenticated() override { return authenticated; }
    EngineString GameCenterUserName() override { return "Ren\xc3\xa9"; }
    EngineString GameCenterUserID() override { return "G:1234"; }
    bool GameCenterUnderage() override { return underage; }
    void GameCenterLoadFriends(ScriptingObjectPtr callback) override
    {
        // Of the Game Center loads this is the only one that can also complete, and only when
        // completeOnOwnThread is set. The others just remember the callback and leave it uncalled.
        Note("LoadFriends");
        lastCallback = callback;
        if (completeOnOwnThread)
            CompleteOnOwnThread(callback);
    }
    void GameCenterLoadUsers(ScriptingArrayPtr userIDs, ScriptingObjectPtr callback) override
    {
        // Only the length goes into the journal. The array itself is remembered by pointer, so
        // that a test can check that the managed array was passed on and not a copy.
        Note("LoadUsers " + std::to_string(GetScriptingArraySize(userIDs)));
        lastArray = userIDs;
        lastCallback = callback;
    }
    void GameCenterLoadAchievementDescriptions(ScriptingObjectPtr callback) override
    {
        Note("LoadAchievementDescriptions");
        lastCallback = callback;
    }
    void GameCenterLoadAchievements(ScriptingObjectPtr callback) override
    {
        Note("LoadAchievements");
        lastCallback = callback;
    }
    void GameCenterReportProgress(const EngineString& achievementID, ScriptingObjectPtr callback, double progress) override
    {
        // std::to_string prints a double with six decimals, so a progress of 62.5 is journalled as
        // "62.500000". The expected lines in the tests depend on this format.
        Note("ReportProgress " + std::string(achievementID.c_str()) + " " + std::to_string(progress));
        lastCallback = callback;
    }
    void GameCenterReportScore(int64_t score, const EngineString& leaderboardID, ScriptingObjectPtr callback) override
    {
        Note("ReportScore " + std::to_string(score) + " " + leaderboardID.c_str());
        lastCallback = callback;
    }
    void GameCenterLoadScores(const EngineString& leaderboardID, ScriptingObjectPtr callback) override
    {
        Note("LoadScores " + std::string(leaderboardID.c_str()));
        lastCallback = callback;
    }
    void GameCenterShowAchievementsUI() override { Note("ShowAchievementsUI"); }
    void GameCenterShowLeaderboardUI() override { Note("ShowLeaderboardUI"); }
    void GameCenterShowSpecificLeaderboardUI(const EngineString& leaderboardID, int32_t timeScope) override
    {
        Note("ShowSpecificLeaderboardUI " + std::string(leaderboardID.c_str()) + " " + std::to_string(timeScope));
    }
    void GameCenterResetAllAchievements() override { Note("ResetAllAchievements"); }
    void GameCenterShowDefaultAchievementBanner(bool show) override { Note("Banner " + Flags({show})); }
    void GcLeaderboardLoadScores(GcLeaderboardNative& record, ScriptingArrayPtr userIDs, const EngineString& leaderboardID, int32_t from,
                                 int32_t count, int32_t playerScope, int32_t timeScope, ScriptingObjectPtr callback) override
    {
        Note("LeaderboardLoadScores " + std::string(leaderboardID.c_str()) + " " + std::to_string(from) + " " + std::to_string(count) +
             " " + std::to_string(playerScope) + " " + std::to_string(timeScope));
        // The request pointer is expected to be null each time, also on the second load of one
        // leaderboard. The bindings must therefore dispose of the earlier request and start from a
        // zeroed record before they come here.
        EXPECT_EQ(nullptr, record.request) << "a new record is zeroed";
        // Requests are numbered from 1. The size is taken as an argument, before the element is
        // added: with an empty deque it is 0 and the first request holds 1, the next one 2. The
        // address of that number serves as the opaque request pointer.
        record.request =
            reinterpret_cast<ShellLeaderboardRequest*>(&leaderboardRequests.emplace_back(static_cast<int>(leaderboardRequests.size()) + 1));
        lastArray = userIDs;
        lastCallback = callback;
    }
    bool GcLeaderboardLoading(GcLeaderboardNative&) override { return leaderboardLoading; }
    void GcLeaderboardDispose(GcLeaderboardNative& record) override
    {
        // Reads back the number that the load stored behind the request pointer, so the journal
        // tells which request was released and not merely that one was. The request field is left
        // as it is here.
        Note("LeaderboardDispose " + std::to_string(*reinterpret_cast<int*>(record.request)));
    }

    // ---- Local notifications
    void LocalNotificationInitWrapper(LocalNotificationHolder& holder) override
    {
        Note("LocalInit");
        // Each holder that is initialised points at the same fake notification. Two of them alive
        // in one test would share their values.
        holder.notification = reinterpret_cast<ShellLocalNotification*>(&localNotification);
    }
    void LocalNotificationDestroy(LocalNotificationHolder& holder) override
    {
        Note("LocalDestroy");
        // Only the holder lets go. The values stay in localNotification, so they are still there
        // to be inspected, while a later call through this same holder fails the check in Local().
        holder.notification = nullptr;
    }
    double LocalNotificationGetFireDate(LocalNotificationHolder& holder) override { return Local(holder).fireDate; }
    void LocalNotificationSetFireDate(LocalNotificationHolder& holder, double seconds) override { Local(holder).fireDate = seconds; }
// The five text properties differ only in name; each is kept under its key.
#define DEVICE_FAKE_TEXT_PROPERTY(Property, key)                                                                                           \
    ShellText LocalNotificationGet##Property(LocalNotificationHolder& holder) override                                                     \
    {                                                                                                                                      \
        return GetText(holder, key);                                                                                                       \
    }                                                                                                                                      \
    void LocalNotificationSet##Property(LocalNotificationHolder& holder, const EngineString* text) override                                \
    {                                                                                                                                      \
        SetText(holder, key, text);                                                                                                        \
    }
    // Each use pastes its first argument into two overrides: TimeZone makes
    // LocalNotificationGetTimeZone and LocalNotificationSetTimeZone. The second argument is both
    // the map key and the word in the journal line, and must match the property column of the
    // table in LocalNotificationPropertiesGoThroughItsPlatformObject.
    DEVICE_FAKE_TEXT_PROPERTY(TimeZone, "timeZone")
    DEVICE_FAKE_TEXT_PROPERTY(AlertBody, "alertBody")
    DEVICE_FAKE_TEXT_PROPERTY(AlertAction, "alertAction")
    DEVICE_FAKE_TEXT_PROPERTY(AlertLaunchImage, "alertLaunchImage")
    DEVICE_FAKE_TEXT_PROPERTY(SoundName, "soundName")
#undef DEVICE_FAKE_TEXT_PROPERTY
    int32_t LocalNotificationGetRepeatInterval(LocalNotificationHolder& holder) override
    {
        return Local(holder).numbers["repeatInterval"];
    }
    void LocalNotificationSetRepeatInterval(LocalNotificationHolder& holder, int32_t units) override
    {
        SetNumber(holder, "repeatInterval", units);
    }
    int32_t LocalNotificationGetRepeatCalendar(LocalNotificationHolder& holder) override
    {
        return Local(holder).numbers["repeatCalendar"];
    }
    void LocalNotificationSetRepeatCalendar(LocalNotificationHolder& holder, int32_t calendar) override
    {
        SetNumber(holder, "repeatCalendar", calendar);
    }
    bool LocalNotificationGetHasAction(LocalNotificationHolder& holder) override
    {
        return Local(holder).numbers["hasAction"] != 0;
    }
    void LocalNotificationSetHasAction(LocalNotificationHolder& holder, bool hasAction) override
    {
        // The flag shares the map of integers with the other numbers, so it is stored as 1 or 0
        // and journalled the same way.
        SetNumber(holder, "hasAction", hasAction ? 1 : 0);
    }
    int32_t LocalNotificationGetApplicationIconBadgeNumber(LocalNotificationHolder& holder) override
    {
        return Local(holder).numbers["badge"];
    }
    void LocalNotificationSetApplicationIconBadgeNumber(LocalNotificationHolder& holder, int32_t number) override
    {
        SetNumber(holder, "badge", number);
    }
    ScriptingObjectPtr LocalNotificationGetUserInfo(LocalNotificationHolder& holder) override
    {
        return Local(holder).userInfo;
    }
    void LocalNotificationSetUserInfo(LocalNotificationHolder& holder, ScriptingObjectPtr dictionary) override
    {
        // The line leaves the dictionary out, since a managed object has no text to compare here.
        // The test reads the object back through the getter instead.
        Note("LocalSetUserInfo");
        Local(holder).userInfo = dictionary;
    }
    ShellText LocalNotificationGetDefaultSoundName() override
    {
        // Belongs to no notification, so it takes no holder. It is empty until a test sets it, and
        // an empty optional reaches the script as a null string.
        return defaultSoundName;
    }

    // ---- Remote notifications
    void RemoteNotificationDestroy(ShellRemoteNotification& notification) override
    {
        // Counted and not journalled. The fake object is a local variable of the test, so nothing
        // is freed and the count can still be read after the destroy.
        ++Remote(notification).destroyed;
    }
    ShellText RemoteNotificationGetAlertBody(ShellRemoteNotification& notification) override
    {
        return Optional(Remote(notification).alertBody);
    }
    bool RemoteNotificationGetHasAction(ShellRemoteNotification& notification) override
    {
        return Remote(notification).hasAction;
    }
    int32_t RemoteNotificationGetApplicationIconBadgeNumber(ShellRemoteNotification& notification) override
    {
        return Remote(notification).badge;
    }
    ShellText RemoteNotificationGetSoundName(ShellRemoteNotification& notification) override
    {
        return Optional(Remote(notification).soundName);
    }
    ScriptingObjectPtr RemoteNotificationGetUserInfo(ShellRemoteNotification& notification) override
    {
        return Remote(notification).userInfo;
    }

    // Gives the lines journalled since the last call.
    std::vector<std::string> Take()
    {
        // Swapping with an empty vector hands over the lines and leaves the journal empty in one
        // step. Each check then sees just the calls since the previous one, and Lines{} afterwards
        // proves that the shell was not reached.
        std::vector<std::string> lines;
        lines.swap(journal);
        return lines;
    }

    bool keyboardActive = false;
    bool keyboardDone = false;
    bool keyboardCanceled = false;
    bool authenticated = false;
    bool underage = false;
    bool leaderboardLoading = false;
    // Off by default, so GameCenterLoadFriends behaves like the other loads unless a test asks for
    // the threaded completion.
    bool completeOnOwnThread = false;
    // Whether the completing thread found a slot in the attach table.
    bool completionAttached = false;
    ShellText defaultSoundName;
    // Not owned by the fake. The test that sets it also destroys the object.
    Object* userImage = nullptr;
    // The callback of the latest request, kept as a bare pointer for comparing. Calls without a
    // callback do not touch it, so a test must clear it first to tell "none passed" from a value
    // left by an earlier call.
    ScriptingObjectPtr lastCallback = nullptr;
    ScriptingArrayPtr lastArray = nullptr;
    // Stable addresses: the records point at them.
    std::deque<int> leaderboardRequests;
    FakeLocalNotification localNotification;
    std::vector<std::string> journal;

private:
    void Note(const std::string& line)
    {
        journal.push_back(line);
    }

    // One digit for each flag in the order given, so {true, false, true, false} becomes "1010".
    static std::string Flags(std::initializer_list<bool> flags)
    {
        std::string text;
        for (bool flag : flags)
            text += flag ? '1' : '0';
        return text;
    }

    static FakeLocalNotification& Local(LocalNotificationHolder& holder)
    {
        // The bindings have to answer for a notification without a platform object themselves. A
        // call that still arrives here with an empty holder is reported as a failure of the
        // running test.
        EXPECT_NE(nullptr, holder.notification);
        return *reinterpret_cast<FakeLocalNotification*>(holder.notification);
    }

    static FakeRemoteNotification& Remote(ShellRemoteNotification& notification)
    {
        // Undoes the cast made when the test stored the address of its FakeRemoteNotification as
        // the managed object's record. Any other kind of record here would be read with the wrong
        // layout.
        return reinterpret_cast<FakeRemoteNotification&>(notification);
    }

    static ShellText Optional(const char* text)
    {
        return text != nullptr ? ShellText(text) : std::nullopt;
    }

    ShellText GetText(LocalNotificationHolder& holder, const char* property)
    {
        // find() and not operator[], because the latter would insert an empty text on a mere read,
        // and an unset property would from then on read as empty instead of null.
        const auto found = Local(holder).texts.find(property);
        return found != Local(holder).texts.end() ? ShellText(found->second.c_str()) : std::nullopt;
    }

    void SetText(LocalNotificationHolder& holder, const char* property, const EngineString* text)
    {
        Note(std::string("LocalSet ") + property + " " + Text(text));
        if (text != nullptr)
            Local(holder).texts[property] = text->c_str();
        else
            Local(holder).texts.erase(property);
    }

    void SetNumber(LocalNotificationHolder& holder, const char* property, int32_t value)
    {
        Note(std::string("LocalSet ") + property + " " + std::to_string(value));
        Local(holder).numbers[property] = value;
    }

    // Answers on a thread of the shell's own, which attaches before it runs
    // managed code: the callback (a string here) is journalled by the fixture
    // script class. The handle keeps the callback while the thread runs.
    void CompleteOnOwnThread(ScriptingObjectPtr callback)
    {
        // The lambda captures the handle and not the object pointer. The new thread gets the
        // object from the handle once it is attached, so the callback stays reachable even if a
        // collection runs before that.
        const ScriptingGCHandle handle = scripting_gchandle_new(callback);
        std::thread completion(
            [this, handle]
            {
                // Declared before the invocation, so it is destroyed after it when the lambda
                // ends. The attachment thus covers the whole time in which this thread handles
                // managed objects.
                ScopedThreadAttach attach(scripting_domain_get());
                // Stored for the test to check. When attaching fails the lambda leaves at once,
                // without touching a managed object, and the test sees false here and an empty
                // script journal.
                completionAttached = attach.IsAttached();
                if (!completionAttached)
                    return;
                // Calls the fixture script's Journal.Add with the callback as its argument. This
                // works because the callback in this test is a string; a real delegate could not
                // be passed as a journal line.
                ScriptingInvocation journalLine(behaviour_testing::FixtureClass("Fixtures", "Journal"), "Add");
                journalLine.AddObject(scripting_gchandle_get_target(handle));
                // The invocation reports a managed exception through this pointer. A script error
                // on this thread then becomes a failed check with a null comparison.
                ScriptingExceptionPtr exception = nullptr;
                journalLine.Invoke(&exception);
                EXPECT_EQ(nullptr, exception);
            });
        // Joining makes the whole completion synchronous for the caller. It also makes the
        // thread's write to completionAttached visible without a lock, keeps this valid while the
        // lambda runs, and ensures that the handle is freed only after its last use.
        completion.join();
        scripting_gchandle_free(handle);
    }
};

// At namespace scope because the crash hook is a plain function without a context argument. SetUp
// resets it, so each test counts from zero.
int s_DeviceCrashHookCalls = 0;

void RecordDeviceCrash()
{
    ++s_DeviceCrashHookCalls;
}

// Puts the fakes in place for one test at a time. gtest builds a new fixture object for each test,
// so journals, flags and reference counts start fresh. The services are registered by address,
// which is why TearDown unregisters them before the members they point at are destroyed.
class DeviceBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetShellDeviceServices(&m_Shell);
        SetAnalyticsServices(&m_Analytics);
        s_DeviceCrashHookCalls = 0;
        // With the hook set, a forced crash is counted and control comes back to the test.
        // ForceCrashWithoutAHookTraps shows what happens otherwise: the process is killed by a
        // signal.
        SetKorvaForceCrashHook(&RecordDeviceCrash);
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp. Setting null again is harmless for
        // DefaultsStandForADeviceWithoutTheServices, which has already removed both services
        // itself.
        SetKorvaForceCrashHook(nullptr);
        SetAnalyticsServices(nullptr);
        SetShellDeviceServices(nullptr);
    }

    FakeShellDevice m_Shell;
    PrintingAnalyticsServices m_Analytics;
};

using Lines = std::vector<std::string>;

// ---- Registration ------------------------------------------------------------------

TEST_F(DeviceBindingsTest, FullSignatureNamesResolveToTheBodiesRegisteredWithoutParameters)
{
    // The signature carries its parameter list, as in "AddString(System.String,System.String)".
    // The table includes method names that occur in two classes, Internal_LoadScores and
    // get_alertBody, so a lookup that went by the method name alone would give the wrong body for
    // one of each pair.
    struct Case
    {
        const char* signature;
        TarvicMethodPointer body;
    };
    const Case cases[] = {
        {"KorvaEngine.Analytics.CustomEventData::AddString(System.String,System.String)",
         reinterpret_cast<TarvicMethodPointer>(&korva::icalls::KorvaEngine::Analytics::CustomEventData::AddString)},
        {"KorvaEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper(KorvaEngine.TouchScreenKeyboard_"
         "InternalConstructorHelperArguments&,"
         "System.String,System.String)",
         reinterpret_cast<TarvicMethodPointer>(
             &korva::icalls::KorvaEngine::TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper)},
        {"KorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores(System.String,System.Int32,System.Int32,System.String[]"
         ",System.Int32,"
         "System.Int32,System.Object)",
         reinterpret_cast<TarvicMethodPointer>(
             &korva::icalls::KorvaEngine::SocialPlatforms::GameCenter::GcLeaderboard::Internal_LoadScores)},
        {"KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadScores(System.String,System.Object)",
         reinterpret_cast<TarvicMethodPointer>(
             &korva::icalls::KorvaEngine::SocialPlatforms::GameCenter::GameCenterPlatform::Internal_LoadScores)},
        {"KorvaEngine.iOS.LocalNotification::get_alertBody()",
         reinterpret_cast<TarvicMethodPointer>(&korva::icalls::KorvaEngine::iOS::LocalNotification::get_alertBody)},
        {"KorvaEngine.iOS.RemoteNotification::get_alertBody()",
         reinterpret_cast<TarvicMethodPointer>(&korva::icalls::KorvaEngine::iOS::RemoteNotification::get_alertBody)},
        {"KorvaEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler()",
         reinterpret_cast<TarvicMethodPointer>(&korva::icalls::KorvaEngine::UnhandledExceptionHandler::NativeUnhandledExceptionHandler)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.signature);
        EXPECT_EQ(c.body, tarvic::vm::InternalCalls::Resolve(c.signature));
    }
}

// ---- Game Center -------------------------------------------------------------------

TEST_F(DeviceBindingsTest, GameCenterCallsReachTheShellWithTheirArgumentsConverted)
{
    // A string stands in for the callback, because the shell gets it as an opaque object and here
    // only its identity is compared.
    System_Object* callback = reinterpret_cast<System_Object*>(Managed("callback"));
    TarvicArray* users = StringArray({"G:1", "G:2"});
    // Ties a call to the one journal line it must cause and to whether it hands over the callback.
    // The false cases check something as well: the shell's last callback must then still be null.
    struct Case
    {
        std::function<void()> call;
        const char* line;
        bool passesCallback;
    };
    // Most cases go through the generated stubs, whose last argument is the method info, null
    // here. The two banner cases call the registered body directly with an integer, so that a
    // value such as 7 can be passed and seen to arrive as "Banner 1".
    const Case cases[] = {
        {[] { KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticate(nullptr); }, "Authenticate", false},
        {[&] { KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadFriends(callback, nullptr); }, "LoadFriends", true},
        {[&] { KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadUsers(users, callback, nullptr); }, "LoadUsers 2",
         true},
        {[&] { KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievementDescriptions(callback, nullptr); },
         "LoadAchievementDescriptions", true},
        {[&] { KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadAchievements(callback, nullptr); },
         "LoadAchievements", true},
        {[&] {
             // The accented ID checks the conversion from managed text to UTF-8. The next case
             // passes a null ID, which the shell receives as an empty text; its journal line
             // therefore has two spaces in a row before "1.000000".
             KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportProgress(Managed("ach.caf\xc3\xa9"), 62.5, callback,
                                                                                               nullptr);
         },
         "ReportProgress ach.caf\xc3\xa9 62.500000", true},
        {[&] { KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportProgress(nullptr, 1.0, callback, nullptr); },
         "ReportProgress  1.000000", true},
        {[&]
         {
             // 2^40 is 1099511627776, so the score is 1099511627783. It does not fit in 32 bits,
             // and a cut to int anywhere on the way would leave 7.
             KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ReportScore((int64_t(1) << 40) + 7, Managed("best"),
                                                                                            callback, nullptr);
         },
         "ReportScore 1099511627783 best", true},
        {[&] { KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadScores(Managed("best"), callback, nullptr); },
         "LoadScores best", true},
        {[] { KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowAchievementsUI(nullptr); }, "ShowAchievementsUI",
         false},
        {[] { KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowLeaderboardUI(nullptr); }, "ShowLeaderboardUI", false},
        {[] { KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(Managed("best"), 1, nullptr); },
         "ShowSpecificLeaderboardUI best 1", false},
        {[] { KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_ResetAllAchievements(nullptr); }, "ResetAllAchievements",
         false},
        {[] { korva::icalls::KorvaEngine::SocialPlatforms::GameCenter::GameCenterPlatform::Internal_ShowDefaultAchievementBanner(7); },
         "Banner 1", false},
        {[] { korva::icalls::KorvaEngine::SocialPlatforms::GameCenter::GameCenterPlatform::Internal_ShowDefaultAchievementBanner(0); },
         "Banner 0", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Cleared before each case. Otherwise a case without a callback would find the one from
        // the case before it and fail.
        m_Shell.lastCallback = nullptr;
        c.call();
        EXPECT_EQ(Lines{c.line}, m_Shell.Take());
        EXPECT_EQ(c.passesCallback ? reinterpret_cast<ScriptingObjectPtr>(callback) : nullptr, m_Shell.lastCallback);
    }
    // Checked after the loop because LoadUsers is the only case that stores an array, so the
    // pointer is still the one from that call.
    EXPECT_EQ(reinterpret_cast<ScriptingArrayPtr>(users), m_Shell.lastArray) << "the managed array as it is";
}

TEST_F(DeviceBindingsTest, GameCenterAnswersComeFromTheShell)
{
    // Checked before the flag is set, so that the later true can only come from the shell's
    // changed answer and not from a constant.
    EXPECT_FALSE(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated(nullptr));
    m_Shell.authenticated = true;
    m_Shell.underage = true;
    EXPECT_TRUE(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated(nullptr));
    EXPECT_TRUE(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Underage(nullptr));
    EXPECT_EQ("Ren\xc3\xa9", Utf8(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName(nullptr)));
    EXPECT_EQ("G:1234", Utf8(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserID(nullptr)));
    EXPECT_EQ(nullptr, KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserImage(nullptr)) << "no photo";

    // The photo comes back through the texture's own wrapper. Made directly:
    // the registry makes no Texture2D while its base is a stand-in below the
    // real NamedObject.
    m_Shell.userImage =
        Object::AllocateAndAssignInstanceID(ProduceObject<ObjectStandIns::Texture2D>(MemLabel::BaseObject, kCreateObjectDefault));
    // An ASSERT, because the next statement dereferences the pointer.
    ASSERT_NE(nullptr, m_Shell.userImage);
    // Connects a managed Texture2D to the native object by hand. The fake's GameCenterUserImage
    // then finds this wrapper, and the stub must give back the very same object.
    ScriptingObjectPtr wrapper =
        ConnectScriptingWrapperToObject(scripting_object_new(behaviour_testing::EngineClass("Texture2D")), *m_Shell.userImage);
    EXPECT_EQ(wrapper,
              reinterpret_cast<ScriptingObjectPtr>(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserImage(nullptr)));
    // The test made the object and the fake does not own it, so it is destroyed here.
    DestroyObjectHighLevel(m_Shell.userImage);
}

TEST_F(DeviceBindingsTest, GameCenterCompletionOnTheShellsOwnThreadAttachesBeforeCallingManagedCode)
{
    // The script journal is shared by the fixture scripts and not by this fixture's fakes.
    // Emptying it first keeps lines from earlier tests out of the comparison below.
    behaviour_testing::TakeJournal();
    m_Shell.completeOnOwnThread = true;
    // Returns only after the completing thread has been joined, so both results can be read
    // straight away without waiting.
    KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_LoadFriends(
        reinterpret_cast<System_Object*>(Managed("friends loaded")), nullptr);
    EXPECT_TRUE(m_Shell.completionAttached);
    EXPECT_EQ("friends loaded\n", behaviour_testing::TakeJournal());
}

TEST_F(DeviceBindingsTest, LeaderboardRecordRemembersItsOwnerAndIsReleasedOnce)
{
    // The managed object starts with a zero record field, and that state is tested first. The test
    // then follows one leaderboard through two loads and a double release, with the request
    // numbers 1 and 2 showing which request each release belongs to.
    auto* leaderboard =
        NewManaged<KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard>("KorvaEngine.SocialPlatforms.GameCenter", "GcLeaderboard");
    System_Object* callback = reinterpret_cast<System_Object*>(Managed("scores"));
    TarvicArray* users = StringArray({"G:7"});

    // Before any load there is no request: nothing loads, nothing is released.
    m_Shell.leaderboardLoading = true;
    // The fake would answer true here. False therefore proves that the binding saw the empty
    // record and did not ask the shell at all.
    EXPECT_FALSE(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_Loading(leaderboard, nullptr));
    KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_Dispose(leaderboard, nullptr);
    EXPECT_EQ(Lines{}, m_Shell.Take());

    // The stub takes the user array between the count and the two scopes, while the shell receives
    // it right after the record. The different numbers 1, 25, 0 and 2 would expose a swapped
    // argument in the journal line.
    KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScores(leaderboard, Managed("best"), 1, 25, users, 0, 2, callback,
                                                                             nullptr);
    EXPECT_EQ(Lines{"LeaderboardLoadScores best 1 25 0 2"}, m_Shell.Take());
    // The record is looked at directly, since no stub gives it out. It is asserted before use
    // because the next check reads through it.
    const auto* record = korva::bindings::RecordOrNull<const GcLeaderboardNative>(leaderboard);
    ASSERT_NE(nullptr, record);
    // The record points back at the managed leaderboard it belongs to, which lets code that holds
    // only the record find its object.
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(leaderboard), record->owner);
    EXPECT_EQ(reinterpret_cast<ScriptingArrayPtr>(users), m_Shell.lastArray);
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(callback), m_Shell.lastCallback);
    EXPECT_TRUE(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_Loading(leaderboard, nullptr));
    m_Shell.leaderboardLoading = false;
    EXPECT_FALSE(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_Loading(leaderboard, nullptr));

    // A second load gives back the first request before it makes its own.
    KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_Internal_LoadScores(leaderboard, Managed("weekly"), 1, 10, nullptr, 1, 0, callback,
                                                                             nullptr);
    // The inner parentheses are needed: the preprocessor splits macro arguments at commas, and
    // braces do not protect them. Lists of a single line do without. The order of the lines
    // matters as well, for the old request has to go before the new one is made.
    EXPECT_EQ((Lines{"LeaderboardDispose 1", "LeaderboardLoadScores weekly 1 10 1 0"}), m_Shell.Take());

    KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_Dispose(leaderboard, nullptr);
    // The second dispose finds no record and must stay silent. One "LeaderboardDispose 2" line for
    // two calls shows this.
    KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_Dispose(leaderboard, nullptr);
    EXPECT_EQ(Lines{"LeaderboardDispose 2"}, m_Shell.Take());
    EXPECT_EQ(nullptr, korva::bindings::RecordOrNull<void>(leaderboard));
    m_Shell.leaderboardLoading = true;
    EXPECT_FALSE(KorvaEngine_SocialPlatforms_GameCenter_GcLeaderboard_Loading(leaderboard, nullptr)) << "the released request is not asked";
}

// ---- Notifications -------------------------------------------------------------------

TEST_F(DeviceBindingsTest, LocalNotificationPropertiesGoThroughItsPlatformObject)
{
    auto* notification = NewManaged<KorvaEngine_iOS_LocalNotification>("KorvaEngine.iOS", "LocalNotification");
    KorvaEngine_iOS_LocalNotification_InitWrapper(notification, nullptr);
    EXPECT_EQ(Lines{"LocalInit"}, m_Shell.Take());
    const auto* holder = korva::bindings::RecordOrNull<const LocalNotificationHolder>(notification);
    ASSERT_NE(nullptr, holder);
    // The pointer in the record is the address that the fake stored, seen through the opaque type.
    EXPECT_EQ(reinterpret_cast<const ShellLocalNotification*>(&m_Shell.localNotification), holder->notification);

    // The stubs of all five text properties have the same shape, so one loop can run them all
    // through pointers to functions. Adding a property means a row here and a use of the macro in
    // the fake.
    struct TextCase
    {
        const char* property;
        void (*set)(KorvaEngine_iOS_LocalNotification*, System_String*, const TarvicMethodInfo*);
        System_String* (*get)(KorvaEngine_iOS_LocalNotification*, const TarvicMethodInfo*);
    };
    const TextCase texts[] = {
        {"timeZone", &KorvaEngine_iOS_LocalNotification_set_timeZone, &KorvaEngine_iOS_LocalNotification_get_timeZone},
        {"alertBody", &KorvaEngine_iOS_LocalNotification_set_alertBody, &KorvaEngine_iOS_LocalNotification_get_alertBody},
        {"alertAction", &KorvaEngine_iOS_LocalNotification_set_alertAction, &KorvaEngine_iOS_LocalNotification_get_alertAction},
        {"alertLaunchImage", &KorvaEngine_iOS_LocalNotification_set_alertLaunchImage,
         &KorvaEngine_iOS_LocalNotification_get_alertLaunchImage},
        {"soundName", &KorvaEngine_iOS_LocalNotification_set_soundName, &KorvaEngine_iOS_LocalNotification_get_soundName},
    };
    for (const TextCase& c : texts)
    {
        SCOPED_TRACE(c.property);
        // Each property starts unset even though all five live in one notification, because each
        // has a key of its own. A setter that wrote to another's key would make a later row of the
        // table fail at this line.
        EXPECT_EQ("<null>", Utf8(c.get(notification, nullptr))) << "unset reads as null";
        c.set(notification, Managed("caf\xc3\xa9"), nullptr);
        EXPECT_EQ("caf\xc3\xa9", Utf8(c.get(notification, nullptr)));
        c.set(notification, Managed(""), nullptr);
        EXPECT_EQ("", Utf8(c.get(notification, nullptr))) << "empty is a value";
        c.set(notification, nullptr, nullptr);
        EXPECT_EQ("<null>", Utf8(c.get(notification, nullptr)));
        const std::string prefix = std::string("LocalSet ") + c.property + " ";
        // Three sets, three lines. The reads in between are not journalled, so Take() gives
        // exactly the values the shell was handed, the last of them a null pointer.
        EXPECT_EQ((Lines{prefix + "caf\xc3\xa9", prefix, prefix + "<none>"}), m_Shell.Take()) << "null clears instead of setting \"\"";
    }

    // The value is a whole number that a double holds exactly, and it is only stored and read
    // back, so an exact comparison is right here.
    KorvaEngine_iOS_LocalNotification_SetFireDate(notification, 7.25e8, nullptr);
    EXPECT_EQ(7.25e8, KorvaEngine_iOS_LocalNotification_GetFireDate(notification, nullptr));
    KorvaEngine_iOS_LocalNotification_set_repeatInterval(notification, 0x10, nullptr);
    EXPECT_EQ(0x10, KorvaEngine_iOS_LocalNotification_get_repeatInterval(notification, nullptr));
    KorvaEngine_iOS_LocalNotification_set_repeatCalendar(notification, 3, nullptr);
    EXPECT_EQ(3, KorvaEngine_iOS_LocalNotification_get_repeatCalendar(notification, nullptr));
    // Negative on purpose: the number must pass both ways as a signed value and without being
    // clamped to zero.
    KorvaEngine_iOS_LocalNotification_set_applicationIconBadgeNumber(notification, -2, nullptr);
    EXPECT_EQ(-2, KorvaEngine_iOS_LocalNotification_get_applicationIconBadgeNumber(notification, nullptr));
    // Called on the body and not the stub, because a bool parameter would turn 9 into true before
    // the binding saw it.
    korva::icalls::KorvaEngine::iOS::LocalNotification::set_hasAction(notification, 9);
    EXPECT_EQ(1, korva::icalls::KorvaEngine::iOS::LocalNotification::get_hasAction(notification)) << "any non-zero is true, passed on as 1";
    EXPECT_EQ(1, m_Shell.localNotification.numbers["hasAction"]);

    auto* dictionary = reinterpret_cast<System_Object*>(Managed("dictionary stand-in"));
    // Set and read as one object. The comparison is by pointer, so a copy or a re-created
    // dictionary would fail it.
    KorvaEngine_iOS_LocalNotification_set_userInfo(notification, dictionary, nullptr);
    EXPECT_EQ(dictionary, KorvaEngine_iOS_LocalNotification_get_userInfo(notification, nullptr));

    // A static property, called without a notification. It is asked twice, before and after the
    // shell has a sound name, to cover null and a converted text.
    EXPECT_EQ("<null>", Utf8(KorvaEngine_iOS_LocalNotification_get_defaultSoundName(nullptr)));
    m_Shell.defaultSoundName = EngineString("chime.caf");
    EXPECT_EQ("chime.caf", Utf8(KorvaEngine_iOS_LocalNotification_get_defaultSoundName(nullptr)));
    KorvaEngine_iOS_LocalNotification_Destroy(notification, nullptr);
}

// A notification without platform object (never made or destroyed) reads as
// empty and leaves the shell alone, instead of being read through null.
TEST_F(DeviceBindingsTest, NotificationsWithoutRecordReadAsEmptyAndAreReleasedOnce)
{
    // Never goes through InitWrapper, so its record field is still zero. Together with a destroyed
    // one and a null pointer it covers the three ways in which a notification can lack its
    // platform object.
    auto* never = NewManaged<KorvaEngine_iOS_LocalNotification>("KorvaEngine.iOS", "LocalNotification");
    auto* destroyed = NewManaged<KorvaEngine_iOS_LocalNotification>("KorvaEngine.iOS", "LocalNotification");
    KorvaEngine_iOS_LocalNotification_InitWrapper(destroyed, nullptr);
    KorvaEngine_iOS_LocalNotification_set_applicationIconBadgeNumber(destroyed, 4, nullptr);
    KorvaEngine_iOS_LocalNotification_Destroy(destroyed, nullptr);
    KorvaEngine_iOS_LocalNotification_Destroy(destroyed, nullptr);
    // Two destroy calls left one "LocalDestroy". The badge of 4 is set so that the fake still
    // holds it afterwards, which makes the 0 read below an answer of the binding and not of the
    // shell.
    EXPECT_EQ((Lines{"LocalInit", "LocalSet badge 4", "LocalDestroy"}), m_Shell.Take());
    EXPECT_EQ(nullptr, korva::bindings::RecordOrNull<void>(destroyed));

    // The cast gives the null the same type as the other two, which the compiler needs to deduce
    // the element type of the list.
    for (KorvaEngine_iOS_LocalNotification* notification : {never, destroyed, static_cast<KorvaEngine_iOS_LocalNotification*>(nullptr)})
    {
        KorvaEngine_iOS_LocalNotification_set_alertBody(notification, Managed("ignored"), nullptr);
        KorvaEngine_iOS_LocalNotification_set_applicationIconBadgeNumber(notification, 5, nullptr);
        KorvaEngine_iOS_LocalNotification_set_userInfo(notification, reinterpret_cast<System_Object*>(Managed("ignored")), nullptr);
        EXPECT_EQ("<null>", Utf8(KorvaEngine_iOS_LocalNotification_get_alertBody(notification, nullptr)));
        EXPECT_EQ(0, KorvaEngine_iOS_LocalNotification_get_applicationIconBadgeNumber(notification, nullptr));
        EXPECT_FALSE(KorvaEngine_iOS_LocalNotification_get_hasAction(notification, nullptr));
        EXPECT_EQ(0.0, KorvaEngine_iOS_LocalNotification_GetFireDate(notification, nullptr));
        EXPECT_EQ(nullptr, KorvaEngine_iOS_LocalNotification_get_userInfo(notification, nullptr));
        KorvaEngine_iOS_LocalNotification_Destroy(notification, nullptr);
    }
    // Covers the setters, the getters that end in a default and the extra destroy for all three
    // notifications: not one journal line may come out of them.
    EXPECT_EQ(Lines{}, m_Shell.Take());

    // Sound name null, so that one text is present and one absent in the same object. The final 0
    // is the destroy count.
    FakeRemoteNotification platform{"You won", true, 3, nullptr, reinterpret_cast<ScriptingObjectPtr>(Managed("info")), 0};
    auto* remote = NewManaged<KorvaEngine_iOS_RemoteNotification>("KorvaEngine.iOS", "RemoteNotification");
    // The pointer is stored in the managed object directly, for here the test plays the part of
    // whoever delivers a remote notification. The record is the platform object itself, unlike a
    // local notification, whose record is a holder that points at one.
    korva::bindings::StoreRecord(remote, &platform);
    EXPECT_EQ("You won", Utf8(KorvaEngine_iOS_RemoteNotification_get_alertBody(remote, nullptr)));
    EXPECT_EQ("<null>", Utf8(KorvaEngine_iOS_RemoteNotification_get_soundName(remote, nullptr))) << "absent reads as null";
    EXPECT_TRUE(KorvaEngine_iOS_RemoteNotification_get_hasAction(remote, nullptr));
    EXPECT_EQ(3, KorvaEngine_iOS_RemoteNotification_get_applicationIconBadgeNumber(remote, nullptr));
    EXPECT_EQ(reinterpret_cast<System_Object*>(platform.userInfo), KorvaEngine_iOS_RemoteNotification_get_userInfo(remote, nullptr));
    KorvaEngine_iOS_RemoteNotification_Destroy(remote, nullptr);
    KorvaEngine_iOS_RemoteNotification_Destroy(remote, nullptr);
    EXPECT_EQ(1, platform.destroyed);
    EXPECT_EQ(nullptr, korva::bindings::RecordOrNull<void>(remote));
    // The fake object still says "You won" and has a badge of 3. Null, false and 0 therefore show
    // that the cleared record is respected and the old object is no longer read.
    EXPECT_EQ("<null>", Utf8(KorvaEngine_iOS_RemoteNotification_get_alertBody(remote, nullptr)));
    EXPECT_FALSE(KorvaEngine_iOS_RemoteNotification_get_hasAction(remote, nullptr));
    EXPECT_EQ(0, KorvaEngine_iOS_RemoteNotification_get_applicationIconBadgeNumber(remote, nullptr));
    EXPECT_EQ(nullptr, KorvaEngine_iOS_RemoteNotification_get_userInfo(remote, nullptr));
}

// ---- Analytics -----------------------------------------------------------------------

class DeviceCustomEventTest : public DeviceBindingsTest
{
protected:
    // Creates the managed object and its native event in one step, which also adds a "create" line
    // to the analytics journal. The caller has to end it with InternalDestroy.
    KorvaEngine_Analytics_CustomEventData* NewEvent(const char* name)
    {
        auto* data = NewManaged<KorvaEngine_Analytics_CustomEventData>("KorvaEngine.Analytics", "CustomEventData");
        KorvaEngine_Analytics_CustomEventData_InternalCreate(data, Managed(name), nullptr);
        return data;
    }
};

TEST_F(DeviceCustomEventTest, AddsReachTheEventWithIntegersWidenedByTheirSignedness)
{
    KorvaEngine_Analytics_CustomEventData* data = NewEvent("level_done");
    struct Case
    {
        std::function<bool()> add;
        const char* line;
    };
    // The values sit at the edges of their types. The byte 200 and the signed byte -56 have the
    // same eight bits, so reading either with the wrong sign would give the other's result. The
    // unsigned 64-bit maximum is kept in a signed 64-bit value and so appears as -1. The keys are
    // all different, since a repeated one would be refused.
    const Case cases[] = {
        {[&] { return KorvaEngine_Analytics_CustomEventData_AddByte(data, Managed("b"), 200, nullptr); }, "int b=200"},
        {[&] { return KorvaEngine_Analytics_CustomEventData_AddSByte(data, Managed("sb"), -56, nullptr); }, "int sb=-56"},
        {[&] { return KorvaEngine_Analytics_CustomEventData_AddChar(data, Managed("c"), u'\xffff', nullptr); }, "int c=65535"},
        {[&] { return KorvaEngine_Analytics_CustomEventData_AddInt16(data, Managed("s"), -30000, nullptr); }, "int s=-30000"},
        {[&] { return KorvaEngine_Analytics_CustomEventData_AddUInt16(data, Managed("us"), 65535, nullptr); }, "int us=65535"},
        {[&] { return KorvaEngine_Analytics_CustomEventData_AddInt32(data, Managed("i"), INT32_MIN, nullptr); }, "int i=-2147483648"},
        {[&] { return KorvaEngine_Analytics_CustomEventData_AddUInt32(data, Managed("u"), 4000000000u, nullptr); }, "uint32 u=4000000000"},
        {[&] { return KorvaEngine_Analytics_CustomEventData_AddInt64(data, Managed("l"), INT64_MIN, nullptr); },
         "int64 l=-9223372036854775808"},
        {[&] { return KorvaEngine_Analytics_CustomEventData_AddUInt64(data, Managed("ul"), UINT64_MAX, nullptr); }, "int64 ul=-1"},
        {[&] { return KorvaEngine_Analytics_CustomEventData_AddDouble(data, Managed("d"), 0.5, nullptr); }, "double d=0.5"},
        {[&] { return korva::icalls::KorvaEngine::Analytics::CustomEventData::AddBool(data, Managed("flag"), 4) != 0; }, "bool flag=true"},
        {[&] { return KorvaEngine_Analytics_CustomEventData_AddString(data, Managed("level"), Managed("caf\xc3\xa9"), nullptr); },
         "string level=caf\xc3\xa9"},
        {[&] { return KorvaEngine_Analytics_CustomEventData_AddString(data, nullptr, nullptr, nullptr); }, "string ="},
    };
    // Drops the "create level_done" line, so that each case below finds exactly one line of its
    // own.
    m_Analytics.journal.clear();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(c.add());
        // An ASSERT, because back() on an empty vector is undefined.
        ASSERT_EQ(1u, m_Analytics.journal.size());
        EXPECT_EQ(c.line, m_Analytics.journal.back());
        m_Analytics.journal.clear();
    }
    // The event's answer comes back: a key already there is not added.
    EXPECT_FALSE(KorvaEngine_Analytics_CustomEventData_AddInt32(data, Managed("i"), 1, nullptr));
    // The event above was refused because the key "i" is already taken by the AddInt32 case of the
    // table.
    KorvaEngine_Analytics_CustomEventData_InternalDestroy(data, nullptr);
}

TEST_F(DeviceCustomEventTest, EventIsDestroyedOnceAndLaterAddsRaise)
{
    KorvaEngine_Analytics_CustomEventData* data = NewEvent("gone");
    EXPECT_EQ(Lines{"create gone"}, m_Analytics.journal);
    KorvaEngine_Analytics_CustomEventData_InternalDestroy(data, nullptr);
    KorvaEngine_Analytics_CustomEventData_InternalDestroy(data, nullptr);
    // A null object is accepted by the destroy as well, while the typed adds below raise for it.
    KorvaEngine_Analytics_CustomEventData_InternalDestroy(nullptr, nullptr);
    EXPECT_EQ(1, m_Analytics.destroyedEvents);
    EXPECT_EQ(nullptr, korva::bindings::RecordOrNull<void>(data));

    // One entry for each typed add, the same twelve methods as in the table of the test before.
    // The target is a parameter, so that each can run on the destroyed event and on null.
    const std::function<void(KorvaEngine_Analytics_CustomEventData*)> adds[] = {
        [](auto* d) { KorvaEngine_Analytics_CustomEventData_AddString(d, Managed("k"), Managed("v"), nullptr); },
        [](auto* d) { KorvaEngine_Analytics_CustomEventData_AddBool(d, Managed("k"), true, nullptr); },
        [](auto* d) { KorvaEngine_Analytics_CustomEventData_AddChar(d, Managed("k"), u'a', nullptr); },
        [](auto* d) { KorvaEngine_Analytics_CustomEventData_AddByte(d, Managed("k"), 1, nullptr); },
        [](auto* d) { KorvaEngine_Analytics_CustomEventData_AddSByte(d, Managed("k"), 1, nullptr); },
        [](auto* d) { KorvaEngine_Analytics_CustomEventData_AddInt16(d, Managed("k"), 1, nullptr); },
        [](auto* d) { KorvaEngine_Analytics_CustomEventData_AddUInt16(d, Managed("k"), 1, nullptr); },
        [](auto* d) { KorvaEngine_Analytics_CustomEventData_AddInt32(d, Managed("k"), 1, nullptr); },
        [](auto* d) { KorvaEngine_Analytics_CustomEventData_AddUInt32(d, Managed("k"), 1, nullptr); },
        [](auto* d) { KorvaEngine_Analytics_CustomEventData_AddInt64(d, Managed("k"), 1, nullptr); },
        [](auto* d) { KorvaEngine_Analytics_CustomEventData_AddUInt64(d, Managed("k"), 1, nullptr); },
        [](auto* d) { KorvaEngine_Analytics_CustomEventData_AddDouble(d, Managed("k"), 1.0, nullptr); },
    };
    for (size_t i = 0; i < std::size(adds); ++i)
    {
        // The lambdas have no names, so the trace gives their index: 0 is AddString and 11 is
        // AddDouble.
        SCOPED_TRACE(i);
        for (KorvaEngine_Analytics_CustomEventData* target : {data, static_cast<KorvaEngine_Analytics_CustomEventData*>(nullptr)})
        {
            const Raised raised = RaisedBy([&] { adds[i](target); });
            EXPECT_EQ("NullReferenceException", raised.className);
            // The same message for both targets: a null object and one whose event is gone are not
            // told apart.
            EXPECT_EQ("UserCustomEvent has already been destroyed", raised.message);
        }
    }
}

TEST_F(DeviceCustomEventTest, HandlerHoldsOneClientReferenceOnlyWhenAnalyticsCanSend)
{
    struct Case
    {
        bool enabled;
        bool hasManager;
        bool hasClient;
    };
    // Each case turns off exactly one of the three conditions and leaves the other two on, so each
    // of them is shown to be enough by itself to keep the handler without a client.
    for (const Case& c : {Case{false, true, true}, Case{true, false, true}, Case{true, true, false}})
    {
        SCOPED_TRACE(std::to_string(c.enabled) + std::to_string(c.hasManager) + std::to_string(c.hasClient));
        m_Analytics.enabled = c.enabled;
        m_Analytics.hasManager = c.hasManager;
        m_Analytics.hasClient = c.hasClient;
        auto* handler = NewManaged<KorvaEngine_Analytics_KorvaAnalyticsHandler>("KorvaEngine.Analytics", "KorvaAnalyticsHandler");
        KorvaEngine_Analytics_KorvaAnalyticsHandler_InternalCreate(handler, nullptr);
        EXPECT_EQ(nullptr, korva::bindings::RecordOrNull<void>(handler));
        // The count stands at 1 with no handler holding anything. That it is still 1 shows that
        // the handler took no reference, and the same check in the next round shows that the
        // destroy below did not give one back.
        EXPECT_EQ(1, m_Analytics.references);
        // Without a client the sends answer 1 and do not raise, so a script may call them whether
        // or not analytics can run.
        EXPECT_EQ(1, KorvaEngine_Analytics_KorvaAnalyticsHandler_SendCustomEventName(handler, Managed("start"), nullptr)) << "no client";
        KorvaEngine_Analytics_CustomEventData* data = NewEvent("level");
        EXPECT_EQ(1, KorvaEngine_Analytics_KorvaAnalyticsHandler_SendCustomEvent(handler, data, nullptr));
        // A null name is a script's mistake also where nothing would be sent.
        const Raised nullName =
            RaisedBy([&] { KorvaEngine_Analytics_KorvaAnalyticsHandler_SendCustomEventName(handler, nullptr, nullptr); });
        // The name is checked before the missing client is considered. The result is an exception
        // here, where a valid name only gave 1.
        EXPECT_EQ("NullReferenceException", nullName.className);
        EXPECT_EQ("customEventName is null", nullName.message);
        KorvaEngine_Analytics_KorvaAnalyticsHandler_InternalDestroy(handler, nullptr);
        KorvaEngine_Analytics_CustomEventData_InternalDestroy(data, nullptr);
    }

    m_Analytics.enabled = m_Analytics.hasManager = m_Analytics.hasClient = true;
    auto* handler = NewManaged<KorvaEngine_Analytics_KorvaAnalyticsHandler>("KorvaEngine.Analytics", "KorvaAnalyticsHandler");
    KorvaEngine_Analytics_KorvaAnalyticsHandler_InternalCreate(handler, nullptr);
    // One more than the 1 before: the handler's own reference, taken when it is created and not on
    // each send.
    EXPECT_EQ(2, m_Analytics.references);
    // With the hourly maximum at 0 the sends below answer 5. This differs from the 1 of a handler
    // without a client, so the checks show that the answer of the client comes through.
    m_Analytics.maxEventsPerHour = 0;
    m_Analytics.journal.clear();
    EXPECT_EQ(5, KorvaEngine_Analytics_KorvaAnalyticsHandler_SendCustomEventName(handler, Managed("level_caf\xc3\xa9"), nullptr));
    EXPECT_EQ(Lines{"send level_caf\xc3\xa9"}, m_Analytics.journal);
    KorvaEngine_Analytics_CustomEventData* data = NewEvent("level");
    EXPECT_EQ(5, KorvaEngine_Analytics_KorvaAnalyticsHandler_SendCustomEvent(handler, data, nullptr));
    // The event that was sent is the one in the managed object's record, handed on by pointer.
    EXPECT_EQ(korva::bindings::RecordOrNull<void>(data), m_Analytics.sentEvent);

    // Destroyed while the handler still has its client, so that the exceptions below come from the
    // event alone. The message differs from the one the typed adds raise for the same destroyed
    // event.
    KorvaEngine_Analytics_CustomEventData_InternalDestroy(data, nullptr);
    for (KorvaEngine_Analytics_CustomEventData* missing : {data, static_cast<KorvaEngine_Analytics_CustomEventData*>(nullptr)})
    {
        const Raised raised = RaisedBy([&] { KorvaEngine_Analytics_KorvaAnalyticsHandler_SendCustomEvent(handler, missing, nullptr); });
        EXPECT_EQ("NullReferenceException", raised.className);
        EXPECT_EQ("UserCustomEvent is null", raised.message);
    }

    KorvaEngine_Analytics_KorvaAnalyticsHandler_InternalDestroy(handler, nullptr);
    // The second destroy finds the record cleared. Were it to release again, the count below would
    // be 0.
    KorvaEngine_Analytics_KorvaAnalyticsHandler_InternalDestroy(handler, nullptr);
    EXPECT_EQ(1, m_Analytics.references) << "the one reference given back once";
    EXPECT_EQ(1, KorvaEngine_Analytics_KorvaAnalyticsHandler_SendCustomEventName(handler, Managed("late"), nullptr));
}

// ---- On-screen keyboard ------------------------------------------------------------------

TEST_F(DeviceBindingsTest, KeyboardIsMadeFromItsArgumentsAndAfterDestroyAnswersEmpty)
{
    auto* keyboard = NewManaged<KorvaEngine_TouchScreenKeyboard>("KorvaEngine", "TouchScreenKeyboard");
    // The braces zero the whole struct, so that a field not set below is 0 and not garbage.
    KorvaEngine_TouchScreenKeyboard_InternalConstructorHelperArguments arguments{};
    arguments.keyboardType = 4;
    arguments.autocorrection = 1;
    arguments.multiline = 0;
    // A flag field is an integer here. 7 must reach the shell as true, which gives the third digit
    // of "1010" in the line below; the null placeholder arrives as an empty text and shows as
    // "[]".
    arguments.secure = 7;
    arguments.alert = 0;
    KorvaEngine_TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper(keyboard, &arguments, Managed("na\xc3\xafve"), nullptr,
                                                                                  nullptr);
    EXPECT_EQ(Lines{"KeyboardCreate na\xc3\xafve 4 1010 []"}, m_Shell.Take());
    ASSERT_NE(nullptr, korva::bindings::RecordOrNull<void>(keyboard));

    EXPECT_EQ("na\xc3\xafve", Utf8(KorvaEngine_TouchScreenKeyboard_get_text(keyboard, nullptr)));
    KorvaEngine_TouchScreenKeyboard_set_text(keyboard, Managed("typed"), nullptr);
    EXPECT_EQ("typed", Utf8(KorvaEngine_TouchScreenKeyboard_get_text(keyboard, nullptr)));
    // The three flags stay true until the end of the test, so the false answers after the destroy
    // cannot come from the shell.
    m_Shell.keyboardActive = m_Shell.keyboardDone = m_Shell.keyboardCanceled = true;
    EXPECT_TRUE(KorvaEngine_TouchScreenKeyboard_get_active(keyboard, nullptr));
    EXPECT_TRUE(KorvaEngine_TouchScreenKeyboard_get_done(keyboard, nullptr));
    EXPECT_TRUE(KorvaEngine_TouchScreenKeyboard_get_wasCanceled(keyboard, nullptr));
    // These two call the bodies directly, with 3 and 2, to show that any non-zero integer becomes
    // 1.
    korva::icalls::KorvaEngine::TouchScreenKeyboard::set_active(keyboard, 3);
    korva::icalls::KorvaEngine::TouchScreenKeyboard::set_hideInput(2);
    EXPECT_EQ((Lines{"KeyboardSetText typed", "KeyboardSetActive 1", "KeyboardHideInput 1"}), m_Shell.Take());

    KorvaEngine_TouchScreenKeyboard_Destroy(keyboard, nullptr);
    KorvaEngine_TouchScreenKeyboard_Destroy(keyboard, nullptr);
    // One line for two destroys. It names the text that set_text stored, so the record was still
    // filled when the shell was told.
    EXPECT_EQ(Lines{"KeyboardDestroy typed"}, m_Shell.Take());
    EXPECT_EQ(nullptr, korva::bindings::RecordOrNull<void>(keyboard));
    for (KorvaEngine_TouchScreenKeyboard* gone : {keyboard, static_cast<KorvaEngine_TouchScreenKeyboard*>(nullptr)})
    {
        // Empty and not null, unlike the texts of a notification without a record, which read as
        // "<null>".
        EXPECT_EQ("", Utf8(KorvaEngine_TouchScreenKeyboard_get_text(gone, nullptr)));
        EXPECT_FALSE(KorvaEngine_TouchScreenKeyboard_get_active(gone, nullptr));
        EXPECT_FALSE(KorvaEngine_TouchScreenKeyboard_get_done(gone, nullptr));
        EXPECT_FALSE(KorvaEngine_TouchScreenKeyboard_get_wasCanceled(gone, nullptr));
        KorvaEngine_TouchScreenKeyboard_set_text(gone, Managed("ignored"), nullptr);
        KorvaEngine_TouchScreenKeyboard_set_active(gone, true, nullptr);
        KorvaEngine_TouchScreenKeyboard_Destroy(gone, nullptr);
    }
    EXPECT_EQ(Lines{}, m_Shell.Take());
}

// ---- Without a shell or analytics --------------------------------------------------------------

TEST_F(DeviceBindingsTest, DefaultsStandForADeviceWithoutTheServices)
{
    // Takes out the fakes that SetUp installed, so each call below ends in the built-in defaults.
    SetShellDeviceServices(nullptr);
    SetAnalyticsServices(nullptr);

    auto* keyboard = NewManaged<KorvaEngine_TouchScreenKeyboard>("KorvaEngine", "TouchScreenKeyboard");
    KorvaEngine_TouchScreenKeyboard_InternalConstructorHelperArguments arguments{};
    KorvaEngine_TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper(keyboard, &arguments, Managed("draft"), Managed("hint"),
                                                                                  nullptr);
    // The text comes back even without a shell, while a notification's text further down is lost.
    EXPECT_EQ("draft", Utf8(KorvaEngine_TouchScreenKeyboard_get_text(keyboard, nullptr))) << "the keyboard keeps its text";
    EXPECT_FALSE(KorvaEngine_TouchScreenKeyboard_get_active(keyboard, nullptr));
    KorvaEngine_TouchScreenKeyboard_Destroy(keyboard, nullptr);

    EXPECT_FALSE(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_Authenticated(nullptr));
    // An empty name and not a null one, so a script can use the result without a check.
    EXPECT_EQ("", Utf8(KorvaEngine_SocialPlatforms_GameCenter_GameCenterPlatform_Internal_UserName(nullptr)));

    auto* notification = NewManaged<KorvaEngine_iOS_LocalNotification>("KorvaEngine.iOS", "LocalNotification");
    KorvaEngine_iOS_LocalNotification_InitWrapper(notification, nullptr);
    KorvaEngine_iOS_LocalNotification_set_alertBody(notification, Managed("lost"), nullptr);
    // The set is accepted without an error, but nothing holds the text, so the property reads as
    // unset.
    EXPECT_EQ("<null>", Utf8(KorvaEngine_iOS_LocalNotification_get_alertBody(notification, nullptr)));
    KorvaEngine_iOS_LocalNotification_Destroy(notification, nullptr);

    // Scripts may build events and send them; nothing is kept or sent.
    auto* data = NewManaged<KorvaEngine_Analytics_CustomEventData>("KorvaEngine.Analytics", "CustomEventData");
    KorvaEngine_Analytics_CustomEventData_InternalCreate(data, Managed("level"), nullptr);
    // False is the same answer as for a key that is already there: the value was not added. No
    // exception is raised.
    EXPECT_FALSE(KorvaEngine_Analytics_CustomEventData_AddInt32(data, Managed("score"), 3, nullptr));
    auto* handler = NewManaged<KorvaEngine_Analytics_KorvaAnalyticsHandler>("KorvaEngine.Analytics", "KorvaAnalyticsHandler");
    KorvaEngine_Analytics_KorvaAnalyticsHandler_InternalCreate(handler, nullptr);
    // The same 1 as for a handler that found no client.
    EXPECT_EQ(1, KorvaEngine_Analytics_KorvaAnalyticsHandler_SendCustomEvent(handler, data, nullptr));
    KorvaEngine_Analytics_KorvaAnalyticsHandler_InternalDestroy(handler, nullptr);
    KorvaEngine_Analytics_CustomEventData_InternalDestroy(data, nullptr);
}

// ---- Unhandled exceptions ------------------------------------------------------------------

TEST_F(DeviceBindingsTest, UnhandledExceptionEndsTheProcessOnlyFromTheMainThread)
{
    // The test body runs on the main thread. The hook counts and returns, so this call comes back,
    // and the count below is the sign that the process would have ended.
    KorvaEngine_UnhandledExceptionHandler_NativeUnhandledExceptionHandler(nullptr);
    EXPECT_EQ(1, s_DeviceCrashHookCalls);

    // Set after the call on the worker. It tells a handler that returned from a thread that never
    // got that far.
    bool returned = false;
    std::thread worker(
        [&]
        {
            ScopedThreadAttach attach(scripting_domain_get());
            // In a lambda a failed ASSERT leaves the lambda only. The flag then stays false and
            // the check after the join fails too.
            ASSERT_TRUE(attach.IsAttached());
            KorvaEngine_UnhandledExceptionHandler_NativeUnhandledExceptionHandler(nullptr);
            returned = true;
        });
    // Joined before the flag and the counter are read, so the worker's writes are complete and
    // need no lock.
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(1, s_DeviceCrashHookCalls) << "a worker's exception does not end the process";
}

// A plain TEST and not one of the fixture, because the fixture's SetUp would install the hook
// whose absence is tested here.
TEST(DeviceBindingsDeathTest, ForceCrashWithoutAHookTraps)
{
    // In this style gtest starts the test binary anew for the child process instead of running on
    // in a forked copy, which matters in a program that has started other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SetKorvaForceCrashHook(nullptr);
    // The statement runs in a child process, so the signal ends the child and not the test run.
    // The check asks for SIGILL in particular; an ordinary exit or another signal fails it.
    EXPECT_EXIT(KorvaForceCrash(), ::testing::KilledBySignal(SIGILL), "");
}
} // namespace
