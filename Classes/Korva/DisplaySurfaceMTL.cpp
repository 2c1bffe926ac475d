/*
 * Builds the Metal textures behind a display surface and takes each frame through a drawable from
 * its layer. The target, multisample, depth and stencil textures last from setup to release, but
 * the drawable and its texture are held only from BeginFrameMTL to EndFrameMTL.
 * WrapEngineSurfacesMTL therefore leaves empty records where the drawable belongs, and
 * BeginFrameMTL fills them. PreparePresentMTL and PresentDrawableMTL have to run between those
 * two, while the drawable is held. The record owns a reference to each of its textures, the
 * drawable, the device and the queue, and lets go of them through Drop.
 */
#include "Classes/Korva/DisplaySurfaceMTL.h"

#include "Classes/Korva/CVTextureCache.h"
#include "Classes/Korva/SurfaceGlue.h"
#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalResources.h"
#include "Platform/QuartzCore/Layers.h"
#include "Platform/QuartzCore/MetalDrawables.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

namespace
{
constexpr uint32_t kDepth32Float = 252;
constexpr uint32_t kStencil8 = 253;

bool s_SupportsMSAA = false;
// Lets the captureless createRecord lambda reach the device. It is a plain pointer without a
// reference of its own; each record retains the device for itself.
MTLDevice* s_StepsDevice = nullptr;

KorvaDisplaySurfaceMTL& MTL(KorvaDisplaySurfaceBase& surface)
{
    return static_cast<KorvaDisplaySurfaceMTL&>(surface);
}

// Compares the class exactly, so a null layer or one of another class, even a derived one, gives
// null. SetupLayerMTL then configures nothing, and BeginFrameMTL gets no drawable.
CAMetalLayer* LayerOf(const KorvaDisplaySurfaceMTL& surface)
{
    return surface.drawableLayer != nullptr && surface.drawableLayer->isa == &CAMetalLayerClass()
               ? static_cast<CAMetalLayer*>(surface.drawableLayer)
               : nullptr;
}

// Layer, target and multisample texture all take their format from here, because a Metal resolve
// needs the same pixel format on both sides.
uint32_t ColorFormat(const KorvaDisplaySurfaceMTL& surface)
{
    return surface.srgbOutput != 0 ? MTLPixelFormatBGRA8Unorm_sRGB : MTLPixelFormatBGRA8Unorm;
}

// Clearing the pointer matters as much as the release: other functions read null as "not there",
// as BeginFrameMTL does with targetTexture.
template <class T> void Drop(T*& object)
{
    MTLRelease(object);
    object = nullptr;
}

// A texture of the target size; multisampled by the sample-count rule when
// the surface multisamples and asked to.
MTLTexture* NewTargetTexture(const KorvaDisplaySurfaceMTL& surface, uint32_t format, bool multisample, const char* label)
{
    // Without a device the texture stays null, and the caller simply stores that.
    if (surface.metalDevice == nullptr)
        return nullptr;
    auto* descriptor = new MTLTextureDescriptor();
    descriptor->pixelFormat = format;
    descriptor->width = surface.targetWidth;
    descriptor->height = surface.targetHeight;
    // Sampled by the final blit and rendered to.
    descriptor->usage = 5;
    if (multisample)
    {
        descriptor->textureType = MTLTextureType2DMultisample;
        const int32_t samples = surface.antiAliasingSamples;
        // An unsupported count becomes 4: on a device that takes only 1, 2 and 4, a request for 8
        // ends as 4. Colour, depth and stencil pass through here and so get the same count.
        descriptor->sampleCount = static_cast<uint64_t>(SupportsSampleCountMTL(surface.metalDevice, samples) ? samples : 4);
    }
    MTLTexture* texture = surface.metalDevice->newTextureWithDescriptor(descriptor);
    descriptor->release();
    if (texture != nullptr && label != nullptr)
        texture->setLabel(label);
    return texture;
}

DisplaySurfaceDesc TargetDesc(const KorvaDisplaySurfaceMTL& surface)
{
    DisplaySurfaceDesc desc;
    desc.width = static_cast<int32_t>(surface.targetWidth);
    desc.height = static_cast<int32_t>(surface.targetHeight);
    desc.samples = surface.antiAliasingSamples;
    return desc;
}

// Leaves samples at its default, since the drawable itself is not multisampled.
DisplaySurfaceDesc SystemDesc(const KorvaDisplaySurfaceMTL& surface)
{
    DisplaySurfaceDesc desc;
    desc.width = static_cast<int32_t>(surface.systemWidth);
    desc.height = static_cast<int32_t>(surface.systemHeight);
    return desc;
}
} // namespace

void InitRenderingMTL()
{
    s_SupportsMSAA = true;
}

bool GetSupportsMSAAMTL()
{
    return s_SupportsMSAA;
}

bool SupportsSampleCountMTL(const MTLDevice* device, int32_t count)
{
    // The selector is checked first because not every device offers the query. Without it, or
    // without a device, only 1 and 4 count as supported, so 2 gives false.
    if (device != nullptr && device->respondsToSelector("supportsTextureSampleCount:"))
        return device->supportsTextureSampleCount(static_cast<uint64_t>(count));
    return count == 1 || count == 4;
}

void SetupLayerMTL(KorvaDisplaySurfaceMTL& surface)
{
    // This texture came from a drawable made under the old layer settings and must not outlive
    // them.
    Drop(surface.drawableTexture);
    const uint32_t format = ColorFormat(surface);
    if (CAMetalLayer* layer = LayerOf(surface))
    {
        // Presents go through the command buffer in PresentDrawableMTL, not through a Core
        // Animation transaction.
        layer->presentsWithTransaction = false;
        layer->drawsAsynchronously = true;
        layer->backgroundColor[0] = layer->backgroundColor[1] = layer->backgroundColor[2] = 0.0;
        layer->backgroundColor[3] = 1.0;
        layer->device = surface.metalDevice;
        layer->pixelFormat = format;
        // Lets the drawable's texture be used for more than rendering, for example to be sampled
        // or copied from.
        layer->framebufferOnly = false;
        // The platform's layer follows its view's pixel size by itself; the
        // stand-in's is told.
        layer->drawableWidth = surface.systemWidth;
        layer->drawableHeight = surface.systemHeight;
    }
    surface.layerPixelFormat = format;
}

void ReleaseLayerBufferMTL(KorvaDisplaySurfaceMTL& surface)
{
    Drop(surface.drawableTexture);
}

void SetupTargetBuffersMTL(KorvaDisplaySurfaceMTL& surface)
{
    ReleaseTargetBuffersMTL(surface);
    const uint32_t format = ColorFormat(surface);
    // A 1280x720 target on a 1920x1080 layer is off screen. With equal sizes and no texture cache
    // there is no target texture, and each frame renders or resolves into the drawable.
    const bool offScreen = surface.targetWidth != surface.systemWidth || surface.targetHeight != surface.systemHeight;
    if (offScreen || surface.useTextureCache != 0)
    {
        // No Metal texture cache exists here: its creation fails, and the
        // target is a texture of our own.
        if (surface.useTextureCache != 0)
            surface.textureCache = CreateCVTextureCache();
        if (surface.textureCache != nullptr)
        {
            surface.cacheTexture =
                CreateCacheTextureForSize(surface.textureCache, surface.targetWidth, surface.targetHeight, &surface.cachePixelBuffer);
            // Retained because ReleaseTargetBuffersMTL drops targetTexture in both cases: the
            // texture made below comes with a reference of ours, while this one belongs to the
            // cache.
            surface.targetTexture = MTLRetain(static_cast<MTLTexture*>(
                surface.cacheTexture != nullptr ? GetMetalTextureFromCVTextureCache(surface.cacheTexture) : nullptr));
            if (surface.targetTexture != nullptr)
                surface.targetTexture->setLabel("targetColorRT");
        }
        else
            surface.targetTexture = NewTargetTexture(surface, format, false, "targetColorRT");
    }
    // Made with or without a target texture; the samples resolve into the target if there is one,
    // otherwise into the frame's drawable.
    if (surface.antiAliasingSamples > 1)
        surface.msaaTexture = NewTargetTexture(surface, format, true, "targetAAColorRT");
}

void ReleaseTargetBuffersMTL(KorvaDisplaySurfaceMTL& surface)
{
    // Our reference to the target goes before the cache texture it may have come from.
    Drop(surface.targetTexture);
    Drop(surface.msaaTexture);
    if (surface.cacheTexture != nullptr)
        ReleaseCVTexture(surface.cacheTexture);
    if (surface.cachePixelBuffer != nullptr)
        ReleaseCVPixelBuffer(surface.cachePixelBuffer);
    if (surface.textureCache != nullptr)
        ReleaseCVTextureCache(surface.textureCache);
    surface.cacheTexture = nullptr;
    surface.cachePixelBuffer = nullptr;
    surface.textureCache = nullptr;
}

void SetupDepthBufferMTL(KorvaDisplaySurfaceMTL& surface)
{
    ReleaseDepthBufferMTL(surface);
    const bool multisample = surface.antiAliasingSamples > 1;
    // Depth and stencil are separate textures of the target's size. They multisample on the same
    // condition as the colour, because the attachments of a render pass must share one sample
    // count.
    surface.depthTexture = NewTargetTexture(surface, kDepth32Float, multisample, nullptr);
    surface.stencilTexture = NewTargetTexture(surface, kStencil8, multisample, nullptr);
}

void ReleaseDepthBufferMTL(KorvaDisplaySurfaceMTL& surface)
{
    Drop(surface.depthTexture);
    Drop(surface.stencilTexture);
}

void WrapEngineSurfacesMTL(KorvaDisplaySurfaceMTL& surface)
{
    const DisplaySurfaceDesc target = TargetDesc(surface);
    const DisplaySurfaceDesc system = SystemDesc(surface);
    // The multisample texture is what the engine renders into, with the target as its resolve
    // texture. If the target is null, BeginFrameMTL wraps it again with the drawable. With neither
    // texture the colour record stays empty until a frame begins.
    if (surface.msaaTexture != nullptr)
        surface.engineColorBuffer = WrapColorTextureMTL(surface.engineColorBuffer, surface.msaaTexture, surface.targetTexture, target);
    else if (surface.targetTexture != nullptr)
        surface.engineColorBuffer = WrapColorTextureMTL(surface.engineColorBuffer, surface.targetTexture, nullptr, target);
    else
        surface.engineColorBuffer = CreateEmptyEngineSurface(surface.engineColorBuffer, true, system);
    surface.engineDepthBuffer = WrapDepthTextureMTL(surface.engineDepthBuffer, surface.depthTexture, surface.stencilTexture, target);
    // No drawable is held during setup, so the system colour is only a placeholder of the layer's
    // size. BeginFrameMTL replaces it, while the system depth stays empty.
    surface.systemColorBuffer = CreateEmptyEngineSurface(surface.systemColorBuffer, true, system);
    surface.systemDepthBuffer = CreateEmptyEngineSurface(surface.systemDepthBuffer, false, system);
}

void ReleaseEngineSurfacesMTL(KorvaDisplaySurfaceMTL& surface)
{
    for (RenderSurfaceBase** slot :
         {&surface.engineColorBuffer, &surface.systemColorBuffer, &surface.engineDepthBuffer, &surface.systemDepthBuffer})
    {
        DestroyEngineSurface(*slot);
        *slot = nullptr;
    }
}

void BeginFrameMTL(KorvaDisplaySurfaceMTL& surface)
{
    // A drawable may still be held if no EndFrameMTL came between. The layer has only a few of
    // them, and keeping one can make nextDrawable wait.
    Drop(surface.currentDrawable);
    CAMetalLayer* layer = LayerOf(surface);
    {
        // Our own reference; the layer's goes with this pool, not with some
        // outer one a direct device's frame may lack.
        const AutoreleasePool pool;
        surface.currentDrawable = MTLRetain(layer != nullptr ? layer->nextDrawable() : nullptr);
    }
    // The layer may have no drawable to give. The records then stay as they were, and
    // PresentDrawableMTL does nothing for this frame.
    if (surface.currentDrawable == nullptr)
        return;
    MTLAssign(surface.drawableTexture, surface.currentDrawable->texture());
    if (surface.drawableTexture == nullptr)
    {
        DetachCamerasFromSurfaces(surface.engineColorBuffer, surface.engineDepthBuffer);
        return;
    }
    // The drawable's texture can change from frame to frame, so the system record is wrapped anew
    // each time.
    surface.systemColorBuffer = WrapColorTextureMTL(surface.systemColorBuffer, surface.drawableTexture, nullptr, SystemDesc(surface));
    // With a target texture the engine's record from setup still holds. Without one the drawable
    // is the destination: the multisample texture resolves into it, or the engine renders straight
    // to it.
    if (surface.targetTexture == nullptr)
    {
        const DisplaySurfaceDesc target = TargetDesc(surface);
        if (surface.msaaTexture != nullptr)
            surface.engineColorBuffer =
                WrapColorTextureMTL(surface.engineColorBuffer, surface.msaaTexture, surface.drawableTexture, target);
        else
            surface.engineColorBuffer = WrapColorTextureMTL(surface.engineColorBuffer, surface.drawableTexture, nullptr, target);
    }
}

// After this hasLayerBuffer answers false until the next BeginFrameMTL that gets a drawable.
void EndFrameMTL(KorvaDisplaySurfaceMTL& surface)
{
    Drop(surface.drawableTexture);
    Drop(surface.currentDrawable);
}

void PreparePresentMTL(KorvaDisplaySurfaceMTL& surface)
{
    // Only an off-screen target needs the blit; otherwise the picture already went into the
    // drawable. With multisampling the target holds the resolved picture, as it was wrapped as the
    // resolve texture.
    if (surface.targetTexture != nullptr && surface.engineColorBuffer != nullptr && surface.systemColorBuffer != nullptr)
        BlitToSystemBuffer(surface.engineColorBuffer, surface.systemColorBuffer, surface.systemDepthBuffer);
    KorvaNotifyFrameResolved();
}

void PresentDrawableMTL(KorvaDisplaySurfaceMTL& surface)
{
    if (surface.currentDrawable == nullptr)
        return;
    // This only schedules the present on the command buffer, so it has to come before that buffer
    // is committed.
    if (MTLCommandBuffer* commandBuffer = GetCurrentCommandBufferMetal())
        commandBuffer->presentDrawable(surface.currentDrawable);
}

// Records made after this have neither device nor queue, and their textures stay null. Existing
// records keep the device they retained.
void ForgetMetalDisplayDevice()
{
    s_StepsDevice = nullptr;
}

DisplaySurfaceSteps GetMetalDisplaySurfaceSteps(MTLDevice* device)
{
    // There is one slot for all tables: a later call with another device also changes what
    // createRecord uses in tables handed out earlier.
    s_StepsDevice = device;
    DisplaySurfaceSteps steps;
    steps.createRecord = [](ObjCObject* layer) -> KorvaDisplaySurfaceBase*
    {
        auto* surface = new KorvaDisplaySurfaceMTL();
        surface->drawableLayer = layer;
        // Both references belong to the record, and releaseBuffers drops them.
        surface->metalDevice = MTLRetain(s_StepsDevice);
        surface->metalQueue = s_StepsDevice != nullptr ? s_StepsDevice->newCommandQueue() : nullptr;
        return surface;
    };
    steps.supportsMSAA = [] { return s_SupportsMSAA; };
    // Outside a frame no drawable texture is held: the layer is set up again.
    steps.hasLayerBuffer = [](const KorvaDisplaySurfaceBase& surface)
    { return static_cast<const KorvaDisplaySurfaceMTL&>(surface).drawableTexture != nullptr; };
    steps.setupLayerBuffer = [](KorvaDisplaySurfaceBase& surface) { SetupLayerMTL(MTL(surface)); };
    steps.setupTargetBuffers = [](KorvaDisplaySurfaceBase& surface) { SetupTargetBuffersMTL(MTL(surface)); };
    steps.setupDepthBuffer = [](KorvaDisplaySurfaceBase& surface) { SetupDepthBufferMTL(MTL(surface)); };
    steps.wrapEngineSurfaces = [](KorvaDisplaySurfaceBase& surface) { WrapEngineSurfacesMTL(MTL(surface)); };
    steps.releaseEngineSurfaces = [](KorvaDisplaySurfaceBase& surface) { ReleaseEngineSurfacesMTL(MTL(surface)); };
    steps.preparePresent = [](KorvaDisplaySurfaceBase& surface) { PreparePresentMTL(MTL(surface)); };
    steps.presentLayer = [](KorvaDisplaySurfaceBase& surface) { PresentDrawableMTL(MTL(surface)); };
    steps.beginFrame = [](KorvaDisplaySurfaceBase& surface) { BeginFrameMTL(MTL(surface)); };
    steps.endFrame = [](KorvaDisplaySurfaceBase& surface) { EndFrameMTL(MTL(surface)); };
    // Goes from the most dependent to the least: the frame's drawable first, then the textures,
    // then the queue, and last the device they were made from.
    steps.releaseBuffers = [](KorvaDisplaySurfaceBase& base)
    {
        KorvaDisplaySurfaceMTL& surface = MTL(base);
        EndFrameMTL(surface);
        ReleaseLayerBufferMTL(surface);
        ReleaseTargetBuffersMTL(surface);
        ReleaseDepthBufferMTL(surface);
        Drop(surface.metalQueue);
        Drop(surface.metalDevice);
    };
    return steps;
}
