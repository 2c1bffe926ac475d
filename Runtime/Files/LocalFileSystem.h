#pragma once

#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Threads/LockOrder.h"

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

#include "Runtime/Files/FileSystemHandlerOverrides.inl"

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

    OrderedMutex m_HomeFolderMutex{LockRank::kHomeFolder};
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
