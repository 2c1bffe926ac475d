#pragma once

#include <string>
#include <vector>

#include "Runtime/Logging/LogType.h"

// Captures console texts through the console hook (kept off standard output
// unless passed through) and log entries through the log-message callbacks, from
// any thread, while it lives; restores the process-wide logging state afterwards.
// One capture at a time.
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

    explicit LogCapture(bool passThrough = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static void Clear();

    static std::vector<ConsoleText> Console();
    // The console texts alone, in order.
    static std::vector<std::string> ConsoleLines();
    // Every console text joined.
    static std::string AllText();

    static std::vector<Entry> Entries();
    // The entries' messages alone, in order.
    static std::vector<std::string> Messages();
    // How many entries contain the text.
    static int Count(const std::string& text);

private:
    int m_SavedModes[kLogTypeCount];
};
