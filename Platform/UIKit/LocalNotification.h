#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Foundation/ValueObjects.h"

// The platform's local notification (UILocalNotification): its properties
// only; this machine schedules nothing. Time zones and calendars are checked
// against ICU by name.
struct UILocalNotification
{
    // Seconds since 1 January 2001 UTC; none when unset.
    std::optional<double> fireDate;
    // A time zone's name, only ever one ICU knows.
    std::optional<std::string> timeZone;
    std::optional<std::string> alertBody;
    std::optional<std::string> alertAction;
    std::optional<std::string> alertLaunchImage;
    std::optional<std::string> soundName;
    // Calendar unit bits.
    uint32_t repeatInterval = 0;
    // A calendar identifier ("NSGregorianCalendar", ...); none when unset.
    std::optional<std::string> repeatCalendar;
    bool hasAction = true;
    int32_t applicationIconBadgeNumber = 0;
    // A dictionary, or null.
    NSObjectRef userInfo;
};

// The platform's default sound name constant.
extern const char* const UILocalNotificationDefaultSoundName;

// Whether ICU knows the time zone (an Olson name such as "Europe/Paris", or "UTC").
bool UIKitTimeZoneKnown(const std::string& name);
// Whether ICU has the calendar of the platform identifier.
bool UIKitCalendarKnown(const std::string& identifier);
// The identifier of the current locale's calendar ("NSGregorianCalendar" when
// ICU names one the platform has no identifier for).
std::string UIKitCurrentCalendarIdentifier();
