#pragma once

#include <cstdint>

#include "utils/NonCopyable.h"

namespace tarvic::os
{
class Mutex;
class Event;

// One waitable object behind a virtual interface, for the class library's wait
// handles. Waits are interruptible.
class Handle : utils::NonCopyable
{
public:
    virtual ~Handle() = default;
    virtual bool Wait() = 0;
    virtual bool Wait(uint32_t timeoutMs) = 0;
    virtual void Signal() = 0;
};

class MutexHandle : public Handle
{
public:
    // Takes ownership of the mutex.
    explicit MutexHandle(Mutex* mutex) : m_Mutex(mutex) {}
    ~MutexHandle() override;
    bool Wait() override;
    bool Wait(uint32_t timeoutMs) override;
    void Signal() override;
    Mutex* Get() const { return m_Mutex; }

private:
    Mutex* m_Mutex;
};

class EventHandle : public Handle
{
public:
    // Takes ownership of the event.
    explicit EventHandle(Event* event) : m_Event(event) {}
    ~EventHandle() override;
    bool Wait() override;
    bool Wait(uint32_t timeoutMs) override;
    void Signal() override;
    Event* Get() const { return m_Event; }

private:
    Event* m_Event;
};
} // namespace tarvic::os
