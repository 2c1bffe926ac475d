/*
 * Runs tables of version texts through the parser and the less-than operator. The parsing test
 * registers a log callback and a console hook first, then compares the five parsed numbers and the
 * one message that a bad text is expected to log. The comparison test parses both sides of a pair
 * and checks only whether the first is less.
 */
#include "Runtime/Strings/EngineVersion.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Filled by OnLog, which is registered as a plain function and so cannot carry a list of its own.
std::vector<std::pair<std::string, LogType>> s_Logged;
void OnLog(const char* message, const char*, LogType type, bool)
{
    s_Logged.emplace_back(message, type);
}
bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// Flattens the record so that one comparison covers the five fields and a failure prints them
// together.
std::vector<int32_t> Fields(const EngineVersion& v)
{
    return {v.major, v.minor, v.fix, v.releaseType, v.releaseNumber};
}
} // namespace

TEST(EngineVersion, ParsesFieldsAndStopsAtTheFirstError)
{
    struct Case
    {
        const char* text;
        std::vector<int32_t> expected;
        const char* error; // nullptr: nothing logged
    };
    // The letters a, b, f, p and x become 0 to 4. Text that ends before the letter gets 2, as f
    // does, so "5" gives 5, 0, 0, 2, 0. An error leaves the fields read so far and zeros after
    // them: "5.1.2pz" keeps the 3 of p. Numbers too large for 32 bits are held at 2147483647.
    const Case cases[] = {
        {"5.5.1p1", {5, 5, 1, 3, 1}, nullptr},
        {"5", {5, 0, 0, 2, 0}, nullptr},
        {"5.0.0x7", {5, 0, 0, 4, 0}, nullptr},
        {"2017.4.10f1", {2017, 4, 10, 2, 1}, nullptr},
        {"5.0.0A3", {5, 0, 0, 0, 3}, nullptr},
        {"5.0.0b", {5, 0, 0, 1, 0}, nullptr},
        {"5.6.2f1-extra", {5, 6, 2, 2, 1}, nullptr},
        {"", {0, 0, 0, 2, 0}, nullptr},
        {"5,1", {5, 0, 0, 0, 0}, "Invalid version provided - separator (.) or end of string expected, got ,"},
        {"v5", {0, 0, 0, 0, 0}, "Invalid version provided - number digit(0 - 9) or end of string expected, got v"},
        {"5.x", {5, 0, 0, 0, 0}, "Invalid version provided - number digit(0 - 9) or end of string expected, got x"},
        {"5.1.2q1", {5, 1, 2, 0, 0}, "Invalid version provided - release type(a|b|f|p|x) or end of string expected, got q"},
        {"5.1.2pz", {5, 1, 2, 3, 0}, "Invalid version provided - number digit(0 - 9) or end of string expected, got z"},
        {"99999999999.1", {2147483647, 1, 0, 2, 0}, nullptr},
    };
    GetGlobalCallbacks().logMessage.Register(&OnLog);
    SetConsolePrintHook(&Quiet);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // OnLog only appends, so without this the size check below would count the errors of
        // earlier cases too.
        s_Logged.clear();
        EngineVersion version;
        version.major = 77; // the record is zeroed first
        ParseEngineVersion(version, c.text);
        EXPECT_EQ(Fields(version), c.expected);
        if (c.error == nullptr)
        {
            EXPECT_TRUE(s_Logged.empty());
        }
        else
        {
            // Ends the test here when nothing was logged, before the first entry of an empty list
            // is read.
            ASSERT_EQ(s_Logged.size(), 1u);
            EXPECT_EQ(s_Logged[0].first, c.error);
            EXPECT_EQ(s_Logged[0].second, kLogTypeError);
        }
    }
    SetConsolePrintHook(nullptr);
    GetGlobalCallbacks().logMessage.Unregister(&OnLog);
}

TEST(EngineVersion, ComparesFieldByField)
{
    auto parse = [](const char* text)
    {
        EngineVersion v;
        ParseEngineVersion(v, text);
        return v;
    };
    struct Case
    {
        const char* a;
        const char* b;
        bool less;
    };
    // The first field that differs decides: 4.9.9p9 is less than 5.0.0a1 although its later fields
    // are all greater. Equal versions are not less.
    const Case cases[] = {
        {"5.0.0a1", "5.0.0b1", true}, {"5.5.1p1", "5.0.0a1", false}, {"5.0.0a1", "5.0.0a1", false},
        {"4.9.9p9", "5.0.0a1", true}, {"5.0.0f1", "5.0.0f2", true},  {"5.0.1a1", "5.0.0p9", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.a) < parse(c.b), c.less) << c.a << " < " << c.b;
}
