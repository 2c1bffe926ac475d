/*
 * Registers a static function for log messages while an instance lives and reaches that instance
 * through a static pointer. Use one at a time: the constructor overwrites the pointer and the
 * destructor clears it, so an outer capture would record nothing more after an inner one is gone.
 */
#pragma once

#include <string>
#include <vector>

#include "Runtime/Callbacks/GlobalCallbacks.h"

// Records the texts of the log entries made while it lives, in order.
class TransformLogCapture
{
public:
    TransformLogCapture()
    {
        s_Current = this;
        GetGlobalCallbacks().logMessage.Register(&TransformLogCapture::Record);
    }
    ~TransformLogCapture()
    {
        GetGlobalCallbacks().logMessage.Unregister(&TransformLogCapture::Record);
        s_Current = nullptr;
    }
    TransformLogCapture(const TransformLogCapture&) = delete;
    TransformLogCapture& operator=(const TransformLogCapture&) = delete;

    const std::vector<std::string>& Messages() const { return m_Messages; }
    const std::vector<LogType>& Types() const { return m_Types; }
    void Clear()
    {
        m_Messages.clear();
        m_Types.clear();
    }

private:
    static void Record(const char* message, const char*, LogType type, bool)
    {
        if (s_Current != nullptr)
        {
            // The text is copied, and both lists grow together, so entry i of one belongs to entry
            // i of the other.
            s_Current->m_Messages.emplace_back(message);
            s_Current->m_Types.push_back(type);
        }
    }

    std::vector<std::string> m_Messages;
    std::vector<LogType> m_Types;
    static inline TransformLogCapture* s_Current = nullptr;
};
