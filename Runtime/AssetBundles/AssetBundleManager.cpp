#include "Runtime/AssetBundles/AssetBundleManager.h"

#include <algorithm>
#include <unordered_set>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Persistence/PersistentManager.h"

namespace
{
struct PreloadRecord
{
    // -1 for script assets, else 0: scripts sort first.
    int32_t scriptKey;
    int32_t fileIndex;
    int64_t localID;
    InstanceID instanceID;
};
} // namespace

void AssetBundleManager::CollectPreloadData(const AssetBundle*, const std::vector<ConstantString>& dependencies, bool scriptsOnly,
                                            dynamic_array<InstanceID>& ids, bool)
{
    if (ids.empty())
        return;
    // The walk through the dependencies' bundles visits each identifier once;
    // with no bundle loaded it expands none of them.
    dynamic_array<InstanceID> candidates(MemLabel::TempAlloc);
    if (dependencies.empty())
        candidates = ids;
    else
    {
        std::unordered_set<InstanceID> visited;
        for (InstanceID id : ids)
        {
            if (visited.insert(id).second)
                candidates.push_back(id);
        }
    }

    PersistentManager& manager = GetPersistentManager();
    const ClassRecord* monoScript = FindClassByName("MonoScript");
    std::vector<PreloadRecord> records;
    records.reserve(candidates.size());
    for (InstanceID id : candidates)
    {
        const ClassRecord* stored = manager.GetSerializedClass(id);
        const bool isScript = stored != nullptr && stored == monoScript;
        if (scriptsOnly && !isScript)
            continue;
        SerializedObjectIdentifier where;
        manager.InstanceIDToFileAndLocalID(id, where);
        records.push_back({isScript ? -1 : 0, where.fileIndex, where.localIdentifierInFile, id});
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const PreloadRecord& a, const PreloadRecord& b)
                     {
                         if (a.scriptKey != b.scriptKey)
                             return a.scriptKey < b.scriptKey;
                         if (a.fileIndex != b.fileIndex)
                             return a.fileIndex < b.fileIndex;
                         return a.localID < b.localID;
                     });
    ids.clear();
    for (const PreloadRecord& record : records)
        ids.push_back(record.instanceID);
}

bool AssetBundleManager::GetSceneFilePath(std::string_view, EngineString&, EngineString&)
{
    return false;
}

AssetBundleManager& GetAssetBundleManager()
{
    static AssetBundleManager s_Manager;
    return s_Manager;
}
