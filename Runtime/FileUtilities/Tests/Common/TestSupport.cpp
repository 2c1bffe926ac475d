#include "Runtime/FileUtilities/Tests/Common/TestSupport.h"

#include <cstdarg>
#include <cstdio>
#include <ftw.h>
#include <stdexcept>
#include <sys/stat.h>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Logging/LogAssert.h"

TempFolder::TempFolder()
{
    char pattern[] = "/tmp/korva-bytepath-XXXXXX";
    char* made = mkdtemp(pattern);
    if (made == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_Path = made;
}

TempFolder::~TempFolder()
{
    nftw(m_Path.c_str(), [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16, FTW_DEPTH | FTW_PHYS);
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path);
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

std::string ReadFileBytes(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return "<missing>";
    std::string bytes;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.append(buffer, count);
    fclose(file);
    return bytes;
}

bool PosixIsDirectory(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::string PatternBytes(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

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
    va_list copy;
    va_copy(copy, arguments);
    vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    std::lock_guard<std::mutex> lock(s_CaptureMutex);
    s_Console.push_back(buffer);
    return false;
}
}

LogCapture::LogCapture()
{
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
