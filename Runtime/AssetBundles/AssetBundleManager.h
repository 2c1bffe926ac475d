#pragma once

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Strings/EngineString.h"
#include "Runtime/Threads/LockOrder.h"

class AssetBundle;
class BundleAssetLoadOperation;

// The registry of loaded asset bundles: by bundle name (to follow a bundle's
// dependencies), by scene path and scene name for scene bundles, and the
// ordered list of objects to read when assets of bundles load.
//
// Threads: registration on the main thread under the write side of the lock;
// lookups and preload collection on the main and loading threads under the
// read side.
class AssetBundleManager
{
public:
    // A non-scene bundle takes its name from an earlier one of the same name; a
    // scene path keeps the bundle that registered it first (with a warning).
    void RegisterAssetBundle(AssetBundle* bundle);
    void UnregisterAssetBundle(AssetBundle* bundle);
    // The caller holds the lock for reading.
    AssetBundle* FindAssetBundleByName(std::string_view name) const;

    // Replaces the identifiers by the objects to read, in reading order: script
    // assets first, then by file index and local identifier, so each file is
    // read front to back. With dependencies every identifier not in memory is
    // expanded once through the preload range of the bundle holding it (the
    // given one, else the first dependency that has it), and on through that
    // bundle's dependencies; without, the identifiers are only filtered and
    // sorted. With scriptsOnly, everything but script assets goes.
    void CollectPreloadData(const AssetBundle* bundle, const std::vector<ConstantString>& dependencies, bool scriptsOnly,
                            dynamic_array<InstanceID>& ids, bool lockHeld);
    // The same from a bundle's identifier, with its dependencies; a warning and
    // nothing changed when it names no loaded bundle.
    void CollectBundlePreloadData(InstanceID bundle, bool scriptsOnly, dynamic_array<InstanceID>& ids);
    // The scene path and serialized file of a scene of a loaded bundle, by scene
    // name or path; false, with both left as they were, when none has it.
    bool GetSceneFilePath(std::string_view name, EngineString& scenePath, EngineString& filePath);

    // The asset loads of asset requests, from their construction to their
    // destruction (main thread).
    void AddAssetLoadOperation(BundleAssetLoadOperation* operation);
    void RemoveAssetLoadOperation(BundleAssetLoadOperation* operation);
    // Appends, in ascending order and once each, the objects of both lists of
    // every asset load that is done: the unused-asset collection keeps them.
    void CollectIDsOfFinishedLoads(dynamic_array<InstanceID>& out);

    OrderedReadWriteLock& GetLock() { return m_Lock; }

private:
    using VisitedSet = std::unordered_set<InstanceID>;
    void Walk(const AssetBundle* bundle, const std::vector<ConstantString>& dependencies, const dynamic_array<InstanceID>& ids,
              VisitedSet& visited, dynamic_array<InstanceID>& order, bool lockHeld);
    const AssetBundle* FindBundleOfAsset(InstanceID asset, const AssetBundle* bundle, const std::vector<ConstantString>& dependencies,
                                         dynamic_array<InstanceID>& out, bool lockHeld);

    // Sorted by strcmp of the names; one entry per name.
    std::vector<std::pair<ConstantString, AssetBundle*>> m_Names;
    struct PathHash
    {
        size_t operator()(const EngineString& path) const noexcept { return std::hash<std::string_view>()(path); }
    };
    using SceneTable = std::unordered_map<EngineString, AssetBundle*, PathHash>;
    SceneTable m_ScenePaths;
    SceneTable m_SceneNames;
    std::unordered_set<BundleAssetLoadOperation*> m_AssetLoads;
    OrderedReadWriteLock m_Lock{LockRank::kAssetBundleManager};
};

AssetBundleManager& GetAssetBundleManager();
