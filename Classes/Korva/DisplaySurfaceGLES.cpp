/*
 * Builds and tears down the OpenGL ES buffers behind a display surface, and carries a finished
 * frame from them to the layer and its listener. GetGLESDisplaySurfaceSteps packs the functions
 * into a step table whose createRecord makes the context they work in. Setup needs the order
 * layer, target, depth, engine records, since each stage reads names or formats stored by the
 * earlier ones. PreparePresentGLES resolves, blits and discards, and PresentLayerGLES then reads
 * the layer back. The capabilities, extension entry points, probe context and present callbacks
 * are file-wide state shared by the surfaces.
 */
#include "Classes/Korva/DisplaySurfaceGLES.h"

#include "Classes/Korva/CVTextureCache.h"
#include "Classes/Korva/ObjCRuntime.h"
#include "Classes/Korva/SurfaceGlue.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include <string>

namespace
{
constexpr uint32_t kRGBA8 = 0x8058;
constexpr uint32_t kDepth24Stencil8 = 0x88F0;
constexpr uint32_t kDepthComponent24 = 0x81A6;

// Has to be filled by InitRenderingGLES before the first surface is set up: until then the flags
// are false, so nothing multisamples and depth comes without stencil.
GLESSurfaceCaps s_Caps;
GLESSurfaceExtensionCalls s_Extensions;
// Read only when createRecord runs, so a change affects the surfaces made afterwards and not those
// that already have a context.
EAGL::Context* s_ProbeContext = nullptr;
GLESPresentListener s_Listener = nullptr;
void* s_ListenerUser = nullptr;
// One buffer serves the read-backs of all surfaces, which spares an allocation per frame. The
// listener gets a reference to it, and the next read-back overwrites the pixels: whoever wants to
// keep them has to copy.
EAGL::Image s_PresentImage;
bool (*s_PixelsWanted)(void*) = nullptr;
void* s_PixelsWantedUser = nullptr;

// Colour and depth storage both ask here, so they agree: a framebuffer whose attachments differ in
// sample count is incomplete. With support, 4 samples give true, while 1 or 0 mean plain storage.
bool Multisampled(const KorvaDisplaySurfaceGLES& surface)
{
    return s_Caps.supportsMSAA && surface.antiAliasingSamples > 1;
}

// The context's own version wins; the record's field counts only while there is no context.
int32_t ContextAPI(const KorvaDisplaySurfaceGLES& surface)
{
    return surface.glContext != nullptr ? surface.glContext->GetAPI() : surface.renderingAPI;
}

// OpenGL ES 2 stores multisamples through the APPLE extension, which Mesa
// lacks: its flag keeps multisampling off there.
void MultisampleStorage(const KorvaDisplaySurfaceGLES& surface, uint32_t format)
{
    // Allocates for whatever renderbuffer is bound to GL_RENDERBUFFER, so the caller binds its own
    // first.
    const auto width = static_cast<GLsizei>(surface.targetWidth);
    const auto height = static_cast<GLsizei>(surface.targetHeight);
    if (ContextAPI(surface) >= 3)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface.antiAliasingSamples, format, width, height);
    else if (s_Extensions.renderbufferStorageMultisampleAPPLE != nullptr)
        s_Extensions.renderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER, surface.antiAliasingSamples, format, width, height);
}

// Tells the driver that the contents of these attachments are no longer needed, which spares a
// tile-based GPU writing them to memory. It acts on the framebuffer bound to the given target and
// is only a hint: when neither call is available, the picture is the same.
void Discard(const KorvaDisplaySurfaceGLES& surface, GLenum target, int32_t count, const GLenum* attachments)
{
    if (ContextAPI(surface) >= 3)
        glInvalidateFramebuffer(target, count, attachments);
    else if (s_Caps.supportsDiscard && s_Extensions.discardFramebufferEXT != nullptr)
        s_Extensions.discardFramebufferEXT(target, count, attachments);
}

// Takes the name by reference to zero it: elsewhere in this file a zero name means that the buffer
// does not exist, and a second release finds nothing to delete.
void DeleteFramebuffer(uint32_t& name)
{
    if (name != 0)
        glDeleteFramebuffers(1, &name);
    name = 0;
}

void DeleteRenderbuffer(uint32_t& name)
{
    if (name != 0)
        glDeleteRenderbuffers(1, &name);
    name = 0;
}

// The device keeps its framebuffer bindings cached: GL calls of our own put
// back what they bind, or the device's next frame draws into whatever they
// left bound.
class ScopedFramebufferBindings
{
public:
    // Both bindings are saved because binding GL_FRAMEBUFFER replaces the two at once. With 5
    // bound for reading and 7 for drawing, binding 9 to GL_FRAMEBUFFER sets both to 9, and the
    // destructor brings back 5 and 7.
    ScopedFramebufferBindings()
    {
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_Read);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_Draw);
    }
    ~ScopedFramebufferBindings()
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(m_Read));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(m_Draw));
    }
    ScopedFramebufferBindings(const ScopedFramebufferBindings&) = delete;
    ScopedFramebufferBindings& operator=(const ScopedFramebufferBindings&) = delete;

private:
    GLint m_Read = 0;
    GLint m_Draw = 0;
};

// The cast is unchecked: the record must be one that this file's createRecord made.
KorvaDisplaySurfaceGLES& GLES(KorvaDisplaySurfaceBase& surface)
{
    return static_cast<KorvaDisplaySurfaceGLES&>(surface);
}
} // namespace

const GLESSurfaceCaps& GetGLESSurfaceCaps()
{
    return s_Caps;
}

void InitRenderingGLES(int32_t api, bool (*hasExtension)(const char* name))
{
    // Entry points from an earlier initialisation go first. On OpenGL ES 3 they then stay null,
    // since the core functions do the same work there.
    s_Extensions = GLESSurfaceExtensionCalls();
    if (api >= 3)
    {
        s_Caps = GLESSurfaceCaps{true, true, true};
        return;
    }
    const auto has = [hasExtension](const char* name) { return hasExtension != nullptr && hasExtension(name); };
    s_Caps.supportsDiscard = has("GL_EXT_discard_framebuffer");
    s_Caps.supportsMSAA = has("GL_APPLE_framebuffer_multisample");
    s_Caps.supportsPackedDepthStencil = has("GL_OES_packed_depth_stencil");
    // Entry points are looked up only for reported extensions: eglGetProcAddress may return a
    // non-null pointer for a function the context does not support, so the pointer alone proves
    // nothing.
    if (s_Caps.supportsMSAA)
    {
        s_Extensions.renderbufferStorageMultisampleAPPLE = reinterpret_cast<decltype(s_Extensions.renderbufferStorageMultisampleAPPLE)>(
            eglGetProcAddress("glRenderbufferStorageMultisampleAPPLE"));
        s_Extensions.resolveMultisampleFramebufferAPPLE = reinterpret_cast<decltype(s_Extensions.resolveMultisampleFramebufferAPPLE)>(
            eglGetProcAddress("glResolveMultisampleFramebufferAPPLE"));
    }
    if (s_Caps.supportsDiscard)
        s_Extensions.discardFramebufferEXT =
            reinterpret_cast<decltype(s_Extensions.discardFramebufferEXT)>(eglGetProcAddress("glDiscardFramebufferEXT"));
}

void SetGLESSurfaceExtensionCalls(const GLESSurfaceExtensionCalls& calls)
{
    s_Extensions = calls;
}

// A null context leaves the current one alone. Scopes nest freely: a setup function opens one and
// calls its release function, whose own scope finds the context already current and switches
// nothing.
ScopedContextGLES::ScopedContextGLES(EAGL::Context* context)
{
    m_Saved = EAGL::GetCurrentContext();
    m_Made = context;
    if (m_Made != nullptr && m_Made != m_Saved)
        EAGL::SetCurrentContext(m_Made);
}

// The API is tested before the cast because a Metal record is not a KorvaDisplaySurfaceGLES and
// has no glContext to read.
ScopedContextGLES::ScopedContextGLES(const KorvaDisplaySurfaceBase& surface)
    : ScopedContextGLES(surface.renderingAPI == apiMetal ? nullptr : static_cast<const KorvaDisplaySurfaceGLES&>(surface).glContext)
{
}

ScopedContextGLES::~ScopedContextGLES()
{
    // The same test as in the constructor, so the saved context returns only if this scope
    // replaced it. The saved one may be null, which leaves no context current again.
    if (m_Made != nullptr && m_Made != m_Saved)
        EAGL::SetCurrentContext(m_Saved);
}

EAGL::Context* CreateSharedContextGLES(EAGL::Context* probe, int32_t defaultAPI)
{
    // Filled by Create and not passed on: a caller sees a failure only as the null result.
    std::string error;
    // The probe's API is used even when defaultAPI names another one.
    if (probe != nullptr)
        return EAGL::Context::Create(probe->GetAPI(), probe, error);
    return EAGL::Context::Create(defaultAPI != 0 ? defaultAPI : EAGL::kRenderingAPIOpenGLES3, nullptr, error);
}

void KorvaRenderbufferFromLayer(EAGL::Context*, uint32_t width, uint32_t height)
{
    glRenderbufferStorage(GL_RENDERBUFFER, kRGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
}

void SetupLayerBufferGLES(KorvaDisplaySurfaceGLES& surface)
{
    ScopedContextGLES scope(surface);
    // Releasing first makes the setup repeatable, for example after a change of size, without
    // leaking the previous names.
    ReleaseLayerBufferGLES(surface);
    // The multisample storage and the engine records read this format later, which is one reason
    // why the layer is set up before the target buffers.
    surface.colorInternalFormat = kRGBA8;
    glGenRenderbuffers(1, &surface.layerColorRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, surface.layerColorRenderbuffer);
    KorvaRenderbufferFromLayer(surface.glContext, surface.systemWidth, surface.systemHeight);
    glGenFramebuffers(1, &surface.layerFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, surface.layerFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface.layerColorRenderbuffer);
}

void ReleaseLayerBufferGLES(KorvaDisplaySurfaceGLES& surface)
{
    ScopedContextGLES scope(surface);
    // Unbinds before deleting, and leaves framebuffer 0 and renderbuffer 0 bound in the surface's
    // context.
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The test below reads the target and multisample names, so it depends on them not being
    // released yet. While either is set, the depth buffer outlives the layer and is left to
    // ReleaseDepthBufferGLES.
    DeleteRenderbuffer(surface.layerColorRenderbuffer);
    // Without a target or multisample framebuffer the depth hangs on the layer's.
    if (surface.targetFramebuffer == 0 && surface.msaaFramebuffer == 0)
        DeleteRenderbuffer(surface.depthRenderbuffer);
    DeleteFramebuffer(surface.layerFramebuffer);
}

void SetupTargetBuffersGLES(KorvaDisplaySurfaceGLES& surface)
{
    ScopedContextGLES scope(surface);
    ReleaseTargetBuffersGLES(surface);
    // A texture stands between engine and layer when the sizes differ or a texture cache is asked
    // for. A 1280x720 target on a 1920x1080 layer gets one; with equal sizes and no cache the
    // names stay zero, and the engine's picture goes to the layer framebuffer without a scaling
    // blit.
    if (surface.targetWidth != surface.systemWidth || surface.targetHeight != surface.systemHeight || surface.useTextureCache != 0)
    {
        if (surface.useTextureCache != 0)
            surface.textureCache = CreateCVTextureCache();
        // From here on textureCache, not useTextureCache, decides who owns the texture. When the
        // cache could not be created it is null, and the target becomes a texture generated here.
        if (surface.textureCache != nullptr)
        {
            surface.cacheTexture =
                CreateCacheTextureForSize(surface.textureCache, surface.targetWidth, surface.targetHeight, &surface.cachePixelBuffer);
            surface.targetTexture = surface.cacheTexture != nullptr ? GetGLTextureFromCVTextureCache(surface.cacheTexture) : 0;
        }
        else
            glGenTextures(1, &surface.targetTexture);
        // Read before the texture is bound and put back after it is attached, so the active
        // texture unit ends as it began.
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, surface.targetTexture);
        // The texture has a single level. The default minifying filter expects mipmaps and would
        // make it incomplete for sampling, and OpenGL ES 2 also requires clamping for sizes that
        // are not powers of two.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Only a texture generated here needs storage. The null pointer leaves its contents
        // undefined until the first draw or clear.
        if (surface.textureCache == nullptr)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(surface.targetWidth), static_cast<GLsizei>(surface.targetHeight),
                         0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &surface.targetFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, surface.targetFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.targetTexture, 0);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    }
    // Independent of the texture above: a surface may have a target, a multisample buffer, both or
    // neither, and the later stages choose by which names are non-zero.
    if (Multisampled(surface))
    {
        glGenRenderbuffers(1, &surface.msaaRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, surface.msaaRenderbuffer);
        glGenFramebuffers(1, &surface.msaaFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, surface.msaaFramebuffer);
        MultisampleStorage(surface, surface.colorInternalFormat);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface.msaaRenderbuffer);
    }
}

void ReleaseTargetBuffersGLES(KorvaDisplaySurfaceGLES& surface)
{
    ScopedContextGLES scope(surface);
    // A null textureCache marks the texture as our own, so this test has to run before the pointer
    // is cleared below.
    if (surface.targetTexture != 0 && surface.textureCache == nullptr)
        glDeleteTextures(1, &surface.targetTexture);
    surface.targetTexture = 0;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The cache's texture is the cache's to delete.
    ReleaseCVTexture(surface.cacheTexture);
    // The cache goes last, after the texture and the pixel buffer that were made through it.
    ReleaseCVPixelBuffer(surface.cachePixelBuffer);
    ReleaseCVTextureCache(surface.textureCache);
    surface.cacheTexture = nullptr;
    surface.cachePixelBuffer = nullptr;
    surface.textureCache = nullptr;
    DeleteFramebuffer(surface.targetFramebuffer);
    DeleteRenderbuffer(surface.msaaRenderbuffer);
    DeleteFramebuffer(surface.msaaFramebuffer);
}

void SetupDepthBufferGLES(KorvaDisplaySurfaceGLES& surface)
{
    ScopedContextGLES scope(surface);
    ReleaseDepthBufferGLES(surface);
    // The old buffer is already gone here, so depthRenderbuffer stays zero, and
    // WrapEngineSurfacesGLES makes an empty depth record from that.
    if (surface.noDepthAndStencil != 0)
        return;
    surface.depthInternalFormat = s_Caps.supportsPackedDepthStencil ? kDepth24Stencil8 : kDepthComponent24;
    glGenRenderbuffers(1, &surface.depthRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, surface.depthRenderbuffer);
    // The storage must match the colour buffer's sample count, hence the same question that
    // SetupTargetBuffersGLES asks.
    if (!Multisampled(surface))
        glRenderbufferStorage(GL_RENDERBUFFER, surface.depthInternalFormat, static_cast<GLsizei>(surface.targetWidth),
                              static_cast<GLsizei>(surface.targetHeight));
    else
        MultisampleStorage(surface, surface.depthInternalFormat);
    // Depth belongs to the framebuffer the engine draws into. With layer 1, target 2 and
    // multisample 3 the choice is 3; without multisampling it is 2, and with the layer alone 1.
    // The other setups must therefore have run, or the depth lands on the wrong framebuffer.
    const uint32_t framebuffer = surface.msaaFramebuffer != 0     ? surface.msaaFramebuffer
                                 : surface.targetFramebuffer != 0 ? surface.targetFramebuffer
                                                                  : surface.layerFramebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface.depthRenderbuffer);
    // The packed format holds depth and stencil in one renderbuffer, so the same name is attached
    // twice. Without it the surface has no stencil.
    if (s_Caps.supportsPackedDepthStencil)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface.depthRenderbuffer);
}

void ReleaseDepthBufferGLES(KorvaDisplaySurfaceGLES& surface)
{
    ScopedContextGLES scope(surface);
    DeleteRenderbuffer(surface.depthRenderbuffer);
}

void WrapEngineSurfacesGLES(KorvaDisplaySurfaceGLES& surface)
{
    ScopedContextGLES scope(surface);
    DisplaySurfaceDesc target;
    target.width = static_cast<int32_t>(surface.targetWidth);
    target.height = static_cast<int32_t>(surface.targetHeight);
    target.samples = surface.antiAliasingSamples;
    DisplaySurfaceDesc system;
    system.width = static_cast<int32_t>(surface.systemWidth);
    system.height = static_cast<int32_t>(surface.systemHeight);

    // Follows the same preference as SetupDepthBufferGLES: multisample, then target, then layer.
    // The two must stay in step, or the registered framebuffer would not be the one that holds the
    // depth. The colour is described by either a texture or a renderbuffer, with zero for the
    // other.
    uint32_t framebuffer = surface.layerFramebuffer;
    uint32_t texture = 0;
    uint32_t renderbuffer = surface.layerColorRenderbuffer;
    if (surface.msaaFramebuffer != 0)
    {
        framebuffer = surface.msaaFramebuffer;
        renderbuffer = surface.msaaRenderbuffer;
    }
    else if (surface.targetFramebuffer != 0)
    {
        framebuffer = surface.targetFramebuffer;
        texture = surface.targetTexture;
        renderbuffer = 0;
    }
    // The record held so far is passed in and the result stored back, whereas the system and
    // resolved records below are destroyed and start from null.
    surface.engineColorBuffer =
        CreateEngineSurfaceGLES(surface.engineColorBuffer, true, texture, renderbuffer, surface.colorInternalFormat, target);
    if (surface.depthRenderbuffer != 0)
        surface.engineDepthBuffer =
            CreateEngineSurfaceGLES(surface.engineDepthBuffer, false, 0, surface.depthRenderbuffer, surface.depthInternalFormat, target);
    else
        surface.engineDepthBuffer = CreateEmptyEngineSurface(surface.engineDepthBuffer, false, target);
    RegisterExternalFramebuffer(surface.engineColorBuffer, surface.engineDepthBuffer, framebuffer);

    // Each re-creation makes these anew: the old ones go, or every one leaks three records.
    DestroyEngineSurface(surface.systemColorBuffer);
    DestroyEngineSurface(surface.systemDepthBuffer);
    DestroyEngineSurface(surface.resolvedColorBuffer);
    surface.systemColorBuffer = nullptr;
    surface.systemDepthBuffer = nullptr;
    surface.resolvedColorBuffer = nullptr;
    // When the engine draws straight into the layer framebuffer, its own pair already describes
    // the layer, and the system pair stays null.
    if (surface.msaaFramebuffer != 0 || surface.targetFramebuffer != 0)
    {
        surface.systemColorBuffer =
            CreateEngineSurfaceGLES(nullptr, true, 0, surface.layerColorRenderbuffer, surface.colorInternalFormat, system);
        surface.systemDepthBuffer = CreateEmptyEngineSurface(nullptr, false, system);
        RegisterExternalFramebuffer(surface.systemColorBuffer, surface.systemDepthBuffer, surface.layerFramebuffer);
    }
    // With both framebuffers the engine's colour is the multisample renderbuffer, while the
    // resolve writes into the target texture. This record names that texture, so that the final
    // blit reads the resolved picture.
    if (surface.msaaFramebuffer != 0 && surface.targetFramebuffer != 0)
        surface.resolvedColorBuffer = CreateEngineSurfaceGLES(nullptr, true, surface.targetTexture, 0, surface.colorInternalFormat, target);
}

void ReleaseEngineSurfacesGLES(KorvaDisplaySurfaceGLES& surface)
{
    ScopedContextGLES scope(surface);
    for (RenderSurfaceBase** record : {&surface.engineColorBuffer, &surface.systemColorBuffer, &surface.engineDepthBuffer,
                                       &surface.systemDepthBuffer, &surface.resolvedColorBuffer})
    {
        DestroyEngineSurface(*record);
        *record = nullptr;
    }
}

void PreparePresentGLES(KorvaDisplaySurfaceGLES& surface)
{
    ScopedContextGLES scope(surface);
    static constexpr GLenum kDepthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    static constexpr GLenum kAll[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    if (Multisampled(surface) && surface.msaaFramebuffer != 0)
    {
        // Put back before the device's blit below, which binds through its cache.
        const ScopedFramebufferBindings bindings;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.msaaFramebuffer);
        // Without a target the resolve goes straight into the layer. That fits, because
        // SetupTargetBuffersGLES leaves out the target only when both sizes are equal.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface.targetFramebuffer != 0 ? surface.targetFramebuffer : surface.layerFramebuffer);
        // Only the colour is resolved, so depth and stencil can go now; the colour has to stay
        // until the resolve is done.
        Discard(surface, GL_READ_FRAMEBUFFER, 2, kDepthStencil);
        const auto w = static_cast<GLint>(surface.targetWidth);
        const auto h = static_cast<GLint>(surface.targetHeight);
        // OpenGL ES 3 resolves multisamples only between identical rectangles, so no scaling
        // happens here. A 1280x720 target is resolved at 1280x720, and the blit below brings it to
        // the layer's size.
        if (ContextAPI(surface) >= 3)
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        else if (s_Extensions.resolveMultisampleFramebufferAPPLE != nullptr)
            s_Extensions.resolveMultisampleFramebufferAPPLE();
    }
    KorvaNotifyFrameResolved();
    // Without a device there are no engine surfaces, and nothing to blit.
    if (surface.targetTexture != 0 && surface.engineColorBuffer != nullptr)
    {
        // WrapEngineSurfacesGLES makes the system pair whenever a target framebuffer exists, so a
        // missing one means that the records were not wrapped after the last setup.
        if (surface.systemColorBuffer == nullptr || surface.systemDepthBuffer == nullptr)
            KorvaAssertionFailure("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0", "Classes/Korva/DisplaySurfaceGLES");
        RenderSurfaceBase* source = surface.resolvedColorBuffer != nullptr ? surface.resolvedColorBuffer : surface.engineColorBuffer;
        BlitToSystemBuffer(source, surface.systemColorBuffer, surface.systemDepthBuffer);
    }
    // These discards must follow the resolve and the blit, which still read the contents given up
    // here.
    if (s_Caps.supportsDiscard)
    {
        const ScopedFramebufferBindings bindings;
        if (surface.msaaFramebuffer != 0)
        {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.msaaFramebuffer);
            Discard(surface, GL_READ_FRAMEBUFFER, 3, kAll);
        }
        if (surface.targetFramebuffer != 0)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, surface.targetFramebuffer);
            Discard(surface, GL_FRAMEBUFFER, 3, kAll);
        }
        // The layer keeps its colour, and only two attachments are given up: PresentLayerGLES has
        // yet to read that colour.
        glBindFramebuffer(GL_FRAMEBUFFER, surface.layerFramebuffer);
        Discard(surface, GL_FRAMEBUFFER, 2, kDepthStencil);
    }
}

void PresentLayerGLES(KorvaDisplaySurfaceGLES& surface)
{
    // A surface without a context or with released buffers is skipped, and the listener hears
    // nothing of it.
    if (surface.glContext == nullptr || surface.layerColorRenderbuffer == 0)
        return;
    ScopedContextGLES scope(surface);
    glBindRenderbuffer(GL_RENDERBUFFER, surface.layerColorRenderbuffer);
    if (s_Listener == nullptr)
        return;
    // Asked only when there is a listener, and before any GL read: glReadPixels makes the CPU wait
    // for the GPU, which is the cost a refusal avoids.
    if (s_PixelsWanted != nullptr && !s_PixelsWanted(s_PixelsWantedUser))
    {
        // The listener is still called, so it can count or time presents without receiving pixels.
        static const EAGL::Image kNoPixels;
        s_Listener(surface, kNoPixels, s_ListenerUser);
        return;
    }
    // The present: the layer's pixels for the one who asked.
    GLint previousRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, surface.layerFramebuffer);
    // Rows follow each other without padding, as the buffer size below assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    s_PresentImage.width = static_cast<int32_t>(surface.systemWidth);
    s_PresentImage.height = static_cast<int32_t>(surface.systemHeight);
    // Four bytes a pixel: a 4x2 layer takes 4 * 4 * 2 = 32 bytes, and the loop below then sets
    // bytes 3, 7 and so on up to 31. The cast comes first so that the product is computed in
    // size_t.
    s_PresentImage.pixels.resize(static_cast<size_t>(surface.systemWidth) * 4 * surface.systemHeight);
    // glReadPixels starts at the lower left corner, so the first row in memory is the bottom one.
    s_PresentImage.bottomRowFirst = true;
    glReadPixels(0, 0, s_PresentImage.width, s_PresentImage.height, GL_RGBA, GL_UNSIGNED_BYTE, s_PresentImage.pixels.data());
    // The layer is opaque: what it shows has no alpha.
    for (size_t i = 3; i < s_PresentImage.pixels.size(); i += 4)
        s_PresentImage.pixels[i] = 255;
    // Put back before the listener runs, so its code already sees the caller's binding.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    s_Listener(surface, s_PresentImage, s_ListenerUser);
}

// The callback and its user pointer are replaced as a pair. The pointer is only stored, so what it
// points to must live until the next call here.
void SetGLESPresentListener(GLESPresentListener listener, void* user)
{
    s_Listener = listener;
    s_ListenerUser = user;
}

void SetGLESPresentPixelsWanted(bool (*wanted)(void* user), void* user)
{
    s_PixelsWanted = wanted;
    s_PixelsWantedUser = user;
}

void SetGLESProbeContext(EAGL::Context* probe)
{
    s_ProbeContext = probe;
}

// The lambdas capture nothing; what they share beyond the record comes from the file-wide state,
// such as the probe context.
DisplaySurfaceSteps GetGLESDisplaySurfaceSteps()
{
    DisplaySurfaceSteps steps;
    steps.createRecord = [](ObjCObject* layer) -> KorvaDisplaySurfaceBase*
    {
        auto* surface = new KorvaDisplaySurfaceGLES();
        surface->drawableLayer = layer;
        // Without a probe the 0 selects OpenGL ES 3. The result may be null: the scopes then
        // switch nothing, and PresentLayerGLES returns at once.
        surface->glContext = CreateSharedContextGLES(s_ProbeContext, 0);
        return surface;
    };
    steps.supportsMSAA = [] { return s_Caps.supportsMSAA; };
    steps.hasLayerBuffer = [](const KorvaDisplaySurfaceBase& surface)
    { return static_cast<const KorvaDisplaySurfaceGLES&>(surface).layerFramebuffer != 0; };
    steps.setupLayerBuffer = [](KorvaDisplaySurfaceBase& surface) { SetupLayerBufferGLES(GLES(surface)); };
    steps.setupTargetBuffers = [](KorvaDisplaySurfaceBase& surface) { SetupTargetBuffersGLES(GLES(surface)); };
    steps.setupDepthBuffer = [](KorvaDisplaySurfaceBase& surface) { SetupDepthBufferGLES(GLES(surface)); };
    steps.wrapEngineSurfaces = [](KorvaDisplaySurfaceBase& surface) { WrapEngineSurfacesGLES(GLES(surface)); };
    steps.releaseEngineSurfaces = [](KorvaDisplaySurfaceBase& surface) { ReleaseEngineSurfacesGLES(GLES(surface)); };
    steps.preparePresent = [](KorvaDisplaySurfaceBase& surface) { PreparePresentGLES(GLES(surface)); };
    steps.presentLayer = [](KorvaDisplaySurfaceBase& surface) { PresentLayerGLES(GLES(surface)); };
    // The buffers go while the context still exists, since each release makes it current to delete
    // its names. The layer comes first because its release looks at the target and multisample
    // names.
    steps.releaseBuffers = [](KorvaDisplaySurfaceBase& base)
    {
        KorvaDisplaySurfaceGLES& surface = GLES(base);
        ReleaseLayerBufferGLES(surface);
        ReleaseTargetBuffersGLES(surface);
        ReleaseDepthBufferGLES(surface);
        // A context that is about to be deleted must not stay current, or later GL calls and
        // scopes would work with a dangling pointer.
        if (EAGL::GetCurrentContext() == surface.glContext)
            EAGL::SetCurrentContext(nullptr);
        delete surface.glContext;
        surface.glContext = nullptr;
    };
    steps.makeCurrent = [](KorvaDisplaySurfaceBase& surface)
    {
        if (surface.renderingAPI != apiMetal)
            EAGL::SetCurrentContext(GLES(surface).glContext);
    };
    return steps;
}
