/*
 * Reads one mesh's stored bytes into an existing mesh through one of three readers. The converting
 * reader also needs a stored type tree, taken from one of two trees built on first use and shared
 * by later calls. The other two readers follow the mesh's own Transfer directly.
 */
#include "Runtime/Meshes/Fuzz/MeshReadFuzzInput.h"

#include "Runtime/Meshes/MeshTransfer.h"
#include "Runtime/Meshes/Tests/MeshStorageFixture.h"
#include "tools/TestSupport/ObjectModelStartup.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

const TypeTree& MeshReadRunningTree()
{
    static const TypeTree* s_Tree = []
    {
        // Never deleted, so the returned reference stays valid until the process ends.
        TypeTree* tree = new TypeTree();
        Mesh* mesh = NewTestObject<Mesh>();
        ObjectTransfersOf<Mesh>::Generate<TypeTree>(*mesh, *tree, 0);
        DestroySingleObject(mesh);
        return tree;
    }();
    return *s_Tree;
}

const TypeTree& MeshReadLegacyTree()
{
    static const TypeTree* s_Tree = []
    {
        TypeTree* tree = new TypeTree();
        LegacyMesh old;
        GenerateTypeTree(old, *tree, 0);
        return tree;
    }();
    return *s_Tree;
}

void ReadStoredMesh(Mesh& mesh, const uint8_t* bytes, size_t size, int32_t reader, uint8_t selector)
{
    // An empty input leaves the mesh as the caller made it.
    if (size == 0)
        return;
    // One block of exactly the input's size.
    uint8_t* block = const_cast<uint8_t*>(bytes);
    MemoryCacherReadBlocks source(&block, size, size);
    if (reader == 2)
    {
        ConvertingReadTransfer transfer;
        // The two selector bits are independent: 3 reads the version 5 tree as big-endian.
        const TypeTree& tree = (selector & kMeshReadLegacyTree) != 0 ? MeshReadLegacyTree() : MeshReadRunningTree();
        transfer.SetupRead(tree, source, 0, size, (selector & kMeshReadBigEndian) != 0 ? static_cast<uint32_t>(kTransferSwapEndianess) : 0u,
                           MemLabel::Serialization);
        transfer.TransferRoot(mesh);
        transfer.EndRead();
        return;
    }
    const auto run = [&](auto& transfer)
    {
        // The cached reader must be set on the source before Transfer pulls values from it.
        transfer.GetCachedReader().InitRead(source, 0, size);
        mesh.Transfer(transfer);
        transfer.GetCachedReader().End();
    };
    if (reader == 0)
    {
        StreamReadTransfer transfer;
        run(transfer);
    }
    else
    {
        // Every reader value other than 0 and 2 ends here.
        StreamReadSwappedTransfer transfer;
        run(transfer);
    }
}
