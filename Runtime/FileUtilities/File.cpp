/*
 * Opens, reads, writes and closes one file through a heap-allocated entry and accessor pair, and
 * tracks a position from the byte counts the accessor reports. Open creates the pair and every
 * failure path releases it, so the two pointers alone tell whether the file is open. Reads and
 * writes on a closed file return zero or false without touching the position. The wait between
 * open attempts goes through a replaceable function shared by all files.
 */
#include "Runtime/FileUtilities/File.h"

#include <atomic>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/FileUtilities/Internal/FileRetry.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"

namespace
{
constexpr int kOpenAttempts = 5;
constexpr double kOpenRetryInterval = 0.2;

std::atomic<FileUtilitiesInternal::RetrySleepFunction> s_RetrySleep{nullptr};

void RetrySleep(double seconds)
{
    // Loaded once, so the null test and the call see the same function even if another thread
    // replaces it in between.
    FileUtilitiesInternal::RetrySleepFunction function = s_RetrySleep.load();
    if (function != nullptr)
        function(seconds);
    else
        Thread::Sleep(seconds);
}
} // namespace

void FileUtilitiesInternal::SetRetrySleepFunction(RetrySleepFunction function)
{
    s_RetrySleep.store(function);
}

File::File() : m_Entry(nullptr), m_Accessor(nullptr), m_Position(0)
{
}

File::~File()
{
    Close();
}

bool File::Open(const FileEntry& entry, uint32_t mode, uint32_t flags)
{
    Release();
    m_Position = 0;
    m_Entry = KORVA_NEW(FileEntry, MemLabel::Resource, entry);
    m_Accessor = KORVA_NEW(FileAccessor, MemLabel::Resource);

    const int attempts = (flags & kRetryOpen) != 0 ? kOpenAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            RetrySleep(kOpenRetryInterval);
        if (m_Accessor->Open(*m_Entry, mode, flags))
            return true;
    }
    // Both objects exist before the first attempt, so without this release IsOpen would be true
    // after a failed open.
    Release();
    return false;
}

bool File::Open(const char* path, uint32_t mode, uint32_t flags)
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
    {
        Release();
        return false;
    }
    FileEntry entry(fileSystem->ToAbsolutePath(path).c_str());
    return Open(entry, mode, flags);
}

uint64_t File::Read(void* buffer, uint64_t size)
{
    if (!IsOpen())
        return 0;
    uint64_t bytesRead = 0;
    // The accessor's own result is not used: a failed or partial read shows only as a smaller
    // count.
    m_Accessor->Read(size, buffer, &bytesRead);
    m_Position += bytesRead;
    return bytesRead;
}

uint64_t File::Read(uint64_t position, void* buffer, uint64_t size)
{
    if (!IsOpen())
        return 0;
    uint64_t bytesRead = 0;
    m_Accessor->ReadAt(position, size, buffer, &bytesRead);
    // Set, not added to: reading at 100 and getting 20 bytes leaves 120, wherever the position was
    // before.
    m_Position = position + bytesRead;
    return bytesRead;
}

bool File::Write(const void* data, uint64_t size)
{
    if (!IsOpen())
        return false;
    uint64_t bytesWritten = 0;
    const bool success = m_Accessor->Write(size, data, &bytesWritten);
    // Counts the bytes written even when the write as a whole failed.
    m_Position += bytesWritten;
    return success && bytesWritten == size;
}

bool File::Lock(uint32_t lockMode)
{
    // The entry takes its own handle for the lock, so the accessor's stream and
    // position are left alone.
    return m_Entry != nullptr && m_Entry->Lock(lockMode, nullptr);
}

uint64_t File::GetFileLength() const
{
    return m_Entry != nullptr ? m_Entry->Size() : 0;
}

bool File::Close()
{
    bool success = true;
    // Closing a file that is not open succeeds, so the destructor may follow an explicit Close.
    if (m_Accessor != nullptr && !m_Accessor->Close())
    {
        EngineString message("Closing file ");
        if (m_Entry != nullptr)
            message += m_Entry->Path();
        ErrorString(message);
        success = false;
    }
    Release();
    return success;
}

void File::Release()
{
    if (m_Accessor != nullptr)
    {
        KORVA_DELETE(m_Accessor, MemLabel::Resource);
        m_Accessor = nullptr;
    }
    if (m_Entry != nullptr)
    {
        KORVA_DELETE(m_Entry, MemLabel::Resource);
        m_Entry = nullptr;
    }
}
