#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/Tags/NamedObject.h"

class ArchiveStorageReader;
class PPtrRemapTransfer;

// One asset of a bundle: the asset and the range of the bundle's preload table
// that must be loaded with it.
struct AssetInfo
{
    static const char* GetTypeString() { return "AssetInfo"; }

    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(preloadIndex, "preloadIndex");
        transfer.Transfer(preloadSize, "preloadSize");
        transfer.Transfer(asset, "asset");
    }
};

// What a loaded asset bundle holds: its assets by path, the objects each must
// be loaded with, its name and the bundles it depends on. It also holds the
// opened archive and the folder of the archive's data until it is unloaded.
// Stored as type version 3; older versions are read by the converting read.
//
// Main thread, except that the loading thread reads the preload index, the
// preload table and the dependencies under the bundle manager's read lock.
class AssetBundle : public NamedObject
{
    KORVA_DECLARE_OBJECT_CLASS(AssetBundle, NamedObject)

public:
    static constexpr int32_t kClassID = ClassID::kAssetBundle;
    static constexpr int32_t kStoredVersion = 3;

    // Paths compare byte-wise; equal paths keep their order of insertion.
    using Container =
        std::multimap<EngineString, AssetInfo, std::less<>, stl_allocator<std::pair<const EngineString, AssetInfo>, MemLabel::BaseObject>>;

    AssetBundle(MemoryLabel label, ObjectCreationMode mode);
    ~AssetBundle() override;

    // The unused-asset collection does not follow a bundle's references.
    bool IgnoreInDependencyTracking() const override { return true; }

    static void RegisterTransfers();
    static void UnregisterTransfers();

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Rebuilds the short-name index and the preload index from the container.
    // Entries (and a main asset) whose range leaves the preload table are
    // dropped first, with one error naming the bundle: bundles are outside input.
    void BuildLookups();
    // Appends the asset's preload range; false when the identifier is no asset
    // of this bundle.
    bool GetPreloadData(InstanceID asset, dynamic_array<InstanceID>& out) const;

    // The entries whose path's last component without extension is the name.
    std::pair<std::multimap<EngineString, AssetInfo>::const_iterator, std::multimap<EngineString, AssetInfo>::const_iterator>
    FindByShortName(std::string_view name) const;

    uint32_t m_RuntimeCompatibility = 1;
    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object>> m_PreloadTable{MemLabel::BaseObject};
    Container m_Container;
    // The archive the bundle's files are read from: one reference while loaded.
    ArchiveStorageReader* m_Archive = nullptr;
    EngineString m_CachePath;
    // 1: the cache path is a disk-cache folder; 0: a temporary folder.
    uint8_t m_CachePathIsCacheFolder = 0;
    ConstantString m_AssetBundleName;
    std::vector<ConstantString> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle = false;

private:
    template <class TransferFunction> void TransferStoredVersion1(TransferFunction& transfer);
    template <class TransferFunction> void TransferStrings(TransferFunction& transfer);
    bool DropRangesOutsideTable();

    std::multimap<EngineString, AssetInfo> m_ShortNames;
    std::unordered_map<InstanceID, AssetInfo> m_PreloadIndex;
};

// Where the files of a bundle's archive are seen, from the path of the
// archive's first node: "CAB…" and "CustomAssetBundle…" paths give the path and
// "/", "BuildPlayer…" the last component without extension and "/", any other
// the empty folder.
EngineString GetArchiveFolderName(std::string_view firstNodePath);
// "archive:/" followed by the folder name.
EngineString GetArchiveMountPath(std::string_view firstNodePath);

// Unregisters the bundle, then (when it holds an archive) destroys the objects of
// its serialized files that are in memory (all of them with
// unloadAllLoadedObjects, else only the bundle object; the others stay alive
// without their file), closes the files, unmounts and releases the archive and
// hands back the folder its data was kept in. A null bundle (already destroyed)
// or one without an archive only logs "Resource file has already been unloaded.".
// Main thread.
void UnloadAssetBundle(AssetBundle* bundle, bool unloadAllLoadedObjects);

// Gives back the folder that held a bundle's data: a disk-cache folder goes to
// the cache through the installed release; a temporary folder is deleted and its
// use of the "mem:/" file system released. Nothing for an empty path.
void ReleaseAssetBundleDataFolder(const EngineString& path, bool isCacheFolder);
// What hands a disk-cache folder back to the cache; none by default (the folder
// is then left as it is). Null restores the default.
using AssetBundleCacheFolderRelease = void (*)(const char* folder);
void SetAssetBundleCacheFolderRelease(AssetBundleCacheFolderRelease release);

template <class TransferFunction> void AssetBundle::TransferStrings(TransferFunction& transfer)
{
    // Stored as strings, held interned.
    EngineString name(m_AssetBundleName.c_str());
    std::vector<EngineString> dependencies;
    dependencies.reserve(m_Dependencies.size());
    for (const ConstantString& dependency : m_Dependencies)
        dependencies.emplace_back(dependency.c_str());
    transfer.Transfer(name, "m_AssetBundleName");
    transfer.Transfer(dependencies, "m_Dependencies");
    if constexpr (TransferFunction::kIsReading)
    {
        m_AssetBundleName.Create(name.c_str(), MemLabel::String);
        m_Dependencies.clear();
        m_Dependencies.resize(dependencies.size());
        for (size_t i = 0; i < dependencies.size(); ++i)
            m_Dependencies[i].Create(dependencies[i].c_str(), MemLabel::String);
    }
}

template <class TransferFunction> void AssetBundle::TransferStoredVersion1(TransferFunction& transfer)
{
    // Assets without preload ranges: the container maps paths to pointers.
    std::multimap<EngineString, PPtr<Object>> container;
    PPtr<Object> mainAsset;
    transfer.Transfer(container, "m_Container");
    transfer.Transfer(mainAsset, "m_MainAsset");
    m_Container.clear();
    for (const auto& entry : container)
        m_Container.emplace(entry.first, AssetInfo{0, 0, entry.second});
    m_MainAsset = AssetInfo{0, 0, mainAsset};
}

template <class TransferFunction> void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    bool oldestForm = false;
    bool version2 = false;
    if constexpr (requires { transfer.IsVersionAtMost(1); })
    {
        // Data read by type tree counts as built for an older runtime.
        m_RuntimeCompatibility = 0;
        oldestForm = transfer.IsVersionAtMost(1);
        version2 = transfer.IsVersion(2);
        if (oldestForm)
            TransferStoredVersion1(transfer);
    }
    if (!oldestForm)
    {
        transfer.Transfer(m_PreloadTable, "m_PreloadTable");
        if constexpr (TransferFunction::kIsReading)
            m_Container.clear();
        transfer.Transfer(m_Container, "m_Container");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
        if (!version2)
            transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
        TransferStrings(transfer);
        transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
        transfer.Align();
    }
    if constexpr (TransferFunction::kIsReading || std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        // A stream that ran past its object (reported as corruption) leaves
        // half-read tables: keep none of them.
        if constexpr (requires { transfer.GetCachedReader().IsOutOfBounds(); })
        {
            if (transfer.GetCachedReader().IsOutOfBounds())
            {
                m_PreloadTable.clear();
                m_Container.clear();
                m_MainAsset = AssetInfo();
                m_Dependencies.clear();
            }
        }
        BuildLookups();
    }
}
