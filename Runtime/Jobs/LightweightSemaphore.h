#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Threads/Semaphore.h"

// A counting semaphore that touches the system only when a thread must sleep or
// be woken: the count goes negative by the number of sleepers. Releases never
// raise it above the maximum, so wakes given while nobody sleeps do not pile up.
// The job queue's workers sleep on one. Its count, raised by every scheduling
// and watched by spinning workers, has a cache line of its own.
struct alignas(kJobCacheLine) LightweightSemaphore
{
    explicit LightweightSemaphore(int64_t maximum) : count(0), maximumCount(maximum) {}

    // Takes a unit, sleeping when there is none; first looks up to spinYields
    // times for one to arrive, yielding the processor between looks.
    void Wait(int spinYields = 0);
    // Looks for a unit without sleeping while *holding stays above zero, for up
    // to spinNanoseconds, pausing between looks (a spinner keeps its
    // processor: it is there for work due within microseconds). True when it
    // took one.
    bool TryWaitSpinning(const std::atomic<int32_t>& holding, int64_t spinNanoseconds);
    // Adds up to n units (never above the maximum), waking as many sleepers as
    // the raise covers (one directly, the others through the woken).
    void Release(int32_t n);

    std::atomic<int32_t> count;
    int64_t maximumCount;
    Semaphore semaphore;
    // Wakes owed to sleepers that a woken sleeper passes on: a release wakes one
    // sleeper itself and leaves the rest to the woken, so the releasing thread
    // makes one system call however many it wakes.
    std::atomic<int32_t> wakesToPass{0};
};
