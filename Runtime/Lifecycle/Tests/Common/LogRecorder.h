/*
 * Collects log entries in a list that a test can query afterwards. The constructor publishes the
 * instance through a static pointer and registers a static callback, which appends each message
 * and its type to that instance under the mutex. The queries go through Entries(), which copies
 * the list under the lock, so comparing and counting run without holding it. As there is a single
 * static pointer, only one recorder may live at a time.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Callbacks/GlobalCallbacks.h"

// Records the log entries made while it lives, through the log-message callbacks.
class LogRecorder
{
public:
    struct Entry
    {
        std::string message;
        LogType type;
    };

    LogRecorder()
    {
        s_Current = this;
        GetGlobalCallbacks().logMessage.Register(&LogRecorder::Record);
    }
    ~LogRecorder()
    {
        // Unregister before clearing the pointer, the reverse of construction, so the callback is
        // never registered before its target is set.
        GetGlobalCallbacks().logMessage.Unregister(&LogRecorder::Record);
        s_Current = nullptr;
    }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<Entry> Entries() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Entries;
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const Entry& entry : Entries())
            out.push_back(entry.message);
        return out;
    }
    int Count(const std::string& message, LogType type) const
    {
        int n = 0;
        for (const Entry& entry : Entries())
            n += entry.message == message && entry.type == type ? 1 : 0;
        return n;
    }
    size_t Size() const { return Entries().size(); }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Entries.clear();
    }

private:
    static void Record(const char* message, const char*, LogType type, bool)
    {
        if (LogRecorder* self = s_Current)
        {
            std::lock_guard<std::mutex> lock(self->m_Mutex);
            self->m_Entries.push_back(Entry{message, type});
        }
    }

    static inline LogRecorder* s_Current = nullptr;
    mutable std::mutex m_Mutex;
    std::vector<Entry> m_Entries;
};
