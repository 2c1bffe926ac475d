#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Logging/Assert.h"

// The engine's one lock order, lowest first (LockRanks.inc). A thread may take a
// lock while it holds only locks of lower rank; taking again a rank it holds
// already is always allowed (the mutexes are recursive).
enum class LockRank : uint8_t
{
#define KORVA_LOCK_RANK(name, displayName) k##name,
#include "Runtime/Threads/LockRanks.inc"
#undef KORVA_LOCK_RANK
};
constexpr int kLockRankCount = 0
#define KORVA_LOCK_RANK(name, displayName) +1
#include "Runtime/Threads/LockRanks.inc"
#undef KORVA_LOCK_RANK
    ;
static_assert(static_cast<int>(LockRank::kStreams) == 3, "the persistent manager's four locks come first");

// The display name: "manager lock", "integration lock", ...
const char* GetLockRankName(LockRank rank);

// The ranks a world stop takes first (WorldStopRanks.inc), in rank order.
constexpr LockRank kWorldStopRanks[] = {
#define KORVA_WORLD_STOP_RANK(name) LockRank::k##name,
#include "Runtime/Threads/WorldStopRanks.inc"
#undef KORVA_WORLD_STOP_RANK
};
constexpr bool IsWorldStopRank(LockRank rank)
{
    for (LockRank member : kWorldStopRanks)
    {
        if (member == rank)
            return true;
    }
    return false;
}
constexpr bool WorldStopRanksAscend()
{
    for (size_t i = 1; i < sizeof(kWorldStopRanks) / sizeof(kWorldStopRanks[0]); ++i)
    {
        if (kWorldStopRanks[i - 1] >= kWorldStopRanks[i])
            return false;
    }
    return true;
}
static_assert(WorldStopRanksAscend(), "the world stop's ranks are listed in rank order");

// Debug builds keep, per thread, how often each rank is held: a fixed array of
// counts, because the record runs inside the allocators' locks and must not
// allocate. A blocking take while a rank that comes later is held stops the
// process with "Lock order: the <taken> was taken while the <held> was held"; a
// try-lock cannot wait, so it is recorded, never reported. Release builds keep
// nothing.
//
// Between EnterWorldStop and LeaveWorldStop (the thread that stopped the world,
// holding the world stop's locks) a blocking take of a rank outside
// kWorldStopRanks that the thread does not hold yet stops the process with
// "World stop: the <taken> was taken while the world was stopped": a suspended
// thread may hold it, and the take would wait forever.
namespace LockOrder
{
#if KORVA_ASSERTS_ENABLED
void CheckBlockingTake(LockRank rank);
void NoteTaken(LockRank rank);
void NoteReleased(LockRank rank);
void EnterWorldStop();
void LeaveWorldStop();
bool IsInWorldStop();
#else
inline void CheckBlockingTake(LockRank)
{
}
inline void NoteTaken(LockRank)
{
}
inline void NoteReleased(LockRank)
{
}
inline void EnterWorldStop()
{
}
inline void LeaveWorldStop()
{
}
inline bool IsInWorldStop()
{
    return false;
}
#endif
} // namespace LockOrder
