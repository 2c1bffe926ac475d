// A stored mesh loaded through the persistent manager and drawn on the OpenGL
// ES device over Mesa: the fixture mesh written uncompressed and at levels 1
// to 3 into one serialized file; the uncompressed one draws exactly the pixels
// of the same mesh drawn from memory (and the golden Golden/mesh-stored.png),
// the compressed ones draw their decoded vertices, within their levels' steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Tests/MeshGlesFixture.h"
#include "Runtime/Meshes/Tests/MeshStorageFixture.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"
#include "tools/TestSupport/PersistenceTestSupport.h"

namespace
{
// Follows one mesh in four copies from memory to a serialized file, back through the load and on
// to pixels. The copies differ only in compression level, and the level 0 original stays in use as
// the reference for the loaded meshes' channels and for the drawn frame. Path IDs tie the two
// halves together: the copy of level n is written under n + 1, so the list of loaded meshes can be
// indexed by level. The two helpers turn a mesh channel and a frame into plain values that the
// checks compare.
const ::testing::Environment* const s_MeshStorageGlesClasses = KORVA_TEST_ENVIRONMENT(new MeshGlesClasses(true));

using MeshStorageGles = MeshGlesFixture<PlayerDataFolderFixture>;

// Reads the channel as packed floats, component c of vertex v at v * dimension + c. The cast comes
// first so that the product is computed as size_t.
std::vector<float> Channel(const Mesh& mesh, int32_t channel, int32_t dimension)
{
    std::vector<float> out(static_cast<size_t>(mesh.GetVertexData().GetVertexCount()) * dimension);
    mesh.GetChannel(channel, false, dimension, out.data());
    return out;
}

// Counts the pixels whose red, green or blue is above zero. Alpha is left out, so an opaque black
// background counts 0.
size_t LitPixels(const std::vector<uint8_t>& rgba)
{
    size_t lit = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        lit += (rgba[i] | rgba[i + 1] | rgba[i + 2]) != 0 ? 1 : 0;
    return lit;
}

TEST_F(MeshStorageGles, AStoredMeshLoadsThroughThePersistentManagerAndDrawsAsFromMemory)
{
    std::vector<SerializedFileObject> objects;
    for (uint8_t level = 0; level <= 3; ++level)
    {
        Mesh& mesh = NewGlesMesh();
        FillFixture(mesh);
        // The fixture's positions lie on one line: these span both submeshes' triangles.
        const Vector3f positions[kFixtureVertices] = {{-0.8f, -0.6f, 0.2f}, {-0.2f, -0.7f, 0.4f}, {-0.4f, 0.1f, 0.6f},
                                                      {0.2f, -0.5f, 0.1f},  {0.7f, 0.3f, 0.5f},   {0.1f, 0.6f, 0.3f}};
        mesh.SetVertices(positions, kFixtureVertices);
        // FillFixture computed the bounds from its own positions, so they are computed again for
        // the replaced ones.
        mesh.RecalculateBounds();
        mesh.SetMeshCompression(level);
        objects.push_back({&mesh, 0, 1 + level});
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectsToSerializedFile(SerializedFileWriterSettings(), objects, {}, {}, bytes));
    ASSERT_TRUE(WriteSerializedFileToDisk(PathOf("meshes.assets").c_str(), bytes));
    Mesh& fromMemory = *static_cast<Mesh*>(objects[0].object);
    fromMemory.UploadMeshData();

    // Opened before the load, so that the check for an empty console covers what the load prints.
    LogCapture log;
    ASSERT_EQ(GetPersistentManager().LoadFileCompletelyByPath("meshes.assets"), 0);
    std::vector<Mesh*> loaded;
    for (int64_t pathID = 1; pathID <= 4; ++pathID)
    {
        auto* mesh = dynamic_cast<Mesh*>(Object::IDToPointer(GetPersistentManager().InstanceIDFromPathAndLocalID("meshes.assets", pathID)));
        ASSERT_NE(mesh, nullptr) << pathID;
        m_Meshes.push_back(mesh);
        loaded.push_back(mesh);
        EXPECT_EQ(mesh->GetSubMeshCount(), 2);
        EXPECT_EQ(mesh->GetMeshCompression(), static_cast<uint8_t>(pathID - 1));
        EXPECT_EQ(mesh->GetSharedData().bindPose.size(), 2u);
        EXPECT_EQ(mesh->GetSharedData().shapeChannels.size(), 1u);
        EXPECT_EQ(mesh->GetSharedData().skin.size(), kFixtureVertices);
    }
    const std::vector<std::string> lines = LogCapture::ConsoleLines();
    // The message is streamed only when the check fails, and then the list has a first entry.
    EXPECT_TRUE(lines.empty()) << lines.front();

    // Both submeshes, drawn from memory and from the file.
    const std::vector<Vector3f> offsets = {{0, 0, 0}, {0, 0, 0}};
    m_Environment.BeginBlackFrame();
    DrawSubMeshes(fromMemory, 0, offsets);
    const std::vector<uint8_t> expected = m_Environment.EndFrameReadingPixels();
    // Two black frames would compare equal as well, so the reference must first prove that it
    // draws something.
    EXPECT_GT(LitPixels(expected), 200u);
    m_Environment.BeginBlackFrame();
    DrawSubMeshes(*loaded[0], 0, offsets);
    const std::vector<uint8_t> stored = m_Environment.EndFrameReadingPixels();
    EXPECT_TRUE(stored == expected) << "the uncompressed mesh draws the pixels of the mesh in memory";
    ExpectGolden(stored, "mesh-stored");

    // The compressed ones: positions within range / (2^bits - 1), normals
    // within their step, the skin as the weight rows give; each draws.
    const std::vector<float> positions = Channel(fromMemory, kShaderChannelVertex, 3);
    const std::vector<float> normals = Channel(fromMemory, kShaderChannelNormal, 3);
    // All x, y and z values are searched together: here they run from -0.8 to 0.7, a range of 1.5.
    const auto [lo, hi] = std::minmax_element(positions.begin(), positions.end());
    for (uint8_t level = 1; level <= 3; ++level)
    {
        Mesh& mesh = *loaded[level];
        const MeshCompressionBits& bits = GetMeshCompressionBits(level);
        const std::vector<float> decoded = Channel(mesh, kShaderChannelVertex, 3);
        ASSERT_EQ(decoded.size(), positions.size());
        // A 10-bit vector, say, would give 1.5 / 1023, a step of about 0.0015.
        const double step = (*hi - *lo) / (std::pow(2.0, bits.positions) - 1);
        for (size_t i = 0; i < decoded.size(); ++i)
            EXPECT_NEAR(decoded[i], positions[i], step) << int(level) << " position item " << i;
        const std::vector<float> decodedNormals = Channel(mesh, kShaderChannelNormal, 3);
        for (size_t i = 0; i < decodedNormals.size(); ++i)
            EXPECT_NEAR(decodedNormals[i], normals[i], 4.0 / (std::pow(2.0, bits.normals) - 1)) << int(level) << " normal item " << i;
        // Weights are stored in 31sts: 0.5 x 31 = 15.5 becomes 15, and the second weight 16
        // completes the 31. In vertex 4 the first three take 12, 9 and 6, and the fourth is the
        // remaining 4.
        EXPECT_EQ(mesh.GetSharedData().skin[2].weight[0], 15.0f / 31) << int(level);
        EXPECT_EQ(mesh.GetSharedData().skin[2].weight[1], 16.0f / 31) << int(level);
        EXPECT_EQ(mesh.GetSharedData().skin[4].weight[3], 4.0f / 31) << int(level);

        m_Environment.BeginBlackFrame();
        DrawSubMeshes(mesh, 0, offsets);
        // Decoded vertices may cover slightly different pixels than the reference, so only the
        // number of lit ones is checked.
        EXPECT_GT(LitPixels(m_Environment.EndFrameReadingPixels()), 200u) << int(level);
    }
}
} // namespace
