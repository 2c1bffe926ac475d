#include "libtarvic/include/vm/LastError.h"

#include <atomic>

#include "libtarvic/include/vm/Thread.h"

namespace tarvic::vm
{
namespace
{
std::atomic<int32_t> s_LastErrorIndex{-1};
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
} // namespace tarvic::vm
