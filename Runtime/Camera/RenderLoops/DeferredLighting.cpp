#include "Runtime/Camera/RenderLoops/DeferredLighting.h"

#include "Runtime/Camera/Lights/CulledLights.h"
#include "Runtime/Camera/RenderLoops/DeferredShading.h"

namespace
{
// Descriptor codes of the device states.
constexpr int32_t kCullFront = 1;
constexpr int32_t kCullBack = 2;
constexpr uint8_t kCompareEqual = 3;
constexpr uint8_t kCompareLessEqual = 4;
constexpr uint8_t kCompareGreater = 5;
constexpr uint8_t kStencilKeep = 0;
constexpr uint8_t kStencilZero = 1;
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
