#pragma once

#include <cstdint>

// Stand-in for the monotonic tick clock and its time base. Ticks are nanoseconds
// of CLOCK_MONOTONIC here, so the time base is 1/1; callers still convert through
// it, as they would on a device whose ticks are not nanoseconds.
struct mach_timebase_info_data_t
{
    uint32_t numer;
    uint32_t denom;
};

uint64_t mach_absolute_time();
// Fills the tick-to-nanosecond ratio; returns 0 (success).
int mach_timebase_info(mach_timebase_info_data_t* info);

// Ticks to nanoseconds with a time base read once and cached.
uint64_t MachTicksToNanoseconds(uint64_t ticks);
