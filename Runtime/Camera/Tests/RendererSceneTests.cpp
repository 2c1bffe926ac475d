/*
 * Drives the one shared renderer scene through adds, removals, bounds updates and visibility
 * notifications, and checks the node order and handles that result. A handle is the index of the
 * renderer's node, so a removal that moves the last node into the gap must also rewrite the moved
 * renderer's handle. The fixture owns the renderers and the scene refers to them by raw pointer,
 * so the scene is reset before they are freed. Removals made during rendering or a notification
 * wait for ApplyPendingRemovals, and invisibility is reported only at a later frame start.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Camera/CameraPage.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/TestRenderer.h"

namespace
{
// The second vector holds half sizes, so each box is one unit wide, and its centre x tells the
// tests whose bounds they are reading.
AABB BoxAt(float x)
{
    return AABB(Vector3f(x, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
}

// Renderers registered with the one renderer scene, all gone again after.
class RendererSceneTest : public ::testing::Test
{
protected:
    // The scene outlives each test, so a node left behind would shift the handles that the tests
    // write as plain numbers.
    void SetUp() override
    {
        RegisterTestRendererFills({});
        ASSERT_EQ(Scene().GetNodes().size(), 0u);
    }
    void TearDown() override { ResetRendererSceneForTests(); }
    static RendererScene& Scene() { return GetRendererScene(); }
    TestRenderer& Add(float x, int32_t layer = 0)
    {
        m_Renderers.push_back(std::make_unique<TestRenderer>(layer, BoxAt(x)));
        TestRenderer& renderer = *m_Renderers.back();
        // The serial is the order of adding and stays fixed, while the handle follows the node.
        // The two are equal only until a removal moves something.
        renderer.serial = int32_t(m_Renderers.size()) - 1;
        renderer.handle = Scene().AddRenderer(&renderer);
        return renderer;
    }
    // The renderers in node order.
    std::vector<int32_t> Serials() const
    {
        std::vector<int32_t> serials;
        for (const SceneNode& node : Scene().GetNodes())
            serials.push_back(static_cast<TestRenderer*>(node.renderer)->serial);
        return serials;
    }
    // Takes node indices, not serials, and passes them as the second list with an empty first one.
    // Each call stands for one camera's result.
    void SeeDynamic(std::vector<int32_t> indices) { Scene().NotifyVisibleRenderers(nullptr, 0, indices.data(), indices.size()); }

    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
};

TEST_F(RendererSceneTest, RemovalsSwapTheLastNodeInAndTellItsRenderer)
{
    struct Case
    {
        const char* name;
        int32_t removed;
        std::vector<int32_t> after;
    };
    const Case cases[] = {
        {"the last node", 3, {0, 1, 2}},
        {"a middle node", 1, {0, 3, 2}},
    };
    for (const Case& c : cases)
    {
        for (int i = 0; i < 4; ++i)
            Add(float(i));
        // Nothing has been removed yet in this case, so the same number serves as handle and as
        // index into m_Renderers. Removing 1 from 0, 1, 2, 3 puts 3 in its place, giving 0, 3, 2.
        EXPECT_EQ(Scene().RemoveRenderer(c.removed), m_Renderers[size_t(c.removed)].get()) << c.name;
        EXPECT_EQ(Serials(), c.after) << c.name;
        EXPECT_EQ(Scene().GetBounds().size(), 3u) << c.name;
        EXPECT_EQ(Scene().GetVisibility().size(), 3u) << c.name;
        for (size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(m_Renderers[size_t(c.after[i])]->handle, int32_t(i)) << c.name;
        // Starts the next case from handle 0 again. The reset comes before the clear because the
        // scene still points at these renderers.
        TearDown();
        m_Renderers.clear();
        SetUp();
    }
}

TEST_F(RendererSceneTest, RemovalsWhileRenderingWaitAndApplyFromTheHighestHandle)
{
    for (int i = 0; i < 10; ++i)
        Add(float(i));
    Scene().SetRendering(true);
    Scene().RemoveRenderer(3);
    Scene().RemoveRenderer(7);
    // Leaving rendering does not apply the removals: both nodes are still there, only flagged.
    Scene().SetRendering(false);
    ASSERT_EQ(Scene().GetNodes().size(), 10u);
    EXPECT_EQ(Scene().GetNodes()[3].flags & kSceneNodeRemovalPending, kSceneNodeRemovalPending);
    EXPECT_EQ(Scene().GetNodes()[7].flags & kSceneNodeRemovalPending, kSceneNodeRemovalPending);
    // Handle 7 goes first and takes in node 9, then handle 3 takes in node 8, now the last. Going
    // down keeps the waiting handles valid: with 3 and 9 pending, removing 3 first would move node
    // 9 to index 3 and leave handle 9 past the end.
    Scene().ApplyPendingRemovals();
    EXPECT_EQ(Serials(), (std::vector<int32_t>{0, 1, 2, 8, 4, 5, 6, 9}));
    EXPECT_EQ(m_Renderers[9]->handle, 7);
    EXPECT_EQ(m_Renderers[8]->handle, 3);
    EXPECT_EQ(Scene().GetPendingRemovalCount(), 0u);
}

TEST_F(RendererSceneTest, ADirtyNodeMovedByARemovalIsRefreshedAtItsNewIndex)
{
    for (int i = 0; i < 3; ++i)
        Add(float(i));
    TestRenderer& moved = *m_Renderers[2];
    moved.SetBounds(BoxAt(40.0f));
    Scene().SetDirty(2);
    // Node 2 moves to index 0 and takes its dirty flag along, while index 2, under which it was
    // marked, no longer exists.
    Scene().RemoveRenderer(0);
    ASSERT_EQ(moved.handle, 0);
    Scene().UpdateDirtyBounds();
    EXPECT_EQ(Scene().GetBounds()[0].m_Center.x, 40.0f);
    EXPECT_EQ(Scene().GetNodes()[0].flags & kSceneNodeDirty, 0);
    EXPECT_EQ(Scene().GetBounds()[1].m_Center.x, 1.0f) << "the stale entry changes nothing";
}

TEST_F(RendererSceneTest, BecameVisibleOncePerFrameAndInvisibleAtTheNextFrameStart)
{
    TestRenderer& renderer = Add(0.0f);
    SeeDynamic({0});
    SeeDynamic({0});
    EXPECT_EQ(renderer.becameVisible, 1) << "two cameras, one frame";
    EXPECT_NE(renderer.GetRendererFlags() & kRendererVisible, 0u);
    // Acts as the frame boundary. The renderer was seen since the last one, so it stays visible,
    // and seeing it again sends no second notification.
    Scene().NotifyInvisibleRenderers();
    SeeDynamic({0});
    EXPECT_EQ(renderer.becameVisible, 1) << "still visible";
    Scene().NotifyInvisibleRenderers();
    EXPECT_EQ(renderer.becameInvisible, 0);
    Scene().NotifyInvisibleRenderers();
    EXPECT_EQ(renderer.becameInvisible, 1) << "no camera saw it last frame";
    EXPECT_EQ(renderer.GetRendererFlags() & kRendererVisible, 0u);
}

TEST_F(RendererSceneTest, AddingDuringANotificationIsRefusedAndRemovalsWait)
{
    TestRenderer& seen = Add(0.0f);
    TestRenderer late(0, BoxAt(5.0f));
    // Starts at 0, a valid handle, so that -1 afterwards can only come from the refused add.
    RendererSceneHandle lateHandle = 0;
    seen.onBecameVisible = [&](TestRenderer& self)
    {
        lateHandle = Scene().AddRenderer(&late);
        Scene().RemoveRenderer(self.handle);
    };
    LogCapture capture;
    SeeDynamic({0});
    EXPECT_EQ(lateHandle, -1);
    EXPECT_EQ(
        LogCapture::Count("Enabling or adding a Renderer during rendering; this is not allowed. Renderer '<null>' will not be added."), 1);
    EXPECT_EQ(Scene().GetNodes().size(), 1u);
    EXPECT_EQ(Scene().GetPendingRemovalCount(), 1u);
    Scene().ApplyPendingRemovals();
    EXPECT_EQ(Scene().GetNodes().size(), 0u);
}

TEST_F(RendererSceneTest, InvalidHandlesAreLoggedAndChangeNothing)
{
    Add(0.0f);
    Add(1.0f);
    LogCapture capture;
    // The values just outside the valid range: two nodes have handles 0 and 1.
    for (RendererSceneHandle handle : {-1, 2})
        EXPECT_EQ(Scene().RemoveRenderer(handle), nullptr) << handle;
    EXPECT_EQ(LogCapture::Count("Invalid SceneHandle"), 2);
    EXPECT_EQ(Scene().GetNodes().size(), 2u);
}

TEST_F(RendererSceneTest, IntermediateRenderersAreDeletedFromTheIndexOnAndGetNoNotification)
{
    IntermediateRenderers list;
    for (int i = 0; i < 3; ++i)
        list.Add(new TestRenderer(0, BoxAt(float(i))), 0, BoxAt(float(i)));
    // Keeps index 0 and deletes the renderers at 1 and 2, which the list owns since they were
    // handed over with new.
    list.Clear(1);
    EXPECT_EQ(list.nodes.size(), 1u);
    EXPECT_EQ(list.bounds.size(), 1u);
    // The rest go with the list (AddressSanitizer reports a leak otherwise).
}
} // namespace

namespace
{
TEST_F(RendererSceneTest, TheCameraPageFrameEntriesReachTheScene)
{
    CameraPage page;
    TestRenderer& renderer = Add(0.0f);
    Matrix4x4f moved;
    moved.SetIdentity();
    moved.Get(0, 3) = 4.0f;
    renderer.SetWorldMatrix(moved);
    page.UpdatePreviousWorldMatrices();
    EXPECT_EQ(renderer.GetPreviousWorldMatrix().Get(0, 3), 4.0f);
    SeeDynamic({0});
    page.UpdateRendererRequests();
    // The first call still finds the renderer seen in the frame before; the second finds no
    // sighting since then and reports it invisible.
    page.UpdateRendererRequests();
    EXPECT_EQ(renderer.becameInvisible, 1);
    Scene().GetIntermediateRenderers().Add(new TestRenderer(0, BoxAt(1.0f), {}, kFirstIntermediateRendererType), 0, BoxAt(1.0f));
    page.RendererSceneEndOfFrame();
    EXPECT_EQ(Scene().GetIntermediateRenderers().nodes.size(), 0u);
}
} // namespace
