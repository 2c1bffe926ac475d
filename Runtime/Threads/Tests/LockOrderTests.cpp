// The engine's lock order as checked in debug builds: what the order allows
// (the order itself, re-entry, try-locks against it) passes without a report,
// and a blocking take against it stops the process naming both locks.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "tools/TestSupport/LogRecorder.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Threads/LockOrder.h"

namespace
{
std::string NameOf(int rank)
{
    return GetLockRankName(static_cast<LockRank>(rank));
}

TEST(LockOrder, RankListKeepsTheLoadingLocksFirstAndNamesEveryRankOnce)
{
    const char* const kLoadingLocks[] = {"manager lock", "integration lock", "object-creation lock", "streams lock"};
    for (int rank = 0; rank < 4; ++rank)
        EXPECT_EQ(NameOf(rank), kLoadingLocks[rank]);
    std::set<std::string> names;
    for (int rank = 0; rank < kLockRankCount; ++rank)
    {
        EXPECT_FALSE(NameOf(rank).empty()) << rank;
        EXPECT_TRUE(names.insert(NameOf(rank)).second) << NameOf(rank);
    }
}

// Every pair in order, re-entry of the first under the second, and a try-lock
// against the order followed by a blocking re-take of the lock it got.
TEST(LockOrder, EveryPairTakenInOrderOrTriedAgainstItPasses)
{
    for (int first = 0; first < kLockRankCount; ++first)
    {
        OrderedMutex earlier(static_cast<LockRank>(first));
        for (int later = first + 1; later < kLockRankCount; ++later)
        {
            LogRecorder log;
            OrderedMutex after(static_cast<LockRank>(later));
            earlier.Lock();
            after.Lock();
            earlier.Lock(); // held already: re-entry is in order
            earlier.Unlock();
            after.Unlock();
            earlier.Unlock();
            EXPECT_EQ(log.Size(), 0u) << NameOf(first) << " before " << NameOf(later);

            after.Lock();
            ASSERT_TRUE(earlier.TryLock()); // cannot wait, so never reported
            earlier.Lock();
            earlier.Unlock();
            earlier.Unlock();
            after.Unlock();
            earlier.Lock(); // nothing is held any more
            earlier.Unlock();
            EXPECT_EQ(log.Size(), 0u) << NameOf(first) << " tried under " << NameOf(later);
        }
    }
}

TEST(LockOrder, ReadWriteLockCountsReadingAndWritingAlike)
{
    OrderedReadWriteLock earlier(LockRank::kManager);
    OrderedMutex after(LockRank::kStreams);
    {
        OrderedReadWriteLock::AutoReadLock read(earlier);
        OrderedMutex::AutoLock lock(after);
    }
    {
        OrderedReadWriteLock::AutoWriteLock write(earlier);
        OrderedMutex::AutoLock lock(after);
    }
}

#if KORVA_ASSERTS_ENABLED
struct AgainstTheOrder
{
    LockRank taken;
    LockRank held;
};

std::string ReportOf(const AgainstTheOrder& take)
{
    return "Lock order: the " + NameOf(static_cast<int>(take.taken)) + " was taken while the " + NameOf(static_cast<int>(take.held)) +
           " was held";
}

// Every pair of the loading locks, each neighbouring pair of the whole list,
// and its two ends.
std::vector<AgainstTheOrder> CasesAgainstTheOrder()
{
    std::vector<AgainstTheOrder> cases;
    for (int taken = 0; taken < 4; ++taken)
        for (int held = taken + 2; held < 4; ++held)
            cases.push_back({static_cast<LockRank>(taken), static_cast<LockRank>(held)});
    for (int taken = 0; taken + 1 < kLockRankCount; ++taken)
        cases.push_back({static_cast<LockRank>(taken), static_cast<LockRank>(taken + 1)});
    cases.push_back({static_cast<LockRank>(0), static_cast<LockRank>(kLockRankCount - 1)});
    return cases;
}

// The stopped child prints a stack trace; symbolising it starts a symboliser per
// death, which costs most of these tests' time and is not what they check. The
// children are started anew with it turned off; the parent keeps its settings.
class LockOrderDeathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Style = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        for (Saved& saved : m_Saved)
        {
            const char* value = getenv(saved.name);
            saved.had = value != nullptr;
            saved.value = value != nullptr ? value : "";
            setenv(saved.name, (saved.value + (saved.value.empty() ? "" : ":") + "symbolize=0").c_str(), 1);
        }
    }
    void TearDown() override
    {
        for (const Saved& saved : m_Saved)
        {
            if (saved.had)
                setenv(saved.name, saved.value.c_str(), 1);
            else
                unsetenv(saved.name);
        }
        GTEST_FLAG_SET(death_test_style, m_Style);
    }

private:
    struct Saved
    {
        const char* name;
        bool had = false;
        std::string value;
    };
    Saved m_Saved[2] = {{"ASAN_OPTIONS", false, ""}, {"TSAN_OPTIONS", false, ""}};
    std::string m_Style;
};

TEST_F(LockOrderDeathTest, BlockingTakeAgainstTheOrderStopsNamingBothLocks)
{
    for (const AgainstTheOrder& take : CasesAgainstTheOrder())
    {
        OrderedMutex taken(take.taken);
        OrderedMutex held(take.held);
        EXPECT_DEATH(
            {
                held.Lock();
                taken.Lock();
            },
            ReportOf(take))
            << ReportOf(take);
    }
}

TEST_F(LockOrderDeathTest, ReadAndWriteTakesAgainstTheOrderStopToo)
{
    const AgainstTheOrder take{LockRank::kAssetBundleManager, LockRank::kHeapAllocator};
    OrderedReadWriteLock taken(take.taken);
    OrderedMutex held(take.held);
    EXPECT_DEATH(
        {
            held.Lock();
            taken.ReadLock();
        },
        ReportOf(take));
    EXPECT_DEATH(
        {
            held.Lock();
            taken.WriteLock();
        },
        ReportOf(take));
}

// A lock taken while a later one is held through another lock of the later
// rank: the check is by rank, not by mutex.
TEST_F(LockOrderDeathTest, AnyHeldLockOfALaterRankCounts)
{
    OrderedMutex first(LockRank::kIntegration);
    OrderedMutex second(LockRank::kIntegration);
    OrderedMutex manager(LockRank::kManager);
    first.Lock();
    second.Lock(); // same rank, other mutex: allowed
    second.Unlock();
    first.Unlock();
    EXPECT_DEATH(
        {
            second.Lock();
            manager.Lock();
        },
        ReportOf({LockRank::kManager, LockRank::kIntegration}));
}
#endif
} // namespace
