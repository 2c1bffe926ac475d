// Calling managed methods of the converted Mini program from native code:
// exception capture, the conversion of object arrays, construction, the
// missing-code error and type initialisers, on one thread and on several.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "cmake/TestMain/TestEnvironment.h"
#include "gc/GarbageCollector.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/vm/Tests/MiniRuntimeEnvironment.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;

// Nothing reads this variable. Its initialiser does the work while the program's globals are set
// up, before the tests run.
[[maybe_unused]] const ::testing::Environment* const s_Environment =
    KORVA_TEST_ENVIRONMENT(new MiniRuntimeEnvironment(std::string(MINI_DATA_DIR) + "/Managed"));

// ValueOf and BoxOf copy this struct as raw bytes, so its size and field order must match the
// managed Mini.Point: two 32-bit integers, x first.
struct Point
{
    int32_t x;
    int32_t y;
};

// A failed load or lookup is recorded as a test failure but does not stop the test, so the caller
// still gets null back.
TarvicClass* MiniClass(const char* name)
{
    const TarvicAssemblyDefinition* assembly = Assembly::Load("Mini");
    TarvicClass* klass = assembly != nullptr ? Image::ClassFromName(Assembly::GetImage(assembly), "Mini", name) : nullptr;
    EXPECT_NE(nullptr, klass) << name;
    return klass;
}

// The default count of -1 is for methods whose name alone picks them out. The tests pass a count
// for constructors, such as 2 for Point's.
const TarvicMethodInfo* MiniMethod(const char* className, const char* name, int32_t parameterCount = -1)
{
    const TarvicMethodInfo* method = Class::GetMethodFromName(MiniClass(className), name, parameterCount);
    EXPECT_NE(nullptr, method) << className << "::" << name;
    return method;
}

// Null becomes the text "null", so a comparison with an expected class name fails with a readable
// message rather than reading through a null pointer.
std::string ClassName(const TarvicObject* object)
{
    return object == nullptr ? "null" : std::string(object->klass->namespaze) + "." + object->klass->name;
}

// Copies sizeof(T) bytes out of the box without looking at its class, so the caller must know that
// T has the layout of the boxed value. The tests check klass first where that is in doubt.
template <typename T> T ValueOf(TarvicObject* boxed)
{
    T value{};
    std::memcpy(&value, Object::Unbox(boxed), sizeof(value));
    return value;
}

template <typename T> TarvicObject* BoxOf(TarvicClass* klass, T value)
{
    return Object::Box(klass, &value);
}

// The offset counts from the start of the object, header included, so this works only on an object
// that really is an exception.
TarvicObject* InnerOf(const TarvicObject* exception)
{
    TarvicObject* inner = nullptr;
    std::memcpy(&inner, reinterpret_cast<const uint8_t*>(exception) + kExceptionInnerOffset, sizeof(inner));
    return inner;
}

// Not null: the out-parameter must be cleared by the call.
TarvicObject* Stale()
{
    // The address is only ever compared or overwritten. Reading through it would crash.
    return reinterpret_cast<TarvicObject*>(uintptr_t(0x10));
}

TEST(TarvicInvoke, InvokeReturnsBoxedResultsAndCapturesManagedExceptions)
{
    int32_t a = 2, b = 3;
    // Invoke takes the address of each value argument, not the value and not a box.
    // InvokeConvertArgs further down takes boxed objects instead.
    void* args[] = {&a, &b};
    TarvicObject* exception = Stale();
    TarvicObject* sum = Runtime::Invoke(MiniMethod("Calc", "Add"), nullptr, args, &exception);
    EXPECT_EQ(nullptr, exception);
    // An assertion that ends the test, because the next line reads the box as an int32_t.
    ASSERT_EQ(g_CoreClasses.int32Class, sum->klass);
    EXPECT_EQ(5, ValueOf<int32_t>(sum));

    exception = Stale();
    EXPECT_EQ(nullptr, Runtime::Invoke(MiniMethod("Calc", "Boom"), nullptr, nullptr, &exception));
    EXPECT_EQ("System.InvalidOperationException", ClassName(exception));
    // The out-parameter held the stale address before the call, so reading a message from it also
    // shows that a real exception replaced it.
    EXPECT_EQ("boom", ExceptionMessage(exception));

    // Without an out-parameter the exception is dropped.
    EXPECT_EQ(nullptr, Runtime::Invoke(MiniMethod("Calc", "Boom"), nullptr, nullptr, nullptr));
}

TEST(TarvicInvoke, MethodsWithoutCodeRaiseTheMissingCodeErrorBeforeTouchingArguments)
{
    TarvicObject* exception = nullptr;
    // There is no argument array to read, so the error has to be raised before the call looks at
    // any argument.
    EXPECT_EQ(nullptr, Runtime::Invoke(MiniMethod("Calc", "NoCode"), nullptr, nullptr, &exception));
    EXPECT_EQ("System.ExecutionEngineException", ClassName(exception));
    EXPECT_EQ("Attempting to call method 'Mini.Calc::NoCode' for which no ahead of time (AOT) code was generated.",
              ExceptionMessage(exception));

    // A nested class is named with '+'.
    void* iterator = nullptr;
    // A null iterator starts the enumeration, and only the first nested type is taken. The message
    // expected below relies on that type being Nested.
    TarvicClass* nested = Class::GetNestedTypes(MiniClass("Calc"), &iterator);
    ASSERT_NE(nullptr, nested);
    const TarvicMethodInfo* constructor = Class::GetMethodFromName(nested, ".ctor", 0);
    ASSERT_NE(nullptr, constructor);
    // The error is raised directly here rather than through Invoke, and Raised hands back the
    // exception that the lambda threw.
    TarvicObject* raised = Raised([constructor] { Runtime::RaiseMissingAotCode(constructor); });
    EXPECT_EQ("Attempting to call method 'Mini.Calc+Nested::.ctor' for which no ahead of time (AOT) code was generated.",
              ExceptionMessage(raised));
}

TEST(TarvicInvoke, ConvertArgsPassesEachParameterKind)
{
    TarvicClass* point = MiniClass("Point");

    // A by-value struct: its value, or zeroed storage for null.
    TarvicObject* byValue[] = {BoxOf(point, Point{2, 3})};
    // The box is unpacked into the struct the method expects, so Point{2, 3} sums to 5.
    EXPECT_EQ(5, ValueOf<int32_t>(Runtime::InvokeConvertArgs(MiniMethod("Args", "Sum"), nullptr, byValue, 1, nullptr)));
    TarvicObject* nullValue[] = {nullptr};
    EXPECT_EQ(0, ValueOf<int32_t>(Runtime::InvokeConvertArgs(MiniMethod("Args", "Sum"), nullptr, nullValue, 1, nullptr)));

    // A by-reference struct given as null gets a new box, written back.
    TarvicObject* byReference[] = {nullptr};
    // The argument array is also an output: the call stores the new box in byReference[0], where
    // the checks below read it.
    Runtime::InvokeConvertArgs(MiniMethod("Args", "Grow"), nullptr, byReference, 1, nullptr);
    ASSERT_NE(nullptr, byReference[0]);
    EXPECT_EQ(point, byReference[0]->klass);
    EXPECT_EQ(1, ValueOf<Point>(byReference[0]).x);
    EXPECT_EQ(2, ValueOf<Point>(byReference[0]).y);

    // A by-reference reference: the slot itself.
    TarvicObject* text[] = {reinterpret_cast<TarvicObject*>(String::New("before"))};
    // The method receives the address of text[0], so assigning its parameter changes the array
    // element itself.
    Runtime::InvokeConvertArgs(MiniMethod("Args", "Replace"), nullptr, text, 1, nullptr);
    EXPECT_EQ("replaced", ToUtf8(reinterpret_cast<TarvicString*>(text[0])));

    // No argument array for a parameterless method.
    TarvicObject* exception = Stale();
    // A null result alone could also mean a captured exception, so the out-parameter is checked as
    // well.
    EXPECT_EQ(nullptr, Runtime::InvokeConvertArgs(MiniMethod("Args", "Nothing"), nullptr, nullptr, 0, &exception));
    EXPECT_EQ(nullptr, exception);
}

TEST(TarvicInvoke, ConvertArgsWritesByReferenceNullablesBackAsBoxes)
{
    const TarvicMethodInfo* toggle = MiniMethod("Args", "Toggle");
    // Null (no value) becomes 5; a value becomes no value, which boxes to null.
    TarvicObject* args[] = {nullptr};
    Runtime::InvokeConvertArgs(toggle, nullptr, args, 1, nullptr);
    ASSERT_NE(nullptr, args[0]);
    EXPECT_EQ(g_CoreClasses.int32Class, args[0]->klass);
    EXPECT_EQ(5, ValueOf<int32_t>(args[0]));

    // The box holding 5 from the first call is still in args[0] and is the input here, so the
    // order of the two calls matters.
    Runtime::InvokeConvertArgs(toggle, nullptr, args, 1, nullptr);
    EXPECT_EQ(nullptr, args[0]);
}

TEST(TarvicInvoke, ConvertArgsWrapsReturnedPointersAndRunsConstructors)
{
    TarvicObject* pointer = Runtime::InvokeConvertArgs(MiniMethod("Args", "Where"), nullptr, nullptr, 0, nullptr);
    ASSERT_NE(nullptr, pointer);
    EXPECT_EQ(g_CoreClasses.pointerClass, pointer->klass);
    void* data = nullptr;
    std::memcpy(&data, reinterpret_cast<uint8_t*>(pointer) + 16, sizeof(data));
    // The address is compared as a number and never read through.
    EXPECT_EQ(reinterpret_cast<void*>(uintptr_t(0x1000)), data);

    // Without a target a new object is made and is the result.
    TarvicClass* point = MiniClass("Point");
    const TarvicMethodInfo* constructor = MiniMethod("Point", ".ctor", 2);
    // Both calls below share these boxes, so the second also relies on the first leaving them
    // unchanged.
    TarvicObject* args[] = {BoxOf(g_CoreClasses.int32Class, 3), BoxOf(g_CoreClasses.int32Class, 4)};
    TarvicObject* made = Runtime::InvokeConvertArgs(constructor, nullptr, args, 2, nullptr);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(point, made->klass);
    EXPECT_EQ(3, ValueOf<Point>(made).x);
    EXPECT_EQ(4, ValueOf<Point>(made).y);

    // With a target the target is constructed; a value type's result is a copy.
    TarvicObject* target = BoxOf(point, Point{0, 0});
    // The constructor writes through to the boxed target, so target.x goes from 0 to 3, while the
    // result is a separate box with the same contents.
    TarvicObject* copy = Runtime::InvokeConvertArgs(constructor, target, args, 2, nullptr);
    EXPECT_EQ(3, ValueOf<Point>(target).x);
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(target, copy);
    EXPECT_EQ(4, ValueOf<Point>(copy).y);
}

TEST(TarvicInvoke, ObjectInitRunsTheParameterlessConstructorAndClearsTheOutParameter)
{
    TarvicObject* exception = Stale();
    // Object::New only allocates. The constructor runs in ObjectInit on the next line.
    TarvicObject* object = Object::New(g_CoreClasses.exceptionClass);
    Runtime::ObjectInit(object, &exception);
    EXPECT_EQ(nullptr, exception);
}

TEST(TarvicInvoke, FailedStaticConstructorRaisesOnceAndLeavesTheClassInitialised)
{
    const TarvicMethodInfo* read = MiniMethod("Faulty", "Read");
    TarvicObject* exception = nullptr;
    // Calling Read is the first use of Faulty here, so its static constructor runs now and its
    // failure surfaces through this call.
    EXPECT_EQ(nullptr, Runtime::Invoke(read, nullptr, nullptr, &exception));
    // This must hold before InnerOf is used, since InnerOf reads at a fixed offset that only an
    // exception object has.
    ASSERT_EQ("System.TypeInitializationException", ClassName(exception));
    EXPECT_EQ("The type initializer for 'Mini.Faulty' threw an exception.", ExceptionMessage(exception));
    EXPECT_EQ("System.InvalidOperationException", ClassName(InnerOf(exception)));
    EXPECT_EQ("faulty", ExceptionMessage(InnerOf(exception)));

    // The state the constructor left before it raised, and no second exception.
    TarvicObject* value = Runtime::Invoke(read, nullptr, nullptr, &exception);
    // The variable still held the first call's exception, so null here shows that the second call
    // cleared it and raised nothing new.
    EXPECT_EQ(nullptr, exception);
    ASSERT_NE(nullptr, value);
    EXPECT_EQ(7, ValueOf<int32_t>(value));
}

TEST(TarvicInvoke, StaticConstructorReachingItsOwnClassGoesOnWithoutWaiting)
{
    // Peek inside the constructor saw 0 and the constructor stored 0 + 1.
    TarvicObject* seen = Runtime::Invoke(MiniMethod("Reentrant", "Peek"), nullptr, nullptr, nullptr);
    // If the nested access waited for the constructor to finish, the thread would wait for itself
    // and the test would hang instead of failing.
    ASSERT_NE(nullptr, seen);
    EXPECT_EQ(1, ValueOf<int32_t>(seen));
}

TEST(TarvicInvoke, ThreadsTouchingAClassTogetherShareOneStaticConstructorRun)
{
    constexpr int kThreads = 4;
    // The lookup happens once on the main thread, so the workers contend only over the first use
    // of the class.
    const TarvicMethodInfo* touch = MiniMethod("Once", "Touch");
    std::atomic<int> ready{0};
    // Each thread writes only its own element, so no lock is needed. A leftover -1 means a thread
    // stored nothing, and -2 means the call returned null.
    std::vector<int32_t> results(kThreads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i]
            {
                // The thread has to be known to the collector before it allocates or holds managed
                // objects, and it stays registered until it has finished with the result.
                tarvic::gc::GarbageCollector::RegisterThread(nullptr);
                ready.fetch_add(1);
                // No thread goes on until all four have counted themselves in, so their first
                // calls come as close together as possible and really compete for the static
                // constructor.
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                TarvicObject* runs = Runtime::Invoke(touch, nullptr, nullptr, nullptr);
                results[size_t(i)] = runs != nullptr ? ValueOf<int32_t>(runs) : -2;
                tarvic::gc::GarbageCollector::UnregisterThread();
            });
    // Joining comes before the results are read, and it keeps ready and results, which the lambdas
    // capture by reference, alive for as long as the threads use them.
    for (std::thread& thread : threads)
        thread.join();
    // All threads must see 1, including those that arrived while another was still running the
    // constructor.
    for (int32_t result : results)
        EXPECT_EQ(1, result);
}
} // namespace
