// A camera's render after its culling: the target, HDR and the camera's
// shader built-ins, the render loop of its path, the post-render messages,
// the GUI layer and the camera events around them. Culling is in
// CameraCulling.cpp.
#include <algorithm>
#include <cmath>

#include "Platform/libSystem/MachTime.h"
#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/Camera/BillboardGlobals.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/DepthPass.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Geometry/Viewport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Services/Shaders.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"

namespace
{
constexpr int32_t kKeywordHDROn = 21;
constexpr uint32_t kHideFlagRendering = 0x40;

// The camera built-ins SetCameraShaderProps writes, found once.
struct CameraBuiltins
{
    // These initialisers run when the struct is constructed, one name lookup per field; a new
    // built-in needs only a field here and a write in SetCameraShaderProps.
    int32_t worldSpaceCameraPos = FindBuiltinVectorIndex("_WorldSpaceCameraPos");
    int32_t screenParams = FindBuiltinVectorIndex("_ScreenParams");
    int32_t zBufferParams = FindBuiltinVectorIndex("_ZBufferParams");
    int32_t orthoParams = FindBuiltinVectorIndex("korva_OrthoParams");
    int32_t worldToCamera = FindBuiltinMatrixIndex("korva_WorldToCamera");
    int32_t cameraToWorld = FindBuiltinMatrixIndex("korva_CameraToWorld");
    int32_t cameraProjection = FindBuiltinMatrixIndex("korva_CameraProjection");
    int32_t cameraInvProjection = FindBuiltinMatrixIndex("korva_CameraInvProjection");
};
const CameraBuiltins& GetCameraBuiltins()
{
    // A function-local static is built on the first call, so the lookups run at the first camera
    // setup and not during static initialisation of the program.
    static const CameraBuiltins s_Builtins;
    return s_Builtins;
}

void SetMatrixBuiltin(GfxDevice& device, int32_t index, const Matrix4x4f& value)
{
    // A negative index writes nothing, so it cannot reach memory in front of the device's
    // matrices.
    if (index >= 0)
        device.GetBuiltinMatrix(index) = value;
}

float GammaToLinear(float value)
{
    if (value <= 0.04045f)
        return value / 12.92f;
    if (value < 1.0f)
        return std::pow((value + 0.055f) / 1.055f, 2.4f);
    if (value == 1.0f)
        return 1.0f;
    return std::pow(value, 2.2f);
}

struct MultisampleCaps
{
    bool renderTargets;
    bool resolve;
    bool imageEffects;
};
// The three multisampling flags of the capability record as the camera
// names them.
MultisampleCaps GetMultisampleCaps()
{
    const GraphicsCaps& caps = *GetGraphicsCaps();
    // The initialiser is positional and all three fields are bool, so reordering the struct
    // without reordering this line would still compile and silently swap the meanings.
    return {caps.hasMultiSample, caps.hasMultiSampleAutoResolve, caps.hasMultiSampleResolveOnSwitch};
}

// A forward camera's extra depth texture: cascades in the tier, a culled
// directional light casting shadows, and shadows possible at all.
bool CascadedShadowsNeedDepth(const CullResults& results)
{
    const GraphicsSettings* settings = GetGraphicsSettings();
    if (settings == nullptr || !settings->GetTierSettings(GetGraphicsCaps()->activeTier).useCascadedShadowMaps)
        return false;
    const CulledLightSet& lights = results.lights;
    bool shadowedSun = false;
    // Directional lights lead the light list, so only the first directionalCount entries are
    // tested; the size check keeps the walk inside the vector if the count is larger. An entry
    // with a null light counts as casting no shadow.
    for (int64_t i = 0; i < lights.directionalCount && size_t(i) < lights.lights.size(); ++i)
        shadowedSun = shadowedSun || (lights.lights[size_t(i)].light != nullptr && lights.lights[size_t(i)].light->shadowType != 0);
    return shadowedSun && AreShadowsPossible();
}

int32_t QualityAntiAliasing()
{
    return GetQualityServices().GetCurrentQualityLevel().antiAliasing;
}
} // namespace

// Callbacks are kept in the order added and run in that order by each Render that is not a
// replacement render. Nothing here filters duplicates, so adding the same pair twice calls it
// twice. The userData pointer is stored as it is and must outlive its use.
void Camera::AddPostRenderCallback(PostRenderCallbackFunction callback, void* userData)
{
    m_PostRenderCallbacks.push_back(PostRenderCallback{callback, userData});
}

// The area being drawn, in pixels of the surface in use. While the camera draws into an
// intermediate texture the area is that whole texture from its origin: a camera at x 960 drawing
// into a 960 by 1080 temporary gets (0, 0, 960, 1080), not a rectangle starting at 960.
Rectf Camera::GetRenderRectangle() const
{
    Object* target = GetTargetTexture();
    // The current target counts as intermediate only if it is neither the camera's target texture
    // nor the owner of its first target buffer; for those two the camera's own pixel rectangle
    // applies.
    if (m_CurrentRenderTarget != nullptr && m_CurrentRenderTarget != target && m_CurrentRenderTarget != m_TargetBufferOwners[0])
    {
        TextureServices& textures = GetTextureServices();
        return Rectf(0.0f, 0.0f, float(textures.RenderTextureGetWidth(*m_CurrentRenderTarget)),
                     float(textures.RenderTextureGetHeight(*m_CurrentRenderTarget)));
    }
    return GetPixelRect();
}

RenderTexture* Camera::GetTargetRenderTexture(int32_t index) const
{
    // Index 2 names the target of the render in progress, which the camera itself tracks; other
    // indices go to the render loop's slots, which answer null outside 0 to 15.
    if (index == 2)
        return m_CurrentRenderTarget;
    return m_RenderLoop->GetTempTexture(index);
}

bool Camera::CalculateUsingHDR(int32_t renderingPath) const
{
    if (!m_HDR || !IsGfxDevice())
        return false;
    const int32_t format = GetGfxDevice().GetDefaultHDRRTFormat();
    const GraphicsCaps& caps = *GetGraphicsCaps();
    // The range test must come first, because the format then indexes the capability array.
    if (format < 0 || format >= kRenderTextureFormatCount || !caps.supportsRenderTextureFormat[format])
        return false;
    if (renderingPath == 3 && !caps.hasDeferredShadingHDR)
        return false;
    // Quality multisampling rules out HDR except on paths 2 and 3, for which CalculateAntiAliasing
    // answers one sample whatever the quality level says. With a level of 4, path 3 can use HDR
    // and path 1 cannot.
    return QualityAntiAliasing() == 0 || renderingPath == 2 || renderingPath == 3;
}

bool Camera::HasImageEffects(int32_t renderingPath) const
{
    if (renderingPath == 2 || renderingPath == 3)
        return true;
    const MultisampleCaps msaa = GetMultisampleCaps();
    // With multisampling on and no automatic resolve, a filter in either list counts, provided the
    // device has the image-effect capability. Otherwise only the after-opaque list matters, so a
    // camera with just after-everything filters answers false at the last line.
    if (msaa.renderTargets && QualityAntiAliasing() >= 2 && !msaa.resolve)
        return msaa.imageEffects && (!m_RenderLoop->afterOpaqueFilters.empty() || !m_RenderLoop->afterEverythingFilters.empty());
    return !m_RenderLoop->afterOpaqueFilters.empty();
}

int32_t Camera::CalculateAntiAliasing(int32_t renderingPath) const
{
    const MultisampleCaps msaa = GetMultisampleCaps();
    if (!msaa.renderTargets || renderingPath == 2 || renderingPath == 3)
        return 1;
    // A target texture's own sample count wins over the quality level, raised to at least 1 so
    // that a stored 0 still gives a usable count.
    if (Object* target = GetTargetTexture())
        return std::max(1, static_cast<RenderTexture*>(target)->GetAntiAliasing());
    // Without a target texture the quality level applies only where the device has the
    // image-effect capability but no automatic resolve. For example a level of 4 gives 4 there,
    // and 1 on a device that resolves by itself.
    if (!msaa.imageEffects || QualityAntiAliasing() < 2 || msaa.resolve)
        return 1;
    return QualityAntiAliasing();
}

bool Camera::RendersDirectly(bool needsImageEffects) const
{
    if (needsImageEffects || !m_TargetTexture.IsNull())
        return false;
    // An explicit colour buffer rules out direct rendering unless it is the device's present back
    // buffer.
    if (m_TargetColorBuffers[0] != nullptr && IsGfxDevice() && m_TargetColorBuffers[0] != GetGfxDevice().GetBackBufferColorSurface())
        return false;
    const MultisampleCaps msaa = GetMultisampleCaps();
    if (QualityAntiAliasing() >= 2 && msaa.renderTargets && !msaa.resolve)
        return true;
    // Clear modes 1 and 2 replace the colour, while the others leave what is already in the
    // target. Those cameras have to draw over the existing image, hence directly.
    return m_ClearFlags != 1 && m_ClearFlags != 2;
}

// Readies the device and the pass context for this camera. The order matters: HDR is settled
// before the image-filter temporaries are prepared with it, and the current target is stored
// before the viewport is derived from it. With no flags the active surfaces and viewport stay as
// the caller set them, which the depth passes rely on.
void Camera::SetupRender(ShaderPassContext& context, int32_t renderFlags)
{
    const int32_t path = CalculateRenderingPath();
    m_UsingHDR = CalculateUsingHDR(path);
    // The keyword is switched both ways because the context is passed in and may still carry the
    // state of the camera rendered before.
    if (m_UsingHDR)
        context.keywords.Enable(kKeywordHDROn);
    else
        context.keywords.Disable(kKeywordHDROn);

    // A camera with image filters draws into the first of their temporaries,
    // and the chains carry its image to the target.
    auto* target = static_cast<RenderTexture*>(GetTargetTexture());
    if ((renderFlags & kRenderPrepareImageEffects) != 0)
    {
        ImageFilters::Prepare(*m_RenderLoop, false, m_UsingHDR, 1);
        // If preparation yields no temporary, the camera keeps drawing straight to its own target.
        if (m_RenderLoop->imageEffectTextures[0] != nullptr)
            target = m_RenderLoop->imageEffectTextures[0];
    }
    m_CurrentRenderTarget = target;
    GfxDevice& device = GetGfxDevice();
    if ((renderFlags & kRenderSetTargetAndViewport) != 0)
    {
        if (target != nullptr)
        {
            // The texture must exist before its surfaces are asked for in the lines below.
            RenderTexture::EnsureCreated(target);
            TextureServices& textures = GetTextureServices();
            RenderSurfaceBase* color = textures.RenderTextureGetColorSurface(*target);
            RenderTexture::SetActiveSurfaces(1, &color, textures.RenderTextureGetDepthSurface(*target), &target, 0, -1, 0, 1);
        }
        else
        {
            // Buffers without an owner are the screen's: the back buffer the
            // device has now, as the stored surfaces may be of a back buffer
            // that a resize has since replaced.
            const bool screen = m_TargetBufferOwners[0] == nullptr;
            RenderSurfaceBase* colors[kMaxTargetBuffers];
            for (int32_t i = 0; i < kMaxTargetBuffers; ++i)
                colors[i] = screen ? nullptr : m_TargetColorBuffers[i];
            if (colors[0] == nullptr)
                colors[0] = device.GetBackBufferColorSurface();
            RenderSurfaceBase* depth = !screen && m_TargetDepthBuffer != nullptr ? m_TargetDepthBuffer : device.GetBackBufferDepthSurface();
            RenderTexture* owners[kMaxTargetBuffers];
            for (int32_t i = 0; i < kMaxTargetBuffers; ++i)
                owners[i] = static_cast<RenderTexture*>(m_TargetBufferOwners[i]);
            RenderTexture::SetActiveSurfaces(m_TargetBufferCount, colors, depth, owners, 0, -1, 0, 1);
            // Storing the owner, null for the screen, makes GetRenderRectangle see the camera's
            // own target and answer the pixel rectangle.
            m_CurrentRenderTarget = owners[0];
        }
        int32_t viewport[4];
        // This asks the device which surface is really active, so explicitly set buffers that turn
        // out to be the back buffer also get the camera's pixel rectangle.
        const bool backBuffer = device.GetActiveRenderColorSurface(0) == device.GetBackBufferColorSurface();
        RectfToViewport(backBuffer ? GetPixelRect() : GetRenderRectangle(), viewport);
        device.SetViewport(RectInt{viewport[0], viewport[1], viewport[2], viewport[3]});
    }
    device.SetProjectionMatrix(GetProjectionMatrix());
    device.SetViewMatrix(GetWorldToCameraMatrix());
    // The shader values follow the target and matrices because SetCameraShaderProps asks the
    // device whether its projection is inverted.
    SetCameraShaderProps(context);
    SetBillboardGlobals(context.keywords, device, GetQualityServices().GetCurrentQualityLevel().billboardsFaceCameraPosition,
                        GetWorldToCameraMatrix(), GetPosition());
}

void Camera::SetCameraShaderProps(ShaderPassContext& context)
{
    GetShaderServices().SetGlobalShaderTime();
    GfxDevice& device = GetGfxDevice();
    const CameraBuiltins& builtins = GetCameraBuiltins();
    const Vector3f position = GetCameraToWorldMatrix().GetPosition();
    SetBuiltinVectorValue(builtins.worldSpaceCameraPos, position.x, position.y, position.z, 0.0f);

    Matrix4x4f flip;
    // Negating z turns the view matrix's convention into the one shaders get here: a point at view
    // z -5 has z 5 in the shader's camera space. The inverse below is taken from the flipped
    // matrix so that the two stay a matching pair.
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f worldToCamera;
    MultiplyMatrices4x4(&flip, &GetWorldToCameraMatrix(), &worldToCamera);
    Matrix4x4f cameraToWorld;
    InvertMatrix4x4_General3D(worldToCamera, cameraToWorld);
    SetMatrixBuiltin(device, builtins.worldToCamera, worldToCamera);
    SetMatrixBuiltin(device, builtins.cameraToWorld, cameraToWorld);
    Matrix4x4f mirror;
    mirror.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
    Matrix4x4f reflection;
    // The mirror is the right-hand factor, so world y is negated before the view transform, which
    // shows the world as reflected in the plane y = 0.
    MultiplyMatrices4x4(&worldToCamera, &mirror, &reflection);
    context.properties.SetMatrix(GetRenderPipelineProperties().reflection.index, reflection, 0);
    UpdateCameraWorldClipPlanes(device);

    const float n = GetProjectionNear();
    const float f = GetProjectionFar();
    // A far distance of zero would divide by zero, so 1 stands in for its inverse.
    const float inverseFar = f != 0.0f ? 1.0f / f : 1.0f;
    SetBuiltinVectorValue(kBuiltinVectorProjectionParams, device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, n, f, inverseFar);
    const Rectf rect = GetPixelRect();
    SetBuiltinVectorValue(builtins.screenParams, rect.width, rect.height, 1.0f + 1.0f / rect.width, 1.0f + 1.0f / rect.height);
    // The far to near ratio from which shaders rebuild linear depth as 1 / (x * depth + y). With
    // near 1 and far 100, r is 100 and the usual depth gives x -99 and y 100: depth 0 yields 0.01
    // and depth 1 yields 1. Reversed depth gives x 99 and y 1, so the same two results come from
    // depths 1 and 0. A near distance of zero uses the far distance itself as the ratio.
    const float r = n != 0.0f ? f / n : f;
    if (GetGraphicsCaps()->usesReversedZBuffer)
        SetBuiltinVectorValue(builtins.zBufferParams, r - 1.0f, 1.0f, (r - 1.0f) * inverseFar, inverseFar);
    else
        SetBuiltinVectorValue(builtins.zBufferParams, 1.0f - r, r, (1.0f - r) * inverseFar, r * inverseFar);
    const Matrix4x4f& projection = GetProjectionMatrix();
    // Whether the camera is orthographic is read from the matrix, so a custom projection is
    // classed by what it does. A last row of 0, 0, 0, 1 leaves w at 1, while a perspective row
    // copies depth into w.
    const bool affine =
        projection.Get(3, 0) == 0.0f && projection.Get(3, 1) == 0.0f && projection.Get(3, 2) == 0.0f && projection.Get(3, 3) == 1.0f;
    // The first two values are half the view's width and height: a size of 5 with an aspect of 2
    // gives 10 and 5.
    SetBuiltinVectorValue(builtins.orthoParams, m_OrthographicSize * m_Aspect, m_OrthographicSize, 0.0f, affine ? 1.0f : 0.0f);
    SetMatrixBuiltin(device, builtins.cameraProjection, projection);
    Matrix4x4f inverseProjection;
    // A perspective matrix has no affine last row, so it needs the full inverse and not the 3D one
    // used for the view matrix above.
    InvertMatrix4x4_Full(projection, inverseProjection);
    SetMatrixBuiltin(device, builtins.cameraInvProjection, inverseProjection);
}

// Clears what the camera's clear mode asks for, inside its render rectangle only. In the mask, bit
// 1 is colour and the remaining bits of 7 are depth and stencil. Any mode other than 1, 2 or 3
// returns before touching the device.
void Camera::Clear(bool colorOnly)
{
    const Material* skybox = GetSkyboxMaterial();
    uint32_t mask = 0;
    ColorRGBAf color = m_BackGroundColor;
    switch (m_ClearFlags)
    {
    case 1:
        // With a skybox material the colour is left out, as RenderSkybox paints it later; without
        // one the clear falls back to the background colour.
        mask = skybox != nullptr ? 6u : 7u;
        break;
    case 2:
        mask = 7;
        break;
    case 3:
        mask = 6;
        break;
    default:
        return;
    }
    if (skybox != nullptr && m_ClearFlags == 1)
        color = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    else if (GetActiveColorSpace() == 1)
        color = ColorRGBAf(GammaToLinear(color.r), GammaToLinear(color.g), GammaToLinear(color.b), color.a);
    // Only the colour bit survives: mask 7 becomes 1, and mask 6 becomes 0, which clears nothing.
    if (colorOnly)
        mask &= 1u;
    GfxDevice& device = GetGfxDevice();
    int32_t scissor[4];
    RectfToViewport(GetRenderRectangle(), scissor);
    // A clear is not bounded by the viewport on common graphics APIs, so the scissor keeps a
    // camera covering part of the target from wiping the rest. It has to be switched off
    // afterwards or later draws would be clipped too.
    device.SetScissorRect(RectInt{scissor[0], scissor[1], scissor[2], scissor[3]});
    const uint64_t start = mach_absolute_time();
    const float values[4] = {color.r, color.g, color.b, color.a};
    GraphicsHelper::Clear(mask, values, 1.0f, 0, &GetDefaultPassContext().properties);
    // The difference is in mach time units, not nanoseconds, and is added to the frame's total
    // over all clears.
    device.GetFrameStats().clearTicks += int64_t(mach_absolute_time() - start);
    device.DisableScissor();
}

Material* Camera::GetSkyboxMaterial() const
{
    const RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void Camera::RenderSkybox()
{
    // Without a material a skybox clear has cleared with the colour.
    Material* skybox = GetSkyboxMaterial();
    if (m_ClearFlags != 1 || skybox == nullptr)
        return;
    // Events 14 and 15 fire only around a skybox that is really drawn, so command buffers attached
    // to them do not run for cameras with another clear mode or no material.
    ExecuteCommandBuffers(14);
    DrawSkybox(skybox, *this);
    ExecuteCommandBuffers(15);
}

namespace
{
constexpr uint32_t kDepthModeDepth = 1;
constexpr uint32_t kDepthModeDepthNormals = 2;
constexpr int32_t kPointFilter = 0;
constexpr int32_t kFormatARGB32 = 0;
constexpr uint32_t kClearEverything = kGfxClearColor | kGfxClearDepth | kGfxClearStencil;

// A camera-sized temporary of the pool for a depth texture, point filtered.
RenderTexture* GetCameraDepthTarget(RenderTexture*& slot, int32_t depthFormat, int32_t colorFormat, const char* name)
{
    RenderTexturePool* pool = GetRenderTexturePool();
    if (pool == nullptr)
        return nullptr;
    // The slot is a reference to the camera's own member. The last render's texture goes back to
    // the pool first, which lets the pool hand the same one out again, and a failed request leaves
    // the slot null.
    if (slot != nullptr)
        pool->ReleaseTempBuffer(slot);
    slot = pool->GetTempBuffer(-1, -1, depthFormat, colorFormat, 0, 0, 0, 1);
    if (slot == nullptr)
        return nullptr;
    slot->SetName(name);
    slot->SetFilterMode(kPointFilter);
    // The texture is left active on return, so the caller's clear and pass draw into it with no
    // further binding.
    RenderTexture::SetActive(slot);
    return slot;
}

bool IsGLESRenderer(int32_t renderer)
{
    return renderer == kGfxRendererOpenGLES2 || renderer == kGfxRendererOpenGLES3 || renderer == kGfxRendererOpenGLES31;
}
} // namespace

// Renders the depth and depth-normals textures that the camera, its path or its shadows need,
// before the main pass. Each pass follows the same steps: take a target, clear, set the matrices,
// draw between two camera events, then publish the texture to shaders. The temporaries are left
// active, so the caller has to bind the real target again.
void Camera::RenderDepthTextures(CullResults& results, SharedRendererScene& scene)
{
    const int32_t path = results.sceneCullParameters.renderingPath;
    const bool deferred = path == 2 || path == 3;
    uint32_t mode = m_DepthTextureMode;
    const GraphicsCaps* caps = GetGraphicsCaps();
    // A deferred loop's depth is the depth texture when the device can share
    // it; otherwise the depth texture is rendered first. Depth-normals come
    // from the loop's own buffers.
    if (deferred)
    {
        const bool shares = caps != nullptr && caps->hasStencilInDepthTexture;
        // Both low bits are rewritten. A requested mode of 3 becomes 0 on a device that shares the
        // depth, so nothing is rendered here, and 1 on a device that does not. A mode of 0 also
        // becomes 1 there, since the deferred loop needs the texture whether or not it was asked
        // for.
        mode = shares ? mode & ~3u : (mode | kDepthModeDepth) & ~kDepthModeDepthNormals;
    }
    // The screen-space shadows of a cascaded directional light read the depth.
    if (!deferred && results.replacementShader == nullptr && CascadedShadowsNeedDepth(results))
        mode |= kDepthModeDepth;
    if (mode == 0 || caps == nullptr || !caps->supportsRenderTextureFormat[RenderTexture::kFormatDepth] || !IsValidToRender())
        return;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetDefaultPassContext();
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    bool rendered = false;
    if ((mode & kDepthModeDepth) != 0 &&
        GetCameraDepthTarget(m_DepthTexture, 2, RenderTexture::kFormatDepth, "Camera DepthTexture") != nullptr)
    {
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        GraphicsHelper::Clear(kClearEverything, white, 1.0f, 0, &context.properties);
        // Flags of 0 set the matrices and shader values but keep the depth texture as the target.
        // The call also points m_CurrentRenderTarget at the camera's own target, which the last
        // step of this method uses.
        SetupRender(context, 0);
        ExecuteCommandBuffers(0);
        RenderDepthPass(scene, ShaderReplaceData{results.replacementShader, results.replacementTag}, context);
        // A mirrored object drawn last could leave the winding flipped, so the state is reset
        // before other draws.
        device.SetOddNegativeScale(false);
        // The texture is published once the pass is complete and before event 1, so command
        // buffers attached there can already sample it.
        context.properties.SetTexture(names.cameraDepthTexture.index, m_DepthTexture);
        context.properties.SetTexture(names.lastCameraDepthTexture.index, m_DepthTexture);
        ExecuteCommandBuffers(1);
        rendered = true;
    }
    const GraphicsSettings* settings = GetGraphicsSettings();
    const BuiltinShaderSettings* depthNormals =
        settings != nullptr ? &settings->GetBuiltinShaderSettings(GraphicsSettings::kDepthNormals) : nullptr;
    // A mode of 0 in the graphics settings yields no shader, and the depth-normals pass is then
    // skipped even if the camera asked for it.
    Shader* shader = depthNormals != nullptr && depthNormals->m_Mode != 0 ? PPtr<Shader>(depthNormals->m_Shader.instanceID) : nullptr;
    if ((mode & kDepthModeDepthNormals) != 0 && shader != nullptr)
    {
        // Despite the name this is a depth format choice and not a number of bits: 1 when the
        // player settings ask for a 16-bit buffer, otherwise 2.
        const int32_t depthBits = GetPlayerSettingsPtr() != nullptr && GetPlayerSettingsPtr()->uiUse16BitDepthBuffer ? 1 : 2;
        if (GetCameraDepthTarget(m_DepthNormalsTexture, depthBits, kFormatARGB32, "Camera DepthNormalsTexture") != nullptr)
        {
            const float flat[4] = {0.5f, 0.5f, 1.0f, 1.0f};
            GraphicsHelper::Clear(kClearEverything, flat, 1.0f, 0, &context.properties);
            SetupRender(context, 0);
            ExecuteCommandBuffers(2);
            RenderReplacementPass(scene, shader, "RenderType", context);
            device.SetOddNegativeScale(false);
            context.properties.SetTexture(names.cameraDepthNormalsTexture.index, m_DepthNormalsTexture);
            context.properties.SetTexture(names.lastCameraDepthNormalsTexture.index, m_DepthNormalsTexture);
            ExecuteCommandBuffers(3);
            rendered = true;
        }
    }
    // On OpenGL ES the camera's target is made active again at once, as the passes above left
    // their temporaries active.
    if (rendered && IsGLESRenderer(device.GetRenderer()))
        RenderTexture::SetActive(m_CurrentRenderTarget);
}

// Runs one of the two filter chains between its pair of camera events: 12 and 13 after the opaque
// objects, 18 and 19 at the end. The events fire even when no filter runs.
void Camera::RenderImageEffects(RenderTexture* target, bool opaqueOnly)
{
    ExecuteCommandBuffers(opaqueOnly ? 12 : 18);
    // Prepared temporaries mean the camera drew into the first of them.
    CameraRenderLoop& filters = *m_RenderLoop;
    // The opaque chain can be skipped when its list is empty, but the final one goes ahead with
    // any prepared temporary, because the camera's image is there and has yet to reach the target.
    if (filters.imageEffectTextures[0] != nullptr && (!opaqueOnly || !filters.afterOpaqueFilters.empty()))
        ImageFilters::DoRender(filters, GetDefaultPassContext(), target, true, opaqueOnly, false, m_UsingHDR);
    ExecuteCommandBuffers(opaqueOnly ? 13 : 19);
}

// Draws the camera from culling results made beforehand: pre-render scripts, depth textures,
// setup, the render loop, post-render callbacks, then halos, image effects and the GUI layer.
// Results that were not culled draw nothing and go straight to AfterRender. Replacement renders
// skip the script messages, the post-render callbacks and the GUI layer.
void Camera::Render(CullResults& results, int32_t renderFlags)
{
    // Without a device or its global pass context there is nothing to draw into.
    if (!IsValidToRender() || results.culled == 0 || !IsGfxDevice() || GetDefaultPassContextPtr() == nullptr)
    {
        AfterRender(&results);
        return;
    }
    // Scripts run in the middle of a render and may ask the same camera to render again. The flag
    // turns such a call away before it touches the target, filters and render loop in use, so each
    // exit after it is set must clear it.
    if (m_IsRendering)
    {
        WarningStringObject("Attempting to render from a camera that is currently rendering. Create a copy of the camera (Camera.CopyFrom) "
                            "if you wish to do this.",
                            GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    m_IsRendering = true;
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(this);
    GetGlobalCallbacks().cameraRenderStart.Invoke(*this);

    const bool replacement = (renderFlags & kRenderReplacement) != 0;
    if (!replacement)
    {
        RendererScene& scene = GetRendererScene();
        scene.SetRendering(true);
        const uint32_t hideFlags = GetHideFlags();
        SetHideFlags(hideFlags | kHideFlagRendering);
        if (GameObject* gameObject = GetGameObjectPtr())
        {
            MessageData data;
            gameObject->SendMessage(kOnPreRender, data);
        }
        FireCameraScriptEvent(*this, GetCommonScriptingClasses().cameraFireOnPreRender);
        // The bit is removed only if this render added it. The flags are read again rather than
        // restored from the saved copy, so other changes made by the scripts survive.
        if ((hideFlags & kHideFlagRendering) == 0)
            SetHideFlags(GetHideFlags() & ~kHideFlagRendering);
        scene.SetRendering(false);
    }
    // The scripts just called can change the camera, so the earlier check no longer holds.
    if (!IsValidToRender())
    {
        WarningStringObject("After executing OnPreRender callback Camera is no longer valid to render.", GetInstanceID());
        m_IsRendering = false;
        AfterRender(&results);
        return;
    }

    ShaderPassContext& context = GetDefaultPassContext();
    SharedRendererScene* scene = CreateSharedRendererScene(results);
    // The depth passes change the active target, so they must precede the SetupRender that binds
    // the one for the main pass.
    RenderDepthTextures(results, *scene);
    SetupRender(context, renderFlags | kRenderPrepareImageEffects);
    if (IsValidToRender())
    {
        CreateRenderLoopContext(*this, *scene, *m_RenderLoop);
        DoRenderLoop(*m_RenderLoop, results.sceneCullParameters.renderingPath, results, m_ShadowCache);
        if (!replacement)
        {
            // Native callbacks come first, then the message to the game object's components, then
            // the script event.
            for (const PostRenderCallback& callback : m_PostRenderCallbacks)
                callback.callback(*this, callback.userData);
            if (GameObject* gameObject = GetGameObjectPtr())
            {
                MessageData data;
                gameObject->SendMessage(kOnPostRender, data);
            }
            FireCameraScriptEvent(*this, GetCommonScriptingClasses().cameraFireOnPostRender);
        }
        if ((renderFlags & kRenderEvenWhenDisabled) != 0 || GetEnabled())
            GetQualityServices().RenderGIDebugAfterCamera();
        SetPerObjectTransformSign(device, false);
    }
    // Evaluated after the post-render scripts, so a camera disabled by one of them skips the
    // halos, final image effects and GUI layer unless the flags force the render.
    const bool visible = (renderFlags & kRenderEvenWhenDisabled) != 0 || GetEnabled();
    if (visible)
    {
        RenderHalosAndFlares(results);
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->InvokeOnRenderObjectCallbacks();
        // Halos, flares and render-object callbacks have drawn by now, so the filters apply to
        // them as well.
        RenderImageEffects(static_cast<RenderTexture*>(GetTargetTexture()), false);
    }
    // The image has left the filter temporaries, so the current target goes back to the camera's
    // own before the GUI is drawn.
    m_CurrentRenderTarget = static_cast<RenderTexture*>(GetTargetTexture());
    m_IsRendering = false;
    if (visible)
    {
        GameObject* gameObject = GetGameObjectPtr();
        auto* layer = !replacement && gameObject != nullptr
                          ? static_cast<GUILayer*>(gameObject->QueryComponentByType(GUILayer::GetClassRecordStatic()))
                          : nullptr;
        // Drawing the layer after the image effects puts it on top of the finished image,
        // untouched by the filters.
        if (layer != nullptr && layer->GetEnabled())
            GUILayer::RenderGUILayer(*layer, GetCullingMask(), context, GetPixelRect());
        ExecuteCommandBuffers(20);
    }
    // Occlusion and shadow-caster jobs may still be using the results, so both fences are waited
    // for before AfterRender receives them.
    SyncFence(results.occlusionFence);
    SyncFence(results.shadowCasterFence);
    AfterRender(&results);
}
