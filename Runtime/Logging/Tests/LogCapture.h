/*
 * Records what the logging system emits while an instance is alive, so that a test can examine it
 * afterwards. The constructor installs two static functions, one for console texts and one for log
 * entries; both append to static lists under one mutex, because log calls may arrive on several
 * threads at once. Those lists belong to the process and not to the instance, so captures must not
 * overlap. The accessors return copies, which stay valid while logging goes on.
 */
#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"

// Captures console texts through the console hook (nothing reaches standard output)
// and log entries through the log-message callbacks, and restores the process-wide
// logging state afterwards.
class LogCapture
{
public:
    struct ConsoleText
    {
        LogType type;
        std::string text;
    };
    struct Entry
    {
        std::string message;
        std::string strippedStackTrace;
        LogType type;
        bool mainThread;
    };

    explicit LogCapture(bool passThrough = false)
    {
        s_PassThrough = passThrough;
        for (int type = 0; type < kLogTypeCount; ++type)
            m_SavedModes[type] = GetStackTraceLogType(type);
        // Emptied before the hook and the callback go in, so that nothing recorded under an
        // earlier instance is counted.
        Clear();
        SetConsolePrintHook(&Hook);
        GetGlobalCallbacks().logMessage.Register(&OnLog);
    }

    ~LogCapture()
    {
        GetGlobalCallbacks().logMessage.Unregister(&OnLog);
        SetConsolePrintHook(nullptr);
        // The constructor installs no provider; this drops one that a test set during the capture.
        SetStackTraceProvider(nullptr);
        for (int type = 0; type < kLogTypeCount; ++type)
            SetStackTraceLogType(type, m_SavedModes[type]);
    }

    static void Clear()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Console.clear();
        s_Entries.clear();
    }

    static std::vector<ConsoleText> Console()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        return s_Console;
    }
    static std::vector<Entry> Entries()
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        return s_Entries;
    }
    static std::string AllText()
    {
        std::string all;
        for (const ConsoleText& c : Console())
            all += c.text;
        return all;
    }

private:
    static bool Hook(LogType type, const char* format, va_list arguments)
    {
        // A longer text is cut to 16383 characters plus the terminator. Formatting happens before
        // the lock is taken, so other threads wait only for the append.
        char buffer[16384];
        vsnprintf(buffer, sizeof(buffer), format, arguments);
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Console.push_back({type, buffer});
        return s_PassThrough;
    }

    static void OnLog(const char* message, const char* strippedStackTrace, LogType type, bool mainThread)
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        // The entry holds its own strings, so it outlives the pointers passed to the callback.
        s_Entries.push_back({message, strippedStackTrace, type, mainThread});
    }

    int m_SavedModes[kLogTypeCount];
    static inline std::mutex s_Mutex;
    static inline std::vector<ConsoleText> s_Console;
    static inline std::vector<Entry> s_Entries;
    static inline bool s_PassThrough = false;
};
