// The persistent manager's lock order as checked in debug builds: every pair of
// locks taken against the order is reported with both names, and what the order
// allows (the order itself, re-entry, try-locks) is not.

#include <gtest/gtest.h>

#include <string>

#include "tools/TestSupport/LogRecorder.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Objects/PersistentManagerLockOrder.h"

namespace
{
#if KORVA_ASSERTS_ENABLED
struct Locks
{
    OrderedMutex mutexes[kPersistentManagerLockCount] = {
        OrderedMutex(PersistentManagerLock::kManager), OrderedMutex(PersistentManagerLock::kIntegration),
        OrderedMutex(PersistentManagerLock::kObjectCreation), OrderedMutex(PersistentManagerLock::kStreams)};
};

std::string NameOf(int lock)
{
    return GetPersistentManagerLockName(static_cast<PersistentManagerLock>(lock));
}

TEST(PersistentManagerLockOrder, EveryPairTakenAgainstTheOrderIsReportedWithBothNames)
{
    Locks locks;
    for (int first = 0; first < kPersistentManagerLockCount; ++first)
    {
        for (int later = first + 1; later < kPersistentManagerLockCount; ++later)
        {
            LogRecorder log;
            locks.mutexes[first].Lock();
            locks.mutexes[later].Lock();
            locks.mutexes[first].Lock(); // held already: re-entry is in order
            locks.mutexes[first].Unlock();
            locks.mutexes[later].Unlock();
            locks.mutexes[first].Unlock();
            EXPECT_EQ(log.Size(), 0u) << NameOf(first) << " before " << NameOf(later);

            locks.mutexes[later].Lock();
            ASSERT_TRUE(locks.mutexes[first].TryLock()); // cannot wait, so never reported
            locks.mutexes[first].Unlock();
            EXPECT_EQ(log.Size(), 0u);
            locks.mutexes[first].Lock();
            locks.mutexes[first].Unlock();
            locks.mutexes[later].Unlock();
            const std::string report = "the " + NameOf(first) + " was taken while the " + NameOf(later) + " was held";
            EXPECT_EQ(log.CountContaining(report, kLogTypeAssert), 1) << report;
            EXPECT_EQ(log.Size(), 1u) << report;
        }
    }
}
#endif
} // namespace
