#pragma once

#include <cstdint>

namespace tarvic::gc
{
// How many passes the finalizer thread has made since the process started:
// what the tests of the wake-up's coalescing observe.
uint32_t GetFinalizerPassCount();
} // namespace tarvic::gc
