// The deferred paths' decisions that need no device: the layers' stencil
// bits and the light pass's states and volumes.
#include <gtest/gtest.h>

#include "Runtime/Camera/Lights/CulledLights.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include "Runtime/Camera/RenderLoops/DeferredShading.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Shadows/CameraShadowMapCache.h"

namespace
{
CulledLight MakeLight(int32_t type, uint32_t cullingMask = ~0u)
{
    CulledLight light;
    light.type = type;
    light.cullingMask = cullingMask;
    return light;
}

// Five lights each excluding a different layer: only four stencil bits
// exist, so the first four layers from layer 0 up get bits 3 to 0 and the
// fifth none: every light lights it, the one excluding it too.
TEST(DeferredLayerStencil, FiveExcludedLayersGiveBitsToTheFirstFourOnly)
{
    CulledLightSet lights;
    const int32_t excluded[5] = {12, 3, 9, 5, 8};
    for (const int32_t layer : excluded)
        lights.lights.push_back(MakeLight(kLightPoint, ~(1u << layer)));
    // A light of no layer takes no part in the mask.
    lights.lights.push_back(MakeLight(kLightPoint, 0));
    const int32_t mask = ExcludedLayerMask(lights);
    EXPECT_EQ(uint32_t(mask), (1u << 3) | (1u << 5) | (1u << 8) | (1u << 9) | (1u << 12));
    LayerStencilTable table;
    BuildLayerStencilTable(table, mask);
    EXPECT_EQ(table.excludedCount, 5);
    for (int32_t layer = 0; layer < 32; ++layer)
    {
        const int32_t expected = layer == 3 ? 3 : layer == 5 ? 2 : layer == 8 ? 1 : layer == 9 ? 0 : -1;
        EXPECT_EQ(table.bits[layer], expected) << layer;
    }
    EXPECT_EQ(ExcludedLayerStencilBits(table, ~(1u << 3)), 1u << 3);
    EXPECT_EQ(ExcludedLayerStencilBits(table, ~(1u << 9)), 1u << 0);
    EXPECT_EQ(ExcludedLayerStencilBits(table, ~(1u << 12)), 0u) << "the fifth layer has no bit to exclude";
    EXPECT_EQ(ExcludedLayerStencilBits(table, ~0u), 0u);
    lights.lights.clear();
    EXPECT_EQ(ExcludedLayerMask(lights), 0) << "no lights";
}

// The light pass per light: a spot or point light between the planes marks
// its volume first and reads and clears the marks; one touching only the
// near plane is drawn through its back faces with depth test greater,
// unmarked; a mixed light never marks and lights only pixels of unbaked
// objects (0x40); directional lights and lights crossing both planes are
// quads.
TEST(DeferredLightPass, StatesAndVolumesFollowTheLightsPlanesAndBakeState)
{
    struct Row
    {
        const char* name;
        int32_t type;
        uint8_t touchesNear, touchesFar;
        int32_t bakeState;
        float screenHeight;
        bool asQuad, marks;
        int32_t cull;
        uint8_t depthCompare;
        int32_t reference;
        uint8_t readMask, writeMask, passOperation;
        LightVolumeMesh mesh;
    };
    const uint32_t excluded = 0x4;
    const Row rows[] = {
        {"a point light between the planes", kLightPoint, 0, 0, 0, 0.3f, false, true, 2, 4, 0x90, 0x94, 0x10, 1, kLightVolumeIcosphere},
        {"a small point light", kLightPoint, 0, 0, 0, 0.25f, false, true, 2, 4, 0x90, 0x94, 0x10, 1, kLightVolumeIcosahedron},
        {"a point light touching only the near plane", kLightPoint, 1, 0, 0, 0.5f, false, false, 1, 5, 0x80, 0x84, 0xFF, 0,
         kLightVolumeIcosphere},
        {"a spot light touching only the near plane", kLightSpot, 1, 0, 0, 0.5f, false, false, 1, 5, 0x80, 0x84, 0xFF, 0,
         kLightVolumePyramid},
        {"a mixed point light", kLightPoint, 0, 0, 1, 0.1f, false, false, 2, 4, 0xC0, 0xC4, 0xFF, 0, kLightVolumeIcosahedron},
        {"a point light crossing both planes", kLightPoint, 1, 1, 0, 1.0f, true, false, 2, 4, 0x80, 0x84, 0xFF, 0, kLightVolumeQuad},
        {"a directional light", kLightDirectional, 0, 0, 0, 1.0f, true, false, 2, 4, 0x80, 0x84, 0xFF, 0, kLightVolumeQuad},
        {"a mixed directional light", kLightDirectional, 0, 0, 1, 1.0f, true, false, 2, 4, 0xC0, 0xC4, 0xFF, 0, kLightVolumeQuad},
    };
    for (const Row& row : rows)
    {
        CulledLight light = MakeLight(row.type);
        light.touchesNearPlane = row.touchesNear;
        light.touchesFarPlane = row.touchesFar;
        light.bakeState = row.bakeState;
        light.screenRects[0] = Rectf{0.1f, 0.1f, 0.2f, row.screenHeight};
        const DeferredLightPassStates states = ChooseDeferredLightPassStates(light, excluded);
        EXPECT_EQ(states.asQuad, row.asQuad) << row.name;
        EXPECT_EQ(states.marksVolume, row.marks) << row.name;
        EXPECT_EQ(states.raster.cullMode, row.cull) << row.name;
        EXPECT_EQ(states.depth.write, 0) << row.name;
        EXPECT_EQ(states.depth.compare, row.depthCompare) << row.name;
        EXPECT_EQ(states.stencilReference, row.reference) << row.name;
        EXPECT_EQ(states.stencil.enable, 1) << row.name;
        EXPECT_EQ(states.stencil.readMask, row.readMask) << row.name;
        EXPECT_EQ(states.stencil.writeMask, row.writeMask) << row.name;
        EXPECT_EQ(states.stencil.frontCompare, 3) << row.name;
        EXPECT_EQ(states.stencil.backCompare, 3) << row.name;
        EXPECT_EQ(states.stencil.frontPass, row.passOperation) << row.name;
        EXPECT_EQ(states.stencil.backDepthFail, row.passOperation) << row.name;
        EXPECT_EQ(ChooseLightVolumeMesh(light, states.asQuad), row.mesh) << row.name;
    }
}
} // namespace

namespace
{
// The marking of a volume: colour of target 0 off and the others kept, no
// culling, depth tested less-or-equal without writes, the scratch bit
// inverted on depth failure; pixels of excluded layers are skipped by a
// not-equal test against them.
TEST(DeferredStencilVolume, MarksTheScratchBitOutsideExcludedLayers)
{
    const StencilVolumeStates plain = MakeStencilVolumeStates(0, 0x80);
    EXPECT_EQ(plain.blend.targets[0].writeMask, 0);
    EXPECT_EQ(plain.blend.targets[1].writeMask, 15);
    EXPECT_EQ(plain.raster.cullMode, 0);
    EXPECT_EQ(plain.depth.write, 0);
    EXPECT_EQ(plain.depth.compare, 4);
    EXPECT_EQ(plain.stencil.writeMask, 0x10);
    EXPECT_EQ(plain.stencil.readMask, 0xFF);
    EXPECT_EQ(plain.stencil.frontCompare, 8);
    EXPECT_EQ(plain.stencil.frontDepthFail, 5);
    EXPECT_EQ(plain.stencil.backDepthFail, 5);
    EXPECT_EQ(plain.stencil.frontPass, 0);
    EXPECT_EQ(plain.reference, 0x80);
    const StencilVolumeStates excluding = MakeStencilVolumeStates(0x5, 0xC0);
    EXPECT_EQ(excluding.stencil.frontCompare, 6);
    EXPECT_EQ(excluding.stencil.backCompare, 6);
    EXPECT_EQ(excluding.reference, 0xC5);
}

// Reflection probes: lower importance first, of equal importance the bigger
// box first; a blend distance of 0 still blends over 0.001. A camera inside
// a probe's box draws it through back faces; a box between the planes is
// marked first and drawn only where marked; a box over both planes is a
// quad.
TEST(DeferredReflections, ProbesOrderAndDrawByImportanceSizeAndPlanes)
{
    const DeferredReflectionProbe small{{0.0f, 0.0f, 10.0f}, {1.0f, 1.0f, 1.0f}, 0.0f, 1};
    const DeferredReflectionProbe big{{0.0f, 0.0f, 10.0f}, {2.0f, 2.0f, 2.0f}, 0.0f, 1};
    const DeferredReflectionProbe important{{0.0f, 0.0f, 10.0f}, {0.5f, 0.5f, 0.5f}, 0.0f, 2};
    EXPECT_TRUE(DeferredReflectionProbeLess(big, small));
    EXPECT_FALSE(DeferredReflectionProbeLess(small, big));
    EXPECT_TRUE(DeferredReflectionProbeLess(big, important));
    EXPECT_FLOAT_EQ(DeferredReflectionBlendValue(0.0f), 0.001f);
    EXPECT_FLOAT_EQ(DeferredReflectionBlendValue(0.5f), 0.5f);

    struct Row
    {
        const char* name;
        DeferredReflectionProbe probe;
        bool asQuad, marks, inside;
        int32_t reference;
        uint8_t readMask, writeMask, operation;
    };
    const Vector3f camera(0.0f, 0.0f, 0.0f);
    const Vector3f forward(0.0f, 0.0f, 1.0f);
    const Row rows[] = {
        {"a box between the planes", small, false, true, false, 0x90, 0x90, 0x10, 1},
        {"a camera inside the box", {{0.0f, 0.0f, 0.5f}, {2.0f, 2.0f, 2.0f}, 0.0f, 1}, false, false, true, 0x80, 0x80, 0xFF, 0},
        {"a box over both planes", {{0.0f, 0.0f, 50.0f}, {60.0f, 60.0f, 60.0f}, 0.0f, 1}, true, false, false, 0x80, 0x80, 0xFF, 0},
        {"a blend distance reaching the camera",
         {{0.0f, 0.0f, 3.0f}, {1.0f, 1.0f, 1.0f}, 2.0f, 1},
         false,
         false,
         true,
         0x80,
         0x80,
         0xFF,
         0},
    };
    for (const Row& row : rows)
    {
        const DeferredReflectionDraw draw = ChooseDeferredReflectionDraw(row.probe, camera, forward, 0.3f, 100.0f);
        EXPECT_EQ(draw.asQuad, row.asQuad) << row.name;
        EXPECT_EQ(draw.marksVolume, row.marks) << row.name;
        EXPECT_EQ(draw.insideVolume, row.inside) << row.name;
        EXPECT_EQ(draw.stencilReference, row.reference) << row.name;
        EXPECT_EQ(draw.readMask, row.readMask) << row.name;
        EXPECT_EQ(draw.writeMask, row.writeMask) << row.name;
        EXPECT_EQ(draw.operation, row.operation) << row.name;
    }
}
} // namespace

namespace
{
// The lights drawn: the on-screen directional, visible spot and visible
// point lights in the set's order, the main light apart (drawn last);
// off-screen lights and lights off the screen's rectangle are left out. A
// map the camera's cache holds is taken; without shadow slots no map is
// made.
TEST(DeferredLightRecords, OnScreenLightsInOrderWithTheMainLightApart)
{
    CulledLightSet set;
    const auto add = [&](int32_t type, uint8_t onScreen, int32_t key)
    {
        CulledLight light = MakeLight(type);
        light.light = new LightData();
        light.light->lightKey = key;
        light.onScreen = onScreen;
        set.lights.push_back(light);
    };
    add(kLightDirectional, 1, 1);
    add(kLightDirectional, 1, 2);
    add(kLightSpot, 1, 3);
    add(kLightSpot, 0, 4);
    add(kLightPoint, 1, 5);
    add(kLightSpot, 1, 6);
    set.hasMainLight = 1;
    set.directionalCount = 2;
    set.visibleSpotCount = 2;
    set.visiblePointCount = 1;
    set.offScreenSpotCount = 1;
    CameraShadowMapCache* cache = CameraShadowMapCache::Create();
    CameraShadowMapCache::Insert(*cache, CachedShadowMap(), 3);
    CullResults results;
    DeferredLightRecords records;
    BuildDeferredLightRecords(records, set, results, cache, nullptr, nullptr);
    ASSERT_EQ(records.lights.size(), 3u);
    EXPECT_EQ(records.lights[0].light->light->lightKey, 2);
    EXPECT_EQ(records.lights[1].light->light->lightKey, 3);
    EXPECT_EQ(records.lights[2].light->light->lightKey, 5);
    ASSERT_NE(records.mainLight.light, nullptr);
    EXPECT_EQ(records.mainLight.light->light->lightKey, 1);
    EXPECT_EQ(records.lights[1].cached, CameraShadowMapCache::Find(*cache, 3));
    for (const DeferredLightRecord& record : records.lights)
        EXPECT_EQ(record.jobHeader, nullptr);
    ReleaseDeferredLightRecords(records);
    EXPECT_TRUE(records.lights.empty());
    EXPECT_EQ(records.mainLight.light, nullptr);
    CameraShadowMapCache::Destroy(cache);
}
} // namespace
