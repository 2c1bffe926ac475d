/*
 * Drives OpenGL and OpenGL ES for the engine's graphics device: engine states, textures and render
 * targets come in and GL calls go out, many of them dropped because a cache shows that GL already
 * holds the value. Render target changes are lazy: SetRenderTargetsImpl hands a key to the
 * context's framebuffer manager, and its Prepare step binds the framebuffer, sends viewport and
 * scissor and runs pending clears before the target is used. State objects are shared by
 * description, so the setters detect a change by comparing pointers. Code that touches GL behind
 * these caches must be followed by InvalidateState or ForgetBlitterState, or later setters skip
 * calls that are needed. Init builds context, registry, API and back buffer in that order, and
 * HandleInvalidState repeats the later steps when the context was made anew.
 */
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"

#include <algorithm>
#include <cinttypes>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxSubProgram.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/PluginCallbacks.h"
#include "Runtime/GfxDevice/ThreadCheckedGfxDevice.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESErrors.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESFactory.h"
#include "Runtime/GfxDevice/opengles/GLESShellServices.h"
#include "Runtime/GfxDevice/TextureFormatServices.h"
#include "Runtime/GfxDevice/opengles/GLESTextureUpload.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinning.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Strings/Format.h"

namespace
{
// The label namespaces of the translation table's order.
constexpr int kGLESLabelTexture = 7;
constexpr int kGLESLabelRenderbuffer = 8;

// Turns an engine setup into the lookup key of the framebuffer map. The colour count is clamped to
// the supported range, and slots past it keep the key's defaults, so leftover pointers in unused
// slots of the setup cannot make two equal target sets look different.
GLESFramebufferKey KeyOfSetup(const RenderTargetSetup& setup)
{
    GLESFramebufferKey key;
    key.colorCount = std::clamp(setup.colorCount, 0, kMaxSupportedRenderTargets);
    for (int32_t i = 0; i < key.colorCount; ++i)
        key.color[i] = setup.color[i];
    key.depth = setup.depth;
    key.mipLevel = setup.mipLevel;
    key.cubemapFace = setup.cubemapFace;
    key.depthSlice = setup.depthSlice;
    return key;
}

// Tells whether a surface has GL storage to attach. A null surface counts as having none, so
// callers need no test of their own. The shell's back-buffer records carry kSurfaceNoStorage too,
// which is why several callers compare with the back buffer separately.
bool HasStorage(const RenderSurfaceBase* surface)
{
    return surface != nullptr && (surface->flags & kSurfaceNoStorage) == 0;
}
} // namespace

// ---- Framebuffers ----

void GLESFramebufferState::SetBackBuffer(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, uint32_t framebuffer)
{
    // The three members are stored first because ActivateBackBuffer builds its key from them.
    m_BackColor = color;
    m_BackDepth = depth;
    m_BackBufferFramebuffer = framebuffer;
    ActivateBackBuffer();
}

void GLESFramebufferState::ActivateBackBuffer()
{
    GLESFramebufferKey key;
    key.color[0] = m_BackColor;
    key.depth = m_BackDepth;
    key.colorCount = 1;
    Activate(key);
}

// Records the wanted targets without binding anything; Prepare does the GL work later. Several
// changes in a row thus cost one bind.
void GLESFramebufferState::Activate(const GLESFramebufferKey& key)
{
    // The shortcut holds only while nothing is waiting. With A applied and B pending, a call for A
    // must still replace the pending key, or the next Prepare would bind B.
    if (m_AppliedValid && key == m_Applied && !m_NeedsApply)
        return;
    FlushDiscards();
    m_Pending = key;
    m_NeedsApply = true;
}

// Maps a key to a framebuffer object in three steps: the window's own framebuffer for the back
// buffer, then an object cached for the same key, then a new one with its attachments. Building
// changes the GL binding, so the end of the method puts the applied framebuffer back, and a caller
// that wants the result bound must bind it.
GLESHandle GLESFramebufferState::GetFramebuffer(const GLESFramebufferKey& key)
{
    // A stale key of a surface freed elsewhere must not match a new one at its address.
    FlushDestroyedElsewhere();
    // A missing colour or depth surface also counts as the back buffer, as does a depth surface
    // without storage. A depth-only setup whose depth surface has storage fails this test and gets
    // a framebuffer object of its own.
    const bool backBuffer = key.colorCount <= 1 && (key.color[0] == nullptr || key.color[0] == m_BackColor) &&
                            (key.depth == nullptr || key.depth == m_BackDepth || !HasStorage(key.depth));
    // The shell's colour record has no storage and maps to the framebuffer the platform supplied.
    // A display's back buffer whose colour surface has storage goes on to the map instead, where
    // its framebuffer is kept like that of a render texture.
    if (backBuffer && !HasStorage(key.color[0]))
        return {m_BackBufferFramebuffer, m_Context};
    auto found = m_Framebuffers.find(key);
    if (found != m_Framebuffers.end())
        return {found->second, m_Context};

    GLuint name = 0;
    m_Api.glGenFramebuffers(1, &name);
    // The attachment calls below act on whatever is bound to GL_FRAMEBUFFER, so the new object
    // must be bound before the first of them.
    m_Api.BindFramebuffer(0, {name, m_Context});
    GraphicsCaps& caps = *m_Api.GetCaps();
    std::vector<GLenum> drawBuffers;
    for (int32_t i = 0; i < key.colorCount; ++i)
    {
        auto* surface = static_cast<RenderSurfaceGLES*>(key.color[i]);
        if (!HasStorage(surface))
        {
            // GL_NONE keeps the place of an empty slot, because entry i of the draw buffer list
            // belongs to shader output i. With storage in slots 0 and 2 only, the list is
            // attachment 0, none, attachment 2; leaving the gap out would shift the third output
            // to the second place.
            drawBuffers.push_back(GL_NONE);
            continue;
        }
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
        drawBuffers.push_back(attachment);
        // A surface with a renderbuffer is attached through it, and its texture is not looked at.
        // Both 0 and kGLESInvalidName mean that there is none.
        if (surface->renderbuffer != 0 && surface->renderbuffer != kGLESInvalidName)
        {
            m_Api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, surface->renderbuffer);
            continue;
        }
        int32_t level = key.mipLevel;
        if (level != 0 && !caps.gles.hasRenderToMipLevels)
        {
            // The flag is static, so the warning appears once per run rather than for each
            // framebuffer built. Rendering then goes to level 0 of the texture.
            static bool s_Warned = false;
            if (!s_Warned)
                WarningString("Warning: Rendering to mipmap levels other than zero is not supported on this device");
            s_Warned = true;
            level = 0;
        }
        const uint32_t glName = surface->glTexture;
        // Dimensions 3, 5 and 6 are volume, 2D array and cube array textures. A slice of -1
        // attaches all layers at once where glFramebufferTexture was loaded; without that function
        // the slice is raised to 0 and the first layer alone is attached.
        if (surface->dimension == 3 || surface->dimension == 5 || surface->dimension == 6)
        {
            if (key.depthSlice == -1 && m_Api.glFramebufferTexture != nullptr)
                m_Api.glFramebufferTexture(GL_FRAMEBUFFER, attachment, glName, level);
            else
                m_Api.glFramebufferTextureLayer(GL_FRAMEBUFFER, attachment, glName, level, std::max(key.depthSlice, 0));
        }
        else if (surface->dimension == 4)
        {
            // The face is forced into 0 to 5, because it is added to the enum of the first cube
            // face and a value outside would name a different GL target.
            const int32_t face = key.cubemapFace < 0 ? 0 : std::min(key.cubemapFace, 5);
            m_Api.glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), glName,
                                         level);
        }
        else if (surface->samples > 1 && caps.hasMultiSampleAutoResolve && m_Api.glFramebufferTexture2DMultisampleEXT != nullptr)
            m_Api.glFramebufferTexture2DMultisampleEXT(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, glName, level, surface->samples);
        else
            m_Api.glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, glName, level);
    }
    if (auto* depth = static_cast<RenderSurfaceGLES*>(key.depth); HasStorage(depth))
        AttachDepth(*depth);
    // A new framebuffer object starts with colour attachment 0 as its draw buffer. With no colour
    // target that attachment does not exist, so drawing is switched to none for depth-only
    // rendering.
    if (key.colorCount == 0 && caps.gles.hasDrawBuffers)
    {
        const GLenum none = GL_NONE;
        m_Api.glDrawBuffers(1, &none);
    }
    else if (!drawBuffers.empty() && caps.gles.hasDrawBuffers)
        m_Api.glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
    LabelLikeItsTextures(name, key);
    // The entry must be in the map before the rebind below. Prepare sets m_Applied to the key it
    // asks for, so the nested GetFramebuffer call looks up this same key; without the entry it
    // would build another framebuffer and call itself again without end.
    m_Framebuffers[key] = name;
    ++m_Counter;
    m_Api.BindFramebuffer(0, m_AppliedValid ? GetFramebuffer(m_Applied) : GLESHandle{m_BackBufferFramebuffer, m_Context});
    return {name, m_Context};
}

// Carries out the setup that Activate left pending, and returns at once when there is none. Code
// about to draw, clear, read or present calls it first, since until then GL still has the previous
// targets bound.
void GLESFramebufferState::Prepare(GfxDeviceGLES& device)
{
    if (!m_NeedsApply)
        return;
    // A setup may still name a surface another context freed.
    FlushDestroyedElsewhere();
    // These lines follow the flush above because destroying a surface can itself replace the
    // pending key with the back buffer. Copying m_Pending earlier could apply a setup that names a
    // surface just removed.
    m_NeedsApply = false;
    m_Applied = m_Pending;
    m_AppliedValid = true;
    m_Api.BindFramebuffer(0, GetFramebuffer(m_Applied));
    // Discards marked before the setup was bound drop its old contents now.
    FlushDiscards();
    // The rectangles are sent here since SetViewport and SetScissor only store them while a setup
    // is pending. The scissor is left alone until a rectangle has been given once.
    m_Api.glViewport(m_Viewport.x, m_Viewport.y, m_Viewport.width, m_Viewport.height);
    if (m_ScissorSet)
        m_Api.glScissor(m_Scissor.x, m_Scissor.y, m_Scissor.width, m_Scissor.height);
    // Surfaces that clear on first use are cleared now, unless an explicit
    // full clear replaced their load action.
    uint32_t clearFlags = 0;
    for (int32_t i = 0; i < m_Applied.colorCount; ++i)
    {
        auto* surface = static_cast<RenderSurfaceGLES*>(m_Applied.color[i]);
        if (surface != nullptr && surface->glLoadAction == 2)
        {
            // A load action of 2 asks for a clear on first use. Resetting it to 0 makes the clear
            // happen once: binding the same surface again later in the frame keeps what was drawn
            // into it.
            surface->glLoadAction = 0;
            clearFlags |= kGfxClearColor;
        }
    }
    if (auto* depth = static_cast<RenderSurfaceGLES*>(m_Applied.depth); depth != nullptr && depth->glLoadAction == 2)
    {
        depth->glLoadAction = 0;
        clearFlags |= kGfxClearDepth | kGfxClearStencil;
    }
    for (int32_t i = 0; i < m_Applied.colorCount; ++i)
    {
        const RenderSurfaceBase* surface = m_Applied.color[i];
        // Both flags are needed: the surface must have mip levels and must want them generated. It
        // is queued when it becomes the target, and the device builds the levels once rendering
        // has moved elsewhere.
        if (surface != nullptr && (surface->flags & (kSurfaceAutoMips | kSurfaceHasMips)) == (kSurfaceAutoMips | kSurfaceHasMips))
            device.QueueMipGeneration(m_Applied.color[i]);
    }
    if (clearFlags != 0)
    {
        // First-use clears have fixed values: opaque black, the far depth of 1 and stencil 0. The
        // call goes straight to ClearTargetsGLES, which does not call back into Prepare.
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        device.ClearTargetsGLES(clearFlags, black, 1.0f, 0);
    }
}

void GLESFramebufferState::Clear(GfxDeviceGLES& device, uint32_t flags, const float color[4], float depth, int32_t stencil)
{
    // A clear of the whole first surface replaces its load action.
    if (m_NeedsApply)
    {
        auto* first = static_cast<RenderSurfaceGLES*>(m_Pending.color[0]);
        // The viewport must cover the whole first surface for the explicit clear to stand in for
        // the load action. For a 1920 by 1080 surface, a viewport of 0, 0, 1920, 1080 qualifies
        // and the surface is cleared once. A viewport 960 wide does not, so Prepare still clears
        // on first use before the explicit clear runs.
        if (first != nullptr && m_Viewport.x <= 0 && m_Viewport.y <= 0 && m_Viewport.width >= first->width &&
            m_Viewport.height >= first->height)
        {
            if ((flags & kGfxClearColor) != 0)
                first->glLoadAction = 0;
            if (auto* depthSurface = static_cast<RenderSurfaceGLES*>(m_Pending.depth);
                depthSurface != nullptr && (flags & kGfxClearDepth) != 0)
                depthSurface->glLoadAction = 0;
        }
    }
    Prepare(device);
    // The flags are reduced to the surfaces that exist. This also spares state changes, because
    // ClearTargetsGLES opens the write mask of each kind it is asked to clear. If nothing is left,
    // no clear is issued, though Prepare has already bound the targets.
    uint32_t effective = 0;
    if ((flags & kGfxClearColor) != 0 && HasStorage(m_Applied.color[0]))
        effective |= kGfxClearColor;
    // The back buffer has storage behind its framebuffer even without GL objects of its own.
    if ((flags & kGfxClearColor) != 0 && m_Applied.color[0] == m_BackColor)
        effective |= kGfxClearColor;
    const bool backDepth = m_Applied.depth != nullptr && m_Applied.depth == m_BackDepth;
    if ((flags & kGfxClearDepth) != 0 && (HasStorage(m_Applied.depth) || backDepth))
        effective |= kGfxClearDepth;
    if ((flags & kGfxClearStencil) != 0 && (HasStorage(m_Applied.depth) || backDepth))
        effective |= kGfxClearStencil;
    if (effective != 0)
        device.ClearTargetsGLES(effective, color, depth, stencil);
}

void GLESFramebufferState::SetViewport(const RectInt& rect)
{
    // While a setup is pending, GL still has the old targets bound, so the rectangle is only
    // remembered and Prepare sends it after the bind. Otherwise it goes to GL straight away.
    m_Viewport = rect;
    if (!m_NeedsApply)
        m_Api.glViewport(rect.x, rect.y, rect.width, rect.height);
}

void GLESFramebufferState::SetScissor(const RectInt& rect)
{
    m_Scissor = rect;
    // Once set, the flag makes each later Prepare resend the rectangle. Whether the scissor test
    // is on at all is decided by the device.
    m_ScissorSet = true;
    if (!m_NeedsApply)
        m_Api.glScissor(rect.x, rect.y, rect.width, rect.height);
}

// Drops each cached framebuffer whose key names the surface, then moves off the surface if it is
// applied or pending. The map is keyed by address, so an entry left behind would be found again
// for a new surface allocated at the same place.
void GLESFramebufferState::DestroySurface(RenderSurfaceBase* surface, bool deleteObjects)
{
    // A display's records (registered over its outside framebuffer) stand for
    // its back buffer: a re-creation destroys the pair the last present's blit
    // drew into, which is no render texture to warn of.
    bool displays = false;
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        if (!it->first.Holds(surface))
        {
            ++it;
            continue;
        }
        displays = displays || std::find(m_External.begin(), m_External.end(), it->second) != m_External.end();
        if (deleteObjects)
        {
            // Another framebuffer is bound before the deletion. GL turns the binding to 0 when the
            // bound object is deleted, and 0 need not be the window's framebuffer, because the
            // platform supplies that name.
            m_Api.BindFramebuffer(0, {m_BackBufferFramebuffer, m_Context});
            DeleteFramebufferObject(it->second);
        }
        it = m_Framebuffers.erase(it);
    }
    const bool applied = m_AppliedValid && m_Applied.Holds(surface);
    if (applied && !displays)
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
    if (applied || m_Pending.Holds(surface))
    {
        // Clearing the flag first makes Activate accept the new key even if the destroyed surface
        // was part of the back buffer and the keys compare equal. It also makes the final bind
        // below choose the back buffer.
        m_AppliedValid = false;
        ActivateBackBuffer();
        // The viewport goes back to the full size of the back buffer, since the old one belonged
        // to the destroyed target. Without a back-buffer colour record it stays at the rectangle's
        // defaults.
        RectInt full;
        if (m_BackColor != nullptr)
        {
            full.width = m_BackColor->width;
            full.height = m_BackColor->height;
        }
        m_Viewport = full;
    }
    if (deleteObjects)
        m_Api.BindFramebuffer(0, m_AppliedValid ? GetFramebuffer(m_Applied) : GLESHandle{m_BackBufferFramebuffer, m_Context});
}

void GLESFramebufferState::FlushDestroyedElsewhere()
{
    if (m_DestroyedElsewhere.empty())
        return;
    std::vector<RenderSurfaceBase*> destroyed;
    // The list is emptied by the swap before the loop starts. DestroySurface can reach
    // GetFramebuffer, which calls this method again; that nested call finds an empty list and
    // returns, instead of walking the same surfaces a second time.
    destroyed.swap(m_DestroyedElsewhere);
    for (RenderSurfaceBase* surface : destroyed)
        DestroySurface(surface, true);
}

// Makes the next Prepare bind the pending targets again and resend the viewport, even though the
// key has not changed. It is for moments when the GL binding may differ from what this object
// remembers.
void GLESFramebufferState::Invalidate()
{
    FlushDestroyedElsewhere();
    m_NeedsApply = true;
}

// With deleteObjects false the names are forgotten without any GL call, which suits a context that
// no longer exists. Either way nothing counts as applied afterwards, so the next Prepare starts
// afresh.
void GLESFramebufferState::DeleteAll(bool deleteObjects)
{
    if (deleteObjects)
    {
        for (auto& entry : m_Framebuffers)
            DeleteFramebufferObject(entry.second);
    }
    m_Framebuffers.clear();
    m_External.clear();
    m_AppliedValid = false;
    m_NeedsApply = true;
}

// ---- Device ----

GfxDeviceGLES::GfxDeviceGLES() = default;

GfxDeviceGLES::~GfxDeviceGLES()
{
    // The main context is made current first, because the deletions below act on whichever context
    // is current on this thread.
    GetGLESShellServices().MakeMainDisplayContextCurrent();
    SendGraphicsDeviceEvent(this, m_Renderer, 1);
    // A device whose Init failed part way skips this block: its API, blitters and pools may not
    // have been set up. The surface records after it are freed in either case, with null tests for
    // those that can be missing.
    if (m_Initialised)
    {
        ReleaseSkinningPrograms(m_Api);
        CleanupSharedResources();
        ReleaseDynamicVBO();
        m_ConstantBuffers.Clear();
        ReleaseComputeObjects();
        m_VertexDeclarations.reset();
        DestroyBufferPoolGLES();
        if (m_Blitter != nullptr)
            m_Blitter->Release(m_Api);
        ReleaseDisplayBlitter();
        for (auto& entry : m_Textures)
        {
            // Textures marked native were made outside this device, so their GL names are left to
            // their maker.
            if (entry.second.name != 0 && entry.second.name != kGLESInvalidName && !entry.second.native)
                m_Api.glDeleteTextures(1, &entry.second.name);
        }
        if (m_Api.GetCaps() != nullptr && m_Api.GetCaps()->gles.hasSamplerObjects)
        {
            for (uint32_t& sampler : m_Samplers)
            {
                if (sampler != 0)
                    m_Api.glDeleteSamplers(1, &sampler);
            }
        }
    }
    m_Registry.reset();
    // The base's copies of the back-buffer records.
    if (m_BackBufferColor != nullptr)
        DeallocRenderSurface(m_BackBufferColor);
    if (m_BackBufferDepth != nullptr)
        DeallocRenderSurface(m_BackBufferDepth);
    m_BackBufferColor = m_BackBufferDepth = nullptr;
    KORVA_DELETE(m_ShellColor, MemLabel::GfxDevice);
    KORVA_DELETE(m_ShellDepth, MemLabel::GfxDevice);
    // The global pointer is cleared only if it still refers to this device's API, so that a device
    // created in the meantime keeps its own.
    if (GetGLESApi() == &m_Api)
        SetGLESApi(nullptr);
    GetGLESShellServices().ReleasePlatformBlitter();
}

// Given to the registry in Init as the hook that makes a framebuffer manager for a context;
// ReleaseFramebufferState is its counterpart. Each context needs its own manager because GL does
// not share framebuffer objects between contexts.
GLESFramebufferState* GfxDeviceGLES::MakeFramebufferState(GLESApi& api, void* context)
{
    return KORVA_NEW(GLESFramebufferState, MemLabel::GfxDevice, api, context);
}

void GfxDeviceGLES::ReleaseFramebufferState(GLESFramebufferState* state, bool deleteObjects)
{
    if (state == nullptr)
        return;
    state->DeleteAll(deleteObjects);
    KORVA_DELETE(state, MemLabel::GfxDevice);
}

uint32_t GfxDeviceGLES::GetCurrentContext() const
{
    const GLESFramebufferState* state = GetFramebufferState();
    return state != nullptr ? state->GetCounter() : 0;
}

// Brings the device up, returning false when there is no capability record or the platform gives
// no context. The steps depend on each other: the API needs a context, the back buffer needs the
// registry's framebuffer manager, and the default states need the translation of engine values.
// The initialised flag is set near the end, and the destructor relies on it.
bool GfxDeviceGLES::Init(int32_t apiLevel)
{
    // 1. The context for the level's API.
    m_Level = apiLevel;
    if (GetGraphicsCaps() == nullptr)
        return false;
    if (!GetGLESShellServices().InitGLESContextFromPlatform(apiLevel == kGLLevelES2 ? 2 : 3))
        return false;
    // 2. The device type.
    if (apiLevel == kGLLevelES2)
        m_Renderer = kGfxRendererOpenGLES2;
    else if (apiLevel >= kGLLevelES3 && apiLevel <= kGLLevelES31AEP)
        m_Renderer = kGfxRendererOpenGLES3;
    else if (apiLevel >= kGLLevelDesktopFirst && apiLevel <= kGLLevelDesktopLast)
        m_Renderer = kGfxRendererOpenGLES31;
    // 3. The registry and the API.
    m_Registry = std::make_unique<GLESContextRegistry>();
    // The hooks are set before MakeCurrent, so that the registry can make a framebuffer manager
    // for the first context it is told about.
    m_Registry->SetFramebufferStateHooks(&MakeFramebufferState, &ReleaseFramebufferState);
    GraphicsCaps& caps = *GetGraphicsCaps();
    if (m_Lookup != nullptr)
        m_Api.Init(*m_Registry, caps, m_Level, m_Lookup, m_LookupUser);
    else
        m_Api.Init(*m_Registry, caps, m_Level);
    // The value 1 is just the registry's key for the main context. ResetDeviceState and
    // HandleInvalidState pass the same key, so they reach the same entry.
    m_Registry->MakeCurrent(m_Api, reinterpret_cast<void*>(1));
    // A new element-array binding sends the built-in matrices again.
    m_Api.SetElementArrayChangedHook([](void* user) { static_cast<GfxDeviceGLES*>(user)->m_MatrixDirty |= 7; }, this);
    CreateBackBuffer();
    // 4.
    ResetDeviceState(true);
    // 6. The start-up line: the context's own version numbers.
    const uintptr_t context = reinterpret_cast<uintptr_t>(m_Api.GetContext());
    PrintConsole("OPENGL LOG: Creating OpenGL%s%d.%d graphics device ; Context level %s ; Context handle %d\n",
                 IsGLLevelES(m_Level) ? " ES " : " ", caps.gles.majorVersion, caps.gles.minorVersion, GetGLDeviceLevelName(m_Level),
                 static_cast<int>(static_cast<uint32_t>(context & 0xFFFFFFFFu)));
    // 7. Default state objects.
    GfxDepthState noDepth = {};
    // The all-zero description means no depth test and no depth writes. SetDepthState puts this
    // object in place of the caller's state when the bound depth surface has no storage.
    m_NoDepth = CreateDepthState(noDepth);
    // A state that writes no colour channel and uses the same plain factors for each target.
    // SetBlendState substitutes it for states whose first target writes nothing, so that moving
    // between such states needs no GL calls.
    GfxBlendState noColor = {};
    for (GfxBlendTarget& target : noColor.targets)
    {
        target.writeMask = 0;
        target.srcColor = 1;
        target.dstColor = 0;
        target.srcAlpha = 1;
        target.dstAlpha = 0;
    }
    m_NoColor = CreateBlendState(noColor);
    std::fill(std::begin(m_Samplers), std::end(m_Samplers), 0u);
    // 8.
    InvalidateState();
    m_Initialised = true;
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    // 9.
    SendGraphicsDeviceEvent(this, m_Renderer, 0);
    return true;
}

void GfxDeviceGLES::CreateBackBuffer()
{
    uint32_t framebuffer = 0;
    int32_t width = 0, height = 0;
    GetGLESShellServices().GetMainDisplaySurface(framebuffer, width, height);
    m_Registry->SetDefaultFramebuffer(framebuffer);
    m_ShellFramebuffer = framebuffer;
    // The two records are allocated once and then refilled in place. After a context loss this
    // method runs again, and pointers to the records held elsewhere stay valid.
    if (m_ShellColor == nullptr)
    {
        m_ShellColor = KORVA_NEW(RenderSurfaceGLES, MemLabel::GfxDevice);
        m_ShellDepth = KORVA_NEW(RenderSurfaceGLES, MemLabel::GfxDevice);
    }
    for (RenderSurfaceGLES* surface : {m_ShellColor, m_ShellDepth})
    {
        *surface = RenderSurfaceGLES{};
        surface->width = width;
        surface->height = height;
        surface->depth = 1;
        surface->samples = 1;
        // Marked as having no storage because the pixels belong to the platform's framebuffer.
        // GetFramebuffer relies on this flag to return that framebuffer instead of building an
        // object with attachments.
        surface->flags = kSurfaceNoStorage;
        surface->dimension = 2;
        surface->backBuffer = 1;
        surface->defaultFormat = 1;
    }
    m_ShellColor->colorSurface = 1;
    SetBackBufferColorDepthSurface(m_ShellColor, m_ShellDepth);
    if (GLESFramebufferState* state = GetFramebufferState())
        state->SetBackBuffer(m_ShellColor, m_ShellDepth, framebuffer);
    RectInt full;
    full.width = width;
    full.height = height;
    SetViewport(full);
}

// Makes a display's surface pair stand for the back buffer. The framebuffer for the pair is looked
// up first and then handed over with the surfaces, so later back-buffer activations lead to it.
// Returns false if the device is not a GLES device or has no framebuffer manager.
bool SetDisplayBackBufferGLES(GfxDevice& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    auto* gles = dynamic_cast<GfxDeviceGLES*>(&device);
    GLESFramebufferState* state = gles != nullptr ? gles->GetFramebufferState() : nullptr;
    if (state == nullptr)
        return false;
    GLESFramebufferKey key;
    key.color[0] = color;
    key.depth = depth;
    key.colorCount = 1;
    const GLESHandle framebuffer = state->GetOrCreateFramebuffer(key);
    state->SetBackBuffer(static_cast<RenderSurfaceGLES*>(color), static_cast<RenderSurfaceGLES*>(depth), framebuffer.name);
    return true;
}

void GfxDeviceGLES::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxThreadableDevice::SetBackBufferColorDepthSurface(color, depth);
}

GLESBlitter& GfxDeviceGLES::GetBlitter()
{
    if (m_Blitter == nullptr)
        m_Blitter = std::make_unique<GLESBlitter>();
    m_Blitter->Create(m_Api, 0, false);
    return *m_Blitter;
}

void GfxDeviceGLES::BlitTexture(TextureID texture, const RectInt& destination)
{
    const TextureRecordGLES* record = FindTexture(texture);
    GLESFramebufferState* state = GetFramebufferState();
    if (record == nullptr || state == nullptr)
        return;
    // The pending targets must be bound before the blit, or the texture would be drawn into the
    // previous ones.
    state->Prepare(*this);
    const int source[4] = {0, 0, record->width, record->height};
    const int target[4] = {destination.x, destination.y, destination.width, destination.height};
    GetBlitter().BlitRect(m_Api, record->name, record->width, record->height, source, target);
    ForgetBlitterState();
}

// The blitter binds its own textures and states through GL without updating the device's records.
// Forgetting them makes the next setters send their values in full, rather than skip a call
// because an outdated record matches.
void GfxDeviceGLES::ForgetBlitterState()
{
    for (TextureUnitRecord& unit : m_Units)
        unit = TextureUnitRecord{};
    m_UnitCount = 0;
    m_ActiveUnit = -1;
    ResetStateObjects();
}

// Drops the device's beliefs about GL, so that everything is sent again when next used. The value
// 7 marks world (1), view (2) and projection (4). The front face is sent at once, because it comes
// from two flags and no state object would bring it back.
void GfxDeviceGLES::InvalidateState()
{
    GfxThreadableDevice::InvalidateState();
    m_MatrixDirty = 7;
    if (m_Registry != nullptr)
        m_Api.ResetState(*m_Registry);
    ResetTextureUnits();
    ApplyFrontFace();
    if (GLESFramebufferState* state = GetFramebufferState())
        state->Invalidate();
}

void GfxDeviceGLES::ResetTextureUnits()
{
    for (TextureUnitRecord& unit : m_Units)
        unit = TextureUnitRecord{};
    m_UnitCount = 0;
    m_ActiveUnit = -1;
    ResetStateObjects();
}

void GfxDeviceGLES::ResetStateObjects()
{
    // With no current object, each setter takes its "previous is null" path and sends all its
    // values. The last requested raster state is dropped too, so SetRasterState(nullptr) has
    // nothing to restore until a caller supplies a state.
    m_CurrentBlend = nullptr;
    m_CurrentDepth = nullptr;
    m_CurrentStencil = nullptr;
    m_CurrentRaster = nullptr;
    m_RequestedRaster = nullptr;
    m_SRGBWrite = false;
    // The GL shadow was reset with the capability off.
    m_SRGBWriteActive = false;
}

void GfxDeviceGLES::BeginPluginEvent()
{
    // A plug-in draws with raw GL calls, so the lazily chosen targets have to be bound before it
    // runs.
    if (GLESFramebufferState* state = GetFramebufferState())
        state->Prepare(*this);
    m_Api.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", __FILE__, __LINE__);
}

void GfxDeviceGLES::EndPluginEvent()
{
    m_Api.CheckErrors("OPENGL NATIVE PLUG-IN ERROR", __FILE__, __LINE__);
    // The plug-in may have changed any GL state, so the caches are thrown away after each event.
    InvalidateState();
}

int32_t GfxDeviceGLES::GetApiLevel()
{
    return m_Api.GetCaps() != nullptr ? m_Api.GetCaps()->gles.apiLevel : m_Level;
}

// ---- State objects ----

DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
    // Looking up the description inserts an empty slot if it is new, and the slot is filled once.
    // Equal descriptions therefore give the same pointer, which the setters depend on when they
    // compare pointers. The device owns the object, so callers must not delete it. The other
    // Create methods for states follow the same pattern.
    auto& slot = m_DepthStates.states[state];
    if (slot == nullptr)
    {
        slot = std::make_unique<DeviceDepthState>();
        slot->description = state;
        slot->glFunction = static_cast<uint16_t>(GLESTranslationTables::CompareFunction(state.compare));
    }
    return slot.get();
}

DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
    auto& slot = m_StencilStates.states[state];
    if (slot == nullptr)
    {
        slot = std::make_unique<DeviceStencilState>();
        slot->description = state;
        // The initialiser is positional, so its order must match the fields of
        // GLESStencilDescription: enable and masks, then compare, pass, fail and depth-fail for
        // the front, and the same for the back.
        GLESStencilDescription description = {state.enable,    state.readMask,  state.writeMask,      state.frontCompare,
                                              state.frontPass, state.frontFail, state.frontDepthFail, state.backCompare,
                                              state.backPass,  state.backFail,  state.backDepthFail};
        MakeStencilStateRecord(slot->record, description);
    }
    return slot.get();
}

DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
    auto& slot = m_BlendStates.states[state];
    if (slot == nullptr)
    {
        slot = std::make_unique<DeviceBlendState>();
        slot->description = state;
        GLESBlendDescription description;
        // The copy is made byte by byte, so both structs must keep the same field order as well as
        // the same size. The assertion checks the size alone: eight targets of 8 bytes and a
        // 4-byte flag word, 68 in all.
        static_assert(sizeof(description) == sizeof(state));
        std::memcpy(&description, &state, sizeof(state));
        MakeBlendStateRecord(slot->record, description);
    }
    return slot.get();
}

DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
{
    auto& slot = m_RasterStates.states[state];
    if (slot == nullptr)
    {
        slot = std::make_unique<DeviceRasterState>();
        slot->description = state;
    }
    return slot.get();
}

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    if (state == nullptr)
        return;
    // A colour surface without storage has nothing to write to, so a copy of the state with all
    // write masks at 0 is used. The back buffer is exempt: its record has no storage either, but
    // its framebuffer does. The pending setup is consulted because GL may not have it bound yet.
    if (GLESFramebufferState* fb = GetFramebufferState(); fb != nullptr && fb->GetPending().color[0] != nullptr &&
                                                          !HasStorage(fb->GetPending().color[0]) &&
                                                          fb->GetPending().color[0] != fb->GetBackBufferColor())
    {
        GfxBlendState masked = state->description;
        for (GfxBlendTarget& target : masked.targets)
            target.writeMask = 0;
        state = CreateBlendState(masked);
    }
    else if (state->description.targets[0].writeMask == 0)
        state = m_NoColor;
    if (state == m_CurrentBlend)
        return;
    const DeviceBlendState* previous = m_CurrentBlend;
    m_CurrentBlend = state;
    // Factors and equations are sent only while blending is in use. After a state without
    // blending, GL's values may thus differ from that state's record, so the comparisons below
    // count only if the previous state had blending on.
    const bool wasOn = previous != nullptr && previous->record.inUse != 0;
    const bool separate = (state->description.flags & 1) != 0;
    // Flag bit 1 selects separate settings per target. When it changes, values must be resent even
    // if the records match: after per-target calls the targets can differ from each other, and one
    // shared call makes them equal again.
    const bool flagChanged = previous == nullptr || ((previous->description.flags ^ state->description.flags) & 1) != 0;
    const GraphicsCaps& caps = *m_Api.GetCaps();
    auto applyTarget = [&](int i, bool indexed)
    {
        const GfxBlendTarget& target = state->description.targets[i];
        const uint16_t* gl = state->record.gl[i];
        const bool maskChanged = previous == nullptr || previous->description.targets[i].writeMask != target.writeMask;
        if (flagChanged || maskChanged)
        {
            // The mask holds red in bit 8, green in 4, blue in 2 and alpha in 1. A mask of 14 (8 +
            // 4 + 2) writes colour and leaves the alpha channel alone.
            const GLboolean r = (target.writeMask & 8) != 0, g = (target.writeMask & 4) != 0, b = (target.writeMask & 2) != 0,
                            a = (target.writeMask & 1) != 0;
            if (indexed)
                m_Api.glColorMaski(static_cast<GLuint>(i), r, g, b, a);
            else
                m_Api.glColorMask(r, g, b, a);
        }
        if (state->record.inUse == 0)
            return;
        const uint16_t* before = previous != nullptr ? previous->record.gl[i] : nullptr;
        // Compares the first four entries of the record, which are the colour and alpha factors.
        // The two operations follow at indices 4 and 5 and are checked on their own, so a change
        // of factors does not resend the equation.
        if (!wasOn || flagChanged || before == nullptr || std::memcmp(before, gl, 4 * sizeof(uint16_t)) != 0)
        {
            if (indexed)
                m_Api.glBlendFuncSeparatei(static_cast<GLuint>(i), gl[0], gl[1], gl[2], gl[3]);
            else
                m_Api.glBlendFuncSeparate(gl[0], gl[1], gl[2], gl[3]);
        }
        if (!wasOn || flagChanged || before == nullptr || before[4] != gl[4] || before[5] != gl[5])
        {
            // The kind picks the GL call. Advanced equations (2) cannot be split into colour and
            // alpha, so they use the single-value call and need their own capability. Min or max
            // (1) needs the min/max capability. Other kinds use the separate call, and an
            // unsupported kind sends no equation.
            const int kind = gl[6];
            if (kind == 2)
            {
                if (caps.hasBlendAdvanced)
                {
                    if (indexed)
                        m_Api.glBlendEquationi(static_cast<GLuint>(i), gl[4]);
                    else
                        m_Api.glBlendEquation(gl[4]);
                }
            }
            else if (kind != 1 || caps.hasBlendMinMax)
            {
                if (indexed)
                    m_Api.glBlendEquationSeparatei(static_cast<GLuint>(i), gl[4], gl[5]);
                else
                    m_Api.glBlendEquationSeparate(gl[4], gl[5]);
            }
        }
    };
    // The switch is touched only when it changes. With no previous state the value in GL is
    // unknown, so blending is switched off explicitly.
    if (state->record.inUse != 0)
    {
        if (!wasOn)
            m_Api.Enable(kGLESEnableBlend);
    }
    else if (wasOn || previous == nullptr)
        m_Api.Disable(kGLESEnableBlend);
    if (separate && state->record.inUse != 0)
    {
        // The count comes from the pending setup, and at least one target is set, so a setup
        // without colour targets still gets its first entry.
        const int32_t count = std::max(GetActiveRenderTargetCount(), 1);
        for (int32_t i = 0; i < count; ++i)
            applyTarget(i, true);
    }
    else
        applyTarget(0, false);
    if ((state->description.flags & 2) != 0)
        m_Api.Enable(kGLESEnableSampleAlphaToCoverage);
    else
        m_Api.Disable(kGLESEnableSampleAlphaToCoverage);
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    if (state == nullptr)
        return;
    // A depth surface without storage cannot be tested or written, so the state with depth off
    // takes over. As with blending, the back buffer's record is exempt although it also reports no
    // storage.
    if (GLESFramebufferState* fb = GetFramebufferState(); fb != nullptr && fb->GetPending().depth != nullptr &&
                                                          !HasStorage(fb->GetPending().depth) &&
                                                          fb->GetPending().depth != fb->GetBackBufferDepth())
        state = m_NoDepth;
    if (state == m_CurrentDepth)
        return;
    const DeviceDepthState* previous = m_CurrentDepth;
    m_CurrentDepth = state;
    // A compare value of 0 means that the test is disabled. GL then performs no depth writes
    // either, whatever the write flag says.
    const bool testOn = state->description.compare != 0;
    if (testOn)
        m_Api.Enable(kGLESEnableDepthTest);
    else
        m_Api.Disable(kGLESEnableDepthTest);
    if (previous == nullptr || previous->glFunction != state->glFunction)
        m_Api.glDepthFunc(state->glFunction);
    if (previous == nullptr || previous->description.write != state->description.write)
        m_Api.glDepthMask(state->description.write != 0 ? GL_TRUE : GL_FALSE);
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    // The reference value is part of the check: the same state object with another reference still
    // has to reach GL.
    if (state == nullptr || (state == m_CurrentStencil && stencilRef == m_StencilRef))
        return;
    m_CurrentStencil = state;
    m_StencilRef = stencilRef;
    m_Api.SetStencilState(&state->record, stencilRef);
}

// Applies a raster state after adding the global overrides. A null state means "apply the last
// requested one again", which lets a changed bias or cull mode take effect without the caller
// knowing the state in use.
void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    if (state == nullptr)
        state = m_RequestedRaster != nullptr ? m_RequestedRaster : m_CurrentRaster;
    if (state == nullptr)
        return;
    // The caller's state, before the overrides: what a forced cull mode or a
    // global bias put back when they end.
    m_RequestedRaster = state;
    GfxRasterState description = state->description;
    bool replaced = false;
    if (m_GlobalDepthBias != 0.0f || m_GlobalSlopeDepthBias != 0.0f)
    {
        // The sum is made in floating point and then cut to an integer towards zero: a global bias
        // of 1.5 and a state bias of 2 give 3.5, stored as 3. It starts from the caller's
        // description each time, so repeated calls do not add the global bias twice.
        description.depthBias = static_cast<int32_t>(m_GlobalDepthBias + static_cast<float>(description.depthBias));
        description.slopeScaledDepthBias += m_GlobalSlopeDepthBias;
        replaced = true;
    }
    if (m_ForceCullMode != -1)
    {
        description.cullMode = m_ForceCullMode;
        replaced = true;
    }
    // The changed description goes through CreateRasterState, so equal overrides give the same
    // object again and the pointer comparison below still works.
    if (replaced)
        state = CreateRasterState(description);
    if (state == m_CurrentRaster)
        return;
    const DeviceRasterState* previous = m_CurrentRaster;
    m_CurrentRaster = state;
    if (previous == nullptr || previous->description.cullMode != state->description.cullMode)
        m_Api.SetCullMode(state->description.cullMode);
    if (previous == nullptr || previous->description.depthBias != state->description.depthBias ||
        previous->description.slopeScaledDepthBias != state->description.slopeScaledDepthBias)
    {
        // GL takes the slope factor first and the constant units second. The offset capability is
        // on while either part is non-zero.
        m_Api.glPolygonOffset(state->description.slopeScaledDepthBias, static_cast<float>(state->description.depthBias));
        if (state->description.depthBias != 0 || state->description.slopeScaledDepthBias != 0.0f)
            m_Api.Enable(kGLESEnablePolygonOffsetFill);
        else
            m_Api.Disable(kGLESEnablePolygonOffsetFill);
    }
}

// The two flags cancel each other. With neither or both set, clockwise triangles are front faces;
// with exactly one set, counter-clockwise ones are. Without a registry the API is not set up, so
// the flags are just kept and InvalidateState sends the result later.
void GfxDeviceGLES::ApplyFrontFace()
{
    if (m_Registry == nullptr)
        return;
    m_Api.glFrontFace((m_UserBackfaceMode != 0) == m_OddNegativeScale ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    if ((m_UserBackfaceMode != 0) == enable)
        return;
    m_UserBackfaceMode = enable ? 1 : 0;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetOddNegativeScale(bool oddNegativeScale)
{
    if (m_OddNegativeScale == oddNegativeScale)
        return;
    m_OddNegativeScale = oddNegativeScale;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetForceCullMode(int32_t cullMode)
{
    m_ForceCullMode = cullMode;
    // The request is read before the current state is cleared, since it may be the current state
    // itself. With the current state null, SetRasterState sends everything again, and a mode of -1
    // ends the override by returning to the caller's own cull mode.
    const DeviceRasterState* requested = m_RequestedRaster != nullptr ? m_RequestedRaster : m_CurrentRaster;
    m_CurrentRaster = nullptr;
    SetRasterState(requested);
}

void GfxDeviceGLES::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    ApplySRGBWrite();
}

void GfxDeviceGLES::ApplySRGBWrite()
{
    const GraphicsCaps* caps = m_Api.GetCaps();
    if (caps == nullptr || !caps->hasSRGBReadWrite)
        return;
    // The write control keeps linear targets linear; the same capability
    // says that GL_FRAMEBUFFER_SRGB can be switched at all.
    const bool control = caps->gles.hasSRGBWriteControl;
    // The request in m_SRGBWrite is kept apart from what GL is told. With write control, a request
    // of true on a linear target gives false here; when an sRGB target is bound later,
    // SetRenderTargetsImpl calls this method again and the request takes effect.
    const bool effective = m_SRGBWrite && !(control && m_TargetsStayLinear);
    if (effective == m_SRGBWriteActive)
        return;
    m_SRGBWriteActive = effective;
    if (!control)
        return;
    if (effective)
        m_Api.Enable(kGLESEnableFramebufferSRGB);
    else
        m_Api.Disable(kGLESEnableFramebufferSRGB);
}

bool GfxDeviceGLES::GetSRGBWrite()
{
    const GraphicsCaps& caps = *m_Api.GetCaps();
    return caps.hasSRGBReadWrite && caps.gles.hasSRGBWriteControl && m_SRGBWrite;
}

void GfxDeviceGLES::SetWireframe(bool)
{
}

bool GfxDeviceGLES::GetWireframe()
{
    return false;
}

void GfxDeviceGLES::SetInvertProjectionMatrix(bool)
{
}

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // The base's store, written here: it is made for every draw.
    m_WorldMatrix = matrix;
    m_TransformDirty |= kWorldDirty;
    // Bit 1 stands for the world matrix. SetViewMatrix raises bits 1 and 2 together, so whatever
    // is sent under the world bit is refreshed when the view changes, and SetProjectionMatrix
    // raises bit 4.
    m_MatrixDirty |= 1;
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxThreadableDevice::SetViewMatrix(matrix);
    m_MatrixDirty |= 3;
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxThreadableDevice::SetProjectionMatrix(matrix);
    m_MatrixDirty |= 4;
}

// ---- Viewport and scissor ----

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    if (GLESFramebufferState* state = GetFramebufferState())
        state->SetViewport(rect);
}

RectInt GfxDeviceGLES::GetViewport()
{
    return m_Viewport;
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    // m_ScissorEnabled mirrors the GL switch, so a series of rectangles enables the test once.
    // DisableScissor turns the test off but keeps the last rectangle.
    if (!m_ScissorEnabled)
    {
        m_Api.Enable(kGLESEnableScissorTest);
        m_ScissorEnabled = true;
    }
    m_Scissor = rect;
    if (GLESFramebufferState* state = GetFramebufferState())
        state->SetScissor(rect);
}

void GfxDeviceGLES::DisableScissor()
{
    if (m_ScissorEnabled)
    {
        m_Api.Disable(kGLESEnableScissorTest);
        m_ScissorEnabled = false;
    }
}

bool GfxDeviceGLES::IsScissorEnabled()
{
    return m_ScissorEnabled;
}

RectInt GfxDeviceGLES::GetScissorRect()
{
    return m_Scissor;
}

// ---- Clear ----

void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil)
{
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    if (GLESFramebufferState* state = GetFramebufferState())
        state->Clear(*this, clearFlags, rgba, depth, stencil);
}

// Clears the targets that are bound now, so the framebuffer manager has to run Prepare first. GL
// clears obey the write masks; each requested kind therefore gets a state with its mask fully open
// before the clear. These states stay current, and the caller's next state differs by pointer and
// is applied as usual.
void GfxDeviceGLES::ClearTargetsGLES(uint32_t flags, const float color[4], float depth, int32_t stencil)
{
    GLbitfield bits = 0;
    if ((flags & kGfxClearColor) != 0)
    {
        // Starts from the current description, so that only the mask changes. The value 15 is all
        // four channels (8 + 4 + 2 + 1).
        GfxBlendState description = m_CurrentBlend != nullptr ? m_CurrentBlend->description : m_NoColor->description;
        for (GfxBlendTarget& target : description.targets)
            target.writeMask = 15;
        SetBlendState(CreateBlendState(description));
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & kGfxClearDepth) != 0)
    {
        GfxDepthState description = m_CurrentDepth != nullptr ? m_CurrentDepth->description : GfxDepthState{};
        description.write = 1;
        SetDepthState(CreateDepthState(description));
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & kGfxClearStencil) != 0)
    {
        GfxStencilState description = m_CurrentStencil != nullptr ? m_CurrentStencil->description : GfxStencilState{};
        description.writeMask = 255;
        SetStencilState(CreateStencilState(description), m_StencilRef);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    m_Api.Clear(bits, color, false, depth, stencil);
}

// ---- Textures and samplers ----

const TextureRecordGLES* GfxDeviceGLES::FindTexture(TextureID texture) const
{
    auto found = m_Textures.find(texture);
    return found != m_Textures.end() ? &found->second : nullptr;
}

// Mirrors the parameters GL gives to a newly made texture. SetTextureParams can then compare with
// them and leave out calls for values that GL already has.
GLESTextureParams GLESTextureParams::NewTextureDefaults()
{
    GLESTextureParams params;
    params.wrap = GL_REPEAT;
    params.magFilter = GL_LINEAR;
    params.minFilter = GL_NEAREST_MIPMAP_LINEAR;
    params.aniso = 1.0f;
    params.tracked = true;
    return params;
}

TextureRecordGLES& GfxDeviceGLES::GetOrCreateTexture(TextureID texture, int32_t dimension)
{
    TextureRecordGLES& record = m_Textures[texture];
    // A record can exist without a usable GL name, so both empty values are tested. The dimension
    // is stored when the name is made; asking again with another dimension leaves the record as it
    // was.
    if (record.name == 0 || record.name == kGLESInvalidName)
    {
        m_Api.glGenTextures(1, &record.name);
        record.dimension = dimension;
        record.params = GLESTextureParams::NewTextureDefaults();
    }
    return record;
}

// Binds a texture and its sampler to a unit, skipping what the unit already holds. On return the
// unit is active even if nothing else changed, and the parameter and upload methods depend on this
// because their GL calls act on the active unit.
void GfxDeviceGLES::BindTextureUnit(uint32_t name, int32_t dimension, int32_t unit, int32_t samplerKind)
{
    if (unit < 0 || unit >= GLESApi::kTextureUnits)
        return;
    if (unit != m_ActiveUnit)
    {
        m_Api.ActiveTextureUnit(unit);
        m_ActiveUnit = unit;
    }
    TextureUnitRecord& record = m_Units[unit];
    const GraphicsCaps& caps = *m_Api.GetCaps();
    // Kinds 0 to 3 use sampler objects that override the texture's own filter and wrap. Any other
    // kind, such as the 4 passed by uploads, binds sampler 0, which lets the texture's parameters
    // count.
    if (record.samplerKind != samplerKind && caps.hasComputeShaders)
    {
        uint32_t sampler = 0;
        if (samplerKind >= 0 && samplerKind < 4)
        {
            if (m_Samplers[samplerKind] == 0)
            {
                // The kinds combine two choices: 0 is point and clamp, 1 bilinear and clamp, 2
                // point and repeat, 3 bilinear and repeat. Each object is made on first use and
                // kept until the device is destroyed.
                const bool bilinear = samplerKind == 1 || samplerKind == 3;
                const bool repeat = samplerKind >= 2;
                GLuint made = 0;
                m_Api.glGenSamplers(1, &made);
                const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
                m_Api.glSamplerParameteri(made, GL_TEXTURE_WRAP_S, wrap);
                m_Api.glSamplerParameteri(made, GL_TEXTURE_WRAP_T, wrap);
                m_Api.glSamplerParameteri(made, GL_TEXTURE_MIN_FILTER, bilinear ? GL_LINEAR : GL_NEAREST);
                m_Api.glSamplerParameteri(made, GL_TEXTURE_MAG_FILTER, bilinear ? GL_LINEAR : GL_NEAREST);
                m_Samplers[samplerKind] = made;
            }
            sampler = m_Samplers[samplerKind];
        }
        m_Api.BindSampler(unit, sampler);
        record.samplerKind = samplerKind;
    }
    // m_UnitCount is one more than the highest unit bound since the last reset. A record at or
    // above it has not been bound since then, so its name is not taken as proof of what GL holds.
    if (unit < m_UnitCount && record.name == name)
        return;
    if (unit >= m_UnitCount)
        m_UnitCount = unit + 1;
    m_Api.BindTexture(unit, name, dimension);
    record.name = name;
    record.dimension = dimension;
}

void GfxDeviceGLES::SetTextures(ShaderStage, int32_t count, const GfxTextureBinding* textures)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const TextureRecordGLES* record = FindTexture(textures[i].textureID);
        // A texture written on the GPU since the last barrier may need one before it is sampled,
        // so its write time is passed on. An ID without a record binds texture 0 with dimension 2,
        // which clears the unit.
        if (record != nullptr)
            AddPendingBarrierIfNeeded(kBarrierTextureFetch, record->writeTime);
        BindTextureUnit(record != nullptr ? record->name : 0, record != nullptr ? record->dimension : 2, textures[i].unitIndex,
                        textures[i].samplerIndex);
    }
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, int32_t dimension, int32_t filter, int32_t wrap, int32_t anisoLevel, float,
                                     bool hasMipMap, int32_t, int32_t)
{
    if (dimension < 2 || dimension > 6)
        return;
    TextureRecordGLES& record = GetOrCreateTexture(texture, dimension);
    BindTextureUnit(record.name, record.dimension, 0, 4);
    // Filter 2 works across mip levels. Without any it is lowered to 1, so the minification filter
    // does not ask for levels the texture lacks.
    if (filter == 2 && !hasMipMap)
        filter = 1;
    const GLenum target = m_Api.GetTables().GetTextureTarget(record.dimension);
    GLESTextureParams& known = record.params;
    const auto wrapMode = static_cast<int32_t>(GLESTranslationTables::WrapMode(wrap));
    // An untracked record has parameters unknown to this layer, so each value is sent no matter
    // what is stored. Tracked records get just the differences.
    if (!known.tracked || known.wrap != wrapMode)
    {
        m_Api.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrapMode);
        m_Api.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrapMode);
        known.wrap = wrapMode;
    }
    const auto magFilter = static_cast<int32_t>(GLESTranslationTables::MagFilter(filter));
    if (!known.tracked || known.magFilter != magFilter)
    {
        m_Api.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
        known.magFilter = magFilter;
    }
    const auto minFilter = static_cast<int32_t>(GLESTranslationTables::MinFilter(filter, hasMipMap));
    if (!known.tracked || known.minFilter != minFilter)
    {
        m_Api.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
        known.minFilter = minFilter;
    }
    const GraphicsCaps& caps = *m_Api.GetCaps();
    // The request is limited to the device's maximum: 16 on a device that allows 8 becomes 8. The
    // limited value is what is stored and compared, so asking for 16 again sends nothing. A level
    // of 0 or less leaves the setting alone.
    const auto aniso = static_cast<float>(std::min(anisoLevel, caps.maxAnisoLevel));
    if (anisoLevel > 0 && caps.hasAnisoFilter && (!known.tracked || known.aniso != aniso))
    {
        m_Api.glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, aniso);
        known.aniso = aniso;
    }
}

void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    auto found = m_Textures.find(texture);
    if (found == m_Textures.end())
        return;
    // Name and ownership are copied out before the erase, which makes the iterator invalid.
    uint32_t name = found->second.name;
    const bool native = found->second.native;
    // GL may hand out a deleted name again. If a unit record still held it, a new texture with the
    // same name would seem to be bound already and BindTextureUnit would skip the bind.
    for (TextureUnitRecord& unit : m_Units)
    {
        if (unit.name == name)
            unit.name = 0;
    }
    m_Textures.erase(found);
    m_SparseTextures.erase(texture);
    // An outside texture belongs to its maker.
    if (native)
        return;
    // Units that show the texture get texture 0, the active unit kept.
    m_Api.DeleteTexture(name);
}

// The shared path of the full uploads: bind to unit 0, pass the data on, then record what was
// stored. The caller supplies the record already created, with its dimension set.
void GfxDeviceGLES::UploadTextureLevels(TextureID texture, TextureRecordGLES& record, int32_t format, const uint8_t* data, size_t dataSize,
                                        size_t faceSize, int32_t width, int32_t height, int32_t depth, int32_t mipCount, bool sRGB)
{
    AddPendingBarrierIfNeeded(kBarrierTextureUpdate, record.writeTime);
    BindTextureUnit(record.name, record.dimension, 0, 4);
    GLESTextureUploadRequest request;
    request.texture = texture;
    request.name = record.name;
    request.dimension = record.dimension;
    request.format = format;
    request.data = data;
    request.dataSize = dataSize;
    request.faceSize = faceSize;
    request.width = width;
    request.height = height;
    request.depth = depth;
    request.mipCount = mipCount;
    request.sRGB = sRGB;
    GLESTextureUploadResult result;
    const bool uploaded = UploadTextureGLES(m_Api, request, result);
    // The storage's allocation sets the filters itself.
    if (result.allocated)
        record.params.minFilter = record.params.magFilter = 0;
    // After a failed upload the record keeps its earlier size and format, so copies do not work
    // from values that were not stored.
    if (!uploaded)
        return;
    record.formatIndex = result.formatIndex;
    record.internalFormat = result.internalFormat;
    record.width = width;
    record.height = height;
    // The depth doubles as the layer count for copies. A cube is uploaded with a depth of 1 but
    // has six faces, so 6 is recorded.
    record.depth = record.dimension == 4 ? 6 : depth;
    record.mipCount = result.mipCount;
}

void GfxDeviceGLES::UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t dataSize, int32_t width,
                                    int32_t height, int32_t format, int32_t mipCount, uint32_t, int32_t, int32_t colorSpace)
{
    TextureRecordGLES& record = GetOrCreateTexture(texture, dimension);
    UploadTextureLevels(texture, record, format, data, dataSize, 0, width, height, 1, mipCount, colorSpace != 0);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t mipLevel, int32_t x, int32_t y,
                                           int32_t width, int32_t height, int32_t format, int32_t colorSpace)
{
    TextureRecordGLES& record = GetOrCreateTexture(texture, 2);
    AddPendingBarrierIfNeeded(kBarrierTextureUpdate, record.writeTime);
    BindTextureUnit(record.name, 2, 0, 4);
    UploadTextureSubRectGLES(m_Api, texture, record.name, format, data, dataSize, mipLevel, x, y, width, height, colorSpace != 0);
}

void GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int32_t size,
                                      int32_t format, int32_t mipCount, uint32_t, int32_t colorSpace)
{
    TextureRecordGLES& record = GetOrCreateTexture(texture, 4);
    UploadTextureLevels(texture, record, format, data, dataSize, faceDataSize, size, size, 1, mipCount, colorSpace != 0);
}

void GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t width, int32_t height, int32_t depth,
                                    int32_t format, int32_t mipCount, uint32_t)
{
    TextureRecordGLES& record = GetOrCreateTexture(texture, 3);
    UploadTextureLevels(texture, record, format, data, dataSize, 0, width, height, depth, mipCount, false);
}

void GfxDeviceGLES::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t sliceDataSize, int32_t width, int32_t height,
                                         int32_t sliceCount, int32_t format, int32_t mipCount, uint32_t, int32_t colorSpace)
{
    TextureRecordGLES& record = GetOrCreateTexture(texture, 5);
    // A negative slice count is treated as 0. The product is formed in size_t, so large arrays do
    // not overflow 32-bit arithmetic on 64-bit platforms.
    const size_t total = sliceDataSize * static_cast<size_t>(std::max(sliceCount, 0));
    UploadTextureLevels(texture, record, format, data, total, sliceDataSize, width, height, sliceCount, mipCount, colorSpace != 0);
}

void GfxDeviceGLES::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t faceDataSize, int32_t size, int32_t cubeCount,
                                           int32_t format, int32_t mipCount, uint32_t, int32_t colorSpace)
{
    TextureRecordGLES& record = GetOrCreateTexture(texture, 6);
    // GL counts the layers of a cube array in faces: 3 cubes become 18 layers, and 18 is passed as
    // the depth as well as used for the data size.
    const int32_t faces = std::max(cubeCount, 0) * 6;
    UploadTextureLevels(texture, record, format, data, faceDataSize * static_cast<size_t>(faces), faceDataSize, size, size, faces, mipCount,
                        colorSpace != 0);
}

// Looks up both textures for a copy and reports why it cannot be done. Formats need not be the
// same, but their byte sizes must be, since the copy moves raw blocks without converting them. The
// two output pointers may be null when the result is false.
bool GfxDeviceGLES::FindCopyTextures(TextureID source, TextureID destination, const TextureRecordGLES*& from, const TextureRecordGLES*& to)
{
    from = FindTexture(source);
    to = FindTexture(destination);
    if (from == nullptr || from->name == 0 || from->name == kGLESInvalidName)
    {
        ErrorString("Graphics.CopyTexture could not find source GL texture object. Maybe it is a RenderTexture that is not created yet?");
        return false;
    }
    if (to == nullptr || to->name == 0 || to->name == kGLESInvalidName)
    {
        ErrorString(
            "Graphics.CopyTexture could not find destination GL texture object. Maybe it is a RenderTexture that is not created yet?");
        return false;
    }
    const GLESFormatRecord& fromFormat = m_Api.GetTables().GetFormat(from->formatIndex);
    const GLESFormatRecord& toFormat = m_Api.GetTables().GetFormat(to->formatIndex);
    if (fromFormat.bytes != toFormat.bytes)
    {
        ErrorString(Format("Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal formats: src=%i, "
                           "blockSize=%i ; dst=%i, blockSize=%i)",
                           static_cast<int>(fromFormat.internalFormat), static_cast<int>(fromFormat.bytes),
                           static_cast<int>(toFormat.internalFormat), static_cast<int>(toFormat.bytes)));
        return false;
    }
    return true;
}

void GfxDeviceGLES::CopyTexture(TextureID source, TextureID destination)
{
    const TextureRecordGLES* from = nullptr;
    const TextureRecordGLES* to = nullptr;
    if (!FindCopyTextures(source, destination, from, to) || m_Api.glCopyImageSubData == nullptr)
        return;
    const GLenum fromTarget = m_Api.GetTables().GetTextureTarget(from->dimension);
    const GLenum toTarget = m_Api.GetTables().GetTextureTarget(to->dimension);
    // In a volume texture the depth halves with each mip level, while array layers and cube faces
    // keep their number. At mip 2 a 64 by 64 by 16 volume copies 16 by 16 by 4, but an array of 16
    // layers copies 16 by 16 by 16.
    const int32_t layers = from->dimension == 3 ? from->depth : (from->dimension == 2 ? 1 : from->depth);
    for (int32_t mip = 0; mip < std::min(from->mipCount, to->mipCount); ++mip)
        m_Api.glCopyImageSubData(from->name, fromTarget, mip, 0, 0, 0, to->name, toTarget, mip, 0, 0, 0, std::max(from->width >> mip, 1),
                                 std::max(from->height >> mip, 1), from->dimension == 3 ? std::max(layers >> mip, 1) : layers);
}

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    const TextureRecordGLES* record = FindTexture(texture);
    if (record == nullptr || name == nullptr)
        return;
    m_Api.SetObjectLabel(kGLESLabelTexture, record->name, -1, name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceBase* base, const char* name)
{
    auto* surface = static_cast<RenderSurfaceGLES*>(base);
    if (surface == nullptr || name == nullptr || !m_Api.GetCaps()->gles.hasDebugLabels)
        return;
    // A surface backed by a renderbuffer is labelled there; otherwise the label goes to its
    // texture, if the texture has a record.
    if (surface->renderbuffer != 0 && surface->renderbuffer != kGLESInvalidName)
        m_Api.SetObjectLabel(kGLESLabelRenderbuffer, surface->renderbuffer, -1, name);
    else if (const TextureRecordGLES* record = FindTexture(surface->textureID))
        m_Api.SetObjectLabel(kGLESLabelTexture, record->name, -1, name);
}

// ---- Sub-programs ----

void GfxDeviceGLES::DestroySubProgram(SubProgram* subProgram)
{
    // Sub-programs are made with plain new by the shader code and end here.
    delete subProgram;
}

// ---- Render surfaces ----

size_t GfxDeviceGLES::RenderSurfaceStructMemorySize(bool)
{
    return sizeof(RenderSurfaceGLES);
}

bool GfxDeviceGLES::CreateColorRenderSurfacePlatform(RenderSurfaceBase* base, int32_t colorFormat)
{
    auto* surface = static_cast<RenderSurfaceGLES*>(base);
    const bool sRGB = (surface->flags & kSurfaceSRGB) != 0;
    return CreateColorSurfaceGLES(surface, m_Api.GetTables().GetRenderTextureFormatIndex(colorFormat, sRGB));
}

bool GfxDeviceGLES::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* base, int32_t depthFormat)
{
    auto* surface = static_cast<RenderSurfaceGLES*>(base);
    return CreateDepthSurfaceGLES(surface, m_Api.GetTables().GetDepthFormatIndex(depthFormat));
}

// Removes each reference to the surface before its GL objects go: cached framebuffers, queued mip
// work and the remembered setup. Only then is the share count lowered, and the objects are freed
// with the last reference.
void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase* base)
{
    auto* surface = static_cast<RenderSurfaceGLES*>(base);
    GLESFramebufferState* current = GetFramebufferState();
    if (m_Registry != nullptr)
    {
        m_Registry->ForEachState(
            [current, surface](GLESContextState& state)
            {
                // Framebuffer objects belong to one context, so those of other contexts cannot be
                // deleted from here. Their managers are told of the surface and drop it themselves
                // when they next look up or prepare a framebuffer.
                if (state.framebuffers != nullptr && state.framebuffers != current)
                    state.framebuffers->OnSurfaceDestroyedElsewhere(surface);
            });
    }
    if (current != nullptr)
        current->DestroySurface(surface, true);
    m_PendingMips.erase(std::remove(m_PendingMips.begin(), m_PendingMips.end(), base), m_PendingMips.end());
    // SetRenderTargetsImpl compares setups byte by byte, pointers included. If a new surface were
    // allocated at this address, the old setup would look unchanged and the switch would be
    // skipped, so it is marked invalid.
    if (m_ActiveSetupValid)
    {
        for (int32_t i = 0; i < kMaxSupportedRenderTargets; ++i)
        {
            if (m_ActiveSetup.color[i] == base || m_ActiveSetup.depth == base)
                m_ActiveSetupValid = false;
        }
    }
    // An alias gives up its texture id only; the last reference frees the GL objects.
    if (surface->sharedCount != nullptr && --*surface->sharedCount > 0)
    {
        // Just the map entry goes. DeleteTexture would delete the GL texture that the remaining
        // references still use.
        if (surface->textureID != 0 && surface->glTexture != 0)
            m_Textures.erase(surface->textureID);
        surface->sharedCount = nullptr;
        return;
    }
    if (surface->sharedCount != nullptr)
        KORVA_DELETE(surface->sharedCount, MemLabel::GfxDevice);
    surface->sharedCount = nullptr;
    m_Api.DeleteRenderbuffer(surface->renderbuffer);
    m_Api.DeleteRenderbuffer(surface->stencilRenderbuffer);
    // Only a texture this layer made is deleted with the surface.
    if (surface->textureID != 0 && surface->glTexture != 0)
    {
        DeleteTexture(surface->textureID);
        surface->glTexture = 0;
    }
}

// Registers one more user of the source's GL objects. The count is reached through the alias, so
// it is raised after the base call; DestroyRenderSurfacePlatform lowers it again.
void GfxDeviceGLES::AliasRenderSurfacePlatform(RenderSurfaceBase* destination, RenderSurfaceBase* source)
{
    GfxThreadableDevice::AliasRenderSurfacePlatform(destination, source);
    auto* alias = static_cast<RenderSurfaceGLES*>(destination);
    // The back buffer's records copy the shell's surfaces, which count nothing.
    if (alias->sharedCount != nullptr && destination->backBuffer == 0)
        ++*alias->sharedCount;
}

void GfxDeviceGLES::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    // An identical setup ends here and is not counted as a switch. The check needs
    // m_ActiveSetupValid, which is cleared whenever the targets change by another route.
    if (m_ActiveSetupValid && std::memcmp(&setup, &m_ActiveSetup, sizeof(setup)) == 0)
        return;
    m_ActiveSetup = setup;
    m_ActiveSetupValid = true;
    ++m_Stats.renderTargetSwitches;
    if (GLESFramebufferState* state = GetFramebufferState())
    {
        // The device's back-buffer records stand for the surfaces the
        // framebuffer layer knows as the back buffer: the shell's, or the
        // display's once it has handed its own over.
        GLESFramebufferKey key = KeyOfSetup(setup);
        for (int32_t i = 0; i < key.colorCount; ++i)
        {
            if (key.color[i] != nullptr && key.color[i] == m_BackBufferColor)
                key.color[i] = state->GetBackBufferColor();
        }
        if (key.depth != nullptr && key.depth == m_BackBufferDepth)
            key.depth = state->GetBackBufferDepth();
        state->Activate(key);
    }
    // Rendering to the surfaces left behind has ended.
    GeneratePendingMips(&setup);
    if (m_Api.GetCaps() != nullptr && m_Api.GetCaps()->gles.hasSRGBWriteControl)
    {
        // Targets without the sRGB flag are written linearly.
        const RenderSurfaceBase* first = setup.colorCount > 0 ? setup.color[0] : nullptr;
        // Only the first colour target decides. A render texture without the sRGB flag turns the
        // conversion off even if it was requested, while the back buffer and setups without a
        // colour target follow the request.
        m_TargetsStayLinear = first != nullptr && first->backBuffer == 0 && (first->flags & kSurfaceSRGB) == 0;
        ApplySRGBWrite();
    }
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderColorSurface(int32_t index)
{
    const GLESFramebufferState* state = GetFramebufferState();
    if (state == nullptr || index < 0 || index >= kMaxSupportedRenderTargets)
        return nullptr;
    // Answers from the pending setup, so callers see the targets they last chose even if GL has
    // not been told yet. The depth and count getters do the same.
    return state->GetPending().color[index];
}

RenderSurfaceHandle GfxDeviceGLES::GetActiveRenderDepthSurface()
{
    const GLESFramebufferState* state = GetFramebufferState();
    return state != nullptr ? state->GetPending().depth : nullptr;
}

int32_t GfxDeviceGLES::GetActiveRenderTargetCount()
{
    const GLESFramebufferState* state = GetFramebufferState();
    return state != nullptr ? state->GetPending().colorCount : 0;
}

void GfxDeviceGLES::SetSurfaceLoadStoreAction(RenderSurfaceHandle, int32_t, int32_t)
{
}

// ---- Frames and present ----

bool GfxDeviceGLES::IsReadyToBeginFrame()
{
    return true;
}

void GfxDeviceGLES::BeginFrame()
{
    m_InsideFrame = true;
    GeneratePendingMips(nullptr);
    if (m_ShellColor != nullptr)
    {
        // Asks for a clear of the back buffer on its first use in this frame; Prepare performs it
        // and resets the action. A full-size clear by the caller replaces it, so the buffer is not
        // cleared twice.
        m_ShellColor->glLoadAction = 2;
        m_ShellDepth->glLoadAction = 2;
    }
    if (GLESFramebufferState* state = GetFramebufferState())
        state->ActivateBackBuffer();
    // The back buffer was activated without passing through SetRenderTargetsImpl. Were the old
    // setup still valid, asking for last frame's final targets again would be taken as no change.
    m_ActiveSetupValid = false;
}

void GfxDeviceGLES::EndFrame()
{
    GetBufferPoolGLES().AdvanceFrame();
    m_InsideFrame = false;
}

void GfxDeviceGLES::PresentFrame()
{
    // Applies what is still pending, so a frame that drew nothing still gets its first-use clear
    // before it is shown.
    if (GLESFramebufferState* state = GetFramebufferState())
        state->Prepare(*this);
    GetGLESShellServices().PresentMainDisplayGLES();
    ++m_Presents;
}

bool GfxDeviceGLES::IsValidState()
{
    return true;
}

// Returns false if the platform has no working context. If the context was made anew, the old
// objects are released, the registry learns the context again and the back buffer is rebuilt, in
// that order, since CreateBackBuffer needs the new framebuffer manager. The caches are dropped
// even when the context survived.
bool GfxDeviceGLES::HandleInvalidState()
{
    bool recreated = false;
    if (!GetGLESShellServices().CheckGLESContext(recreated))
        return false;
    if (recreated)
        ReleaseContextObjects();
    if (recreated)
    {
        // The registry forgot every context: make the current one known again
        // with a new framebuffer manager and the shell's back buffer.
        m_Registry->MakeCurrent(m_Api, reinterpret_cast<void*>(1));
        CreateBackBuffer();
    }
    InvalidateState();
    return true;
}

void GfxDeviceGLES::Flush()
{
    m_Api.Submit(0);
}

void GfxDeviceGLES::Finish()
{
    m_Api.Submit(1);
}

void GfxDeviceGLES::AcquireThreadOwnership()
{
    GetGLESShellServices().MakeMainDisplayContextCurrent();
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    // Commands still queued in this context are handed to the driver before the thread lets go of
    // it.
    m_Api.glFlush();
    GetGLESShellServices().MakeEAGLContextCurrent(GLESNoContext());
}

void GfxDeviceGLES::ResetDeviceState(bool)
{
    if (m_Registry == nullptr)
        return;
    m_Registry->MakeCurrent(m_Api, reinterpret_cast<void*>(1));
    if (GLESFramebufferState* state = GetFramebufferState())
        state->Invalidate();
    GeneratePendingMips(nullptr);
}

void GfxDeviceGLES::ReleaseContextObjects()
{
    ++m_ContextReleases;
    GetBufferPoolGLES().ReleaseAll(true);
    ReleaseSkinningPrograms(m_Api);
    ReleaseDynamicVBO();
    ReloadGraphicsResources(7);
    // Comes after the releases above, which still work with the old state. InvalidateState then
    // runs without a current framebuffer manager and has to cope with null; HandleInvalidState
    // makes the new manager afterwards.
    if (m_Registry != nullptr)
        m_Registry->Reset();
    InvalidateState();
}

DynamicVBO* GfxDeviceGLES::CreateDynamicVBO()
{
    // Without mapping every chunk gets a buffer of its own. The vertex
    // buffers are 32 KiB, chained as a frame needs more: with 64 KiB and
    // above, Mesa's software rasteriser gave its per-draw state records fresh
    // pages every frame, which cost more than the draws.
    const GraphicsCaps* caps = m_Api.GetCaps();
    if (caps != nullptr && (caps->gles.hasMapBuffer || caps->gles.hasMapBufferRange))
        return KORVA_NEW(GenericDynamicVBO, MemLabel::GfxDevice, *this, 2, kDynamicVertexBufferSizeGLES, 64 * 1024);
    return KORVA_NEW(GenericDynamicVBO, MemLabel::GfxDevice, *this, 1, 0, 0);
}

// ---- Read-back ----

bool GfxDeviceGLES::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32)
{
    GLESFramebufferState* state = GetFramebufferState();
    if (state == nullptr || rgba32 == nullptr || width <= 0 || height <= 0)
        return false;
    state->Prepare(*this);
    m_Api.BindFramebuffer(1, state->GetDefaultFramebuffer());
    // An alignment of 1 packs rows without gaps, so the size does not depend on a pack setting
    // left by earlier code.
    m_Api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    m_Api.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return true;
}

// ---- Creation ----

GfxDeviceGLES* NewGfxDeviceGLES()
{
#if KORVA_ASSERTS_ENABLED
    return KORVA_NEW(ThreadCheckedGfxDevice<GfxDeviceGLES>, MemLabel::GfxDevice);
#else
    return KORVA_NEW(GfxDeviceGLES, MemLabel::GfxDevice);
#endif
}

// Gives the caller a ready device or null. If Init fails, the half-built device is destroyed here,
// and its destructor leaves out the release of GL objects that were not made.
GfxDevice* MakeGfxDeviceGLES(GLDeviceLevel level)
{
    GfxDeviceGLES* device = NewGfxDeviceGLES();
    if (!device->Init(level))
    {
        KORVA_DELETE(device, MemLabel::GfxDevice);
        return nullptr;
    }
    return device;
}

void RegisterGfxDeviceGLES()
{
    SetGfxDeviceGLESMaker(&MakeGfxDeviceGLES);
    // The current makers are read, one entry is changed and the set is written back, so makers
    // registered for other program types are kept.
    GpuProgramMakers makers = GetGpuProgramMakers();
    makers.glsl = &MakeGlslGpuProgramGLES;
    SetGpuProgramMakers(makers);
}
