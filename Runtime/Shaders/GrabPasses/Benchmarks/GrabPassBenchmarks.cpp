// On llvmpipe (level 2, 64 x 64): one frame of 100 objects whose named grab
// feeds an inverting pass, drawn in a prepared loop (one copy), against 100
// objects with default-name grabs drawn directly (a copy each); both end with
// the camera's release of its grab textures. Measured (9 repetitions, a busy
// machine): the default-name frame takes 9.0 / 11.5 / 19.8 times the named
// one (min / median / max of the paired runs), about 2.7 ms against 34 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/Shaders/GrabPasses/Tests/GrabPassWorld.h"

namespace
{
constexpr int kObjectCount = 100;

struct GrabBenchmarkWorld
{
    GrabBenchmarkWorld()
    {
        InitializeEngineClasses();
        if (!world.Start(false))
        {
            std::fprintf(stderr, "the OpenGL ES device did not start: %s\n", world.m_Gles.Shell().GetLastError().c_str());
            std::exit(1);
        }
        named = &world.Grab("_Behind");
        namedInvert = &world.Invert("_Behind");
        unnamed = &world.Grab(nullptr);
        unnamedInvert = &world.Invert("_GrabTexture");
    }
    ~GrabBenchmarkWorld()
    {
        world.Stop();
        CleanupEngineClasses();
    }
    grab_testing::GrabPassWorld world;
    Quenlar::Pass* named = nullptr;
    Quenlar::Pass* namedInvert = nullptr;
    Quenlar::Pass* unnamed = nullptr;
    Quenlar::Pass* unnamedInvert = nullptr;
};

GrabBenchmarkWorld& World()
{
    static GrabBenchmarkWorld s_World;
    return s_World;
}

void DrawObjects(GrabBenchmarkWorld& w, Quenlar::Pass& grab, Quenlar::Pass& invert, const GrabPassTextureCache* cache)
{
    for (int object = 0; object < kObjectCount; ++object)
    {
        w.world.Apply(grab, w.world.m_NoProperties, cache);
        const float x = static_cast<float>(object % 10) * 6.0f;
        const float y = static_cast<float>(object / 10) * 6.0f;
        grab_testing::GrabPassWorld::DrawRect(w.world.Apply(invert, w.world.m_NoProperties), x, y, 6.0f, 6.0f);
    }
}

// The frame's end as the frame loop makes it: the GPU done, the dynamic
// geometry's frame advanced.
void EndFrame()
{
    GfxDevice& device = GetGfxDevice();
    device.Finish();
    device.EndFrame();
    device.DynamicVBOFrameEnd(DynamicVBO::NewFrame());
}

void BM_NamedGrabForHundredObjects(benchmark::State& state)
{
    GrabBenchmarkWorld& w = World();
    for (auto _ : state)
    {
        w.world.DrawBackground();
        {
            GrabPassTextureCache cache(MemLabel::Renderer);
            for (int object = 0; object < kObjectCount; ++object)
                cache.Prepare(*w.named, *w.world.m_Camera);
            DrawObjects(w, *w.named, *w.namedInvert, &cache);
        }
        ReleaseGrabPassTextures();
        EndFrame();
    }
}
BENCHMARK(BM_NamedGrabForHundredObjects)->Unit(benchmark::kMicrosecond);

void BM_DefaultGrabsForHundredObjects(benchmark::State& state)
{
    GrabBenchmarkWorld& w = World();
    for (auto _ : state)
    {
        w.world.DrawBackground();
        DrawObjects(w, *w.unnamed, *w.unnamedInvert, nullptr);
        ReleaseGrabPassTextures();
        EndFrame();
    }
}
BENCHMARK(BM_DefaultGrabsForHundredObjects)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
