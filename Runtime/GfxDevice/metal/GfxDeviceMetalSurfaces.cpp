// The Metal device's render surfaces: colour and depth textures with their
// multisample and single-sample companions, resolves, mipmaps, and reading
// pixels back (readback, screenshots, grabs).
#include <algorithm>
#include <cstring>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalResources.h"
#include "Runtime/GfxDevice/metal/ConstantBufferRing.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/MetalSurfaceFormats.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
// Tested against `flags` of the base surface. The load, store and resolve bits live apart from it,
// in `metalFlags`.
constexpr uint32_t kSurfaceHasMipmaps = 2;
constexpr uint32_t kSurfaceSRGB = 4;

// One bit stands for two cases, a texture that comes from outside and a creation that failed. In
// both, the surface owns no Metal objects, so the methods below must neither create, replace nor
// release its textures.
bool WrapsOutsideTexture(const RenderSurfaceBase* surface)
{
    return (surface->flags & kSurfaceCreateFailed) != 0;
}

// Gives up the surface's own reference on its five textures. The pointers are cleared as well, so
// calling this again on the same struct can't release a texture twice.
void ReleaseSurfaceTextures(RenderSurfaceMetal& surface)
{
    MTLRelease(surface.texture);
    MTLRelease(surface.resolveTexture);
    MTLRelease(surface.stencilTexture);
    MTLRelease(surface.singleSampleDepth);
    MTLRelease(surface.singleSampleStencil);
    surface.texture = nullptr;
    surface.resolveTexture = nullptr;
    surface.stencilTexture = nullptr;
    surface.singleSampleDepth = nullptr;
    surface.singleSampleStencil = nullptr;
}

// Makes a texture of the same shape as the descriptor but in another pixel format, which is how
// stencil, resolve and single-sample companions match their main texture. The caller owns the
// reference returned. The descriptor passed in is copied field by field and not changed, so one
// descriptor can serve several companions in a row.
MTLTexture* NewTextureLike(MTLDevice& device, const MetalClasses& classes, const MTLTextureDescriptor& from, uint32_t pixelFormat,
                           bool singleSample)
{
    auto* descriptor = static_cast<MTLTextureDescriptor*>(classes.textureDescriptor->New());
    descriptor->textureType = from.textureType;
    descriptor->width = from.width;
    descriptor->height = from.height;
    descriptor->depth = from.depth;
    descriptor->mipmapLevelCount = from.mipmapLevelCount;
    descriptor->sampleCount = from.sampleCount;
    descriptor->arrayLength = from.arrayLength;
    descriptor->pixelFormat = pixelFormat;
    // Count and type have to change together, because Metal's multisample type doesn't go with a
    // single sample. A 2D multisample descriptor with 4 samples gives a plain 2D texture with 1
    // sample here.
    if (singleSample)
    {
        descriptor->sampleCount = 1;
        descriptor->textureType = MTLTextureType2D;
    }
    MTLTexture* texture = device.newTextureWithDescriptor(descriptor);
    // The descriptor was made with New and is needed only while the texture is created, so it is
    // released at once instead of waiting for a pool.
    descriptor->release();
    return texture;
}

// An unnamed source is skipped. Otherwise its companion would end up labelled with the bare
// suffix.
void CopyLabel(MTLTexture* texture, const MTLTexture* from, const char* suffix)
{
    if (texture != nullptr && from != nullptr && !from->label().empty())
        texture->setLabel(from->label() + suffix);
}

// The CPU format whose bytes a pixel format holds, 0 when none matches.
int32_t ExactTextureFormatOf(uint32_t pixelFormat)
{
    // A list of accepted formats rather than a plain conversion: GrabIntoRenderTexture writes raw
    // bytes into a texture, so the CPU layout has to match exactly. It takes the 0 as a sign to
    // write nothing.
    switch (pixelFormat)
    {
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
    case MTLPixelFormatBGRA8Unorm:
    case MTLPixelFormatBGRA8Unorm_sRGB:
    case MTLPixelFormatRGBA16Float:
    case MTLPixelFormatRGBA32Float:
        return MetalPixelFormatToTextureFormat(pixelFormat);
    default:
        return 0;
    }
}

// Compares texture ID and size, not addresses, so two structs that describe one surface count as
// the same.
bool IsSameSurface(const RenderSurfaceBase& a, const RenderSurfaceBase& b)
{
    return a.textureID == b.textureID && a.width == b.width && a.height == b.height;
}
} // namespace

// The storage must have room for the Metal struct, since the methods here cast the base pointer
// straight to RenderSurfaceMetal.
size_t GfxDeviceMetal::RenderSurfaceStructMemorySize(bool)
{
    return sizeof(RenderSurfaceMetal);
}

// The descriptor of a surface's texture, creating the texture when it has
// none; nil (and nothing made) without a pixel format.
static MTLTextureDescriptor* CreateSurfaceTextureMetal(MTLDevice& device, const MetalClasses& classes, MetalTextureTable& table,
                                                       RenderSurfaceMetal& surface, uint32_t pixelFormat)
{
    // The resolve flag forces one sample whatever the surface asks for, and
    // CreateSingleSampleDepthMetal relies on that. Otherwise the count is held to 1 to 4: a
    // request for 8 gives 4, and 0 gives 1.
    const int32_t samples = (surface.metalFlags & kSurfaceResolveFlag) != 0 ? 1 : std::clamp(surface.samples, 1, 4);
    auto* descriptor = static_cast<MTLTextureDescriptor*>(classes.textureDescriptor->New());
    descriptor->arrayLength = 1;
    descriptor->depth = 1;
    // The surface's depth means different things by dimension: with depth 6, dimension 3 gives a
    // volume 6 deep, while dimension 5 gives an array of 6 slices. A depth of 0 is raised to 1 in
    // both.
    switch (surface.dimension)
    {
    case 2:
        descriptor->textureType = samples > 1 ? MTLTextureType2DMultisample : MTLTextureType2D;
        break;
    case 3:
        descriptor->textureType = MTLTextureType3D;
        descriptor->depth = static_cast<uint64_t>(std::max(surface.depth, 1));
        break;
    case 4:
        descriptor->textureType = MTLTextureTypeCube;
        break;
    case 5:
        descriptor->textureType = MTLTextureType2DArray;
        descriptor->arrayLength = static_cast<uint64_t>(std::max(surface.depth, 1));
        break;
    // Other dimensions keep the type a new Metal descriptor starts with, which is plain 2D.
    default:
        break;
    }
    descriptor->width = static_cast<uint64_t>(surface.width);
    descriptor->height = static_cast<uint64_t>(surface.height);
    descriptor->pixelFormat = pixelFormat;
    // The depth counts towards the levels only for a volume, whose depth also halves from level to
    // level. An array keeps its slice count on every level, so it passes 1.
    descriptor->mipmapLevelCount =
        (surface.flags & kSurfaceHasMipmaps) != 0
            ? static_cast<uint64_t>(CalculateMipMapCount(surface.width, surface.height, surface.dimension == 3 ? surface.depth : 1))
            : 1;
    descriptor->sampleCount = static_cast<uint64_t>(samples);
    // A texture that is already there stays, so callers can run this just to get a descriptor.
    // With pixel format 0 no texture is made, yet the descriptor still comes back, and a depth
    // surface can build its stencil texture from it.
    if (surface.texture == nullptr && pixelFormat != 0)
    {
        surface.texture = device.newTextureWithDescriptor(descriptor);
        if (surface.texture != nullptr && surface.textureID != 0)
            table.SetMetalTextureForID(surface.textureID, surface.texture);
    }
    // The descriptor lives until the caller's pool drains. Callers therefore open their
    // AutoreleasePool before the call and finish with the descriptor inside that scope.
    descriptor->autorelease();
    return descriptor;
}

// Makes the colour texture if the surface has none and builds the resolve companion anew on each
// call. A null surface or one over an outside texture counts as success because there is nothing
// to create. After that the result depends on the main texture.
bool GfxDeviceMetal::CreateColorRenderSurfacePlatform(RenderSurfaceBase* base, int32_t format)
{
    auto* surface = static_cast<RenderSurfaceMetal*>(base);
    if (surface == nullptr || WrapsOutsideTexture(surface))
        return true;
    const uint32_t pixelFormat = RenderTextureFormatToMetalPixelFormat(format, (surface->flags & kSurfaceSRGB) != 0);
    // The base marks a surface without a pixel format failed: it then owns
    // no Metal objects.
    if (pixelFormat == 0)
        return false;
    const AutoreleasePool pool;
    MTLTextureDescriptor* descriptor = CreateSurfaceTextureMetal(*m_Device, m_Classes, *m_Textures, *surface, pixelFormat);
    // Dropped even when no new one follows, so a surface that goes from 4 samples to 1 doesn't
    // keep a stale resolve texture. ReadPixelsMetal would prefer that one to the real texture.
    MTLRelease(surface->resolveTexture);
    surface->resolveTexture = nullptr;
    if (surface->samples > 1)
    {
        surface->resolveTexture = NewTextureLike(*m_Device, m_Classes, *descriptor, pixelFormat, true);
        CopyLabel(surface->resolveTexture, surface->texture, " resolved");
    }
    return surface->texture != nullptr;
}

// Depth and stencil become two separate textures. The single-sample companions come about in one
// of two ways: here, when the device can store and resolve in one pass, or through
// CreateSingleSampleDepthMetal, when it can't and the surface carries the resolve flag.
bool GfxDeviceMetal::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* base, int32_t depthFormat)
{
    auto* surface = static_cast<RenderSurfaceMetal*>(base);
    if (surface == nullptr || WrapsOutsideTexture(surface))
        return true;
    const GraphicsCaps* caps = GetGraphicsCaps();
    // Without caps the device is treated as unable to store and resolve.
    const bool storeAndResolve = caps != nullptr && caps->hasStoreAndResolve;
    const uint32_t depthPixelFormat = DepthFormatToMetalPixelFormat(depthFormat);
    const AutoreleasePool pool;
    MTLTextureDescriptor* descriptor = CreateSurfaceTextureMetal(*m_Device, m_Classes, *m_Textures, *surface, depthPixelFormat);
    // The companions are rebuilt on each call, so the old ones go first. The depth texture itself
    // is kept if present.
    MTLRelease(surface->stencilTexture);
    MTLRelease(surface->singleSampleDepth);
    MTLRelease(surface->singleSampleStencil);
    surface->stencilTexture = nullptr;
    surface->singleSampleDepth = nullptr;
    surface->singleSampleStencil = nullptr;
    // With 4 samples, store-and-resolve and a format that has stencil, the surface ends up with
    // four textures: depth and stencil at 4 samples, and a single-sample copy of each.
    const bool multisampled = surface->samples >= 2;
    if (multisampled && storeAndResolve && depthPixelFormat != 0)
        surface->singleSampleDepth = NewTextureLike(*m_Device, m_Classes, *descriptor, depthPixelFormat, true);
    const uint32_t stencilPixelFormat = StencilFormatToMetalPixelFormat(depthFormat);
    if (stencilPixelFormat != 0)
    {
        // Keeps the descriptor's sample count, because attachments of one render pass must agree
        // on it. The stencil texture has to match the depth texture.
        surface->stencilTexture = NewTextureLike(*m_Device, m_Classes, *descriptor, stencilPixelFormat, false);
        if (multisampled && storeAndResolve)
            surface->singleSampleStencil = NewTextureLike(*m_Device, m_Classes, *descriptor, stencilPixelFormat, true);
    }
    surface->depthFormat = depthFormat;
    // Must come after the companions were cleared above, since the method does nothing when a
    // single-sample depth texture already exists.
    if (!storeAndResolve)
        CreateSingleSampleDepthMetal(surface, depthFormat);
    return true;
}

// Adds the single-sample depth and stencil textures to a surface whose resolve flag is set.
// Calling it again is harmless: an existing depth companion ends it early, and an existing stencil
// companion is kept.
void GfxDeviceMetal::CreateSingleSampleDepthMetal(RenderSurfaceMetal* surface, int32_t depthFormat)
{
    if (surface == nullptr)
        return;
    // Recorded before the early returns, so the surface knows its format even when no texture is
    // made.
    surface->depthFormat = depthFormat;
    if (WrapsOutsideTexture(surface) || (surface->metalFlags & kSurfaceResolveFlag) == 0 || surface->singleSampleDepth != nullptr)
        return;
    const uint32_t depthPixelFormat = DepthFormatToMetalPixelFormat(depthFormat);
    if (depthPixelFormat == 0)
        return;
    const AutoreleasePool pool;
    // With the resolve flag the descriptor is single-sampled; the surface's
    // own texture stays.
    MTLTextureDescriptor* descriptor = CreateSurfaceTextureMetal(*m_Device, m_Classes, *m_Textures, *surface, depthPixelFormat);
    // No sample override is needed, as the descriptor already has one sample. The new texture
    // takes over the main texture's label unchanged.
    surface->singleSampleDepth = NewTextureLike(*m_Device, m_Classes, *descriptor, depthPixelFormat, false);
    CopyLabel(surface->singleSampleDepth, surface->texture, "");
    const uint32_t stencilPixelFormat = StencilFormatToMetalPixelFormat(depthFormat);
    if (stencilPixelFormat != 0 && surface->singleSampleStencil == nullptr)
    {
        surface->singleSampleStencil = NewTextureLike(*m_Device, m_Classes, *descriptor, stencilPixelFormat, false);
        CopyLabel(surface->singleSampleStencil, surface->stencilTexture, "");
    }
}

// A back buffer surface is left alone entirely. For others the texture ID is deleted before the
// check for outside textures, so an ID that refers to an outside texture goes too while the
// texture itself isn't released here.
void GfxDeviceMetal::DestroyRenderSurfacePlatform(RenderSurfaceBase* base)
{
    auto* surface = static_cast<RenderSurfaceMetal*>(base);
    if (surface == nullptr || surface->backBuffer != 0)
        return;
    if (surface->textureID != 0)
        DeleteTexture(surface->textureID);
    // A surface over an outside texture (or one that failed) owns nothing.
    if (WrapsOutsideTexture(surface))
        return;
    ReleaseSurfaceTextures(*surface);
}

// Makes the destination a copy of the source that shares its textures, with a reference of its own
// on each. Aliasing a surface to itself changes nothing.
void GfxDeviceMetal::AliasRenderSurfacePlatform(RenderSurfaceBase* destinationBase, RenderSurfaceBase* sourceBase)
{
    auto* destination = static_cast<RenderSurfaceMetal*>(destinationBase);
    auto* source = static_cast<RenderSurfaceMetal*>(sourceBase);
    if (destination == source)
        return;
    // Has to be worked out before the struct is overwritten, after which the two would compare
    // equal.
    const bool same = IsSameSurface(*destination, *source);
    const uint32_t ownFlags = destination->metalFlags;
    const int32_t ownDepthFormat = destination->depthFormat;
    // Keeps the destination's old pointers so they can be released at the end. The new references
    // are taken first because both surfaces may already share a texture. Releasing first could
    // free it while it is still wanted.
    RenderSurfaceMetal old = *destination;
    *destination = *source;
    MTLRetain(destination->texture);
    MTLRetain(destination->resolveTexture);
    MTLRetain(destination->stencilTexture);
    MTLRetain(destination->singleSampleDepth);
    MTLRetain(destination->singleSampleStencil);
    // Two structs for one surface keep their own load, store and resolve flags and depth format.
    // Otherwise the destination takes the source's along with everything else.
    if (same)
    {
        destination->metalFlags = ownFlags;
        destination->depthFormat = ownDepthFormat;
    }
    ReleaseSurfaceTextures(old);
}

// The mask names the bits to keep, not the ones to change, and the new bits are added without
// masking. Flags 1101 with mask 0001 and bits 0010 give 0011 in binary. A mask of 0 replaces all
// flags, and -1 only adds.
void GfxDeviceMetal::SetSurfaceLoadStoreAction(RenderSurfaceHandle base, int32_t bits, int32_t mask)
{
    if (base == nullptr)
        return;
    auto* surface = static_cast<RenderSurfaceMetal*>(base);
    surface->metalFlags = (surface->metalFlags & static_cast<uint32_t>(mask)) | static_cast<uint32_t>(bits);
}

// Nothing is encoded here: only the surface's load action changes. LoadActiveTargetsOnReopen puts
// it back to 0 if the surface is the first colour or the depth target when a pass is interrupted.
void GfxDeviceMetal::DiscardContents(RenderSurfaceHandle& surface)
{
    if (surface != nullptr)
        surface->loadAction = 2;
}

// No pixels are copied: the destination drops its own texture and takes a reference on the
// source's resolve texture. From then on, later resolves of the source show in the destination
// too. When both already share it, the call ends early.
void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceHandle sourceBase, RenderSurfaceHandle destinationBase)
{
    if (sourceBase == nullptr || destinationBase == nullptr)
        return;
    auto* source = static_cast<RenderSurfaceMetal*>(sourceBase);
    auto* destination = static_cast<RenderSurfaceMetal*>(destinationBase);
    if (WrapsOutsideTexture(destination) || source->resolveTexture == nullptr || destination->texture == source->resolveTexture)
        return;
    // The pass's store action resolved it: the destination shares the texture.
    MTLRetain(source->resolveTexture);
    MTLRelease(destination->texture);
    destination->texture = source->resolveTexture;
    // The table must follow, or the ID would still lead to the texture just given up.
    if (destination->textureID != 0)
        m_Textures->SetMetalTextureForID(destination->textureID, destination->texture);
}

// The source argument is ignored: the depth comes from the active target. The copy covers level 0
// of the first slice at the full size of the depth texture.
void GfxDeviceMetal::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle destinationBase)
{
    auto* depth = static_cast<RenderSurfaceMetal*>(m_ActiveTargets.depth);
    auto* destination = static_cast<RenderSurfaceMetal*>(destinationBase);
    if (depth == nullptr || destination == nullptr || depth->texture == nullptr || destination->texture == nullptr ||
        m_Commands.commandBuffer == nullptr)
        return;
    const AutoreleasePool pool;
    // A Metal command buffer allows one open encoder at a time, so the render encoder must end
    // before the blit encoder starts.
    m_Commands.EndRenderEncoder();
    MTLBlitCommandEncoder* blit = m_Commands.commandBuffer->blitCommandEncoder();
    blit->copyFromTexture_sourceSlice_sourceLevel_sourceOrigin_sourceSize_toTexture_destinationSlice_destinationLevel_destinationOrigin(
        depth->texture, 0, 0, MTLOrigin{0, 0, 0}, MTLSize{depth->texture->width(), depth->texture->height(), 1}, destination->texture, 0, 0,
        MTLOrigin{0, 0, 0});
    blit->endEncoding();
}

// Fills the smaller levels from level 0 on the GPU. Surfaces created without the mipmap flag have
// a single level and are passed over. The open render encoder ends here, for the same reason as in
// ResolveDepthIntoTexture.
void GfxDeviceMetal::GenerateMips(RenderSurfaceHandle base)
{
    auto* surface = static_cast<RenderSurfaceMetal*>(base);
    if (surface == nullptr || (surface->flags & kSurfaceHasMipmaps) == 0 || WrapsOutsideTexture(surface) || surface->texture == nullptr ||
        m_Commands.commandBuffer == nullptr)
        return;
    const AutoreleasePool pool;
    m_Commands.EndRenderEncoder();
    MTLBlitCommandEncoder* blit = m_Commands.commandBuffer->blitCommandEncoder();
    blit->generateMipmapsForTexture(surface->texture);
    blit->endEncoding();
}

// Readback.

void GfxDeviceMetal::LoadActiveTargetsOnReopen()
{
    // Used when a pass is cut short for a copy. What it has drawn so far must survive, so a clear
    // or a discard must not be applied again when the pass reopens. The action is kept both on the
    // surfaces and in m_ActiveTargets, and both have to change.
    for (RenderSurfaceBase* active : {m_ActiveTargets.color[0], m_ActiveTargets.depth})
    {
        if (active != nullptr)
            active->loadAction = 0;
    }
    m_ActiveTargets.colorLoadAction[0] = 0;
    m_ActiveTargets.depthLoadAction = 0;
}

// Reads a rectangle, with y counted from the bottom, into new memory that the caller must delete.
// Rows come out top first, as Metal keeps them. Even when it returns an empty image, the encoder
// has ended and the command buffer is committed, so a caller inside a frame has to start a new
// one.
ImageReference GfxDeviceMetal::ReadPixelsMetal(RenderSurfaceBase* base, int32_t x, int32_t y, int32_t width, int32_t height)
{
    LoadActiveTargetsOnReopen();
    m_Commands.EndRenderEncoder();
    auto* surface = static_cast<RenderSurfaceMetal*>(base);
    // A multisample texture can't be read by the CPU, so the resolve texture is taken where there
    // is one.
    MTLTexture* source = surface == nullptr || WrapsOutsideTexture(surface) ? nullptr
                         : surface->resolveTexture != nullptr               ? surface->resolveTexture
                                                                            : surface->texture;
    m_Ring->EndFrame();
    // getBytes reads the texture directly, outside the command buffer, so the drawing has to be
    // committed before it.
    m_Commands.Commit(true);
    // The clip narrows x, y, width and height in place, so the sizes below are those of the part
    // inside the texture.
    if (source == nullptr ||
        !ClipRectToTexture(static_cast<int32_t>(source->width()), static_cast<int32_t>(source->height()), x, y, width, height))
        return ImageReference();
    const int32_t format = MetalPixelFormatToTextureFormat(source->pixelFormat());
    const int32_t rowBytes = GetRowSize(width, format);
    auto* memory = new uint8_t[static_cast<size_t>(rowBytes) * static_cast<size_t>(height)];
    // Turns the bottom-based y into Metal's top-based row: in a texture 100 high, y 10 and height
    // 20 start at row 70.
    const int32_t top = static_cast<int32_t>(source->height()) - (y + height);
    source->getBytes_bytesPerRow_fromRegion_mipmapLevel(
        memory, static_cast<uint64_t>(rowBytes),
        MTLRegionMake2D(static_cast<uint64_t>(x), static_cast<uint64_t>(top), static_cast<uint64_t>(width), static_cast<uint64_t>(height)),
        0);
    return ImageReference(width, height, rowBytes, format, memory);
}

// Writes the display's pixels bottom row first, at four bytes per pixel without row padding. The
// destination must hold 4 * width * height bytes.
bool GfxDeviceMetal::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* destination)
{
    if (destination == nullptr || width <= 0 || height <= 0)
        return false;
    const AutoreleasePool pool;
    // The display's surfaces become the target again.
    EndRenderPass();
    ImageReference read = ReadPixelsMetal(m_DisplayColor, x, y, width, height);
    read.FlipImageY();
    ImageReference target(width, height, 4 * width, 4, destination);
    target.BlitImage(read);
    delete[] read.data;
    // ReadPixelsMetal used up the command buffer. Later drawing in this frame needs a fresh one,
    // while outside a frame nothing does.
    if (m_InsideFrame)
        m_Commands.NewCommandBuffer(m_Queue);
    return true;
}

// Copies from the first active colour target into a part of the caller's image, converting to the
// image's own format.
bool GfxDeviceMetal::ReadbackImage(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX,
                                   int32_t destinationY)
{
    // The sizes are compared by subtraction, after the offsets are known not to be negative, so
    // large values can't overflow a sum. An image 256 wide with destinationX 200 has 56 columns
    // left, and a width of 60 is refused.
    if (image.data == nullptr || width <= 0 || height <= 0 || destinationX < 0 || destinationY < 0 || width > image.width - destinationX ||
        height > image.height - destinationY)
        return false;
    const AutoreleasePool pool;
    ImageReference read = ReadPixelsMetal(m_ActiveTargets.color[0], x, y, width, height);
    read.FlipImageY();
    // A window onto the image rather than a copy: it starts at the destination pixel and keeps the
    // full image's row stride. At 4 bytes per pixel and 1024 per row, position (10, 2) starts at
    // byte 2088.
    ImageReference target(width, height, image.rowBytes, image.format,
                          image.data + static_cast<size_t>(destinationY) * static_cast<size_t>(image.rowBytes) +
                              CalculateImageSize(destinationX, 1, image.format));
    target.BlitImage(read);
    delete[] read.data;
    if (m_InsideFrame)
        m_Commands.NewCommandBuffer(m_Queue);
    // The next render encoder starts with nothing bound, so remembered state must not be used to
    // skip setting it again.
    InvalidateState();
    return true;
}

// Copies part of the active colour target into another texture. Equal pixel formats go through a
// GPU blit in the current command buffer. Different ones go through the CPU, which commits that
// buffer and is much slower.
void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceHandle destinationBase, RenderSurfaceHandle, int32_t x, int32_t y, int32_t width,
                                           int32_t height)
{
    // Metal grabs only from inside an open pass.
    if (m_Commands.renderEncoder == nullptr || destinationBase == nullptr)
        return;
    auto* active = static_cast<RenderSurfaceMetal*>(m_ActiveTargets.color[0]);
    auto* destination = static_cast<RenderSurfaceMetal*>(destinationBase);
    if (active == nullptr || WrapsOutsideTexture(active) || WrapsOutsideTexture(destination) || destination->texture == nullptr)
        return;
    MTLTexture* source = active->resolveTexture != nullptr ? active->resolveTexture : active->texture;
    MTLTexture* target = destination->texture;
    if (source == nullptr)
        return;
    const int32_t sourceHeight = static_cast<int32_t>(source->height());
    // Saved before the clip changes them. With y counted upwards, y + height is the top edge.
    const int32_t askedX = x, askedTop = y + height;
    if (!ClipRectToTexture(static_cast<int32_t>(source->width()), sourceHeight, x, y, width, height))
        return;
    // What the clip cut off the left and the top moves the copy's place in the
    // destination, as OpenGL's copy does: the pixels keep their positions.
    const int32_t originX = x - askedX;
    // With a source 100 high, y 90 and height 20 ask for a top edge at 110. The clip leaves 10
    // rows, so the copy starts 10 rows down in the destination. Likewise x -5 clipped to 0 starts
    // it at column 5.
    const int32_t originY = askedTop - (y + height);
    // The copy must also fit what the target has left after the offset: a target 256 wide with
    // originX 5 takes at most 251 columns.
    width = std::min(width, static_cast<int32_t>(target->width()) - originX);
    height = std::min(height, static_cast<int32_t>(target->height()) - originY);
    if (width <= 0 || height <= 0)
        return;
    const MTLOrigin destinationOrigin{static_cast<uint64_t>(originX), static_cast<uint64_t>(originY), 0};
    const AutoreleasePool pool;
    // A blit copy needs equal pixel formats. It stays in the open command buffer, so no new one is
    // started on this path.
    if (source->pixelFormat() == target->pixelFormat())
    {
        LoadActiveTargetsOnReopen();
        m_Commands.EndRenderEncoder();
        MTLBlitCommandEncoder* blit = m_Commands.commandBuffer->blitCommandEncoder();
        blit->copyFromTexture_sourceSlice_sourceLevel_sourceOrigin_sourceSize_toTexture_destinationSlice_destinationLevel_destinationOrigin(
            source, 0, 0, MTLOrigin{static_cast<uint64_t>(x), static_cast<uint64_t>(sourceHeight - y - height), 0},
            MTLSize{static_cast<uint64_t>(width), static_cast<uint64_t>(height), 1}, target, 0, 0, destinationOrigin);
        blit->endEncoding();
    }
    else
    {
        // The rows stay top first, because replaceRegion takes them that way. So there is no flip
        // here, unlike in the readback methods.
        ImageReference read = ReadPixelsMetal(active, x, y, width, height);
        // Through four halves per pixel, then into the target's own layout:
        // the halves themselves would overrun a target of smaller pixels.
        Image halves(read.width, read.height, 17);
        halves.BlitImage(read);
        // An unsupported format leaves the target as it was. The memory and the command buffer are
        // still dealt with below.
        const int32_t targetFormat = ExactTextureFormatOf(target->pixelFormat());
        if (targetFormat == 0)
            PrintConsole("Metal: grab into pixel format %u is not supported\n", target->pixelFormat());
        else
        {
            Image converted(read.width, read.height, targetFormat);
            converted.BlitImage(halves);
            target->replaceRegion_mipmapLevel_slice_withBytes_bytesPerRow_bytesPerImage(
                MTLRegionMake2D(destinationOrigin.x, destinationOrigin.y, static_cast<uint64_t>(read.width),
                                static_cast<uint64_t>(read.height)),
                0, 0, converted.data, static_cast<uint64_t>(converted.rowBytes),
                static_cast<uint64_t>(converted.rowBytes) * static_cast<uint64_t>(read.height));
        }
        delete[] read.data;
        if (m_InsideFrame)
            m_Commands.NewCommandBuffer(m_Queue);
    }
    // Both ways ended the render encoder, so the cached state is out of date in either case.
    InvalidateState();
}
