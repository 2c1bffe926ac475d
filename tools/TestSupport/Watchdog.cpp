/*
 * Aborts a process that stops reporting progress, after printing its threads' stacks. A background
 * thread polls the progress counter and restarts its clock whenever the value changes. To print,
 * it signals the other threads one by one, and each writes its own stack from the signal handler
 * and then raises a shared counter that the sender waits on.
 */
#include "tools/TestSupport/Watchdog.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <execinfo.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// Not one the collector suspends threads with (SIGPWR, SIGXCPU) nor one the
// sanitizers use.
const int kStackSignal = SIGRTMIN + 6;

std::atomic<int> s_StacksWritten{0};

// Uses write directly because this also runs inside a signal handler, where stdio's locks and
// buffers could be held by the interrupted code.
void WriteText(const char* text)
{
    ssize_t written = write(STDERR_FILENO, text, strlen(text));
    (void)written;
}

void WriteOwnStack(int)
{
    void* frames[64];
    const int count = backtrace(frames, 64);
    char header[64];
    snprintf(header, sizeof(header), "--- thread %ld ---\n", static_cast<long>(syscall(SYS_gettid)));
    WriteText(header);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    // Raised last, so the sender moves on only once the whole stack is out.
    s_StacksWritten.fetch_add(1);
}
} // namespace

TestWatchdog::TestWatchdog(int secondsWithoutProgress) : m_Seconds(secondsWithoutProgress)
{
    m_Thread = std::thread([this] { Watch(); });
}

TestWatchdog::~TestWatchdog()
{
    {
        // The flag is set under the mutex so that the wake-up cannot fall between Watch's test and
        // its wait. The lock is released before the join, because Watch must take it again to
        // leave.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Stop.notify_all();
    m_Thread.join();
}

void TestWatchdog::Watch()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    uint64_t seen = m_Progress.load(std::memory_order_relaxed);
    auto lastProgress = std::chrono::steady_clock::now();
    while (!m_Stopping)
    {
        // Wakes at least about every 250 ms, so a limit of 10 seconds fires shortly after 10
        // seconds. An early wake-up only causes one more check.
        m_Stop.wait_for(lock, std::chrono::milliseconds(250));
        const uint64_t now = m_Progress.load(std::memory_order_relaxed);
        if (now != seen)
        {
            seen = now;
            lastProgress = std::chrono::steady_clock::now();
        }
        else if (!m_Stopping && std::chrono::steady_clock::now() - lastProgress > std::chrono::seconds(m_Seconds))
        {
            char text[128];
            snprintf(text, sizeof(text), "Watchdog: no progress for %d seconds; the stacks of every thread follow.\n", m_Seconds);
            WriteText(text);
            PrintAllThreadStacks();
            abort();
        }
    }
}

void TestWatchdog::PrintAllThreadStacks()
{
    struct sigaction action
    {
    };
    action.sa_handler = &WriteOwnStack;
    sigemptyset(&action.sa_mask);
    // Lets restartable system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(kStackSignal, &action, nullptr);
    // Called directly, so the first backtrace here, which may load libgcc, happens outside a
    // signal handler.
    WriteOwnStack(0);
    const long self = syscall(SYS_gettid);
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return;
    while (dirent* entry = readdir(tasks))
    {
        const long tid = strtol(entry->d_name, nullptr, 10);
        // The entries "." and ".." parse as 0 and are skipped, as is this thread, already printed.
        if (tid <= 0 || tid == self)
            continue;
        // Read before the signal goes out; otherwise a quick answer would be missed and the full
        // wait spent.
        const int before = s_StacksWritten.load();
        if (syscall(SYS_tgkill, getpid(), tid, kStackSignal) != 0)
            continue;
        // One stack at a time, so that they do not interleave; a thread that
        // cannot answer (blocked signals) is given up after a second.
        for (int i = 0; i < 100 && s_StacksWritten.load() == before; ++i)
            usleep(10000);
    }
    closedir(tasks);
}
