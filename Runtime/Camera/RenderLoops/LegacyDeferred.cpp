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
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/Camera/RenderLoops/SHConstants.h"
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
constexpr uint8_t kStencilReplaceCode = 2;
constexpr int32_t kPrePassRenderPath = 3;
constexpr int32_t kLightModePrePassBase = 6;
constexpr int32_t kLightModePrePassFinal = 7;
constexpr int32_t kFakeLightBufferSide = 16;
constexpr int32_t kColorFormatDepth = 1;
constexpr int32_t kColorFormatDefault = 0;
constexpr int32_t kBasePassDepthFormat = 2;
constexpr uint32_t kClearColor = 1;
constexpr uint32_t kClearAll = 7;
constexpr uint32_t kClearStencil = 4;
constexpr int32_t kCameraClearNothing = 4;
constexpr float kReceiverBoundsMargin = 0.01f;
constexpr int32_t kCameraEventBeforeBase = 4;
constexpr int32_t kCameraEventAfterBase = 5;
constexpr int32_t kCameraEventBeforeLighting = 6;
constexpr int32_t kCameraEventAfterLighting = 7;
constexpr int32_t kCameraEventBeforeFinal = 8;
constexpr int32_t kCameraEventAfterFinal = 9;

// By identifier: the material may be destroyed with the scene's objects.
InstanceID s_LegacyLightingMaterial = 0;

bool IsLegacyLightmapped(const RenderNode& node)
{
    return node.data.lightmapIndex < kNoStaticLightmap;
}

// The loop's state for one camera render.
struct LegacyDeferredState
{
    RenderLoopContext* context = nullptr;
    dynamic_array<RenderObjectEntry>* objects = nullptr;
    LayerStencilTable layerStencil;
    uint8_t probeFlags = 0;
    bool hdr = false;
    MinMaxAABB receivers;
    bool receiversInFallback = false;
};

bool WithinShadowDistance(const RenderLoopContext& context, const RenderObjectEntry& object, const RenderNode& node)
{
    const ShadowCullData& cull = context.culling.shadowCull;
    const float distance = cull.shadowDistance;
    if (object.depth <= distance)
        return true;
    const Vector3f forward = cull.viewDirection;
    const Vector3f& e = node.worldBounds.m_Extent;
    const float reach = std::fabs(forward.x) * e.x + std::fabs(forward.y) * e.y + std::fabs(forward.z) * e.z;
    return object.depth - reach <= distance;
}

void GrowReceivers(MinMaxAABB& bounds, const AABB& box)
{
    bounds.Encapsulate(box.m_Center - box.m_Extent);
    bounds.Encapsulate(box.m_Center + box.m_Extent);
}

const Quenlar::SubShader* SubShaderOf(const Shader* shader, int32_t index)
{
    const Quenlar::ParsedShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
    if (parsed == nullptr || index < 0 || size_t(index) >= parsed->GetSubShaderCount())
        return nullptr;
    return &parsed->GetSubShader(size_t(index));
}

// The camera target's colour and depth surfaces, the back buffer's without one.
void CameraTargetSurfaces(Camera& camera, RenderSurfaceBase*& color, RenderSurfaceBase*& depth)
{
    RenderTexture* target = camera.GetCurrentRenderTarget();
    GfxDevice& device = GetGfxDevice();
    color = target != nullptr ? target->GetColorSurface() : device.GetBackBufferColorSurface();
    depth = target != nullptr ? target->GetDepthSurface() : device.GetBackBufferDepthSurface();
}

RenderTexture* MakePooledTexture(int32_t width, int32_t height, int32_t depthFormat, int32_t colorFormat, int32_t antiAliasing,
                                 const char* name, bool pointFilter)
{
    RenderTexturePool* pool = GetRenderTexturePool();
    RenderTexture* texture =
        pool != nullptr ? pool->GetTempBuffer(width, height, depthFormat, colorFormat, 0, 1, 0, antiAliasing) : nullptr;
    if (texture == nullptr)
        return nullptr;
    texture->SetName(name);
    if (pointFilter)
        texture->SetFilterMode(0);
    texture->Create();
    return texture;
}

void BindOverDepth(RenderTexture* texture, RenderSurfaceBase* depth, uint32_t flags)
{
    RenderSurfaceBase* color = texture != nullptr ? texture->GetColorSurface() : nullptr;
    RenderTexture* owner = texture;
    RenderTexture::SetActiveSurfaces(1, &color, depth, &owner, 0, -1, 0, flags);
}

GfxStencilState BasePassStencilState()
{
    GfxStencilState stencil{};
    stencil.enable = 1;
    stencil.readMask = 0xFF;
    stencil.writeMask = uint8_t(kBasePassStencilWriteMask);
    stencil.frontCompare = stencil.backCompare = kCompareAlways;
    stencil.frontPass = stencil.backPass = kStencilReplaceCode;
    stencil.frontFail = stencil.backFail = kStencilKeep;
    stencil.frontDepthFail = stencil.backDepthFail = kStencilKeep;
    return stencil;
}

// The packed per-object key of the state comparison: odd negative scale in
// bit 15, LOD-fade mode in bits 16-17, the subshader below.
uint32_t PackedObjectKey(const RenderNode& node, int32_t subshader)
{
    uint32_t key = uint32_t(subshader) & 0x7FFF;
    if ((node.data.flags & kNodeOddNegativeScale) != 0)
        key |= 1u << 15;
    if (node.lodFade > 0.0f)
        key |= 1u << 16;
    else if (node.lodFade < 0.0f)
        key |= 3u << 16;
    return key;
}

struct LegacyStateKey
{
    const SharedMaterialData* material = nullptr;
    const Shader* shader = nullptr;
    const void* pass = nullptr;
    uint32_t packed = 0xFFFFFFFFu;
    uint32_t lightmaps = 0;
    uint32_t stencil = 0;
    bool operator==(const LegacyStateKey& o) const
    {
        return material == o.material && shader == o.shader && pass == o.pass && packed == o.packed && lightmaps == o.lightmaps &&
               stencil == o.stencil;
    }
};

// The per-object state both object passes apply after a flush.
void ApplyObjectState(GfxDevice& device, ShaderPassContext& context, const RenderNode& node)
{
    SetupLODFade(device, context, node.lodFade);
    SetPerObjectTransformSign(device, (node.data.flags & kNodeOddNegativeScale) != 0);
    SetLightmapBuiltins(nullptr, node.data.lightmapIndex, int16_t(node.data.dynamicLightmapIndex), context);
}

// One object's passes of the light mode through the batch: the state goes
// to the device again when the key changes or the batch refuses the object;
// a stencil state given is set with the reference after the pass.
void DrawObjectPasses(BatchRenderer& batch, LegacyStateKey& applied, const RenderLoopContext& context, const RenderObjectEntry& object,
                      const Quenlar::SubShader& subshader, int32_t subshaderIndex, int32_t lightMode, uint32_t objectFlags,
                      const DeviceStencilState* stencil, uint32_t reference)
{
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& global = GetDefaultPassContext();
    const RenderNode& node = context.nodes[object.nodeIndex];
    const SharedMaterialData* material = node.materials[object.materialIndex].sharedData;
    for (int32_t p = 0; p < subshader.m_PassCount; ++p)
    {
        Quenlar::Pass* pass = subshader.m_Passes[size_t(p)];
        if (pass == nullptr || pass->m_State.m_LightMode != lightMode)
            continue;
        LegacyStateKey key{material,
                           object.shader,
                           pass,
                           PackedObjectKey(node, subshaderIndex),
                           uint32_t(node.data.lightmapIndex) | (uint32_t(node.data.dynamicLightmapIndex) << 16),
                           reference};
        if (!(key == applied) || !batch.CanAddToBatch(node, objectFlags))
        {
            batch.Flush();
            applied = key;
            ApplyObjectState(device, global, node);
            batch.ApplyShaderPass(global, material, object.shader, *pass, p, objectFlags, false);
            if (stencil != nullptr)
                device.SetStencilState(stencil, int32_t(reference));
        }
        batch.Add({object.nodeIndex, object.submesh});
    }
}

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
    RenderTexture* normals = MakePooledTexture(rect.width, rect.height, 0, kColorFormatDefault,
                                               target != nullptr ? target->GetAntiAliasing() : 1, "Deferred NormalsSpec", true);
    const bool clearsNothing = camera.GetClearFlags() == kCameraClearNothing;
    BindOverDepth(normals, cameraDepth,
                  clearsNothing ? RenderTexture::kDontLoadColor : RenderTexture::kDontLoadColor | RenderTexture::kDontLoadDepth);
    context.owner->SetTempTexture(kNormalsSpecSlot, normals);
    device.Clear(clearsNothing ? kClearColor : kClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    device.SetViewMatrix(context.worldToCamera);
    camera.ExecuteCommandBuffers(kCameraEventBeforeBase);

    BatchRenderer batch(&state, context.nodes, false, true);
    LegacyStateKey applied;
    for (const RenderObjectEntry& object : *state.objects)
    {
        const RenderNode& node = context.nodes[object.nodeIndex];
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
            fallbackList.push_back(object);
            continue;
        }
        const bool baked = IsLegacyLightmapped(node) || NeedsLightProbes(node, state.probeFlags);
        const int32_t layerBit = node.layer >= 0 && node.layer < 32 ? state.layerStencil.bits[node.layer] : -1;
        const uint32_t reference = (layerBit >= 0 ? 1u << layerBit : 0u) | kStencilNonBackground | (baked ? 0u : kStencilNotBaked) |
                                   (withinShadows ? 0u : kStencilBeyondShadows);
        uint32_t objectFlags = uint32_t(node.callbackFlags);
        if (baked)
            objectFlags &= ~kObjectWantsInstancing;
        if (receives)
            GrowReceivers(state.receivers, node.worldBounds);
        DrawObjectPasses(batch, applied, context, object, *subshader, subshaderIndex, kLightModePrePassBase, objectFlags, stencil,
                         reference);
    }
    batch.Flush();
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
        MakePooledTexture(rect.width, rect.height, kBasePassDepthFormat, kColorFormatDepth, 1, "Deferred BasePassDepth", true);
    RenderTexture::SetActive(texture);
    context.owner->SetTempTexture(kBasePassDepthSlot, texture);
    device.Clear(kClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    device.SetViewMatrix(context.worldToCamera);
    for (const RenderObjectEntry& object : *state.objects)
    {
        const int32_t subshaderIndex = LegacyDeferredSubShader(object);
        const Quenlar::SubShader* subshader = SubShaderOf(object.shader, subshaderIndex);
        if (subshader == nullptr)
            continue;
        const RenderNode& node = context.nodes[object.nodeIndex];
        SetupLODFade(device, global, node.lodFade);
        SetPerObjectTransformSign(device, (node.data.flags & kNodeOddNegativeScale) != 0);
        const SharedMaterialData* material = node.materials[object.materialIndex].sharedData;
        BatchRenderer batch(&state, context.nodes, false, false);
        for (int32_t p = 0; p < subshader->m_PassCount; ++p)
        {
            Quenlar::Pass* pass = subshader->m_Passes[size_t(p)];
            if (pass != nullptr && pass->m_State.m_LightMode == kLightModePrePassBase)
                batch.RenderSingle(global, material, object.shader, *pass, p, nullptr, object.nodeIndex, object.submesh, false);
        }
    }
    return texture;
}

// The camera target's depth copied into a texture the lights can read, on
// the OpenGL ES 3 device types; null elsewhere.
RenderTexture* CopyDeferredDepth(RenderLoopContext& context, RenderSurfaceBase* cameraDepth)
{
    GfxDevice& device = GetGfxDevice();
    if (device.GetRenderer() != kGfxRendererOpenGLES3 && device.GetRenderer() != kGfxRendererOpenGLES31)
        return nullptr;
    Camera& camera = *context.camera;
    const RectInt rect = camera.GetPixelRectInt();
    RenderTexture* target = camera.GetCurrentRenderTarget();
    const int32_t depthFormat = target != nullptr ? target->GetDepthFormat() : kBasePassDepthFormat;
    RenderTexture* texture = MakePooledTexture(rect.width, rect.height, depthFormat, kColorFormatDepth, 1, "Deferred Depth", true);
    if (texture == nullptr)
        return nullptr;
    context.owner->SetTempTexture(kDeferredDepthSlot, texture);
    device.ResolveDepthIntoTexture(cameraDepth, texture->GetDepthSurface());
    return texture;
}

struct LegacyLightBuffer
{
    RenderTexture* texture = nullptr;
    RenderSurfaceBase* cameraDepth = nullptr;
};

void RenderLegacyLights(LegacyDeferredState& state, const DeferredLightRecords& records, RenderTexture* depthTexture,
                        RenderTexture* normalsSpec, LegacyLightBuffer& lightBuffer)
{
    RenderLoopContext& context = *state.context;
    Camera& camera = *context.camera;
    Material* material = GetLegacyLightingMaterial();
    if (material == nullptr)
        return;
    LoadLightVolumeMeshes();
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& global = GetDefaultPassContext();
    ShaderPropertySheet& sheet = global.properties;
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    if (depthTexture != nullptr)
    {
        sheet.SetTexture(names.cameraDepthTexture.index, depthTexture);
        sheet.SetTexture(names.lastCameraDepthTexture.index, depthTexture);
    }
    sheet.SetTexture(names.cameraNormalsTexture.index, normalsSpec);
    sheet.SetTexture(names.lastCameraNormalsTexture.index, normalsSpec);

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
        LoadFullScreenOrthoMatrix(device, 0.0f, camera.GetProjectionFar());
        const Matrix4x4f projection = device.GetProjectionMatrix();
        const Vector4f fade(0.0f, 0.0f, 0.0f, 0.0f);
        auto drawLight = [&](const DeferredLightRecord& record)
        {
            if (record.light == nullptr)
                return;

            if (lightBuffer.texture == nullptr)
            {
                const RectInt rect = camera.GetPixelRectInt();
                const int32_t format = state.hdr ? RenderTexture::kFormatDefaultHDR : kColorFormatDefault;
                lightBuffer.texture = MakePooledTexture(rect.width, rect.height, 0, format, 1, "Light Buffer", true);
                BindOverDepth(lightBuffer.texture, lightBuffer.cameraDepth, RenderTexture::kDontLoadColor);
                const float start = state.hdr ? 0.0f : 1.0f;
                device.Clear(kClearColor, ColorRGBAf(start, start, start, start), 1.0f, 0);
            }
            DeferredLightTarget target;
            target.material = material;
            target.pass = state.hdr ? 1 : 0;
            target.hdr = state.hdr;
            target.lightBuffer = lightBuffer.texture;
            target.lightBufferColor = lightBuffer.texture != nullptr ? lightBuffer.texture->GetColorSurface() : nullptr;
            target.cameraDepth = lightBuffer.cameraDepth;
            const bool quad = ChooseDeferredLightPassStates(*record.light, 0).asQuad;
            device.SetProjectionMatrix(quad ? projection : cameraProjection);
            device.SetViewMatrix(quad ? Matrix4x4f::identity : context.worldToCamera);
            RenderDeferredLight(context, record, state.layerStencil, fade, target, global);
        };
        for (const DeferredLightRecord& record : records.lights)
            drawLight(record);
        drawLight(records.mainLight);
    }
    ResetLightKeywords(global);
    SetBuiltinVectorValue(FindBuiltinVectorIndex("korva_LightmapFade"), 0.0f, 0.0f, 1.0f, 1.0f);
    device.SetStencilState(disabled, 0);
    device.SetWireframe(wireframe);
    if (lightBuffer.texture == nullptr)
    {
        lightBuffer.texture =
            MakePooledTexture(kFakeLightBufferSide, kFakeLightBufferSide, 0, kColorFormatDefault, 1, "Fake Light Buffer", false);
        RenderTexture::SetActive(lightBuffer.texture);
        const float start = state.hdr ? 0.0f : 1.0f;
        device.Clear(kClearColor, ColorRGBAf(start, start, start, start), 1.0f, 0);
        device.ResetSurfaceState(lightBuffer.cameraDepth);
    }
    context.owner->SetTempTexture(kLightBufferSlot, lightBuffer.texture);
    camera.ExecuteCommandBuffers(kCameraEventAfterLighting);
}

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
    if (lightBuffer != nullptr)
        global.properties.SetTexture(names.lightBuffer.index, lightBuffer);
    else
        global.properties.SetTextureWithPlacement(names.lightBuffer.index, state.hdr ? GetBlackTexture() : GetWhiteTexture(), scale,
                                                  offset);
    camera.ExecuteCommandBuffers(kCameraEventBeforeFinal);
    SetLightmapDecodeValues(Vector4f(1.0f, 1.0f, 0.0f, 0.0f), Vector4f(1.0f, 1.0f, 0.0f, 0.0f), global.properties);
    device.SetViewMatrix(context.worldToCamera);

    BatchRenderer batch(&state, context.nodes, false, true);
    SHConstantsCache sh;
    InitSHConstantsCache(sh, &state, nullptr);
    SphericalHarmonicsL2 ambient;
    ambient.SetZero();
    if (const RenderSettings* settings = GetRenderSettings())
        ambient = settings->GetFinalAmbientProbe();
    SetSHConstants(batch, ambient);
    LegacyStateKey applied;
    for (const RenderObjectEntry& object : *state.objects)
    {
        const int32_t subshaderIndex = LegacyDeferredSubShader(object);
        const Quenlar::SubShader* subshader = SubShaderOf(object.shader, subshaderIndex);
        if (subshader == nullptr)
            continue;
        const RenderNode& node = context.nodes[object.nodeIndex];
        uint32_t objectFlags = uint32_t(node.callbackFlags);
        if (NeedsLightProbes(node, state.probeFlags))
            objectFlags &= ~kObjectWantsInstancing;
        DrawObjectPasses(batch, applied, context, object, *subshader, subshaderIndex, kLightModePrePassFinal, objectFlags, nullptr, 0);
    }
    batch.Flush();
    global.keywords.Disable(kKeywordInstancingOn);
    camera.ExecuteCommandBuffers(kCameraEventAfterFinal);
}
} // namespace

Material* GetLegacyLightingMaterial()
{
    const GraphicsSettings* settings = GetGraphicsSettings();
    if (settings == nullptr)
        return nullptr;
    const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting);
    if (setting.m_Mode == 0)
        return nullptr;
    Material* material = dynamic_cast<Material*>(Object::IDToPointer(s_LegacyLightingMaterial));
    SetupCustomRenderPathMaterial(PPtr<Shader>(setting.m_Shader.instanceID), material, kLegacyLightingPassCount);
    s_LegacyLightingMaterial = material != nullptr ? material->GetInstanceID() : 0;
    return material != nullptr && material->GetShader() != nullptr ? material : nullptr;
}

int32_t LegacyDeferredSubShader(const RenderObjectEntry& object)
{
    if (object.subshaderIndex >= 0)
        return object.subshaderIndex;
    const Quenlar::ParsedShader* parsed = object.shader != nullptr ? object.shader->GetParsedShader() : nullptr;
    return parsed != nullptr ? parsed->m_RenderPathSubShaders[kPrePassRenderPath] : -1;
}

void RenderLegacyDeferred(RenderLoopContext& context, dynamic_array<RenderObjectEntry>& opaqueObjects,
                          dynamic_array<RenderObjectEntry>& fallbackList, CullResults& results, RenderTexture*& depthTarget,
                          RenderTexture*& depthNormals, bool& separateDepth)
{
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
    const GraphicsCaps* caps = GetGraphicsCaps();
    const bool frontToBack = UseFrontToBackOrder(camera.GetOpaqueSortMode(), false);
    std::stable_sort(opaqueObjects.begin(), opaqueObjects.end(),
                     [&](const RenderObjectEntry& a, const RenderObjectEntry& b)
                     { return LegacyDeferredObjectLess(a, b, context.nodes, frontToBack); });

    if (const RenderSettings* settings = GetRenderSettings())
        settings->SetupAmbient();
    BuildLayerStencilTable(state.layerStencil, ExcludedLayerMask(results.lights));
    const uint8_t savedStencil = global.stencil;
    global.stencil = 0;

    RenderTexture* normalsSpec = RenderNormalsSpecPass(state, camera, fallbackList);
    depthTarget = normalsSpec;
    if (state.receivers.IsValid())
    {
        const Vector3f margin(kReceiverBoundsMargin, kReceiverBoundsMargin, kReceiverBoundsMargin);
        state.receivers = MinMaxAABB(state.receivers.m_Min - margin, state.receivers.m_Max + margin);
    }
    DeferredLightRecords records;
    BuildDeferredLightRecords(records, results.lights, results, context.shadowCache, state.receivers.IsValid() ? &state.receivers : nullptr,
                              &camera);

    RenderSurfaceBase* cameraColor = nullptr;
    RenderSurfaceBase* cameraDepth = nullptr;
    CameraTargetSurfaces(camera, cameraColor, cameraDepth);
    RenderTexture* target = camera.GetCurrentRenderTarget();
    RenderTexture* depthTexture = target != nullptr && target->GetDepthFormat() != 0 ? target : nullptr;
    LegacyLightBuffer lightBuffer;
    lightBuffer.cameraDepth = cameraDepth;
    if (device.GetRenderer() == kGfxRendererOpenGLES2)
    {
        depthTexture = RenderBasePassDepth(state, camera);
        depthTarget = depthTexture;
        separateDepth = true;
        lightBuffer.cameraDepth = depthTexture != nullptr ? depthTexture->GetDepthSurface() : nullptr;
    }
    else if (RenderTexture* copied = caps != nullptr && caps->hasNativeDepthTexture ? CopyDeferredDepth(context, cameraDepth) : nullptr)
    {
        depthTexture = copied;
        depthTarget = copied;
        separateDepth = true;
    }

    RenderLegacyLights(state, records, depthTexture, normalsSpec, lightBuffer);
    global.stencil = savedStencil;
    if (camera.GetClearStencilAfterLightingPass())
    {
        RenderTexture::SetActive(target);
        device.Clear(kClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    }
    RenderLegacyFinalPass(state, camera, lightBuffer.texture);

    device.SetViewMatrix(context.worldToCamera);
    device.SetOddNegativeScale(false);
    ReleaseDeferredLightRecords(records);
}
