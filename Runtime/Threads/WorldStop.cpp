#include "Runtime/Threads/WorldStop.h"

#include <cstdio>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/LockOrder.h"

namespace
{
// The passes below, one per rank; a rank added to the list needs its pass.
static_assert(sizeof(kWorldStopRanks) / sizeof(kWorldStopRanks[0]) == 8, "every world-stop rank is taken below");
static_assert(kWorldStopRanks[0] == LockRank::kLogCallback && kWorldStopRanks[1] == LockRank::kLogOnce &&
                  kWorldStopRanks[2] == LockRank::kCustomAllocators && kWorldStopRanks[3] == LockRank::kHeapAllocator &&
                  kWorldStopRanks[4] == LockRank::kLinearAllocator && kWorldStopRanks[5] == LockRank::kDebugAllocator &&
                  kWorldStopRanks[6] == LockRank::kAddressTracker && kWorldStopRanks[7] == LockRank::kStandardStreams,
              "the world stop takes its locks in the list's order");
} // namespace

void HoldLocksForWorldStop()
{
    // The log callbacks' locks, then the once-set's.
    HoldLogForWorldStop();
    // Custom slots, heap, linear, debug allocators, then the trackers.
    GetMemoryManager().HoldAllocatorsForWorldStop();
    // The C library's stream locks are recursive for their owner.
    flockfile(stdout);
    flockfile(stderr);
    LockOrder::EnterWorldStop();
}

void ReleaseLocksAfterWorldStop()
{
    LockOrder::LeaveWorldStop();
    funlockfile(stderr);
    funlockfile(stdout);
    GetMemoryManager().ReleaseAllocatorsAfterWorldStop();
    ReleaseLogAfterWorldStop();
}
