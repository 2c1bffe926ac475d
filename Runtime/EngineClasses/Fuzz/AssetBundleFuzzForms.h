#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Strings/EngineString.h"

// The older stored forms of the asset-bundle object, as the builds that wrote
// them did: for the fuzz entry's trees, its seeds and the tests.

// Version 1: paths straight to assets, no preload table.
struct AssetBundleVersion1
{
    static const char* GetTypeString() { return "AssetBundle"; }
    EngineString m_Name;
    std::multimap<EngineString, PPtr<Object>> m_Container;
    PPtr<Object> m_MainAsset;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Container, "m_Container");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
    }
};

// Version 2: preload ranges, but no compatibility field and nothing after the
// main asset.
struct AssetBundleVersion2
{
    static const char* GetTypeString() { return "AssetBundle"; }
    EngineString m_Name;
    dynamic_array<PPtr<Object>> m_PreloadTable{MemLabel::TempAlloc};
    std::multimap<EngineString, AssetInfo> m_Container;
    AssetInfo m_MainAsset;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_PreloadTable, "m_PreloadTable");
        transfer.Transfer(m_Container, "m_Container");
        transfer.Transfer(m_MainAsset, "m_MainAsset");
    }
};

// The fuzz entry's first byte, modulo the count: which read the rest gets.
enum AssetBundleFuzzRead : uint8_t
{
    kAssetBundleFuzzPlain = 0,
    kAssetBundleFuzzSwapped,
    kAssetBundleFuzzConverting, // through the current tree
    kAssetBundleFuzzConvertingVersion1,
    kAssetBundleFuzzConvertingVersion2,
    kAssetBundleFuzzReadCount,
};
