#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Stand-in for the platform's GL context layer over EGL on Mesa, headless: one
// surfaceless display per process, OpenGL ES contexts made current without a
// surface, share groups as shared contexts, and the display layer's
// renderbuffers in a framebuffer object whose presents are read back into an
// image. Framebuffer 0 of a surfaceless context is incomplete, so everything
// draws into the layer's framebuffer.
namespace EAGL
{
// The rendering APIs of a context.
constexpr int32_t kRenderingAPIOpenGLES2 = 2;
constexpr int32_t kRenderingAPIOpenGLES3 = 3;

// The failure line when the display does not initialise with EGL_NOT_INITIALIZED,
// which Mesa answers when its software driver is missing.
constexpr const char* kMissingDriverHint = "the Mesa software driver (Debian package libgl1-mesa-dri) may be missing";

// Opens the surfaceless display once for the process; later calls answer the
// first result. False with the failure line in error.
bool InitializeDisplay(std::string& error);
// Releases the display and every context's thread binding; a later
// InitializeDisplay opens it again.
void TerminateDisplay();
// The EGLDisplay as an opaque pointer, null before InitializeDisplay.
void* GetDisplayHandle();

class Context
{
public:
    // An ES 2 or ES 3 context without a config; sharegroup, when given, shares
    // its objects. Null with the reason in error (the display opens first).
    static Context* Create(int32_t api, Context* sharegroup, std::string& error);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    int32_t GetAPI() const { return m_API; }
    void* GetEGLContext() const { return m_Context; }

private:
    Context(void* context, int32_t api) : m_Context(context), m_API(api) {}
    void* m_Context;
    int32_t m_API;
};

// Makes the context current on the calling thread (binding the ES API first, as
// EGL keeps the bound API per thread); null leaves none current. False when EGL
// refuses.
bool SetCurrentContext(Context* context);
// The calling thread's current context, or null.
Context* GetCurrentContext();

// An RGBA8 image, rows top first unless it is still in the order GL read it
// back in (bottom row first): presents keep that order, so a frame nobody looks
// at is never flipped.
struct Image
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
    bool bottomRowFirst = false;
};

// Puts an image read back bottom row first into top-first order, in place.
void FlipToTopRowFirst(Image& image);
// Whether every RGBA8 pixel has the same value (a frame that shows only its
// clear), with that value as 0xRRGGBBAA; false for an image without pixels.
bool IsOneColour(const Image& image, uint32_t& colour);

// The display layer's storage in the current context: an RGBA8 colour and a
// D24S8 depth-stencil renderbuffer attached to one framebuffer object.
class Layer
{
public:
    ~Layer() { Release(); }
    // (Re)creates the renderbuffers at the size; false when GL does not make a
    // complete framebuffer.
    bool Create(int32_t width, int32_t height);
    // Deletes the GL objects (the context they were made in must be current).
    void Release();
    // Reads the colour renderbuffer back into image as GL gives it, bottom row
    // first, reusing the image's pixels when the size is unchanged; false without
    // storage.
    bool ReadBack(Image& image) const;
    // ReadBack, then rows top first.
    bool Present(Image& image) const;

    uint32_t GetFramebuffer() const { return m_Framebuffer; }
    uint32_t GetColorRenderbuffer() const { return m_Color; }
    uint32_t GetDepthRenderbuffer() const { return m_DepthStencil; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }

private:
    uint32_t m_Framebuffer = 0;
    uint32_t m_Color = 0;
    uint32_t m_DepthStencil = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};
} // namespace EAGL
