// The exception entry's helpers through a stand-in that records its calls
// (Smoke.Tracing in place of KorvaEngine.StackTraceUtility from the start):
// the one project-folder call, and helpers that raise.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Scripting/Tests/SmokeScripting.h"
#include "libtarvic/include/tarvic-api.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using namespace smoke;

[[maybe_unused]] const bool s_Environment = (AddSmokeEnvironment(true), true);

std::string Journal()
{
    ScriptingInvocation invocation(SmokeMethod("Tracing", "Journal"));
    ScriptingExceptionPtr exception = nullptr;
    return ScriptingStringToEngineString(reinterpret_cast<ScriptingStringPtr>(invocation.Invoke(&exception))).c_str();
}

void SetFailing(int failing)
{
    ScriptingInvocation invocation(SmokeMethod("Tracing", "SetFailing"));
    invocation.AddInt(failing);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

ScriptingExceptionPtr NewException()
{
    return tarvic_exception_from_name_msg(tarvic_get_corlib(), "System", "InvalidOperationException", "boom");
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(ScriptingSmokeTraces, ProjectFolderIsHandedOverOnceBeforeTheFirstPostprocess)
{
    ASSERT_TRUE(GetCommonScriptingClasses().setProjectFolder);
    PrintedEntries printed;
    LogScriptingException(NewException(), 1);
    LogScriptingException(NewException(), 2);
    const std::string journal = Journal();
    EXPECT_EQ(0u, journal.find("F:TARVICTOBEIMPLEMENTED P")) << journal;
    EXPECT_EQ(1u, Occurrences(journal, "F:")) << journal;
    ASSERT_EQ(2u, printed.Entries().size());
    EXPECT_EQ("extracted", printed.Entries()[1].message);
    EXPECT_EQ("frame", printed.Entries()[1].stackTrace);
    EXPECT_EQ("processed frame", printed.Entries()[1].strippedStackTrace);
}

TEST(ScriptingSmokeTraces, FailingExtractionReportsTheSecondExceptionThenLogsEmptyTexts)
{
    SetFailing(1);
    LogCapture capture;
    PrintedEntries printed;
    LogScriptingException(NewException(), 4);
    SetFailing(0);

    // The error first, then the exception entry with the texts it started with.
    // The error is printed from inside the log's own object file, where the
    // printing step's --wrap holds under lld but not under GNU ld: its order and
    // type come from the log's callbacks, the exception entry's fields from the
    // entry the scripting module handed over.
    const std::vector<LogCapture::Entry> logged = LogCapture::Entries();
    ASSERT_EQ(2u, logged.size());
    EXPECT_EQ("Couldn't extract exception string from exception (another exception of class 'ArgumentException' was thrown while "
              "processing the stack trace)",
              logged[0].message);
    EXPECT_EQ(kLogTypeError, logged[0].type);
    EXPECT_EQ("", logged[1].message);
    EXPECT_EQ(kLogTypeException, logged[1].type);
    ASSERT_FALSE(printed.Entries().empty());
    ASSERT_LE(printed.Entries().size(), 2u);
    if (printed.Entries().size() == 2)
    {
        EXPECT_EQ(logged[0].message, printed.Entries()[0].message);
    }
    const PrintedEntry& entry = printed.Entries().back();
    EXPECT_EQ("", entry.message);
    EXPECT_EQ("", entry.stackTrace);
    EXPECT_EQ("", entry.strippedStackTrace);
    EXPECT_EQ("", entry.file);
    EXPECT_EQ(-1, entry.line);
    EXPECT_EQ(0x20104u, entry.mode);
    EXPECT_EQ(4, entry.instanceID);
}

TEST(ScriptingSmokeTraces, FailingPostprocessLeavesTheProcessedTraceAndPrintsOnce)
{
    SetFailing(2);
    LogCapture capture;
    PrintedEntries printed;
    LogScriptingException(NewException(), 5);
    SetFailing(0);

    ASSERT_EQ(1u, printed.Entries().size());
    EXPECT_EQ("extracted", printed.Entries()[0].message);
    EXPECT_EQ("frame", printed.Entries()[0].stackTrace);
    EXPECT_EQ("", printed.Entries()[0].strippedStackTrace);
    EXPECT_EQ(1u, Occurrences(LogCapture::AllText(), "Failed to postprocess stacktrace\n")) << LogCapture::AllText();
}
} // namespace
