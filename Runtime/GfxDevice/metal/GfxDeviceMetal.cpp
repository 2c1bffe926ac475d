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
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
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
    m_Ring.reset();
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
        EnsureRenderPass();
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
}

void GfxDeviceMetal::ReleaseContextObjects()
{
}

// Passes and clears.

void GfxDeviceMetal::EnsureRenderPass()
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
    EnsureRenderPass();
}

void GfxDeviceMetal::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    EndRenderPass();
    m_ActiveTargets = setup;
    m_PendingClear = false;
    m_ReopenLoads = false;
    ++m_Stats.renderTargetSwitches;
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

void GfxDeviceMetal::BeforeDrawCall()
{
    EnsureRenderPass();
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

// States. The pipeline and depth-stencil objects are made per draw from the
// descriptions; until then the device keeps each distinct description once.

namespace
{
template <class Description>
const Description* InternState(std::vector<std::unique_ptr<Description>>& states, const Description& description)
{
    for (const std::unique_ptr<Description>& state : states)
    {
        if (std::memcmp(state.get(), &description, sizeof(Description)) == 0)
            return state.get();
    }
    states.push_back(std::make_unique<Description>(description));
    return states.back().get();
}
} // namespace

DeviceBlendState* GfxDeviceMetal::CreateBlendState(const GfxBlendState& state)
{
    return reinterpret_cast<DeviceBlendState*>(const_cast<GfxBlendState*>(InternState(m_BlendStates, state)));
}

DeviceDepthState* GfxDeviceMetal::CreateDepthState(const GfxDepthState& state)
{
    return reinterpret_cast<DeviceDepthState*>(const_cast<GfxDepthState*>(InternState(m_DepthStates, state)));
}

DeviceStencilState* GfxDeviceMetal::CreateStencilState(const GfxStencilState& state)
{
    return reinterpret_cast<DeviceStencilState*>(const_cast<GfxStencilState*>(InternState(m_StencilStates, state)));
}

DeviceRasterState* GfxDeviceMetal::CreateRasterState(const GfxRasterState& state)
{
    return reinterpret_cast<DeviceRasterState*>(const_cast<GfxRasterState*>(InternState(m_RasterStates, state)));
}

void GfxDeviceMetal::SetBlendState(const DeviceBlendState*)
{
}
void GfxDeviceMetal::SetRasterState(const DeviceRasterState*)
{
}
void GfxDeviceMetal::SetDepthState(const DeviceDepthState*)
{
}
void GfxDeviceMetal::SetStencilState(const DeviceStencilState*, int32_t)
{
}

void GfxDeviceMetal::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
}

bool GfxDeviceMetal::GetSRGBWrite()
{
    return m_SRGBWrite;
}

void GfxDeviceMetal::SetUserBackfaceMode(bool)
{
}
void GfxDeviceMetal::SetForceCullMode(int32_t)
{
}

void GfxDeviceMetal::SetWireframe(bool wire)
{
    m_Wireframe = wire;
}

bool GfxDeviceMetal::GetWireframe()
{
    return m_Wireframe;
}

void GfxDeviceMetal::SetOddNegativeScale(bool)
{
}

void GfxDeviceMetal::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
}

RectInt GfxDeviceMetal::GetViewport()
{
    return m_Viewport;
}

void GfxDeviceMetal::SetScissorRect(const RectInt& rect)
{
    m_ScissorRect = rect;
    m_ScissorEnabled = true;
}

void GfxDeviceMetal::DisableScissor()
{
    m_ScissorEnabled = false;
}

bool GfxDeviceMetal::IsScissorEnabled()
{
    return m_ScissorEnabled;
}

RectInt GfxDeviceMetal::GetScissorRect()
{
    return m_ScissorRect;
}

// Programs, textures and surfaces: recorded nowhere yet.

void GfxDeviceMetal::SetTextures(ShaderStage, int32_t, const GfxTextureBinding*)
{
}
void GfxDeviceMetal::SetTextureParams(TextureID, int32_t, int32_t, int32_t, int32_t, float, bool, int32_t, int32_t)
{
}
void GfxDeviceMetal::SetShaderPropertiesCopied(const ShaderPropertySheet&)
{
}
void GfxDeviceMetal::SetShadersMainThread(const GfxShaderStages&, const ShaderPropertySheet*, const uint8_t*)
{
}
void GfxDeviceMetal::SetShadersThreadable(const GfxShaderStages&)
{
}

bool GfxDeviceMetal::IsShaderActive(ShaderStage)
{
    return false;
}

void GfxDeviceMetal::DestroySubProgram(SubProgram*)
{
}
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

void GfxDeviceMetal::UploadTexture2D(TextureID, int32_t, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t,
                                     int32_t)
{
}
void GfxDeviceMetal::UploadTextureSubData2D(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                            int32_t)
{
}
void GfxDeviceMetal::UploadTextureCube(TextureID, const uint8_t*, size_t, size_t, int32_t, int32_t, int32_t, uint32_t, int32_t)
{
}
void GfxDeviceMetal::UploadTexture3D(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t)
{
}
void GfxDeviceMetal::DeleteTexture(TextureID)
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
