// Mixed-size allocation (16 B to 4 KiB, log-uniform) through the label-routed
// default allocator and a TLSF-pooled heap allocator, against glibc malloc/free,
// on one thread and four. Each thread keeps a ring of live blocks and frees the
// oldest one per allocation, so the heaps work in a steady state.
#include <benchmark/benchmark.h>

#include <cmath>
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

void GlibcMalloc(benchmark::State& state)
{
    Run(
        state, [](size_t size) { return malloc(size); }, [](void* p) { ::free(p); });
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
} // namespace

BENCHMARK(GlibcMalloc)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(LabelRoutedDefault)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(TlsfPool)->Threads(1)->Threads(4)->UseRealTime();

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
