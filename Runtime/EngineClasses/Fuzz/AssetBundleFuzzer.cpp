// The asset-bundle object's stored form fed hostile bytes: plain, byte-swapped,
// and converting through the current tree and those of the two older versions.
// After the read every asset's preload data is asked for and its range checked
// against the table; the object is made as loading makes it.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/EngineClasses/Fuzz/AssetBundleFuzzForms.h"
#include "Runtime/EngineClasses/Fuzz/EngineClassFuzzSupport.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
constexpr uint64_t kBlockSize = 256;

// Reads the whole source into the bundle through a transfer whose type fixes the byte order. The
// flags are set before InitRead, and End closes the reader once the bundle has taken its fields.
template <class Transfer> void StreamRead(AssetBundle& bundle, CacheReaderBase& source, uint64_t size, uint32_t flags)
{
    Transfer transfer;
    transfer.SetFlags(flags);
    transfer.GetCachedReader().InitRead(source, 0, size);
    bundle.Transfer(transfer);
    transfer.GetCachedReader().End();
}

// Describes the layout that the bytes are supposed to have. For the two older versions a
// default-made object of the old form supplies the tree, so the current bundle then has to convert
// from fields it may no longer store that way.
void BuildTree(AssetBundleFuzzRead read, AssetBundle& bundle, TypeTree& tree)
{
    if (read == kAssetBundleFuzzConvertingVersion1)
    {
        AssetBundleVersion1 old;
        BuildObjectTypeTree(old, "AssetBundle", tree);
    }
    else if (read == kAssetBundleFuzzConvertingVersion2)
    {
        AssetBundleVersion2 old;
        BuildObjectTypeTree(old, "AssetBundle", tree);
    }
    else
    {
        BuildObjectTypeTree(bundle, "AssetBundle", tree);
    }
}

// Holds the read to its promise: whatever the bytes said, each container entry left in the bundle
// must have a range inside the preload table and an asset whose preload data can be found. A
// breach aborts, which the fuzzer reports as a crash.
void CheckLookups(const AssetBundle& bundle)
{
    const size_t tableSize = bundle.m_PreloadTable.size();
    for (const auto& entry : bundle.m_Container)
    {
        const AssetInfo& info = entry.second;
        // Negative values are tested first because the unsigned sum would hide them: index -1 with
        // size 1 wraps to 0 and would pass. With a table of 3, index 1 and size 2 fit exactly,
        // while index 2 and size 5 reach 7 and abort.
        if (info.preloadIndex < 0 || info.preloadSize < 0 || uint64_t(info.preloadIndex) + uint64_t(info.preloadSize) > tableSize)
            abort();
        dynamic_array<InstanceID> ids(MemLabel::TempAlloc);
        if (!bundle.GetPreloadData(info.asset.GetInstanceID(), ids))
            abort();
        bundle.FindByShortName(entry.first);
    }
}
} // namespace

KORVA_FUZZ_ENTRY(AssetBundleStoredFormFuzzer)(const uint8_t* data, size_t size)
{
    StartEngineClassFuzzing();
    if (size == 0)
        return 0;
    // The modulo gives each byte value a read; 7, for example, becomes 2, the conversion through
    // the current tree.
    const AssetBundleFuzzRead read = static_cast<AssetBundleFuzzRead>(data[0] % kAssetBundleFuzzReadCount);
    std::vector<uint8_t> bytes(data + 1, data + size);
    std::vector<uint8_t*> blocks;
    // Cuts the input into blocks without copying: 600 bytes give pointers at 0, 256 and 512, and
    // the total length passed below bounds the short last one. An empty input still gets one block
    // entry. The pointers lead into bytes, which must not be resized while the source is in use.
    for (size_t at = 0; at < bytes.size() || blocks.empty(); at += kBlockSize)
        blocks.push_back(bytes.data() + at);
    MemoryCacherReadBlocks source(blocks.data(), bytes.size(), kBlockSize);

    Object* object = ProduceUnregisteredObject(*FindClassByClassID(AssetBundle::kClassID));
    if (object == nullptr)
        return 0;
    AssetBundle& bundle = static_cast<AssetBundle&>(*object);
    switch (read)
    {
    case kAssetBundleFuzzPlain:
        StreamRead<StreamReadTransfer>(bundle, source, bytes.size(), 0);
        break;
    case kAssetBundleFuzzSwapped:
        StreamRead<StreamReadSwappedTransfer>(bundle, source, bytes.size(), 0);
        break;
    default:
    {
        TypeTree tree(MemLabel::TypeTree);
        BuildTree(read, bundle, tree);
        ConvertingReadTransfer transfer;
        transfer.SetupRead(tree, source, 0, bytes.size(), 0, MemLabel::BaseObject);
        bundle.Transfer(transfer);
        transfer.EndRead();
        break;
    }
    }
    CheckLookups(bundle);
    DestructAndFreeObject(object);
    return 0;
}

KORVA_FUZZ_CLEANUP(AssetBundleStoredFormFuzzer)()
{
    StopEngineClassFuzzing();
}
