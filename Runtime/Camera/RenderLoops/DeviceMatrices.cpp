/*
 * Puts the device into pixel-space drawing and keeps the materials of render-path shaders current.
 * A rect, either the screen's or the caller's, is turned into a viewport and an orthographic
 * projection and sent to the device. The material helper stands apart: it checks the shader's
 * active subshader before it touches the caller's slot.
 */
#include "Runtime/Camera/RenderLoops/DeviceMatrices.h"

#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Geometry/Viewport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Strings/Format.h"

namespace
{
void SetDeviceViewportFromRect(GfxDevice& device, const Rectf& rect)
{
    int32_t viewport[4];
    RectfToViewport(rect, viewport);
    device.SetViewport(RectInt{viewport[0], viewport[1], viewport[2], viewport[3]});
}
} // namespace

void RectToOrthoMatrix(const Rectf& rect, Matrix4x4f& out)
{
    out.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setViewToIdentity)
{
    Matrix4x4f projection;
    RectToOrthoMatrix(rect, projection);
    device.SetProjectionMatrix(projection);
    if (setViewToIdentity)
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity);
    }
}

void SetViewportToScreen()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // Without a screen manager the fixed headless size stands in, so the viewport and projection
    // still get a defined rect.
    const int32_t width = screen != nullptr ? screen->GetWidth() : ScreenManager::kHeadlessWidth;
    const int32_t height = screen != nullptr ? screen->GetHeight() : ScreenManager::kHeadlessHeight;
    const Rectf rect{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
    GfxDevice& device = GetGfxDevice();
    SetDeviceViewportFromRect(device, rect);
    LoadPixelMatrix(rect, device, true);
}

void SetViewportFromRect(const Rectf& rect)
{
    // The projection and view matrices stay as they were; a caller that wants pixel coordinates in
    // this rect also calls LoadPixelMatrix.
    SetDeviceViewportFromRect(GetGfxDevice(), rect);
}

void SetupCustomRenderPathMaterial(const PPtr<Shader>& shaderReference, Material*& slot, int32_t minimumPassCount)
{
    Shader* shader = shaderReference;
    if (shader == nullptr)
        return;
    const Quenlar::ParsedShader* parsed = shader->GetParsedShader();
    // A parsed shader without subshaders is not asked for its active one; the null then takes the
    // same error path as too few passes.
    const Quenlar::SubShader* active = parsed != nullptr && parsed->GetSubShaderCount() != 0 ? parsed->GetActiveSubShader() : nullptr;
    if (active == nullptr || active->m_PassCount < minimumPassCount)
    {
        ErrorStringObject(Format("This custom render path shader needs to have at least %i passes.", minimumPassCount),
                          shader->GetInstanceID());
        return;
    }
    if (slot == nullptr)
        slot = Material::CreateMaterial(shader, kRenderPathMaterialHideFlags);
    else if (slot->GetShader() != shader)
        slot->SetShader(shader);
}
