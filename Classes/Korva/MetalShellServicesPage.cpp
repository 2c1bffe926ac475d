/*
 * Provides the Metal services from its own drawable pool and one pair of colour and depth records,
 * without a display manager. The pool exists from construction, while the device and queue are
 * made on first request and then handed to the pool along with the size. Frame start and end pass
 * the colour record through the frame object, and the depth and stencil textures are made once by
 * the display setup. Shutdown drops the frame, the textures, the queue and the device.
 */
#include "Classes/Korva/MetalShellServicesPage.h"

#include <cstdlib>
#include <string>

#include "Classes/Korva/ScreenManagerIPhone.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalResources.h"
#include "Platform/Metal/MetalStates.h"
#include "Platform/UIKit/Device.h"

namespace
{
// Overwrites the whole record, texture pointers included, without releasing them. Call it only
// while the record owns no texture.
void InitSurface(RenderSurfaceMetal& surface, bool color, uint32_t width, uint32_t height)
{
    surface = RenderSurfaceMetal{};
    surface.width = static_cast<int32_t>(width);
    surface.height = static_cast<int32_t>(height);
    surface.depth = 1;
    surface.samples = 1;
    surface.dimension = 2;
    surface.colorSurface = color ? 1 : 0;
    surface.backBuffer = 1;
}

// The caller owns the returned texture and must release it, as Shutdown does; the descriptor is
// needed only for the creation and is released here.
MTLTexture* NewDisplayTexture(MTLDevice& device, uint32_t format, uint32_t width, uint32_t height)
{
    auto* descriptor = new MTLTextureDescriptor();
    descriptor->pixelFormat = format;
    descriptor->width = width;
    descriptor->height = height;
    // A render target in private storage, as the display's are.
    descriptor->usage = 4;
    descriptor->storageMode = 2;
    MTLTexture* texture = device.newTextureWithDescriptor(descriptor);
    descriptor->release();
    return texture;
}
} // namespace

KorvaMetalShellServices::KorvaMetalShellServices()
{
    // Made before any device exists, so that a size or a present listener can be set straight
    // away.
    m_Drawables = std::make_shared<CAMetalDrawablePool>();
    InitSurface(m_Color, true, m_Width, m_Height);
    InitSurface(m_Depth, false, m_Width, m_Height);
}

KorvaMetalShellServices::~KorvaMetalShellServices()
{
    Shutdown();
}

// Queue and device are made as a pair, so testing the device alone is enough. The pool gets the
// current size too, which covers sizes set before this point.
void KorvaMetalShellServices::MakeDevice()
{
    if (m_Device != nullptr)
        return;
    m_Device = new MTLDevice();
    m_Queue = m_Device->newCommandQueue();
    m_Drawables->SetDevice(m_Device);
    m_Drawables->SetDrawableSize(m_Width, m_Height);
}

MTLDevice* KorvaMetalShellServices::KorvaGetMetalDevice()
{
    MakeDevice();
    return m_Device;
}

MTLCommandQueue* KorvaMetalShellServices::KorvaGetMainDisplayMetalObject()
{
    MakeDevice();
    return m_Queue;
}

NSBundle* KorvaMetalShellServices::KorvaGetMetalBundle()
{
    return MetalStandInBundle();
}

void KorvaMetalShellServices::KorvaInitMainDisplayRendering()
{
    MakeDevice();
    // The depth texture marks the setup as done. Without this return, a second call would reset
    // the records below and lose the textures they own.
    if (m_Depth.texture != nullptr)
        return;
    InitSurface(m_Color, true, m_Width, m_Height);
    InitSurface(m_Depth, false, m_Width, m_Height);
    // Depth and stencil are two separate textures of the same size. No colour texture is made
    // here, since the frame works on m_Color with the drawable pool.
    m_Depth.texture = NewDisplayTexture(*m_Device, MTLPixelFormatDepth32Float, m_Width, m_Height);
    m_Depth.stencilTexture = NewDisplayTexture(*m_Device, MTLPixelFormatStencil8, m_Width, m_Height);
}

void KorvaMetalShellServices::KorvaStartFrameRendering()
{
    m_Frame.Start(*m_Drawables, m_Color);
}

void KorvaMetalShellServices::KorvaEndFrameRendering()
{
    m_Frame.End(m_Color);
}

void KorvaMetalShellServices::KorvaRestoreMainDisplayRenderTarget()
{
    // Restoring repeats the frame's start step with the same pool and colour record.
    KorvaStartFrameRendering();
}

void KorvaMetalShellServices::GetScreenSize(uint32_t& width, uint32_t& height)
{
    // One test decides for both sides: a state of 640 x 0 gives m_Width and m_Height, not a mix.
    const bool known = KorvaScreenState.screenWidth > 0 && KorvaScreenState.screenHeight > 0;
    width = known ? static_cast<uint32_t>(KorvaScreenState.screenWidth) : m_Width;
    height = known ? static_cast<uint32_t>(KorvaScreenState.screenHeight) : m_Height;
}

bool KorvaMetalShellServices::IsSystemVersion81OrLater()
{
    const std::string version = UIKitDevice::GetSystemVersion();
    char* end = nullptr;
    const long major = std::strtol(version.c_str(), &end, 10);
    // Text without a dot after the major number counts as minor 0, so "8" fails while "8.1" and
    // "9" pass.
    const long minor = (end != nullptr && *end == '.') ? std::strtol(end + 1, nullptr, 10) : 0;
    return major > 8 || (major == 8 && minor >= 1);
}

// Works before the device is made: the pool takes the size now, and MakeDevice passes the stored
// values again.
void KorvaMetalShellServices::SetDisplaySize(uint32_t width, uint32_t height)
{
    m_Width = width;
    m_Height = height;
    m_Drawables->SetDrawableSize(width, height);
}

void KorvaMetalShellServices::SetPresentListener(CAMetalPresentListener listener)
{
    m_Drawables->SetPresentListener(std::move(listener));
}

void KorvaMetalShellServices::Shutdown()
{
    m_Frame.Drop();
    // The colour texture is cleared but not released, unlike the depth and stencil textures, which
    // this class created itself.
    m_Color.texture = nullptr;
    MTLRelease(m_Depth.texture);
    MTLRelease(m_Depth.stencilTexture);
    m_Depth.texture = nullptr;
    m_Depth.stencilTexture = nullptr;
    if (m_Device != nullptr)
        m_Device->WaitUntilIdle();
    MTLRelease(m_Queue);
    MTLRelease(m_Device);
    // Clearing both pointers lets a later MakeDevice build a new pair.
    m_Queue = nullptr;
    m_Device = nullptr;
}

KorvaMetalShellServices& GetKorvaMetalShellServices()
{
    static KorvaMetalShellServices s_Services;
    return s_Services;
}
