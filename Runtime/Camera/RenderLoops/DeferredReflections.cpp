#include "Runtime/Camera/RenderLoops/DeferredReflections.h"

#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/DeferredShading.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
using namespace DeferredStateCodes;
constexpr float kMinimumBlendValue = 0.001f;

GfxBlendState ColorWritesOfTargetZero(uint8_t mask)
{
    GfxBlendState blend{};
    for (GfxBlendTarget& target : blend.targets)
        target = GfxBlendTarget{kColorMaskAll, kBlendOne, kBlendZero, kBlendOne, kBlendZero, 0, 0, 0};
    blend.targets[0].writeMask = mask;
    return blend;
}
} // namespace

void DrawNearPlaneQuad(GfxDevice& device, Camera& camera, const uint32_t* pass, const Rectf& rect, float distance)
{
    const float corners[4][2] = {
        {rect.x, rect.y}, {rect.x, rect.y + rect.height}, {rect.x + rect.width, rect.y + rect.height}, {rect.x + rect.width, rect.y}};
    device.ImmediateBegin(kPrimitiveQuads, pass);
    for (const auto& corner : corners)
    {
        const Vector3f ray = camera.ViewportToCameraPoint(Vector3f(corner[0], corner[1], distance));
        device.ImmediateNormal(ray.x, ray.y, ray.z);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

StencilVolumeStates MakeStencilVolumeStates(uint32_t excludedBits, uint32_t baseBits)
{
    StencilVolumeStates states;
    states.blend = ColorWritesOfTargetZero(0);
    states.raster.cullMode = kCullOff;
    states.depth.write = 0;
    states.depth.compare = kCompareLessEqual;
    GfxStencilState& stencil = states.stencil;
    stencil.enable = 1;
    stencil.readMask = 0xFF;
    stencil.writeMask = kStencilVolumeScratch;
    stencil.frontCompare = stencil.backCompare = excludedBits != 0 ? kCompareNotEqual : kCompareAlways;
    stencil.frontPass = stencil.backPass = kStencilKeep;
    stencil.frontFail = stencil.backFail = kStencilKeep;
    stencil.frontDepthFail = stencil.backDepthFail = kStencilInvert;
    states.reference = int32_t(excludedBits | baseBits);
    return states;
}

const uint32_t* BeginStencilVolume(GfxDevice& device, ShaderPassContext& context, uint32_t excludedBits, uint32_t baseBits)
{
    Material* material = GetStencilWriteMaterial();
    const Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    const Quenlar::ParsedShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    const uint32_t* pass = parsed != nullptr ? material->SetPass(0, context, parsed->m_ActiveSubShader) : nullptr;
    const StencilVolumeStates states = MakeStencilVolumeStates(excludedBits, baseBits);
    device.SetBlendState(device.CreateBlendState(states.blend));
    device.SetRasterState(device.CreateRasterState(states.raster));
    device.SetDepthState(device.CreateDepthState(states.depth));
    device.SetStencilState(device.CreateStencilState(states.stencil), states.reference);
    return pass;
}

void EndStencilVolume(GfxDevice& device)
{
    device.SetBlendState(device.CreateBlendState(ColorWritesOfTargetZero(kColorMaskAll)));
}

bool DeferredReflectionProbeLess(const DeferredReflectionProbe& a, const DeferredReflectionProbe& b)
{
    if (a.importance != b.importance)
        return a.importance < b.importance;
    return SqrMagnitude(a.extents) > SqrMagnitude(b.extents);
}

float DeferredReflectionBlendValue(float blendDistance)
{
    return std::fmax(blendDistance, kMinimumBlendValue);
}

DeferredReflectionDraw ChooseDeferredReflectionDraw(const DeferredReflectionProbe& probe, const Vector3f& cameraPosition,
                                                    const Vector3f& viewDirection, float nearPlane, float farPlane)
{
    const Vector3f grown = probe.extents + Vector3f(probe.blendDistance, probe.blendDistance, probe.blendDistance);
    const float radius = Magnitude(grown);
    const float depth = Dot(probe.center - cameraPosition, viewDirection);
    const bool crossesFar = farPlane * 0.999f <= depth + radius;
    const bool crossesNear = nearPlane * 1.001f >= depth - radius;
    DeferredReflectionDraw draw;
    draw.asQuad = crossesFar && crossesNear;
    draw.marksVolume = !crossesFar && !crossesNear;
    draw.insideVolume = crossesNear && !crossesFar;
    draw.stencilReference = int32_t(kStencilNonBackground);
    draw.readMask = uint8_t(kStencilNonBackground);
    draw.writeMask = 0xFF;
    draw.operation = kStencilKeep;
    if (draw.marksVolume)
    {
        draw.stencilReference |= int32_t(kStencilVolumeScratch);
        draw.readMask |= uint8_t(kStencilVolumeScratch);
        draw.writeMask = uint8_t(kStencilVolumeScratch);
        draw.operation = kStencilZero;
    }
    return draw;
}
