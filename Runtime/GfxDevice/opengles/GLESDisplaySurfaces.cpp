/*
 * Connects surfaces, textures and framebuffers that belong to a display to the GLES device. The
 * free functions look up the real device and do nothing, or return null, 0 or false, when it is
 * not a GLES one. They then fill surface records, register outside GL names, or drop cached
 * framebuffers in every context state. Names supplied from outside are only borrowed here:
 * framebuffers are kept in a list that blocks their deletion, and surface names are zeroed before
 * a surface is destroyed. The blit to the system buffer uses a blitter the device keeps between
 * calls.
 */
#include "Runtime/GfxDevice/opengles/GLESDisplaySurfaces.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
// Null both when no device exists and when the real device belongs to another back end, so callers
// need only one check.
GfxDeviceGLES* RealDeviceGLES()
{
    return IsGfxDevice() ? dynamic_cast<GfxDeviceGLES*>(&GetRealGfxDevice()) : nullptr;
}

uint32_t FormatIndexOfInternal(const GLESTranslationTables& tables, uint32_t internalFormat)
{
    // Linear search in which the first match wins: if two records share an internal format, the
    // lower index is returned.
    for (uint32_t i = 0; i < static_cast<uint32_t>(GLESTranslationTables::kFormatCount); ++i)
        if (tables.GetFormat(i).internalFormat == internalFormat)
            return i;
    return GLESTranslationTables::kNoFormat;
}
} // namespace

void GLESFramebufferState::RegisterExternalFramebuffer(const GLESFramebufferKey& key, uint32_t framebuffer)
{
    auto found = m_Framebuffers.find(key);
    // A different framebuffer already stored under this key is disposed of first. Registering the
    // same name again skips this, so the name is not dropped from the external list.
    if (found != m_Framebuffers.end() && found->second != framebuffer)
        DeleteFramebufferObject(found->second);
    m_Framebuffers[key] = framebuffer;
    // Each outside name is listed once, however many keys use it, which lets one erase remove it
    // completely.
    if (std::find(m_External.begin(), m_External.end(), framebuffer) == m_External.end())
        m_External.push_back(framebuffer);
    // The framebuffer may be bound for another setup already.
    m_NeedsApply = true;
}

// Removes every cached framebuffer whose key holds the surface, as a cached object would still
// refer to the old attachments. Call it before a surface is changed or goes away.
void GLESFramebufferState::ForgetSurfaceFramebuffers(RenderSurfaceBase* surface)
{
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        if (!it->first.Holds(surface))
        {
            ++it;
            continue;
        }
        DeleteFramebufferObject(it->second);
        it = m_Framebuffers.erase(it);
    }
    // The setup last applied may name the surface too. Marking it invalid keeps a later comparison
    // from matching a setup that no longer exists.
    if (m_AppliedValid && m_Applied.Holds(surface))
        m_AppliedValid = false;
    m_NeedsApply = true;
}

// Must be called while the map entry is still present, because the count below includes it. With
// name 5 under two keys, the first call counts 2 and keeps the name listed; once that entry is
// gone, the second call counts 1 and forgets it.
void GLESFramebufferState::DeleteFramebufferObject(uint32_t framebuffer)
{
    // One outside name may stand for several keys: it stays known until none is left.
    const auto external = std::find(m_External.begin(), m_External.end(), framebuffer);
    if (external != m_External.end())
    {
        const bool stillUsed = std::count_if(m_Framebuffers.begin(), m_Framebuffers.end(),
                                             [framebuffer](const auto& entry) { return entry.second == framebuffer; }) > 1;
        if (!stillUsed)
            m_External.erase(external);
        // Outside framebuffers leave here without a GL delete, since their creator owns them.
        return;
    }
    m_Api.glDeleteFramebuffers(1, &framebuffer);
}

void GfxDeviceGLES::RegisterDisplayTexture(TextureID texture, uint32_t name, uint32_t formatIndex, int32_t width, int32_t height)
{
    TextureRecordGLES& record = m_Textures[texture];
    // Resets the whole record first, so nothing from an earlier use of the same ID carries over.
    record = TextureRecordGLES{};
    record.name = name;
    record.dimension = 2;
    record.formatIndex = formatIndex;
    // kNoFormat is not a valid table index, so it is caught here and stored as internal format 0.
    record.internalFormat = formatIndex != GLESTranslationTables::kNoFormat ? m_Api.GetTables().GetFormat(formatIndex).internalFormat : 0;
    record.width = width;
    record.height = height;
    record.native = true;
}

// Makes a surface that only describes the display: it has a size and a back-buffer mark, but no
// texture, and its flag says it has no storage.
RenderSurfaceBase* CreateGLESRenderSurface(bool color, const DisplaySurfaceDesc& desc)
{
    GfxDeviceGLES* device = RealDeviceGLES();
    if (device == nullptr)
        return nullptr;
    auto* surface = static_cast<RenderSurfaceGLES*>(device->AllocRenderSurface(color));
    surface->textureID = 0;
    surface->width = desc.width;
    surface->height = desc.height;
    surface->depth = 0;
    surface->samples = 1;
    surface->flags = kSurfaceNoStorage;
    surface->dimension = 2;
    surface->colorSurface = color ? 1 : 0;
    surface->backBuffer = static_cast<uint8_t>(desc.backBuffer);
    return surface;
}

RenderSurfaceBase* FillGLESRenderSurface(RenderSurfaceBase* base, bool color, int32_t dimension, TextureID texture, uint32_t renderbuffer,
                                         uint32_t internalFormat, uint32_t flags, const DisplaySurfaceDesc& desc)
{
    GfxDeviceGLES* device = RealDeviceGLES();
    if (device == nullptr)
        return nullptr;
    if (base == nullptr)
        base = device->AllocRenderSurface(color);
    else
        ForgetGLESFramebuffersOf(base);
    auto* surface = static_cast<RenderSurfaceGLES*>(base);
    // Raised to at least 1 because std::clamp needs an upper bound not below the lower one. With a
    // limit of 4, a request for 8 samples becomes 4 and a request for 0 becomes 1.
    const int32_t maxSamples = std::max(device->GetApi().GetCaps()->gles.maxSamples, 1);
    surface->textureID = texture;
    surface->width = desc.width;
    surface->height = desc.height;
    surface->depth = desc.depth;
    surface->samples = std::clamp(desc.samples, 1, maxSamples);
    surface->flags = flags;
    surface->dimension = dimension;
    surface->colorSurface = color ? 1 : 0;
    surface->backBuffer = static_cast<uint8_t>(desc.backBuffer);
    surface->renderbuffer = renderbuffer;
    surface->formatIndex = FormatIndexOfInternal(device->GetApi().GetTables(), internalFormat);
    // The GL name is copied at this moment. A texture that is not registered yet gives 0, and
    // registering it later does not update the surface.
    const TextureRecordGLES* record = texture != 0 ? device->FindTexture(texture) : nullptr;
    surface->glTexture = record != nullptr ? record->name : 0;
    return surface;
}

// Reuses the surface's texture ID when it has one, so existing users of that ID see the new GL
// name. Otherwise it creates an ID and returns it without storing it in the surface; that is left
// to the caller. With neither an ID nor a GL name there is nothing to register, and 0 is returned.
TextureID RegisterGLTextureForSurface(RenderSurfaceBase* surface, uint32_t glTexture)
{
    GfxDeviceGLES* device = RealDeviceGLES();
    if (device == nullptr)
        return 0;
    TextureID texture = surface != nullptr ? surface->textureID : 0;
    if (texture == 0 && glTexture == 0)
        return 0;
    if (texture == 0)
        texture = device->CreateTextureID();
    // Without a surface the record gets format index 3 and a size of 1 by 1.
    const uint32_t format = surface != nullptr ? static_cast<RenderSurfaceGLES*>(surface)->formatIndex : 3;
    device->RegisterDisplayTexture(texture, glTexture, format, surface != nullptr ? surface->width : 1,
                                   surface != nullptr ? surface->height : 1);
    return texture;
}

void RegisterExternalFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    GfxDeviceGLES* device = RealDeviceGLES();
    GLESFramebufferState* state = device != nullptr ? device->GetFramebufferState() : nullptr;
    if (state == nullptr)
        return;
    // The key has to equal the one built for drawing to the same surfaces, or the outside
    // framebuffer will not be found. A depth-only target therefore uses a colour count of 0.
    GLESFramebufferKey key;
    key.color[0] = color;
    key.depth = depth;
    key.colorCount = color != nullptr ? 1 : 0;
    state->RegisterExternalFramebuffer(key, framebuffer);
}

uint32_t GetGLTextureName(TextureID texture)
{
    GfxDeviceGLES* device = RealDeviceGLES();
    const TextureRecordGLES* record = device != nullptr ? device->FindTexture(texture) : nullptr;
    return record != nullptr ? record->name : 0;
}

void ForgetGLESDisplaySurface(RenderSurfaceBase* base)
{
    GfxDeviceGLES* device = RealDeviceGLES();
    if (device == nullptr || base == nullptr)
        return;
    auto* surface = static_cast<RenderSurfaceGLES*>(base);
    // The names are the display's: nothing of the platform step may delete them.
    surface->renderbuffer = 0;
    surface->stencilRenderbuffer = 0;
    surface->glTexture = 0;
    surface->sharedCount = nullptr;
    // Done before the destroy step, so no context state still has the surface as its back buffer
    // when it goes away.
    device->ForgetDisplayBackBuffer(surface);
    device->DestroyRenderSurfacePlatform(surface);
}

size_t GetGLESFramebufferCount()
{
    GfxDeviceGLES* device = RealDeviceGLES();
    const GLESFramebufferState* state = device != nullptr ? device->GetFramebufferState() : nullptr;
    return state != nullptr ? state->GetFramebufferCount() : 0;
}

bool GfxDeviceGLES::BlitToSystemBuffer(TextureID source, RenderSurfaceBase* systemColor, RenderSurfaceBase* systemDepth, bool linearToSRGB)
{
    // This points into the texture records and is used again at the blit below, so nothing in
    // between may register or remove a texture.
    const TextureRecordGLES* record = FindTexture(source);
    GLESFramebufferState* state = GetFramebufferState();
    if (record == nullptr || state == nullptr || systemColor == nullptr)
        return false;
    // The blitter is created for one setting of the colour conversion, so a change of linearToSRGB
    // discards it and a new one is made.
    if (m_DisplayBlitter != nullptr && m_DisplayBlitterSRGB != linearToSRGB)
        ReleaseDisplayBlitter();
    if (m_DisplayBlitter == nullptr)
        m_DisplayBlitter = std::make_unique<GLESBlitter>();
    m_DisplayBlitterSRGB = linearToSRGB;
    // A failure here returns before the render targets are touched.
    if (!m_DisplayBlitter->Create(m_Api, 0, linearToSRGB))
        return false;
    RenderTargetSetup setup{};
    setup.color[0] = systemColor;
    setup.depth = systemDepth;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    setup.colorLoadAction[0] = 2;
    setup.depthLoadAction = 2;
    SetRenderTargets(setup);
    // The clear goes directly to the GL wrapper, so the new targets have to be in place first.
    state->Prepare(*this);
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    m_Api.Clear(GL_COLOR_BUFFER_BIT, clear, false, 1.0f, 0);
    const RectInt full{0, 0, systemColor->width, systemColor->height};
    SetViewport(full);
    // The viewport was set after the first Prepare, so the state is prepared once more before the
    // blit draws.
    state->Prepare(*this);
    m_DisplayBlitter->Blit(m_Api, record->name);
    // The blitter draws through the GL wrapper and bypasses the device, so what the device
    // remembers about the current state can no longer be relied on.
    ForgetBlitterState();
    return true;
}

// GL objects are released before the C++ object is destroyed. It can be called when no blitter
// exists.
void GfxDeviceGLES::ReleaseDisplayBlitter()
{
    if (m_DisplayBlitter != nullptr)
        m_DisplayBlitter->Release(m_Api);
    m_DisplayBlitter.reset();
}

bool BlitToSystemBufferGLES(TextureID source, RenderSurfaceBase* systemColor, RenderSurfaceBase* systemDepth, bool linearToSRGB)
{
    GfxDeviceGLES* device = RealDeviceGLES();
    return device != nullptr && source != 0 && device->BlitToSystemBuffer(source, systemColor, systemDepth, linearToSRGB);
}

// Makes one texture ID use the GL texture of another. The name, format and size are copied once,
// so a later change to the source record is not followed.
bool PointGLESTextureAt(TextureID texture, TextureID source)
{
    GfxDeviceGLES* device = RealDeviceGLES();
    const TextureRecordGLES* record = device != nullptr && texture != 0 ? device->FindTexture(source) : nullptr;
    if (record == nullptr)
        return false;
    // A copy: registering may move the map's records.
    const TextureRecordGLES found = *record;
    device->RegisterDisplayTexture(texture, found.name, found.formatIndex, found.width, found.height);
    return true;
}

void GfxDeviceGLES::ForgetDisplayBackBuffer(RenderSurfaceBase* surface)
{
    if (m_Registry == nullptr)
        return;
    m_Registry->ForEachState(
        [this, surface](GLESContextState& state)
        {
            GLESFramebufferState* framebuffers = state.framebuffers;
            // A match on either surface replaces both, together with the framebuffer, so a state
            // never mixes a display surface with one from the shell.
            if (framebuffers != nullptr && (framebuffers->GetBackBufferColor() == surface || framebuffers->GetBackBufferDepth() == surface))
                framebuffers->SetBackBuffer(m_ShellColor, m_ShellDepth, m_ShellFramebuffer);
        });
}

void ForgetGLESFramebuffersOf(RenderSurfaceBase* surface)
{
    GfxDeviceGLES* device = RealDeviceGLES();
    if (device == nullptr || surface == nullptr)
        return;
    // Each context state has its own framebuffer cache, so clearing only the current one would
    // leave the surface in the others.
    device->GetRegistry().ForEachState(
        [surface](GLESContextState& state)
        {
            if (state.framebuffers != nullptr)
                state.framebuffers->ForgetSurfaceFramebuffers(surface);
        });
}
