/*
 * Gives the time in ticks of 100 nanoseconds and describes a year's clock changes for the local
 * time zone. The system clock counts from 1970, and kTicksTo1970 shifts it to the date-time epoch.
 * GetTimeZoneData finds the changes by probing the C library's local offset.
 */
#include "os/Time.h"

#include <sys/time.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <string>

#include "linux/LinuxPlatform.h"

namespace tarvic::os
{
namespace
{
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerMillisecond = 10000;
constexpr int64_t kTicksTo1970 = 621355968000000000LL;
// Used when the boot time cannot be read: 300 seconds.
constexpr int64_t kFallbackStartOffset = 3000000000LL;

int64_t StartOffset()
{
    static const int64_t s_Offset = []()
    {
        int64_t bootSeconds = 0;
        if (!linux_platform::GetBootTimeSeconds(bootSeconds))
            return kFallbackStartOffset;
        return (static_cast<int64_t>(std::time(nullptr)) - bootSeconds) * kTicksPerSecond;
    }();
    return s_Offset;
}

// Seconds to add to UTC to get local time. mktime reads the UTC fields as if they were local, so
// at UTC+2 it returns a value 7200 too small and the difference is 7200. Copying tm_isdst makes it
// apply the same daylight rule as at that moment.
int64_t LocalOffsetAt(time_t at)
{
    tm local;
    tm utc;
    localtime_r(&at, &local);
    gmtime_r(&at, &utc);
    utc.tm_isdst = local.tm_isdst;
    return static_cast<int64_t>(at) - static_cast<int64_t>(mktime(&utc));
}

std::string Abbreviation(time_t at)
{
    tm local;
    localtime_r(&at, &local);
    char name[64];
    if (strftime(name, sizeof(name), "%Z", &local) == 0)
        name[0] = '\0';
    return name;
}

int64_t LocalTicks(time_t at, int64_t offset)
{
    return (static_cast<int64_t>(at) + offset) * kTicksPerSecond + kTicksTo1970;
}
} // namespace

int64_t Time::GetTicks100NanosecondsMonotonic()
{
    timeval now;
    if (gettimeofday(&now, nullptr) != 0)
        return 0;
    return static_cast<int64_t>(now.tv_sec) * kTicksPerSecond + static_cast<int64_t>(now.tv_usec) * 10;
}

int64_t Time::GetTicks100NanosecondsDateTime()
{
    return GetTicks100NanosecondsMonotonic() + kTicksTo1970;
}

uint32_t Time::GetTicksMillisecondsMonotonic()
{
    // The cast keeps the low 32 bits, so the count wraps after 4294967296 ms, about 49.7 days.
    return static_cast<uint32_t>((GetTicks100NanosecondsMonotonic() - StartOffset()) / kTicksPerMillisecond);
}

bool TimeZone::GetTimeZoneData(int32_t year, int64_t data[4], std::string names[2])
{
    tm start;
    std::memset(&start, 0, sizeof(start));
    start.tm_year = year - 1900;
    start.tm_mday = 1;
    start.tm_isdst = 0;
    // Outside 1970 to 2037, or when mktime fails, only the names are filled in and data is left as
    // passed.
    time_t t = year >= 1970 && year <= 2037 ? mktime(&start) : static_cast<time_t>(-1);
    if (t == static_cast<time_t>(-1))
    {
        const time_t now = std::time(nullptr);
        names[0] = names[1] = Abbreviation(now);
        return true;
    }

    int64_t offset = LocalOffsetAt(t);
    bool inDaylight = false;
    for (int day = 0; day < 365; ++day)
    {
        // Daily steps only show that the offset changed within the last day; the exact minute is
        // searched for below.
        t += 86400;
        const int64_t current = LocalOffsetAt(t);
        if (current == offset)
            continue;
        // Back an hour at a time to the old offset, then forward a minute at a
        // time to the change.
        time_t transition = t;
        for (int hours = 0; hours < 48 && LocalOffsetAt(transition) != offset; ++hours)
            transition -= 3600;
        for (int minutes = 0; minutes < 48 * 60 && LocalOffsetAt(transition) == offset; ++minutes)
            transition += 60;
        const std::string name = Abbreviation(t);
        if (!inDaylight)
        {
            names[1] = name;
            // Local time by the offset in force before the change: one at 01:00 UTC with an old
            // offset of 3600 is recorded as 02:00.
            data[0] = LocalTicks(transition, offset);
            data[2] = offset * kTicksPerSecond;
            data[3] = (current - offset) * kTicksPerSecond;
            offset = current;
            inDaylight = true;
        }
        else
        {
            names[0] = name;
            data[1] = LocalTicks(transition, offset);
            return true;
        }
    }
    // Reached when the year did not show two changes; equal names and a zero difference report no
    // daylight time.
    names[0] = names[1] = Abbreviation(t);
    data[0] = 0;
    data[1] = 0;
    data[2] = offset * kTicksPerSecond;
    data[3] = 0;
    return true;
}
} // namespace tarvic::os
