// Stored type trees in both forms. The first byte chooses: bit 0 the legacy
// recursive form (else the compact one), bit 1 the other byte order, the rest
// the legacy form's format version. A tree that reads walks cleanly and comes
// back equal through the compact form.

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace
{
constexpr int32_t kLegacyVersions[] = {2, 3, 4, 5, 9, 11};

void StartOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    SilenceEngineConsole();
    InitCleanupRegistry::InitializeAll();
}

// Every node's children name it as their father and lie one level deeper.
void CheckWalk(const TypeTree& tree)
{
    KORVA_FUZZ_CHECK(tree.GetNodeCount() >= 1 && tree.GetNode(0).m_Level == 0, "a tree has one root");
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        (void)node.Name();
        (void)node.Type();
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        {
            KORVA_FUZZ_CHECK(child.GetNode().m_Level == node.GetNode().m_Level + 1, "child one level deeper");
            KORVA_FUZZ_CHECK(child.Father() == node, "child's father");
        }
    }
}
} // namespace

KORVA_FUZZ_ENTRY(TypeTreeFuzzer)(const uint8_t* data, size_t size)
{
    StartOnce();
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    const bool legacy = (selector & 1) != 0;
    const bool swap = (selector & 2) != 0;
    const int32_t version = kLegacyVersions[(selector >> 2) % (sizeof(kLegacyVersions) / sizeof(kLegacyVersions[0]))];
    const uint8_t* const begin = data + 1;
    const uint8_t* const end = data + size;

    TypeTree tree;
    const uint8_t* cursor = begin;
    const bool read = legacy ? tree.ReadLegacy(cursor, end, version, swap) : tree.ReadBlob(cursor, end, swap);
    if (!read)
    {
        KORVA_FUZZ_CHECK(tree.GetNodeCount() == 1, "a refused tree is reset");
        return 0;
    }
    KORVA_FUZZ_CHECK(cursor > begin && cursor <= end, "the cursor stays inside the data");
    CheckWalk(tree);

    dynamic_array<uint8_t> blob(MemLabel::TypeTree);
    tree.WriteBlob(blob);
    TypeTree again;
    const uint8_t* blobCursor = blob.data();
    KORVA_FUZZ_CHECK(again.ReadBlob(blobCursor, blob.data() + blob.size(), false), "a read tree reads back");
    KORVA_FUZZ_CHECK(blobCursor == blob.data() + blob.size(), "the whole blob is read back");
    KORVA_FUZZ_CHECK(again.GetNodeCount() == tree.GetNodeCount() && TypeTree::EqualNodes(tree.Root(), again.Root()),
                     "a tree comes back equal through the compact form");
    return 0;
}

KORVA_FUZZ_CLEANUP(TypeTreeFuzzer)()
{
    InitCleanupRegistry::CleanupAll();
    RestoreEngineConsole();
}
