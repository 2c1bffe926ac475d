// A display surface re-creation that finds nothing changed (the check each
// view layout and display-link tick makes) on the OpenGL ES steps over
// llvmpipe, against an empty call through the same kind of pointer.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Classes/Korva/DisplaySurfaceGLES.h"
#include "Classes/Korva/EAGLShellServices.h"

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
} // namespace

BENCHMARK_MAIN();
