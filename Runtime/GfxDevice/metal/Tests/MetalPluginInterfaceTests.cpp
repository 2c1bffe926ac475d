// The Metal plug-in interface: registered under its identifier whatever the
// API, its device entries nil unless the Metal device executes, and the
// surfaces' textures by kind; the label slots.
#include <gtest/gtest.h>

#include <cstring>
#include <atomic>
#include <memory>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PluginInterfaceRegistry.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalPluginInterface.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/GfxDevice/metal/Tests/MetalStandInShell.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestDevice.h"

namespace
{
class MetalPluginInterfaceTest : public MetalTestDevice
{
protected:
    void SetUp() override
    {
        // The base runs first because the shell below is built from m_Device and m_Queue.
        MetalTestDevice::SetUp();
        // The registry outlives a single test, so it is created only while its GetInterface entry
        // is still null. Registration below runs again for every test.
        if (GetPluginInterfaceRegistry()->GetInterface == nullptr)
            CreatePluginInterfaceRegistry();
        RegisterMetalPluginInterface();
        m_Shell = std::make_unique<StandInMetalShell>(m_Device, m_Queue);
        SetMetalShellServices(m_Shell.get());
    }
    void TearDown() override
    {
        // The services pointer is cleared before the shell it points to is destroyed, and the base
        // goes last because the shell was built on its device and queue.
        SetMetalShellServices(nullptr);
        m_Shell.reset();
        MetalTestDevice::TearDown();
    }

    // Looks the table up afresh on each call. The result is dereferenced unchecked, so the
    // interface must already be registered, which SetUp does.
    static const MetalPluginInterface& Table()
    {
        return *static_cast<const MetalPluginInterface*>(GetPluginInterfaceRegistry()->GetInterface(kMetalPluginInterfaceGUID));
    }

    // The Metal device as the engine starts it, direct: the executing device.
    GfxDevice* StartMetalDevice()
    {
        // The hook, the selected API and the threading mode are all in place before
        // InitializeGfxDevice, which takes none of them as arguments.
        GfxDeviceHostHooks hooks;
        hooks.createMetalDevice = &CreateGfxDeviceMetal;
        SetGfxDeviceHostHooks(hooks);
        SetSelectedRenderingAPI(4);
        // Saved before it is overwritten, so that StopMetalDevice can put the earlier mode back
        // for later tests.
        m_Mode = GetCurrentGfxThreadingMode();
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        return InitializeGfxDevice(0);
    }
    // Destroys the device first, while the settings it was started with still hold, and only then
    // restores them. It relies on m_Mode, so it must follow a StartMetalDevice.
    void StopMetalDevice()
    {
        DestroyGfxDevice();
        SetGfxThreadingMode(m_Mode);
        SetSelectedRenderingAPI(0);
        SetGfxDeviceHostHooks(GfxDeviceHostHooks());
        m_Device->WaitUntilIdle();
    }

    // Makes a 4 by 4 texture that the caller owns and must release. The sample count picks the
    // type: 4 gives a multisample texture, 1 a plain 2D one.
    MTLTexture* NewTexture(uint32_t format, uint64_t samples)
    {
        auto* descriptor = static_cast<MTLTextureDescriptor*>(m_Classes.textureDescriptor->New());
        descriptor->pixelFormat = format;
        descriptor->width = descriptor->height = 4;
        descriptor->sampleCount = samples;
        descriptor->textureType = samples > 1 ? MTLTextureType2DMultisample : MTLTextureType2D;
        MTLTexture* texture = m_Device->newTextureWithDescriptor(descriptor);
        // The descriptor is needed only for the creation call, so the reference from New() is
        // given up here.
        descriptor->release();
        return texture;
    }

    std::unique_ptr<StandInMetalShell> m_Shell;
    int32_t m_Mode = 0;
};

TEST_F(MetalPluginInterfaceTest, TheIdentifierAnswersTheTableAndDeviceEntriesAreNilWithoutTheMetalDevice)
{
    const AutoreleasePool pool;
    // The identifier is spelled out here, not taken from kMetalPluginInterfaceGUID as in Table(),
    // so the test pins the value itself and not just that both sides share a constant.
    const void* found = GetPluginInterfaceRegistry()->GetInterface({0x992C8EAEA95811E5ull, 0x9A62C4B5B9876117ull});
    ASSERT_NE(found, nullptr);
    const MetalPluginInterface& table = Table();
    // Device and bundle are answered even though StartMetalDevice was not called.
    EXPECT_EQ(table.PluginGetMetalDevice(), m_Device);
    EXPECT_EQ(table.PluginGetMetalBundle(), MetalStandInBundle());
    // No device executes: entries 2 to 5 answer nil and do nothing.
    EXPECT_EQ(table.PluginGetCommandBuffer(), nullptr);
    EXPECT_EQ(table.PluginGetRenderEncoder(), nullptr);
    // There is no result to compare: the call passes by returning.
    table.PluginEndRenderPass();
    // A real, zeroed surface is passed, so the nil answer cannot be put down to a null argument.
    RenderSurfaceMetal surface{};
    EXPECT_EQ(table.PluginGetRealRenderSurface(&surface), nullptr);
}

TEST_F(MetalPluginInterfaceTest, TheExecutingMetalDeviceGivesItsCommandBufferAndEncoder)
{
    GfxDevice* device = StartMetalDevice();
    ASSERT_NE(device, nullptr);
    {
        // The inner scope drains the pool before StopMetalDevice destroys the device.
        const AutoreleasePool pool;
        auto& metal = static_cast<GfxDeviceMetal&>(GetRealGfxDevice());
        device->BeginFrame();
        // The clear comes before the queries because the encoder expectations below need a render
        // pass to be open.
        device->Clear(1, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
        const MetalPluginInterface& table = Table();
        EXPECT_EQ(table.PluginGetCommandBuffer(), metal.GetCurrentCommandBuffer());
        ASSERT_NE(table.PluginGetRenderEncoder(), nullptr);
        EXPECT_EQ(table.PluginGetRenderEncoder(), metal.GetRenderEncoder());
        // The pass is ended through the table and checked on the device, which shows that both
        // work on the same encoder. The second query must stay nil too: asking for the encoder
        // does not open a new pass.
        table.PluginEndRenderPass();
        EXPECT_EQ(metal.GetRenderEncoder(), nullptr);
        EXPECT_EQ(table.PluginGetRenderEncoder(), nullptr);
        device->PresentFrame();
        device->Finish();
    }
    StopMetalDevice();
}

// A colour surface has a resolve texture and no stencil; a depth surface the
// other way round.
TEST_F(MetalPluginInterfaceTest, SurfaceTexturesAnswerByTheSurfacesKind)
{
    const AutoreleasePool pool;
    RenderSurfaceMetal color{};
    // This flag is what marks the colour surface. The depth surface below keeps the zero from its
    // initialiser.
    color.colorSurface = 1;
    color.texture = NewTexture(MTLPixelFormatRGBA8Unorm, 4);
    color.resolveTexture = NewTexture(MTLPixelFormatRGBA8Unorm, 1);
    RenderSurfaceMetal depth{};
    depth.texture = NewTexture(MTLPixelFormatDepth32Float, 1);
    depth.stencilTexture = NewTexture(MTLPixelFormatStencil8, 1);
    const MetalPluginInterface& table = Table();
    EXPECT_EQ(table.PluginGetSurfaceTexture(&color), color.texture);
    EXPECT_EQ(table.PluginGetSurfaceResolveTexture(&color), color.resolveTexture);
    EXPECT_EQ(table.PluginGetSurfaceStencilTexture(&color), nullptr);
    EXPECT_EQ(table.PluginGetSurfaceTexture(&depth), depth.texture);
    EXPECT_EQ(table.PluginGetSurfaceResolveTexture(&depth), nullptr);
    EXPECT_EQ(table.PluginGetSurfaceStencilTexture(&depth), depth.stencilTexture);
    EXPECT_EQ(table.PluginGetSurfaceTexture(nullptr), nullptr);
    // NewTexture hands over ownership and the surfaces are plain locals here, so the four textures
    // are released by hand.
    for (MTLTexture* texture : {color.texture, color.resolveTexture, depth.texture, depth.stencilTexture})
        texture->release();
}
// A multisampled colour surface named "A": its texture "A", its resolve
// texture "A resolved"; a dynamic buffer's name reaches its current slot
// only, as its native pointer does.
TEST_F(MetalPluginInterfaceTest, LabelsNameTheSurfacesTexturesAndTheBuffersCurrentSlot)
{
    GfxDevice* device = StartMetalDevice();
    ASSERT_NE(device, nullptr);
    {
        const AutoreleasePool pool;
        RenderSurfaceHandle surface = device->CreateRenderColorSurface(device->CreateTextureID(), 8, 8, 4, 1, 2, 0, 0);
        ASSERT_NE(surface, nullptr);
        device->SetRenderSurfaceName(surface, "A");
        // The opaque handle is viewed as the Metal surface behind it to reach both textures.
        const auto* metal = static_cast<const RenderSurfaceMetal*>(surface);
        ASSERT_NE(metal->texture, nullptr);
        EXPECT_EQ(metal->texture->label(), "A");
        ASSERT_NE(metal->resolveTexture, nullptr);
        EXPECT_EQ(metal->resolveTexture->label(), "A resolved");
        device->DestroyRenderSurface(surface);

        // Declared before the buffer, which takes both counters, so they are destroyed after it.
        std::atomic<int32_t> frame{1}, completed{0};
        BufferMetal buffer(GfxBuffer::Kind::Vertex, *m_Device, frame, completed);
        const uint8_t bytes[16] = {};
        buffer.Update(1, 0, bytes, sizeof(bytes));
        // The first write of a frame moves to the next slot.
        buffer.BeginWrite(0, sizeof(bytes));
        buffer.EndWrite();
        // Guards the loop below: if the buffer were still on slot 0, code that always labelled the
        // first slot would pass unnoticed.
        EXPECT_NE(buffer.CurrentIndex(), 0);
        device->SetBufferName(&buffer, "V");
        // All slots are checked, not just the current one. With slot 1 current, for example, slot
        // 1 must read "V" and every other slot an empty label.
        for (int32_t slot = 0; slot < BufferMetal::kSlots; ++slot)
            EXPECT_EQ(buffer.Slot(slot).buffer->label(), slot == buffer.CurrentIndex() ? "V" : "") << slot;

        // The native pointers: the platform's device, the current slot.
        EXPECT_EQ(device->GetNativeGfxDevice(), m_Device);
        EXPECT_EQ(device->GetNativeVertexBufferPointer(&buffer), buffer.CurrentSlot().buffer);
        EXPECT_EQ(device->GetNativeIndexBufferPointer(nullptr), nullptr);
        // The texture ID is new and nothing has been uploaded to it, so there is no native texture
        // to return.
        EXPECT_EQ(device->GetNativeTexturePointer(device->CreateTextureID()), nullptr);
    }
    StopMetalDevice();
}
} // namespace
