// The GL objects behind render surfaces (textures, multisampled and stencil
// renderbuffers), discards, resolves, grabs into render textures, readback
// into CPU images and the sparse-texture slots of the OpenGL ES device.
#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/TextureFormatServices.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Strings/Format.h"

namespace
{
// These are positions in the translation table's format records, passed around as format indexes,
// so they must change together with the order of that table.
constexpr uint32_t kStencilIndex8Record = 32;
constexpr uint32_t kRGBA8Record = 3;
// The label namespaces of the translation table's order, and the longest label read.
constexpr int kLabelTexture = 7;
constexpr int kLabelFramebuffer = 9;
constexpr int kLabelLength = 128;

// Two values mean "no object": zero, and the marker that DeleteRenderbuffer leaves behind after
// freeing a name.
bool IsNamed(uint32_t name)
{
    return name != 0 && name != kGLESInvalidName;
}

// The colour code (0 none, 1 red, 2 red-green, 3 RGB) and alpha flag of a
// record by its external format; false for formats without one.
bool GetFormatChannels(const GLESFormatRecord& record, int& color, int& alpha)
{
    // The colour codes rise with the number of channels, which lets ChannelsFit compare them with
    // <=. Depth formats succeed with 0 and 0, so a caller that needs colour has to reject that
    // pair itself, as CanCopyDirectly does.
    switch (record.externalFormat)
    {
    case GL_DEPTH_COMPONENT:
    case GL_DEPTH_STENCIL:
        color = 0, alpha = 0;
        return true;
    case GL_RGB:
    case GL_RGB_INTEGER:
        color = 3, alpha = 0;
        return true;
    case GL_RGBA:
    case GL_RGBA_INTEGER:
        color = 3, alpha = 1;
        return true;
    case GL_RED:
    case GL_RED_INTEGER:
        color = 1, alpha = 0;
        return true;
    case GL_RG:
    case GL_RG_INTEGER:
        color = 2, alpha = 0;
        return true;
    case GL_ALPHA:
        color = 0, alpha = 1;
        return true;
    default:
        return false;
    }
}

// Whether the destination holds no channel the source lacks.
bool ChannelsFit(const GLESTranslationTables& tables, uint32_t source, uint32_t destination)
{
    // An RGBA source (3, 1) fits an RG destination (2, 0). An RGB source (3, 0) does not fit RGBA
    // (3, 1), because nothing would supply the alpha. An unknown format on either side never fits.
    int sourceColor = 0, sourceAlpha = 0, destinationColor = 0, destinationAlpha = 0;
    if (!GetFormatChannels(tables.GetFormat(source), sourceColor, sourceAlpha) ||
        !GetFormatChannels(tables.GetFormat(destination), destinationColor, destinationAlpha))
        return false;
    return destinationColor <= sourceColor && destinationAlpha <= sourceAlpha;
}

// Whether glCopyTexSubImage2D can copy between the two formats.
bool CanCopyDirectly(const GLESTranslationTables& tables, bool desktop, uint32_t source, uint32_t destination)
{
    // The order of the tests matters: equal formats pass before any restriction, so a float format
    // copied to itself is accepted even on ES, where the float test below refuses every other
    // float pair.
    if (source == destination)
        return true;
    if (tables.IsIntegerFormat(source) != tables.IsIntegerFormat(destination))
        return false;
    if (desktop)
        return true;
    if (tables.IsFloatFormat(source) || tables.IsFloatFormat(destination))
        return false;
    // Only the success flag and the "has any channel" test matter here; the values are overwritten
    // by the second call, and ChannelsFit works them out again. Depth formats drop out at this
    // point.
    int color = 0, alpha = 0;
    if (!GetFormatChannels(tables.GetFormat(source), color, alpha) || (color == 0 && alpha == 0))
        return false;
    if (!GetFormatChannels(tables.GetFormat(destination), color, alpha) || (color == 0 && alpha == 0))
        return false;
    return ChannelsFit(tables, source, destination);
}

// Counts the halvings of the longest side down to 1, plus the base level: 256x64 gives 9 levels,
// and so does 300x200 (300, 150, 75, 37, 18, 9, 4, 2, 1). The 1 in the maximum makes zero or
// negative sizes give a single level.
int32_t FullMipCount(int32_t width, int32_t height, int32_t depth)
{
    int32_t side = std::max({width, height, depth, 1});
    int32_t count = 1;
    while (side > 1)
    {
        side >>= 1;
        ++count;
    }
    return count;
}

// Bytes per pixel of the image formats a readback fills.
int32_t ReadbackBytesPerPixel(int32_t format)
{
    switch (format)
    {
    case 1:
        return 1;
    case 3:
        return 3;
    case 4:
    case 5:
        return 4;
    case 6:
    case 20:
        return 16;
    case 7:
        return 2;
    case 17:
        return 8;
    default:
        // Zero marks a format that cannot be filled; ReadbackImage returns false on it before any
        // pixel is read.
        return 0;
    }
}
} // namespace

// ---- Renderbuffers ----

uint32_t GLESApi::CreateRenderbuffer(int samples, uint32_t formatIndex, int width, int height)
{
    const GLESFormatRecord& record = m_Tables->GetFormat(formatIndex);
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    // Falls back to ordinary single-sample storage when fewer than two samples are asked for, when
    // the caps are not set yet, or when the entry point was not loaded.
    if (samples >= 2 && m_Caps != nullptr && m_Caps->hasMultiSample && glRenderbufferStorageMultisample != nullptr)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, record.internalFormat, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, record.internalFormat, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

void GLESApi::DeleteRenderbuffer(uint32_t& name)
{
    if (!IsNamed(name))
        return;
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &name);
    // The name is a reference, so the owner's field is overwritten too and a second call with it
    // does nothing.
    name = kGLESInvalidName;
}

// ---- Framebuffer layer ----

void GLESFramebufferState::AttachDepth(const RenderSurfaceGLES& depth)
{
    const GraphicsCaps& caps = *m_Api.GetCaps();
    const bool stencilFormat = m_Api.GetTables().IsDepthStencilFormat(depth.formatIndex);
    // Works on whatever is bound to GL_FRAMEBUFFER, so the caller must bind the target first. A
    // texture takes precedence over a renderbuffer; a surface with neither leaves the attachments
    // as they are.
    if (!IsNamed(depth.glTexture))
    {
        if (!IsNamed(depth.renderbuffer))
            return;
        m_Api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth.renderbuffer);
        // A separate stencil buffer wins, then the depth buffer itself when its format packs
        // stencil. Otherwise zero is attached, which removes a stencil buffer left from an earlier
        // attachment.
        const uint32_t stencil = IsNamed(depth.stencilRenderbuffer) ? depth.stencilRenderbuffer : (stencilFormat ? depth.renderbuffer : 0);
        m_Api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
        return;
    }
    m_Api.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth.glTexture, 0);
    if (!stencilFormat || caps.gles.isAdrenoES2DepthCube)
        return;
    if (IsNamed(depth.stencilRenderbuffer))
        m_Api.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth.stencilRenderbuffer);
    else
        m_Api.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth.glTexture, 0);
}

// Gives the framebuffer the label of its textures, but only when all of them share one non-empty
// label. Null surfaces, those without storage and plain renderbuffers have no say. Two colours
// labelled "Main" over a depth renderbuffer yield "Main"; "Main" beside "Bloom", or beside an
// unlabelled texture, yields nothing.
void GLESFramebufferState::LabelLikeItsTextures(uint32_t framebuffer, const GLESFramebufferKey& key)
{
    if (!m_Api.GetCaps()->gles.hasDebugLabels)
        return;
    std::string shared;
    bool any = false;
    auto agrees = [&](const RenderSurfaceBase* base)
    {
        const auto* surface = static_cast<const RenderSurfaceGLES*>(base);
        if (surface == nullptr || (surface->flags & kSurfaceNoStorage) != 0 || !IsNamed(surface->glTexture))
            return true;
        // The extra byte holds the terminator. The clamp keeps the string inside the buffer even
        // if the reported length is negative or above the limit.
        char text[kLabelLength + 1] = {};
        int length = 0;
        m_Api.GetObjectLabel(kLabelTexture, surface->glTexture, kLabelLength + 1, &length, text);
        const std::string label(text, static_cast<size_t>(std::clamp(length, 0, kLabelLength)));
        if (label.empty() || (any && label != shared))
            return false;
        shared = label;
        any = true;
        return true;
    };
    for (int32_t i = 0; i < key.colorCount; ++i)
    {
        if (!agrees(key.color[i]))
            return;
    }
    // Without the check of any, a framebuffer that has no texture at all would be given an empty
    // label.
    if (agrees(key.depth) && any)
        m_Api.SetObjectLabel(kLabelFramebuffer, framebuffer, static_cast<int>(shared.size()), shared.c_str());
}

// ResolveInto and GrabIntoRenderTexture use this to reach a surface that need not belong to the
// applied setup. The surface sits at attachment 0, which is where they expect to read or draw it.
GLESHandle GLESFramebufferState::GetColorFramebuffer(RenderSurfaceBase* color)
{
    GLESFramebufferKey key;
    key.color[0] = color;
    key.colorCount = 1;
    return GetFramebuffer(key);
}

// Only records the discard and makes no GL call; FlushDiscards issues it later.
void GLESFramebufferState::MarkDiscard(RenderSurfaceGLES* surface)
{
    if (surface == nullptr)
        return;
    const bool invalidate = m_Api.GetCaps()->gles.hasInvalidateFramebuffer && m_Api.glInvalidateFramebuffer != nullptr;
    // The conditional covers the whole "invalidate && Holds" expression. A surface outside the
    // pending setup, or a device without invalidation, gets the flag cleared, but the load action
    // below changes in every case.
    surface->discardPending = invalidate && m_Pending.Holds(surface) ? 1 : 0;
    surface->glLoadAction = 2;
}

void GLESFramebufferState::FlushDiscards()
{
    // The applied setup may name a surface another context freed.
    FlushDestroyedElsewhere();
    if (!m_AppliedValid)
        return;
    // Room for each colour attachment plus depth and stencil, the largest set gathered below. Two
    // discarded colours with a packed depth-stencil surface fill four entries.
    GLenum attachments[kMaxSupportedRenderTargets + 2];
    GLsizei count = 0;
    // A first pass looks for work, so the framebuffer is neither fetched nor bound when no surface
    // of the applied setup has a discard waiting.
    bool pending = false;
    for (int32_t i = 0; i < m_Applied.colorCount; ++i)
        pending |= m_Applied.color[i] != nullptr && static_cast<RenderSurfaceGLES*>(m_Applied.color[i])->discardPending != 0;
    pending |= m_Applied.depth != nullptr && static_cast<RenderSurfaceGLES*>(m_Applied.depth)->discardPending != 0;
    if (!pending)
        return;
    const GLESHandle framebuffer = GetFramebuffer(m_Applied);
    // The window's own framebuffer names its buffers, not attachments.
    const bool window = framebuffer.name == 0;
    for (int32_t i = 0; i < m_Applied.colorCount; ++i)
    {
        auto* surface = static_cast<RenderSurfaceGLES*>(m_Applied.color[i]);
        if (surface == nullptr || surface->discardPending == 0)
            continue;
        // The flag is cleared as the attachment is collected, so each mark leads to one
        // invalidation.
        surface->discardPending = 0;
        attachments[count++] = window ? GL_COLOR : GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
    }
    if (auto* depth = static_cast<RenderSurfaceGLES*>(m_Applied.depth); depth != nullptr && depth->discardPending != 0)
    {
        depth->discardPending = 0;
        attachments[count++] = window ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        // Stencil has no flag of its own and goes with the depth: for a default surface, for a
        // separate stencil buffer, or for a packed format.
        if (depth->defaultFormat != 0 || IsNamed(depth->stencilRenderbuffer) || m_Api.GetTables().IsDepthStencilFormat(depth->formatIndex))
            attachments[count++] = window ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
    }
    // Slot 0 is the draw binding, and that is the one glInvalidateFramebuffer means by
    // GL_FRAMEBUFFER. The applied framebuffer stays bound there afterwards.
    m_Api.BindFramebuffer(0, framebuffer);
    m_Api.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, attachments);
}

// ---- Surfaces ----

bool GfxDeviceGLES::CreateColorSurfaceGLES(RenderSurfaceGLES* surface, uint32_t formatIndex)
{
    const GraphicsCaps& caps = *m_Api.GetCaps();
    surface->formatIndex = formatIndex;
    // The count starts at 1 and is kept if the surface already has one. RebindRenderSurfaceTexture
    // takes a value above 1 to mean that another surface shares the GL objects.
    if (surface->sharedCount == nullptr)
        surface->sharedCount = KORVA_NEW(uint32_t, MemLabel::GfxDevice, 1u);
    // The inner maximum keeps the upper bound at 1 or more, which std::clamp needs to be defined.
    // With a limit of 4, a request for 8 samples becomes 4 and a request for 0 becomes 1.
    surface->samples = std::clamp(surface->samples, 1, std::max(caps.gles.maxSamples, 1));
    // This has to precede the format test: a surface without storage succeeds even with no format,
    // while one that needs storage fails.
    if ((surface->flags & kSurfaceNoStorage) != 0)
        return true;
    if (formatIndex == GLESTranslationTables::kNoFormat)
        return false;
    if (surface->textureID == 0)
    {
        // A pure renderbuffer surface, multisampled when asked.
        surface->renderbuffer = m_Api.CreateRenderbuffer(surface->samples, formatIndex, surface->width, surface->height);
        return true;
    }
    // Must be worked out before GetOrCreateTexture, which may add a record and so hide whether a
    // texture was already there. A native texture keeps its own storage and parameters; only its
    // format and name are taken over.
    const bool native = (surface->flags & kSurfaceNativeTexture) != 0 && FindTexture(surface->textureID) != nullptr &&
                        IsNamed(FindTexture(surface->textureID)->name);
    TextureRecordGLES& record = GetOrCreateTexture(surface->textureID, surface->dimension);
    record.dimension = surface->dimension;
    record.formatIndex = formatIndex;
    record.internalFormat = m_Api.GetTables().GetFormat(formatIndex).internalFormat;
    surface->glTexture = record.name;
    if (native)
        return true;
    BindTextureUnit(record.name, record.dimension, 0, 4);
    // Depth counts towards the chain only for dimension 3, where slices shrink with each level. A
    // 64x64 surface of depth 128 gets 8 levels there and 7 in the other dimensions.
    const int32_t mips = (surface->flags & kSurfaceHasMips) != 0
                             ? FullMipCount(surface->width, surface->height, surface->dimension == 3 ? surface->depth : 1)
                             : 1;
    // The record keeps the count that AllocateTexture returns rather than the one requested, and
    // CopyTextureRegion later checks mip levels against it.
    record.mipCount =
        m_Api.AllocateTexture(record.name, record.dimension, formatIndex, mips, surface->width, surface->height, surface->depth);
    record.params = GLESTextureParams();
    record.width = surface->width;
    record.height = surface->height;
    // Six stands for the faces of a cube. CopyTextureRegion uses this field as the number of
    // elements that may be addressed.
    record.depth = record.dimension == 4 ? 6 : surface->depth;
    if (record.dimension == 2)
    {
        // GL's default minification filter expects mipmaps, so a texture with a single level would
        // be incomplete and could not be sampled properly until the filter is changed.
        const GLenum target = m_Api.GetTables().GetTextureTarget(record.dimension);
        m_Api.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        m_Api.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        m_Api.glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        m_Api.glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return true;
}

bool GfxDeviceGLES::CreateDepthSurfaceGLES(RenderSurfaceGLES* surface, uint32_t formatIndex)
{
    const GraphicsCaps& caps = *m_Api.GetCaps();
    surface->formatIndex = formatIndex;
    if (surface->sharedCount == nullptr)
        surface->sharedCount = KORVA_NEW(uint32_t, MemLabel::GfxDevice, 1u);
    surface->samples = std::clamp(surface->samples, 1, std::max(caps.gles.maxSamples, 1));
    // Unlike the colour path, a missing format counts as success here: the surface simply has no
    // depth storage.
    if ((surface->flags & kSurfaceNoStorage) != 0 || formatIndex == GLESTranslationTables::kNoFormat)
        return true;
    const GLESTranslationTables& tables = m_Api.GetTables();
    if (surface->textureID == 0)
    {
        surface->renderbuffer = m_Api.CreateRenderbuffer(surface->samples, formatIndex, surface->width, surface->height);
        // Without packed depth-stencil the stencil lives in a buffer of its own.
        if (!IsNamed(surface->stencilRenderbuffer) && !caps.gles.isAdrenoES2DepthCube && !caps.gles.hasPackedDepthStencil &&
            tables.IsDepthStencilFormat(formatIndex))
            surface->stencilRenderbuffer =
                m_Api.CreateRenderbuffer(surface->samples, kStencilIndex8Record, surface->width, surface->height);
        return true;
    }
    TextureRecordGLES& record = GetOrCreateTexture(surface->textureID, surface->dimension);
    record.dimension = surface->dimension;
    record.formatIndex = formatIndex;
    record.internalFormat = tables.GetFormat(formatIndex).internalFormat;
    surface->glTexture = record.name;
    BindTextureUnit(record.name, record.dimension, 0, 4);
    // Depth textures get one level whatever the mip flag says, and this relies on the texture
    // having been bound just before.
    record.mipCount = m_Api.AllocateTexture(record.name, record.dimension, formatIndex, 1, surface->width, surface->height, 1);
    record.width = surface->width;
    record.height = surface->height;
    record.depth = record.dimension == 4 ? 6 : 1;
    if ((surface->flags & kSurfaceShadowCompare) != 0 && surface->samples < 2)
    {
        // Shadow maps are sampled with a depth comparison.
        const GLenum target = tables.GetTextureTarget(record.dimension);
        // With these two settings a shadow sampler returns the result of "reference <= stored
        // depth" instead of the depth. Against a stored 0.5, a reference of 0.4 passes and 0.6
        // fails.
        m_Api.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        m_Api.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    return true;
}

uint32_t GfxDeviceGLES::GetSurfaceGLFormat(const RenderSurfaceGLES* surface)
{
    // A default surface takes its format from the device's current default and its own sRGB flag,
    // so its formatIndex must not be read directly. Code that compares or copies formats goes
    // through this method.
    if (surface->defaultFormat != 0)
        return m_Api.GetTables().GetRenderTextureFormatIndex(GetDefaultRTFormat(), (surface->flags & kSurfaceSRGB) != 0);
    return surface->formatIndex;
}

bool GfxDeviceGLES::NeedsResolve(const RenderSurfaceGLES* source, const RenderSurfaceGLES* destination)
{
    const GraphicsCaps& caps = *m_Api.GetCaps();
    // With automatic resolve the driver hands out resolved texels by itself, so no explicit step
    // is needed.
    if (source == nullptr || !caps.hasMultiSample || caps.hasMultiSampleAutoResolve)
        return false;
    const GLESTranslationTables& tables = m_Api.GetTables();
    // A float and a non-float surface ask for a resolve even when the source has one sample.
    // ReadbackImage passes no destination and so skips this test.
    if (destination != nullptr && caps.gles.hasFramebufferBlit &&
        tables.IsFloatFormat(GetSurfaceGLFormat(source)) != tables.IsFloatFormat(GetSurfaceGLFormat(destination)))
        return true;
    // The samples field is not consulted for a default surface. GL_SAMPLES describes the
    // framebuffer bound at the time of the query, so the answer fits the source only while the
    // source is the bound target.
    if (source->defaultFormat != 0)
        return m_Api.GetInteger(GL_SAMPLES) > 0;
    return source->samples > 1;
}

// Reads through slot 1 and draws through slot 0, and leaves both on the applied framebuffer once
// the copy is done. A caller that wants to read the destination next has to bind slot 1 again, as
// CreateResolvedCopy does.
void GfxDeviceGLES::ResolveInto(RenderSurfaceGLES* destination, RenderSurfaceGLES* source)
{
    const GraphicsCaps& caps = *m_Api.GetCaps();
    GLESFramebufferState* state = GetFramebufferState();
    if (state == nullptr || !caps.hasMultiSample || caps.hasMultiSampleAutoResolve)
        return;
    if (source->discardPending != 0)
        state->FlushDiscards();
    // The source is read where it is bound, or through a framebuffer of its own.
    int32_t index = -1;
    const GLESFramebufferKey& applied = state->GetApplied();
    for (int32_t i = 0; state->IsAppliedValid() && i < applied.colorCount; ++i)
    {
        if (applied.color[i] == source)
            index = i;
    }
    const GLESHandle bound = state->GetAppliedFramebuffer();
    // A source found at colour 2 of the applied setup is read from the bound framebuffer at
    // attachment 2. One that is not found keeps index -1, gets its own framebuffer, and the clamp
    // below turns the index into 0, its only colour attachment.
    const GLESHandle read = index >= 0 ? bound : state->GetColorFramebuffer(source);
    index = std::max(index, 0);
    const GLESHandle draw = state->GetColorFramebuffer(destination);
    m_Api.BindFramebuffer(1, read);
    m_Api.BindFramebuffer(0, draw);
    // ES2 resolves the multisampled read framebuffer into the draw one with
    // its extension's call; the destination is the single-sample side.
    if (m_Level == kGLLevelES2 && m_Api.glResolveMultisampleFramebufferAPPLE != nullptr)
        m_Api.glResolveMultisampleFramebufferAPPLE();
    else if (m_Api.glBlitFramebuffer != nullptr)
    {
        // Framebuffer 0 is the window's and has no colour attachments to select, so its read
        // buffer is left alone.
        if (read.name != 0)
            m_Api.glReadBuffer(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(index));
        // sRGB writes would convert the resolved texels a second time.
        const bool sRGB = m_SRGBWriteActive && caps.gles.hasSRGBWriteControl;
        if (sRGB)
            m_Api.Disable(kGLESEnableFramebufferSRGB);
        // Both rectangles are the same because GL does not allow a multisampled blit to scale or
        // shift. The size comes from the destination.
        m_Api.glBlitFramebuffer(0, 0, destination->width, destination->height, 0, 0, destination->width, destination->height,
                                GL_COLOR_BUFFER_BIT, GL_NEAREST);
        if (sRGB)
            m_Api.Enable(kGLESEnableFramebufferSRGB);
        // The read buffer is part of the framebuffer object's state, so without this reset later
        // reads from the same framebuffer would still take the other attachment.
        if (read.name != 0 && index != 0)
            m_Api.glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    m_Api.BindFramebuffer(0, bound);
    m_Api.BindFramebuffer(1, bound);
    state->FlushDiscards();
}

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceHandle sourceHandle, RenderSurfaceHandle destinationHandle)
{
    auto* source = static_cast<RenderSurfaceGLES*>(sourceHandle);
    auto* destination = static_cast<RenderSurfaceGLES*>(destinationHandle);
    if (source == nullptr || destination == nullptr)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    if (source->colorSurface == 0 || destination->colorSurface == 0)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    // The destination needs a GL texture behind it; a pure renderbuffer surface is refused with
    // the same warning as a null one.
    const TextureRecordGLES* record = FindTexture(destination->textureID);
    if (record == nullptr || !IsNamed(record->name))
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    GLESFramebufferState* state = GetFramebufferState();
    if (state == nullptr)
        return;
    // Shader writes into the source must land before the blit reads it.
    if (const TextureRecordGLES* written = FindTexture(source->textureID); written != nullptr)
        IssueBarrierIfNeeded(kBarrierFramebuffer, written->writeTime);
    // Comes before ResolveInto, which looks for the source among the applied attachments and
    // returns the bindings to the applied framebuffer.
    state->Prepare(*this);
    ResolveInto(destination, source);
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceHandle& surface)
{
    GLESFramebufferState* state = GetFramebufferState();
    if (surface != nullptr && state != nullptr)
        state->MarkDiscard(static_cast<RenderSurfaceGLES*>(surface));
}

// ---- Grab and readback ----

RenderSurfaceGLES* GfxDeviceGLES::CreateResolvedCopy(RenderSurfaceGLES* source, RenderSurfaceGLES* destination)
{
    GLESFramebufferState* state = GetFramebufferState();
    // Null tells the caller to read the source as it is. Any other result belongs to the caller,
    // who must give it back through ReleaseResolvedCopy.
    if (state == nullptr || !NeedsResolve(source, destination))
        return nullptr;
    auto* copy = static_cast<RenderSurfaceGLES*>(AllocRenderSurface(true));
    copy->textureID = CreateTextureID();
    copy->width = source->width;
    copy->height = source->height;
    copy->depth = 1;
    copy->samples = 1;
    copy->flags = 0;
    copy->dimension = 2;
    copy->backBuffer = 0;
    CreateColorSurfaceGLES(copy, GetSurfaceGLFormat(source));
    ResolveInto(copy, source);
    // ResolveInto has just put the applied framebuffer back on both slots, so the copy must be
    // bound for reading here or the caller would read the multisampled source.
    m_Api.BindFramebuffer(1, state->GetColorFramebuffer(copy));
    return copy;
}

void GfxDeviceGLES::ReleaseResolvedCopy(RenderSurfaceGLES* copy, GLESHandle draw)
{
    if (copy == nullptr)
        return;
    // The draw slot is moved to the given framebuffer before the copy is destroyed. The read slot
    // is not touched, so callers restore it themselves.
    m_Api.BindFramebuffer(0, draw);
    RenderSurfaceHandle handle = copy;
    DestroyRenderSurface(handle);
}

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int32_t x, int32_t y, int32_t width,
                                          int32_t height)
{
    GLESFramebufferState* state = GetFramebufferState();
    if (color == nullptr || color->backBuffer != 0 || state == nullptr)
        return;
    state->Prepare(*this);
    auto* destination = static_cast<RenderSurfaceGLES*>(color);
    // The source is the first colour target of the applied setup, whatever surface that is; a
    // setup without one makes the grab do nothing.
    auto* source = static_cast<RenderSurfaceGLES*>(state->GetApplied().color[0]);
    const TextureRecordGLES* target = FindTexture(destination->textureID);
    if (source == nullptr || target == nullptr || !IsNamed(target->name) || width <= 0 || height <= 0)
        return;
    // GL refuses a copy larger than the destination level.
    width = std::min(width, target->width);
    height = std::min(height, target->height);
    const GLESTranslationTables& tables = m_Api.GetTables();
    const GraphicsCaps& caps = *m_Api.GetCaps();
    const GLESHandle bound = state->GetAppliedFramebuffer();
    m_Api.BindFramebuffer(1, bound);
    const uint32_t destinationFormat = GetSurfaceGLFormat(destination);
    RenderSurfaceGLES* copy = nullptr;
    if (NeedsResolve(source, destination))
    {
        const uint32_t sourceFormat = GetSurfaceGLFormat(source);
        // A direct resolve always covers the full area from the origin, so it serves only a grab
        // of the entire source. From a 1920x1080 source, 1920x1080 at (0, 0) resolves straight
        // into the destination, while 512x512 at (100, 0) needs a temporary copy. The sizes were
        // clamped above, so a smaller destination takes the copy as well.
        const bool whole = x == 0 && y == 0 && width == source->width && height == source->height;
        if (whole && (sourceFormat == destinationFormat || ChannelsFit(tables, sourceFormat, destinationFormat)))
        {
            ResolveInto(destination, source);
            m_Api.BindFramebuffer(1, bound);
            return;
        }
        copy = CreateResolvedCopy(source, destination);
        if (copy != nullptr)
            source = copy;
    }
    // Worked out again because source may now be the resolved copy; the texture test below also
    // describes the copy then.
    const uint32_t sourceFormat = GetSurfaceGLFormat(source);
    // glCopyTexSubImage2D writes into the texture bound to the active unit, so the destination has
    // to be bound before the paths below.
    BindTextureUnit(target->name, target->dimension, 0, 4);
    const bool sourceTexture = source->textureID != 0 && IsNamed(source->glTexture);
    if (!sourceTexture || tables.IsIntegerFormat(sourceFormat))
    {
        // GL does not blit between integer and non-integer colour buffers, so such a pair cannot
        // use the framebuffer path.
        const bool sameKind = tables.IsIntegerFormat(sourceFormat) == tables.IsIntegerFormat(destinationFormat);
        if (CanCopyDirectly(tables, !IsGLLevelES(m_Level), sourceFormat, destinationFormat))
            m_Api.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        else if (caps.gles.hasFramebufferBlit && sameKind && m_Api.glBlitFramebuffer != nullptr)
        {
            m_Api.BindFramebuffer(0, state->GetColorFramebuffer(destination));
            const bool sRGB = m_SRGBWriteActive && caps.gles.hasSRGBWriteControl;
            if (sRGB)
                m_Api.Disable(kGLESEnableFramebufferSRGB);
            // The source rectangle is given as corners and the destination starts at the origin: x
            // 10, y 20 and 64x32 pixels copy (10, 20)-(74, 52) to (0, 0)-(64, 32).
            m_Api.glBlitFramebuffer(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            if (sRGB)
                m_Api.Enable(kGLESEnableFramebufferSRGB);
            m_Api.BindFramebuffer(0, bound);
        }
        else if (destinationFormat == kRGBA8Record)
        {
            // The last resort goes through memory at four bytes a pixel, so 64x32 takes 8192
            // bytes. Widening before the multiplication keeps large sizes from overflowing 32
            // bits.
            std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
            m_Api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
            m_Api.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            m_Api.UploadTextureLevel(target->name, 2, 0, kRGBA8Record, 0, width, height, 1, pixels.size(), pixels.data());
        }
        else
            ErrorString(Format("Unsupported render texture format :%d", static_cast<int>(destinationFormat)));
    }
    else
    {
        // A texture source is drawn into the destination with the blitter.
        const GLESHandle into = state->GetColorFramebuffer(destination);
        m_Api.BindFramebuffer(0, into);
        m_Api.BindFramebuffer(1, into);
        // Unlike the corners glBlitFramebuffer takes, these are origin and size.
        const int from[4] = {x, y, width, height};
        const int to[4] = {0, 0, width, height};
        GetBlitter().BlitRect(m_Api, source->glTexture, source->width, source->height, from, to);
        ForgetBlitterState();
        m_Api.BindFramebuffer(0, bound);
    }
    // The read slot has to leave the copy before the copy is destroyed; ReleaseResolvedCopy then
    // takes care of the draw slot.
    m_Api.BindFramebuffer(1, bound);
    ReleaseResolvedCopy(copy, bound);
}

// Returns true only when every requested row was written. If a row fails to convert, the result is
// false but the rows before it have already changed the image.
bool GfxDeviceGLES::ReadbackImage(ImageReference& image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX,
                                  int32_t destY)
{
    GLESFramebufferState* state = GetFramebufferState();
    if (state == nullptr)
        return false;
    state->Prepare(*this);
    const int32_t bytes = ReadbackBytesPerPixel(image.format);
    if (image.data == nullptr || bytes == 0 || width <= 0 || height <= 0)
        return false;
    // The rectangle must lie inside the image: nothing is written outside it.
    if (destX < 0 || destY < 0 || width > image.width - destX || height > image.height - destY || image.rowBytes < image.width * bytes)
    {
        // A rectangle 100 wide at destX 200 in an image 256 wide ends here, since only 56 columns
        // remain. Subtracting the offset instead of adding it to the width keeps the comparison
        // free of overflow.
        ErrorString(
            Format("ReadbackImage: %dx%d at (%d, %d) does not fit a %dx%d image", width, height, destX, destY, image.width, image.height));
        return false;
    }
    // A depth-only target has no colour to read.
    auto* source = static_cast<RenderSurfaceGLES*>(state->GetApplied().color[0]);
    if (source == nullptr)
        return false;
    const GLESHandle bound = state->GetAppliedFramebuffer();
    m_Api.BindFramebuffer(1, bound);
    // If a copy is made, it is bound for reading from here on. The source pointer is still used
    // below for the format, which the copy shares.
    RenderSurfaceGLES* copy = CreateResolvedCopy(source, nullptr);
    // ES reads normalized targets as bytes and float targets as floats.
    const bool floatImage = image.format == 6 || image.format == 17 || image.format == 20;
    const bool floatSource = m_Api.GetTables().IsFloatFormat(GetSurfaceGLFormat(source));
    // Both sides must be float for a float read of 16 bytes a pixel. Every other pair that misses
    // the native path reads four bytes a pixel, and BlitImage converts them if the image has
    // another format.
    const bool floats = floatImage && floatSource;
    const GLenum type = floats ? GL_FLOAT : GL_UNSIGNED_BYTE;
    const int32_t readFormat = floats ? 20 : 4;
    const size_t readBytes = floats ? 16 : 4;
    // The default alignment of 4 would pad rows: three RGB565 pixels take 6 bytes but would occupy
    // 8, shifting every row after the first.
    m_Api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    bool converted = true;
    // A direct read writes rows back to back, so the image may have no padding and the rectangle
    // must span its full width. The bounds test above then leaves 0 as the only possible destX,
    // which is why the direct reads add only the row offset.
    const bool wholeRows = image.width == width && image.rowBytes == width * bytes;
    // The implementation's own read pair may be the image's layout (RGB565 targets).
    bool native = false;
    // GL reports the preferred read format for the framebuffer currently bound for reading, so the
    // query must follow the binding and any resolve.
    if (image.format == 7 && wholeRows && m_Api.GetCaps()->gles.hasReadFormatQuery)
        native = m_Api.GetInteger(GL_IMPLEMENTATION_COLOR_READ_FORMAT) == GL_RGB &&
                 m_Api.GetInteger(GL_IMPLEMENTATION_COLOR_READ_TYPE) == GL_UNSIGNED_SHORT_5_6_5;
    if (native)
        m_Api.glReadPixels(left, bottom, width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                           image.data + static_cast<size_t>(destY) * image.rowBytes);
    else if (image.format == readFormat && wholeRows)
        m_Api.glReadPixels(left, bottom, width, height, GL_RGBA, type, image.data + static_cast<size_t>(destY) * image.rowBytes);
    else
    {
        // Pixels are read tightly packed and converted one row at a time, which allows for padding
        // and a column offset in the image. With a byte read 64 pixels wide, row 2 starts at 2 *
        // 64 * 4 = 512.
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * readBytes);
        m_Api.glReadPixels(left, bottom, width, height, GL_RGBA, type, pixels.data());
        TextureFormatServices& formats = GetTextureFormatServices();
        for (int32_t row = 0; row < height && converted; ++row)
        {
            uint8_t* into = image.data + static_cast<size_t>(destY + row) * image.rowBytes + static_cast<size_t>(destX) * bytes;
            converted =
                formats.BlitImage(readFormat, pixels.data() + static_cast<size_t>(row) * width * readBytes, image.format, into, width, 1);
        }
    }
    ReleaseResolvedCopy(copy, bound);
    m_Api.BindFramebuffer(1, bound);
    return converted;
}

// ---- Sparse textures ----

RectInt GfxDeviceGLES::CreateSparseTexture(TextureID texture, int32_t dimension, int32_t width, int32_t height, int32_t format,
                                           int32_t mipCount)
{
    // A 1x1 tile is the answer whenever no sparse texture was made, so callers can tell failure
    // without a separate flag.
    RectInt tile;
    tile.width = 1;
    tile.height = 1;
    // An earlier entry is dropped first. If creation then fails, tile uploads for this texture are
    // ignored and GetSparseLevelCount returns -1.
    m_SparseTextures.erase(texture);
    // Without sparse support GL would refuse the storage flag.
    if (m_Api.GetCaps()->hasSparseTextures == 0 || dimension != 2)
        return tile;
    const uint32_t formatIndex = m_Api.GetTables().GetTextureFormatIndex(format, false);
    TextureRecordGLES& record = GetOrCreateTexture(texture, 2);
    record.dimension = 2;
    record.formatIndex = formatIndex;
    record.internalFormat = m_Api.GetTables().GetFormat(formatIndex).internalFormat;
    record.width = width;
    record.height = height;
    record.depth = 1;
    record.mipCount = mipCount;
    BindTextureUnit(record.name, 2, 0, 4);
    int tileWidth = 1, tileHeight = 1, levels = 0;
    if (!m_Api.CreateSparseTexture(record.name, 2, formatIndex, mipCount, width, height, tileWidth, tileHeight, levels))
        return tile;
    m_SparseTextures[texture] = {tileWidth, tileHeight, levels, formatIndex, format};
    tile.width = tileWidth;
    tile.height = tileHeight;
    return tile;
}

void GfxDeviceGLES::UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mip, const uint8_t* data, size_t size,
                                            int32_t)
{
    auto found = m_SparseTextures.find(texture);
    const TextureRecordGLES* record = FindTexture(texture);
    if (found == m_SparseTextures.end() || record == nullptr || tileX < 0 || tileY < 0 || mip < 0)
        return;
    const SparseTextureRecord& sparse = found->second;
    // Tile indexes become texel offsets within the given mip: with 128x128 tiles, tile (2, 1)
    // starts at x 256, y 128.
    const int32_t x = sparse.tileWidth * tileX;
    const int32_t y = sparse.tileHeight * tileY;
    BindTextureUnit(record->name, 2, 0, 4);
    // Pages must be committed before the upload, because GL drops writes to uncommitted ones. Null
    // data releases the tile's pages instead, and the method ends right after. Levels from
    // sparseLevels upwards are not committed tile by tile and go straight to the upload.
    if (mip < sparse.sparseLevels && m_Api.glTexPageCommitment != nullptr)
        m_Api.glTexPageCommitment(GL_TEXTURE_2D, mip, x, y, 0, sparse.tileWidth, sparse.tileHeight, 1,
                                  data != nullptr ? GL_TRUE : GL_FALSE);
    if (data == nullptr)
        return;
    // GL reads a whole tile of tightly packed rows.
    const size_t needed = GetTextureFormatServices().CalculateImageSize(sparse.tileWidth, sparse.tileHeight, sparse.format);
    // A needed size of zero is treated as an unusable format. Surplus data is accepted, but only
    // the needed bytes are passed on.
    if (needed == 0 || size < needed)
    {
        ErrorString(Format("Texture upload of %d: %u bytes given, %u needed", static_cast<int>(texture), static_cast<unsigned>(size),
                           static_cast<unsigned>(needed)));
        return;
    }
    m_Api.UploadTextureSubRect(record->name, 2, sparse.formatIndex, mip, x, y, 0, sparse.tileWidth, sparse.tileHeight, 1, needed, data);
}

// Returns -1 for a texture that has no sparse entry, which differs from 0, a sparse texture
// without individually committed levels.
int32_t GfxDeviceGLES::GetSparseLevelCount(TextureID texture) const
{
    auto found = m_SparseTextures.find(texture);
    return found != m_SparseTextures.end() ? found->second.sparseLevels : -1;
}

// ---- Depth resolves, mips, native textures and copies ----

GLESHandle GLESFramebufferState::GetDepthFramebuffer(RenderSurfaceBase* depth)
{
    GLESFramebufferKey key;
    key.depth = depth;
    return GetFramebuffer(key);
}

void GLESFramebufferState::ReapplyViewport()
{
    // While a setup still waits to be applied, the stored rectangles are not sent to GL.
    if (m_NeedsApply)
        return;
    m_Api.glViewport(m_Viewport.x, m_Viewport.y, m_Viewport.width, m_Viewport.height);
    if (m_ScissorSet)
        m_Api.glScissor(m_Scissor.x, m_Scissor.y, m_Scissor.width, m_Scissor.height);
}

void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    GLESFramebufferState* state = GetFramebufferState();
    auto* depth = static_cast<RenderSurfaceGLES*>(destination);
    if (state == nullptr || depth == nullptr || !m_Api.GetCaps()->gles.hasFramebufferBlit || m_Api.glBlitFramebuffer == nullptr)
        return;
    // The source serves only for this barrier and may be null; the blit below reads the applied
    // framebuffer, not this surface.
    if (const TextureRecordGLES* written = source != nullptr ? FindTexture(source->textureID) : nullptr; written != nullptr)
        IssueBarrierIfNeeded(kBarrierFramebuffer, written->writeTime);
    state->Prepare(*this);
    // Depth and stencil of the bound target into a depth-only framebuffer of the surface.
    const GLESHandle bound = state->GetAppliedFramebuffer();
    const GLESHandle into = state->GetDepthFramebuffer(depth);
    m_Api.BindFramebuffer(1, bound);
    m_Api.BindFramebuffer(0, into);
    // GL accepts only GL_NEAREST when depth or stencil is part of a blit. The destination's size
    // sets both rectangles, so nothing is scaled.
    m_Api.glBlitFramebuffer(0, 0, depth->width, depth->height, 0, 0, depth->width, depth->height,
                            GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
    m_Api.BindFramebuffer(0, bound);
    m_Api.BindFramebuffer(1, bound);
    state->ReapplyViewport();
}

void GfxDeviceGLES::QueueMipGeneration(RenderSurfaceBase* surface)
{
    // Queuing a surface twice still generates its mips once.
    if (std::find(m_PendingMips.begin(), m_PendingMips.end(), surface) == m_PendingMips.end())
        m_PendingMips.push_back(surface);
}

void GfxDeviceGLES::GeneratePendingMips(const RenderTargetSetup* keep)
{
    for (auto it = m_PendingMips.begin(); it != m_PendingMips.end();)
    {
        bool rendering = false;
        // Surfaces that are colour targets of the setup to keep stay queued for a later call, as
        // their contents may still change. A null setup empties the whole queue.
        for (int32_t i = 0; keep != nullptr && i < keep->colorCount && i < kMaxSupportedRenderTargets; ++i)
            rendering |= keep->color[i] == *it;
        if (rendering)
        {
            ++it;
            continue;
        }
        GenerateMips(*it);
        // erase returns the element that follows, so the loop must not advance as well or it would
        // skip one surface.
        it = m_PendingMips.erase(it);
    }
}

void GfxDeviceGLES::GenerateMips(RenderSurfaceHandle surface)
{
    const TextureRecordGLES* record = surface != nullptr ? FindTexture(surface->textureID) : nullptr;
    if (record == nullptr || !IsNamed(record->name))
        return;
    // glGenerateMipmap acts on the bound texture, so this bind has to come first.
    BindTextureUnit(record->name, record->dimension, 0, 4);
    m_Api.glGenerateMipmap(m_Api.GetTables().GetTextureTarget(record->dimension));
}

void GfxDeviceGLES::RebindRenderSurfaceTexture(RenderSurfaceBase* surface, TextureID previous)
{
    if (surface == nullptr || surface->textureID == previous || surface->textureID == 0)
        return;
    auto found = m_Textures.find(previous);
    if (found == m_Textures.end())
        return;
    // The new id names the same GL objects. An alias's source keeps the
    // previous id; a surface of its own moves to the new one.
    const TextureRecordGLES record = found->second;
    const bool aliased =
        static_cast<RenderSurfaceGLES*>(surface)->sharedCount != nullptr && *static_cast<RenderSurfaceGLES*>(surface)->sharedCount > 1;
    // The record was copied above because this erase destroys the original, and its contents are
    // stored again under the new id.
    if (!aliased)
        m_Textures.erase(found);
    else
        found->second.params = GLESTextureParams();
    m_Textures[surface->textureID] = record;
    // Two ids now name one GL texture, and either may change its parameters. Both records
    // therefore start again with default ones instead of relying on what the other may have
    // altered.
    if (aliased)
        m_Textures[surface->textureID].params = GLESTextureParams();
}

void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int32_t dimension)
{
    GfxThreadableDevice::RegisterNativeTexture(texture, nativeTexture, dimension);
    TextureRecordGLES& record = m_Textures[texture];
    record.name = static_cast<uint32_t>(nativeTexture);
    // Dimensions outside 2 to 6 are treated as 2, so 0 becomes 2 while 5 stays 5.
    record.dimension = dimension >= 2 && dimension <= 6 ? dimension : 2;
    record.params = GLESTextureParams();
    record.native = true;
}

void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
    GfxThreadableDevice::UnregisterNativeTexture(texture);
    auto found = m_Textures.find(texture);
    if (found == m_Textures.end())
        return;
    // GL may hand the same name out again once its owner deletes the texture. A unit still listing
    // the old name would then seem to hold the new texture, so these entries are cleared. The GL
    // texture itself is not deleted here.
    for (TextureUnitRecord& unit : m_Units)
    {
        if (unit.name == found->second.name)
            unit.name = kGLESInvalidName;
    }
    m_Textures.erase(found);
}

void* GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    const TextureRecordGLES* record = FindTexture(texture);
    // The pointer is the GL name widened to pointer size, not an address, and must not be
    // dereferenced. Null stands for an unknown texture as well as for name 0.
    return record != nullptr ? reinterpret_cast<void*>(static_cast<uintptr_t>(record->name)) : nullptr;
}

void GfxDeviceGLES::CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t, TextureID destination,
                                       int32_t destinationElement, int32_t destinationMip, int32_t)
{
    const TextureRecordGLES* from = nullptr;
    const TextureRecordGLES* to = nullptr;
    if (!FindCopyTextures(source, destination, from, to) || m_Api.glCopyImageSubData == nullptr)
        return;
    // Takes the size of the whole source level, never below 1: 256x64 at mip 7 gives 2x1. Clamping
    // a negative mip keeps the shift defined, and CopyTextureRegion then rejects that mip.
    const int32_t width = std::max(from->width >> std::max(sourceMip, 0), 1);
    const int32_t height = std::max(from->height >> std::max(sourceMip, 0), 1);
    CopyTextureRegion(source, sourceElement, sourceMip, 0, 0, 0, width, height, destination, destinationElement, destinationMip, 0, 0, 0);
}

void GfxDeviceGLES::CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t, int32_t sourceX, int32_t sourceY,
                                      int32_t width, int32_t height, TextureID destination, int32_t destinationElement,
                                      int32_t destinationMip, int32_t, int32_t destinationX, int32_t destinationY)
{
    const TextureRecordGLES* from = nullptr;
    const TextureRecordGLES* to = nullptr;
    if (!FindCopyTextures(source, destination, from, to) || m_Api.glCopyImageSubData == nullptr)
        return;
    // The region must lie inside both levels and elements.
    auto fits = [](const TextureRecordGLES& record, int32_t element, int32_t mip, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        if (mip < 0 || mip >= record.mipCount || element < 0 || x < 0 || y < 0 || w <= 0 || h <= 0)
            return false;
        // Slices of dimension 3 shrink with the mip, while layers and cube faces do not: a depth
        // of 16 leaves 4 elements at mip 2 for dimension 3 and 16 otherwise.
        const int32_t elements = record.dimension == 3 ? std::max(record.depth >> mip, 1) : record.depth;
        return element < elements && w <= std::max(record.width >> mip, 1) - x && h <= std::max(record.height >> mip, 1) - y;
    };
    if (!fits(*from, sourceElement, sourceMip, sourceX, sourceY, width, height) ||
        !fits(*to, destinationElement, destinationMip, destinationX, destinationY, width, height))
    {
        ErrorString(Format("Graphics.CopyTexture region %dx%d does not fit the source or destination texture", width, height));
        return;
    }
    const GLESTranslationTables& tables = m_Api.GetTables();
    // The element goes in as the z offset with a depth of 1, so a layer, cube face or slice is
    // copied one at a time. The call copies raw texels without conversion and leaves the
    // framebuffer bindings alone.
    m_Api.glCopyImageSubData(from->name, tables.GetTextureTarget(from->dimension), sourceMip, sourceX, sourceY, sourceElement, to->name,
                             tables.GetTextureTarget(to->dimension), destinationMip, destinationX, destinationY, destinationElement, width,
                             height, 1);
}
