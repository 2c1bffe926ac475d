/*
 * Answers path lookups from one table and preloads an asset's dependencies from another, both
 * filled by the class's transfer. PreloadDependencies walks the dependency graph twice through
 * CollectDependencies, first loading scripts and then everything. Each step finds its record by
 * binary search, so the records must have been put in order by SortDependentAssets beforehand.
 */
#include "Runtime/Resources/ResourceManager.h"

#include <algorithm>

#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Strings/StringUtility.h"

KORVA_IMPLEMENT_OBJECT_CLASS(ResourceManager)

namespace
{
bool ObjectLess(const ResourceManager_Dependency& record, InstanceID instanceID)
{
    // Compares a record with a bare identifier for the binary search, in the same order as
    // SortDependentAssets.
    return record.m_Object.GetInstanceID() < instanceID;
}

// The class of the live object, else the one its serialized file records.
const ClassRecord* ClassOf(InstanceID instanceID)
{
    // Asking the file for an object that is not live lets the script pass learn its class without
    // loading it.
    if (Object* live = Object::IDToPointer(instanceID))
        return &live->GetClassRecord();
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr ? manager->GetSerializedClass(instanceID) : nullptr;
}

// The live object, else loaded through the persistent manager.
void Load(const PPtr<Object>& reference)
{
    // The cast does the loading; its result is not needed.
    static_cast<void>(static_cast<Object*>(reference));
}
} // namespace

ResourceManager::ResourceManager(MemoryLabel label, ObjectCreationMode mode) : ResourceManagerBase(label, mode)
{
}

ResourceManager::~ResourceManager() = default;

void ResourceManager::RegisterTransfers()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<ResourceManager>::Get());
}

void ResourceManager::UnregisterTransfers()
{
    UnregisterObjectTransferFunctions(kClassID);
}

ResourceManager::Range ResourceManager::GetPathRange(std::string_view path) const
{
    // A path without entries gives an empty range, with both iterators equal.
    return m_Container.equal_range(ToLower(EngineString(path)));
}

void ResourceManager::SortDependentAssets()
{
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
                     [](const ResourceManager_Dependency& a, const ResourceManager_Dependency& b)
                     { return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID(); });
}

void ResourceManager::PreloadDependencies(InstanceID instanceID)
{
    VisitedSet visited;
    CollectDependencies(instanceID, visited, true);
    // The first pass marked the same records, so without clearing the second would return at once.
    // If an asset lists a texture and then a script, pass one loads the script, and pass two loads
    // the texture and requests the script again.
    visited.clear();
    CollectDependencies(instanceID, visited, false);
}

void ResourceManager::CollectDependencies(InstanceID instanceID, VisitedSet& visited, bool scriptsOnly)
{
    // Stops endless recursion when two assets depend on each other, and repeated walks of shared
    // dependencies.
    if (visited.count(instanceID) != 0)
        return;
    const auto found = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), instanceID, &ObjectLess);
    if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != instanceID)
        return;
    visited.insert(instanceID);
    // Loading an asset can run code that reads this manager, so the record is
    // walked by position rather than through an iterator into it.
    const size_t position = static_cast<size_t>(found - m_DependentAssets.begin());
    for (size_t i = 0; position < m_DependentAssets.size() && i < m_DependentAssets[position].m_Dependencies.size(); ++i)
    {
        // Copied, since loading or recursing could move the record that holds it.
        const PPtr<Object> dependency = m_DependentAssets[position].m_Dependencies[i];
        if (!scriptsOnly)
        {
            Load(dependency);
        }
        else
        {
            const ClassRecord* dependencyClass = ClassOf(dependency.GetInstanceID());
            // A dependency of unknown class is passed over here; the second pass still loads it.
            if (dependencyClass != nullptr && dependencyClass->classID == ClassID::kMonoScript)
                Load(dependency);
        }
        // Dependencies that are not scripts are followed in the script pass too, because scripts
        // may lie deeper.
        CollectDependencies(dependency.GetInstanceID(), visited, scriptsOnly);
    }
}

ResourceManager* GetResourceManager()
{
    return GetManagerOfClass<ResourceManager>(ResourceManager::kManagerTableIndex);
}
