/*
 * Wraps the engine's thread-local key as a value with error codes, and keeps each thread's last
 * error code in one such value. The ThreadLocalValue owns its key and deletes it.
 */
#include "os/ThreadLocalValue.h"

#include <cstdint>

#include "Runtime/Threads/ThreadLocalKey.h"

namespace tarvic::os
{
ThreadLocalValue::ThreadLocalValue() : m_Key(new ThreadLocalKey())
{
}

ThreadLocalValue::~ThreadLocalValue()
{
    delete m_Key;
}

ErrorCode ThreadLocalValue::SetValue(void* value)
{
    // The engine's key does not report a refusal; a value that did not stick is one.
    m_Key->SetValue(value);
    return m_Key->GetValue() == value ? kErrorCodeSuccess : kErrorCodeGenFailure;
}

ErrorCode ThreadLocalValue::GetValue(void** value) const
{
    *value = m_Key->GetValue();
    return kErrorCodeSuccess;
}

namespace
{
ThreadLocalValue& LastErrorSlot()
{
    static ThreadLocalValue* const s_Slot = new ThreadLocalValue();
    return *s_Slot;
}
[[maybe_unused]] ThreadLocalValue& s_LastErrorSlotAtStart = LastErrorSlot();
} // namespace

void SetLastError(int32_t code)
{
    // The code itself is stored in the pointer, with no allocation. Widening through intptr_t
    // keeps the sign: -1 becomes a pointer with all bits set, and GetLastError narrows it back to
    // -1.
    LastErrorSlot().SetValue(reinterpret_cast<void*>(static_cast<intptr_t>(code)));
}

int32_t GetLastError()
{
    void* value = nullptr;
    LastErrorSlot().GetValue(&value);
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(value));
}
} // namespace tarvic::os
