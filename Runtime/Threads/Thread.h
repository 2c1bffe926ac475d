#pragma once

#include <pthread.h>

// The engine's thread object. Every engine thread runs inside its entry wrapper.
class Thread
{
public:
    using ThreadID = pthread_t;

    // The calling thread's handle.
    static ThreadID GetCurrentThreadID();
    // Records the caller as the main thread (the main thread's start-up).
    static void InitMainThreadID();
    static ThreadID GetMainThreadID();
    static bool CurrentThreadIsMainThread();
    static bool EqualsCurrentThreadID(ThreadID id);

    static void Sleep(double seconds);
};
