// The threading internal calls over the Mini program on the started runtime:
// interlocked operations, monitors, mutexes, events, waits on one and on
// several handles, the thread object's calls and its culture caches, and the
// managed wait handles and socket transfers they rest on.

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "cmake/TestMain/TestEnvironment.h"
#include "libtarvic/icalls/mscorlib/System.Threading/Threading.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/Thread.h"
#include "libtarvic/include/vm/WaitHandle.h"
#include "libtarvic/os/FastMutex.h"
#include "libtarvic/os/Handle.h"
#include "libtarvic/os/Thread.h"
#include "libtarvic/vm/Tests/MiniRuntimeEnvironment.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"
#include "tarvic-program.h"

namespace
{
namespace calls = tarvic::icalls::mscorlib::System::Threading;
namespace vm = tarvic::vm;
namespace os = tarvic::os;
using vm::g_CoreClasses;
using vm::testing::ExceptionMessage;
using vm::testing::Raised;
using vm::testing::ToUtf8;

// Registration happens in the initialiser of this namespace-scope constant, so no test has to ask
// for it. The pointer is kept only to give that initialiser something to set, and since nothing
// reads it, the attribute keeps the compiler from warning.
[[maybe_unused]] const ::testing::Environment* const s_Environment =
    KORVA_TEST_ENVIRONMENT(new vm::testing::MiniRuntimeEnvironment(std::string(MINI_DATA_DIR) + "/Managed"));

// The generated System_Object type and the runtime's TarvicObject are two views of one address, so
// the cast converts nothing. The other helpers that make or view objects here rest on the same
// rule.
System_Object* NewObject()
{
    return reinterpret_cast<System_Object*>(vm::Object::New(g_CoreClasses.objectClass));
}

System_String* NewString(const char* text)
{
    return reinterpret_cast<System_String*>(vm::String::New(text));
}

// The result is a different object from the one vm::Thread::Current returns, so a test can change
// its state, name and caches or free it without disturbing the thread it runs on.
System_Threading_Thread* NewThreadObject()
{
    return reinterpret_cast<System_Threading_Thread*>(vm::Object::New(g_CoreClasses.threadClass));
}

TarvicThread* AsThread(System_Threading_Thread* thread)
{
    return reinterpret_cast<TarvicThread*>(thread);
}

// A null object gives "(none)", so a call that raised nothing fails its comparison with readable
// text instead of a crash on the class pointer.
std::string ClassName(const TarvicObject* object)
{
    return object == nullptr ? "(none)" : std::string(object->klass->namespaze) + "." + object->klass->name;
}

std::string MessageOf(const TarvicObject* exception)
{
    return exception == nullptr ? "(none)" : ExceptionMessage(exception);
}

// Two kinds of absence stay apart: "(none)" means there was no exception at all, "(null)" an
// exception whose parameter name was not set.
std::string ParameterName(const TarvicObject* exception)
{
    if (exception == nullptr)
        return "(none)";
    // The field is looked up on ArgumentException although the tests pass an
    // ArgumentNullException. A derived object keeps its inherited fields at the same offset, so
    // this works for that class and its subclasses, but an unrelated exception would have foreign
    // bytes read as a string pointer.
    const TarvicFieldInfo* field = vm::Class::GetFieldFromName(g_CoreClasses.argumentExceptionClass, "param_name");
    const TarvicString* name = nullptr;
    std::memcpy(&name, reinterpret_cast<const uint8_t*>(exception) + field->offset, sizeof(name));
    return name == nullptr ? "(null)" : ToUtf8(name);
}

// A wait handle that counts its waits and is signalled from its nth zero wait
// on (never for 0); it records whether the waiting thread was marked
// wait-sleep-join.
class CountingHandle : public os::Handle
{
public:
    explicit CountingHandle(int signalledFrom = 0) : m_SignalledFrom(signalledFrom) {}
    // Both overloads ignore the time-out and return at once, so even a test that waits without
    // limit cannot block inside this handle.
    bool Wait() override { return Record(); }
    bool Wait(uint32_t) override { return Record(); }
    // Signalling has no effect here, because the answer depends only on how many waits were made.
    void Signal() override {}

    int waits = 0;
    // Overwritten by each wait that runs on a thread known to the runtime, so it describes the
    // latest such wait and stays false if none took place.
    bool sawWaitSleepJoin = false;

private:
    // Built with 3, the handle answers false, false and then true from the third wait on; built
    // with 1 it is signalled from the first look.
    bool Record()
    {
        // Counting comes before the comparison, so the first wait is number 1 and not 0.
        ++waits;
        if (TarvicThread* current = vm::Thread::Current())
            sawWaitSleepJoin = (vm::Thread::GetState(current) & vm::kThreadStateWaitSleepJoin) != 0;
        // Without the test for 0, a handle meant to stay unsignalled would succeed at once, since
        // any count is at least 0.
        return m_SignalledFrom != 0 && waits >= m_SignalledFrom;
    }
    int m_SignalledFrom;
};

// A managed ManualResetEvent whose OS handle is the given one; no finalizer
// frees it.
TarvicObject* ManagedWaitHandle(os::Handle* handle)
{
    TarvicObject* object = vm::Object::New(g_CoreClasses.manualResetEventClass);
    const TarvicFieldInfo* field = vm::Class::GetFieldFromName(g_CoreClasses.manualResetEventClass, "os_handle");
    // The pointer value itself is copied into the field, not the handle it points to. The caller
    // keeps ownership, so a handle on the stack must outlive every use of the managed object.
    std::memcpy(reinterpret_cast<uint8_t*>(object) + field->offset, &handle, sizeof(handle));
    return object;
}

TarvicArray* HandleArray(const std::vector<TarvicObject*>& handles)
{
    // Two steps up from ManualResetEvent lead through EventWaitHandle to WaitHandle, which gives
    // the array the element type that a managed WaitHandle[] has.
    TarvicClass* waitHandleClass = g_CoreClasses.manualResetEventClass->parent->parent;
    TarvicArray* array = vm::Array::New(waitHandleClass, int32_t(handles.size()));
    // The elements lie side by side as plain pointers, so one copy fills the array. A null element
    // is copied like the others, which a later test uses to build an array with a missing handle.
    std::memcpy(vm::Array::GetFirstElementAddress(array), handles.data(), handles.size() * sizeof(TarvicObject*));
    return array;
}

// The internal calls take the OS handle as an integer, not the managed object, so this is the
// bridge between the two.
intptr_t HandleOf(TarvicObject* waitHandle)
{
    return reinterpret_cast<intptr_t>(vm::WaitHandle::GetPlatformHandle(waitHandle));
}

// The compare-and-exchange returns the value found before the call whether or not it stored
// anything, while the increment returns the value after it. The test checks both conventions, the
// wrap at the upper limit and the behaviour under contention.
TEST(CorlibInterlocked, ExchangesOnlyOnAMatchAndIncrementsWrapping)
{
    struct Row
    {
        int32_t start, value, comparand;
        int32_t previous, after;
    };
    const Row rows[] = {
        {5, 9, 5, 5, 9}, // match: exchanged
        {5, 9, 4, 5, 5}, // no match: the current value comes back, left as it is
        {-1, 0, -1, -1, 0},
    };
    for (const Row& row : rows)
    {
        int32_t location = row.start;
        EXPECT_EQ(row.previous, calls::Interlocked::CompareExchangeInt(&location, row.value, row.comparand)) << row.comparand;
        EXPECT_EQ(row.after, location) << row.comparand;
    }

    System_Object* first = NewObject();
    System_Object* second = NewObject();
    System_Object* slot = first;
    // The slot holds the first object and the comparand is null, so nothing is stored and the
    // first object comes back. Only the next call, whose comparand is that same reference, puts
    // the second object in.
    EXPECT_EQ(first, calls::Interlocked::CompareExchangeObject(&slot, second, nullptr));
    EXPECT_EQ(first, slot);
    EXPECT_EQ(first, calls::Interlocked::CompareExchangeObject(&slot, second, first));
    EXPECT_EQ(second, slot);

    // One past 2147483647 has to wrap to -2147483648, not stop at the limit or raise an overflow.
    int32_t top = INT32_MAX;
    EXPECT_EQ(INT32_MIN, calls::Interlocked::Increment(&top));

    // Increments racing on one word lose none.
    int32_t counter = 0;
    // Four threads adding 10000 each must end at exactly 40000; a plain read, add and write would
    // let two threads store the same sum and come out lower.
    constexpr int kThreads = 4;
    constexpr int kEach = 10000;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&counter]
            {
                for (int n = 0; n < kEach; ++n)
                    calls::Interlocked::Increment(&counter);
            });
    // The counter is an ordinary integer, so it may be read only after the joins, which order
    // every increment before the comparison.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(kThreads * kEach, counter);
}

// A lock is taken on a second thread and looked at from this one, then a wait is run once without
// a pulse and once with one. Each step relies on the lock having been left free by the step
// before.
TEST(CorlibMonitor, NullObjectsRaiseNamingObjAndLocksAreSeenFromEveryThread)
{
    const std::vector<std::function<void()>> nullCalls = {
        [] { calls::Monitor::Enter(nullptr); }, [] { calls::Monitor::Exit(nullptr); },    [] { calls::Monitor::TestSynchronised(nullptr); },
        [] { calls::Monitor::Pulse(nullptr); }, [] { calls::Monitor::Wait(nullptr, 0); },
    };
    for (size_t i = 0; i < nullCalls.size(); ++i)
    {
        // Index i goes into the failure text because the lambdas have no names: 0 is Enter, 1
        // Exit, 2 TestSynchronised, 3 Pulse and 4 Wait.
        TarvicObject* raised = Raised(nullCalls[i]);
        EXPECT_EQ("System.ArgumentNullException", ClassName(raised)) << i;
        EXPECT_EQ("obj", ParameterName(raised)) << i;
    }

    System_Object* lock = NewObject();
    EXPECT_FALSE(calls::Monitor::TestSynchronised(lock));
    // These two flags pass control between the threads: held says that the lock is taken, release
    // lets the owner give it up. They are atomic because each is written on one thread and polled
    // on the other.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread owner(
        [&]
        {
            calls::Monitor::Enter(lock);
            held = true;
            while (!release)
                std::this_thread::yield();
            // The exit belongs on this thread, since a monitor can be left only by the thread that
            // entered it.
            calls::Monitor::Exit(lock);
        });
    // Without this loop the question below could be asked before the owner has entered, and would
    // then see a free lock.
    while (!held)
        std::this_thread::yield();
    // Held by another thread: still synchronised, whoever asks.
    EXPECT_TRUE(calls::Monitor::TestSynchronised(lock));
    release = true;
    owner.join();
    EXPECT_FALSE(calls::Monitor::TestSynchronised(lock));

    // A wait without a pulse times out; a pulse wakes the waiter.
    calls::Monitor::Enter(lock);
    // No pulser exists yet, so only the 10 ms limit can end this wait. It comes back holding the
    // lock again, which the second wait and the final exit need.
    EXPECT_FALSE(calls::Monitor::Wait(lock, 10));
    std::atomic<bool> woken{false};
    // The pulser starts while this thread owns the lock, so its Enter blocks until the wait below
    // lets go. The pulse therefore cannot come before there is a waiter to wake, which would lose
    // it.
    std::thread pulser(
        [&]
        {
            calls::Monitor::Enter(lock);
            calls::Monitor::Pulse(lock);
            calls::Monitor::Exit(lock);
        });
    // With -1 there is no time limit, so a lost pulse would show as a hang and not as a false
    // result. The wait can return only after the pulser has left the lock.
    woken = calls::Monitor::Wait(lock, -1);
    calls::Monitor::Exit(lock);
    pulser.join();
    EXPECT_TRUE(woken);
}

// Named objects are refused, yet the created flag is written first, so a caller that catches the
// exception still finds it true.
TEST(CorlibMutexAndEvents, NamedOnesRaiseAfterSettingCreated)
{
    struct Row
    {
        std::function<intptr_t(bool*)> create;
        const char* message;
    };
    // The whole message is compared, including the path and the number in parentheses, so a change
    // to either in the raising code must be repeated here.
    const Row rows[] = {
        {[](bool* created) { return calls::Mutex::CreateMutex_internal(false, NewString("m"), created); },
         "libtarvic/icalls/mscorlib/System.Threading/Mutex(25) : Unsupported internal call for TARVIC:Mutex::CreateMutex_internal - "
         "\"Named mutexes are not supported\""},
        {[](bool* created) { return calls::NativeEventCalls::CreateEvent_internal(true, false, NewString("e"), created); },
         "libtarvic/icalls/mscorlib/System.Threading/NativeEventCalls(43) : Unsupported internal call for "
         "TARVIC:NativeEventCalls::CreateEvent_internal - \"Named events are not supported.\""},
    };
    for (const Row& row : rows)
    {
        // Starts as false in each round, so a true value afterwards can only have come from the
        // call that raised.
        bool created = false;
        TarvicObject* raised = Raised([&] { row.create(&created); });
        EXPECT_EQ("System.NotSupportedException", ClassName(raised));
        EXPECT_EQ(row.message, MessageOf(raised));
        EXPECT_TRUE(created);
    }
}

TEST(CorlibMutexAndEvents, MutexesAreOwnedAndEventsKeepTheirResetKind)
{
    bool created = false;
    // The first argument makes the calling thread the owner from the start, so the mutex already
    // counts one acquisition before any wait.
    const intptr_t mutex = calls::Mutex::CreateMutex_internal(true, nullptr, &created);
    EXPECT_TRUE(created);
    // The owner can take the mutex again at will, so only another thread can tell whether it is
    // held. The time-out of 0 gives an answer at once, and the join makes the result ready before
    // it is returned.
    auto tryFromAnotherThread = [](intptr_t handle)
    {
        bool acquired = false;
        std::thread([&] { acquired = calls::WaitHandle::WaitOne_internal(handle, 0, false); }).join();
        return acquired;
    };
    // Initially owned: recursive for its owner, refused to others.
    EXPECT_TRUE(calls::WaitHandle::WaitOne_internal(mutex, 0, false));
    EXPECT_FALSE(tryFromAnotherThread(mutex));
    // Two releases are needed, one for the initial ownership and one for the successful wait
    // above: the count goes from 1 to 2 by the wait, then back to 1 and 0. Only then can another
    // thread get in.
    EXPECT_TRUE(calls::Mutex::ReleaseMutex_internal(mutex));
    EXPECT_TRUE(calls::Mutex::ReleaseMutex_internal(mutex));
    EXPECT_TRUE(tryFromAnotherThread(mutex));
    // The integer is the address of an os::Handle, which the test owns and so deletes through that
    // type.
    delete reinterpret_cast<os::Handle*>(mutex);

    struct Row
    {
        bool manualReset, initial;
        bool firstWait, secondWait;
    };
    const Row rows[] = {
        {true, true, true, true},    // manual reset stays signalled
        {false, true, true, false},  // automatic reset lets one wait through
        {true, false, false, false}, // unset
    };
    for (const Row& row : rows)
    {
        // Both waits use a time-out of 0, so they only look at the event. For an automatic reset
        // event that starts set, the first look uses up the signal and the second finds nothing.
        const intptr_t event = calls::NativeEventCalls::CreateEvent_internal(row.manualReset, row.initial, nullptr, &created);
        EXPECT_EQ(row.firstWait, calls::WaitHandle::WaitOne_internal(event, 0, false)) << row.manualReset << row.initial;
        EXPECT_EQ(row.secondWait, calls::WaitHandle::WaitOne_internal(event, 0, false)) << row.manualReset << row.initial;
        EXPECT_TRUE(calls::NativeEventCalls::SetEvent_internal(event));
        EXPECT_TRUE(calls::WaitHandle::WaitOne_internal(event, 0, false));
        // The wait before this has already cleared an automatic reset event, so it is set again to
        // give the reset below something to clear in both kinds.
        EXPECT_TRUE(calls::NativeEventCalls::SetEvent_internal(event));
        EXPECT_TRUE(calls::NativeEventCalls::ResetEvent_internal(event));
        EXPECT_FALSE(calls::WaitHandle::WaitOne_internal(event, 0, false));
        calls::NativeEventCalls::CloseEvent_internal(event);
    }
    // Closing handle 0 must simply return; there is nothing to compare, and the test passes if the
    // call comes back without raising.
    calls::NativeEventCalls::CloseEvent_internal(0);
}

// The mark is read from inside the wait through the counting handle, because by the time the call
// returns it has been taken off again.
TEST(CorlibWaits, WaitOneMarksTheThreadAndRaisesAPendingInterruptionBeforeWaiting)
{
    TarvicThread* const current = vm::Thread::Current();
    ASSERT_NE(nullptr, current);
    CountingHandle signalled(1);
    EXPECT_TRUE(calls::WaitHandle::WaitOne_internal(reinterpret_cast<intptr_t>(&signalled), -1, false));
    EXPECT_TRUE(calls::WaitHandle::WaitOne_internal(reinterpret_cast<intptr_t>(&signalled), 5, false));
    EXPECT_EQ(2, signalled.waits);
    EXPECT_TRUE(signalled.sawWaitSleepJoin);
    EXPECT_EQ(0, vm::Thread::GetState(current) & vm::kThreadStateWaitSleepJoin);

    // A count of 0 after the interrupted call proves that the request was noticed before the
    // handle was touched. A check made after the wait would leave the count at 1.
    CountingHandle never;
    vm::Thread::RequestInterrupt(current);
    TarvicObject* raised = Raised([&] { calls::WaitHandle::WaitOne_internal(reinterpret_cast<intptr_t>(&never), -1, false); });
    EXPECT_EQ("System.Threading.ThreadInterruptedException", ClassName(raised));
    EXPECT_EQ(0, never.waits);
    // Raising must also clear the request, otherwise the next wait on this thread would be
    // interrupted as well.
    EXPECT_EQ(0, current->interruptionRequested);
    EXPECT_EQ(0, vm::Thread::GetState(current) & vm::kThreadStateWaitSleepJoin);
    // The request is spent: the next wait waits.
    EXPECT_FALSE(calls::WaitHandle::WaitOne_internal(reinterpret_cast<intptr_t>(&never), 0, false));
    EXPECT_EQ(1, never.waits);
}

TEST(CorlibWaits, AnInterruptionEndsAWaitInProgress)
{
    // Taken here and captured by value, because asking for the current thread inside the
    // interrupter would not give the one that is waiting.
    TarvicThread* const current = vm::Thread::Current();
    // The event is never set, so only the interruption can end the waits early. Should it fail,
    // the 60000 ms limit ends the wait without an exception, and the class name compares as
    // "(none)".
    TarvicObject* event = vm::WaitHandle::NewManualResetEvent(false);
    const std::vector<std::function<void()>> waits = {
        [&] { calls::WaitHandle::WaitOne_internal(HandleOf(event), 60000, false); },
        [&] { calls::WaitHandle::WaitAny_internal(HandleArray({event}), 60000, false); },
    };
    for (size_t i = 0; i < waits.size(); ++i)
    {
        // The interrupter has to start first, since the wait then blocks this thread. It spins
        // until the wait-sleep-join mark appears, because an earlier request would be the pending
        // case and not one that arrives during a wait.
        std::thread interrupter(
            [current]
            {
                while ((vm::Thread::GetState(current) & vm::kThreadStateWaitSleepJoin) == 0)
                    std::this_thread::yield();
                vm::Thread::RequestInterrupt(current);
            });
        TarvicObject* raised = Raised(waits[i]);
        // Joined in every round, both because a thread object must not be destroyed while joinable
        // and so that no late request reaches the next wait.
        interrupter.join();
        EXPECT_EQ("System.Threading.ThreadInterruptedException", ClassName(raised)) << i;
        EXPECT_EQ(0, vm::Thread::GetState(current) & vm::kThreadStateWaitSleepJoin) << i;
    }
}

// Counting handles stand in for real ones, so the number of rounds can be read from their counts
// without measuring time.
TEST(CorlibWaits, WaitAnyPollsInTenMillisecondRounds)
{
    struct Row
    {
        int32_t milliseconds;
        int firstFrom, secondFrom; // zero wait from which each is signalled, 0 never
        int32_t result;
        int firstWaits, secondWaits;
    };
    // The result is the index of the signalled handle, or 258 when time runs out. With a limit of
    // 25 the next round would fall at 30 ms, so three looks are made. In the fourth row the second
    // handle answers on its third look, giving index 1; in the last row the first answers at once
    // and the second is not looked at.
    const Row rows[] = {
        {25, 0, 0, 258, 3, 3}, // rounds at 0, 10 and 20 ms
        {10, 0, 0, 258, 2, 2}, // the round at the time-out counts
        {0, 0, 0, 258, 1, 1},  // one look
        {-1, 0, 3, 1, 3, 3},   // no limit: until one is signalled
        {25, 1, 1, 0, 1, 0},   // array order decides
    };
    for (const Row& row : rows)
    {
        CountingHandle first(row.firstFrom);
        CountingHandle second(row.secondFrom);
        TarvicArray* handles = HandleArray({ManagedWaitHandle(&first), ManagedWaitHandle(&second)});
        EXPECT_EQ(row.result, calls::WaitHandle::WaitAny_internal(handles, row.milliseconds, false)) << row.milliseconds;
        EXPECT_EQ(row.firstWaits, first.waits) << row.milliseconds;
        EXPECT_EQ(row.secondWaits, second.waits) << row.milliseconds;
        // Only the first handle is checked, because in the last row the second gets no wait and
        // its flag stays false.
        EXPECT_TRUE(first.sawWaitSleepJoin) << row.milliseconds;
    }
    EXPECT_EQ(0, vm::Thread::GetState(vm::Thread::Current()) & vm::kThreadStateWaitSleepJoin);

    // Real events: the second of two is set.
    TarvicArray* events = HandleArray({vm::WaitHandle::NewManualResetEvent(false), vm::WaitHandle::NewManualResetEvent(true)});
    EXPECT_EQ(1, calls::WaitHandle::WaitAny_internal(events, 25, false));

    // A missing handle is refused, not waited on.
    for (TarvicArray* broken : {static_cast<TarvicArray*>(nullptr), HandleArray({nullptr})})
    {
        // Both forms of a missing handle are covered: no array at all, and an array whose single
        // element is null. The time-out of 0 keeps the test short if either were waited on after
        // all.
        TarvicObject* raised = Raised([&] { calls::WaitHandle::WaitAny_internal(broken, 0, false); });
        EXPECT_EQ("System.ArgumentNullException", ClassName(raised));
    }
}

TEST(CorlibWaits, ManagedWaitHandlesAndSocketTransfersReachTheirOsObjects)
{
    // The event made for native code is the one its calls set and wait on.
    TarvicObject* event = vm::WaitHandle::NewManualResetEvent(false);
    const intptr_t handle = HandleOf(event);
    ASSERT_NE(0, handle);
    EXPECT_FALSE(calls::WaitHandle::WaitOne_internal(handle, 0, false));
    // The signal goes in through the native event call and is seen by the wait call, which shows
    // that both work on the one OS object behind the managed event.
    calls::NativeEventCalls::SetEvent_internal(handle);
    EXPECT_TRUE(calls::WaitHandle::WaitOne_internal(handle, 0, false));

    TarvicArray* buffer = vm::Array::New(g_CoreClasses.byteClass, 4);
    struct Row
    {
        bool send;
        int32_t handle, offset, count;
        int32_t error;
    };
    // The buffer has 4 bytes, so offset 4 with count 1 reaches past its end. That row expects
    // error 0 where the same handle otherwise gives 6, so the range must be tested before the
    // handle is looked up.
    const Row rows[] = {
        {false, 0, 0, 1, 6}, // handle 0 names no socket
        {true, 0, 0, 1, 6},
        {true, 0, 4, 1, 0}, // a send checks its range before the socket
    };
    for (const Row& row : rows)
    {
        // No row expects -1, so a call that forgot to write the error would be noticed.
        int32_t error = -1;
        const int32_t moved = row.send ? vm::SocketTransfer::Send(row.handle, buffer, row.offset, row.count, 0, &error)
                                       : vm::SocketTransfer::Receive(row.handle, buffer, row.offset, row.count, 0, &error);
        EXPECT_EQ(0, moved) << row.send << row.offset;
        EXPECT_EQ(row.error, error) << row.send << row.offset;
    }
}

TEST(CorlibThread, ThreadObjectCalls)
{
    TarvicThread* const current = vm::Thread::Current();
    EXPECT_EQ(reinterpret_cast<System_Threading_Thread*>(current), calls::Thread::GetCurrentThread_internal());
    EXPECT_EQ(1, calls::Thread::GetDomainId_internal());
    // Two calls in a row differ by exactly one, which holds only while nothing else takes an id
    // between them.
    const int32_t id = calls::Thread::GetNewManagedId();
    EXPECT_EQ(id + 1, calls::Thread::GetNewManagedId());
    System_Object* value = NewObject();
    // The first argument comes back and the second is ignored, so a different object is passed
    // there to tell them apart.
    EXPECT_EQ(value, calls::Thread::PassThrough_internal(value, NewObject()));

    System_Threading_Thread* self = NewThreadObject();
    TarvicThread* const thread = AsThread(self);
    calls::Thread::InitializeThreadObject_internal(self);
    EXPECT_NE(nullptr, thread->synchronisationLock);
    EXPECT_EQ(2, thread->apartmentState);

    // Two bits are set and one is cleared again. The exact comparison that follows shows that the
    // other bit survived and that the new object had no further bits set.
    calls::Thread::SetState_internal(self, vm::kThreadStateBackground | vm::kThreadStateUnstarted);
    calls::Thread::ClrState_internal(self, vm::kThreadStateUnstarted);
    EXPECT_EQ(vm::kThreadStateBackground, thread->state);

    calls::Thread::SetName_internal(self, NewString("worker"));
    // An assertion that ends the test, because the next line reads that many UTF-16 units from the
    // name pointer. The length is used there, so no terminator is relied on.
    ASSERT_EQ(6, thread->nameLength);
    EXPECT_EQ(u"worker", std::u16string(thread->name, size_t(thread->nameLength)));
    TarvicObject* raised = Raised([&] { calls::Thread::SetName_internal(self, NewString("again")); });
    EXPECT_EQ("System.InvalidOperationException", ClassName(raised));
    EXPECT_EQ("Thread name can only be set once.", MessageOf(raised));

    // Freeing drops the lock, the name and the native record it is given.
    auto* native = new os::Thread();
    // The record is stored in the thread and its address passed to the freeing call as well. The
    // call takes over ownership, so the test must not delete it.
    thread->nativeThread = native;
    calls::Thread::FreeThread_internal(self, reinterpret_cast<intptr_t>(native));
    EXPECT_EQ(nullptr, thread->synchronisationLock);
    EXPECT_EQ(nullptr, thread->name);
    EXPECT_EQ(0, thread->nameLength);
    EXPECT_EQ(nullptr, thread->nativeThread);
    // This object was never initialised and has no lock, name or native record, so freeing must
    // cope with each of them missing.
    calls::Thread::FreeThread_internal(NewThreadObject(), 0);
}

// The cache is one array of 8 slots in two groups, 0 to 3 for the culture and 4 to 7 for the UI
// culture. A setter replaces an entry already in its group and otherwise takes the last slot, 3 or
// 7.
TEST(CorlibThread, CultureCachesAndSerialisedCultures)
{
    System_Threading_Thread* self = NewThreadObject();
    TarvicThread* const thread = AsThread(self);
    EXPECT_EQ(nullptr, calls::Thread::GetCachedCurrentUICulture(self));

    System_Object* english = NewObject();
    System_Object* german = NewObject();
    calls::Thread::SetCachedCurrentUICulture(self, english);
    calls::Thread::SetCachedCurrentUICulture(self, german);
    ASSERT_NE(nullptr, thread->cachedCultureInfo);
    ASSERT_EQ(8u, vm::Array::GetLength(thread->cachedCultureInfo));
    // This points into the array itself and is used to the end of the slot checks, so those checks
    // hold only while the setters keep writing to the same array.
    auto** slots = reinterpret_cast<System_Object**>(vm::Array::GetFirstElementAddress(thread->cachedCultureInfo));
    // One slot in use, the last of the UI group, holding the later culture.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(i == 7 ? german : nullptr, slots[i]) << i;
    EXPECT_EQ(german, calls::Thread::GetCachedCurrentUICulture(self));
    // The UI group is filled by now, but the plain culture getter must not find an entry there.
    EXPECT_EQ(nullptr, calls::Thread::GetCachedCurrentCulture(self));

    calls::Thread::SetCachedCurrentCulture(self, english);
    EXPECT_EQ(english, slots[3]);
    EXPECT_EQ(english, calls::Thread::GetCachedCurrentCulture(self));
    EXPECT_EQ(german, calls::Thread::GetCachedCurrentUICulture(self));
    // A slot the class library filled earlier in the group is the one replaced.
    slots[1] = english;
    // Slots 1 and 3 both hold the first culture at this point. The setter has to write to slot 1,
    // the earlier one, and the getter must then return the new culture from there and not the old
    // one still in slot 3.
    calls::Thread::SetCachedCurrentCulture(self, german);
    EXPECT_EQ(german, slots[1]);
    EXPECT_EQ(german, calls::Thread::GetCachedCurrentCulture(self));

    // With no bytes stored the answer is null, which differs from a stored array of length 0: that
    // gives an empty copy, as the last row below shows.
    EXPECT_EQ(nullptr, calls::Thread::GetSerializedCurrentCulture(self));
    EXPECT_EQ(nullptr, calls::Thread::GetSerializedCurrentUICulture(self));
    struct Row
    {
        int32_t storedLength;
        uint32_t copied;
    };
    // A stored length past the stored bytes copies only what is there.
    for (const Row row : {Row{3, 3}, Row{9, 4}, Row{0, 0}})
    {
        TarvicArray* stored = vm::Array::New(g_CoreClasses.byteClass, 4);
        std::memcpy(vm::Array::GetFirstElementAddress(stored), "abcd", 4);
        // The fields are written directly, so the length can disagree with the array. Length 9
        // over 4 stored bytes must yield 4, and length 3 yields the first three.
        thread->serializedUiCultureInfo = stored;
        thread->serializedUiCultureInfoLength = row.storedLength;
        TarvicArray* copy = calls::Thread::GetSerializedCurrentUICulture(self);
        ASSERT_NE(nullptr, copy);
        // The caller must get an array of its own, so that changing it cannot alter the bytes kept
        // in the thread.
        EXPECT_NE(stored, copy);
        ASSERT_EQ(row.copied, vm::Array::GetLength(copy)) << row.storedLength;
        EXPECT_EQ(0, std::memcmp("abcd", vm::Array::GetFirstElementAddress(copy), row.copied));
    }
    // The UI culture's bytes are still stored, so this also shows that the two serialised cultures
    // do not share a field.
    EXPECT_EQ(nullptr, calls::Thread::GetSerializedCurrentCulture(self));
}

// The generated C-style functions take one more parameter than the bodies they forward to. The
// tests pass null for it, and the results and exceptions must match those of the direct calls.
TEST(CorlibThread, ConvertedStubsCallTheBodies)
{
    int32_t counter = 41;
    EXPECT_EQ(42, System_Threading_Interlocked_Increment(&counter, nullptr));
    EXPECT_EQ(reinterpret_cast<System_Threading_Thread*>(vm::Thread::Current()),
              System_Threading_Thread_GetCurrentThread_internal(nullptr));
    TarvicObject* raised = Raised([] { System_Threading_Monitor_Enter(nullptr, nullptr); });
    EXPECT_EQ("System.ArgumentNullException", ClassName(raised));
}
} // namespace
