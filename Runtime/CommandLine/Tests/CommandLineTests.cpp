/*
 * Runs small argument vectors through ParseCommandLine and checks the flag and value queries, the
 * session flags and the stack-trace modes that result. The parser and the log settings are
 * process-wide state, so the fixture saves the log modes before each test, and afterwards restores
 * them and empties the command line. Tests that go through the fixture's Parse have their vector
 * held in a member, because the parser keeps a pointer to the array instead of copying it.
 */
#include "Runtime/CommandLine/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Logging/LogAssert.h"

namespace
{
class CommandLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int type = 0; type < kLogTypeCount; ++type)
            m_SavedModes[type] = GetStackTraceLogType(type);
    }

    void TearDown() override
    {
        // The kept vector dies with the test; leave nothing pointing at it.
        ParseCommandLine(0, nullptr);
        SetBatchMode(false);
        for (int type = 0; type < kLogTypeCount; ++type)
            SetStackTraceLogType(type, m_SavedModes[type]);
    }

    void Parse(const std::vector<const char*>& args)
    {
        // The braced lists passed by the tests are temporaries that end with the calling
        // statement, so the parser must be given the member's data. Assigning may free the array
        // of an earlier parse, which is why the new parse follows at once.
        m_Args = args;
        ParseCommandLine(static_cast<int>(m_Args.size()), m_Args.data());
    }

    std::vector<const char*> m_Args;
    int m_SavedModes[kLogTypeCount] = {};
};
} // namespace

// Only one dash is stripped, so "--batchmode" is compared as "-batchmode" and does not match. The
// program path is searched too, so "-batchmode" as the sole entry turns batch mode on. With "-a",
// "-a", "2" the search stops at the first "-a", whose next argument is a flag, and the list is
// empty despite the later "2". The bytes C4 and E4, a letter pair in Latin-1, stay different
// because only ASCII letters are folded.
TEST_F(CommandLine, FlagsAndValuesOnArgumentVectors)
{
    const struct
    {
        std::vector<const char*> args; // the first is the program path
        bool batch;
        bool interactive;
        const char* query;
        bool has;
        // An empty argument counts as a value, since its first character is not a dash: "-x", "",
        // "y" gives two values.
        std::vector<const char*> values;
    } kCases[] = {
        {{"/app/player"}, false, true, "batchmode", false, {}},
        {{"/app/player", "-BatchMode"}, true, false, "batchmode", true, {}},
        {{"/app/player", "--batchmode"}, false, true, "batchmode", false, {}},
        {{"/app/player", "batchmode"}, false, true, "batchmode", false, {}},
        {{"/app/player", "-batchmodeX"}, false, true, "batchmode", false, {}},
        {{"-batchmode"}, true, false, "batchmode", true, {}},
        {{"/app/player", "-automated"}, false, false, "AUTOMATED", true, {}},
        {{"/app/player", "-batchmode", "-batchmode"}, true, false, "batchmode", true, {}},
        {{"/app/player", "-debugallocator", "1", "x", "-other"}, false, true, "debugallocator", true, {"1", "x"}},
        {{"/app/player", "-DEBUGALLOCATOR"}, false, true, "debugallocator", true, {}},
        {{"/app/player", "-debugallocator", "0"}, false, true, "debugAllocator", true, {"0"}},
        {{"/app/player", "-a", "1", "-a", "2"}, false, true, "a", true, {"1"}},
        {{"/app/player", "-a", "-a", "2"}, false, true, "a", true, {}},
        {{"/app/player", "-x", "", "y"}, false, true, "x", true, {"", "y"}},
        {{"/app/player", "-x", "y", "-batchmode", "z"}, true, false, "x", true, {"y"}},
        {{"/app/player", "-stackTraceLogType", "-batchmode"}, true, false, "stackTraceLogType", true, {}},
        {{"/app/player", "-force-gfx-mt"}, false, true, "force-gfx-mt", true, {}},
        {{"/app/player", "-x", "\xC4"}, false, true, "X", true, {"\xC4"}},
        {{"/app/player", "-\xC4"}, false, true, "\xE4", false, {}},
    };
    for (const auto& c : kCases)
    {
        Parse(c.args);
        const std::string label = ::testing::PrintToString(c.args);
        EXPECT_EQ(IsBatchMode(), c.batch) << label;
        EXPECT_EQ(IsInteractiveSession(), c.interactive) << label;
        EXPECT_EQ(HasCommandLineFlag(c.query), c.has) << label;

        const CommandLineValues values = GetCommandLineValues(c.query);
        // Stops the test on a size mismatch, because the loop below indexes both lists by the size
        // of the first.
        ASSERT_EQ(values.size(), c.values.size()) << label;
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(values[i], c.values[i]) << label;
        // An empty result does not tell a missing value from an empty first one; only the list
        // above separates them.
        EXPECT_EQ(GetFirstCommandLineValue(c.query), c.values.empty() ? "" : c.values[0]) << label;
    }
}

// The flag's name ignores case but its value is compared exactly, so "full" and "Full " change
// nothing. When the flag is repeated the first one decides: "None" followed by "Full" gives mode
// 0.
TEST_F(CommandLine, StackTraceLogTypeSetsEveryLogType)
{
    constexpr int kUnchanged = -1;
    constexpr int kSentinel = 3; // a mode the command line never sets
    const struct
    {
        std::vector<const char*> args;
        int mode;
    } kCases[] = {
        {{"p", "-stackTraceLogType", "None"}, 0},
        {{"p", "-stackTraceLogType", "ScriptOnly"}, 1},
        {{"p", "-stackTraceLogType", "Full"}, 2},
        {{"p", "-STACKTRACELOGTYPE", "Full"}, 2},
        {{"p", "-stackTraceLogType", "full"}, kUnchanged},
        {{"p", "-stackTraceLogType", "Full "}, kUnchanged},
        {{"p", "-stackTraceLogType"}, kUnchanged},
        {{"p", "-stackTraceLogType", "-batchmode", "Full"}, kUnchanged},
        {{"p", "Full"}, kUnchanged},
        {{"p", "-stackTraceLogType", "None", "-stackTraceLogType", "Full"}, 0},
    };
    for (const auto& c : kCases)
    {
        // An unrecognised value leaves the modes alone, so without this reset the mode set by the
        // previous case would still be there. After "full" each type must still read 3.
        for (int type = 0; type < kLogTypeCount; ++type)
            SetStackTraceLogType(type, kSentinel);
        Parse(c.args);
        const int expected = c.mode == kUnchanged ? kSentinel : c.mode;
        for (int type = 0; type < kLogTypeCount; ++type)
            EXPECT_EQ(GetStackTraceLogType(type), expected) << ::testing::PrintToString(c.args) << " log type " << type;
    }
}

TEST_F(CommandLine, BatchModeLastsUntilOverwritten)
{
    Parse({"p", "-batchmode"});
    EXPECT_TRUE(IsBatchMode());
    // The application shell clears it at the start of every frame.
    SetBatchMode(false);
    EXPECT_FALSE(IsBatchMode());
    EXPECT_TRUE(IsInteractiveSession());
    // SetBatchMode changes only the session flag; the arguments are kept, so the query still finds
    // -batchmode while IsBatchMode is false.
    EXPECT_TRUE(HasCommandLineFlag("batchmode"));

    // A later parse reads the flags afresh.
    Parse({"p", "-automated"});
    // Both session flags are now on, so the parse of a bare "p" has to write false to each of
    // them, not merely skip setting them.
    SetBatchMode(true);
    Parse({"p"});
    EXPECT_FALSE(IsBatchMode());
    EXPECT_TRUE(IsInteractiveSession());
}

TEST_F(CommandLine, MissingOrBrokenVectorsFindNothing)
{
    ParseCommandLine(0, nullptr);
    EXPECT_FALSE(HasCommandLineFlag("batchmode"));
    EXPECT_TRUE(GetCommandLineValues("batchmode").empty());
    EXPECT_EQ(GetFirstCommandLineValue("batchmode"), "");

    // A null vector turns the count of 5 into 0, so the search loop never reads through the null
    // pointer.
    ParseCommandLine(5, nullptr);
    EXPECT_FALSE(HasCommandLineFlag("batchmode"));

    const char* args[] = {"p", nullptr, "-x", "1", nullptr, "2"};
    // A negative count also becomes 0, which hides the "-x" that is present in the array.
    ParseCommandLine(-3, args);
    EXPECT_FALSE(HasCommandLineFlag("x"));

    // A null entry is skipped when matching and ends a value list.
    ParseCommandLine(6, args);
    EXPECT_TRUE(HasCommandLineFlag("x"));
    const CommandLineValues values = GetCommandLineValues("x");
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], "1");
    EXPECT_FALSE(HasCommandLineFlag(nullptr));
    EXPECT_TRUE(GetCommandLineValues(nullptr).empty());
}
