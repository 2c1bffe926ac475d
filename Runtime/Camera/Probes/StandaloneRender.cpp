/*
 * Renders a camera on demand, either once or once for each face of a cubemap, and by default puts
 * the device back as it was. Both entry points save the device state, make the camera current,
 * cull, render, clear the intermediate renderers and restore. The saved state travels in a
 * GfxDeviceState and includes two camera textures from the global property sheet. The save has to
 * come before SetCurrentCamera, as the current camera is part of what it records. A frame is
 * opened on the device only when none is running.
 */
#include "Runtime/Camera/Probes/StandaloneRender.h"

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Quenlar/ShaderTags.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"

// Each triple is a rotation with determinant +1: right cross up gives back. The view looks down
// its negative z axis, so a point 5 units along +X from the camera gets z = -5 from face 0's third
// row and lies in front.
const float kCubeFaceViewRows[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

namespace
{
constexpr int32_t kFormatRGB24 = 3;
constexpr int32_t kFormatRGBA32 = 4;
constexpr int32_t kFormatARGB32 = 5;
constexpr int32_t kCubeDimension = 4;
constexpr int32_t kDepthArgument = 2;

bool TakeTexture(const ShaderPropertySheet& sheet, int32_t id, ShaderTextureProperty& out)
{
    const int32_t offset = sheet.FindTextureProperty(id);
    if (offset < 0)
        return false;
    out = sheet.GetTextureAtOffset(offset);
    return true;
}

// Begins a frame when the device is outside one; ends only the frame it began.
struct RenderFrame
{
    explicit RenderFrame(GfxDevice& device) : device(device)
    {
        if (!device.IsInsideFrame())
        {
            device.BeginFrame();
            began = true;
        }
    }
    void End()
    {
        if (began)
            device.EndFrame();
        began = false;
    }
    ~RenderFrame() { End(); }
    GfxDevice& device;
    bool began = false;
};
} // namespace

void SaveGfxDeviceState(GfxDeviceState& state, const ShaderPropertySheet& globals)
{
    GfxDevice& device = GetGfxDevice();
    state.viewport = device.GetViewport();
    state.scissorRect = device.GetScissorRect();
    state.scissorEnabled = device.IsScissorEnabled();
    // The target and the camera are kept as instance IDs, not pointers. The restore resolves them
    // again, so no object is held on to across the render.
    state.activeRenderTexture = PPtr<RenderTexture>(RenderTexture::GetActive(0)).GetInstanceID();
    state.sRGBWrite = device.GetSRGBWrite();
    state.currentCamera = PPtr<Camera>(GetRenderManager().GetCurrentCamera()).GetInstanceID();
    state.viewMatrix = device.GetViewMatrix();
    state.worldMatrix = device.GetWorldMatrix();
    state.projectionMatrix = device.GetProjectionMatrix();
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    state.hasDepthTexture = TakeTexture(globals, names.cameraDepthTexture.index, state.depthTexture);
    state.hasDepthNormalsTexture = TakeTexture(globals, names.cameraDepthNormalsTexture.index, state.depthNormalsTexture);
}

// Sets the camera and the render target first and the saved viewport, scissor and matrices after
// them, so that the saved values are the last ones written. The sheet must be the one the state
// was saved from.
void RestoreGfxDeviceState(const GfxDeviceState& state, ShaderPropertySheet& globals)
{
    Camera* camera = PPtr<Camera>(state.currentCamera);
    GetRenderManager().SetCurrentCamera(camera);
    // Its shader built-ins return with its own matrices.
    if (camera != nullptr)
        camera->SetupRender(GetDefaultPassContext(), 0);
    RenderTexture::SetActive(PPtr<RenderTexture>(state.activeRenderTexture));
    GfxDevice& device = GetGfxDevice();
    device.SetSRGBWrite(state.sRGBWrite);
    device.SetViewport(state.viewport);
    if (state.scissorEnabled)
        device.SetScissorRect(state.scissorRect);
    else
        device.DisableScissor();
    device.SetProjectionMatrix(state.projectionMatrix);
    device.SetViewMatrix(state.viewMatrix);
    device.SetWorldMatrix(state.worldMatrix);
    UpdateCameraWorldClipPlanes(device);
    const RenderPipelineProperties& names = GetRenderPipelineProperties();
    // Only a texture that was found when saving is written back; otherwise the slot keeps its
    // present value.
    if (state.hasDepthTexture)
        globals.SetTextureEnv(names.cameraDepthTexture.index, state.depthTexture);
    if (state.hasDepthNormalsTexture)
        globals.SetTextureEnv(names.cameraDepthNormalsTexture.index, state.depthNormalsTexture);
}

void Camera::CustomCullWithReplacement(Shader* replacementShader, const char* replacementTag, CullResults& results)
{
    CameraCullingParameters parameters;
    parameters.camera = this;
    parameters.cullingFlags = kCullEvenWhenDisabled | kCullLightsAndShadows | (m_OcclusionCulling ? kCullWithOcclusion : 0);
    parameters.replacementShader = replacementShader;
    // The tag counts only together with a replacement shader and when it is not empty. In every
    // other case the ID is -1 instead of a lookup.
    const bool tagged = replacementShader != nullptr && replacementTag != nullptr && replacementTag[0] != '\0';
    parameters.replacementTag = tagged ? ShaderTagNameToID(replacementTag) : -1;
    CustomCull(parameters, results);
}

// Culls and renders the camera at once. With kStandaloneRenderKeepDeviceState the device is
// neither saved nor restored, so the caller sees what the render left behind.
void Camera::StandaloneRender(uint32_t flags, Shader* replacementShader, const char* replacementTag)
{
    RenderManager& manager = GetRenderManager();
    manager.UpdatePendingRenderers();
    // The hooks and the callback run before the save, so device changes made in them belong to the
    // state that is restored.
    CallModuleRenderHooks();
    GetGlobalCallbacks().standaloneCameraRenderStart.Invoke(*this);
    const bool keepState = (flags & kStandaloneRenderKeepDeviceState) != 0;
    ShaderPropertySheet& globals = GetDefaultPassContext().properties;
    GfxDeviceState saved;
    if (!keepState)
        SaveGfxDeviceState(saved, globals);
    manager.SetCurrentCamera(this);
    if (IsImplicitAspect())
        ResetAspect();
    CullResults results;
    CustomCullWithReplacement(replacementShader, replacementTag, results);
    GfxDevice& device = GetGfxDevice();
    // Declared after the results and the saved state, so on a normal exit the frame ends after the
    // restore below and before those objects are destroyed.
    RenderFrame frame(device);
    if (frame.began && !device.IsValidState())
        return;
    UpdateVelocity();
    // The caller's flags are passed on with their bits unchanged. The even-when-disabled bit is
    // added in both cases, the replacement bit only with a shader.
    Render(results,
           int32_t(flags) | (replacementShader != nullptr ? kRenderReplacement | kRenderEvenWhenDisabled : kRenderEvenWhenDisabled));
    ClearIntermediateRenderers(0);
    if (!keepState)
        RestoreGfxDeviceState(saved, globals);
}

// Renders the faces whose bits are set in the mask: 5 (binary 101) gives faces 0 and 2. Each face
// is drawn into one square temporary target and then copied, by pixel readback for a Cubemap or by
// a blit for a cube render texture. Returns false, before any camera setting is changed, when the
// target or the device does not qualify.
bool Camera::RenderToCubemap(Object* target, int32_t faceMask)
{
    auto* cubemap = target != nullptr && target->IsDerivedFrom(Cubemap::GetClassRecordStatic()) ? static_cast<Cubemap*>(target) : nullptr;
    auto* renderTexture =
        target != nullptr && target->IsDerivedFrom(RenderTexture::GetClassRecordStatic()) ? static_cast<RenderTexture*>(target) : nullptr;
    if (cubemap != nullptr)
    {
        if (!cubemap->IsReadable())
        {
            ErrorStringObject("Unable to render to cubemap, make sure it's marked as'Readable'", GetInstanceID());
            return false;
        }
        const int32_t format = cubemap->GetTextureFormat();
        if (format != kFormatRGBA32 && format != kFormatARGB32 && format != kFormatRGB24 && format != -1)
        {
            ErrorStringObject("Unsupported cubemap format - needs to be RGBA32, ARGB32 or RGB24", GetInstanceID());
            return false;
        }
    }
    else if (renderTexture == nullptr)
    {
        ErrorStringObject("A valid Cubemap texture or render texture must be provided", GetInstanceID());
        return false;
    }
    else if (renderTexture->GetDimension() != kCubeDimension)
    {
        ErrorStringObject("Render texture must be a cubemap", GetInstanceID());
        return false;
    }
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr || !caps->hasRenderToCubemap)
        return false;
    GfxDevice& device = GetGfxDevice();
    RenderFrame frame(device);
    if (frame.began && !device.IsValidState())
        return false;
    RenderManager& manager = GetRenderManager();
    manager.UpdatePendingRenderers();

    // The pool reads sizes below 1 as camera-relative, dividing by minus the
    // value: a face below 1 texel fails here instead.
    const int32_t size = cubemap != nullptr ? cubemap->GetDataWidth() : renderTexture->GetDataWidth();
    RenderTexturePool* pool = GetRenderTexturePool();
    RenderTexture* temporary = nullptr;
    if (size >= 1 && pool != nullptr)
    {
        // The blit path matches the destination's colour format and sample count; the readback
        // path uses the default format without multisampling.
        const int32_t format = cubemap != nullptr ? device.GetDefaultRTFormat() : renderTexture->GetColorFormat();
        const int32_t antiAliasing = cubemap != nullptr ? 1 : renderTexture->GetAntiAliasing();
        temporary = pool->GetTempBuffer(size, size, kDepthArgument, format, 0, 0, 0, antiAliasing);
    }
    // Reached for a size below 1, a missing pool or a failed request. Nothing has been saved or
    // overridden yet, so the return needs no undo.
    if (temporary == nullptr)
    {
        ErrorStringObject("Error while rendering to cubemap - failed to get temporary render texture", GetInstanceID());
        return false;
    }

    ShaderPropertySheet& globals = GetDefaultPassContext().properties;
    GfxDeviceState saved;
    SaveGfxDeviceState(saved, globals);
    manager.SetCurrentCamera(this);

    Object* const oldTarget = GetTargetTexture();
    const int32_t oldPath = m_RenderingPath;
    const float oldFov = m_FieldOfView;
    const float oldAspect = m_Aspect;
    const bool oldImplicitAspect = m_ImplicitAspect;
    SetTargetTexture(temporary);
    // Half of 90 degrees has tangent 1, so with aspect 1 each view covers exactly one cube face
    // and neighbouring faces meet at the edges.
    m_FieldOfView = 90.0f;
    m_Aspect = 1.0f;
    m_ImplicitAspect = false;
    SetProjectionDirty();
    const int32_t path = CalculateRenderingPath();
    if (path == 2 || path == 3)
        m_RenderingPath = 1;

    Matrix4x4f translation;
    // Only the camera's position is used, not its rotation, so the faces stay aligned with the
    // world axes.
    translation.SetTranslate(-GetPosition());
    device.SetUserBackfaceMode(true);
    for (int32_t face = 0; face < 6; ++face)
    {
        if ((faceMask & (1 << face)) == 0)
            continue;
        // Needed for each face, because the blit branch makes a face of the destination active.
        RenderTexture::SetActive(temporary);
        Matrix4x4f rotation = Matrix4x4f::identity;
        for (int32_t row = 0; row < 3; ++row)
            for (int32_t column = 0; column < 3; ++column)
                rotation.Get(row, column) = kCubeFaceViewRows[face][row][column];
        Matrix4x4f worldToCamera;
        MultiplyMatrices4x4(&rotation, &translation, &worldToCamera);
        SetWorldToCameraMatrix(worldToCamera);
        {
            CullResults results;
            // Each face looks another way, so it needs its own cull after the new view matrix is
            // set.
            CustomCullWithReplacement(nullptr, "", results);
            UpdateVelocity();
            Render(results, kRenderEvenWhenDisabled | kRenderSetTargetAndViewport);
            ClearIntermediateRenderers(0);
        }
        if (cubemap != nullptr)
            cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, device.GetInvertProjectionMatrix(), false);
        else
        {
            RenderTexture::SetActive(renderTexture, 0, face);
            if (ImageFilters::GetBlitCopyMaterial() == nullptr)
                ImageFilters::LoadBlitMaterials();
            if (Material* copy = ImageFilters::GetBlitCopyMaterial())
            {
                const float scale[2] = {1.0f, 1.0f};
                const float offset[2] = {0.0f, 0.0f};
                ImageFilters::BlitWithMaterial(GetDefaultPassContext(), temporary, renderTexture, *copy, -1, 0, face, scale, offset);
            }
        }
    }

    // The camera's own settings return before RestoreGfxDeviceState, which runs SetupRender on
    // this same camera if it was already current before the call.
    m_RenderingPath = oldPath;
    m_ImplicitWorldToCamera = true;
    SetWorldToCameraDirty();
    m_FieldOfView = oldFov;
    m_Aspect = oldAspect;
    m_ImplicitAspect = oldImplicitAspect;
    SetProjectionDirty();
    SetTargetTexture(oldTarget);
    RestoreGfxDeviceState(saved, globals);
    device.SetUserBackfaceMode(false);
    // Released only after the camera has its old target back and the saved render target is active
    // again.
    pool->ReleaseTempBuffer(temporary);
    if (cubemap != nullptr)
    {
        cubemap->SetColorSpace(1);
        cubemap->Apply(false, false);
    }
    return true;
}
