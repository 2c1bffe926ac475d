#pragma once

#include <cstdint>

namespace CallbackArrayDetail
{
// Logs that an array is full; kept out of line so this header needs no logging.
void ReportRegistrationFailed();
} // namespace CallbackArrayDetail

// A fixed-capacity hook point: up to kMaxCallback functions called in position
// order. An entry either takes the user data it was registered with (the flag is
// set) or is called with the arguments alone. One array type exists per signature;
// all share this layout.
//
// Registration, removal and invocation belong to one thread at a time (the main
// thread, except the arrays that the loading thread or a logging thread fires,
// whose entries are registered before those threads start).
template <class... Args> class CallbackArray
{
public:
    static constexpr uint32_t kMaxCallback = 64;

    using Function = void (*)(Args...);
    using FunctionWithUserData = void (*)(void* userData, Args...);

    constexpr CallbackArray() = default;

    // Stores the plain function with the user data when it is set (it is then
    // called without the user data); otherwise the function that takes it. Logs
    // and stores nothing when the array is full.
    bool Register(Function function, FunctionWithUserData functionWithUserData = nullptr, void* userData = nullptr)
    {
        if (function == nullptr && functionWithUserData == nullptr)
            return false;
        if (m_Count >= kMaxCallback)
        {
            CallbackArrayDetail::ReportRegistrationFailed();
            return false;
        }
        Entry& entry = m_Entries[m_Count++];
        entry.userData = userData;
        entry.hasUserData = function == nullptr;
        if (entry.hasUserData)
            entry.withUserData = functionWithUserData;
        else
            entry.plain = function;
        return true;
    }

    // Removes the first plain entry with this function.
    void Unregister(Function function)
    {
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            if (!m_Entries[i].hasUserData && m_Entries[i].plain == function)
            {
                RemoveAt(i);
                return;
            }
        }
    }

    // Removes the first entry with this function and this user data.
    void Unregister(FunctionWithUserData function, void* userData)
    {
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            if (m_Entries[i].hasUserData && m_Entries[i].withUserData == function && m_Entries[i].userData == userData)
            {
                RemoveAt(i);
                return;
            }
        }
    }

    // Calls the entries in position order. The count is read again before every
    // call: an entry registered meanwhile runs in the same pass, and an entry that
    // moves into the current place because the callback removed one does not.
    void Invoke(Args... arguments)
    {
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            const Entry entry = m_Entries[i];
            if (entry.hasUserData)
                entry.withUserData(entry.userData, arguments...);
            else
                entry.plain(arguments...);
        }
    }

    uint32_t GetCount() const { return m_Count; }
    bool IsEmpty() const { return m_Count == 0; }

private:
    struct Entry
    {
        union
        {
            Function plain;
            FunctionWithUserData withUserData = nullptr;
        };
        void* userData = nullptr;
        bool hasUserData = false;
    };

    void RemoveAt(uint32_t index)
    {
        for (uint32_t i = index + 1; i < m_Count; ++i)
            m_Entries[i - 1] = m_Entries[i];
        --m_Count;
        m_Entries[m_Count] = Entry();
    }

    Entry m_Entries[kMaxCallback] = {};
    uint32_t m_Count = 0;
};

// The arrays whose entries all carry user data use the same type; their removal is
// the overload that takes the user data.
template <class... Args> using CallbackArrayWithUserData = CallbackArray<Args...>;
