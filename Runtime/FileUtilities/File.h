#pragma once

#include <cstdint>

class FileAccessor;
class FileEntry;

// A file opened through the virtual file system, with a running position. The
// entry and the accessor are its own copies (label Resource), present only while
// the file is open. A File is used by one thread at a time.
class File
{
public:
    // Open flag: up to five attempts 0.2 s apart instead of one.
    static constexpr uint32_t kRetryOpen = 2;

    File();
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Closes what was open (silently), then opens the entry with the mode (0 read,
    // 1 write, 2 read and write, 3 append). A failed open leaves the file closed.
    bool Open(const FileEntry& entry, uint32_t mode, uint32_t flags = 0);
    // The same for a path, made absolute first.
    bool Open(const char* path, uint32_t mode, uint32_t flags = 0);

    // Reads at the accessor's place; returns the bytes read, which the position grows by.
    uint64_t Read(void* buffer, uint64_t size);
    // Reads at the position; the position becomes position + the bytes read.
    uint64_t Read(uint64_t position, void* buffer, uint64_t size);
    // True only when the handler reported success and every byte was written.
    bool Write(const void* data, uint64_t size);

    bool Lock(uint32_t lockMode);
    uint64_t GetFileLength() const;
    bool IsOpen() const { return m_Entry != nullptr && m_Accessor != nullptr; }
    uint64_t GetPosition() const { return m_Position; }

    // Closes the accessor; a failed close is logged and answered false. Entry and
    // accessor are released in every case.
    bool Close();

private:
    void Release();

    FileEntry* m_Entry;
    FileAccessor* m_Accessor;
    uint64_t m_Position;
};
