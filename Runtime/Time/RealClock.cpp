#include "Runtime/Time/RealClock.h"

#include <ctime>

namespace
{
double ReadMonotonicSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

class SystemRealClock final : public RealClock
{
public:
    double GetTimeSinceStartup() override
    {
        // The start is taken at the first reading, not at static initialisation,
        // so time 0 is when the engine first asked.
        static const double s_Start = ReadMonotonicSeconds();
        return ReadMonotonicSeconds() - s_Start;
    }
};
} // namespace

RealClock& GetSystemRealClock()
{
    static SystemRealClock s_Clock;
    return s_Clock;
}
