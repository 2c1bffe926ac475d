/*
 * Checks how a canvas's instruction list is walked, first through bare callbacks and then through
 * the emit path that hands runs to camera services. The fixture installs a recording camera
 * service around each test, and its layout helper fills batch data whose instructions, batches and
 * sheets agree with one another. Runs and nested places share one list, so the tests compare order
 * as well as content.
 */
#include "Runtime/Canvas/CanvasDrawing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Canvas/CanvasBatch.h"
#include "Runtime/Canvas/Tests/Common/CanvasRecordingCameras.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/GfxDevice/Geometry/Tests/GeometryTestDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

namespace
{
class CanvasDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override { SetCameraServices(&m_Cameras); }
    // Cleared while m_Cameras still exists, so the global service pointer never outlives the
    // object it points to.
    void TearDown() override { SetCameraServices(nullptr); }

    // Instructions as a batch run leaves them: runs of the given batch counts
    // (material = index + 1) and nested places ('n').
    void Layout(const std::string& shape, int32_t batchesPerRun = 1)
    {
        int32_t material = 1;
        for (char c : shape)
        {
            if (c == 'n')
            {
                // A nested place owns no batches and doesn't advance the material: "rnr" gives its
                // two runs materials 1 and 2.
                m_Data.instructions.push_back({kCanvasDrawNested, 0, m_Data.batchesInUse, 0});
                continue;
            }
            m_Data.instructions.push_back({kCanvasDrawBatches, material++, m_Data.batchesInUse, batchesPerRun});
            for (int32_t b = 0; b < batchesPerRun; ++b)
            {
                auto* sheet = new ShaderPropertySheet(MemLabel::Shader);
                m_Data.sheetPool.push_back(sheet);
                // The same sheet pointer sits in both the pool and the batch, hence the extra
                // reference.
                sheet->AddRef();
                DrawBuffersRange range = {};
                // Batches lie back to back, 12 indices each, so batch 3 starts at index 36.
                range.firstIndex = static_cast<uint32_t>(12 * m_Data.batchesInUse);
                range.indexCount = 12;
                m_Data.batches.push_back({sheet, range});
                ++m_Data.batchesInUse;
            }
        }
    }

    ScopedGeometryTestDevice m_Device;
    RecordingCanvasCameras m_Cameras;
    CanvasBatchData m_Data;
};

TEST_F(CanvasDrawingTest, NestedCanvasesDrawWhereTheirInstructionsStand)
{
    struct Row
    {
        const char* shape;
        int32_t nested;
        const char* order;
    };
    // Nested canvases left over once the places run out are drawn at the end: "rnrn" with three
    // puts 0 and 1 in its places and 2 last.
    const std::vector<Row> rows = {
        {"rnr", 1, "r0r"},    {"nr", 1, "0r"}, {"r", 2, "r01"},
        {"rnrn", 3, "r0r12"}, {"nn", 1, "0r"}, // a second place without a nested canvas left is a run of nothing
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.shape);
        CanvasBatchData data;
        for (char c : std::string(row.shape))
            data.instructions.push_back({c == 'n' ? kCanvasDrawNested : kCanvasDrawBatches, 0, 0, 0});
        std::string order;
        DrawCanvasBatches(
            data, row.nested, [&](int32_t nested) { order += static_cast<char>('0' + nested); }, [&] { order += 'r'; });
        EXPECT_EQ(order, row.order);
    }
}

TEST_F(CanvasDrawingTest, EachRunBecomesOneRendererWithItsSubBatches)
{
    Layout("rnr", 2);
    Matrix4x4f matrix = Matrix4x4f::identity;
    CanvasEmitContext context;
    context.matrix = &matrix;
    context.layer = 5;
    context.sortingValue = CanvasSortingValue(1, -3);
    context.bounds = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(10, 20, 0));
    uint16_t counter = 0;
    std::vector<int32_t> nested;
    EmitCanvasBatches(m_Data, context, counter, 1, [&](int32_t index) { nested.push_back(index); });
    ASSERT_EQ(m_Cameras.emitted.size(), 2u);
    EXPECT_EQ(nested, std::vector<int32_t>{0});
    // Only runs advance the counter; the nested place between them leaves no gap in the batch
    // order.
    EXPECT_EQ(counter, 2);
    const RecordingCanvasCameras::Emitted& second = m_Cameras.emitted[1];
    EXPECT_EQ(second.request.canvasBatchOrder, 2);
    EXPECT_EQ(second.request.material, 2);
    EXPECT_EQ(second.request.layer, 5);
    EXPECT_EQ(second.request.sortingValue, 0x80017FFDu) << "layer 1 under the flipped top bit, order -3 + 32768";
    // Min and max become centre and half size: y from 0 to 20 centres on 10, x from 0 to 10
    // extends 5.
    EXPECT_EQ(second.request.localBounds.m_Center.y, 10.0f);
    EXPECT_EQ(second.request.localBounds.m_Extent.x, 5.0f);
    ASSERT_EQ(second.subBatches.size(), 2u);
    EXPECT_EQ(second.subBatches[1].firstIndex, 36u);
}

TEST_F(CanvasDrawingTest, EmptyBoundsEmitNothing)
{
    Layout("rr");
    Matrix4x4f matrix = Matrix4x4f::identity;
    // The bounds keep their default here, which is the empty case under test.
    CanvasEmitContext context;
    context.matrix = &matrix;
    uint16_t counter = 0;
    EmitCanvasBatches(m_Data, context, counter, 0, [](int32_t) {});
    EXPECT_TRUE(m_Cameras.emitted.empty());
    EXPECT_EQ(CanvasSortingValue(0, 0), 0x80008000u);
}
} // namespace
