// Writes the mesh read entry's seeds with our own writer: the fixture mesh
// (submeshes, blend shapes, bind poses, skin) at every compression level, its
// big-endian form, two payloads of zero-bit vectors claiming billions of items,
// a mesh that is not readable, a vertex count no byte backs, and a version 5
// mesh.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Meshes/Fuzz/MeshReadFuzzInput.h"
#include "Runtime/Meshes/MeshTransfer.h"
#include "Runtime/Meshes/Tests/MeshStorageFixture.h"
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Serialize/Tests/Common/SerializeTestSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/ObjectModelStartup.h"

namespace
{
SeedInput MakeMeshSeed(uint8_t selector, const std::string& bytes)
{
    SeedInput seed = {selector};
    AppendBytes(seed, bytes.data(), bytes.size());
    return seed;
}

SeedCorpus MakeMeshReadSeeds()
{
    RunObjectModelStartup(
        [](ClassRegistry& registry)
        {
            RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
            RegisterClassForTest<NamedObject>(registry, NamedObject::kClassID, "NamedObject", true);
            RegisterClassForTest<Mesh>(registry, Mesh::kClassID, "Mesh");
        });
    SeedCorpus seeds;
    for (uint8_t level : {0, 1, 2, 3})
    {
        Mesh* mesh = NewTestObject<Mesh>();
        FillFixture(*mesh);
        mesh->SetMeshCompression(level);
        seeds.push_back(MakeMeshSeed(0, WriteBytes(*mesh)));
        if (level == 0)
        {
            // The big-endian file: bulk data in its order, then every value swapped.
            mesh->SwapIndexBytes();
            mesh->GetWritableSharedData().vertexData.SwapEndianness();
            const std::string little = WriteBytes(*mesh);
            std::vector<uint8_t> big(little.begin(), little.end());
            if (SwapObjectBytes(MeshReadRunningTree(), big, true))
                seeds.push_back(MakeMeshSeed(kMeshReadBigEndian, std::string(big.begin(), big.end())));
        }
        DestroySingleObject(mesh);
    }
    // The fuzzers' finds: zero-bit vectors claiming two billion items.
    for (void (*edit)(CompressedMesh&) : {ClaimTwoBillionZeroBitIndices, ClaimTwoBillionZeroBitInfluences})
    {
        Mesh* mesh = NewTestObject<Mesh>();
        FillFixture(*mesh);
        mesh->SetMeshCompression(1);
        seeds.push_back(MakeMeshSeed(0, StoredWithEditedPayload(*mesh, edit)));
        DestroySingleObject(mesh);
    }
    // Neither readable nor skinned: the indices go after the upload at awake.
    Mesh* unreadable = NewTestObject<Mesh>();
    FillFixture(*unreadable);
    unreadable->GetWritableSharedData().skin.clear();
    unreadable->SetIsReadable(false);
    seeds.push_back(MakeMeshSeed(0, WriteBytes(*unreadable)));
    DestroySingleObject(unreadable);
    Mesh* unbacked = NewTestObject<Mesh>();
    FillFixture(*unbacked);
    if (DropVerticesKeepingCount(*unbacked, kUnbackedVertexCount))
        seeds.push_back(MakeMeshSeed(0, WriteBytes(*unbacked)));
    DestroySingleObject(unbacked);
    LegacyMesh old;
    FillLegacyFixture(old);
    seeds.push_back(MakeMeshSeed(kMeshReadLegacyTree, WriteBytes(old)));
    return seeds;
}
} // namespace

int main(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, [](const std::vector<std::string>&) { return MakeMeshReadSeeds(); });
}
