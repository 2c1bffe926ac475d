#pragma once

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

// Debug builds keep, per thread, how often each rank is held: a fixed array of
// counts, because the record runs inside the allocators' locks and must not
// allocate. A blocking take while a rank that comes later is held stops the
// process with "Lock order: the <taken> was taken while the <held> was held"; a
// try-lock cannot wait, so it is recorded, never reported. Release builds keep
// nothing.
namespace LockOrder
{
#if KORVA_ASSERTS_ENABLED
void CheckBlockingTake(LockRank rank);
void NoteTaken(LockRank rank);
void NoteReleased(LockRank rank);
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
#endif
} // namespace LockOrder
