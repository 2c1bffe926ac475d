/*
 * Checks the callback array on local arrays, and the position lookup on the global object. The
 * callbacks append a tag and their argument to one shared list of strings, so a test can compare
 * the calls and their order in a single expectation. The fixture empties that list before each of
 * its tests, and some tests clear it again between passes. Callbacks that change the array during
 * a pass reach it through a file-level pointer, because a plain function receives no user data.
 */
#include "Runtime/Callbacks/CallbackArray.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Logging/LogAssert.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
std::vector<std::string> s_Calls;

void Record(const std::string& what)
{
    s_Calls.push_back(what);
}
void PlainA(int value)
{
    Record("A" + std::to_string(value));
}
void PlainB(int value)
{
    Record("B" + std::to_string(value));
}
// Reads the user data as a zero-terminated string, so "D" with 7 records "D7". The tests pass char
// arrays because a string literal does not convert to void*.
void WithData(void* userData, int value)
{
    Record(std::string(static_cast<const char*>(userData)) + std::to_string(value));
}

using IntArray = CallbackArray<int>;

class CallbackArrayTest : public ::testing::Test
{
protected:
    void SetUp() override { s_Calls.clear(); }
};
} // namespace

TEST_F(CallbackArrayTest, InvokesInRegistrationOrderWithOrWithoutUserData)
{
    IntArray array;
    array.Invoke(1); // empty: nothing happens
    EXPECT_TRUE(s_Calls.empty());

    char tag[] = "D";
    array.Register(&PlainA);
    array.Register(nullptr, &WithData, tag);
    array.Register(&PlainB, nullptr, tag); // a plain function keeps the data but is called without it
    array.Invoke(7);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"A7", "D7", "B7"}));
    EXPECT_EQ(array.GetCount(), 3u);
}

TEST_F(CallbackArrayTest, RegistrationBeyondCapacityLogsOnceAndStoresNothing)
{
    LogCapture capture;
    IntArray array;
    // The same function fills all 64 places: duplicates are accepted and each takes an entry of
    // its own.
    for (uint32_t i = 0; i < IntArray::kMaxCallback; ++i)
        EXPECT_TRUE(array.Register(&PlainA));
    EXPECT_FALSE(array.Register(&PlainB));
    EXPECT_EQ(array.GetCount(), 64u);
    EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"Callback registration failed. Increase kMaxCallback."}));

    // Every stored entry is PlainA, so 64 calls without a "B0" show that the refused function did
    // not overwrite an entry either.
    array.Invoke(0);
    EXPECT_EQ(s_Calls.size(), 64u);
    EXPECT_EQ(std::count(s_Calls.begin(), s_Calls.end(), "B0"), 0);
}

TEST_F(CallbackArrayTest, UnregisterRemovesTheFirstMatchAndKeepsTheOrder)
{
    // Entries are matched by the address of the user data, not by its text, so the two tags need
    // separate buffers.
    char first[] = "X";
    char second[] = "Y";
    struct Case
    {
        const char* name;
        void (*remove)(IntArray&, void*, void*);
        std::vector<std::string> expected;
    };
    // Before a removal, a pass gives A1 X1 B1 Y1 A1. PlainA is in there twice on purpose: the
    // expected X1 B1 Y1 A1 can only come from removing the first of the two.
    const Case cases[] = {
        {"second user data removes only the second entry",
         [](IntArray& a, void*, void* y) { a.Unregister(&WithData, y); },
         {"A1", "X1", "B1", "A1"}},
        {"first user data removes only the first entry",
         [](IntArray& a, void* x, void*) { a.Unregister(&WithData, x); },
         {"A1", "B1", "Y1", "A1"}},
        {"plain function removes its first entry", [](IntArray& a, void*, void*) { a.Unregister(&PlainA); }, {"X1", "B1", "Y1", "A1"}},
        {"unknown user data changes nothing",
         [](IntArray& a, void*, void*) { a.Unregister(&WithData, nullptr); },
         {"A1", "X1", "B1", "Y1", "A1"}},
        {"unregistered function changes nothing",
         [](IntArray& a, void*, void*) { a.Unregister(+[](int) {}); },
         {"A1", "X1", "B1", "Y1", "A1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Calls.clear();
        IntArray array;
        array.Register(&PlainA);
        array.Register(nullptr, &WithData, first);
        array.Register(&PlainB);
        array.Register(nullptr, &WithData, second);
        array.Register(&PlainA);
        c.remove(array, first, second);
        array.Invoke(1);
        EXPECT_EQ(s_Calls, c.expected);
        EXPECT_EQ(array.GetCount(), c.expected.size());
    }
}

namespace
{
// Points at an array local to the running test, so it is set before Invoke and reset to null at
// the end of that test.
IntArray* s_Target = nullptr;
void RegistersB(int value)
{
    Record("R" + std::to_string(value));
    s_Target->Register(&PlainB);
}
void RemovesItself(int value)
{
    Record("S" + std::to_string(value));
    s_Target->Unregister(&RemovesItself);
}
} // namespace

TEST_F(CallbackArrayTest, InvokeRereadsTheCountAfterEveryCall)
{
    // An entry added during the pass runs in that pass.
    IntArray adding;
    s_Target = &adding;
    adding.Register(&RegistersB);
    // The count is 1 when the pass starts. RegistersB raises it to 2, so the loop goes on to index
    // 1 and calls PlainB with the same argument, 2.
    adding.Invoke(2);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"R2", "B2"}));

    // The entry that moves into a removed entry's place is skipped in that pass only.
    s_Calls.clear();
    IntArray removing;
    s_Target = &removing;
    removing.Register(&RemovesItself);
    removing.Register(&PlainA);
    removing.Register(&PlainB);
    // At index 0 the callback removes itself and the array closes up to PlainA, PlainB. The loop
    // goes on at index 1, which is now PlainB, so PlainA has no call in this pass.
    removing.Invoke(3);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"S3", "B3"}));
    s_Calls.clear();
    removing.Invoke(4);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"A4", "B4"}));
    s_Target = nullptr;
}

TEST(GlobalCallbacks, FiftyOneEmptyArraysAddressedByPosition)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    EXPECT_EQ(&callbacks, &GetGlobalCallbacks());
    EXPECT_EQ(kGlobalCallbackCount, 51);
    EXPECT_EQ(&GlobalCallbackAt<0>::Get(callbacks), &callbacks.levelLoaded);
    EXPECT_EQ(&GlobalCallbackAt<4>::Get(callbacks), &callbacks.loadingThreadWake);
    EXPECT_EQ(&GlobalCallbackAt<24>::Get(callbacks), &callbacks.playerPaused);
    EXPECT_EQ(&GlobalCallbackAt<41>::Get(callbacks), &callbacks.willRenderType5);
    EXPECT_EQ(&GlobalCallbackAt<46>::Get(callbacks), &callbacks.logMessage);
    EXPECT_EQ(&GlobalCallbackAt<50>::Get(callbacks), &callbacks.graphicsDeviceEvent);
    static_assert(std::is_same_v<GlobalCallbackAt<24>::Type, CallbackArray<bool>>);
    static_assert(std::is_same_v<GlobalCallbackAt<46>::Type, CallbackArray<const char*, const char*, LogType, bool>>);

    // The members lie in position order, as the positions promise.
    const char* previous = nullptr;
    auto check = [&](const void* member)
    {
        // EXPECT_LT on two char pointers compares the addresses, not the text. Starting from null
        // lets the first member pass the same check as the others.
        EXPECT_LT(previous, static_cast<const char*>(member));
        previous = static_cast<const char*>(member);
    };
// Expanding the list again covers every member, so a new row is tested without a change here.
#define KORVA_CHECK_ORDER(position, name, type) check(&callbacks.name);
    KORVA_GLOBAL_CALLBACK_LIST(KORVA_CHECK_ORDER)
#undef KORVA_CHECK_ORDER
    EXPECT_TRUE(callbacks.sceneLoaded.IsEmpty());
}
