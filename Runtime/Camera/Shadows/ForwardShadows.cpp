/*
 * Gathers a receiver box per shadowed light, gets a shadow map for each and hands the maps to the
 * lit passes. AddShadowReceiverBounds fills the records, PrepareShadows gives each a cached map or
 * a prepared job, RenderForwardShadowMaps turns those into textures, and ApplyLightShadows binds
 * one record for a pass. ForwardShadowState carries the records, the fade values and the
 * soft-shadow flag between these steps, so they have to run in that order. ReleaseShadowJobHeaders
 * comes after the rendering, which still reads the headers.
 */
#include "Runtime/Camera/Shadows/ForwardShadows.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lights/CulledLights.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/Camera/Shadows/CameraShadowMapCache.h"
#include "Runtime/Camera/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Shadows/ShadowRendering.h"
#include "Runtime/Camera/Shadows/ShadowSetup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"

#include <limits>

void GrowShadowReceiverBounds(ForwardShadowRecord& record, const AABB& bounds)
{
    const Vector3f lo = bounds.m_Center - bounds.m_Extent;
    const Vector3f hi = bounds.m_Center + bounds.m_Extent;
    record.receiverMin =
        Vector3f(std::min(record.receiverMin.x, lo.x), std::min(record.receiverMin.y, lo.y), std::min(record.receiverMin.z, lo.z));
    record.receiverMax =
        Vector3f(std::max(record.receiverMax.x, hi.x), std::max(record.receiverMax.y, hi.y), std::max(record.receiverMax.z, hi.z));
}

void AddShadowReceiverBounds(const AABB& bounds, const CulledLight& light, const Matrix4x4f& worldToCamera,
                             dynamic_array<ForwardShadowRecord>& records, float shadowDistance)
{
    for (ForwardShadowRecord& record : records)
    {
        // Lights are told apart by address, so the culled lights must stay where they are while
        // the records are in use.
        if (record.light != &light)
            continue;
        GrowShadowReceiverBounds(record, bounds);
        return;
    }
    if (light.type != kLightDirectional)
    {
        const LightData& data = *light.light;
        // Camera space looks down -z, so the negated z is the light's distance in front of the
        // camera.
        const float inFront = -worldToCamera.MultiplyPoint3(light.position).z;
        const float reach = light.type == kLightArea ? data.areaSize : data.range;
        // A light 50 in front with a range of 10 comes no nearer than 40; with a shadow distance
        // of 30 it gets no record. A light behind the camera has a negative distance and passes.
        // The test runs only when a light has no record yet.
        if (shadowDistance < inFront - reach)
            return;
    }
    ForwardShadowRecord& record = *records.emplace_back();
    record = ForwardShadowRecord();
    record.light = &light;
    record.receiverMin = bounds.m_Center - bounds.m_Extent;
    record.receiverMax = bounds.m_Center + bounds.m_Extent;
}

bool TierUsesCascades()
{
    const GraphicsSettings* settings = GetGraphicsSettings();
    // Missing graphics settings count as no cascades.
    return settings != nullptr && settings->GetTierSettings(GetGraphicsCaps()->activeTier).useCascadedShadowMaps;
}

namespace
{

CachedShadowMap CacheDataOf(const ShadowMapJobHeader& header, RenderTexture* texture)
{
    CachedShadowMap data;
    data.shadowMap = texture;
    for (int32_t i = 0; i < 4; ++i)
    {
        data.worldToShadow[i] = header.worldToShadow[i];
        data.splitDistances[i] = header.splitDistances[i];
        data.splitSpheres[i] = header.splitSpheres[i];
    }
    // The header's fifth split distance lies beyond the four copied above and is kept as a field
    // of its own.
    data.shadowData = header.splitDistances[4];
    data.cascadeCount = header.cascadeCount;
    return data;
}

void ResetMainRecord(ForwardShadowRecord& record)
{
    // The inverted infinite box is the neutral start for GrowShadowReceiverBounds: the first
    // receiver replaces both corners, whereas a box starting at zero would always contain the
    // world origin.
    const float inf = std::numeric_limits<float>::infinity();
    record = ForwardShadowRecord();
    record.receiverMin = Vector3f(inf, inf, inf);
    record.receiverMax = Vector3f(-inf, -inf, -inf);
}
} // namespace

ForwardShadowState::ForwardShadowState()
{
    ResetMainRecord(mainRecord);
}

void InitShadowRecord(ForwardShadowRecord& record, const CulledLight& light, CullResults& results, CameraShadowMapCache* cache,
                      Camera* camera)
{
    record.light = &light;
    record.cached = cache != nullptr ? CameraShadowMapCache::Find(*cache, light.light->lightKey) : nullptr;
    // With a cached map no job is prepared and jobHeader stays as it was. Later steps tell the
    // cases apart by which of the two pointers is set; both null means the light has no map.
    if (record.cached != nullptr)
        return;
    // The padding gives flat receivers some thickness: a floor with y from 0 to 0 becomes -0.01 to
    // 0.01.
    record.receiverMin = record.receiverMin - Vector3f(0.01f, 0.01f, 0.01f);
    record.receiverMax = record.receiverMax + Vector3f(0.01f, 0.01f, 0.01f);
    // The job reads the bounds through a pointer until its fence.
    record.receiverBounds = MinMaxAABB(record.receiverMin, record.receiverMax);
    // The pointer leads into the record itself, so the record must not move from here on; adding
    // to otherRecords could reallocate the array under a running job.
    record.jobHeader = PrepareShadowMaps(results, light, &record.receiverBounds, camera);
}

const CulledLight* PrepareShadows(ForwardShadowState& state, const CulledLight* mainShadowedLight, CullResults& results,
                                  CameraShadowMapCache* cache, Camera* camera)
{
    if (mainShadowedLight != nullptr)
    {
        InitShadowRecord(state.mainRecord, *mainShadowedLight, results, cache, camera);
        // A cached map is bound at once, a prepared one only when it is rendered. With neither,
        // the main light is given up and the caller gets null.
        if (state.mainRecord.cached != nullptr)
            state.mainRecord.binding.texture = state.mainRecord.cached->shadowMap;
        else if (state.mainRecord.jobHeader == nullptr)
            mainShadowedLight = nullptr;
    }
    for (ForwardShadowRecord& record : state.otherRecords)
    {
        // The main light may also have a record among the others, and its map is prepared once,
        // through mainRecord. If it was given up above, the comparison is with null and such a
        // record is prepared like the rest.
        if (record.light == mainShadowedLight)
            continue;
        InitShadowRecord(record, *record.light, results, cache, camera);
        if (record.cached != nullptr)
        {
            record.binding.texture = record.cached->shadowMap;
            record.shadowMatrix = record.cached->worldToShadow[0];
        }
    }
    state.mainShadowedLight = mainShadowedLight;
    return mainShadowedLight;
}

void RenderLightShadowMap(ForwardShadowState& state, ForwardShadowRecord& record, bool softAllowed, Camera& camera,
                          CameraShadowMapCache* cache, ShaderPassContext& passContext)
{
    const CulledLight& light = *record.light;
    const LightData& data = *light.light;
    // Set before RenderShadowMaps, which receives the same context.
    SetLightPassKeywordBits(passContext, light.type, data.shadowType, state.shadowProjection, false, softAllowed);
    GetGfxDevice().SetViewMatrix(camera.GetWorldToCameraMatrix());
    CachedShadowMap made;
    if (record.cached != nullptr)
    {
        // For a directional light on a cascade tier the cached texture is the finished
        // screen-space mask, because the insert at the end stores the mask and not the atlas.
        made = *record.cached;
    }
    else
    {
        RenderTexture* texture = record.jobHeader != nullptr ? RenderShadowMaps(record.jobHeader, passContext) : nullptr;
        if (record.jobHeader != nullptr)
            made = CacheDataOf(*record.jobHeader, texture);
    }
    record.binding.texture = made.shadowMap;
    record.shadowMatrix = made.worldToShadow[0];
    // The screen-space resolve needs a cascade tier, a map and a directional light. Other maps are
    // sampled directly by the lit passes, so here only the keywords are cleared. A cached
    // directional map on a cascade tier takes neither branch, being resolved already.
    if (!TierUsesCascades() || record.binding.texture == nullptr || light.type != kLightDirectional)
    {
        DisableShadowKeywords(passContext);
    }
    else if (record.cached == nullptr)
    {
        // The keywords are set again and the camera's state restored because the shadow map was
        // rendered in between through the same context and device.
        SetLightPassKeywordBits(passContext, kLightDirectional, data.shadowType, state.shadowProjection, false, softAllowed);
        camera.SetupRender(passContext, 0);
        // Must run while the binding still holds the atlas: the sample offsets are worked out from
        // the size of the bound texture.
        SetupShadowParams(state, light, record.binding, record.shadowMatrix, camera, passContext);
        SetupShadowCascadeBuiltins(made.worldToShadow, made.cascadeCount, record.jobHeader->splitDistances, made.splitSpheres, passContext);
        RenderTexture* mask =
            CollectScreenSpaceShadows(camera, data, record.binding.texture, data.shadowType, state.shadowProjection, passContext);
        // CollectScreenSpaceShadows has given the atlas back to the pool, so both the record and
        // the cache copy must switch to the mask. If the resolve failed the mask is null, and
        // nothing is cached below.
        record.binding.texture = mask;
        made.shadowMap = mask;
    }
    // Only maps made in this call are stored; a cached one is in there already.
    if (record.cached == nullptr && made.shadowMap != nullptr && cache != nullptr)
        CameraShadowMapCache::Insert(*cache, made, data.lightKey);
}

void RenderForwardShadowMaps(ForwardShadowState& state, Camera& camera, CameraShadowMapCache* cache, ShaderPassContext& passContext,
                             int32_t callbackFlags)
{
    DisableShadowKeywords(passContext);
    const QualityLevelSettings& quality = GetQualityServices().GetCurrentQualityLevel();
    const bool soft = AreSoftShadowsAllowed(quality.shadows, quality.shadowDistance);
    const bool inUse = state.mainShadowedLight != nullptr || !state.otherRecords.empty();
    state.flags = uint8_t((inUse ? ForwardShadowState::kRecordsInUse : 0) | (soft ? ForwardShadowState::kSoftShadows : 0));
    // Fills fadeDistance and fadeRadius, which SetupShadowParams reads during the resolve, so this
    // has to come before the maps are rendered.
    const Vector4f sphere = GetShadowCullingSphere(camera, state.fadeDistance, state.fadeRadius);
    SetBuiltinVectorValue(FindBuiltinVectorIndex("korva_ShadowFadeCenterAndType"), sphere.x, sphere.y, sphere.z, sphere.w);
    if (state.mainShadowedLight != nullptr && (state.mainRecord.cached != nullptr || state.mainRecord.jobHeader != nullptr))
        RenderLightShadowMap(state, state.mainRecord, soft, camera, cache, passContext);
    for (ForwardShadowRecord& record : state.otherRecords)
    {
        if (record.light != state.mainShadowedLight && (record.cached != nullptr || record.jobHeader != nullptr))
            RenderLightShadowMap(state, record, soft, camera, cache, passContext);
    }
    // Without records nothing was rendered and the camera's target is still the active one.
    if (!inUse)
        return;
    // The maps left their own targets active.
    camera.SetupRender(passContext, kRenderSetTargetAndViewport | callbackFlags);
    // Removes what the last light left behind; each lit pass sets its own keywords through
    // ApplyLightShadows.
    DisableShadowKeywords(passContext);
}

void SetupShadowParams(const ForwardShadowState& state, const CulledLight& light, const ShadowTextureBinding& binding,
                       const Matrix4x4f& shadowMatrix, const Camera& camera, ShaderPassContext& passContext)
{
    // Nothing is written without a texture, so the values of the light before stay in place, and
    // the size queries below need the pointer.
    if (binding.texture == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const int32_t matrix = FindBuiltinMatrixIndex("korva_WorldToShadow0");
    if (matrix >= 0)
        device.GetBuiltinMatrix(matrix) = shadowMatrix;
    passContext.properties.SetTexture(GetRenderPipelineProperties().shadowMapTexture.index, binding.texture);
    // The w component holds the inverse range, for example 0.05 for a range of 20, and 0 for a
    // zero range so that nothing is divided by it.
    if (light.type == kLightPoint)
        SetBuiltinVectorValue(FindBuiltinVectorIndex("_LightPositionRange"), light.position.x, light.position.y, light.position.z,
                              light.range != 0.0f ? 1.0f / light.range : 0.0f);
    const Vector4f fade = CalculateShadowFadeParameters(camera, light.light->shadowStrength, state.fadeDistance, state.fadeRadius);
    SetBuiltinVectorValue(FindBuiltinVectorIndex("korva_LightmapFade"), fade.x, fade.y, fade.z, fade.w);
    SetBuiltinVectorValue(FindBuiltinVectorIndex("_LightShadowData"), fade.x, fade.y, fade.z, fade.w);
    // Half a texel in texture coordinates: a map 2048 wide gives about 0.000244. The four offsets
    // point to the corners of a texel around the sample position.
    const float cx = 0.5f / float(binding.texture->GetWidth());
    const float cy = 0.5f / float(binding.texture->GetHeight());
    SetBuiltinVectorValue(FindBuiltinVectorIndex("_ShadowOffsets0"), -cx, -cy, 0.0f, 0.0f);
    SetBuiltinVectorValue(FindBuiltinVectorIndex("_ShadowOffsets1"), cx, -cy, 0.0f, 0.0f);
    SetBuiltinVectorValue(FindBuiltinVectorIndex("_ShadowOffsets2"), -cx, cy, 0.0f, 0.0f);
    SetBuiltinVectorValue(FindBuiltinVectorIndex("_ShadowOffsets3"), cx, cy, 0.0f, 0.0f);
}

void ApplyLightShadows(const ForwardShadowState& state, const CulledLight& light, const ForwardShadowRecord& record, bool screenSpace,
                       const Camera& camera, ShaderPassContext& passContext)
{
    SetupShadowParams(state, light, record.binding, record.shadowMatrix, camera, passContext);
    // The soft flag was stored by RenderForwardShadowMaps; before that call it is still 0 and the
    // light would be set up with hard shadows.
    SetLightPassKeywordBits(passContext, light.type, light.light->shadowType, state.shadowProjection, screenSpace,
                            (state.flags & ForwardShadowState::kSoftShadows) != 0);
}

void ReleaseShadowJobHeaders(ForwardShadowState& state)
{
    if (state.mainRecord.jobHeader != nullptr)
        state.mainRecord.jobHeader->Release();
    // Clearing the pointer gives up the record's reference, so a second call releases nothing
    // twice.
    state.mainRecord.jobHeader = nullptr;
    for (ForwardShadowRecord& record : state.otherRecords)
    {
        if (record.jobHeader != nullptr)
            record.jobHeader->Release();
        record.jobHeader = nullptr;
    }
}
