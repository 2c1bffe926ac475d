/*
 * Collects log messages for as long as an object lives: the constructor registers a static
 * callback, which finds the object through a static pointer and appends to it. That pointer allows
 * for one object at a time. Callback and readers share the object's mutex.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Callbacks/GlobalCallbacks.h"

// Records the log entries made while it lives, through the log-message callbacks.
class LogCapture
{
public:
    struct Entry
    {
        std::string message;
        LogType type;
    };

    LogCapture()
    {
        // Set before registering, so that the first message already finds its object; the
        // destructor undoes both in reverse order.
        s_Current = this;
        GetGlobalCallbacks().logMessage.Register(&LogCapture::Record);
    }
    ~LogCapture()
    {
        GetGlobalCallbacks().logMessage.Unregister(&LogCapture::Record);
        s_Current = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Entries whose message contains the text.
    int Count(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        int n = 0;
        for (const Entry& e : m_Entries)
            n += e.message.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    // Both the whole message and the type have to match.
    int CountExact(const std::string& text, LogType type) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        int n = 0;
        for (const Entry& e : m_Entries)
            n += e.message == text && e.type == type ? 1 : 0;
        return n;
    }
    std::vector<Entry> Entries() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // A copy, so the caller can walk it while logging goes on.
        return m_Entries;
    }

private:
    static void Record(const char* message, const char*, LogType type, bool)
    {
        // Messages that arrive while no object is set are dropped.
        if (LogCapture* self = s_Current)
        {
            std::lock_guard<std::mutex> lock(self->m_Mutex);
            self->m_Entries.push_back(Entry{message, type});
        }
    }

    static inline LogCapture* s_Current = nullptr;
    mutable std::mutex m_Mutex;
    std::vector<Entry> m_Entries;
};
