/*
 * Keeps a 32-bit error code for each managed thread in a thread-static slot. The slot's index is
 * registered once and shared through an atomic. Before that, or on a thread with no current
 * Thread, stores are dropped and reads give 0.
 */
#include "libtarvic/include/vm/LastError.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "libtarvic/include/vm/Thread.h"

namespace tarvic::vm
{
namespace
{
std::atomic<int32_t> s_LastErrorIndex{-1};

void* CurrentSlot()
{
    const int32_t index = s_LastErrorIndex.load(std::memory_order_acquire);
    return index == -1 || Thread::Current() == nullptr ? nullptr : Thread::GetThreadStaticData(index);
}
} // namespace

void LastError::InitializeLastErrorThreadStatic()
{
    if (s_LastErrorIndex.load(std::memory_order_acquire) == -1)
        s_LastErrorIndex.store(Thread::RegisterThreadStatic(int32_t(sizeof(uint32_t))), std::memory_order_release);
}

int32_t LastError::GetLastErrorThreadStaticIndex()
{
    return s_LastErrorIndex.load(std::memory_order_acquire);
}

// Call this right after the native call, before another library call can change errno.
void LastError::StoreLastError()
{
    SetLastError(uint32_t(errno));
}

void LastError::SetLastError(uint32_t code)
{
    if (void* slot = CurrentSlot())
        std::memcpy(slot, &code, sizeof(code));
}

uint32_t LastError::GetLastError()
{
    uint32_t code = 0;
    if (const void* slot = CurrentSlot())
        std::memcpy(&code, slot, sizeof(code));
    return code;
}
} // namespace tarvic::vm
