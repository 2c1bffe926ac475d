// Call records over the Mini program: the adders, the target choice, argument
// counts, exceptions handed back and logged with the instance identifier.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Logging/Assert.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

namespace
{
using namespace scripting_testing;

// Passed by address both as a struct argument and as the target of Mini's Point methods, so the
// order and size of the two fields must match the managed struct. The constructor test relies on
// this when it reads x and y back.
struct Point
{
    int32_t x;
    int32_t y;
};

int32_t ReadIntField(ScriptingObjectPtr object, const char* className, const char* fieldName)
{
    int32_t value = 0;
    // The offset counts from the start of the object, so it is added to the object pointer
    // directly. An inherited field is read under the parent's name: the tests pass "ScriptParent"
    // for a ScriptChild object.
    const int32_t offset = scripting_field_get_offset(scripting_class_get_field_from_name(MiniClass(className), fieldName));
    std::memcpy(&value, reinterpret_cast<const char*>(object) + offset, sizeof(value));
    return value;
}

void WriteIntField(ScriptingObjectPtr object, const char* className, const char* fieldName, int32_t value)
{
    const int32_t offset = scripting_field_get_offset(scripting_class_get_field_from_name(MiniClass(className), fieldName));
    // A raw copy is enough for an integer; a field holding a reference would have to go through
    // the runtime so that the collector learns of the store.
    std::memcpy(reinterpret_cast<char*>(object) + offset, &value, sizeof(value));
}

TEST(ScriptingArguments, AddersRecordKindsAndPointers)
{
    ScriptingArguments arguments;
    EXPECT_EQ(0, arguments.GetCount());
    for (void* pointer : arguments.arguments)
        EXPECT_EQ(nullptr, pointer);

    ScriptingStringPtr existing = scripting_string_new_wrapper("kept");
    ScriptingObjectPtr object = scripting_object_new(MiniClass("HandleFace"));
    ScriptingArrayPtr array = scripting_array_new(MiniClass("HandleFace"), 8, 1);
    // The record keeps the addresses of point and outVariable, as the pointer checks below show,
    // so both must live as long as the record is used.
    Point point{1, 2};
    int32_t outVariable = 0;
    // The order of these twelve calls matters: call i fills index i, and both tables and the value
    // checks below are written against it.
    arguments.AddBoolean(true);
    arguments.AddInt(-3);
    arguments.AddFloat(1.5f);
    arguments.AddString("made");
    arguments.AddStringObject(existing);
    arguments.AddObject(object);
    arguments.AddStruct(&point);
    arguments.AddArray(array);
    arguments.AddEnum(-3);
    arguments.AddLong(int64_t(1) << 40);
    arguments.AddIntPtr(intptr_t(-2));
    arguments.AddPointer(&outVariable);
    ASSERT_EQ(12, arguments.GetCount());

    // AddString and AddStringObject share kind 4, since the first turns its text into a managed
    // string and from then on both hold a string object.
    const int32_t kinds[] = {0, 1, 2, 4, 4, 5, 6, 7, 8, 9, 10, 12};
    // True means the argument was copied into the record's own values slot and the pointer leads
    // there. False means the pointer is the managed object or the caller's address itself.
    const bool inSlot[] = {true, true, true, false, false, false, false, false, true, true, true, false};
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ(kinds[i], arguments.kinds[i]) << i;
        EXPECT_EQ(inSlot[i], arguments.arguments[i] == &arguments.values[i]) << i;
    }
    // A boolean is read back as one byte, not as an int.
    EXPECT_EQ(1, *static_cast<uint8_t*>(arguments.arguments[0]));
    EXPECT_EQ(-3, *static_cast<int32_t*>(arguments.arguments[1]));
    EXPECT_EQ(1.5f, *static_cast<float*>(arguments.arguments[2]));
    EXPECT_EQ("made", ScriptingStringToEngineString(static_cast<ScriptingStringPtr>(arguments.arguments[3])));
    EXPECT_EQ(existing, arguments.arguments[4]);
    EXPECT_EQ(object, arguments.arguments[5]);
    EXPECT_EQ(&point, arguments.arguments[6]);
    EXPECT_EQ(array, arguments.arguments[7]);
    // An enum is stored like an int.
    EXPECT_EQ(0, std::memcmp(arguments.arguments[8], arguments.arguments[1], sizeof(int32_t)));
    // Bit 40 lies outside 32 bits, so a slot that cut the value to an int would give 0 here.
    EXPECT_EQ(int64_t(1) << 40, *static_cast<int64_t*>(arguments.arguments[9]));
    EXPECT_EQ(intptr_t(-2), *static_cast<intptr_t*>(arguments.arguments[10]));
    EXPECT_EQ(&outVariable, arguments.arguments[11]);
}

#if KORVA_ASSERTS_ENABLED
TEST(ScriptingArgumentsDeathTest, ThirteenthArgumentAsserts)
{
    // The threadsafe style runs the test binary anew for the child process instead of continuing
    // from a bare fork, which matters in a process that may already have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Indexes 0 to 11 fill the record, as the twelve adders above do; the call with i = 12 is the
    // one that must assert.
    EXPECT_DEATH(
        {
            ScriptingArguments arguments;
            for (int i = 0; i < 13; ++i)
                arguments.AddInt(i);
        },
        "Assertion failed");
}
#endif

TEST(ScriptingInvocation, TargetChoice)
{
    ScriptingObjectPtr square = scripting_object_new(MiniClass("Square"));
    // A side of 3 gives the area 9, which no other row expects.
    WriteIntField(square, "Square", "Side", 3);
    Point point{3, 4};
    struct Row
    {
        const char* label;
        ScriptingObjectPtr object;
        void* valueTarget;
        ScriptingMethodPtr method;
        int32_t expected;
    };
    // The three results differ, so a wrong choice of target shows as a wrong number: 3 * 3 = 9 for
    // the square, 3 * 3 + 4 * 4 = 25 for the point, 2 + 5 = 7 for the static call. The first row
    // sets both targets to show which one wins.
    const Row rows[] = {
        {"object target wins over value target", square, &point, MiniMethod("Square", "Area"), 9},
        {"value target without object target", nullptr, &point, MiniMethod("Point", "LengthSquared"), 25},
        {"static call without targets", nullptr, nullptr, MiniMethod("Calc", "Add"), 7},
    };
    for (const Row& row : rows)
    {
        ScriptingInvocation invocation(row.method);
        invocation.object = row.object;
        invocation.valueTarget = row.valueTarget;
        // Only the static Add takes arguments; the other two methods work on their target alone.
        if (row.object == nullptr && row.valueTarget == nullptr)
        {
            invocation.AddInt(2);
            invocation.AddInt(5);
        }
        ScriptingExceptionPtr exception = nullptr;
        EXPECT_EQ(row.expected, invocation.InvokeReturningInt(&exception)) << row.label;
        EXPECT_EQ(nullptr, exception) << row.label;
    }

    // The value-target constructor calls on unboxed data.
    Point built{0, 0};
    // The cast to void* selects the constructor for a value target. The managed constructor then
    // writes straight into built, without a boxed copy in between.
    ScriptingInvocation construct(static_cast<void*>(&built), MiniMethod("Point", ".ctor", 2));
    construct.AddInt(6);
    construct.AddInt(-1);
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(nullptr, construct.Invoke(&exception));
    EXPECT_EQ(6, built.x);
    EXPECT_EQ(-1, built.y);
}

TEST(ScriptingInvocation, ExceptionIsHandedBackAndLoggedWithTheInstanceID)
{
    for (const bool logException : {true, false})
    {
        // The list of logged exceptions is shared by all tests here, so without the reset the
        // silent pass would still see the entry of the first one.
        ResetLoggedExceptions();
        ScriptingInvocation invocation(MiniMethod("Calc", "Boom"));
        invocation.SetInstanceID(7);
        invocation.SetLogException(logException);
        ScriptingExceptionPtr exception = nullptr;
        EXPECT_EQ(nullptr, invocation.Invoke(&exception));
        ASSERT_NE(nullptr, exception);
        EXPECT_STREQ("InvalidOperationException", scripting_class_get_name(scripting_object_get_class(exception)));
        if (!logException)
        {
            EXPECT_TRUE(LoggedExceptions().empty());
            continue;
        }
        ASSERT_EQ(1u, LoggedExceptions().size());
        // The log receives the very object that the caller gets, so pointer equality is enough.
        EXPECT_EQ(exception, LoggedExceptions()[0].exception);
        EXPECT_EQ(7, LoggedExceptions()[0].instanceID);
        EXPECT_EQ(nullptr, LoggedExceptions()[0].prefix);
    }

    ResetLoggedExceptions();
    ScriptingInvocation raising(MiniMethod("Calc", "Boom"));
    raising.SetLogException(false);
    ScriptingExceptionPtr exception = nullptr;
    // After an exception the typed calls give false or 0, which are also valid results. Only the
    // exception variable tells the two apart.
    EXPECT_FALSE(raising.InvokeReturningBool(&exception));
    EXPECT_NE(nullptr, exception);
    // The same record is invoked a second time and throws again, so a failed call does not use it
    // up.
    EXPECT_EQ(0, raising.InvokeReturningInt(&exception));
    EXPECT_NE(nullptr, exception);

    // Each call resets the caller's variable first.
    ScriptingInvocation adding(MiniMethod("Calc", "Add"));
    adding.AddInt(1);
    adding.AddInt(1);
    // The variable still holds the exception of Boom at this point, so finding it null afterwards
    // proves the reset.
    EXPECT_EQ(2, adding.InvokeReturningInt(&exception));
    EXPECT_EQ(nullptr, exception);
    // The arguments stay in the record after a call, so a repeat gives 1 + 1 = 2 again.
    EXPECT_EQ(2, adding.InvokeReturningInt(&exception));
}

TEST(ScriptingInvocation, ArgumentCounts)
{
    // One argument too many: the checked call refuses and calls nothing.
    ScriptingObjectPtr parent = scripting_object_new(MiniClass("ScriptParent"));
    ScriptingInvocation step(parent, MiniMethod("ScriptParent", "Step", 0));
    step.AddInt(1);
    EXPECT_EQ(nullptr, step.InvokeChecked());
    // Both checked calls return null, so the return value cannot tell a refused call from a
    // completed one. The field can: it stays 0 here and becomes 10 after the exact call.
    EXPECT_EQ(0, ReadIntField(parent, "ScriptParent", "Calls"));
    ScriptingInvocation exact(parent, MiniMethod("ScriptParent", "Step", 0));
    EXPECT_EQ(nullptr, exact.InvokeChecked());
    EXPECT_EQ(10, ReadIntField(parent, "ScriptParent", "Calls"));

    struct Row
    {
        const char* method;
        int32_t parameters;
        int32_t added;
        // What GetCount reports after the adjustment; the adjustment itself returns the parameter
        // count of the method.
        int32_t countAfter;
    };
    // Surplus arguments are dropped, but missing ones are not filled in: Three with 2 of its 3
    // arguments returns 3 and still counts 2. A caller has to compare both numbers to notice the
    // shortage.
    const Row rows[] = {
        {"Step", 1, 2, 1},
        {"Three", 3, 2, 2},
        {"Three", 3, 3, 3},
    };
    for (const Row& row : rows)
    {
        ScriptingInvocation invocation(MiniMethod("ScriptParent", row.method, row.parameters));
        for (int i = 0; i < row.added; ++i)
            invocation.AddInt(i);
        EXPECT_EQ(row.parameters, invocation.AdjustArgumentCountToMethod()) << row.method;
        EXPECT_EQ(row.countAfter, invocation.GetCount()) << row.method;
    }

    // Trimmed to the parameter count, the checked call goes through.
    ScriptingInvocation doubled(MiniMethod("ScriptParent", "Step", 1));
    doubled.AddInt(21);
    doubled.AddInt(99);
    // Drops the 99 and keeps the 21, which the method doubles to 42. Without this step the count
    // would not match and the checked call would refuse.
    doubled.AdjustArgumentCountToMethod();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = doubled.InvokeChecked(&exception);
    ASSERT_NE(nullptr, result);
    // An int result comes back boxed, so the number has to be read from the unboxed data.
    EXPECT_EQ(42, *reinterpret_cast<int32_t*>(scripting_object_unbox(result)));
}

TEST(ScriptingInvocation, ByNameConstructorsAndConvertedArguments)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr child = scripting_object_new(MiniClass("ScriptChild"));
    // Found in the parent of the object's class.
    ScriptingInvocation three(child, "Three");
    three.AddInt(1);
    three.AddInt(2);
    three.AddInt(3);
    // The digits follow the order of the arguments, so swapped arguments would give a different
    // number.
    EXPECT_EQ(123, three.InvokeReturningInt(&exception));
    ScriptingInvocation opaque = ScriptingInvocation::ForObjectMethodName(child, "Update");
    // The named factory fills the same object field that the constructor with an object does.
    EXPECT_EQ(child, opaque.object);
    opaque.Invoke(&exception);
    EXPECT_EQ(124, ReadIntField(child, "ScriptParent", "Calls"));

    // No object is given to this or the next constructor, so the method found by name runs as a
    // static call.
    ScriptingInvocation byAssembly("Mini", "Mini", "ScriptParent", "IsPositive");
    byAssembly.AddInt(3);
    EXPECT_TRUE(byAssembly.InvokeReturningBool(&exception));
    ScriptingInvocation byClass(MiniClass("ScriptParent"), "IsPositive");
    byClass.AddInt(-3);
    EXPECT_FALSE(byClass.InvokeReturningBool(&exception));

    // A method the by-name constructors did not find calls nothing and logs nothing.
    ResetLoggedExceptions();
    ScriptingInvocation missing("Mini", "Mini", "ScriptParent", "Absent");
    // Construction does not fail when the name is unknown; it leaves the method empty, and this
    // test is how a caller can tell.
    EXPECT_FALSE(missing.method);
    EXPECT_EQ(nullptr, missing.Invoke(&exception));
    EXPECT_EQ(nullptr, exception);
    // The checked call takes the same quiet way out, here without an exception variable.
    EXPECT_EQ(nullptr, ScriptingInvocation(MiniClass("Calc"), "Absent").InvokeChecked());
    EXPECT_TRUE(LoggedExceptions().empty());

    // Flags bit 0: boxed arguments that the runtime converts.
    ScriptingClassPtr int32Class = scripting_class_from_name(scripting_get_corlib(), "System", "Int32");
    int32_t a = 40, b = 2;
    ScriptingInvocation converted(MiniMethod("Calc", "Add"));
    converted.AddObject(scripting_value_box(int32Class, &a));
    converted.AddObject(scripting_value_box(int32Class, &b));
    // AddInt would pass a pointer to a raw int. These arguments are boxed objects, so the flag is
    // needed for the runtime to unpack them before Add runs: 40 + 2 = 42.
    EXPECT_EQ(42, converted.InvokeReturningInt(&exception, ScriptingInvocation::kInvokeConvertArguments));
    EXPECT_EQ(nullptr, exception);
}
} // namespace
