/*
 * Draws a camera's deferred lights into the light buffer, one light after another.
 * BuildDeferredLightRecords pairs the culled lights with a cached shadow map or a prepared shadow
 * job, RenderDeferredLights draws the records, and ReleaseDeferredLightRecords gives the jobs
 * back, in that order. A light's render states and shape come from choosers that read just the
 * light and a layer mask; its shadow map is rendered next, then its volume is marked in stencil
 * where that applies, and at last the volume or a near-plane quad is shaded. Keywords and
 * properties travel in one shader context shared by the lights, so each light overwrites what the
 * one before left and the loop resets the keywords at its end. The volume meshes and the default
 * cookie are kept in file-level pointers, loaded when first needed.
 */
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lights/CulledLights.h"
#include "Runtime/Camera/Lights/LightShaderState.h"
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"
#include "Runtime/Camera/RenderLoops/DeferredShading.h"
#include "Runtime/Camera/RenderLoops/DeviceMatrices.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Shadows/CameraShadowMapCache.h"
#include "Runtime/Camera/Shadows/ForwardShadows.h"
#include "Runtime/Camera/Shadows/ShadowSetup.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
using namespace DeferredStateCodes;
constexpr float kFinerSphereScreenHeight = 0.25f;
// Bake states of culled lights.
constexpr int32_t kBakeStateMixed = 1;

// Area lights are not local here, so they neither mark a stencil volume nor switch to back-face
// drawing when the near plane cuts them.
bool IsLocalLight(const CulledLight& light)
{
    return light.type == kLightSpot || light.type == kLightPoint;
}
} // namespace

// The order must follow LightVolumeMesh: GetLightVolumeMesh indexes the loaded meshes with the
// enum value minus one, the quad having no mesh.
const char* const kLightVolumeMeshNames[3] = {"pyramid.fbx", "icosphere.fbx", "icosahedron.fbx"};

// Depends on its arguments alone and touches no device, so drawLight can call it with no layer
// bits just to learn asQuad, which the bits do not affect.
DeferredLightPassStates ChooseDeferredLightPassStates(const CulledLight& light, uint32_t excludedLayerBits)
{
    DeferredLightPassStates states;
    const bool mixed = light.bakeState == kBakeStateMixed;
    // A volume cut by both planes has neither its front nor its back faces complete, so a quad
    // over its screen rectangle replaces it.
    states.asQuad = light.type == kLightDirectional || (light.touchesNearPlane != 0 && light.touchesFarPlane != 0);
    states.marksVolume = light.touchesNearPlane == 0 && light.touchesFarPlane == 0 && !mixed && IsLocalLight(light);
    // Inside the volume seen from its back: the near plane cuts its front.
    const bool nearOnly = IsLocalLight(light) && light.touchesNearPlane != 0 && light.touchesFarPlane == 0;
    states.raster.cullMode = nearOnly ? kCullFront : kCullBack;
    // Depth is tested but not written: the camera's depth must still describe the scene's surfaces
    // when the next light is drawn.
    states.depth.write = 0;
    // From outside, front faces pass where the surface lies at or behind them. With the near plane
    // inside the volume, back faces are drawn instead and pass where the surface lies in front of
    // them.
    states.depth.compare = nearOnly ? kCompareGreater : kCompareLessEqual;
    // The test is (stencil & readMask) == reference. Excluded layer bits enter the mask but not
    // the reference, so a pixel carrying one of them fails; a mixed light also requires the
    // kStencilNotBaked bit to be set.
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
        // Zeroing goes through the write mask, so only the scratch bits are cleared and the
        // background, baked and layer bits stay for later lights.
        operation = kStencilZero;
        readMask |= kStencilVolumeScratch;
        reference |= kStencilVolumeScratch;
    }
    // One operation serves pass, fail and depth fail, so the marks are cleared under the drawn
    // faces even where the light itself is rejected.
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
    // Point lights and area lights that are not quads end here. The comparison is strict and reads
    // the first screen rectangle only: a height of 0.3 takes the icosphere, exactly 0.25 the
    // icosahedron.
    return light.screenRects[0].height > kFinerSphereScreenHeight ? kLightVolumeIcosphere : kLightVolumeIcosahedron;
}

namespace
{
// A cached map wins, and then no shadow job is prepared. Otherwise a job needs both a shadow map
// slot and shadows in the quality level. A non-null jobHeader must be released once, which
// ReleaseDeferredLightRecords does.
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

// The records point into activeLights.lights, so that array must stay alive and unmoved until they
// are drawn. Clearing out does not release job headers, so a filled set has to go through
// ReleaseDeferredLightRecords before it is built again.
void BuildDeferredLightRecords(DeferredLightRecords& out, const CulledLightSet& activeLights, CullResults& results,
                               CameraShadowMapCache* shadowCache, const MinMaxAABB* receiverBounds, Camera* camera)
{
    out.lights.clear();
    out.mainLight = DeferredLightRecord();
    const bool qualityShadows = GetQualityServices().GetCurrentQualityLevel().shadows != 0;
    // The lights to draw sit at the front of the array: 1 directional, 2 visible spots and 3
    // visible points give indices 0 to 5. The loop also stops at the array's end should the counts
    // exceed it.
    const size_t drawn = size_t(activeLights.directionalCount + activeLights.visibleSpotCount + activeLights.visiblePointCount);
    for (size_t i = 0; i < drawn && i < activeLights.lights.size(); ++i)
    {
        const CulledLight& light = activeLights.lights[i];
        // The main light gets its own record whether or not it is flagged as on screen, and
        // RenderDeferredLights draws it after the others.
        if (i == 0 && activeLights.hasMainLight != 0)
        {
            out.mainLight = MakeLightRecord(light, results, shadowCache, receiverBounds, camera, qualityShadows);
            continue;
        }
        // Testing before the record is made spares off-screen lights the preparation of a shadow
        // job.
        if (light.onScreen != 0)
            out.lights.push_back(MakeLightRecord(light, results, shadowCache, receiverBounds, camera, qualityShadows));
    }
}

// Emptying the records after the release makes a second call harmless: it finds no header left to
// release.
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

namespace
{
// Indexed like kLightVolumeMeshNames. An entry can resolve to null, so users convert it and test
// the result.
PPtr<Mesh> s_LightVolumeMeshes[3];
PPtr<Object> s_DefaultCookie;
bool s_DefaultCookieLooked = false;
// Puts the quad just beyond the near plane so that it is not clipped: a near distance of 0.3 gives
// 0.3003.
constexpr float kNearPlaneQuadDistance = 1.001f;

} // namespace

// Leaves the world matrix set to the one given, but leaves the device untouched when the mesh has
// no buffers for the requested channels.
void DrawMeshSubmeshes(GfxDevice& device, Mesh& mesh, const Matrix4x4f& matrix, const uint32_t* pass)
{
    // The first word behind the pass pointer is the set of vertex channels the pass reads; a null
    // pass asks for none.
    const uint32_t channels = pass != nullptr ? *pass : 0;
    MeshBuffers buffers;
    if (!mesh.GetMeshBuffers(buffers, channels, nullptr, 0))
        return;
    device.SetWorldMatrix(matrix);
    for (int32_t sub = 0; sub < mesh.GetSubMeshCount(); ++sub)
    {
        const DrawBuffersRange range = mesh.GetSubMeshIndexRange(sub, false);
        if (range.indexCount != 0)
            device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &range, 1, buffers.vertexDeclaration,
                               channels);
    }
}

// Runs at the start of each RenderDeferredLights, yet fetches only meshes that do not resolve. A
// resource that is missing or of another type stays null and is tried again at the next call.
void LoadLightVolumeMeshes()
{
    BuiltinResourceManager* builtins = GetBuiltinResourceManagerPtr();
    for (int32_t i = 0; i < 3; ++i)
    {
        if (builtins != nullptr && static_cast<Mesh*>(s_LightVolumeMeshes[i]) == nullptr)
            s_LightVolumeMeshes[i] = dynamic_cast<Mesh*>(builtins->GetResource(Mesh::GetClassRecordStatic(), kLightVolumeMeshNames[i]));
    }
}

// Null for the quad and for a mesh that did not load; DrawLightVolume then draws nothing for that
// light.
Mesh* GetLightVolumeMesh(LightVolumeMesh mesh)
{
    return mesh == kLightVolumeQuad ? nullptr : static_cast<Mesh*>(s_LightVolumeMeshes[int32_t(mesh) - 1]);
}

// The caller must have set matrices that suit the shape: identity view and full-screen projection
// for quads, the camera's own for meshes. lightMatrix shapes only the pyramid, and position only
// the spheres.
void DrawLightVolume(GfxDevice& device, Camera& camera, const CulledLight& light, const Vector3f& position, const Matrix4x4f& lightMatrix,
                     bool asQuad, const uint32_t* pass)
{
    const LightVolumeMesh choice = ChooseLightVolumeMesh(light, asQuad);
    const float distance = camera.GetProjectionNear() * kNearPlaneQuadDistance;
    if (choice == kLightVolumeQuad)
    {
        // With two eyes the light covers a separate rectangle in each, hence a second quad at the
        // same distance.
        DrawNearPlaneQuad(device, camera, pass, light.screenRects[0], distance);
        if (light.twoEyes != 0)
            DrawNearPlaneQuad(device, camera, pass, light.screenRects[1], distance);
        return;
    }
    Mesh* mesh = GetLightVolumeMesh(choice);
    if (mesh == nullptr)
        return;
    const float range = light.range;
    // The built-in meshes are primitives one unit across (the spheres of
    // radius 0.5, the pyramid's apex up at y = 0.5 over its base at -0.5);
    // the volumes want unit spheres and a pyramid from its apex at the
    // light, opening along +z to a base two units across at z = 1.
    Matrix4x4f unit;
    if (choice == kLightVolumePyramid)
    {
        unit.SetIdentity();
        // Gives x' = 2x, y' = 2z, z' = 0.5 - y. The apex (0, 0.5, 0) goes to the origin and the
        // base corner (0.5, -0.5, 0.5) to (1, 1, 1). The determinant is 4, so the winding, and
        // with it the chosen cull mode, keeps its meaning.
        unit.Get(0, 0) = 2.0f;
        unit.Get(1, 1) = 0.0f;
        unit.Get(1, 2) = 2.0f;
        unit.Get(2, 1) = -1.0f;
        unit.Get(2, 2) = 0.0f;
        unit.Get(2, 3) = 0.5f;
    }
    else
        unit.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    Matrix4x4f volume;
    if (choice == kLightVolumePyramid)
    {
        // Range over cotangent is range times the tangent of the half angle, the base's half
        // width: range 10 with cotangent 2 gives 5. The fallback of 1 avoids dividing by zero and
        // stands for a half angle of 45 degrees.
        const float cot = light.light != nullptr && light.light->cotanHalfSpotAngle != 0.0f ? light.light->cotanHalfSpotAngle : 1.0f;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(range / cot, range / cot, range));
        MultiplyMatrices4x4(&lightMatrix, &scale, &volume);
    }
    else
    {
        // A sphere needs no rotation, so the light's position is enough.
        Matrix4x4f translate;
        translate.SetTranslate(position);
        Matrix4x4f scale;
        scale.SetScale(Vector3f(range, range, range));
        MultiplyMatrices4x4(&translate, &scale, &volume);
    }
    Matrix4x4f matrix;
    // Applied from right to left: the mesh is first brought to unit shape, then scaled by the
    // range, then placed. A sphere of radius 0.5 with range 10 becomes 1, then 10.
    MultiplyMatrices4x4(&volume, &unit, &matrix);
    DrawMeshSubmeshes(device, *mesh, matrix, pass);
}

// Sets the texture even for a light without a cookie, because the lights share the material and
// the previous light's cookie would otherwise stay bound.
void SetLightCookie(const LightData& light, Material& material)
{
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    Object* cookie = light.cookieInstanceID != 0 ? PPtr<Object>(light.cookieInstanceID) : nullptr;
    if (cookie == nullptr)
    {
        // Also looks again when the remembered cookie no longer resolves. Without render settings
        // the result is null.
        if (!s_DefaultCookieLooked || static_cast<Object*>(s_DefaultCookie) == nullptr)
        {
            const RenderSettings* settings = GetRenderSettings();
            s_DefaultCookie = settings != nullptr ? reinterpret_cast<Object*>(settings->GetSpotCookie()) : nullptr;
            s_DefaultCookieLooked = true;
        }
        cookie = s_DefaultCookie;
    }
    material.SetTexture(names.lightTexture0.index, cookie);
}

namespace
{
// The light's shadows before it is drawn: its cached map, else the map made
// now (for a directional light, with cascades, the screen-space mask in its
// place), with the keywords and values that read it; without one the shadow
// keywords cleared. Returns the map to give back to the pool after the light
// is drawn: one made now that the camera's cache does not keep.
RenderTexture* RenderDeferredLightShadows(RenderLoopContext& context, const DeferredLightRecord& record, const DeferredLightTarget& target,
                                          ShaderPassContext& global)
{
    const QualityLevelSettings& quality = GetQualityServices().GetCurrentQualityLevel();
    const CulledLight& light = *record.light;
    // Quality is tested again here because a cached map is attached to a record whatever the
    // quality level. The keywords must be cleared, since the context may still hold those of the
    // light before.
    if ((record.jobHeader == nullptr && record.cached == nullptr) || quality.shadows == 0)
    {
        DisableShadowKeywords(global);
        return nullptr;
    }
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    ForwardShadowState state;
    state.shadowProjection = quality.shadowProjection;
    const bool soft = AreSoftShadowsAllowed(quality.shadows, quality.shadowDistance);
    state.flags = soft ? ForwardShadowState::kSoftShadows : 0;
    ForwardShadowRecord shadow;
    shadow.light = &light;
    shadow.cached = record.cached;
    shadow.jobHeader = record.jobHeader;
    // For a directional light this holds only on a tier with cascades; spot, point and area lights
    // need just the fallback receivers and a cache. The result also decides whether the map is
    // returned for release.
    const bool keep =
        target.receiversInFallback && context.shadowCache != nullptr && !(light.type == kLightDirectional && !TierUsesCascades());
    {
        // Covers both the shadow rendering and the camera setup, so the light's volume is
        // afterwards drawn under the matrices drawLight chose.
        DeviceMatricesState saved(device);
        RenderLightShadowMap(state, shadow, soft, camera, keep ? context.shadowCache : nullptr, global);
        // The maps left their own targets and viewports.
        camera.SetupRender(global, kRenderSetTargetAndViewport);
    }
    // Shadow casters with mirrored transforms can leave the flag on, which would flip the winding
    // the light volume is culled by.
    device.SetOddNegativeScale(false);
    // No map came out of the rendering, so the light is drawn unshadowed.
    if (shadow.binding.texture == nullptr)
    {
        DisableShadowKeywords(global);
        return nullptr;
    }
    ApplyLightShadows(state, light, shadow, false, camera, global);
    // The lighting reads a directional light's mask where one was made, its
    // map otherwise.
    const bool mask = light.type == kLightDirectional && TierUsesCascades();
    SetLightPassKeywordBits(global, light.type, light.light->shadowType, mask ? 1 : 0, false, soft);
    target.material->SetTexture(GetRenderPipelineProperties().shadowMapTexture.index, shadow.binding.texture);
    return record.cached == nullptr && !keep ? shadow.binding.texture : nullptr;
}
} // namespace

// The order matters: shadows come first because they change the render target, then the target is
// bound again, then keywords and values are complete before SetPass uses them. The caller has
// already set the view and projection for this light's shape.
void RenderDeferredLight(RenderLoopContext& context, const DeferredLightRecord& record, const LayerStencilTable& layerStencil,
                         const Vector4f& fade, const DeferredLightTarget& target, ShaderPassContext& global)
{
    if (record.light == nullptr || record.light->light == nullptr || target.material == nullptr)
        return;
    const CulledLight& light = *record.light;
    const LightData& data = *light.light;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    ShaderPropertySheet& sheet = global.properties;

    SetLightKeywords(light, global);
    Matrix4x4f worldToLight;
    const int32_t worldToLightIndex = FindBuiltinMatrixIndex("korva_WorldToLight");
    if (worldToLightIndex >= 0 && CalculateWorldToLight(light, worldToLight))
        device.GetBuiltinMatrix(worldToLightIndex) = worldToLight;
    SetLightCookie(data, *target.material);

    const uint32_t excludedBits = ExcludedLayerStencilBits(layerStencil, light.cullingMask);
    const DeferredLightPassStates states = ChooseDeferredLightPassStates(light, excludedBits);
    sheet.SetFloat(names.lightAsQuad.index, 0, states.asQuad ? 1.0f : 0.0f);
    const float range = light.type == kLightArea ? data.areaSize : light.range;
    const Vector3f direction = data.localToWorld.GetAxisZ();
    // The w value makes squared distance times w reach 1 at the light's range: range 10 gives
    // 0.01, and 100 * 0.01 = 1. Area lights use their area size as the range.
    sheet.SetVector(names.lightPos.index, ShaderVector4f{light.position.x, light.position.y, light.position.z, 1.0f / (range * range)}, 0);
    sheet.SetVector(names.lightDir.index, ShaderVector4f{direction.x, direction.y, direction.z, 0.0f}, 0);
    sheet.SetVector(names.lightColor.index, ShaderVector4f{data.finalColor.x, data.finalColor.y, data.finalColor.z, data.finalColor.w}, 0);
    target.material->SetTexture(names.lightTextureB0.index, GetAttenuationTexture());
    RenderTexture* releasedShadowMap = RenderDeferredLightShadows(context, record, target, global);

    // Shadow rendering ends on the camera's own target, not necessarily the light buffer. In a
    // jobified context the target is bound whatever the device reports as active.
    if (device.GetActiveRenderColorSurface(0) != target.lightBufferColor || device.GetActiveRenderDepthSurface() != target.cameraDepth ||
        global.jobified != 0)
    {
        RenderSurfaceBase* color = target.lightBufferColor;
        RenderTexture* owner = target.lightBuffer;
        RenderTexture::SetActiveSurfaces(1, &color, target.cameraDepth, &owner, 0, -1, 0, RenderTexture::kDontLoadColor);
    }

    const Quenlar::ParsedShader* parsed =
        target.material->GetShader() != nullptr ? target.material->GetShader()->GetParsedShader() : nullptr;
    if (parsed == nullptr)
        return;
    const Matrix4x4f& lightMatrix = data.localToWorld;
    // The same volume is drawn twice: here to leave scratch marks in the stencil, and below to
    // shade the marked pixels and clear the marks. EndStencilVolume runs even when no marking pass
    // was obtained.
    if (states.marksVolume)
    {
        const uint32_t* marking = BeginStencilVolume(device, global, excludedBits, kStencilNonBackground | kStencilNotBaked);
        if (marking != nullptr)
            DrawLightVolume(device, camera, light, light.position, lightMatrix, false, marking);
        EndStencilVolume(device);
    }

    SetBuiltinVectorValue(FindBuiltinVectorIndex("korva_LightmapFade"), fade.x, fade.y, 0.0f, 0.0f);
    // The first component is what remains after the shadow strength: 0.8 gives 0.2, and 0 gives 1.
    SetBuiltinVectorValue(FindBuiltinVectorIndex("_LightShadowData"), 1.0f - data.shadowStrength, fade.y, fade.z, fade.w);
    if (target.setsBlend)
    {
        // Must precede SetPass, which applies the material with these blend values.
        target.material->SetFloat(names.srcBlend.index, target.hdr ? 1.0f : 2.0f);
        target.material->SetFloat(names.dstBlend.index, target.hdr ? 1.0f : 0.0f);
    }
    const uint32_t* pass = target.material->SetPass(target.pass, global, parsed->m_ActiveSubShader);
    // Set after SetPass so that the states chosen for this light, not the pass's own, are in force
    // for the draw.
    device.SetStencilState(device.CreateStencilState(states.stencil), states.stencilReference);
    device.SetRasterState(device.CreateRasterState(states.raster));
    device.SetDepthState(device.CreateDepthState(states.depth));
    DrawLightVolume(device, camera, light, light.position, lightMatrix, states.asQuad, pass);
    // The map goes back to the pool only now because the draw above reads it through the material.
    if (releasedShadowMap != nullptr)
    {
        if (RenderTexturePool* pool = GetRenderTexturePool())
            pool->ReleaseTempBuffer(releasedShadowMap);
    }
}

// Records without a light count as none, matching drawLight, which skips them.
bool HasDeferredLights(const DeferredLightRecords& records)
{
    if (records.mainLight.light != nullptr)
        return true;
    for (const DeferredLightRecord& record : records.lights)
    {
        if (record.light != nullptr)
            return true;
    }
    return false;
}

// Changes wireframe, stencil, matrices and light keywords while it runs and puts them back or
// resets them before the after-lighting command buffers execute.
void RenderDeferredLights(RenderLoopContext& context, const DeferredLightRecords& records, RenderTexture* normals,
                          const LayerStencilTable& layerStencil, const DeferredLightTarget& target, ShaderPassContext& global)
{
    Camera& camera = *context.camera;
    LoadLightVolumeMeshes();
    GfxDevice& device = GetGfxDevice();
    ShaderPropertySheet& sheet = global.properties;
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    if (normals != nullptr)
    {
        sheet.SetTexture(names.cameraNormalsTexture.index, normals);
        sheet.SetTexture(names.lastCameraNormalsTexture.index, normals);
    }
    // Light volumes must be filled to cover their pixels, so wireframe is off during the lighting
    // and restored at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetOddNegativeScale(false);
    GfxStencilState disabledDesc{};
    disabledDesc.readMask = disabledDesc.writeMask = 0xFF;
    disabledDesc.frontCompare = disabledDesc.backCompare = kCompareAlways;
    auto* disabled = device.CreateStencilState(disabledDesc);
    device.SetStencilState(disabled, 0);
    {
        DeviceMatricesState saved(device);
        device.SetWorldMatrix(Matrix4x4f::identity);
        camera.ExecuteCommandBuffers(kCameraEventBeforeLighting);
        // The volumes draw under the projection the camera set up, the quads
        // under the full-screen one.
        const Matrix4x4f cameraProjection = device.GetProjectionMatrix();
        // Replaces the device's projection, so the camera's must have been read before this. The
        // new one is read back to be switched in for each quad.
        LoadFullScreenOrthoMatrix(device, 0.0f, camera.GetProjectionFar());
        const Matrix4x4f projection = device.GetProjectionMatrix();
        const Vector4f fade(0.0f, 0.0f, 0.0f, 0.0f);
        auto drawLight = [&](const DeferredLightRecord& record)
        {
            if (record.light == nullptr)
                return;
            // Quads and meshes can alternate in the list, so projection and view are chosen anew
            // for each light instead of once for the loop.
            const bool quad = ChooseDeferredLightPassStates(*record.light, 0).asQuad;
            device.SetProjectionMatrix(quad ? projection : cameraProjection);
            device.SetViewMatrix(quad ? Matrix4x4f::identity : context.worldToCamera);
            RenderDeferredLight(context, record, layerStencil, fade, target, global);
        };
        for (const DeferredLightRecord& record : records.lights)
            drawLight(record);
        drawLight(records.mainLight);
    }
    // The context is the caller's and lives on, so the last light's keywords must not reach what
    // is drawn next.
    ResetLightKeywords(global);
    // Replaces the zero fade that the lights wrote into this built-in.
    SetBuiltinVectorValue(FindBuiltinVectorIndex("korva_LightmapFade"), 0.0f, 0.0f, 1.0f, 1.0f);
    device.SetStencilState(disabled, 0);
    device.SetWireframe(wireframe);
    // Executed after the matrix scope has closed, so the commands do not inherit the last light's
    // view or projection.
    camera.ExecuteCommandBuffers(kCameraEventAfterLighting);
}
