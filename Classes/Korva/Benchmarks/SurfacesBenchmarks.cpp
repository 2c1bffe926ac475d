// On llvmpipe: a display surface re-creation that finds nothing changed (the
// check each view layout and display-link tick makes) against an empty call
// through the same kind of pointer; and a present of a 1280 x 720 display
// with a 640 x 360 off-screen target (the final blit through the device, no
// read-back) against the same GL calls made raw, each waiting for the GPU.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <GLES3/gl3.h>

#include "Classes/Korva/DisplaySurfaceGLES.h"
#include "Classes/Korva/EAGLShellServices.h"
#include "Classes/Korva/SurfaceGlue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GLESBlitter.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesFactorySetup.h"

namespace
{
// The main display with a 1280 x 720 surface and a 640 x 360 target.
struct Display
{
    std::unique_ptr<EAGL::Context> probe;
    UIWindow window;
    KorvaRenderingView view;
    DisplayConnection* main = nullptr;

    Display()
    {
        std::string error;
        if (!EAGL::InitializeDisplay(error))
            return;
        probe.reset(EAGL::Context::Create(EAGL::kRenderingAPIOpenGLES3, nullptr, error));
        GetEAGLShellServices().SetSelectedRenderingAPI(apiOpenGLES3);
        InitRenderingGLES(apiOpenGLES3, nullptr);
        SetGLESProbeContext(probe.get());
        SetDisplaySurfaceSteps(apiOpenGLES3, GetGLESDisplaySurfaceSteps());
        UIScreen::Main().bounds = UIRect{0.0, 0.0, 1280.0, 720.0};
        view.bounds = UIScreen::Main().bounds;
        main = DisplayManager::Instance().mainDisplay();
        main->createWithWindowAndView(&window, &view);
        main->recreateSurface(RenderingSurfaceParams{0, 640, 360, 0, 0, 0});
    }
    ~Display()
    {
        DisplayManager::Destroy();
        EAGL::SetCurrentContext(nullptr);
    }
};

Display& GetDisplay()
{
    static Display display;
    return display;
}

void RecreateSurfaceUnchanged(benchmark::State& state)
{
    Display& display = GetDisplay();
    if (display.main == nullptr)
    {
        state.SkipWithError("no EGL display");
        return;
    }
    const RenderingSurfaceParams params{0, 640, 360, 0, 0, 0};
    for (auto _ : state)
    {
        display.main->recreateSurface(params);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(RecreateSurfaceUnchanged);

void (*volatile s_Empty)(DisplayConnection*, const RenderingSurfaceParams&) = [](DisplayConnection*, const RenderingSurfaceParams&) {};

void EmptyCall(benchmark::State& state)
{
    Display& display = GetDisplay();
    const RenderingSurfaceParams params{0, 640, 360, 0, 0, 0};
    for (auto _ : state)
    {
        s_Empty(display.main, params);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(EmptyCall);

// The display above with the OpenGL ES device rendering into it.
struct DeviceDisplay
{
    Display& display = GetDisplay();
    std::unique_ptr<GlesFactorySetup> setup;
    GfxDevice* device = nullptr;

    DeviceDisplay()
    {
        if (display.main == nullptr)
            return;
        setup = std::make_unique<GlesFactorySetup>(1280, 720, apiOpenGLES3);
        device = CreateClientGfxDevice(kGfxRendererOpenGLES3, kGfxCreateDirect);
        if (device == nullptr)
            return;
        InstallGfxDeviceForTests(device);
        // Made again with the device, so the engine's surfaces exist.
        display.main->recreateSurface(RenderingSurfaceParams{0, -1, -1, 0, 0, 0});
        display.main->recreateSurface(RenderingSurfaceParams{0, 640, 360, 0, 0, 0});
        const KorvaDisplaySurfaceBase& surface = *display.main->surface();
        KorvaSetDisplayBackBuffer(surface.engineColorBuffer, surface.engineDepthBuffer);
        // No listener: the present reads nothing back.
        SetGLESPresentListener(nullptr, nullptr);
    }
    ~DeviceDisplay()
    {
        if (device != nullptr)
            DestroyGfxDevice();
        setup.reset();
    }
};

DeviceDisplay& GetDeviceDisplay()
{
    static DeviceDisplay display;
    return display;
}

void PresentWithFinalBlit(benchmark::State& state)
{
    DeviceDisplay& display = GetDeviceDisplay();
    if (display.device == nullptr)
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    for (auto _ : state)
    {
        DisplayManager::Instance().present();
        glFinish();
    }
}
BENCHMARK(PresentWithFinalBlit);

// The final blit's GL calls made directly: the layer framebuffer bound, its
// viewport, cleared, the blitter's program over the target texture, and the
// layer's renderbuffer bound for the present.
void PresentRawGL(benchmark::State& state)
{
    DeviceDisplay& display = GetDeviceDisplay();
    if (display.device == nullptr)
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    const KorvaDisplaySurfaceGLES& surface = *display.display.main->surfaceGLES();
    std::string vertex;
    std::string fragment;
    GLESBlitter::MakeSources(kGLLevelES3, 0, false, vertex, fragment);
    const auto compile = [](GLenum type, const std::string& source)
    {
        const GLuint shader = glCreateShader(type);
        const char* text = source.c_str();
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        return shader;
    };
    const GLuint program = glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex);
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glBindAttribLocation(program, 0, "vertex");
    glLinkProgram(program);
    const GLint tex = glGetUniformLocation(program, "tex");
    const GLint uv = glGetUniformLocation(program, "uvOffsetAndScale");
    const float vertices[12] = {-1.0f, 3.0f, 0.0f, 2.0f, -1.0f, -1.0f, 0.0f, 0.0f, 3.0f, -1.0f, 2.0f, 0.0f};
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STATIC_DRAW);
    const float identity[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (auto _ : state)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, surface.layerFramebuffer);
        glViewport(0, 0, static_cast<GLsizei>(surface.systemWidth), static_cast<GLsizei>(surface.systemHeight));
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, surface.targetTexture);
        glUniform1i(tex, 0);
        glUniform4fv(uv, 1, identity);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_CULL_FACE);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindRenderbuffer(GL_RENDERBUFFER, surface.layerColorRenderbuffer);
        glFinish();
    }
    glDeleteBuffers(1, &buffer);
    glDeleteShader(vs);
    glDeleteShader(fs);
    glDeleteProgram(program);
    // The calls above went past the device's cached bindings; interleaved
    // present runs after this one would draw with stale ones.
    display.device->InvalidateState();
}
BENCHMARK(PresentRawGL);
} // namespace

BENCHMARK_MAIN();
