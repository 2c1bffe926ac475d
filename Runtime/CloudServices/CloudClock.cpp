/*
 * Serves the pipeline's time readings from the system's clocks until another clock is installed.
 * Both functions share one atomic pointer, and null is replaced before it is stored, so a reader
 * on another thread gets either the old clock or the new one.
 */
#include "Runtime/CloudServices/CloudClock.h"

#include <atomic>
#include <ctime>

namespace KorvaEngine::CloudWebService
{
namespace
{
class SystemCloudClock final : public ICloudClock
{
public:
    uint32_t WallSeconds() override { return static_cast<uint32_t>(::time(nullptr)); }
    uint32_t MonotonicSeconds() override
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<uint32_t>(now.tv_sec);
    }
    uint64_t WallMilliseconds() override
    {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        // The cast comes first so that the multiplication runs in 64 bits; 3 s and 250000000 ns
        // give 3250.
        return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    }
    uint64_t MonotonicNanoseconds() override
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
    }
};

SystemCloudClock s_SystemCloudClock;
std::atomic<ICloudClock*> s_CloudClock{&s_SystemCloudClock};
} // namespace

ICloudClock& GetCloudClock()
{
    return *s_CloudClock.load(std::memory_order_acquire);
}

void SetCloudClock(ICloudClock* clock)
{
    // Ownership stays with the caller: readers hold a plain reference, so an installed clock must
    // outlive their use of it.
    s_CloudClock.store(clock != nullptr ? clock : &s_SystemCloudClock, std::memory_order_release);
}
} // namespace KorvaEngine::CloudWebService
