#pragma once

#include <string_view>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Strings/EngineString.h"

class AssetBundle;

// The registry of loaded asset bundles as far as loading needs it while this
// player loads no bundle: no asset is found in a bundle and no scene resolves
// to one, so scenes come from the build settings alone.
class AssetBundleManager
{
public:
    // Replaces the identifiers by the objects to read, in reading order: script
    // assets first, then by file index and local identifier, so each file is
    // read front to back. With dependencies the identifiers are walked once
    // each (repeats dropped; no bundle expands them); without, they are only
    // filtered and sorted. With scriptsOnly, everything but script assets goes.
    void CollectPreloadData(const AssetBundle* bundle, const std::vector<ConstantString>& dependencies, bool scriptsOnly,
                            dynamic_array<InstanceID>& ids, bool lockHeld);
    // The scene path and serialized file of a scene of a loaded bundle: false,
    // with both left as they were, since none is loaded.
    bool GetSceneFilePath(std::string_view name, EngineString& scenePath, EngineString& filePath);
};

AssetBundleManager& GetAssetBundleManager();
