/*
 * Starts and stops the finalizer thread around small collected objects and checks who runs their
 * finalizers, how often it wakes and which thread object it answers to. The fixture installs
 * attach and detach hooks that count their calls, and its teardown stops the thread. Test and
 * finalizer thread talk through two process-wide events: one tells the test that a finalizer has
 * begun, the other holds that finalizer until the test lets it go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "gc/GarbageCollector.h"
#include "gc/Internal/FinalizerPasses.h"
#include "gc/Tests/GCTestSupport.h"
#include "os/Thread.h"
#include "os/WaitObject.h"

namespace
{
using tarvic::gc::GarbageCollector;
using tarvic::gc::GetFinalizerPassCount;
using tarvic::gc::testing::ClearStack;
using tarvic::gc::testing::InDeepFrame;
using tarvic::gc::testing::NewObject;
using tarvic::os::kWaitStatusSuccess;

// The limit of a whole wait: CollectUntil splits it into 20 waits of 500 ms, WaitForPasses into
// 10000 sleeps of 1 ms.
constexpr uint32_t kPatienceMs = 10000;

// The finalizer thread's managed thread object, as the attach hook hands it out.
TarvicThread* const kFinalizerThreadObject = reinterpret_cast<TarvicThread*>(uintptr_t{0x1000});
std::atomic<int> s_Attached{0};
std::atomic<int> s_Detached{0};

TarvicThread* AttachForTest()
{
    int marker = 0;
    // With a hook installed, registering the thread with the collector is the hook's task; the
    // local's address is the stack base hint.
    GarbageCollector::RegisterThread(&marker);
    s_Attached.fetch_add(1);
    return kFinalizerThreadObject;
}

void DetachForTest(TarvicThread* thread)
{
    EXPECT_EQ(thread, kFinalizerThreadObject);
    GarbageCollector::UnregisterThread();
    s_Detached.fetch_add(1);
}

// Made once and never freed: a finalizer that a failed test left queued may run
// in a later one.
tarvic::os::Event* const s_Entered = new tarvic::os::Event(false, false);
tarvic::os::Event* const s_Release = new tarvic::os::Event(true, false);

class FinalizerThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // runObjectFinalizer stays null: the tests register their own callbacks on the objects, so
        // nothing goes through it.
        tarvic::gc::GCRuntimeHooks hooks{};
        hooks.attachFinalizerThread = &AttachForTest;
        hooks.detachFinalizerThread = &DetachForTest;
        GarbageCollector::SetRuntimeHooks(hooks);
        s_Attached.store(0);
        s_Detached.store(0);
    }

    void TearDown() override
    {
        // Must precede the stop, which waits for the pass in progress: a finalizer still blocked
        // after a failed assertion would hang it. The hooks go last, because the stopping thread
        // still detaches through them.
        s_Release->Set();
        GarbageCollector::UninitializeFinalizers();
        GarbageCollector::SetRuntimeHooks({});
    }

    // Collects until the event is set: a conservative scan may keep a dead
    // object for one more round.
    static bool CollectUntil(tarvic::os::Event& event)
    {
        for (int round = 0; round < 20; ++round)
        {
            ClearStack();
            GarbageCollector::Collect();
            if (event.Wait(kPatienceMs / 20, false) == kWaitStatusSuccess)
                return true;
        }
        return false;
    }

    static bool WaitForPasses(uint32_t count)
    {
        // The count runs from process start, so callers pass an earlier reading plus the passes
        // they expect.
        for (uint32_t waited = 0; GetFinalizerPassCount() < count; ++waited)
        {
            if (waited == kPatienceMs)
                return false;
            tarvic::os::Thread::Sleep(1);
        }
        return true;
    }
};

std::string s_FinalizerThreadName;

void BlockingFinalizer(void* /*object*/, void* /*data*/)
{
    // Stored before the event is set, so the test can read the string once its wait has succeeded.
    s_FinalizerThreadName = tarvic::os::Thread::GetCurrentThread()->GetName();
    s_Entered->Set();
    s_Release->Wait(false);
}

TARVIC_TEST_NOIPA void NewObjectWithFinalizer(GarbageCollector::FinalizerCallback callback)
{
    GarbageCollector::RegisterFinalizerWithCallback(NewObject(), callback);
}

TEST_F(FinalizerThreadTest, AttachesThroughTheHookAndIsKnownByItsThreadObject)
{
    EXPECT_FALSE(GarbageCollector::IsFinalizerThread(kFinalizerThreadObject));
    GarbageCollector::InitializeFinalizer();
    EXPECT_EQ(s_Attached.load(), 1);
    EXPECT_TRUE(GarbageCollector::IsFinalizerThread(kFinalizerThreadObject));
    EXPECT_FALSE(GarbageCollector::IsFinalizerThread(nullptr));
    EXPECT_FALSE(GarbageCollector::IsFinalizerThread(reinterpret_cast<TarvicThread*>(uintptr_t{0x2000})));
    // A second start changes nothing.
    GarbageCollector::InitializeFinalizer();
    EXPECT_EQ(s_Attached.load(), 1);
    GarbageCollector::UninitializeFinalizers();
    EXPECT_EQ(s_Detached.load(), 1);
    EXPECT_FALSE(GarbageCollector::IsFinalizerThread(kFinalizerThreadObject));
}

TEST_F(FinalizerThreadTest, TenNotificationsWhileBusyGiveExactlyOneMorePass)
{
    // An earlier test's teardown leaves this event set, and the finalizer would then run straight
    // through.
    s_Release->Reset();
    GarbageCollector::InitializeFinalizer();

    InDeepFrame(&NewObjectWithFinalizer, &BlockingFinalizer);
    ASSERT_TRUE(CollectUntil(*s_Entered));
    EXPECT_EQ(s_FinalizerThreadName, "GC Finalizer");
    // The pass that runs the blocking finalizer has not ended yet.
    const uint32_t passes = GetFinalizerPassCount();
    for (int i = 0; i < 10; ++i)
        GarbageCollector::NotifyFinalizers();
    s_Release->Set();

    // One pass for the blocked one when it ends, one for all ten notifications: a reading of 3
    // must become 5, where a wake-up per notification would lead to 14.
    ASSERT_TRUE(WaitForPasses(passes + 2));
    // A counting wake-up would make more passes at once; none may follow.
    tarvic::os::Thread::Sleep(100);
    EXPECT_EQ(GetFinalizerPassCount(), passes + 2);
}

std::atomic<uint64_t> s_FinalizingThread{0};

void NoteFinalizingThread(void* /*object*/, void* /*data*/)
{
    s_FinalizingThread.store(tarvic::os::Thread::CurrentThreadId());
}

TEST_F(FinalizerThreadTest, FinalizersQueuedBeforeTheStartRunOnTheStartingThread)
{
    s_FinalizingThread.store(0);
    InDeepFrame(&NewObjectWithFinalizer, &NoteFinalizingThread);
    for (int round = 0; round < 20 && s_FinalizingThread.load() == 0; ++round)
    {
        ClearStack();
        GarbageCollector::Collect();
        GarbageCollector::InitializeFinalizer();
        // Stopped in each round, since a start while the thread runs does nothing and would not
        // run what the next collection queues.
        GarbageCollector::UninitializeFinalizers();
    }
    EXPECT_EQ(s_FinalizingThread.load(), tarvic::os::Thread::CurrentThreadId());
}
} // namespace
