/*
 * Turns a directional light's cascade atlas into a mask of the camera's pixel size by drawing one
 * full-screen quad. CollectScreenSpaceShadows runs the whole resolve; the small functions before
 * it choose the filter subshader and the keywords. The keywords in the pass context go through two
 * states: those of the resolve, set before the draw, and those of the lit passes, set after it.
 * The material is shared by all calls, and the atlas is consumed by each call, whether or not it
 * succeeds.
 */
#include "Runtime/Camera/Shadows/ScreenSpaceShadows.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lights/CulledLights.h"
#include "Runtime/Camera/RenderLoops/DeviceMatrices.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Quenlar/ShaderTags.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Camera/BuiltinKeywordBits.h"

namespace
{

Material* s_ScreenSpaceShadowMaterial = nullptr;

// The subshader whose "ShadowmapFilter" tag has the value; -1 when none.
int32_t FindFilterSubShader(const Shader& shader, const char* value)
{
    // A variant without a name counts as not found, which lets the caller try preferred and
    // fallback in the same way.
    if (value == nullptr)
        return -1;
    return shader.FindSubShaderByTag(ShaderTagNameToID("ShadowmapFilter"), ShaderTagNameToID(value));
}

void SetBit(ShaderPassContext& context, uint64_t bit, bool on)
{
    if (on)
        context.keywords.words[0] |= bit;
    else
        context.keywords.words[0] &= ~bit;
}
} // namespace

bool UseSoftScreenSpaceShadows(int32_t lightShadowType, int32_t qualityShadows, float shadowDistance, bool lowestGLES, int32_t shaderLevel)
{
    return lightShadowType == 2 && qualityShadows >= 2 && shadowDistance > 0.0f && !lowestGLES && shaderLevel >= 30;
}

bool ForcesInverseProjection(bool implicitProjection, const Matrix4x4f& projection)
{
    // The matrix is looked at only when it was set explicitly; an implicit perspective projection
    // also has a different bottom row, but needs no special variant.
    if (implicitProjection)
        return false;
    return projection.Get(3, 0) != 0.0f || projection.Get(3, 1) != 0.0f || projection.Get(3, 2) != 0.0f || projection.Get(3, 3) != 1.0f;
}

ScreenSpaceShadowVariant ChooseScreenSpaceShadowVariant(bool soft, bool forcedInverseProjection)
{
    // Only the soft variant with the forced inverse has a fallback: a shader without that
    // subshader still filters with the plain 5 x 5 one. The hard variants fall through to
    // subshader 0.
    if (soft)
        return forcedInverseProjection ? ScreenSpaceShadowVariant{"PCF_5x5_FORCE_INV_PROJECTION_IN_PS", "PCF_5x5"}
                                       : ScreenSpaceShadowVariant{"PCF_5x5", nullptr};
    return forcedInverseProjection ? ScreenSpaceShadowVariant{"HardShadow_FORCE_INV_PROJECTION_IN_PS", nullptr}
                                   : ScreenSpaceShadowVariant{nullptr, nullptr};
}

void SetScreenSpaceResolveKeywords(ShaderPassContext& context, bool castsShadows, int32_t shadowProjection)
{
    // All five bits are cleared first, so that nothing set for the light before can select another
    // shader variant; the resolve reads the atlas as a depth map.
    context.keywords.words[0] &= ~(kShadowsDepth | kShadowsScreen | kShadowsCube | kShadowsSoft | kShadowsSplitSpheres);
    SetBit(context, kShadowsSplitSpheres, castsShadows && shadowProjection == 1);
    SetBit(context, kShadowsDepth, true);
}

void SetScreenSpaceResultKeywords(ShaderPassContext& context, bool softLight, bool castsShadows, int32_t shadowProjection)
{
    // Softness here follows the light alone, while the filter of the resolve also depends on
    // quality and device. The depth and cube bits go off because the lit passes now sample the
    // mask.
    SetBit(context, kShadowsSoft, softLight);
    SetBit(context, kShadowsSplitSpheres, castsShadows && shadowProjection == 1);
    SetBit(context, kShadowsDepth, false);
    SetBit(context, kShadowsCube, false);
    SetBit(context, kShadowsScreen, true);
}

Material* GetScreenSpaceShadowMaterial()
{
    return s_ScreenSpaceShadowMaterial;
}

RenderTexture* CollectScreenSpaceShadows(Camera& camera, const LightData& light, RenderTexture* shadowMap, int32_t lightShadowType,
                                         int32_t shadowProjection, ShaderPassContext& passContext)
{
    RenderTexturePool* pool = GetRenderTexturePool();
    // No device here renders two eyes, so the map never waits for a second one.
    const bool stereo = false;
    if (const GraphicsSettings* settings = GetGraphicsSettings())
    {
        const BuiltinShaderSettings& setting = settings->GetBuiltinShaderSettings(GraphicsSettings::kScreenSpaceShadows);
        // Takes the static by reference and keeps it up to date with the shader chosen in the
        // settings; without settings the material stays as it was.
        SetupCustomRenderPathMaterial(PPtr<Shader>(setting.m_Shader.instanceID), s_ScreenSpaceShadowMaterial, 1);
    }
    Material* material = s_ScreenSpaceShadowMaterial;
    if (material == nullptr || material->GetShader() == nullptr)
    {
        LogMessageOnce("Screenspace cascaded shadow map support is disabled in graphics settings", 512);
        // The atlas is released on the failing paths as well, so the caller can follow one rule
        // and forget it after the call.
        if (!stereo && pool != nullptr && shadowMap != nullptr)
            pool->ReleaseTempBuffer(shadowMap);
        return nullptr;
    }
    const bool castsShadows = light.shadowType != 0;
    SetScreenSpaceResolveKeywords(passContext, castsShadows, shadowProjection);

    const Rectf rect = camera.GetPixelRect();
    RenderTexture* mask = pool != nullptr ? pool->GetTempBuffer(int32_t(rect.width), int32_t(rect.height), 0, 0, 0, 1, 0, 1) : nullptr;
    if (mask == nullptr)
    {
        if (!stereo && pool != nullptr && shadowMap != nullptr)
            pool->ReleaseTempBuffer(shadowMap);
        return nullptr;
    }
    mask->SetName("Screenspace ShadowMap");
    RenderTexture::SetActive(mask, 0, -1, 0, 0);
    GfxDevice& device = GetGfxDevice();
    device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 1.0f, 0.0f), 1.0f, 0);
    LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
    // The binding stays on the shared material after the atlas has gone back to the pool; each
    // call binds its own atlas before drawing.
    material->SetTexture(GetRenderPipelineProperties().shadowMapTexture.index, shadowMap);

    // Lights carry no command buffers yet, so events 2 and 3 run nothing.
    const QualityLevelSettings& quality = GetQualityServices().GetCurrentQualityLevel();
    const GraphicsCaps& caps = *GetGraphicsCaps();
    const bool soft =
        UseSoftScreenSpaceShadows(lightShadowType, quality.shadows, quality.shadowDistance, caps.gles.apiLevel == 2, caps.shaderCaps);
    const bool forced = ForcesInverseProjection(camera.IsImplicitProjection(), camera.GetProjectionMatrix());
    const ScreenSpaceShadowVariant variant = ChooseScreenSpaceShadowVariant(soft, forced);
    Shader& shader = *material->GetShader();
    int32_t subshader = FindFilterSubShader(shader, variant.preferred);
    // The search goes from the preferred name to the fallback and then to subshader 0, so a shader
    // without matching tags still draws.
    if (subshader < 0)
        subshader = FindFilterSubShader(shader, variant.fallback);
    if (subshader < 0)
        subshader = 0;
    // Comes after the resolve keywords were set, since the pass is chosen with the context that
    // holds them.
    const uint32_t* pass = material->SetPass(0, passContext, subshader);

    const float farPlane = camera.GetProjectionFar();
    // The flip turns camera space, which looks down -z, into a space with positive depth, so that
    // the rays below point forward with z equal to the far distance.
    Matrix4x4f toView;
    toView.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    toView *= camera.GetWorldToCameraMatrix();
    device.ImmediateBegin(kPrimitiveQuads, pass);
    const float corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (const auto& corner : corners)
    {
        // Each corner carries its point on the far plane as the normal. Interpolated over the
        // quad, this gives every pixel the view-space far point behind it; with a far plane at 100
        // the centre of a symmetric view gets (0, 0, 100).
        const Vector3f ray = toView.MultiplyPoint3(camera.ViewportToWorldPoint(Vector3f(corner[0], corner[1], farPlane)));
        device.ImmediateTexCoord(0, corner[0], corner[1], 0.0f);
        device.ImmediateNormal(ray.x, ray.y, ray.z);
        // The position comes last because it completes the vertex with the texture coordinate and
        // normal given before it.
        device.ImmediateVertex(corner[0], corner[1], 0.1f);
    }
    device.ImmediateEnd();

    // Only after the draw: once released, the pool may hand the atlas to someone else.
    if (!stereo && pool != nullptr && shadowMap != nullptr)
        pool->ReleaseTempBuffer(shadowMap);
    SetScreenSpaceResultKeywords(passContext, lightShadowType == 2, castsShadows, shadowProjection);
    // The mask is a temporary buffer too and now belongs to the caller.
    return mask;
}
