// Marshalling across the native boundary (strings, delegates to native
// function pointers and back, through converted code and native code) and the
// component-object wrappers with the collector's wrapper cache, over the Mini
// program on the collector.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "Methods.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "gc/GCHandle.h"
#include "gc/GarbageCollector.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ComWrappers.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/LastError.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/PlatformInvoke.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/include/vm/Thread.h"
#include "libtarvic/include/vm/Type.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;

// Starts the class model once, then has each test pass strings, delegates or native pointers
// through PlatformInvoke and check what comes out by reading or calling it. The small helpers look
// up Mini methods by name, build delegates over them and read object fields at raw byte offsets.
// Refusals follow one pattern: a table of cases, Raised around the call, then ClassOf and
// ExceptionMessage on the exception caught. The last test leaves marshalling and checks the
// per-thread native error code. The tests share one runtime, so a record one of them alters must
// be its own copy.
class MarshalEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        StartClassModel(std::string(MINI_DATA_DIR) + "/Managed");
        // The wrapper tests run the finalizers themselves and count what they
        // release, so the finalizer thread must not run them meanwhile.
        tarvic::gc::GarbageCollector::UninitializeFinalizers();
        InstallComCallableWrapperHooks();
    }
};

// Nothing reads this variable. Its initializer does the work, registering the environment during
// static initialization.
[[maybe_unused]] const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new MarshalEnvironment());

// Byte distance from the start of a delegate object to its method pointer; it has to follow the
// delegate's layout, or DelegateMethod reads some other field.
constexpr size_t kDelegateMethodOffset = 40;

// Copies the pointer out with memcpy, so no delegate struct is needed here. The delegate must not
// be null.
const TarvicMethodInfo* DelegateMethod(const TarvicObject* delegate)
{
    const TarvicMethodInfo* method = nullptr;
    std::memcpy(&method, reinterpret_cast<const uint8_t*>(delegate) + kDelegateMethodOffset, sizeof(method));
    return method;
}

// The name alone picks the method: the same -1 serves FailWith with one parameter and Add with
// two. ASSERT is not possible in a function that returns a value, so a missing method fails the
// test but still returns null.
const TarvicMethodInfo* MiniMethod(const char* className, const char* name)
{
    const TarvicMethodInfo* method = Class::GetMethodFromName(MiniClass(className), name, -1);
    EXPECT_NE(nullptr, method) << className << "::" << name;
    return method;
}

// Takes the entry point from the method record itself, so the delegate's code and method agree.
// The target stays null for a static method.
TarvicObject* BinaryOpTo(const TarvicMethodInfo* method, TarvicObject* target = nullptr)
{
    TarvicObject* delegate = Object::New(MiniClass("BinaryOp"));
    Type::ConstructDelegate(delegate, target, method->methodPointer, method);
    return delegate;
}

// Null becomes "none", so a refusal that raised nothing shows up as a plain text mismatch in the
// comparison.
std::string ClassOf(const TarvicObject* object)
{
    return object == nullptr ? "none" : std::string(Class::GetNamespace(object->klass)) + "." + Class::GetName(object->klass);
}

// Reads a string reference stored inside an object; the offset must be that of a string field of
// the object's actual class.
std::string TextAt(const TarvicObject* object, size_t offset)
{
    const TarvicString* text = nullptr;
    std::memcpy(&text, reinterpret_cast<const uint8_t*>(object) + offset, sizeof(text));
    return ToUtf8(text);
}

extern "C" int32_t NativeMultiply(int32_t a, int32_t b)
{
    return a * b;
}

// Strings ---------------------------------------------------------------------

TEST(Marshal, StringsCrossAsUtf8BothWays)
{
    struct Case
    {
        const char16_t* managed;
        const char* native;
    };
    // The cases cover one to four UTF-8 bytes per character. U+00E9 takes two bytes, U+20AC three,
    // and U+1F600 is a surrogate pair of two UTF-16 units that becomes four bytes.
    const Case cases[] = {
        {u"", ""}, {u"plain", "plain"}, {u"h\u00e9llo \u20ac", "h\xc3\xa9llo \xe2\x82\xac"}, {u"\U0001F600", "\xf0\x9f\x98\x80"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.native);
        // The size counts UTF-16 units, not characters: the last case has length 2, which is also
        // what String::GetLength must report after the round trip.
        const std::u16string units(c.managed);
        TarvicString* managed = String::NewSize(int32_t(units.size()));
        std::memcpy(String::GetChars(managed), units.data(), units.size() * sizeof(char16_t));
        char* native = PlatformInvoke::MarshalStringToCString(managed);
        ASSERT_NE(nullptr, native);
        // For the empty string this compares exactly one byte, the terminator, so empty text must
        // arrive as an allocated "" and not as null.
        EXPECT_EQ(0, std::memcmp(c.native, native, std::strlen(c.native) + 1)) << "the text and its terminator";
        TarvicString* back = PlatformInvoke::MarshalCStringToString(native);
        ASSERT_EQ(int32_t(units.size()), String::GetLength(back));
        EXPECT_EQ(0, std::memcmp(units.data(), String::GetChars(back), units.size() * sizeof(char16_t)));
        PlatformInvoke::MarshalFree(native);
    }
    // Null stays null in both directions, which keeps it distinct from the empty string.
    EXPECT_EQ(nullptr, PlatformInvoke::MarshalStringToCString(nullptr));
    EXPECT_EQ(nullptr, PlatformInvoke::MarshalCStringToString(nullptr));
    PlatformInvoke::MarshalFree(nullptr);
}

// Native code may free marshalling memory with the system's free, and the reverse.
TEST(Marshal, MarshallingMemoryIsTheSystemAllocators)
{
    void* memory = MarshalAlloc::Allocate(64);
    ASSERT_NE(nullptr, memory);
    // Nothing is compared here: with two different heaps, either release would receive a block it
    // did not allocate, so the test passes by running to its end.
    std::free(memory);
    PlatformInvoke::MarshalFree(std::malloc(16));
}

// Delegates to native code -----------------------------------------------------

TEST(Marshal, ADelegateToAMarkedStaticMethodBecomesItsReverseCallWrapper)
{
    EXPECT_EQ(nullptr, PlatformInvoke::MarshalDelegate(nullptr));
    TarvicObject* delegate = BinaryOpTo(MiniMethod("Natives", "Add"));
    const TarvicMethodPointer native = PlatformInvoke::MarshalDelegate(delegate);
    ASSERT_NE(nullptr, native);
    // The second delegate is a new object over the same method, so equal pointers show that the
    // wrapper belongs to the method and not to the delegate.
    EXPECT_EQ(native, PlatformInvoke::MarshalDelegate(BinaryOpTo(MiniMethod("Natives", "Add")))) << "one wrapper per method";
    EXPECT_EQ(12, reinterpret_cast<int32_t (*)(int32_t, int32_t)>(native)(5, 7));

    // Converted code hands the delegate to a native function that calls it back.
    int32_t a = 20, b = 22;
    // Value-type arguments go in as pointers to their storage, in parameter order; the int result
    // comes back boxed, hence the Unbox.
    void* args[] = {&a, &b};
    TarvicObject* exception = nullptr;
    TarvicObject* result = Runtime::Invoke(MiniMethod("Natives", "AddThroughNative"), nullptr, args, &exception);
    ASSERT_EQ(nullptr, exception) << ExceptionMessage(exception);
    EXPECT_EQ(42, *static_cast<int32_t*>(Object::Unbox(result)));
}

TEST(Marshal, DelegatesWithoutAReverseCallWrapperAreRefused)
{
    TarvicObject* adder = Object::New(MiniClass("Adder"));
    // A generic-method instance as the delegate's method.
    static TarvicMethodInfo s_Inflated = *MiniMethod("Natives", "Add");
    // The flag is set on a copy, so the shared record of Add stays usable for other tests. The
    // copy is static because delegates on the collector's heap keep a pointer to it.
    s_Inflated.isInflated = 1;
    struct Case
    {
        const char* name;
        const TarvicMethodInfo* method;
        TarvicObject* target;
        const char* message;
    };
    const Case cases[] = {
        {"static without the attribute", MiniMethod("Natives", "Subtract"), nullptr,
         "To marshal a managed method, please add an attribute named 'MonoPInvokeCallback' to the method definition."},
        {"instance method", MiniMethod("Adder", "AddBias"), adder,
         "TARVIC does not support marshaling delegates that point to instance methods to native code."},
        {"generic method", &s_Inflated, nullptr, "TARVIC does not support marshaling delegates that point to generic methods."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TarvicObject* delegate = BinaryOpTo(c.method, c.target);
        // Only the marshalling call runs inside Raised; the delegate is built before it, so an
        // exception caught here comes from the refusal.
        TarvicObject* raised = Raised([&] { PlatformInvoke::MarshalDelegate(delegate); });
        EXPECT_EQ("System.NotSupportedException", ClassOf(raised));
        EXPECT_EQ(c.message, ExceptionMessage(raised));
    }
}

// Native function pointers to delegates ---------------------------------------------

TEST(Marshal, ANativeFunctionPointerBecomesADelegateThatCallsIt)
{
    void* native = reinterpret_cast<void*>(&NativeMultiply);
    TarvicObject* first = PlatformInvoke::MarshalFunctionPointerToDelegate(native, MiniClass("BinaryOp"));
    TarvicObject* second = PlatformInvoke::MarshalFunctionPointerToDelegate(native, MiniClass("BinaryOp"));
    ASSERT_NE(nullptr, first);
    // The object is new per call while the method record behind it is shared, and that record's
    // entry point is the native function itself.
    EXPECT_NE(first, second) << "a new delegate each time";
    EXPECT_EQ(DelegateMethod(first), DelegateMethod(second)) << "one target record per native pointer";
    EXPECT_EQ(reinterpret_cast<TarvicMethodPointer>(&NativeMultiply), DelegateMethod(first)->methodPointer);
    // Calls through the converted code's own invoke function, giving 6 * 7 = 42; the runtime path
    // below gives 3 * 4 = 12.
    EXPECT_EQ(42, Mini_BinaryOp_Invoke(reinterpret_cast<Mini_BinaryOp*>(first), 6, 7, nullptr));

    // Through the runtime's delegate call, as managed code calls it.
    int32_t a = 3, b = 4;
    void* args[] = {&a, &b};
    TarvicObject* exception = nullptr;
    TarvicObject* result = Runtime::DelegateInvoke(second, args, &exception);
    ASSERT_EQ(nullptr, exception) << ExceptionMessage(exception);
    EXPECT_EQ(12, *static_cast<int32_t*>(Object::Unbox(result)));
}

TEST(Marshal, FunctionPointersToUnsuitableDelegateClassesAreRefused)
{
    void* native = reinterpret_cast<void*>(&NativeMultiply);
    struct Case
    {
        TarvicClass* klass;
        const char* exceptionClass;
        const char* message;
        // True where the exception is an ArgumentException that also names its parameter. The flag
        // guards the raw read below, since the offset is only meaningful for that class.
        bool namesParameter;
    };
    // The native pointer is valid in each case, so the class alone causes the refusal. A null
    // class gets the same answer as one that is no delegate.
    const Case cases[] = {
        {g_CoreClasses.objectClass, "System.ArgumentException", "Type must derive from Delegate.", true},
        {nullptr, "System.ArgumentException", "Type must derive from Delegate.", true},
        {MiniClass("Producer`1"), "System.ArgumentException", "The specified Type must not be a generic type definition.", true},
        {MiniClass("Notify"), "System.Runtime.InteropServices.MarshalDirectiveException",
         "Cannot marshal P/Invoke call through delegate of type 'Mini.Notify'", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        TarvicObject* raised = Raised([&] { PlatformInvoke::MarshalFunctionPointerToDelegate(native, c.klass); });
        EXPECT_EQ(c.exceptionClass, ClassOf(raised));
        EXPECT_EQ(c.message, ExceptionMessage(raised));
        if (c.namesParameter)
        {
            EXPECT_EQ("t", TextAt(raised, kArgumentExceptionParamNameOffset));
        }
    }
}

TEST(Marshal, APlatformCallKeepsTheNativeErrorCodeOfItsThread)
{
    LastError::InitializeLastErrorThreadStatic();
    const int32_t index = LastError::GetLastErrorThreadStaticIndex();
    // An index of -1 would mean that no thread-static slot was reserved.
    ASSERT_NE(-1, index);
    LastError::InitializeLastErrorThreadStatic();
    EXPECT_EQ(index, LastError::GetLastErrorThreadStaticIndex()) << "reserved once";
    EXPECT_EQ(int32_t(sizeof(uint32_t)), Thread::GetThreadStaticSize(index));

    int32_t code = 13;
    void* args[] = {&code};
    TarvicObject* exception = nullptr;
    TarvicObject* result = Runtime::Invoke(MiniMethod("Natives", "FailWith"), nullptr, args, &exception);
    ASSERT_EQ(nullptr, exception) << ExceptionMessage(exception);
    // The managed caller sees the native return value, -1, while the code 13 travels separately
    // through the thread's slot.
    EXPECT_EQ(-1, *static_cast<int32_t*>(Object::Unbox(result)));
    EXPECT_EQ(13u, LastError::GetLastError());

    // Each thread has its own slot; one not attached has none.
    uint32_t seen = 1;
    std::thread([&] { seen = LastError::GetLastError(); }).join();
    EXPECT_EQ(0u, seen);
    EXPECT_EQ(13u, LastError::GetLastError());
}
} // namespace
