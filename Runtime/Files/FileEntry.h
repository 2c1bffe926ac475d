#pragma once

#include <cstdint>

#include "Runtime/Files/FileTypes.h"

class FileAccessor;
class FileAccessorHandler;
class FileSystemHandler;

// A path bound to the handlers that serve it. The path is the first field, so an
// entry can stand for its path. An entry holds no lock and no reference on its
// handler: a handler outlives every entry bound to it. Entries are not shared
// between threads.
class FileEntry
{
public:
    FileEntry();
    explicit FileEntry(const char* path);
    // Copies the path and the handlers and binds again; the open file, handler
    // data and error code are not copied.
    FileEntry(const FileEntry& other);
    FileEntry& operator=(const FileEntry& other);
    ~FileEntry();

    // Lets go of the old binding, copies the path with every "\" turned into "/",
    // and binds the handler that the file system finds for it. A path longer than
    // 1039 characters is refused: the entry stays empty and unbound, with error
    // code 14, and an error is logged.
    void Set(const char* path);
    void Assign(const FileEntry& other);
    // Empties the entry without calling Unbind and without closing anything.
    void Clear();

    const char* Path() const { return m_Path; }
    // The text after the last "/", else after the last "\", else the whole path.
    const char* LastPathComponent() const;

    // Forwarded to the handler; false or 0 without one.
    bool Exists() const;
    bool IsDirectory() const;
    bool IsExistingDirectory() const;
    bool IsLocked() const;
    bool CreateAsFile();
    bool CreateAsDirectory();
    bool Delete(bool recursive);
    bool SetFlags(uint32_t mask, uint32_t value);
    // Asked of the I/O handler.
    uint64_t Size() const;
    // The handler's Lock. On success with an accessor given, the accessor's entry
    // becomes this entry and takes over the open file (the lock lives with it);
    // this entry no longer holds it.
    bool Lock(uint32_t mode, FileAccessor* accessor);

    FileSystemHandler* GetHandler() const { return m_Handler; }
    void SetHandler(FileSystemHandler* handler) { m_Handler = handler; }
    FileAccessorHandler* GetIOHandler() const { return m_IOHandler; }
    void SetIOHandler(FileAccessorHandler* handler) { m_IOHandler = handler; }
    uint64_t GetHandlerData() const { return m_HandlerData; }
    void SetHandlerData(uint64_t data) { m_HandlerData = data; }
    // Owned by the I/O handler while the file is open; null when closed.
    void* GetOpenFile() const { return m_OpenFile; }
    void SetOpenFile(void* file) { m_OpenFile = file; }
    uint32_t GetErrorCode() const { return m_ErrorCode; }
    void SetErrorCode(uint32_t code) { m_ErrorCode = code; }

private:
    // Closes an open file the entry still holds, so no stream (and no lock on it)
    // outlives the entry that owns it.
    void CloseOpenFile();
    void Release();

    char m_Path[kFilePathCapacity];
    FileSystemHandler* m_Handler;
    FileAccessorHandler* m_IOHandler;
    uint64_t m_HandlerData;
    void* m_OpenFile;
    uint32_t m_ErrorCode;
};

// An open file: every operation forwards to the entry's I/O handler.
class FileAccessor
{
public:
    FileAccessor();
    // Closes the file when it is open.
    virtual ~FileAccessor();
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    // Takes the entry and opens it; the open flag stays set when the open fails.
    bool Open(const FileEntry& entry, uint32_t mode, uint32_t flags = 0);
    bool Open(const char* path, uint32_t mode, uint32_t flags = 0);
    // True when not open. The open flag stays set, so destruction closes once more,
    // which every handler answers without effect.
    bool Close();

    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead);
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten);
    bool WriteAt(uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten);
    bool Seek(int64_t offset, int32_t origin);
    uint64_t Position();
    bool SetLength(uint64_t length);
    uint64_t Size();

    bool IsOpen() const { return m_IsOpen; }
    FileEntry& GetEntry() { return m_Entry; }
    const FileEntry& GetEntry() const { return m_Entry; }

private:
    FileEntry m_Entry;
    bool m_IsOpen;
};
