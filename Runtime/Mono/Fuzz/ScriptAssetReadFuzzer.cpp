// The read transfers of the text asset, the script asset and the scripting
// manager, fed hostile bytes: plain, byte-swapped, converting through the
// running tree and through a version-1 script's tree. The first byte picks
// class and read (ScriptAssetFuzzSupport.h); the object is made as loading makes
// it and destroyed unintegrated.

#include <cstdint>
#include <vector>

#include "Runtime/EngineClasses/Fuzz/FuzzStreamRead.h"
#include "Runtime/Mono/Fuzz/ScriptAssetFuzzSupport.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
constexpr uint64_t kBlockSize = 256;
} // namespace

KORVA_FUZZ_ENTRY(ScriptAssetReadFuzzer)(const uint8_t* data, size_t size)
{
    StartScriptAssetFuzzing();
    if (size == 0)
        return 0;
    const ClassRecord& record = ScriptAssetFuzzClass(data[0] & 0x3);
    const auto read = static_cast<ScriptAssetFuzzRead>((data[0] >> 4) & 0x3);
    const uint32_t flags = (data[0] & 0x80) != 0 ? uint32_t(kTransferSwapEndianess) : 0u;

    std::vector<uint8_t> bytes(data + 1, data + size);
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < bytes.size() || blocks.empty(); at += kBlockSize)
        blocks.push_back(bytes.data() + at);
    MemoryCacherReadBlocks source(blocks.data(), bytes.size(), kBlockSize);

    // An identifier no object of the process is given: the object is never registered.
    constexpr InstanceID kUnregisteredInstanceID = 0x7FFFFFF0;
    Object* object = CreateObjectFromClassRecord(&record, kUnregisteredInstanceID, MemLabel::BaseObject, kCreateObjectFromNonMainThread);
    const ObjectTransferFunctions* functions = FindObjectTransferFunctions(record.classID);
    if (object == nullptr || functions == nullptr)
        return 0;
    switch (read)
    {
    case kScriptAssetFuzzPlain:
        FuzzStreamRead<StreamReadTransfer>(*object, functions->streamRead, source, bytes.size(), 0);
        break;
    case kScriptAssetFuzzSwapped:
        FuzzStreamRead<StreamReadSwappedTransfer>(*object, functions->streamReadSwapped, source, bytes.size(), 0);
        break;
    default:
    {
        TypeTree tree(MemLabel::TypeTree);
        if (read == kScriptAssetFuzzConvertingLegacy)
        {
            LegacyStoredScript legacy;
            GenerateTypeTree(legacy, tree, 0);
        }
        else
            functions->generateTypeTree(*object, tree, 0);
        ConvertingReadTransfer transfer;
        transfer.SetupRead(tree, source, 0, bytes.size(), flags, MemLabel::BaseObject);
        functions->convertingRead(*object, transfer);
        transfer.EndRead();
        break;
    }
    }
    DestructAndFreeObject(object);
    return 0;
}
