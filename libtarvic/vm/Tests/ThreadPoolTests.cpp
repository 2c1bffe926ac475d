// The thread pool on the Mini program, the runtime started through the
// embedding interface: asynchronous delegate calls through the generated
// BeginInvoke and EndInvoke, the growth and shrinking of compartments, escaping
// exceptions, the workers' names and shutdown with work still queued.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "cmake/TestMain/TestEnvironment.h"
#include "libtarvic/include/tarvic-api.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Domain.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/Thread.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/ThreadPool.h"
#include "libtarvic/include/vm/WaitHandle.h"
#include "libtarvic/os/Environment.h"
#include "libtarvic/os/Handle.h"
#include "libtarvic/os/SocketTable.h"
#include "libtarvic/os/Socket.h"
#include "libtarvic/os/Thread.h"
#include "libtarvic/os/WaitObject.h"
#include "libtarvic/vm/Internal/ThreadPoolCompartment.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"
#include "tarvic-program.h"

namespace
{
using namespace tarvic::vm;
using tarvic::vm::testing::ExceptionMessage;
using tarvic::vm::testing::MiniClass;
using tarvic::vm::testing::Raised;
using tarvic::vm::testing::ToUtf8;

// Gives the tests of this program one runtime, with one domain and one pair of pools. Whatever a
// test changes there, or in the statics below, is seen by the tests after it, which is why several
// of them clean up at their end.
class RuntimeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        tarvic_set_data_dir(MINI_DATA_DIR "/Managed");
        tarvic_init("TARVIC Root Domain");
    }
    void TearDown() override { tarvic_shutdown(); }
};

[[maybe_unused]] const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new RuntimeEnvironment());

// AsyncCallback comes from the core library, every other name is looked up in the Mini program.
TarvicClass* DelegateClass(const char* name)
{
    if (std::strcmp(name, "AsyncCallback") == 0)
        return tarvic_class_from_name(tarvic_get_corlib(), "System", name);
    return MiniClass(name);
}

// A delegate of the class (Mini's, or System.AsyncCallback) bound to a native
// static body.
TarvicObject* BindNative(const char* delegateClass, void* body)
{
    return tarvic::vm::testing::NativeBoundDelegate(DelegateClass(delegateClass), body);
}

// The parameter count of -1 leaves the count open, as BeginInvoke and EndInvoke differ in it from
// delegate to delegate. The class is looked up in Mini only, so AsyncCallback cannot be used here.
const TarvicMethodInfo* MethodOf(const char* delegateClass, const char* name)
{
    return Class::GetMethodFromName(MiniClass(delegateClass), name, -1);
}

// Queues a call on the runtime's own worker pool through the generated wrapper, with no state
// object. Without a callback the call simply completes.
System_Object* BeginTransform(TarvicObject* transform, int32_t value, TarvicObject* callback = nullptr)
{
    return Mini_Transform_BeginInvoke(reinterpret_cast<Mini_Transform*>(transform), value,
                                      reinterpret_cast<System_AsyncCallback*>(callback), nullptr, MethodOf("Transform", "BeginInvoke"));
}

// Blocks until the call has completed, then returns its result or raises its exception. It may be
// called once per pending call.
int32_t EndTransform(TarvicObject* transform, System_Object* pending)
{
    return Mini_Transform_EndInvoke(reinterpret_cast<Mini_Transform*>(transform), pending, MethodOf("Transform", "EndInvoke"));
}

// The same object seen through the runtime's record. The layout test below checks that the fields
// lie where this cast expects them.
TarvicAsyncResult* AsAsyncResult(System_Object* pending)
{
    return reinterpret_cast<TarvicAsyncResult*>(pending);
}

// Polls every 2 ms and returns false when the limit has passed. The condition is tested before the
// clock, so a state reached during the last sleep still counts. A steady clock keeps changes of
// the system time out of the limit.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The flag is set by a worker, so it is read atomically. Acquire order keeps the reads that follow
// a true answer, such as that of the result, from moving ahead of it.
bool Completed(System_Object* pending)
{
    return std::atomic_ref<uint8_t>(AsAsyncResult(pending)->completed).load(std::memory_order_acquire) != 0;
}

// Bound bodies take the delegate's arguments followed by the method record, which they leave
// unnamed when they don't use it.
int32_t Doubled(int32_t value, const TarvicMethodInfo*)
{
    return value * 2;
}

// The exception object that Raising raises. It is made by the test before the call is queued, so
// the test can compare identity and not just type and message.
TarvicObject* s_CallException = nullptr;

// Has no return statement because Raise does not come back.
int32_t Raising(int32_t, const TarvicMethodInfo*)
{
    Exception::Raise(s_CallException);
}

// The runtime reads these managed objects through C++ records, so each offset must agree on both
// sides.
TEST(TarvicThreadPool, ManagedLayoutsMatchTheRuntimesRecords)
{
    struct Expected
    {
        TarvicClass* klass;
        const char* field;
        size_t offset;
    };
    // Names are paired by hand since some differ, such as res and result or endinvoke_called and
    // endInvokeCalled.
    const Expected rows[] = {
        {g_CoreClasses.asyncResultClass, "async_state", offsetof(TarvicAsyncResult, asyncState)},
        {g_CoreClasses.asyncResultClass, "handle", offsetof(TarvicAsyncResult, handle)},
        {g_CoreClasses.asyncResultClass, "async_delegate", offsetof(TarvicAsyncResult, asyncDelegate)},
        {g_CoreClasses.asyncResultClass, "data", offsetof(TarvicAsyncResult, data)},
        {g_CoreClasses.asyncResultClass, "object_data", offsetof(TarvicAsyncResult, objectData)},
        {g_CoreClasses.asyncResultClass, "completed", offsetof(TarvicAsyncResult, completed)},
        {g_CoreClasses.asyncResultClass, "endinvoke_called", offsetof(TarvicAsyncResult, endInvokeCalled)},
        {g_CoreClasses.asyncCallClass, "callback", offsetof(TarvicAsyncCall, callback)},
        {g_CoreClasses.asyncCallClass, "state", offsetof(TarvicAsyncCall, state)},
        {g_CoreClasses.asyncCallClass, "res", offsetof(TarvicAsyncCall, result)},
        {g_CoreClasses.asyncCallClass, "exception", offsetof(TarvicAsyncCall, exception)},
        {g_CoreClasses.asyncCallClass, "out_args", offsetof(TarvicAsyncCall, outArgs)},
    };
    for (const Expected& row : rows)
    {
        const TarvicFieldInfo* field = Class::GetFieldFromName(row.klass, row.field);
        ASSERT_NE(nullptr, field) << row.field;
        EXPECT_EQ(row.offset, size_t(field->offset)) << row.field;
    }
}

TEST(TarvicThreadPool, BothCompartmentsFollowTheProcessorCount)
{
    const int32_t processors = tarvic::os::Environment::GetProcessorCount();
    ThreadPoolCompartment* const compartments[] = {WorkerPoolCompartment(), AsyncIoPoolCompartment()};
    const char* const names[] = {"Worker Pool", "Async I/O Pool"};
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_NE(nullptr, compartments[i]);
        EXPECT_STREQ(names[i], compartments[i]->Name());
        EXPECT_EQ(processors, compartments[i]->MinimumThreads());
        // With 4 processors this gives a minimum of 4 threads and a maximum of 4 * 10 + 20 = 60
        // for each compartment.
        EXPECT_EQ(processors * 10 + 20, compartments[i]->MaximumThreads());
    }
}

TEST(TarvicThreadPool, EndInvokeGivesTheResultOnceAndRaisesTheCallsException)
{
    TarvicObject* doubler = BindNative("Transform", reinterpret_cast<void*>(&Doubled));
    System_Object* pending = BeginTransform(doubler, 21);
    ASSERT_NE(nullptr, pending);
    EXPECT_EQ(doubler, AsAsyncResult(pending)->asyncDelegate);
    // Waiting here first makes EndInvoke meet a completed call. The check of the null handle below
    // depends on that.
    ASSERT_TRUE(WaitUntil([&] { return Completed(pending); }));
    EXPECT_EQ(42, EndTransform(doubler, pending));
    // It had completed: no wait handle was made for it.
    EXPECT_EQ(nullptr, AsAsyncResult(pending)->handle);

    // The result was handed out above, so the second EndInvoke on the same pending call must raise
    // instead of returning 42 again.
    TarvicObject* repeated = Raised([&] { EndTransform(doubler, pending); });
    ASSERT_NE(nullptr, repeated);
    EXPECT_STREQ("InvalidOperationException", repeated->klass->name);
    EXPECT_EQ("Cannot call EndInvoke() repeatedly or concurrently on the same AsyncResult!", ExceptionMessage(repeated));

    s_CallException = Exception::GetInvalidOperationException("from the call");
    TarvicObject* raising = BindNative("Transform", reinterpret_cast<void*>(&Raising));
    System_Object* failing = BeginTransform(raising, 1);
    // The pointer comparison shows that the very object raised on the worker arrives here, not a
    // copy or a wrapper.
    EXPECT_EQ(s_CallException, Raised([&] { EndTransform(raising, failing); }));
    s_CallException = nullptr;
}

// Blocks its worker until released, so EndInvoke must wait on the handle.
tarvic::os::Event* s_Gate = nullptr;

// Reads s_Gate when it runs, not when it is queued, so the pointer has to be set before and the
// event must live until the worker has left Wait.
int32_t Gated(int32_t value, const TarvicMethodInfo*)
{
    s_Gate->Wait(true);
    return value + 1;
}

TEST(TarvicThreadPool, EndInvokeBeforeCompletionWaitsOnAManualResetEvent)
{
    tarvic::os::Event gate(true, false);
    s_Gate = &gate;
    TarvicObject* gated = BindNative("Transform", reinterpret_cast<void*>(&Gated));
    System_Object* pending = BeginTransform(gated, 6);
    // Another thread must open the gate, since EndTransform blocks this one. The 50 ms give
    // EndInvoke time to find the call unfinished and start waiting.
    std::thread release(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gate.Set();
        });
    EXPECT_EQ(7, EndTransform(gated, pending));
    // Joined before gate goes out of scope, because the thread's lambda holds a reference to it.
    release.join();
    // In contrast to a call that had completed before EndInvoke, this one has a handle, as
    // EndInvoke needed something to wait on.
    ASSERT_NE(nullptr, AsAsyncResult(pending)->handle);
    EXPECT_EQ(g_CoreClasses.manualResetEventClass, AsAsyncResult(pending)->handle->klass);
    s_Gate = nullptr;
}

// What the callbacks saw, written on the worker.
std::atomic<TarvicObject*> s_CallbackArgument{nullptr};
// Raised by RaisingCallback. Like the call's exception it is prepared beforehand and compared by
// identity.
TarvicObject* s_CallbackException = nullptr;

// Bound natives take pointers as void*, as the delegate calls them.
void RecordingCallback(void* result, const TarvicMethodInfo*)
{
    // The release store pairs with the acquire loads of the waiting test, which may then rely on
    // what the worker wrote before it.
    s_CallbackArgument.store(static_cast<TarvicObject*>(result), std::memory_order_release);
}

void RaisingCallback(void* result, const TarvicMethodInfo*)
{
    // Stored before raising, since nothing after Raise would run.
    s_CallbackArgument.store(static_cast<TarvicObject*>(result), std::memory_order_release);
    Exception::Raise(s_CallbackException);
}

TEST(TarvicThreadPool, CallbacksGetTheAsyncResultAndOnlyTheirOwnExceptionReplacesTheCalls)
{
    TarvicObject* recording = BindNative("AsyncCallback", reinterpret_cast<void*>(&RecordingCallback));
    TarvicObject* doubler = BindNative("Transform", reinterpret_cast<void*>(&Doubled));
    System_Object* pending = BeginTransform(doubler, 4, recording);
    EXPECT_EQ(8, EndTransform(doubler, pending));
    // EndInvoke may return before the callback has run, so its argument has to be waited for.
    ASSERT_TRUE(WaitUntil([&] { return s_CallbackArgument.load(std::memory_order_acquire) != nullptr; }));
    EXPECT_EQ(reinterpret_cast<TarvicObject*>(pending), s_CallbackArgument.load());

    // A callback that returns normally leaves the call's exception to EndInvoke.
    s_CallException = Exception::GetInvalidOperationException("from the call");
    TarvicObject* raising = BindNative("Transform", reinterpret_cast<void*>(&Raising));
    // Cleared before the call is queued. Otherwise the argument of the previous run would end the
    // wait below at once.
    s_CallbackArgument = nullptr;
    pending = BeginTransform(raising, 1, recording);
    // EndInvoke is held back until the callback has been entered, so that the callback has had its
    // chance to disturb the call's exception.
    ASSERT_TRUE(WaitUntil([&] { return s_CallbackArgument.load(std::memory_order_acquire) != nullptr; }));
    EXPECT_EQ(s_CallException, Raised([&] { EndTransform(raising, pending); }));

    // One that raises replaces it.
    s_CallbackException = Exception::GetNotSupportedException("from the callback");
    TarvicObject* raisingCallback = BindNative("AsyncCallback", reinterpret_cast<void*>(&RaisingCallback));
    s_CallbackArgument = nullptr;
    pending = BeginTransform(raising, 1, raisingCallback);
    // The call completes before its callback runs: wait for the replacement.
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            // Watches the exception field of the call's data change from the call's own exception
            // to the callback's. An EndInvoke before that could still raise the first one.
            return std::atomic_ref<TarvicObject*>(AsAsyncResult(pending)->objectData->exception).load(std::memory_order_acquire) ==
                   s_CallbackException;
        }));
    EXPECT_EQ(s_CallbackException, Raised([&] { EndTransform(raising, pending); }));
    // The statics are cleared so that no later test raises an exception left over from this one.
    s_CallException = nullptr;
    s_CallbackException = nullptr;
}

// By-reference arguments arrive as addresses. With 5 coming in, the count becomes 15 and the text
// "fifteen"; any other text means that the input value did not reach the call.
void Exchanging(void* countAddress, void* textAddress, const TarvicMethodInfo*)
{
    int32_t* count = static_cast<int32_t*>(countAddress);
    *count += 10;
    *static_cast<TarvicString**>(textAddress) = String::New(*count == 15 ? "fifteen" : "other");
}

TEST(TarvicThreadPool, ByReferenceArgumentsComeBackThroughEndInvoke)
{
    TarvicObject* exchange = BindNative("Exchange", reinterpret_cast<void*>(&Exchanging));
    int32_t count = 5;
    System_String* text = nullptr;
    System_Object* pending = Mini_Exchange_BeginInvoke(reinterpret_cast<Mini_Exchange*>(exchange), &count, &text, nullptr, nullptr,
                                                       MethodOf("Exchange", "BeginInvoke"));
    // The call works on copies: the caller's variables change only at EndInvoke.
    ASSERT_TRUE(WaitUntil([&] { return Completed(pending); }));
    // The body has already added 10 by now, so a count written straight through the caller's
    // pointer would show 15.
    EXPECT_EQ(5, count);
    // Separate variables with other starting values, which shows that EndInvoke writes to the
    // addresses it is given itself, not to those passed to BeginInvoke.
    int32_t countOut = 0;
    System_String* textOut = nullptr;
    Mini_Exchange_EndInvoke(reinterpret_cast<Mini_Exchange*>(exchange), &countOut, &textOut, pending, MethodOf("Exchange", "EndInvoke"));
    EXPECT_EQ(15, countOut);
    EXPECT_EQ("fifteen", ToUtf8(reinterpret_cast<TarvicString*>(textOut)));
}

// The names a work item sees for its own thread, and its pool flags.
std::string s_RuntimeName;
// Kept apart from the runtime's name because Linux stores only 15 characters of it.
std::string s_SystemName;
bool s_PoolThread = false;
bool s_Background = false;

// Collects what can be read only on the worker itself. The test reads the statics after EndInvoke,
// when the call is over.
int32_t Naming(int32_t value, const TarvicMethodInfo*)
{
    s_RuntimeName = tarvic::os::Thread::GetCurrentThread()->GetName();
    // pthread_getname_np needs room for 16 bytes on Linux, the terminating zero included.
    char system[32] = {};
    pthread_getname_np(pthread_self(), system, sizeof(system));
    s_SystemName = system;
    TarvicThread* current = Thread::Current();
    // A thread unknown to the runtime has no current object. Both flags then stay false and the
    // test fails rather than crashing the worker.
    s_PoolThread = current != nullptr && current->threadPoolThread != 0;
    s_Background = current != nullptr && (Thread::GetState(current) & kThreadStateBackground) != 0;
    return value;
}

TEST(TarvicThreadPool, WorkersAreNamedBackgroundPoolThreads)
{
    TarvicObject* naming = BindNative("Transform", reinterpret_cast<void*>(&Naming));
    EndTransform(naming, BeginTransform(naming, 0));
    EXPECT_EQ(0u, s_RuntimeName.rfind("Worker Pool Thread #", 0)) << s_RuntimeName;
    // The first 15 characters of "Worker Pool Thread #", cut by the system's limit.
    EXPECT_EQ("Worker Pool Thr", s_SystemName);
    EXPECT_TRUE(s_PoolThread);
    EXPECT_TRUE(s_Background);
}

// A compartment of the test's own with small limits; its items come from
// NewAsyncResult and are queued directly.
struct GatedItems
{
    // The event stays set once it is signalled, so a single Set releases every blocked item and
    // lets later ones pass without waiting.
    tarvic::os::Event gate{true, false};
    TarvicObject* delegate = nullptr;
    GatedItems()
    {
        // Set before any item can be made, as Gated reaches the event only through this pointer.
        // Just one GatedItems can be in use at a time.
        s_Gate = &gate;
        delegate = BindNative("Transform", reinterpret_cast<void*>(&Gated));
    }
    // The event goes away with the object, so queued items must have passed the gate before the
    // scope ends.
    ~GatedItems() { s_Gate = nullptr; }
    TarvicObject* New(int32_t value)
    {
        void* args[] = {&value};
        // Only creates the item. The test picks the compartment and queues it there, with neither
        // a callback nor a state object.
        return NewAsyncResult(delegate, args, nullptr, nullptr);
    }
};

// Target and item for QueueNested, both set before the nesting call is queued.
ThreadPoolCompartment* s_Nested = nullptr;
TarvicObject* s_NestedItem = nullptr;

// Runs on a thread of the runtime's worker pool and queues into another compartment, which makes
// the caller a pool thread.
int32_t QueueNested(int32_t value, const TarvicMethodInfo*)
{
    s_Nested->QueueWorkItem(s_NestedItem);
    return value;
}

TEST(TarvicThreadPool, CompartmentsGrowToTheirMaximumExceptForPoolThreads)
{
    // Never destroyed: its workers outlive the test.
    auto* compartment = new ThreadPoolCompartment("Test Pool", 1, 2);
    GatedItems items;
    // Three items for at most two workers: each worker takes one and blocks in it, and the third
    // stays queued.
    TarvicObject* queued[] = {items.New(1), items.New(2), items.New(3)};
    for (TarvicObject* item : queued)
        compartment->QueueWorkItem(item);
    ASSERT_TRUE(WaitUntil([&] { return compartment->WorkerCount() == 2 && compartment->QueueLength() == 1; }));
    // Leaves time for a third worker to show up, so the checks below test that the limit holds and
    // not just that it was reached.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(2, compartment->WorkerCount());
    EXPECT_EQ(1, compartment->QueueLength());

    // A pool thread that queues work starts another worker above the maximum.
    s_Nested = compartment;
    s_NestedItem = items.New(4);
    TarvicObject* nesting = BindNative("Transform", reinterpret_cast<void*>(&QueueNested));
    // Going through BeginInvoke moves the queueing onto a pool thread. Queued from this thread,
    // the fourth item would just wait behind the third.
    System_Object* pending = BeginTransform(nesting, 0);
    EndTransform(nesting, pending);
    ASSERT_TRUE(WaitUntil([&] { return compartment->WorkerCount() == 3; }));

    items.gate.Set();
    // The items must all complete before the test ends, since the gate they wait on is a member of
    // items.
    for (TarvicObject* item : queued)
        ASSERT_TRUE(WaitUntil([&] { return Completed(reinterpret_cast<System_Object*>(item)); }));
    ASSERT_TRUE(WaitUntil([&] { return Completed(reinterpret_cast<System_Object*>(s_NestedItem)); }));
    // The result is boxed, so its value is copied out of the box. queued[1] was made with 2, and
    // Gated returns 2 + 1 = 3.
    int32_t second = 0;
    std::memcpy(&second, Object::Unbox(reinterpret_cast<TarvicAsyncResult*>(queued[1])->objectData->result), sizeof(second));
    EXPECT_EQ(3, second);
    s_NestedItem = nullptr;

    // Workers above the minimum leave after idling twice.
    EXPECT_TRUE(WaitUntil([&] { return compartment->WorkerCount() <= compartment->MinimumThreads(); }, std::chrono::seconds(30)));
}

// Counts the calls of MeetTheOthers and is never set back, so a second test that used it would
// start with the count left here.
std::atomic<int32_t> s_Arrived{0};

// 1 once `value` calls run at the same time, 0 when they never do.
int32_t MeetTheOthers(int32_t value, const TarvicMethodInfo*)
{
    // Each call announces itself before it waits, so the last one to arrive finds the count
    // complete and lets the others go too.
    s_Arrived.fetch_add(1, std::memory_order_acq_rel);
    return WaitUntil([&] { return s_Arrived.load(std::memory_order_acquire) >= value; }, std::chrono::seconds(10)) ? 1 : 0;
}

TEST(TarvicThreadPool, WorkQueuedAtOnceReachesEverySleepingWorker)
{
    // Never destroyed: its workers outlive the test.
    auto* compartment = new ThreadPoolCompartment("Meeting Pool", 4, 4);
    {
        // Held calls start all four workers; released, the workers go to sleep.
        GatedItems items;
        // Four blocked calls need four threads at once, which brings the compartment to its full
        // size.
        for (int32_t i = 0; i < 4; ++i)
            compartment->QueueWorkItem(items.New(i));
        ASSERT_TRUE(WaitUntil([&] { return compartment->WorkerCount() == 4; }));
        items.gate.Set();
        // All four being idle also means that none is still inside the gate, so items can be
        // destroyed at the end of the block.
        ASSERT_TRUE(WaitUntil([&] { return compartment->IdleThreads() == 4; }));
    }

    // Each call holds its worker until all four run: every sleeper must be
    // woken, though the items are queued faster than any of them wakes.
    TarvicObject* meeting = BindNative("Transform", reinterpret_cast<void*>(&MeetTheOthers));
    TarvicObject* queued[4];
    for (TarvicObject*& item : queued)
    {
        // The number of calls that have to meet. With only three workers awake, the first three
        // calls would wait 10 seconds and return 0, and the check of met would fail.
        int32_t all = 4;
        void* args[] = {&all};
        item = NewAsyncResult(meeting, args, nullptr, nullptr);
        compartment->QueueWorkItem(item);
    }
    for (TarvicObject* item : queued)
    {
        // The default limit of 20 seconds is longer than the 10 a call waits for the others, so a
        // missed wake-up shows as a result of 0 and not as a timeout here.
        ASSERT_TRUE(WaitUntil([&] { return Completed(reinterpret_cast<System_Object*>(item)); }));
        int32_t met = 0;
        std::memcpy(&met, Object::Unbox(reinterpret_cast<TarvicAsyncResult*>(item)->objectData->result), sizeof(met));
        EXPECT_EQ(1, met);
    }
}

// Bursts queued faster than sleeping workers wake, while workers above the
// minimum come back from their calls, idle and are woken: every item runs,
// none is left queued for a wake-up that another worker took, and the workers
// stay within the maximum.
TEST(TarvicThreadPool, BurstsOfShortCallsAllCompleteWithinTheMaximum)
{
    // Never destroyed: its workers outlive the test.
    auto* compartment = new ThreadPoolCompartment("Burst Pool", 1, 3);
    TarvicObject* doubling = BindNative("Transform", reinterpret_cast<void*>(&Doubled));
    constexpr int32_t kBurst = 40;
    // A managed array holds the pending items. Each round overwrites its slots, after all items of
    // the round before have completed.
    TarvicArray* pending = Array::New(g_CoreClasses.objectClass, kBurst);
    auto** items = reinterpret_cast<TarvicObject**>(Array::GetFirstElementAddress(pending));
    for (int32_t round = 0; round < 30; ++round)
    {
        for (int32_t i = 0; i < kBurst; ++i)
        {
            // Different for every item in all rounds: round 2, item 5 gives 2 * 40 + 5 = 85 and a
            // result of 170, so a result that landed in the wrong item would be noticed.
            int32_t value = round * kBurst + i;
            void* args[] = {&value};
            items[i] = NewAsyncResult(doubling, args, nullptr, nullptr);
            compartment->QueueWorkItem(items[i]);
        }
        for (int32_t i = 0; i < kBurst; ++i)
        {
            ASSERT_TRUE(WaitUntil([&] { return Completed(reinterpret_cast<System_Object*>(items[i])); }))
                << "round " << round << " item " << i;
            int32_t result = 0;
            std::memcpy(&result, Object::Unbox(reinterpret_cast<TarvicAsyncResult*>(items[i])->objectData->result), sizeof(result));
            EXPECT_EQ(2 * (round * kBurst + i), result);
        }
        // Checked after every round, when a worker started beyond the three allowed would still be
        // counted.
        EXPECT_LE(compartment->WorkerCount(), compartment->MaximumThreads());
        // Every few rounds the workers go to sleep, so the next burst wakes them.
        if (round % 3 == 2)
        {
            // Happens after rounds 2, 5, 8 and so on. The rounds in between start while workers
            // may still be returning from their calls, so both situations occur.
            ASSERT_TRUE(WaitUntil([&] { return compartment->IdleThreads() == compartment->WorkerCount(); }));
        }
    }
    EXPECT_EQ(0, compartment->QueueLength());
}

TEST(TarvicThreadPool, AnExceptionEscapingAWorkItemReachesTheDomainAndTheWorkerGoesOn)
{
    TarvicClass* handlers = MiniClass("Handlers");
    TarvicClass* handlerClass = tarvic_class_from_name(tarvic_get_corlib(), "System", "UnhandledExceptionEventHandler");
    TarvicObject* handler = tarvic_object_new(handlerClass);
    // The constructor of a delegate takes a target and a method. The target is null because no
    // instance is bound, and the method goes in as a native integer, passed by its address as
    // value-type arguments are.
    intptr_t bound = reinterpret_cast<intptr_t>(Class::GetMethodFromName(handlers, "OnUnhandled", 2));
    void* constructorArgs[] = {nullptr, &bound};
    tarvic_runtime_invoke(Class::GetMethodFromName(handlerClass, ".ctor", 2), handler, constructorArgs, nullptr);
    const TarvicFieldInfo* event = Class::GetFieldFromName(g_CoreClasses.appDomainClass, "UnhandledException");
    // Writes the handler straight into the event's field in the domain object, without calling the
    // event's add method, so it replaces whatever was there.
    std::memcpy(reinterpret_cast<uint8_t*>(tarvic_domain_get()->domain) + event->offset, &handler, sizeof(handler));
    // Reads the static field Exception of Handlers, from which the test learns what its
    // OnUnhandled method was given.
    auto lastSeen = [handlers]
    {
        TarvicObject* value = nullptr;
        std::memcpy(&value,
                    static_cast<uint8_t*>(Class::GetStaticFieldData(handlers)) + Class::GetFieldFromName(handlers, "Exception")->offset,
                    sizeof(value));
        return value;
    };

    // With one worker at most, the items run in the order they are queued. When the second
    // completes, the first has already failed, and the worker count of 1 is checked after that.
    auto* compartment = new ThreadPoolCompartment("Escape Pool", 1, 1);
    // An item without its delegate cannot run: the worker raises for it.
    TarvicObject* doubler = BindNative("Transform", reinterpret_cast<void*>(&Doubled));
    int32_t value = 3;
    void* args[] = {&value};
    TarvicObject* broken = NewAsyncResult(doubler, args, nullptr, nullptr);
    // Cleared after creation, since NewAsyncResult is given the delegate and builds a complete
    // item.
    AsAsyncResult(reinterpret_cast<System_Object*>(broken))->asyncDelegate = nullptr;
    TarvicObject* good = NewAsyncResult(doubler, args, nullptr, nullptr);
    compartment->QueueWorkItem(broken);
    compartment->QueueWorkItem(good);

    ASSERT_TRUE(WaitUntil([&] { return Completed(reinterpret_cast<System_Object*>(good)); }));
    ASSERT_NE(nullptr, lastSeen());
    // The missing delegate appears as an ordinary managed exception, which the domain's handler
    // received.
    EXPECT_STREQ("NullReferenceException", lastSeen()->klass->name);
    EXPECT_EQ(1, compartment->WorkerCount());
    // The broken item completed with that exception: its EndInvoke does not hang.
    EXPECT_EQ(lastSeen(), Raised([&] { EndTransform(doubler, reinterpret_cast<System_Object*>(broken)); }));

    // Takes the handler out again, so that exceptions escaping in later tests do not reach it.
    handler = nullptr;
    std::memcpy(reinterpret_cast<uint8_t*>(tarvic_domain_get()->domain) + event->offset, &handler, sizeof(handler));
}

TEST(TarvicThreadPool, SocketTransfersStayInsideTheBufferAndReportUnknownHandles)
{
    int ends[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, ends));
    constexpr int32_t kHandle = 41;
    ASSERT_TRUE(tarvic::os::InsertSocketHandle(kHandle, new tarvic::os::Socket(ends[0])));
    TarvicArray* buffer = Array::New(g_CoreClasses.byteClass, 8);
    uint8_t* bytes = Array::GetFirstElementAddress(buffer);
    // The first receive takes four of these eight bytes. The rest stay unread, so the rows that
    // expect 0 do so with data available.
    ASSERT_EQ(8, ::write(ends[1], "abcdefgh", 8));

    struct Row
    {
        // The first three members are the arguments, moved and error the expected outcome. A bad
        // range moves nothing and gives error 0; only the missing socket gives 6.
        int32_t handle, offset, count;
        int32_t moved, error;
    };
    // Receive finds the socket first, then checks the range.
    const Row receives[] = {
        {kHandle, 4, 4, 4, 0},  // offset + count == length transfers
        {kHandle, 5, 4, 0, 0},  // one byte more does not
        {kHandle, -1, 2, 0, 0}, // nor does a negative offset
        {kHandle, 0, -1, 0, 0}, // or count
        {0, 0, 1, 0, 6},        // handle 0 names no socket
    };
    for (const Row& row : receives)
    {
        // Starts at -1 so that an expected error of 0 proves that Receive wrote it.
        int32_t error = -1;
        EXPECT_EQ(row.moved, SocketTransfer::Receive(row.handle, buffer, row.offset, row.count, 0, &error)) << row.offset;
        EXPECT_EQ(row.error, error) << row.offset;
    }
    // The one successful row used offset 4, so the first four bytes sent lie in the second half of
    // the buffer.
    EXPECT_EQ(0, std::memcmp(bytes + 4, "abcd", 4));

    // Send checks the range before it looks for the socket.
    int32_t error = -1;
    // Handle 99 is unknown and offset 8 with count 1 ends at 9, beyond the length of 8. Error 0
    // shows that the range was judged first; the next call has a good range and gets 6.
    EXPECT_EQ(0, SocketTransfer::Send(99, buffer, 8, 1, 0, &error));
    EXPECT_EQ(0, error);
    EXPECT_EQ(0, SocketTransfer::Send(99, buffer, 0, 1, 0, &error));
    EXPECT_EQ(6, error);
    // Sends bytes 4 and 5 of the buffer, the "ab" that the receive put there.
    EXPECT_EQ(2, SocketTransfer::Send(kHandle, buffer, 4, 2, 0, &error));
    EXPECT_EQ(0, error);
    char sent[2] = {};
    ASSERT_EQ(2, ::read(ends[1], sent, 2));
    EXPECT_EQ(0, std::memcmp(sent, "ab", 2));

    tarvic::os::Socket::ReleaseSocketHandle(kHandle);
    ::close(ends[1]);
}

TEST(TarvicThreadPool, AManualResetEventFromNativeCodeCarriesItsOsEvent)
{
    TarvicObject* event = WaitHandle::NewManualResetEvent(false);
    ASSERT_EQ(g_CoreClasses.manualResetEventClass, event->klass);
    tarvic::os::Handle* handle = WaitHandle::GetPlatformHandle(event);
    ASSERT_NE(nullptr, handle);
    // A timeout of 0 only asks for the state and returns at once, so an event that is not
    // signalled gives false instead of blocking the test.
    EXPECT_FALSE(handle->Wait(0));
    handle->Signal();
    // Manual reset: it stays signalled.
    EXPECT_TRUE(handle->Wait(0));
    // The second wait is the real check: an auto-reset event would have been used up by the first.
    EXPECT_TRUE(handle->Wait(0));
    // Created with true, the event is signalled from the start.
    EXPECT_TRUE(WaitHandle::GetPlatformHandle(WaitHandle::NewManualResetEvent(true))->Wait(0));
}

TEST(TarvicThreadPoolDeathTest, ShutdownEndsWorkersWithWorkStillQueued)
{
    // In this style the child process runs the test program anew, with its own runtime and
    // threads. A plain fork would carry over only the calling thread, and no pool worker would
    // exist in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child. With a maximum of 60 threads it queues 65 items: 60 block their
    // workers and 5 wait. The gate is never opened, so the shutdown has to return although no call
    // can finish. Both the exit code 0 and the printed line are required, and std::exit leaves
    // without destroying items, whose event the workers are still using.
    EXPECT_EXIT(
        {
            GatedItems items;
            ThreadPoolCompartment* pool = WorkerPoolCompartment();
            // Every worker blocks and more work waits behind them.
            for (int32_t i = 0; i < pool->MaximumThreads() + 5; ++i)
                pool->QueueWorkItem(items.New(i));
            WaitUntil([&] { return pool->QueueLength() >= 5; });
            tarvic_shutdown();
            std::fprintf(stderr, "shut down with %d queued\n", pool->QueueLength());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "shut down with [0-9]+ queued");
}
} // namespace
