#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Strings/EngineString.h"

// The base the manager table's classes share; the registry's class stands in
// until the manager module's GlobalGameManager exists.
using TagManagerBase = ObjectStandIns::GlobalGameManager;

// One sorting layer. Unique ID 0 is the built-in "Default" layer; the flag byte
// is copied with the entry and never stored.
struct SortingLayerEntry
{
    EngineString name;
    uint32_t uniqueID = 0;
    bool locked = false;

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(uniqueID, "uniqueID");
        transfer.Align();
    }
};

// The names of game-object tags, of the 32 layers and the list of sorting
// layers (manager table entry 2). Game objects keep only tag and layer numbers.
// Every read starts from the built-in state, so built-in tags and layers 0 to 7
// are never replaced by stored data; the first registration of a name or number
// stays in force. Main thread only.
class TagManager : public TagManagerBase
{
    KORVA_DECLARE_OBJECT_CLASS(TagManager, TagManagerBase)

public:
    static constexpr int32_t kClassID = ClassID::kTagManager;
    static constexpr int32_t kManagerTableIndex = 2;
    static constexpr uint32_t kLayerCount = 32;
    static constexpr uint32_t kFirstUserLayer = 8;
    static constexpr uint32_t kFirstUserTag = 20000;
    static constexpr uint32_t kLastUserTag = 30000;

    TagManager(MemoryLabel label, ObjectCreationMode mode);
    ~TagManager() override;

    static const char* GetTypeString() { return "TagManager"; }
    // The class has no class callbacks: start-up registers its transfers, so
    // that its stored tags and layers are read and written.
    static void RegisterTransfers();
    static void UnregisterTransfers();

    void ResetToDefaults() override { Reset(); }
    bool IgnoreInDependencyTracking() const override { return true; }

    // Built-in tags, layers and the "Default" sorting layer only.
    void Reset();
    void RegisterDefaultTag(uint32_t tag, const EngineString& name);
    // layer must be below 32.
    void RegisterDefaultLayer(uint32_t layer, const EngineString& name);

    // -1 for a name that is not a tag.
    int32_t StringToTag(const EngineString& name) const;
    // Empty for a number without a name.
    EngineString TagToString(uint32_t tag) const;
    // Empty, with an error, for a layer of 32 or above.
    EngineString LayerToName(uint32_t layer) const;

    // Position relative to the default layer; 0 for ID 0 and for unknown IDs.
    int32_t GetSortingLayerIndexFromUniqueID(uint32_t uniqueID) const;
    bool IsValidSortingLayerUniqueID(uint32_t uniqueID) const;
    const std::vector<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    int32_t GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

    // Version 2: "tags" (the user tags in ascending number), "layers" (all 32
    // names) and "m_SortingLayers". Reading resets first and registers what it
    // read as the two Register functions do, without their main-thread check
    // (a file's read runs on the loading thread).
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    template <class Key, class Value>
    using Map = std::map<Key, Value, std::less<Key>, stl_allocator<std::pair<const Key, Value>, MemLabel::String>>;
    using NameList = std::vector<EngineString, stl_allocator<EngineString, MemLabel::String>>;

    static EngineString GetVersion1LayerFieldName(uint32_t layer);
    // The work of Reset and the two Register functions without their
    // main-thread check: the constructor and a read run on the loading thread
    // too, when a file holds the tag manager.
    void ResetNames();
    void AddTag(uint32_t tag, const EngineString& name);
    void AddLayer(uint32_t layer, const EngineString& name);
    void ApplyStoredTags(const NameList& tags);
    void ApplyStoredLayers(const NameList& layers);
    void ApplyStoredSortingLayers(std::vector<SortingLayerEntry>& sortingLayers);
    NameList GetUserTagsForWriting(bool skipEmpty) const;

    Map<EngineString, uint32_t> m_TagsByName;
    Map<uint32_t, EngineString> m_TagsByNumber;
    Map<EngineString, uint32_t> m_LayersByName;
    EngineString m_LayerNames[kLayerCount];
    std::vector<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultSortingLayerIndex;
};

template <class TransferFunction> void TagManager::Transfer(TransferFunction& transfer)
{
    // The transfer flag of writing a serialized file.
    constexpr uint32_t kWritingSerializedFile = 0x1;
    transfer.SetVersion(2);
    if constexpr (TransferFunction::kIsReading)
    {
        ResetNames();
        NameList tags;
        transfer.Transfer(tags, "tags");
        ApplyStoredTags(tags);
        bool layersRead = false;
        // Version 1 kept each layer in a field of its own.
        if constexpr (requires {
                          transfer.IsVersion(1);
                          transfer.DidReadLastField();
                      })
        {
            if (transfer.IsVersion(1))
            {
                for (uint32_t i = 0; i < kLayerCount; ++i)
                {
                    EngineString name = m_LayerNames[i];
                    transfer.Transfer(name, GetVersion1LayerFieldName(i).c_str());
                    if (i >= kFirstUserLayer && transfer.DidReadLastField())
                        AddLayer(i, name);
                }
                layersRead = true;
            }
        }
        if (!layersRead)
        {
            NameList layers;
            transfer.Transfer(layers, "layers");
            ApplyStoredLayers(layers);
        }
        std::vector<SortingLayerEntry> sortingLayers;
        transfer.Transfer(sortingLayers, "m_SortingLayers");
        ApplyStoredSortingLayers(sortingLayers);
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        NameList tags = GetUserTagsForWriting((transfer.GetFlags() & kWritingSerializedFile) != 0);
        transfer.Transfer(tags, "tags");
        NameList layers(m_LayerNames, m_LayerNames + kLayerCount);
        transfer.Transfer(layers, "layers");
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    }
    else
    {
        // The type tree shows the fields with empty vectors; reference
        // remapping finds nothing in them.
        NameList tags;
        NameList layers;
        std::vector<SortingLayerEntry> sortingLayers;
        transfer.Transfer(tags, "tags");
        transfer.Transfer(layers, "layers");
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
}

// The manager of table entry 2, or null when the entry is empty or holds an
// object of another class.
TagManager* GetTagManagerPtr();
TagManager& GetTagManager();
