#pragma once

#include <atomic>

// Where one provider interface's installed implementation sits, or its null
// default when none is installed. Atomic so that the interfaces the loading
// thread reads can share it; a slot of a main-thread interface is still only
// set and read on the main thread (its accessors assert that).
template <class Interface> class ServiceSlot
{
public:
    explicit ServiceSlot(Interface& defaults) : m_Default(defaults), m_Installed(&defaults) {}

    Interface& Get() const { return *m_Installed.load(std::memory_order_acquire); }
    // Null restores the default.
    void Set(Interface* installed) { m_Installed.store(installed != nullptr ? installed : &m_Default, std::memory_order_release); }
    bool IsDefault() const { return m_Installed.load(std::memory_order_acquire) == &m_Default; }

private:
    Interface& m_Default;
    std::atomic<Interface*> m_Installed;
};
