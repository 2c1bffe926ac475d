/*
 * Keeps the player's build settings usable at run time: the scene list with its level file names,
 * and the class and script hashes. Stored hashes come in through TakeStoredHashes, which maps
 * class IDs to class records and sorts both tables; the two hash getters then search them by
 * bisection, so they depend on that sort. The Stored functions turn the tables back into plain
 * pairs. Level names are derived from the scene list in AwakeAfterLoad and are not available
 * before it has run.
 */
#include "Runtime/Settings/BuildSettings.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Settings/ProcessExit.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Strings/EngineVersion.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Strings/StringUtility.h"

KORVA_IMPLEMENT_OBJECT_CLASS(BuildSettings)

namespace
{
constexpr const char* kOldestSupportedVersion = "5.0.0a1";
constexpr std::string_view kAssetsFolder = "Assets/";

// Orders by the first 64-bit word, then the second. Sorting and lookup of script hashes both use
// it, so the two cannot drift apart.
bool HashLess(const Hash128& a, const Hash128& b)
{
    if (a.u64[0] != b.u64[0])
        return a.u64[0] < b.u64[0];
    return a.u64[1] < b.u64[1];
}

// Orders by record address, which holds only within one run of the process. Equal records fall
// back on the hash, so with duplicates GetRuntimeClassHash finds the smallest hash.
bool ClassHashLess(const BuildSettings::ClassHash& a, const BuildSettings::ClassHash& b)
{
    const uintptr_t left = reinterpret_cast<uintptr_t>(a.classRecord);
    const uintptr_t right = reinterpret_cast<uintptr_t>(b.classRecord);
    if (left != right)
        return left < right;
    return HashLess(a.hash, b.hash);
}

// Lengths are compared first, so a mere prefix never matches; two empty views are equal without
// their data pointers being read.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && (a.empty() || StrNICmp(a.data(), b.data(), a.size()) == 0);
}

// The path without the extension of its last component.
std::string_view WithoutExtension(std::string_view path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder name: "Assets/v1.2/Main" comes back whole,
    // while "Assets/v1.2/Main.unity" loses its ending.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

std::string_view LastComponent(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}
} // namespace

BuildSettings::BuildSettings(MemoryLabel label, ObjectCreationMode mode)
    : BuildSettingsBase(label, mode), m_Version("1.6.0"), m_GraphicsAPIs(MemLabel::Manager)
{
}

BuildSettings::~BuildSettings() = default;

void BuildSettings::RegisterTransfers()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<BuildSettings>::Get());
}

void BuildSettings::UnregisterTransfers()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void BuildSettings::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    BuildSettingsBase::AwakeAfterLoad(mode);
    // Resizing to the scene count also drops names left from an earlier load. The name follows the
    // position alone, so scene 0 is "level0" whatever its path.
    m_LevelFileNames.resize(scenes.size());
    for (size_t i = 0; i < scenes.size(); ++i)
        m_LevelFileNames[i] = Format("level%d", static_cast<int>(i));
}

bool BuildSettings::CheckStoredVersion(const EngineString& version)
{
    EngineVersion stored;
    ParseEngineVersion(stored, version.c_str());
    EngineVersion oldest;
    ParseEngineVersion(oldest, kOldestSupportedVersion);
    // Only a strictly older version is refused; data stored by exactly the oldest supported
    // version passes.
    if (!(stored < oldest))
        return true;
    ErrorString("Incompatible build settings.");
    ExitPlayerProcess(1);
    return false;
}

StoredSettings::PairMap<StoredSettings::ClassHashPair> BuildSettings::StoredClassHashes() const
{
    StoredSettings::PairMap<StoredSettings::ClassHashPair> stored;
    stored.pairs.reserve(runtimeClassHashes.size());
    for (const ClassHash& entry : runtimeClassHashes)
    {
        StoredSettings::ClassHashPair pair;
        // Record addresses mean nothing outside this process, so the class ID is stored. A null
        // record becomes -1, which TakeStoredHashes turns back into null.
        pair.first.classID = entry.classRecord != nullptr ? entry.classRecord->classID : -1;
        pair.second.value = entry.hash;
        stored.pairs.push_back(pair);
    }
    return stored;
}

StoredSettings::PairMap<StoredSettings::HashHashPair> BuildSettings::StoredScriptHashes() const
{
    StoredSettings::PairMap<StoredSettings::HashHashPair> stored;
    stored.pairs.reserve(scriptHashes.size());
    for (const ScriptHash& entry : scriptHashes)
    {
        StoredSettings::HashHashPair pair;
        pair.first.value = entry.key;
        pair.second.value = entry.hash;
        stored.pairs.push_back(pair);
    }
    return stored;
}

void BuildSettings::TakeStoredHashes(const StoredSettings::PairMap<StoredSettings::ClassHashPair>& classHashes,
                                     const StoredSettings::PairMap<StoredSettings::HashHashPair>& scriptHashesRead)
{
    runtimeClassHashes.clear();
    runtimeClassHashes.reserve(classHashes.pairs.size());
    for (const StoredSettings::ClassHashPair& pair : classHashes.pairs)
    {
        // A class that is not registered gets the registry's placeholder, so its
        // hash can still be looked up by that record.
        const int32_t classID = pair.first.classID;
        const ClassRecord* record = nullptr;
        if (classID != -1)
        {
            record = FindClassByClassID(classID);
            if (record == nullptr)
                record = FindOrCreateUnregisteredClass(classID);
        }
        runtimeClassHashes.push_back(ClassHash{record, pair.second.value});
    }
    scriptHashes.clear();
    scriptHashes.reserve(scriptHashesRead.pairs.size());
    for (const StoredSettings::HashHashPair& pair : scriptHashesRead.pairs)
        scriptHashes.push_back(ScriptHash{pair.first.value, pair.second.value});
    // The pairs arrive in stored order, and record addresses differ between runs, so both tables
    // must be sorted here before any lookup.
    SortHashes();
}

void BuildSettings::SortHashes()
{
    std::sort(runtimeClassHashes.begin(), runtimeClassHashes.end(), &ClassHashLess);
    // The stable sort keeps entries with equal keys in stored order, so GetScriptHash returns the
    // first one stored.
    std::stable_sort(scriptHashes.begin(), scriptHashes.end(),
                     [](const ScriptHash& a, const ScriptHash& b) { return HashLess(a.key, b.key); });
}

EngineString BuildSettings::GetLevelFileName(int32_t index) const
{
    // Both sizes are checked because the names are rebuilt only in AwakeAfterLoad and may differ
    // in number from the scenes until then. An index out of range gives an empty string.
    if (index < 0 || static_cast<size_t>(index) >= scenes.size() || static_cast<size_t>(index) >= m_LevelFileNames.size())
        return EngineString();
    return m_LevelFileNames[static_cast<size_t>(index)];
}

int32_t BuildSettings::GetSceneIndexByName(std::string_view name) const
{
    // A name without a slash is compared with bare file names: "main" finds
    // "Assets/Levels/Main.unity", but "Main.unity" does not, as the extension is cut from the
    // scene only. If several folders hold the same file name, the lowest index wins.
    if (name.find('/') == std::string_view::npos)
    {
        for (size_t i = 0; i < scenes.size(); ++i)
        {
            if (EqualsIgnoringCase(WithoutExtension(LastComponent(scenes[i])), name))
                return static_cast<int32_t>(i);
        }
        return -1;
    }
    // Full paths are tried over the whole list first, so an exact path wins over a shortened match
    // at a lower index.
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        if (EqualsIgnoringCase(scenes[i], name))
            return static_cast<int32_t>(i);
    }
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        // Here "Assets/Levels/Main.unity" is reduced to "Levels/Main", so a path relative to the
        // assets folder and without extension is found too.
        std::string_view reduced = WithoutExtension(scenes[i]);
        if (StartsWithIgnoringCase(reduced, kAssetsFolder))
            reduced.remove_prefix(kAssetsFolder.size());
        if (EqualsIgnoringCase(reduced, name))
            return static_cast<int32_t>(i);
    }
    return -1;
}

EngineString BuildSettings::GetAssetBundleScenePath(std::string_view name)
{
    return CompleteScenePath(name);
}

Hash128 BuildSettings::GetRuntimeClassHash(const ClassRecord* classRecord) const
{
    // Compares addresses only, in the order ClassHashLess sorts by. The search yields the first
    // entry not below the key, which may be another class, hence the equality test; a class
    // without an entry gives a default Hash128.
    const auto found = std::lower_bound(runtimeClassHashes.begin(), runtimeClassHashes.end(), classRecord,
                                        [](const ClassHash& entry, const ClassRecord* key)
                                        { return reinterpret_cast<uintptr_t>(entry.classRecord) < reinterpret_cast<uintptr_t>(key); });
    return found != runtimeClassHashes.end() && found->classRecord == classRecord ? found->hash : Hash128();
}

Hash128 BuildSettings::GetScriptHash(const Hash128& key) const
{
    // Needs the table sorted by key; an unknown key gives a default Hash128, as for classes.
    const auto found = std::lower_bound(scriptHashes.begin(), scriptHashes.end(), key,
                                        [](const ScriptHash& entry, const Hash128& wanted) { return HashLess(entry.key, wanted); });
    return found != scriptHashes.end() && found->key == key ? found->hash : Hash128();
}

BuildSettings* GetBuildSettingsPtr()
{
    return GetManagerOfClass<BuildSettings>(BuildSettings::kManagerTableIndex);
}

BuildSettings& GetBuildSettings()
{
    // The pointer is dereferenced unchecked, so callers need the manager to exist already.
    return *GetBuildSettingsPtr();
}
