/*
 * Takes a loaded bundle apart in dependency order: registry entry, objects, the bundle object,
 * streams, archive mount, then the data folder. UnloadAssetBundle copies what it needs out of the
 * bundle first, because the bundle is destroyed halfway through. The folder goes last, either to a
 * registered callback for a cache folder or by deletion, so nothing is removed while streams or
 * the mount still use it.
 */
#include <atomic>

#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Persistence/PersistentManager.h"

namespace
{
// Null until a callback is set; cache folders are then simply left alone.
std::atomic<AssetBundleCacheFolderRelease> s_CacheFolderRelease{nullptr};

// The paths under which the archive's serialized files were opened.
std::vector<EngineString> SerializedFilePaths(const ArchiveStorageReader& archive)
{
    std::vector<EngineString> paths;
    const ArchiveNodeList& nodes = archive.GetNodes();
    if (nodes.empty())
        return paths;
    // The first node's path gives the mount path for the whole archive, hence the empty check
    // above.
    const EngineString mountPath = GetArchiveMountPath(nodes[0].m_Path);
    for (const ArchiveNode& node : nodes)
    {
        if ((node.m_Flags & kArchiveNodeFlagSerializedFile) != 0)
            paths.push_back(AppendPathName(mountPath, node.m_Path));
    }
    return paths;
}
} // namespace

void SetAssetBundleCacheFolderRelease(AssetBundleCacheFolderRelease release)
{
    s_CacheFolderRelease.store(release);
}

void ReleaseAssetBundleDataFolder(const EngineString& path, bool isCacheFolder)
{
    if (path.empty())
        return;
    if (isCacheFolder)
    {
        // Loaded once into a local, so the pointer tested is the pointer called even if another
        // thread replaces it.
        if (AssetBundleCacheFolderRelease release = s_CacheFolderRelease.load())
            release(path.c_str());
        return;
    }
    DeleteFileOrDirectory(path.c_str());
    if (GetFileSystem() != nullptr)
        GetFileSystem()->ReleaseMemoryFileSystem();
}

void UnloadAssetBundle(AssetBundle* bundle, bool unloadAllLoadedObjects)
{
    // Happens before the archive check, so a bundle whose archive is already gone still leaves the
    // registry.
    if (bundle != nullptr)
        GetAssetBundleManager().UnregisterAssetBundle(bundle);
    if (bundle == nullptr || bundle->m_Archive == nullptr)
    {
        ErrorString("Resource file has already been unloaded.");
        return;
    }
    // The bundle itself may be one of its files' objects: keep what is needed
    // after its destruction.
    ArchiveStorageReader* archive = bundle->m_Archive;
    // Marks the bundle as unloaded: a second call ends in the error above instead of releasing the
    // archive twice.
    bundle->m_Archive = nullptr;
    const EngineString cachePath = bundle->m_CachePath;
    const bool isCacheFolder = bundle->m_CachePathIsCacheFolder != 0;
    const InstanceID bundleID = bundle->GetInstanceID();
    const std::vector<EngineString> files = SerializedFilePaths(*archive);

    PersistentManager& manager = GetPersistentManager();
    for (const EngineString& file : files)
    {
        if (unloadAllLoadedObjects)
        {
            PersistentManager::InstanceIDSet ids;
            manager.CollectInstanceIDsOfFile(file.c_str(), ids);
            LockObjectCreation();
            for (InstanceID id : ids)
            {
                // Looked up one by one: destroying an object may take others with it.
                Object* object = id != bundleID ? Object::IDToPointer(id) : nullptr;
                // Null covers the bundle's own ID, objects that are not loaded and those that went
                // with an earlier one.
                if (object != nullptr)
                    DestroyObjectWithoutLock(object);
            }
            UnlockObjectCreation();
        }
        manager.ForgetFileInstanceIDs(file.c_str());
    }
    // The bundle object goes in both modes, even when its loaded assets stay; the pointer must not
    // be used from here on.
    DestroyObjectByInstanceID(bundleID);
    for (const EngineString& file : files)
        manager.UnloadStream(file.c_str(), true);
    GetAssetBundleFileSystem()->UnmountArchive(archive);
    archive->Release();
    ReleaseAssetBundleDataFolder(cachePath, isCacheFolder);
}
