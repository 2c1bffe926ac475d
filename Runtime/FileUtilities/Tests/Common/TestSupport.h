#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Logging/LogType.h"

// A fresh folder under /tmp, removed with everything inside it at the end.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// Plain POSIX helpers, independent of the code under test.
void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);
bool PosixIsDirectory(const std::string& path);
// size bytes of a pattern that differs per seed and per position.
std::string PatternBytes(size_t size, unsigned seed);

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
