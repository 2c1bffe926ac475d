/*
 * Turns rendering requests into device state and immediate-mode draws. Clear picks between the
 * device's own clear and DrawClearQuad, which saves the matrices, loads a unit-square projection,
 * applies a pass and hands its channels to DrawImmediateClearQuad. The two matrix-saving classes
 * work by scope: they copy on construction, restore on destruction and then recompute the clip
 * planes, which are derived from the projection and view. Drawing that needs the temporary
 * matrices must therefore finish before the scope ends.
 */
#include "Runtime/GfxDevice/GraphicsHelper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Core/BuiltinTextureParam.h"
#include "Runtime/GfxDevice/GfxSubProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Services/Shaders.h"

// Packs in one pass and takes pointers in a second. The buffer is not emptied first, so offsets
// count from what it already holds: with 16 bytes present and a first stage packing 64, the first
// two used stages start at 16 and 80. An unused stage ends with three null outputs.
void GraphicsHelper::SetShaders(dynamic_array<uint8_t>& values, GpuProgram* outPrograms[kShaderStageCount],
                                const GpuProgramParameters* outParameters[kShaderStageCount], const uint8_t* outValues[kShaderStageCount],
                                SubProgram* const subPrograms[kShaderStageCount], const ShaderPropertySheet* properties,
                                const ShaderPropertySheet* extraValues)
{
    size_t starts[kShaderStageCount] = {};
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        outPrograms[stage] = nullptr;
        outParameters[stage] = nullptr;
        outValues[stage] = nullptr;
        const SubProgram* sub = subPrograms[stage];
        if (sub == nullptr)
            continue;
        starts[stage] = values.size();
        if (sub->m_Parameters != nullptr)
            sub->m_Parameters->PrepareValues(properties, extraValues, values, 0, nullptr);
        outPrograms[stage] = sub->m_GpuProgram;
        outParameters[stage] = sub->m_Parameters;
    }
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (subPrograms[stage] != nullptr)
            outValues[stage] = values.data() + starts[stage];
    }
}

namespace
{
constexpr int32_t kClearShaderPasses = 8;
} // namespace

void GraphicsHelper::Clear(uint32_t clearFlags, const float* color, float depth, int32_t stencil, const ShaderPropertySheet* properties)
{
    GfxDevice& device = GetGfxDevice();
    const RectInt viewport = device.GetViewport();
    const int32_t mip = device.GetActiveMipLevel();
    // The surface size is shifted down to the active mip level; 4 >> 3 gives 0, which the floor of
    // 1 corrects.
    const int32_t width = std::max(device.GetActiveRenderSurfaceWidth() >> mip, 1);
    const int32_t height = std::max(device.GetActiveRenderSurfaceHeight() >> mip, 1);
    if (viewport.x != 0 || viewport.y != 0 || viewport.width != width || viewport.height != height)
    {
        DrawClearQuad(clearFlags, color, properties);
        return;
    }
    device.Clear(clearFlags, ColorRGBAf(color[0], color[1], color[2], color[3]), depth, stencil);
}

void GraphicsHelper::DrawClearQuad(uint32_t clearFlags, const float* color, const ShaderPropertySheet* properties)
{
    ShaderServices& shaders = GetShaderServices();
    Shader* shader = shaders.GetClearShader();
    // The pass index below is the low three flag bits, 0 to 7, so exactly that many passes must
    // exist; flags 1 and 2 together select pass 3.
    if (shader == nullptr || shaders.GetActiveSubShaderPassCount(*shader) != kClearShaderPasses)
        return;
    GfxDevice& device = GetGfxDevice();
    // Has to be constructed before the projection is replaced and to outlive the draw, since its
    // destructor puts the matrices back.
    DeviceMatricesState matrices(device);
    LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
    const void* channels = shaders.ApplyPass(*shader, static_cast<int32_t>(clearFlags & 7), properties);
    DrawImmediateClearQuad(device, channels, color);
}

void GraphicsHelper::DrawImmediateClearQuad(GfxDevice& device, const void* channels, const float* color)
{
    // Saved and set back at the end, since a wireframe clear would fill only the quad's edges.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.ImmediateBegin(kPrimitiveQuads, channels);
    device.ImmediateColor(color[0], color[1], color[2], color[3]);
    device.ImmediateVertex(0.0f, 0.0f, -100.0f);
    device.ImmediateVertex(0.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 0.0f, -100.0f);
    device.ImmediateEnd();
    device.SetWireframe(wireframe);
}

void GraphicsHelper::SetRenderTargets(GfxDevice& device, int32_t colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                      int32_t mipLevel, int32_t cubeFace, int32_t depthSlice, uint32_t flags)
{
    RenderTargetSetup setup = {};
    // A negative count becomes 0 and a large one is cut to the supported maximum.
    colorCount = std::clamp(colorCount, 0, kMaxSupportedRenderTargets);
    for (int32_t i = 0; i < colorCount; ++i)
    {
        RenderSurfaceBase* surface = colors[i];
        setup.color[i] = surface;
        // A null entry still occupies its slot and counts, with both actions left at 0.
        if (surface == nullptr)
            continue;
        setup.colorLoadAction[i] = surface->loadAction;
        setup.colorStoreAction[i] = surface->storeAction;
        // Reset once moved, so the actions apply to this bind alone; a surface listed twice passes
        // them on in its first slot and 0 in its second.
        surface->loadAction = 0;
        surface->storeAction = 0;
    }
    if (depth != nullptr)
    {
        setup.depth = depth;
        setup.depthLoadAction = depth->loadAction;
        setup.depthStoreAction = depth->storeAction;
        depth->loadAction = 0;
        depth->storeAction = 0;
    }
    setup.colorCount = colorCount;
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubeFace;
    setup.depthSlice = depthSlice;
    setup.flags = flags;
    device.SetRenderTargets(setup);
}

void DrawImmediateQuad(GfxDevice& device, const void* channels, bool flip, float x, float y, float width, float height)
{
    device.ImmediateBegin(kPrimitiveQuads, channels);
    const float left = x;
    const float right = x + width;
    // Only v is exchanged between the two ends: y 0.25 with height 0.5 gives 0.25 then 0.75, or
    // 0.75 then 0.25 when flipped. The positions are the same either way.
    const float firstV = flip ? y + height : y;
    const float secondV = flip ? y : y + height;
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(left, firstV, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(left, secondV, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(right, secondV, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(right, firstV, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

DeviceMatricesState::DeviceMatricesState(GfxDevice& device) : m_Device(device)
{
    std::memcpy(m_World, device.GetWorldMatrix().GetPtr(), sizeof(m_World));
    std::memcpy(m_View, device.GetViewMatrix().GetPtr(), sizeof(m_View));
    std::memcpy(m_Projection, device.GetProjectionMatrix().GetPtr(), sizeof(m_Projection));
}

DeviceMatricesState::~DeviceMatricesState()
{
    // The view first: it resets the world matrix and needs the projection.
    m_Device.SetProjectionMatrix(Matrix4x4f(m_Projection));
    m_Device.SetViewMatrix(Matrix4x4f(m_View));
    // Last, because setting the view would overwrite it.
    m_Device.SetWorldMatrix(Matrix4x4f(m_World));
    UpdateCameraWorldClipPlanes(m_Device);
}

DeviceViewProjectionState::DeviceViewProjectionState(GfxDevice& device) : m_Device(device)
{
    std::memcpy(m_View, device.GetViewMatrix().GetPtr(), sizeof(m_View));
    std::memcpy(m_Projection, device.GetProjectionMatrix().GetPtr(), sizeof(m_Projection));
}

DeviceViewProjectionState::~DeviceViewProjectionState()
{
    m_Device.SetProjectionMatrix(Matrix4x4f(m_Projection));
    m_Device.SetViewMatrix(Matrix4x4f(m_View));
    UpdateCameraWorldClipPlanes(m_Device);
}

void UpdateCameraWorldClipPlanes(GfxDevice& device)
{
    Matrix4x4f clip;
    // Multiplied as projection times view, without a world matrix, so the planes come out in world
    // space.
    MultiplyMatrices4x4(&device.GetDeviceProjectionMatrix(), &device.GetViewMatrix(), &clip);
    // Rows of the product: plane = row 3 +- row k (Gribb and Hartmann).
    float row[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            row[r][c] = clip.Get(r, c);
    for (int plane = 0; plane < 6; ++plane)
    {
        // Even planes add the axis row and odd ones subtract it: plane 0 is row 3 + row 0, plane 1
        // is row 3 - row 0, and plane 5 is row 3 - row 2.
        const float sign = (plane & 1) != 0 ? -1.0f : 1.0f;
        const int axis = plane >> 1;
        float p[4];
        for (int c = 0; c < 4; ++c)
            p[c] = row[3][c] + sign * row[axis][c];
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // Scaling all four parts by the normal's length keeps the plane in place: (0, 0, 2, 10)
        // becomes (0, 0, 1, 5). A zero normal gives a zero plane instead of a division by zero.
        const float scale = length > 0.0f ? 1.0f / length : 0.0f;
        GfxDevice::BuiltinVector& out = device.GetBuiltinVector(kBuiltinVectorCameraWorldClipPlanes0 + plane);
        out = {p[0] * scale, p[1] * scale, p[2] * scale, p[3] * scale};
    }
}

// Replaces the device's matrices without saving them or updating the clip planes, so a caller that
// needs them back holds a DeviceMatricesState around it.
void LoadFullScreenOrthoMatrix(GfxDevice& device, float zNear, float zFar)
{
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, zNear, zFar);
    device.SetProjectionMatrix(projection);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
}

ShaderTextureProperty GetBuiltinTextureRecord(GfxDevice& device, int32_t slot)
{
    const GfxDevice::BuiltinTexture& builtin = device.GetBuiltinTexture(slot);
    ShaderTextureProperty record;
    record.textureID = static_cast<int32_t>(builtin.textureID);
    record.dimension = builtin.dimension;
    record.declaredDimension = builtin.declaredDimension;
    record.bindingFlags = builtin.bindingFlags;
    record.defaultTexture = builtin.defaultTextureID;
    return record;
}
