#pragma once

#include <cstdint>

// Stand-in for the system's dispatch semaphores: a counting semaphore behind an
// opaque handle, created with a start count and released explicitly.
struct dispatch_semaphore_s;
using dispatch_semaphore_t = dispatch_semaphore_s*;
using dispatch_time_t = uint64_t;

constexpr dispatch_time_t DISPATCH_TIME_NOW = 0;
constexpr dispatch_time_t DISPATCH_TIME_FOREVER = ~0ull;

// Null when the count is negative or the system has no semaphore to give.
dispatch_semaphore_t dispatch_semaphore_create(long count);
// Waits for a unit. Only DISPATCH_TIME_NOW (try) and DISPATCH_TIME_FOREVER are
// supported; returns 0 when a unit was taken, non-zero when it timed out.
long dispatch_semaphore_wait(dispatch_semaphore_t semaphore, dispatch_time_t timeout);
// Adds a unit, waking one waiter. Returns 0: this stand-in cannot tell whether
// a waiter was woken.
long dispatch_semaphore_signal(dispatch_semaphore_t semaphore);
// Destroys the semaphore; nothing may wait on it any more.
void dispatch_release(dispatch_semaphore_t semaphore);
