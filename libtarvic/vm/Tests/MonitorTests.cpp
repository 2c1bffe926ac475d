// Object monitors over the Mini program on the collector: ownership errors,
// recursion, detaching and record reuse, time-outs, and Wait and Pulse between
// managed threads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include "cmake/TestMain/TestEnvironment.h"
#include "libtarvic/include/tarvic-api.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Domain.h"
#include "libtarvic/include/vm/Monitor.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Thread.h"
#include "libtarvic/vm/Tests/MiniRuntimeEnvironment.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;
using Clock = std::chrono::steady_clock;

// Nothing reads this pointer by name, hence maybe_unused; it exists for what its initialiser does.
[[maybe_unused]] const ::testing::Environment* const s_Environment =
    KORVA_TEST_ENVIRONMENT(new MiniRuntimeEnvironment(std::string(MINI_DATA_DIR) + "/Managed"));

// Each test locks an object of its own, so no record or waiter of another test is attached to it.
TarvicObject* NewLock()
{
    return Object::New(g_CoreClasses.objectClass);
}

// Runs the body on another OS thread attached as a managed thread.
class ManagedThread
{
public:
    // The closure holds its own copy of the body, as the thread may still run after the
    // constructor returns. What the body captures by reference must outlive Join.
    template <typename Body>
    explicit ManagedThread(Body body)
        : m_Thread(
              [body]
              {
                  // Attach and detach run on the new thread itself, around the body. The body has
                  // to catch what it raises, here through Raised: an exception leaving a
                  // std::thread's function terminates the process.
                  TarvicThread* thread = tarvic_thread_attach(Domain::GetCurrent());
                  body(thread);
                  tarvic_thread_detach(thread);
              })
    {
    }
    // Destroying a std::thread that is still joinable terminates the process, so the destructor
    // joins. A test may have joined already; the joinable test turns the second call into a no-op.
    ~ManagedThread() { Join(); }
    void Join()
    {
        if (m_Thread.joinable())
            m_Thread.join();
    }

private:
    std::thread m_Thread;
};

// Polls about once a millisecond and has no time limit, so the condition must be one that another
// thread is bound to bring about.
template <typename Condition> void WaitUntil(Condition condition)
{
    while (!condition())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Puts class name and message into one string, so that one comparison checks both. A missing
// exception becomes a text that matches no expected error instead of a null dereference.
std::string LockErrorOf(TarvicObject* exception)
{
    if (exception == nullptr)
        return "no exception";
    return std::string(exception->klass->name) + ": " + ExceptionMessage(exception);
}

TEST(Monitors, NestedEntersKeepOneRecordUntilTheLastExitDetachesIt)
{
    TarvicObject* object = NewLock();
    Monitor::Enter(object);
    TarvicMonitorData* record = object->monitor;
    ASSERT_NE(nullptr, record);
    // The embedding entry and Monitor::Enter count holds on the same record: this is the second
    // hold, and the exits below also mix the two.
    tarvic_monitor_enter(object);
    EXPECT_EQ(record, object->monitor);
    tarvic_monitor_exit(object);
    EXPECT_TRUE(Monitor::IsAcquired(object)) << "one hold is left";
    Monitor::Exit(object);
    EXPECT_EQ(nullptr, object->monitor);
    EXPECT_FALSE(Monitor::IsAcquired(object));

    // The detached record is the next one attached.
    TarvicObject* other = NewLock();
    EXPECT_TRUE(Monitor::TryEnter(other, 0));
    EXPECT_EQ(record, other->monitor);
    Monitor::Exit(other);
}

// Two refusals are told apart: an object nobody has locked, and one whose record belongs to
// another thread.
TEST(Monitors, CallersThatDoNotHoldTheMonitorAreRefused)
{
    TarvicObject* never = NewLock();
    TarvicObject* heldElsewhere = NewLock();
    std::atomic<bool> held{false};
    std::atomic<bool> done{false};
    ManagedThread holder(
        [&](TarvicThread*)
        {
            Monitor::Enter(heldElsewhere);
            held = true;
            // The holder keeps the monitor until the main thread has made its checks, then exits
            // on the thread that entered, as ownership demands.
            WaitUntil([&] { return done.load(); });
            Monitor::Exit(heldElsewhere);
        });
    // Without this wait the rows could run before the holder has entered, and would then get the
    // "not locked" message.
    WaitUntil([&] { return held.load(); });

    const std::string notLocked = "SynchronizationLockException: Object is not locked.";
    const std::string notThisThread = "SynchronizationLockException: Object has not been locked by this thread.";
    struct Row
    {
        const char* operation;
        TarvicObject* object;
        const std::string& expected;
    };
    const Row rows[] = {{"Exit", never, notLocked},
                        {"Wait", never, notLocked},
                        {"Pulse", never, notLocked},
                        {"PulseAll", never, notLocked},
                        {"Exit", heldElsewhere, notThisThread},
                        {"Wait", heldElsewhere, notThisThread},
                        {"Pulse", heldElsewhere, notThisThread}};
    for (const Row& row : rows)
    {
        const std::string operation = row.operation;
        TarvicObject* raised = Raised(
            [&]
            {
                // The time-out of 10 is not expected to matter, as a caller without the monitor is
                // refused; it bounds the call should the refusal fail to come.
                if (operation == "Exit")
                    Monitor::Exit(row.object);
                else if (operation == "Wait")
                    Monitor::Wait(row.object, 10);
                else if (operation == "Pulse")
                    Monitor::Pulse(row.object);
                else
                    Monitor::PulseAll(row.object);
            });
        EXPECT_EQ(row.expected, LockErrorOf(raised)) << operation;
    }
    // IsAcquired tells whether any thread holds the monitor, not whether the caller does. The
    // checks in the tests below have to be read that way.
    EXPECT_TRUE(Monitor::IsAcquired(heldElsewhere)) << "held by another thread";

    // A held monitor is not waited for with a time-out of 0, and a finite one passes.
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(Monitor::TryEnter(heldElsewhere, 0));
    EXPECT_FALSE(Monitor::TryEnter(heldElsewhere, 30));
    // Only a lower bound is checked, because the scheduler may delay the return by any amount.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
    done = true;
    // The holder's Exit must be over before the monitor field is read. After it the same call gets
    // the "not locked" message, since no owner is left.
    holder.Join();
    EXPECT_EQ(nullptr, heldElsewhere->monitor) << "the waiter that timed out left nothing attached";
    EXPECT_EQ(notLocked, LockErrorOf(Raised([&] { Monitor::Exit(heldElsewhere); })));
}

TEST(Monitors, WaitsReleaseAndReacquireWithTheSavedRecursion)
{
    TarvicObject* object = NewLock();
    Monitor::Enter(object);
    Monitor::Pulse(object); // nobody waits
    Monitor::PulseAll(object);
    // A wait of 0 is expected to return true, while the 40 ms wait below, which nobody pulses,
    // returns false.
    EXPECT_TRUE(Monitor::Wait(object, 0));
    EXPECT_TRUE(Monitor::IsAcquired(object));

    // With the hold from the top of the test these make three. Wait gives up all three at once and
    // must restore the same count, which the exits below then count off.
    Monitor::Enter(object);
    Monitor::Enter(object);
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(Monitor::Wait(object, 40));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(40));
    EXPECT_TRUE(Monitor::IsAcquired(object));
    // Three holds again: the third exit detaches, a fourth is refused.
    Monitor::Exit(object);
    Monitor::Exit(object);
    EXPECT_NE(nullptr, object->monitor);
    Monitor::Exit(object);
    EXPECT_EQ(nullptr, object->monitor);
    EXPECT_NE(nullptr, Raised([&] { Monitor::Exit(object); }));
}

TEST(Monitors, WaitAndPulsePassBetweenManagedThreads)
{
    TarvicObject* object = NewLock();
    std::atomic<int> turn{0};
    std::atomic<bool> waiterResult{false};
    std::atomic<bool> interruptedHolding{false};
    // Published by the waiter before it sets turn, so the main thread finds it non-null once it
    // has seen turn reach 2.
    std::atomic<TarvicThread*> waiterThread{nullptr};
    ManagedThread waiter(
        [&](TarvicThread* self)
        {
            waiterThread = self;
            Monitor::Enter(object);
            Monitor::Enter(object);
            // Set while the monitor is still held, so turn 1 means "about to wait". The main
            // thread therefore also waits until the monitor is free.
            turn = 1;
            waiterResult = Monitor::Wait(object, -1);
            const bool heldTwice = Monitor::IsAcquired(object);
            Monitor::Exit(object);
            // One exit has been made, and the monitor is still held: Wait gave back both holds.
            // The main thread does not enter again after its pulse, so the hold seen here is the
            // waiter's.
            waiterResult = waiterResult && heldTwice && Monitor::IsAcquired(object);
            turn = 2;
            // Interrupted while it waits: the monitor is held again when the
            // exception leaves Wait.
            TarvicObject* raised = Raised([&] { Monitor::Wait(object, -1); });
            interruptedHolding = raised != nullptr && std::string(raised->klass->name) == "ThreadInterruptedException" &&
                                 Monitor::IsAcquired(object) && (Thread::GetState(self) & kThreadStateWaitSleepJoin) == 0;
            Monitor::Exit(object);
        });

    WaitUntil([&] { return turn.load() == 1; });
    // The waiter's wait record keeps the record attached but free.
    WaitUntil([&] { return !Monitor::IsAcquired(object); });
    EXPECT_NE(nullptr, object->monitor);
    Monitor::Enter(object);
    // The pulse alone does not let the waiter return; it needs the monitor back, which the Exit
    // below gives up.
    Monitor::Pulse(object);
    Monitor::Exit(object);
    WaitUntil([&] { return turn.load() == 2; });
    EXPECT_TRUE(waiterResult.load()) << "pulsed, and back with both holds";

    // Once the waiter is in its second wait, interrupt it.
    WaitUntil([&] { return (Thread::GetState(waiterThread.load()) & kThreadStateWaitSleepJoin) != 0; });
    // Turn 2 was seen first, so the first Wait had returned. The state bit then shows that the
    // thread is blocked again and that the interrupt finds it waiting.
    Thread::RequestInterrupt(waiterThread.load());
    waiter.Join();
    EXPECT_TRUE(interruptedHolding.load());
}

TEST(Monitors, AnInterruptedEnterUndoesItsWaiterCount)
{
    TarvicObject* object = NewLock();
    Monitor::Enter(object);
    std::atomic<TarvicThread*> blocked{nullptr};
    std::atomic<bool> interrupted{false};
    ManagedThread entering(
        [&](TarvicThread* self)
        {
            blocked = self;
            TarvicObject* raised = Raised([&] { Monitor::Enter(object); });
            // The monitor is acquired here through the main thread's hold. The interrupted thread
            // got none, so it makes no Exit.
            interrupted = raised != nullptr && std::string(raised->klass->name) == "ThreadInterruptedException" &&
                          Monitor::IsAcquired(object) && (Thread::GetState(self) & kThreadStateWaitSleepJoin) == 0;
        });
    // The handle is null until the thread has started, so it is tested before its state is read.
    WaitUntil([&] { return blocked.load() != nullptr && (Thread::GetState(blocked.load()) & kThreadStateWaitSleepJoin) != 0; });
    Thread::RequestInterrupt(blocked.load());
    entering.Join();
    EXPECT_TRUE(interrupted.load());
    // Nobody is counted as waiting any more: the exit detaches the record.
    Monitor::Exit(object);
    EXPECT_EQ(nullptr, object->monitor);
}

TEST(Monitors, EmbeddingEntriesExcludeEachOtherUnderContention)
{
    TarvicObject* object = NewLock();
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    // Deliberately a plain integer: if two threads were inside the monitor at once, increments
    // could be lost and the total would fall short of 4 * 2000 = 8000.
    int64_t unguarded = 0;
    {
        // The inner block ends the vector's life, and each ManagedThread joins as it is destroyed,
        // so the counter is read after the last increment.
        std::vector<std::unique_ptr<ManagedThread>> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.push_back(std::make_unique<ManagedThread>(
                [&](TarvicThread*)
                {
                    for (int round = 0; round < kRounds; ++round)
                    {
                        tarvic_monitor_enter(object);
                        unguarded = unguarded + 1;
                        tarvic_monitor_exit(object);
                    }
                }));
    }
    EXPECT_EQ(int64_t(kThreads) * kRounds, unguarded);
    EXPECT_EQ(nullptr, object->monitor);
}
} // namespace
