/*
 * Drives canvas renderers against a bare renderer list, with no canvas around them. A setter that
 * changes something queues the renderer in the list's dirty set, and ApplyDirtyRenderers carries
 * the queued changes into the list's records, totals and flags. Expectations on records therefore
 * come after an apply, while those on queueing come before it. The list is shared by the renderers
 * of one test, and index 0 is the first one registered.
 */
#include "Runtime/Canvas/CanvasRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Canvas/CanvasRendererList.h"
#include "Runtime/Canvas/Tests/Common/CanvasTestEnvironment.h"
#include "Runtime/Canvas/Tests/Common/CanvasTestMeshes.h"
#include "Runtime/GameObject/GameObject.h"
#include "tools/TestSupport/ObjectModelTestEnvironment.h"

namespace
{
const bool s_CanvasRendererEnvironment = (InstallCanvasTestEnvironment(), true);

class CanvasRendererTest : public ::testing::Test
{
protected:
    // Registers the renderer's main record (false; true asks for the pop record) and applies at
    // once, so the caller starts with an empty dirty set.
    UI::CanvasRenderer& Make(const char* name)
    {
        GameObject& gameObject = m_Objects.MakeGameObject(name);
        auto& renderer = m_Objects.AddComponent<UI::CanvasRenderer>(gameObject);
        renderer.RegisterWithCanvas(&m_List, false);
        ApplyDirtyRenderers(m_List);
        return renderer;
    }
    // Members are destroyed in reverse order, m_Objects before m_List, and TearDown runs ahead of
    // both. The list is thus cleared while its renderers still exist.
    void TearDown() override { ClearRendererList(m_List); }

    CanvasRendererList m_List;
    TestObjects m_Objects;
};

TEST_F(CanvasRendererTest, QueueingTable)
{
    struct Row
    {
        const char* name;
        void (*change)(UI::CanvasRenderer&);
        bool queued;
    };
    // A fresh renderer has texture 0 and no materials, so setting either again is no change.
    // SetMaterial takes the identifier first and the slot second: slot 2 lies past a count of 0.
    // The colour setter queues without comparing.
    const std::vector<Row> rows = {
        {"the same colour twice still queues", [](UI::CanvasRenderer& r) { r.SetColor(r.GetColor()); }, true},
        {"the same texture again queues nothing", [](UI::CanvasRenderer& r) { r.SetTexture(0, Vector4f(1, 1, 1, 1), false); }, false},
        {"a new texture queues", [](UI::CanvasRenderer& r) { r.SetTexture(5, Vector4f(1, 1, 1, 1), false); }, true},
        {"the same material count queues nothing", [](UI::CanvasRenderer& r) { r.SetMaterialCount(0); }, false},
        {"an out-of-range material changes nothing", [](UI::CanvasRenderer& r) { r.SetMaterial(3, 2); }, false},
        {"cull queues", [](UI::CanvasRenderer& r) { r.SetCull(true); }, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        UI::CanvasRenderer& renderer = Make(row.name);
        ASSERT_TRUE(m_List.dirty.empty());
        row.change(renderer);
        EXPECT_EQ(m_List.dirty.count(&renderer) == 1, row.queued);
        ApplyDirtyRenderers(m_List);
    }
}

TEST_F(CanvasRendererTest, RecordsTakeTheSubmeshesTheMaterialsCanDraw)
{
    CanvasTestMeshOptions options;
    // Two quads give two submeshes, so the material count can be tried both above and below the
    // submesh count.
    options.subMeshPerQuad = true;
    MeshDataView* mesh = MakeTestQuads({Rectf(0, 0, 10, 10), Rectf(20, 0, 10, 10)}, options);
    UI::CanvasRenderer& renderer = Make("renderer");
    renderer.SetMeshData(mesh, "quads");
    renderer.SetMaterialCount(3);
    ApplyDirtyRenderers(m_List);
    const CanvasRendererRecord& record = m_List.records[0];
    EXPECT_EQ(record.subMeshCount, 2) << "3 materials on 2 submeshes";
    EXPECT_EQ(record.meshData, mesh);
    EXPECT_EQ(m_List.vertexTotal, 8);
    renderer.SetMaterialCount(1);
    ApplyDirtyRenderers(m_List);
    EXPECT_EQ(m_List.records[0].subMeshCount, 1);
    // Only the first quad is drawn now, yet the bounds still reach 20 + 10 = 30, the far edge of
    // the second: they cover the whole mesh.
    EXPECT_EQ(m_List.records[0].canvasBounds.m_Max.x, 30.0f);

    renderer.SetCull(true);
    ApplyDirtyRenderers(m_List);
    EXPECT_EQ(m_List.vertexTotal, 0) << "a culled renderer contributes nothing";
    renderer.SetCull(false);
    renderer.SetHasPopInstruction(true);
    EXPECT_NE(m_List.flags & kCanvasCollectAgain, 0) << "the next collection adds the pop record";
    // Registers the pop record by hand, as no canvas is here to collect. Both records count the
    // same mesh: 2 x 8 = 16 vertices and 2 x 12 = 24 indices.
    renderer.RegisterWithCanvas(&m_List, true);
    ApplyDirtyRenderers(m_List);
    EXPECT_EQ(m_List.vertexTotal, 16) << "a pop instruction doubles the counts";
    EXPECT_EQ(m_List.indexTotal, 24);
    EXPECT_EQ(m_List.records[1].meshData, mesh);
    mesh->Release();
}

TEST_F(CanvasRendererTest, MovingWithTheCanvasRebuildsNoCollection)
{
    UI::CanvasRenderer& renderer = Make("renderer");
    // Registering and applying in Make may have set flags. Clearing them lets the checks below
    // compare the whole value and not just one bit.
    m_List.flags = 0;
    renderer.MarkMovedWithCanvas();
    EXPECT_TRUE(renderer.HasMoved());
    ApplyDirtyRenderers(m_List);
    EXPECT_EQ(m_List.flags, 0) << "no structural flag and no rebuild";
    renderer.SetColor(ColorRGBAf(1, 0, 0, 1));
    ApplyDirtyRenderers(m_List);
    EXPECT_EQ(m_List.flags, kCanvasRebuildBatches);
    EXPECT_EQ(m_List.records[0].color.g, 0.0f);
}

TEST_F(CanvasRendererTest, UnregisteringLeavesTheSlotAndGivesBackTheMesh)
{
    MeshDataView* mesh = MakeTestQuads({Rectf(0, 0, 10, 10)});
    UI::CanvasRenderer& renderer = Make("renderer");
    renderer.SetMeshData(mesh, "quad");
    ApplyDirtyRenderers(m_List);
    EXPECT_EQ(mesh->GetRefCount(), 3) << "ours, the renderer's and the record's";
    // Unregistering nulls the slot and keeps the list's length, so the indices of other links stay
    // valid. The record's mesh reference goes with it, 3 to 2, while the renderer keeps its own.
    UnregisterRendererLink(renderer.GetMainLink());
    EXPECT_EQ(m_List.links[0], nullptr);
    EXPECT_EQ(mesh->GetRefCount(), 2);
    EXPECT_EQ(renderer.GetAbsoluteDepth(), -1);
    mesh->Release();
}
} // namespace
