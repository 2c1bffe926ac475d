/*
 * Runs a camera's image filters as a chain in which each filter reads one render texture and
 * writes the next, and supplies the blits that copy or draw a full-screen quad. Prepare takes up
 * to two textures from the pool, and DoRender then runs the after-opaque stage before the
 * after-everything stage, which gives those textures back. While a filter's callback runs,
 * file-level state records the chain's source and destination, so that a blit into the destination
 * picks up the source's depth surface. That state and the two cached copy materials are plain
 * statics, which ties everything here to the main thread.
 */
#include "Runtime/Camera/ImageFilters.h"

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraParts.h"
#include "Runtime/Camera/RenderLoops/RenderPipelineProperties.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/Viewport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/SharedMaterialData.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"

namespace
{
constexpr uint32_t kBlitMaterialHideFlags = 61;
// The store action that resolves a multisampled surface.
constexpr int32_t kStoreActionResolve = 4;

// The blit state of the program, main thread only.
Material* s_BlitCopyMaterial = nullptr;
Material* s_BlitCopyDepthMaterial = nullptr;
// True only while DoRender sets up a filter's target and calls the filter. GetBlitSurfaces lends
// out the source's depth only when this is set, and uses the two chain pointers below to do so.
bool s_InsideImageFilter = false;
RenderTexture* s_ChainSource = nullptr;
RenderTexture* s_ChainDestination = nullptr;
bool s_RenderTexturesErrorLogged = false;

bool SupportsRenderTextures()
{
    // Null capabilities count as no support, so callers need no separate check.
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps != nullptr && caps->npotRenderTextureSupport != 0;
}

bool HasMultisampleImageEffects()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps != nullptr && caps->hasMultiSampleResolveOnSwitch;
}

// Stricter than HasMultisampleImageEffects: storing and resolving in one action must be supported
// too.
bool HasResolveCapabilities()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps != nullptr && caps->hasMultiSampleResolveOnSwitch && caps->hasStoreAndResolve;
}

void ReleaseToPool(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    if (RenderTexturePool* pool = GetRenderTexturePool())
        pool->ReleaseTempBuffer(texture);
}

Material* LoadBlitMaterial(const char* shaderName)
{
    Shader* shader = GetShaderAssetHooks().FindShaderByName(shaderName);
    if (shader == nullptr)
    {
        ErrorString("Unable to use Blit. Shader is not yet initialized!");
        return nullptr;
    }
    return Material::CreateMaterial(shader, kBlitMaterialHideFlags);
}
} // namespace

namespace ImageFilters
{
void ResetImageFilterErrorForTests()
{
    s_RenderTexturesErrorLogged = false;
}

void Prepare(CameraRenderLoop& filters, bool force, bool hdr, int32_t antiAliasing)
{
    if (filters.afterOpaqueFilters.empty() && filters.afterEverythingFilters.empty() && !force)
        return;
    // The error is logged once and then suppressed until ResetImageFilterErrorForTests. The
    // texture slots are left as they were.
    if (!SupportsRenderTextures())
    {
        if (!s_RenderTexturesErrorLogged)
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        s_RenderTexturesErrorLogged = true;
        return;
    }
    // The second texture receives the after-opaque output. One filter in that stage that converts
    // to LDR is therefore enough to make it LDR, even when the camera is HDR, while the first
    // stays HDR and is the one that carries depth.
    bool opaqueToLDR = false;
    for (const ImageFilter& filter : filters.afterOpaqueFilters)
        opaqueToLDR = opaqueToLDR || filter.transformsToLDR;
    filters.imageEffectTextures[0] = GetTemporaryTexture(true, hdr, antiAliasing);
    filters.imageEffectTextures[1] = GetTemporaryTexture(false, hdr && !opaqueToLDR, antiAliasing);
}

RenderTexture* GetTemporaryTexture(bool depth, bool hdr, int32_t antiAliasing, bool halfWidth, bool halfHeight)
{
    RenderTexturePool* pool = GetRenderTexturePool();
    // Null is a normal result without a pool or a device, so callers have to handle it.
    if (pool == nullptr || !IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const int32_t format = hdr ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat();
    // A halved side is requested as -2 and a full one as -1; these are codes for the pool, not
    // pixel counts.
    RenderTexture* texture = pool->GetTempBuffer(halfWidth ? -2 : -1, halfHeight ? -2 : -1, depth ? 2 : 0, format, 0, 0, 0, antiAliasing);
    if (texture != nullptr)
    {
        texture->SetTexelSizeYSign(1);
        texture->SetName("ImageEffects Temp");
    }
    return texture;
}

RenderTexture* ReplaceWithLDRTexture(CameraRenderLoop& filters, RenderTexture* texture)
{
    if (texture == nullptr)
        return nullptr;
    // The replacement is taken while the old texture is still held, so the two are distinct. Slots
    // that pointed at the old one are redirected, or DoRender would later release a texture it no
    // longer owns.
    RenderTexture* replacement = GetTemporaryTexture(false, false, 1);
    ReleaseToPool(texture);
    for (RenderTexture*& slot : filters.imageEffectTextures)
    {
        if (slot == texture)
            slot = replacement;
    }
    return replacement;
}

void ReleaseTemporaryTexture(CameraRenderLoop& filters, RenderTexture*& texture)
{
    if (texture == nullptr)
        return;
    ReleaseToPool(texture);
    // Clearing the matching slot keeps the final loop of DoRender from releasing the same texture
    // a second time. The caller's own pointer is nulled as well, because it is passed by
    // reference.
    for (RenderTexture*& slot : filters.imageEffectTextures)
    {
        if (slot == texture)
            slot = nullptr;
    }
    texture = nullptr;
}

RenderTexture* GetSourceTexture(const CameraRenderLoop& filters, bool intermediate, bool copied)
{
    // The exact opposite of the case in which DoRender sends the after-opaque stage into slot 1,
    // so the two conditions must change together. With both filter lists filled, intermediate
    // false and copied false, the result is slot 1; with copied true it is slot 0.
    const bool first =
        filters.afterOpaqueFilters.empty() || (filters.afterEverythingFilters.empty() && !intermediate) || (!intermediate && copied);
    return filters.imageEffectTextures[first ? 0 : 1];
}

void MarkSurfacesForResolve(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The colour surface decides for both: with one sample there is nothing to resolve, and depth
    // is left alone too.
    if (color == nullptr || color->samples < 2)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetSurfaceLoadStoreAction(color, kStoreActionResolve, 0);
    if (depth != nullptr)
        device.SetSurfaceLoadStoreAction(depth, kStoreActionResolve, 0);
}

bool GetBlitSurfaces(RenderTexture* target, RenderSurfaceBase*& color, RenderSurfaceBase*& depth)
{
    if (target == nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        return true;
    }
    // A target not yet created is created here. On failure the output pointers are left untouched,
    // so callers must test the result before using them.
    if (!target->IsCreated() && !target->Create())
        return false;
    color = target->GetColorSurface();
    depth = target->GetDepthSurface();
    // Inside a filter, the chain's destination is paired with the source's depth, so the filter
    // can still test against the scene. Both sizes must match: a 960 x 540 destination keeps its
    // own depth when the source is 1920 x 1080.
    if (s_InsideImageFilter && target == s_ChainDestination && s_ChainSource != nullptr &&
        s_ChainSource->GetWidth() == target->GetWidth() && s_ChainSource->GetHeight() == target->GetHeight())
        depth = s_ChainSource->GetDepthSurface();
    return true;
}

void SetBlitTarget(RenderTexture* destination, uint32_t flags, int32_t face)
{
    const RenderTexture* active = RenderTexture::GetActive(0);
    const bool msaa = active != nullptr && active->GetAntiAliasing() > 1;
    GfxDevice& device = GetGfxDevice();
    // Without the bind flag the current target is kept, unless it is multisampled or a
    // random-write target is active; either of those forces a rebind.
    if ((flags & kBlitBindDestination) == 0 && !msaa && !device.HasActiveRandomWriteTarget())
        return;
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (!GetBlitSurfaces(destination, color, depth))
        return;
    if (HasResolveCapabilities())
        MarkSurfacesForResolve(color, depth);
    RenderTexture::SetActiveSurfaces(1, &color, depth, &destination, 0, face, 0, msaa ? RenderTexture::kResolveBoundTargets : 0);
}

void Blit(ShaderPassContext& context, RenderTexture* source, RenderTexture* destination, const SharedMaterialData& material,
          const char* materialName, Shader& shader, int32_t pass, uint32_t flags, int32_t face, const float scale[2], const float offset[2])
{
    const Quenlar::ParsedShader* parsed = shader.GetParsedShader();
    const Quenlar::SubShader* subShader = parsed != nullptr && parsed->GetSubShaderCount() != 0 ? &parsed->GetSubShader(0) : nullptr;
    const int32_t count = subShader != nullptr ? subShader->m_PassCount : 0;
    // Pass -1 means every pass and is accepted even when the shader has none. With 4 passes, 0 to
    // 3 are valid and 4 is reported. The check comes before any device state is touched.
    if (pass != -1 && (pass < 0 || pass >= count))
    {
        ErrorString(
            Format("Invalid pass number (%d) for Graphics.Blit (Material \"%s\" with %d passes)", pass, materialName, count).c_str());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    DeviceMatricesState saved(device);
    LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
    SetBlitTarget(destination, flags, face);

    // A negative texel height marks a source stored upside down, and the quad is flipped to match.
    const bool flip = source != nullptr && source->GetTexelSize().y < 0.0f;
    float width = 1.0f;
    float height = 1.0f;
    // The source's data may fill only part of its GPU surface. Data 960 wide on a surface 1920
    // wide gives 0.5, and testing the GPU size first avoids a division by zero.
    if (source != nullptr && source->GetUsageMode() == 6 && source->GetGPUWidth() > 0 && source->GetGPUHeight() > 0)
    {
        width = float(source->GetDataWidth()) / float(source->GetGPUWidth());
        height = float(source->GetDataHeight()) / float(source->GetGPUHeight());
    }
    ShaderPropertySheet sheet(MemLabel::TempAlloc);
    if ((flags & kBlitSetMainTexture) != 0)
        sheet.SetTextureWithPlacement(GetRenderPipelineProperties().mainTex.index, source, scale, offset);
    // As a half-open range, pass 2 gives 2 to 3 and pass -1 with 4 passes gives 0 to 4. With no
    // subshader the range is empty, so subShader is not dereferenced below.
    const int32_t first = pass == -1 ? 0 : pass;
    const int32_t end = pass == -1 ? count : pass + 1;
    for (int32_t p = first; p < end; ++p)
    {
        // Applying ORs the material's keywords into the context and restores them.
        const uint32_t* channels = Material::ApplyPassShared(material, context, &shader, *subShader->m_Passes[p], nullptr, nullptr);
        // A pass that yields no channels is skipped, and the remaining ones are still drawn.
        if (channels == nullptr)
            continue;
        device.SetShaderPropertiesCopied(sheet);
        DrawImmediateQuad(device, channels, flip, 0.0f, 0.0f, width, height);
    }
}

void BlitWithMaterial(ShaderPassContext& context, RenderTexture* source, RenderTexture* destination, Material& material, int32_t pass,
                      uint32_t flags, int32_t face, const float scale[2], const float offset[2])
{
    Shader* shader = material.GetShader();
    if (shader == nullptr)
        return;
    // A material that declares the main texture property gets the source bound even when the
    // caller did not ask for it.
    if ((flags & kBlitSetMainTexture) == 0 && material.HasProperty(GetRenderPipelineProperties().mainTex.index))
        flags |= kBlitSetMainTexture;
    // Acquire and Release are paired around the blit, so a return added between them would have to
    // release as well.
    SharedMaterialData* data = material.AcquireSharedMaterialData();
    if (data == nullptr)
        return;
    Blit(context, source, destination, *data, material.GetName(), *shader, pass, flags, face, scale, offset);
    data->Release();
}

void BlitCopy(ShaderPassContext& context, RenderTexture* source, RenderTexture* destination)
{
    // With no source, the pixels of the current target are grabbed into the destination: the
    // current camera's rectangle if there is one, otherwise the destination's full size.
    if (source == nullptr && destination != nullptr)
    {
        int32_t rect[4] = {0, 0, destination->GetGPUWidth(), destination->GetGPUHeight()};
        if (const Camera* camera = GetRenderManager().GetCurrentCamera())
            RectfToViewport(camera->GetRenderRectangle(), rect);
        if (!destination->IsCreated() && !destination->Create())
            return;
        destination->GrabPixels(rect[0], rect[1], rect[2], rect[3]);
        return;
    }
    const bool depthSource = source != nullptr && RenderTexture::IsDepthRTFormat(source->GetColorFormat());
    // A reference to the cached pointer, so the second null test sees what LoadBlitMaterials has
    // just stored.
    Material*& slot = depthSource ? s_BlitCopyDepthMaterial : s_BlitCopyMaterial;
    if (slot == nullptr)
        LoadBlitMaterials();
    if (slot == nullptr)
        return;
    const float scale[2] = {1.0f, 1.0f};
    const float offset[2] = {0.0f, 0.0f};
    BlitWithMaterial(context, source, destination, *slot, -1, kBlitBindDestination, -1, scale, offset);
}

void DoRender(CameraRenderLoop& filters, ShaderPassContext& context, RenderTexture* destination, bool intermediate, bool afterOpaque,
              bool copied, bool hdr)
{
    if (!SupportsRenderTextures())
        return;
    filters.lastImageFilterTarget = RenderTexture::GetActive(0);
    // Saved here and put back at the end, so that a DoRender started from within a callback leaves
    // the outer chain's state intact.
    const bool savedInside = s_InsideImageFilter;
    RenderTexture* const savedSource = s_ChainSource;
    RenderTexture* const savedDestination = s_ChainDestination;

    RenderTexture* source = nullptr;
    if (afterOpaque)
    {
        source = filters.imageEffectTextures[0];
        // A later stage will read this output, so it goes to slot 1 instead of the caller's
        // destination. GetSourceTexture picks the same slot for that stage.
        if (intermediate || (!filters.afterEverythingFilters.empty() && !copied))
            destination = filters.imageEffectTextures[1];
    }
    else
        source = GetSourceTexture(filters, intermediate, copied);
    s_InsideImageFilter = false;
    s_ChainSource = source;
    s_ChainDestination = destination;

    // A copy: callbacks may add or remove filters without disturbing the run.
    const std::vector<ImageFilter> chain = afterOpaque ? filters.afterOpaqueFilters : filters.afterEverythingFilters;
    GfxDevice& device = GetGfxDevice();
    RenderTexture* current = source;
    RenderTexture* spare = nullptr;
    bool chainHdr = hdr;
    for (size_t i = 0; i < chain.size(); ++i)
    {
        const ImageFilter& filter = chain[i];
        RenderTexture* target = destination;
        // Only the last filter writes the destination; earlier ones alternate between two
        // textures. With two filters, the first reads the source and writes a temporary, and the
        // second reads that temporary and writes the destination.
        if (i + 1 != chain.size())
        {
            if (filter.transformsToLDR && chainHdr)
            {
                // An HDR spare can't serve as target once the chain turns LDR, so it is swapped. A
                // null spare stays null, and the line below then allocates an LDR texture because
                // chainHdr is already false.
                spare = ReplaceWithLDRTexture(filters, spare);
                chainHdr = false;
            }
            target = spare != nullptr ? spare : GetTemporaryTexture(false, chainHdr, 1);
        }
        // Must be set before GetBlitSurfaces, which otherwise would not lend the source's depth to
        // the destination.
        s_InsideImageFilter = true;
        RenderSurfaceBase* color = nullptr;
        RenderSurfaceBase* depth = nullptr;
        if (GetBlitSurfaces(target, color, depth))
        {
            if (target == destination && intermediate && HasMultisampleImageEffects())
                MarkSurfacesForResolve(color, depth);
            if (color != nullptr && !color->backBuffer)
                device.DiscardContents(color);
            if (depth != nullptr)
            {
                // Depth borrowed from the source still holds the scene, so only its state is
                // reset; discarding it would lose what later filters and the rebind below rely on.
                // The back buffer's depth is treated the same way.
                const bool sourceDepth = s_ChainSource != nullptr && s_ChainSource->GetDepthSurface() == depth;
                if (sourceDepth || depth->backBuffer)
                    device.ResetSurfaceState(depth);
                else
                    device.DiscardContents(depth);
            }
            if (filter.behaviour != nullptr && filter.callback != nullptr)
                filter.callback(static_cast<MonoBehaviour&>(*filter.behaviour), current, target);
        }
        s_InsideImageFilter = false;
        // After the switch to LDR, the texture just read is given back instead of becoming the
        // spare. Current turns null, and so does spare, which makes the next intermediate step
        // take a fresh LDR texture.
        if (filter.transformsToLDR && hdr && current != nullptr && !chainHdr)
            ReleaseTemporaryTexture(filters, current);
        // Blit reads the sign of the texel height as a flip, so it is set back before the texture
        // is used again as a target.
        if (current != nullptr)
            current->SetTexelSizeYSign(1);
        RenderTexture* const previous = current;
        current = target;
        spare = previous;
    }
    bool copiedEmpty = false;
    // With no filter to carry the image across, an intermediate source still has to reach the
    // destination, so it is copied.
    if (!afterOpaque && intermediate && chain.empty())
    {
        RenderSurfaceBase* color = destination != nullptr ? destination->GetColorSurface() : device.GetBackBufferColorSurface();
        RenderSurfaceBase* depth = destination != nullptr ? destination->GetDepthSurface() : device.GetBackBufferDepthSurface();
        if (HasMultisampleImageEffects())
            MarkSurfacesForResolve(color, depth);
        if (destination == nullptr && depth != nullptr)
            depth->loadAction = 1;
        BlitCopy(context, source, destination);
        copiedEmpty = true;
    }
    // Rebinds the source's depth beside the active colour surface, so that later drawing tests
    // against the scene. Samples, width and height must all agree: 4 samples against 1 leaves the
    // binding alone. With no active depth, the width and height of 0 match no real surface.
    if (s_ChainSource != nullptr && s_ChainDestination != nullptr && s_ChainSource->GetDepthSurface() != nullptr)
    {
        RenderSurfaceBase* sourceDepth = s_ChainSource->GetDepthSurface();
        RenderSurfaceBase* activeDepth = device.GetActiveRenderDepthSurface();
        const int32_t samples = activeDepth != nullptr ? activeDepth->samples : 1;
        const int32_t width = activeDepth != nullptr ? activeDepth->width : 0;
        const int32_t height = activeDepth != nullptr ? activeDepth->height : 0;
        if (sourceDepth != activeDepth && sourceDepth->samples == samples && sourceDepth->width == width && sourceDepth->height == height)
        {
            RenderSurfaceBase* activeColor = device.GetActiveRenderColorSurface(0);
            if (HasResolveCapabilities())
                MarkSurfacesForResolve(activeColor, sourceDepth);
            RenderTexture* owner = s_ChainDestination;
            RenderTexture::SetActiveSurfaces(1, &activeColor, sourceDepth, &owner, 0, -1, 0, 0);
        }
    }
    // If nothing was drawn, the target stays the one that was active on entry.
    if (!chain.empty() || copiedEmpty)
        filters.lastImageFilterTarget = destination;
    for (RenderTexture* texture : {current, spare})
    {
        // The destination belongs to the caller, and the two slots are released by the block below
        // or still needed by the next stage, so neither is returned here.
        if (texture != nullptr && texture != destination && texture != filters.imageEffectTextures[0] &&
            texture != filters.imageEffectTextures[1])
            ReleaseToPool(texture);
    }
    if (!afterOpaque)
    {
        // Slot 1 is about to go back to the pool, so the recorded target must not keep pointing at
        // it. The test has to come before the loop clears the slots.
        if (filters.lastImageFilterTarget == filters.imageEffectTextures[1])
            filters.lastImageFilterTarget = nullptr;
        for (RenderTexture*& slot : filters.imageEffectTextures)
        {
            ReleaseToPool(slot);
            slot = nullptr;
        }
    }
    s_InsideImageFilter = savedInside;
    s_ChainSource = savedSource;
    s_ChainDestination = savedDestination;
}

// Each material is loaded on its own, so one that failed earlier is tried again on the next call
// while the other is kept.
void LoadBlitMaterials()
{
    if (s_BlitCopyMaterial == nullptr)
        s_BlitCopyMaterial = LoadBlitMaterial("Hidden/BlitCopy");
    if (s_BlitCopyDepthMaterial == nullptr)
        s_BlitCopyDepthMaterial = LoadBlitMaterial("Hidden/BlitCopyDepth");
}

// Drops only the cached pointers; the next BlitCopy that needs a material loads it again.
void UnloadBlitMaterials()
{
    s_BlitCopyMaterial = nullptr;
    s_BlitCopyDepthMaterial = nullptr;
}

// Doesn't trigger loading, so the result is null until LoadBlitMaterials has succeeded.
Material* GetBlitCopyMaterial()
{
    return s_BlitCopyMaterial;
}

Material* GetBlitCopyDepthMaterial()
{
    return s_BlitCopyDepthMaterial;
}
} // namespace ImageFilters
