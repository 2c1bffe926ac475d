/*
 * Builds small scenes of box renderers and test lights, culls them through a camera and checks the
 * light list that each render node ends up with. The fixture owns the renderers and lights, and
 * its Render turns one cull into plain copies of the lists, so tests compare values and not scene
 * memory. One test recomputes reach and importance by simple geometry and compares whole lists,
 * without a job queue and with four workers. Others pin the order and the skipping of baked
 * lights, the job split, and the light probe sample written when nodes are filled. The scene, the
 * test fills and the quality services are shared global state, so tests put them back after use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lights/LightCulling.h"
#include "Runtime/Camera/Lights/LightProbeInterpolation.h"
#include "Runtime/Camera/Lights/PerObjectLights.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "tools/TestSupport/LightProbeMeshWriter.h"
#include "tools/TestSupport/TestLights.h"
#include "tools/TestSupport/TestRenderer.h"

namespace
{
class PerObjectLightTest : public CameraSceneTest
{
protected:
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        RegisterTestRendererFills({});
        CreateDefaultMaterial();
        m_Material = GetDefaultMaterial()->GetInstanceID();
    }
    // The scene is given raw pointers to the renderers, so it is emptied before m_Renderers frees
    // them. The base class goes last, mirroring SetUp.
    void TearDown() override
    {
        ResetRendererSceneForTests();
        m_Renderers.clear();
        m_Lights.RemoveAll();
        DestroyJobSystem();
        CameraSceneTest::TearDown();
    }
    // The unique_ptr keeps a renderer's address fixed while the vector grows, which the pointer
    // passed to AddRenderer relies on. Serials count from 1, so the first renderer after a clear
    // has serial 1.
    TestRenderer& Add(const AABB& box, int32_t layer = 0)
    {
        m_Renderers.push_back(std::make_unique<TestRenderer>(layer, box, std::vector<InstanceID>{m_Material}));
        TestRenderer& renderer = *m_Renderers.back();
        renderer.serial = int32_t(m_Renderers.size());
        renderer.handle = GetRendererScene().AddRenderer(&renderer);
        return renderer;
    }
    // The lists of each node, by its renderer, with the set they index.
    struct Lists
    {
        // The three vectors run in parallel: index n in each of them is node n of the queue.
        std::vector<std::vector<PerObjectLightEntry>> entries;
        std::vector<bool> offScreen;
        std::vector<const BaseRenderer*> renderers;
    };
    // Culls into the caller's results, builds the shared scene from them and copies the lists out.
    // The renderer pointers stay borrowed from m_Renderers. The camera is made on the first call
    // and reused by later calls in the same test.
    Lists Render(CullResults& results)
    {
        if (m_Camera == nullptr)
            m_Camera = &MakeCamera("Eye");
        m_Camera->Cull(results, 0);
        SharedRendererScene* scene = CreateSharedRendererScene(results);
        Lists lists;
        for (uint32_t n = 0; n < uint32_t(scene->queue.GetRendererNodeCount()); ++n)
        {
            uint32_t count = 0;
            bool offScreen = false;
            const PerObjectLightEntry* entries = GetPerObjectLights(*scene, n, count, &offScreen);
            lists.entries.emplace_back(entries, entries + count);
            lists.offScreen.push_back(offScreen);
            lists.renderers.push_back(scene->queue.GetNode(n).renderer);
        }
        return lists;
    }

    InstanceID m_Material = 0;
    Camera* m_Camera = nullptr;
    TestLights m_Lights;
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
};

// An independent reach test: the spot as its pyramid's planes made from its
// corners, the point as a sphere against the box. A box within 1e-3 of a
// plane is on the edge, where rounding may decide either way; for a spot's
// planes that is 1% of its range, since its far plane comes out of a
// projection whose near plane is 1e-5 of the range.
enum class Reach
{
    kNo,
    kYes,
    kEdge,
};

Reach BruteForceReaches(const CulledLight& light, const AABB& box)
{
    if (light.type == kLightDirectional)
        return Reach::kYes;
    const Vector3f lo = box.m_Center - box.m_Extent, hi = box.m_Center + box.m_Extent;
    if (light.type == kLightPoint)
    {
        const Vector3f c = light.sphere.center;
        const Vector3f nearest(std::clamp(c.x, lo.x, hi.x), std::clamp(c.y, lo.y, hi.y), std::clamp(c.z, lo.z, hi.z));
        // The gap is a difference of squares, so the edge band is in squared units: for a radius
        // of 8, 1e-3 is about 6e-5 of distance. A centre inside the box is its own nearest point
        // and gives minus the squared radius, a clear yes.
        const float gap = SqrMagnitude(nearest - c) - light.sphere.radius * light.sphere.radius;
        return std::fabs(gap) < 1e-3f ? Reach::kEdge : (gap < 0.0f ? Reach::kYes : Reach::kNo);
    }
    const LightData& data = *light.light;
    const Vector3f apex = data.localToWorld.GetPosition();
    const Vector3f right = data.localToWorld.GetAxisX(), up = data.localToWorld.GetAxisY(), forward = data.localToWorld.GetAxisZ();
    // Dividing by the cotangent multiplies by the tangent of the half angle: a range of 10 with a
    // cotangent of 2 gives h = 5, a base of 10 by 10 at the far end.
    const float h = data.range / data.cotanHalfSpotAngle;
    const Vector3f far = apex + forward * data.range;
    const Vector3f corners[4] = {far - right * h - up * h, far + right * h - up * h, far + right * h + up * h, far - right * h + up * h};
    const Vector3f lightLo = Vector3f(std::min({apex.x, corners[0].x, corners[1].x, corners[2].x, corners[3].x}),
                                      std::min({apex.y, corners[0].y, corners[1].y, corners[2].y, corners[3].y}),
                                      std::min({apex.z, corners[0].z, corners[1].z, corners[2].z, corners[3].z}));
    const Vector3f lightHi = Vector3f(std::max({apex.x, corners[0].x, corners[1].x, corners[2].x, corners[3].x}),
                                      std::max({apex.y, corners[0].y, corners[1].y, corners[2].y, corners[3].y}),
                                      std::max({apex.z, corners[0].z, corners[1].z, corners[2].z, corners[3].z}));
    // The plane loop below rejects a box only when it lies wholly behind one plane, so a box
    // beside a pyramid's edge or tip could pass them all. Comparing the bounds of the apex and
    // corners first removes such boxes when the bounds are apart. Boxes that just touch go on to
    // the planes.
    if (lightLo.x > hi.x || lightHi.x < lo.x || lightLo.y > hi.y || lightHi.y < lo.y || lightLo.z > hi.z || lightHi.z < lo.z)
        return Reach::kNo;
    std::vector<std::pair<Vector3f, float>> planes; // inward normal, offset
    for (int i = 0; i < 4; ++i)
    {
        // The sign of the cross product depends on the winding of the corners, so the normal is
        // turned towards the axis when it points away. The plane goes through the apex, which
        // fixes its offset.
        Vector3f n = Normalize(Cross(corners[(i + 1) % 4] - apex, corners[i] - apex));
        if (Dot(n, far - apex) < 0.0f)
            n = -n;
        planes.push_back({n, -Dot(n, apex)});
    }
    planes.push_back({-forward, Dot(forward, far)});
    // The near plane sits a hundred-thousandth of the range in front of the apex, but at least
    // 1e-4: a range of 18 gives 1.8e-4, and ranges under 10 take the minimum.
    planes.push_back({forward, -Dot(forward, apex) - std::max(data.range * 0.00001f, 0.0001f)});
    Reach reach = Reach::kYes;
    for (const auto& [n, d] : planes)
    {
        const Vector3f extent = box.m_Extent;
        // Signed distance of the box corner farthest along the inward normal; a negative value
        // puts the whole box outside. With a normal along x, a half extent of 0.5 and a centre 0.4
        // behind the plane, it is 0.1 and the box still passes.
        const float value = Dot(n, box.m_Center) + d + std::fabs(n.x) * extent.x + std::fabs(n.y) * extent.y + std::fabs(n.z) * extent.z;
        const float edge = 0.01f * data.range;
        if (value < -edge)
            return Reach::kNo;
        // An edge result does not end the loop, because a later plane may still reject the box
        // clearly.
        if (value < edge)
            reach = Reach::kEdge;
    }
    return reach;
}

// Luminance times intensity, with a shadowed directional light counted sixteenfold. Local lights
// fade with the distance to the box centre, not to its nearest point: at range 10 the divisor is
// 1.25 at distance 1, 2 at distance 2 and 26 at the full range. The render mode adds or subtracts
// 1000 instead of sorting into separate groups, so a bright enough automatic light can still pass
// an important one.
float BruteForceImportance(const CulledLight& light, const AABB& box)
{
    float value = light.light->intensity * (0.3f * light.light->colorR + 0.59f * light.light->colorG + 0.11f * light.light->colorB);
    if (light.type == kLightDirectional)
        value *= light.light->shadowType != 0 ? 16.0f : 1.0f;
    else
        value /= 1.0f + 25.0f * SqrMagnitude(box.m_Center - light.position) / (light.range * light.range);
    return value + (light.renderMode == 1 ? 1000.0f : (light.renderMode == 2 ? -1000.0f : 0.0f));
}

TEST_F(PerObjectLightTest, ListsEqualABruteForceSingleThreadList)
{
    // The fixed seed repeats the same sequence on each run. Centres fall within 12 units of (0, 0,
    // 20) on each axis, and the layers cycle through 0, 1 and 2.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> spread(-12.0f, 12.0f);
    for (int i = 0; i < 600; ++i)
        Add(AABB(Vector3f(spread(random), spread(random), 20.0f + spread(random)), Vector3f(0.5f, 0.5f, 0.5f)), i % 3);
    m_Lights.AddDirectional(Vector3f(0.0f, -1.0f, 1.0f), 0.5f).shadowType = 1;
    m_Lights.AddPoint(Vector3f(0.0f, 0.0f, 20.0f), 8.0f);
    m_Lights.AddPoint(Vector3f(5.0f, 3.0f, 15.0f), 6.0f, 2.0f).renderMode = kLightRenderModeImportant;
    // Mask 1 admits layer 0 only, so the boxes on layers 1 and 2 must not list this light even
    // where its sphere touches them.
    m_Lights.AddPoint(Vector3f(-6.0f, -2.0f, 28.0f), 5.0f).cullingMask = 1u;
    // Its sphere ends at x = -18 while the boxes start no lower than -12.5, so it counts among the
    // eight culled lights but belongs in no list.
    m_Lights.AddPoint(Vector3f(-30.0f, 0.0f, 20.0f), 12.0f); // off to the side: off screen
    m_Lights.AddSpot(Vector3f(0.0f, 8.0f, 14.0f), Vector3f(0.0f, -1.0f, 0.5f), 18.0f, 50.0f).renderMode = kLightRenderModeNotImportant;
    m_Lights.AddSpot(Vector3f(-4.0f, 0.0f, 5.0f), Vector3f(0.3f, 0.0f, 1.0f), 25.0f, 30.0f);
    m_Lights.AddSpot(Vector3f(8.0f, 0.0f, 30.0f), Vector3f(-1.0f, 0.2f, 0.0f), 15.0f, 70.0f);
    for (int32_t workers : {0, 4})
    {
        SCOPED_TRACE(workers);
        if (workers > 0)
            CreateJobQueue("Korva Job System", "Worker Thread", workers);
        // Held by pointer so that the results can be destroyed at a chosen point, before the job
        // system is.
        auto owned = std::make_unique<CullResults>();
        CullResults& results = *owned;
        const Lists lists = Render(results);
        ASSERT_EQ(results.lights.lights.size(), 8u);
        ASSERT_GT(lists.entries.size(), m_Renderers.size() / 2) << "most renderers are in view";
        int64_t total = 0;
        for (size_t n = 0; n < lists.entries.size(); ++n)
        {
            const TestRenderer& renderer = *static_cast<const TestRenderer*>(lists.renderers[n]);
            const AABB& box = results.sharedRendererScene->queue.GetNode(n).worldBounds;
            std::vector<PerObjectLightEntry> expected;
            std::vector<int32_t> edge;
            bool offScreen = false;
            // The culled lights are laid out as directional, visible spot and visible point
            // lights, then the off-screen ones. With 1, 3 and 3 of the first kinds, index 7 is the
            // first off-screen light.
            const int64_t offStart = results.lights.directionalCount + results.lights.visibleSpotCount + results.lights.visiblePointCount;
            for (size_t l = 0; l < results.lights.lights.size(); ++l)
            {
                const CulledLight& light = results.lights.lights[l];
                if ((light.cullingMask & (1u << renderer.GetLayer())) == 0)
                    continue;
                const Reach reach = BruteForceReaches(light, box);
                // Rounding may settle an edge light either way, so it is left out of the expected
                // list here and filtered from the actual list below.
                if (reach == Reach::kEdge)
                    edge.push_back(int32_t(l));
                if (reach != Reach::kYes)
                    continue;
                expected.push_back(PerObjectLightEntry{int32_t(l), BruteForceImportance(light, box)});
                offScreen = offScreen || int64_t(l) >= offStart;
            }
            // The list was filled by rising light index and the sort is stable, so lights of equal
            // importance are expected in index order.
            std::stable_sort(expected.begin(), expected.end(),
                             [](const PerObjectLightEntry& a, const PerObjectLightEntry& b) { return a.importance > b.importance; });
            std::string got, want;
            std::vector<PerObjectLightEntry> listed;
            for (const PerObjectLightEntry& e : lists.entries[n])
                if (std::find(edge.begin(), edge.end(), e.lightIndex) == edge.end())
                    listed.push_back(e);
            for (const PerObjectLightEntry& e : listed)
                got += std::to_string(e.lightIndex) + " ";
            for (const PerObjectLightEntry& e : expected)
                want += std::to_string(e.lightIndex) + " ";
            // Joining the indices into strings makes a failure print both lists whole, and also
            // proves equal lengths before the loop below indexes them together.
            ASSERT_EQ(got, want) << "node " << n << " at " << box.m_Center.x << ", " << box.m_Center.y << ", " << box.m_Center.z;
            for (size_t e = 0; e < expected.size(); ++e)
            {
                EXPECT_EQ(listed[e].lightIndex, expected[e].lightIndex);
                // Near 1000, where the render mode puts some values, floats step by about 6e-5, so
                // the tolerance leaves room for one step of rounding.
                EXPECT_NEAR(listed[e].importance, expected[e].importance, 1e-4f);
            }
            // An ignored edge light could itself be the off-screen one, so the flag is compared
            // only for nodes without edge lights.
            if (edge.empty())
            {
                EXPECT_EQ(lists.offScreen[n], offScreen);
            }
            total += int64_t(expected.size());
        }
        // The directional light adds at most one entry a node, so a larger total needs spots or
        // points in the lists.
        EXPECT_GT(total, int64_t(lists.entries.size())) << "the fixture reaches nodes with local lights";
        // The results' fences belong to the queue.
        owned.reset();
        DestroyJobSystem();
    }
}

// One small box with two point lights beside it on the x axis, rendered afresh for each row.
TEST_F(PerObjectLightTest, OrderAndSkips)
{
    struct Row
    {
        const char* name;
        float distances[2];
        int32_t modes[2];
        float intensities[2];
        int32_t bakedIndex[2];
        bool lightmapped;
        // The expected list, by light (0 or 1).
        std::vector<int32_t> expected;
    };
    // For white lights of range 10, distances 1 and 2 give 0.8 and 0.5. An important light of
    // intensity 1 at distance 1 scores 1000.8: an automatic one of intensity 900 gives 720 and
    // stays behind, while 1300 gives 1040 and goes ahead.
    const Row rows[] = {
        {"equal brightness at 1 and 2: nearer first", {2.0f, 1.0f}, {0, 0}, {1.0f, 1.0f}, {-1, -1}, false, {1, 0}},
        {"important before a brighter automatic", {1.0f, 1.0f}, {1, 0}, {1.0f, 900.0f}, {-1, -1}, false, {0, 1}},
        {"automatic beyond 1000 more before important", {1.0f, 1.0f}, {1, 0}, {1.0f, 1300.0f}, {-1, -1}, false, {1, 0}},
        {"lightmapped skips mixed lights", {1.0f, 2.0f}, {0, 0}, {1.0f, 1.0f}, {0, -1}, true, {1}},
        {"not lightmapped keeps mixed lights", {1.0f, 2.0f}, {0, 0}, {1.0f, 1.0f}, {0, -1}, false, {0, 1}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        TestRenderer& renderer = Add(AABB(Vector3f(0.0f, 0.0f, 20.0f), Vector3f(0.1f, 0.1f, 0.1f)));
        renderer.GetData().lightmapIndex = row.lightmapped ? 0 : 0xFFFF;
        const LightData* made[2] = {};
        for (int i = 0; i < 2; ++i)
        {
            LightData& light = m_Lights.AddPoint(Vector3f(row.distances[i], 0.0f, 20.0f), 10.0f, row.intensities[i]);
            light.renderMode = row.modes[i];
            light.bakedIndex = row.bakedIndex[i];
            // Both lights get the mixed mode, so in the lightmapped row it is the baked index that
            // tells the skipped light (0) from the kept one (-1).
            light.lightmappingMode = kLightmappingMixed;
            light.shadowType = row.bakedIndex[i] >= 0 ? 1 : 0; // a mixed light is on screen only with shadows
            made[i] = &light;
        }
        CullResults results;
        const Lists lists = Render(results);
        ASSERT_EQ(lists.entries.size(), 1u);
        std::vector<int32_t> order;
        for (const PerObjectLightEntry& entry : lists.entries[0])
        {
            // Culling may reorder the lights, so an entry is traced back to its row position by
            // the address of its light data. This needs the first light to keep its address when
            // the second is added.
            order.push_back(results.lights.lights[size_t(entry.lightIndex)].light == made[0] ? 0 : 1);
        }
        EXPECT_EQ(order, row.expected);
        // The next row expects a single node and just its own two lights. The scene lets go of the
        // renderers before they are freed.
        ResetRendererSceneForTests();
        RegisterTestRendererFills({});
        m_Renderers.clear();
        m_Lights.RemoveAll();
    }
}

// The expected values fit a job size of about 500 node-light pairs, held between one node and the
// node count: 500 / 8 gives 62, 500 / 4 gives 125, one light over 10 nodes gives 10, and 1000
// lights give 1. The last case has 12 thousand million pairs, more than 32 bits hold.
TEST(PerObjectLights, JobSplitIn64Bits)
{
    EXPECT_EQ(CalculatePerObjectLightMinNodesPerJob(1000, 8), 62);
    EXPECT_EQ(CalculatePerObjectLightMinNodesPerJob(10, 1), 10);
    EXPECT_EQ(CalculatePerObjectLightMinNodesPerJob(1, 1000), 1);
    // n x lights past 32 bits keeps a sensible split.
    EXPECT_EQ(CalculatePerObjectLightMinNodesPerJob(3000000000ull, 4), 125);
}
} // namespace

namespace
{
class ProbeQuality : public QualityServices
{
public:
    LightProbes* GetSceneLightProbes() override { return probes; }
    // Borrowed: the test that sets it keeps the probes alive.
    LightProbes* probes = nullptr;
};

// The node fill interpolates the scene's probes at the renderer's bounds and
// keeps the cell as the renderer's next hint.
TEST_F(PerObjectLightTest, NodeFillInterpolatesTheSceneProbes)
{
    LightProbes probes;
    probe_mesh::BuildCube(probes, Vector3f(0.0f, 0.0f, 20.0f), 4.0f);
    ProbeQuality quality;
    quality.probes = &probes;
    SetQualityServices(&quality);
    TestRenderer& renderer = Add(AABB(Vector3f(1.0f, -1.0f, 21.0f), Vector3f(0.5f, 0.5f, 0.5f)));
    renderer.SetLightProbeUsage(1);
    {
        // The results live in an inner block, so they are gone before the quality services are
        // removed and the probes are destroyed.
        CullResults results;
        Render(results);
        const RenderNode& node = results.sharedRendererScene->queue.GetNode(0);
        LightProbeContext context;
        SphericalHarmonicsL2 ambient;
        ambient.SetZero();
        InitLightProbeContext(context, &probes, 1.0f, ambient);
        LightProbeInterpolationSample expected;
        // Repeats the lookup at the centre of the renderer's box with no starting cell (-1),
        // giving a reference made apart from the node fill.
        ASSERT_TRUE(InterpolateLightProbes(context, Vector3f(1.0f, -1.0f, 21.0f), -1, expected));
        EXPECT_EQ(node.lightProbeSample.tetrahedronIndex, expected.cell);
        float weights[4];
        // The node keeps its sample as raw data whose first four floats are the cell weights, so
        // they are copied out before comparing.
        std::memcpy(weights, node.lightProbeSample.data, sizeof(weights));
        EXPECT_FLOAT_EQ(weights[0], expected.weights.x);
        EXPECT_FLOAT_EQ(weights[3], expected.weights.w);
        EXPECT_EQ(renderer.GetData().probeTetrahedronHint, expected.cell);
    }
    // The services object is a local of this test, so the global pointer is cleared before it goes
    // out of scope.
    SetQualityServices(nullptr);
}
} // namespace
