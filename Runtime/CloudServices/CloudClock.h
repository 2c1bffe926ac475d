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
};

ICloudClock& GetCloudClock();
// Null restores the system's clocks.
void SetCloudClock(ICloudClock* clock);
} // namespace KorvaEngine::CloudWebService
