#pragma once

#include <cstdint>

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
    kLogModeNoStackTrace = 0x40000,
};

// The modes engine code passes most.
constexpr uint32_t kLogError = 0x11;
constexpr uint32_t kLogAssert = 0x2;
constexpr uint32_t kLogLog = 0x4;
constexpr uint32_t kLogWarning = 0x200;
constexpr uint32_t kLogOutOfMemory = 0x8011;

// The one log entry point: builds an entry, attaches a stack trace when the log
// type asks for one, hands it to the log callbacks and prints it.
void LogMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, uint32_t mode,
                int32_t instanceID = 0, uint32_t identifier = 0, uint64_t extra = 0);

inline void LogMessage(const EngineString& message, int32_t errorNumber, const char* file, int32_t line, uint32_t mode,
                       int32_t instanceID = 0, uint32_t identifier = 0, uint64_t extra = 0)
{
    LogMessage(message.c_str(), errorNumber, file, line, mode, instanceID, identifier, extra);
}

// Logs only the first time the text is seen with this mode and object.
void LogMessageOnce(const EngineString& message, uint32_t mode, int32_t instanceID = 0);

// Console output (plain, log type 5) and its typed siblings.
void PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace LogDetail
{
inline const char* Text(const char* s) { return s; }
inline const char* Text(const EngineString& s) { return s.c_str(); }
}

// Engine code passes an empty file name and the source line.
#define ErrorString(message) LogMessage(::LogDetail::Text(message), 0, "", __LINE__, kLogError)
#define ErrorStringObject(message, instanceID) LogMessage(::LogDetail::Text(message), 0, "", __LINE__, kLogError, (instanceID))
#define WarningString(message) LogMessage(::LogDetail::Text(message), 0, "", __LINE__, kLogWarning)
#define WarningStringObject(message, instanceID) LogMessage(::LogDetail::Text(message), 0, "", __LINE__, kLogWarning, (instanceID))
#define LogString(message) LogMessage(::LogDetail::Text(message), 0, "", __LINE__, kLogLog)
#define AssertString(message) LogMessage(::LogDetail::Text(message), 0, "", __LINE__, kLogAssert)
