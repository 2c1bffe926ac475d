#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// Fails a hung test fast and says where it hangs: when Progress has not been
// called for the given time, every thread of the process writes its stack to
// standard error (a signal sent to each thread in /proc/self/task, answered
// through backtrace_symbols_fd) and the process aborts, well before ctest's
// timeout would end it without a word.
class TestWatchdog
{
public:
    explicit TestWatchdog(int secondsWithoutProgress);
    ~TestWatchdog();
    TestWatchdog(const TestWatchdog&) = delete;
    TestWatchdog& operator=(const TestWatchdog&) = delete;

    void Progress() { m_Progress.fetch_add(1, std::memory_order_relaxed); }

    // Writes every thread's stack to standard error; also for a test's own use.
    static void PrintAllThreadStacks();

private:
    void Watch();

    const int m_Seconds;
    std::atomic<uint64_t> m_Progress{0};
    std::mutex m_Mutex;
    std::condition_variable m_Stop;
    bool m_Stopping = false;
    std::thread m_Thread;
};
