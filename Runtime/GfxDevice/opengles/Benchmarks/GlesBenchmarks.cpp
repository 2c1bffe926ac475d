// On llvmpipe, in one run: 10,000 state changes of which half repeat the one
// before, through GLESApi's shadow against the same GL calls made directly; and
// the buffer pool's Acquire and Release against glGenBuffers, glBufferData and
// glDeleteBuffers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESTranslationTables.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Serves as the console print hook only while the context below is being built; the setup puts
// nullptr back once that has succeeded, so the benchmarks themselves run without it.
bool GlesBenchQuiet(LogType, const char*, va_list)
{
    return false;
}

// A function-local static builds the context on the first call and hands the same one to later
// calls. The library may run a benchmark function several times while it settles on an iteration
// count, so the start-up cost is paid once and stays outside the timed loops.
GLESTestContext& GlesBenchContext()
{
    static std::unique_ptr<GLESTestContext> context = []
    {
        SetConsolePrintHook(&GlesBenchQuiet);
        auto made = std::make_unique<GLESTestContext>();
        std::string error;
        // The message goes straight to stderr rather than through the log, whose hook is replaced
        // at this point. Aborting here means that callers can use the returned reference without a
        // check.
        if (!made->Start(2, false, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        SetConsolePrintHook(nullptr);
        return made;
    }();
    return *context;
}

// Counts single state changes, not pairs: the loops run half as many steps and make two changes in
// each. Keep it even, or the item counts reported below no longer match the work done.
constexpr int kGlesBenchChanges = 10000;

struct GlesBenchObjects
{
    uint32_t buffers[4];
    uint32_t textures[4];
};

// The objects are made with the api of the first call, and later calls get the same names whatever
// they pass. Both state benchmarks therefore switch between identical buffers and textures,
// whichever runs first.
GlesBenchObjects& GlesBenchMakeObjects(GLESApi& api)
{
    static GlesBenchObjects objects = [&api]
    {
        GlesBenchObjects made{};
        for (uint32_t& buffer : made.buffers)
            buffer = api.CreateBuffer(1, 64, nullptr, GL_STATIC_DRAW);
        api.glGenTextures(4, made.textures);
        // glGenTextures only reserves names; a name becomes a texture object at its first bind.
        // Doing that here keeps object creation out of the timed loops.
        for (uint32_t texture : made.textures)
            api.BindTexture(0, texture, 2);
        return made;
    }();
    return objects;
}

void BM_StateChangesThroughShadow(benchmark::State& state)
{
    GLESApi& api = GlesBenchContext().Api();
    const GlesBenchObjects& objects = GlesBenchMakeObjects(api);
    for (auto _ : state)
    {
        // Pairs: the second of each is redundant.
        for (int i = 0; i < kGlesBenchChanges / 2; ++i)
        {
            // Steps rotate through buffer, texture and blend: 1667, 1667 and 1666 pairs in 5000
            // steps. Successive buffer steps (i = 0, 3, 6, 9) use buffers 0, 3, 2, 1, so the first
            // bind of a pair is a real change.
            switch (i % 3)
            {
            case 0:
                api.BindBuffer(objects.buffers[i & 3], 1);
                api.BindBuffer(objects.buffers[i & 3], 1);
                break;
            case 1:
                api.BindTexture(1, objects.textures[i & 3], 2);
                api.BindTexture(1, objects.textures[i & 3], 2);
                break;
            default:
                // Bit 2 of i picks the blend state: i = 2 disables, 5 enables, 8 and 11 both
                // disable. At 11 even the first call of the pair asks for the state already set,
                // so slightly more than half of all the changes are redundant.
                if (i & 4)
                {
                    api.Enable(kGLESEnableBlend);
                    api.Enable(kGLESEnableBlend);
                }
                else
                {
                    api.Disable(kGLESEnableBlend);
                    api.Disable(kGLESEnableBlend);
                }
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kGlesBenchChanges);
}
BENCHMARK(BM_StateChangesThroughShadow);

// Must follow the same i % 3, i & 3 and i & 4 choices as the shadow benchmark, since the two times
// are comparable only while the sequences match. The calls here go to GL directly, and the
// redundant half reaches the driver too.
void BM_StateChangesRawGL(benchmark::State& state)
{
    GLESApi& api = GlesBenchContext().Api();
    const GlesBenchObjects& objects = GlesBenchMakeObjects(api);
    for (auto _ : state)
    {
        for (int i = 0; i < kGlesBenchChanges / 2; ++i)
        {
            switch (i % 3)
            {
            case 0:
                glBindBuffer(GL_COPY_WRITE_BUFFER, objects.buffers[i & 3]);
                glBindBuffer(GL_COPY_WRITE_BUFFER, objects.buffers[i & 3]);
                break;
            case 1:
                // The active unit is selected again for each bind, because a raw caller without a
                // shadow can't know which unit is current. The two GL calls together count as one
                // state change in the item total.
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, objects.textures[i & 3]);
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, objects.textures[i & 3]);
                break;
            default:
                if (i & 4)
                {
                    glEnable(GL_BLEND);
                    glEnable(GL_BLEND);
                }
                else
                {
                    glDisable(GL_BLEND);
                    glDisable(GL_BLEND);
                }
                break;
            }
        }
    }
    // The shadow's view of the bindings is stale now.
    GlesBenchContext().Reset();
    state.SetItemsProcessed(state.iterations() * kGlesBenchChanges);
}
BENCHMARK(BM_StateChangesRawGL);

// The context is fetched only for its side effect: it has to exist before the pool makes GL calls.
// The pool outlives the iterations, so whatever it keeps of a released buffer carries over to the
// next acquire.
void BM_PoolAcquireRelease(benchmark::State& state)
{
    GlesBenchContext();
    GLESBufferPool pool;
    for (auto _ : state)
    {
        DataBufferGLES* buffer = pool.AcquireBuffer(1024, 1, false);
        buffer->EnsureStorage(1024);
        benchmark::DoNotOptimize(buffer->GetName());
        pool.ReleaseBuffer(buffer);
    }
    // Runs after the loop, so the final clean-up isn't timed, and while the context still exists.
    pool.ReleaseAll(true);
}
BENCHMARK(BM_PoolAcquireRelease);

void BM_RawGenDataDelete(benchmark::State& state)
{
    GlesBenchContext();
    for (auto _ : state)
    {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
        // The null data pointer allocates 1024 bytes without copying anything, the size the pool
        // benchmark asks for, so neither side times an upload.
        glBufferData(GL_COPY_WRITE_BUFFER, 1024, nullptr, GL_DYNAMIC_DRAW);
        benchmark::DoNotOptimize(buffer);
        glDeleteBuffers(1, &buffer);
    }
    // The binds above went around the shadow, so it is reset before another benchmark relies on
    // it.
    GlesBenchContext().Reset();
}
BENCHMARK(BM_RawGenDataDelete);
} // namespace

BENCHMARK_MAIN();
