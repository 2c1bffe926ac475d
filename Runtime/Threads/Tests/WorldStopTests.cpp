// The world stop's lock set: while the stopping thread holds it, that thread
// allocates from every allocator and logs without waiting, other threads wait
// at the allocators and the log instead of being caught inside them, and a
// ranked lock outside the set stops a debug build with the lock's name.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/Internal/SpinMutex.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/LockOrder.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/WorldStop.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/Watchdog.h"

namespace
{
class WorldStopEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ::Thread::InitMainThreadID();
        GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
    }
};
::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new WorldStopEnvironment);

// Each stress row runs this long: KORVA_WORLD_STOP_SECONDS, else one second.
std::chrono::milliseconds StressDuration()
{
    const char* seconds = std::getenv("KORVA_WORLD_STOP_SECONDS");
    const long value = seconds != nullptr ? std::strtol(seconds, nullptr, 10) : 0;
    return std::chrono::milliseconds(value > 0 ? value * 1000 : 1000);
}

// What a thread attached to scripting does inside engine code, without pause.
void AllocateAndLog(MemoryLabel label, const std::atomic<bool>& stop, std::atomic<uint64_t>& rounds)
{
    GetMemoryManager().ThreadInitialize(64 * 1024);
    while (!stop.load(std::memory_order_relaxed))
    {
        void* block = KORVA_MALLOC(label, 48);
        std::string name("KorvaEngine.Coroutine::Finalize, copied through operator new");
        KORVA_FREE(label, block);
        LogMessageOnce(EngineString("a finalizer ran"), kLogModeLog);
        rounds.fetch_add(1, std::memory_order_relaxed);
    }
    GetMemoryManager().ThreadCleanup();
}

struct StressRow
{
    const char* name;
    MemoryLabel label;
};

class WorldStopStress : public ::testing::TestWithParam<StressRow>
{
};

// The main thread holds the set over and over and, inside it, does what the
// walk's report callbacks do: grows a std::vector, copies strings, logs.
TEST_P(WorldStopStress, HolderAllocatesAndLogsWhileOtherThreadsWait)
{
    LogCapture capture;
    TestWatchdog watchdog(60);
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> rounds{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back(AllocateAndLog, GetParam().label, std::cref(stop), std::ref(rounds));

    const auto end = std::chrono::steady_clock::now() + StressDuration();
    int stops = 0;
    while (std::chrono::steady_clock::now() < end || stops < 10)
    {
        HoldLocksForWorldStop();
        const uint64_t roundsAtStop = rounds.load();
        std::vector<std::string> reported;
        for (int i = 0; i < 64; ++i)
        {
            reported.emplace_back("reported object");
            void* block = KORVA_MALLOC(GetParam().label, 256);
            KORVA_FREE(GetParam().label, block);
        }
        LogMessage("a walk reported its objects", 0, __FILE__, __LINE__, kLogModeLog);
        LogMessageOnce(EngineString("a walk ran"), kLogModeLog);
        // A helper may finish the round it was in, no more: it waits at a lock.
        EXPECT_LE(rounds.load(), roundsAtStop + 3);
        ReleaseLocksAfterWorldStop();
        watchdog.Progress();
        ++stops;
    }
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GT(rounds.load(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Labels, WorldStopStress,
                         ::testing::Values(StressRow{"DefaultHeap", MemLabel::Default}, StressRow{"NewDelete", MemLabel::NewDelete},
                                           StressRow{"GameObjects", MemLabel::BaseObject}, StressRow{"Jobs", MemLabel::TempJobAlloc}),
                         [](const ::testing::TestParamInfo<StressRow>& info) { return std::string(info.param.name); });

TEST(WorldStopSpinMutex, HolderPassesAndOthersWaitUntilRelease)
{
    SpinMutex mutex;
    mutex.HoldForWorldStop();
    {
        SpinMutex::AutoLock again(mutex);
    }
    std::atomic<bool> entered{false};
    std::thread other(
        [&]
        {
            SpinMutex::AutoLock lock(mutex);
            entered = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
    mutex.ReleaseAfterWorldStop();
    other.join();
    EXPECT_TRUE(entered.load());
    // The word is free again for the holder too.
    SpinMutex::AutoLock after(mutex);
}

#if KORVA_ASSERTS_ENABLED
struct WrongLockRow
{
    LockRank rank;
    const char* message;
};

class WorldStopWrongLock : public ::testing::TestWithParam<WrongLockRow>
{
};

// A lock outside the set, seeded into the stop, names itself.
TEST_P(WorldStopWrongLock, StopsTheProcessNamingTheLock)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            OrderedMutex wrong(GetParam().rank);
            HoldLocksForWorldStop();
            wrong.Lock();
        },
        GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Ranks, WorldStopWrongLock,
    ::testing::Values(WrongLockRow{LockRank::kManager, "World stop: the manager lock was taken while the world was stopped"},
                      WrongLockRow{LockRank::kTempAllocatorRegistry,
                                   "World stop: the temporary allocator registry lock was taken while the world was stopped"}));

TEST(WorldStopCheck, SetMembersAndHeldLocksPassAndTheCheckEndsWithTheStop)
{
    OrderedMutex heldBefore(LockRank::kManager);
    heldBefore.Lock();
    HoldLocksForWorldStop();
    EXPECT_TRUE(LockOrder::IsInWorldStop());
    heldBefore.Lock();
    heldBefore.Unlock();
    OrderedMutex member(LockRank::kDebugAllocator);
    member.Lock();
    member.Unlock();
    ReleaseLocksAfterWorldStop();
    EXPECT_FALSE(LockOrder::IsInWorldStop());
    heldBefore.Unlock();
    OrderedMutex outside(LockRank::kStreams);
    outside.Lock();
    outside.Unlock();
}
#endif

TEST(WorldStopRanks, AreListedInRankOrderAndNamed)
{
    for (LockRank rank : kWorldStopRanks)
        EXPECT_TRUE(IsWorldStopRank(rank)) << GetLockRankName(rank);
    EXPECT_FALSE(IsWorldStopRank(LockRank::kManager));
    EXPECT_STREQ(GetLockRankName(LockRank::kAddressTracker), "address-tracker lock");
}
} // namespace
