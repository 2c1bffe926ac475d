#include "Classes/Korva/Notifications.h"

#include <cstdio>
#include <utility>

#include "Classes/Korva/DisplayManager.h"
#include "Classes/Korva/NativeSendMessages.h"
#include "Platform/UIKit/Application.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
// The index list's identifiers; from 7 on they exist from system 4.0, which
// every supported system is.
const char* const kCalendarIdentifiers[kCalendarIndexCount] = {"NSGregorianCalendar", "NSBuddhistCalendar",        "NSChineseCalendar",
                                                               "NSHebrewCalendar",    "NSIslamicCalendar",         "NSIslamicCivilCalendar",
                                                               "NSJapaneseCalendar",  "NSRepublicOfChinaCalendar", "NSPersianCalendar",
                                                               "NSIndianCalendar",    "NSISO8601Calendar"};

std::vector<UILocalNotification> s_ReceivedLocal;
std::vector<RemoteNotificationData> s_ReceivedRemote;

EngineString TextOf(const NSObjectRef& value)
{
    if (value == nullptr)
        return EngineString();
    if (value->Is(NSValueObject::Kind::String))
        return EngineString(value->bytes.c_str());
    // A number's text, as a description would give it.
    if (value->Is(NSValueObject::Kind::Number))
        return EngineString(std::to_string(value->integer).c_str());
    return EngineString();
}

UILocalNotification* NotificationOf(LocalNotificationHolder& holder)
{
    return holder.notification != nullptr ? &holder.notification->notification : nullptr;
}
} // namespace

RemoteNotificationData ParseRemoteNotificationPayload(const NSValueObject& payload)
{
    RemoteNotificationData data;
    std::vector<std::pair<NSObjectRef, NSObjectRef>> other;
    bool anyOther = false;
    for (const auto& entry : payload.entries)
    {
        const bool isAps = entry.first != nullptr && entry.first->Is(NSValueObject::Kind::String) && entry.first->bytes == "aps";
        if (!isAps)
        {
            other.push_back(entry);
            anyOther = true;
            continue;
        }
        const NSObjectRef& aps = entry.second;
        if (aps == nullptr)
            continue;
        if (const NSObjectRef alert = aps->Lookup("alert"))
        {
            if (alert->Is(NSValueObject::Kind::Dictionary))
            {
                if (const NSObjectRef body = alert->Lookup("body"))
                    data.alertBody = TextOf(body);
                if (const NSObjectRef showView = alert->Lookup("show-view"))
                    data.hasAction = showView->BoolValue() ? 1 : 0;
            }
            else
                data.alertBody = TextOf(alert);
        }
        if (const NSObjectRef badge = aps->Lookup("badge"))
            data.applicationIconBadgeNumber = static_cast<int32_t>(badge->IntegerValue());
        if (const NSObjectRef sound = aps->Lookup("sound"))
            data.soundName = TextOf(sound);
    }
    if (anyOther)
        data.userInfo = NSValueObject::Dictionary(std::move(other));
    return data;
}

int64_t ManagedTicksFromReferenceSeconds(double seconds)
{
    // Truncated to whole ticks; dates beyond the managed range are clamped to it.
    const double ticks = seconds * static_cast<double>(kTicksPerSecond);
    const double limit = 9.2e18 - static_cast<double>(kTicksAtReferenceDate);
    const double bounded =
        ticks > limit ? limit : (ticks < -static_cast<double>(kTicksAtReferenceDate) ? -static_cast<double>(kTicksAtReferenceDate) : ticks);
    return static_cast<int64_t>(bounded) + kTicksAtReferenceDate;
}

double ReferenceSecondsFromManagedTicks(int64_t ticks)
{
    return static_cast<double>(ticks - kTicksAtReferenceDate) / static_cast<double>(kTicksPerSecond);
}

int32_t CalendarIndexByIdentifier(const std::string& identifier)
{
    for (int32_t i = 0; i < kCalendarIndexCount; ++i)
    {
        if (identifier == kCalendarIdentifiers[i])
            return i;
    }
    return 0;
}

std::string CalendarIdentifierByIndex(int32_t index)
{
    return index >= 0 && index < kCalendarIndexCount ? kCalendarIdentifiers[index] : std::string();
}

void KorvaRecordLocalNotification(const UILocalNotification& notification)
{
    s_ReceivedLocal.push_back(notification);
}

void KorvaRecordRemoteNotification(const NSValueObject& payload)
{
    s_ReceivedRemote.push_back(ParseRemoteNotificationPayload(payload));
}

const std::vector<UILocalNotification>& GetReceivedLocalNotifications()
{
    return s_ReceivedLocal;
}

const std::vector<RemoteNotificationData>& GetReceivedRemoteNotifications()
{
    return s_ReceivedRemote;
}

void ClearReceivedNotifications()
{
    s_ReceivedLocal.clear();
    s_ReceivedRemote.clear();
}

NSObjectRef ReadRemoteNotificationPayload(const std::string& bytes, std::string& error)
{
    if (bytes.size() > kRemotePayloadLimit)
    {
        error = "A remote notification payload of " + std::to_string(bytes.size()) + " bytes is over the limit of " +
                std::to_string(kRemotePayloadLimit) + " and was refused.";
        return nullptr;
    }
    NSObjectRef payload = NSObjectFromPropertyList(bytes.data(), bytes.size(), kRemotePayloadLimit);
    if (payload == nullptr || !payload->Is(NSValueObject::Kind::Dictionary))
    {
        error = "A remote notification payload that is no property-list dictionary was refused.";
        return nullptr;
    }
    return payload;
}

// ---- Local notifications ------------------------------------------------------------------

void LocalNotificationInitWrapper(LocalNotificationHolder& holder)
{
    LocalNotificationDestroy(holder);
    holder.notification = new ShellLocalNotification();
}

void LocalNotificationDestroy(LocalNotificationHolder& holder)
{
    delete holder.notification;
    holder.notification = nullptr;
}

double LocalNotificationGetFireDate(LocalNotificationHolder& holder)
{
    const UILocalNotification* notification = NotificationOf(holder);
    return notification != nullptr && notification->fireDate ? *notification->fireDate : 0.0;
}

void LocalNotificationSetFireDate(LocalNotificationHolder& holder, double seconds)
{
    if (UILocalNotification* notification = NotificationOf(holder))
        notification->fireDate = seconds;
}

ShellText LocalNotificationGetTimeZone(LocalNotificationHolder& holder)
{
    const UILocalNotification* notification = NotificationOf(holder);
    if (notification == nullptr || !notification->timeZone)
        return std::nullopt;
    return EngineString(notification->timeZone->c_str());
}

void LocalNotificationSetTimeZone(LocalNotificationHolder& holder, const EngineString* name)
{
    UILocalNotification* notification = NotificationOf(holder);
    if (notification == nullptr)
        return;
    // An unknown name gives no time zone.
    if (name != nullptr && UIKitTimeZoneKnown(name->c_str()))
        notification->timeZone = std::string(name->c_str());
    else
        notification->timeZone.reset();
}

ShellText LocalNotificationGetText(LocalNotificationHolder& holder, std::optional<std::string> UILocalNotification::*property)
{
    const UILocalNotification* notification = NotificationOf(holder);
    if (notification == nullptr || !(notification->*property))
        return std::nullopt;
    return EngineString((notification->*property)->c_str());
}

void LocalNotificationSetText(LocalNotificationHolder& holder, std::optional<std::string> UILocalNotification::*property,
                              const EngineString* text)
{
    if (UILocalNotification* notification = NotificationOf(holder))
    {
        if (text != nullptr)
            notification->*property = std::string(text->c_str());
        else
            (notification->*property).reset();
    }
}

int32_t LocalNotificationGetRepeatCalendar(LocalNotificationHolder& holder)
{
    const UILocalNotification* notification = NotificationOf(holder);
    if (notification != nullptr && notification->repeatCalendar)
        return CalendarIndexByIdentifier(*notification->repeatCalendar);
    return CalendarIndexByIdentifier(UIKitCurrentCalendarIdentifier());
}

void LocalNotificationSetRepeatCalendar(LocalNotificationHolder& holder, int32_t index)
{
    UILocalNotification* notification = NotificationOf(holder);
    const std::string identifier = CalendarIdentifierByIndex(index);
    if (notification == nullptr || identifier.empty() || !UIKitCalendarKnown(identifier))
        return;
    notification->repeatCalendar = identifier;
}

// ---- The display list ----------------------------------------------------------------------

void KorvaSendDisplayListToEngine()
{
    // The next frame's platform events fire the managed display update.
    RequestDisplaysUpdatedEvent();
    DisplayManager* manager = DisplayManager::Existing();
    const ScriptingMethodPtr recreate = GetCommonScriptingClasses().displayRecreateDisplayList;
    if (manager == nullptr || !recreate)
        return;
    const ScriptingClassPtr intPtr = scripting_class_from_name(scripting_get_corlib(), "System", "IntPtr");
    if (intPtr == nullptr)
        return;
    std::vector<UIScreen*> available;
    for (UIScreen* screen : UIScreen::Screens())
    {
        if (manager->displayAvailable(screen))
            available.push_back(screen);
    }
    const int32_t count = static_cast<int32_t>(available.size());
    ScriptingArrayPtr array = scripting_array_new(intPtr, sizeof(intptr_t), count);
    for (int32_t i = 0; i < count; ++i)
        *static_cast<intptr_t*>(GetScriptingArrayElementPtr(array, i, sizeof(intptr_t))) =
            reinterpret_cast<intptr_t>(available[static_cast<size_t>(i)]);
    ScriptingInvocation call(recreate);
    call.AddArray(array);
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
}
