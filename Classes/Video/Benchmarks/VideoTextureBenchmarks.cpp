// A 1280 x 720 BGRA video frame to a GL texture through the texture path
// (pixel buffer, texture cache, GL texture with its filters), against a raw
// glTexSubImage2D of the same bytes into a texture made once, on llvmpipe.
// Each upload is finished (glFinish) inside the timing. The pixel buffer the
// decoder would hand over is filled outside it.

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Korva/DisplaySurfaceGLES.h"
#include "Classes/Korva/EAGLShellServices.h"
#include "Classes/Video/VideoPlayer.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/EAGL/EAGL.h"

namespace
{
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

// The main display's context on OpenGL ES 3 and one frame's bytes.
struct VideoTextureSetup
{
    std::unique_ptr<EAGL::Context> probe;
    UIWindow window;
    KorvaRenderingView view;
    std::vector<uint8_t> frame;

    VideoTextureSetup()
    {
        std::string error;
        if (!EAGL::InitializeDisplay(error))
            std::abort();
        probe.reset(EAGL::Context::Create(EAGL::kRenderingAPIOpenGLES3, nullptr, error));
        GetEAGLShellServices().SetSelectedRenderingAPI(3);
        InitRenderingGLES(3, nullptr);
        SetGLESProbeContext(probe.get());
        SetDisplaySurfaceSteps(3, GetGLESDisplaySurfaceSteps());
        UIScreen::Main().bounds = UIRect{0.0, 0.0, 64.0, 64.0};
        view.bounds = UIScreen::Main().bounds;
        DisplayConnection* main = DisplayManager::Instance().mainDisplay();
        main->createWithWindowAndView(&window, &view);
        main->recreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 0, 0});
        EAGL::SetCurrentContext(main->surfaceGLES()->glContext);
        frame.resize(static_cast<size_t>(kWidth) * kHeight * 4);
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = static_cast<uint8_t>(i * 7);
    }
};

VideoTextureSetup& Setup()
{
    static VideoTextureSetup setup;
    return setup;
}

void VideoSamplingTextureFromSampleFrame(benchmark::State& state)
{
    VideoTextureSetup& setup = Setup();
    CMVideoSampling sampling;
    CreateVideoSampling(&sampling);
    for (auto _ : state)
    {
        state.PauseTiming();
        CMSampleBuffer sample;
        CVPixelBufferCreate(kWidth, kHeight, kCVPixelFormatType_32BGRA, &sample.imageBuffer);
        std::memcpy(sample.imageBuffer->bytes.data(), setup.frame.data(), setup.frame.size());
        state.ResumeTiming();
        int32_t width = 0;
        int32_t height = 0;
        benchmark::DoNotOptimize(VideoSamplingTextureFromSample(&sampling, sample, &width, &height));
        glFinish();
    }
    ReleaseVideoSampling(&sampling);
}
BENCHMARK(VideoSamplingTextureFromSampleFrame)->Unit(benchmark::kMicrosecond);

void RawTexSubImage2D(benchmark::State& state)
{
    VideoTextureSetup& setup = Setup();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // OpenGL ES takes BGRA bytes into a BGRA texture (the extension's rule).
    glTexImage2D(GL_TEXTURE_2D, 0, 0x80E1 /* GL_BGRA_EXT */, kWidth, kHeight, 0, 0x80E1, GL_UNSIGNED_BYTE, nullptr);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, 0x80E1, GL_UNSIGNED_BYTE, setup.frame.data());
    if (glGetError() != GL_NO_ERROR)
        state.SkipWithError("the BGRA upload failed");
    for (auto _ : state)
    {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, 0x80E1, GL_UNSIGNED_BYTE, setup.frame.data());
        glFinish();
    }
    glDeleteTextures(1, &texture);
}
BENCHMARK(RawTexSubImage2D)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
