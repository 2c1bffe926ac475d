/*
 * Checks the log from mode word to console text by logging through the public calls and comparing
 * what a LogCapture recorded. Log-callback entries and console output are compared separately,
 * because a message can reach one without the other and can carry a different type in each. Most
 * tests walk a table of cases and build a new capture per case, so their counts rely on a capture
 * starting empty. Trace modes, the provider, the hook and the set of messages logged once are
 * process-wide state, so what one test leaves behind can change the next.
 */
#include "Runtime/Logging/LogAssert.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Strings/Format.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Must match the text in LogAssert.cpp word for word; the constant there is local to that file, so
// a change has to be made in both places.
const std::string kNoTrace = "Stacktrace is not supported on this platform.";

// The file-and-line console form for a text without a line break of its own.
std::string FileLineForm(const std::string& fullText, const std::string& file, int line, const std::string& prefix = "")
{
    // Dispatch always supplies a trace string, even an empty one, and printing puts a line break
    // before it. Callers therefore pass "msg\n" for a message without a trace, and "msg\n" with
    // e.cpp and 4 gives "msg\n \n(Filename: e.cpp Line: 4)\n\n".
    const bool multiLine = fullText.find('\n') != std::string::npos;
    return fullText + " " + (multiLine ? "\n" : "") + "(" + prefix + "Filename: " + file + " Line: " + std::to_string(line) + ")" +
           (multiLine ? "\n\n" : "\n");
}
} // namespace

TEST(LogType, FollowsTheFirstMatchingRuleOfTheMode)
{
    struct Case
    {
        uint32_t mode;
        LogType expected;
    };
    // Single bits come first, then combinations that pin the order of the tests: 0x20011 is an
    // exception although it has error bits, 0x201 is an error and 0x202 an assert although both
    // have the warning bit. 0x40200 stays a warning because 0x40000 selects no type.
    const Case cases[] = {
        {0x0, kLogTypeLog},      {0x1, kLogTypeError},       {0x2, kLogTypeAssert},        {0x4, kLogTypeLog},
        {0x10, kLogTypeError},   {0x11, kLogTypeError},      {0x40, kLogTypeError},        {0x80, kLogTypeWarning},
        {0x100, kLogTypeError},  {0x200, kLogTypeWarning},   {0x800, kLogTypeError},       {0x1000, kLogTypeWarning},
        {0x2000, kLogTypeError}, {0x8011, kLogTypeError},    {0x20000, kLogTypeException}, {0x20011, kLogTypeException},
        {0x40000, kLogTypeLog},  {0x100000, kLogTypeError},  {0x200000, kLogTypeAssert},   {0x201, kLogTypeError},
        {0x202, kLogTypeAssert}, {0x40200, kLogTypeWarning},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogTypeFromMode(c.mode), c.expected) << "mode 0x" << std::hex << c.mode;
}

// The printer and the callback type come from two separate readings of the mode. Mode 0x500 shows
// it: 0x100 makes the callback type an error, while 0x400 is tested first for the printer and
// picks the log one.
TEST(LogMessage, PrintsTheConsoleFormOfItsModeThroughItsPrinter)
{
    struct Case
    {
        const char* name;
        uint32_t mode;
        int32_t errorNumber;
        const char* file;
        int32_t line;
        // Applied in every case but felt only by the 0x200 row, the only one whose type is
        // warning. There mode 0 alone would print the bare message; the 0x300 bits of the mode
        // word keep the file form.
        int warningTraceMode;
        LogType printer;
        LogType callbackType;
        std::string expected;
    };
    const Case cases[] = {
        {"error 0x11, default stack-trace mode", 0x11, 0, "", 123, 1, kLogTypeError, kLogTypeError, "msg\n \n(Filename:  Line: 123)\n\n"},
        {"log 4 prints the message alone", 0x4, 0, "a.cpp", 9, 1, kLogTypeLog, kLogTypeLog, "msg\n"},
        {"assert 2 prints as an error", 0x2, 0, "", 5, 1, kLogTypeError, kLogTypeAssert, "msg\n \n(Filename:  Line: 5)\n\n"},
        {"assert 0x200000 prints as an assert", 0x200000, 0, "", 5, 1, kLogTypeAssert, kLogTypeAssert, "msg\n \n(Filename:  Line: 5)\n\n"},
        {"warning keeps the file form with its trace mode 0", 0x200, 0, "w.cpp", 7, 0, kLogTypeWarning, kLogTypeWarning,
         "msg\n \n(Filename: w.cpp Line: 7)\n\n"},
        {"error number prefix", 0x11, 42, "e.cpp", 1, 1, kLogTypeError, kLogTypeError, "msg\n \n(Error: 42 Filename: e.cpp Line: 1)\n\n"},
        {"out of memory mode", 0x8011, 0, "", 0, 1, kLogTypeError, kLogTypeError, "msg\n \n(Filename:  Line: 0)\n\n"},
        {"no-stack-trace bit keeps the file form", 0x40011, 0, "", 3, 1, kLogTypeError, kLogTypeError, "msg\n \n(Filename:  Line: 3)\n\n"},
        {"0x400 with 0x100 chooses the log printer", 0x500, 0, "", 2, 1, kLogTypeLog, kLogTypeError, "msg\n \n(Filename:  Line: 2)\n\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        SetStackTraceLogType(kLogTypeWarning, c.warningTraceMode);
        LogMessage("msg", c.errorNumber, c.file, c.line, c.mode);

        const auto console = LogCapture::Console();
        // Fatal, so that console[0] is never read from an empty list; a failure here also skips
        // the remaining cases.
        ASSERT_EQ(console.size(), 1u);
        EXPECT_EQ(console[0].type, c.printer);
        EXPECT_EQ(console[0].text, c.expected);
        const auto entries = LogCapture::Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].message, "msg");
        EXPECT_EQ(entries[0].type, c.callbackType);
        EXPECT_TRUE(entries[0].mainThread);
    }
}

namespace
{
// A plain int is enough, because the provider runs synchronously on the thread that logs.
int s_ProviderCalls = 0;
void FakeProvider(const EngineString& message, EngineString& stripped, EngineString& trace, int32_t errorNumber, EngineString& file,
                  int32_t& line, uint32_t mode, int32_t instanceID)
{
    ++s_ProviderCalls;
    stripped = "stripped of " + message;
    // Echoes the arguments to prove they arrive unchanged: error number 0, mode 0x11 and object 8
    // give "(0, 0x11, 8)", the text the traced case expects.
    trace = Format("at Script.Run() (%d, 0x%x, %d)", errorNumber, mode, instanceID);
    // File and line are passed by reference and copied back into the entry, so the console must
    // show Script.cs and 77 instead of the caller's e.cpp and 4.
    file = "Script.cs";
    line = 77;
}
} // namespace

TEST(LogMessage, StackTraceModes)
{
    struct Case
    {
        const char* name;
        int allModes; // -1 keeps the defaults
        bool provider;
        uint32_t mode;
        std::string expectedStripped;
        std::string expectedConsole;
        int expectedProviderCalls;
    };
    const std::string traced = "msg\nat Script.Run() (0, 0x11, 8)";
    // The trace mode decides two things: where the trace comes from and whether the file form is
    // used. Value 7 matches neither script-only nor full, so the traces stay empty, yet it is not
    // none, so the file and line still print. The provider is asked only in script-only mode,
    // which is why the full rows expect 0 calls.
    const Case cases[] = {
        {"script-only without a provider: empty traces", -1, false, 0x11, "", FileLineForm("msg\n", "e.cpp", 4), 0},
        {"script-only with a provider: its traces, file and line", -1, true, 0x11, "stripped of msg", FileLineForm(traced, "Script.cs", 77),
         1},
        {"provider skipped by the no-stack-trace bit", -1, true, 0x40011, "", FileLineForm("msg\n", "e.cpp", 4), 0},
        {"provider skipped for a log entry (mode 0)", -1, true, 0x4, "", "msg\n", 0},
        {"full: fixed text for an error", 2, true, 0x11, kNoTrace, FileLineForm("msg\n" + kNoTrace, "e.cpp", 4), 0},
        {"full: fixed text turns a log entry into the file form", 2, false, 0x4, kNoTrace, FileLineForm("msg\n" + kNoTrace, "e.cpp", 4), 0},
        {"full: nothing with the no-stack-trace bit", 2, false, 0x40011, "", FileLineForm("msg\n", "e.cpp", 4), 0},
        {"none: message alone", 0, true, 0x11, "", "msg\n", 0},
        {"unknown mode value: empty traces, file form", 7, true, 0x11, "", FileLineForm("msg\n", "e.cpp", 4), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        if (c.allModes >= 0)
            SetStackTraceLogTypeAll(c.allModes);
        // Set in both directions, since a provider left from the previous case would otherwise
        // answer in a case that expects none.
        SetStackTraceProvider(c.provider ? &FakeProvider : nullptr);
        s_ProviderCalls = 0;
        LogMessage("msg", 0, "e.cpp", 4, c.mode, 8);

        EXPECT_EQ(s_ProviderCalls, c.expectedProviderCalls);
        ASSERT_EQ(LogCapture::Entries().size(), 1u);
        EXPECT_EQ(LogCapture::Entries()[0].strippedStackTrace, c.expectedStripped);
        EXPECT_EQ(LogCapture::AllText(), c.expectedConsole);
    }
}

TEST(LogMessage, SetStackTraceLogTypeChangesOneTypeAndIgnoresUnknownTypes)
{
    LogCapture capture;
    // The defaults, log 0 and error 1, hold here only if the modes set by earlier tests have been
    // restored; the table above ends with 7 for every type.
    EXPECT_EQ(GetStackTraceLogType(kLogTypeLog), 0);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeError), 1);
    SetStackTraceLogType(kLogTypeLog, 2);
    // 6 is the number of types, so the first index past the array, and -1 lies before it; the
    // range check drops both calls without touching a neighbouring type.
    SetStackTraceLogType(6, 2);
    SetStackTraceLogType(-1, 2);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeLog), 2);
    EXPECT_EQ(GetStackTraceLogType(kLogTypeError), 1);
    LogMessage("log", 0, "", 1, kLogLog);
    EXPECT_EQ(LogCapture::AllText(), FileLineForm("log\n" + kNoTrace, "", 1));
}

namespace
{
int s_ReentrantCalls = 0;
void LogsFromInside(const char*, const char*, LogType, bool)
{
    ++s_ReentrantCalls;
    // The printing flag is already set on this thread, so this goes out as bare text and skips the
    // callbacks; otherwise this function would call itself without end.
    LogMessage("inner", 0, "", 1, kLogError);
    // Goes straight to the console printer, which does not look at the printing flag.
    PrintConsoleError("plain text is still printed\n");
}
} // namespace

TEST(LogMessage, AMessageLoggedWhilePrintingIsPrintedButNotDispatched)
{
    LogCapture capture;
    GetGlobalCallbacks().logMessage.Register(&LogsFromInside);
    s_ReentrantCalls = 0;
    LogMessage("outer", 0, "", 1, kLogLog);
    // Callbacks are global, so it is removed before "next" is logged and before other tests run.
    GetGlobalCallbacks().logMessage.Unregister(&LogsFromInside);

    EXPECT_EQ(s_ReentrantCalls, 1);
    const auto entries = LogCapture::Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "outer");
    // The callbacks run before the entry's own text is written, so the inner lines come ahead of
    // "outer". "inner" is an error but lacks the file form, as nested entries print their message
    // alone.
    EXPECT_EQ(LogCapture::AllText(), "inner\nplain text is still printed\nouter\n");

    // The flag is cleared afterwards: the next message prints normally.
    LogMessage("next", 0, "", 1, kLogLog);
    EXPECT_EQ(LogCapture::Entries().size(), 2u);
}

TEST(PrintConsole, HookResultDecidesWhetherStandardOutputGetsTheText)
{
    {
        // With false the hook reports the text as handled: the capture still records it, but
        // standard output stays empty.
        LogCapture swallow(false);
        // Each redirection has to be ended by GetCapturedStdout before another one starts.
        testing::internal::CaptureStdout();
        PrintConsoleWarning("%s=%d\n", "a", 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_EQ(LogCapture::Console().size(), 1u);
        EXPECT_EQ(LogCapture::Console()[0].type, kLogTypeWarning);
        EXPECT_EQ(LogCapture::Console()[0].text, "a=1\n");
    }
    {
        LogCapture passThrough(true);
        testing::internal::CaptureStdout();
        PrintConsole("%s=%d\n", "b", 2);
        LogMessage("m", 0, "", 3, kLogError);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "b=2\nm\n \n(Filename:  Line: 3)\n\n");
        // Both routes format the same arguments in full, which works because the hook is given its
        // own copy of the va_list.
        EXPECT_EQ(LogCapture::AllText(), "b=2\nm\n \n(Filename:  Line: 3)\n\n");
        EXPECT_EQ(LogCapture::Console()[0].type, kLogTypePlain);
    }
    // Both captures have gone out of scope, so this covers the path with no hook installed.
    testing::internal::CaptureStdout();
    PrintConsoleLog("no hook %d\n", 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no hook 3\n");
}

TEST(PrintConsoleLines, PrintsOneConsoleLinePerNonEmptyPiece)
{
    struct Case
    {
        const char* name;
        std::string text;
        int maximum;
        std::vector<std::string> expected;
    };
    // For " GL_one GL_two GL_three" with 10, the search goes back from index 10 to the space at 7
    // and prints " GL_one"; the next piece starts with that space. For " GL_longer_name" with 8
    // the only space is at index 0, which would give an empty piece, so the name is cut at 8. The
    // 4096 row also takes the path for pieces too long for the 1024-byte stack buffer.
    const Case cases[] = {
        {"leading and inner CR LF pairs vanish", "\r\n\r\nfirst\r\n\r\nsecond", -1, {"first\n", "second\n"}},
        {"a long line is cut at 1023",
         std::string(3000, 'x'),
         -1,
         {std::string(1023, 'x') + "\n", std::string(1023, 'x') + "\n", std::string(954, 'x') + "\n"}},
        {"cut inside a line continues from the cut", "abcde\nf", 2, {"ab\n", "cd\n", "e\n", "f\n"}},
        {"a cut line breaks before its last space in reach", " GL_one GL_two GL_three", 10, {" GL_one\n", " GL_two\n", " GL_three\n"}},
        {"a space just past the maximum is a break too", "abc de", 3, {"abc\n", " de\n"}},
        {"a name longer than the maximum is still cut", " GL_a GL_longer_name", 8, {" GL_a\n", " GL_long\n", "er_name\n"}},
        {"a line of exactly the maximum is not cut", "ab\ncd\r\r", 2, {"ab\n", "cd\n"}},
        {"single CR separates lines", "x\ry", -1, {"x\n", "y\n"}},
        {"empty text", "", -1, {}},
        {"only line breaks", "\n\r\n", -1, {}},
        {"a maximum of 0 means the default instead of never advancing",
         std::string(1030, 'y'),
         0,
         {std::string(1023, 'y') + "\n", std::string(7, 'y') + "\n"}},
        {"a long maximum keeps the whole line", std::string(2000, 'z') + "\n", 4096, {std::string(2000, 'z') + "\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        PrintConsoleLines(c.text.c_str(), c.maximum);
        std::vector<std::string> lines;
        for (const auto& console : LogCapture::Console())
        {
            EXPECT_EQ(console.type, kLogTypePlain);
            lines.push_back(console.text);
        }
        EXPECT_EQ(lines, c.expected);
    }
}

TEST(LogMessageOnce, LogsEachTextModeAndObjectOnce)
{
    LogCapture capture;
    // The set of seen messages outlives a capture, so the counts below need a text not yet logged
    // once in this process.
    const EngineString text("once: texture missing");
    LogMessageOnce(text, kLogWarning, 10);
    LogMessageOnce(text, kLogWarning, 10);       // repeat: dropped
    LogMessageOnce(text, kLogError, 10);         // another mode
    LogMessageOnce(text, kLogWarning, 12);       // another object
    LogMessageOnce(text + "!", kLogWarning, 10); // another text
    LogMessageOnce(text, kLogError, 10);         // repeat: dropped

    const auto entries = LogCapture::Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].type, kLogTypeWarning);
    EXPECT_EQ(entries[1].type, kLogTypeError);
    EXPECT_EQ(entries[3].message, "once: texture missing!");
    // Logged with an empty file name and line 0.
    EXPECT_EQ(LogCapture::Console()[0].text, FileLineForm("once: texture missing\n", "", 0));

    // Forgotten, each is logged once more.
    ForgetMessagesLoggedOnce();
    LogMessageOnce(text, kLogWarning, 10);
    LogMessageOnce(text, kLogWarning, 10);
    // Four entries from before plus one: clearing the set lets the first call through, which
    // records the key again and so drops the second.
    EXPECT_EQ(LogCapture::Entries().size(), 5u);
}

TEST(LogMessage, NullTextsPrintAsEmpty)
{
    LogCapture capture;
    // Message and file are both null and each is replaced by an empty string when printed; the
    // leading line break in the expected text is the separator before the empty trace.
    LogMessage(static_cast<const char*>(nullptr), 0, nullptr, 1, kLogError);
    EXPECT_EQ(LogCapture::AllText(), FileLineForm("\n", "", 1));
}
