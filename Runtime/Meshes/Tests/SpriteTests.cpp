// Sprites: defaults, texture coordinates over every packing rotation, the
// copy-on-write arrays, bounds and UV rectangles, the refusals of meshes a
// draw cannot read, and the stored form in its stream and converting reads.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/Tests/Common/SerializeTestSupport.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Textures/Texture2D.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
const bool s_SpriteTestEnvironment = (InstallTestEnvironmentOnce<MeshClassesEnvironment>(), true);

// Keeps the objects a test creates and destroys them when it ends. The two read helpers each
// return a new sprite filled from bytes, so a test can hold it beside the original.
class SpriteTest : public MeshTestBase
{
protected:
    ~SpriteTest() override
    {
        // Destroys the newest object first, in reverse order of creation.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroySingleObject(*it);
    }
    Sprite& NewSprite()
    {
        Sprite* sprite = NewTestObject<Sprite>();
        m_Objects.push_back(sprite);
        return *sprite;
    }
    Texture2D& NewTexture()
    {
        // The texture gets no InitTexture call, so it exists as a live object without a size. The
        // test for device size 0 depends on that.
        Texture2D* texture = NewTestObject<Texture2D>();
        m_Objects.push_back(texture);
        return *texture;
    }
    // A quad of 1.28 x 0.64 units about its centre.
    static void FillQuad(Sprite& sprite)
    {
        SharedSpriteRenderData& data = sprite.GetRenderData().GetShared();
        data.vertices.resize(4);
        // At 100 pixels per unit the quad is 128 x 64 pixels. Vertex 0 is the lower left corner
        // and vertex 3 the upper right, so checking those two covers both extremes of each axis.
        const float xs[] = {-0.64f, 0.64f, -0.64f, 0.64f};
        const float ys[] = {-0.32f, -0.32f, 0.32f, 0.32f};
        for (int i = 0; i < 4; ++i)
            data.vertices[i].pos = Vector3f(xs[i], ys[i], 0.0f);
        const uint16_t indices[] = {0, 2, 1, 1, 2, 3};
        data.indices.assign(indices, indices + 6);
    }
    Sprite& ReadStream(const std::string& bytes)
    {
        Sprite& sprite = NewSprite();
        BytesSource source(bytes);
        // AwakeAfterLoad is not called here or in ReadConverting. Tests therefore see the fields
        // as the read left them, before anything is derived from them.
        StreamRead<StreamReadTransfer>(sprite, source.Get(), 0, source.Size());
        return sprite;
    }
    // The tree describes the layout the bytes were written with, which may differ from what Sprite
    // writes now. It has to come from the same type that produced the bytes.
    Sprite& ReadConverting(const std::string& bytes, const TypeTree& tree)
    {
        Sprite& sprite = NewSprite();
        BytesSource source(bytes);
        ConvertingRead(sprite, tree, source.Get(), 0, source.Size());
        return sprite;
    }

private:
    std::vector<Object*> m_Objects;
};

// An older sprite: version 1 vertices with their "uv", and neither
// "m_PixelsToUnits" nor "m_Extrude".
struct LegacySpriteVertex
{
    // This and the two structs below report the current type names, so a tree generated from them
    // looks like that of a real older sprite and the converting read matches it by name.
    static const char* GetTypeString() { return "SpriteVertex"; }
    Vector3f pos;
    Vector2f uv;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version stored in the tree is what tells the reader that these vertices carry a "uv"
        // to keep; version 2 vertices have none.
        transfer.SetVersion(1);
        transfer.Transfer(pos, "pos");
        transfer.Transfer(uv, "uv");
    }
};

struct LegacySpriteRenderData
{
    static const char* GetTypeString() { return "SpriteRenderData"; }
    std::vector<LegacySpriteVertex> vertices;
    std::vector<uint16_t> indices;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        // Indices are 2 bytes each, so an odd count ends off a 4-byte boundary. Three indices take
        // 6 bytes and are followed by 2 bytes of padding.
        transfer.Align();
    }
};

struct LegacySprite
{
    static const char* GetTypeString() { return "Sprite"; }
    std::string m_Name = "old";
    LegacySpriteRenderData m_RD;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The fields between the name and the render data in the current form, such as the
        // rectangle and the pivot, are absent as well, so the read cannot rely on position.
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_RD, "m_RD");
    }
};

// ---- Texture coordinates ----

TEST_F(SpriteTest, ADefaultSpriteIsDirtyWithEmptyArraysItsOwn)
{
    Sprite& sprite = NewSprite();
    const SpriteRenderData& rd = sprite.GetRenderData();
    EXPECT_EQ(sprite.GetPixelsToUnits(), 100.0f);
    // The components are the x scale, x offset, y scale and y offset, so this default leaves
    // positions unchanged.
    EXPECT_EQ(rd.uvTransform, Vector4f(1.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_TRUE(rd.IsDirty());
    ASSERT_NE(rd.shared, nullptr);
    EXPECT_TRUE(rd.shared->vertices.empty());
    EXPECT_TRUE(rd.shared->indices.empty());
    // A count of 1 shows that the new sprite holds its arrays alone and does not start from a
    // common empty object.
    EXPECT_EQ(rd.shared->GetRefCount(), 1);
    EXPECT_EQ(GetSpritePadding(sprite), Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    // Without a live texture there is no size to divide by, so both UV queries fall back to the
    // full range from 0 to 1.
    EXPECT_EQ(GetSpriteOuterUV(sprite), Vector4f(0.0f, 0.0f, 1.0f, 1.0f)) << "no live texture";
    EXPECT_EQ(GetSpriteInnerUV(sprite), Vector4f(0.0f, 0.0f, 1.0f, 1.0f));
}

TEST_F(SpriteTest, TextureCoordinatesFollowEveryPackingRotation)
{
    // W 256, H 128; the quad's pixels span [0, 128] x [0, 64], so L/W = 0,
    // R/W = 0.5, B/H = 0, T/H = 0.5.
    const Vector4f uvTransform(100.0f, 64.0f, 100.0f, 32.0f);
    // Without rotation, u = (pos.x * 100 + 64) / 256 and v = (pos.y * 100 + 32) / 128. Vertex 0
    // gives (-64 + 64) / 256 = 0 and (-32 + 32) / 128 = 0; vertex 3 gives 128 / 256 = 0.5 and 64 /
    // 128 = 0.5.
    const Rectf rect(0.0f, 0.0f, 128.0f, 64.0f);
    const Vector2f pivot(0.5f, 0.5f);
    struct Row
    {
        uint32_t rotation;
        Vector2f first; // vertex (-0.64, -0.32)
        Vector2f last;  // vertex (0.64, 0.32)
    };
    // The flips exchange the two ends of one axis, and the half turn does so on both. The quarter
    // turn gives (0.125, -0.25) and (0.375, 0.75), so results outside 0 to 1 are not clamped. The
    // value 5 is no known rotation and must leave the coordinates as they were.
    const Row rows[] = {
        {SpriteRenderData::kRotationNone, {0.0f, 0.0f}, {0.5f, 0.5f}},
        {SpriteRenderData::kRotationFlipHorizontal, {0.5f, 0.0f}, {0.0f, 0.5f}},
        {SpriteRenderData::kRotationFlipVertical, {0.0f, 0.5f}, {0.5f, 0.0f}},
        {SpriteRenderData::kRotationRotate180, {0.5f, 0.5f}, {0.0f, 0.0f}},
        // u from pos.y, v from pos.x.
        {SpriteRenderData::kRotationRotate90,
         {(-0.32f * 100.0f + 64.0f) / 256.0f, (-0.64f * 100.0f + 32.0f) / 128.0f},
         {(0.32f * 100.0f + 64.0f) / 256.0f, (0.64f * 100.0f + 32.0f) / 128.0f}},
        {5, {7.0f, 7.0f}, {7.0f, 7.0f}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.rotation);
        Sprite& sprite = NewSprite();
        FillQuad(sprite);
        dynamic_array<SpriteVertex>& vertices = sprite.GetRenderData().GetShared().vertices;
        // 7 lies outside the coordinates expected for the known rotations, so a vertex that was
        // not written is easy to tell from one that was.
        for (SpriteVertex& vertex : vertices)
            vertex.uv = Vector2f(7.0f, 7.0f);
        SpriteRenderData::CalculateUVs(vertices, 256.0f, 128.0f, pivot, rect, uvTransform, rect, Vector2f(0.0f, 0.0f), row.rotation);
        EXPECT_NEAR(vertices[0].uv.x, row.first.x, 1e-6f);
        EXPECT_NEAR(vertices[0].uv.y, row.first.y, 1e-6f);
        EXPECT_NEAR(vertices[3].uv.x, row.last.x, 1e-6f);
        EXPECT_NEAR(vertices[3].uv.y, row.last.y, 1e-6f);
        EXPECT_EQ(vertices[1].pos, Vector3f(0.64f, -0.32f, 0.0f)) << "positions stay";
    }
}

// A texture without a device size gives no coordinates and keeps the flag.
TEST_F(SpriteTest, ATextureOfDeviceSize0LeavesTheCoordinatesAndTheDirtyFlag)
{
    LogCapture log;
    Sprite& sprite = NewSprite();
    sprite.SetName("flat");
    FillQuad(sprite);
    Texture2D& texture = NewTexture();
    // Checks the precondition: if a new texture had a device size, the awake below would compute
    // coordinates and the test would be about something else.
    ASSERT_EQ(texture.GetGPUWidth(), 0);
    sprite.GetRenderData().texture.instanceID = texture.GetInstanceID();
    // Awake is where the coordinates are derived. With a width of 0 the division has no meaning,
    // so it logs, leaves the vertices alone and keeps the dirty flag, which still marks the
    // coordinates as missing.
    sprite.AwakeAfterLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(sprite.GetRenderData().IsDirty());
    EXPECT_EQ(sprite.GetRenderData().shared->vertices[3].uv, Vector2f(0.0f, 0.0f));
    EXPECT_EQ(LogCapture::Count("Sprite 'flat': its texture has no device size"), 1);

    // Without a live texture: nothing, and nothing logged.
    Sprite& orphan = NewSprite();
    // An ID that no object here has. A missing texture is treated as an ordinary state and stays
    // silent, unlike a live texture without a size.
    orphan.GetRenderData().texture.instanceID = 987654;
    orphan.AwakeAfterLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(orphan.GetRenderData().IsDirty());
    // The capture spans the whole test, so the single entry is the message about the first sprite.
    EXPECT_EQ(LogCapture::Entries().size(), 1u);
}

// ---- Shared arrays, bounds, padding, dirtiness ----

TEST_F(SpriteTest, UnsharingCopiesOnlyWhatAnotherHolds)
{
    Sprite& sprite = NewSprite();
    FillQuad(sprite);
    SpriteRenderData& rd = sprite.GetRenderData();
    SharedSpriteRenderData* own = rd.shared;
    // With a single reference nobody else can see the arrays, so no copy is made and the pointer
    // stays the same.
    Sprite::UnshareRenderData(rd);
    EXPECT_EQ(rd.shared, own) << "count 1 keeps the object";

    // Stands in for a second holder and raises the count to 2. Unsharing then gives the sprite a
    // new object with count 1 and drops its reference to the old one, which leaves this test's
    // reference as the last.
    own->AddRef();
    Sprite::UnshareRenderData(rd);
    ASSERT_NE(rd.shared, own);
    EXPECT_EQ(rd.shared->GetRefCount(), 1);
    EXPECT_EQ(own->GetRefCount(), 1);
    ASSERT_EQ(rd.shared->vertices.size(), 4u);
    EXPECT_EQ(std::memcmp(rd.shared->vertices.data(), own->vertices.data(), 4 * sizeof(SpriteVertex)), 0);
    EXPECT_EQ(std::vector<uint16_t>(rd.shared->indices.begin(), rd.shared->indices.end()),
              std::vector<uint16_t>(own->indices.begin(), own->indices.end()));
    // Gives back the reference taken above. It has to come after the comparisons, because they
    // read the arrays of the old object and no one else keeps it alive.
    own->Release();
}

TEST_F(SpriteTest, BoundsCentreOnTheOffsetAndFlip)
{
    struct Row
    {
        Vector2f offset;
        bool flipX;
        Vector3f centre;
    };
    // An offset of 10 pixels at 100 pixels per unit is 0.1 units. It moves the centre the opposite
    // way, to -0.1, and flipping in x mirrors that to 0.1.
    const Row rows[] = {
        {{0.0f, 0.0f}, false, {0.0f, 0.0f, 0.0f}},
        {{10.0f, 0.0f}, false, {-0.1f, 0.0f, 0.0f}},
        {{10.0f, 0.0f}, true, {0.1f, 0.0f, 0.0f}},
    };
    for (const Row& row : rows)
    {
        Sprite& sprite = NewSprite();
        sprite.SetRect(Rectf(0.0f, 0.0f, 100.0f, 50.0f));
        sprite.SetOffset(row.offset);
        const AABB box = sprite.GetBounds(Vector2f(0.0f, 0.0f), row.flipX, false);
        EXPECT_NEAR(box.m_Center.x, row.centre.x, 1e-6f);
        EXPECT_EQ(box.m_Center.y, 0.0f);
        // Extents are half sizes: 100 x 50 pixels are 1 x 0.5 units, hence 0.5 and 0.25. The depth
        // extent is 0.1 although the rectangle has no depth.
        EXPECT_NEAR(box.m_Extent.x, 0.5f, 1e-6f);
        EXPECT_NEAR(box.m_Extent.y, 0.25f, 1e-6f);
        EXPECT_FLOAT_EQ(box.m_Extent.z, 0.1f);
    }
}

TEST_F(SpriteTest, APixelsPerUnitThatIsNoPositiveNumberGivesEmptyBounds)
{
    // NaN compares false with everything, so a check for "less than or equal to 0" would let it
    // through, and infinity passes a check for "greater than 0". Both need handling of their own.
    for (const float ppu : {0.0f, -4.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(ppu);
        LogCapture log;
        Sprite& sprite = NewSprite();
        sprite.SetName("odd");
        sprite.SetRect(Rectf(0.0f, 0.0f, 100.0f, 50.0f));
        sprite.SetPixelsToUnits(ppu);
        const AABB box = sprite.GetBounds(Vector2f(0.0f, 0.0f), false, false);
        EXPECT_EQ(box.m_Center, Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(box.m_Extent, Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(LogCapture::Count("Sprite 'odd': its pixels per unit is not a positive number"), 1);
    }
}

TEST_F(SpriteTest, MarkingAllDirtyReachesEverySprite)
{
    Sprite& a = NewSprite();
    Sprite& b = NewSprite();
    // New sprites start dirty, so the flags are cleared by hand first; otherwise the test would
    // pass even if the call did nothing.
    a.GetRenderData().dirty = false;
    b.GetRenderData().dirty = false;
    Sprite::MarkAllRenderDataDirty();
    EXPECT_TRUE(a.GetRenderData().IsDirty());
    EXPECT_TRUE(b.GetRenderData().IsDirty());
}

// ---- Stored form ----

Sprite& FillStoredFixture(Sprite& sprite)
{
    // The values differ from a new sprite's defaults where the tests compare them, such as 32
    // pixels per unit against 100 and an extrude of 2 against 0. A field lost on the way then
    // shows up as its default.
    sprite.SetName("s");
    sprite.SetRect(Rectf(1.0f, 2.0f, 30.0f, 40.0f));
    sprite.SetOffset(Vector2f(0.5f, -0.5f));
    sprite.SetBorder(Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
    sprite.SetPixelsToUnits(32.0f);
    sprite.SetPivot(Vector2f(0.25f, 0.75f));
    sprite.SetExtrude(2);
    sprite.SetIsPolygon(true);
    SpriteRenderData& rd = sprite.GetRenderData();
    rd.texture.instanceID = 0;
    rd.textureRect = Rectf(5.0f, 6.0f, 7.0f, 8.0f);
    rd.textureRectOffset = Vector2f(1.5f, 2.5f);
    rd.settingsRaw = 0x47;
    rd.uvTransform = Vector4f(32.0f, 10.0f, 32.0f, 20.0f);
    SharedSpriteRenderData& data = rd.GetShared();
    data.vertices.resize(3);
    for (int i = 0; i < 3; ++i)
    {
        data.vertices[i].pos = Vector3f(static_cast<float>(i), 1.0f, 2.0f);
        // Set to something other than zero on purpose: the stream leaves texture coordinates out,
        // and the tests see that from these values coming back as 0.
        data.vertices[i].uv = Vector2f(0.5f, 0.5f);
    }
    const uint16_t indices[] = {0, 1, 2};
    data.indices.assign(indices, indices + 3);
    return sprite;
}

TEST_F(SpriteTest, TheStreamHoldsEveryFieldAndReadsBackWithoutTextureCoordinates)
{
    Sprite& original = FillStoredFixture(NewSprite());
    // The sum is 188 bytes. The name is a 4-byte length, one character and 3 bytes of padding. The
    // 36 bytes of vertices are 3 positions of 12 bytes, which leaves no room for texture
    // coordinates.
    const std::string bytes = WriteBytes(original);
    // The name (8), rows 2 to 8 (60), two references (12 each), 4 + 36 of
    // vertices, 4 + 6 + 2 of indices, rows 13 to 16 (44).
    EXPECT_EQ(bytes.size(), 8u + 60 + 24 + 40 + 12 + 44);
    Sprite& back = ReadStream(bytes);
    EXPECT_EQ(back.GetRect(), original.GetRect());
    EXPECT_EQ(back.GetOffset(), original.GetOffset());
    EXPECT_EQ(back.GetBorder(), original.GetBorder());
    EXPECT_EQ(back.GetPivot(), original.GetPivot());
    EXPECT_EQ(back.GetPixelsToUnits(), 32.0f);
    EXPECT_EQ(back.GetExtrude(), 2u);
    EXPECT_TRUE(back.GetIsPolygon());
    const SpriteRenderData& rd = back.GetRenderData();
    EXPECT_EQ(rd.textureRect, original.GetRenderData().textureRect);
    EXPECT_EQ(rd.textureRectOffset, Vector2f(1.5f, 2.5f));
    EXPECT_EQ(rd.settingsRaw, 0x47u);
    EXPECT_EQ(rd.uvTransform, Vector4f(32.0f, 10.0f, 32.0f, 20.0f));
    ASSERT_EQ(rd.shared->vertices.size(), 3u);
    EXPECT_EQ(rd.shared->vertices[2].pos, Vector3f(2.0f, 1.0f, 2.0f));
    EXPECT_EQ(rd.shared->vertices[2].uv, Vector2f(0.0f, 0.0f)) << "derived at awake";
    EXPECT_EQ(rd.shared->indices.size(), 3u);
    // Writing the copy again compares the whole stored form at once, including stored fields that
    // have no check of their own above.
    EXPECT_EQ(WriteBytes(back), bytes);

    TypeTree tree;
    // Generated from the same sprite type that wrote the bytes, so this converting read has
    // nothing to convert and must end with the same content as the direct stream read.
    ObjectTransfersOf<Sprite>::Generate<TypeTree>(original, tree, 0);
    Sprite& converted = ReadConverting(bytes, tree);
    EXPECT_EQ(WriteBytes(converted), bytes);
    std::vector<std::string> aligned;
    int32_t rectVersions = 0;
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        if ((node.GetNode().m_MetaFlag & kMetaFlagAlignAfter) != 0)
            aligned.push_back(node.Name());
        // A Rectf node of version 2 adds 1 and one of another version subtracts 100, so a single
        // sum checks both count and version. The sprite's rectangle and the texture rectangle give
        // 2; if one of them had the wrong version the sum would be -99.
        if (std::strcmp(node.Type(), "Rectf") == 0)
            rectVersions += node.GetNode().m_Version == 2 ? 1 : -100;
        if (std::strcmp(node.Type(), "SpriteVertex") == 0)
        {
            EXPECT_EQ(node.GetNode().m_Version, 2);
        }
        if (std::strcmp(node.Name(), "m_Offset") == 0 || std::strcmp(node.Name(), "uvTransform") == 0)
        {
            EXPECT_NE(node.GetNode().m_MetaFlag & 0x200000u, 0u) << node.Name();
        }
    }
    EXPECT_EQ(rectVersions, 2);
    // Looks the names up instead of comparing the whole list, so further aligned nodes do not fail
    // the test.
    for (const char* name : {"m_IsPolygon", "m_RD", "indices"})
        EXPECT_NE(std::find(aligned.begin(), aligned.end(), name), aligned.end()) << name;
}

TEST_F(SpriteTest, AVersion1VertexKeepsItsStoredUvAndMissingFieldsKeepTheirValues)
{
    LegacySprite old;
    old.m_RD.vertices.resize(2);
    old.m_RD.vertices[0] = {Vector3f(1.0f, 2.0f, 3.0f), Vector2f(0.25f, 0.75f)};
    old.m_RD.vertices[1] = {Vector3f(4.0f, 5.0f, 6.0f), Vector2f(0.5f, 1.0f)};
    // Three indices below the vertex count of 2 keep the mesh acceptable; a count that is not a
    // multiple of 3, or an index of 2, would have it refused and emptied at read time.
    old.m_RD.indices = {0, 1, 1};
    TypeTree tree;
    GenerateTypeTree(old, tree, 0);
    Sprite& sprite = ReadConverting(WriteBytes(old), tree);
    const SharedSpriteRenderData& data = *sprite.GetRenderData().shared;
    ASSERT_EQ(data.vertices.size(), 2u);
    EXPECT_EQ(data.vertices[1].pos, Vector3f(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(data.vertices[1].uv, Vector2f(0.5f, 1.0f));
    // The old form stores neither of these two fields, so the values are those the new sprite had
    // before the read.
    EXPECT_EQ(sprite.GetPixelsToUnits(), 100.0f);
    EXPECT_EQ(sprite.GetExtrude(), 0u);
    EXPECT_EQ(std::string(sprite.GetName()), "old");

    // The current form at version 2 reads no "uv".
    Sprite& original = FillStoredFixture(NewSprite());
    TypeTree current;
    ObjectTransfersOf<Sprite>::Generate<TypeTree>(original, current, 0);
    Sprite& converted = ReadConverting(WriteBytes(original), current);
    EXPECT_EQ(converted.GetRenderData().shared->vertices[0].uv, Vector2f(0.0f, 0.0f));
}

TEST_F(SpriteTest, WritingAJobHeldSpriteGivesTheSpriteItsOwnCopy)
{
    Sprite& sprite = FillStoredFixture(NewSprite());
    SharedSpriteRenderData* held = sprite.GetRenderData().shared;
    // Plays the part of a job that still uses the arrays, bringing the count to 2.
    held->AddRef();
    // Writing is not free of side effects: it first separates the sprite from arrays that someone
    // else holds. The sprite's pointer changes, and the held object is left with the one reference
    // taken above.
    const std::string bytes = WriteBytes(sprite);
    EXPECT_NE(sprite.GetRenderData().shared, held);
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(held->vertices.size(), 3u) << "the job's copy is untouched";
    // The sprite now holds its arrays alone. A second write must give the same bytes, which shows
    // that the copy carries the same stored data as the original.
    EXPECT_EQ(bytes, WriteBytes(sprite));
    held->Release();
}

// A mesh whose draw would read outside its vertices or past 16-bit indices
// is refused at read time, with one error naming the sprite.
TEST_F(SpriteTest, MeshesThatADrawCannotReadAreRefused)
{
    struct Row
    {
        const char* name;
        uint32_t vertices;
        std::vector<uint16_t> indices;
        const char* error;
    };
    // Each row sits just past a limit: 65536 is one more than the 65535 vertices allowed, 2
    // indices do not make a triangle, and with 3 vertices the largest valid index is 2, not 3.
    const Row rows[] = {
        {"too many vertices", 65536, {0, 1, 2}, "more than 65535 vertices"},
        {"not triangles", 3, {0, 1}, "not a multiple of 3"},
        {"past the vertices", 3, {0, 1, 3}, "an index reaches past its vertices"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Sprite& written = NewSprite();
        written.SetName(row.name);
        SharedSpriteRenderData& data = written.GetRenderData().GetShared();
        data.vertices.resize(row.vertices);
        data.indices.assign(row.indices.begin(), row.indices.end());
        // The bytes are written before the capture starts, so the messages counted below come from
        // the read and not from building or writing the faulty mesh.
        const std::string bytes = WriteBytes(written);
        LogCapture log;
        Sprite& read = ReadStream(bytes);
        // A refused mesh is dropped whole. Both arrays are emptied, since vertices without their
        // indices, or the reverse, would still not make a mesh that can be drawn.
        EXPECT_TRUE(read.GetRenderData().shared->vertices.empty());
        EXPECT_TRUE(read.GetRenderData().shared->indices.empty());
        // The two counts look for the sprite's name and for the reason separately, and each must
        // be found exactly once. The name can appear because it is stored in the stream along with
        // the mesh.
        EXPECT_EQ(LogCapture::Count(std::string("Sprite '") + row.name + "': "), 1);
        EXPECT_EQ(LogCapture::Count(row.error), 1);
    }
}
} // namespace
