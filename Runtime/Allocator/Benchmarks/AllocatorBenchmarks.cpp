// The engine's allocators against glibc and mimalloc in the same run.
//
// Mixed sizes (16 B to 4 KiB, log-uniform): each thread keeps a ring of live
// blocks and frees the oldest one per allocation, so the heaps work in a steady
// state; on one thread and four.
//
// Frame pattern: 64 blocks of the same mixed sizes taken in a row and freed
// last first, the way a frame uses its temporary memory; time per frame.
//
// mimalloc is opened with dlopen and reached through its own mi_malloc and
// mi_free: linked the usual way, its exported malloc would replace the
// process's heap under glibc and the engine alike.
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <mimalloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"

namespace
{
constexpr int kRing = 256;
constexpr int kSizeCount = 4096;
constexpr int kFrameBlocks = 64;

const std::vector<size_t>& Sizes()
{
    static const std::vector<size_t> sizes = []
    {
        std::mt19937 random(42);
        std::uniform_real_distribution<double> exponent(4.0, 12.0);
        std::vector<size_t> s(kSizeCount);
        for (size_t& size : s)
            size = static_cast<size_t>(std::pow(2.0, exponent(random)));
        return s;
    }();
    return sizes;
}

struct Mimalloc
{
    decltype(&mi_malloc) malloc = nullptr;
    decltype(&mi_free) free = nullptr;
};

const Mimalloc& GetMimalloc()
{
    static const Mimalloc s_Mimalloc = []
    {
        Mimalloc m;
        if (void* library = dlopen(KORVA_MIMALLOC_LIBRARY, RTLD_NOW | RTLD_LOCAL))
        {
            m.malloc = reinterpret_cast<decltype(&mi_malloc)>(dlsym(library, "mi_malloc"));
            m.free = reinterpret_cast<decltype(&mi_free)>(dlsym(library, "mi_free"));
        }
        return m;
    }();
    return s_Mimalloc;
}

bool SkipWithoutMimalloc(benchmark::State& state)
{
    if (GetMimalloc().malloc != nullptr && GetMimalloc().free != nullptr)
        return false;
    state.SkipWithError("mimalloc could not be loaded");
    return true;
}

DynamicHeapAllocator<LowLevelAllocator>& Pooled()
{
    static DynamicHeapAllocator<LowLevelAllocator>* heap = new DynamicHeapAllocator<LowLevelAllocator>(0x100000, 0, true, "bench");
    return *heap;
}

template <class Allocate, class Free> void Run(benchmark::State& state, Allocate allocate, Free free)
{
    const std::vector<size_t>& sizes = Sizes();
    void* ring[kRing] = {};
    size_t next = static_cast<size_t>(state.thread_index()) * 977;
    int slot = 0;
    for (auto _ : state)
    {
        free(ring[slot]);
        void* p = allocate(sizes[next++ % kSizeCount]);
        static_cast<char*>(p)[0] = 1;
        ring[slot] = p;
        slot = (slot + 1) % kRing;
    }
    for (void* p : ring)
        free(p);
    state.SetItemsProcessed(state.iterations());
}

template <class Allocate, class Free> void RunFrames(benchmark::State& state, Allocate allocate, Free free)
{
    const std::vector<size_t>& sizes = Sizes();
    void* blocks[kFrameBlocks];
    size_t next = 0;
    for (auto _ : state)
    {
        for (void*& p : blocks)
        {
            p = allocate(sizes[next++ % kSizeCount]);
            static_cast<char*>(p)[0] = 1;
        }
        benchmark::ClobberMemory();
        for (int i = kFrameBlocks - 1; i >= 0; --i)
            free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kFrameBlocks);
}

void GlibcMalloc(benchmark::State& state)
{
    Run(
        state, [](size_t size) { return malloc(size); }, [](void* p) { ::free(p); });
}

void MimallocMalloc(benchmark::State& state)
{
    if (SkipWithoutMimalloc(state))
        return;
    const Mimalloc& m = GetMimalloc();
    Run(
        state, [&](size_t size) { return m.malloc(size); }, [&](void* p) { m.free(p); });
}

void LabelRoutedDefault(benchmark::State& state)
{
    Run(
        state, [](size_t size) { return MallocWithLabel(size, 16, MemLabel::Default); },
        [](void* p) { FreeWithLabel(p, MemLabel::Default); });
}

void TlsfPool(benchmark::State& state)
{
    Run(
        state, [](size_t size) { return Pooled().Allocate(size, 16); }, [](void* p) { Pooled().Deallocate(p); });
}

void FrameGlibcMalloc(benchmark::State& state)
{
    RunFrames(
        state, [](size_t size) { return malloc(size); }, [](void* p) { ::free(p); });
}

void FrameMimallocMalloc(benchmark::State& state)
{
    if (SkipWithoutMimalloc(state))
        return;
    const Mimalloc& m = GetMimalloc();
    RunFrames(
        state, [&](size_t size) { return m.malloc(size); }, [&](void* p) { m.free(p); });
}

void FrameTempAlloc(benchmark::State& state)
{
    RunFrames(
        state, [](size_t size) { return MallocWithLabel(size, 16, MemLabel::TempAlloc); },
        [](void* p) { FreeWithLabel(p, MemLabel::TempAlloc); });
}
} // namespace

BENCHMARK(GlibcMalloc)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(MimallocMalloc)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(LabelRoutedDefault)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(TlsfPool)->Threads(1)->Threads(4)->UseRealTime();
// The frame pattern runs on the main thread, the one whose stack allocator
// the start-up below made.
BENCHMARK(FrameGlibcMalloc)->UseRealTime();
BENCHMARK(FrameMimallocMalloc)->UseRealTime();
BENCHMARK(FrameTempAlloc)->UseRealTime();

int main(int argc, char** argv)
{
    // The engine's start-up: the memory manager creates its allocators.
    Thread::InitMainThreadID();
    GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
