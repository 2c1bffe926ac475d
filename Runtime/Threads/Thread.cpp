#include "Runtime/Threads/Thread.h"

#include <ctime>

namespace
{
// Until the start-up records one, the thread that ran the static initialisers
// counts as the main thread.
pthread_t s_MainThreadID = pthread_self();
}

Thread::ThreadID Thread::GetCurrentThreadID() { return pthread_self(); }
void Thread::InitMainThreadID() { s_MainThreadID = pthread_self(); }
Thread::ThreadID Thread::GetMainThreadID() { return s_MainThreadID; }
bool Thread::CurrentThreadIsMainThread() { return pthread_equal(pthread_self(), s_MainThreadID) != 0; }
bool Thread::EqualsCurrentThreadID(ThreadID id) { return pthread_equal(pthread_self(), id) != 0; }

void Thread::Sleep(double seconds)
{
    if (seconds <= 0)
        return;
    timespec ts;
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1e9);
    while (nanosleep(&ts, &ts) != 0) {}
}
