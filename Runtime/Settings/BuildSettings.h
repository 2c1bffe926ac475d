#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Hashing/Hash128.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Settings/Internal/StoredSettingsTypes.h"
#include "Runtime/Strings/EngineString.h"

// The base the manager table's classes share; the registry's class stands in
// until the manager module's GlobalGameManager exists.
using BuildSettingsBase = ObjectStandIns::GlobalGameManager;

// What the build the player runs is made of (manager-table entry 10, class 141):
// the scenes in build order, their level file names, the engine version the data
// was made with, the layout hashes of the classes and scripts it holds, and its
// graphics APIs. Read in the first managers pass; data made for an engine older
// than 5.0.0a1 stops the process. Nothing changes it after loading. Main thread.
class BuildSettings : public BuildSettingsBase
{
    KORVA_DECLARE_OBJECT_CLASS(BuildSettings, BuildSettingsBase)

public:
    static constexpr int32_t kClassID = ClassID::kBuildSettings;
    static constexpr int32_t kManagerTableIndex = 10;

    using StringList = std::vector<EngineString, stl_allocator<EngineString, MemLabel::Manager>>;
    // Sorted by (class record address, first hash word, second hash word), unsigned.
    struct ClassHash
    {
        const ClassRecord* classRecord;
        Hash128 hash;
    };
    // Sorted by the key's first word, then its second, unsigned.
    struct ScriptHash
    {
        Hash128 key;
        Hash128 hash;
    };

    BuildSettings(MemoryLabel label, ObjectCreationMode mode);
    ~BuildSettings() override;

    // Registers the class's transfers; the reverse. Start-up and shutdown.
    static void RegisterTransfers();
    static void UnregisterTransfers();

    // Any mode: the level file names "level0", "level1", ... of the scenes.
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;

    // Version 2. Reading stops after "m_Version" when the version is below
    // 5.0.0a1: "Incompatible build settings." is logged and the process ends
    // with code 1 (ExitPlayerProcess). The class hashes are sorted after reading, and
    // so are the script hashes, whatever order they were stored in.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // A copy of the level file name; empty for an index outside the scenes.
    EngineString GetLevelFileName(int32_t index) const;
    // The build index the name designates, or -1. A name without "/" matches a
    // scene's file name without extension; one with "/" first a whole scene path,
    // then a path without extension and without a leading "Assets/" folder. ASCII
    // case is ignored, and the lowest index wins.
    int32_t GetSceneIndexByName(std::string_view name) const;
    // The name with "Assets/" in front and ".korva" behind unless it has them
    // (ASCII case ignored).
    static EngineString GetAssetBundleScenePath(std::string_view name);
    // The stored hash, or the all-zero hash for a class or key that is not listed.
    Hash128 GetRuntimeClassHash(const ClassRecord* classRecord) const;
    Hash128 GetScriptHash(const Hash128& key) const;

    const StringList& GetLevelFileNames() const { return m_LevelFileNames; }
    const std::vector<ClassHash>& GetRuntimeClassHashes() const { return runtimeClassHashes; }
    const std::vector<ScriptHash>& GetScriptHashes() const { return scriptHashes; }
    // Sorts both hash lists as lookups need them.
    void SortHashes();

    StringList scenes;
    StringList preloadedPlugins;
    StringList enabledVRDevices;
    std::vector<ClassHash> runtimeClassHashes;
    std::vector<ScriptHash> scriptHashes;
    bool enableDynamicBatching = true;
    bool isEmbedded = false;
    bool hasShadows = true;
    bool hasSoftShadows = true;
    bool hasLocalLightShadows = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    bool hasClusterRendering = false;
    // A version that fails the check, so that stored data without one is refused.
    EngineString m_Version;
    dynamic_array<int32_t> m_GraphicsAPIs;

private:
    // False, after the report and ExitPlayerProcess(1), when the data is too old.
    static bool CheckStoredVersion(const EngineString& version);
    StoredSettings::PairMap<StoredSettings::ClassHashPair> StoredClassHashes() const;
    StoredSettings::PairMap<StoredSettings::HashHashPair> StoredScriptHashes() const;
    void TakeStoredHashes(const StoredSettings::PairMap<StoredSettings::ClassHashPair>& classHashes,
                          const StoredSettings::PairMap<StoredSettings::HashHashPair>& scriptHashesRead);

    StringList m_LevelFileNames;
};

// The manager of table entry 10, or null when the entry is empty or holds an
// object of another class (the managers are not loaded yet).
BuildSettings* GetBuildSettingsPtr();
BuildSettings& GetBuildSettings();

template <class TransferFunction> void BuildSettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(scenes, "scenes");
    transfer.Transfer(preloadedPlugins, "preloadedPlugins");
    transfer.Transfer(enabledVRDevices, "enabledVRDevices");
    transfer.Transfer(isEmbedded, "isEmbedded");
    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(hasSoftShadows, "hasSoftShadows");
    transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasClusterRendering, "hasClusterRendering");
    transfer.Align();
    transfer.Transfer(m_Version, "m_Version");
    if constexpr (TransferFunction::kIsReading)
    {
        if (!CheckStoredVersion(m_Version))
            return;
    }
    // The maps are stored by class identifier and as 16 bytes per hash; the
    // live lists hold class records and sort what they read. A read starts from
    // the current lists, so a converting read keeps a map the data lacks.
    StoredSettings::PairMap<StoredSettings::ClassHashPair> classHashes = StoredClassHashes();
    StoredSettings::PairMap<StoredSettings::HashHashPair> scriptHashesStored = StoredScriptHashes();
    transfer.Transfer(classHashes, "runtimeClassHashes");
    transfer.Transfer(scriptHashesStored, "scriptHashes");
    if constexpr (TransferFunction::kIsReading)
        TakeStoredHashes(classHashes, scriptHashesStored);
    transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
}
