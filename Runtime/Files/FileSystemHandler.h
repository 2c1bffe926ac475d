#pragma once

#include <cstdint>

#include "Runtime/Files/FileTypes.h"

class FileEntry;

// The I/O half of a handler: what an open file needs. Every bool result is success;
// a failure that touches the platform leaves a FileError in the entry. Handlers
// never log messages of their own.
class FileAccessorHandler
{
public:
    FileAccessorHandler() = default;
    virtual ~FileAccessorHandler() = default;
    FileAccessorHandler(const FileAccessorHandler&) = delete;
    FileAccessorHandler& operator=(const FileAccessorHandler&) = delete;

    // On success the entry's handler, I/O handler and open file are set.
    virtual bool Open(FileEntry& entry, uint32_t mode, uint32_t flags) = 0;
    virtual bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    // Reads at the current position.
    virtual bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    virtual bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) = 0;
    // A close of an entry without open file does nothing and succeeds.
    virtual bool Close(FileEntry& entry) = 0;
    virtual bool Seek(FileEntry& entry, int64_t offset, int32_t origin) = 0;
    virtual uint64_t Position(FileEntry& entry) = 0;
    virtual bool SetLength(FileEntry& entry, uint64_t length) = 0;
    // Works on a closed entry where the handler can tell.
    virtual uint64_t Size(FileEntry& entry) = 0;
};

// One kind of storage. Path arguments are NUL-terminated "/"-separated texts.
class FileSystemHandler : public FileAccessorHandler
{
public:
    virtual bool AcceptsPath(const char* path) = 0;
    virtual FileString ToAbsolutePath(const char* path) = 0;
    virtual bool IsAbsolutePath(const char* path) = 0;
    // Sets the entry's handler and I/O handler, normally both to this handler; a
    // redirecting handler binds the entry to another.
    virtual void Bind(FileEntry& entry) = 0;
    virtual void Unbind(FileEntry& entry) = 0;
    virtual const char* Name() = 0;
    virtual bool ParentPath(const char* path, FileString& parent) = 0;
    // Points into the path after its last separator.
    virtual const char* LastPathComponent(const char* path) = 0;
    virtual bool IsDirectory(FileEntry& entry) = 0;
    // The entry carries attribute bit 4.
    virtual bool IsMarked(FileEntry& entry) = 0;
    virtual bool IsSymLink(FileEntry& entry) = 0;
    // Zero when unknown.
    virtual DateTime LastModified(FileEntry& entry) = 0;
    virtual bool IsLocked(FileEntry& entry) = 0;
    virtual bool ReservedTest(FileEntry& entry, uint32_t word) = 0;
    // The attribute bits under the mask take the bits of the value.
    virtual bool SetFlags(FileEntry& entry, uint32_t mask, uint32_t value) = 0;
    virtual bool CreateAsFile(FileEntry& entry) = 0;
    virtual bool CreateAsDirectory(FileEntry& entry) = 0;
    virtual bool Delete(FileEntry& entry, bool recursive) = 0;
    virtual bool DeleteRecursive(FileEntry& entry) = 0;
    virtual bool Canonicalize(FileEntry& entry, FileEntry& result) = 0;
    // Lock modes 1 shared, 2 exclusive, 8 release; never waits.
    virtual bool Lock(FileEntry& entry, uint32_t mode) = 0;
    // Called only when both entries have this handler.
    virtual bool Copy(FileEntry& source, FileEntry& target) = 0;
    virtual bool Move(FileEntry& source, FileEntry& target) = 0;
    virtual FileReservedValue ReservedValue(FileEntry& entry) = 0;
    virtual bool IsAccessible(FileEntry& entry, uint32_t access) = 0;
    // Appends the directory's elements; the counter is passed on and left untouched.
    virtual bool Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, uint32_t* counter, uint32_t filter) = 0;
    // Sets the modification time to now.
    virtual bool Touch(FileEntry& entry) = 0;
    virtual bool Exists(FileEntry& entry) = 0;
};
