#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Strings/EngineString.h"

class PPtrRemapTransfer;

// The base the manager table's classes share; the registry's class stands in
// until the manager module's GlobalGameManager exists.
using ResourceManagerBase = ObjectStandIns::GlobalGameManager;

// The assets one resource depends on, in stored order.
struct ResourceManager_Dependency
{
    static const char* GetTypeString() { return "ResourceManager_Dependency"; }

    PPtr<Object> m_Object;
    std::vector<PPtr<Object>, stl_allocator<PPtr<Object>, MemLabel::Resource>> m_Dependencies;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }
};

// The build's resources, the assets scripts load by path (manager-table entry
// 12, class 147): each path to the objects stored under it, and for an asset
// the assets it depends on. Loaded with the global managers; main thread.
//
// Keys are matched as stored: lookups lower-case only the query, so a key with
// an upper-case ASCII letter is never found (the data tool stores keys in lower
// case). Equal keys keep the order they were read in. The dependency records
// stay sorted by their object's instance identifier (signed) after every read
// and after every reference remap, which can change identifiers.
class ResourceManager : public ResourceManagerBase
{
    KORVA_DECLARE_OBJECT_CLASS(ResourceManager, ResourceManagerBase)

public:
    static constexpr int32_t kClassID = ClassID::kResourceManager;
    static constexpr int32_t kManagerTableIndex = 12;

    // Ordered by byte-wise key comparison.
    using Container = std::multimap<EngineString, PPtr<Object>, std::less<EngineString>,
                                    stl_allocator<std::pair<const EngineString, PPtr<Object>>, MemLabel::Resource>>;
    using Range = std::pair<Container::const_iterator, Container::const_iterator>;
    using Dependencies = std::vector<ResourceManager_Dependency, stl_allocator<ResourceManager_Dependency, MemLabel::Resource>>;

    ResourceManager(MemoryLabel label, ObjectCreationMode mode);
    ~ResourceManager() override;

    // Its references are not followed when unused assets are collected.
    bool IgnoreInDependencyTracking() const override { return true; }

    // The class has no class callbacks: start-up registers its transfers.
    static void RegisterTransfers();
    static void UnregisterTransfers();

    // Stored form: "m_Container", then "m_DependentAssets".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // The entries whose key equals the path with ASCII "A" to "Z" lower-cased.
    Range GetPathRange(std::string_view path) const;
    // Loads what the object depends on, every script of the closure first; not
    // the object itself. An identifier without a record does nothing.
    void PreloadDependencies(InstanceID instanceID);
    // Sorts the dependency records by their object's instance identifier.
    void SortDependentAssets();

    Container m_Container;
    Dependencies m_DependentAssets;

private:
    using VisitedSet = std::set<InstanceID, std::less<InstanceID>, stl_allocator<InstanceID, MemLabel::TempAlloc>>;
    void CollectDependencies(InstanceID instanceID, VisitedSet& visited, bool scriptsOnly);
};

// The manager of table entry 12, or null before the global managers are loaded.
ResourceManager* GetResourceManager();

template <class TransferFunction> void ResourceManager::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if constexpr (TransferFunction::kIsReading || std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        SortDependentAssets();
}
