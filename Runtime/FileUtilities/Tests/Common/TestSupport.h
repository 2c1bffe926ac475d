#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Files/Tests/Common/PosixTestFiles.h"
#include "Runtime/Logging/LogType.h"

// The process-wide file system for the test's lifetime, with an empty current
// directory at both ends.
class FileSystemScope
{
public:
    FileSystemScope();
    ~FileSystemScope();
};

// Collects log entries and console texts (keeping both off standard output) while
// it lives. Entries may arrive from any thread.
class LogCapture
{
public:
    struct Entry
    {
        std::string message;
        LogType type;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Entry> Entries() const;
    std::vector<std::string> Console() const;
    // How many entries contain the text.
    int Count(const std::string& text) const;
    void Clear();
};
