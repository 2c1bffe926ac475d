/*
 * Maps tag and layer numbers to names and back, and keeps the ordered list of sorting layers. The
 * constructor, Reset and a read all go through ResetNames, which registers the built-in names; a
 * read then adds the stored names through the same AddTag and AddLayer, where the earlier entry
 * wins. Reset, the Register functions and the lookups assert the main thread, while the helpers
 * that do the work do not, because loading calls them from another thread.
 */
#include "Runtime/Tags/TagManager.h"

#include <algorithm>

#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Strings/Format.h"

KORVA_IMPLEMENT_OBJECT_CLASS(TagManager)

namespace
{
struct BuiltInName
{
    uint32_t number;
    const char* name;
};

// In registration order.
constexpr BuiltInName kBuiltInTags[] = {
    {0, "Untagged"}, {1, "Respawn"}, {2, "Finish"}, {3, "EditorOnly"}, {5, "MainCamera"}, {7, "GameController"}, {6, "Player"},
};
// Layers 3, 6 and 7 have no built-in name and read back as empty.
constexpr BuiltInName kBuiltInLayers[] = {
    {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"},
};
} // namespace

TagManager::TagManager(MemoryLabel label, ObjectCreationMode mode) : TagManagerBase(label, mode), m_DefaultSortingLayerIndex(0)
{
    ResetNames();
}

TagManager::~TagManager() = default;

void TagManager::Reset()
{
    KORVA_ASSERT_MAIN_THREAD();
    ResetNames();
}

// Clearing has to come first: AddTag and AddLayer keep what they find, so names left from an
// earlier load would win over the new ones.
void TagManager::ResetNames()
{
    m_TagsByName.clear();
    m_TagsByNumber.clear();
    m_LayersByName.clear();
    for (EngineString& name : m_LayerNames)
        name.clear();
    m_SortingLayers.clear();
    // The unique ID stays at its initial 0, and that number, not the name, marks the default
    // layer.
    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    m_SortingLayers.push_back(defaultLayer);
    m_DefaultSortingLayerIndex = 0;

    for (const BuiltInName& tag : kBuiltInTags)
        AddTag(tag.number, tag.name);
    for (const BuiltInName& layer : kBuiltInLayers)
        AddLayer(layer.number, layer.name);
}

void TagManager::RegisterDefaultTag(uint32_t tag, const EngineString& name)
{
    KORVA_ASSERT_MAIN_THREAD();
    AddTag(tag, name);
}

// The two maps accept or refuse an entry independently. A stored tag "Player" numbered 20000
// leaves the name at its built-in 6, yet 20000 still gets the name "Player" and is written out
// again. Repeated empty names are refused without a message, since several stored tags may be
// empty.
void TagManager::AddTag(uint32_t tag, const EngineString& name)
{
    if (!m_TagsByName.emplace(name, tag).second && !name.empty())
        LogMessage("Default GameObject Tag: " + name + " already registered", 0, "", __LINE__, kLogLog, GetInstanceID());
    if (!m_TagsByNumber.emplace(tag, name).second)
        LogMessage("Default GameObject Tag for name: " + name + " already registered", 0, "", __LINE__, kLogLog, GetInstanceID());
}

void TagManager::RegisterDefaultLayer(uint32_t layer, const EngineString& name)
{
    KORVA_ASSERT_MAIN_THREAD();
    AddLayer(layer, name);
}

void TagManager::AddLayer(uint32_t layer, const EngineString& name)
{
    // Tested before either table is touched, so a refused layer leaves no name behind.
    if (layer >= kLayerCount)
    {
        ErrorStringObject("Layer index out of bounds", GetInstanceID());
        return;
    }
    if (!m_LayersByName.emplace(name, layer).second && !name.empty())
        LogMessage("Default GameObject BitMask: " + name + " already registered", 0, "", __LINE__, kLogLog, GetInstanceID());
    // An empty slot counts as free. The name is stored here even if the map above refused it, so
    // two layers can share a name while the map keeps the lower registration's number.
    if (!m_LayerNames[layer].empty())
        LogMessage("Default GameObject BitMask for name: " + name + " already registered", 0, "", __LINE__, kLogLog, GetInstanceID());
    else
        m_LayerNames[layer] = name;
}

int32_t TagManager::StringToTag(const EngineString& name) const
{
    KORVA_ASSERT_MAIN_THREAD();
    const auto found = m_TagsByName.find(name);
    return found != m_TagsByName.end() ? static_cast<int32_t>(found->second) : -1;
}

EngineString TagManager::TagToString(uint32_t tag) const
{
    KORVA_ASSERT_MAIN_THREAD();
    const auto found = m_TagsByNumber.find(tag);
    return found != m_TagsByNumber.end() ? found->second : EngineString();
}

EngineString TagManager::LayerToName(uint32_t layer) const
{
    KORVA_ASSERT_MAIN_THREAD();
    if (layer < kLayerCount)
        return m_LayerNames[layer];
    LogMessage("Layer index out of bounds", 0, "", __LINE__, kLogModeError, GetInstanceID());
    return EngineString();
}

// With the IDs 7, 0 and 9 in the list the default index is 1, so 7 gives 0 - 1 = -1 and 9 gives 2
// - 1 = 1. A result of 0 does not tell the default layer from an unknown ID;
// IsValidSortingLayerUniqueID does.
int32_t TagManager::GetSortingLayerIndexFromUniqueID(uint32_t uniqueID) const
{
    KORVA_ASSERT_MAIN_THREAD();
    if (uniqueID == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return static_cast<int32_t>(i) - m_DefaultSortingLayerIndex;
    }
    return 0;
}

bool TagManager::IsValidSortingLayerUniqueID(uint32_t uniqueID) const
{
    KORVA_ASSERT_MAIN_THREAD();
    // Needs no search, because ResetNames and ApplyStoredSortingLayers both leave an entry with ID
    // 0 in the list.
    if (uniqueID == 0)
        return true;
    return std::any_of(m_SortingLayers.begin(), m_SortingLayers.end(),
                       [uniqueID](const SortingLayerEntry& entry) { return entry.uniqueID == uniqueID; });
}

// The text is the key of the stored field and must match it exactly. The number runs on across
// both groups: 7 gives "Builtin Layer 7" and 8 gives "User Layer 8".
EngineString TagManager::GetVersion1LayerFieldName(uint32_t layer)
{
    return layer < kFirstUserLayer ? Format("Builtin Layer %d", static_cast<int>(layer)) : Format("User Layer %d", static_cast<int>(layer));
}

// The position sets the number, so an empty entry still uses one up and the tags after it do not
// shift.
void TagManager::ApplyStoredTags(const NameList& tags)
{
    for (size_t i = 0; i < tags.size(); ++i)
        AddTag(kFirstUserTag + static_cast<uint32_t>(i), tags[i]);
}

// A list of 40 names applies only entries 8 to 31, and one of eight or fewer applies none.
void TagManager::ApplyStoredLayers(const NameList& layers)
{
    const size_t count = std::min<size_t>(layers.size(), kLayerCount);
    for (size_t i = kFirstUserLayer; i < count; ++i)
        AddLayer(static_cast<uint32_t>(i), layers[i]);
}

void TagManager::ApplyStoredSortingLayers(std::vector<SortingLayerEntry>& sortingLayers)
{
    // Swapping avoids copying the names; the caller's vector is left with the previous list.
    m_SortingLayers.swap(sortingLayers);
    const auto isDefault = [](const SortingLayerEntry& entry) { return entry.uniqueID == 0; };
    auto found = std::find_if(m_SortingLayers.begin(), m_SortingLayers.end(), isDefault);
    if (found == m_SortingLayers.end())
    {
        SortingLayerEntry defaultLayer;
        defaultLayer.name = "Default";
        // IDs 7 and 9 become 0, 7 and 9. Inserting invalidates iterators, so found is set anew
        // before the index is computed from it.
        m_SortingLayers.insert(m_SortingLayers.begin(), defaultLayer);
        found = m_SortingLayers.begin();
    }
    m_DefaultSortingLayerIndex = static_cast<int32_t>(found - m_SortingLayers.begin());
}

TagManager::NameList TagManager::GetUserTagsForWriting(bool skipEmpty) const
{
    KORVA_ASSERT_MAIN_THREAD();
    NameList tags;
    // The map is sorted by number, so the names come out in the order in which ApplyStoredTags
    // counts them. Leaving out empty names closes gaps: "A", "", "B" is written as "A", "B", and B
    // is then read back as 20001 instead of 20002.
    for (auto it = m_TagsByNumber.lower_bound(kFirstUserTag); it != m_TagsByNumber.end() && it->first <= kLastUserTag; ++it)
    {
        if (skipEmpty && it->second.empty())
            continue;
        tags.push_back(it->second);
    }
    return tags;
}

void TagManager::RegisterTransfers()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<TagManager>::Get());
}

void TagManager::UnregisterTransfers()
{
    UnregisterObjectTransferFunctions(kClassID);
}

TagManager* GetTagManagerPtr()
{
    Object* manager = GetManagerByIndex(TagManager::kManagerTableIndex);
    // The class is tested first because the static_cast below checks nothing itself.
    if (manager == nullptr || !manager->IsDerivedFrom(TagManager::GetClassRecordStatic()))
        return nullptr;
    return static_cast<TagManager*>(manager);
}

// The caller must know that the table entry holds a tag manager, since the pointer is used without
// a null test. Where it may be missing, GetTagManagerPtr is the one to call.
TagManager& GetTagManager()
{
    return *GetTagManagerPtr();
}
