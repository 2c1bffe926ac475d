// The game view's check at the start of every repaint when nothing changed
// (the wanted size, samples, depth and sRGB against the main display's
// surface), against an empty call through the same kind of pointer.

#include <benchmark/benchmark.h>

#include "Classes/Korva/EAGLShellServices.h"
#include "Classes/KorvaAppController.h"

namespace
{
// A 1280 x 720 main display whose surface matches what the settings ask for.
struct GameView
{
    UIWindow window;
    KorvaView* view = nullptr;

    GameView()
    {
        GetEAGLShellServices().SetSelectedRenderingAPI(apiOpenGLES3);
        UIScreen::Main().bounds = UIRect{0.0, 0.0, 1280.0, 720.0};
        view = KorvaView::initFromMainScreen();
        DisplayConnection* main = DisplayManager::Instance().mainDisplay();
        main->createWithWindowAndView(&window, view);
        main->recreateSurface(KorvaGetWantedSurfaceParams());
    }
    ~GameView()
    {
        DisplayManager::Destroy();
        delete view;
    }
};

GameView& GetGameView()
{
    static GameView gameView;
    return gameView;
}

void RecreateIfNeededUnchanged(benchmark::State& state)
{
    KorvaView& view = *GetGameView().view;
    for (auto _ : state)
    {
        view.recreateGLESSurfaceIfNeeded();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(RecreateIfNeededUnchanged);

void (*volatile s_EmptyViewCall)(KorvaView*) = [](KorvaView*) {};

void EmptyViewCall(benchmark::State& state)
{
    KorvaView* view = GetGameView().view;
    for (auto _ : state)
    {
        s_EmptyViewCall(view);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(EmptyViewCall);
} // namespace

BENCHMARK_MAIN();
