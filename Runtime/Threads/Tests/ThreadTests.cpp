/*
 * Runs small entry functions on engine threads and checks names, temporary allocators, quit
 * requests, priorities and main-thread identity, along with the pure arithmetic behind priorities
 * and sleep times. An environment first prepares the main thread. Each entry function gets a
 * pointer to a probe or flag on the test's stack, fills it in on the new thread, and the test
 * reads it after WaitForExit has joined that thread. The probes must therefore outlive the join.
 */
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Internal/ThreadMath.h"
#include "Runtime/Threads/Semaphore.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
// The main thread's start-up: the allocators and its own temporary allocator.
class MemoryEnvironment : public ::testing::Environment
{
public:
    // The thread that runs this becomes the main thread that the later identity checks compare
    // against.
    void SetUp() override
    {
        Thread::InitMainThreadID();
        GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
    }
};
// At namespace scope, so the environment is created during static initialisation, before a test
// body runs.
const ::testing::Environment* const s_MemoryEnvironment = KORVA_TEST_ENVIRONMENT(new MemoryEnvironment);

// wasMainThread starts as true, so a false seen by the test must have been written by the thread.
struct NameProbe
{
    char systemName[32] = {};
    bool wasMainThread = true;
};

// Runs on the new thread: pthread_self makes it read back the name the system holds for the
// caller, not the one stored in the Thread object.
void* ReadOwnName(void* userData)
{
    NameProbe* probe = static_cast<NameProbe*>(userData);
    pthread_getname_np(pthread_self(), probe->systemName, sizeof(probe->systemName));
    probe->wasMainThread = Thread::CurrentThreadIsMainThread();
    return probe;
}

TEST(Thread, NamedThreadRunsWithTruncatedSystemNameAndWholeEngineName)
{
    struct Case
    {
        const char* name;
        const char* systemName;
    };
    // Linux keeps 15 characters and a terminator: the 16 characters of BackgroundWorker lose the
    // last one, while the 15 digits just fit.
    const Case cases[] = {
        {"Worker Thread", "Worker Thread"},
        {"BackgroundWorker", "BackgroundWorke"},
        {"123456789012345", "123456789012345"},
    };
    for (const Case& c : cases)
    {
        Thread thread;
        thread.SetName(c.name);
        NameProbe probe;
        ASSERT_TRUE(thread.Run(&ReadOwnName, &probe));
        // False joins without asking the thread to quit; after it the probe can be read.
        thread.WaitForExit(false);
        EXPECT_STREQ(probe.systemName, c.systemName);
        EXPECT_STREQ(thread.GetName(), c.name);
        EXPECT_FALSE(probe.wasMainThread);
        EXPECT_FALSE(thread.IsRunning());
    }
}

// Reports whether the calling thread has an assigned temporary allocator, then allocates and frees
// 1024 bytes under that label. The second half also runs on a thread that has none, so the label
// must work there too.
void* ProbeTemporaryAllocator(void* userData)
{
    BaseAllocator* temporary = GetMemoryManager().GetAllocator(MemLabel::TempAlloc);
    *static_cast<bool*>(userData) = temporary != nullptr && temporary->IsAssigned();
    void* scratch = KORVA_MALLOC(MemLabel::TempAlloc, 1024);
    KORVA_FREE(MemLabel::TempAlloc, scratch);
    return nullptr;
}

TEST(Thread, EntryRunsWithItsOwnTemporaryAllocator)
{
    const uint64_t sizes[] = {Thread::kDefaultTempAllocatorSize, 0x8000};
    for (uint64_t size : sizes)
    {
        Thread thread;
        EXPECT_EQ(thread.GetTempAllocatorSize(), Thread::kDefaultTempAllocatorSize);
        thread.SetTempAllocatorSize(size);
        bool assigned = false;
        ASSERT_TRUE(thread.Run(&ProbeTemporaryAllocator, &assigned));
        thread.WaitForExit(false);
        EXPECT_TRUE(assigned) << size;
    }
    // A thread started around the engine's wrapper has none.
    bool assigned = true;
    // assigned starts as true here and as false above, so in both cases the expected value must
    // have been written by the probe.
    std::thread foreign([&] { ProbeTemporaryAllocator(&assigned); });
    foreign.join();
    EXPECT_FALSE(assigned);
}

TEST(Thread, NameIsCopiedAtSetName)
{
    Thread thread;
    std::string name = "Loader";
    thread.SetName(name.c_str());
    // Overwrites the characters SetName was given; a thread that had kept only the pointer would
    // no longer report Loader.
    name = "Changed";
    EXPECT_STREQ(thread.GetName(), "Loader");
    thread.SetName(nullptr);
    EXPECT_EQ(thread.GetName(), nullptr);
}

// Carries the Thread itself, so that the entry function can poll the quit flag of the object it
// runs on.
struct QuitProbe
{
    Thread* thread;
    Semaphore started;
    std::atomic<int> polls{0};
};

void* PollUntilQuit(void* userData)
{
    QuitProbe* probe = static_cast<QuitProbe*>(userData);
    probe->started.Signal();
    while (!probe->thread->IsQuitSignaled())
    {
        probe->polls.fetch_add(1);
        Thread::Sleep(0);
    }
    return nullptr;
}

TEST(Thread, WaitForExitSignalsQuitToARunningThread)
{
    Thread thread;
    QuitProbe probe;
    probe.thread = &thread;
    ASSERT_TRUE(thread.Run(&PollUntilQuit, &probe));
    // From here on the thread is inside its loop and can leave only on a quit request, so
    // IsRunning is sure to be true.
    probe.started.WaitForSignal();
    EXPECT_TRUE(thread.IsRunning());
    // True asks for the quit before joining; with false this join would never return.
    thread.WaitForExit(true);
    EXPECT_TRUE(thread.IsQuitSignaled());
    EXPECT_FALSE(thread.IsRunning());
}

void* ReturnAtOnce(void* userData)
{
    return userData;
}

TEST(Thread, WaitForExitOnAFinishedThreadDoesNotSignalQuit)
{
    Thread thread;
    ASSERT_TRUE(thread.Run(&ReturnAtOnce, nullptr));
    // Waits for the thread to finish by itself, so that WaitForExit(true) finds nothing to ask and
    // leaves the quit flag clear.
    while (thread.IsRunning())
        Thread::Sleep(0);
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsQuitSignaled());
    // A second join of a joined thread has nothing left to do.
    thread.WaitForExit(true);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, RunClearsAnEarlierQuitRequestAndTheThreadCanRunAgain)
{
    Thread thread;
    // A request made before the first Run is stored, and Run must clear it, or a polling entry
    // function would stop at once. The second round starts the same object again after its join.
    thread.SignalQuit();
    EXPECT_TRUE(thread.IsQuitSignaled());
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(thread.Run(&ReturnAtOnce, nullptr));
        EXPECT_FALSE(thread.IsQuitSignaled());
        thread.WaitForExit(false);
    }
}

TEST(Thread, PriorityOnAStoppedThreadIsOnlyStored)
{
    Thread thread;
    EXPECT_EQ(thread.GetPriority(), Thread::kNormalPriority);
    thread.SetPriority(Thread::kHighestPriority);
    EXPECT_EQ(thread.GetPriority(), Thread::kHighestPriority);
    EXPECT_FALSE(thread.IsRunning());
    // Applied at Run; the thread still starts and finishes normally.
    ASSERT_TRUE(thread.Run(&ReturnAtOnce, nullptr));
    // The thread may still be running or already be done at this point; the stored value must be
    // the new one either way.
    thread.SetPriority(Thread::kLowestPriority);
    thread.WaitForExit(false);
    EXPECT_EQ(thread.GetPriority(), Thread::kLowestPriority);
}

TEST(Thread, TargetSchedulingPriority)
{
    struct Case
    {
        int32_t priority, atCreation, minimum, maximum, expected;
    };
    // Level 0 gives the minimum, 2 the priority at creation and 4 the maximum; 1 and 3 give the
    // midpoints, rounded down: (15 + 30) / 2 is 22 and (31 + 46) / 2 is 38. Levels outside 0 to 4
    // fall back to the minimum.
    const Case cases[] = {
        {0, 31, 15, 47, 15},
        {1, 31, 15, 47, 23},
        {1, 30, 15, 47, 22},
        {2, 31, 15, 47, 31},
        {3, 31, 15, 47, 39},
        {3, 31, 15, 46, 38},
        {4, 31, 15, 47, 47},
        {-1, 31, 15, 47, 15},
        {7, 31, 15, 47, 15},
        // The usual Linux policy has a single priority: every level maps onto it.
        {0, 0, 0, 0, 0},
        {3, 0, 0, 0, 0},
        {4, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThreadMath::TargetSchedulingPriority(c.priority, c.atCreation, c.minimum, c.maximum), c.expected)
            << "priority " << c.priority << " at creation " << c.atCreation;
}

TEST(Thread, SleepInterval)
{
    struct Case
    {
        double seconds;
        int64_t wholeSeconds, nanoseconds;
    };
    // The fraction is cut to whole microseconds: 0.0000005 s becomes 0, and 0.99999999 s becomes
    // 999999000 ns. Negative values and NaN give no sleep, and 1e12 is held at the largest 32-bit
    // signed count of seconds with no fraction.
    const Case cases[] = {
        {1.5, 1, 500000000},  {0.0, 0, 0},  {0.01, 0, 10000000}, {0.0000005, 0, 0},         {0.99999999, 0, 999999000},
        {2.25, 2, 250000000}, {-0.5, 0, 0}, {-3.0, 0, 0},        {__builtin_nan(""), 0, 0}, {1e12, 2147483647, 0},
    };
    for (const Case& c : cases)
    {
        const ThreadMath::SleepInterval interval = ThreadMath::SleepIntervalFromSeconds(c.seconds);
        EXPECT_EQ(interval.seconds, c.wholeSeconds) << c.seconds;
        EXPECT_EQ(interval.nanoseconds, c.nanoseconds) << c.seconds;
    }
}

TEST(Thread, MainThreadIdentity)
{
    // Called again on the same thread as in the environment, so the identity does not change for
    // other tests.
    Thread::InitMainThreadID();
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
    EXPECT_TRUE(Thread::EqualsCurrentThreadID(Thread::GetMainThreadID()));
    EXPECT_TRUE(Thread::EqualsCurrentThreadID(Thread::GetCurrentThreadID()));
    EXPECT_FALSE(IsMainThreadCheckBypassed());
}
} // namespace
