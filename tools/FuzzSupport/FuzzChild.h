#pragma once

// An entry whose input must run in a process of its own (the engine or the
// runtime starts once per process) runs it in a forked child. The child's
// coverage counters would die with it, and libFuzzer would see only the
// parent's few edges: the child copies them into shared memory at each of its
// ends, and the parent takes them back before the entry returns, so that
// libFuzzer reads the child's run as the input's. Outside the fuzz preset
// there are no counters and only the fork remains.

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The section of the inline 8-bit counters of -fsanitize-coverage, bounded by
// the linker; absent without the instrumentation.
extern "C" uint8_t __start___sancov_cntrs[] __attribute__((weak));
extern "C" uint8_t __stop___sancov_cntrs[] __attribute__((weak));
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace FuzzChild
{
// A child's status for a sanitizer's report, apart from the start's own exit codes.
constexpr int kFaulted = 77;

inline uint8_t*& SharedCounters()
{
    static uint8_t* s_Shared = nullptr;
    return s_Shared;
}

inline size_t CounterBytes()
{
    const uint8_t* begin = __start___sancov_cntrs;
    const uint8_t* end = __stop___sancov_cntrs;
    return begin != nullptr && end > begin ? static_cast<size_t>(end - begin) : 0;
}

inline void SaveCounters()
{
    if (SharedCounters() != nullptr)
        memcpy(SharedCounters(), __start___sancov_cntrs, CounterBytes());
}

// Ends the child with its counters saved and without the exit handlers it
// shares with the fuzzer run.
[[noreturn]] inline void End(int status)
{
    SaveCounters();
    std::fflush(nullptr);
    _exit(status);
}

inline void Died()
{
    End(kFaulted);
}

// Registered last in the child, so run first: a child that calls exit (a
// fatal line) ends with status 1.
inline void CalledExit()
{
    End(1);
}

// Runs body (returning the child's exit status) in a child and answers its
// wait status.
template <class Body> int Run(Body&& body)
{
    const size_t bytes = CounterBytes();
    if (SharedCounters() == nullptr && bytes != 0)
    {
        void* shared = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared != MAP_FAILED)
            SharedCounters() = static_cast<uint8_t*>(shared);
    }
    // A child that ends unsaved (killed) hands back what the parent had.
    SaveCounters();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        std::abort();
    if (child == 0)
    {
        if (__sanitizer_set_death_callback != nullptr)
            __sanitizer_set_death_callback(&Died);
        std::atexit(&CalledExit);
        End(body());
    }
    // libFuzzer's timer signal interrupts the wait.
    int status = 0;
    pid_t waited;
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR)
    {
    }
    if (waited != child)
        std::abort();
    if (SharedCounters() != nullptr)
        memcpy(__start___sancov_cntrs, SharedCounters(), bytes);
    return status;
}

// True for a child that a signal or a sanitizer's report ended.
inline bool Faulted(int status)
{
    return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == kFaulted);
}
} // namespace FuzzChild
