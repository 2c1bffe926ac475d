// The mesh's stored form and its compressed payload: bit vectors, the codec's
// rows, byte-for-byte round trips at every level, big-endian and converting
// reads, and what reading refuses.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Meshes/MeshSkinning.h"
#include "Runtime/Meshes/MeshTransfer.h"
#include "Runtime/Meshes/Tests/MeshStorageFixture.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/Tests/Common/SerializeTestSupport.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Services/Physics.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
// Checks mesh storage from the inside out: single bit vectors, then the compressed payload built
// from them, then the bytes of whole meshes, and last the blend-shape and skinning loops that run
// on mesh data. The storage tests share one path: fill a mesh, write or compress it, often damage
// the result, read it into a fresh mesh and compare. Tests that count messages open their log
// capture after the preparation, so that only the step under test is counted. The initializer
// below installs the mesh classes during static initialization and uses the comma operator only to
// get a value for the variable.
const bool s_MeshStorageEnvironment = (InstallTestEnvironmentOnce<MeshClassesEnvironment>(), true);

// Copies by iterator range, so zero bytes inside the string are kept. The result can be edited in
// place, as the big-endian test does.
std::vector<uint8_t> AsVector(const std::string& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Adds reading and fixture helpers to the mesh test base. They return references to meshes made by
// NewMesh, so one test can hold a written mesh and its copy side by side.
class MeshStorageTest : public MeshTestBase
{
protected:
    // Reads without a type tree, so the bytes must have the layout that the current Mesh
    // transfers. The template argument picks the byte order: StreamReadTransfer for bytes as
    // WriteBytes makes them, StreamReadSwappedTransfer for the opposite order.
    template <class Transfer> Mesh& Read(const std::string& bytes)
    {
        Mesh& mesh = NewMesh();
        BytesSource source(bytes);
        StreamRead<Transfer>(mesh, source.Get(), 0, source.Size());
        return mesh;
    }
    // Reads by the given tree, which has to describe the bytes and not the current Mesh. This is
    // how the version 5 layout gets in, and with kTransferSwapEndianess in the flags also bytes of
    // the other order.
    Mesh& ReadConverting(const std::string& bytes, const TypeTree& tree, uint32_t flags = 0)
    {
        Mesh& mesh = NewMesh();
        BytesSource source(bytes);
        ConvertingRead(mesh, tree, source.Get(), 0, source.Size(), flags);
        return mesh;
    }
    // Level 0 makes WriteBytes store the plain vertex and index data, levels 1 to 3 the compressed
    // payload of that level. The content is the same at each level, which lets tests compare
    // across them.
    Mesh& Fixture(uint8_t level)
    {
        Mesh& mesh = NewMesh();
        FillFixture(mesh);
        mesh.SetMeshCompression(level);
        return mesh;
    }
};

// Returns the channel as packed floats, so component c of vertex v is at v * dimension + c. The
// tests index the result that way: with dimension 3, item 6 is the x of vertex 2.
std::vector<float> Channel(const Mesh& mesh, int32_t channel, int32_t dimension)
{
    std::vector<float> out(static_cast<size_t>(mesh.GetVertexData().GetVertexCount()) * dimension);
    mesh.GetChannel(channel, false, dimension, out.data());
    return out;
}

// ---- Bit vectors and the codec's rows ----

TEST(MeshStorageBitVectorTest, PackingRows)
{
    PackedBitVector equal;
    const float same[] = {2.5f, 2.5f, 2.5f};
    // Equal values have a range of 0, so the 16 bits asked for shrink to none, and the start value
    // alone carries the 2.5.
    equal.PackFloats(same, 1, sizeof(float), 3, 16, false);
    EXPECT_EQ(equal.m_BitSize, 0u);
    EXPECT_TRUE(equal.m_Data.empty());
    float back[3] = {};
    // A chunk count of -1 unpacks as many whole chunks as there are items from the first one on.
    equal.UnpackFloats(back, 1, sizeof(float), 0, -1);
    EXPECT_EQ(back[0], 2.5f);
    EXPECT_EQ(back[2], 2.5f);

    PackedBitVector ints;
    const uint32_t values[] = {0, 5, 3};
    // The largest value, 5, needs 3 bits. Three items take 9 bits, which round up to 2 bytes.
    ints.PackInts(values, 3);
    EXPECT_EQ(ints.m_BitSize, 3u);
    EXPECT_EQ(ints.m_Data.size(), 2u);
    // The destination type is deduced, so the same items also unpack into 16-bit integers, the
    // narrower index type.
    uint16_t unpacked[3] = {};
    ints.UnpackInts(unpacked);
    EXPECT_EQ(unpacked[1], 5u);
    EXPECT_EQ(unpacked[2], 3u);

    // Found by fuzzing: all-zero items have no data bytes to read.
    PackedBitVector zeros;
    const uint32_t none[] = {0, 0, 0};
    zeros.PackInts(none, 3);
    EXPECT_EQ(zeros.m_BitSize, 0u);
    // Filled with 9 beforehand, so the check fails if the unpacker returns early without writing
    // the zeros.
    uint32_t unpackedZeros[3] = {9, 9, 9};
    zeros.UnpackInts(unpackedZeros);
    EXPECT_EQ(unpackedZeros[2], 0u);

    // 32 bits quantise with 4294967295 steps; the range grows the bits only when asked.
    PackedBitVector wide;
    const float spread[] = {-8.0f, 0.0f, 8.0f};
    wide.PackFloats(spread, 1, sizeof(float), 3, 10, true);
    EXPECT_EQ(wide.m_BitSize, 14u) << "10 + ceil(log2(16))";
    wide.UnpackFloats(back, 1, sizeof(float), 0, -1);
    // The range 16 is cut into 2^14 - 1 = 16383 steps. Zero lies at 8191.5 of them, between two
    // stored values, so it comes back only to within a step, while the end of the range comes back
    // exactly.
    EXPECT_NEAR(back[1], 0.0f, 16.0 / 16383);
    EXPECT_EQ(back[2], 8.0f);
}

// The unpacker reads whole 8-byte windows and clips the last items' loads: at
// every bit size, every item (the last bytes' included) and every chunk shape
// read back what was packed, from any first item.
TEST(MeshStorageBitVectorTest, EveryBitSizeUnpacksToTheLastItem)
{
    for (uint32_t bits = 1; bits <= 32; ++bits)
    {
        // Shifting a 32-bit one by 32 is undefined, so the full width gets its mask written out.
        const uint32_t mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        // 37 is odd, so the last item ends inside a byte at each bit size that is not a multiple
        // of 8. At 3 bits the items take 111 bits, and the last of the 14 bytes is only partly
        // used.
        std::vector<uint32_t> values(37);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<uint32_t>((i * 2654435761u) ^ (i << 7)) & mask;
        // PackInts sizes its items to the largest value. One item with all bits set makes sure
        // that this is exactly the width under test.
        values[5] = mask;
        PackedBitVector ints;
        ints.PackInts(values.data(), values.size());
        ASSERT_EQ(ints.m_BitSize, bits);
        ASSERT_EQ(ints.m_Data.size(), (values.size() * bits + 7) / 8);
        std::vector<uint32_t> back(values.size(), 0);
        ints.UnpackInts(back.data());
        EXPECT_EQ(back, values) << bits << " bits";

        // The same items as floats, start + item x range / (2^bits - 1) in
        // double precision, in chunks of 1 to 5 at a stride of 8 floats.
        PackedBitVector floats = ints;
        // Start and range are all that separates a float vector from an integer one, so the packed
        // items are reused as they are. A range of 0.75 x mask gives a step of about 0.75.
        floats.m_Range = static_cast<float>(mask) * 0.75f;
        floats.m_Start = -3.0f;
        // Taken from the stored float range and not from 0.75 directly: at 32 bits the mask itself
        // is rounded when it becomes a float, and the step moves with it.
        const double step = static_cast<double>(floats.m_Range) / static_cast<double>(mask);
        for (int32_t perChunk = 1; perChunk <= 5; ++perChunk)
        {
            // Item 0 starts at the first byte, item 1 at most widths in the middle of one, and
            // item 36 is the last, with nothing after it to load.
            for (int32_t first : {0, 1, 36})
            {
                // Only whole chunks count. From item 1 in chunks of 5 there are 36 / 5 = 7 chunks
                // and one item is left over; from item 36 in chunks of 2 there are none.
                const int32_t chunks = (37 - first) / perChunk;
                // At most 37 chunks of 8 floats are written, for single items from the first one.
                // The 38th row leaves room for the marker check past the last chunk.
                std::vector<float> out(8 * 38, -1.0f);
                floats.UnpackFloats(out.data(), perChunk, 8 * sizeof(float), first, -1);
                for (int32_t c = 0; c < chunks; ++c)
                {
                    for (int32_t i = 0; i < perChunk; ++i)
                    {
                        const uint32_t item = static_cast<uint32_t>(first + c * perChunk + i);
                        // Compared without a tolerance: the unpacker must round from double to
                        // float once, at the end, as this expression does.
                        EXPECT_EQ(out[8 * c + i], static_cast<float>(step * values[item] - 3.0))
                            << bits << " bits, " << perChunk << " per chunk, item " << item;
                    }
                }
                EXPECT_EQ(out[8 * chunks], -1.0f) << "nothing past the chunks";
            }
        }
    }
}

TEST(MeshStorageBitVectorTest, CorruptVectorsUnpackNothing)
{
    PackedBitVector vector;
    const uint32_t values[] = {7, 7, 7, 7};
    vector.PackInts(values, 4);
    // Four items of 3 bits fill 12 bits, so there are 2 bytes of data. A hundred items would need
    // 300 bits, or 38 bytes.
    vector.m_NumItems = 100;
    EXPECT_FALSE(vector.IsConsistent());
    // The count is put back first, so the second refusal cannot come from the first change.
    vector.m_NumItems = 4;
    vector.m_BitSize = 33;
    EXPECT_FALSE(vector.IsConsistent());
}

TEST_F(MeshStorageTest, SkinWeightRows)
{
    // One influence, the integers its packed form must hold, and the weights that decoding must
    // give back.
    struct Row
    {
        BoneInfluence influence;
        std::vector<uint32_t> weights;
        std::vector<uint32_t> bones;
        float decoded[4];
    };
    // A vertex stores weights until they add up to 31, and at most three. 0.5 and 0.5 become 15
    // and 16. 0.4, 0.3 and 0.2 become 12, 9 and 6, which makes 27, so the fourth is implied as 4
    // and only its bone is stored. A weight of 1 reaches 31 at once and takes one weight and one
    // bone.
    const Row rows[] = {
        {{{0.5f, 0.5f, 0, 0}, {3, 4, 0, 0}}, {15, 16}, {3, 4}, {15.0f / 31, 16.0f / 31, 0, 0}},
        {{{0.4f, 0.3f, 0.2f, 0.1f}, {1, 2, 3, 4}}, {12, 9, 6}, {1, 2, 3, 4}, {12.0f / 31, 9.0f / 31, 6.0f / 31, 4.0f / 31}},
        {{{1.0f, 0, 0, 0}, {5, 0, 0, 0}}, {31}, {5}, {1, 0, 0, 0}},
    };
    for (const Row& row : rows)
    {
        Mesh& mesh = NewMesh();
        const Vector3f positions[] = {{0, 0, 0}};
        mesh.SetVertices(positions, 1);
        mesh.SetBoneWeights(&row.influence, 1);
        CompressedMesh packed;
        packed.Compress(mesh, GetMeshCompressionBits(1));
        // UnpackInts writes one value per item, so the destinations are sized from the counts of
        // the packed vectors.
        std::vector<uint32_t> weights(packed.m_Weights.m_NumItems), bones(packed.m_BoneIndices.m_NumItems);
        packed.m_Weights.UnpackInts(weights.data());
        packed.m_BoneIndices.UnpackInts(bones.data());
        EXPECT_EQ(weights, row.weights);
        EXPECT_EQ(bones, row.bones);
        Mesh& decoded = NewMesh();
        packed.Decompress(decoded);
        ASSERT_EQ(decoded.GetSharedData().skin.size(), 1u);
        const BoneInfluence& back = decoded.GetSharedData().skin[0];
        for (int32_t j = 0; j < 4; ++j)
        {
            EXPECT_EQ(back.weight[j], row.decoded[j]) << j;
            // No bone is stored for a slot without weight, so it decodes as bone 0 whatever the
            // source held. The indices in the rows are nonzero wherever there is weight, which
            // keeps the two cases apart.
            EXPECT_EQ(back.boneIndex[j], row.decoded[j] != 0 ? row.influence.boneIndex[j] : 0) << j;
        }
    }
}

TEST_F(MeshStorageTest, ColoursOutsideTheUnitRangeDecodeIntoAFloatChannelAndUvInfoNamesTheSets)
{
    Mesh& mesh = NewMesh();
    const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}};
    mesh.SetVertices(positions, 2);
    // Red runs from -0.5 to 1.5, outside what an 8-bit normalised channel can hold. Decoding has
    // to choose a float channel, or both ends would be clamped.
    const float colors[] = {-0.5f, 0, 0, 1, 1.5f, 1, 1, 1};
    mesh.SetColors(colors, 2);
    const float one[] = {0.25f, 0.75f};
    const float three[] = {1, 2, 3, 4, 5, 6};
    // Sets of one and three components, so a decoder that took two for granted would fail here.
    // The dimensions have to come out of the payload.
    mesh.SetUv(0, one, 1, 2);
    mesh.SetUv(1, three, 3, 2);
    CompressedMesh packed;
    packed.Compress(mesh, GetMeshCompressionBits(1));
    EXPECT_EQ(packed.m_UVInfo, 0x64u);
    Mesh& decoded = NewMesh();
    packed.Decompress(decoded);
    const VertexData& vertices = decoded.GetVertexData();
    EXPECT_EQ(vertices.GetChannel(kShaderChannelColor).format, kChannelFormatFloat);
    EXPECT_EQ(vertices.GetChannel(kShaderChannelTexCoord0).dimension, 1u);
    EXPECT_EQ(vertices.GetChannel(kShaderChannelTexCoord1).dimension, 3u);
    EXPECT_FALSE(vertices.HasChannel(kShaderChannelTexCoord2));
    std::vector<float> back(8);
    decoded.GetColors(back.data());
    // The colours span a range of 2, which at 8 bits gives a step of 2 / 255. Items 0 and 4 are
    // the reds of the two vertices.
    EXPECT_NEAR(back[0], -0.5f, 2.0 / 255);
    EXPECT_NEAR(back[4], 1.5f, 2.0 / 255);
    EXPECT_NEAR(Channel(decoded, kShaderChannelTexCoord1, 3)[5], 6.0f, 1e-3);
}

// Decompress goes through the channels a block of vertices at a time and
// converts items in groups; every float must be the one an item-by-item
// decode gives: start + q x range / (2^bits - 1) in double precision, and
// z = sqrt(1 - x^2 - y^2) with its sign (directions past the unit circle
// scaled onto it, z 0).
TEST_F(MeshStorageTest, DecompressAcrossBlocksGivesTheItemByItemFloats)
{
    // An odd count, so no block or group of an even size divides it and the incomplete last one is
    // covered as well.
    constexpr uint32_t count = 301;
    std::vector<Vector3f> positions(count), normals(count);
    std::vector<float> tangents(4 * count), uv0(2 * count), uv1(3 * count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const float a = 0.37f * static_cast<float>(i);
        positions[i] = Vector3f(std::sin(a) * 40.0f, static_cast<float>(i) * 0.25f, -3.0f + std::cos(a));
        // Every seventh normal on the z = 0 circle, where quantised pairs fall outside it.
        const float z = i % 7 == 0 ? 0.0f : (i % 2 == 0 ? 0.6f : -0.6f);
        // Makes a unit vector: with z at 0.6 or -0.6 the radius in the plane is 0.8, and with z at
        // 0 it is 1.
        const float r = std::sqrt(1.0f - z * z);
        normals[i] = Vector3f(r * std::cos(a), r * std::sin(a), z);
        // Also of unit length, but with other signs than the normal. The w changes in a rhythm of
        // three, so mixing it up with the sign of z would show.
        const float t[4] = {r * std::sin(a), -r * std::cos(a), -z, i % 3 == 0 ? -1.0f : 1.0f};
        std::copy(t, t + 4, &tangents[4 * i]);
        uv0[2 * i] = static_cast<float>(i) / count;
        uv0[2 * i + 1] = std::cos(a);
        for (int32_t c = 0; c < 3; ++c)
            uv1[3 * i + c] = static_cast<float>((i * 7 + c * 13) % 101) - 50.0f;
    }
    Mesh& mesh = NewMesh();
    mesh.SetVertices(positions.data(), count);
    mesh.SetNormals(normals.data(), count);
    mesh.SetTangents(tangents.data(), count);
    mesh.SetUv(0, uv0.data(), 2, count);
    mesh.SetUv(1, uv1.data(), 3, count);
    // The reference decode for float vectors, one item at a time. It takes only the integers from
    // UnpackInts and does the conversion itself, so it does not depend on the grouped conversion
    // under test.
    const auto items = [](const PackedBitVector& vector)
    {
        std::vector<uint32_t> q(vector.m_NumItems);
        vector.UnpackInts(q.data());
        const uint64_t most = vector.m_BitSize >= 32 ? 0xFFFFFFFFull : (1ull << vector.m_BitSize) - 1;
        // Without bits the divisor would be 0. The items are then 0 too, so the step does not
        // matter and each value is the start.
        const double step = vector.m_BitSize == 0 ? vector.m_Range : static_cast<double>(vector.m_Range) / static_cast<double>(most);
        std::vector<float> out(q.size());
        for (size_t i = 0; i < q.size(); ++i)
            out[i] = static_cast<float>(step * static_cast<double>(q[i]) + vector.m_Start);
        return out;
    };
    // The reference decode for one direction. x = 0.8 and y = 0 leave zz = 0.36, so z is 0.6 or
    // -0.6 by its sign. x = y = 0.71 give a zz just below 0, so the pair is divided by its length
    // of about 1.004 and z becomes 0.
    const auto direction = [](float x, float y, bool positive, float* out)
    {
        const float zz = 1.0f - x * x - y * y;
        if (zz >= 0.0f)
        {
            out[0] = x, out[1] = y, out[2] = positive ? std::sqrt(zz) : -std::sqrt(zz);
            return;
        }
        const float length = std::sqrt(x * x + y * y);
        // The sign is kept even on zero, because the comparison below is by bytes and tells -0
        // from 0.
        out[0] = x / length, out[1] = y / length, out[2] = positive ? 0.0f : -0.0f;
    };
    for (uint8_t level = 1; level <= 3; ++level)
    {
        CompressedMesh packed;
        packed.Compress(mesh, GetMeshCompressionBits(level));
        Mesh& decoded = NewMesh();
        packed.Decompress(decoded);
        ASSERT_EQ(decoded.GetVertexData().GetVertexCount(), count);
        const std::vector<float> position = items(packed.m_Vertices);
        const std::vector<float> uv = items(packed.m_UV);
        const std::vector<float> normalPairs = items(packed.m_Normals);
        const std::vector<float> tangentPairs = items(packed.m_Tangents);
        // A normal has one sign item, for z. A tangent has two, for z and then for w, which is why
        // its array is twice as long.
        std::vector<uint32_t> normalSigns(count), tangentSigns(2 * count);
        packed.m_NormalSigns.UnpackInts(normalSigns.data());
        packed.m_TangentSigns.UnpackInts(tangentSigns.data());
        std::vector<float> normal(3 * count), tangent(4 * count);
        for (uint32_t i = 0; i < count; ++i)
        {
            direction(normalPairs[2 * i], normalPairs[2 * i + 1], normalSigns[i] != 0, &normal[3 * i]);
            direction(tangentPairs[2 * i], tangentPairs[2 * i + 1], tangentSigns[2 * i] != 0, &tangent[4 * i]);
            tangent[4 * i + 3] = tangentSigns[2 * i + 1] != 0 ? 1.0f : -1.0f;
        }
        // Compares bytes and not values, so a difference in the last bit or in the sign of a zero
        // fails. The decoded channel sets the length, and the expected array must hold at least as
        // many floats.
        const auto same = [level](const std::vector<float>& got, const float* expected, const char* what)
        { EXPECT_EQ(std::memcmp(got.data(), expected, got.size() * sizeof(float)), 0) << what << " at level " << int32_t(level); };
        same(Channel(decoded, kShaderChannelVertex, 3), position.data(), "positions");
        same(Channel(decoded, kShaderChannelTexCoord0, 2), uv.data(), "uv 0");
        // One packed vector holds both uv sets one after the other. Set 0 takes 2 x 301 = 602
        // floats, so set 1 starts at item 602.
        same(Channel(decoded, kShaderChannelTexCoord1, 3), uv.data() + 2 * count, "uv 1");
        same(Channel(decoded, kShaderChannelNormal, 3), normal.data(), "normals");
        same(Channel(decoded, kShaderChannelTangent, 4), tangent.data(), "tangents");
    }
}

TEST_F(MeshStorageTest, CorruptCompressedMeshesAreRefusedAndLeaveTheMesh)
{
    // The damage is a plain function pointer, which a lambda without captures converts to. That
    // lets the shared fixture functions stand in the same table.
    struct Case
    {
        const char* what;
        void (*damage)(CompressedMesh&);
    };
    const Case cases[] = {
        {"vertex items not a multiple of 3", [](CompressedMesh& m) { m.m_Vertices.m_NumItems -= 1; }},
        {"normal signs short", [](CompressedMesh& m) { m.m_NormalSigns.m_NumItems -= 1; }},
        {"bit size above 32", [](CompressedMesh& m) { m.m_Triangles.m_BitSize = 40; }},
        {"data shorter than its bits", [](CompressedMesh& m) { m.m_UV.m_Data.resize(1); }},
        {"colours not 4 per vertex", [](CompressedMesh& m) { m.m_FloatColors.m_NumItems = 5; }},
        {"two billion zero-bit indices", ClaimTwoBillionZeroBitIndices},
        {"zero-bit indices past four per vertex",
         [](CompressedMesh& m)
         {
             // 25 items for 6 vertices, one more than the limit of four per vertex. The end of
             // this test shows that 24 are accepted.
             m.m_Triangles.Clear();
             m.m_Triangles.m_NumItems = 4 * kFixtureVertices + 1;
         }},
    };
    for (const Case& c : cases)
    {
        CompressedMesh packed;
        packed.Compress(Fixture(1), GetMeshCompressionBits(1));
        // The payload is valid before the damage, so the refusal that follows is due to the one
        // change of the case.
        EXPECT_TRUE(packed.IsValid());
        c.damage(packed);
        Mesh& target = NewMesh();
        LogCapture log;
        packed.Decompress(target);
        EXPECT_EQ(LogCapture::Count("Corrupt compressed mesh"), 1) << c.what;
        // The payload has to be judged before anything is written: a refused one leaves no
        // vertices behind.
        EXPECT_EQ(target.GetVertexData().GetVertexCount(), 0u) << c.what;
    }
    // Found by fuzzing: a colour start that is not a number decoded through an
    // undefined conversion; it decodes as black now.
    {
        CompressedMesh nan;
        nan.Compress(Fixture(1), GetMeshCompressionBits(1));
        nan.m_FloatColors.m_Start = std::nanf("");
        nan.m_FloatColors.m_Range = 0.5f;
        Mesh& target = NewMesh();
        nan.Decompress(target);
        // GetColors32 fills one entry per vertex, so the array must have room for the whole mesh.
        ColorRGBA32 first[kFixtureVertices];
        target.GetColors32(first);
        EXPECT_EQ(first[0].r, 0u);
    }
    // Weight streams longer than the vertices stop at the vertex count.
    CompressedMesh packed;
    packed.Compress(Fixture(1), GetMeshCompressionBits(1));
    // A weight of 31 completes a vertex by itself, so these hundred items describe a hundred
    // vertices. The mesh has six, and the skin must not grow past them.
    std::vector<uint32_t> many(100, 31);
    packed.m_Weights.PackInts(many.data(), many.size());
    Mesh& target = NewMesh();
    packed.Decompress(target);
    EXPECT_EQ(target.GetSharedData().skin.size(), kFixtureVertices);
    // Zero-bit indices up to four per vertex are index 0 each, as written.
    CompressedMesh zeros;
    zeros.Compress(Fixture(1), GetMeshCompressionBits(1));
    const std::vector<uint32_t> none(4 * kFixtureVertices, 0);
    zeros.m_Triangles.PackInts(none.data(), none.size());
    EXPECT_EQ(zeros.m_Triangles.m_BitSize, 0u);
    Mesh& allZero = NewMesh();
    zeros.Decompress(allZero);
    ASSERT_EQ(allZero.GetSharedData().GetIndexCount(), 4 * kFixtureVertices);
    EXPECT_EQ(allZero.GetSharedData().GetIndices()[4 * kFixtureVertices - 1], 0u);
}

// Found by the mesh and engine-class read fuzzers (out of memory, 3.6 and
// 17 GB): stored payloads whose zero-bit vectors claim two billion items.
TEST_F(MeshStorageTest, ZeroBitVectorsOfStoredPayloadsAskForNoMoreThanTheVerticesHold)
{
    {
        const std::string bytes = StoredWithEditedPayload(Fixture(1), ClaimTwoBillionZeroBitIndices);
        // The helper returns an empty string when it cannot find the payload in the bytes. Going
        // on would then test an empty read and not the edited payload.
        ASSERT_FALSE(bytes.empty());
        LogCapture log;
        Mesh& read = Read<StreamReadTransfer>(bytes);
        EXPECT_EQ(LogCapture::Count("Corrupt compressed mesh"), 1);
        // One bad vector refuses the whole payload, so the vertices are missing too although their
        // own data was intact.
        EXPECT_EQ(read.GetSharedData().GetIndexCount(), 0u);
        EXPECT_EQ(read.GetVertexData().GetVertexCount(), 0u);
    }
    // Weights and bone indices past four per vertex are never read: the skin
    // decodes from the first ones (three zero weights, the rest in slot 3).
    const std::string bytes = StoredWithEditedPayload(Fixture(1), ClaimTwoBillionZeroBitInfluences);
    ASSERT_FALSE(bytes.empty());
    LogCapture log;
    Mesh& read = Read<StreamReadTransfer>(bytes);
    EXPECT_EQ(LogCapture::Count("Corrupt compressed mesh"), 0);
    EXPECT_EQ(read.GetVertexData().GetVertexCount(), kFixtureVertices);
    ASSERT_EQ(read.GetSharedData().skin.size(), kFixtureVertices);
    // Each of the three weights read for a vertex is 0, so the implied fourth is 31 - 0 = 31, a
    // full weight of 1 in slot 3.
    const BoneInfluence& last = read.GetSharedData().skin[kFixtureVertices - 1];
    EXPECT_EQ(last.weight[0], 0.0f);
    EXPECT_EQ(last.weight[3], 1.0f);
    EXPECT_EQ(last.boneIndex[3], 0);
}

// ---- The stored form ----

TEST_F(MeshStorageTest, EveryLevelRoundTripsByteForByte)
{
    for (uint8_t level : {0, 1, 2, 3})
    {
        Mesh& original = Fixture(level);
        const std::string first = WriteBytes(original);
        Mesh& read = Read<StreamReadTransfer>(first);
        // At levels 1 to 3 the second write packs values that were already decoded once. Equal
        // bytes show that nothing more is lost on a further save.
        EXPECT_EQ(WriteBytes(read), first) << int(level);
        EXPECT_EQ(read.GetSubMeshCount(), 2) << int(level);
        // Three indices of the first submesh and six of the second.
        EXPECT_EQ(read.GetSharedData().GetIndexCount(), 9u);
        EXPECT_EQ(read.GetSharedData().shapeChannels.at(0).name, "abc");
        EXPECT_EQ(read.GetSharedData().bindPose.size(), 2u);
        if (level == 0)
        {
            // Uncompressed data must return bit for bit, so the whole vertex block is compared.
            // The checks with tolerances below are for the other levels.
            EXPECT_EQ(
                std::memcmp(read.GetVertexData().GetData(), original.GetVertexData().GetData(), original.GetVertexData().GetDataSize()), 0);
            continue;
        }
        const MeshCompressionBits& bits = GetMeshCompressionBits(level);
        const std::vector<float> before = Channel(original, kShaderChannelVertex, 3);
        const std::vector<float> after = Channel(read, kShaderChannelVertex, 3);
        ASSERT_EQ(after.size(), before.size());
        // One vector holds every coordinate: its range sets the step.
        const auto [lo, hi] = std::minmax_element(before.begin(), before.end());
        // The fixture runs from x = -0.5 to z = 1, a range of 1.5, and this is divided by the
        // largest item the level's bits can hold.
        const double step = (*hi - *lo) / (std::pow(2.0, bits.positions) - 1);
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_NEAR(after[i], before[i], step) << int(level) << " position item " << i;
        const std::vector<float> n0 = Channel(original, kShaderChannelNormal, 3);
        const std::vector<float> n1 = Channel(read, kShaderChannelNormal, 3);
        // x and y lie between -1 and 1, so their step is at most 2 / (2^bits - 1). Twice that is
        // allowed, as z is rebuilt from the two and takes on their errors.
        for (size_t i = 0; i < n0.size(); ++i)
            EXPECT_NEAR(n1[i], n0[i], 4.0 / (std::pow(2.0, bits.normals) - 1)) << int(level) << " normal item " << i;
        EXPECT_EQ(read.GetSharedData().skin[2].weight[1], 16.0f / 31);
        EXPECT_EQ(read.GetSharedData().skin[4].weight[3], 4.0f / 31);
    }
}

TEST_F(MeshStorageTest, StoredLayoutOfTheFieldsAndTheEmptyPayloads)
{
    Mesh& mesh = NewMesh();
    mesh.SetName("m");
    const std::string bytes = WriteBytes(mesh);
    // "m" padded (8), one default submesh (4 + 44), empty blend data (16), no
    // bind poses or hashes (8), root hash (4), flag bytes (4), index buffer,
    // skin (8), empty vertex data (mask, count, eight channels, size: 48), then
    // 164 bytes of empty compressed mesh, bounds (24), usage flags (4) and the
    // two baked arrays.
    ASSERT_EQ(bytes.size(), 8u + 48 + 16 + 8 + 4 + 4 + 8 + 48 + 164 + 24 + 4 + 8);
    // The sum of the parts before it: the payload takes bytes 144 to 307 of the 344. A field added
    // ahead of it moves this offset and the one of the flag bytes below.
    const size_t compressedAt = 8 + 48 + 16 + 8 + 4 + 4 + 8 + 48;
    EXPECT_EQ(bytes.substr(compressedAt, 164), std::string(164, '\0'));
    EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string(8, '\0'));
    const size_t flagsAt = 8 + 48 + 16 + 8 + 4;
    EXPECT_EQ(bytes[flagsAt + 1], 1) << "m_IsReadable";

    // A compressed mesh writes empty uncompressed fields; cloning writes the live ones.
    Mesh& compressed = Fixture(2);
    const std::string packed = WriteBytes(compressed);
    // The cloning flag changes which fields are filled, so the read of these bytes further down
    // has to pass the same flag.
    const std::string cloned = WriteBytes(compressed, kTransferForCloning);
    Mesh& fromPacked = Read<StreamReadTransfer>(packed);
    Mesh& fromClone = NewMesh();
    {
        BytesSource source(cloned);
        StreamRead<StreamReadTransfer>(fromClone, source.Get(), 0, source.Size(), kTransferForCloning);
    }
    EXPECT_EQ(fromClone.GetMeshCompression(), 2u);
    EXPECT_EQ(
        std::memcmp(fromClone.GetVertexData().GetData(), compressed.GetVertexData().GetData(), compressed.GetVertexData().GetDataSize()),
        0);
    EXPECT_EQ(fromPacked.GetVertexData().GetVertexCount(), kFixtureVertices);
    // The quantised payload takes less room than the plain floats of the clone, even for six
    // vertices.
    EXPECT_LT(packed.size(), cloned.size());
    // The channel "abc": length 3, a, b, c and one zero byte, then hash, frame index and count.
    const std::string channel =
        std::string("\x03\0\0\0abc\0", 8) + std::string("\x34\x12\0\0", 4) + std::string(4, '\0') + std::string("\x02\0\0\0", 4);
    // The expected bytes are built with explicit lengths, since a constructor that stops at the
    // first zero would cut them short. The hash 0x1234 appears as 34 12 00 00, low byte first.
    EXPECT_NE(packed.find(channel), std::string::npos);
}

TEST_F(MeshStorageTest, TheTypeTreeMarksAlignmentsVectorsAndVersions)
{
    Mesh& mesh = Fixture(0);
    TypeTree tree;
    ObjectTransfersOf<Mesh>::Generate<TypeTree>(mesh, tree, 0);
    TypeTree other;
    // A second tree from a compressed mesh, to show that the tree follows from the type and not
    // from which fields happen to be filled.
    ObjectTransfersOf<Mesh>::Generate<TypeTree>(Fixture(1), other, 0);
    std::vector<std::string> aligned;
    int32_t vectors = 0;
    bool subMeshVersion2 = false;
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        const uint32_t flags = node.GetNode().m_MetaFlag;
        // Collects each aligned node as father/name, because a name such as Array occurs many
        // times and says little by itself. The root has no father and gets an empty one.
        if ((flags & kMetaFlagAlignAfter) != 0)
            aligned.push_back(std::string(node.Father().IsNull() ? "" : node.Father().Name()) + "/" + node.Name());
        // A vector node without the flag takes off 100, so it cannot be hidden by the others: six
        // with it and one without give -94 and not 7.
        if (std::strcmp(node.Type(), "Vector3f") == 0)
            vectors += (flags & 0x200000) != 0 ? 1 : -100;
        if (std::strcmp(node.Type(), "SubMesh") == 0)
            subMeshVersion2 = node.GetNode().m_Version == 2;
        // Node 0 is the root and carries the version of the mesh itself. Nodes at level 1 are its
        // direct fields, all hidden except the name.
        if (i == 0)
        {
            EXPECT_EQ(node.GetNode().m_Version, 8);
        }
        else if (node.GetNode().m_Level == 1 && std::strcmp(node.Name(), "m_Name") != 0)
        {
            EXPECT_NE(flags & kMetaFlagHidden, 0u) << node.Name();
        }
    }
    EXPECT_TRUE(subMeshVersion2);
    EXPECT_EQ(vectors, 7) << "the submesh's and the mesh's m_Center and m_Extent, vertex, normal, tangent";
    for (const char* expected :
         {"Base/m_KeepIndices", "m_IndexBuffer/Array", "Base/m_VertexData", "data/hasTangents", "name/Array", "m_Data/Array",
          "m_Vertices/m_BitSize", "m_BakedConvexCollisionMesh/Array", "m_BakedTriangleCollisionMesh/Array"})
        EXPECT_NE(std::find(aligned.begin(), aligned.end(), expected), aligned.end()) << expected;
    EXPECT_EQ(tree.GetNodeCount(), other.GetNodeCount()) << "the tree is the same for every mesh";
}

TEST_F(MeshStorageTest, BigEndianFilesReadBackTheSameMesh)
{
    Mesh& original = Fixture(0);
    const std::string little = WriteBytes(original);
    TypeTree tree;
    ObjectTransfersOf<Mesh>::Generate<TypeTree>(original, tree, 0);
    // The big-endian file's bulk data is in its own order too.
    Mesh& swappedCopy = Read<StreamReadTransfer>(little);
    // Indices and vertex data are swapped inside a copy of the mesh before it is written, and the
    // other fields afterwards in the written bytes by the type tree. The original keeps its order
    // for the comparison.
    swappedCopy.SwapIndexBytes();
    swappedCopy.GetWritableSharedData().vertexData.SwapEndianness();
    std::vector<uint8_t> big = AsVector(WriteBytes(swappedCopy));
    ASSERT_TRUE(SwapObjectBytes(tree, big, true));
    const std::string bigBytes(big.begin(), big.end());

    Mesh& streamed = Read<StreamReadSwappedTransfer>(bigBytes);
    // Written again in native order, the mesh must give the bytes of the original, which covers
    // fields and bulk data in one comparison.
    EXPECT_EQ(WriteBytes(streamed), little);
    Mesh& converted = ReadConverting(bigBytes, tree, kTransferSwapEndianess);
    EXPECT_EQ(WriteBytes(converted), little);
    // Index 1 of the first triangle is 1. Left in the other byte order it would read as 256.
    EXPECT_EQ(converted.GetSharedData().GetIndices()[1], 1u) << "index bytes 0x00 0x01 read as 1";
}

TEST_F(MeshStorageTest, AVersion5MeshReadsFromItsSeparateArraysAndVersion1SubMeshesTakeIsTriStrip)
{
    LegacyMesh old;
    FillLegacyFixture(old);
    TypeTree tree;
    // The tree comes from the legacy struct, so the converting read sees the old field names and
    // the old versions and has to map them to the current mesh.
    GenerateTypeTree(old, tree, 0);
    Mesh& mesh = ReadConverting(WriteBytes(old), tree);
    EXPECT_EQ(mesh.GetVertexData().GetVertexCount(), 3u);
    // 11 is 1 + 2 + 8, three channels, which matches the positions, normals and one uv set that
    // the old mesh has.
    EXPECT_EQ(mesh.GetVertexData().GetChannelMask(), 11u);
    const std::vector<float> uv = Channel(mesh, kShaderChannelTexCoord0, 2);
    // Only two texture coordinates are stored for three vertices; the third vertex is filled with
    // zeros.
    EXPECT_EQ(uv, (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 0, 0}));
    EXPECT_EQ(Channel(mesh, kShaderChannelVertex, 3)[6], 2.0f);
    ASSERT_EQ(mesh.GetSubMeshCount(), 2);
    // The stored topology of 2 is passed over in both submeshes. Any nonzero isTriStrip, here 5,
    // gives 1, and zero gives 0.
    EXPECT_EQ(mesh.GetSubMesh(0).topology, 1);
    EXPECT_EQ(mesh.GetSubMesh(1).topology, 0);
    EXPECT_EQ(std::string(mesh.GetName()), "old");
}

// Records what the mesh hands to physics and counts the releases. It makes no kit meshes, so the
// pointers it returns are only marks to be tested against null and handed back, and must not be
// followed.
class RecordingPhysics : public IPhysics
{
public:
    PhysicsKitMesh* CreatePhysicsMeshFromBytes(bool convex, const void* data, size_t length) override
    {
        // Built with the length, so padding bytes passed along by mistake would show up in the
        // recorded text.
        given.push_back(std::string(convex ? "convex:" : "triangles:") + std::string(static_cast<const char*>(data), length));
        return reinterpret_cast<PhysicsKitMesh*>(convex ? 2 : 1);
    }
    void ReleaseKitConvexMesh(PhysicsKitMesh*) override { ++released; }
    void ReleaseKitTriangleMesh(PhysicsKitMesh*) override { ++released; }
    std::vector<std::string> given;
    int released = 0;
};

TEST_F(MeshStorageTest, BakedCollisionBytesGoToPhysicsConvexFirst)
{
    std::string bytes = WriteBytes(Fixture(0));
    // The two baked arrays are the last fields. Empty, they are two counts of 4 bytes each, and
    // cutting these 8 bytes makes room for filled ones.
    bytes.resize(bytes.size() - 8);
    // Each array is its count, its bytes and zeros up to the next multiple of 4: 4 + 3 + 1 for abc
    // and 4 + 2 + 2 for xy.
    bytes += std::string("\x03\0\0\0abc\0", 8) + std::string("\x02\0\0\0xy\0\0", 8);
    RecordingPhysics physics;
    // Installed before the read, because the kit meshes are created while the mesh is loading.
    SetIPhysics(&physics);
    {
        Mesh& mesh = Read<StreamReadTransfer>(bytes);
        EXPECT_EQ(physics.given, (std::vector<std::string>{"convex:abc", "triangles:xy"}));
        EXPECT_NE(mesh.GetCollisionData().convexMesh, nullptr);
        EXPECT_NE(mesh.GetCollisionData().triangleMesh, nullptr);
        Mesh& empty = Read<StreamReadTransfer>(WriteBytes(Fixture(0)));
        EXPECT_EQ(empty.GetCollisionData().convexMesh, nullptr);
        EXPECT_EQ(physics.given.size(), 2u) << "empty arrays make nothing";
        // The mesh without baked data goes first, to show that its end releases nothing and that
        // the two releases counted below belong to the other one.
        DestroyMesh(empty);
        EXPECT_EQ(physics.released, 0);
        DestroyMesh(mesh);
        EXPECT_EQ(physics.released, 2) << "both kit meshes released with their mesh";
    }
    // The recorder is a local object, so it is taken out again before it goes out of scope. The
    // block above has already destroyed the mesh that uses it.
    SetIPhysics(nullptr);
}

TEST_F(MeshStorageTest, AStoredSizeOf0KeepsTheLayoutWithoutABlock)
{
    {
        Mesh& mesh = Fixture(0);
        // Frees the block but keeps count and channels, so the mesh is written with a data size of
        // 0 beside six counted vertices.
        mesh.GetWritableSharedData().vertexData.Deallocate();
        LogCapture log;
        Mesh& read = Read<StreamReadTransfer>(WriteBytes(mesh));
        EXPECT_EQ(read.GetVertexData().GetVertexCount(), kFixtureVertices);
        EXPECT_EQ(read.GetVertexData().GetData(), nullptr);
        EXPECT_TRUE(LogCapture::Messages().empty());
    }

    // Found by the mesh read fuzzer: a count of twenty million without a block
    // sized 512 MB of default streams at the first draw. No byte backs such a
    // count: past what a mesh holds it is refused, the limit itself kept.
    for (const auto& [count, kept] : {std::pair{Mesh::kMaxVertexCount, true}, std::pair{kUnbackedVertexCount, false}})
    {
        Mesh& large = Fixture(0);
        // The helper reports false when the layout does not fit the count. The test stops there,
        // since the written bytes would not hold the count under test.
        ASSERT_TRUE(DropVerticesKeepingCount(large, count));
        LogCapture capture;
        Mesh& back = Read<StreamReadTransfer>(WriteBytes(large));
        EXPECT_EQ(back.GetVertexData().GetVertexCount(), kept ? count : 0u) << count;
        EXPECT_EQ(LogCapture::Count("counts more vertices than a mesh holds; it is left empty."), kept ? 0 : 1) << count;
    }
}

TEST_F(MeshStorageTest, ValidationLeavesOutWhatRunsPastItsArrays)
{
    // The damage is done to the loaded data in memory, and the error is a part of the message that
    // must follow.
    struct Case
    {
        const char* what;
        void (*damage)(SharedMeshData&);
        const char* error;
    };
    // Each value lies just beyond or well past what the fixture has: 9 indices, 6 vertices with 5
    // as the highest index, 2 blend vertices and 2 frames.
    const Case cases[] = {
        {"a submesh past the index buffer", [](SharedMeshData& d) { d.subMeshes[1].indexCount = 100; }, "runs past the index buffer"},
        {"an index past the vertex count", [](SharedMeshData& d) { d.GetIndices()[4] = 6; }, "an index past the vertex count"},
        {"a blend vertex past the vertex count", [](SharedMeshData& d) { d.shapeVertices[1].index = 6; }, "blend-shape vertex"},
        {"a frame past the vertices", [](SharedMeshData& d) { d.shapes[1].vertexCount = 9; }, "frames run past"},
        {"a channel past the frames", [](SharedMeshData& d) { d.shapeChannels[0].frameCount = 3; }, "frames run past"},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a freshly read mesh, so the damage of one does not reach the next.
        Mesh& mesh = Read<StreamReadTransfer>(WriteBytes(Fixture(0)));
        c.damage(mesh.GetWritableSharedData());
        LogCapture log;
        // The read above has already accepted the intact data. Calling this again runs the
        // validation over the damaged arrays, with the capture opened in between.
        mesh.AwakeAfterLoad(kDidLoadFromDisk);
        // The total is checked beside the expected text, so one fault must not set off further
        // messages.
        EXPECT_EQ(LogCapture::Messages().size(), 1u) << c.what;
        EXPECT_EQ(LogCapture::Count(c.error), 1) << c.what;
        EXPECT_EQ(LogCapture::Count("fixture"), 1) << c.what << ": names the mesh";
        // Goes over the mesh data once more after the validation, and the extent must still come
        // out as a finite number.
        mesh.RecalculateBounds();
        const AABB& bounds = mesh.GetLocalAABB();
        EXPECT_TRUE(std::isfinite(bounds.m_Extent.x)) << c.what;
    }
}

// ---- The blend-shape and skinning loops ----

TEST_F(MeshStorageTest, BlendWeightsPickTheirFramesAndClampTo1)
{
    Mesh& mesh = Fixture(0);
    const SharedMeshData& data = mesh.GetSharedData();
    // Frame 0 moves vertex 1 by x 0.5 (full weight 50), frame 1 vertex 4 by y 0.25 (full weight 100).
    std::vector<float> positions(3 * kFixtureVertices);
    mesh.ExtractVertices(reinterpret_cast<Vector3f*>(positions.data()));
    // A channel weight and the share of each of the two frames that it must give.
    struct Row
    {
        float weight;
        float frame0;
        float frame1;
    };
    // Between the full weights 50 and 100 the frames blend: 75 lies halfway and gives half of
    // each. Below 50 the first frame is scaled, so 25 gives half. 150 would be (150 - 50) / 50 = 2
    // and is clamped to 1. 0.00005 counts as zero and moves nothing.
    const Row rows[] = {{50, 1, 0}, {75, 0.5f, 0.5f}, {25, 0.5f, 0}, {150, 0, 1}, {0.00005f, 0, 0}};
    for (const Row& row : rows)
    {
        std::vector<float> out(positions.size());
        SkinMeshInfo info;
        info.source = reinterpret_cast<const uint8_t*>(positions.data());
        // Three floats to a vertex, matching the layout of the extracted positions.
        info.sourceStride = 12;
        info.vertexCount = kFixtureVertices;
        info.blendShapeWeights = &row.weight;
        info.blendShapeWeightCount = 1;
        info.meshData = &data;
        ApplyBlendShapes(info, reinterpret_cast<uint8_t*>(out.data()));
        // Float 3 is the x of vertex 1, and float 13 = 4 x 3 + 1 is the y of vertex 4, the two
        // components that the fixture's frames move.
        EXPECT_FLOAT_EQ(out[3], positions[3] + 0.5f * row.frame0) << row.weight;
        EXPECT_FLOAT_EQ(out[13], positions[13] + 0.25f * row.frame1) << row.weight << ": past the last frame the last pair, t clamped to 1";
        EXPECT_EQ(out[0], positions[0]);
    }
}

// Packed vertices go through the skinning kernels, others through the loops
// and the last vertex's copy: both write one stride and the same values.
TEST_F(MeshStorageTest, SkinningOneVertexWritesExactlyOneStride)
{
    Matrix4x4f bones[2];
    bones[0].SetIdentity();
    bones[1].SetIdentity();
    // The second bone moves by 1 along x. With half the weight on each bone, the position x of 1
    // becomes 0.5 x 1 + 0.5 x 2 = 1.5.
    bones[1].Get(0, 3) = 1.0f;
    // Position, normal and tangent with w, then two floats that only serve as padding, so the
    // largest stride of 48 bytes stays inside the array.
    const float source[12] = {1, 2, 3, 0, 0, 1, 1, 0, 0, -1, 7, 7};
    const BoneInfluence influence = {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}};
    for (bool tangents : {false, true})
    {
        for (uint32_t padding : {0u, 8u})
        {
            // The largest stride plus 16 spare bytes, all set to a marker value that shows any
            // write past the vertex.
            std::vector<uint8_t> out(48 + 16, 0xCD);
            SkinMeshInfo info;
            info.bonesPerVertex = 4;
            info.influences = &influence;
            info.source = reinterpret_cast<const uint8_t*>(source);
            info.destination = out.data();
            // A position and a normal take 24 bytes, and a tangent 16 more. With the padding this
            // gives strides of 24, 32, 40 and 48.
            info.sourceStride = info.destinationStride = (tangents ? 40 : 24) + padding;
            info.hasNormals = true;
            info.hasTangents = tangents;
            info.vertexCount = 1;
            info.boneMatrices = bones;
            SkinVerticesJob(info);
            float result[10];
            // Copied out because the output is a byte buffer. Without tangents only 24 bytes are
            // taken, and the last four floats of the result stay unset and unread.
            std::memcpy(result, out.data(), tangents ? 40 : 24);
            EXPECT_EQ(result[0], 1.5f) << padding;
            EXPECT_EQ(result[5], 1.0f) << "normals are directions";
            if (tangents)
            {
                // The tangent points along x, the axis in which the second bone moves. It stays 1
                // because the movement applies to positions only; otherwise it would be 1.5.
                EXPECT_EQ(result[6], 1.0f);
                EXPECT_EQ(result[9], -1.0f) << "the tangent's w is kept";
            }
            // Starts at the first byte after the stride. At a stride of 24 that covers bytes 24 to
            // 63, where a store wider than the vertex would leave its trace.
            for (size_t i = info.destinationStride; i < out.size(); ++i)
                ASSERT_EQ(out[i], 0xCD) << "byte " << i << ", padding " << padding;
        }
    }
}
} // namespace
