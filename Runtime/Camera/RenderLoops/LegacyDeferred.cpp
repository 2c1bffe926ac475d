/*
 * Draws a camera's opaque objects in the light pre-pass manner, with one state object carrying
 * results from stage to stage. The entry function sorts the objects, then runs the base pass,
 * which also splits off fallback objects, marks the stencil and collects the bounds of shadow
 * receivers. Light records are built from those bounds, so they can't be made earlier. The lights
 * then fill a buffer from the normals and depth, and the final pass draws the same objects again
 * with that buffer bound. The stages share the global pass context and device, so keywords,
 * stencil value and view matrix are put back between them.
 */
#include "Runtime/Camera/RenderLoops/LegacyDeferred.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lights/LightProbeInterpolation.h"
#include "Runtime/Camera/Lights/LightShaderState.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DeferredLighting.h"
#include "Runtime/Camera/RenderLoops/DeferredShading.h"
#include "Runtime/Camera/RenderLoops/DeviceMatrices.h"
#include "Runtime/Camera/RenderLoops/LightmapSnapshot.h"
#include "Runtime/Camera/RenderLoops/ObjectStateTrackers.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Shadows/ShadowSetup.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/QuenlarPass.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
using namespace DeferredStateCodes;
constexpr int32_t kPrePassRenderPath = 3;
// These continue the numbering of ForwardLightMode, which ends at 5. Passes are picked by
// comparing their m_LightMode with these values, so both must use the same numbering.
constexpr int32_t kLightModePrePassBase = 6;
constexpr int32_t kLightModePrePassFinal = 7;
// Side in pixels of the light buffer used when no light needs one. It holds a single colour, so
// its size doesn't affect what the final pass reads.
constexpr int32_t kFakeLightBufferSide = 16;

// By identifier: the material may be destroyed with the scene's objects.
InstanceID s_LegacyLightingMaterial = 0;

// The loop's state for one camera render.
struct LegacyDeferredState
{
    // Both pointers are borrowed from the caller of the loop; the state lives on that function's
    // stack and frees neither.
    RenderLoopContext* context = nullptr;
    dynamic_array<RenderObjectEntry>* objects = nullptr;
    // Held for the whole render: both object passes bind its lightmaps.
    LightmapSnapshot lightmaps;
    // Filled before the base pass, which takes stencil references from it; the light stage gets
    // the same table, so it must not change in between.
    LayerStencilTable layerStencil;
    // The frame's probes: which objects they light, and with what SH.
    LightProbeContext probes;
    // Decides three things that must agree: the light buffer's format, its starting value and the
    // lighting material's pass.
    bool hdr = false;
    // World bounds of the objects that receive shadows, grown during the base pass. Bounds that
    // are still invalid afterwards mean that nothing receives.
    MinMaxAABB receivers;
    // Set when at least one receiver went to the fallback list; the light stage is told through
    // its target.
    bool receiversInFallback = false;
};

// Draws the base pass and, in the same walk, fills fallbackList, grows the receiver bounds and
// writes each object's stencil reference. The later stages depend on all of these, so this has to
// run first.
RenderTexture* RenderNormalsSpecPass(LegacyDeferredState& state, Camera& camera, dynamic_array<RenderObjectEntry>& fallbackList)
{
    RenderLoopContext& context = *state.context;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& global = GetDefaultPassContext();
    device.SetOddNegativeScale(false);
    auto* stencil = device.CreateStencilState(BasePassStencilState());

    RenderSurfaceBase* cameraColor = nullptr;
    RenderSurfaceBase* cameraDepth = nullptr;
    CameraTargetSurfaces(camera, cameraColor, cameraDepth);
    const RectInt rect = camera.GetPixelRectInt();
    RenderTexture* target = camera.GetCurrentRenderTarget();
    // The texture is drawn over the camera's own depth surface, so its sample count follows the
    // render target; without a target it is 1.
    RenderTexture* normals = MakePooledTexture(rect.width, rect.height, 0, kColorFormatDefault,
                                               target != nullptr ? target->GetAntiAliasing() : 1, "Deferred NormalsSpec", true);
    // A camera that clears nothing keeps the depth already in its target, so depth is loaded and
    // only colour is cleared. Otherwise neither is loaded, because both are cleared just below.
    const bool clearsNothing = camera.GetClearFlags() == kCameraClearNothing;
    BindOverDepth(normals, cameraDepth,
                  clearsNothing ? RenderTexture::kDontLoadColor : RenderTexture::kDontLoadColor | RenderTexture::kDontLoadDepth);
    context.owner->SetTempTexture(kNormalsSpecSlot, normals);
    device.Clear(clearsNothing ? kClearColor : kClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    device.SetViewMatrix(context.worldToCamera);
    camera.ExecuteCommandBuffers(kCameraEventBeforeBase);

    BatchRenderer batch(&state, context.nodes, false, true);
    ObjectStateTrackers trackers;
    StartObjectStateTrackers(device, trackers, &state, nullptr);
    // Declared outside the loop so that it carries over from one object to the next.
    DeferredStateKey applied;
    for (const RenderObjectEntry& object : *state.objects)
    {
        const RenderNode& node = context.nodes[object.nodeIndex];
        // Worked out before the subshader test because fallback objects count as receivers too.
        const bool withinShadows = WithinShadowDistance(context, object, node);
        const bool receives = (node.data.flags & kRendererReceiveShadows) != 0 && withinShadows;
        const int32_t subshaderIndex = LegacyDeferredSubShader(object);
        const Quenlar::SubShader* subshader = SubShaderOf(object.shader, subshaderIndex);
        if (subshader == nullptr)
        {
            if (receives)
            {
                GrowReceivers(state.receivers, node.worldBounds);
                state.receiversInFallback = true;
            }
            // The object is only copied: it stays in state.objects, so the later passes have to
            // skip it again.
            fallbackList.push_back(object);
            continue;
        }
        // Lightmapped and probe-lit objects are treated alike here: the result goes into the
        // stencil reference and turns instancing off.
        const bool baked = IsNodeLightmapped(node) || NeedsLightProbes(node, state.probes.flags);
        const uint32_t reference = BasePassStencilReference(state.layerStencil, node, baked, withinShadows);
        uint32_t objectFlags = uint32_t(node.callbackFlags);
        if (baked)
            objectFlags &= ~kObjectWantsInstancing;
        if (receives)
            GrowReceivers(state.receivers, node.worldBounds);
        ApplyLODFade(batch, trackers, node.lodFade);
        ApplyNodeReflectionProbes(batch, device, trackers, context.sharedScene, node);
        DrawDeferredObjectPasses(GetGfxDevice(), GetDefaultPassContext(), batch, applied, context, state.lightmaps.Get(), object,
                                 *subshader, subshaderIndex, kLightModePrePassBase, objectFlags, stencil, reference);
    }
    // Draws may still be waiting in the batch. They must reach the device before the after-base
    // command buffers run and before the instancing keyword changes.
    batch.Flush();
    // The keyword lives in the global pass context, so leaving it on would carry over into
    // whatever is drawn next.
    global.keywords.Disable(kKeywordInstancingOn);
    camera.ExecuteCommandBuffers(kCameraEventAfterBase);
    return normals;
}

// OpenGL ES 2 reads no depth from the camera target: the objects' depth
// drawn again into a texture of its own, without batching.
RenderTexture* RenderBasePassDepth(LegacyDeferredState& state, Camera& camera)
{
    RenderLoopContext& context = *state.context;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& global = GetDefaultPassContext();
    const RectInt rect = camera.GetPixelRectInt();
    RenderTexture* texture =
        MakePooledTexture(rect.width, rect.height, kDefaultDepthFormat, kColorFormatDepth, 1, "Deferred BasePassDepth", true);
    RenderTexture::SetActive(texture);
    context.owner->SetTempTexture(kBasePassDepthSlot, texture);
    device.Clear(kClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    device.SetViewMatrix(context.worldToCamera);
    for (const RenderObjectEntry& object : *state.objects)
    {
        const int32_t subshaderIndex = LegacyDeferredSubShader(object);
        const Quenlar::SubShader* subshader = SubShaderOf(object.shader, subshaderIndex);
        // Fallback objects have no base pass and are missing from the normals too, so the two
        // textures cover the same objects.
        if (subshader == nullptr)
            continue;
        const RenderNode& node = context.nodes[object.nodeIndex];
        SetupLODFade(device, global, node.lodFade);
        // Fade and transform sign go straight to the device rather than through a batch, so they
        // must be set before this object's draws and hold for it alone.
        SetPerObjectTransformSign(device, (node.data.flags & kNodeOddNegativeScale) != 0);
        const SharedMaterialData* material = node.materials[object.materialIndex].sharedData;
        // One batch renderer per object, destroyed at the end of the iteration, before the next
        // object changes the device state.
        BatchRenderer batch(&state, context.nodes, false, false);
        for (int32_t p = 0; p < subshader->m_PassCount; ++p)
        {
            Quenlar::Pass* pass = subshader->m_Passes[size_t(p)];
            // The same light mode as the normals pass, so that depth comes from the passes that
            // wrote the normals.
            if (pass != nullptr && pass->m_State.m_LightMode == kLightModePrePassBase)
                batch.RenderSingle(global, material, object.shader, *pass, p, nullptr, object.nodeIndex, object.submesh, false);
        }
    }
    return texture;
}

// Carries the light stage's result to the final pass. The caller sets cameraDepth beforehand;
// texture stays null if there is no lighting material.
struct LegacyLightBuffer
{
    RenderTexture* texture = nullptr;
    RenderSurfaceBase* cameraDepth = nullptr;
};

// Accumulates the lights and leaves a texture in lightBuffer. Without a lighting material it
// returns at once with the texture null, and the final pass then binds a constant texture instead.
void RenderLegacyLights(LegacyDeferredState& state, const DeferredLightRecords& records, RenderTexture* depthTexture,
                        RenderTexture* normalsSpec, LegacyLightBuffer& lightBuffer)
{
    RenderLoopContext& context = *state.context;
    Camera& camera = *context.camera;
    Material* material = GetLegacyLightingMaterial();
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& global = GetDefaultPassContext();
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    if (depthTexture != nullptr)
    {
        global.properties.SetTexture(names.cameraDepthTexture.index, depthTexture);
        global.properties.SetTexture(names.lastCameraDepthTexture.index, depthTexture);
    }
    // The value that stands for no light: 0 in HDR, 1 in LDR. The black and white textures chosen
    // in the final pass follow the same rule, so change them together.
    const float start = state.hdr ? 0.0f : 1.0f;
    if (HasDeferredLights(records))
    {
        const RectInt rect = camera.GetPixelRectInt();
        const int32_t format = state.hdr ? RenderTexture::kFormatDefaultHDR : kColorFormatDefault;
        lightBuffer.texture = MakePooledTexture(rect.width, rect.height, 0, format, 1, "Light Buffer", true);
        // Only the colour load is skipped, since the clear below overwrites it. Depth and stencil
        // are kept for the lights to test against.
        BindOverDepth(lightBuffer.texture, lightBuffer.cameraDepth, RenderTexture::kDontLoadColor);
        device.Clear(kClearColor, ColorRGBAf(start, start, start, start), 1.0f, 0);
    }
    DeferredLightTarget target;
    target.material = material;
    // Pass order of the lighting material: 0 for LDR, 1 for HDR, which is why two passes are
    // required of it.
    target.pass = state.hdr ? 1 : 0;
    target.hdr = state.hdr;
    target.lightBuffer = lightBuffer.texture;
    target.lightBufferColor = lightBuffer.texture != nullptr ? lightBuffer.texture->GetColorSurface() : nullptr;
    target.cameraDepth = lightBuffer.cameraDepth;
    target.receiversInFallback = state.receiversInFallback;
    // Called even when there are no deferred lights; the target then carries a null light buffer
    // and a null colour surface.
    RenderDeferredLights(context, records, normalsSpec, state.layerStencil, target, global);
    // No light needed a full-size buffer, so a 16 by 16 one is filled with the starting value.
    // Every sample of it reads as no light: 0 in HDR, 1 in LDR.
    if (lightBuffer.texture == nullptr)
    {
        lightBuffer.texture =
            MakePooledTexture(kFakeLightBufferSide, kFakeLightBufferSide, 0, kColorFormatDefault, 1, "Fake Light Buffer", false);
        RenderTexture::SetActive(lightBuffer.texture);
        device.Clear(kClearColor, ColorRGBAf(start, start, start, start), 1.0f, 0);
        device.ResetSurfaceState(lightBuffer.cameraDepth);
    }
    context.owner->SetTempTexture(kLightBufferSlot, lightBuffer.texture);
}

// Draws the objects once more into the camera target, now reading the light buffer. lightBuffer
// may be null.
void RenderLegacyFinalPass(LegacyDeferredState& state, Camera& camera, RenderTexture* lightBuffer)
{
    RenderLoopContext& context = *state.context;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& global = GetDefaultPassContext();
    device.SetOddNegativeScale(false);
    RenderTexture::SetActive(camera.GetCurrentRenderTarget());
    camera.Clear(true);
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    const float scale[2] = {1.0f, 1.0f};
    const float offset[2] = {0.0f, 0.0f};
    // It is null only when the lighting material was missing. The constant texture then gives the
    // same result as a buffer that no light has touched.
    if (lightBuffer != nullptr)
        global.properties.SetTexture(names.lightBuffer.index, lightBuffer);
    else
        global.properties.SetTextureWithPlacement(names.lightBuffer.index, state.hdr ? GetBlackTexture() : GetWhiteTexture(), scale,
                                                  offset);
    camera.ExecuteCommandBuffers(kCameraEventBeforeFinal);
    SetLightmapDecodeValues(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), Vector4f(1.0f, 1.0f, 0.0f, 0.0f), global.properties);
    device.SetViewMatrix(context.worldToCamera);

    BatchRenderer batch(&state, context.nodes, false, true);
    ObjectStateTrackers trackers;
    StartObjectStateTrackers(device, trackers, &state, nullptr);
    DeferredStateKey applied;
    for (const RenderObjectEntry& object : *state.objects)
    {
        const int32_t subshaderIndex = LegacyDeferredSubShader(object);
        const Quenlar::SubShader* subshader = SubShaderOf(object.shader, subshaderIndex);
        // Fallback objects are still in the list and belong to the forward loop; drawing them here
        // as well would draw them twice.
        if (subshader == nullptr)
            continue;
        const RenderNode& node = context.nodes[object.nodeIndex];
        ApplyLightmapScaleOffset(batch, trackers, node);
        ApplyLODFade(batch, trackers, node.lodFade);
        ApplyNodeSH(batch, trackers.sh, state.probes, node);
        if ((state.probes.flags & 1) != 0)
            ApplyNodeProxyVolume(batch, device, trackers, context.sharedScene, node);
        uint32_t objectFlags = uint32_t(node.callbackFlags);
        // Probe lighting has just been applied for this one node, so the object must not ask for
        // instancing. The flags are a local copy and the node keeps its own.
        if (NeedsLightProbes(node, state.probes.flags))
            objectFlags &= ~kObjectWantsInstancing;
        // No stencil state and reference 0: the layer marks serve the lights, which are finished
        // by now.
        DrawDeferredObjectPasses(GetGfxDevice(), GetDefaultPassContext(), batch, applied, context, state.lightmaps.Get(), object,
                                 *subshader, subshaderIndex, kLightModePrePassFinal, objectFlags, nullptr, 0);
    }
    batch.Flush();
    global.keywords.Disable(kKeywordInstancingOn);
    camera.ExecuteCommandBuffers(kCameraEventAfterFinal);
}
} // namespace

// Passes the cached identifier along with the number of passes the shader must have, as the light
// stage indexes pass 0 or 1 without checking.
Material* GetLegacyLightingMaterial()
{
    return GetRenderPathMaterial(GraphicsSettings::kLegacyDeferredLighting, s_LegacyLightingMaterial, kLegacyLightingPassCount);
}

// The base, depth and final passes all choose through this function, so they agree on which
// objects to draw and which to skip.
int32_t LegacyDeferredSubShader(const RenderObjectEntry& object)
{
    return RenderPathSubShader(object, kPrePassRenderPath);
}

void RenderLegacyDeferred(RenderLoopContext& context, dynamic_array<RenderObjectEntry>& opaqueObjects,
                          dynamic_array<RenderObjectEntry>& fallbackList, CullResults& results, RenderTexture*& depthTarget,
                          RenderTexture*& depthNormals, bool& separateDepth)
{
    // The outputs are reset first, so the caller never sees values left from an earlier camera.
    depthTarget = nullptr;
    depthNormals = nullptr;
    separateDepth = false;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& global = GetDefaultPassContext();

    LegacyDeferredState state;
    state.context = &context;
    state.objects = &opaqueObjects;
    state.hdr = camera.IsUsingHDR();
    InitLightProbeContext(state.probes);
    const GraphicsCaps* caps = GetGraphicsCaps();
    const bool frontToBack = UseFrontToBackOrder(camera.GetOpaqueSortMode(), false);
    // Sorts the caller's list in place, before any pass walks it. Being stable, it leaves objects
    // that compare equal in the order they arrived.
    std::stable_sort(opaqueObjects.begin(), opaqueObjects.end(),
                     [&](const RenderObjectEntry& a, const RenderObjectEntry& b)
                     { return LegacyDeferredObjectLess(a, b, context.nodes, frontToBack); });

    if (const RenderSettings* settings = GetRenderSettings())
        settings->SetupAmbient();
    BuildLayerStencilTable(state.layerStencil, ExcludedLayerMask(results.lights));
    // The global stencil value is zero throughout the base pass and the lights, and gets its old
    // value back before the final pass.
    const uint8_t savedStencil = global.stencil;
    global.stencil = 0;

    RenderTexture* normalsSpec = RenderNormalsSpecPass(state, camera, fallbackList);
    depthTarget = normalsSpec;
    // Only valid bounds are widened. Each side moves out by the margin, so a box from 0 to 10 with
    // a margin of 1 would run from -1 to 11.
    if (state.receivers.IsValid())
    {
        const Vector3f margin(kReceiverBoundsMargin, kReceiverBoundsMargin, kReceiverBoundsMargin);
        state.receivers = MinMaxAABB(state.receivers.m_Min - margin, state.receivers.m_Max + margin);
    }
    DeferredLightRecords records;
    // Null bounds tell the builder that no object receives shadows. The call must follow the base
    // pass, which finds the receivers.
    BuildDeferredLightRecords(records, results.lights, results, context.shadowCache, state.receivers.IsValid() ? &state.receivers : nullptr,
                              &camera);

    RenderSurfaceBase* cameraColor = nullptr;
    RenderSurfaceBase* cameraDepth = nullptr;
    CameraTargetSurfaces(camera, cameraColor, cameraDepth);
    RenderTexture* target = camera.GetCurrentRenderTarget();
    // The render target can serve as the depth texture only if it has a depth format. Otherwise
    // this is null, and the light stage leaves the global depth textures as they were.
    RenderTexture* depthTexture = target != nullptr && target->GetDepthFormat() != 0 ? target : nullptr;
    LegacyLightBuffer lightBuffer;
    lightBuffer.cameraDepth = cameraDepth;
    if (device.GetRenderer() == kGfxRendererOpenGLES2)
    {
        depthTexture = RenderBasePassDepth(state, camera);
        depthTarget = depthTexture;
        separateDepth = true;
        // The lights are now tested against the redrawn depth instead of the camera's.
        lightBuffer.cameraDepth = depthTexture != nullptr ? depthTexture->GetDepthSurface() : nullptr;
    }
    else if (RenderTexture* copied = caps != nullptr && caps->hasNativeDepthTexture ? CopyDeferredDepth(context, cameraDepth) : nullptr)
    {
        // Reached only when the device has native depth textures and the copy succeeded. Otherwise
        // the target chosen above stays in use and depthTarget remains the normals texture. The
        // lights sample the copy but still test against the camera's own depth.
        depthTexture = copied;
        depthTarget = copied;
        separateDepth = true;
    }

    RenderLegacyLights(state, records, depthTexture, normalsSpec, lightBuffer);
    global.stencil = savedStencil;
    if (camera.GetClearStencilAfterLightingPass())
    {
        // The base pass left its marks in the stencil over the camera's depth. They can be cleared
        // only now, after the lights have used them.
        RenderTexture::SetActive(target);
        device.Clear(kClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    }
    RenderLegacyFinalPass(state, camera, lightBuffer.texture);

    // The command buffers of the final pass may have changed the view, so the matrix and the
    // transform sign are set again for whatever draws next.
    device.SetViewMatrix(context.worldToCamera);
    device.SetOddNegativeScale(false);
    // Pairs with the build above; no path between the two returns early, and a new one would have
    // to release the records as well.
    ReleaseDeferredLightRecords(records);
}
