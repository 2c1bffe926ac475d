// Managed exceptions on the EngineScripts program with the engine assembly's own
// stack-trace helper: the exception entry of a throwing call, the raise family
// and the log's stack-trace provider.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Scripting/Tests/SmokeScripting.h"
#include "libtarvic/include/vm/Exception.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using namespace smoke;

// The comma expression lets a namespace-scope variable carry the call, so the environment is added
// during static initialization, before gtest starts running tests.
[[maybe_unused]] const bool s_Environment = (AddSmokeEnvironment(false), true);

TEST(ScriptingSmokeExceptions, ThrowingStaticMethodGivesNullAndLogsOneEntryUnlessTheFlagIsCleared)
{
    for (const bool logException : {true, false})
    {
        SCOPED_TRACE(logException);
        // A new capture for each pass keeps the entry of the logging pass out of the silent one.
        PrintedEntries printed;
        ScriptingInvocation invocation(SmokeMethod("Thrower", "Boom"));
        invocation.SetInstanceID(7);
        invocation.SetLogException(logException);
        ScriptingExceptionPtr exception = nullptr;
        // The return value is null after a throw, so the failure shows in the exception variable
        // alone.
        EXPECT_EQ(nullptr, invocation.Invoke(&exception));
        ASSERT_NE(nullptr, exception);
        EXPECT_EQ("InvalidOperationException", ExceptionClassName(exception));
        // Clearing the flag silences the log only; the exception has already been handed back
        // above.
        if (!logException)
        {
            EXPECT_TRUE(printed.Entries().empty());
            continue;
        }
        ASSERT_EQ(1u, printed.Entries().size());
        const PrintedEntry& entry = printed.Entries()[0];
        EXPECT_EQ("InvalidOperationException: boom", entry.message);
        EXPECT_EQ(0x20104u, entry.mode);
        EXPECT_EQ("currently not available on tarvic", entry.file);
        EXPECT_EQ(-1, entry.line);
        EXPECT_EQ(7, entry.instanceID);
        EXPECT_EQ(0, entry.errorNumber);
        // The class library's frame text, and the engine's after post-processing.
        EXPECT_EQ(0u, entry.stackTrace.find("at Smoke.Thrower:Boom()\n")) << entry.stackTrace;
        // Comparing the position with 0 makes this a prefix check, so further frames may follow.
        // The processed text starts straight at the class, without the "at " of the raw trace.
        EXPECT_EQ(0u, entry.strippedStackTrace.find("Smoke.Thrower:Boom()\n")) << entry.strippedStackTrace;
    }
}

TEST(ScriptingSmokeExceptions, PrefixLeadsTheMessage)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingInvocation invocation(SmokeMethod("Thrower", "Boom"));
    // With logging off here, the one entry counted below can only come from the explicit
    // LogScriptingException call.
    invocation.SetLogException(false);
    invocation.Invoke(&exception);
    ASSERT_NE(nullptr, exception);

    PrintedEntries printed;
    // The prefix is joined as it stands, so its colon and space must be part of it. The identifier
    // 3 comes from this call, as the invocation was given none.
    LogScriptingException(exception, 3, "Coroutine: ");
    ASSERT_EQ(1u, printed.Entries().size());
    EXPECT_EQ("Coroutine: InvalidOperationException: boom", printed.Entries()[0].message);
    EXPECT_EQ(3, printed.Entries()[0].instanceID);
}

void RaiseFormatException(const char* format, ...)
{
    va_list arguments;
    // RaiseManagedException takes a started va_list, which a lambda in the case table cannot
    // supply without this variadic step.
    va_start(arguments, format);
    RaiseManagedException("System", "FormatException", format, arguments);
}

// The class and message of what the function raised; empty when it returned.
std::pair<std::string, std::string> Raised(const std::function<void()>& raise)
{
    // Managed exceptions cross native code as a C++ TarvicExceptionWrapper. Any other C++
    // exception passes through this helper and fails the test.
    try
    {
        raise();
    }
    catch (const TarvicExceptionWrapper& raised)
    {
        return {ExceptionClassName(raised.exception), ExceptionMessage(raised.exception)};
    }
    // Two empty strings match no row of the table, since each row names a class, so a raise
    // function that wrongly returns is caught.
    return {};
}

TEST(ScriptingSmokeExceptions, RaiseFamilyMakesTheClassAndMessage)
{
    // Longer than the raise functions keep: of these 6000 characters the matching row expects the
    // first 5119, so an overlong message is cut and still raised.
    const std::string longText(6000, 'x');
    struct Case
    {
        const char* name;
        // One row captures longText by reference, which a plain function pointer could not hold;
        // longText is declared first so that it outlives the table.
        std::function<void()> raise;
        const char* className;
        std::string message;
    };
    const Case cases[] = {
        {"managed", [] { RaiseFormatException("%s %d", "at", 4); }, "FormatException", "at 4"},
        {"null reference", [] { RaiseNullReferenceException("%s", "gone"); }, "NullReferenceException", "gone"},
        {"argument", [] { RaiseArgumentException("bad %c", 'v'); }, "ArgumentException", "bad v"},
        {"invalid operation cut to the buffer", [&] { RaiseInvalidOperationException("%s", longText.c_str()); },
         "InvalidOperationException", std::string(5119, 'x')},
        {"invalid cast", [] { RaiseInvalidCastException("to %s", "int"); }, "InvalidCastException", "to int"},
        {"engine", [] { RaiseKorvaException("engine %u", 2u); }, "KorvaException", "engine 2"},
        {"null exception object", [] { RaiseNullExceptionObject(nullptr); }, "NullReferenceException", ""},
        {"null pointer", [] { RaiseIfNull(static_cast<int*>(nullptr)); }, "NullReferenceException", "(null)"},
        {"null pointer pair", [] { RaiseIfNullValue(static_cast<int*>(nullptr), 5); }, "NullReferenceException", "(null)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto [className, message] = Raised(c.raise);
        EXPECT_EQ(c.className, className);
        EXPECT_EQ(c.message, message);
    }

    // Raised hands back only strings, while the assembly name needs the exception object itself,
    // so this case catches by hand.
    ScriptingExceptionPtr engineException = nullptr;
    try
    {
        RaiseKorvaException("x");
    }
    catch (const TarvicExceptionWrapper& raised)
    {
        engineException = raised.exception;
    }
    ASSERT_NE(nullptr, engineException);
    EXPECT_STREQ("KorvaEngine.dll", scripting_class_get_assemblyname(scripting_object_get_class(engineException)));

    // Only the class is compared here; the message is left open.
    EXPECT_EQ("ArgumentNullException", Raised([] { RaiseArgumentNullException("value"); }).first);
}

TEST(ScriptingSmokeExceptions, RaiseIfNullGivesWhatItWasGiven)
{
    int value = 0;
    // A pointer that is not null comes back unchanged, and the pair form carries its second value
    // along, so both can wrap an expression in place.
    EXPECT_EQ(&value, RaiseIfNull(&value));
    EXPECT_EQ(std::make_pair(&value, 9), RaiseIfNullValue(&value, 9));
}

// What the provider gave when called from a managed frame.
struct ProviderCall
{
    // The mode comes first so that ProviderCall{mode} sets it alone and both strings keep their
    // defaults. Text still reading "untouched" means the provider did not write it, which an empty
    // string could not show.
    uint32_t mode = 0;
    EngineString stripped = "untouched";
    EngineString trace = "untouched";
};
// CallProvider is called through a bare address without arguments, so its input and results travel
// through this variable. Each test resets it before the call.
ProviderCall s_ProviderCall;

void CallProvider()
{
    EngineString file("Scene.cpp");
    int32_t line = 12;
    AppendManagedStackTraceToLog(EngineString("message"), s_ProviderCall.stripped, s_ProviderCall.trace, 0, file, line, s_ProviderCall.mode,
                                 0);
}

TEST(ScriptingSmokeExceptions, ProviderTracesManagedFramesAsTheModeAsks)
{
    struct Case
    {
        uint32_t mode;
        bool traced;
        bool fileAndLine;
    };
    // Going by the rows, 0x4000 keeps the trace but drops the file and line, while 0x40000
    // suppresses the trace even when combined with kLogError.
    const Case cases[] = {
        {0, true, true}, {kLogError, true, true}, {0x4000, true, false}, {0x40000, false, false}, {0x40000 | kLogError, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        s_ProviderCall = ProviderCall{c.mode};
        ScriptingInvocation invocation(SmokeMethod("Probe", "CallNative"));
        // Managed code receives the native function as an integer and calls it, which puts the
        // Probe.CallNative frame on the stack for the provider to find.
        invocation.AddIntPtr(reinterpret_cast<intptr_t>(&CallProvider));
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        // Checked before the strings, so that "untouched" cannot be the result of a call that
        // failed on the way.
        ASSERT_EQ(nullptr, exception);
        if (!c.traced)
        {
            EXPECT_EQ("untouched", s_ProviderCall.trace);
            EXPECT_EQ("untouched", s_ProviderCall.stripped);
            continue;
        }
        const std::string trace = s_ProviderCall.trace.c_str();
        // Native frames may show as the nearest method before them: without a
        // symbol map the runtime cannot tell where a method's code ends. The
        // method's line is whole: it ends the trace or a line break follows.
        const std::string frameLine = "Smoke.Probe:CallNative(IntPtr)";
        const size_t line = trace.find(frameLine);
        ASSERT_NE(std::string::npos, line) << trace;
        const size_t after = line + frameLine.size();
        EXPECT_TRUE(after == trace.size() || trace[after] == '\n') << trace;
        const std::string suffix = "\n[Scene.cpp line 12]";
        // The size check comes first because the unsigned subtraction would wrap for a trace
        // shorter than the suffix.
        const bool hasSuffix = trace.size() > suffix.size() && trace.compare(trace.size() - suffix.size(), suffix.size(), suffix) == 0;
        EXPECT_EQ(c.fileAndLine, hasSuffix) << trace;
        // Post-processing keeps the frame line and drops the bracketed file line.
        const std::string stripped = s_ProviderCall.stripped.c_str();
        // The raw trace may end right after the frame, but the processed one must have a line
        // break there.
        EXPECT_NE(std::string::npos, stripped.find(frameLine + "\n")) << stripped;
        EXPECT_EQ(std::string::npos, stripped.find("[Scene.cpp")) << stripped;
    }
}

TEST(ScriptingSmokeExceptions, ProviderLeavesThreadsTheRuntimeNeverKnewAlone)
{
    LogCapture capture;
    // A thread the runtime never knew.
    std::thread unattached(
        []
        {
            s_ProviderCall = ProviderCall{};
            CallProvider();
        });
    // Joining first makes the thread's writes to s_ProviderCall visible to the checks below.
    unattached.join();
    EXPECT_EQ("untouched", s_ProviderCall.trace);
    EXPECT_EQ("untouched", s_ProviderCall.stripped);
    EXPECT_TRUE(LogCapture::ConsoleLines().empty());
}
} // namespace
