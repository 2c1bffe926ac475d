#pragma once

// The runtime's one way to give up: a single line on the console and exit
// status 1, for what leaves no state the process could go on from.

#include <cstdlib>

#include "Runtime/Logging/LogAssert.h"

namespace tarvic::vm
{
[[noreturn]] inline void FatalError(const char* reason)
{
    PrintConsoleError("Fatal error in the managed runtime: %s\n", reason);
    std::exit(1);
}
} // namespace tarvic::vm
