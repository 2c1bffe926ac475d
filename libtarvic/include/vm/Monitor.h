#pragma once

// Every managed object can be used as a lock. Its state lives in a monitor
// record attached to the object's header on first use and detached again when
// the last holder leaves with nobody waiting, so most objects never carry one.
// Records are recycled, never freed: a stale pointer read by a racing thread
// always points to a record. Recursion is per OS thread.

#include <cstdint>

struct TarvicObject;

namespace tarvic::vm
{
class Monitor
{
public:
    // Time-outs are milliseconds; -1 (any negative value) waits without limit.
    static constexpr int32_t kInfiniteTimeout = -1;

    // True when the calling thread now holds the monitor; 0 does not wait.
    static bool TryEnter(TarvicObject* object, int32_t timeoutMs);
    static void Enter(TarvicObject* object) { TryEnter(object, kInfiniteTimeout); }
    // Raises System.Threading.SynchronizationLockException for a caller that
    // does not hold the monitor, as do Wait, Pulse and PulseAll.
    static void Exit(TarvicObject* object);
    // Releases, waits for a pulse and re-acquires with the recursion count it
    // had; false only when the time-out elapsed.
    static bool Wait(TarvicObject* object, int32_t timeoutMs);
    // Wakes the newest waiter; nothing when nobody waits.
    static void Pulse(TarvicObject* object);
    static void PulseAll(TarvicObject* object);
    // True when some thread holds the monitor (whichever it is).
    static bool IsAcquired(TarvicObject* object);
};
} // namespace tarvic::vm
