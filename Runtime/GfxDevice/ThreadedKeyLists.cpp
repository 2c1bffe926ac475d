/*
 * Holds the one instance of the key lists and moves a key from pending to done in a single locked
 * step, so no holder of the mutex sees it between the two.
 */
#include "Runtime/GfxDevice/ThreadedKeyLists.h"

#include "Runtime/Threads/Thread.h"

namespace
{
// Static data: constructed before main, destroyed at exit.
GfxThreadedKeyLists s_GfxThreadedKeyLists;
} // namespace

GfxThreadedKeyLists& GetGfxThreadedKeyLists()
{
    return s_GfxThreadedKeyLists;
}

bool MoveGfxThreadedKeyToDone(uintptr_t key)
{
    if (Thread::CurrentThreadIsMainThread())
        return false;
    GfxThreadedKeyLists& lists = s_GfxThreadedKeyLists;
    Mutex::AutoLock lock(lists.mutex);
    for (size_t i = 0; i < lists.pending.size(); ++i)
    {
        if (lists.pending[i] != key)
            continue;
        // Closes the gap in order: taking 5 out of {3, 5, 8} leaves {3, 8}.
        for (size_t at = i + 1; at < lists.pending.size(); ++at)
            lists.pending[at - 1] = lists.pending[at];
        lists.pending.resize_uninitialized(lists.pending.size() - 1);
        lists.done.push_back(key);
        return true;
    }
    return false;
}
