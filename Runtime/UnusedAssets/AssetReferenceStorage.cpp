/*
 * Counts references per instance identifier in one hash table and marks the identifiers it holds
 * when a collection gathers its roots. The start-up registry makes and destroys the single
 * storage, whose constructor and destructor register and unregister the marking hook. Hook and
 * handles reach the storage through the same static pointer, and while it is null a handle just
 * remembers its identifier.
 */
#include "Runtime/UnusedAssets/AssetReferenceStorage.h"

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "Runtime/UnusedAssets/GarbageCollector.h"

namespace
{
AssetReferenceStorage* s_AssetReferenceStorage = nullptr;

// The pointer is still null while the constructor registers this hook, as it is assigned after
// construction.
void MarkStoredReferences(GenericSlowGarbageCollector& collector)
{
    if (s_AssetReferenceStorage != nullptr)
        s_AssetReferenceStorage->MarkReferences(collector);
}

void CreateAssetReferenceStorage(void*)
{
    if (s_AssetReferenceStorage == nullptr)
        s_AssetReferenceStorage = KORVA_NEW(AssetReferenceStorage, MemLabel::AssetReference);
}

void DestroyAssetReferenceStorage(void*)
{
    if (s_AssetReferenceStorage != nullptr)
        KORVA_DELETE(s_AssetReferenceStorage, MemLabel::AssetReference);
    s_AssetReferenceStorage = nullptr;
}

InitCleanupRegistration s_AssetReferenceStorageRegistration(&CreateAssetReferenceStorage, &DestroyAssetReferenceStorage);
} // namespace

AssetReferenceStorage* GetAssetReferenceStorage()
{
    return s_AssetReferenceStorage;
}

AssetReferenceStorage::AssetReferenceStorage() : m_Counts(MemLabel::AssetReference)
{
    GetGlobalCallbacks().collectGarbageRoots.Register(&MarkStoredReferences);
}

AssetReferenceStorage::~AssetReferenceStorage()
{
    GetGlobalCallbacks().collectGarbageRoots.Unregister(&MarkStoredReferences);
}

void AssetReferenceStorage::Acquire(InstanceID instanceID)
{
    if (instanceID == 0)
        return;
    // A new key starts at 0 and becomes 1 here; a held key gives its existing slot. Null means
    // that nothing was stored.
    if (int32_t* count = m_Counts.Insert(instanceID, 0))
        ++*count;
}

void AssetReferenceStorage::Release(InstanceID instanceID)
{
    if (instanceID == 0)
        return;
    int32_t* count = m_Counts.Find(instanceID);
    if (count == nullptr)
        return;
    // The last reference removes the entry, so MarkReferences can go by keys alone.
    if (*count <= 1)
        m_Counts.Erase(instanceID);
    else
        --*count;
}

int32_t AssetReferenceStorage::GetReferenceCount(InstanceID instanceID)
{
    const int32_t* count = m_Counts.Find(instanceID);
    return count != nullptr ? *count : 0;
}

void AssetReferenceStorage::MarkReferences(GenericSlowGarbageCollector& collector)
{
    for (uint32_t i = 0; i < m_Counts.BucketCount(); ++i)
    {
        const int32_t key = m_Counts.BucketAt(i).key;
        if (!decltype(m_Counts)::IsReserved(key))
            GenericSlowGarbageCollector::MarkReachable(key, collector);
    }
}

void AssetReferenceHandle::Reset(InstanceID instanceID)
{
    // Also ends the destructor's Reset(0) on an empty handle.
    if (instanceID == m_InstanceID)
        return;
    AssetReferenceStorage* storage = GetAssetReferenceStorage();
    if (storage != nullptr)
    {
        storage->Acquire(instanceID);
        storage->Release(m_InstanceID);
    }
    m_InstanceID = instanceID;
}
