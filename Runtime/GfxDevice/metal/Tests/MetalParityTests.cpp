// The parity scene (Runtime/GfxDevice/Tests/GfxParityScene.h), built so that
// any correct rasteriser gives its pixels: its 4 frames on the OpenGL ES
// device over llvmpipe and on the Metal device over the stand-in GPU are
// byte-identical as CaptureScreenshot reads them, each device directly and
// behind the threaded client. A failure writes both frames and a difference
// image under the build tree.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/EAGL/PNGImage.h"
#include "Platform/Foundation/AutoreleasePool.h"
#include "Runtime/GfxDevice/GfxDeviceClient.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/GfxParityScene.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalDisplay.h"
#include "Runtime/GfxDevice/metal/Tests/InteriorRule.h"
#include "Runtime/GfxDevice/metal/Tests/MetalScenePrograms.h"
#include "Runtime/GfxDevice/metal/Tests/MetalStandInShell.h"
#include "Runtime/GfxDevice/metal/Tests/MetalTestDevice.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesFactorySetup.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordedDevice.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
using GfxParityScene::kFrameCount;
using GfxParityScene::kSide;
using Frames = std::vector<std::vector<uint8_t>>;
// The program type the OpenGL ES device lists at level 3.0.
constexpr int32_t kGLSLProgramType = 4;

// The device the final blit runs on when no real device is installed beneath
// a client (a device made or initialised directly).
GfxDevice* s_DirectDevice = nullptr;

GfxDevice& BlitDevice()
{
    GfxDevice* installed = GetRealGfxDeviceIfSet();
    return installed != nullptr ? *installed : *s_DirectDevice;
}

// The final blits run as plug-in events, so that behind the threaded client
// they run on the render thread, on the real device.
void BlitGLES(int32_t source)
{
    auto* device = dynamic_cast<GfxDeviceGLES*>(&BlitDevice());
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(
        device->BlitToSystemBuffer(TextureID(source), device->GetBackBufferColorSurface(), device->GetBackBufferDepthSurface(), false));
}

void BlitMetal(int32_t source)
{
    GfxDevice& device = BlitDevice();
    ASSERT_TRUE(PrepareFinalBlitMetal(GetMetalBlitter(), device.GetBackBufferColorSurface()));
    DrawFinalBlitMetal(GetMetalBlitter(), device, TextureID(source));
}

GfxParityScene::FinalBlit EventBlit(GfxPluginCallback callback)
{
    return [callback](GfxDevice& device, TextureID source) { device.IssuePluginEvent(callback, int32_t(source)); };
}

Frames RenderFrames(GfxParityScene::ParityScene& scene, const GfxParityScene::FinalBlit& blit)
{
    std::string error;
    Frames frames;
    if (!scene.Create(error))
    {
        ADD_FAILURE() << error;
        return frames;
    }
    for (int32_t frame = 0; frame < kFrameCount; ++frame)
    {
        frames.emplace_back();
        scene.RenderFrame(frame, blit, frames.back());
    }
    return frames;
}

Frames RenderGlesDirect()
{
    GlesRecordedDevice gles;
    if (!gles.Start(kGLLevelES3, kSide, kSide))
    {
        ADD_FAILURE() << "no device: " << gles.Shell().GetLastError();
        return {};
    }
    gles.Record().SetLogArguments(false);
    s_DirectDevice = &gles.Device();
    GfxParityScene::ParityScene scene(gles.Device(), [&gles](const char* source, GpuProgramCreationOutput& output)
                                      { return gles.MakeProgram(source, output); });
    Frames frames = RenderFrames(scene, EventBlit(&BlitGLES));
    s_DirectDevice = nullptr;
    return frames;
}

Frames RenderGlesThreaded()
{
    GlesFactorySetup setup(kSide, kSide);
    Frames frames;
    GfxDevice* client = CreateClientGfxDeviceWithRing(kGfxRendererOpenGLES3, kGfxCreateThreaded, 256 * 1024);
    if (client == nullptr)
    {
        ADD_FAILURE() << setup.Shell().GetLastError();
        return frames;
    }
    InstallGfxDeviceForTests(client);
    {
        GfxParityScene::ParityScene scene(*client, [client](const char* source, GpuProgramCreationOutput& output)
                                          { return client->CreateGpuProgram(kGLSLProgramType, source, std::strlen(source), output); });
        frames = RenderFrames(scene, EventBlit(&BlitGLES));
    }
    DestroyGfxDevice();
    return frames;
}

class MetalParity : public MetalTestDevice
{
protected:
    // The frames on the Metal device InitializeGfxDevice makes in the mode;
    // the GPU completes each frame before the next starts.
    Frames RenderMetal(int32_t mode)
    {
        Frames frames;
        FastPropertyName::InitializeRegistry();
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        {
            StandInMetalShell shell(m_Device, m_Queue);
            shell.drawables->SetDrawableSize(kSide, kSide);
            shell.color.width = kSide;
            shell.color.height = kSide;
            shell.EnableDepthAndStencil(kSide, kSide);
            ResetMetalStandInForTests();
            StandInMetalStart start(shell, mode);
            GfxDevice* device = start.device;
            EXPECT_NE(device, nullptr);
            if (device != nullptr)
            {
                const AutoreleasePool pool;
                s_DirectDevice = device;
                std::string failure;
                GfxParityScene::ParityScene scene(*device, MetalStageProgramMaker(*device, 23, "vert", &failure),
                                                  MetalStageProgramMaker(*device, 24, "frag", &failure));
                frames = RenderFrames(scene, EventBlit(&BlitMetal));
                EXPECT_EQ(failure, "");
                device->WaitOnCPUFence(device->InsertCPUFence());
                m_Device->WaitUntilIdle();
                ReleaseMetalBlitter();
                s_DirectDevice = nullptr;
            }
        }
        // Every draw rasterised: nothing traced as skipped. The clear inside
        // the render texture's open pass is the clear quad.
        bool clearQuad = false;
        for (const std::string& line : TakeMetalTrace())
        {
            EXPECT_EQ(line.find("not rasterised"), std::string::npos) << line;
            clearQuad = clearQuad || line.find("mtlClearVertexShader") != std::string::npos;
        }
        EXPECT_TRUE(clearQuad);
        TakeMetalValidationErrors();
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
        FastPropertyName::CleanupRegistry();
        return frames;
    }
};

// The frame as a top-down image: CaptureScreenshot reads rows from the bottom.
EAGL::Image TopDown(const std::vector<uint8_t>& pixels)
{
    EAGL::Image image;
    image.width = kSide;
    image.height = kSide;
    image.pixels.resize(size_t(kSide) * kSide * 4);
    const size_t row = size_t(kSide) * 4;
    for (int32_t y = 0; y < kSide && pixels.size() >= row * kSide; ++y)
        std::memcpy(image.pixels.data() + size_t(y) * row, pixels.data() + size_t(kSide - 1 - y) * row, row);
    return image;
}

void ExpectSameFrames(const Frames& expected, const Frames& actual, const std::string& name)
{
    ASSERT_EQ(expected.size(), size_t(kFrameCount)) << name;
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (size_t frame = 0; frame < expected.size(); ++frame)
    {
        const EAGL::Image want = TopDown(expected[frame]), got = TopDown(actual[frame]);
        const ExactComparison comparison = CompareExactly(got, want);
        const int32_t differing = comparison.differing;
        const EAGL::Image& difference = comparison.difference;
        EXPECT_EQ(differing, 0) << name << ", frame " << frame;
        if (differing == 0)
            continue;
        const std::string out = KORVA_METAL_PARITY_OUT_DIR;
        ::mkdir(out.c_str(), 0755);
        const std::string stem = out + "/" + name + "-frame-" + std::to_string(frame);
        std::string error;
        EAGL::WritePNGFile(stem + "-gles.png", want, {}, error);
        EAGL::WritePNGFile(stem + "-metal.png", got, {}, error);
        EAGL::WritePNGFile(stem + "-difference.png", difference, {}, error);
        printf("%s frame %zu: %d pixels differ, written to %s-*.png\n", name.c_str(), frame, differing, stem.c_str());
    }
}

TEST_F(MetalParity, FramesAreByteIdenticalOnTheOpenGLESDeviceAndTheMetalDeviceDirectAndThreaded)
{
    const Frames glesDirect = RenderGlesDirect();
    const Frames glesThreaded = RenderGlesThreaded();
    const Frames metalDirect = RenderMetal(kGfxThreadingModeDirect);
    const Frames metalThreaded = RenderMetal(kGfxThreadingModeThreaded);
    ExpectSameFrames(glesDirect, glesThreaded, "gles-threaded");
    ExpectSameFrames(glesDirect, metalDirect, "metal-direct");
    ExpectSameFrames(glesDirect, metalThreaded, "metal-threaded");
    if (const char* dir = std::getenv("KORVA_PARITY_FRAMES_DIR"))
    {
        for (size_t frame = 0; frame < glesDirect.size(); ++frame)
        {
            std::string error;
            EAGL::WritePNGFile(std::string(dir) + "/parity-" + std::to_string(frame) + ".png", TopDown(glesDirect[frame]), {}, error);
        }
    }
}
} // namespace
