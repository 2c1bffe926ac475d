/*
 * Runs the Metal device's frames, render passes and target switches, and creates the device.
 * BeginFrame raises the frame number, makes sure there is a command buffer and fetches the display
 * surfaces; PresentFrame closes the pass and hands the work over. Passes open lazily: a target
 * switch only records the setup in m_ActiveTargets, and a clear or EnsureRenderEncoder later turns
 * it into a Metal encoder. A pending clear waits in members until a pass opens. Free functions
 * without a device argument reach the device through one static pointer.
 */
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <cstring>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalStates.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/metal/ConstantBufferRing.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalCaps.h"
#include "Runtime/GfxDevice/metal/MetalPluginInterface.h"
#include "Runtime/GfxDevice/metal/MetalSamplers.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/GfxDevice/metal/MetalBufferStorage.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
// The plug-in table is there from start-up, whatever the graphics API.
void RegisterMetalPluginInterfaceAtStartup(void*)
{
    RegisterMetalPluginInterface();
}
const InitCleanupRegistration s_MetalPluginInterfaceRegistration(&RegisterMetalPluginInterfaceAtStartup, nullptr, 0);
constexpr uint32_t kClearColor = 1;
constexpr uint32_t kClearDepth = 2;
constexpr uint32_t kClearStencil = 4;

// Set at the end of a successful Init and reset by the destructor. The program maker and
// GetCurrentCommandBufferMetal give null while it is null.
GfxDeviceMetal* s_CurrentMetalDevice = nullptr;

MTLTexture* SurfaceTexture(RenderSurfaceBase* surface)
{
    // A surface whose creation failed counts as no surface, so callers need just one null test to
    // skip an attachment.
    if (surface == nullptr || (surface->flags & kSurfaceCreateFailed) != 0)
        return nullptr;
    return static_cast<RenderSurfaceMetal*>(surface)->texture;
}

} // namespace

GfxDeviceMetal::GfxDeviceMetal()
{
    m_Renderer = kGfxRendererMetal;
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    // Metal does not accept a commit while an encoder is open, so the pass ends first. The work is
    // committed before the objects it uses are released.
    EndRenderPass();
    m_Commands.Commit(true);
    ReleaseComputeObjectsMetal();
    ReleaseClearShadersMetal(m_ClearShaders);
    ReleaseDynamicVBO();
    m_VertexDeclarations.reset();
    m_Ring.reset();
    // Also runs after a failed Init, when the caches, the ring and the samplers were never made.
    if (m_Samplers != nullptr)
        m_Samplers->Clear();
    MTLRelease(m_DefaultAttributeBuffer);
    m_Samplers.reset();
    m_Textures.reset();
    m_Caches.reset();
    // A device created later may have taken the pointer over; that one must stay current.
    if (s_CurrentMetalDevice == this)
        s_CurrentMetalDevice = nullptr;
    if (m_Device != nullptr)
        m_Device->WaitUntilIdle();
}

bool GfxDeviceMetal::Init(int32_t)
{
    MetalShellServices& shell = GetMetalShellServices();
    LookUpMetalClasses(shell.KorvaGetMetalBundle(), m_Classes);
    // Comes before the shell is asked for the device, the queue and the display surfaces.
    shell.KorvaInitMainDisplayRendering();
    uint32_t width = 0, height = 0;
    shell.GetScreenSize(width, height);
    PrintConsole("Init: screen size %ux%u\n", width, height);
    m_Device = shell.KorvaGetMetalDevice();
    m_Queue = shell.KorvaGetMainDisplayMetalObject();
    // Returning here leaves the static pointer alone, so a device that failed to start never
    // becomes current.
    if (m_Device == nullptr || m_Queue == nullptr)
        return false;
    if (GraphicsCaps* caps = GetGraphicsCaps())
        InitializeMetalCaps(*caps, *m_Device, shell.GetGraphicsMemoryMB());
    // The ring keeps pointers to both counters in m_Frames, so the destructor drops the ring while
    // m_Frames still exists.
    m_Ring = std::make_unique<ConstantBufferRing>(m_Device, &m_Frames.frameNumber, &m_Frames.completedFrame);
    m_Caches = std::make_unique<MetalStateCaches>(m_Device, m_Classes);
    m_Textures = std::make_unique<MetalTextureTable>();
    m_Samplers = std::make_unique<MetalSamplerCache>(m_Device, m_Classes);
    m_BoundTextures = std::make_unique<MetalBoundTextures>();
    m_VertexDeclarations = std::make_unique<VertexDeclarationCacheMetal>();
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_DefaultAttributeBuffer = NewMetalBuffer(*m_Device, ones, sizeof(ones));
    SetDisplayBackBufferMetal(shell.KorvaGetMainDisplayColorSurface(), shell.KorvaGetMainDisplayDepthSurface());
    s_CurrentMetalDevice = this;
    return true;
}

void GfxDeviceMetal::SetDisplayBackBufferMetal(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Must run before the targets change: it still needs the old ones for their mipmaps and writes
    // to m_ActiveTargets itself.
    EndRenderPass();
    m_DisplayColor = color;
    m_DisplayDepth = depth;
    // The display's records are the device's back buffer.
    m_BackBufferColor = color;
    m_BackBufferDepth = depth;
    m_ActiveTargets = {};
    m_ActiveTargets.color[0] = color;
    m_ActiveTargets.depth = depth;
    m_ActiveTargets.colorCount = color != nullptr ? 1 : 0;
    m_ActiveTargets.cubemapFace = -1;
    ResetViewportAndScissor();
    // The display's first pass clears even when nobody asked, with the
    // colour of a pass opened without a clear.
    if (!m_PendingClear)
    {
        m_PendingClear = true;
        m_PendingClearFlags = kClearColor | kClearDepth | kClearStencil;
        m_PendingColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
        // Kept in the engine's direction and flipped when the pass opens, so 1 here reaches Metal
        // as 0.
        m_PendingDepth = 1.0f;
        m_PendingStencil = 0;
    }
}

// Frames.

bool GfxDeviceMetal::IsReadyToBeginFrame()
{
    return m_Device != nullptr;
}

void GfxDeviceMetal::BeginFrame()
{
    // A second BeginFrame in one frame is the same frame.
    if (m_InsideFrame)
        return;
    m_InsideFrame = true;
    // What the frame's start autoreleases goes with it, also on a direct
    // device whose caller has no pool.
    const AutoreleasePool pool;
    // Raised before the ring moves on, because the ring stamps its new slot with this number and
    // later compares it with the completed frame.
    m_Frames.frameNumber.fetch_add(1, std::memory_order_acq_rel);
    MetalShellServices& shell = GetMetalShellServices();
    shell.KorvaStartFrameRendering();
    // A command buffer left over from work before the frame is used further instead of being
    // replaced.
    if (m_Commands.commandBuffer == nullptr)
        m_Commands.NewCommandBuffer(m_Queue);
    m_Ring->BeginFrame();
    // The surfaces are fetched anew each frame, after KorvaStartFrameRendering, and get a pending
    // clear unless one is already waiting.
    SetDisplayBackBufferMetal(shell.KorvaGetMainDisplayColorSurface(), shell.KorvaGetMainDisplayDepthSurface());
}

// Does nothing; PresentFrame closes the frame.
void GfxDeviceMetal::EndFrame()
{
}

void GfxDeviceMetal::PresentFrame()
{
    const AutoreleasePool pool;
    // A frame with only a clear still stores it.
    if (m_PendingClear && m_Commands.commandBuffer != nullptr)
        EnsureRenderEncoder();
    // The encoder must be closed before the shell's end-of-frame work and the present, which need
    // the command buffer without an open pass.
    EndRenderPass();
    MetalShellServices& shell = GetMetalShellServices();
    shell.KorvaEndFrameRendering();
    PresentMetalFrame(m_Commands, *m_Ring, m_Frames);
    shell.KorvaNotifyPresent();
    // Until this is cleared, a further BeginFrame returns at once.
    m_InsideFrame = false;
}

void GfxDeviceMetal::Finish()
{
    const AutoreleasePool pool;
    EndRenderPass();
    m_Commands.Commit(true);
    // The committed command buffer takes no more work, and BeginRenderPassMetal opens nothing
    // without one. Outside a frame BeginFrame makes the next one.
    if (m_InsideFrame)
        m_Commands.NewCommandBuffer(m_Queue);
}

bool GfxDeviceMetal::IsValidState()
{
    return m_Device != nullptr;
}

void GfxDeviceMetal::InvalidateState()
{
    GfxThreadableDevice::InvalidateState();
    // A new Metal encoder starts with default state, so whatever was set on the last one has to be
    // sent again. The dirty flags and the cleared pipeline make the cached values count as unset.
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
    if (m_BoundTextures != nullptr)
        m_BoundTextures->dirty = true;
    m_CurrentPipeline = nullptr;
    // No stencil reference from 0 to 255 equals -1, so the next comparison finds a difference.
    m_CurrentStencilRef = -1;
}

void GfxDeviceMetal::ReleaseContextObjects()
{
}

// Passes and clears.

namespace
{
// Level, slice and 3D depth plane of an attachment from the active setup.
void SetAttachmentLevelAndSlice(MTLRenderPassAttachmentDescriptor& attachment, const RenderTargetSetup& setup)
{
    const MTLTexture* texture = attachment.texture;
    const int32_t last = texture != nullptr ? static_cast<int32_t>(texture->mipmapLevelCount()) - 1 : 0;
    // Clamped to the levels the texture has: with 5 levels, a request for level 9 gives 4. Without
    // a texture it is 0.
    attachment.level = static_cast<uint64_t>(std::clamp(setup.mipLevel, 0, std::max(last, 0)));
    attachment.slice = 0;
    attachment.depthPlane = 0;
    if (texture == nullptr)
        return;
    // Metal addresses a 3D texture's layer by depth plane but an array layer or cube face by
    // slice, so the type decides which field is set. Other types keep 0 for both.
    switch (texture->textureType())
    {
    case MTLTextureType3D:
        attachment.depthPlane = static_cast<uint64_t>(std::max(setup.depthSlice, 0));
        break;
    case MTLTextureType2DArray:
        attachment.slice = static_cast<uint64_t>(std::max(setup.depthSlice, 0));
        break;
    case MTLTextureTypeCube:
        // The back buffer's setup carries face -1, and the clamp turns such a value into face 0.
        attachment.slice = static_cast<uint64_t>(std::clamp(setup.cubemapFace, 0, 5));
        break;
    default:
        break;
    }
}

uint32_t LoadActionOf(bool clear, uint8_t setupAction)
{
    // An explicit clear wins over the setup. Otherwise 1 clears, 2 leaves the contents undefined
    // and other values load them, so a setup of zeros keeps the old picture.
    if (clear || setupAction == 1)
        return MTLLoadActionClear;
    return setupAction == 2 ? MTLLoadActionDontCare : MTLLoadActionLoad;
}
} // namespace

void GfxDeviceMetal::EnsureRenderEncoder()
{
    // Returning early matters for the pending clear too: it can only become a load action while no
    // pass is open.
    if (m_Commands.renderEncoder != nullptr)
        return;
    // The display's first pass clears even when nobody asked.
    if (m_PendingClear)
        BeginRenderPassMetal(m_PendingClearFlags, m_PendingColor, 1.0f - m_PendingDepth, m_PendingStencil);
    else
        BeginRenderPassMetal(0, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
}

// Turns m_ActiveTargets into a pass descriptor and opens the encoder with it. The clear depth is
// used as given, so Clear and the pending clear flip it before they call. An attachment is cleared
// when its flag is set or when the setup's own load action asks for it.
void GfxDeviceMetal::BeginRenderPassMetal(uint32_t clearFlags, const ColorRGBAf& color, float clearDepth, int32_t clearStencil)
{
    // Without a command buffer nothing opens and a pending clear stays pending. With a pass
    // already open the arguments are ignored.
    if (m_Commands.renderEncoder != nullptr || m_Commands.commandBuffer == nullptr || m_Classes.renderPassDescriptor == nullptr)
        return;
    const GraphicsCaps* caps = GetGraphicsCaps();
    const bool storeAndResolve = caps != nullptr && caps->hasStoreAndResolve;
    {
        // The encoder is autoreleased; the pool keeps it to this pass's setup.
        const AutoreleasePool pool;
        auto* pass = static_cast<MTLRenderPassDescriptor*>(m_Classes.renderPassDescriptor->New());
        for (int32_t i = 0; i < m_ActiveTargets.colorCount && i < MTLRenderPassDescriptor::kMaxColorAttachments; ++i)
        {
            auto* surface = static_cast<RenderSurfaceMetal*>(m_ActiveTargets.color[i]);
            MTLTexture* texture = SurfaceTexture(surface);
            if (texture == nullptr)
                continue;
            MTLRenderPassColorAttachmentDescriptor* attachment = pass->colorAttachments[i];
            MTLTexture* resolve = surface->samples >= 2 ? surface->resolveTexture : nullptr;
            // With the resolve flag the pass draws straight into the resolve texture, so no
            // resolve follows. Without it the multisampled texture is drawn to and resolved at the
            // end of the pass.
            if (resolve != nullptr && (surface->metalFlags & kSurfaceResolveFlag) != 0)
            {
                texture = resolve;
                resolve = nullptr;
            }
            attachment->setTexture(texture);
            SetAttachmentLevelAndSlice(*attachment, m_ActiveTargets);
            attachment->clearRed = color.r;
            attachment->clearGreen = color.g;
            attachment->clearBlue = color.b;
            attachment->clearAlpha = color.a;
            attachment->loadAction = LoadActionOf((clearFlags & kClearColor) != 0, m_ActiveTargets.colorLoadAction[i]);
            if (resolve != nullptr)
            {
                // This action writes the resolve texture and does not keep the samples, and the
                // setup's store action is not looked at.
                attachment->storeAction = MTLStoreActionMultisampleResolve;
                attachment->setResolveTexture(resolve);
            }
            else
                attachment->storeAction = m_ActiveTargets.colorStoreAction[i] == 1 ? MTLStoreActionDontCare : MTLStoreActionStore;
        }
        auto* depthSurface = static_cast<RenderSurfaceMetal*>(m_ActiveTargets.depth);
        if (SurfaceTexture(depthSurface) != nullptr)
        {
            const bool resolveFlag = (depthSurface->metalFlags & kSurfaceResolveFlag) != 0;
            if (depthSurface->samples > 1)
            {
                // Made at first need and then kept with the surface; a depth format of 0 falls
                // back to 2.
                if (resolveFlag && depthSurface->singleSampleDepth == nullptr)
                    CreateSingleSampleDepthMetal(depthSurface, depthSurface->depthFormat != 0 ? depthSurface->depthFormat : 2);
                // The multisampled depth is never kept.
                m_ActiveTargets.depthStoreAction = 1;
            }
            // Read after the multisample branch, which may just have changed the store action in
            // m_ActiveTargets. Depth and stencil share both values.
            const uint8_t load = m_ActiveTargets.depthLoadAction;
            const uint32_t store = m_ActiveTargets.depthStoreAction == 1 ? MTLStoreActionDontCare : MTLStoreActionStore;
            MTLRenderPassDepthAttachmentDescriptor* depth = pass->depthAttachment;
            depth->setTexture(resolveFlag ? depthSurface->singleSampleDepth : depthSurface->texture);
            SetAttachmentLevelAndSlice(*depth, m_ActiveTargets);
            depth->clearDepth = clearDepth;
            depth->loadAction = LoadActionOf((clearFlags & kClearDepth) != 0, load);
            depth->storeAction = store;
            // Replaces the plain store action when the single-sample copy exists and the caps
            // allow storing and resolving.
            if (depthSurface->singleSampleDepth != nullptr && !resolveFlag && storeAndResolve)
            {
                depth->storeAction = MTLStoreActionMultisampleResolve;
                depth->setResolveTexture(depthSurface->singleSampleDepth);
            }
            if (depthSurface->stencilTexture != nullptr)
            {
                MTLRenderPassStencilAttachmentDescriptor* stencil = pass->stencilAttachment;
                stencil->setTexture(resolveFlag ? depthSurface->singleSampleStencil : depthSurface->stencilTexture);
                SetAttachmentLevelAndSlice(*stencil, m_ActiveTargets);
                stencil->clearStencil = static_cast<uint32_t>(clearStencil);
                stencil->loadAction = LoadActionOf((clearFlags & kClearStencil) != 0, load);
                stencil->storeAction = store;
                if (depthSurface->singleSampleStencil != nullptr && resolveFlag && storeAndResolve)
                    stencil->loadAction = MTLLoadActionClear;
            }
        }
        m_Commands.BeginRenderEncoder(pass);
        // New gave us a reference of our own, which the autorelease pool does not drop. The
        // encoder has been made by now, so the descriptor can go.
        pass->release();
    }
    // The clear went into the load actions or was overridden by this pass, so it must not run
    // again in the next one.
    m_PendingClear = false;
    // Has to follow the new encoder, which knows nothing of the earlier state, and come before the
    // viewport is set on it.
    InvalidateState();
    ApplyViewportMetal();
    m_Commands.renderEncoder->setScissorRect(static_cast<uint64_t>(m_EncoderScissor.x), static_cast<uint64_t>(m_EncoderScissor.y),
                                             static_cast<uint64_t>(m_EncoderScissor.width), static_cast<uint64_t>(m_EncoderScissor.height));
}

// Without an open pass it returns and leaves the targets as they are, so callers need not check
// first. Otherwise the order matters: the encoder ends, mipmaps are made for the targets just
// drawn, and only then do the display surfaces take their place.
void GfxDeviceMetal::EndRenderPass()
{
    if (m_Commands.renderEncoder == nullptr)
        return;
    m_Commands.EndRenderEncoder();
    // Render textures that asked for mipmaps get them after their pass.
    for (int32_t i = 0; i < m_ActiveTargets.colorCount && i < kMaxSupportedRenderTargets; ++i)
    {
        RenderSurfaceBase* surface = m_ActiveTargets.color[i];
        MTLTexture* texture = SurfaceTexture(surface);
        // Both bits are needed: flags of 130 (2 + 128) get mipmaps, 2 or 128 alone do not.
        if (texture == nullptr || (surface->flags & 2u) == 0 || (surface->flags & 128u) == 0)
            continue;
        const AutoreleasePool pool;
        // A blit encoder can open only because the render encoder has ended, and it has to end
        // before the next pass starts.
        MTLBlitCommandEncoder* blit = m_Commands.commandBuffer->blitCommandEncoder();
        blit->generateMipmapsForTexture(texture);
        blit->endEncoding();
    }
    // Until the next switch the back buffer is the target.
    m_ActiveTargets.color[0] = m_DisplayColor;
    m_ActiveTargets.depth = m_DisplayDepth;
    m_ActiveTargets.mipLevel = 0;
    ResetViewportAndScissor();
}

void GfxDeviceMetal::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil)
{
    // Load actions take effect only when a pass starts, so this cheap path is closed once an
    // encoder is open.
    if (m_Commands.renderEncoder == nullptr)
    {
        // The pass opens with the clear as its load actions; Metal's depth
        // runs the other way.
        BeginRenderPassMetal(clearFlags, color, 1.0f - depth, stencil);
        return;
    }
    // Inside an open pass a quad clears.
    if (!PrepareClearShadersMetal(m_ClearShaders, *this) || m_ClearShaders.fragmentProgram == nullptr)
    {
        PrintConsole("Metal: the clear program did not compile; clear skipped\n");
        return;
    }
    ClearWithShaderMetal(m_ClearShaders, *this, clearFlags, color);
}

void GfxDeviceMetal::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    // The same targets: the request's load and store actions are not applied.
    if (std::memcmp(setup.color, m_ActiveTargets.color, sizeof(setup.color)) == 0 && setup.depth == m_ActiveTargets.depth &&
        setup.colorCount == m_ActiveTargets.colorCount && setup.mipLevel == m_ActiveTargets.mipLevel &&
        setup.cubemapFace == m_ActiveTargets.cubemapFace && setup.depthSlice == m_ActiveTargets.depthSlice)
        return;
    ++m_Stats.renderTargetSwitches;
    InvalidateState();
    // Ends the pass on the old targets before the setup is copied. The other way round, mipmaps
    // would be made for the wrong textures and the new setup would be overwritten with the display
    // surfaces.
    EndRenderPass();
    m_ActiveTargets = setup;
    // A clear still waiting belonged to the old targets and must not hit the new ones.
    m_PendingClear = false;
    ResetViewportAndScissor();
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderColorSurface(int32_t index)
{
    // Bounded by the array and not by the active count; an index outside it gives null.
    return index >= 0 && index < kMaxSupportedRenderTargets ? m_ActiveTargets.color[index] : nullptr;
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderDepthSurface()
{
    return m_ActiveTargets.depth;
}

int32_t GfxDeviceMetal::GetActiveRenderTargetCount()
{
    return m_ActiveTargets.colorCount;
}

// Factory.

// The device's own MSL texts (the final blit, the clear quad) compiled as C++
// (korva_add_msl_sources), so that the stand-in GPU runs them.
void KorvaRegisterMsl_gfxdevice_metal();

GfxDevice* CreateGfxDeviceMetal(int32_t deviceType)
{
    if (deviceType != kGfxRendererMetal)
        return nullptr;
    // Comes before Init, so the sources are registered by the time the device first compiles one.
    KorvaRegisterMsl_gfxdevice_metal();
    auto* device = KORVA_NEW(GfxDeviceMetal, MemLabel::GfxDevice);
    // A device that fails to start is deleted here, and the caller sees just null.
    if (!device->Init(4))
    {
        KORVA_DELETE(device, MemLabel::GfxDevice);
        return nullptr;
    }
    return device;
}

void RegisterGfxDeviceMetal()
{
    // Reads the current table, sets one entry and writes it back, so the makers of other back ends
    // stay in place.
    GpuProgramMakers makers = GetGpuProgramMakers();
    makers.metal = &MakeGpuProgramMetal;
    SetGpuProgramMakers(makers);
}

GpuProgram* MakeGpuProgramMetal(int32_t programType, const char* source, size_t size, GpuProgramCreationOutput&)
{
    // A program needs a started Metal device, so the result is null before Init succeeds and after
    // the device is destroyed.
    if (s_CurrentMetalDevice == nullptr || s_CurrentMetalDevice->GetMetalDevice() == nullptr)
        return nullptr;
    return CreateGpuProgramMetal(*s_CurrentMetalDevice->GetMetalDevice(), s_CurrentMetalDevice->GetMetalClasses(), programType,
                                 reinterpret_cast<const uint8_t*>(source), source != nullptr ? size : 0);
}

MTLCommandBuffer* GetCurrentCommandBufferMetal()
{
    // Null without a device, and also while the device has no command buffer, so callers must
    // check.
    return s_CurrentMetalDevice != nullptr ? s_CurrentMetalDevice->GetCurrentCommandBuffer() : nullptr;
}

// Surfaces.

DynamicVBO* GfxDeviceMetal::CreateDynamicVBO()
{
    return KORVA_NEW(GenericDynamicVBO, MemLabel::GfxDevice, *this, 2, 1024 * 1024, 64 * 1024);
}
