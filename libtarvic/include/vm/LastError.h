#pragma once

// The thread-static slot of platform invoke's last error.

#include <cstdint>

namespace tarvic::vm
{
class LastError
{
public:
    // Reserves the slot once, at start-up.
    static void InitializeLastErrorThreadStatic();
    // Its thread-static index, -1 before start-up.
    static int32_t GetLastErrorThreadStaticIndex();
};
} // namespace tarvic::vm
