/*
 * Checks canvas batching step by step and then as a whole. The CanvasBatchTest cases call the
 * sort, the batch builder, the bucket computation and the sheet pool directly on hand-made items,
 * which Numbered must index before they are sorted. The CanvasChainTest cases start from renderer
 * records instead: Run schedules the jobs, waits for them and sums up the batches. Meshes are
 * reference counted, so these cases also give back the records' references and their own.
 */
#include "Runtime/Canvas/CanvasBatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Canvas/CanvasGeometry.h"
#include "Runtime/Canvas/Tests/Common/CanvasTestMeshes.h"
#include "Runtime/GfxDevice/Geometry/SharedGfxBuffer.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/Geometry/Tests/GeometryTestDevice.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Canvas/Tests/Common/CanvasTestEnvironment.h"
#include "tools/TestSupport/ObjectModelTestEnvironment.h"

namespace
{
// The comma expression lets a call serve as an initializer, so the environment is installed during
// static initialization, ahead of the first test.
const bool s_CanvasBatchEnvironment = (InstallCanvasTestEnvironment(), true);

struct SortResult
{
    // Hierarchy indices in the sequence the sort put them, so {1, 0} means the second item draws
    // first.
    std::vector<int32_t> order;
    std::vector<int32_t> depths; // by hierarchy index
};

// Runs the sort and turns its keys into two easily compared lists. Keys arrive in draw order,
// while depths are put back in the items' own order. The items need the indices 0 to n - 1 without
// repeats, because depths is indexed by them; an item that no key names keeps depth -1.
SortResult Sort(const std::vector<CanvasDrawItem>& items, float bucket = 120.0f)
{
    std::vector<CanvasDrawItem> sorted(items.size());
    std::vector<CanvasSortKey> keys(items.size());
    SortDrawItems(items.data(), static_cast<int32_t>(items.size()), sorted.data(), bucket, keys.data());
    SortResult result;
    result.depths.assign(items.size(), -1);
    for (const CanvasSortKey& key : keys)
    {
        result.order.push_back(key.hierarchyIndex);
        result.depths[static_cast<size_t>(key.hierarchyIndex)] = key.depth;
    }
    return result;
}

// Works on a copy, so the constant table rows stay as written and the same row can be used again.
std::vector<CanvasDrawItem> Numbered(std::vector<CanvasDrawItem> items)
{
    for (size_t i = 0; i < items.size(); ++i)
        items[i].hierarchyIndex = static_cast<int32_t>(i);
    return items;
}

class CanvasBatchTest : public ::testing::Test
{
protected:
    ScopedGeometryTestDevice m_Device;
    TestObjects m_Objects;

    // The chain only needs an identifier that resolves to a live object, so a game object takes
    // the material's place; m_Objects keeps track of it.
    InstanceID LiveMaterial() { return m_Objects.MakeGameObject("material").GetInstanceID(); }
};

// Depth is compared before material, and material decides among equal depths. An item gets a
// larger depth than an earlier one it overlaps, unless both can share a batch.
TEST_F(CanvasBatchTest, SortingRulesTable)
{
    struct Row
    {
        const char* name;
        std::vector<CanvasDrawItem> items;
        std::vector<int32_t> order;
        std::vector<int32_t> depths;
    };
    // It overlaps neither neighbour in its row, yet gets depth 1 and pushes the item after it to
    // depth 2, so what is raised here comes from flat alone.
    CanvasDrawItem rotated = MakeTestItem(Rectf(100, 100, 10, 10), 7);
    rotated.flat = 0;
    // In the last row the third item spans x 8 to 18 and overlaps both others. Over the first,
    // with another texture, it needs depth 1; with the second, of the same state and already at
    // depth 1, it may share. The larger demand is 1, so the depths are 0, 1, 1.
    const std::vector<Row> rows = {
        {"materials 9 and 4 without overlap: 4 first",
         {MakeTestItem(Rectf(0, 0, 10, 10), 9), MakeTestItem(Rectf(20, 0, 10, 10), 4)},
         {1, 0},
         {0, 0}},
        {"overlap with another texture: larger depth though the material is smaller",
         {MakeTestItem(Rectf(0, 0, 10, 10), 9, 1), MakeTestItem(Rectf(5, 5, 10, 10), 4, 2)},
         {0, 1},
         {0, 1}},
        {"same state overlapping: one depth",
         {MakeTestItem(Rectf(0, 0, 10, 10), 4, 1), MakeTestItem(Rectf(5, 5, 10, 10), 4, 1)},
         {0, 1},
         {0, 0}},
        {"touching edges do not overlap",
         {MakeTestItem(Rectf(0, 0, 10, 10), 9, 1), MakeTestItem(Rectf(10, 0, 10, 10), 4, 2)},
         {1, 0},
         {0, 0}},
        {"a rotated element restarts the grid above it",
         {MakeTestItem(Rectf(0, 0, 10, 10), 9), rotated, MakeTestItem(Rectf(50, 50, 10, 10), 4)},
         {0, 1, 2},
         {0, 1, 2}},
        {"the highest overlapping depth decides",
         {MakeTestItem(Rectf(0, 0, 10, 10), 4, 1), MakeTestItem(Rectf(5, 0, 10, 10), 5, 2), MakeTestItem(Rectf(8, 0, 10, 10), 5, 2)},
         {0, 1, 2},
         {0, 1, 1}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const SortResult result = Sort(Numbered(row.items));
        EXPECT_EQ(result.order, row.order);
        EXPECT_EQ(result.depths, row.depths);
    }
}

TEST_F(CanvasBatchTest, BatchesFollowStateAndCloseBefore65536Vertices)
{
    struct Row
    {
        const char* name;
        std::vector<CanvasDrawItem> items;
        // Instructions count runs of one material, so a clip change adds a batch but no
        // instruction.
        int32_t instructions;
        // The first vertex of each batch, which also shows how many there are. Quads have 4
        // vertices, so a split after one quad starts the next batch at 4.
        std::vector<uint32_t> batchBaseVertices;
    };
    CanvasDrawItem clipped = MakeTestItem(Rectf(0, 0, 10, 10), 4, 1);
    clipped.rectClipping = 1;
    clipped.clipRect = Rectf(0, 0, 5, 5);
    // Found by the batch fuzz entry: a NaN clip rectangle is not within
    // 0.000001 of itself, and its batch never took its first item.
    CanvasDrawItem nanClipped = clipped;
    nanClipped.clipRect.x = std::nanf("");
    // The vertex limit applies to the sum: 40,000 + 30,000 = 70,000 does not fit, so the second
    // item opens a batch at 40,000, while 40,000 + 25,532 = 65,532 stays in one.
    const std::vector<Row> rows = {
        {"same state overlapping: one batch", {MakeTestItem(Rectf(0, 0, 10, 10), 4, 1), MakeTestItem(Rectf(5, 5, 10, 10), 4, 1)}, 1, {0}},
        {"two materials: two runs", {MakeTestItem(Rectf(0, 0, 10, 10), 4), MakeTestItem(Rectf(20, 0, 10, 10), 9)}, 2, {0, 4}},
        {"a clip change splits the batch", {MakeTestItem(Rectf(0, 0, 10, 10), 4, 1), clipped}, 1, {0, 4}},
        {"NaN clips each take a batch of their own", {nanClipped, nanClipped}, 1, {0, 4}},
        {"closed before 65,536 vertices",
         {MakeTestItem(Rectf(0, 0, 10, 10), 4, 1, 40000), MakeTestItem(Rectf(0, 0, 10, 10), 4, 1, 30000)},
         1,
         {0, 40000}},
        {"65,535 vertices still fit",
         {MakeTestItem(Rectf(0, 0, 10, 10), 4, 1, 40000), MakeTestItem(Rectf(0, 0, 10, 10), 4, 1, 25532)},
         1,
         {0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<CanvasDrawItem> items = Numbered(row.items);
        std::vector<CanvasDrawItem> sorted(items.size());
        // The keys are optional; null asks for the sorted items alone.
        SortDrawItems(items.data(), static_cast<int32_t>(items.size()), sorted.data(), 120.0f, nullptr);
        std::vector<CanvasGeometryEntry> entries(items.size());
        CanvasBatchData data;
        BuildBatches(data, sorted.data(), entries.data(), static_cast<int32_t>(sorted.size()), ColorRGBA32(255, 255, 255, 255));
        EXPECT_EQ(static_cast<int32_t>(data.instructions.size()), row.instructions);
        std::vector<uint32_t> bases;
        // Only the first batchesInUse elements belong to this build, so the loop does not go by
        // the size of the array.
        for (int32_t b = 0; b < data.batchesInUse; ++b)
            bases.push_back(data.batches[static_cast<size_t>(b)].range.baseVertex);
        EXPECT_EQ(bases, row.batchBaseVertices);
        for (const CanvasGeometryEntry& entry : entries)
            EXPECT_LE(entry.vertexCount + (entry.batchBaseVertex >= 0 ? 0 : 1), kCanvasMaxBatchVertices);
    }
}

// Builds one batch from a single item with clipping, an alpha-only texture and a texel size, then
// reads the values back from its property sheet by name.
TEST_F(CanvasBatchTest, SheetsCarryTheBatchState)
{
    CanvasDrawItem item = MakeTestItem(Rectf(0, 0, 10, 10), 4, 7);
    item.texelSize = Vector4f(0.5f, 0.25f, 2.0f, 4.0f);
    item.alphaOnlyTexture = 1;
    item.rectClipping = 1;
    item.clipRect = Rectf(1, 2, 3, 4);
    CanvasGeometryEntry entry = {};
    CanvasBatchData data;
    BuildBatches(data, &item, &entry, 1, ColorRGBA32(255, 255, 255, 128));
    ASSERT_EQ(data.batchesInUse, 1);
    const ShaderPropertySheet& sheet = *data.batches[0].sheet;
    // A sheet is searched by the name's index and the value type together, so the float below
    // needs a lookup of its own.
    auto vector = [&](const char* name)
    {
        FastPropertyName id;
        id.Init(name);
        return sheet.GetVectorAt(sheet.FindInType(id.index, kShaderPropertyVector));
    };
    FastPropertyName useClip;
    useClip.Init("_UseClipRect");
    EXPECT_EQ(sheet.GetFloatAt(sheet.FindInType(useClip.index, kShaderPropertyFloat)), 1.0f);
    const ShaderVector4f clip = vector("_ClipRect");
    // The rectangle goes in as position and size but comes out as minimum and maximum corners: (1,
    // 2, 3, 4) becomes (1, 2, 4, 6), so w is 2 + 4 = 6.
    EXPECT_EQ(clip.x, 1.0f);
    EXPECT_EQ(clip.w, 6.0f);
    EXPECT_EQ(vector("_TextureSampleAdd").x, 1.0f);
    EXPECT_EQ(vector("_MainTex_TexelSize").w, 4.0f);
    // The canvas colour ends up in the geometry entry, where it can tint the vertices, and not in
    // the sheet values checked above.
    EXPECT_NEAR(entry.color.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(data.batches[0].sheet->GetRefCount(), 2) << "the pool and the batch";
}

TEST_F(CanvasBatchTest, PooledSheetsAreReusedOnlyWhenNoDrawHoldsThem)
{
    CanvasBatchData data;
    ShaderPropertySheet* first = AcquirePropertySheet(data);
    // Acquiring does not itself add a reference, so a sheet held by nothing but the pool is handed
    // out again at once.
    EXPECT_EQ(AcquirePropertySheet(data), first);
    first->AddRef(); // a draw holds it
    ShaderPropertySheet* second = AcquirePropertySheet(data);
    EXPECT_NE(second, first);
    first->Release();
    // With the extra reference gone the first sheet is free again, and it is found before the
    // second although both are now unused.
    EXPECT_EQ(AcquirePropertySheet(data), first);
}

// The bucket only bounds the grid; depths and order are the same at any cell
// size and equal a brute-force pass over all earlier items.
TEST_F(CanvasBatchTest, DepthsDoNotDependOnTheBucketSize)
{
    // The fixed seed gives the same layouts on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> position(0.0f, 500.0f);
    std::uniform_real_distribution<float> size(1.0f, 120.0f);
    std::uniform_int_distribution<int> state(1, 3);
    for (int layout = 0; layout < 10; ++layout)
    {
        std::vector<CanvasDrawItem> items;
        for (int i = 0; i < 40; ++i)
        {
            // One number picks both material and texture, so there are just three states and many
            // overlaps occur between items of the same state as well as different ones.
            const int s = state(random);
            items.push_back(
                MakeTestItem(Rectf(position(random), position(random), size(random), size(random)), s, static_cast<TextureID>(s)));
        }
        items = Numbered(items);
        // The other sizes are compared with this run. At 4 and 7 an item spreads over many cells;
        // at 100,000 the whole layout, which ends below 620, falls into one cell, so the grid no
        // longer separates any items.
        const SortResult reference = Sort(items, 120.0f);
        EXPECT_EQ(Sort(items, 4.0f).order, reference.order);
        EXPECT_EQ(Sort(items, 7.0f).depths, reference.depths);
        EXPECT_EQ(Sort(items, 100000.0f).depths, reference.depths);
    }
}

TEST_F(CanvasBatchTest, BucketSizeTable)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* name;
        std::vector<CanvasDrawItem> items;
        float normalized;
        int32_t pixels;
        float expected;
    };
    // The result is the largest of the stored size times the longer side, the pixels, and 1. So
    // 0.1 x 1,000 gives 100, 0.1 x 100 = 10 gives way to 50 pixels, and 0 with 0 pixels gives 1. A
    // single item has nothing to be sorted against and gets 120, not 0.1 x 5,000 = 500.
    const std::vector<Row> rows = {
        {"fewer than two items: 120", {MakeTestItem(Rectf(0, 0, 5000, 5000), 4)}, 0.1f, 1, 120.0f},
        {"the stored size times the larger extent",
         {MakeTestItem(Rectf(0, 0, 1000, 10), 4), MakeTestItem(Rectf(0, 0, 10, 10), 4)},
         0.1f,
         1,
         100.0f},
        {"at least the pixels", {MakeTestItem(Rectf(0, 0, 100, 10), 4), MakeTestItem(Rectf(0, 0, 10, 10), 4)}, 0.1f, 50, 50.0f},
        {"a stored size of 0 still gives 1", {MakeTestItem(Rectf(0, 0, 10, 10), 4), MakeTestItem(Rectf(0, 0, 10, 10), 4)}, 0.0f, 0, 1.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The bucket function takes the bounds from its caller, so the union of the items has to
        // be built first.
        MinMaxAABB bounds;
        for (const CanvasDrawItem& item : row.items)
        {
            bounds.Encapsulate(item.canvasBounds.m_Min);
            bounds.Encapsulate(item.canvasBounds.m_Max);
        }
        EXPECT_EQ(ComputeSortBucketSize(row.items.data(), static_cast<int32_t>(row.items.size()), bounds, row.normalized, row.pixels),
                  row.expected);
    }
    (void)inf;
}

// A tiny stored bucket with a 10,000-unit canvas would give a hundred million
// cells per element; the bucket doubles until no item touches more than 4,096,
// and the order stays the one of the default bucket.
TEST_F(CanvasBatchTest, TinyStoredBucketOnAHugeCanvasIsBounded)
{
    std::vector<CanvasDrawItem> items = Numbered({MakeTestItem(Rectf(0, 0, 10000, 10000), 9, 1), MakeTestItem(Rectf(10, 10, 50, 50), 4, 2),
                                                  MakeTestItem(Rectf(9000, 9000, 10, 10), 4, 3)});
    MinMaxAABB bounds(Vector3f(0, 0, 0), Vector3f(10000, 10000, 0));
    // 0.0000001 x 10,000 is only 0.001, so the 1 pixel minimum sets the starting bucket. Doubling
    // from 1, a bucket of 128 still gives 79 x 79 = 6,241 cells for the first item, and 256 gives
    // 40 x 40 = 1,600, which is within the limit.
    const float bucket = ComputeSortBucketSize(items.data(), 3, bounds, 0.0000001f, 1);
    for (const CanvasDrawItem& item : items)
        EXPECT_LE(CountCanvasCells(item, bucket), 4096.0);
    EXPECT_EQ(Sort(items, bucket).order, Sort(items, 120.0f).order);
    EXPECT_EQ(Sort(items, bucket).depths, Sort(items, 120.0f).depths);
}

// Found by the batch fuzz entry: a zero-height element whose columns run from
// -1e30 to 0 touches no cell, and must not become a clamped row of 2^31 cells.
TEST_F(CanvasBatchTest, AnEmptyCellRangeFarOutsideTheGridTouchesNoCell)
{
    std::vector<CanvasDrawItem> items =
        Numbered({MakeTestItem(Rectf(-1e30f, 1e30f, 1e30f, 0.0f), 4), MakeTestItem(Rectf(0, 0, 10, 10), 4)});
    MinMaxAABB bounds(Vector3f(-1e30f, 0, 0), Vector3f(10, 1e30f, 0));
    // Half of the 1e30 extent gives a bucket of about 5e29, so the cell coordinates are small here
    // and the count must be 0 because of the missing height alone.
    const float bucket = ComputeSortBucketSize(items.data(), 2, bounds, 0.5f, 1);
    EXPECT_EQ(CountCanvasCells(items[0], bucket), 0.0);
    EXPECT_EQ(Sort(items, bucket).order, (std::vector<int32_t>{0, 1}));
    // Found next: at the default bucket 1e30 / 120 is past 2^53, where the
    // range's "- 1" is lost.
    EXPECT_EQ(Sort(items, 120.0f).order, (std::vector<int32_t>{0, 1}));
}

// The whole chain on the job system's inline path: records in, instructions,
// batches and vertices out.
class CanvasChainTest : public CanvasBatchTest
{
protected:
    // Sums over the batches in use. Vertices tell most directly which items survived, as a quad
    // adds 4.
    struct Outcome
    {
        int32_t instructions = 0;
        int32_t batches = 0;
        int32_t vertices = 0;
    };

    // Sends the records through the chain and waits, so the caller may change or drop them once it
    // returns. The totals cover all counted submeshes, including those the chain then drops, and
    // are passed in before anything has been filtered.
    Outcome Run(std::vector<CanvasRendererRecord>& records, float canvasAlpha = 1.0f, bool notWorldSpace = true)
    {
        int32_t vertexTotal = 0, indexTotal = 0;
        for (const CanvasRendererRecord& record : records)
            for (int32_t s = 0; s < record.subMeshCount; ++s)
            {
                vertexTotal += static_cast<int32_t>(record.subMeshes[s].vertexCount);
                indexTotal += static_cast<int32_t>(record.subMeshes[s].indexCount);
            }
        CanvasBatchSettings settings;
        settings.notWorldSpace = notWorldSpace;
        m_Data.ScheduleBatchJobs(static_cast<int32_t>(records.size()), records.data(), vertexTotal, indexTotal, settings, canvasAlpha);
        SyncCanvasJobs(m_Data);
        Outcome outcome;
        outcome.instructions = static_cast<int32_t>(m_Data.instructions.size());
        outcome.batches = m_Data.batchesInUse;
        for (int32_t b = 0; b < m_Data.batchesInUse; ++b)
            outcome.vertices += static_cast<int32_t>(m_Data.batches[static_cast<size_t>(b)].range.vertexCount);
        return outcome;
    }

    // Gives back the mesh references the records hold. The caller's own reference remains and
    // needs its own Release.
    static void Drop(std::vector<CanvasRendererRecord>& records)
    {
        for (CanvasRendererRecord& record : records)
            record.SetMeshData(nullptr);
    }

    // Shared by all runs within a test, so a second Run also shows that results of the first do
    // not linger.
    CanvasBatchData m_Data;
};

TEST_F(CanvasChainTest, ItemsThatDrawNothingAreDropped)
{
    const InstanceID material = LiveMaterial();
    // An identifier the map no longer holds.
    const InstanceID destroyed = 987654322;
    // The dropped-material row means something only if this identifier really resolves to nothing,
    // so that is made certain first.
    ASSERT_EQ(Object::IDToPointer(destroyed), nullptr);
    // NaN needs rows of its own, since it fails ordinary comparisons: a check that drops an alpha
    // of 0 or less would let a NaN alpha through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        const char* name;
        // Applied to a record that would otherwise draw, so one changed value accounts for the
        // result.
        std::function<void(CanvasRendererRecord&)> change;
        int32_t vertices;
    };
    const std::vector<Row> rows = {
        {"a plain quad draws", [](CanvasRendererRecord&) {}, 4},
        {"colour alpha 0", [](CanvasRendererRecord& r) { r.color.a = 0.0f; }, 0},
        {"colour alpha NaN", [&](CanvasRendererRecord& r) { r.color.a = nan; }, 0},
        {"inherited alpha 0", [](CanvasRendererRecord& r) { r.inheritedAlpha = 0.0f; }, 0},
        {"cull", [](CanvasRendererRecord& r) { r.cull = 1; }, 0},
        {"an empty submesh", [](CanvasRendererRecord& r) { r.subMeshes[0].indexCount = 0; }, 0},
        {"a submesh past its mesh", [](CanvasRendererRecord& r) { r.subMeshes[0].vertexCount = 400; }, 0},
        {"a destroyed material", [&](CanvasRendererRecord& r) { r.materials[0] = destroyed; }, 0},
        {"no material", [](CanvasRendererRecord& r) { r.materials[0] = 0; }, 0},
        {"zero width in screen space",
         [](CanvasRendererRecord& r)
         {
             r.localBounds.m_Max.x = r.localBounds.m_Min.x;
             // The canvas bounds are derived from the local bounds and the matrix, so a change to
             // either takes effect only after this call.
             r.UpdateCanvasBounds();
         },
         0},
        {"non-finite bounds",
         [&](CanvasRendererRecord& r)
         {
             r.localBounds.m_Max.x = inf;
             r.UpdateCanvasBounds();
         },
         0},
        {"NaN bounds",
         [&](CanvasRendererRecord& r)
         {
             // Element 12 is the x translation, so the local bounds stay finite and the NaN
             // appears only once they are transformed.
             r.matrix[12] = nan;
             r.UpdateCanvasBounds();
         },
         0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A fresh mesh for each row starts at one reference, which makes the count at the end
        // exact for that row.
        MeshDataView* quad = MakeTestQuads({Rectf(0, 0, 10, 10)});
        std::vector<CanvasRendererRecord> records = {MakeTestRecord(quad, {material}, Rectf(0, 0, 10, 10))};
        row.change(records[0]);
        EXPECT_EQ(Run(records).vertices, row.vertices);
        Drop(records);
        EXPECT_EQ(quad->GetRefCount(), 1) << "every reference the chain took came back";
        quad->Release();
    }
}

TEST_F(CanvasChainTest, ZeroWidthDrawsInWorldSpaceAndCanvasAlphaZeroSchedulesNothing)
{
    const InstanceID material = LiveMaterial();
    MeshDataView* quad = MakeTestQuads({Rectf(0, 0, 10, 10)});
    // The same zero-width record runs under both settings: only in screen space does a missing
    // width mean that nothing is drawn.
    std::vector<CanvasRendererRecord> records = {MakeTestRecord(quad, {material}, Rectf(0, 0, 0, 10))};
    EXPECT_EQ(Run(records, 1.0f, false).vertices, 4);
    EXPECT_EQ(Run(records, 1.0f, true).vertices, 0);
    records[0] = MakeTestRecord(quad, {material}, Rectf(0, 0, 10, 10));
    EXPECT_EQ(Run(records, 1.0f).instructions, 1);
    // The canvas passes no records when its alpha is 0.
    std::vector<CanvasRendererRecord> none;
    // The run before left one instruction in m_Data, so the zeros here also show that an empty run
    // clears the earlier result.
    EXPECT_EQ(Run(none, 0.0f).instructions, 0);
    EXPECT_EQ(m_Data.batchesInUse, 0);
    Drop(records);
    quad->Release();
}

TEST_F(CanvasChainTest, SubmeshesAndMaterialsPairUp)
{
    const InstanceID a = LiveMaterial(), b = LiveMaterial(), c = LiveMaterial();
    CanvasTestMeshOptions options;
    options.subMeshPerQuad = true;
    MeshDataView* twoQuads = MakeTestQuads({Rectf(0, 0, 10, 10), Rectf(20, 0, 10, 10)}, options);
    std::vector<CanvasRendererRecord> records = {MakeTestRecord(twoQuads, {a, b, c}, Rectf(0, 0, 30, 10))};
    EXPECT_EQ(records[0].subMeshCount, 2);
    // Submesh and material pair by position and the shorter list sets the number of items, so the
    // third material goes unused and two quads give 8 vertices.
    EXPECT_EQ(Run(records).vertices, 8) << "3 materials on 2 submeshes: 2 items";
    // Lowering the record's count leaves the second quad out even though the mesh still contains
    // it.
    records[0].subMeshCount = 1;
    EXPECT_EQ(Run(records).vertices, 4) << "1 material: 1 item";
    Drop(records);
    twoQuads->Release();
}

TEST_F(CanvasChainTest, VerticesReachTheBufferAndIndicesStayInsideTheirBatch)
{
    const InstanceID material = LiveMaterial();
    std::vector<MeshDataView*> meshes;
    std::vector<CanvasRendererRecord> records;
    // The quads stand at x 0, 20 and 40, so none overlap, and with one material they can share a
    // batch.
    for (int i = 0; i < 3; ++i)
    {
        meshes.push_back(MakeTestQuads({Rectf(i * 20.0f, 0, 10, 10)}));
        records.push_back(MakeTestRecord(meshes.back(), {material}, Rectf(i * 20.0f, 0, 10, 10)));
    }
    const Outcome outcome = Run(records, 0.5f);
    EXPECT_EQ(outcome.batches, 1);
    EXPECT_EQ(outcome.vertices, 12);
    const std::vector<uint16_t> indices = m_Device.Device().Read<uint16_t>(m_Data.indexBuffer->GetBuffer(), 0, 18);
    for (size_t i = 0; i < 18; ++i)
    {
        const uint16_t index = indices[i];
        EXPECT_LT(index, 12);
        // Each quad has 4 vertices and 6 indices, so its indices must be shifted by the vertices
        // placed before it: position 7 belongs to quad 1 and has to hold a value from 4 to 7.
        // Unshifted indices would all point at quad 0.
        EXPECT_EQ(index / 4, i / 6) << "quad " << i / 6;
    }
    // Reads 12 vertices of 60 bytes. The colour starts at byte 24 with alpha as its fourth byte,
    // and half of 255 is 127.5, stored as 128.
    const std::vector<uint8_t> vertexBytes = m_Device.Device().Read<uint8_t>(m_Data.vertexBuffer->GetBuffer(), 0, 12 * 60);
    EXPECT_EQ(vertexBytes[24 + 3], 128) << "the canvas alpha tints the vertex alpha";
    Drop(records);
    for (MeshDataView* mesh : meshes)
        mesh->Release();
}

TEST_F(CanvasChainTest, AnElementOfMoreThan65535VerticesIsDropped)
{
    const InstanceID material = LiveMaterial();
    // One vertex more than a batch can hold, so no split between elements could make it fit. It
    // comes first in the list to show that dropping it does not take the small quad along.
    MeshDataView* big = MakeTestMeshOfSize(65536, 6);
    MeshDataView* small = MakeTestQuads({Rectf(0, 0, 10, 10)});
    std::vector<CanvasRendererRecord> records = {MakeTestRecord(big, {material}, Rectf(0, 0, 10, 10)),
                                                 MakeTestRecord(small, {material}, Rectf(0, 0, 10, 10))};
    EXPECT_EQ(Run(records).vertices, 4);
    Drop(records);
    big->Release();
    small->Release();
}
} // namespace
