#pragma once

#include <pthread.h>

// One thread-specific key: each thread sees its own pointer, null until it sets
// one. An optional destructor runs at a thread's exit for a value still set
// (not for the main thread, whose values outlive it at process exit).
class ThreadLocalKey
{
public:
    using Destructor = void (*)(void* value);

    explicit ThreadLocalKey(Destructor destructor = nullptr) { pthread_key_create(&m_Key, destructor); }
    ~ThreadLocalKey() { pthread_key_delete(m_Key); }
    ThreadLocalKey(const ThreadLocalKey&) = delete;
    ThreadLocalKey& operator=(const ThreadLocalKey&) = delete;

    void* GetValue() const { return pthread_getspecific(m_Key); }
    void SetValue(void* value) { pthread_setspecific(m_Key, value); }

private:
    pthread_key_t m_Key;
};
