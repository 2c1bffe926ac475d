/*
 * Wraps a mutex so that blocking acquisitions out of rank are logged in builds with asserts. Each
 * thread counts its own holds per rank, and Lock, TryLock and Unlock keep those counts in step
 * with the mutex.
 */
#include "Runtime/Objects/PersistentManagerLockOrder.h"

#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

namespace
{
const char* const kLockNames[kPersistentManagerLockCount] = {"manager lock", "integration lock", "object-creation lock", "streams lock"};

#if KORVA_ASSERTS_ENABLED
// The calling thread's hold count of each lock of the order.
thread_local int t_HeldCounts[kPersistentManagerLockCount] = {};

void CheckOrder(PersistentManagerLock lock)
{
    const int taken = static_cast<int>(lock);
    // Taking a held lock again cannot wait on another thread, so manager, streams, manager passes.
    if (t_HeldCounts[taken] > 0)
        return;
    // Scans from the last rank down and reports one conflict: taking manager (0) with integration
    // (1) and streams (3) held names the streams lock.
    for (int held = kPersistentManagerLockCount - 1; held > taken; --held)
    {
        if (t_HeldCounts[held] == 0)
            continue;
        char text[512];
        FormatBuffer(text, sizeof(text),
                     "Lock order: the %s was taken while the %s was held; the order is manager lock, integration lock, "
                     "object-creation lock, streams lock.",
                     kLockNames[taken], kLockNames[held]);
        LogMessage(text, 0, "", __LINE__, kLogAssert);
        return;
    }
}
#endif
} // namespace

const char* GetPersistentManagerLockName(PersistentManagerLock lock)
{
    return kLockNames[static_cast<int>(lock)];
}

void OrderedMutex::Lock()
{
#if KORVA_ASSERTS_ENABLED
    // Checked before waiting, because a thread that deadlocks in the mutex would never reach a
    // later report.
    CheckOrder(m_Lock);
#endif
    m_Mutex.Lock();
#if KORVA_ASSERTS_ENABLED
    ++t_HeldCounts[static_cast<int>(m_Lock)];
#endif
}

bool OrderedMutex::TryLock()
{
    if (!m_Mutex.TryLock())
        return false;
#if KORVA_ASSERTS_ENABLED
    ++t_HeldCounts[static_cast<int>(m_Lock)];
#endif
    return true;
}

void OrderedMutex::Unlock()
{
#if KORVA_ASSERTS_ENABLED
    KORVA_ASSERT_MSG(t_HeldCounts[static_cast<int>(m_Lock)] > 0,
                     "a lock of the persistent manager's order was released by a thread that does not hold it");
    --t_HeldCounts[static_cast<int>(m_Lock)];
#endif
    m_Mutex.Unlock();
}
