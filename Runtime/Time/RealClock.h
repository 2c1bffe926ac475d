#pragma once

// The real clock that game time is derived from. The player reads the monotonic
// system clock; tests hand the time manager a clock they step by hand.
class RealClock
{
public:
    virtual ~RealClock() = default;
    // Seconds since the clock's first reading. Must not follow wall-clock changes.
    virtual double GetTimeSinceStartup() = 0;
};

// The process-wide monotonic clock: its first reading is 0, later ones count the
// seconds since then.
RealClock& GetSystemRealClock();
