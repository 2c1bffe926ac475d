#pragma once

#include "Runtime/Files/NullFileSystemHandler.h"
#include "Runtime/Strings/EngineString.h"

class ArchiveFileSystem;
class ArchiveStorageReader;

// Serves "archive:/" by handing every path under it to one archive file system that
// holds the archives of all loaded bundles. It sits in the mount list only while it
// serves an archive, so that with no bundle loaded such paths fall through to the
// root handler. Its own I/O operations serve nothing: entries are always bound to
// the handler behind it.
//
// Threads: MountArchive and UnmountArchive on the main thread (their state is not
// guarded); Bind on any thread, reading only the archive file system pointer.
class AssetBundleFileSystem : public NullFileSystemHandler
{
public:
    AssetBundleFileSystem();
    ~AssetBundleFileSystem() override;

    // The reader stays owned by the caller; false when the archive file system
    // refuses it (then the handler leaves the mount list unless it serves another).
    bool MountArchive(ArchiveStorageReader* reader);
    // Nothing happens before the first mount.
    void UnmountArchive(ArchiveStorageReader* reader);

    bool IsMounted() const { return m_Mounted; }

    bool AcceptsPath(const char* path) override;
    FileString ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void Bind(FileEntry& entry) override;
    const char* Name() override;

private:
    void MountIfNeeded();
    void UnmountIfUnused();

    ArchiveFileSystem* m_ArchiveFileSystem;
    EngineString m_Prefix;
    bool m_Mounted;
};

// The process-wide instance, created on first use; the engine's clean-up destroys it.
AssetBundleFileSystem* GetAssetBundleFileSystem();
