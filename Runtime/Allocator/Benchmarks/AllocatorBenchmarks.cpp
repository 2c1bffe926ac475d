// The engine's allocators against glibc and mimalloc in the same run.
//
// Mixed sizes (16 B to 4 KiB, log-uniform): each thread keeps a ring of live
// blocks and frees the oldest one per allocation, so the heaps work in a steady
// state; on one thread and four.
//
// Frame pattern: 64 blocks of the same mixed sizes taken in a row and freed
// last first, the way a frame uses its temporary memory; time per frame. The
// small-frame pattern does the same with sizes from 16 to 512 bytes.
//
// mimalloc is opened with dlopen and reached through its own mi_malloc and
// mi_free: linked the usual way, its exported malloc would replace the
// process's heap under glibc and the engine alike.
//
// Target, a regression floor: the label-routed default allocator on one thread
// (Mixed<DefaultLabel>, threads:1) at most 1.8 times glibc (Mixed<Glibc>) at
// the run medians. Its layers over glibc: the default allocator's own steps
// (the pad and header of each block, the address tracker's entry and the
// statistics under its spin mutex) measure 1.34 to 1.50 times glibc, and the
// label's routing (the label table, the allocator's virtual call) adds about
// 1.1 times. In real frames this allocator is 0.03 to 0.38 % of the samples,
// so the floor guards against regressions rather than asking for more.
// Three processes on one busy core (`taskset -c 7`, 5 interleaved
// repetitions), DefaultLabel over Glibc at the medians: 1.74 / 1.85 / 1.92
// with a release build beside it, 1.58 / 1.66 / 1.79 without.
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

std::vector<size_t> LogUniformSizes(double largestExponent)
{
    std::mt19937 random(42);
    std::uniform_real_distribution<double> exponent(4.0, largestExponent);
    std::vector<size_t> s(kSizeCount);
    for (size_t& size : s)
        size = static_cast<size_t>(std::pow(2.0, exponent(random)));
    return s;
}

const std::vector<size_t>& Sizes()
{
    static const std::vector<size_t> sizes = LogUniformSizes(12.0);
    return sizes;
}

const std::vector<size_t>& SmallSizes()
{
    static const std::vector<size_t> sizes = LogUniformSizes(9.0);
    return sizes;
}

struct MimallocFunctions
{
    decltype(&mi_malloc) malloc = nullptr;
    decltype(&mi_free) free = nullptr;
};

const MimallocFunctions& GetMimalloc()
{
    static const MimallocFunctions s_Mimalloc = []
    {
        MimallocFunctions m;
        if (void* library = dlopen(KORVA_MIMALLOC_LIBRARY, RTLD_NOW | RTLD_LOCAL))
        {
            m.malloc = reinterpret_cast<decltype(&mi_malloc)>(dlsym(library, "mi_malloc"));
            m.free = reinterpret_cast<decltype(&mi_free)>(dlsym(library, "mi_free"));
        }
        return m;
    }();
    return s_Mimalloc;
}

DynamicHeapAllocator<LowLevelAllocator>& Pooled()
{
    static DynamicHeapAllocator<LowLevelAllocator>* heap = new DynamicHeapAllocator<LowLevelAllocator>(0x100000, 0, true, "bench");
    return *heap;
}

// The heaps compared: each a type with Allocate(size) and Free(block), and
// Available() telling whether it could be set up in this process.
struct Glibc
{
    static bool Available() { return true; }
    static void* Allocate(size_t size) { return malloc(size); }
    static void Free(void* p) { ::free(p); }
};

struct Mimalloc
{
    static bool Available() { return GetMimalloc().malloc != nullptr && GetMimalloc().free != nullptr; }
    static void* Allocate(size_t size) { return GetMimalloc().malloc(size); }
    static void Free(void* p) { GetMimalloc().free(p); }
};

// The label-routed default allocator, the way engine code allocates.
struct DefaultLabel
{
    static bool Available() { return true; }
    static void* Allocate(size_t size) { return MallocWithLabel(size, 16, MemLabel::Default); }
    static void Free(void* p) { FreeWithLabel(p, MemLabel::Default); }
};

struct TlsfPool
{
    static bool Available() { return true; }
    static void* Allocate(size_t size) { return Pooled().Allocate(size, 16); }
    static void Free(void* p) { Pooled().Deallocate(p); }
};

// The calling thread's stack allocator through the temporary label.
struct TempLabel
{
    static bool Available() { return true; }
    static void* Allocate(size_t size) { return MallocWithLabel(size, 16, MemLabel::TempAlloc); }
    static void Free(void* p) { FreeWithLabel(p, MemLabel::TempAlloc); }
};

template <class Heap> void Mixed(benchmark::State& state)
{
    if (!Heap::Available())
    {
        state.SkipWithError("the heap could not be loaded");
        return;
    }
    const std::vector<size_t>& sizes = Sizes();
    void* ring[kRing] = {};
    size_t next = static_cast<size_t>(state.thread_index()) * 977;
    int slot = 0;
    for (auto _ : state)
    {
        if (ring[slot] != nullptr)
            Heap::Free(ring[slot]);
        void* p = Heap::Allocate(sizes[next++ % kSizeCount]);
        static_cast<char*>(p)[0] = 1;
        ring[slot] = p;
        slot = (slot + 1) % kRing;
    }
    for (void* p : ring)
        if (p != nullptr)
            Heap::Free(p);
    state.SetItemsProcessed(state.iterations());
}

template <class Heap, bool Small = false> void Frame(benchmark::State& state)
{
    if (!Heap::Available())
    {
        state.SkipWithError("the heap could not be loaded");
        return;
    }
    const std::vector<size_t>& sizes = Small ? SmallSizes() : Sizes();
    void* blocks[kFrameBlocks];
    size_t next = 0;
    for (auto _ : state)
    {
        for (void*& p : blocks)
        {
            p = Heap::Allocate(sizes[next++ % kSizeCount]);
            static_cast<char*>(p)[0] = 1;
        }
        benchmark::ClobberMemory();
        for (int i = kFrameBlocks - 1; i >= 0; --i)
            Heap::Free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kFrameBlocks);
}
} // namespace

BENCHMARK_TEMPLATE(Mixed, Glibc)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(Mixed, Mimalloc)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(Mixed, DefaultLabel)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_TEMPLATE(Mixed, TlsfPool)->Threads(1)->Threads(4)->UseRealTime();
// The frame pattern runs on the main thread, the one whose stack allocator
// the start-up below made.
BENCHMARK_TEMPLATE(Frame, Glibc)->UseRealTime();
BENCHMARK_TEMPLATE(Frame, Mimalloc)->UseRealTime();
BENCHMARK_TEMPLATE(Frame, TempLabel)->UseRealTime();
BENCHMARK_TEMPLATE(Frame, Glibc, true)->UseRealTime();
BENCHMARK_TEMPLATE(Frame, Mimalloc, true)->UseRealTime();
BENCHMARK_TEMPLATE(Frame, TempLabel, true)->UseRealTime();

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
