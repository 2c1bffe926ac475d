/*
 * Checks which renderers a camera's cull keeps, with job queues of different sizes and with none,
 * and the planes and shadow data that go with it. The scene tests add test renderers to the global
 * scene, run the camera's cull and read the dynamic list, whose entries are node indices and so
 * match the renderers' handles. Other tests call the node tests, plane extraction and shadow
 * functions directly on small hand-made inputs. The scene and the LOD manager outlast a single
 * test, so the fixture resets the scene and the tests with LOD groups take their clock away from
 * the manager.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Meshes/LODGroupManager.h"
#include "tools/TestSupport/FakeRealClock.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/TestRenderer.h"

namespace
{
// The job queue with that many workers (none for 0) while it lives.
struct ScopedWorkers
{
    explicit ScopedWorkers(int32_t workers)
    {
        // For 0 workers no queue is made, so the cull runs without one. The destructor tears the
        // job system down in either case.
        if (workers > 0)
            CreateJobQueue("Korva Job System", "Worker Thread", workers);
    }
    ~ScopedWorkers() { DestroyJobSystem(); }
};

// An independent single-thread reference of what a camera at the origin
// looking down +z sees.
struct ReferenceCamera
{
    glm::mat4 cullingMatrix;
    Vector3f position;
    uint32_t mask;
    // Borrowed, and indexed by layer without a check, so it must have an entry for each layer in
    // use and outlive this object.
    const float* distances;
    bool spherical;
    float farClip;

    // Rejects in three steps: nodes that can't be drawn at all, boxes outside one of the six
    // planes, then boxes beyond their layer's distance. It uses the box centre itself as the
    // offset from the camera and z as the depth, so it holds only for a camera at the origin
    // looking down +z.
    bool Sees(const SceneNode& node, const AABB& box) const
    {
        if ((mask & (1u << node.layer)) == 0 || node.renderer == nullptr || (node.flags & kSceneNodeRemovalPending) != 0)
            return false;
        const glm::vec3 c(box.m_Center.x, box.m_Center.y, box.m_Center.z);
        const glm::vec3 e(box.m_Extent.x, box.m_Extent.y, box.m_Extent.z);
        // glm indexes a matrix by column, so after the transpose rows[i] is row i. Adding a row to
        // the last one, or subtracting it, gives the planes of -w <= x, y, z <= w.
        const glm::mat4 rows = glm::transpose(cullingMatrix);
        const glm::vec4 planes[6] = {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1],
                                     rows[3] - rows[1], rows[3] + rows[2], rows[3] - rows[2]};
        for (glm::vec4 plane : planes)
        {
            plane /= glm::length(glm::vec3(plane));
            const glm::vec3 n(plane);
            // The last term is how far the box reaches along the normal, so a box goes only when
            // its foremost corner is behind the plane. With normal (1, 0, 0), offset 0 and extent
            // 1, a centre at x = -1 gives 0 and stays; -1.01 gives -0.01 and goes.
            if (glm::dot(n, c) + plane.w + glm::dot(e, glm::abs(n)) < 0.0f)
                return false;
        }
        const float distance = distances[node.layer];
        // The spherical test looks at the box's centre and ignores its size, comparing squares to
        // avoid a root. A distance of 0 means no limit for that layer.
        if (spherical)
            return distance == 0.0f || glm::dot(c, c) <= distance * distance;
        // The far plane moved to the layer's distance: the box's nearest depth.
        const float limit = distance != 0.0f ? distance : farClip;
        // Here the box's size counts: with a limit of 30, a box centred at z = 33 with extent 4
        // starts at 29 and stays.
        return c.z - e.z <= limit;
    }
};

class CullingTest : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        RegisterTestRendererFills({});
    }
    void TearDown() override
    {
        // The scene lets go of its pointers while the renderers in m_Renderers still exist; those
        // are freed later, with the fixture.
        ResetRendererSceneForTests();
        CameraSceneTest::TearDown();
    }
    TestRenderer& Add(const AABB& box, int32_t layer)
    {
        // Held through a pointer so that the renderer's address, which the scene keeps, doesn't
        // change when the vector grows.
        m_Renderers.push_back(std::make_unique<TestRenderer>(layer, box));
        TestRenderer& renderer = *m_Renderers.back();
        renderer.serial = int32_t(m_Renderers.size());
        renderer.handle = GetRendererScene().AddRenderer(&renderer);
        return renderer;
    }
    void AddRandomScene(int32_t count)
    {
        // The seed is fixed, so runs of one build get the same scene. The standard leaves the
        // distributions' results to the library, so the expected list is computed from the scene
        // and not stored.
        std::mt19937 random(93);
        // For z the range is halved and shifted by 60, which turns -120..120 into 0..120: the
        // centres lie in front of a camera at the origin.
        std::uniform_real_distribution<float> position(-120.0f, 120.0f);
        std::uniform_real_distribution<float> size(0.1f, 6.0f);
        std::uniform_int_distribution<int32_t> layer(0, 7);
        for (int32_t i = 0; i < count; ++i)
            Add(AABB(Vector3f(position(random), position(random), position(random) * 0.5f + 60.0f),
                     Vector3f(size(random), size(random), size(random))),
                layer(random));
    }

    // A group of the engine's LOD manager at the point, its update gate on
    // the test's clock: level 0 below measure 20, level 1 below 60, culled
    // beyond (measure = 2 tan(fov / 2) x distance).
    uint16_t AddLODGroup(const Vector3f& point)
    {
        LODGroupManager& manager = *GetLODSettings();
        // The manager keeps a pointer to the fixture's clock, so a test that adds groups also
        // needs an LODClockReset.
        manager.SetClock(&m_Clock);
        LODGroupRecord record{};
        record.referencePoint = point;
        record.levelCount = 2;
        // At a field of view of 60 degrees the measure is 1.1547 times the distance: level 0 shows
        // nearer than about 17.3, level 1 up to about 52, and nothing beyond.
        record.switchValues[0] = 20.0f;
        record.switchValues[1] = 60.0f;
        record.cullValue = 60.0f;
        // Narrowed to the width of the node's group index. Index 0 in a node stands for no group.
        return uint16_t(manager.AddGroup(record));
    }
    void PutInLODGroup(const TestRenderer& renderer, uint16_t group, uint32_t levels)
    {
        SceneNode& node = GetRendererScene().GetNodes()[size_t(renderer.handle)];
        node.lodDataIndex = uint16_t(GetLODSettings()->GetManagerIndex());
        node.lodGroupIndex = group;
        // Bit n stands for level n: 0x1 is level 0, 0x2 is level 1 and 0x3 is both.
        node.lodMask = levels;
    }
    void StepLODClock() { m_Clock.Advance(1.0); }

    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
    FakeRealClock m_Clock{1.0};
};

// Takes the fixture's clock away from the LOD manager, which would otherwise keep a pointer to it
// after the fixture is gone. As a destructor it also runs when a failed ASSERT leaves the test
// early.
struct LODClockReset
{
    ~LODClockReset()
    {
        if (LODGroupManager* manager = GetLODSettings())
            manager->SetClock(nullptr);
    }
};

TEST_F(CullingTest, TheVisibleListsEqualASingleThreadReferenceAtEveryWorkerCount)
{
    LODClockReset reset;
    AddRandomScene(20000);
    Camera& camera = MakeCamera("Eye");
    // Two LOD groups: every tenth node from 3 to 5 in one of them.
    const Vector3f groupPoints[2] = {Vector3f(0.0f, 0.0f, 40.0f), Vector3f(0.0f, 0.0f, 100.0f)};
    const uint16_t groups[2] = {AddLODGroup(groupPoints[0]), AddLODGroup(groupPoints[1])};
    for (size_t i = 0; i < m_Renderers.size(); ++i)
    {
        // Group 0 will show level 1, so nodes ending in 3 (level 0) must vanish and those ending
        // in 4 must stay. Nodes ending in 5 are in both levels of a group beyond its cull value,
        // so they vanish too.
        if (i % 10 == 3 || i % 10 == 4)
            PutInLODGroup(*m_Renderers[i], groups[0], i % 10 == 3 ? 0x1 : 0x2);
        else if (i % 10 == 5)
            PutInLODGroup(*m_Renderers[i], groups[1], 0x3);
    }
    // The same level rule worked out here: the levels each group shows.
    std::map<uint16_t, uint8_t> shownLevels;
    for (int g = 0; g < 2; ++g)
    {
        const float measure = 2.0f * std::tan(glm::radians(camera.GetFov()) * 0.5f) * Magnitude(groupPoints[g] - camera.GetPosition());
        shownLevels[groups[g]] = measure >= 60.0f ? 0 : measure < 20.0f ? 0x1 : 0x2;
    }
    // Pins the two situations the scene relies on: at distance 40 the measure is 46.2, which
    // selects level 1; at 100 it is 115.5, past the cull value of 60.
    ASSERT_EQ(shownLevels[groups[0]], 0x2);
    ASSERT_EQ(shownLevels[groups[1]], 0);
    auto lodShown = [&](const SceneNode& node) { return node.lodGroupIndex == 0 || (shownLevels[node.lodGroupIndex] & node.lodMask) != 0; };
    // Hides layer 3, one of the eight layers the random scene uses, so the mask has nodes to
    // reject.
    camera.SetCullingMask(~(1u << 3));
    camera.SetFar(150.0f);
    // Layers left at 0 have no distance of their own: the flat mode falls back to the far plane
    // and the spherical mode sets no limit.
    float distances[32] = {};
    distances[1] = 30.0f;
    distances[2] = 60.0f;
    distances[5] = 90.0f;
    camera.SetLayerCullDistances(distances);
    for (bool spherical : {false, true})
    {
        camera.SetLayerCullSpherical(spherical);
        // Built after the camera's settings are final, since it copies the matrix, mask and far
        // distance as they are now.
        const ReferenceCamera reference{glm::make_mat4(camera.GetCullingMatrix().GetPtr()),
                                        camera.GetPosition(),
                                        camera.GetCullingMask(),
                                        distances,
                                        spherical,
                                        camera.GetFar()};
        // Filled in ascending node order and compared as a sequence, so the cull must join the
        // results of its blocks in node order whatever the number of workers.
        std::vector<int32_t> expected;
        RendererScene& scene = GetRendererScene();
        for (size_t i = 0; i < scene.GetNodes().size(); ++i)
            if (reference.Sees(scene.GetNodes()[i], scene.GetBounds()[i]) && lodShown(scene.GetNodes()[i]))
                expected.push_back(int32_t(i));
        // Guards against an empty proof: a fair share of the 20000 nodes must be kept and a fair
        // share rejected.
        ASSERT_GT(expected.size(), 1000u);
        ASSERT_LT(expected.size(), 15000u);
        for (int32_t workers : {0, 1, 2, 7})
        {
            // Declared before the results, so the results are released while the queue still
            // exists.
            ScopedWorkers queue(workers);
            CullResults results;
            camera.Cull(results, 0);
            ASSERT_EQ(results.culled, 1);
            const IndexList& dynamic = results.visible[kDynamicNodeList];
            EXPECT_EQ(std::vector<int32_t>(dynamic.indices, dynamic.indices + dynamic.size), expected)
                << workers << " workers, spherical " << spherical;
            for (int32_t list : {0, 2, 3, 4})
                EXPECT_EQ(results.visible[list].size, 0) << list;
        }
    }
}

TEST_F(CullingTest, ALODGroupShowsTheLevelItsDistanceSelects)
{
    LODClockReset reset;
    ASSERT_NE(GetLODSettings(), nullptr);
    ASSERT_EQ(GetLODSettings()->GetManagerIndex(), 0) << "the engine's manager fills entry 0";
    Camera& camera = MakeCamera("Eye");
    // Far enough that the group at 130 is inside the frustum, so its absence can come only from
    // its LOD level.
    camera.SetFar(500.0f);
    struct Case
    {
        float distance;
        bool level0, level1;
    };
    // 2 tan(30 degrees) = 1.1547: measure 11.5, 34.6, 69.3 and 150.
    const Case cases[] = {{10.0f, true, false}, {30.0f, false, true}, {60.0f, false, false}, {130.0f, false, false}};
    std::vector<std::pair<TestRenderer*, TestRenderer*>> levels;
    for (const Case& c : cases)
    {
        const Vector3f point(0.0f, 0.0f, c.distance);
        const uint16_t group = AddLODGroup(point);
        TestRenderer& fine = Add(AABB(point, Vector3f(1.0f, 1.0f, 1.0f)), 0);
        TestRenderer& coarse = Add(AABB(point, Vector3f(1.0f, 1.0f, 1.0f)), 0);
        PutInLODGroup(fine, group, 0x1);
        PutInLODGroup(coarse, group, 0x2);
        levels.emplace_back(&fine, &coarse);
    }
    // At depth 100 a group would be past its cull value, so this node shows that one without a
    // group is not subject to the LOD rule.
    TestRenderer& outside = Add(AABB(Vector3f(0.0f, 0.0f, 100.0f), Vector3f(1.0f, 1.0f, 1.0f)), 0);
    StepLODClock();
    for (int32_t workers : {0, 2})
    {
        ScopedWorkers queue(workers);
        CullResults results;
        camera.Cull(results, 0);
        ASSERT_EQ(results.lodVisibility.size(), 1u);
        ASSERT_NE(results.lodVisibility[0].visibility, nullptr);
        const IndexList& list = results.visible[kDynamicNodeList];
        const std::vector<int32_t> visible(list.indices, list.indices + list.size);
        // Counts instead of searching, so an index listed twice also fails.
        auto seen = [&](const TestRenderer& r) { return std::count(visible.begin(), visible.end(), r.handle) == 1; };
        for (size_t i = 0; i < levels.size(); ++i)
        {
            EXPECT_EQ(seen(*levels[i].first), cases[i].level0) << "level 0 at " << cases[i].distance << ", " << workers << " workers";
            EXPECT_EQ(seen(*levels[i].second), cases[i].level1) << "level 1 at " << cases[i].distance << ", " << workers << " workers";
        }
        EXPECT_TRUE(seen(outside)) << "a node outside every group";
    }
    // Moving the camera up to the far group selects its finest level once the
    // update gate has passed.
    camera.GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 125.0f));
    auto countIn = [](const CullResults& results, const TestRenderer& r)
    {
        const IndexList& list = results.visible[kDynamicNodeList];
        return std::count(list.indices, list.indices + list.size, r.handle);
    };
    CullResults early;
    // The clock has not moved since the last cull, so the manager keeps the levels chosen from the
    // old position although the camera has moved.
    camera.Cull(early, 0);
    EXPECT_EQ(countIn(early, *levels[3].first), 0) << "within the update gate the old levels stay";
    StepLODClock();
    CullResults moved;
    camera.Cull(moved, 0);
    EXPECT_EQ(countIn(moved, *levels[3].first), 1);
    EXPECT_EQ(countIn(moved, *levels[0].first), 0) << "now behind the camera";
}

// One list of nodes culled by a parameter set, the indices that stay.
std::vector<int32_t> CullOneList(SceneCullingParameters& parameters, std::vector<SceneNode>& nodes, std::vector<AABB>& bounds)
{
    // The view borrows both arrays and has one count for the two, so bounds must hold a box for
    // each node, in the same order.
    parameters.nodeLists[kDynamicNodeList] = CullingNodeListView{bounds.data(), nodes.data(), nodes.size()};
    return CullDynamicNodes(parameters);
}

TEST_F(CullingTest, TheNodeTestsKeepTheirEdges)
{
    TestRenderer renderer(0, AABB());
    // Passes points with x >= 0, so a case's result can be worked out from the box's x alone.
    const Plane facingX{Vector3f(1.0f, 0.0f, 0.0f), 0.0f};
    struct Case
    {
        const char* name;
        AABB box;
        int32_t mode;
        float distance;
        uint8_t flags;
        bool visible;
        uint16_t lodGroup = 0;
        uint8_t lodShown = 0;
    };
    // The large box spans x from -30 to 70 and contains the origin, yet goes because its centre at
    // 20 is beyond 10. For the LOD cases the node's mask is 0x06: against 0x04 a common bit
    // remains, against 0x01 none does.
    const Case cases[] = {
        {"a box touching the plane", AABB(Vector3f(-1.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), kLayerCullNone, 0.0f, 0, true},
        {"a box just behind the plane", AABB(Vector3f(-1.01f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), kLayerCullNone, 0.0f, 0, false},
        {"spherical distance 0", AABB(Vector3f(1e6f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), kLayerCullSpherical, 0.0f, 0, true},
        {"a large box with its centre beyond the distance", AABB(Vector3f(20.0f, 0.0f, 0.0f), Vector3f(50.0f, 50.0f, 50.0f)),
         kLayerCullSpherical, 10.0f, 0, false},
        {"a removal-pending node", AABB(Vector3f(5.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), kLayerCullNone, 0.0f,
         kSceneNodeRemovalPending, false},
        {"a LOD level the group shows", AABB(Vector3f(5.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), kLayerCullNone, 0.0f, 0, true, 2,
         0x04},
        {"a LOD level the group hides", AABB(Vector3f(5.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), kLayerCullNone, 0.0f, 0, false, 2,
         0x01},
        {"a group beyond the manager's groups", AABB(Vector3f(5.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)), kLayerCullNone, 0.0f, 0,
         false, 7, 0x04},
    };
    for (int32_t workers : {0, 3})
    {
        ScopedWorkers queue(workers);
        for (const Case& c : cases)
        {
            SceneCullingParameters parameters;
            SetCullingPlanes(parameters, &facingX, 1);
            parameters.layerCullMode = c.mode;
            parameters.layerCullDistances[0] = c.distance;
            std::vector<SceneNode> nodes(1);
            nodes[0].renderer = &renderer;
            nodes[0].flags = c.flags;
            // Group 2 of LOD data array 0, the renderer in levels 1 and 2.
            const uint8_t shown[3] = {0, 0, c.lodShown};
            // Three groups, so the case with group 7 is past the end and must be hidden without
            // reading the array there.
            const LODVisibilityArray lod{shown, nullptr, 3};
            nodes[0].lodGroupIndex = c.lodGroup;
            // Set for the cases without a group too. Their group 0 has no levels shown, so they
            // stay visible only if the cull skips the LOD test for index 0.
            nodes[0].lodMask = 0x06;
            parameters.lodVisibility = &lod;
            std::vector<AABB> bounds{c.box};
            EXPECT_EQ(CullOneList(parameters, nodes, bounds).size(), c.visible ? 1u : 0u) << c.name << ", " << workers << " workers";
        }
    }
}

TEST_F(CullingTest, AListIsSplitIntoBlocksOfAtLeast256Nodes)
{
    struct Case
    {
        int32_t workers, nodes, blocks;
    };
    // 300 nodes are just over 256 and make two blocks with four workers, but stay in one without a
    // queue. For 100000 nodes the number of workers sets the count: 16 blocks for seven, 4 for
    // one.
    for (const Case& c : {Case{4, 300, 2}, Case{0, 300, 1}, Case{7, 100000, 16}, Case{1, 100000, 4}})
    {
        ScopedWorkers queue(c.workers);
        EXPECT_EQ(CalculateSceneCullingBlockCount(c.nodes), c.blocks) << c.workers << " workers, " << c.nodes << " nodes";
    }
}

TEST_F(CullingTest, WillRenderObjectRenderersFollowTheListOrder)
{
    Camera& camera = MakeCamera("Eye");
    // One box for all five renderers: they are all in view, and their positions can't explain the
    // order of the result.
    const AABB ahead(Vector3f(0.0f, 0.0f, 10.0f), Vector3f(1.0f, 1.0f, 1.0f));
    TestRenderer& first = Add(ahead, 0);
    TestRenderer& second = Add(ahead, 0);
    TestRenderer& unmarked = Add(ahead, 0);
    (void)unmarked;
    // Nodes 0 and 1 belong to the first two renderers added, since the scene was empty before.
    GetRendererScene().GetNodes()[0].flags |= kSceneNodeWillRenderObject;
    GetRendererScene().GetNodes()[1].flags |= kSceneNodeWillRenderObject;
    auto* global = new TestRenderer(kFirstIntermediateRendererType, ahead);
    auto* own = new TestRenderer(kFirstIntermediateRendererType, ahead);
    GetRendererScene().GetIntermediateRenderers().Add(global, 0, ahead);
    GetRendererScene().GetIntermediateRenderers().nodes[0].flags |= kSceneNodeWillRenderObject;
    camera.GetIntermediateRenderers().Add(own, 0, ahead);
    camera.GetIntermediateRenderers().nodes[0].flags |= kSceneNodeWillRenderObject;
    ScopedWorkers queue(2);
    CullResults results;
    camera.Cull(results, 0);
    // Scene nodes come first in index order, then the global intermediate renderer, then the
    // camera's own. The unmarked renderer is visible but absent here.
    EXPECT_EQ(std::vector<BaseRenderer*>(results.willRenderObjectRenderers.begin(), results.willRenderObjectRenderers.end()),
              (std::vector<BaseRenderer*>{&first, &second, global, own}));
    EXPECT_EQ(first.becameVisible, 1);
    // The camera keeps this list itself, apart from the scene that TearDown resets.
    camera.ClearIntermediateRenderers(0);
}

TEST_F(CullingTest, RecursiveCullingIsRefusedAndADisabledCameraIsNotCulled)
{
    Camera& camera = MakeCamera("Eye");
    TestRenderer& seen = Add(AABB(Vector3f(0.0f, 0.0f, 10.0f), Vector3f(1.0f, 1.0f, 1.0f)), 0);
    CullResults inner;
    // Called from within the outer cull, so it asks the same camera to cull again before the first
    // call has returned.
    seen.onBecameVisible = [&](TestRenderer&) { camera.Cull(inner, 0); };
    {
        LogCapture capture;
        CullResults outer;
        camera.Cull(outer, 0);
        // The refusal affects the inner call alone: the outer cull carries on to its end.
        EXPECT_EQ(outer.culled, 1);
        EXPECT_EQ(inner.culled, 0);
        EXPECT_EQ(LogCapture::Count("Recursive culling with the same camera is not possible."), 1);
    }
    // The callback refers to a local of this test and would also cull again during the forced cull
    // below.
    seen.onBecameVisible = nullptr;
    camera.SetEnabled(false);
    CullResults skipped;
    camera.Cull(skipped, 0);
    EXPECT_EQ(skipped.culled, 0);
    CullResults forced;
    // The flag overrides the disabled state, and the cull then gives its full result, with the one
    // renderer in view.
    camera.Cull(forced, kCullEvenWhenDisabled);
    EXPECT_EQ(forced.culled, 1);
    EXPECT_EQ(forced.visible[kDynamicNodeList].size, 1);
}

TEST(CullingParameters, PlanesComeFromTheCullingMatrixRowsWithNearAndFarFromTheTransform)
{
    glm::mat4 m(1.0f);
    // Gives values from -4.5 to 5.5, starting -4.5, 2.5, -1.5. None is 0 and they follow no
    // projection's pattern, so a mixed-up row, column or sign changes the planes.
    for (int i = 0; i < 16; ++i)
        glm::value_ptr(m)[i] = float((i * 7) % 11) - 4.5f;
    Matrix4x4f matrix;
    // Copies the elements in storage order, so the comparison relies on both matrix types storing
    // them alike.
    std::memcpy(matrix.GetPtr(), glm::value_ptr(m), sizeof(float) * 16);
    Plane planes[6];
    ExtractCullingPlanes(matrix, planes);
    const glm::mat4 rows = glm::transpose(m);
    const glm::vec4 expected[6] = {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1],
                                   rows[3] - rows[1], rows[3] + rows[2], rows[3] - rows[2]};
    for (int i = 0; i < 6; ++i)
    {
        // The whole plane is divided by the length of its normal, offset included, so that the
        // offset becomes a distance in world units.
        const glm::vec4 e = expected[i] / glm::length(glm::vec3(expected[i]));
        EXPECT_NEAR(planes[i].normal.x, e.x, 1e-6f) << i;
        EXPECT_NEAR(planes[i].normal.y, e.y, 1e-6f) << i;
        EXPECT_NEAR(planes[i].normal.z, e.z, 1e-6f) << i;
        EXPECT_NEAR(planes[i].distance, e.w, 1e-5f) << i;
    }
}

TEST_F(CullingTest, NearAndFarPlanesAreRebuiltFromTheTransform)
{
    Camera& camera = MakeCamera("Eye", Vector3f(3.0f, -2.0f, 5.0f));
    // Turned and moved off the origin, so that a wrong axis or a missing position term shows in
    // the numbers.
    camera.GetGameObject().GetTransform().SetRotation(EulerToQuaternion(Vector3f(0.3f, 1.1f, 0.0f)));
    camera.SetNear(0.5f);
    camera.SetFar(80.0f);
    Plane planes[6];
    const float farBase = CalculateCameraCullingPlanes(camera, planes);
    const Matrix4x4f& toWorld = camera.GetCameraToWorldMatrix();
    const Vector3f z = Normalize(toWorld.GetAxisZ());
    const Vector3f o = toWorld.GetPosition();
    // The camera looks along its negative z axis, so the near plane's normal is -z and the far
    // plane's is +z, both pointing into the frustum.
    EXPECT_NEAR(planes[4].normal.x, -z.x, 1e-6f);
    EXPECT_NEAR(planes[4].normal.z, -z.z, 1e-6f);
    EXPECT_NEAR(planes[4].distance, Dot(o, z) - 0.5f, 1e-5f);
    EXPECT_NEAR(planes[5].normal.y, z.y, 1e-6f);
    EXPECT_NEAR(planes[5].distance, -Dot(o, z) + 80.0f, 1e-5f);
    // The returned value is the far plane's offset before the far distance is added, so
    // planes[5].distance is this value plus 80.
    EXPECT_NEAR(farBase, -Dot(o, z), 1e-5f);
    // A point just inside the near plane along the view is inside both.
    const Vector3f inside = o - z * 1.0f;
    // One unit ahead of the camera the near plane gives 1 - 0.5 = 0.5 and the far plane 80 - 1 =
    // 79. A flipped normal would make one of them negative.
    EXPECT_GE(planes[4].GetDistanceToPoint(inside), 0.0f);
    EXPECT_GE(planes[5].GetDistanceToPoint(inside), 0.0f);
}

TEST(CullingParameters, TheShadowCullingSphereFollowsTheFieldOfView)
{
    struct Case
    {
        bool orthographic;
        float fov;
        float k;
    };
    // k is the share of the shadow distance by which the centre moves forward. Orthographic:
    // centre z = 3 + 20 = 23, radius 30. At 60 degrees k is 0.267: centre about 16.33, radius
    // about 36.67. At 200 degrees k would be negative and is held at 0: centre at the camera,
    // radius 50. In each case the sphere reaches exactly 50 ahead of the camera.
    for (const Case& c : {Case{true, 60.0f, 0.4f}, Case{false, 60.0f, 0.4f * (1.0f - 60.0f / 180.0f)}, Case{false, 200.0f, 0.0f}})
    {
        ShadowCullData data;
        data.orthographic = c.orthographic ? 1 : 0;
        data.fieldOfView = c.fov;
        data.position = Vector3f(1.0f, 2.0f, 3.0f);
        data.viewDirection = Vector3f(0.0f, 0.0f, 1.0f);
        data.shadowDistance = 50.0f;
        CalculateShadowCullingSphere(data, 1);
        EXPECT_EQ(data.useShadowCullSphere, 1);
        EXPECT_NEAR(data.shadowCullCenter.z, 3.0f + c.k * 50.0f, 1e-4f) << c.fov;
        EXPECT_NEAR(data.shadowCullRadius, (1.0f - c.k) * 50.0f, 1e-4f) << c.fov;
    }
    // With the sphere turned off the radius is still set, to a value so large that a distance test
    // against it would not reject ordinary scenes.
    ShadowCullData unused;
    CalculateShadowCullingSphere(unused, 0);
    EXPECT_EQ(unused.useShadowCullSphere, 0);
    EXPECT_EQ(unused.shadowCullRadius, 1.0e15f);
}
} // namespace

namespace
{
TEST_F(CullingTest, AnObliqueProjectionGetsARegularShadowCullingMatrix)
{
    Camera& camera = MakeCamera("Eye", Vector3f(0.0f, 1.0f, -5.0f));
    SceneCullingParameters parameters;
    ShadowCullData plain;
    SetupShadowCullData(camera, parameters, nullptr, -1, plain);
    EXPECT_MATRIX_EQ(plain.cullingWorldToClip, camera.GetWorldToClipMatrix());

    Matrix4x4f oblique = camera.GetProjectionMatrix();
    // These two terms make clip-space depth depend on x and y, which tilts the near and far
    // planes: the mark of an oblique projection.
    oblique.Get(2, 0) = 0.4f;
    oblique.Get(2, 1) = -0.3f;
    camera.SetProjectionMatrix(oblique);
    ShadowCullData rebuilt;
    SetupShadowCullData(camera, parameters, nullptr, -1, rebuilt);
    Matrix4x4f expected;
    const Matrix4x4f regular = camera.CalculateProjectionMatrix(camera.GetNear(), camera.GetFar(), camera.GetFov(), camera.GetAspect());
    // The expected matrix uses the camera's near, far, field of view and aspect in place of the
    // projection set by hand, with the same view matrix.
    MultiplyMatrices4x4(&regular, &camera.GetWorldToCameraMatrix(), &expected);
    EXPECT_MATRIX_EQ(rebuilt.cullingWorldToClip, expected);
    // Shows that the rebuild made a difference: without it the expected matrix could equal the
    // camera's own and the check above would prove nothing.
    EXPECT_FALSE(SameMatrix(rebuilt.cullingWorldToClip, camera.GetWorldToClipMatrix()));

    // Drops the projection set by hand first, so that the orthographic setting determines the
    // camera's matrix again.
    camera.ResetProjectionMatrix();
    camera.SetOrthographic(true);
    ShadowCullData orthographic;
    SetupShadowCullData(camera, parameters, nullptr, -1, orthographic);
    EXPECT_MATRIX_EQ(orthographic.cullingWorldToClip, camera.GetWorldToClipMatrix()) << "a box frustum stays as it is";
}
} // namespace
