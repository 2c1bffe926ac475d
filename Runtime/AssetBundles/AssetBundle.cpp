/*
 * Turns a bundle's serialized tables into something that can be searched. After a read,
 * BuildLookups validates the preload ranges, then derives the short-name and preload indexes from
 * the container; GetPreloadData and FindByShortName answer from those indexes alone, so a later
 * change to the container needs another BuildLookups. Two free functions work out where an
 * archive's files are mounted.
 */
#include "Runtime/AssetBundles/AssetBundle.h"

#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

KORVA_IMPLEMENT_OBJECT_CLASS(AssetBundle)

namespace
{
constexpr uint32_t kAssetBundleHideFlags = 61;

bool RangeInside(const AssetInfo& info, size_t tableSize)
{
    if (info.preloadIndex < 0 || info.preloadSize < 0)
        return false;
    // Added in 64 bits, since two large int32 values would overflow. With a table of 5, index 3
    // and size 2 pass (5 <= 5), while index 4 and size 2 fail (6).
    return static_cast<uint64_t>(info.preloadIndex) + static_cast<uint64_t>(info.preloadSize) <= tableSize;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}
} // namespace

AssetBundle::AssetBundle(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    SetHideFlags(kAssetBundleHideFlags);
}

AssetBundle::~AssetBundle() = default;

void AssetBundle::RegisterTransfers()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<AssetBundle>::Get());
}

void AssetBundle::UnregisterTransfers()
{
    UnregisterObjectTransferFunctions(kClassID);
}

bool AssetBundle::DropRangesOutsideTable()
{
    const size_t tableSize = m_PreloadTable.size();
    bool dropped = false;
    for (auto it = m_Container.begin(); it != m_Container.end();)
    {
        if (RangeInside(it->second, tableSize))
        {
            ++it;
            continue;
        }
        it = m_Container.erase(it);
        dropped = true;
    }
    if (!RangeInside(m_MainAsset, tableSize))
    {
        // The default range, 0 and 0, fits even an empty table.
        m_MainAsset = AssetInfo();
        dropped = true;
    }
    return dropped;
}

void AssetBundle::BuildLookups()
{
    if (DropRangesOutsideTable())
    {
        // Data of stored version 1 carries no bundle name, so the object's name stands in.
        const char* name = m_AssetBundleName.c_str()[0] != '\0' ? m_AssetBundleName.c_str() : GetName();
        ErrorStringObject(EngineString("The AssetBundle '") + name +
                              "' has assets whose preload range leaves its preload table; they were dropped.",
                          GetInstanceID());
    }
    m_ShortNames.clear();
    m_PreloadIndex.clear();
    for (const auto& entry : m_Container)
    {
        m_ShortNames.emplace(DeletePathNameExtension(GetLastPathNameComponent(entry.first)), entry.second);
        // An asset listed under two paths keeps the range of the path that sorts first, as emplace
        // never overwrites; the short-name multimap keeps both entries.
        m_PreloadIndex.emplace(entry.second.asset.GetInstanceID(), entry.second);
    }
}

bool AssetBundle::GetPreloadData(InstanceID asset, dynamic_array<InstanceID>& out) const
{
    auto found = m_PreloadIndex.find(asset);
    if (found == m_PreloadIndex.end())
        return false;
    const AssetInfo& info = found->second;
    // BuildLookups keeps only ranges inside the table.
    for (int32_t i = 0; i < info.preloadSize; ++i)
        out.push_back(m_PreloadTable[static_cast<size_t>(info.preloadIndex + i)].GetInstanceID());
    return true;
}

std::pair<std::multimap<EngineString, AssetInfo>::const_iterator, std::multimap<EngineString, AssetInfo>::const_iterator>
AssetBundle::FindByShortName(std::string_view name) const
{
    return m_ShortNames.equal_range(EngineString(name));
}

EngineString GetArchiveFolderName(std::string_view firstNodePath)
{
    if (StartsWith(firstNodePath, "CustomAssetBundle") || StartsWith(firstNodePath, "CAB"))
        return EngineString(firstNodePath) + "/";
    // "BuildPlayer-Menu.sharedAssets" gives "BuildPlayer-Menu/", whereas a "CAB" path keeps its
    // whole text.
    if (StartsWith(firstNodePath, "BuildPlayer"))
        return DeletePathNameExtension(GetLastPathNameComponent(firstNodePath)) + "/";
    return EngineString();
}

EngineString GetArchiveMountPath(std::string_view firstNodePath)
{
    // With an unrecognised first node the folder is empty and the result is just "archive:/".
    return EngineString("archive:/") + GetArchiveFolderName(firstNodePath);
}
