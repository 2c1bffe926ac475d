#pragma once

#include <cstdint>

// The machine's physical memory in MB, 0 when unknown; asked once and cached.
// Any thread.
uint32_t GetPhysicalMemoryMB();
