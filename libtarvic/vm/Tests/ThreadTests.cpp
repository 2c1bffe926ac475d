// Managed threads over the Mini program on the collector: attaching OS threads,
// their thread-static blocks, names, threads started by managed code and the
// shutdown that stops them (last: it blocks new threads for the process).

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cmake/TestMain/TestEnvironment.h"
#include "gc/GarbageCollector.h"
#include "libtarvic/include/tarvic-api.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Domain.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Thread.h"
#include "libtarvic/os/Thread.h"
#include "libtarvic/os/WaitObject.h"
#include "libtarvic/vm/Tests/MiniRuntimeEnvironment.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;
namespace os = tarvic::os;

// Nothing reads this pointer; the initialiser is evaluated for its effect, which is to hand the
// test framework the environment that brings up the Mini runtime from its Managed directory before
// the first test runs.
[[maybe_unused]] const ::testing::Environment* const s_Environment =
    KORVA_TEST_ENVIRONMENT(new MiniRuntimeEnvironment(std::string(MINI_DATA_DIR) + "/Managed"));

// A thread object as the class library's constructor leaves it.
TarvicThread* UnstartedThread(bool background)
{
    // The object is created without a constructor call here, so the tests depend on the two fields
    // filled in below.
    auto* thread = reinterpret_cast<TarvicThread*>(Object::New(g_CoreClasses.threadClass));
    // The state is a set of bits: a background thread starts as Unstarted and Background together,
    // and shutdown later tells the two kinds apart by that second bit.
    thread->state = kThreadStateUnstarted | (background ? kThreadStateBackground : 0);
    // The Transform delegate takes an int: its invoker reads it from here.
    thread->startArgument = Object::New(g_CoreClasses.objectClass);
    return thread;
}

TEST(Threads, OsThreadsAttachWithTheirOwnObjectsAndThreadStaticBlocks)
{
    // The test's own thread is already attached, so attaching again must hand back the same object
    // rather than create a second one.
    TarvicThread* const main = tarvic_thread_current();
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(main, tarvic_thread_attach(Domain::GetCurrent()));
    // Sixteen bytes are read below as two int64 slots. Registering before any worker exists covers
    // the case where a thread receives the block when it attaches.
    const int32_t early = Thread::RegisterThreadStatic(16);

    constexpr int kThreads = 4;
    // The two flags form a handshake: workers count themselves in and spin, the main thread
    // registers a late block once all four are in, then lets them go on.
    std::atomic<int> attached{0};
    std::atomic<bool> registered{false};
    std::atomic<int32_t> late{-1};
    std::vector<int32_t> ids(kThreads);
    std::vector<void*> blocks(kThreads);
    // Each worker writes only its own element of these presized vectors, so no lock is needed, and
    // faults are gathered as text to be asserted on the main thread after the joins.
    std::vector<std::string> faults(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
    {
        threads.emplace_back(
            [&, i]
            {
                // The index is captured by value because the loop variable moves on while the
                // worker runs; everything else is shared by reference.
                std::string& fault = faults[size_t(i)];
                if (tarvic_thread_current() != nullptr)
                    fault += "attached before attach; ";
                TarvicThread* thread = tarvic_thread_attach(Domain::GetCurrent());
                if (thread == nullptr || tarvic_thread_current() != thread || tarvic_thread_attach(Domain::GetCurrent()) != thread)
                    fault += "no stable current thread; ";
                if (thread->currentAppContext != reinterpret_cast<TarvicAppContext*>(Domain::GetCurrent()->defaultContext))
                    fault += "not in the default context; ";
                ids[size_t(i)] = thread->managedId;
                auto* block = static_cast<int64_t*>(Thread::GetThreadStaticData(early));
                if (block[0] != 0 || block[1] != 0)
                    fault += "block not zeroed; ";
                // Adding one keeps the mark apart from zeroed memory even for worker 0, which
                // writes 1, so a block that was reset or swapped shows up in the later check.
                block[0] = i + 1;
                blocks[size_t(i)] = block;
                attached.fetch_add(1);
                while (!registered.load())
                    std::this_thread::yield();
                // Registered while this thread was attached: its block is there already.
                auto* lateBlock = static_cast<int32_t*>(Thread::GetThreadStaticData(late.load()));
                if (lateBlock == nullptr || *lateBlock != 0)
                    fault += "no zeroed block for the late registration; ";
                // The late registration must not move or clear what the thread already stored in
                // its earlier block.
                if (static_cast<int64_t*>(Thread::GetThreadStaticData(early))[0] != i + 1)
                    fault += "own block changed; ";
                tarvic_thread_detach(thread);
                if (tarvic_thread_current() != nullptr)
                    fault += "still current after detach; ";
            });
    }
    // Registering sooner could let a worker attach afterwards and get the block by the ordinary
    // attach path, leaving the already-attached case untested.
    while (attached.load() != kThreads)
        std::this_thread::yield();
    // The offset is stored before the flag, so a worker that sees the flag set never reads the
    // initial -1.
    late.store(Thread::RegisterThreadStatic(4));
    registered.store(true);
    for (std::thread& thread : threads)
        thread.join();

    for (const std::string& fault : faults)
        EXPECT_EQ("", fault);
    // Distinct ids and addresses are meaningful because no worker detaches until all four have
    // attached, so nothing can be reused among them. The block addresses are only compared here,
    // never read through.
    EXPECT_EQ(size_t(kThreads), std::set<int32_t>(ids.begin(), ids.end()).size());
    EXPECT_EQ(size_t(kThreads), std::set<void*>(blocks.begin(), blocks.end()).size());
    EXPECT_NE(blocks[0], Thread::GetThreadStaticData(early));
    EXPECT_EQ(main, tarvic_thread_current());
}

TEST(Threads, ADetachOfAnotherThreadsObjectDetachesNothing)
{
    std::atomic<bool> stillAttached{false};
    std::thread(
        [&]
        {
            TarvicThread* own = tarvic_thread_attach(Domain::GetCurrent());
            // Neither a null argument nor a call from a second thread, which is not attached
            // itself, may end this thread's attachment. The inner join makes sure the foreign call
            // is over before the check.
            tarvic_thread_detach(nullptr);
            std::thread([&] { tarvic_thread_detach(own); }).join();
            stillAttached.store(tarvic_thread_current() == own);
            tarvic_thread_detach(own);
        })
        .join();
    EXPECT_TRUE(stillAttached.load());

    // A thread that ends attached is detached by the thread library's clean-up;
    // the collector goes on without it.
    std::thread([] { tarvic_thread_attach(Domain::GetCurrent()); }).join();
    tarvic::gc::GarbageCollector::Collect();
    // Raised yields the managed exception thrown by the callable, or null if there was none, so
    // null means allocation still works after the collection.
    EXPECT_EQ(nullptr, Raised([] { Object::New(g_CoreClasses.objectClass); }));
}

TEST(Threads, ANameIsSetOnceAndReachesTheNativeThread)
{
    std::string nativeName;
    TarvicObject* second = nullptr;
    std::thread(
        [&]
        {
            TarvicThread* thread = tarvic_thread_attach(Domain::GetCurrent());
            // The length counts UTF-16 units, six for Loader. The native name is then read on the
            // same thread, since the lookup goes through the current OS thread.
            Thread::SetName(thread, u"Loader", 6);
            nativeName = os::Thread::GetCurrentThread()->GetName();
            second = Raised([&] { Thread::SetName(thread, u"Other", 5); });
            tarvic_thread_detach(thread);
        })
        .join();
    EXPECT_EQ("Loader", nativeName);
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ("InvalidOperationException", second->klass->name);
    EXPECT_EQ("Thread name can only be set once.", ExceptionMessage(second));
}

TEST(Threads, AnInterruptWaitsForAWaitInWaitSleepJoinState)
{
    std::atomic<bool> requested{false};
    std::atomic<bool> raisedTooEarly{false};
    TarvicObject* raised = nullptr;
    // These starting values differ from the expected 0 and false, so results that were never
    // written cannot pass.
    int32_t stateAfter = -1;
    bool flagAfter = true;
    std::thread target(
        [&]
        {
            TarvicThread* thread = tarvic_thread_attach(Domain::GetCurrent());
            Thread::RequestInterrupt(thread);
            requested.store(true);
            // Not in wait-sleep-join: the queued check finds nothing to raise.
            raisedTooEarly.store(Raised([] { os::Thread::Sleep(1, true); }) != nullptr);
            // The state is set by hand so that the next request finds the thread in
            // wait-sleep-join and the following sleep has something to raise.
            Thread::SetState(thread, kThreadStateWaitSleepJoin);
            Thread::RequestInterrupt(thread);
            // The request is already pending, so the sleep should end by raising; ten seconds is
            // only the upper bound, after which the result would stay null and the assertion fail.
            raised = Raised([] { os::Thread::Sleep(10000, true); });
            // Delivering the interrupt must clear both the wait state and the request flag, or a
            // later wait could be interrupted again.
            stateAfter = Thread::GetState(thread);
            flagAfter = thread->interruptionRequested != 0;
            tarvic_thread_detach(thread);
        });
    target.join();
    EXPECT_TRUE(requested.load());
    EXPECT_FALSE(raisedTooEarly.load());
    ASSERT_NE(nullptr, raised);
    EXPECT_STREQ("ThreadInterruptedException", raised->klass->name);
    EXPECT_EQ(0, stateAfter);
    EXPECT_FALSE(flagAfter);
}

// Filled in by the delegate on the started thread and read by the test after the join.
struct StartedRun
{
    std::atomic<TarvicThread*> current{nullptr};
    std::atomic<void*> block{nullptr};
    std::atomic<bool> ended{false};
};
StartedRun s_Run;
int32_t s_RunBlock = -1;

// Takes and returns an int to fit the Transform delegate. It records what the thread sees from
// inside, while it is still attached.
int32_t RecordStartedRun(int32_t value, const TarvicMethodInfo*)
{
    s_Run.current.store(Thread::Current());
    s_Run.block.store(Thread::GetThreadStaticData(s_RunBlock));
    s_Run.ended.store(true);
    return value;
}

TEST(Threads, AStartedThreadRunsItsDelegateAttachedAndEndsStopped)
{
    // The offset must be stored before the start, because the delegate reads it from the new
    // thread.
    s_RunBlock = Thread::RegisterThreadStatic(8);
    TarvicThread* thread = UnstartedThread(false);
    // The returned native thread is also kept in the managed object; the test deletes it once, at
    // the end.
    auto* native = static_cast<os::Thread*>(Thread::StartManagedThread(thread, NativeDelegate(&RecordStartedRun)));
    ASSERT_NE(nullptr, native);
    EXPECT_EQ(native, thread->nativeThread);
    ASSERT_EQ(os::kWaitStatusSuccess, native->Join());
    EXPECT_TRUE(s_Run.ended.load());
    EXPECT_EQ(thread, s_Run.current.load());
    EXPECT_NE(nullptr, s_Run.block.load());
    EXPECT_NE(Thread::GetThreadStaticData(s_RunBlock), s_Run.block.load());
    // The comparison is exact, so the Unstarted bit must be gone as well. The static data pointer
    // checked below is null because the thread's blocks end with it.
    EXPECT_EQ(kThreadStateStopped, Thread::GetState(thread));
    EXPECT_GT(thread->managedId, 0);
    EXPECT_EQ(nullptr, thread->threadStaticData);
    // An aborted thread is not started again.
    Thread::SetState(thread, kThreadStateAborted);
    // The call gives back the existing native thread instead of a new one, which is why a single
    // delete is enough.
    EXPECT_EQ(native, Thread::StartManagedThread(thread, NativeDelegate(&RecordStartedRun)));
    delete native;
}

struct ShutdownRun
{
    std::atomic<int> started{0};
    std::atomic<bool> backgroundAborted{false};
    std::atomic<bool> foregroundFinished{false};
    os::Event release{true, false};
};
ShutdownRun s_Shutdown;

// Blocked in an interruptible wait until an abort ends it.
int32_t WaitUntilAborted(int32_t value, const TarvicMethodInfo*)
{
    s_Shutdown.started.fetch_add(1);
    try
    {
        for (;;)
            os::Thread::Sleep(1000, true);
    }
    catch (const Thread::NativeThreadAbortException&)
    {
        // The abort is noted and then rethrown, so that it still unwinds out of the delegate to
        // the code that runs the thread.
        s_Shutdown.backgroundAborted.store(true);
        throw;
    }
    return value;
}

int32_t FinishAfterAWhile(int32_t value, const TarvicMethodInfo*)
{
    // Counting in before the sleep lets shutdown begin while this thread is still busy, so the
    // finished flag is set on return only if shutdown waited for it.
    s_Shutdown.started.fetch_add(1);
    os::Thread::Sleep(50);
    s_Shutdown.foregroundFinished.store(true);
    return value;
}

TEST(Threads, ShutdownAbortsStartedBackgroundThreadsJoinsForegroundOnesAndLeavesForeignOnes)
{
    TarvicThread* const main = Thread::Current();
    TarvicThread* background = UnstartedThread(true);
    TarvicThread* foreground = UnstartedThread(false);
    auto* backgroundNative = static_cast<os::Thread*>(Thread::StartManagedThread(background, NativeDelegate(&WaitUntilAborted)));
    auto* foregroundNative = static_cast<os::Thread*>(Thread::StartManagedThread(foreground, NativeDelegate(&FinishAfterAWhile)));
    ASSERT_NE(nullptr, backgroundNative);
    ASSERT_NE(nullptr, foregroundNative);

    // A foreign background thread, in an interruptible wait through shutdown.
    std::atomic<bool> foreignAttached{false};
    std::atomic<bool> foreignAborted{false};
    std::atomic<int> foreignWait{-1};
    std::thread foreign(
        [&]
        {
            TarvicThread* thread = tarvic_thread_attach(Domain::GetCurrent());
            // With the Background bit set, this thread differs from the one above in how it came
            // to be attached: it was not started through StartManagedThread.
            Thread::SetState(thread, kThreadStateBackground);
            foreignAttached.store(true);
            try
            {
                foreignWait.store(s_Shutdown.release.Wait(true));
            }
            catch (const Thread::NativeThreadAbortException&)
            {
                foreignAborted.store(true);
            }
            tarvic_thread_detach(thread);
        });
    // Both delegates must be running, one count each, and the foreign thread attached, or shutdown
    // could act before there is anything to abort or join.
    while (s_Shutdown.started.load() != 2 || !foreignAttached.load())
        std::this_thread::yield();

    Thread::KillAllBackgroundThreadsAndWaitForForegroundThreads();
    EXPECT_TRUE(s_Shutdown.backgroundAborted.load());
    EXPECT_TRUE(s_Shutdown.foregroundFinished.load());
    // The background thread keeps its Background bit and gains Aborted and Stopped, while the
    // foreground one ends with Stopped alone because it ran to completion.
    EXPECT_EQ(kThreadStateBackground | kThreadStateAborted | kThreadStateStopped, Thread::GetState(background));
    EXPECT_EQ(kThreadStateStopped, Thread::GetState(foreground));
    EXPECT_EQ(main, Thread::Current());

    // The event is set only after shutdown has returned, so a shutdown that waited for the foreign
    // thread would hang instead of reaching this line.
    s_Shutdown.release.Set();
    foreign.join();
    EXPECT_FALSE(foreignAborted.load());
    EXPECT_EQ(os::kWaitStatusSuccess, foreignWait.load());

    // No thread can attach once shutdown has begun.
    std::atomic<bool> refused{false};
    std::thread(
        [&]
        {
            // Attaching now throws the abort exception. It has to be caught here, since an
            // exception leaving a std::thread function terminates the process.
            try
            {
                tarvic_thread_attach(Domain::GetCurrent());
            }
            catch (const Thread::NativeThreadAbortException&)
            {
                refused.store(tarvic_thread_current() == nullptr);
            }
        })
        .join();
    EXPECT_TRUE(refused.load());

    Thread::Uninitialize();
    // The native threads are deleted last, after shutdown has finished with both.
    delete backgroundNative;
    delete foregroundNative;
}
} // namespace
