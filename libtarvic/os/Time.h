#pragma once

#include <cstdint>
#include <string>

namespace tarvic::os
{
// Times in 100 ns ticks, as managed code sees them.
class Time
{
public:
    // Wall-clock ticks since 1970-01-01; 0 when the clock cannot be read.
    static int64_t GetTicks100NanosecondsMonotonic();
    // The same, counted from 0001-01-01.
    static int64_t GetTicks100NanosecondsDateTime();
    // Milliseconds since boot, truncated to 32 bits; only differences mean
    // something. (Waits do not use it: they time out on the monotonic clock.)
    static uint32_t GetTicksMillisecondsMonotonic();
};

class TimeZone
{
public:
    // Daylight-saving data of a year: values {start, end (ticks since
    // 0001-01-01, local), UTC offset, daylight delta (ticks)} and names
    // {standard, daylight}. Years outside 1970-2037 leave the values untouched.
    static bool GetTimeZoneData(int32_t year, int64_t data[4], std::string names[2]);
};
} // namespace tarvic::os
