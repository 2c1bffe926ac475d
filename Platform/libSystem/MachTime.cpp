/*
 * Reads the monotonic clock as nanosecond ticks and converts ticks through a ratio fetched on the
 * first conversion.
 */
#include "Platform/libSystem/MachTime.h"

#include <ctime>

uint64_t mach_absolute_time()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

int mach_timebase_info(mach_timebase_info_data_t* info)
{
    info->numer = 1;
    info->denom = 1;
    return 0;
}

uint64_t MachTicksToNanoseconds(uint64_t ticks)
{
    static const mach_timebase_info_data_t s_TimeBase = []
    {
        mach_timebase_info_data_t base;
        mach_timebase_info(&base);
        return base;
    }();
    if (s_TimeBase.numer == s_TimeBase.denom)
        return ticks;
    // The 128-bit product cannot overflow before the division, which rounds down.
    return static_cast<uint64_t>(static_cast<unsigned __int128>(ticks) * s_TimeBase.numer / s_TimeBase.denom);
}
