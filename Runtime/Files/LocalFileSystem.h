#pragma once

#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Threads/Mutex.h"

// The common mapping of the platform's errno to FileError: 0 stays 0, EPERM and
// EACCES give 9, ENOENT 1, EXDEV 10, anything else 14.
uint32_t FileErrorFromErrno(int error);

// The device's own file system. An open entry holds a stdio stream as its open
// file. The handler has no lock of its own; its operations may run on any thread
// at once, one thread per entry.
class LocalFileSystemHandler : public FileSystemHandler
{
};

class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    LocalFileSystemPosix() = default;
    ~LocalFileSystemPosix() override = default;

    bool Open(FileEntry& entry, uint32_t mode, uint32_t flags) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    // True only when at least one byte was read; the end of the file is false with code 0.
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* data, uint64_t* bytesWritten) override;
    bool Close(FileEntry& entry) override;
    // An origin other than 1, 2 and 3 is taken as 1.
    bool Seek(FileEntry& entry, int64_t offset, int32_t origin) override;
    uint64_t Position(FileEntry& entry) override;
    bool SetLength(FileEntry& entry, uint64_t length) override;
    uint64_t Size(FileEntry& entry) override;

    bool AcceptsPath(const char* path) override;
    // "~" becomes the home folder; a relative path is joined to the current directory.
    FileString ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void Bind(FileEntry& entry) override;
    void Unbind(FileEntry& entry) override;
    const char* Name() override;
    bool ParentPath(const char* path, FileString& parent) override;
    const char* LastPathComponent(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool IsMarked(FileEntry& entry) override;
    bool IsSymLink(FileEntry& entry) override;
    DateTime LastModified(FileEntry& entry) override;
    // A file is locked when it cannot be opened for reading or another holder keeps
    // it locked; a folder when anything inside it is.
    bool IsLocked(FileEntry& entry) override;
    bool ReservedTest(FileEntry& entry, uint32_t word) override;
    // No attributes on a plain POSIX system: true without effect.
    bool SetFlags(FileEntry& entry, uint32_t mask, uint32_t value) override;
    // Creates an empty file; fails when the path already exists.
    bool CreateAsFile(FileEntry& entry) override;
    bool CreateAsDirectory(FileEntry& entry) override;
    // A recursive delete sends each child through its own handler and answers
    // whether the whole tree went. Symbolic links are unlinked, never followed.
    bool Delete(FileEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileEntry& entry) override;
    bool Canonicalize(FileEntry& entry, FileEntry& result) override;
    // An advisory whole-file lock on the entry's stream (opened in mode 2 when needed).
    bool Lock(FileEntry& entry, uint32_t mode) override;
    bool Copy(FileEntry& source, FileEntry& target) override;
    // A rename of the absolute paths; across devices it fails with code 10.
    bool Move(FileEntry& source, FileEntry& target) override;
    FileReservedValue ReservedValue(FileEntry& entry) override;
    bool IsAccessible(FileEntry& entry, uint32_t access) override;
    // Elements in the platform's directory order, each directory before its contents.
    // A recursive enumeration does not descend through symbolic links.
    bool Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, uint32_t* counter, uint32_t filter) override;
    bool Touch(FileEntry& entry) override;
    bool Exists(FileEntry& entry) override;

    // The application's folders.
    virtual FileString GetApplicationPath();
    virtual FileString GetApplicationFolder();
    virtual FileString GetManagedFolder();
    virtual FileString GetDataFolder();
    virtual FileString GetCachesFolder();
    virtual FileString GetUserDataFolder();
    virtual FileString GetUserConfigFolder();
    virtual FileString GetLastErrorText();
    virtual bool ReservedFlag();
    // Bytes available to unprivileged users on the path's file system.
    virtual bool GetAvailableDiskSpace(const char* path, uint64_t* bytes);

protected:
    // The home folder: "HOME", else the user's entry in the password database;
    // empty (and asked again next time) when neither gives one.
    FileString HomeFolder();

private:
    bool EnumerateInto(const char* directory, FileEntryInfoList& list, bool recursive, uint32_t* counter, uint32_t filter);

    Mutex m_HomeFolderMutex;
    FileString m_HomeFolder;
};

// The class the file system creates: the application's folders and the backup
// exclusion come from the platform.
class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    // Bits 1 and 8 set or remove the exclusion from device backups; others are ignored.
    bool SetFlags(FileEntry& entry, uint32_t mask, uint32_t value) override;

    FileString GetApplicationPath() override;
    FileString GetApplicationFolder() override;
    FileString GetCachesFolder() override;
    FileString GetUserDataFolder() override;
};
