#include "Runtime/Camera/RenderLoops/DeferredLighting.h"

#include "Runtime/Camera/Lights/CulledLights.h"
#include "Runtime/Camera/RenderLoops/DeferredShading.h"
#include "Runtime/Camera/Shadows/CameraShadowMapCache.h"
#include "Runtime/Camera/Shadows/ShadowSetup.h"
#include "Runtime/Services/Quality.h"

namespace
{
using namespace DeferredStateCodes;
constexpr float kFinerSphereScreenHeight = 0.25f;
// Bake states of culled lights.
constexpr int32_t kBakeStateMixed = 1;

bool IsLocalLight(const CulledLight& light)
{
    return light.type == kLightSpot || light.type == kLightPoint;
}
} // namespace

const char* const kLightVolumeMeshNames[3] = {"pyramid.fbx", "icosphere.fbx", "icosahedron.fbx"};

DeferredLightPassStates ChooseDeferredLightPassStates(const CulledLight& light, uint32_t excludedLayerBits)
{
    DeferredLightPassStates states;
    const bool mixed = light.bakeState == kBakeStateMixed;
    states.asQuad = light.type == kLightDirectional || (light.touchesNearPlane != 0 && light.touchesFarPlane != 0);
    states.marksVolume = light.touchesNearPlane == 0 && light.touchesFarPlane == 0 && !mixed && IsLocalLight(light);
    // Inside the volume seen from its back: the near plane cuts its front.
    const bool nearOnly = IsLocalLight(light) && light.touchesNearPlane != 0 && light.touchesFarPlane == 0;
    states.raster.cullMode = nearOnly ? kCullFront : kCullBack;
    states.depth.write = 0;
    states.depth.compare = nearOnly ? kCompareGreater : kCompareLessEqual;
    uint32_t reference = kStencilNonBackground | (mixed ? kStencilNotBaked : 0u);
    uint32_t readMask = reference | excludedLayerBits;
    GfxStencilState& stencil = states.stencil;
    stencil.enable = 1;
    stencil.writeMask = 0xFF;
    stencil.frontCompare = stencil.backCompare = kCompareEqual;
    uint8_t operation = kStencilKeep;
    if (states.marksVolume)
    {
        // The light clears the marks it reads.
        stencil.writeMask = kStencilVolumeScratch;
        operation = kStencilZero;
        readMask |= kStencilVolumeScratch;
        reference |= kStencilVolumeScratch;
    }
    stencil.frontPass = stencil.frontFail = stencil.frontDepthFail = operation;
    stencil.backPass = stencil.backFail = stencil.backDepthFail = operation;
    stencil.readMask = uint8_t(readMask);
    states.stencilReference = int32_t(reference);
    return states;
}

LightVolumeMesh ChooseLightVolumeMesh(const CulledLight& light, bool asQuad)
{
    if (asQuad || light.type == kLightDirectional)
        return kLightVolumeQuad;
    if (light.type == kLightSpot)
        return kLightVolumePyramid;
    return light.screenRects[0].height > kFinerSphereScreenHeight ? kLightVolumeIcosphere : kLightVolumeIcosahedron;
}

namespace
{
DeferredLightRecord MakeLightRecord(const CulledLight& light, CullResults& results, CameraShadowMapCache* cache,
                                    const MinMaxAABB* receiverBounds, Camera* camera, bool qualityShadows)
{
    DeferredLightRecord record;
    record.light = &light;
    record.cached = cache != nullptr && light.light != nullptr ? CameraShadowMapCache::Find(*cache, light.light->lightKey) : nullptr;
    if (record.cached == nullptr && light.shadowMapSlot != -1 && qualityShadows)
        record.jobHeader = PrepareShadowMaps(results, light, receiverBounds, camera);
    return record;
}
} // namespace

void BuildDeferredLightRecords(DeferredLightRecords& out, const CulledLightSet& activeLights, CullResults& results,
                               CameraShadowMapCache* shadowCache, const MinMaxAABB* receiverBounds, Camera* camera)
{
    out.lights.clear();
    out.mainLight = DeferredLightRecord();
    const bool qualityShadows = GetQualityServices().GetCurrentQualityLevel().shadows != 0;
    const size_t drawn = size_t(activeLights.directionalCount + activeLights.visibleSpotCount + activeLights.visiblePointCount);
    for (size_t i = 0; i < drawn && i < activeLights.lights.size(); ++i)
    {
        const CulledLight& light = activeLights.lights[i];
        if (i == 0 && activeLights.hasMainLight != 0)
        {
            out.mainLight = MakeLightRecord(light, results, shadowCache, receiverBounds, camera, qualityShadows);
            continue;
        }
        if (light.onScreen != 0)
            out.lights.push_back(MakeLightRecord(light, results, shadowCache, receiverBounds, camera, qualityShadows));
    }
}

void ReleaseDeferredLightRecords(DeferredLightRecords& records)
{
    for (DeferredLightRecord& record : records.lights)
    {
        if (record.jobHeader != nullptr)
            record.jobHeader->Release();
    }
    if (records.mainLight.jobHeader != nullptr)
        records.mainLight.jobHeader->Release();
    records.lights.clear();
    records.mainLight = DeferredLightRecord();
}
