#pragma once

#include <cstdint>

#include "Runtime/Objects/Object.h"
#include "Runtime/UnusedAssets/Internal/InstanceIDHashTable.h"

class GenericSlowGarbageCollector;

// Reference counts of assets that holders outside the object graph keep (the
// animation system's asset holders); every held identifier is a root of the
// unused-asset collection. One instance, made by the start-up registry and
// destroyed at shutdown; while it exists its marking hook is registered in
// GlobalCallbacks array 7. Main thread only.
class AssetReferenceStorage
{
public:
    AssetReferenceStorage();
    ~AssetReferenceStorage();
    AssetReferenceStorage(const AssetReferenceStorage&) = delete;
    AssetReferenceStorage& operator=(const AssetReferenceStorage&) = delete;

    // Counts a reference up; identifier 0 is ignored.
    void Acquire(InstanceID instanceID);
    // Counts a reference down and drops the entry at zero; identifier 0 and
    // identifiers the storage does not hold are ignored.
    void Release(InstanceID instanceID);
    // 0 when not held.
    int32_t GetReferenceCount(InstanceID instanceID);
    uint32_t GetHeldCount() const { return m_Counts.Count(); }

    // Marks every held identifier.
    void MarkReferences(GenericSlowGarbageCollector& collector);

private:
    // Empty key 0, deleted key -1.
    UnusedAssetsDetail::InstanceIDHashTable<0, -1> m_Counts;
};

// The instance, null before start-up and after shutdown.
AssetReferenceStorage* GetAssetReferenceStorage();

// An asset holder's reference: 0 when made; one counted reference to its asset
// while it names one.
class AssetReferenceHandle
{
public:
    AssetReferenceHandle() = default;
    ~AssetReferenceHandle() { Reset(0); }
    AssetReferenceHandle(const AssetReferenceHandle&) = delete;
    AssetReferenceHandle& operator=(const AssetReferenceHandle&) = delete;

    // Takes a reference to the new asset, then lets go of the old one.
    void Reset(InstanceID instanceID);
    InstanceID GetInstanceID() const { return m_InstanceID; }

private:
    InstanceID m_InstanceID = 0;
};
