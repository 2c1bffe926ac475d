#pragma once

// The clocks of System.DateTime and the time-zone rules of
// System.CurrentSystemTimeZone, in 100 ns ticks.

#include <cstdint>

struct TarvicArray;

namespace tarvic::icalls::mscorlib::System
{
struct DateTime
{
    // Ticks since 0001-01-01, UTC.
    static int64_t GetNow();
    static int64_t GetTimeMonotonic();
};

struct CurrentSystemTimeZone
{
    // Stores a new array of 4 ticks {daylight start, daylight end, UTC offset,
    // daylight delta} and one of 2 names {standard, daylight}; false, with
    // both arrays stored but left empty, when the year's data is not known.
    static bool GetTimeZoneData(int32_t year, TarvicArray** data, TarvicArray** names);
};
} // namespace tarvic::icalls::mscorlib::System
