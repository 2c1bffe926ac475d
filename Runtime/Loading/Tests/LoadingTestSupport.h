#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Loading/LoadingServices.h"

// A tick clock the test moves by hand; ticks are nanoseconds (the stand-in's
// time base is 1/1).
struct FakeTicks
{
    static std::atomic<uint64_t>& Now()
    {
        static std::atomic<uint64_t> s_Now{1000};
        return s_Now;
    }
    static uint64_t Read() { return Now().load(); }
    static void AdvanceMs(uint64_t ms) { Now().fetch_add(ms * 1000000); }
};

// Installs the fake clock for a test's scope.
class ScopedFakeTicks
{
public:
    ScopedFakeTicks() { SetLoadingTickSource(&FakeTicks::Read); }
    ~ScopedFakeTicks() { SetLoadingTickSource(nullptr); }
};
