/*
 * Checks the background queue from both sides: with callbacks scheduled directly on the main
 * thread, and with one handed back by a real worker job. Both tests use the process-wide queue, so
 * the fixture stops it after each of them, and a test must start it before callbacks are taken.
 * Results are collected in a shared list of numbers or in a record passed as user data.
 */
#include "Runtime/BackgroundJobs/BackgroundJobQueue.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <string>
#include <vector>

#include "Platform/libSystem/ThreadScheduling.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Threads/Thread.h"

namespace
{
class BackgroundJobQueueTest : public ::testing::Test
{
protected:
    // The thread that runs the test becomes the main thread, which CallbackOnMainThread later
    // checks.
    void SetUp() override { Thread::InitMainThreadID(); }
    void TearDown() override { GetBackgroundJobQueue().Stop(); }
};

std::vector<int> s_Calls;

void Record(void* userData)
{
    s_Calls.push_back(static_cast<int>(reinterpret_cast<intptr_t>(userData)));
}

// Carries a small number in the pointer itself, so there is nothing to allocate or free; Record
// turns it back.
void* Tag(int value)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

void RecordAndScheduleAnother(void* userData)
{
    Record(userData);
    GetBackgroundJobQueue().ScheduleMainThreadCallback(&Record, Tag(99));
}

TEST_F(BackgroundJobQueueTest, CallbacksRunInOrderOnlyWhileRunning)
{
    BackgroundJobQueue& queue = GetBackgroundJobQueue();
    EXPECT_EQ(&queue, &GetBackgroundJobQueue());
    s_Calls.clear();
    // Dropped, not kept for later: 1 is missing from the lists expected after Start too.
    queue.ScheduleMainThreadCallback(&Record, Tag(1));
    queue.ExecuteMainThreadCallbacks();
    EXPECT_TRUE(s_Calls.empty()) << "taken before Start";

    ASSERT_TRUE(queue.Start());
    EXPECT_FALSE(queue.Start());
    ASSERT_NE(queue.GetJobQueue(), nullptr);
    EXPECT_EQ(queue.GetJobQueue()->GetWorkerCount(), GetSystemProcessorCount());
    EXPECT_STREQ(queue.GetJobQueue()->GetName(), "Background Workers");

    queue.ScheduleMainThreadCallback(&Record, Tag(2));
    // Records 3 and then queues 99 into the list that the swap left empty, so this pass ends with
    // 2, 3, 4.
    queue.ScheduleMainThreadCallback(&RecordAndScheduleAnother, Tag(3));
    queue.ScheduleMainThreadCallback(&Record, Tag(4));
    queue.ExecuteMainThreadCallbacks();
    EXPECT_EQ(s_Calls, (std::vector<int>{2, 3, 4}));
    // What a callback schedules waits for the next frame.
    queue.ExecuteMainThreadCallbacks();
    EXPECT_EQ(s_Calls, (std::vector<int>{2, 3, 4, 99}));

    // Accepted while running but still waiting when Stop comes, so the count stays at the four
    // earlier calls.
    queue.ScheduleMainThreadCallback(&Record, Tag(5));
    queue.Stop();
    EXPECT_FALSE(queue.IsRunning());
    EXPECT_EQ(queue.GetJobQueue(), nullptr);
    queue.ScheduleMainThreadCallback(&Record, Tag(6));
    queue.ExecuteMainThreadCallbacks();
    EXPECT_EQ(s_Calls.size(), 4u) << "ran while stopped";
    queue.Stop();
}

struct BackgroundWork
{
    char threadName[32] = {};
    // Starts as true so that a job that never ran fails the check.
    bool onMainThread = true;
    std::atomic<int> callbacksRun{0};
};

void CallbackOnMainThread(void* userData)
{
    BackgroundWork& work = *static_cast<BackgroundWork*>(userData);
    if (Thread::CurrentThreadIsMainThread())
        work.callbacksRun.fetch_add(1);
}

void BackgroundJob(void* userData)
{
    BackgroundWork& work = *static_cast<BackgroundWork*>(userData);
    pthread_getname_np(pthread_self(), work.threadName, sizeof(work.threadName));
    work.onMainThread = Thread::CurrentThreadIsMainThread();
    GetBackgroundJobQueue().ScheduleMainThreadCallback(&CallbackOnMainThread, &work);
}

TEST_F(BackgroundJobQueueTest, BackgroundJobHandsACallbackToTheMainThread)
{
    BackgroundJobQueue& queue = GetBackgroundJobQueue();
    ASSERT_TRUE(queue.Start());
    BackgroundWork work;
    JobFence fence = queue.GetJobQueue()->ScheduleJob(&BackgroundJob, &work, nullptr, 0, kJobGroupQueued);
    // Waited for from the main thread without running it here.
    while (!IsFenceDone(fence))
        Thread::Sleep(0);
    SyncFence(fence);
    EXPECT_FALSE(work.onMainThread);
    // The worker name has 16 characters, but Linux keeps 15 and a terminating null, so the last
    // letter is cut off.
    EXPECT_STREQ(work.threadName, "BackgroundWorke");
    EXPECT_EQ(work.callbacksRun.load(), 0);
    queue.ExecuteMainThreadCallbacks();
    EXPECT_EQ(work.callbacksRun.load(), 1);
    queue.Stop();
}
} // namespace
