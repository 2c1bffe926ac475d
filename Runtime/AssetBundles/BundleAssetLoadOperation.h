#pragma once

#include <atomic>
#include <map>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Lifecycle/AsyncOperation.h"

struct ClassRecord;

// The load of assets of one bundle for an asset request: the entries the
// request matched and the objects to read for them. The operation is known to
// the bundle manager from construction to destruction, so that the unused-asset
// collection keeps what finished loads delivered.
//
// Threads: made, read and destroyed on the main thread; the manager reads its
// lists under its read lock.
class BundleAssetLoadOperation : public AsyncOperation
{
public:
    // The assets must be of the requested class or below it.
    BundleAssetLoadOperation(InstanceID bundle, const ClassRecord* requestedType);
    ~BundleAssetLoadOperation() override;

    bool IsDone() override { return m_Done.load(std::memory_order_acquire); }
    float GetProgress() override { return IsDone() ? 1.0f : 0.0f; }
    void SetDone() { m_Done.store(true, std::memory_order_release); }

    // The entries' assets that are of the requested class, in entry order (only
    // the first with firstOnly). Before the operation is done the preload lists
    // are collected and read first.
    void GetLoadedAssets(dynamic_array<Object*>& out, bool firstOnly);
    Object* GetAsset();
    void GetAllAssets(dynamic_array<Object*>& out);

    InstanceID GetBundle() const { return m_Bundle; }

    std::multimap<EngineString, AssetInfo> m_AssetEntries;
    dynamic_array<InstanceID> m_AssetList{MemLabel::BaseObject};
    dynamic_array<InstanceID> m_SecondList{MemLabel::BaseObject};

private:
    void Collect(dynamic_array<InstanceID>& out);

    InstanceID m_Bundle;
    const ClassRecord* m_RequestedType;
    std::atomic<bool> m_Done{false};
};
