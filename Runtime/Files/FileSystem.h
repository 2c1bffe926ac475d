#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Files/FileTypes.h"
#include "Runtime/Threads/LockOrder.h"

class FileEntry;
class FileSystemHandler;
class HandlerChain;
class LocalFileSystemiPhone;
class MemoryFileSystem;

// Copy flags.
enum FileCopyFlags : uint32_t
{
    kFileCopyReplace = 1, // the target is deleted recursively before copying
};

// Move flags: the low two bits equal to 2 ask for a backup of an existing target;
// bit 1 is passed on to the copy.
enum FileMoveFlags : uint32_t
{
    kFileMoveReplace = 1,
    kFileMoveBackup = 2,
};

// What mounting the player data archive needs of the archive file system. The
// archive handler is created under the label File, the archive file is mounted
// into it, and it is destroyed when the mount fails or the file system goes away.
struct PlayerDataArchiveHooks
{
    FileSystemHandler* (*m_Create)(const char* mountPoint);
    bool (*m_MountArchive)(FileSystemHandler* archive, const char* archivePath);
    void (*m_Destroy)(FileSystemHandler* archive);
};

// Installs the hooks (null removes them); without hooks a mount fails.
void SetPlayerDataArchiveHooks(const PlayerDataArchiveHooks* hooks);

// The root of the virtual file system: binds each path to the handler that serves
// it. Handlers mounted later override those mounted earlier; a path no mounted
// handler accepts goes to the root handler (the local handler, or the chain of the
// player data archive and the local handler once that archive is mounted).
//
// Threads: FindHandler, ToAbsolutePath and IsAbsolutePath may run on any thread
// at once under the read side of m_MountLock; Mount and Unmount take its write
// side. A handler found under the lock is used after the lock is released, so a
// handler must stay alive until no thread uses it after it is unmounted.
// Lock order: m_MemoryFileSystemMutex, then m_MountLock. Nothing runs under
// m_MountLock but the mounted handlers' path tests.
class FileSystem
{
public:
    FileSystem();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    FileSystemHandler* FindHandler(const char* path);
    FileSystemHandler* GetRootHandler() const { return m_RootHandler; }

    // False for null and for a handler already mounted. Mounting does not transfer ownership.
    bool Mount(FileSystemHandler* handler);
    // Removes the first occurrence; false when it was not mounted.
    bool Unmount(FileSystemHandler* handler);

    // A use count over the "mem:/" file system: mounted while it is above zero.
    // Its files survive unmounting.
    FileSystemHandler* AcquireMemoryFileSystem();
    void ReleaseMemoryFileSystem();

    // Mounts the player data archive in front of the local handler; once per process.
    void MountPlayerDataArchive(const char* mountPoint, const char* archivePath);
    FileSystemHandler* GetPlayerDataArchive() const { return m_PlayerDataArchive; }

    FileString ToAbsolutePath(const char* path);
    bool IsAbsolutePath(const char* path);

    bool Enumerate(const char* path, FileEntryInfoList& list, bool recursive, uint32_t filter);
    bool Delete(const char* path, bool recursive);

    // Returns the previous current directory. A path longer than 1039 characters is
    // refused with an error and the current directory is left as it was.
    FileString SetCurrentDirectory(const char* path);

    bool GetAvailableDiskSpace(const char* path, uint64_t* bytes);
    LocalFileSystemiPhone* GetLocalHandler() const { return m_LocalHandler; }
    FileString GetLastErrorText();
    FileString ErrorText() { return GetLastErrorText(); }

    // Copies a file or a directory tree, also across handlers.
    bool CopyFileOrDirectory(FileEntry& source, FileEntry& target, uint32_t flags);
    // Moves a file or a directory tree: a rename where the handler can, else a copy
    // followed by the deletion of the source; an existing target can be kept as a
    // backup that is put back when the move fails.
    bool MoveFileOrDirectory(FileEntry& source, FileEntry& target, uint32_t flags);
    // The move's fallback: copy, then delete the source; undone when the delete fails.
    bool CopyAndDelete(FileEntry& source, FileEntry& target, uint32_t flags);

private:
    FileSystemHandler* m_RootHandler;
    LocalFileSystemiPhone* m_LocalHandler;
    FileSystemHandler* m_PlayerDataArchive;
    MemoryFileSystem* m_MemoryFileSystem;
    HandlerChain* m_PlayerDataChain;
    std::vector<FileSystemHandler*, stl_allocator<FileSystemHandler*, MemLabel::File>> m_MountedHandlers;
    OrderedReadWriteLock m_MountLock{LockRank::kMount};
    OrderedMutex m_MemoryFileSystemMutex{LockRank::kMemoryFileSystemUse};
    int32_t m_MemoryFileSystemUseCount;
    // The archive hooks used for the mount, kept for the archive's destruction.
    void (*m_DestroyPlayerDataArchive)(FileSystemHandler* archive);
};

// The process-wide file system: created once at start-up, destroyed at shutdown.
FileSystem* CreateFileSystem();
void DestroyFileSystem();
// Null before creation and after destruction.
FileSystem* GetFileSystem();

// A copy of the process-wide current directory that relative paths are joined to
// (empty at start).
FileString GetCurrentWorkingDirectory();
