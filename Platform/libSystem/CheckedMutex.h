#pragma once

// Standard mutexes the thread checker forgets as they are made and as they
// end. libstdc++'s statically initialised mutexes make no call it sees when
// they are destroyed, and the engine's allocator hands their memory to other
// objects without a free it sees, so a later mutex at the same address would
// count as the same lock, taken in another order.

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

inline void ForgetMutexAt([[maybe_unused]] void* mutex)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_mutex_destroy(mutex, 0);
#endif
}

// A standard mutex (std::mutex, std::recursive_mutex) for objects on the
// engine's heap; locks and condition variables take it as the standard type.
template <class StandardMutex> class CheckedMutex : public StandardMutex
{
public:
    CheckedMutex() { ForgetMutexAt(static_cast<StandardMutex*>(this)); }
    ~CheckedMutex() { ForgetMutexAt(static_cast<StandardMutex*>(this)); }
    CheckedMutex(const CheckedMutex&) = delete;
    CheckedMutex& operator=(const CheckedMutex&) = delete;
};
