/*
 * Checks time zone and calendar names against ICU and translates between the platform's calendar
 * identifiers and ICU's type names. Both directions search the one table: UIKitCalendarKnown goes
 * from identifier to type, UIKitCurrentCalendarIdentifier from type to identifier.
 */
#include "Platform/UIKit/LocalNotification.h"

#include <cstring>
#include <memory>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

const char* const UILocalNotificationDefaultSoundName = "UILocalNotificationDefaultSoundName";

namespace
{
struct CalendarName
{
    const char* identifier;
    const char* icuType;
};
// The second string must be spelled as ICU's getType returns it, because both lookups compare it
// with strcmp.
const CalendarName kCalendars[] = {
    {"NSGregorianCalendar", "gregorian"}, {"NSBuddhistCalendar", "buddhist"},   {"NSChineseCalendar", "chinese"},
    {"NSHebrewCalendar", "hebrew"},       {"NSIslamicCalendar", "islamic"},     {"NSIslamicCivilCalendar", "islamic-civil"},
    {"NSJapaneseCalendar", "japanese"},   {"NSRepublicOfChinaCalendar", "roc"}, {"NSPersianCalendar", "persian"},
    {"NSIndianCalendar", "indian"},       {"NSISO8601Calendar", "iso8601"},
};
} // namespace

bool UIKitTimeZoneKnown(const std::string& name)
{
    if (name.empty())
        return false;
    // ICU passes ownership of the new zone to the caller, hence the unique_ptr.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(name)));
    // ICU answers an unknown name with its "Etc/Unknown" zone.
    icu::UnicodeString id;
    return zone != nullptr && *zone != icu::TimeZone::getUnknown();
}

bool UIKitCalendarKnown(const std::string& identifier)
{
    for (const CalendarName& calendar : kCalendars)
    {
        if (identifier != calendar.identifier)
            continue;
        UErrorCode status = U_ZERO_ERROR;
        // The calendar is chosen by a locale keyword: "NSHebrewCalendar" gives
        // "en@calendar=hebrew".
        const std::string locale = std::string("en@calendar=") + calendar.icuType;
        std::unique_ptr<icu::Calendar> made(icu::Calendar::createInstance(icu::Locale(locale.c_str()), status));
        // ICU can succeed with a different calendar than the one asked for, so the type it made is
        // compared as well.
        return U_SUCCESS(status) && made != nullptr && std::strcmp(made->getType(), calendar.icuType) == 0;
    }
    return false;
}

std::string UIKitCurrentCalendarIdentifier()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> current(icu::Calendar::createInstance(status));
    if (U_SUCCESS(status) && current != nullptr)
    {
        for (const CalendarName& calendar : kCalendars)
        {
            if (std::strcmp(current->getType(), calendar.icuType) == 0)
                return calendar.identifier;
        }
    }
    // Reached when ICU fails as well as when its type has no row in the table, so the answer is
    // never empty.
    return "NSGregorianCalendar";
}
