/*
 * Warms up shader variants by applying each one's pass and drawing a triangle that covers no
 * pixels. WarmUp drives the rest: it opens a frame if none is open, PrepareWarmUpTriangle fills
 * one dynamic vertex chunk, and ForEachVariantPass hands each matching pass to WarmUpVariantPass.
 * The draws share that chunk and one pass context, whose keywords are overwritten for each
 * variant. The chunk must therefore be filled before the walk begins.
 */
#include "Runtime/Shaders/ShaderVariantCollection.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/Shaders/Quenlar/QuenlarPass.h"
#include "Runtime/Shaders/QuenlarShader.h"

namespace
{
// Position, normal, colour, two texture coordinates and tangent.
constexpr uint32_t kWarmUpChannels = 159;
// Comes to 60 bytes, one term for each channel of the mask (159 has bits 0 to 4 and 7 set). Mask
// and size must be changed together.
constexpr uint32_t kWarmUpVertexSize = 12 + 12 + 4 + 8 + 8 + 16;
constexpr uint32_t kWarmUpVertexCount = 3;
constexpr int32_t kHighestLightMode = 12;

StaticVertexFormat& WarmUpVertexFormat()
{
    return StaticVertexFormats::Get(kWarmUpChannels);
}
} // namespace

DynamicVBO* PrepareWarmUpTriangle(DynamicVBOChunkHandle& chunk)
{
    GfxDevice& device = GetGfxDevice();
    if (device.GetRenderer() == kGfxRendererNull)
        return nullptr;
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr || !vbo->GetChunk(kWarmUpVertexSize, kWarmUpVertexCount, 0, kPrimitiveTriangleStrip, chunk))
        return nullptr;
    // With all three vertices at the same point the triangle has no area, so it shades nothing
    // even where the pass would write colour or depth.
    std::memset(chunk.vertexPointer, 0, kWarmUpVertexSize * kWarmUpVertexCount);
    vbo->ReleaseChunk(chunk, kWarmUpVertexCount, 0);
    return vbo;
}

void WarmUpVariantPass(Shader& shader, int32_t /*subShaderIndex*/, Quenlar::Pass& pass, const ShaderVariantCollection::Variant& variant,
                       DynamicVBO& vbo, const DynamicVBOChunkHandle& chunk, ShaderPassContext& context)
{
    // Must be set before ApplyPass, which is given this context to apply the pass with.
    context.keywords = variant.keywords;
    const Quenlar::ParsedShader& parsed = *shader.GetParsedShader();
    // Null channels mean the pass could not be applied, so there is nothing to draw with.
    const uint32_t* channels = pass.ApplyPass(0, *parsed.m_DefaultProperties, context, &shader, nullptr, nullptr);
    if (channels == nullptr)
        return;
    VertexFormat* format = WarmUpVertexFormat().GetVertexFormat();
    if (format == nullptr)
        return;
    vbo.DrawChunk(chunk, *channels, format->GetAvailableChannels(), format->GetVertexDeclaration(*channels, nullptr), nullptr, 0);
}

void ShaderVariantCollection::ForEachVariantPass(VariantPassFunction function, DynamicVBO& vbo, const DynamicVBOChunkHandle& chunk) const
{
    ShaderPassContext context;
    // A copy, so the variants' keywords never reach the default context.
    context.CopyFrom(GetDefaultPassContext());
    for (const auto& [reference, variants] : m_Shaders)
    {
        Shader* shader = reference;
        if (shader == nullptr || shader->GetParsedShader() == nullptr)
            continue;
        const Quenlar::ParsedShader& parsed = *shader->GetParsedShader();
        for (const Variant& variant : variants)
        {
            if (variant.lightMode > kHighestLightMode)
                continue;
            const int32_t maximumLOD = Shader::GetGlobalMaximumLOD();
            for (size_t i = 0; i < parsed.GetSubShaderCount(); ++i)
            {
                const Quenlar::SubShader& subShader = parsed.GetSubShader(i);
                if (subShader.m_LOD > maximumLOD || subShader.m_Passes.empty())
                    continue;
                Quenlar::Pass* found = nullptr;
                for (Quenlar::Pass* pass : subShader.m_Passes)
                {
                    if (pass != nullptr && pass->m_State.m_LightMode == variant.lightMode)
                    {
                        found = pass;
                        break;
                    }
                }
                if (found == nullptr)
                    continue;
                if (found->m_Kind == Quenlar::kPassNormal)
                    function(*shader, static_cast<int32_t>(i), *found, variant, vbo, chunk, context);
                break;
            }
        }
    }
}

void ShaderVariantCollection::WarmUp()
{
    if (m_WarmedUp)
        return;
    // Set before any work, so an empty collection or a frame that fails to start also counts as
    // warmed and is not tried again.
    m_WarmedUp = true;
    if (m_Shaders.empty())
        return;
    GfxDevice& device = GetGfxDevice();
    // A frame the caller has already opened is used and left open; only one begun here is ended,
    // on the failure path as well.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        if (!device.IsValidState())
        {
            device.EndFrame();
            return;
        }
    }
    DynamicVBOChunkHandle chunk;
    if (DynamicVBO* vbo = PrepareWarmUpTriangle(chunk))
    {
        DeviceMatricesState savedMatrices(device);
        LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
        ForEachVariantPass(&WarmUpVariantPass, *vbo, chunk);
    }
    if (beganFrame)
        device.EndFrame();
}
