#pragma once

// The scripting smoke tests' world: the runtime started on the EngineScripts program,
// a class lookup in place of the scripting manager's (which can hide classes
// and send the stack-trace helper's lookups to the Smoke stand-in), and the
// entries handed to the log's printing step.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"

namespace smoke
{
// Starts the runtime and installs the lookup before the first test of the
// calling file's test program; stops it after the last. With the stand-in,
// "KorvaEngine"."StackTraceUtility" is Smoke.Tracing from the start.
void AddSmokeEnvironment(bool stackTraceStandIn, const char* callerFile = __builtin_FILE());

// Lookups of these class names give null until cleared.
void HideClass(const std::string& className);
void ShowAllClasses();

ScriptingClassPtr SmokeClass(const char* className);
ScriptingMethodPtr SmokeMethod(const char* className, const char* methodName);
// The exception's class name and message.
std::string ExceptionClassName(ScriptingExceptionPtr exception);
std::string ExceptionMessage(ScriptingExceptionPtr exception);

struct PrintedEntry
{
    std::string message;
    std::string strippedStackTrace;
    std::string stackTrace;
    int32_t errorNumber;
    std::string file;
    int32_t line;
    uint32_t mode;
    int32_t instanceID;
};

// Every entry handed to the log's printing step while it lives.
class PrintedEntries
{
public:
    PrintedEntries();
    ~PrintedEntries();
    PrintedEntries(const PrintedEntries&) = delete;
    PrintedEntries& operator=(const PrintedEntries&) = delete;

    const std::vector<PrintedEntry>& Entries() const;
};
} // namespace smoke
