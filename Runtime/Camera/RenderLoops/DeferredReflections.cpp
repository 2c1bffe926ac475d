/*
 * Renders the default reflection cube and the scene's probes into a texture of the camera's pixel
 * size, then blends that texture into the light buffer. The first step draws the probes in sorted
 * order, as full-screen quads or boxes, and marks the stencil beforehand for boxes clear of both
 * camera planes. The second step takes the texture and draws one quad with pass 1 of the same
 * material. Both steps share that material's blend factors and the default pass context, so each
 * sets its values there before it applies a pass.
 */
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Probes/ReflectionProbes.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredShading.h"
#include "Runtime/Camera/RenderLoops/DeviceMatrices.h"
#include "Runtime/Camera/RenderLoops/ObjectStateTrackers.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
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

// Source one and destination zero make written colours replace the old ones. The mask applies to
// target 0 alone; the other targets keep all their channels enabled even when 0 is passed.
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
    // The corners run around the rectangle, as a quad needs: for the full viewport (0,0), (0,1),
    // (1,1), (1,0). Listing them row by row would cross the quad over itself.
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

// Both faces of the volume are rasterised, and a face that fails the depth test flips the scratch
// bit. A surface in front of the volume fails both faces, so two flips cancel; one behind it
// passes both, so nothing flips; one inside passes the front face and fails the back one, which
// leaves a single flip. This needs a closed mesh and a scratch bit that starts at 0.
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
    // Invert would flip the whole stencil byte; the write mask confines it to the scratch bit, so
    // what the base passes stored in the other bits survives.
    stencil.writeMask = kStencilVolumeScratch;
    // With excluded bits, pixels whose full stencil byte equals the reference set below are
    // skipped. Without them the test passes everywhere and the reference has no effect.
    stencil.frontCompare = stencil.backCompare = excludedBits != 0 ? kCompareNotEqual : kCompareAlways;
    stencil.frontPass = stencil.backPass = kStencilKeep;
    stencil.frontFail = stencil.backFail = kStencilKeep;
    stencil.frontDepthFail = stencil.backDepthFail = kStencilInvert;
    states.reference = int32_t(excludedBits | baseBits);
    return states;
}

// The states are set after SetPass, so they are the last ones given to the device before the
// volume is drawn. They are set even when null is returned, with target 0's colour writes off, so
// EndStencilVolume has to follow in that case too.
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

// Only the blend state changes here, to plain replacement rather than to whatever was set before
// the marking. Culling, depth and stencil stay as the marking left them, so the next draw has to
// bring its own.
void EndStencilVolume(GfxDevice& device)
{
    device.SetBlendState(device.CreateBlendState(ColorWritesOfTargetZero(kColorMaskAll)));
}

bool DeferredReflectionProbeLess(const DeferredReflectionProbe& a, const DeferredReflectionProbe& b)
{
    if (a.importance != b.importance)
        return a.importance < b.importance;
    // Size is the length of the extents, not the volume: (10,1,1) gives 102 and (5,5,5) gives 75,
    // so the long thin box is drawn first. Squared lengths give the same order without a root. The
    // strict comparison makes equal probes compare false both ways, which sorting requires.
    return SqrMagnitude(a.extents) > SqrMagnitude(b.extents);
}

float DeferredReflectionBlendValue(float blendDistance)
{
    // Zero and negative distances become 0.001, while 0.5 stays 0.5. fmax also returns the minimum
    // when the distance is not a number.
    return std::fmax(blendDistance, kMinimumBlendValue);
}

// Tests a sphere around the box, grown by its blend distance, against the two planes. Extents
// (1,2,5) with blend 1 grow to (2,3,6), radius 7. With planes at 0.3 and 1000, a centre at depth
// 20 spans 13 to 27 and is marked first; at depth 5 it spans -2 to 12 and counts as inside. With
// the far plane at 10, depth 5 crosses both planes and becomes a quad. The view direction must
// have unit length, or depth and radius are in different units.
DeferredReflectionDraw ChooseDeferredReflectionDraw(const DeferredReflectionProbe& probe, const Vector3f& cameraPosition,
                                                    const Vector3f& viewDirection, float nearPlane, float farPlane)
{
    const Vector3f grown = probe.extents + Vector3f(probe.blendDistance, probe.blendDistance, probe.blendDistance);
    const float radius = Magnitude(grown);
    const float depth = Dot(probe.center - cameraPosition, viewDirection);
    // The factors pull both planes slightly inwards, so a sphere that just touches a plane already
    // counts as crossing it. A sphere crossing the far plane alone sets none of the three flags
    // and is drawn as a plain mesh.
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
        // After a marking the draw passes only where both the non-background bit and the scratch
        // bit are set. Its write mask limits the zeroing to the scratch bit, so the non-background
        // bit is still there for the next probe.
        draw.stencilReference |= int32_t(kStencilVolumeScratch);
        draw.readMask |= uint8_t(kStencilVolumeScratch);
        draw.writeMask = uint8_t(kStencilVolumeScratch);
        draw.operation = kStencilZero;
    }
    return draw;
}

dynamic_array<DeferredReflectionProbe> SortedDeferredReflectionProbes(const ReflectionProbeContext& probes)
{
    dynamic_array<DeferredReflectionProbe> sorted(MemLabel::TempAlloc);
    // Boxes and records are parallel arrays matched by index; the shorter one sets the count, so
    // neither is read past its end.
    const size_t count = std::min(probes.cubeBoxes.size(), probes.cubeRecords.size());
    for (size_t i = 0; i < count; ++i)
    {
        const ReflectionProbeBox& box = probes.cubeBoxes[i];
        const ReflectionProbeCubeRecord& record = probes.cubeRecords[i];
        // Absolute extents keep the minimum corner below the maximum one and the grown box from
        // shrinking where a box was stored with a negative extent.
        DeferredReflectionProbe probe{box.center, Vector3f(std::fabs(box.extents.x), std::fabs(box.extents.y), std::fabs(box.extents.z)),
                                      record.blendDistance, record.importance};
        probe.textureID = record.textureID;
        std::copy(std::begin(record.decodeValues), std::end(record.decodeValues), std::begin(probe.decodeValues));
        probe.position = record.position;
        probe.boxProjection = record.boxProjection;
        sorted.push_back(probe);
    }
    // Overlapping probes blend, so their order shows in the image. The stable sort keeps probes of
    // equal importance and size in the order of the scene's arrays.
    std::stable_sort(sorted.begin(), sorted.end(), &DeferredReflectionProbeLess);
    return sorted;
}

namespace
{
constexpr int32_t kCameraEventBeforeReflections = 21;
constexpr int32_t kCameraEventAfterReflections = 22;
constexpr int32_t kReflectionsFormatHDR = 2;
constexpr int32_t kReflectionsFormatWide = 8;
// A factor on the near distance, not a distance: a near plane at 0.3 gives quad rays at 0.3003.
constexpr float kNearPlaneDistance = 1.001f;
constexpr uint8_t kBlendSourceAlpha = 5;
constexpr uint8_t kBlendOneMinusSourceAlpha = 10;
constexpr uint8_t kBlendDestinationColor = 2;
constexpr int32_t kCubeDimension = 4;

// By identifier: the material may be destroyed with the scene's objects.
InstanceID s_DeferredReflectionsMaterial = 0;

// The values one reflection draw reads, into the device's built-in block.
struct ReflectionValues
{
    int32_t textureID;
    // Borrowed: the four floats must outlive the call that applies them.
    const float* decode;
    Vector4f boxMin;
    Vector4f boxMax;
    Vector4f probePosition;
    // The callers use w alone, for the blend distance.
    Vector4f blend;
};

void ApplyReflectionValues(GfxDevice& device, const ReflectionValues& values)
{
    const ObjectStateBuiltins& builtins = GetObjectStateBuiltins();
    const ObjectStateBuiltins::SpecCube& cube = builtins.specCubes[0];
    // A negative index means there is no texture slot to bind; the vectors below are still
    // written.
    if (cube.texture >= 0)
        BindBuiltinTexture(device, cube.texture, uint32_t(values.textureID), kCubeDimension);
    SetBuiltinVectorValue(cube.hdr, values.decode[0], values.decode[1], values.decode[2], values.decode[3]);
    SetBuiltinVectorValue(cube.boxMin, values.boxMin.x, values.boxMin.y, values.boxMin.z, values.boxMin.w);
    SetBuiltinVectorValue(cube.boxMax, values.boxMax.x, values.boxMax.y, values.boxMax.z, values.boxMax.w);
    SetBuiltinVectorValue(cube.probePosition, values.probePosition.x, values.probePosition.y, values.probePosition.z,
                          values.probePosition.w);
    // These draws use one cube, so the second cube's probe position slot carries the blend
    // distance instead.
    const int32_t blend = builtins.specCubes[1].probePosition;
    SetBuiltinVectorValue(blend, values.blend.x, values.blend.y, values.blend.z, values.blend.w);
}

// Returns the vertex channels for the following draw, or null when the material has no parsed
// shader, in which case no pass is applied.
const uint32_t* ApplyPass(Material& material, int32_t pass, ShaderPassContext& global)
{
    const Shader* shader = material.GetShader();
    const Quenlar::ParsedShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    return parsed != nullptr ? material.SetPass(pass, global, parsed->m_ActiveSubShader) : nullptr;
}

int32_t ActivePassCount(const Material& material)
{
    const Shader* shader = material.GetShader();
    const Quenlar::ParsedShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one. Zero here makes the composite step return early.
    if (parsed == nullptr || parsed->m_ActiveSubShader < 0 || size_t(parsed->m_ActiveSubShader) >= parsed->GetSubShaderCount())
        return 0;
    return parsed->GetSubShader(size_t(parsed->m_ActiveSubShader)).m_PassCount;
}

// The factors are material properties, so a change reaches the device with the next applied pass,
// not at once.
void SetBlend(Material& material, float source, float destination)
{
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    material.SetFloat(names.srcBlend.index, source);
    material.SetFloat(names.dstBlend.index, destination);
}

// The built-in cube has sides of length 1, so the grown half sizes are doubled: extents (1,2,5)
// with blend 1 give a scale of (4,6,12). Scaling is applied first and translation second; the
// other order would scale the centre as well. The growth must match the one in
// ChooseDeferredReflectionDraw, or the chosen states would not fit the box drawn.
Matrix4x4f ProbeVolumeMatrix(const DeferredReflectionProbe& probe)
{
    const Vector3f grown = probe.extents + Vector3f(probe.blendDistance, probe.blendDistance, probe.blendDistance);
    Matrix4x4f translate;
    translate.SetTranslate(probe.center);
    Matrix4x4f scale;
    scale.SetScale(grown * 2.0f);
    Matrix4x4f matrix;
    MultiplyMatrices4x4(&translate, &scale, &matrix);
    return matrix;
}
} // namespace

Material* GetDeferredReflectionsMaterial()
{
    return GetRenderPathMaterial(GraphicsSettings::kDeferredReflections, s_DeferredReflectionsMaterial, 1);
}

RenderTexture* RenderDeferredReflections(RenderLoopContext& context, RenderSurfaceBase* cameraDepth, bool hdr)
{
    Material* material = GetDeferredReflectionsMaterial();
    if (material == nullptr)
        return nullptr;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps* caps = GetGraphicsCaps();
    // Without capabilities each query is false, so the format falls through to the default one.
    const auto supports = [&](int32_t format) { return caps != nullptr && caps->supportsRenderTextureFormat[format]; };
    // An HDR camera whose preferred format is unsupported tries the wide format next, which is
    // also the first choice without HDR.
    const int32_t format = hdr && supports(kReflectionsFormatHDR) ? kReflectionsFormatHDR
                           : supports(kReflectionsFormatWide)     ? kReflectionsFormatWide
                                                                  : kColorFormatDefault;
    const RectInt rect = camera.GetPixelRectInt();
    RenderTexture* texture = MakePooledTexture(rect.width, rect.height, 0, format, 1, "Deferred Reflections", true, 0);
    if (texture == nullptr)
    {
        ErrorString(Format("Failed to create RenderTexture with format %d", format).c_str());
        return nullptr;
    }
    context.owner->SetTempTexture(kDeferredReflectionsSlot, texture);
    BindOverDepth(texture, cameraDepth, RenderTexture::kDontLoadColor);
    // The old colours were not loaded, so this clear defines every pixel that no reflection
    // reaches. It leaves out depth and stencil, which belong to the camera and are tested by the
    // probe draws.
    device.Clear(kClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    device.SetOddNegativeScale(false);
    camera.ExecuteCommandBuffers(kCameraEventBeforeReflections);

    const float nearPlane = camera.GetProjectionNear();
    const float farPlane = camera.GetProjectionFar();
    const Matrix4x4f& view = context.worldToCamera;
    Vector3f viewDirection(view.Get(2, 0), view.Get(2, 1), view.Get(2, 2));
    // A degenerate view matrix row would make Normalize divide by almost zero. With the zero
    // vector each probe gets depth 0 and so counts as crossing the near plane.
    viewDirection = Magnitude(viewDirection) > 1e-5f ? Normalize(viewDirection) : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f& position = context.cameraPosition;
    BuiltinResourceManager* builtins = GetBuiltinResourceManagerPtr();
    // Without this mesh the default reflection and the probes drawn as quads still appear; the
    // other probes are skipped.
    Mesh* cube = builtins != nullptr ? dynamic_cast<Mesh*>(builtins->GetResource(Mesh::GetClassRecordStatic(), "Cube.fbx")) : nullptr;

    GfxStencilState disabledDesc{};
    disabledDesc.readMask = disabledDesc.writeMask = 0xFF;
    disabledDesc.frontCompare = disabledDesc.backCompare = kCompareAlways;
    const DeviceStencilState* disabled = device.CreateStencilState(disabledDesc);
    // The default reflection is drawn with the stencil off, so it covers background pixels too.
    device.SetStencilState(disabled, 0);
    GfxRasterState frontCulling{};
    frontCulling.cullMode = kCullFront;
    GfxDepthState depthGreater{};
    depthGreater.compare = kCompareGreater;
    GfxDepthState depthAlways{};
    depthAlways.compare = kCompareAlways;

    ShaderPassContext& global = GetDefaultPassContext();
    ShaderPropertySheet& sheet = global.properties;
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    const ReflectionProbeContext* probes = context.sharedScene != nullptr ? &context.sharedScene->reflectionProbes : nullptr;
    const Rectf viewport{0.0f, 0.0f, 1.0f, 1.0f};
    const float quadDistance = nearPlane * kNearPlaneDistance;
    const float inf = std::numeric_limits<float>::infinity();
    {
        DeviceMatricesState saved(device);
        device.SetWorldMatrix(Matrix4x4f::identity);
        // The camera's projection has to be read before the full-screen one replaces it. Both are
        // kept because consecutive probes may switch between quad and mesh.
        const Matrix4x4f cameraProjection = device.GetProjectionMatrix();
        LoadFullScreenOrthoMatrix(device, 0.0f, farPlane);
        const Matrix4x4f quadProjection = device.GetProjectionMatrix();
        // Call this before ApplyPass: the flag goes into the pass context's properties, which the
        // pass is applied with, and it has to agree with the matrices.
        const auto useQuad = [&](bool quad)
        {
            device.SetProjectionMatrix(quad ? quadProjection : cameraProjection);
            device.SetViewMatrix(quad ? Matrix4x4f::identity : view);
            sheet.SetFloat(names.lightAsQuad.index, 0, quad ? 1.0f : 0.0f);
        };

        // The default reflection over everything, unless there is none: the
        // black cube stands in for its values.
        const ReflectionProbeBlendEntry* sky = probes != nullptr ? &probes->defaultBlend.probes[0] : nullptr;
        const uint32_t black = uint32_t(GetBlackCubeTextureID());
        const float blackDecode[4] = {1.0f, 1.0f, 0.0f, 0.0f};
        const bool drawsSky = sky != nullptr && sky->textureID != 0 && uint32_t(sky->textureID) != black;
        // Infinite bounds put every point inside the default cube's box. The zero w of the probe
        // position is the same value a probe without box projection has.
        ApplyReflectionValues(device,
                              ReflectionValues{drawsSky ? sky->textureID : int32_t(black), drawsSky ? sky->decodeValues : blackDecode,
                                               Vector4f(-inf, -inf, -inf, 1.0f), Vector4f(inf, inf, inf, 1.0f),
                                               Vector4f(0.0f, 0.0f, 0.0f, 0.0f), Vector4f(0.0f, 0.0f, 0.0f, 1.0f)});
        if (drawsSky)
        {
            useQuad(true);
            // The first layer replaces the cleared colour instead of blending with it.
            SetBlend(*material, kBlendOne, kBlendZero);
            const uint32_t* pass = ApplyPass(*material, 0, global);
            // Set after the pass so that it holds for this draw: the quad has to cover pixels
            // whatever depth the scene left there.
            device.SetDepthState(device.CreateDepthState(depthAlways));
            DrawNearPlaneQuad(device, camera, pass, viewport, quadDistance);
        }

        // Each probe is mixed over what lies below by its alpha: 0.8 at alpha 0.25 over 0.4 gives
        // 0.2 + 0.3 = 0.5. This is why the most important probe comes last.
        SetBlend(*material, kBlendSourceAlpha, kBlendOneMinusSourceAlpha);
        const dynamic_array<DeferredReflectionProbe> sorted =
            probes != nullptr ? SortedDeferredReflectionProbes(*probes) : dynamic_array<DeferredReflectionProbe>(MemLabel::TempAlloc);
        for (const DeferredReflectionProbe& probe : sorted)
        {
            const DeferredReflectionDraw draw = ChooseDeferredReflectionDraw(probe, position, viewDirection, nearPlane, farPlane);
            // The shader gets the box without the blend distance, which is passed separately
            // below; only the drawn volume is grown by it.
            const Vector3f minimum = probe.center - probe.extents;
            const Vector3f maximum = probe.center + probe.extents;
            ApplyReflectionValues(device,
                                  ReflectionValues{probe.textureID, probe.decodeValues, Vector4f(minimum.x, minimum.y, minimum.z, 1.0f),
                                                   Vector4f(maximum.x, maximum.y, maximum.z, 1.0f),
                                                   Vector4f(probe.position.x, probe.position.y, probe.position.z, probe.boxProjection),
                                                   Vector4f(0.0f, 0.0f, 0.0f, DeferredReflectionBlendValue(probe.blendDistance))});
            GfxStencilState stencil{};
            stencil.enable = 1;
            stencil.readMask = draw.readMask;
            stencil.writeMask = draw.writeMask;
            stencil.frontCompare = stencil.backCompare = kCompareEqual;
            // The same operation follows a pass, a stencil failure and a depth failure, so after a
            // marking the scratch bit is cleared wherever the draw touches. A bit left set would
            // be flipped to 0 by the next overlapping marking, and that probe would lose the
            // pixel.
            stencil.frontPass = stencil.backPass = draw.operation;
            stencil.frontFail = stencil.backFail = draw.operation;
            stencil.frontDepthFail = stencil.backDepthFail = draw.operation;
            useQuad(draw.asQuad);
            if (draw.asQuad)
            {
                const uint32_t* pass = ApplyPass(*material, 0, global);
                device.SetStencilState(device.CreateStencilState(stencil), draw.stencilReference);
                DrawNearPlaneQuad(device, camera, pass, viewport, quadDistance);
                continue;
            }
            if (cube == nullptr)
                continue;
            const Matrix4x4f matrix = ProbeVolumeMatrix(probe);
            if (draw.marksVolume)
            {
                // Nothing is excluded, so all pixels under the volume can be marked, background
                // included; the probe's own draw then filters out the background.
                const uint32_t* marking = BeginStencilVolume(device, global, 0, kStencilNonBackground);
                if (marking != nullptr)
                    DrawMeshSubmeshes(device, *cube, matrix, marking);
                // Needed even when nothing was drawn, because colour writes are already off. No
                // pixel is marked then, so the stencil test below rejects this probe.
                EndStencilVolume(device);
            }
            // The marking applied another material's pass, so the reflection pass has to be
            // applied after it, with the state overrides following.
            const uint32_t* pass = ApplyPass(*material, 0, global);
            if (draw.insideVolume)
            {
                // The near plane can cut away the front faces when the camera is inside, so the
                // back faces are drawn instead. The greater test passes where the scene's surface
                // lies nearer than the back wall.
                device.SetRasterState(device.CreateRasterState(frontCulling));
                device.SetDepthState(device.CreateDepthState(depthGreater));
            }
            device.SetStencilState(device.CreateStencilState(stencil), draw.stencilReference);
            DrawMeshSubmeshes(device, *cube, matrix, pass);
        }
    }
    // The last probe leaves its stencil test active; it is switched off before the command buffers
    // run.
    device.SetStencilState(disabled, 0);
    camera.ExecuteCommandBuffers(kCameraEventAfterReflections);
    return texture;
}

void CompositeDeferredReflections(RenderLoopContext& context, RenderTexture* reflections, RenderTexture* lightBuffer,
                                  RenderSurfaceBase* lightBufferColor, RenderSurfaceBase* cameraDepth, bool hdr)
{
    Material* material = GetDeferredReflectionsMaterial();
    // Compositing uses pass 1, which a material with fewer than two passes does not have.
    if (material == nullptr || ActivePassCount(*material) <= 1)
        return;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& global = GetDefaultPassContext();
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    // With 0.5 in the light buffer and 0.25 from the shader, HDR gives 0.75 by adding and LDR
    // gives 0.125 by multiplying.
    if (hdr)
        SetBlend(*material, kBlendOne, kBlendOne);
    else
        SetBlend(*material, kBlendDestinationColor, kBlendZero);
    // Both values must be in the context before pass 1 is applied, and they stay there after this
    // function returns.
    global.properties.SetTexture(names.cameraReflectionsTexture.index, reflections);
    global.properties.SetFloat(names.lightAsQuad.index, 0, 1.0f);
    RenderSurfaceBase* color = lightBufferColor;
    RenderTexture* owner = lightBuffer;
    RenderTexture::SetActiveSurfaces(1, &color, cameraDepth, &owner, 0, -1, 0, 0);
    DeviceMatricesState saved(device);
    device.SetWorldMatrix(Matrix4x4f::identity);
    device.SetViewMatrix(Matrix4x4f::identity);
    LoadFullScreenOrthoMatrix(device, 0.0f, camera.GetProjectionFar());
    const uint32_t* pass = ApplyPass(*material, 1, global);
    // The same quad and ray distance as the default reflection's draw, here under the identity
    // view and the full-screen projection.
    DrawNearPlaneQuad(device, camera, pass, Rectf{0.0f, 0.0f, 1.0f, 1.0f}, camera.GetProjectionNear() * kNearPlaneDistance);
}
