/*
 * Runs OpenGL ES without a window: one EGL display on the surfaceless platform serves the whole
 * process behind a mutex, while the current context is tracked per thread. Context::Create opens
 * the display on first use, and SetCurrentContext must make a context current before a Layer
 * creates its storage, as Layer works on whatever context the thread has. Frames leave through
 * Layer::ReadBack in GL's bottom-first order, and FlipToTopRowFirst turns them when a caller wants
 * them upright. TerminateDisplay clears the shared state, so the next InitializeDisplay starts
 * over.
 */
#include "Platform/EAGL/EAGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVA_EAGL_LEAK_CHECK 1
#endif
#endif
#if !defined(KORVA_EAGL_LEAK_CHECK) && defined(__SANITIZE_ADDRESS__)
#define KORVA_EAGL_LEAK_CHECK 1
#endif
#if defined(KORVA_EAGL_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

namespace EAGL
{
namespace
{
// The driver's start loads Mesa's shader compiler, whose caches live until
// the process ends; the sanitizer build's leak check leaves what this thread
// allocates meanwhile out of its report, so that a run without leaks of its
// own ends without one.
class ScopedDriverAllocations
{
public:
#if defined(KORVA_EAGL_LEAK_CHECK)
    ScopedDriverAllocations()
    {
        // The disable count is per thread and nests, so the destructor has to give back exactly
        // one; hence the class cannot be copied.
        __lsan_disable();
    }
    ~ScopedDriverAllocations()
    {
        __lsan_enable();
    }
#else
    ScopedDriverAllocations() = default;
#endif
    ScopedDriverAllocations(const ScopedDriverAllocations&) = delete;
    ScopedDriverAllocations& operator=(const ScopedDriverAllocations&) = delete;
};

// Guards the three display variables below. It is not recursive, so nothing that holds it may call
// GetDisplayHandle or InitializeDisplay.
std::mutex s_EAGLDisplayMutex;
EGLDisplay s_EAGLDisplay = EGL_NO_DISPLAY;
bool s_EAGLDisplayTried = false;
std::string s_EAGLDisplayError;
// Per thread, as EGL's own binding is, and so read and written without the mutex.
thread_local Context* s_EAGLCurrent = nullptr;

std::string EGLFailure(const char* call)
{
    // eglGetError resets the error as it reads it, so this must be the first EGL call after the
    // one that failed, on the same thread.
    const EGLint code = eglGetError();
    char line[256];
    std::snprintf(line, sizeof(line), "EGL: %s failed (error 0x%04x)", call, static_cast<unsigned>(code));
    std::string text = line;
    if (code == EGL_NOT_INITIALIZED)
        text += std::string("; ") + kMissingDriverHint;
    return text;
}
} // namespace

bool InitializeDisplay(std::string& error)
{
    std::lock_guard<std::mutex> lock(s_EAGLDisplayMutex);
    if (!s_EAGLDisplayTried)
    {
        // Set before the attempt, so a failure is remembered too and later calls return its
        // message without trying again.
        s_EAGLDisplayTried = true;
        [[maybe_unused]] const ScopedDriverAllocations driver;
        // eglGetDisplay needs an X or Wayland display; the surfaceless platform
        // needs neither.
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr)
            s_EAGLDisplayError = "EGL: eglGetPlatformDisplayEXT is not available";
        else
        {
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            EGLint major = 0;
            EGLint minor = 0;
            if (display == EGL_NO_DISPLAY)
                s_EAGLDisplayError = EGLFailure("eglGetPlatformDisplayEXT");
            else if (eglInitialize(display, &major, &minor) != EGL_TRUE)
                s_EAGLDisplayError = EGLFailure("eglInitialize");
            else
                s_EAGLDisplay = display;
        }
    }
    error = s_EAGLDisplayError;
    return s_EAGLDisplay != EGL_NO_DISPLAY;
}

void TerminateDisplay()
{
    std::lock_guard<std::mutex> lock(s_EAGLDisplayMutex);
    if (s_EAGLDisplay != EGL_NO_DISPLAY)
    {
        // A context that is still current outlives eglTerminate, so this thread's binding goes
        // first.
        eglMakeCurrent(s_EAGLDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglTerminate(s_EAGLDisplay);
        eglReleaseThread();
    }
    s_EAGLDisplay = EGL_NO_DISPLAY;
    s_EAGLDisplayTried = false;
    s_EAGLDisplayError.clear();
    s_EAGLCurrent = nullptr;
}

void* GetDisplayHandle()
{
    std::lock_guard<std::mutex> lock(s_EAGLDisplayMutex);
    return s_EAGLDisplay;
}

Context* Context::Create(int32_t api, Context* sharegroup, std::string& error)
{
    if (api != kRenderingAPIOpenGLES2 && api != kRenderingAPIOpenGLES3)
    {
        error = "EGL: rendering API " + std::to_string(api) + " is not OpenGL ES 2 or 3";
        return nullptr;
    }
    if (!InitializeDisplay(error))
        return nullptr;
    EGLDisplay display = GetDisplayHandle();
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE)
    {
        error = EGLFailure("eglBindAPI");
        return nullptr;
    }
    // The API constants equal the major versions, so api goes in as it is: 3 asks for an ES 3
    // context.
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, api, EGL_NONE};
    EGLContext shared = sharegroup != nullptr ? static_cast<EGLContext>(sharegroup->m_Context) : EGL_NO_CONTEXT;
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, shared, attributes);
    if (context == EGL_NO_CONTEXT)
    {
        error = EGLFailure("eglCreateContext");
        return nullptr;
    }
    return new Context(context, api);
}

Context::~Context()
{
    // EGL puts off destroying a context that is current, so it is unbound first.
    if (s_EAGLCurrent == this)
        SetCurrentContext(nullptr);
    // After TerminateDisplay there is no display to destroy it on, and only the object itself
    // goes.
    if (EGLDisplay display = GetDisplayHandle(); display != EGL_NO_DISPLAY)
        eglDestroyContext(display, static_cast<EGLContext>(m_Context));
}

bool SetCurrentContext(Context* context)
{
    EGLDisplay display = GetDisplayHandle();
    if (display == EGL_NO_DISPLAY)
    {
        s_EAGLCurrent = nullptr;
        return context == nullptr;
    }
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE)
        return false;
    EGLContext egl = context != nullptr ? static_cast<EGLContext>(context->GetEGLContext()) : EGL_NO_CONTEXT;
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl) != EGL_TRUE)
        return false;
    // Recorded only once EGL has accepted the context, so a refusal leaves the previous entry.
    s_EAGLCurrent = context;
    return true;
}

Context* GetCurrentContext()
{
    return s_EAGLCurrent;
}

bool Layer::Create(int32_t width, int32_t height)
{
    // Runs before the binding is read: deleting a bound framebuffer puts the binding back to 0, so
    // previous cannot name the old, deleted one.
    Release();
    if (width <= 0 || height <= 0)
        return false;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &m_Framebuffer);
    glGenRenderbuffers(1, &m_Color);
    glGenRenderbuffers(1, &m_DepthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, m_Color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, m_DepthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Color);
    // The one packed renderbuffer serves both attachment points, as ES 2 has no combined one.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_DepthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_DepthStencil);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete)
    {
        Release();
        return false;
    }
    m_Width = width;
    m_Height = height;
    return true;
}

// Zeroed names make a repeated call do nothing, and a layer that was never created needs no
// current context when its destructor gets here.
void Layer::Release()
{
    if (m_Framebuffer != 0)
        glDeleteFramebuffers(1, &m_Framebuffer);
    if (m_Color != 0)
        glDeleteRenderbuffers(1, &m_Color);
    if (m_DepthStencil != 0)
        glDeleteRenderbuffers(1, &m_DepthStencil);
    m_Framebuffer = m_Color = m_DepthStencil = 0;
    m_Width = m_Height = 0;
}

bool Layer::ReadBack(Image& image) const
{
    if (m_Framebuffer == 0)
        return false;
    GLint previousRead = 0;
    GLint packAlignment = 4;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousRead);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffer);
    // Rows must be packed tightly, since the buffer has no room for padding: with an alignment of
    // 8, a row 3 pixels wide would take 16 bytes instead of 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Kept from frame to frame: only a new size fills the buffer before the read.
    image.width = m_Width;
    image.height = m_Height;
    image.pixels.resize(static_cast<size_t>(m_Width) * 4 * static_cast<size_t>(m_Height));
    image.bottomRowFirst = true;
    glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousRead));
    return true;
}

bool Layer::Present(Image& image) const
{
    if (!ReadBack(image))
        return false;
    FlipToTopRowFirst(image);
    return true;
}

bool IsOneColour(const Image& image, uint32_t& colour)
{
    if (image.pixels.size() < 4)
        return false;
    const uint8_t* first = image.pixels.data();
    for (size_t at = 4; at + 4 <= image.pixels.size(); at += 4)
    {
        if (std::memcmp(first, image.pixels.data() + at, 4) != 0)
            return false;
    }
    // Red ends up in the top byte: the bytes FF 80 00 FF give 0xFF8000FF.
    colour = (uint32_t(first[0]) << 24) | (uint32_t(first[1]) << 16) | (uint32_t(first[2]) << 8) | first[3];
    return true;
}

void FlipToTopRowFirst(Image& image)
{
    if (!image.bottomRowFirst)
        return;
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    uint8_t* top = image.pixels.data();
    // A height of 0 must not reach the subtraction, as -1 cast to size_t would be huge.
    uint8_t* bottom = top + rowBytes * static_cast<size_t>(image.height > 0 ? image.height - 1 : 0);
    // The two pointers meet in the middle: with 3 rows of 8 bytes, offsets 0 and 16 are swapped,
    // then both reach 8 and the middle row stays.
    for (; top < bottom; top += rowBytes, bottom -= rowBytes)
        std::swap_ranges(top, top + rowBytes, bottom);
    // Without this a second call would turn the image upside down again.
    image.bottomRowFirst = false;
}
} // namespace EAGL
