/*
 * Serves an asset request from one bundle, whether or not its load has finished. Both public
 * getters go through GetLoadedAssets, which first forces the preload objects in when the operation
 * is not done, then filters the matched entries by class.
 */
#include "Runtime/AssetBundles/BundleAssetLoadOperation.h"

#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/PPtr.h"

// A null type falls back to the class record of Object, so the filter in GetLoadedAssets accepts
// every asset.
BundleAssetLoadOperation::BundleAssetLoadOperation(InstanceID bundle, const ClassRecord* requestedType)
    : m_Bundle(bundle), m_RequestedType(requestedType != nullptr ? requestedType : &Object::GetClassRecordStatic())
{
    GetAssetBundleManager().AddAssetLoadOperation(this);
}

BundleAssetLoadOperation::~BundleAssetLoadOperation()
{
    GetAssetBundleManager().RemoveAssetLoadOperation(this);
}

void BundleAssetLoadOperation::Collect(dynamic_array<InstanceID>& out)
{
    AssetBundleManager& manager = GetAssetBundleManager();
    manager.CollectBundlePreloadData(m_Bundle, false, m_AssetList);
    manager.CollectBundlePreloadData(m_Bundle, false, m_SecondList);
    out = m_AssetList;
}

void BundleAssetLoadOperation::GetLoadedAssets(dynamic_array<Object*>& out, bool firstOnly)
{
    out.clear();
    if (!IsDone())
    {
        // Dereferencing is done for its loading effect; the returned objects are ignored, as
        // results come from the entries below.
        dynamic_array<InstanceID> toRead(MemLabel::TempAlloc);
        Collect(toRead);
        for (InstanceID id : toRead)
            DereferenceInstanceID(id);
    }
    for (const auto& entry : m_AssetEntries)
    {
        Object* asset = entry.second.asset;
        // Entries without a loaded asset are skipped, so the result can be shorter than the entry
        // list.
        if (asset == nullptr || !asset->IsDerivedFrom(*m_RequestedType))
            continue;
        out.push_back(asset);
        if (firstOnly)
            break;
    }
}

Object* BundleAssetLoadOperation::GetAsset()
{
    dynamic_array<Object*> assets(MemLabel::TempAlloc);
    GetLoadedAssets(assets, true);
    return assets.empty() ? nullptr : assets[0];
}

void BundleAssetLoadOperation::GetAllAssets(dynamic_array<Object*>& out)
{
    GetLoadedAssets(out, false);
}
