#pragma once

// Runs a program the way a build or a person does and keeps what it printed.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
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

// The first argument is the program's path. Standard output and error go to
// scratch + ".out" and ".err", and are read back when it has ended.
inline ProcessResult RunProcess(const std::vector<std::string>& arguments, const std::string& scratch)
{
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
    ProcessResult result;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = ReadWholeFileText(outPath);
    result.err = ReadWholeFileText(errPath);
    return result;
}

// RunProcess with the application's documents and preferences folders, which
// the players take from KORVA_DOCUMENTS_PATH and KORVA_PREFERENCES_PATH.
inline ProcessResult RunProcessWithAppFolders(const std::vector<std::string>& arguments, const std::string& scratch,
                                              const std::string& documents, const std::string& preferences)
{
    setenv("KORVA_DOCUMENTS_PATH", documents.c_str(), 1);
    setenv("KORVA_PREFERENCES_PATH", preferences.c_str(), 1);
    ProcessResult result = RunProcess(arguments, scratch);
    unsetenv("KORVA_DOCUMENTS_PATH");
    unsetenv("KORVA_PREFERENCES_PATH");
    return result;
}
