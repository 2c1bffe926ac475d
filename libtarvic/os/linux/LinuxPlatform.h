#pragma once

#include <cstdint>
#include <string>

namespace tarvic::os::linux_platform
{
// The executable's path from /proc/self/exe; empty when it cannot be read.
std::string ReadExecutablePath();
// The system's boot time in whole calendar seconds (now less CLOCK_BOOTTIME);
// false when a clock cannot be read.
bool GetBootTimeSeconds(int64_t& seconds);
} // namespace tarvic::os::linux_platform
