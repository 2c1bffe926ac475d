#include "Runtime/Logging/LogAssert.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <tuple>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Threads/LockOrder.h"
#include "Runtime/Threads/Thread.h"

namespace
{
const char kNoStackTraceText[] = "Stacktrace is not supported on this platform.";

// Set during start-up (command line, scripting bridge, application shell) and read
// by every logging thread afterwards; atomics keep late changes well defined.
std::atomic<int32_t> s_StackTraceModes[kLogTypeCount] = {
    kStackTraceScriptOnly, // Error
    kStackTraceScriptOnly, // Assert
    kStackTraceScriptOnly, // Warning
    kStackTraceNone,       // Log
    kStackTraceScriptOnly, // Exception
    kStackTraceScriptOnly, // plain
};
std::atomic<StackTraceProvider> s_StackTraceProvider{nullptr};
std::atomic<ConsolePrintHook> s_ConsolePrintHook{nullptr};

// Set while this thread prints an entry: whatever the callbacks or the console
// hook log meanwhile is printed bare, without reaching the callbacks again, so
// a handler that logs does not recurse.
thread_local bool t_PrintingLogEntry = false;
// Set while such an entry prints: what its console hook logs is dropped.
thread_local bool t_PrintingNestedEntry = false;

class PrintingScope
{
public:
    PrintingScope() { t_PrintingLogEntry = true; }
    ~PrintingScope() { t_PrintingLogEntry = false; }
    PrintingScope(const PrintingScope&) = delete;
    PrintingScope& operator=(const PrintingScope&) = delete;
};

FILE* ConsoleStream()
{
    static FILE* const s_Stream = stdout;
    return s_Stream;
}

int32_t StackTraceModeOf(LogType type)
{
    return s_StackTraceModes[type].load(std::memory_order_relaxed);
}

// The messages LogMessageOnce has seen. Lives until static destruction; a message
// logged after that is logged every time, as before the set existed.
struct OnceKey
{
    LabelledEngineString<MemLabel::Utility> message;
    uint32_t mode;
    int32_t instanceID;

    bool operator<(const OnceKey& other) const
    {
        return std::tie(message, mode, instanceID) < std::tie(other.message, other.mode, other.instanceID);
    }
};

std::atomic<bool> s_OnceSetDestroyed{false};

struct OnceSet
{
    // Any thread may log once; taken only around the lookup, never while logging.
    OrderedMutex mutex{LockRank::kLogOnce};
    std::set<OnceKey, std::less<OnceKey>, stl_allocator<OnceKey, MemLabel::Utility>> keys;

    ~OnceSet() { s_OnceSetDestroyed.store(true); }
};

OnceSet* GetOnceSet()
{
    if (s_OnceSetDestroyed.load())
        return nullptr;
    static OnceSet s_LogMessages;
    return &s_LogMessages;
}

} // namespace

namespace
{
constexpr int kLogCallbackMutexCount = 4;
std::atomic<OrderedMutex*> s_LogCallbackMutexes[kLogCallbackMutexCount] = {};
// What the world stop holds, for the release to match the hold.
OrderedMutex* s_HeldLogCallbackMutexes[kLogCallbackMutexCount] = {};
OrderedMutex* s_HeldOnceMutex = nullptr;
} // namespace

void RegisterLogCallbackMutex(OrderedMutex* mutex)
{
    for (std::atomic<OrderedMutex*>& slot : s_LogCallbackMutexes)
    {
        OrderedMutex* expected = nullptr;
        if (slot.compare_exchange_strong(expected, mutex))
            return;
    }
    KORVA_ASSERT_MSG(false, "more log callback locks than the log keeps");
}

void UnregisterLogCallbackMutex(OrderedMutex* mutex)
{
    for (std::atomic<OrderedMutex*>& slot : s_LogCallbackMutexes)
    {
        OrderedMutex* expected = mutex;
        if (slot.compare_exchange_strong(expected, nullptr))
            return;
    }
}

void HoldLogForWorldStop()
{
    for (int i = 0; i < kLogCallbackMutexCount; ++i)
    {
        s_HeldLogCallbackMutexes[i] = s_LogCallbackMutexes[i].load();
        if (s_HeldLogCallbackMutexes[i] != nullptr)
            s_HeldLogCallbackMutexes[i]->Lock();
    }
    OnceSet* once = GetOnceSet();
    s_HeldOnceMutex = once != nullptr ? &once->mutex : nullptr;
    if (s_HeldOnceMutex != nullptr)
        s_HeldOnceMutex->Lock();
}

void ReleaseLogAfterWorldStop()
{
    if (s_HeldOnceMutex != nullptr)
        s_HeldOnceMutex->Unlock();
    s_HeldOnceMutex = nullptr;
    for (OrderedMutex*& held : s_HeldLogCallbackMutexes)
    {
        if (held != nullptr)
            held->Unlock();
        held = nullptr;
    }
}

namespace
{
void PrintConsoleTyped(LogType type, const char* format, ...) __attribute__((format(printf, 2, 3)));
void PrintConsoleTyped(LogType type, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    PrintConsoleV(type, format, arguments);
    va_end(arguments);
}

// The console printer by mode bits; an assert without 0x200000 prints as an error.
LogType PrinterTypeFromMode(uint32_t mode)
{
    if (mode & 0x404)
        return kLogTypeLog;
    if (mode & 0x280)
        return kLogTypeWarning;
    if (mode & 0x200000)
        return kLogTypeAssert;
    return kLogTypeError;
}

// An entry logged while this thread prints another: its message alone, as
// the console has it, without building traces (a report of exhausted memory
// must not allocate) and without the callbacks.
void PrintNestedLogEntry(const LogEntry& entry)
{
    if (t_PrintingNestedEntry)
        return;
    t_PrintingNestedEntry = true;
    PrintConsoleTyped(PrinterTypeFromMode(entry.mode), "%s\n", entry.message != nullptr ? entry.message : "");
    t_PrintingNestedEntry = false;
}

void PrintLogEntryUnguarded(const LogEntry& entry)
{
    const char* message = entry.message != nullptr ? entry.message : "";
    const LogType type = LogTypeFromMode(entry.mode);
    GetGlobalCallbacks().logMessage.Invoke(message, entry.strippedStackTrace != nullptr ? entry.strippedStackTrace : "", type,
                                           Thread::CurrentThreadIsMainThread());

    EngineString fullText(message);
    if (entry.stackTrace != nullptr)
    {
        fullText += '\n';
        fullText += entry.stackTrace;
    }

    const LogType printer = PrinterTypeFromMode(entry.mode);
    if (StackTraceModeOf(type) != kStackTraceNone || (entry.mode & 0x300) != 0)
    {
        char prefix[32] = "";
        if (entry.errorNumber != 0)
            FormatBuffer(prefix, sizeof(prefix), "Error: %i ", entry.errorNumber);
        const bool multiLine = strchr(fullText.c_str(), '\n') != nullptr;
        PrintConsoleTyped(printer, "%s %s(%sFilename: %s Line: %i)%s", fullText.c_str(), multiLine ? "\n" : "", prefix,
                          entry.file != nullptr ? entry.file : "", entry.line, multiLine ? "\n\n" : "\n");
    }
    else
    {
        PrintConsoleTyped(printer, "%s\n", message);
    }
}
} // namespace

LogType LogTypeFromMode(uint32_t mode)
{
    if (mode & 0x20000)
        return kLogTypeException;
    if (mode & 0x102951)
        return kLogTypeError;
    if (mode & 0x200002)
        return kLogTypeAssert;
    if (mode & 0x1280)
        return kLogTypeWarning;
    return kLogTypeLog;
}

void LogMessage(const char* message, int32_t errorNumber, const char* file, int32_t line, uint32_t mode, int32_t instanceID,
                uint32_t identifier, uint64_t extra)
{
    LogEntry entry = {message, "", "", errorNumber, file, line, mode, instanceID, identifier, extra};
    DispatchLogEntry(entry);
}

void DispatchLogEntry(const LogEntry& original)
{
    // Printed bare before the stack trace is made: a message logged from inside
    // logging (the out-of-memory report among them) does not allocate.
    if (t_PrintingLogEntry)
    {
        PrintNestedLogEntry(original);
        return;
    }
    // Logging never fails towards its caller: when building the entry's strings
    // fails (memory exhausted), the bare message still reaches the console.
    try
    {
        LogEntry entry = original;
        const LogType type = LogTypeFromMode(entry.mode);
        EngineString strippedStackTrace;
        EngineString stackTrace;
        EngineString file;
        if ((entry.mode & kLogModeNoStackTrace) == 0)
        {
            const int32_t traceMode = StackTraceModeOf(type);
            StackTraceProvider provider = s_StackTraceProvider.load(std::memory_order_acquire);
            if (traceMode == kStackTraceScriptOnly && provider != nullptr)
            {
                file = entry.file != nullptr ? entry.file : "";
                int32_t line = entry.line;
                provider(EngineString(entry.message != nullptr ? entry.message : ""), strippedStackTrace, stackTrace, entry.errorNumber,
                         file, line, entry.mode, entry.instanceID);
                entry.file = file.c_str();
                entry.line = line;
            }
            else if (traceMode == kStackTraceFull)
            {
                strippedStackTrace = kNoStackTraceText;
                stackTrace = kNoStackTraceText;
            }
        }
        entry.strippedStackTrace = strippedStackTrace.c_str();
        entry.stackTrace = stackTrace.c_str();
        PrintLogEntry(entry);
    }
    catch (...)
    {
        if (!t_PrintingLogEntry)
            PrintConsoleTyped(PrinterTypeFromMode(original.mode), "%s\n", original.message != nullptr ? original.message : "");
    }
}

void PrintLogEntry(const LogEntry& entry)
{
    if (t_PrintingLogEntry)
    {
        PrintNestedLogEntry(entry);
        return;
    }
    PrintingScope scope;
    PrintLogEntryUnguarded(entry);
}

void LogMessageOnce(const EngineString& message, uint32_t mode, int32_t instanceID)
{
    if (OnceSet* once = GetOnceSet())
    {
        OrderedMutex::AutoLock lock(once->mutex);
        OnceKey key{LabelledEngineString<MemLabel::Utility>(message.c_str(), message.size()), mode, instanceID};
        if (!once->keys.insert(std::move(key)).second)
            return;
    }
    LogMessage(message.c_str(), 0, "", 0, mode, instanceID, 0, 0);
}

void ForgetMessagesLoggedOnce()
{
    if (OnceSet* once = GetOnceSet())
    {
        OrderedMutex::AutoLock lock(once->mutex);
        once->keys.clear();
    }
}

void SetStackTraceProvider(StackTraceProvider provider)
{
    s_StackTraceProvider.store(provider, std::memory_order_release);
}

void SetStackTraceLogTypeAll(int mode)
{
    for (auto& traceMode : s_StackTraceModes)
        traceMode.store(mode, std::memory_order_relaxed);
}

void SetStackTraceLogType(int logType, int mode)
{
    if (logType >= 0 && logType < kLogTypeCount)
        s_StackTraceModes[logType].store(mode, std::memory_order_relaxed);
}

int GetStackTraceLogType(int logType)
{
    if (logType < 0 || logType >= kLogTypeCount)
        return kStackTraceNone;
    return s_StackTraceModes[logType].load(std::memory_order_relaxed);
}

void SetConsolePrintHook(ConsolePrintHook hook)
{
    s_ConsolePrintHook.store(hook, std::memory_order_release);
}

void PrintConsoleV(LogType logType, const char* format, va_list arguments)
{
    if (format == nullptr)
        return;
    if (ConsolePrintHook hook = s_ConsolePrintHook.load(std::memory_order_acquire))
    {
        va_list hookArguments;
        va_copy(hookArguments, arguments);
        const bool alsoPrint = hook(logType, format, hookArguments);
        va_end(hookArguments);
        if (!alsoPrint)
            return;
    }
    FILE* stream = ConsoleStream();
    if (stream == nullptr)
        return;
    vfprintf(stream, format, arguments);
    fflush(stream);
}

#define KORVA_DEFINE_PRINT_CONSOLE(name, type)                                                                                             \
    void name(const char* format, ...)                                                                                                     \
    {                                                                                                                                      \
        va_list arguments;                                                                                                                 \
        va_start(arguments, format);                                                                                                       \
        PrintConsoleV(type, format, arguments);                                                                                            \
        va_end(arguments);                                                                                                                 \
    }
KORVA_DEFINE_PRINT_CONSOLE(PrintConsole, kLogTypePlain)
KORVA_DEFINE_PRINT_CONSOLE(PrintConsoleError, kLogTypeError)
KORVA_DEFINE_PRINT_CONSOLE(PrintConsoleAssert, kLogTypeAssert)
KORVA_DEFINE_PRINT_CONSOLE(PrintConsoleWarning, kLogTypeWarning)
KORVA_DEFINE_PRINT_CONSOLE(PrintConsoleLog, kLogTypeLog)
#undef KORVA_DEFINE_PRINT_CONSOLE

namespace
{
// Each piece goes out as "%s\n", the form the console hook expects; the default
// maximum fits a stack buffer.
void PrintPiece(const char* piece, size_t length)
{
    char buffer[1024];
    if (length < sizeof(buffer))
    {
        memcpy(buffer, piece, length);
        buffer[length] = '\0';
        PrintConsole("%s\n", buffer);
        return;
    }
    EngineString copy(piece, length);
    PrintConsole("%s\n", copy.c_str());
}
} // namespace

void PrintConsoleLines(const char* text, int maximumLineLength)
{
    if (text == nullptr)
        return;
    // -1 asks for the default; a length below 1 could never advance.
    const size_t maximum = maximumLineLength < 1 ? 1023 : static_cast<size_t>(maximumLineLength);
    auto isBreak = [](char c) { return c == '\r' || c == '\n'; };

    const char* p = text;
    while (isBreak(*p))
        ++p;
    while (*p != '\0')
    {
        const size_t lineLength = strcspn(p, "\r\n");
        size_t pieceLength = lineLength > maximum ? maximum : lineLength;
        // A cut line breaks before its last space inside the piece, so a list of
        // names (the GL extensions) never splits a name; without one it is cut.
        if (pieceLength < lineLength)
        {
            size_t space = pieceLength;
            while (space > 0 && p[space] != ' ')
                --space;
            if (space > 0)
                pieceLength = space;
        }
        PrintPiece(p, pieceLength);
        p += pieceLength;
        if (pieceLength == lineLength)
        {
            while (isBreak(*p))
                ++p;
        }
    }
}
