/*
 * Keeps a per-thread count of held lock ranks and stops the process when a blocking take breaks
 * the order or the world-stop rule. A lock calls CheckBlockingTake before it waits, NoteTaken once
 * it has the lock and NoteReleased when it gives it up. The counts are thread-local, so they need
 * no lock of their own. With asserts off, just the rank names and their lookup remain.
 */
#include "Runtime/Threads/LockOrder.h"

#include <cstdlib>
#include <unistd.h>

#include "Runtime/Strings/Format.h"

// Present in sanitizer builds only: there the stop shows the path that took the
// locks.
extern "C" __attribute__((weak)) void __sanitizer_print_stack_trace();

namespace
{
// Built from the same list as LockRank, so a rank's value is its index here.
const char* const kLockRankNames[kLockRankCount] = {
#define KORVA_LOCK_RANK(name, displayName) displayName,
#include "Runtime/Threads/LockRanks.inc"
#undef KORVA_LOCK_RANK
};

#if KORVA_ASSERTS_ENABLED
// The calling thread's hold count of each rank.
thread_local int t_LockRankHeld[kLockRankCount] = {};
// Whether the calling thread has the world stopped.
thread_local bool t_InWorldStop = false;

// Straight to standard error: the log takes ranked locks and allocates.
[[noreturn]] void StopWithText(const char* text);

[[noreturn]] void StopOnLockOrder(int taken, int held)
{
    char text[512];
    FormatBuffer(text, sizeof(text),
                 "Lock order: the %s was taken while the %s was held; the order is the list in Runtime/Threads/LockRanks.inc.\n",
                 kLockRankNames[taken], kLockRankNames[held]);
    StopWithText(text);
}

[[noreturn]] void StopOnWorldStop(int taken)
{
    char text[512];
    FormatBuffer(text, sizeof(text),
                 "World stop: the %s was taken while the world was stopped; a world stop takes only the locks in "
                 "Runtime/Threads/WorldStopRanks.inc.\n",
                 kLockRankNames[taken]);
    StopWithText(text);
}

[[noreturn]] void StopWithText(const char* text)
{
    size_t length = 0;
    while (text[length] != '\0')
        ++length;
    ssize_t written = write(STDERR_FILENO, text, length);
    (void)written;
    // The address of a weak symbol that nothing defines is null.
    if (__sanitizer_print_stack_trace != nullptr)
        __sanitizer_print_stack_trace();
    abort();
}
#endif
} // namespace

const char* GetLockRankName(LockRank rank)
{
    return kLockRankNames[static_cast<int>(rank)];
}

#if KORVA_ASSERTS_ENABLED
void LockOrder::CheckBlockingTake(LockRank rank)
{
    const int taken = static_cast<int>(rank);
    // A rank already held passes both checks below, even during a world stop or under a higher
    // rank.
    if (t_LockRankHeld[taken] > 0)
        return;
    if (t_InWorldStop && !IsWorldStopRank(rank))
        StopOnWorldStop(taken);
    // Holding ranks 0 and 3, a take of 2 stops at 3; holding 0 and 2, a take of 3 passes. The scan
    // runs downward, so the message names the highest rank held.
    for (int held = kLockRankCount - 1; held > taken; --held)
    {
        if (t_LockRankHeld[held] > 0)
            StopOnLockOrder(taken, held);
    }
}

void LockOrder::NoteTaken(LockRank rank)
{
    ++t_LockRankHeld[static_cast<int>(rank)];
}

void LockOrder::NoteReleased(LockRank rank)
{
    KORVA_ASSERT_MSG(t_LockRankHeld[static_cast<int>(rank)] > 0, "a ranked lock was released by a thread that does not hold it");
    --t_LockRankHeld[static_cast<int>(rank)];
}

void LockOrder::EnterWorldStop()
{
    t_InWorldStop = true;
}

void LockOrder::LeaveWorldStop()
{
    t_InWorldStop = false;
}

bool LockOrder::IsInWorldStop()
{
    return t_InWorldStop;
}
#endif
