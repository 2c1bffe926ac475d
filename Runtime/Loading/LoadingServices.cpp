/*
 * Supplies the loading code with a replaceable tick clock, held in an atomic so threads can read
 * it while it is being set, and converts ticks to nanoseconds.
 */
#include "Runtime/Loading/LoadingServices.h"

#include <atomic>

#include "Platform/libSystem/MachTime.h"

namespace
{
std::atomic<LoadingTickSource> s_TickSource{&mach_absolute_time};
} // namespace

void SetLoadingTickSource(LoadingTickSource source)
{
    // Null brings back the platform clock, so GetLoadingTicks can call the pointer unchecked.
    s_TickSource.store(source != nullptr ? source : &mach_absolute_time);
}

uint64_t GetLoadingTicks()
{
    return s_TickSource.load()();
}

uint64_t AbsoluteTicksToNanoseconds(uint64_t ticks)
{
    static const mach_timebase_info_data_t s_TimeBase = []
    {
        mach_timebase_info_data_t base{0, 0};
        mach_timebase_info(&base);
        return base;
    }();
    if (s_TimeBase.denom == 0)
        return 0;
    return ticks * s_TimeBase.numer / s_TimeBase.denom;
}
