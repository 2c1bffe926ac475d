/*
 * Finds loaded bundles by name or scene and works out which objects must be read when bundle
 * assets load. Registration fills the name and scene tables; the preload walk then uses the name
 * table to step from a bundle to its dependencies, gathering identifiers that are finally sorted
 * into reading order. The tables and the set of running asset loads hold plain pointers and share
 * one lock, so whatever is registered must be removed before it is destroyed. Sorting needs the
 * persistent manager, whose lock comes earlier in the lock order.
 */
#include "Runtime/AssetBundles/AssetBundleManager.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "Runtime/Archive/ArchiveStorageReader.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/BundleAssetLoadOperation.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// Sort key of one object, filled in before sorting so that comparisons need no calls into the
// persistent manager.
struct PreloadRecord
{
    // -1 for script assets, else 0: scripts sort first.
    int32_t scriptKey;
    int32_t fileIndex;
    int64_t localID;
    InstanceID instanceID;
};

// The scene paths a bundle registers: its container's paths when it carries scenes.
std::vector<EngineString> ScenePathsOf(const AssetBundle& bundle)
{
    std::vector<EngineString> paths;
    if (bundle.m_IsStreamedSceneAssetBundle)
    {
        for (const auto& entry : bundle.m_Container)
            paths.push_back(entry.first);
    }
    return paths;
}

EngineString SceneNameOf(std::string_view path)
{
    return DeletePathNameExtension(GetLastPathNameComponent(path));
}

// The place of a name in a table sorted by strcmp, and whether it holds the name.
template <class Table> auto LowerBoundName(Table& names, const char* name)
{
    // Binary search, so it holds only while the table stays sorted by strcmp. The result is the
    // first entry not less than the name, which is also where a new name belongs.
    return std::lower_bound(names.begin(), names.end(), name,
                            [](const std::pair<ConstantString, AssetBundle*>& entry, const char* key)
                            { return strcmp(entry.first.c_str(), key) < 0; });
}
template <class Table, class Iterator> bool HoldsName(const Table& names, Iterator at, const char* name)
{
    // The lower bound may be the end or a greater name: looking for "b" in "a", "c" lands on "c",
    // which is no match.
    return at != names.end() && strcmp(at->first.c_str(), name) == 0;
}
} // namespace

void AssetBundleManager::RegisterAssetBundle(AssetBundle* bundle)
{
    const std::vector<EngineString> scenePaths = ScenePathsOf(*bundle);
    OrderedReadWriteLock::AutoWriteLock lock(m_Lock);
    if (!bundle->m_IsStreamedSceneAssetBundle)
    {
        const char* name = bundle->m_AssetBundleName.c_str();
        auto at = LowerBoundName(m_Names, name);
        if (HoldsName(m_Names, at, name))
            at->second = bundle;
        else
            m_Names.insert(at, {bundle->m_AssetBundleName, bundle});
    }
    for (const EngineString& path : scenePaths)
    {
        // A refused path adds no scene name either. Two different paths can still share a name:
        // "Assets/A/Menu.unity" and "Assets/B/Menu.unity" both give "Menu", and the bundle
        // registered first keeps it.
        auto inserted = m_ScenePaths.emplace(path, bundle);
        if (inserted.second)
        {
            m_SceneNames.emplace(SceneNameOf(path), bundle);
            continue;
        }
        WarningString(EngineString("Scene '") + path + "' from AssetBundle '" + bundle->GetName() +
                      "' is already registered with another AssetBundle '" + inserted.first->second->GetName() + "'.");
    }
}

void AssetBundleManager::UnregisterAssetBundle(AssetBundle* bundle)
{
    // The keys are worked out again from the bundle, so its container, name and scene flag must be
    // the same as when it was registered.
    const std::vector<EngineString> scenePaths = ScenePathsOf(*bundle);
    OrderedReadWriteLock::AutoWriteLock lock(m_Lock);
    if (!bundle->m_IsStreamedSceneAssetBundle)
    {
        const char* name = bundle->m_AssetBundleName.c_str();
        auto at = LowerBoundName(m_Names, name);
        if (HoldsName(m_Names, at, name))
            m_Names.erase(at);
    }
    for (const EngineString& path : scenePaths)
    {
        auto found = m_ScenePaths.find(path);
        // A path or scene name this bundle failed to claim belongs to another bundle, whose entry
        // must stay.
        if (found != m_ScenePaths.end() && found->second == bundle)
            m_ScenePaths.erase(found);
        auto named = m_SceneNames.find(SceneNameOf(path));
        if (named != m_SceneNames.end() && named->second == bundle)
            m_SceneNames.erase(named);
    }
}

AssetBundle* AssetBundleManager::FindAssetBundleByName(std::string_view name) const
{
    // strcmp needs a terminated string, which a string_view does not promise.
    const EngineString key(name);
    auto at = LowerBoundName(m_Names, key.c_str());
    return HoldsName(m_Names, at, key.c_str()) ? at->second : nullptr;
}

const AssetBundle* AssetBundleManager::FindBundleOfAsset(InstanceID asset, const AssetBundle* bundle,
                                                         const std::vector<ConstantString>& dependencies, dynamic_array<InstanceID>& out,
                                                         bool lockHeld)
{
    if (!lockHeld)
        m_Lock.ReadLock();
    const AssetBundle* found = nullptr;
    if (bundle != nullptr && bundle->GetPreloadData(asset, out))
        found = bundle;
    // Dependencies are tried in their stored order and the first holder wins. A name with no
    // registered bundle is passed over, so an asset found only there yields null.
    for (size_t i = 0; found == nullptr && i < dependencies.size(); ++i)
    {
        const AssetBundle* dependency = FindAssetBundleByName(dependencies[i].c_str());
        if (dependency != nullptr && dependency->GetPreloadData(asset, out))
            found = dependency;
    }
    if (!lockHeld)
        m_Lock.ReadUnlock();
    return found;
}

// Depth first, each identifier listed before what it needs. If asset 10 has the range 10, 11, the
// walk lists 10, recurses, skips the repeated 10 and lists 11. The visited set is shared by the
// whole recursion, so bundles that refer to each other cannot make it loop.
void AssetBundleManager::Walk(const AssetBundle* bundle, const std::vector<ConstantString>& dependencies,
                              const dynamic_array<InstanceID>& ids, VisitedSet& visited, dynamic_array<InstanceID>& order, bool lockHeld)
{
    dynamic_array<InstanceID> scratch(MemLabel::TempAlloc);
    for (InstanceID id : ids)
    {
        if (!visited.insert(id).second)
            continue;
        order.push_back(id);
        // An object already in memory stays in the list, but its preload range is not followed.
        if (Object::IDToPointer(id) != nullptr)
            continue;
        const AssetBundle* holder = FindBundleOfAsset(id, bundle, dependencies, scratch, lockHeld);
        // The callee iterates over this scratch list and fills one of its own. The search moves on
        // with the holder's dependencies, not the caller's.
        if (holder != nullptr)
            Walk(holder, holder->m_Dependencies, scratch, visited, order, lockHeld);
        // GetPreloadData appends, so leftovers would be taken for the next asset's range.
        scratch.clear();
    }
}

namespace
{
// Scripts first, then by file and local identifier. Asks the persistent
// manager, whose lock ranks before the bundle manager's: never called with the
// latter held.
void SortBundlePreloadCandidates(const dynamic_array<InstanceID>& candidates, bool scriptsOnly, dynamic_array<InstanceID>& ids)
{
    PersistentManager& manager = GetPersistentManager();
    const ClassRecord* monoScript = FindClassByName("MonoScript");
    std::vector<PreloadRecord> records;
    records.reserve(candidates.size());
    for (InstanceID id : candidates)
    {
        const ClassRecord* stored = manager.GetSerializedClass(id);
        // The null test matters when MonoScript is not a registered class: an object without a
        // stored class would otherwise equal the null record and count as a script.
        const bool isScript = stored != nullptr && stored == monoScript;
        if (scriptsOnly && !isScript)
            continue;
        SerializedObjectIdentifier where;
        manager.InstanceIDToFileAndLocalID(id, where);
        records.push_back({isScript ? -1 : 0, where.fileIndex, where.localIdentifierInFile, id});
    }
    // As (script key, file, local identifier), the records (0, 2, 5), (-1, 3, 1), (0, 1, 9) come
    // out as (-1, 3, 1), (0, 1, 9), (0, 2, 5). Records with equal keys keep the order in which
    // they were gathered.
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
} // namespace

void AssetBundleManager::CollectPreloadData(const AssetBundle* bundle, const std::vector<ConstantString>& dependencies, bool scriptsOnly,
                                            dynamic_array<InstanceID>& ids, bool lockHeld)
{
    if (ids.empty())
        return;
    dynamic_array<InstanceID> candidates(MemLabel::TempAlloc);
    if (dependencies.empty())
        candidates = ids;
    else
    {
        VisitedSet visited;
        Walk(bundle, dependencies, ids, visited, candidates, lockHeld);
    }

    SortBundlePreloadCandidates(candidates, scriptsOnly, ids);
}

void AssetBundleManager::CollectBundlePreloadData(InstanceID bundleID, bool scriptsOnly, dynamic_array<InstanceID>& ids)
{
    // Declared outside the locked block to carry the result past it: the read lock has to be
    // released before sorting asks the persistent manager.
    dynamic_array<InstanceID> candidates(MemLabel::TempAlloc);
    {
        OrderedReadWriteLock::AutoReadLock lock(m_Lock);
        Object* object = bundleID != 0 ? Object::IDToPointer(bundleID) : nullptr;
        // The identifier may by now name nothing, or an object of another class, so the class is
        // checked before the static cast.
        if (object == nullptr || !object->IsDerivedFrom(AssetBundle::GetClassRecordStatic()))
        {
            WarningString("Asset bundle was already unloaded.");
            return;
        }
        const AssetBundle& bundle = static_cast<const AssetBundle&>(*object);
        if (ids.empty())
            return;
        if (bundle.m_Dependencies.empty())
            candidates = ids;
        else
        {
            VisitedSet visited;
            // The read lock is already held by this scope, hence true: the lookups inside must not
            // take it again.
            Walk(&bundle, bundle.m_Dependencies, ids, visited, candidates, true);
        }
    }
    SortBundlePreloadCandidates(candidates, scriptsOnly, ids);
}

bool AssetBundleManager::GetSceneFilePath(std::string_view name, EngineString& scenePath, EngineString& filePath)
{
    OrderedReadWriteLock::AutoReadLock lock(m_Lock);
    const AssetBundle* bundle = nullptr;
    EngineString foundPath;
    // A slash marks a path; anything else is looked up as a bare scene name.
    if (name.find('/') == std::string_view::npos)
    {
        auto found = m_SceneNames.find(EngineString(name));
        if (found != m_SceneNames.end())
        {
            bundle = found->second;
            const EngineString key(name);
            // The name table gives only the bundle, so the full path is recovered from its
            // container. The first match in path order is taken, ignoring case.
            for (const auto& entry : bundle->m_Container)
            {
                if (StrICmp(SceneNameOf(entry.first).c_str(), key.c_str()) == 0)
                {
                    foundPath = entry.first;
                    break;
                }
            }
        }
    }
    else
    {
        auto found = m_ScenePaths.find(CompleteScenePath(name));
        if (found != m_ScenePaths.end())
        {
            bundle = found->second;
            foundPath = found->first;
        }
    }
    // Both outputs are written only after this test, and the first node read below needs a
    // non-empty list.
    if (bundle == nullptr || bundle->m_Archive == nullptr || !bundle->m_Archive->IsDirectoryKnown() ||
        bundle->m_Archive->GetNodes().empty())
        return false;
    scenePath = foundPath;
    // For "Assets/Menu.unity" in an archive whose first node is "BuildPlayer-Menu.sharedAssets",
    // the folder is "archive:/BuildPlayer-Menu/" and the file "BuildPlayer-Menu".
    filePath =
        AppendPathName(GetArchiveMountPath(bundle->m_Archive->GetNodes()[0].m_Path), EngineString("BuildPlayer-") + SceneNameOf(name));
    return true;
}

void AssetBundleManager::AddAssetLoadOperation(BundleAssetLoadOperation* operation)
{
    OrderedReadWriteLock::AutoWriteLock lock(m_Lock);
    // The set does not own the operation; a pointer left behind after destruction would be
    // dereferenced by CollectIDsOfFinishedLoads.
    m_AssetLoads.insert(operation);
}

void AssetBundleManager::RemoveAssetLoadOperation(BundleAssetLoadOperation* operation)
{
    OrderedReadWriteLock::AutoWriteLock lock(m_Lock);
    m_AssetLoads.erase(operation);
}

void AssetBundleManager::CollectIDsOfFinishedLoads(dynamic_array<InstanceID>& out)
{
    OrderedReadWriteLock::AutoReadLock lock(m_Lock);
    if (m_AssetLoads.empty())
        return;
    // The ordered set both sorts and removes duplicates: lists 7, 3 and 3, 9 append 3, 7, 9. What
    // the output already held is kept and not compared.
    std::set<InstanceID> gathered;
    for (BundleAssetLoadOperation* operation : m_AssetLoads)
    {
        // The lists of an unfinished load are not touched.
        if (!operation->IsDone())
            continue;
        gathered.insert(operation->m_AssetList.begin(), operation->m_AssetList.end());
        gathered.insert(operation->m_SecondList.begin(), operation->m_SecondList.end());
    }
    for (InstanceID id : gathered)
        out.push_back(id);
}

AssetBundleManager& GetAssetBundleManager()
{
    // Built on the first call, which the language makes thread-safe.
    static AssetBundleManager s_Manager;
    return s_Manager;
}
