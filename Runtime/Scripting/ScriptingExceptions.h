#pragma once

// Managed exceptions in both directions. Engine code that runs for managed
// code reports misuse by raising managed exceptions (the Raise family, which
// never returns); managed exceptions the engine catches reach the log with
// their message and managed stack trace, and so does any log message written
// while managed code is on the stack (the log's stack-trace provider).

#include <cstdarg>
#include <cstdint>
#include <utility>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Strings/EngineString.h"

// ---- Raising ---------------------------------------------------------------

// Formatted messages are cut to this many bytes less one.
constexpr size_t kScriptingExceptionMessageBufferSize = 5120;

// The named class of the core library, its message formatted from the list.
[[noreturn]] void RaiseManagedException(const char* namespaze, const char* className, const char* format, va_list arguments);
[[noreturn]] void RaiseNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseInvalidCastException(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The runtime's own argument-null exception for the parameter.
[[noreturn]] void RaiseArgumentNullException(const char* parameterName);
// A NullReferenceException with an empty message; the wrapper is not used.
[[noreturn]] void RaiseNullExceptionObject(ScriptingObjectPtr wrapper);
// KorvaEngine.KorvaException of the engine assembly.
[[noreturn]] void RaiseKorvaException(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace ScriptingExceptionsDetail
{
// NullReferenceException with the message "(null)".
[[noreturn]] void RaiseNullPointer();
} // namespace ScriptingExceptionsDetail

// The pointer when it is not null; raises otherwise.
template <class T> T* RaiseIfNull(T* pointer)
{
    if (pointer == nullptr)
        ScriptingExceptionsDetail::RaiseNullPointer();
    return pointer;
}

template <class T, class Word> std::pair<T*, Word> RaiseIfNullValue(T* pointer, Word secondWord)
{
    if (pointer == nullptr)
        ScriptingExceptionsDetail::RaiseNullPointer();
    return {pointer, secondWord};
}

// ---- Exceptions the engine caught ------------------------------------------

struct ScriptingExceptionInfo
{
    EngineString message;
    EngineString processedStackTrace;
    EngineString stackTrace;
    int32_t errorNumber = 0;
    EngineString file;
    int32_t line = -1;
};

// The exception's message and stack trace through the engine assembly's
// helper. When the helper itself raises, an error names that second exception
// and the record keeps what it held.
void ExtractScriptingExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info);

// Writes one exception entry (mode 0x20104) for the exception, labelled with the
// engine object's instance identifier; the prefix, when given, leads the
// message. The entry carries its managed stack trace already, so it goes to the
// log's printing step directly.
void LogScriptingException(ScriptingExceptionPtr exception, int32_t instanceID, const char* prefix = nullptr);

// ---- Stack traces for the log ------------------------------------------------

// Replaces the result with the post-processed trace; leaves it untouched when
// the helper is missing or fails. The first call in the process hands the
// project folder to the managed side.
void PostprocessManagedStackTrace(const EngineString& stackTrace, EngineString& result);

// The log's stack-trace provider: the calling thread's managed stack trace,
// unless the entry asks for none (0x40000) or the thread never ran managed
// code. A file-and-line line follows the trace unless the entry asks for none
// (0x4000).
void AppendManagedStackTraceToLog(const EngineString& message, EngineString& strippedStackTrace, EngineString& stackTrace,
                                  int32_t errorNumber, EngineString& file, int32_t& line, uint32_t mode, int32_t instanceID);
