// One sequence of clears, target switches, grabs, readbacks and screenshots
// on the OpenGL ES device over Mesa and on the Metal device over the
// stand-in: clears are exact on both, so every byte read back agrees.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalStandInShell.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestDevice.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordedDevice.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
// Runs one fixed drawing sequence on two devices in turn and compares what each gives back, byte
// for byte. RunSequence drives a device through the GfxDevice interface and appends one byte
// vector per readback or screenshot, so entry i of both lists comes from the same step. The OpenGL
// ES device is gone before the Metal one is set up, and only the copied bytes outlive either run.
constexpr int32_t kBack = 64;
constexpr int32_t kSide = 32;

using Results = std::vector<std::vector<uint8_t>>;

// Load 0 keeps what the surface holds and 2 leaves it undefined; the sequence passes 1 only where
// a clear follows.
RenderTargetSetup TargetOf(RenderSurfaceBase* color, uint8_t load)
{
    RenderTargetSetup setup = {};
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    setup.depthSlice = -1;
    setup.colorLoadAction[0] = load;
    return setup;
}

std::vector<uint8_t> Readback(GfxDevice& device, int32_t side)
{
    // The filler 7 shows up as a mismatch if just one device leaves bytes unwritten.
    std::vector<uint8_t> pixels(static_cast<size_t>(side * side * 4), 7);
    ImageReference image(side, side, side * 4, 4, pixels.data());
    // A failed read is reported but still yields an entry, so later entries keep their index.
    EXPECT_TRUE(device.ReadbackImage(image, 0, 0, side, side, 0, 0));
    return pixels;
}

std::vector<uint8_t> Screenshot(GfxDevice& device, int32_t y, int32_t height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kBack * height * 4), 7);
    EXPECT_TRUE(device.CaptureScreenshot(0, y, kBack, height, pixels.data()));
    return pixels;
}

// The sequence; back is the device's back-buffer colour surface.
Results RunSequence(GfxDevice& device, RenderSurfaceBase* back)
{
    Results results;
    device.BeginFrame();
    RenderSurfaceHandle plain = device.CreateRenderColorSurface(device.CreateTextureID(), kSide, kSide, 1, 1, 2, 0, 0);
    RenderSurfaceHandle samples = device.CreateRenderColorSurface(device.CreateTextureID(), kSide, kSide, 4, 1, 2, 0, 0);
    RenderSurfaceHandle resolved = device.CreateRenderColorSurface(device.CreateTextureID(), kSide, kSide, 1, 1, 2, 0, 0);
    RenderSurfaceHandle grabbed = device.CreateRenderColorSurface(device.CreateTextureID(), 16, 12, 1, 1, 2, 0, 0);
    const ColorRGBAf first(0.2f, 0.4f, 0.6f, 0.8f);
    const ColorRGBAf second(1.0f, 0.5f, 0.0f, 1.0f);
    const ColorRGBAf third(0.0f, 0.25f, 1.0f, 0.5f);

    // The back buffer, then a grab inside its open pass.
    device.SetRenderTargets(TargetOf(back, 1));
    device.Clear(1, first, 1.0f, 0);
    device.GrabIntoRenderTexture(grabbed, nullptr, 8, 4, 16, 12);
    device.SetRenderTargets(TargetOf(grabbed, 0));
    // The surface is 16 x 12, so a side of 12 takes all its rows but only 12 of its 16 columns.
    results.push_back(Readback(device, 12));
    // Left of the back buffer: what lies outside is not read.
    device.SetRenderTargets(TargetOf(back, 0));
    device.Clear(1, third, 1.0f, 0);
    // Of columns -10 to 5 only 0 to 5 exist in the back buffer. The target still holds the first
    // grab's colour, which differs from the one just cleared here, so stale and fresh pixels can
    // be told apart.
    device.GrabIntoRenderTexture(grabbed, nullptr, -10, 0, 16, 12);
    device.SetRenderTargets(TargetOf(grabbed, 0));
    results.push_back(Readback(device, 12));

    // Render textures: a clear, a switch that loads it back, a switch that
    // does not care and then clears.
    device.SetRenderTargets(TargetOf(plain, 1));
    device.Clear(1, second, 1.0f, 0);
    results.push_back(Readback(device, kSide));
    device.SetRenderTargets(TargetOf(samples, 1));
    device.Clear(1, third, 1.0f, 0);
    device.ResolveColorSurface(samples, resolved);
    results.push_back(Readback(device, kSide));
    device.SetRenderTargets(TargetOf(plain, 0));
    // No clear precedes this read: it relies on the second colour having been stored when the
    // target switched away.
    results.push_back(Readback(device, kSide));
    device.SetRenderTargets(TargetOf(samples, 2));
    // After load 2 the contents are undefined, so without this clear the two devices could rightly
    // differ.
    device.Clear(1, first, 1.0f, 0);
    results.push_back(Readback(device, kSide));

    // The back buffer: rows 0 to 9 and the whole.
    device.SetRenderTargets(TargetOf(back, 1));
    device.Clear(1, second, 1.0f, 0);
    results.push_back(Screenshot(device, 0, 10));
    results.push_back(Screenshot(device, 0, kBack));
    // Both screenshots come before the present, while the back buffer's contents are still
    // defined.
    device.PresentFrame();
    for (RenderSurfaceHandle surface : {plain, samples, resolved, grabbed})
        device.DestroyRenderSurface(surface);
    return results;
}

class MetalClearParity : public MetalTestDevice
{
};

TEST_F(MetalClearParity, ClearsSwitchesGrabsAndReadbacksMatchTheOpenGLESDevice)
{
    Results gles;
    {
        GlesRecordedDevice device;
        ASSERT_TRUE(device.Start(kGLLevelES3, kBack, kBack));
        gles = RunSequence(device.Device(), device.Device().GetShellColorSurface());
    }
    Results metal;
    {
        // Declared before the shell, so it is destroyed after it.
        const AutoreleasePool pool;
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        StandInMetalShell shell(m_Device, m_Queue);
        shell.drawables->SetDrawableSize(kBack, kBack);
        shell.color.width = kBack;
        shell.color.height = kBack;
        // The device creation below takes no shell argument, so the services must be registered
        // first, with the drawables and the colour surface already at the same 64 x 64 size.
        SetMetalShellServices(&shell);
        GfxDevice* device = CreateGfxDeviceMetal(kGfxRendererMetal);
        ASSERT_NE(device, nullptr);
        metal = RunSequence(*device, &shell.color);
        // The device goes first, then the pointer to the shell is cleared, before the local shell
        // leaves scope.
        KORVA_DELETE(device, MemLabel::GfxDevice);
        SetMetalShellServices(nullptr);
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
    }
    ASSERT_EQ(gles.size(), metal.size());
    // One name per push_back in RunSequence, in the same order; a new step needs its name here, or
    // names[i] runs past the array.
    const char* const names[] = {"grab",      "grab at x = -10", "clear", "resolve", "load", "don't care then clear", "screenshot rows 0-9",
                                 "screenshot"};
    for (size_t i = 0; i < gles.size(); ++i)
    {
        ASSERT_EQ(gles[i].size(), metal[i].size()) << names[i];
        // The whole vectors are compared but only the first pixel is printed, so a failure may
        // show equal bytes when the difference lies further in.
        EXPECT_TRUE(gles[i] == metal[i]) << names[i] << ": first bytes " << int(gles[i][0]) << "," << int(gles[i][1]) << ","
                                         << int(gles[i][2]) << "," << int(gles[i][3]) << " against " << int(metal[i][0]) << ","
                                         << int(metal[i][1]) << "," << int(metal[i][2]) << "," << int(metal[i][3]);
    }
}
} // namespace
