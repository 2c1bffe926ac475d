#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Foundation/ValueObjects.h"
#include "Platform/UIKit/LocalNotification.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Services/Shell.h"

// The shell's notifications: the local notification objects behind the
// managed LocalNotification, the remote payloads parsed into records, and the
// received lists the controller fills. Main thread.

// The record behind a managed RemoteNotification.
struct RemoteNotificationData
{
    EngineString alertBody;
    int32_t hasAction = 1;
    int32_t applicationIconBadgeNumber = 0;
    EngineString soundName;
    // Every payload entry but "aps" (a dictionary), or null.
    NSObjectRef userInfo;
};

struct ShellRemoteNotification
{
    RemoteNotificationData data;
};

struct ShellLocalNotification
{
    UILocalNotification notification;
};

// Parses a payload dictionary ("aps" with "alert", "body", "show-view",
// "badge", "sound"; the other entries into userInfo).
RemoteNotificationData ParseRemoteNotificationPayload(const NSValueObject& payload);

// Managed DateTime ticks (100 ns from the start of the year 1) of a platform
// date (seconds since the reference date) and back.
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksAtReferenceDate = 631139040000000000;
int64_t ManagedTicksFromReferenceSeconds(double seconds);
double ReferenceSecondsFromManagedTicks(int64_t ticks);

// The calendar index of the managed API for a platform identifier (0 for one
// not in the table) and back (empty below 0 or from 11).
int32_t CalendarIndexByIdentifier(const std::string& identifier);
std::string CalendarIdentifierByIndex(int32_t index);
// The index list's length: 11.
constexpr int32_t kCalendarIndexCount = 11;

// The controller's recording: a copy of each received notification, in order.
void KorvaRecordLocalNotification(const UILocalNotification& notification);
void KorvaRecordRemoteNotification(const NSValueObject& payload);
const std::vector<UILocalNotification>& GetReceivedLocalNotifications();
const std::vector<RemoteNotificationData>& GetReceivedRemoteNotifications();
void ClearReceivedNotifications();

// Payloads the event script hands over are refused above the platform's limit.
constexpr size_t kRemotePayloadLimit = 4096;
// A payload's property-list bytes as the controller receives them: null (with
// the log line said) for bytes over the limit or holding no dictionary.
NSObjectRef ReadRemoteNotificationPayload(const std::string& bytes, std::string& error);

// ---- The local-notification functions over a holder ----
void LocalNotificationInitWrapper(LocalNotificationHolder& holder);
void LocalNotificationDestroy(LocalNotificationHolder& holder);
double LocalNotificationGetFireDate(LocalNotificationHolder& holder);
void LocalNotificationSetFireDate(LocalNotificationHolder& holder, double seconds);
ShellText LocalNotificationGetTimeZone(LocalNotificationHolder& holder);
void LocalNotificationSetTimeZone(LocalNotificationHolder& holder, const EngineString* name);
// The texts by their property.
ShellText LocalNotificationGetText(LocalNotificationHolder& holder, std::optional<std::string> UILocalNotification::*property);
void LocalNotificationSetText(LocalNotificationHolder& holder, std::optional<std::string> UILocalNotification::*property,
                              const EngineString* text);
int32_t LocalNotificationGetRepeatCalendar(LocalNotificationHolder& holder);
void LocalNotificationSetRepeatCalendar(LocalNotificationHolder& holder, int32_t index);

// ---- Conversions between value objects and managed objects ----
// Unsupported keys or values raise "Invalid key/value type." into the calling
// managed code, as do the managed exceptions of the steps; nothing partial is
// returned. Main thread, managed code on the stack.
ScriptingObjectPtr NSObjectToManaged(const NSValueObject* value);
ScriptingObjectPtr NSDictionaryToManagedHashtable(const NSValueObject* dictionary);
NSObjectRef ManagedToNSObject(ScriptingObjectPtr value);
NSObjectRef ManagedDictionaryToNSDictionary(ScriptingObjectPtr dictionary);
NSObjectRef ManagedStringToNSString(ScriptingStringPtr string);
// Calls the method without arguments on the object (on its unboxed value for
// a value type); null for a null object or method.
ScriptingObjectPtr InvokeManagedGetter(ScriptingMethodPtr method, ScriptingObjectPtr object);
// A string's UTF-8 bytes; empty for null or bytes that are not UTF-8.
EngineString KorvaStringFromNSString(const NSValueObject* string);

// The user information of a local notification (null while the holder is
// empty) and of a remote record, as managed tables; the setter converts the
// whole managed dictionary before it replaces anything (null clears it).
ScriptingObjectPtr LocalNotificationGetUserInfo(LocalNotificationHolder& holder);
void LocalNotificationSetUserInfo(LocalNotificationHolder& holder, ScriptingObjectPtr dictionary);
ScriptingObjectPtr RemoteNotificationGetUserInfo(const RemoteNotificationData& data);

// Hands the available screens, in the screens list's order, to the managed
// "Display"."RecreateDisplayList" as an IntPtr array, after asking the next
// frame's platform events for the managed display update.
void KorvaSendDisplayListToEngine();
