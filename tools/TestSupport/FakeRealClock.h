#pragma once

#include "Runtime/Time/RealClock.h"

// A real clock that reads whatever the test set.
class FakeRealClock final : public RealClock
{
public:
    explicit FakeRealClock(double now = 0.0) : m_Now(now) {}
    double GetTimeSinceStartup() override { return m_Now; }
    void Set(double now) { m_Now = now; }
    void Advance(double seconds) { m_Now += seconds; }

private:
    double m_Now;
};
