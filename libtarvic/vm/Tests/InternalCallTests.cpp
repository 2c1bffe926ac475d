// The internal-call map: exact names, names cut at their parameter list,
// replacement and missing names.

#include <gtest/gtest.h>

#include "libtarvic/include/vm/InternalCalls.h"

namespace
{
using tarvic::vm::InternalCalls;

// The tests never call these functions. Only their addresses matter, each one marking which
// registration a lookup found.
void First()
{
}
void Second()
{
}
void Overload()
{
}

// Gives a plain function the pointer type the map stores. The same cast is used for registering
// and for expecting, so the two sides compare equal.
TarvicMethodPointer Pointer(void (*function)())
{
    return reinterpret_cast<TarvicMethodPointer>(function);
}

TEST(InternalCalls, ResolveFindsExactNamesThenNamesWithoutTheirParameterList)
{
    // The map outlives a single test, so each test registers names that the other tests do not
    // use.
    InternalCalls::Add("Test.Time::get_deltaTime", Pointer(&First));
    InternalCalls::Add("Test.Stream::Serialize", Pointer(&First));
    // This entry carries its parameter list and must win for exactly that signature.
    // Serialize(System.Int32) has no entry of its own and falls back to the bare name, which gives
    // First.
    InternalCalls::Add("Test.Stream::Serialize(System.Single&,System.Single)", Pointer(&Overload));
    InternalCalls::Add("Test.Odd::Call", Pointer(&First));

    const struct
    {
        const char* name;
        TarvicMethodPointer expected;
    } cases[] = {
        {"Test.Time::get_deltaTime", Pointer(&First)},
        {"Test.Time::get_deltaTime()", Pointer(&First)},
        {"Test.Stream::Serialize(System.Single&,System.Single)", Pointer(&Overload)},
        {"Test.Stream::Serialize(System.Int32)", Pointer(&First)},
        // Cut at the first "(", even inside the method part.
        {"Test.Odd::Call(x)(System.Int32)", Pointer(&First)},
        {"Test.Odd::Call(", Pointer(&First)},
        {"Test.Time::get_deltaTim", nullptr},
        {"Test.Time::get_deltaTime ()", nullptr},
        {"Test.Missing::Call(System.Int32)", nullptr},
        {"", nullptr},
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.expected, InternalCalls::Resolve(row.name)) << row.name;
}

TEST(InternalCalls, TheLastRegistrationOfANameWins)
{
    InternalCalls::Add("Test.Twice::Call", Pointer(&First));
    InternalCalls::Add("Test.Twice::Call", Pointer(&Second));
    // Looking up with a parameter list shows that the fallback also sees the replacement.
    EXPECT_EQ(Pointer(&Second), InternalCalls::Resolve("Test.Twice::Call(System.Object)"));
}

TEST(InternalCalls, TheMapKeepsItsOwnCopyOfTheName)
{
    char name[] = "Test.Copy::Call";
    InternalCalls::Add(name, Pointer(&First));
    // Index 5 is the C after "Test.", so the caller's buffer now reads Test.Xopy::Call. A map that
    // kept the pointer would lose the old name and find the new one.
    name[5] = 'X';
    EXPECT_EQ(Pointer(&First), InternalCalls::Resolve("Test.Copy::Call"));
    EXPECT_EQ(nullptr, InternalCalls::Resolve(name));
}
} // namespace
