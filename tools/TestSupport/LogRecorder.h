/*
 * Routes the log callback, a static function without an object argument, to the living recorder
 * through a static pointer. Entries are appended under the recorder's mutex, and the queries work
 * on a copy taken under the same mutex.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Callbacks/GlobalCallbacks.h"

// Test fixture: records the log entries made while it lives, through the
// log-message callbacks. One recorder at a time.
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
        // Set before registering, so the first message already finds its recorder; the destructor
        // goes the other way round.
        s_Current = this;
        GetGlobalCallbacks().logMessage.Register(&LogRecorder::Record);
    }
    ~LogRecorder()
    {
        GetGlobalCallbacks().logMessage.Unregister(&LogRecorder::Record);
        s_Current = nullptr;
    }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    // Returns a copy, so callers can loop over it while other threads go on logging.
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
    // Entries whose message contains the text.
    int Count(const std::string& text) const
    {
        return CountIf([&](const Entry& e) { return e.message.find(text) != std::string::npos; });
    }
    // Entries of the type whose message contains the text.
    int CountContaining(const std::string& text, LogType type) const
    {
        return CountIf([&](const Entry& e) { return e.type == type && e.message.find(text) != std::string::npos; });
    }
    // Entries of the type whose message is exactly the text.
    int Count(const std::string& message, LogType type) const
    {
        return CountIf([&](const Entry& e) { return e.type == type && e.message == message; });
    }
    // Same as the two-argument Count, which compares the whole message, while the one-argument
    // Count searches within it.
    int CountExact(const std::string& message, LogType type) const { return Count(message, type); }
    size_t Size() const { return Entries().size(); }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Entries.clear();
    }

private:
    template <class Predicate> int CountIf(Predicate predicate) const
    {
        // Runs the predicate on the copy from Entries() with the mutex released. Locking here as
        // well would deadlock, as std::mutex is not recursive.
        int n = 0;
        for (const Entry& entry : Entries())
            n += predicate(entry) ? 1 : 0;
        return n;
    }

    static void Record(const char* message, const char*, LogType type, bool)
    {
        if (LogRecorder* self = s_Current)
        {
            std::lock_guard<std::mutex> lock(self->m_Mutex);
            self->m_Entries.push_back(Entry{message, type});
        }
    }

    static inline LogRecorder* s_Current = nullptr;
    // Mutable so that the const queries can lock it.
    mutable std::mutex m_Mutex;
    std::vector<Entry> m_Entries;
};
