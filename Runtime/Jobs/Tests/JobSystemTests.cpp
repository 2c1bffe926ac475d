#include "Runtime/Jobs/JobSystem.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/BlockRange.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobShares.h"
#include "Runtime/Jobs/LightweightSemaphore.h"
#include "Runtime/Threads/Thread.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
// The main thread's start-up: the allocators and its own temporary allocator.
class MemoryEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::InitMainThreadID();
        GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
    }
};
const ::testing::Environment* const s_MemoryEnvironment = KORVA_TEST_ENVIRONMENT(new MemoryEnvironment);

// A global job system with three workers for each test.
class JobSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Thread::InitMainThreadID();
        CreateJobQueue("Korva Job System", "Worker Thread", 3);
        ASSERT_EQ(GetJobQueueThreadCount(), 3);
    }
    void TearDown() override { DestroyJobSystem(); }
};

// Holds workers inside jobs until opened; a watchdog opens it after a while so
// that a fault shows up as a failed expectation rather than a hang.
class Gate
{
public:
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        ++m_Waiting;
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return m_Open; });
    }
    void WaitForWaiters(int count)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return m_Waiting >= count; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Open = true;
        m_Changed.notify_all();
    }
    // Opens the gate after the time-out unless Open came first; true when the
    // time-out fired.
    bool OpenAfter(std::chrono::seconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        const bool opened = m_Changed.wait_for(lock, timeout, [this] { return m_Open; });
        m_Open = true;
        m_Changed.notify_all();
        return !opened;
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_Waiting = 0;
    bool m_Open = false;
};

void WaitAtGate(void* gate)
{
    static_cast<Gate*>(gate)->Wait();
}

// Fills every worker with a job that waits at the gate.
void BlockAllWorkers(Gate& gate, JobFence& fence)
{
    std::vector<JobDescription> jobs(GetJobQueueThreadCount(), JobDescription{&WaitAtGate, &gate});
    ScheduleMultipleJobs(fence, jobs.data(), static_cast<int32_t>(jobs.size()), kJobFlagReady);
    gate.WaitForWaiters(GetJobQueueThreadCount());
}

constexpr int32_t kIndexCount = 1000000;

struct ParallelForRun
{
    BlockRange blocks[16];
    int32_t blockCount = 0;
    std::vector<uint8_t> visits = std::vector<uint8_t>(kIndexCount, 0);
    std::atomic<int> blocksDone{0};
    std::atomic<int> combineRuns{0};
    std::atomic<bool> combineSawAllBlocks{false};
    std::atomic<bool> scratchFailed{false};

    JobFence forEachFence;
    std::atomic<bool> dependentRan{false};
    std::atomic<bool> dependentSawFirstComplete{false};
    std::atomic<bool> mainThreadJobRan{false};
    std::atomic<bool> mainThreadJobOnMainThread{false};
};

void VisitBlock(void* userData, unsigned index)
{
    ParallelForRun& run = *static_cast<ParallelForRun*>(userData);
    const BlockRange& block = run.blocks[index];
    // Per-thread scratch and frame-scoped job scratch, as real jobs take them.
    uint32_t* scratch = static_cast<uint32_t*>(KORVA_MALLOC(MemLabel::TempAlloc, 64 * sizeof(uint32_t)));
    void* jobScratch = KORVA_MALLOC(MemLabel::TempJobAlloc, 256);
    if (scratch == nullptr || jobScratch == nullptr)
        run.scratchFailed.store(true);
    else
    {
        memset(scratch, 0, 64 * sizeof(uint32_t));
        memset(jobScratch, 0xab, 256);
    }
    for (uint32_t i = block.startIndex; i < block.startIndex + block.rangeSize; ++i)
    {
        run.visits[i]++;
        if (scratch != nullptr)
            scratch[i & 63] += i;
    }
    KORVA_FREE(MemLabel::TempJobAlloc, jobScratch);
    KORVA_FREE(MemLabel::TempAlloc, scratch);
    run.blocksDone.fetch_add(1);
}

void CombineBlocks(void* userData)
{
    ParallelForRun& run = *static_cast<ParallelForRun*>(userData);
    run.combineSawAllBlocks.store(run.blocksDone.load() == run.blockCount);
    run.combineRuns.fetch_add(1);
}

void CheckFirstGroup(void* userData)
{
    ParallelForRun& run = *static_cast<ParallelForRun*>(userData);
    run.dependentSawFirstComplete.store(IsFenceDone(run.forEachFence) && run.combineRuns.load() == 1);
    run.dependentRan.store(true);
}

void RecordMainThread(void* userData)
{
    ParallelForRun& run = *static_cast<ParallelForRun*>(userData);
    run.mainThreadJobOnMainThread.store(Thread::CurrentThreadIsMainThread());
    run.mainThreadJobRan.store(true);
}

void Nothing(void*)
{
}

TEST_F(JobSystemTest, ParallelForDependentGroupAndMainThreadJob)
{
    ParallelForRun run;
    run.blockCount = ConfigureBlockRangesWithMinIndicesPerJob(run.blocks, kIndexCount, 1000);
    ASSERT_EQ(run.blockCount, 8);

    ScheduleJobForEach(run.forEachFence, &VisitBlock, &run, run.blockCount, &CombineBlocks);
    JobFence dependentFence;
    ScheduleJobDepends(dependentFence, &CheckFirstGroup, &run, run.forEachFence, kJobFlagReady);
    const JobFence firstFences[] = {run.forEachFence, dependentFence};

    SyncFence(dependentFence);
    EXPECT_EQ(dependentFence.group, nullptr);
    EXPECT_TRUE(run.dependentRan.load());
    EXPECT_TRUE(run.dependentSawFirstComplete.load());
    EXPECT_TRUE(IsFenceDone(run.forEachFence));
    EXPECT_EQ(run.combineRuns.load(), 1);
    EXPECT_TRUE(run.combineSawAllBlocks.load());
    EXPECT_FALSE(run.scratchFailed.load());
    int wrongVisits = 0;
    for (uint8_t visits : run.visits)
        wrongVisits += visits != 1;
    EXPECT_EQ(wrongVisits, 0);

    // A main-thread job waits for the frame loop (or a main-thread wait).
    JobFence mainThreadFence;
    ScheduleJob(mainThreadFence, &RecordMainThread, &run, kJobFlagMainThread);
    const JobFence oldFences[] = {firstFences[0], firstFences[1], mainThreadFence};
    EXPECT_FALSE(IsFenceDone(mainThreadFence));
    EXPECT_FALSE(run.mainThreadJobRan.load());
    EXPECT_TRUE(ExecuteOneMainThreadJob());
    EXPECT_TRUE(run.mainThreadJobRan.load());
    EXPECT_TRUE(run.mainThreadJobOnMainThread.load());
    EXPECT_FALSE(ExecuteOneMainThreadJob());
    SyncFence(mainThreadFence);
    SyncFence(run.forEachFence);

    // Every group record made in this test is complete and recycled or about to
    // be; a new group takes one of them, and the old fence for that record still
    // reads as done while the new use is pending.
    JobFence reuse;
    ScheduleJob(reuse, &Nothing, nullptr, kJobFlagMainThread);
    const JobFence* old = nullptr;
    for (const JobFence& fence : oldFences)
    {
        if (fence.group == reuse.group)
            old = &fence;
    }
    ASSERT_NE(old, nullptr) << "the new group came from a fresh record";
    EXPECT_GT(reuse.version, old->version);
    EXPECT_FALSE(IsFenceDone(reuse));
    EXPECT_TRUE(IsFenceDone(*old));
    JobFence stale = *old;
    SyncFence(stale);
    EXPECT_FALSE(IsFenceDone(reuse)) << "waiting on the stale fence ran the new group";
    SyncFence(reuse);

    // Every job freed its frame scratch, so four frames later the frame
    // allocator has nothing old to warn about.
    LogRecorder log;
    for (int frame = 0; frame < 4; ++frame)
        GetMemoryManager().FrameMaintenance(false);
    EXPECT_EQ(log.Count("more than 4 frames old"), 0);
}

struct CountingRun
{
    std::atomic<int> calls{0};
    std::atomic<int> combineRuns{0};
    std::atomic<bool> combineAfterAll{false};
    std::atomic<bool> offMainThread{false};
};

void CountCall(void* userData, unsigned)
{
    CountingRun& run = *static_cast<CountingRun*>(userData);
    if (!Thread::CurrentThreadIsMainThread())
        run.offMainThread.store(true);
    run.calls.fetch_add(1);
}

void CountCombine(void* userData)
{
    CountingRun& run = *static_cast<CountingRun*>(userData);
    run.combineAfterAll.store(run.calls.load() == 5);
    run.combineRuns.fetch_add(1);
}

TEST_F(JobSystemTest, ParallelForOfFiveRunsCombineOnceAfterAllInEveryKind)
{
    const uint32_t kinds[] = {kJobFlagNone, kJobFlagReady, kJobFlagMainThread, kJobFlagNullDependency,
                              kJobFlagReady | kJobFlagNullDependency};
    for (uint32_t flags : kinds)
    {
        CountingRun run;
        JobFence fence;
        ScheduleJobForEach(fence, &CountCall, &run, 5, &CountCombine, flags);
        SyncFence(fence);
        EXPECT_EQ(run.calls.load(), 5) << "flags " << flags;
        EXPECT_EQ(run.combineRuns.load(), 1) << "flags " << flags;
        EXPECT_TRUE(run.combineAfterAll.load()) << "flags " << flags;
        if (flags == kJobFlagMainThread)
        {
            EXPECT_FALSE(run.offMainThread.load()) << "a main-thread group ran elsewhere";
        }
    }
}

TEST_F(JobSystemTest, EmptyAndZeroCountSchedulingGiveEmptyFences)
{
    JobFence fence;
    ScheduleJobForEach(fence, &CountCall, nullptr, 0, &CountCombine);
    EXPECT_EQ(fence.group, nullptr);
    EXPECT_TRUE(IsFenceDone(fence));
    ScheduleMultipleJobs(fence, nullptr, 0);
    EXPECT_EQ(fence.group, nullptr);
    SyncFence(fence);
    BlockRange blocks[16];
    EXPECT_EQ(ConfigureBlockRangesWithMinIndicesPerJob(blocks, 0, 0), 0);
}

struct OrderRun
{
    std::atomic<int> step{0};
    std::atomic<int> firstRanAt{-1};
    std::atomic<int> secondRanAt{-1};
    JobFence firstFence;
    std::atomic<bool> secondSawFirstDone{false};
};

void FirstStep(void* userData)
{
    OrderRun& run = *static_cast<OrderRun*>(userData);
    run.firstRanAt.store(run.step.fetch_add(1));
}

void SecondStep(void* userData)
{
    OrderRun& run = *static_cast<OrderRun*>(userData);
    run.secondSawFirstDone.store(IsFenceDone(run.firstFence));
    run.secondRanAt.store(run.step.fetch_add(1));
}

// With every worker held, a ready group that depends on a queued group must
// start that group itself: the main thread's wait then finds both groups' jobs
// on the ready stack. Otherwise the wait sleeps until the watchdog opens the gate.
TEST_F(JobSystemTest, ReadyGroupStartsItsQueuedDependencyAndRunsAfterIt)
{
    Gate gate;
    JobFence blockers;
    BlockAllWorkers(gate, blockers);
    bool watchdogFired = false;
    std::thread watchdog([&] { watchdogFired = gate.OpenAfter(std::chrono::seconds(20)); });

    OrderRun run;
    ScheduleJob(run.firstFence, &FirstStep, &run, kJobFlagNone);
    JobFence second;
    ScheduleJobDepends(second, &SecondStep, &run, run.firstFence, kJobFlagReady);
    SyncFence(second);
    const bool completedWhileHeld = run.secondRanAt.load() >= 0;
    gate.Open();
    watchdog.join();
    SyncFence(blockers);

    EXPECT_FALSE(watchdogFired);
    EXPECT_TRUE(completedWhileHeld);
    EXPECT_EQ(run.firstRanAt.load(), 0);
    EXPECT_EQ(run.secondRanAt.load(), 1);
    EXPECT_TRUE(run.secondSawFirstDone.load());
    SyncFence(run.firstFence);
}

// Chains of dependencies across kinds, scheduled while every worker is held so
// that none can start early, complete in order once released.
TEST_F(JobSystemTest, DependencyChainsRunInOrder)
{
    struct Case
    {
        uint32_t firstFlags;
        uint32_t secondFlags;
    };
    const Case cases[] = {
        {kJobFlagNone, kJobFlagNone},
        {kJobFlagNone, kJobFlagReady},
        {kJobFlagReady, kJobFlagNone},
        {kJobFlagReady, kJobFlagReady},
    };
    for (const Case& c : cases)
    {
        Gate gate;
        JobFence blockers;
        BlockAllWorkers(gate, blockers);
        OrderRun run;
        ScheduleJob(run.firstFence, &FirstStep, &run, c.firstFlags);
        JobFence second;
        ScheduleJobDepends(second, &SecondStep, &run, run.firstFence, c.secondFlags);
        gate.Open();
        SyncFence(second);
        SyncFence(blockers);
        EXPECT_EQ(run.firstRanAt.load(), 0) << c.firstFlags << " then " << c.secondFlags;
        EXPECT_EQ(run.secondRanAt.load(), 1) << c.firstFlags << " then " << c.secondFlags;
        EXPECT_TRUE(run.secondSawFirstDone.load());
        SyncFence(run.firstFence);
    }
}

struct MainThreadWaitRun
{
    JobFence mainThreadFence;
    std::atomic<bool> mainThreadJobRan{false};
    std::atomic<bool> mainThreadJobOnMainThread{false};
    std::atomic<bool> workerWaiting{false};
    std::atomic<bool> workerSawMainThreadJobDone{false};
    std::atomic<int> readyJobsRun{0};
};

void MainThreadJob(void* userData)
{
    MainThreadWaitRun& run = *static_cast<MainThreadWaitRun*>(userData);
    run.mainThreadJobOnMainThread.store(Thread::CurrentThreadIsMainThread());
    run.mainThreadJobRan.store(true);
}

void CountReadyJob(void* userData)
{
    static_cast<MainThreadWaitRun*>(userData)->readyJobsRun.fetch_add(1);
}

void WorkerWaitsForMainThreadJob(void* userData)
{
    MainThreadWaitRun& run = *static_cast<MainThreadWaitRun*>(userData);
    run.workerWaiting.store(true);
    SyncFenceNoClear(run.mainThreadFence);
    run.workerSawMainThreadJobDone.store(run.mainThreadJobRan.load());
}

TEST_F(JobSystemTest, MainThreadGroupRunsOnlyOnTheMainThread)
{
    MainThreadWaitRun run;
    ScheduleJob(run.mainThreadFence, &MainThreadJob, &run, kJobFlagMainThread);
    JobFence waiter;
    ScheduleJob(waiter, &WorkerWaitsForMainThreadJob, &run, kJobFlagReady);
    while (!run.workerWaiting.load())
        std::this_thread::yield();
    // The waiting worker keeps running ready jobs meanwhile.
    JobFence ready;
    std::vector<JobDescription> jobs(64, JobDescription{&CountReadyJob, &run});
    ScheduleMultipleJobs(ready, jobs.data(), 64, kJobFlagReady);
    while (!IsFenceDone(ready))
        std::this_thread::yield();
    EXPECT_EQ(run.readyJobsRun.load(), 64);
    EXPECT_FALSE(run.mainThreadJobRan.load());
    EXPECT_FALSE(IsFenceDone(waiter));

    // The main thread's wait runs the group itself.
    JobFence mainThreadFence = run.mainThreadFence;
    SyncFence(mainThreadFence);
    EXPECT_TRUE(run.mainThreadJobRan.load());
    EXPECT_TRUE(run.mainThreadJobOnMainThread.load());
    SyncFence(waiter);
    EXPECT_TRUE(run.workerSawMainThreadJobDone.load());
    SyncFence(ready);
}

// A thread that is neither the main thread nor a worker sleeps on its own
// semaphore while it waits and is woken by the group's completion.
TEST_F(JobSystemTest, OtherThreadsSleepUntilTheGroupCompletes)
{
    Gate gate;
    JobFence held;
    ScheduleJob(held, &WaitAtGate, &gate, kJobFlagReady);
    gate.WaitForWaiters(1);
    std::atomic<bool> returned{false};
    std::thread waiter(
        [&]
        {
            JobFence copy = held;
            SyncFence(copy);
            returned.store(true);
        });
    gate.Open();
    waiter.join();
    EXPECT_TRUE(returned.load());
    EXPECT_TRUE(IsFenceDone(held));
    SyncFence(held);
}

struct BatchRun
{
    std::atomic<bool> ran[5] = {};
};

template <int N> void MarkBatchJob(void* userData)
{
    static_cast<BatchRun*>(userData)->ran[N].store(true);
}

void WaitWithoutHelping(const JobFence& fence)
{
    while (!IsFenceDone(fence))
        std::this_thread::yield();
}

TEST_F(JobSystemTest, BatchDispatcherKicksAtItsMaximumAndOnDestruction)
{
    BatchRun run;
    JobFence fences[5];
    const JobFunc functions[5] = {&MarkBatchJob<0>, &MarkBatchJob<1>, &MarkBatchJob<2>, &MarkBatchJob<3>, &MarkBatchJob<4>};
    {
        JobBatchDispatcher dispatcher(kJobFlagNone, 2);
        dispatcher.ScheduleJobDepends(fences[0], functions[0], &run, JobFence());
        EXPECT_FALSE(IsFenceDone(fences[0]));
        dispatcher.ScheduleJobDepends(fences[1], functions[1], &run, JobFence());
        // Kicked: the workers run them without help.
        WaitWithoutHelping(fences[0]);
        WaitWithoutHelping(fences[1]);
        dispatcher.ScheduleJobDepends(fences[2], functions[2], &run, fences[1]);
        EXPECT_FALSE(run.ran[2].load()) << "ran before the kick";
        dispatcher.ScheduleJobDepends(fences[3], functions[3], &run, JobFence());
        WaitWithoutHelping(fences[2]);
        WaitWithoutHelping(fences[3]);
        dispatcher.ScheduleJobDepends(fences[4], functions[4], &run, JobFence());
        EXPECT_FALSE(run.ran[4].load()) << "ran before the kick";
    }
    WaitWithoutHelping(fences[4]);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(run.ran[i].load()) << i;
        SyncFence(fences[i]);
    }
}

TEST_F(JobSystemTest, WaitingOnABatchJobBeforeTheKickRunsItHere)
{
    BatchRun run;
    JobFence fence;
    JobBatchDispatcher dispatcher(kJobFlagNone, -1);
    dispatcher.ScheduleJobDepends(fence, &MarkBatchJob<0>, &run, JobFence());
    JobFence copy = fence;
    SyncFence(copy);
    EXPECT_TRUE(run.ran[0].load());
    dispatcher.KickJobs();
    // The queue's reference is dropped when a worker finds the group done; the
    // record then goes back to the free stack and the old fence stays done.
    EXPECT_TRUE(IsFenceDone(fence));
}

struct FenceListRun
{
    std::atomic<int> calls{0};
};

void FenceListJob(void* userData, unsigned)
{
    static_cast<FenceListRun*>(userData)->calls.fetch_add(1);
}

TEST_F(JobSystemTest, FenceListCombinesIntoOneFence)
{
    FenceListRun run;
    JobFence slot;
    BeginJobFenceList(slot, 3);
    for (int i = 0; i < 3; ++i)
        ScheduleJobForEachIntoFenceList(slot, &FenceListJob, &run, 4, JobFence());
    CombineJobFenceList(slot);
    ASSERT_NE(slot.group, nullptr);
    SyncFence(slot);
    EXPECT_EQ(run.calls.load(), 12);

    // Without a list (capacity 0) the slot takes the fence itself.
    BeginJobFenceList(slot, 0);
    ScheduleJobForEachIntoFenceList(slot, &FenceListJob, &run, 2, JobFence());
    SyncFence(slot);
    EXPECT_EQ(run.calls.load(), 14);

    // A full list waits for the extra group at once; nothing is lost.
    BeginJobFenceList(slot, 1);
    ScheduleJobForEachIntoFenceList(slot, &FenceListJob, &run, 1, JobFence());
    ScheduleJobForEachIntoFenceList(slot, &FenceListJob, &run, 1, JobFence());
    EXPECT_GE(run.calls.load(), 15);
    SyncFence(slot);
    EXPECT_EQ(run.calls.load(), 16);
}

// A further queue beside the global one (which keeps the shared records alive
// for the fences read after the shutdown).
TEST_F(JobSystemTest, FurtherQueueShutdownLeavesNoScheduledJobUnrun)
{
    const JobQueue::QuitState states[] = {JobQueue::kQuitWhenIdle, JobQueue::kQuitNow};
    for (JobQueue::QuitState state : states)
    {
        JobQueue* queue = KORVA_NEW(JobQueue, MemLabel::JobScheduler, 2, 0x8000, -1, 2u, "Background Workers", "BackgroundWorker");
        queue->SetThreadPriority(Thread::kLowestPriority);
        CountingRun run;
        JobFence fences[3];
        fences[0] = queue->ScheduleJobForEach(&CountCall, &run, 5, nullptr, nullptr, 0, kJobGroupQueued);
        fences[1] = queue->ScheduleJobForEach(&CountCall, &run, 5, nullptr, fences[0].group, fences[0].version, kJobGroupReady);
        fences[2] = queue->ScheduleJobForEach(&CountCall, &run, 5, nullptr, nullptr, 0, kJobGroupMainThread);
        queue->Shutdown(state);
        EXPECT_EQ(run.calls.load(), 15) << "quit state " << state;
        for (const JobFence& fence : fences)
            EXPECT_TRUE(IsFenceDone(fence)) << "quit state " << state;
        // A second shutdown has nothing left to do.
        queue->Shutdown(JobQueue::kQuitNow);
        KORVA_DELETE(queue, MemLabel::JobScheduler);
    }
}

// Many threads schedule and wait on dependent groups at once; every job runs
// exactly once and every dependant sees its dependency complete.
TEST_F(JobSystemTest, ConcurrentSchedulersWithDependencies)
{
    constexpr int kSchedulers = 3;
    constexpr int kRounds = 150;
    std::atomic<bool> broken{false};
    std::atomic<int> total{0};
    std::vector<std::thread> schedulers;
    for (int s = 0; s < kSchedulers; ++s)
    {
        schedulers.emplace_back(
            [&, s]
            {
                for (int round = 0; round < kRounds; ++round)
                {
                    CountingRun first;
                    OrderRun order;
                    ScheduleJobForEach(order.firstFence, &CountCall, &first, 5, &CountCombine,
                                       (round + s) % 2 == 0 ? kJobFlagNone : kJobFlagReady);
                    JobFence second;
                    ScheduleJobDepends(second, &SecondStep, &order, order.firstFence, round % 3 == 0 ? kJobFlagNone : kJobFlagReady);
                    SyncFence(second);
                    if (!order.secondSawFirstDone.load() || first.calls.load() != 5 || first.combineRuns.load() != 1)
                        broken.store(true);
                    total.fetch_add(first.calls.load());
                    SyncFence(order.firstFence);
                }
            });
    }
    for (std::thread& t : schedulers)
        t.join();
    EXPECT_FALSE(broken.load());
    EXPECT_EQ(total.load(), kSchedulers * kRounds * 5);
}

// Bursts begun and ended by two threads, nested, while one of them schedules
// and waits round after round: every job runs once, and the hint is gone
// once the last burst ended.
TEST_F(JobSystemTest, WorkBurstsFromTwoThreadsLoseNoJob)
{
    JobQueue& queue = *GetJobQueue();
    constexpr int kRounds = 100;
    std::atomic<bool> done{false};
    std::thread other(
        [&]
        {
            while (!done.load())
            {
                JobWorkBurstScope burst;
                std::this_thread::yield();
            }
        });
    int total = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        JobWorkBurstScope outer;
        JobWorkBurstScope inner;
        EXPECT_TRUE(queue.IsWorkBurstHeld());
        CountingRun run;
        JobFence fence;
        ScheduleJobForEach(fence, &CountCall, &run, 8, &CountCombine, round % 2 == 0 ? kJobFlagNone : kJobFlagReady);
        SyncFence(fence);
        total += run.calls.load();
        if (run.combineRuns.load() != 1)
        {
            ADD_FAILURE() << "round " << round;
        }
    }
    done.store(true);
    other.join();
    EXPECT_EQ(total, kRounds * 8);
    EXPECT_FALSE(queue.IsWorkBurstHeld());
}

// A thread takes its own shares first (t, t + threads, ...), then the next
// free one after its first; every share goes once.
TEST(JobShareClaims, OwnSharesFirstThenTheNextFreeOnes)
{
    struct Row
    {
        uint32_t shares;
        uint32_t threads;
        std::vector<std::pair<uint32_t, int32_t>> claims; // thread, share
    };
    const std::vector<Row> rows = {
        {8, 4, {{1, 1}, {1, 5}, {1, 2}, {3, 3}, {3, 7}, {3, 4}, {1, 6}, {0, 0}, {0, -1}}},
        {3, 5, {{4, 1}, {4, 2}, {4, 0}, {2, -1}}},
        {1, 1, {{0, 0}, {0, -1}}},
        {0, 4, {{0, -1}}},
    };
    JobShareClaims claims;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.shares);
        claims.Reset(row.shares, row.threads);
        for (const auto& [thread, share] : row.claims)
        {
            EXPECT_EQ(claims.Claim(thread), share) << "thread " << thread;
        }
    }
}

struct ShareRun
{
    JobShareClaims claims;
    std::atomic<int> claimedBy[8];
    std::atomic<int> writes[8];
};

void ClaimShare(void* userData, unsigned)
{
    ShareRun& run = *static_cast<ShareRun*>(userData);
    const int32_t share = run.claims.ClaimForCurrentThread();
    if (share < 0)
        return;
    run.claimedBy[share].store(GetJobShareThreadIndex());
    run.writes[share].fetch_add(1);
}

// Workers (0 to 2 here) and the waiting thread (3) claim two shares each at
// once, round after round: each share is taken once. One worker held in
// another job never runs: its shares go to the other threads, and the draw
// does not wait for it.
TEST_F(JobSystemTest, SharesAreTakenOnceAndAHeldWorkersShareByOthers)
{
    EXPECT_EQ(GetJobShareThreadCount(), 4);
    EXPECT_EQ(GetJobShareThreadIndex(), 3);
    const auto runShares = [](ShareRun& run)
    {
        run.claims.Reset(8, 4);
        for (int i = 0; i < 8; ++i)
        {
            run.claimedBy[i].store(-1);
            run.writes[i].store(0);
        }
        JobFence fence;
        ScheduleJobForEach(fence, &ClaimShare, &run, 8);
        SyncFence(fence);
    };
    for (int round = 0; round < 50; ++round)
    {
        ShareRun run;
        runShares(run);
        for (int i = 0; i < 8; ++i)
        {
            if (run.writes[i].load() != 1 || run.claimedBy[i].load() < 0 || run.claimedBy[i].load() > 3)
            {
                ADD_FAILURE() << "round " << round << " share " << i;
            }
        }
    }

    Gate gate;
    std::atomic<int> held{-1};
    JobFence heldFence;
    const auto holdOne = [](void* userData)
    {
        auto& state = *static_cast<std::pair<Gate*, std::atomic<int>*>*>(userData);
        state.second->store(GetJobShareThreadIndex());
        state.first->Wait();
    };
    std::pair<Gate*, std::atomic<int>*> state{&gate, &held};
    ScheduleJob(heldFence, holdOne, &state, kJobFlagReady);
    gate.WaitForWaiters(1);
    ASSERT_GE(held.load(), 0);
    ASSERT_LT(held.load(), 3);
    ShareRun run;
    runShares(run);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(run.writes[i].load(), 1) << i;
        EXPECT_NE(run.claimedBy[i].load(), held.load()) << i;
    }
    gate.Open();
    SyncFence(heldFence);
}

// One worker per processor the process may run on, less one: an affinity mask
// (a container, taskset) keeps it below the online count.
TEST(JobSystemWorkers, DefaultCountFollowsTheAffinityMask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
    const int expected = std::clamp(CPU_COUNT(&set) - 1, 1, 128);
    Thread::InitMainThreadID();
    CreateJobSystem();
    EXPECT_EQ(GetJobQueueThreadCount(), expected);
    DestroyJobSystem();
}

TEST(LightweightSemaphore, ReleasesStopAtTheMaximumAndWakeOnlySleepers)
{
    LightweightSemaphore semaphore(2);
    semaphore.Release(5);
    EXPECT_EQ(semaphore.count.load(), 2);
    semaphore.Wait();
    semaphore.Wait();
    EXPECT_EQ(semaphore.count.load(), 0);

    std::atomic<bool> woke{false};
    std::thread sleeper(
        [&]
        {
            semaphore.Wait();
            woke.store(true);
        });
    while (semaphore.count.load() != -1)
        std::this_thread::yield();
    semaphore.Release(3);
    sleeper.join();
    EXPECT_TRUE(woke.load());
    EXPECT_EQ(semaphore.count.load(), 2);
}

// A spinning wait takes a unit that is there or arrives, gives up when the
// holder lets go or the time is up, and never counts itself as a sleeper.
TEST(LightweightSemaphore, SpinningWaitTakesUnitsOnlyWhileHeld)
{
    LightweightSemaphore semaphore(4);
    std::atomic<int32_t> holding{0};
    semaphore.Release(1);
    EXPECT_FALSE(semaphore.TryWaitSpinning(holding, 1000000000));
    EXPECT_EQ(semaphore.count.load(), 1);
    holding.store(1);
    EXPECT_TRUE(semaphore.TryWaitSpinning(holding, 0));
    EXPECT_EQ(semaphore.count.load(), 0);
    EXPECT_FALSE(semaphore.TryWaitSpinning(holding, 100000));
    EXPECT_EQ(semaphore.count.load(), 0);

    // Released, then let go of, by another thread while spinning for long:
    // true for the unit, false for the letting go, the count left at 0.
    const std::function<void()> actions[] = {[&] { semaphore.Release(1); }, [&] { holding.store(0); }};
    bool expected = true;
    for (const std::function<void()>& action : actions)
    {
        std::thread other(
            [&]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                action();
            });
        EXPECT_EQ(semaphore.TryWaitSpinning(holding, 10000000000), expected);
        other.join();
        EXPECT_EQ(semaphore.count.load(), 0);
        expected = false;
    }
}

// A release wakes one sleeper itself and the woken pass the rest on: every
// sleeper the raise covers must wake, and none beyond it.
TEST(LightweightSemaphore, AReleaseWakesEverySleeperItCovers)
{
    constexpr int kSleepers = 5;
    LightweightSemaphore semaphore(kSleepers);
    std::atomic<int> woke{0};
    std::vector<std::thread> sleepers;
    for (int i = 0; i < kSleepers; ++i)
        sleepers.emplace_back(
            [&]
            {
                semaphore.Wait();
                woke.fetch_add(1);
            });
    while (semaphore.count.load() != -kSleepers)
        std::this_thread::yield();
    semaphore.Release(kSleepers - 1);
    while (woke.load() != kSleepers - 1)
        std::this_thread::yield();
    EXPECT_EQ(semaphore.count.load(), -1);
    semaphore.Release(1);
    for (std::thread& t : sleepers)
        t.join();
    EXPECT_EQ(woke.load(), kSleepers);
    EXPECT_EQ(semaphore.count.load(), 0);
}
} // namespace
