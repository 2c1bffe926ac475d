/*
 * Routes "archive:/" paths to a single ArchiveFileSystem and keeps the handler in the engine's
 * mount list just while an archive is there. Mounting enters the list, creates the archive file
 * system if needed and adds the reader; removing the last reader leaves the list again. File
 * entries that reach Bind are passed on to the archive file system, or to the local handler before
 * the first mount. A process-wide instance is created on demand and destroyed by the registered
 * clean-up.
 */
#include "Runtime/AssetBundleFileSystem/AssetBundleFileSystem.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Archive/ArchiveFileSystem.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
constexpr const char* kArchivePrefix = "archive:/";

AssetBundleFileSystem* s_AssetBundleFileSystem = nullptr;

void DestroyAssetBundleFileSystem(void*)
{
    // The global is cleared before anything else, so the clean-up finds nothing to do if it runs
    // twice.
    AssetBundleFileSystem* handler = s_AssetBundleFileSystem;
    s_AssetBundleFileSystem = nullptr;
    if (handler == nullptr)
        return;
    // Leave the mount list first so that no later path test reaches a freed handler.
    if (handler->IsMounted() && GetFileSystem() != nullptr)
        GetFileSystem()->Unmount(handler);
    KORVA_DELETE(handler, MemLabel::File);
}

const InitCleanupRegistration s_Registration(nullptr, &DestroyAssetBundleFileSystem, 0);
} // namespace

AssetBundleFileSystem::AssetBundleFileSystem() : m_ArchiveFileSystem(nullptr), m_Prefix(kArchivePrefix), m_Mounted(false)
{
}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    if (m_ArchiveFileSystem != nullptr)
        KORVA_DELETE(m_ArchiveFileSystem, MemLabel::File);
}

bool AssetBundleFileSystem::MountArchive(ArchiveStorageReader* reader)
{
    MountIfNeeded();
    if (m_ArchiveFileSystem == nullptr)
        m_ArchiveFileSystem = KORVA_NEW(ArchiveFileSystem, MemLabel::File, m_Prefix.c_str());
    const bool added = m_ArchiveFileSystem->AddArchive(reader);
    // The handler may have entered the list just for this reader, so a refusal has to undo that.
    if (!added)
        UnmountIfUnused();
    return added;
}

void AssetBundleFileSystem::UnmountArchive(ArchiveStorageReader* reader)
{
    if (m_ArchiveFileSystem == nullptr)
        return;
    m_ArchiveFileSystem->RemoveArchive(reader);
    UnmountIfUnused();
}

void AssetBundleFileSystem::MountIfNeeded()
{
    if (m_Mounted)
        return;
    if (GetFileSystem() != nullptr)
        GetFileSystem()->Mount(this);
    m_Mounted = true;
}

void AssetBundleFileSystem::UnmountIfUnused()
{
    // Only the list entry goes. The archive file system stays allocated, so a later mount reuses
    // it and Bind keeps a valid target.
    if (!m_Mounted || m_ArchiveFileSystem == nullptr || m_ArchiveFileSystem->HasArchives())
        return;
    if (GetFileSystem() != nullptr)
        GetFileSystem()->Unmount(this);
    m_Mounted = false;
}

bool AssetBundleFileSystem::AcceptsPath(const char* path)
{
    // The "/" belongs to the prefix, so "archive:" alone does not match.
    return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

FileString AssetBundleFileSystem::ToAbsolutePath(const char* path)
{
    if (IsAbsolutePath(path))
        return FileString(path);
    const EngineString joined = AppendPathName(m_Prefix, path);
    return FileString(joined.c_str(), joined.size());
}

bool AssetBundleFileSystem::IsAbsolutePath(const char* path)
{
    return AcceptsPath(path);
}

void AssetBundleFileSystem::Bind(FileEntry& entry)
{
    FileSystemHandler* target = m_ArchiveFileSystem;
    if (target == nullptr && GetFileSystem() != nullptr)
        target = GetFileSystem()->GetLocalHandler();
    if (target != nullptr)
        target->Bind(entry);
}

const char* AssetBundleFileSystem::Name()
{
    return "ArchiveRedirect";
}

AssetBundleFileSystem* GetAssetBundleFileSystem()
{
    if (s_AssetBundleFileSystem == nullptr)
        s_AssetBundleFileSystem = KORVA_NEW(AssetBundleFileSystem, MemLabel::File);
    return s_AssetBundleFileSystem;
}
