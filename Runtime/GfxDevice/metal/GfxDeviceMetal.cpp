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
#include "Runtime/GfxDevice/metal/MetalSamplers.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/GfxDevice/metal/MetalBufferStorage.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
constexpr uint32_t kLoadActionDontCare = 0;
constexpr uint32_t kLoadActionLoad = 1;
constexpr uint32_t kLoadActionClear = 2;
constexpr uint32_t kStoreActionStore = 1;
constexpr uint32_t kClearColor = 1;
constexpr uint32_t kClearDepth = 2;
constexpr uint32_t kClearStencil = 4;

GfxDeviceMetal* s_CurrentMetalDevice = nullptr;

MTLTexture* SurfaceTexture(RenderSurfaceBase* surface)
{
    if (surface == nullptr || (surface->flags & kSurfaceCreateFailed) != 0)
        return nullptr;
    return static_cast<RenderSurfaceMetal*>(surface)->texture;
}

void ForgetSurfaceTextures(RenderSurfaceMetal& surface)
{
    surface.texture = nullptr;
    surface.resolveTexture = nullptr;
    surface.stencilTexture = nullptr;
}

// A surface's load action (its first use) as a Metal load action.
uint32_t LoadActionOf(const RenderSurfaceBase* surface)
{
    switch (surface->loadAction)
    {
    case 0:
        return kLoadActionLoad;
    case 2:
        return kLoadActionClear;
    default:
        return kLoadActionDontCare;
    }
}
} // namespace

GfxDeviceMetal::GfxDeviceMetal()
{
    m_Renderer = kGfxRendererMetal;
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    EndRenderPass();
    m_Commands.Commit(true);
    ReleaseDynamicVBO();
    m_VertexDeclarations.reset();
    m_Ring.reset();
    if (m_Samplers != nullptr)
        m_Samplers->Clear();
    MTLRelease(m_DefaultAttributeBuffer);
    m_Samplers.reset();
    m_Textures.reset();
    m_Caches.reset();
    if (s_CurrentMetalDevice == this)
        s_CurrentMetalDevice = nullptr;
    if (m_Device != nullptr)
        m_Device->WaitUntilIdle();
}

bool GfxDeviceMetal::Init(int32_t)
{
    MetalShellServices& shell = GetMetalShellServices();
    m_Device = shell.KorvaGetMetalDevice();
    m_Queue = shell.KorvaGetMainDisplayMetalObject();
    if (m_Device == nullptr || m_Queue == nullptr)
        return false;
    LookUpMetalClasses(shell.KorvaGetMetalBundle(), m_Classes);
    if (GraphicsCaps* caps = GetGraphicsCaps())
        InitializeMetalCaps(*caps, *m_Device, shell.GetGraphicsMemoryMB());
    m_Ring = std::make_unique<ConstantBufferRing>(m_Device, &m_Frames.frameNumber, &m_Frames.completedFrame);
    m_Caches = std::make_unique<MetalStateCaches>(m_Device, m_Classes);
    m_Textures = std::make_unique<MetalTextureTable>();
    m_Samplers = std::make_unique<MetalSamplerCache>(m_Device, m_Classes);
    m_BoundTextures = std::make_unique<MetalBoundTextures>();
    m_VertexDeclarations = std::make_unique<VertexDeclarationCacheMetal>();
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_DefaultAttributeBuffer = NewMetalBuffer(*m_Device, ones, sizeof(ones));
    shell.KorvaInitMainDisplayRendering();
    SetDisplayBackBufferMetal(shell.KorvaGetMainDisplayColorSurface(), shell.KorvaGetMainDisplayDepthSurface());
    s_CurrentMetalDevice = this;
    return true;
}

void GfxDeviceMetal::SetDisplayBackBufferMetal(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    EndRenderPass();
    m_ActiveTargets = {};
    m_ActiveTargets.color[0] = color;
    m_ActiveTargets.depth = depth;
    m_ActiveTargets.colorCount = color != nullptr ? 1 : 0;
    ResetViewportAndScissor();
    // The display's first pass clears even when nobody asked.
    if (!m_PendingClear)
    {
        m_PendingClear = true;
        m_PendingClearFlags = kClearColor | kClearDepth | kClearStencil;
        m_PendingColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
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
    m_Frames.frameNumber.fetch_add(1, std::memory_order_acq_rel);
    MetalShellServices& shell = GetMetalShellServices();
    shell.KorvaStartFrameRendering();
    if (m_Commands.commandBuffer == nullptr)
        m_Commands.NewCommandBuffer(m_Queue);
    m_Ring->BeginFrame();
    SetDisplayBackBufferMetal(shell.KorvaGetMainDisplayColorSurface(), shell.KorvaGetMainDisplayDepthSurface());
}

void GfxDeviceMetal::EndFrame()
{
}

void GfxDeviceMetal::PresentFrame()
{
    const AutoreleasePool pool;
    // A frame with only a clear still stores it.
    if (m_PendingClear && m_Commands.commandBuffer != nullptr)
        EnsureRenderEncoder();
    EndRenderPass();
    MetalShellServices& shell = GetMetalShellServices();
    shell.KorvaEndFrameRendering();
    PresentMetalFrame(m_Commands, *m_Ring, m_Frames);
    shell.KorvaNotifyPresent();
    m_InsideFrame = false;
}

void GfxDeviceMetal::Finish()
{
    const AutoreleasePool pool;
    EndRenderPass();
    m_Commands.Commit(true);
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
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
    if (m_BoundTextures != nullptr)
        m_BoundTextures->dirty = true;
    m_CurrentPipeline = nullptr;
    m_CurrentStencilRef = -1;
}

void GfxDeviceMetal::ReleaseContextObjects()
{
}

// Passes and clears.

void GfxDeviceMetal::EnsureRenderEncoder()
{
    if (m_Commands.renderEncoder != nullptr || m_Commands.commandBuffer == nullptr || m_Classes.renderPassDescriptor == nullptr)
        return;
    {
        // The encoder is autoreleased; the pool keeps it to this pass's setup.
        const AutoreleasePool pool;
        auto* pass = static_cast<MTLRenderPassDescriptor*>(m_Classes.renderPassDescriptor->New());
        for (int32_t i = 0; i < m_ActiveTargets.colorCount && i < MTLRenderPassDescriptor::kMaxColorAttachments; ++i)
        {
            RenderSurfaceBase* surface = m_ActiveTargets.color[i];
            MTLTexture* texture = SurfaceTexture(surface);
            if (texture == nullptr)
                continue;
            MTLRenderPassColorAttachmentDescriptor* attachment = pass->colorAttachments[i];
            attachment->setTexture(texture);
            attachment->storeAction = kStoreActionStore;
            attachment->loadAction = m_ReopenLoads ? kLoadActionLoad : LoadActionOf(surface);
            if (m_PendingClear && (m_PendingClearFlags & kClearColor) != 0)
            {
                attachment->loadAction = kLoadActionClear;
                attachment->clearRed = m_PendingColor.r;
                attachment->clearGreen = m_PendingColor.g;
                attachment->clearBlue = m_PendingColor.b;
                attachment->clearAlpha = m_PendingColor.a;
            }
        }
        if (MTLTexture* depth = SurfaceTexture(m_ActiveTargets.depth))
        {
            pass->depthAttachment->setTexture(depth);
            pass->depthAttachment->storeAction = kStoreActionStore;
            pass->depthAttachment->loadAction = m_ReopenLoads ? kLoadActionLoad : LoadActionOf(m_ActiveTargets.depth);
            if (m_PendingClear && (m_PendingClearFlags & kClearDepth) != 0)
            {
                pass->depthAttachment->loadAction = kLoadActionClear;
                // Metal's depth runs the other way.
                pass->depthAttachment->clearDepth = 1.0 - m_PendingDepth;
            }
            MTLTexture* stencil = static_cast<RenderSurfaceMetal*>(m_ActiveTargets.depth)->stencilTexture;
            if (stencil != nullptr)
            {
                pass->stencilAttachment->setTexture(stencil);
                pass->stencilAttachment->storeAction = kStoreActionStore;
                pass->stencilAttachment->loadAction = m_ReopenLoads ? kLoadActionLoad : LoadActionOf(m_ActiveTargets.depth);
                if (m_PendingClear && (m_PendingClearFlags & kClearStencil) != 0)
                {
                    pass->stencilAttachment->loadAction = kLoadActionClear;
                    pass->stencilAttachment->clearStencil = static_cast<uint32_t>(m_PendingStencil);
                }
            }
        }
        m_Commands.BeginRenderEncoder(pass);
        pass->release();
    }
    m_PendingClear = false;
    m_ReopenLoads = false;
    InvalidateState();
    ApplyViewportMetal();
    m_Commands.renderEncoder->setScissorRect(static_cast<uint64_t>(m_EncoderScissor.x), static_cast<uint64_t>(m_EncoderScissor.y),
                                             static_cast<uint64_t>(m_EncoderScissor.width),
                                             static_cast<uint64_t>(m_EncoderScissor.height));
}

void GfxDeviceMetal::EndRenderPass()
{
    m_Commands.EndRenderEncoder();
}

void GfxDeviceMetal::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil)
{
    if (m_Commands.renderEncoder != nullptr)
    {
        // Inside an open pass only a drawn quad clears; until the quad lands
        // the pass ends and reopens, keeping what it drew, with the clear as
        // its load action.
        EndRenderPass();
        m_ReopenLoads = true;
    }
    m_PendingClear = true;
    m_PendingClearFlags = clearFlags;
    m_PendingColor = color;
    m_PendingDepth = depth;
    m_PendingStencil = stencil;
    EnsureRenderEncoder();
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
    EndRenderPass();
    m_ActiveTargets = setup;
    m_PendingClear = false;
    m_ReopenLoads = false;
    ResetViewportAndScissor();
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderColorSurface(int32_t index)
{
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

GfxDevice* CreateGfxDeviceMetal(int32_t deviceType)
{
    if (deviceType != kGfxRendererMetal)
        return nullptr;
    auto* device = KORVA_NEW(GfxDeviceMetal, MemLabel::GfxDevice);
    if (!device->Init(4))
    {
        KORVA_DELETE(device, MemLabel::GfxDevice);
        return nullptr;
    }
    return device;
}

void RegisterGfxDeviceMetal()
{
    GpuProgramMakers makers = GetGpuProgramMakers();
    makers.metal = &MakeGpuProgramMetal;
    SetGpuProgramMakers(makers);
}

GpuProgram* MakeGpuProgramMetal(int32_t programType, const char* source, size_t size, GpuProgramCreationOutput&)
{
    if (s_CurrentMetalDevice == nullptr || s_CurrentMetalDevice->GetMetalDevice() == nullptr)
        return nullptr;
    return CreateGpuProgramMetal(*s_CurrentMetalDevice->GetMetalDevice(), s_CurrentMetalDevice->GetMetalClasses(), programType,
                                 reinterpret_cast<const uint8_t*>(source), source != nullptr ? size : 0);
}

MTLCommandBuffer* GetCurrentCommandBufferMetal()
{
    return s_CurrentMetalDevice != nullptr ? s_CurrentMetalDevice->GetCurrentCommandBuffer() : nullptr;
}

// Surfaces.

void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle)
{
}
void GfxDeviceMetal::DiscardContents(RenderSurfaceHandle&)
{
}

size_t GfxDeviceMetal::RenderSurfaceStructMemorySize(bool)
{
    return sizeof(RenderSurfaceMetal);
}

// Render textures are not made yet: the record owns no Metal objects and the
// base marks it failed.
bool GfxDeviceMetal::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t)
{
    ForgetSurfaceTextures(*static_cast<RenderSurfaceMetal*>(surface));
    return false;
}

bool GfxDeviceMetal::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t)
{
    ForgetSurfaceTextures(*static_cast<RenderSurfaceMetal*>(surface));
    return false;
}

void GfxDeviceMetal::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if ((surface->flags & kSurfaceCreateFailed) != 0 || surface->backBuffer != 0)
        return;
    auto* metal = static_cast<RenderSurfaceMetal*>(surface);
    MTLRelease(metal->texture);
    MTLRelease(metal->resolveTexture);
    MTLRelease(metal->stencilTexture);
    ForgetSurfaceTextures(*metal);
}

void GfxDeviceMetal::SetSurfaceLoadStoreAction(RenderSurfaceHandle, int32_t, int32_t)
{
}

bool GfxDeviceMetal::CaptureScreenshot(int32_t, int32_t, int32_t, int32_t, uint8_t*)
{
    return false;
}

bool GfxDeviceMetal::ReadbackImage(ImageReference&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    return false;
}

void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int32_t, int32_t, int32_t, int32_t)
{
}

DynamicVBO* GfxDeviceMetal::CreateDynamicVBO()
{
    return KORVA_NEW(GenericDynamicVBO, MemLabel::GfxDevice, *this, 2, 1024 * 1024, 64 * 1024);
}
