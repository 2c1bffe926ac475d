/*
 * Exercises shadow mapping from choosing a map's size, through cascade splits, light matrices,
 * caster sort keys and job counts, to drawing the maps and resolving them into a screen-space
 * mask. The matrix and map-drawing tests fill a ShadowMapJobHeader by hand through ShadowJobScene:
 * splits are set first, then the casters and light fields, then the matrices, and the drawing
 * tests pass the result on to RenderShadowMaps. The camera tests reach the same headers by culling
 * a scene and calling PrepareShadowMaps or PrepareShadows. Much of the code under test reads
 * process-wide state (graphics caps, graphics settings, quality services, the current device), so
 * a test or fixture that changes it puts the earlier value back. Headers, lights and materials are
 * reference counted, and temporary render textures return to a pool, so many checks are about who
 * drops what.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/Camera/Shadows/CameraShadowMapCache.h"
#include "Runtime/Camera/Shadows/ForwardShadows.h"
#include "Runtime/Camera/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Camera/Shadows/ShadowRendering.h"
#include "Runtime/Camera/Shadows/ShadowSetup.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/Common/ShadowTestDevice.h"
#include "Runtime/Camera/Tests/Common/StoredTestShaders.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Shaders/Core/BuiltinTextureParam.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/TestLights.h"
#include "tools/TestSupport/TestRenderer.h"

namespace
{
// Caps the size rules read, restored afterwards.
class ShadowSetupCaps : public ::testing::Test
{
protected:
    // The caps are one global object, so a full copy is taken before a test writes to it. Creating
    // the holder first guarantees that there is something to copy when this fixture is the first
    // to run.
    void SetUp() override
    {
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        m_Saved = *GetGraphicsCaps();
    }
    void TearDown() override { *GetGraphicsCaps() = m_Saved; }
    GraphicsCaps m_Saved;
};

TEST_F(ShadowSetupCaps, MapSizes)
{
    // A custom size of 0 means none was asked for, and the size is then worked out from the camera
    // and the light's share of the screen. The 1024 and 256 MB rows lie on either side of the
    // big-memory limit; the exact limit is not pinned here.
    struct Row
    {
        const char* name;
        int32_t type;
        float videoMemory;
        int32_t shift;
        int32_t custom;
        // A share of the screen, not pixels. For the point light, 0.5 of either camera side is 200
        // or 150 pixels, and both round up to 256; the spot doubles that to 400 or 300, and both
        // round up to 512.
        float screen;
        int32_t expected;
    };
    // A 400 x 300 camera; 3.8 x 400 = 1520 rounds up to 2048.
    const Row rows[] = {
        {"directional, big memory, shift 0", kLightDirectional, 1024.0f, 0, 0, 1.0f, 2048},
        {"directional, small memory caps at 1024", kLightDirectional, 256.0f, 0, 0, 1.0f, 1024},
        {"directional, custom 3000 on big memory", kLightDirectional, 1024.0f, 0, 3000, 1.0f, 4096},
        {"directional, custom 3000 with shift 1 caps at 2048", kLightDirectional, 1024.0f, 1, 3000, 1.0f, 2048},
        {"directional never below 32", kLightDirectional, 1024.0f, 0, 5, 1.0f, 32},
        {"directional, shift 3", kLightDirectional, 1024.0f, 3, 0, 1.0f, 256},
        {"spot: twice the screen size", kLightSpot, 1024.0f, 0, 0, 0.5f, 512},
        {"spot never below 16", kLightSpot, 1024.0f, 0, 0, 0.001f, 16},
        {"spot custom: no shift", kLightSpot, 1024.0f, 3, 100, 0.5f, 128},
        {"point: the screen size", kLightPoint, 1024.0f, 0, 0, 0.5f, 256},
        {"point caps at 512 on small memory", kLightPoint, 256.0f, 0, 4000, 0.5f, 512},
        {"point never below 16", kLightPoint, 256.0f, 3, 0, 0.01f, 16},
        {"area: 128", kLightArea, 1024.0f, 0, 0, 1.0f, 128},
    };
    // A reference to the live caps, so the writes below take effect at the next call. The device
    // limits of 8192 lie above every expected size, which leaves the memory caps and the lower
    // bounds to decide the rows.
    GraphicsCaps& caps = *GetGraphicsCaps();
    caps.maxTextureSize = 8192;
    caps.maxCubeMapSize = 8192;
    ShadowCullData camera;
    camera.pixelWidth = 400.0f;
    camera.pixelHeight = 300.0f;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Written for every row, so no row depends on the memory size left by the one before it.
        caps.videoMemoryMB = row.videoMemory;
        EXPECT_EQ(CalculateShadowMapSize(camera, row.type, Vector2f(row.screen, row.screen), row.shift, row.custom), row.expected);
    }
    caps.videoMemoryMB = 1024.0f;
    caps.maxTextureSize = 1024;
    // The custom 3000 would round up to 4096, as in the table, but the texture limit of 1024 set
    // just above now wins even though the memory is big.
    EXPECT_EQ(CalculateShadowMapSize(camera, kLightDirectional, Vector2f(1.0f, 1.0f), 0, 3000), 1024) << "the device's maximum caps it";
}

TEST(ShadowSetupSplits, CascadeSplits)
{
    // The two-cascade split is a single fraction, 0.25, giving 1 + 40 x 0.25 = 11. The
    // four-cascade split holds three fractions, and the last cascade ends at the shadow distance
    // itself.
    QualityLevelSettings quality;
    quality.shadowCascade2Split = 0.25f;
    quality.shadowCascade4Split = Vector3f(0.1f, 0.3f, 0.6f);
    // Cascades need the tier's support, a perspective camera and a directional light. The last
    // three rows each take away one of these while still asking for four, and each must fall back
    // to one.
    struct Row
    {
        const char* name;
        int32_t cascades;
        bool tier;
        bool orthographic;
        int32_t type;
        int32_t expectedCount;
        // Entries past the cascade count are the previous distance times 1.01: 41, 41.41, 41.8241.
        // They do not come from the unused fractions, since 1 + 40 x 1.01 = 41.4 would miss the
        // tolerance of 0.001.
        float expectedSplits[5];
    };
    // Near 1, shadow distance 41: split i = 1 + 40 x fraction i.
    const Row rows[] = {
        {"four cascades", 4, true, false, kLightDirectional, 4, {1.0f, 5.0f, 13.0f, 25.0f, 41.0f}},
        {"two cascades", 2, true, false, kLightDirectional, 2, {1.0f, 11.0f, 41.0f, 41.41f, 41.8241f}},
        {"one cascade", 1, true, false, kLightDirectional, 1, {1.0f, 41.0f, 41.41f, 41.8241f, 42.242341f}},
        {"the tier without cascades", 4, false, false, kLightDirectional, 1, {1.0f, 41.0f, 41.41f, 41.8241f, 42.242341f}},
        {"an orthographic camera", 4, true, true, kLightDirectional, 1, {1.0f, 41.0f, 41.41f, 41.8241f, 42.242341f}},
        {"a spot light", 4, true, false, kLightSpot, 1, {1.0f, 41.0f, 41.41f, 41.8241f, 42.242341f}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        quality.shadowCascades = row.cascades;
        // Allocated with new because a header is given up through Release, as at the end of the
        // loop. A fresh one per row also keeps splits of an earlier row from showing through.
        ShadowMapJobHeader* header = new ShadowMapJobHeader();
        header->camera.nearClip = 1.0f;
        header->camera.orthographic = row.orthographic ? 1 : 0;
        header->shadowDistance = 41.0f;
        header->lightType = row.type;
        SetupShadowCascadeSplits(*header, quality, row.tier);
        EXPECT_EQ(header->cascadeCount, row.expectedCount);
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_NEAR(header->splitDistances[i], row.expectedSplits[i], 1e-3f) << "split " << i;
        EXPECT_EQ(header->splitFractions[0], 0.0f);
        // The used fractions always run from 0 to 1, so the fraction at index cascadeCount closes
        // the last cascade. With four cascades that is the array's last entry and the loop below
        // has nothing to check.
        EXPECT_EQ(header->splitFractions[row.expectedCount], 1.0f);
        for (int32_t i = row.expectedCount; i < 4; ++i)
            EXPECT_FLOAT_EQ(header->splitFractions[i + 1], 1.01f * header->splitFractions[i]) << "unused fractions grow by 1.01";
        // w holds a squared radius. Minus infinity is below any squared distance, so until a fit
        // fills a sphere in, no point can count as inside it.
        for (const Vector4f& sphere : header->splitSpheres)
            EXPECT_EQ(sphere.w, -std::numeric_limits<float>::infinity());
        header->Release();
    }
}

// A 60-degree camera at the origin looking down +z (near 0.3, far 100,
// shadow distance 40) over a floor of casters below a sun.
struct ShadowJobScene
{
    // The casters are 9 columns by 8 rows of boxes, with x from -16 to 16 and z from 2 to 37.
    // Centre height 1 and half height 1 put their bottoms at y = 0, exactly the top of the
    // receiver box. The header is given the address of receivers, so it must not be used after
    // this object is gone.
    ShadowJobScene()
    {
        ShadowCullData& data = header->camera;
        SetupForwardTestCullData(data, 40.0f);
        data.pixelWidth = 128.0f;
        data.pixelHeight = 128.0f;
        header->shadowDistance = 40.0f;
        header->width = 1024;
        header->height = 1024;
        receivers = MinMaxAABB(Vector3f(-30.0f, -2.0f, 0.0f), Vector3f(30.0f, 0.0f, 45.0f));
        header->receiverBounds = &receivers;
        for (int32_t x = -4; x <= 4; ++x)
        {
            for (int32_t z = 0; z < 8; ++z)
                boxes.emplace_back(Vector3f(float(x) * 4.0f, 1.0f, 2.0f + float(z) * 5.0f), Vector3f(0.5f, 1.0f, 0.5f));
        }
    }
    ~ShadowJobScene() { header->Release(); }

    // Call it once per scene: it adds the casters to the header and may halve the header's height,
    // and neither is undone. The caster records point into boxes, so that vector has to be final
    // before the call and must not grow afterwards.
    void Run(LightData& light, int32_t cascades, int32_t projection, bool reversedZ)
    {
        header->light = &light;
        // The header holds a counted reference to its light and gives it up when it is released,
        // so one is added here for it to drop.
        light.AddRef();
        header->lightType = light.type;
        header->projectionMode = projection;
        header->reversedZ = reversedZ;
        QualityLevelSettings quality;
        quality.shadowCascades = cascades;
        // Must run before the matrices are calculated, since they need the cascade count and the
        // split distances. The tier flag is passed as true, so the requested cascade count takes
        // effect for a directional light.
        SetupShadowCascadeSplits(*header, quality, true);
        // Projection mode 1 is the stable fit. It works from the camera's own projection and
        // placement, which a culling camera would otherwise supply, so they are copied from the
        // camera data here.
        if (projection == 1)
        {
            header->stableFitCameraMatrices[0] = header->camera.shadowProjection;
            header->stableFitCameraMatrices[1] = header->camera.cameraToWorld;
        }
        // Two cascades lie side by side in a 2 x 1 grid. Halving the height makes the atlas 1024 x
        // 512, so that each cell is a square of 512.
        if (cascades == 2)
            header->height /= 2;
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            ShadowCasterRecord& caster = *header->casters.emplace_back();
            caster.bounds = &boxes[i];
            caster.nodeIndex = int32_t(i);
        }
        header->lightPosition = light.localToWorld.GetPosition();
        header->lightDirection = Normalize(light.localToWorld.GetAxisZ());
        header->range = light.range;
        header->lightShadowNearPlane = light.shadowNearPlane;
        // Reads the light's position, direction, range and near plane from the header rather than
        // from the light, so it has to come after those fields are set.
        CalculateShadowMapMatrices(*header);
    }

    MinMaxAABB receivers;
    std::vector<AABB> boxes;
    // Owned by the scene through its initial reference, which the destructor releases. A copy of
    // the scene would release the same header twice, so pass scenes by reference, as Draw does.
    ShadowMapJobHeader* header = new ShadowMapJobHeader();
};

// Multiplies a column-major matrix by (p, 1), so e[12] to e[14] hold the translation. There is no
// division by w: callers with a perspective matrix divide themselves or compare against w.
Vector4f Project(const Matrix4x4f& m, const Vector3f& p)
{
    const float* e = m.GetPtr();
    return Vector4f(e[0] * p.x + e[4] * p.y + e[8] * p.z + e[12], e[1] * p.x + e[5] * p.y + e[9] * p.z + e[13],
                    e[2] * p.x + e[6] * p.y + e[10] * p.z + e[14], e[3] * p.x + e[7] * p.y + e[11] * p.z + e[15]);
}

TEST(ShadowSetupJob, DirectionalCascades)
{
    // The expected grid is 1 x 1, 2 x 1 or 2 x 2 for one, two or four cascades, whichever way the
    // cascades are fitted.
    struct Row
    {
        const char* name;
        int32_t cascades;
        int32_t projection;
        int32_t columns;
        int32_t rows;
    };
    const Row rows[] = {
        {"one cascade, close fit", 1, 0, 1, 1},   {"two cascades, close fit", 2, 0, 2, 1},  {"four cascades, stable fit", 4, 1, 2, 2},
        {"four cascades, close fit", 4, 0, 2, 2}, {"two cascades, stable fit", 2, 1, 2, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Declared before the scene so that it is destroyed after it: the header still drops its
        // reference to the sun in the scene's destructor.
        TestLights lights;
        LightData& sun = lights.AddDirectional(Normalize(Vector3f(0.3f, -1.0f, 0.5f)));
        ShadowJobScene scene;
        scene.Run(sun, row.cascades, row.projection, false);
        const ShadowMapJobHeader& h = *scene.header;
        EXPECT_EQ(h.cascadeColumns, row.columns);
        EXPECT_EQ(h.cascadeRows, row.rows);
        // Cell sizes come from the header's own height, which Run halves for two cascades: 512 / 1
        // there and 1024 / 2 for four, so both give cells of 512 x 512.
        EXPECT_EQ(h.cascadeWidth, 1024 / row.columns);
        EXPECT_EQ(h.cascadeHeight, h.height / row.rows);
        for (int32_t c = 0; c < row.cascades; ++c)
        {
            SCOPED_TRACE(c);
            const ShadowCascadeRecord& cascade = h.cascades[c];
            ASSERT_TRUE(cascade.valid);
            // Texel snapping: the light camera's origin sits on whole texels.
            const float x = Dot(cascade.lightMatrix.GetPosition(), sun.localToWorld.GetAxisX());
            // Dividing the position along the light's x axis by the texel size must give a whole
            // number. Without the snapping, shadow edges would shimmer as the camera moves. The
            // division is done in double so that its own rounding stays out of the result.
            const double texels = double(x) / double(cascade.texelSizeX);
            EXPECT_NEAR(texels, std::round(texels), 1e-2);
            // Receivers of the cascade's slice land inside its atlas cell.
            const int32_t column = c % row.columns;
            // Cells fill row by row: with two columns, cascade 3 is column 1, row 1, so its points
            // must land between 0.5 and 1 in both x and y.
            const int32_t rowIndex = c / row.columns;
            const float middle = 0.5f * (cascade.nearDistance + cascade.farDistance);
            // The point sits at the middle of the slice, slightly below the view axis. A drop of a
            // quarter of the distance stays inside a 60-degree view, whose lower edge falls by
            // about 0.577 of it, and the limit of 1 keeps the point within the receiver box. A
            // directional light's projection is orthographic, so w is 1 and needs no division.
            const Vector4f p = Project(h.worldToShadow[c], Vector3f(0.0f, -std::min(1.0f, 0.25f * middle), middle));
            EXPECT_GE(p.x, float(column) / float(row.columns));
            EXPECT_LE(p.x, float(column + 1) / float(row.columns));
            EXPECT_GE(p.y, float(rowIndex) / float(row.rows));
            EXPECT_LE(p.y, float(rowIndex + 1) / float(row.rows));
            EXPECT_GT(p.z, 0.0f);
            EXPECT_LT(p.z, 1.0f);
            if (row.projection == 1)
            {
                // The sphere stores the squared radius, so a lookup can compare it with a squared
                // distance and needs no square root.
                EXPECT_FLOAT_EQ(h.splitSpheres[c].w, cascade.sphereRadius * cascade.sphereRadius);
            }
        }
        // A caster drawn into no cascade would be lost; each lands in one.
        for (const ShadowCasterRecord& caster : h.casters)
        {
            // Looks at casters that meet the camera's frustum and whose centres lie nearer than
            // 30, well within the shadow distance of 40. That leaves the rows at z = 2 to 27.
            if (IntersectAABBFrustum(*caster.bounds, h.camera.frustumPlanes) && caster.bounds->m_Center.z < 30.0f)
            {
                EXPECT_NE(caster.cascadeMask, 0) << "caster " << caster.nodeIndex;
            }
        }
        for (int32_t c = row.cascades; c < 4; ++c)
            EXPECT_EQ(h.worldToShadow[c].Get(3, 3), 0.0f) << "unused cascades stay zero";
    }
}

TEST(ShadowSetupJob, EmptyCascadesWithReversedDepth)
{
    TestLights lights;
    LightData& sun = lights.AddDirectional(Vector3f(0.0f, -1.0f, 0.0f));
    ShadowJobScene scene;
    // Cleared before Run, which turns the boxes into casters, so the header ends up with four
    // cascades and nothing to draw in them.
    scene.boxes.clear();
    scene.Run(sun, 4, 1, true);
    for (const Matrix4x4f& matrix : scene.header->worldToShadow)
    {
        // The point is arbitrary: a cascade without casters gets a matrix whose depth row ignores
        // the position. With reversed depth, 1 is the end nearest the light.
        const Vector4f p = Project(matrix, Vector3f(3.0f, -7.0f, 11.0f));
        EXPECT_EQ(p.z, 1.0f) << "every point at depth 1";
    }
    ShadowJobScene plain;
    plain.Run(sun, 2, 0, true);
    // Both points share x and z under a sun shining straight down, so they differ in height alone,
    // and y = 5 is the one closer to the light.
    const Vector4f near = Project(plain.header->worldToShadow[0], Vector3f(0.0f, 5.0f, 5.0f));
    const Vector4f far = Project(plain.header->worldToShadow[0], Vector3f(0.0f, -1.0f, 5.0f));
    EXPECT_GT(near.z, far.z) << "reversed depth: nearer the light is larger";
}

TEST(ShadowSetupJob, PointFacesAndSpotFrustum)
{
    TestLights lights;
    // The near plane of 0.05 set below is smaller than a hundredth of the range, which is 0.1, so
    // the larger value should win in the projection checked further down.
    LightData& point = lights.AddPoint(Vector3f(1.0f, 2.0f, 3.0f), 10.0f);
    point.shadowNearPlane = 0.05f;
    ShadowJobScene scene;
    scene.Run(point, 1, 0, false);
    const ShadowMapJobHeader& h = *scene.header;
    const Vector3f directions[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int32_t face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        // The stored direction points from the face back to the light, the opposite of the way the
        // face looks.
        EXPECT_EQ(h.cubeFaceDirection[face], -directions[face]);
        Matrix4x4f clip;
        MultiplyMatrices4x4(&h.cubeFaceProjection[face], &h.cubeFaceView[face], &clip);
        for (int32_t other = 0; other < 6; ++other)
        {
            const Vector4f p = Project(clip, h.lightPosition + directions[other] * 5.0f);
            // The clip test of a face, with depth from -w to w. A point 5 units straight along the
            // face's axis passes, as it lies between the near plane at 0.1 and the far plane at
            // 10.1. Points along the side axes have w = 0 and the one behind has w below 0, so
            // they fail at the first condition.
            const bool inside = p.w > 0.0f && std::fabs(p.x) <= p.w && std::fabs(p.y) <= p.w && std::fabs(p.z) <= p.w;
            EXPECT_EQ(inside, other == face) << "direction " << other;
        }
    }
    // near = max(0.05, min(0.1, 0.01 x 10)), far = 1.01 x range
    const Matrix4x4f& projection = h.cubeFaceProjection[0];
    // Solves the projection's two depth terms back to its planes. For near 0.1 and far 10.1 the
    // terms are -1.02 and -0.202, so near is -0.202 / -2.02 = 0.1 and far is -0.202 / -0.02 =
    // 10.1.
    const float n = projection.Get(2, 3) / (projection.Get(2, 2) - 1.0f);
    const float f = projection.Get(2, 3) / (projection.Get(2, 2) + 1.0f);
    EXPECT_NEAR(n, 0.1f, 1e-4f);
    EXPECT_NEAR(f, 10.1f, 1e-3f);

    LightData& spot = lights.AddSpot(Vector3f(0.0f, 10.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f), 20.0f, 60.0f);
    ShadowJobScene spotScene;
    spotScene.Run(spot, 1, 0, false);
    const Matrix4x4f& toShadow = spotScene.header->worldToShadow[0];
    // The origin is 10 units down the spot's axis and inside its range of 20. The matrix already
    // maps to 0..1 rather than -1..1, which is why the centre is 0.5.
    const Vector4f below = Project(toShadow, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(below.x / below.w, 0.5f, 1e-4f) << "the spot's axis maps to the map's centre";
    EXPECT_NEAR(below.y / below.w, 0.5f, 1e-4f);
    const Vector4f above = Project(toShadow, Vector3f(0.0f, 20.0f, 0.0f));
    // A negative w matters to samplers: after the division a point behind the light could land on
    // the map again, so the sign has to tell the two sides apart.
    EXPECT_LT(above.w, 0.0f) << "behind the spot";
}

TEST(ShadowSetupKeywords, DisableShadowKeywordsClearsBits5To10)
{
    ShaderPassContext context;
    // Starting with every bit set shows both halves of the rule at once: 0x7E0 is bits 5 to 10,
    // and no other bit may change.
    context.keywords.words[0] = ~uint64_t(0);
    DisableShadowKeywords(context);
    EXPECT_EQ(context.keywords.words[0], ~uint64_t(0x7E0));
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 1.0f, 10.0f);
    Matrix4x4f reversed;
    ApplyReversedZ(true, projection, reversed);
    for (int32_t column = 0; column < 4; ++column)
    {
        // Reversing negates the row that produces clip z and leaves the row that produces w alone,
        // so z / w changes sign while x and y stay put. With the flag off, the matrix comes
        // through as it was.
        EXPECT_EQ(reversed.Get(2, column), -projection.Get(2, column));
        EXPECT_EQ(reversed.Get(3, column), projection.Get(3, column));
    }
    ApplyReversedZ(false, projection, reversed);
    EXPECT_EQ(reversed.Get(2, 2), projection.Get(2, 2));
}
} // namespace

namespace
{
// PrepareShadowMaps answers null when there is nothing to shadow. The same light and records serve
// all three calls, with one input changed before each of the later ones.
TEST(ShadowSetupPrepare, RefusalsGiveNoMap)
{
    TestLights lights;
    LightData& sun = lights.AddDirectional(Vector3f(0.0f, -1.0f, 0.0f));
    sun.shadowType = 1;
    ShadowCullData data;
    CullResults results;
    results.shadowCullData = &data;
    CulledLight& culled = *results.lights.lights.emplace_back();
    culled.light = &sun;
    sun.AddRef();
    culled.shadowMapSlot = 0;
    ShadowedLightRecord& record = *results.shadowedLights.emplace_back();
    record.lightIndex = 0;
    // Gives the record caster lists without an entry in them, which is the state the second call
    // is refused for.
    CreateVisibleIndexLists(record.parameters.nodeLists, record.casters);

    // A default MinMaxAABB holds no points, unlike a box that is merely flat, which CullAndPrepare
    // below passes successfully.
    const MinMaxAABB empty;
    EXPECT_EQ(PrepareShadowMaps(results, culled, &empty, nullptr), nullptr) << "an empty receiver box";
    const MinMaxAABB receivers(Vector3f(-1.0f, -1.0f, -1.0f), Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(PrepareShadowMaps(results, culled, &receivers, nullptr), nullptr) << "a light without casters";
    culled.shadowMapSlot = -1;
    EXPECT_EQ(PrepareShadowMaps(results, culled, &receivers, nullptr), nullptr) << "a light without a caster record";
    // One reference is the light's own and one was added for the culled light. A higher count
    // would mean that a refused call kept the reference it took for its header.
    EXPECT_EQ(sun.GetRefCount(), 2) << "refused headers drop their light again";
    // The camera data is a local of this test and not something the results own, so the pointer is
    // taken out before the results are destroyed.
    results.shadowCullData = nullptr;
}
} // namespace

namespace
{
// Pins the 64-bit caster key: depth in bits 0 to 13, submesh in 16 to 23, the node's per-class
// value in 24 to 39, the material hash in 40 to 62 and the two-sided flag in 63. Higher fields
// dominate the sort, so casters group by material before depth has a say. The second half checks
// the sort itself.
TEST(ShadowRenderingKeys, KeyBitsAndOrder)
{
    // A camera looking down +z, near 0.3.
    ShadowCullData camera;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    Matrix4x4f view;
    view.SetIdentity();
    // The projection looks down -z while this camera faces +z, so the view matrix flips z.
    view.Get(2, 2) = -1.0f;
    MultiplyMatrices4x4(&projection, &view, &camera.worldToClip);
    RenderNode node{};
    // The inputs are wider than their fields on purpose, so bits leaking into a neighbour would
    // show: 0x12345 is cut to 0x2345, submesh 0x1FF to 0xFF and the hash 0xFFABCDEF to 0x2BCDEF.
    node.perClassValue = 0x12345;
    node.data.flags = 0x80;
    SharedMaterialData* material = new SharedMaterialData();
    material->shadowCasterHash = 0xFFABCDEFu;
    ShadowCasterEntry entry;
    entry.submesh = 0x1FF;
    entry.material = material;
    struct Row
    {
        const char* name;
        Vector3f centre;
        uint64_t depth;
    };
    // Depth is z / w clamped to 0..1 and scaled to 14 bits. At z = 1 it is (100.3 - 60) / 99.7 =
    // 0.4042, times 16383 gives 6622. At the near plane z / w is -1, which clamps to 0. Behind the
    // camera both z and w are negative, z / w comes to about 1.13, and it clamps to 1.
    const Row rows[] = {
        {"straddling the near plane", Vector3f(0.0f, 0.0f, 0.3f), 0},
        {"behind the camera: clamped to 1", Vector3f(0.0f, 0.0f, -5.0f), 16383},
        {"at the far plane", Vector3f(0.0f, 0.0f, 100.0f), 16383},
        {"in the middle", Vector3f(0.0f, 0.0f, 1.0f), uint64_t(int32_t((100.3f - 60.0f) / 99.7f * 16383.0f))},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const AABB box(row.centre, Vector3f(0.5f, 0.5f, 0.5f));
        ShadowCasterRecord caster;
        caster.bounds = &box;
        const uint64_t key = CalculateShadowCasterSortKey(camera, caster, entry, node);
        // The tolerance of 2 steps absorbs float rounding in the matrix product and the division.
        EXPECT_NEAR(double(key & 0x3FFF), double(row.depth), 2.0);
        EXPECT_EQ((key >> 16) & 0xFF, 0xFFu) << "the submesh's low 8 bits";
        EXPECT_EQ((key >> 24) & 0xFFFF, 0x2345u) << "the node's per-class value";
        EXPECT_EQ((key >> 40) & 0x7FFFFF, 0x2BCDEFu) << "the material's low 23 bits";
        EXPECT_EQ(key >> 63, 1u) << "two-sided casters";
    }
    // A non-zero batch count switches the key: the batch's first submesh, 77, takes the place of
    // the depth and the submesh field becomes 0, so parts of one batch sort in submesh order.
    node.data.staticBatchSubMeshCount = 3;
    node.data.staticBatchFirstSubMesh = 77;
    const AABB box(Vector3f(0.0f, 0.0f, 50.0f), Vector3f(0.5f, 0.5f, 0.5f));
    ShadowCasterRecord caster;
    caster.bounds = &box;
    const uint64_t key = CalculateShadowCasterSortKey(camera, caster, entry, node);
    EXPECT_EQ(key & 0x3FFF, 77u) << "static batches keep their first submesh in the depth bits";
    EXPECT_EQ((key >> 16) & 0xFF, 0u);
    // The entry holds a bare pointer to the material, so the last key has to be calculated before
    // this reference is dropped.
    material->Release();

    // A fixed seed makes the same keys on every run, so a failing size can be repeated.
    std::mt19937_64 random(5);
    for (const size_t count : {size_t(0), size_t(1), size_t(31), size_t(32), size_t(1000), size_t(10000)})
    {
        std::vector<ShadowCasterSortEntry> entries(count);
        // The modulus keeps roughly four entries per key, so duplicates are common: 1000 entries
        // share the keys 0 to 250. The + 1 avoids a division by zero for the small counts.
        for (size_t i = 0; i < count; ++i)
            entries[i] = ShadowCasterSortEntry{random() % (count / 4 + 1), uint32_t(i), 0};
        std::vector<uint64_t> expected;
        for (const ShadowCasterSortEntry& e : entries)
            expected.push_back(e.key);
        std::sort(expected.begin(), expected.end());
        // For a count of 0 the vector may hand over a null pointer, which the sort has to accept.
        // The check below compares keys alone, so it promises nothing about the order of entries
        // with equal keys.
        SortShadowCasterEntries(entries.data(), entries.size());
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(entries[i].key, expected[i]) << count << " entries, at " << i;
    }
}
} // namespace

namespace
{
TEST(ShadowRenderingJobs, JobCounts)
{
    struct Row
    {
        const char* name;
        int32_t type;
        int32_t threads;
        int32_t casters;
        int32_t expected;
    };
    // Point light counts of 6, 3, 2 and 1 divide the six faces evenly, so no face is split between
    // jobs. For the directional row, 300 casters fill two jobs of 128 and leave 44 for a third.
    // There is always at least one job, even without casters.
    const Row rows[] = {
        {"one worker: one job", kLightDirectional, 1, 5000, 1},
        {"one worker, a point light", kLightPoint, 1, 5000, 1},
        {"800 point casters on 8 workers: a face each", kLightPoint, 8, 800, 6},
        {"500 point casters: two faces each", kLightPoint, 8, 500, 3},
        {"300 point casters: three faces each", kLightPoint, 8, 300, 2},
        {"few point casters", kLightPoint, 8, 200, 1},
        {"directional: 128 casters a job", kLightDirectional, 8, 300, 3},
        {"directional: no more than the threads", kLightDirectional, 4, 5000, 4},
        {"spot without casters", kLightSpot, 4, 0, 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CalculateShadowMapJobCount(row.type, row.threads, row.casters), row.expected) << row.name;
}

TEST(ShadowScreenSpace, VariantsAndKeywords)
{
    struct Row
    {
        bool soft;
        bool forced;
        const char* preferred;
        const char* fallback;
    };
    // Only the soft forced variant has something to fall back to. A hard light without the forced
    // projection names no variant at all.
    const Row rows[] = {
        {false, false, nullptr, nullptr},
        {false, true, "HardShadow_FORCE_INV_PROJECTION_IN_PS", nullptr},
        {true, false, "PCF_5x5", nullptr},
        {true, true, "PCF_5x5_FORCE_INV_PROJECTION_IN_PS", "PCF_5x5"},
    };
    for (const Row& row : rows)
    {
        const ScreenSpaceShadowVariant variant = ChooseScreenSpaceShadowVariant(row.soft, row.forced);
        // EXPECT_STREQ takes two null pointers as equal and a null as different from any string,
        // so the rows without a name are checked too.
        EXPECT_STREQ(variant.preferred, row.preferred);
        EXPECT_STREQ(variant.fallback, row.fallback);
    }
    // The one combination that gives soft shadows. Each call below changes a single argument, so
    // each shows one condition that is enough to refuse them.
    EXPECT_TRUE(UseSoftScreenSpaceShadows(2, 2, 40.0f, false, 30));
    EXPECT_FALSE(UseSoftScreenSpaceShadows(2, 2, 40.0f, true, 30)) << "never soft on OpenGL ES 2.0";
    EXPECT_FALSE(UseSoftScreenSpaceShadows(2, 1, 40.0f, false, 30)) << "hard shadows only";
    EXPECT_FALSE(UseSoftScreenSpaceShadows(1, 2, 40.0f, false, 30));
    EXPECT_FALSE(UseSoftScreenSpaceShadows(2, 2, 0.0f, false, 30));

    Matrix4x4f oblique;
    oblique.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    // A non-zero x term in the depth row makes depth vary across the screen, as an oblique near
    // plane does, so a view position can no longer be rebuilt from linear depth alone.
    oblique.Get(2, 0) = 0.2f;
    Matrix4x4f orthographic;
    orthographic.SetOrtho(-5.0f, 5.0f, -5.0f, 5.0f, 0.3f, 100.0f);
    EXPECT_TRUE(ForcesInverseProjection(false, oblique)) << "a custom oblique perspective";
    EXPECT_FALSE(ForcesInverseProjection(false, orthographic)) << "a custom orthographic projection";
    EXPECT_FALSE(ForcesInverseProjection(true, oblique)) << "the implicit projection";

    // A soft light on OpenGL ES 2.0: the hard subshader, SHADOWS_SOFT still on.
    ShaderPassContext context;
    // Begins with bits 5 and 7 on, as leftovers from earlier passes. The same context then goes
    // through all three calls, so each has to clear bits as well as set them.
    context.keywords.words[0] = (uint64_t(1) << 7) | (uint64_t(1) << 5);
    SetScreenSpaceResolveKeywords(context, true, 1);
    // The mask 0x3E0 covers bits 5 to 9. Bit 7 must have gone, while bit 5 stays for reading the
    // map as depth and bit 9 asks for split spheres.
    EXPECT_EQ(context.keywords.words[0] & 0x3E0u, (uint64_t(1) << 5) | (uint64_t(1) << 9)) << "depth and split spheres for the resolve";
    SetScreenSpaceResultKeywords(context, true, true, 1);
    // Sampling the finished mask is a different job from resolving it: bit 5 is dropped and
    // SHADOWS_SCREEN, bit 6, comes on, with bit 8 for a soft light and bit 9 for the spheres.
    EXPECT_EQ(context.keywords.words[0] & 0x3E0u, (uint64_t(1) << 6) | (uint64_t(1) << 8) | (uint64_t(1) << 9));
    SetScreenSpaceResultKeywords(context, false, true, 0);
    EXPECT_EQ(context.keywords.words[0] & 0x3E0u, uint64_t(1) << 6) << "a hard light: SHADOWS_SCREEN alone";
}

TEST(ShadowForward, ReceiverRecords)
{
    TestLights lights;
    // At z = 60 with a range of 10 and facing the camera, the spot lights z = 50 to 60. Its
    // nearest point is therefore 50 ahead, beyond a shadow distance of 40 and within one of 51.
    LightData& spotData = lights.AddSpot(Vector3f(0.0f, 0.0f, 60.0f), Vector3f(0.0f, 0.0f, -1.0f), 10.0f, 40.0f);
    LightData& sunData = lights.AddDirectional(Vector3f(0.0f, -1.0f, 0.0f));
    CulledLight spot;
    spot.light = &spotData;
    spot.type = kLightSpot;
    spot.position = Vector3f(0.0f, 0.0f, 60.0f);
    CulledLight sun;
    sun.light = &sunData;
    sun.type = kLightDirectional;
    // The camera looks down +z: camera z = -world z.
    Matrix4x4f worldToCamera;
    worldToCamera.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    dynamic_array<ForwardShadowRecord> records(MemLabel::TempJobAlloc);
    const AABB receiver(Vector3f(0.0f, 0.0f, 55.0f), Vector3f(1.0f, 1.0f, 1.0f));
    AddShadowReceiverBounds(receiver, spot, worldToCamera, records, 40.0f);
    EXPECT_TRUE(records.empty()) << "the spot's nearest point, 50 ahead, lies beyond the shadow distance";
    AddShadowReceiverBounds(receiver, sun, worldToCamera, records, 40.0f);
    ASSERT_EQ(records.size(), 1u) << "a directional light always gets one";
    // A second receiver of the same light widens its existing record rather than adding one. The
    // boxes span x from -1 to 1 and 4 to 6, y from -1 to 1 and -2 to 2, and z from 54 to 56 and -1
    // to 1, which gives the union checked below.
    AddShadowReceiverBounds(AABB(Vector3f(5.0f, 0.0f, 0.0f), Vector3f(1.0f, 2.0f, 1.0f)), sun, worldToCamera, records, 40.0f);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].receiverMin, Vector3f(-1.0f, -2.0f, -1.0f));
    EXPECT_EQ(records[0].receiverMax, Vector3f(6.0f, 2.0f, 56.0f));
    AddShadowReceiverBounds(receiver, spot, worldToCamera, records, 51.0f);
    EXPECT_EQ(records.size(), 2u) << "within reach of a longer shadow distance";

    // A hard main light never sets SHADOWS_SOFT, even with soft shadows allowed.
    ShaderPassContext context;
    SetLightPassKeywordBits(context, kLightDirectional, 1, 1, true, true);
    EXPECT_EQ(context.keywords.words[0] & (uint64_t(1) << 8), 0u);
    SetLightPassKeywordBits(context, kLightDirectional, 2, 1, true, true);
    EXPECT_NE(context.keywords.words[0] & (uint64_t(1) << 8), 0u);
}
} // namespace

namespace
{
TEST(ShadowRenderingTextures, ACubeMapOnA2DPropertyIsLogged)
{
    LogCapture capture;
    ShaderTextureProperty record;
    record.declaredDimension = 2;
    // Assigns texture 5 with dimension 4, a cube map, to a property declared as dimension 2. The
    // log capture has to exist before this call, and the mismatch is reported without stopping the
    // assignment.
    BuiltinTextureParam::Set(record, 5, 4, 0, GetRenderPipelineProperties().shadowMapTexture.index);
    EXPECT_EQ(capture.Count("Error assigning cubemap texture to 2D texture property '_ShadowMapTexture': Dimensions must match"), 1);
    EXPECT_EQ(record.textureID, 5) << "stored all the same";
    EXPECT_EQ(record.dimension, 4);
}
} // namespace

// Through a camera: its cull makes the shadowed lights' caster lists, and
// setup turns them into shadow maps of the quality level's layout.
class ShadowQuality : public QualityServices
{
public:
    // Returned by reference, so a test that edits level changes what the next caller sees without
    // installing the services again.
    const QualityLevelSettings& GetCurrentQualityLevel() override { return level; }
    QualityLevelSettings level;
};

class ShadowCameraTest : public CameraSceneTest
{
protected:
    // The order matters: the base scene comes first, and a GraphicsSettings object must exist
    // before its tier values can be saved. One is made only if none is registered, and
    // m_MadeSettings remembers that it is this fixture's to destroy.
    void SetUp() override
    {
        CameraSceneTest::SetUp();
        RegisterTestRendererFills({});
        CreateDefaultMaterial();
        m_Quality.level.shadows = 2;
        m_Quality.level.shadowDistance = 40.0f;
        SetQualityServices(&m_Quality);
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        m_SavedCaps = *GetGraphicsCaps();
        GetGraphicsCaps()->maxTextureSize = 4096;
        GetGraphicsCaps()->maxCubeMapSize = 2048;
        GetGraphicsCaps()->supportsRenderTextureFormat[14] = true;
        if (GetGraphicsSettings() == nullptr)
        {
            m_MadeSettings = static_cast<GraphicsSettings*>(
                CreateObjectFromClassRecord(&GraphicsSettings::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
            SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, m_MadeSettings);
        }
        GraphicsSettings& settings = *GetGraphicsSettings();
        m_SavedTier = settings.GetTierSettings(GetGraphicsCaps()->activeTier).useCascadedShadowMaps;
        // Cascades are switched on for the active tier because PrepareShadowMaps would otherwise
        // fall back to a single cascade, whatever the quality level asks for.
        settings.GetTierSettings(GetGraphicsCaps()->activeTier).useCascadedShadowMaps = true;
        m_SavedPath = settings.GetTierSettings(GetGraphicsCaps()->activeTier).renderingPath;
        settings.GetTierSettings(GetGraphicsCaps()->activeTier).renderingPath = 1;
    }
    void TearDown() override
    {
        // Undoing it here also covers a test that left early through a failed ASSERT. The tier
        // values are written back before the caps, because the active tier they belong to is read
        // from the caps, and before the settings object that holds them may be destroyed.
        SetShadowCapsOverrideForTests(nullptr);
        GetGraphicsSettings()->GetTierSettings(GetGraphicsCaps()->activeTier).useCascadedShadowMaps = m_SavedTier;
        GetGraphicsSettings()->GetTierSettings(GetGraphicsCaps()->activeTier).renderingPath = m_SavedPath;
        if (m_MadeSettings != nullptr)
        {
            // Taken out of the manager table first, so that nothing can look up the settings while
            // they are being destroyed.
            SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, nullptr);
            DestroySingleObject(m_MadeSettings);
        }
        *GetGraphicsCaps() = m_SavedCaps;
        // The renderer scene was given bare pointers by Add, so it is reset before the renderers
        // themselves are freed.
        ResetRendererSceneForTests();
        m_Renderers.clear();
        m_Lights.RemoveAll();
        // The installed services are a member of this fixture, so the global pointer must be
        // cleared before the fixture goes away.
        SetQualityServices(nullptr);
        CameraSceneTest::TearDown();
    }
    // Registers a box-shaped renderer with the default material in the global scene. The renderers
    // are held through unique_ptr, so the returned reference and the scene's pointer stay valid
    // when the vector grows.
    TestRenderer& Add(const AABB& box, bool casts = true)
    {
        const InstanceID material = GetDefaultMaterial()->GetInstanceID();
        m_Renderers.push_back(std::make_unique<TestRenderer>(0, box, std::vector<InstanceID>{material}));
        TestRenderer& renderer = *m_Renderers.back();
        // The shadow-casting mode is a field inside the flags, so its old value is masked out
        // before 0x40 is put in. A renderer that does not cast keeps the field at zero, and the
        // other flags are left alone.
        const uint32_t flags = renderer.GetRendererFlags() & ~uint32_t(kRendererCastShadowsMask);
        renderer.SetRendererFlags(casts ? flags | 0x40u : flags);
        renderer.serial = int32_t(m_Renderers.size());
        renderer.handle = GetRendererScene().AddRenderer(&renderer);
        return renderer;
    }

    ShadowQuality m_Quality;
    GraphicsCaps m_SavedCaps;
    bool m_SavedTier = false;
    int32_t m_SavedPath = 1;
    GraphicsSettings* m_MadeSettings = nullptr;
    TestLights m_Lights;
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
};

TEST_F(ShadowCameraTest, CullAndPrepare)
{
    Camera& camera = MakeCamera("camera");
    const TestRenderer& caster = Add(AABB(Vector3f(0.0f, 1.0f, 10.0f), Vector3f(1.0f, 1.0f, 1.0f)));
    Add(AABB(Vector3f(3.0f, 1.0f, 10.0f), Vector3f(1.0f, 1.0f, 1.0f)), false);
    // The lights are added in the order the results are indexed by below: 0 is the sun, 1 the
    // shadowed point light and 2 the one without shadows.
    LightData& sun = m_Lights.AddDirectional(Normalize(Vector3f(0.2f, -1.0f, 0.3f)));
    sun.shadowType = 1;
    LightData& point = m_Lights.AddPoint(Vector3f(0.0f, 4.0f, 10.0f), 8.0f);
    point.shadowType = 1;
    m_Lights.AddPoint(Vector3f(0.0f, 4.0f, 12.0f), 8.0f);

    CullResults results;
    camera.Cull(results, 0);
    ASSERT_EQ(results.shadowedLights.size(), 2u) << "the sun and the shadowed point light";
    for (const ShadowedLightRecord& record : results.shadowedLights)
    {
        // A caster may be filed under the dynamic or the static nodes, so the sizes are added
        // together. An index means something only in the node list of the same kind, which is why
        // the list is picked by the same test.
        const IndexList& casters = record.casters[kDynamicNodeList];
        const IndexList& fixed = record.casters[kStaticNodeList];
        EXPECT_EQ(casters.size + fixed.size, 1) << "only the renderer that casts";
        const int32_t index = casters.size == 1 ? casters.indices[0] : fixed.indices[0];
        const CullingNodeListView& list = record.parameters.nodeLists[casters.size == 1 ? kDynamicNodeList : kStaticNodeList];
        EXPECT_EQ(list.nodes[index].renderer, &caster);
    }
    EXPECT_EQ(results.lights.lights[2].shadowMapSlot, -1) << "the unshadowed point light";

    // The box is flat, with y running from 0 to 0, yet not empty, so it counts as a valid receiver
    // area.
    const MinMaxAABB receivers(Vector3f(-5.0f, 0.0f, 5.0f), Vector3f(5.0f, 0.0f, 15.0f));
    struct Row
    {
        const char* name;
        int32_t cascades;
        int32_t height;
    };
    ASSERT_NE(GetGraphicsSettings(), nullptr) << "the tier's cascade setting";
    // The grid itself comes with the casters' passes (the job tests).
    const Row rows[] = {{"one cascade", 1, 1}, {"two cascades halve the height", 2, 2}, {"four: a square 2 x 2 atlas", 4, 1}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Quality.level.shadowCascades = row.cascades;
        // The same cull results are used for every row. The cascade count is read from the quality
        // level at this point and not while culling.
        ShadowMapJobHeader* header = PrepareShadowMaps(results, results.lights.lights[0], &receivers, &camera);
        ASSERT_NE(header, nullptr);
        // Preparing a map starts a job that fills in the header, so it is waited for before the
        // fields are read.
        SyncFence(header->jobFence);
        EXPECT_EQ(header->format, 3) << "native shadow maps";
        EXPECT_FALSE(header->isCube);
        EXPECT_EQ(header->cascadeCount, row.cascades);
        // Integer division tells the shapes apart: 1 for a square map and 2 for the two-cascade
        // atlas, which is twice as wide as it is high.
        EXPECT_EQ(header->width / header->height, row.height);
        EXPECT_EQ(header->nodes.size(), 1u);
        header->Release();
    }

    const CulledLight& pointLight = results.lights.lights[1];
    ShadowMapJobHeader* cube = PrepareShadowMaps(results, pointLight, &receivers, &camera);
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(cube->isCube);
    EXPECT_EQ(cube->format, 14);
    cube->Release();

    // With neither native nor cube shadow maps the two lights part ways: the point light gets no
    // map, while the sun still gets one in the depth format. The override is passed by address, so
    // it has to stay in place through both calls.
    ShadowCapsOverride caps;
    caps.nativeShadowMaps = false;
    caps.cubeShadows = false;
    SetShadowCapsOverrideForTests(&caps);
    {
        LogCapture capture;
        EXPECT_EQ(PrepareShadowMaps(results, pointLight, &receivers, &camera), nullptr) << "no cube shadows on this device";
        EXPECT_TRUE(capture.Messages().empty()) << "refused without a message";
    }
    ShadowMapJobHeader* fallback = PrepareShadowMaps(results, results.lights.lights[0], &receivers, &camera);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->format, 1) << "the depth format without native shadow maps";
    fallback->Release();
}

namespace
{
class ShadowMapRenderingTest : public ::testing::Test
{
protected:
    // The caps are saved before the device is installed and restored after it is removed, so
    // changes made to them in between do not outlast the test. If another device is already there
    // the body is skipped, but TearDown still runs.
    void SetUp() override
    {
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        m_SavedCaps = *GetGraphicsCaps();
        m_Scoped = std::make_unique<ScopedShadowDevice>();
        m_Device = m_Scoped->device;
        if (m_Device == nullptr)
            GTEST_SKIP() << "another device is installed";
        GetGraphicsCaps()->supportsRenderTextureFormat[3] = true;
    }
    void TearDown() override
    {
        m_Scoped.reset();
        *GetGraphicsCaps() = m_SavedCaps;
    }
    // Draws a sun's map of the scene's casters in the format and returns the
    // bias the last cascade drew with.
    Vector4f Draw(ShadowJobScene& scene, LightData& sun, int32_t cascades, int32_t format = 3)
    {
        scene.header->format = format;
        scene.header->tierCascades = true;
        scene.header->qualityShadows = 2;
        sun.shadowNormalBias = 0.5f;
        scene.Run(sun, cascades, 0, false);
        scene.header->bias = 0.1f;
        scene.header->normalBias = 0.5f;
        scene.header->shadowType = sun.shadowType;
        ShaderPassContext context;
        RenderTexture* map = RenderShadowMaps(scene.header, context);
        EXPECT_NE(map, nullptr);
        if (map != nullptr)
        {
            EXPECT_EQ(map->GetName(), std::string("Shadowmap"));
            m_MapFormat = map->GetColorFormat();
            m_MapFilter = map->GetSettings().m_FilterMode;
            if (format == 3)
            {
                EXPECT_EQ(m_MapFilter, 1) << "a native map compared through filtering";
            }
            // The loop sets the camera's target again before it draws.
            RenderTexture::SetActive(nullptr);
            // The map is a temporary one that the caller now owns, so it goes back to the pool
            // here. The filter and format saved above remain readable afterwards.
            GetRenderTexturePool()->ReleaseTempBuffer(map);
        }
        const GfxDevice::BuiltinVector& bias = GetGfxDevice().GetBuiltinVector(FindBuiltinVectorIndex("korva_LightShadowBias"));
        return Vector4f(bias.x, bias.y, bias.z, bias.w);
    }

    std::unique_ptr<ScopedShadowDevice> m_Scoped;
    ShadowRecordingDevice* m_Device = nullptr;
    GraphicsCaps m_SavedCaps;
    int32_t m_MapFormat = -1;
    int32_t m_MapFilter = -1;
};

// Soft shadows and cascades for the tier filter a native map, which compares
// through filtering; the depth-format fallback is sampled as depth and stays
// point filtered.
TEST_F(ShadowMapRenderingTest, NativeMapsFilterAndTheDepthFallbackDoesNot)
{
    TestLights lights;
    LightData& sun = lights.AddDirectional(Normalize(Vector3f(0.3f, -1.0f, 0.5f)));
    sun.shadowType = 2;
    GetGraphicsCaps()->shaderCaps = 30;
    GetGraphicsCaps()->supportsRenderTextureFormat[1] = true;
    // Pairs of a format and the filter mode expected for it: format 3 gives 1 and format 1 gives
    // 0. Both formats are marked as supported, so neither can be turned down.
    const int32_t rows[][2] = {{3, 1}, {1, 0}};
    for (const auto& [format, filter] : rows)
    {
        SCOPED_TRACE(format);
        ShadowJobScene scene;
        Draw(scene, sun, 2, format);
        EXPECT_EQ(m_MapFormat, format);
        EXPECT_EQ(m_MapFilter, filter);
    }
}

TEST_F(ShadowMapRenderingTest, CascadeViewportsScissorAndBias)
{
    TestLights lights;
    LightData& sun = lights.AddDirectional(Normalize(Vector3f(0.3f, -1.0f, 0.5f)));
    sun.shadowType = 2;
    GetGraphicsCaps()->shaderCaps = 30;
    {
        ShadowJobScene scene;
        const Vector4f bias = Draw(scene, sun, 1);
        EXPECT_EQ(m_Device->asyncCounts, std::vector<int32_t>{1}) << "one worker: one callback for the light";
        ASSERT_EQ(m_Device->scissors.size(), 1u);
        const RectInt& scissor = m_Device->scissors[0];
        EXPECT_EQ(scissor.x, 1) << "one cascade never writes its one-pixel border";
        EXPECT_EQ(scissor.y, 1);
        // A one-pixel border on both sides leaves 1024 - 2 = 1022 pixels. The border stays at its
        // cleared value, so lookups clamped to the edge of the map find no caster.
        EXPECT_EQ(scissor.width, 1022);
        EXPECT_EQ(scissor.height, 1022);
        const ShadowCascadeRecord& cascade = scene.header->cascades[0];
        const float texel = std::max(cascade.texelSizeX, cascade.texelSizeY);
        // The normal bias of 0.5 is measured in texels and multiplied by the larger texel side.
        // Soft filtering reads neighbouring texels, so it is widened by a further 2.5.
        EXPECT_NEAR(bias.z, 0.5f * 2.5f * texel, 1e-6f) << "soft shadows scale the normal bias";
        EXPECT_NEAR(bias.x, -(0.1f * cascade.projection.Get(2, 2)), 1e-6f);
        EXPECT_EQ(bias.y, 1.0f);
    }
    // The device keeps recording over the whole test, so the first draw's scissor would make the
    // check for none fail.
    m_Device->scissors.clear();
    m_Device->viewports.clear();
    {
        ShadowJobScene scene;
        Draw(scene, sun, 4);
        EXPECT_TRUE(m_Device->scissors.empty()) << "an atlas draws into whole cells";
        // Between making the map active and going back to the screen, one
        // viewport per cell.
        std::vector<RectInt> cells;
        for (const RectInt& v : m_Device->viewports)
        {
            // Cells are 1024 / 2 = 512 wide, so the width separates them from viewports set for
            // the whole map.
            if (v.width == 512)
                cells.push_back(v);
        }
        ASSERT_EQ(cells.size(), 4u);
        // Columns advance first: cascade 1 starts at x = 512 and cascade 2 at y = 512.
        const int32_t expected[4][2] = {{0, 0}, {512, 0}, {0, 512}, {512, 512}};
        for (int32_t c = 0; c < 4; ++c)
        {
            EXPECT_EQ(cells[c].x, expected[c][0]) << c;
            EXPECT_EQ(cells[c].y, expected[c][1]) << c;
            EXPECT_EQ(cells[c].width, 512) << c;
            EXPECT_EQ(cells[c].height, 512) << c;
        }
    }
    // From here on the caps describe OpenGL ES 2.0, where soft filtering is not used, so the same
    // soft light loses the factor of 2.5. The fixture's teardown puts the level back.
    GetGraphicsCaps()->gles.apiLevel = 2;
    {
        ShadowJobScene scene;
        const Vector4f bias = Draw(scene, sun, 1);
        const ShadowCascadeRecord& cascade = scene.header->cascades[0];
        EXPECT_NEAR(bias.z, 0.5f * std::max(cascade.texelSizeX, cascade.texelSizeY), 1e-6f)
            << "soft on OpenGL ES 2.0 keeps the plain normal bias";
    }
}
} // namespace

namespace
{
class ShadowScreenSpaceCameraTest : public CameraSceneTest
{
};

TEST_F(ShadowScreenSpaceCameraTest, WithoutTheBuiltinShaderLogsOnce)
{
    ScopedShadowDevice scoped;
    ASSERT_EQ(GetScreenSpaceShadowMaterial(), nullptr) << "no screen-space shadow shader is set in these tests";
    Camera& camera = MakeCamera("camera");
    TestLights lights;
    LightData& sun = lights.AddDirectional(Vector3f(0.0f, -1.0f, 0.0f));
    sun.shadowType = 1;
    // Messages logged once are remembered across tests. Without forgetting them, one logged
    // earlier would be suppressed here and the count would be 0.
    ForgetMessagesLoggedOnce();
    LogCapture capture;
    RenderTexturePool& pool = *GetRenderTexturePool();
    // Taken as a baseline before any map is requested, so buffers held elsewhere do not matter.
    const int32_t taken = pool.GetTakenCount();
    for (int32_t frame = 0; frame < 3; ++frame)
    {
        // The map is handed over to the collector, which must return it to the pool even when it
        // produces no mask. Nothing here releases it, so a leak would show as a growing count.
        RenderTexture* map = pool.GetTempBuffer(64, 64, 1, 1, 0, 1, 0, 1);
        ASSERT_NE(map, nullptr);
        ShaderPassContext context;
        EXPECT_EQ(CollectScreenSpaceShadows(camera, sun, map, 1, 1, context), nullptr);
        EXPECT_EQ(pool.GetTakenCount(), taken) << "the map went back to the pool";
    }
    EXPECT_EQ(capture.Count("Screenspace cascaded shadow map support is disabled in graphics settings"), 1) << "once however many frames";
}

// On OpenGL ES the collector's full-screen pass covers every pixel, so the
// mask's clear shows only in the device's calls: colour alone, to
// (1, 0, 1, 0), after the mask is made the target and before the pass draws.
TEST_F(ShadowScreenSpaceCameraTest, TheMaskIsClearedBeforeTheCollectorDraws)
{
    ScopedShadowDevice scoped;
    ASSERT_NE(scoped.device, nullptr);
    std::vector<Object*> owned;
    Shader* collector = MakeStoredTestShader("Test/Collector", {StoredSubShader({"Always"})}, owned);
    GraphicsSettings* made = nullptr;
    if (GetGraphicsSettings() == nullptr)
    {
        made = static_cast<GraphicsSettings*>(
            CreateObjectFromClassRecord(&GraphicsSettings::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, made);
    }
    BuiltinShaderSettings& setting = GetGraphicsSettings()->GetBuiltinShaderSettings(GraphicsSettings::kScreenSpaceShadows);
    const InstanceID savedShader = setting.m_Shader.instanceID;
    // Points the built-in setting at a stored test shader, so a collector material can be made.
    // The old id is kept because the settings object may have existed before this test.
    setting.m_Shader.instanceID = collector->GetInstanceID();
    ShadowQuality quality;
    quality.level.shadows = 1;
    quality.level.shadowDistance = 40.0f;
    SetQualityServices(&quality);

    Camera& camera = MakeCamera("camera");
    TestLights lights;
    LightData& sun = lights.AddDirectional(Vector3f(0.0f, -1.0f, 0.0f));
    sun.shadowType = 1;
    RenderTexturePool& pool = *GetRenderTexturePool();
    RenderTexture* map = pool.GetTempBuffer(64, 64, 1, 1, 0, 1, 0, 1);
    ASSERT_NE(map, nullptr);
    // The log is emptied after the map has been taken from the pool and stopped right after the
    // call, so it holds the collector's calls and no others.
    scoped.device->ClearCommandLog();
    scoped.device->SetCommandLogEnabled(true);
    ShaderPassContext context;
    RenderTexture* mask = CollectScreenSpaceShadows(camera, sun, map, 1, 0, context);
    scoped.device->SetCommandLogEnabled(false);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetName(), std::string("Screenspace ShadowMap"));

    const std::vector<GfxCommandLogRecord>& log = scoped.device->GetCommandLog();
    // Gives the index of the first matching call, or the log's size if there is none. That is why
    // clear and draw are compared with the size first; a missing target would fail the later check
    // that it comes before the clear.
    auto first = [&](GfxDeviceCall call)
    { return std::find_if(log.begin(), log.end(), [call](const GfxCommandLogRecord& r) { return r.call == call; }) - log.begin(); };
    const ptrdiff_t target = first(GfxDeviceCall::SetRenderTargetsImpl);
    const ptrdiff_t clear = first(GfxDeviceCall::Clear);
    const ptrdiff_t draw = first(GfxDeviceCall::ImmediateBegin);
    ASSERT_LT(clear, ptrdiff_t(log.size())) << "the mask is cleared";
    ASSERT_LT(draw, ptrdiff_t(log.size())) << "the collector draws";
    EXPECT_LT(target, clear) << "on the mask";
    EXPECT_LT(clear, draw) << "before the pass";
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const GfxCommandLogRecord& r) { return r.call == GfxDeviceCall::Clear; }), 1);
    uint32_t flags = 0;
    ColorRGBAf color(0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_GE(log[clear].arguments.size(), sizeof(flags) + sizeof(color));
    // The arguments are raw bytes, the flags followed by the colour, so they are copied out with
    // memcpy, which has no alignment needs.
    std::memcpy(&flags, log[clear].arguments.data(), sizeof(flags));
    std::memcpy(&color, log[clear].arguments.data() + sizeof(flags), sizeof(color));
    EXPECT_EQ(flags, uint32_t(kGfxClearColor)) << "colour only: the mask has no depth";
    EXPECT_EQ(color.r, 1.0f);
    EXPECT_EQ(color.g, 0.0f);
    EXPECT_EQ(color.b, 1.0f);
    EXPECT_EQ(color.a, 0.0f);

    RenderTexture::SetActive(nullptr);
    // The mask is still the active target when the collector returns, so the target is reset
    // before the mask goes back to the pool.
    pool.ReleaseTempBuffer(mask);
    SetQualityServices(nullptr);
    // setting refers into the graphics settings, so the shader id is restored before the settings
    // object may be destroyed below.
    setting.m_Shader.instanceID = savedShader;
    if (made != nullptr)
    {
        SetGameManagerInTable(GraphicsSettings::kManagerTableIndex, nullptr);
        DestroySingleObject(made);
    }
    // Destroyed in reverse order of creation, so that an object goes before those it may have been
    // built from.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        DestroySingleObject(*it);
}
} // namespace

TEST_F(ShadowCameraTest, ForwardShadowsReuseTheCacheAndSampleDirectlyWithoutCascades)
{
    ScopedShadowDevice scoped;
    ASSERT_NE(scoped.device, nullptr);
    GetGraphicsCaps()->supportsRenderTextureFormat[3] = true;
    Camera& camera = MakeCamera("camera");
    Add(AABB(Vector3f(0.0f, 1.0f, 10.0f), Vector3f(1.0f, 1.0f, 1.0f)));
    LightData& sun = m_Lights.AddDirectional(Normalize(Vector3f(0.2f, -1.0f, 0.3f)));
    sun.shadowType = 1;
    CullResults results;
    camera.Cull(results, 0);
    ASSERT_EQ(results.shadowedLights.size(), 1u);
    const CulledLight& light = results.lights.lights[0];
    CameraShadowMapCache* cache = CameraShadowMapCache::Create();
    ShaderPassContext context;
    // The fixture switched cascades on, so the test switches them off again before shadows are
    // prepared. The fixture's teardown restores the original value.
    GetGraphicsSettings()->GetTierSettings(GetGraphicsCaps()->activeTier).useCascadedShadowMaps = false;

    // Without cascades for the tier the map is sampled directly: no mask.
    ForwardShadowState first;
    first.mainRecord.receiverMin = Vector3f(-5.0f, 0.0f, 5.0f);
    first.mainRecord.receiverMax = Vector3f(5.0f, 0.0f, 15.0f);
    ASSERT_EQ(PrepareShadows(first, &light, results, cache, &camera), &light);
    ASSERT_NE(first.mainRecord.jobHeader, nullptr);
    RenderForwardShadowMaps(first, camera, cache, context, 0);
    ASSERT_NE(first.mainRecord.binding.texture, nullptr);
    EXPECT_EQ(first.mainRecord.binding.texture->GetName(), std::string("Shadowmap")) << "the map itself, not a mask";
    EXPECT_EQ(context.keywords.words[0] & 0x7E0u, 0u) << "the shadow keywords are left to the passes";
    EXPECT_EQ(scoped.device->asyncCounts.size(), 1u);
    EXPECT_EQ(first.flags & ForwardShadowState::kRecordsInUse, ForwardShadowState::kRecordsInUse);
    // Drops the job header but not the map, which the cache still holds. That is why the second
    // state can be given the same texture further down.
    ReleaseShadowJobHeaders(first);
    EXPECT_EQ(first.mainRecord.jobHeader, nullptr);

    // A later loop of the same render takes the light's map from the cache.
    ForwardShadowState second;
    // Same light, results and cache, but a new state: the lookup finds the finished map and skips
    // creating a job. The count of device callbacks stays at 1, which shows that nothing was drawn
    // for it.
    ASSERT_EQ(PrepareShadows(second, &light, results, cache, &camera), &light);
    EXPECT_EQ(second.mainRecord.jobHeader, nullptr) << "no second job";
    ASSERT_NE(second.mainRecord.cached, nullptr);
    RenderForwardShadowMaps(second, camera, cache, context, 0);
    EXPECT_EQ(scoped.device->asyncCounts.size(), 1u) << "no shadow map drawn again";
    EXPECT_EQ(second.mainRecord.binding.texture, first.mainRecord.binding.texture);

    ApplyLightShadows(second, light, second.mainRecord, true, camera, context);
    EXPECT_NE(context.keywords.words[0] & (uint64_t(1) << 6), 0u) << "SHADOWS_SCREEN with the screen-space flag";
    EXPECT_EQ(context.keywords.words[0] & (uint64_t(1) << 8), 0u) << "a hard light never sets SHADOWS_SOFT";

    // The maps belong to the cache, so they are released before it is destroyed, and while the
    // scoped device still exists.
    CameraShadowMapCache::ReleaseAll(*cache);
    CameraShadowMapCache::Destroy(cache);
}

TEST_F(ShadowCameraTest, FadeParametersStayFinite)
{
    Camera& camera = MakeCamera("camera");
    camera.SetFar(100.0f);
    m_Quality.level.shadowDistance = 40.0f;
    struct Row
    {
        const char* name;
        int32_t projection;
        float expectedRadius;
    };
    // With the stable fit the sphere's radius is (1 - k) x 40 for k = 0.4 x
    // (1 - 60 / 180); without it the radius stays the shadow distance.
    const Row rows[] = {{"stable fit", 1, (1.0f - 0.4f * (2.0f / 3.0f)) * 40.0f}, {"close fit", 0, 40.0f}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Quality.level.shadowProjection = row.projection;
        float distance = 0.0f;
        float radius = 0.0f;
        // distance and radius are filled in by the call and then feed the fade calculation, so the
        // two functions are tested as a pair.
        const Vector4f sphere = GetShadowCullingSphere(camera, distance, radius);
        EXPECT_EQ(sphere.w, float(row.projection)) << "the use flag";
        EXPECT_EQ(distance, 40.0f);
        EXPECT_NEAR(radius, row.expectedRadius, 1e-4f);
        const Vector4f fade = CalculateShadowFadeParameters(camera, 0.75f, distance, radius);
        EXPECT_FLOAT_EQ(fade.x, 0.25f);
        EXPECT_FLOAT_EQ(fade.y, 100.0f / 40.0f);
        // Shadows fade out over the last 8 units before the radius.
        EXPECT_NEAR(fade.z, 1.0f / 8.0f, 1e-5f);
        // The fade is z x distance + w. For the stable fit the radius is 29.33 and w is -21.33 / 8
        // = -2.667, so the fade is 0 at 21.33 and 1 at 29.33. For the close fit w is -32 / 8 = -4,
        // and the fade runs from 32 to 40.
        EXPECT_NEAR(fade.w, -(radius - 8.0f) / 8.0f, 1e-4f);
        EXPECT_TRUE(std::isfinite(fade.z) && std::isfinite(fade.w));
    }
    // With a radius of 0 there is no band to divide by. A slope of 0 and an offset of 1 make the
    // fade 1 at every distance, so shadows are fully faded out and no NaN arises.
    const Vector4f none = CalculateShadowFadeParameters(camera, 1.0f, 40.0f, 0.0f);
    EXPECT_EQ(none.y, std::numeric_limits<float>::infinity());
    EXPECT_EQ(none.z, 0.0f);
    EXPECT_EQ(none.w, 1.0f);
}
