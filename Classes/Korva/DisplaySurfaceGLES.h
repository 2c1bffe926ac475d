#pragma once

#include <cstdint>

#include "Classes/Korva/DisplayManager.h"
#include "Platform/EAGL/EAGL.h"

// The OpenGL ES side of a display surface: the layer's renderbuffer and
// framebuffer, an off-screen target texture, a multisample renderbuffer and a
// depth renderbuffer made in the display's own context, the resolve and
// discard before a present, and the present, which reads the layer back for
// whoever listens.

// Set once when graphics start.
struct GLESSurfaceCaps
{
    bool supportsDiscard = false;
    bool supportsMSAA = false;
    bool supportsPackedDepthStencil = false;
};
const GLESSurfaceCaps& GetGLESSurfaceCaps();
// OpenGL ES 3: all three; OpenGL ES 2: from the extensions the back end
// reports (hasExtension; null reports none).
void InitRenderingGLES(int32_t api, bool (*hasExtension)(const char* name));

// OpenGL ES 2's extension entry points the surfaces call: the multisample
// storage and resolve of "GL_APPLE_framebuffer_multisample" and the discard of
// "GL_EXT_discard_framebuffer". InitRenderingGLES looks them up on OpenGL ES 2
// (null where the driver has none); tests install recording ones after it.
struct GLESSurfaceExtensionCalls
{
    void (*renderbufferStorageMultisampleAPPLE)(uint32_t target, int32_t samples, uint32_t format, int32_t width, int32_t height) = nullptr;
    void (*resolveMultisampleFramebufferAPPLE)() = nullptr;
    void (*discardFramebufferEXT)(uint32_t target, int32_t count, const uint32_t* attachments) = nullptr;
};
void SetGLESSurfaceExtensionCalls(const GLESSurfaceExtensionCalls& calls);

// Makes a context current for a scope and puts the caller's back after, each
// only when it differs from the current one.
class ScopedContextGLES
{
public:
    explicit ScopedContextGLES(EAGL::Context* context);
    // Metal records hold nothing.
    explicit ScopedContextGLES(const KorvaDisplaySurfaceBase& surface);
    ~ScopedContextGLES();
    ScopedContextGLES(const ScopedContextGLES&) = delete;
    ScopedContextGLES& operator=(const ScopedContextGLES&) = delete;

private:
    EAGL::Context* m_Saved = nullptr;
    EAGL::Context* m_Made = nullptr;
};

// A context of the probe's API in its share group; without a probe, one of
// defaultAPI (0: OpenGL ES 3) alone. Null when EGL refuses.
EAGL::Context* CreateSharedContextGLES(EAGL::Context* probe, int32_t defaultAPI);
// The layer's storage: an RGBA8 renderbuffer of the layer's pixel size, on
// the bound GL_RENDERBUFFER.
void KorvaRenderbufferFromLayer(EAGL::Context* context, uint32_t width, uint32_t height);

void SetupLayerBufferGLES(KorvaDisplaySurfaceGLES& surface);
void ReleaseLayerBufferGLES(KorvaDisplaySurfaceGLES& surface);
void SetupTargetBuffersGLES(KorvaDisplaySurfaceGLES& surface);
void ReleaseTargetBuffersGLES(KorvaDisplaySurfaceGLES& surface);
void SetupDepthBufferGLES(KorvaDisplaySurfaceGLES& surface);
void ReleaseDepthBufferGLES(KorvaDisplaySurfaceGLES& surface);
// The engine's surfaces over the buffers the engine renders into, and the
// system pair over the layer buffer when an off-screen or multisample
// framebuffer stands between; the previous system and resolved records go first.
void WrapEngineSurfacesGLES(KorvaDisplaySurfaceGLES& surface);
void ReleaseEngineSurfacesGLES(KorvaDisplaySurfaceGLES& surface);
// The resolve and the discards (the final blit comes with the engine surfaces).
void PreparePresentGLES(KorvaDisplaySurfaceGLES& surface);
void PresentLayerGLES(KorvaDisplaySurfaceGLES& surface);

// Told with each presented layer image, rows bottom first; null for none.
using GLESPresentListener = void (*)(const KorvaDisplaySurfaceGLES& surface, const EAGL::Image& image, void* user);
void SetGLESPresentListener(GLESPresentListener listener, void* user);
// Asked before each present's read-back: false tells the listener of the present
// with an image without pixels, sparing the read-back. Null reads back every present.
void SetGLESPresentPixelsWanted(bool (*wanted)(void* user), void* user);

// The display manager's steps for OpenGL ES, over the probe context's share group.
DisplaySurfaceSteps GetGLESDisplaySurfaceSteps();
void SetGLESProbeContext(EAGL::Context* probe);
