// On llvmpipe, in one run: the device's UploadTexture2D of a 1024 x 1024 RGBA
// texture with its 11 levels against raw glTexImage2D of the same levels, and
// CaptureScreenshot of a 1024 x 768 back buffer against raw glReadPixels.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/Benchmarks/GlesBenchDevice.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
// Silences nothing beyond the set-up: it is installed before the device starts and removed before
// the first benchmark loop.
bool GlesDeviceBenchQuiet(LogType, const char*, va_list)
{
    return false;
}

// Member order matters for destruction: the device goes first, while the shell it was started over
// is still alive.
struct GlesDeviceBench
{
    GLESTestShell shell;
    std::unique_ptr<GfxDeviceGLES> device;
    std::vector<uint8_t> pixels;
};

// Made once and shared by the four benchmarks. The display is started at 1024 x 768 because the
// two read-back benchmarks read exactly that area.
GlesDeviceBench& GlesDeviceBenchDevice()
{
    static std::unique_ptr<GlesDeviceBench> bench = []
    {
        SetConsolePrintHook(&GlesDeviceBenchQuiet);
        auto made = std::make_unique<GlesDeviceBench>();
        made->device = StartGlesBenchDevice(made->shell, 1024, 768);
        // Room for the whole mip chain: levels of 1024, 512, ... 1 texels a side need 1,398,101
        // texels, or 5,592,404 bytes at 4 bytes each, and this holds 8,388,608. The size is
        // written out here, so it has to grow along with kGlesBenchSide.
        made->pixels.assign(1024 * 1024 * 4 * 2, 0x5A);
        SetConsolePrintHook(nullptr);
        return made;
    }();
    return *bench;
}

constexpr int kGlesBenchSide = 1024;
// A full chain for a side of 1024: 1024 >> 10 is 1, so levels 0 to 10 make 11.
constexpr int kGlesBenchLevels = 11;

// Each iteration uploads into the same texture ID, so creating and deleting the ID stay outside
// the timing. The finish inside the loop makes an iteration cover the upload itself and not just
// the queuing of it.
void BM_DeviceUploadTexture2D(benchmark::State& state)
{
    GlesDeviceBench& bench = GlesDeviceBenchDevice();
    GfxDeviceGLES& device = *bench.device;
    const TextureID texture = device.CreateTextureID();
    for (auto _ : state)
    {
        device.UploadTexture2D(texture, 2, bench.pixels.data(), bench.pixels.size(), kGlesBenchSide, kGlesBenchSide, 4, kGlesBenchLevels, 0,
                               0, 0);
        device.GetApi().glFinish();
    }
    device.DeleteTexture(texture);
}
BENCHMARK(BM_DeviceUploadTexture2D)->Unit(benchmark::kMillisecond);

void BM_RawTexImage2D(benchmark::State& state)
{
    GlesDeviceBench& bench = GlesDeviceBenchDevice();
    GLESApi& api = bench.device->GetApi();
    GLuint texture = 0;
    api.glGenTextures(1, &texture);
    api.glActiveTexture(GL_TEXTURE0);
    api.glBindTexture(GL_TEXTURE_2D, texture);
    // The source levels are tightly packed, so rows are read with no padding, in step with the
    // side * side * 4 advance in the loop.
    api.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state)
    {
        const uint8_t* source = bench.pixels.data();
        for (int level = 0; level < kGlesBenchLevels; ++level)
        {
            const int side = std::max(kGlesBenchSide >> level, 1);
            api.glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, source);
            // Moves on to the next level, which follows directly in memory: 4,194,304 bytes after
            // level 0, then 1,048,576 after level 1, down to 4 for the last.
            source += static_cast<size_t>(side) * static_cast<size_t>(side) * 4;
        }
        api.glFinish();
    }
    api.glDeleteTextures(1, &texture);
    // The raw binds and the unpack setting changed GL state without the device's knowledge, so it
    // must drop what it remembers before its next use.
    bench.device->InvalidateState();
}
BENCHMARK(BM_RawTexImage2D)->Unit(benchmark::kMillisecond);

// The output buffer is allocated once, outside the loop, with 1024 * 768 * 4 = 3,145,728 bytes, so
// allocation isn't part of the capture time.
void BM_DeviceCaptureScreenshot(benchmark::State& state)
{
    GlesDeviceBench& bench = GlesDeviceBenchDevice();
    std::vector<uint8_t> out(1024 * 768 * 4);
    for (auto _ : state)
    {
        bench.device->CaptureScreenshot(0, 0, 1024, 768, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_DeviceCaptureScreenshot)->Unit(benchmark::kMillisecond);

void BM_RawReadPixels(benchmark::State& state)
{
    GlesDeviceBench& bench = GlesDeviceBenchDevice();
    GLESApi& api = bench.device->GetApi();
    std::vector<uint8_t> out(1024 * 768 * 4);
    uint32_t framebuffer = 0;
    int32_t width = 0, height = 0;
    // The shell is asked which framebuffer backs the display, since that needn't be framebuffer 0.
    bench.shell.GetMainDisplaySurface(framebuffer, width, height);
    api.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (auto _ : state)
    {
        // No glFinish is needed here: a read into client memory returns only when the pixels have
        // arrived.
        api.glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    bench.device->InvalidateState();
}
BENCHMARK(BM_RawReadPixels)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
