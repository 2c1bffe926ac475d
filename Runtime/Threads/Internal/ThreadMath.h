#pragma once

#include <cstdint>

// The arithmetic of Thread kept apart from the system calls so that it can be
// checked on its own.
namespace ThreadMath
{
// The scheduling priority for an engine priority of 0 to 4, given the priority
// the thread had at creation (normal) and the policy's range. Above normal lies
// halfway between normal and the maximum, below normal halfway between the
// minimum and normal (both rounded toward zero); values outside 0-4 give the
// minimum.
int32_t TargetSchedulingPriority(int32_t priority, int32_t atCreation, int32_t minimum, int32_t maximum);

// The interval Sleep passes to the system: whole seconds and nanoseconds at
// microsecond resolution. Durations that are not positive (NaN included) give
// {0, 0}; durations beyond 2^31 seconds are cut there.
struct SleepInterval
{
    int64_t seconds;
    int64_t nanoseconds;
};
SleepInterval SleepIntervalFromSeconds(double seconds);
} // namespace ThreadMath
