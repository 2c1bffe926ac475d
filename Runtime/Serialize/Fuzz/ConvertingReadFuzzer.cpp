// The converting read of an object through a stored tree that may describe it
// wrongly: the tree and the bytes come from the input (SerializeFuzzFlags), the
// running class is fixed. Nothing may be read outside the object's bytes, and
// the walks over stored data must end within the time limit.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/Fuzz/SerializeFuzzClasses.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace
{
constexpr uint64_t kBlockSize = 64;

bool s_Started = false;

void StartOnce()
{
    if (s_Started)
        return;
    s_Started = true;
    SilenceEngineConsole();
    InitCleanupRegistry::InitializeAll();
    RegisterDefaultTypeConverters();
    RegisterSerializeFuzzRenames();
}

template <class T> void Read(T& object, const TypeTree& tree, CacheReaderBase& source, uint64_t size, uint32_t flags)
{
    ConvertingReadTransfer transfer;
    transfer.SetupRead(tree, source, 0, size, flags, MemLabel::Serialization);
    transfer.TransferRoot(object);
    transfer.EndRead();
}
} // namespace

KORVA_FUZZ_ENTRY(ConvertingReadFuzzer)(const uint8_t* data, size_t size)
{
    StartOnce();
    if (size < 5)
        return 0;
    const uint8_t flags = data[0];
    uint32_t treeSize = 0;
    memcpy(&treeSize, data + 1, 4);
    const uint8_t* cursor = data + 5;
    const uint8_t* const end = data + size;
    if (treeSize > size_t(end - cursor))
        return 0;
    TypeTree tree;
    if (!tree.ReadBlob(cursor, cursor + treeSize, (flags & kSerializeFuzzSwapped) != 0))
        return 0;
    cursor = data + 5 + treeSize;

    // The object's bytes in blocks, as a memory source serves them.
    std::vector<uint8_t> bytes(cursor, end);
    std::vector<uint8_t*> blocks;
    for (size_t at = 0; at < bytes.size() || blocks.empty(); at += kBlockSize)
        blocks.push_back(bytes.data() + at);
    MemoryCacherReadBlocks source(blocks.data(), bytes.size(), kBlockSize);
    const uint32_t transferFlags = (flags & kSerializeFuzzSwapped) != 0 ? uint32_t(kTransferSwapEndianess) : 0u;
    if ((flags & kSerializeFuzzReadChanged) != 0)
    {
        TestObjectChanged object;
        Read(object, tree, source, bytes.size(), transferFlags);
    }
    else
    {
        FuzzWide object;
        Read(object, tree, source, bytes.size(), transferFlags);
    }
    return 0;
}

KORVA_FUZZ_CLEANUP(ConvertingReadFuzzer)()
{
    if (!s_Started)
        return;
    ClearTypeConverters();
    InitCleanupRegistry::CleanupAll();
    RestoreEngineConsole();
    s_Started = false;
}
