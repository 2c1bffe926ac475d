#pragma once

// The thread-static slot of platform invoke's last error: the native error
// code a platform call left on the calling thread.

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
    // The calling thread's native error code (errno) into its slot, right after
    // a platform call that asks for it.
    static void StoreLastError();
    // The calling thread's slot; writes are dropped and reads give 0 before
    // start-up or on a thread that is not attached.
    static void SetLastError(uint32_t code);
    static uint32_t GetLastError();
};
} // namespace tarvic::vm
