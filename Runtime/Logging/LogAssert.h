#pragma once

#include <cstdarg>
#include <cstdint>

#include "Runtime/Logging/LogType.h"
#include "Runtime/Strings/EngineString.h"

// The mode word of a log entry; the log type follows from its bits.
enum LogModeBits : uint32_t
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeScriptingError = 0x10,
    kLogModeWarning = 0x200,
    kLogModeOutOfMemory = 0x8000,
    kLogModeException = 0x20000,
    kLogModeNoStackTrace = 0x40000,
};

// The modes engine code passes most.
constexpr uint32_t kLogError = 0x11;
constexpr uint32_t kLogAssert = 0x2;
constexpr uint32_t kLogLog = 0x4;
constexpr uint32_t kLogWarning = 0x200;
constexpr uint32_t kLogOutOfMemory = 0x8011;

// Stack-trace modes, one per log type.
enum StackTraceLogType : int32_t
{
    kStackTraceNone = 0,
    kStackTraceScriptOnly = 1,
    kStackTraceFull = 2,
};

// One log entry, passed by reference and never stored. Identifier and extra travel
// with it and are not interpreted by the console output.
struct LogEntry
{
    const char* message;
    const char* strippedStackTrace;
    const char* stackTrace;
    int32_t errorNumber;
    const char* file;
    int32_t line;
    uint32_t mode;
    int32_t instanceID;
    uint32_t identifier;
    uint64_t extra;
};

// The one log entry point: builds an entry, attaches a stack trace when the log
// type asks for one, hands it to the log callbacks and prints it.
void LogMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, uint32_t mode, int32_t instanceID = 0,
                uint32_t identifier = 0, uint64_t extra = 0);

inline void LogMessage(const EngineString& message, int32_t errorNumber, const char* file, int32_t line, uint32_t mode,
                       int32_t instanceID = 0, uint32_t identifier = 0, uint64_t extra = 0)
{
    LogMessage(message.c_str(), errorNumber, file, line, mode, instanceID, identifier, extra);
}

// Logs only the first time the text is seen with this mode and object.
void LogMessageOnce(const EngineString& message, uint32_t mode, int32_t instanceID = 0);
// Lets every message logged once be logged again (after a scene replaced the world).
void ForgetMessagesLoggedOnce();
// A log-message callback or console hook that locks for itself registers its
// lock (of the log-callback rank), so that a world stop holds it too; at most
// four, registered while no world is stopped.
class OrderedMutex;
void RegisterLogCallbackMutex(OrderedMutex* mutex);
void UnregisterLogCallbackMutex(OrderedMutex* mutex);
// The world stop's hold of the log's locks (WorldStop.cpp): the callbacks'
// locks, then the once-set's mutex.
void HoldLogForWorldStop();
void ReleaseLogAfterWorldStop();

// The log type of a mode word (exception, error, assert, warning bits, else log).
LogType LogTypeFromMode(uint32_t mode);

// Chooses the type, attaches the stack trace and prints the entry.
void DispatchLogEntry(const LogEntry& entry);
// Log-message callbacks and console output. A call made while the same thread is
// already printing an entry is dropped.
void PrintLogEntry(const LogEntry& entry);

// Fills the script stack trace of an entry; may replace its file and line.
using StackTraceProvider = void (*)(const EngineString& message, EngineString& strippedStackTrace, EngineString& stackTrace,
                                    int32_t errorNumber, EngineString& file, int32_t& line, uint32_t mode, int32_t instanceID);
void SetStackTraceProvider(StackTraceProvider provider);

// The stack-trace mode of every log type, or of one (0 to 5).
void SetStackTraceLogTypeAll(int mode);
void SetStackTraceLogType(int logType, int mode);
int GetStackTraceLogType(int logType);

// Sees every console text first; returning false means the hook handled it and
// nothing goes to standard output.
using ConsolePrintHook = bool (*)(LogType logType, const char* format, va_list arguments);
void SetConsolePrintHook(ConsolePrintHook hook);

// Console output: through the hook, then standard output.
void PrintConsoleV(LogType logType, const char* format, va_list arguments);
// Plain console output (log type 5) and its typed siblings.
void PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleAssert(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints a long text line by line, cutting lines longer than the maximum (-1 for
// 1023); empty lines vanish.
void PrintConsoleLines(const char* text, int maximumLineLength);

namespace LogDetail
{
inline const char* Text(const char* s)
{
    return s;
}
inline const char* Text(const EngineString& s)
{
    return s.c_str();
}
} // namespace LogDetail

// Engine code passes an empty file name and the source line.
#define ErrorString(message) LogMessage(::LogDetail::Text(message), 0, "", __LINE__, kLogError)
#define ErrorStringObject(message, instanceID) LogMessage(::LogDetail::Text(message), 0, "", __LINE__, kLogError, (instanceID))
#define WarningString(message) LogMessage(::LogDetail::Text(message), 0, "", __LINE__, kLogWarning)
#define WarningStringObject(message, instanceID) LogMessage(::LogDetail::Text(message), 0, "", __LINE__, kLogWarning, (instanceID))
#define LogString(message) LogMessage(::LogDetail::Text(message), 0, "", __LINE__, kLogLog)
#define AssertString(message) LogMessage(::LogDetail::Text(message), 0, "", __LINE__, kLogAssert)
