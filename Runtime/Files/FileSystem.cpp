/*
 * Chooses a handler for each path and owns the built-in handlers. A lookup scans the mounted
 * handlers from newest to oldest and falls back to the root, which starts as the local handler and
 * is replaced by a chain when the player data archive is mounted. Enumerate and Delete build a
 * temporary entry, which finds its handler through the process-wide instance, so that instance
 * must exist before they are called.
 */
#include "Runtime/Files/FileSystem.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/HandlerChain.h"
#include "Runtime/Files/Internal/FilesInternal.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "Runtime/Files/MemoryFileSystem.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// No lock guards this pointer, so creation and destruction must not overlap with other threads'
// use of the file system.
FileSystem* s_FileSystem = nullptr;
const PlayerDataArchiveHooks* s_PlayerDataArchiveHooks = nullptr;

// The process-wide current directory. Lock order: a leaf.
OrderedMutex s_CurrentDirectoryMutex(LockRank::kCurrentDirectory);
char s_CurrentDirectory[kFilePathCapacity] = "";
} // namespace

void SetPlayerDataArchiveHooks(const PlayerDataArchiveHooks* hooks)
{
    // Only the pointer is kept, so the structure must stay alive while it is installed.
    s_PlayerDataArchiveHooks = hooks;
}

FileSystem::FileSystem()
    : m_RootHandler(nullptr), m_LocalHandler(nullptr), m_PlayerDataArchive(nullptr), m_MemoryFileSystem(nullptr),
      m_PlayerDataChain(nullptr), m_MemoryFileSystemUseCount(0), m_DestroyPlayerDataArchive(nullptr)
{
    m_LocalHandler = KORVA_NEW(LocalFileSystemiPhone, MemLabel::File);
    m_RootHandler = m_LocalHandler;
    // Created here but not mounted; the first AcquireMemoryFileSystem does that.
    m_MemoryFileSystem = KORVA_NEW(MemoryFileSystem, MemLabel::File, "mem:/");
}

FileSystem::~FileSystem()
{
    // The root needs no deletion of its own, being either the local handler or the chain. Mounted
    // handlers belong to whoever mounted them and are left alone.
    if (m_MemoryFileSystem != nullptr)
        KORVA_DELETE(m_MemoryFileSystem, MemLabel::File);
    if (m_PlayerDataArchive != nullptr && m_DestroyPlayerDataArchive != nullptr)
        m_DestroyPlayerDataArchive(m_PlayerDataArchive);
    KORVA_DELETE(m_PlayerDataChain, MemLabel::File);
    KORVA_DELETE(m_LocalHandler, MemLabel::File);
}

FileSystemHandler* FileSystem::FindHandler(const char* path)
{
    OrderedReadWriteLock::AutoReadLock lock(m_MountLock);
    // With A, B and C mounted in that order, C is asked first, and the first handler to accept the
    // path ends the scan.
    for (auto it = m_MountedHandlers.rbegin(); it != m_MountedHandlers.rend(); ++it)
    {
        if ((*it)->AcceptsPath(path))
            return *it;
    }
    return m_RootHandler;
}

bool FileSystem::Mount(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return false;
    OrderedReadWriteLock::AutoWriteLock lock(m_MountLock);
    // Refusing duplicates lets a single erase in Unmount remove a handler completely.
    if (std::find(m_MountedHandlers.begin(), m_MountedHandlers.end(), handler) != m_MountedHandlers.end())
        return false;
    m_MountedHandlers.push_back(handler);
    return true;
}

bool FileSystem::Unmount(FileSystemHandler* handler)
{
    OrderedReadWriteLock::AutoWriteLock lock(m_MountLock);
    auto it = std::find(m_MountedHandlers.begin(), m_MountedHandlers.end(), handler);
    if (it == m_MountedHandlers.end())
        return false;
    m_MountedHandlers.erase(it);
    return true;
}

FileSystemHandler* FileSystem::AcquireMemoryFileSystem()
{
    OrderedMutex::AutoLock lock(m_MemoryFileSystemMutex);
    // The old count is tested: 0 mounts and becomes 1, while 1 just becomes 2. The mutex is held
    // across Mount, so a second caller cannot get the handler before it is mounted.
    if (m_MemoryFileSystemUseCount++ <= 0)
        Mount(m_MemoryFileSystem);
    return m_MemoryFileSystem;
}

void FileSystem::ReleaseMemoryFileSystem()
{
    OrderedMutex::AutoLock lock(m_MemoryFileSystemMutex);
    // Going from 2 to 1 keeps the mount; going from 1 to 0 removes it. Each acquire needs exactly
    // one release.
    if (m_MemoryFileSystemUseCount-- == 1)
        Unmount(m_MemoryFileSystem);
}

void FileSystem::MountPlayerDataArchive(const char* mountPoint, const char* archivePath)
{
    FileEntry archiveFile(archivePath);
    // An absent archive is not reported as an error; the root simply stays as it is.
    if (archiveFile.GetHandler() == nullptr || !archiveFile.Exists())
        return;
    if (m_PlayerDataArchive != nullptr)
    {
        PrintConsole("Player data archive is already mounted!");
        return;
    }

    const PlayerDataArchiveHooks* hooks = s_PlayerDataArchiveHooks;
    FileSystemHandler* archive = hooks != nullptr ? hooks->m_Create(mountPoint) : nullptr;
    // Without hooks the archive is null, so the test stops before hooks is dereferenced. A failed
    // mount leaves the members unset, so it can be tried again.
    if (archive == nullptr || !hooks->m_MountArchive(archive, archivePath))
    {
        PrintConsole("Failed to install Player data archive: %s!", archivePath);
        if (archive != nullptr)
            hooks->m_Destroy(archive);
        return;
    }

    HandlerChain* chain = KORVA_NEW(HandlerChain, MemLabel::File);
    chain->Add(m_LocalHandler);
    chain->Add(archive);
    m_PlayerDataArchive = archive;
    // Copied from the hooks because they may be replaced or removed before the destructor needs
    // it.
    m_DestroyPlayerDataArchive = hooks->m_Destroy;
    m_PlayerDataChain = chain;
    // Path resolution reads the root under the same lock.
    OrderedReadWriteLock::AutoWriteLock lock(m_MountLock);
    // The chain is published only once it is filled, so a lookup gets either the old root or the
    // finished chain. Entries bound earlier are not rebound here.
    m_RootHandler = chain;
}

FileString FileSystem::ToAbsolutePath(const char* path)
{
    {
        // The inner scope releases the lock before the local handler is called, which keeps all
        // but the path tests out from under it.
        OrderedReadWriteLock::AutoReadLock lock(m_MountLock);
        for (auto it = m_MountedHandlers.rbegin(); it != m_MountedHandlers.rend(); ++it)
        {
            if ((*it)->IsAbsolutePath(path))
                return FileString(path);
        }
    }
    return m_LocalHandler->ToAbsolutePath(path);
}

bool FileSystem::IsAbsolutePath(const char* path)
{
    {
        OrderedReadWriteLock::AutoReadLock lock(m_MountLock);
        for (auto it = m_MountedHandlers.rbegin(); it != m_MountedHandlers.rend(); ++it)
        {
            if ((*it)->IsAbsolutePath(path))
                return true;
        }
    }
    return m_LocalHandler->IsAbsolutePath(path);
}

bool FileSystem::Enumerate(const char* path, FileEntryInfoList& list, bool recursive, uint32_t filter)
{
    FileEntry entry(path);
    FileSystemHandler* handler = entry.GetHandler();
    if (handler == nullptr)
        return false;
    uint32_t counter = 0;
    return handler->Enumerate(entry, list, recursive, &counter, filter);
}

bool FileSystem::Delete(const char* path, bool recursive)
{
    FileEntry entry(path);
    // The entry dies with this call and takes its error code along; callers learn only success or
    // failure.
    return entry.GetHandler() != nullptr && entry.GetHandler()->Delete(entry, recursive);
}

FileString FileSystem::SetCurrentDirectory(const char* path)
{
    OrderedMutex::AutoLock lock(s_CurrentDirectoryMutex);
    FileString previous(s_CurrentDirectory);
    char buffer[kFilePathCapacity];
    // Copying through a buffer keeps a refused path from damaging the current directory. Null
    // counts as an empty path, and the + 1 includes the terminator.
    if (FilesInternal::CopyPathInto(buffer, path != nullptr ? path : ""))
        memcpy(s_CurrentDirectory, buffer, strlen(buffer) + 1);
    return previous;
}

FileString GetCurrentWorkingDirectory()
{
    OrderedMutex::AutoLock lock(s_CurrentDirectoryMutex);
    // The copy is made while the lock is held, so a concurrent change cannot yield a half-written
    // path.
    return FileString(s_CurrentDirectory);
}

bool FileSystem::GetAvailableDiskSpace(const char* path, uint64_t* bytes)
{
    return m_LocalHandler->GetAvailableDiskSpace(path, bytes);
}

FileString FileSystem::GetLastErrorText()
{
    return m_LocalHandler->GetLastErrorText();
}

FileSystem* CreateFileSystem()
{
    if (s_FileSystem == nullptr)
        s_FileSystem = KORVA_NEW(FileSystem, MemLabel::File);
    return s_FileSystem;
}

void DestroyFileSystem()
{
    FileSystem* fileSystem = s_FileSystem;
    // Cleared before the deletion, so GetFileSystem returns null while the destructor runs.
    s_FileSystem = nullptr;
    KORVA_DELETE(fileSystem, MemLabel::File);
}

FileSystem* GetFileSystem()
{
    return s_FileSystem;
}
