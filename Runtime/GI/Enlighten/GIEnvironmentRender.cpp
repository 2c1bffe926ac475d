/*
 * Draws a sky material into a pooled square render texture, one cube face after another, and turns
 * each face read back into floats in the caller's buffer. The pass context, active target,
 * viewport and matrices are saved before the first draw and put back after the last. One target
 * and one image serve all six faces, so a face has to be converted before the next is drawn. When
 * a readback fails the loop stops, and the faces already converted stay in the buffer.
 */
#include "Runtime/GI/Enlighten/GIEnvironmentRender.h"

#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/Camera/Probes/StandaloneRender.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/GI/Enlighten/EnvironmentFace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Image/ImageReference.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"

namespace
{
constexpr int32_t kHalfFloatRenderTexture = 2;
constexpr int32_t kDefaultRenderTexture = 0;
constexpr int32_t kFloatImage = 6;
constexpr int32_t kByteImage = 5;
constexpr int32_t kDepthArgument = 1;
constexpr uint32_t kClearColorDepthStencil = 7;
// A six-pass sky's passes draw its +z, -z, +x, -x, +y and -y faces: the pass
// each cube face (+x, -x, +y, -y, +z, -z) looks at.
constexpr int32_t kSixPassSkyPass[6] = {2, 3, 4, 5, 0, 1};

// Fills only the rotation part; the identity supplies the zero translation, so the camera sits at
// the cube's centre for every face.
Matrix4x4f CubeFaceView(int32_t face)
{
    Matrix4x4f view = Matrix4x4f::identity;
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column)
            view.Get(row, column) = kCubeFaceViewRows[face][row][column];
    return view;
}
} // namespace

bool RenderSkyboxEnvironment(Material& skybox, const float sunDirection[3], float ambientIntensity, int32_t resolution, float* buffer)
{
    if (!IsGfxDevice() || buffer == nullptr || resolution <= 0)
        return false;
    GfxDevice& device = GetGfxDevice();
    // A frame is opened only when none is running, and only that frame is ended on the ways out; a
    // caller's own frame stays open.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    RenderTexturePool* pool = GetRenderTexturePool();
    const GraphicsCaps* caps = GetGraphicsCaps();
    RenderTexture* target = nullptr;
    int32_t imageFormat = kFloatImage;
    if (device.IsValidState() && pool != nullptr && caps != nullptr)
    {
        if (caps->supportsRenderTextureFormat[kHalfFloatRenderTexture])
            target = pool->GetTempBuffer(resolution, resolution, kDepthArgument, kHalfFloatRenderTexture, 0, 0, 0, 1);
        // Reached when the format is unsupported and also when the pool had no such buffer. The
        // image format changes together with the target's, since the face is read back into an
        // image of that format.
        if (target == nullptr)
        {
            imageFormat = kByteImage;
            target = pool->GetTempBuffer(resolution, resolution, kDepthArgument, kDefaultRenderTexture, 0, 0, 0, 1);
        }
    }
    if (target == nullptr)
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }

    ShaderPassContext& context = GetDefaultPassContext();
    ShaderPassContext savedContext;
    savedContext.CopyFrom(context);
    RenderTexture* const savedTarget = RenderTexture::GetActive(0);
    const RectInt savedViewport = device.GetViewport();
    bool read = true;
    {
        DeviceMatricesState savedMatrices(device);
        Image face(resolution, resolution, imageFormat);
        RenderTexture::SetActive(target);
        device.SetViewport(RectInt{0, 0, resolution, resolution});
        device.SetUserBackfaceMode(true);
        Matrix4x4f projection;
        // 90 degrees at aspect 1 covers exactly one cube face: at the near distance 0.1 the half
        // width is 0.1 × tan 45° = 0.1. Sky geometry has to lie between 0.1 and 10 to be drawn.
        projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
        device.SetProjectionMatrix(projection);
        // The w of 0 marks a direction rather than a position, and the light colour is black while
        // the sky is drawn.
        device.GetBuiltinVector(kBuiltinVectorWorldSpaceLightPos0) = {sunDirection[0], sunDirection[1], sunDirection[2], 0.0f};
        device.GetBuiltinVector(kBuiltinVectorLightColor0) = {0.0f, 0.0f, 0.0f, 0.0f};
        // An sRGB target holds encoded values even in a linear project, so either condition makes
        // the texels gamma values for the conversion.
        const bool gammaSpace = target->GetSRGBReadWrite() || GetActiveColorSpace() == 0;
        const bool sixPasses = skybox.GetPassCount() == 6;
        GIEnvironmentBuffer environment{buffer, resolution, ambientIntensity};
        for (int32_t index = 0; index < 6 && read; ++index)
        {
            device.SetViewMatrix(CubeFaceView(index));
            device.SetWorldMatrix(Matrix4x4f::identity);
            device.UpdateViewProjectionMatrix();
            // The target still holds the previous face, so each face starts from transparent black
            // and a fresh depth.
            device.Clear(kClearColorDepthStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
            // With six passes each face needs just one of them: index 0 (+x) draws pass 2, index 4
            // (+z) pass 0. Any other pass count draws the whole sphere and lets the view select
            // the part.
            if (sixPasses)
                DrawSkyboxFace(skybox, kSixPassSkyPass[index]);
            else
                DrawSkyboxSphere(skybox);
            // A face that cannot be read back would hand the kit stale texels.
            read = device.ReadbackImage(face, 0, 0, resolution, resolution, 0, 0);
            if (!read)
                break;
            // The buffer's rows are top first. A device that draws render
            // textures flipped reads them back upright; one that draws them
            // as they are reads the bottom row first.
            if (caps->usesNoRenderTextureFlip)
                face.FlipImageY();
            ConvertEnvironmentFace(environment, face, index, gammaSpace);
        }
        device.SetUserBackfaceMode(false);
    }
    context.CopyFrom(savedContext);
    // The earlier target is made active again before the temporary one returns to the pool, so a
    // released texture is not left bound.
    RenderTexture::SetActive(savedTarget);
    device.SetViewport(savedViewport);
    pool->ReleaseTempBuffer(target);
    if (beganFrame)
        device.EndFrame();
    return read;
}
