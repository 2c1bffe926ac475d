#pragma once

#include <cstdint>

namespace KorvaEngine::CloudWebService
{
// The clocks the cloud pipeline reads: the wall clock for session ids, event
// stamps and expiry, the monotonic clock for the container timer and the
// dispatcher's waits, so that a clock change neither fires nor holds them.
// The system's clocks by default; tests install their own. Any thread.
class ICloudClock
{
public:
    virtual ~ICloudClock() = default;
    // Seconds since the Unix epoch.
    virtual uint32_t WallSeconds() = 0;
    // Seconds of a clock that never goes back.
    virtual uint32_t MonotonicSeconds() = 0;
    // The same clocks finer, for the player sessions' times and ids; a clock
    // that only counts seconds answers them from its seconds.
    virtual uint64_t WallMilliseconds() { return static_cast<uint64_t>(WallSeconds()) * 1000u; }
    virtual uint64_t MonotonicNanoseconds() { return static_cast<uint64_t>(MonotonicSeconds()) * 1000000000u; }
};

ICloudClock& GetCloudClock();
// Null restores the system's clocks.
void SetCloudClock(ICloudClock* clock);
} // namespace KorvaEngine::CloudWebService
