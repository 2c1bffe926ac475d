/*
 * Checks shadow culling from the planes of one light up to the caster lists, cascade masks and
 * shadow map cache. Planes are tested by geometric properties, while lists and masks are compared
 * with slower loops that repeat the rules one box at a time. A ShadowTestView supplies the camera
 * data; the caster fixture adds renderers and lights, runs Cull once and reads the lists after the
 * fences are synced. The last tests need a graphics device, whose fixture returns the cached maps
 * to the pool before the device goes away.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/Lights/LightCulling.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Shadows/CameraShadowMapCache.h"
#include "Runtime/Camera/Tests/Common/ShadowTestDevice.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Shadows/ShadowRendering.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "tools/TestSupport/TestLights.h"
#include "tools/TestSupport/TestRenderer.h"

namespace
{
// A 60-degree camera at the origin looking down world +z, near 0.3, far 100,
// shadow distance 50.
struct ShadowTestView
{
    // The sphere and the culling planes are derived from data, so the setup call has to come
    // first. The results then point back at data, which is declared before them and so outlives
    // them.
    ShadowTestView()
    {
        SetupForwardTestCullData(data, 50.0f);
        CalculateShadowCullingSphere(data, 0);
        SetCullingPlanes(results.sceneCullParameters, data.frustumPlanes, 6);
        results.sceneCullParameters.renderingPath = 1;
        results.sceneCullParameters.isCameraCulling = 1;
        results.shadowCullData = &data;
    }
    ~ShadowTestView()
    {
        ClearShadowedLightRecords(results);
        results.shadowCullData = nullptr;
    }

    // The vector is a direction for a directional light and a position for the others. The last
    // two arguments scale the near and far ends of the frustum: the near end stays, and with far
    // 100 and shadow distance 50 the far end is pulled in to 0.5.
    int32_t CasterPlanes(int32_t type, const Vector3f& vector, Plane* planes) const
    {
        return CalculateShadowCasterCullingPlanes(false, data.frustumPlanes, data.clipToWorld, data.position, type, vector, planes, nullptr,
                                                  1.0f, data.shadowDistance / data.projectionFar);
    }

    ShadowCullData data;
    CullResults results;
};

bool SamePlane(const Plane& a, const Plane& b)
{
    // The distance gets a wider tolerance than the normal because it is in world units and can be
    // tens of units large, where a float has less absolute precision.
    return Magnitude(a.normal - b.normal) < 1e-5f && std::fabs(a.distance - b.distance) < 1e-4f;
}

// The corners of the frustum slice from the near plane to the shadow distance.
std::vector<Vector3f> SliceCorners(const ShadowTestView& view)
{
    std::vector<Vector3f> corners;
    // The tangent of half the 60-degree angle, about 0.577, is the half height of the view at
    // depth 1, so at depth 50 the corners lie about 28.9 from the axis. The same factor serves x,
    // so the view is square.
    const float t = std::tan(30.0f * 3.14159265f / 180.0f);
    for (const float z : {view.data.nearClip, view.data.shadowDistance})
    {
        for (const float sx : {-1.0f, 1.0f})
        {
            for (const float sy : {-1.0f, 1.0f})
                corners.emplace_back(sx * t * z, sy * t * z, z);
        }
    }
    return corners;
}

TEST(ShadowCullingPlanes, FacingAndSilhouettes)
{
    ShadowTestView view;
    const float t = std::tan(30.0f * 3.14159265f / 180.0f);
    struct Row
    {
        const char* name;
        int32_t type;
        Vector3f vector;
        // Kept planes plus silhouette planes: one kept and four edges make 5 for the light from
        // above, and five kept and three edges make 8 for the light on the left plane.
        int32_t expectedCount;
        // Frustum planes kept unchanged, in order.
        std::vector<int32_t> kept;
    };
    const Row rows[] = {
        // Only the bottom plane's inward normal points up, against the light:
        // it stays, and facing changes at its four edges.
        {"a directional light from straight above", kLightDirectional, Vector3f(0.0f, -1.0f, 0.0f), 5, {kFrustumBottom}},
        {"a point light inside the frustum", kLightPoint, Vector3f(0.0f, 0.0f, 10.0f), 6, {0, 1, 2, 3, 4, 5}},
        // Beyond the far plane: the far plane is dropped and its edges to the
        // four sides are added, except the one from the plane the light lies on.
        {"a point light on the left plane beyond far", kLightPoint, Vector3f(-t * 150.0f, 0.0f, 150.0f), 8, {0, 1, 2, 3, 4}},
        {"a point light just inside the left plane beyond far",
         kLightPoint,
         Vector3f(-t * 150.0f + 1.0f, 0.0f, 150.0f),
         9,
         {0, 1, 2, 3, 4}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Plane planes[kMaxCullingPlanes];
        const int32_t count = view.CasterPlanes(row.type, row.vector, planes);
        ASSERT_EQ(count, row.expectedCount);
        // The kept planes come first in the output, in frustum order. The loop below relies on
        // this when it takes the planes after them for silhouette planes.
        for (size_t i = 0; i < row.kept.size(); ++i)
            EXPECT_TRUE(SamePlane(planes[i], view.data.frustumPlanes[row.kept[i]])) << "plane " << i;
        // Every plane keeps the shadowed slice inside and contains the light
        // (or its direction) when it is a silhouette plane.
        for (int32_t i = 0; i < count; ++i)
        {
            for (const Vector3f& corner : SliceCorners(view))
                EXPECT_GE(planes[i].GetDistanceToPoint(corner), -1e-2f) << "plane " << i;
            if (i >= int32_t(row.kept.size()))
            {
                // A directional light has no position, so its silhouette planes must run parallel
                // to its direction, which makes the dot product with the normal zero. For a point
                // light the light itself must lie on the plane.
                const float onPlane =
                    row.type == kLightDirectional ? Dot(planes[i].normal, row.vector) : planes[i].GetDistanceToPoint(row.vector);
                EXPECT_NEAR(onPlane, 0.0f, 1e-3f) << "silhouette plane " << i;
            }
        }
    }
}

TEST(ShadowCullingPlanes, ALightJustBehindAPlaneMovesItBack)
{
    ShadowTestView view;
    const float t = std::tan(30.0f * 3.14159265f / 180.0f);
    // 0.005 behind the left plane: it still faces the light, moved onto it.
    const Plane& left = view.data.frustumPlanes[kFrustumLeft];
    const Vector3f onPlane(-t * 10.0f, 0.0f, 10.0f);
    // Subtracting the point's own distance removes the rounding error of onPlane, so the light
    // ends up 0.005 behind the plane, not merely near that.
    const Vector3f light = onPlane - left.normal * (0.005f + left.GetDistanceToPoint(onPlane));
    Plane planes[kMaxCullingPlanes];
    // Still six planes: the light counts as inside, so no plane is dropped and no silhouette edge
    // is added.
    ASSERT_EQ(view.CasterPlanes(kLightPoint, light, planes), 6);
    EXPECT_NEAR(planes[0].GetDistanceToPoint(light), 0.0f, 1e-5f);
    // A larger distance moves a plane against its inward normal. The light measured -0.005 before,
    // and adding 0.005 brings it to 0.
    EXPECT_NEAR(planes[0].distance, left.distance + 0.005f, 1e-5f);
}

// Renderers over a field, culled through the caster jobs, against a
// brute-force test of each light's planes and filters.
class ShadowCullingCasters : public ::testing::Test
{
protected:
    // Appends to three parallel arrays, so index i names the same renderer in m_Nodes, m_Bounds
    // and m_Renderers, and is also the index that the caster lists hold.
    void AddRenderer(const AABB& box, int32_t layer, bool casts, bool lightmapped = false)
    {
        auto renderer = std::make_unique<TestRenderer>(layer, box);
        uint32_t flags = renderer->GetRendererFlags();
        flags = casts ? flags | 0x40u : flags & ~uint32_t(kRendererCastShadowsMask);
        renderer->SetRendererFlags(flags);
        Matrix4x4f matrix;
        // The position goes into the matrix and the local bounds are centred on the origin, so the
        // world box comes out equal to the one stored in m_Bounds.
        matrix.SetTranslate(box.m_Center);
        renderer->SetWorldMatrix(matrix);
        renderer->SetBounds(AABB(Vector3f(0.0f, 0.0f, 0.0f), box.m_Extent));
        if (lightmapped)
            renderer->GetData().lightmapIndex = 0;
        renderer->GetWorldAABB();
        SceneNode node;
        // The raw pointer stays valid after the unique_ptr is moved into the vector, since the
        // move does not relocate the renderer itself.
        node.renderer = renderer.get();
        node.layer = layer;
        m_Nodes.push_back(node);
        m_Bounds.push_back(box);
        m_Renderers.push_back(std::move(renderer));
    }

    void AddField(int32_t count)
    {
        // A fixed seed gives the same field on each run of a build, so a failing index can be
        // looked up again. The layers cycle through 0 to 3, and indices 0, 7, 14 and so on cast no
        // shadow.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(-80.0f, 80.0f);
        std::uniform_real_distribution<float> y(-20.0f, 60.0f);
        std::uniform_real_distribution<float> z(-40.0f, 120.0f);
        std::uniform_real_distribution<float> size(0.2f, 3.0f);
        for (int32_t i = 0; i < count; ++i)
            AddRenderer(AABB(Vector3f(x(random), y(random), z(random)), Vector3f(size(random), size(random), size(random))), i % 4,
                        i % 7 != 0);
    }

    // Runs the steps in the order they depend on each other: node list, lights, records, caster
    // jobs, fences. Call it after the last AddRenderer, because the node list view points into the
    // vectors and a later push_back could move their storage.
    void Cull()
    {
        SceneCullingParameters& parameters = m_View.results.sceneCullParameters;
        parameters.nodeLists[kDynamicNodeList] = CullingNodeListView{m_Bounds.data(), m_Nodes.data(), m_Nodes.size()};
        for (const LightData* light : m_Lights)
            AddCulled(*light);
        CulledLightSet& set = m_View.results.lights;
        // A light gets at most one record, so this much room lets the records be appended without
        // being moved.
        m_View.results.shadowedLights.reserve(set.lights.size());
        CreateShadowedLightRecords(set, m_View.results.shadowedLights, 0, int32_t(set.lights.size()));
        // Directional lights lead, as in a camera's set.
        int32_t directional = 0;
        // Splits the records into two ranges. With a sun, two points and a spot the count is 1, so
        // record 0 goes to the directional call and records 1 to 3 to the local one. With
        // directional lights alone the local range is empty.
        for (const ShadowedLightRecord& record : m_View.results.shadowedLights)
            directional += set.lights[size_t(record.lightIndex)].type == kLightDirectional ? 1 : 0;
        CullShadowCastersForDirectionalLights(directional, parameters, m_View.results);
        CullShadowCastersForLocalLights(directional, int32_t(m_View.results.shadowedLights.size()), true, m_View.results);
        // The jobs write the caster lists, so they must not be read before the fence of their
        // record is synced.
        for (ShadowedLightRecord& record : m_View.results.shadowedLights)
            SyncFence(record.casterFence);
    }

    void AddCulled(const LightData& light)
    {
        CulledLight& culled = *m_View.results.lights.lights.emplace_back();
        culled.light = const_cast<LightData*>(&light);
        // The culled set now holds its own pointer to the light, and this reference goes with it.
        culled.light->AddRef();
        // No visibility pass runs here, so the flags that mark the light as visible and shadowed
        // are set by hand. Whether it gets a record then depends on its shadow type.
        culled.shadowsActive = 1;
        culled.onScreen = 1;
        culled.type = light.type;
        culled.position = light.localToWorld.GetPosition();
        culled.range = light.range;
    }

    // Copies the indices out so that gtest can compare and print them.
    std::vector<int32_t> Casters(size_t record) const
    {
        const IndexList& list = m_View.results.shadowedLights[record].casters[kDynamicNodeList];
        return std::vector<int32_t>(list.indices, list.indices + list.size);
    }

    // Takes the planes from the record, so it checks the box tests and filters but not the planes
    // themselves, which the plane tests cover. Indices are collected in ascending order, and as
    // whole vectors are compared, the jobs must deliver that order too.
    std::vector<int32_t> BruteForce(size_t recordIndex) const
    {
        const ShadowedLightRecord& record = m_View.results.shadowedLights[recordIndex];
        const LightData& light = *m_View.results.lights.lights[size_t(record.lightIndex)].light;
        // The cone's sides, its apex plane and the plane at its range.
        Plane spot[6];
        if (light.type == kLightSpot)
        {
            const Vector3f apex = light.localToWorld.GetPosition();
            const Vector3f axes[3] = {light.localToWorld.GetAxisX(), light.localToWorld.GetAxisY(), light.localToWorld.GetAxisZ()};
            const float cotan = light.cotanHalfSpotAngle;
            for (int32_t side = 0; side < 4; ++side)
            {
                // Sides 0 and 1 lean along plus and minus x, sides 2 and 3 along plus and minus y.
                // At a 90-degree spot the cotangent is 1, so side 0 has the normal (1, 0, 1) /
                // sqrt(2) in light space and passes through the points where x equals -z. The four
                // together form a square pyramid around the cone, so a box in one of its corners
                // still counts.
                const Vector3f& across = axes[side / 2];
                const float sign = (side & 1) != 0 ? -1.0f : 1.0f;
                spot[side].normal = Normalize(across * (sign * cotan) + axes[2]);
                spot[side].distance = -Dot(spot[side].normal, apex);
            }
            spot[4].normal = axes[2];
            // Puts the apex plane 0.0001 in front of the light, so a box that only touches the
            // apex from behind is left out.
            spot[4].distance = -Dot(axes[2], apex) - 0.0001f;
            spot[5].normal = -axes[2];
            spot[5].distance = Dot(axes[2], apex) + light.range;
        }
        std::vector<int32_t> expected;
        for (size_t i = 0; i < m_Nodes.size(); ++i)
        {
            const AABB& box = m_Bounds[i];
            if (!IntersectAABBPlanes(box, record.parameters.planes, record.parameters.planeCount))
                continue;
            if (!m_Renderers[i]->CastsShadows() || (light.cullingMask & (1u << m_Nodes[i].layer)) == 0)
                continue;
            // Compares the squared distance to the nearest point of the box with the squared
            // range, which needs no square root. A box that just touches the sphere is kept.
            if (light.type == kLightPoint && CalculateSqrDistance(light.localToWorld.GetPosition(), box) > light.range * light.range)
                continue;
            if (light.type == kLightSpot && !IntersectAABBPlanes(box, spot, 6))
                continue;
            expected.push_back(int32_t(i));
        }
        return expected;
    }

    ShadowTestView m_View;
    TestLights m_Lights_;
    // The order here becomes the order of lights and records, so directional lights have to be
    // pushed first for the split in Cull to hold.
    std::vector<const LightData*> m_Lights;
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
    std::vector<SceneNode> m_Nodes;
    std::vector<AABB> m_Bounds;
};

TEST_F(ShadowCullingCasters, ListsEqualABruteForceTest)
{
    AddField(10000);
    LightData& sun = m_Lights_.AddDirectional(Normalize(Vector3f(0.3f, -1.0f, 0.4f)));
    LightData& point = m_Lights_.AddPoint(Vector3f(5.0f, 5.0f, 20.0f), 25.0f);
    LightData& spot = m_Lights_.AddSpot(Vector3f(-10.0f, 20.0f, 10.0f), Normalize(Vector3f(0.2f, -1.0f, 0.5f)), 40.0f, 50.0f);
    LightData& masked = m_Lights_.AddPoint(Vector3f(0.0f, 0.0f, 30.0f), 60.0f);
    // Bits 0 and 2, so of the field's four layers only 0 and 2 can cast for this light.
    masked.cullingMask = 0x5u;
    for (LightData* light : {&sun, &point, &spot, &masked})
    {
        light->shadowType = 1;
        m_Lights.push_back(light);
    }
    Cull();
    ASSERT_EQ(m_View.results.shadowedLights.size(), 4u);
    for (size_t r = 0; r < 4; ++r)
    {
        SCOPED_TRACE(r);
        EXPECT_EQ(m_View.results.lights.lights[r].shadowMapSlot, int32_t(r));
        const std::vector<int32_t> expected = BruteForce(r);
        const std::vector<int32_t> actual = Casters(r);
        EXPECT_EQ(actual, expected);
        // The comparison above has already failed if either loop finds something. They only name
        // the differing renderers and their positions, which is easier to read than two long
        // lists.
        for (int32_t i : actual)
            if (std::find(expected.begin(), expected.end(), i) == expected.end())
                ADD_FAILURE() << "extra " << i << " " << m_Bounds[size_t(i)].m_Center.x << "," << m_Bounds[size_t(i)].m_Center.y << ","
                              << m_Bounds[size_t(i)].m_Center.z;
        for (int32_t i : expected)
            if (std::find(actual.begin(), actual.end(), i) == actual.end())
                ADD_FAILURE() << "missing " << i << " " << m_Bounds[size_t(i)].m_Center.x << "," << m_Bounds[size_t(i)].m_Center.y << ","
                              << m_Bounds[size_t(i)].m_Center.z;
        // Two empty lists would also be equal, and so would two full ones. These bounds make sure
        // that the lights both accept and reject a good part of the field.
        EXPECT_GT(expected.size(), 10u) << "the field gives every light casters";
        EXPECT_LT(expected.size(), m_Nodes.size() / 2);
    }
}

TEST_F(ShadowCullingCasters, CasterTestRows)
{
    // Renderer 0 always casts; the others show one rule each.
    AddRenderer(AABB(Vector3f(0.0f, 0.0f, 10.0f), Vector3f(1.0f, 1.0f, 1.0f)), 0, true);
    AddRenderer(AABB(Vector3f(1.0f, 0.0f, 10.0f), Vector3f(1.0f, 1.0f, 1.0f)), 0, false);
    AddRenderer(AABB(Vector3f(2.0f, 0.0f, 10.0f), Vector3f(1.0f, 1.0f, 1.0f)), 0, true, true);
    // On layer 3 and at depth 40, beyond the distance of 30 set for that layer below, so it is
    // missing from both lists although it casts shadows.
    AddRenderer(AABB(Vector3f(0.0f, 0.0f, 40.0f), Vector3f(1.0f, 1.0f, 1.0f)), 3, true);
    m_View.data.layerCullDistances[3] = 30.0f;
    LightData& baked = m_Lights_.AddDirectional(Vector3f(0.0f, -1.0f, 0.0f));
    // This light and the next have the same direction and therefore the same planes. They differ
    // in how they are baked, which is why renderer 2 is in the second list only.
    baked.shadowType = 2;
    baked.lightmappingMode = kLightmappingMixed;
    baked.bakedIndex = 0;
    LightData& realtime = m_Lights_.AddDirectional(Vector3f(0.0f, -1.0f, 0.0f));
    realtime.shadowType = 1;
    LightData& unshadowed = m_Lights_.AddDirectional(Vector3f(0.0f, -1.0f, 0.0f));
    m_Lights = {&baked, &realtime, &unshadowed};
    Cull();
    ASSERT_EQ(m_View.results.shadowedLights.size(), 2u);
    EXPECT_EQ(m_View.results.lights.lights[2].shadowMapSlot, -1) << "shadow type 0 gets no record";
    EXPECT_EQ(Casters(0), (std::vector<int32_t>{0})) << "the mixed baked light skips the lightmapped renderer";
    EXPECT_EQ(Casters(1), (std::vector<int32_t>{0, 2})) << "beyond its layer distance a caster casts nothing";

    m_View.data.layerCullSpherical = 1;
    m_View.data.layerCullDistances[3] = 41.0f;
    // Holds a pointer to the cull data, so the distance changed below takes effect without
    // building a new context.
    const ShadowCasterCullContext context{&m_View.data, false, 0xFFFFFFFFu};
    EXPECT_TRUE(IsShadowCaster(context, m_Nodes[3], m_Bounds[3])) << "spherical: centre within the distance";
    // The centre is 40 from the camera, so 41 accepts and 39 rejects it. The box reaches from
    // depth 39 to 41, which shows that the centre decides and not the nearest face.
    m_View.data.layerCullDistances[3] = 39.0f;
    EXPECT_FALSE(IsShadowCaster(context, m_Nodes[3], m_Bounds[3]));
    const ShadowCasterCullContext maskedOut{&m_View.data, false, 0x1u};
    EXPECT_FALSE(IsShadowCaster(maskedOut, m_Nodes[3], m_Bounds[3])) << "layer 3 is not in the light's mask";
}

TEST(ShadowCullingCascades, MasksEqualABruteForceTest)
{
    ShadowTestView view;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> x(-40.0f, 40.0f);
    std::uniform_real_distribution<float> z(0.0f, 60.0f);
    std::vector<AABB> boxes;
    for (int32_t i = 0; i < 2000; ++i)
        boxes.emplace_back(Vector3f(x(random), x(random) * 0.5f, z(random)), Vector3f(0.5f, 0.5f, 0.5f));
    const Vector3f direction = Normalize(Vector3f(0.2f, -1.0f, 0.3f));
    const Matrix4x4f light = LightMatrixLookingAt(Vector3f(0.0f, 0.0f, 0.0f), direction);
    const Vector3f right = light.GetAxisX();
    const Vector3f up = light.GetAxisY();
    const float splits[5] = {0.3f, 5.0f, 12.0f, 25.0f, 50.0f};
    ShadowCascadeInfo cascades[4];
    for (int32_t c = 0; c < 4; ++c)
    {
        // Cascade 2 is off. Its bit must stay set for each caster, since a disabled cascade is not
        // tested at all.
        cascades[c].enabled = c != 2;
        cascades[c].nearDistance = splits[c];
        cascades[c].farDistance = splits[c + 1];
        const float middle = 0.5f * (splits[c] + splits[c + 1]);
        cascades[c].sphereCenter = Vector3f(0.0f, 0.0f, middle);
        // Grows with both the length and the depth of the slice: about 4.1 for the first, from 0.3
        // to 5, and 33.75 for the last, from 25 to 50.
        cascades[c].sphereRadius = 0.6f * (splits[c + 1] - splits[c]) + 0.5f * middle;
    }
    struct Row
    {
        const char* name;
        int32_t count;
        int32_t projection;
    };
    const Row rows[] = {{"four cascades, stable fit", 4, 1}, {"two cascades, close fit", 2, 0}, {"one cascade, stable fit", 1, 1}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<ShadowCasterRecord> casters(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            casters[i].bounds = &boxes[i];
            // No mask of four cascades can reach 77, as the largest is 15, so a caster that the
            // function leaves unwritten fails the comparison.
            casters[i].cascadeMask = 77;
        }
        CalculateCascadeCasterMasks(casters.data(), int32_t(casters.size()), cascades, row.count, right, up, direction, view.data,
                                    row.projection);
        int32_t cleared = 0;
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            // Starts with one bit per cascade, 15 for four and 3 for two, and the tests below only
            // clear bits.
            int32_t expected = (1 << row.count) - 1;
            for (int32_t c = 0; c < row.count; ++c)
            {
                if (!cascades[c].enabled)
                    continue;
                // The cylinder test along the light, then the cascade's slice
                // swept towards the light.
                if (row.projection == 1)
                {
                    // Only the offsets along right and up count, so the distance along the light
                    // is ignored and the sphere becomes an endless cylinder. The box enters as its
                    // bounding sphere: half sizes of 0.5 give 0.866, which makes the limit for
                    // cascade 0 about 5.0.
                    const Vector3f d = boxes[i].m_Center - cascades[c].sphereCenter;
                    const float dx = Dot(d, right);
                    const float dy = Dot(d, up);
                    const float limit = Magnitude(boxes[i].m_Extent) + cascades[c].sphereRadius;
                    if (dx * dx + dy * dy > limit * limit)
                        expected &= ~(1 << c);
                }
                // With a single cascade there is no slice to tell apart, so only the cylinder test
                // can clear its bit.
                if (row.count > 1 && (expected & (1 << c)) != 0)
                {
                    Plane frustum[6];
                    std::copy(view.data.frustumPlanes, view.data.frustumPlanes + 6, frustum);
                    // Moves the near plane forward to the start of the slice: for cascade 1 by 5.0
                    // - 0.3 = 4.7, for cascade 0 not at all.
                    frustum[kFrustumNear].distance -= cascades[c].nearDistance - view.data.nearClip;
                    frustum[kFrustumFar].distance = view.data.farPlaneBase + cascades[c].farDistance;
                    // The sides are flagged in each cascade, the near plane in the first and the
                    // far plane in the last. What stays unflagged are the planes between
                    // neighbouring cascades.
                    const bool skip[6] = {true, true, true, true, c == 0, c == row.count - 1};
                    Plane planes[kMaxCullingPlanes];
                    // The last two arguments scale the frustum's ends to the slice, as
                    // CasterPlanes does for the whole shadow distance. Cascade 1 ends at 12, which
                    // is 0.12 of a far plane at 100.
                    const int32_t n = CalculateShadowCasterCullingPlanes(
                        false, frustum, view.data.clipToWorld, view.data.position, kLightDirectional, direction, planes, skip,
                        cascades[c].nearDistance / view.data.projectionNear, cascades[c].farDistance / view.data.projectionFar);
                    if (!IntersectAABBPlanes(boxes[i], planes, n))
                        expected &= ~(1 << c);
                }
            }
            // Stops at the first difference, since one wrong plane could otherwise report up to
            // 2000 boxes.
            ASSERT_EQ(casters[i].cascadeMask, expected) << "caster " << i;
            cleared += expected != (1 << row.count) - 1 ? 1 : 0;
        }
        EXPECT_GT(cleared, 0) << "some casters leave some cascades";
        if (row.count == 1)
        {
            EXPECT_LT(cleared, int32_t(boxes.size())) << "one cascade, stable fit: masks of 1 and 0";
        }
    }
    // One close-fit cascade computes no masks.
    std::vector<ShadowCasterRecord> casters(1);
    casters[0].bounds = &boxes[0];
    casters[0].cascadeMask = 1;
    // A sphere of radius 0 placed 1000 units away would reject the box if it were tested, so a
    // mask still at 1 shows that no test ran.
    cascades[0].sphereRadius = 0.0f;
    cascades[0].sphereCenter = Vector3f(1000.0f, 0.0f, 0.0f);
    CalculateCascadeCasterMasks(casters.data(), 1, cascades, 1, right, up, direction, view.data, 0);
    EXPECT_EQ(casters[0].cascadeMask, 1);
}

TEST(ShadowCullingRange, ReceiversAndFade)
{
    ShadowTestView view;
    // With half sizes of 0.5 this box ends at depth 49.5, before the shadow distance of 50, while
    // the next one starts at 51.5.
    const AABB near(Vector3f(0.0f, 0.0f, 49.0f), Vector3f(0.5f, 0.5f, 0.5f));
    const AABB far(Vector3f(0.0f, 0.0f, 52.0f), Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(IsInShadowCullingRange(view.data, near)) << "before the plane at the shadow distance";
    EXPECT_FALSE(IsInShadowCullingRange(view.data, far));
    // Switches the range test from the plane to a sphere. The radius and centre must be read after
    // this call, because it replaces them.
    CalculateShadowCullingSphere(view.data, 1);
    const float reach = view.data.shadowCullRadius;
    const Vector3f centre = view.data.shadowCullCenter;
    // The near face lies at reach + 0.4 - 0.5, which is 0.1 inside the sphere. With 0.6 below it
    // lies 0.1 outside, so the two boxes enclose the limit.
    EXPECT_TRUE(IsInShadowCullingRange(view.data, AABB(centre + Vector3f(reach + 0.4f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f))))
        << "a box that reaches into the sphere";
    EXPECT_FALSE(IsInShadowCullingRange(view.data, AABB(centre + Vector3f(reach + 0.6f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f))));
}
} // namespace

namespace
{
class ShadowDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Scoped = std::make_unique<ScopedShadowDevice>();
        m_Cache = CameraShadowMapCache::Create();
    }
    // Runs in the reverse order of SetUp. The maps go back to the pool first, while the cache
    // still knows them and the device still exists.
    void TearDown() override
    {
        CameraShadowMapCache::ReleaseAll(*m_Cache);
        CameraShadowMapCache::Destroy(m_Cache);
        m_Scoped.reset();
    }
    // Each call takes another buffer from the pool, and the caller has to give it back unless the
    // cache has accepted it.
    RenderTexture* Map() { return GetRenderTexturePool()->GetTempBuffer(32, 32, 1, 1, 0, 1, 0, 1); }

    std::unique_ptr<ScopedShadowDevice> m_Scoped;
    CameraShadowMapCache* m_Cache = nullptr;
};

TEST_F(ShadowDeviceTest, CacheInsertFindAndRelease)
{
    RenderTexturePool& pool = *GetRenderTexturePool();
    CameraShadowMapCache::ReleaseAll(*m_Cache);
    EXPECT_EQ(pool.GetFreeCount(), 0) << "an empty cache returns nothing";

    CachedShadowMap first;
    first.shadowMap = Map();
    ASSERT_NE(first.shadowMap, nullptr);
    first.cascadeCount = 2;
    first.shadowData = 0.25f;
    CachedShadowMap second;
    second.shadowMap = Map();
    second.cascadeCount = 4;
    CameraShadowMapCache::Insert(*m_Cache, first, 7);
    // Key 7 is taken, so this insertion is ignored and the second map still belongs to the test,
    // which releases it at the end.
    CameraShadowMapCache::Insert(*m_Cache, second, 7);
    const CachedShadowMap* found = CameraShadowMapCache::Find(*m_Cache, 7);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->shadowMap, first.shadowMap) << "the first insertion stays";
    EXPECT_EQ(found->cascadeCount, 2);
    EXPECT_EQ(found->shadowData, 0.25f);
    EXPECT_EQ(CameraShadowMapCache::Find(*m_Cache, 8), nullptr);
    EXPECT_EQ(pool.GetTakenCount(), 2) << "the second map is neither kept nor released";

    // Entries without a map are stored like others, which makes three keys: -3, 7 and 100.
    // Compared as unsigned numbers, -3 would be the largest and come last.
    CameraShadowMapCache::Insert(*m_Cache, CachedShadowMap(), -3);
    CameraShadowMapCache::Insert(*m_Cache, CachedShadowMap(), 100);
    ASSERT_EQ(m_Cache->entries.size(), 3u);
    EXPECT_EQ(m_Cache->entries.begin()->first, -3) << "keys sort as signed integers";
    CameraShadowMapCache::ReleaseAll(*m_Cache);
    EXPECT_TRUE(m_Cache->entries.empty());
    EXPECT_EQ(pool.GetTakenCount(), 1) << "one map back; the null maps make no pool call";
    EXPECT_EQ(pool.GetFreeCount(), 1);
    pool.ReleaseTempBuffer(second.shadowMap);
}
} // namespace

namespace
{
TEST_F(ShadowDeviceTest, CascadeBuiltins)
{
    Matrix4x4f matrices[4];
    // Matrix i scales x by i + 1, so element (0, 0) tells which matrix a builtin was filled from:
    // 3 means index 2.
    for (int32_t i = 0; i < 4; ++i)
        matrices[i].SetScale(Vector3f(float(i + 1), 1.0f, 1.0f));
    const float splits[5] = {0.3f, 5.0f, 10.0f, 20.0f, 40.0f};
    const Vector4f spheres[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    ShaderPassContext context;
    SetupShadowCascadeBuiltins(matrices, 4, splits, spheres, context);
    GfxDevice& device = GetGfxDevice();
    const auto vector = [&](const char* name) { return device.GetBuiltinVector(FindBuiltinVectorIndex(name)); };
    // Five split distances fill two vectors that overlap by one step: near takes entries 0 to 3
    // and far takes 1 to 4, so the far value of one cascade is the near value of the next.
    EXPECT_EQ(vector("_LightSplitsNear").x, 0.3f);
    EXPECT_EQ(vector("_LightSplitsNear").w, 20.0f);
    EXPECT_EQ(vector("_LightSplitsFar").x, 5.0f);
    EXPECT_EQ(vector("_LightSplitsFar").w, 40.0f);
    EXPECT_EQ(vector("korva_ShadowSplitSpheres2").z, 11.0f);
    // The w of each sphere is passed on as it is: 8 from the second sphere arrives as 8, so the
    // caller must hand in radii that are already squared.
    EXPECT_EQ(vector("korva_ShadowSplitSqRadii").y, 8.0f);
    EXPECT_EQ(vector("korva_ShadowCascadeScales").x, 1.0f);
    // The scales are relative to cascade 0. Its matrix scales x by 1 and the second by 2, giving 1
    // / 2 = 0.5, and the fourth gives 1 / 4 = 0.25.
    EXPECT_NEAR(vector("korva_ShadowCascadeScales").y, 0.5f, 1e-5f);
    EXPECT_NEAR(vector("korva_ShadowCascadeScales").w, 0.25f, 1e-5f);
    EXPECT_EQ(device.GetBuiltinMatrix(FindBuiltinMatrixIndex("korva_WorldToShadow2")).Get(0, 0), 3.0f);
    EXPECT_EQ(context.keywords.words[0] & (uint64_t(1) << 10), 0u);
    // Uses the same context again, so the keyword that was off after four cascades must be
    // switched on by this call.
    SetupShadowCascadeBuiltins(matrices, 1, splits, spheres, context);
    EXPECT_NE(context.keywords.words[0] & (uint64_t(1) << 10), 0u) << "SHADOWS_SINGLE_CASCADE below two cascades";
}
} // namespace
