/*
 * Collects console texts and log entries in file-wide lists, because the hook and the callback are
 * plain functions that carry no object. One mutex guards both lists; the accessors copy a list
 * under it, and the filtering methods work on such copies. The constructor saves the stack-trace
 * modes and connects the two functions, and the destructor disconnects them before restoring the
 * modes.
 */
#include "tools/TestSupport/LogCapture.h"

#include <cstdarg>
#include <cstdio>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/LockOrder.h"

namespace
{
// Registered with the log, so that a world stop holds it too.
OrderedMutex s_Mutex(LockRank::kLogCallback);
std::vector<LogCapture::ConsoleText> s_Console;
std::vector<LogCapture::Entry> s_Entries;
bool s_PassThrough = false;

bool OnConsole(LogType type, const char* format, va_list arguments)
{
    // Texts longer than 16383 characters are cut to fit.
    char buffer[16384];
    va_list copy;
    // Formatting uses up a va_list, so it works on a copy and the caller's list stays usable after
    // the hook returns.
    va_copy(copy, arguments);
    vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    OrderedMutex::AutoLock lock(s_Mutex);
    s_Console.push_back({type, buffer});
    return s_PassThrough;
}

void OnLog(const char* message, const char* strippedStackTrace, LogType type, bool mainThread)
{
    OrderedMutex::AutoLock lock(s_Mutex);
    s_Entries.push_back({message, strippedStackTrace, type, mainThread});
}
} // namespace

LogCapture::LogCapture(bool passThrough)
{
    // Set before the hook is installed, so the first console text already sees the right value.
    s_PassThrough = passThrough;
    for (int type = 0; type < kLogTypeCount; ++type)
        m_SavedModes[type] = GetStackTraceLogType(type);
    Clear();
    // The mutex is registered before either function that locks it can be called, and unregistered
    // only after both are disconnected.
    RegisterLogCallbackMutex(&s_Mutex);
    SetConsolePrintHook(&OnConsole);
    GetGlobalCallbacks().logMessage.Register(&OnLog);
}

LogCapture::~LogCapture()
{
    GetGlobalCallbacks().logMessage.Unregister(&OnLog);
    SetConsolePrintHook(nullptr);
    UnregisterLogCallbackMutex(&s_Mutex);
    // Drops any stack-trace provider a test installed during the capture.
    SetStackTraceProvider(nullptr);
    for (int type = 0; type < kLogTypeCount; ++type)
        SetStackTraceLogType(type, m_SavedModes[type]);
}

void LogCapture::Clear()
{
    OrderedMutex::AutoLock lock(s_Mutex);
    s_Console.clear();
    s_Entries.clear();
}

std::vector<LogCapture::ConsoleText> LogCapture::Console()
{
    OrderedMutex::AutoLock lock(s_Mutex);
    return s_Console;
}

std::vector<std::string> LogCapture::ConsoleLines()
{
    std::vector<std::string> lines;
    for (const ConsoleText& console : Console())
        lines.push_back(console.text);
    return lines;
}

std::string LogCapture::AllText()
{
    std::string all;
    for (const ConsoleText& console : Console())
        all += console.text;
    return all;
}

std::vector<LogCapture::Entry> LogCapture::Entries()
{
    OrderedMutex::AutoLock lock(s_Mutex);
    return s_Entries;
}

std::vector<std::string> LogCapture::Messages()
{
    std::vector<std::string> messages;
    for (const Entry& entry : Entries())
        messages.push_back(entry.message);
    return messages;
}

int LogCapture::Count(const std::string& text)
{
    int count = 0;
    // Counts entries, not occurrences: a message holding the text twice adds one.
    for (const Entry& entry : Entries())
        count += entry.message.find(text) != std::string::npos ? 1 : 0;
    return count;
}
