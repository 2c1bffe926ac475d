/*
 * Sets up the process-wide file system for a test and records what is logged or printed meanwhile.
 * The two hooks append to file-level vectors under one mutex, and LogCapture's methods read or
 * clear those same vectors, so all captures share one recording and constructing another empties
 * it.
 */
#include "Runtime/FileUtilities/Tests/Common/TestSupport.h"

#include <cstdarg>
#include <cstdio>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Logging/LogAssert.h"

FileSystemScope::FileSystemScope()
{
    CreateFileSystem();
    GetFileSystem()->SetCurrentDirectory("");
}

FileSystemScope::~FileSystemScope()
{
    GetFileSystem()->SetCurrentDirectory("");
    DestroyFileSystem();
}

namespace
{
std::mutex s_CaptureMutex;
std::vector<LogCapture::Entry> s_Entries;
std::vector<std::string> s_Console;

void OnLog(const char* message, const char*, LogType type, bool)
{
    std::lock_guard<std::mutex> lock(s_CaptureMutex);
    s_Entries.push_back({message, type});
}

bool OnConsole(LogType, const char* format, va_list arguments)
{
    char buffer[4096];
    // Formatting consumes an argument list, so a copy is used and the caller's stays usable.
    va_list copy;
    va_copy(copy, arguments);
    // Longer texts are cut to 4095 characters and the NUL.
    vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    std::lock_guard<std::mutex> lock(s_CaptureMutex);
    s_Console.push_back(buffer);
    return false;
}
}

LogCapture::LogCapture()
{
    // Cleared before the hooks go in, so nothing recorded under an earlier capture remains.
    Clear();
    GetGlobalCallbacks().logMessage.Register(&OnLog);
    SetConsolePrintHook(&OnConsole);
}

LogCapture::~LogCapture()
{
    SetConsolePrintHook(nullptr);
    GetGlobalCallbacks().logMessage.Unregister(&OnLog);
}

std::vector<LogCapture::Entry> LogCapture::Entries() const
{
    // The copy is made under the lock, so callers can iterate over it while other threads still
    // log.
    std::lock_guard<std::mutex> lock(s_CaptureMutex);
    return s_Entries;
}

std::vector<std::string> LogCapture::Console() const
{
    std::lock_guard<std::mutex> lock(s_CaptureMutex);
    return s_Console;
}

int LogCapture::Count(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(s_CaptureMutex);
    int count = 0;
    for (const Entry& entry : s_Entries)
        count += entry.message.find(text) != std::string::npos ? 1 : 0;
    return count;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(s_CaptureMutex);
    s_Entries.clear();
    s_Console.clear();
}
