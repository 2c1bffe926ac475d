#pragma once

// Runs a program the way a build or a person does and keeps what it printed.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

struct ProcessResult
{
    // The exit status, or 128 + the signal that ended the program; -1 when it
    // could not be started.
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string ReadWholeFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// A started program: its process, and where its output goes.
struct StartedProcess
{
    pid_t pid = -1;
    std::string scratch;
};

// The processors the calling thread may run on (the set StartProcess narrows).
inline int AvailableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 0;
}

// The first argument is the program's path. Standard output and error go to
// scratch + ".out" and ".err". variables ("NAME=VALUE") replace or join this
// process's environment for the program only, so runs can start side by side.
// With processors above 0 the program runs on the first that many processors
// of the calling thread's set (a child inherits the set of the thread that
// starts it, which gets its own back afterwards).
inline StartedProcess StartProcess(const std::vector<std::string>& arguments, const std::string& scratch,
                                   const std::vector<std::string>& variables = {}, int processors = 0)
{
    cpu_set_t whole;
    CPU_ZERO(&whole);
    if (processors > 0)
    {
        if (sched_getaffinity(0, sizeof(whole), &whole) != 0)
            return StartedProcess{-1, scratch};
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < processors; ++cpu)
            if (CPU_ISSET(cpu, &whole))
            {
                CPU_SET(cpu, &narrowed);
                ++taken;
            }
        if (sched_setaffinity(0, sizeof(narrowed), &narrowed) != 0)
            return StartedProcess{-1, scratch};
    }
    const std::string outPath = scratch + ".out";
    const std::string errPath = scratch + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = variables;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string& variable : variables)
            replaced = replaced || variable.compare(0, name.size(), name) == 0;
        if (!replaced)
            environment.push_back(text);
    }
    std::vector<char*> envp;
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    StartedProcess started;
    started.scratch = scratch;
    if (posix_spawn(&started.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        started.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (processors > 0)
        sched_setaffinity(0, sizeof(whole), &whole);
    return started;
}

// Waits for the program to end and reads back what it printed.
inline ProcessResult WaitForProcess(const StartedProcess& started)
{
    ProcessResult result;
    if (started.pid > 0)
    {
        int status = 0;
        waitpid(started.pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    result.out = ReadWholeFileText(started.scratch + ".out");
    result.err = ReadWholeFileText(started.scratch + ".err");
    return result;
}

// WaitForProcess for at most the seconds: a program still running then is
// killed (exit code 128 + SIGKILL), so a hung run fails its test, not the suite.
inline ProcessResult WaitForProcessWithin(const StartedProcess& started, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    ProcessResult result;
    if (started.pid > 0)
    {
        int status = 0;
        pid_t ended = 0;
        while ((ended = waitpid(started.pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (ended == 0)
        {
            kill(started.pid, SIGKILL);
            waitpid(started.pid, &status, 0);
        }
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    result.out = ReadWholeFileText(started.scratch + ".out");
    result.err = ReadWholeFileText(started.scratch + ".err");
    return result;
}

// The first line of the running program's standard output that starts with
// the prefix, once it is there; empty when the program ends or the seconds
// pass first.
inline std::string WaitForOutputLine(const StartedProcess& started, const std::string& prefix, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;)
    {
        // Whether it ended (left to WaitForProcess to reap) before this read.
        siginfo_t info{};
        const bool over = std::chrono::steady_clock::now() >= deadline || started.pid <= 0 ||
                          waitid(P_PID, static_cast<id_t>(started.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
        const std::string out = ReadWholeFileText(started.scratch + ".out");
        for (size_t start = 0, end = 0; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        {
            if (out.compare(start, prefix.size(), prefix) == 0)
                return out.substr(start, end - start);
        }
        if (over)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

inline ProcessResult RunProcess(const std::vector<std::string>& arguments, const std::string& scratch)
{
    return WaitForProcess(StartProcess(arguments, scratch));
}

// RunProcess with the application's documents and preferences folders, which
// the players take from KORVA_DOCUMENTS_PATH and KORVA_PREFERENCES_PATH.
inline ProcessResult RunProcessWithAppFolders(const std::vector<std::string>& arguments, const std::string& scratch,
                                              const std::string& documents, const std::string& preferences)
{
    return WaitForProcess(StartProcess(arguments, scratch, {"KORVA_DOCUMENTS_PATH=" + documents, "KORVA_PREFERENCES_PATH=" + preferences}));
}
