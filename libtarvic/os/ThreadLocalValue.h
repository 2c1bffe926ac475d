#pragma once

#include "os/ErrorCodes.h"
#include "utils/NonCopyable.h"

class ThreadLocalKey;

namespace tarvic::os
{
// One thread-specific slot (no destructor), over the engine's thread-local key.
class ThreadLocalValue : utils::NonCopyable
{
public:
    ThreadLocalValue();
    ~ThreadLocalValue();

    // 0, or 31 when the thread library refuses.
    ErrorCode SetValue(void* value);
    ErrorCode GetValue(void** value) const;

private:
    ThreadLocalKey* m_Key;
};
} // namespace tarvic::os
