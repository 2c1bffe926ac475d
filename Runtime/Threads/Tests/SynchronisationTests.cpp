/*
 * Puts the mutex, semaphore, thread-local key and read-write lock under use from two or more
 * threads and checks who gets in, who waits and what is kept. The tests mostly follow one pattern:
 * helper threads write plain locals or atomic flags through reference captures, the test joins
 * them, and only then reads the results, so the join is what makes the plain variables readable.
 * The thread-local key test also adds up its destructor calls in a counter at namespace scope.
 */
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/ThreadLocalKey.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
TEST(Mutex, IsRecursiveAndExcludesOtherThreads)
{
    Mutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock());
    {
        Mutex::AutoLock again(mutex);
    }
    bool otherGotIt = true;
    // The try has to come from another thread, because the owner would simply re-enter. Two holds
    // are open here, from Lock and TryLock; the AutoLock has given its own back.
    std::thread([&] { otherGotIt = mutex.TryLock(); }).join();
    EXPECT_FALSE(otherGotIt);
    mutex.Unlock();
    std::thread([&] { otherGotIt = mutex.TryLock(); }).join();
    EXPECT_FALSE(otherGotIt) << "still held once";
    mutex.Unlock();
    std::thread(
        [&]
        {
            // The mutex is free now, so this try succeeds, and the thread that took it must also
            // release it before it ends.
            otherGotIt = mutex.TryLock();
            if (otherGotIt)
                mutex.Unlock();
        })
        .join();
    EXPECT_TRUE(otherGotIt);
}

TEST(Semaphore, CountsSignalsAcrossThreads)
{
    Semaphore semaphore;
    constexpr int kSignals = 1000;
    // Signals ahead of the waits are kept, not lost.
    for (int i = 0; i < kSignals / 2; ++i)
        semaphore.Signal();
    // 500 signals are already stored and 500 more arrive during the waits, so the 1000 waits use
    // up exactly what was sent and the next try must fail.
    std::thread signaller(
        [&]
        {
            for (int i = 0; i < kSignals / 2; ++i)
                semaphore.Signal();
        });
    for (int i = 0; i < kSignals; ++i)
        semaphore.WaitForSignal();
    signaller.join();

    // A try takes a signal that is there and only that.
    EXPECT_FALSE(semaphore.TryWaitForSignal());
    semaphore.Signal();
    semaphore.Signal();
    EXPECT_TRUE(semaphore.TryWaitForSignal());
    EXPECT_TRUE(semaphore.TryWaitForSignal());
    EXPECT_FALSE(semaphore.TryWaitForSignal());

    // After a reset the semaphore is fresh and still works.
    semaphore.Signal();
    semaphore.Reset();
    EXPECT_FALSE(semaphore.TryWaitForSignal());
    // Either order passes: a signal sent before the wait is counted, and one sent after it ends
    // the wait.
    std::thread late([&] { semaphore.Signal(); });
    semaphore.WaitForSignal();
    late.join();
}

int s_DestroyedValues = 0;

TEST(ThreadLocalKey, EachThreadSeesItsOwnValueAndItsDestructorRunsAtExit)
{
    ThreadLocalKey key([](void* value) { s_DestroyedValues += *static_cast<int*>(value); });
    int mine = 1;
    key.SetValue(&mine);
    int theirs = 10;
    // Starts non-null, so the null expected below can only come from the other thread's GetValue.
    void* seenByOther = &mine;
    std::thread(
        [&]
        {
            seenByOther = key.GetValue();
            key.SetValue(&theirs);
        })
        .join();
    EXPECT_EQ(seenByOther, nullptr);
    EXPECT_EQ(key.GetValue(), &mine);
    // Only the ended thread's 10 was added; the 1 of this thread, which is still running, is not.
    EXPECT_EQ(s_DestroyedValues, 10);
    // Keeps the key from holding a pointer to a local that goes away with this test.
    key.SetValue(nullptr);
}

// Writers update two fields that readers must always find equal, and check that
// nobody else is inside with them.
TEST(ReadWriteLock, WritersAreExclusiveAndReadersShare)
{
    ReadWriteLock lock;
    long first = 0;
    long second = 0;
    std::atomic<int> readersInside{0};
    std::atomic<int> writersInside{0};
    std::atomic<int> maximumReaders{0};
    std::atomic<bool> broken{false};
    constexpr int kRounds = 3000;

    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w)
    {
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < kRounds; ++i)
                {
                    ReadWriteLock::AutoWriteLock guard(lock);
                    // fetch_add returns the count before the addition, so anything but 0 means
                    // another writer is inside.
                    if (writersInside.fetch_add(1) != 0 || readersInside.load() != 0)
                        broken.store(true);
                    ++first;
                    ++second;
                    // Counted down while the guard still holds the lock; later, the next writer
                    // could see a stale 1 and report a false break.
                    writersInside.fetch_sub(1);
                }
            });
    }
    for (int r = 0; r < 4; ++r)
    {
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < kRounds; ++i)
                {
                    ReadWriteLock::AutoReadLock guard(lock);
                    const int inside = readersInside.fetch_add(1) + 1;
                    int seen = maximumReaders.load();
                    // Raises the maximum without a lock: a failed exchange reloads seen, and the
                    // loop ends once seen is at least inside.
                    while (inside > seen && !maximumReaders.compare_exchange_weak(seen, inside))
                    {
                    }
                    if (writersInside.load() != 0 || first != second)
                        broken.store(true);
                    readersInside.fetch_sub(1);
                }
            });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_FALSE(broken.load());
    // Two writers of 3000 rounds give 6000; a lost update of these plain fields would leave less.
    EXPECT_EQ(first, 2 * kRounds);
    EXPECT_EQ(second, 2 * kRounds);
}

TEST(ReadWriteLock, ManyReadersHoldItAtOnce)
{
    ReadWriteLock lock;
    constexpr int kReaders = 4;
    // Counts arrivals and is never lowered, so a reader that leaves early cannot trap the ones
    // still waiting.
    std::atomic<int> inside{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r)
    {
        readers.emplace_back(
            [&]
            {
                ReadWriteLock::AutoReadLock guard(lock);
                inside.fetch_add(1);
                // Each reader stays until all are in: this only ends when the lock
                // admits them together.
                while (inside.load() < kReaders)
                    std::this_thread::yield();
            });
    }
    for (std::thread& t : readers)
        t.join();
    // And a writer still gets it afterwards.
    lock.WriteLock();
    lock.WriteUnlock();
    EXPECT_EQ(inside.load(), kReaders);
}
} // namespace
