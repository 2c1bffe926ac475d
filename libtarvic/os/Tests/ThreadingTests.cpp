// Threads and waits: time-outs, reset kinds, semaphore limits, the recursive
// mutex, interruption by queued callbacks, thread start, names, stacks and
// clean-up. Also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "os/FastMutex.h"
#include "os/Handle.h"
#include "os/Thread.h"
#include "os/ThreadLocalValue.h"
#include "os/WaitObject.h"

using namespace tarvic::os;

namespace
{
struct Interrupted
{
    int code;
};

// The context carries a number, not an address: a pointer made from 42 arrives as code 42, and a
// null context gives code 0. Nothing is dereferenced, so the poster has no object to keep alive.
void ThrowInterrupted(void* context)
{
    throw Interrupted{static_cast<int>(reinterpret_cast<intptr_t>(context))};
}

// The context must be a std::atomic<int> that outlives the queued callback, since the callback may
// run long after it was queued.
void CountCall(void* context)
{
    static_cast<std::atomic<int>*>(context)->fetch_add(1);
}

// Runs a function on a runtime thread and joins it.
template <class Function> void RunOnRuntimeThread(Function function)
{
    Thread thread;
    // The thread gets the address of this call's own parameter. That works because Join comes back
    // only after the function has returned; leaving earlier would let the thread use a dead
    // object. A failed ASSERT returns from this helper only, so the calling test goes on.
    ASSERT_EQ(kErrorCodeSuccess, thread.Run([](void* argument) { (*static_cast<Function*>(argument))(); }, &function));
    ASSERT_EQ(kWaitStatusSuccess, thread.Join());
}

// Waits until the thread has recorded a wait object, i.e. is blocked in a wait.
void WaitUntilBlocked(std::atomic<bool>& entered)
{
    while (!entered.load())
        std::this_thread::yield();
    // The flag is raised just before the wait call, so the pause makes it likely, not certain,
    // that the thread is blocked by now. Callers must also hold up when it is not.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

double ElapsedMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

TEST(WaitObjects, ZeroTimeOutOnlyLooksAndRunsNoCallbacks)
{
    Event unsignalled(false, false);
    std::atomic<int> calls{0};
    // Queued on the calling thread itself, so it stays pending until this thread makes an
    // interruptible wait that does more than look.
    Thread::GetCurrentThread()->QueueUserAPC(&CountCall, &calls);
    EXPECT_EQ(kWaitStatusTimeout, unsignalled.Wait(0, true));
    EXPECT_EQ(0, calls.load());

    Event automatic(false, true);
    // The event starts signalled and resets automatically: this look succeeds and takes the
    // signal, so the next one times out. The pending callback must survive both outcomes of a zero
    // time-out.
    EXPECT_EQ(kWaitStatusSuccess, automatic.Wait(0, true));
    EXPECT_EQ(kWaitStatusTimeout, automatic.Wait(0, false));
    EXPECT_EQ(0, calls.load());

    // A wait with a time-out runs what is queued.
    EXPECT_EQ(kWaitStatusTimeout, unsignalled.Wait(1, true));
    EXPECT_EQ(1, calls.load());
}

TEST(WaitObjects, TimedWaitLastsItsTimeOut)
{
    Event event(true, false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kWaitStatusTimeout, event.Wait(50, false));
    // Only the lower bound is checked, because scheduling can stretch a wait by any amount. The
    // missing millisecond leaves room for rounding.
    EXPECT_GE(ElapsedMs(start), 49.0);
}

TEST(WaitObjects, ManualResetReleasesEveryWaiterUntilReset)
{
    Event event(true, false);
    constexpr int kWaiters = 4;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i)
    {
        waiters.emplace_back(
            [&]()
            {
                // With a single bool argument this picks the overload without a time limit; false
                // means not interruptible, not a time-out of 0.
                if (event.Wait(false) == kWaitStatusSuccess)
                    released.fetch_add(1);
            });
    }
    // Lets the waiters block first, so that one Set has to wake all four. A waiter that arrives
    // late still passes, because the event stays signalled until Reset.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(kErrorCodeSuccess, event.Set());
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(kWaiters, released.load());
    // Looking twice shows that a successful wait does not use up a manual-reset signal.
    EXPECT_EQ(kWaitStatusSuccess, event.Wait(0, false));
    EXPECT_EQ(kWaitStatusSuccess, event.Wait(0, false));
    event.Reset();
    EXPECT_EQ(kWaitStatusTimeout, event.Wait(0, false));
}

TEST(WaitObjects, AutomaticResetReleasesOneWaiterPerSet)
{
    Event event(false, false);
    std::atomic<int> released{0};
    // The comparison adds 1 on success and 0 on a time-out, so the total counts released waiters
    // only. The 2000 ms limit lets the thread end even if no signal reaches it.
    std::thread first([&]() { released += event.Wait(2000, false) == kWaitStatusSuccess; });
    std::thread second([&]() { released += event.Wait(2000, false) == kWaitStatusSuccess; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    event.Set();
    while (released.load() == 0)
        std::this_thread::yield();
    // Gives a wrongly released second waiter time to show up in the count before it is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(1, released.load());
    event.Set();
    first.join();
    second.join();
    EXPECT_EQ(2, released.load());
}

TEST(WaitObjects, SemaphoreRefusesPostsPastItsMaximum)
{
    Semaphore semaphore(0, 1);
    int32_t previous = -1;
    // 0 + 2 would pass the maximum of 1, so the whole post is refused: no single unit is added,
    // and the previous count is not written, which is why the -1 survives.
    EXPECT_FALSE(semaphore.Post(2, &previous));
    EXPECT_EQ(-1, previous);
    EXPECT_EQ(kWaitStatusTimeout, semaphore.Wait(0, false));
    EXPECT_TRUE(semaphore.Post(1, &previous));
    EXPECT_EQ(0, previous);
    // The count is already 1, so even one more unit is too many. The two looks that follow find
    // exactly one unit.
    EXPECT_FALSE(semaphore.Post(1));
    EXPECT_EQ(kWaitStatusSuccess, semaphore.Wait(0, false));
    EXPECT_EQ(kWaitStatusTimeout, semaphore.Wait(0, false));

    // Units released at once reach several waiters.
    Semaphore counted(0, 3);
    std::atomic<int> taken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&]() { taken += counted.Wait(2000, false) == kWaitStatusSuccess; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // 0 + 3 equals the maximum and is accepted. The single post must wake all three waiters, not
    // just one.
    EXPECT_TRUE(counted.Post(3));
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(3, taken.load());
}

TEST(WaitObjects, MutexLockedThreeTimesIsFreeOnlyAfterThreeUnlocks)
{
    tarvic::os::Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    // The owner gets in even with a time-out of 0, because this is a recursive lock; it brings the
    // depth to 3.
    EXPECT_TRUE(mutex.TryLock(0));
    // The check comes before the unlock, so the other thread tries at depths 3, 2 and 1 and must
    // fail each time. The third Unlock then frees the mutex. A try from this thread would prove
    // nothing, since the owner always gets in.
    for (int unlocks = 0; unlocks < 3; ++unlocks)
    {
        bool taken = true;
        RunOnRuntimeThread([&]() { taken = mutex.TryLock(10); });
        EXPECT_FALSE(taken) << "after " << unlocks << " unlocks";
        mutex.Unlock();
    }
    bool taken = false;
    RunOnRuntimeThread(
        [&]()
        {
            taken = mutex.TryLock(10);
            // The thread that took the mutex must give it back before it ends; otherwise the mutex
            // would stay owned by a record that is destroyed when the helper returns.
            if (taken)
                mutex.Unlock();
        });
    EXPECT_TRUE(taken);

    tarvic::os::Mutex owned(true);
    bool ownedTaken = true;
    RunOnRuntimeThread([&]() { ownedTaken = owned.TryLock(0); });
    EXPECT_FALSE(ownedTaken);
    owned.Unlock();
    // An unlock of a free mutex changes nothing.
    owned.Unlock();
    // Shows that the surplus unlock did not upset the depth or the count: the mutex can still be
    // taken and released normally.
    EXPECT_TRUE(owned.TryLock(0));
    owned.Unlock();
}

TEST(Interruption, AThrowingCallbackEndsAnInfiniteWait)
{
    // Nothing sets this event, so the wait below can end only through the exception.
    Event never(true, false);
    std::atomic<Thread*> waiter{nullptr};
    std::atomic<bool> entered{false};
    int caught = 0;
    Thread thread;
    // Run takes a plain function pointer, so its lambda cannot capture. The locals travel through
    // this struct, which has to live until Join returns.
    struct Context
    {
        Event* never;
        std::atomic<Thread*>* waiter;
        std::atomic<bool>* entered;
        int* caught;
    } context{&never, &waiter, &entered, &caught};
    ASSERT_EQ(kErrorCodeSuccess, thread.Run(
                                     [](void* argument)
                                     {
                                         Context& c = *static_cast<Context*>(argument);
                                         c.waiter->store(Thread::GetCurrentThread());
                                         // Stored after the record, so whoever sees this flag set
                                         // also finds a non-null waiter.
                                         c.entered->store(true);
                                         try
                                         {
                                             c.never->Wait(true);
                                         }
                                         catch (const Interrupted& interrupted)
                                         {
                                             *c.caught = interrupted.code;
                                         }
                                     },
                                     &context));
    WaitUntilBlocked(entered);
    waiter.load()->QueueUserAPC(&ThrowInterrupted, reinterpret_cast<void*>(intptr_t(42)));
    EXPECT_EQ(kWaitStatusSuccess, thread.Join());
    EXPECT_EQ(42, caught);
    // Inside a thread started by Run, GetCurrentThread gives the very Thread object that started
    // it, not a second record.
    EXPECT_EQ(&thread, waiter.load());
}

TEST(Interruption, NoQueuedCallbackIsLost)
{
    // The callback races the waiter's way into its wait; it must end the wait
    // every time, whichever side wins.
    for (int round = 0; round < 300; ++round)
    {
        Event never(false, false);
        std::atomic<Thread*> waiter{nullptr};
        std::atomic<bool> done{false};
        std::thread thread(
            [&]()
            {
                waiter.store(Thread::GetCurrentThread());
                try
                {
                    // Even rounds wait without limit and odd rounds for 60,000 ms, so both kinds
                    // of wait meet the race. A lost callback would hang an even round in join, and
                    // would let an odd round time out with done still false.
                    never.Wait(round % 2 == 0 ? kInfinite : 60000, true);
                }
                catch (const Interrupted&)
                {
                    done.store(true);
                }
            });
        // There is deliberately no pause after the record appears: the callback may arrive before
        // the waiter enters its wait, on the way in, or once it is blocked.
        while (waiter.load() == nullptr)
            std::this_thread::yield();
        waiter.load()->QueueUserAPC(&ThrowInterrupted, nullptr);
        thread.join();
        ASSERT_TRUE(done.load()) << "round " << round;
    }
}

TEST(Interruption, CallbacksRunInArrivalOrderAndMayQueueMore)
{
    Event event(false, false);
    std::vector<int> order;
    struct Step
    {
        std::vector<int>* order;
        int value;
    };
    Step first{&order, 1};
    Step second{&order, 2};
    Thread* self = Thread::GetCurrentThread();
    // Static, because the callback below is a lambda without captures and can reach only objects
    // of static storage.
    static Step* s_Chained = nullptr;
    Step chained{&order, 3};
    s_Chained = &chained;
    // Appends 1, then queues the third step behind the second, which is already waiting in the
    // queue by the time this runs. That gives 1, 2, 3 and not 1, 3, 2.
    self->QueueUserAPC(
        [](void* context)
        {
            Step* step = static_cast<Step*>(context);
            step->order->push_back(step->value);
            Thread::GetCurrentThread()->QueueUserAPC([](void* c) { static_cast<Step*>(c)->order->push_back(static_cast<Step*>(c)->value); },
                                                     s_Chained);
        },
        &first);
    self->QueueUserAPC([](void* context) { static_cast<Step*>(context)->order->push_back(static_cast<Step*>(context)->value); }, &second);
    // One wait has to run all three, including the callback queued by a callback. Callbacks that
    // return normally do not end the wait, so it still reports a time-out.
    EXPECT_EQ(kWaitStatusTimeout, event.Wait(1, true));
    EXPECT_EQ((std::vector<int>{1, 2, 3}), order);
}

TEST(Interruption, SleepLastsItsTimeUnlessACallbackThrows)
{
    const auto start = std::chrono::steady_clock::now();
    Thread::Sleep(100, true);
    EXPECT_GE(ElapsedMs(start), 99.0);

    std::atomic<Thread*> sleeper{nullptr};
    std::atomic<bool> interrupted{false};
    std::thread thread(
        [&]()
        {
            sleeper.store(Thread::GetCurrentThread());
            try
            {
                Thread::Sleep(60000, true);
            }
            catch (const Interrupted&)
            {
                interrupted.store(true);
            }
        });
    while (sleeper.load() == nullptr)
        std::this_thread::yield();
    // The sleeper may not have begun its sleep yet. The callback then stays queued and throws as
    // soon as the sleep starts, so no pause is needed here.
    sleeper.load()->QueueUserAPC(&ThrowInterrupted, nullptr);
    thread.join();
    EXPECT_TRUE(interrupted.load());
}

TEST(Threads, StartWithTheDefaultStackAndRunState)
{
    Thread thread;
    thread.SetStackSize(0);
    EXPECT_EQ(Thread::kDefaultStackSize, thread.GetStackSize());
    EXPECT_EQ(kThreadCreated, thread.GetState());
    // The initial values are all wrong answers, so a thread that fails to record something makes
    // the checks below fail.
    struct Seen
    {
        size_t stackSize = 0;
        Thread* current = nullptr;
        ThreadState state = kThreadCreated;
    } seen;
    struct Context
    {
        Seen* seen;
        Thread* thread;
    } context{&seen, &thread};
    ASSERT_EQ(kErrorCodeSuccess, thread.Run(
                                     [](void* argument)
                                     {
                                         Context& c = *static_cast<Context*>(argument);
                                         pthread_attr_t attributes;
                                         // Asks the thread library for the stack the running
                                         // thread really has, not the size stored in the record.
                                         // The attributes are destroyed only when the call
                                         // succeeded in filling them.
                                         if (pthread_getattr_np(pthread_self(), &attributes) == 0)
                                         {
                                             pthread_attr_getstacksize(&attributes, &c.seen->stackSize);
                                             pthread_attr_destroy(&attributes);
                                         }
                                         c.seen->current = Thread::GetCurrentThread();
                                         c.seen->state = c.thread->GetState();
                                     },
                                     &context));
    EXPECT_EQ(kWaitStatusSuccess, thread.Join());
    EXPECT_EQ(1048576u, seen.stackSize);
    EXPECT_EQ(&thread, seen.current);
    EXPECT_EQ(kThreadRunning, seen.state);
    EXPECT_EQ(kThreadExited, thread.GetState());
    EXPECT_NE(0u, thread.Id());
    // A record starts one thread in its life: once it has exited, another Run is refused.
    EXPECT_EQ(kErrorCodeGenFailure, thread.Run([](void*) {}, nullptr));
}

TEST(Threads, JoinSucceedsWhileTheCleanupStillRuns)
{
    // Holds the cleanup back, so that Join has to return while the cleanup is certainly
    // unfinished.
    Event cleanupMayFinish(true, false);
    std::atomic<bool> cleanupDone{false};
    struct Context
    {
        Event* mayFinish;
        std::atomic<bool>* done;
    } context{&cleanupMayFinish, &cleanupDone};
    auto thread = std::make_unique<Thread>();
    thread->SetCleanupFunction(
        [](void* argument) -> void*
        {
            Context& c = *static_cast<Context*>(argument);
            c.mayFinish->Wait(false);
            c.done->store(true);
            return nullptr;
        },
        &context);
    ASSERT_EQ(kErrorCodeSuccess, thread->Run([](void*) {}, nullptr));
    // If Join waited for the cleanup, it would time out after 5 seconds here, because the event is
    // set only further down.
    EXPECT_EQ(kWaitStatusSuccess, thread->Join(5000));
    EXPECT_FALSE(cleanupDone.load());
    // The record may go as soon as Join returned.
    thread.reset();
    cleanupMayFinish.Set();
    // The event, the flag and the context are locals of this test and the cleanup still uses them.
    // Its store to the flag is its last access, so the test may leave only after seeing it.
    while (!cleanupDone.load())
        std::this_thread::yield();
}

TEST(Threads, TimedJoinOfARunningThreadTimesOut)
{
    Event release(true, false);
    Thread thread;
    ASSERT_EQ(kErrorCodeSuccess, thread.Run([](void* event) { static_cast<Event*>(event)->Wait(false); }, &release));
    // A join that times out changes nothing: the thread runs on and can be joined again. It must
    // be released before the unlimited Join, which would otherwise never return.
    EXPECT_EQ(kWaitStatusTimeout, thread.Join(10));
    release.Set();
    EXPECT_EQ(kWaitStatusSuccess, thread.Join());
}

TEST(Threads, SystemNameIsCutButTheRuntimeKeepsItWhole)
{
    Thread thread;
    std::string comm;
    std::string name;
    struct Context
    {
        Thread* thread;
        std::string* comm;
        std::string* name;
    } context{&thread, &comm, &name};
    ASSERT_EQ(kErrorCodeSuccess, thread.Run(
                                     [](void* argument)
                                     {
                                         Context& c = *static_cast<Context*>(argument);
                                         Thread::GetCurrentThread()->SetName("Socket I/O Polling Thread");
                                         // Reads the name the kernel holds for this thread. It has
                                         // to be done on the thread itself while it runs, because
                                         // the entry under /proc disappears with the thread.
                                         std::ifstream file("/proc/self/task/" + std::to_string(syscall(SYS_gettid)) + "/comm");
                                         std::getline(file, *c.comm);
                                         *c.name = c.thread->GetName();
                                     },
                                     &context));
    ASSERT_EQ(kWaitStatusSuccess, thread.Join());
    // The full name has 25 characters; the first 15 end after "Poll".
    EXPECT_EQ("Socket I/O Poll", comm);
    EXPECT_EQ("Socket I/O Polling Thread", name);
    EXPECT_EQ("Socket I/O Polling Thread", thread.GetName());

    // From another thread the name is not set.
    Thread other;
    other.SetName("elsewhere");
    EXPECT_EQ("", other.GetName());
}

TEST(Threads, ForeignThreadsGetARunningRecordOnce)
{
    std::thread foreign(
        []()
        {
            Thread* record = Thread::GetCurrentThread();
            ASSERT_NE(nullptr, record);
            EXPECT_EQ(record, Thread::GetCurrentThread());
            EXPECT_EQ(kThreadRunning, record->GetState());
            EXPECT_EQ(Thread::CurrentThreadId(), record->Id());
            EXPECT_EQ(kApartmentStateUnknown, record->GetExplicitApartment());
            // Clears the slot without freeing the record, so the next call has to make a new one.
            // Both records exist when they are compared, so the addresses cannot match through
            // reuse of freed memory.
            Thread::DetachCurrentThread();
            Thread* again = Thread::GetCurrentThread();
            EXPECT_NE(record, again);
            // Detaches before the deletes, so that the thread's slot does not point to a freed
            // record while the thread ends.
            Thread::DetachCurrentThread();
            delete record;
            delete again;
        });
    foreign.join();
}

namespace
{
std::atomic<void*> s_CleanedValue{nullptr};
void RecordCleanup(void* value)
{
    s_CleanedValue.store(value);
}
} // namespace

TEST(Threads, NativeThreadCleanupSeesTheRegisteredValue)
{
    int token = 0;
    int unregistered = 0;
    Thread::SetNativeThreadCleanup(&RecordCleanup);
    // The thread library calls the cleanup while the thread is ending, before join returns, so the
    // value can be checked right away.
    std::thread([&token]() { Thread::RegisterCurrentThreadForCleanup(&token); }).join();
    EXPECT_EQ(&token, s_CleanedValue.load());
    // Without this, the null check below would still find the address of token from the first
    // thread.
    s_CleanedValue.store(nullptr);
    std::thread(
        [&unregistered]()
        {
            Thread::RegisterCurrentThreadForCleanup(&unregistered);
            Thread::UnregisterCurrentThreadForCleanup();
        })
        .join();
    EXPECT_EQ(nullptr, s_CleanedValue.load());
    // The function is shared by the whole process; removing it keeps later tests from calling it.
    Thread::SetNativeThreadCleanup(nullptr);
}

TEST(Handles, WaitAndSignalThroughTheVirtualInterface)
{
    std::unique_ptr<Handle> event(new EventHandle(new Event(false, false)));
    EXPECT_FALSE(event->Wait(10));
    event->Signal();
    EXPECT_TRUE(event->Wait(10));
    // The wait before this took the automatic-reset signal, so the unlimited wait needs a new one
    // or it would block for good.
    event->Signal();
    EXPECT_TRUE(event->Wait());

    std::unique_ptr<Handle> mutex(new MutexHandle(new tarvic::os::Mutex(false)));
    EXPECT_TRUE(mutex->Wait());
    bool taken = true;
    // Tried from another thread, because the owner would simply lock the recursive mutex again.
    RunOnRuntimeThread([&]() { taken = mutex->Wait(10); });
    EXPECT_FALSE(taken);
    mutex->Signal();
    RunOnRuntimeThread(
        [&]()
        {
            taken = mutex->Wait(10);
            if (taken)
                mutex->Signal();
        });
    EXPECT_TRUE(taken);
}

TEST(ThreadLocals, EachThreadSeesItsOwnValueAndLastError)
{
    ThreadLocalValue slot;
    int here = 0;
    int there = 0;
    EXPECT_EQ(kErrorCodeSuccess, slot.SetValue(&here));
    SetLastError(10045);
    std::thread(
        [&]()
        {
            // Starts out non-null, so the null seen below must have been written by GetValue and
            // not left over.
            void* value = &here;
            slot.GetValue(&value);
            EXPECT_EQ(nullptr, value);
            slot.SetValue(&there);
            slot.GetValue(&value);
            EXPECT_EQ(&there, value);
            EXPECT_EQ(0, GetLastError());
        })
        .join();
    void* value = nullptr;
    slot.GetValue(&value);
    EXPECT_EQ(&here, value);
    EXPECT_EQ(10045, GetLastError());
    // Tests in this process share the main thread, so the error is cleared for those that follow.
    SetLastError(0);
}

TEST(FastMutexes, AreRecursiveAndExclusive)
{
    FastMutex mutex;
    int counter = 0;
    {
        FastAutoLock outer(&mutex);
        // The same thread locks again and must not block. The guards release in reverse order, so
        // the mutex is free once the block ends.
        FastAutoLock inner(&mutex);
        ++counter;
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back(
            [&]()
            {
                for (int i = 0; i < 1000; ++i)
                {
                    FastAutoLock lock(&mutex);
                    // A plain int on purpose: without exclusion, increments could be lost. The
                    // total is 1 + 4 * 1000 = 4001.
                    ++counter;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(4001, counter);
}
